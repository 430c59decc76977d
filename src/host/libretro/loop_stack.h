// The live loop's own stack, for a front end that does not own its loop: a libretro frontend
// calls for one frame at a time, while the live loop runs until the program ends and sleeps
// between pictures. On a stack of its own the loop's sleep goes back to the frontend, and the
// next frame resumes it, as the page's loop sleeps through the browser's display frames.
#pragma once

#include <cstddef>
#include <utility>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include "pc/sanitizer.h"

namespace host {

namespace ctx = boost::context;

class LoopStack {
 public:
  // Starts `body` on its own stack at the first Resume.
  template <typename F>
  void Start(F body) {
    fiber_ = ctx::fiber(std::allocator_arg, Allocator{this},
                        [this, body](ctx::fiber&& caller) {
                          caller_ = std::move(caller);
                          Arrived(true);
                          body();
                          done_ = true;
                          Leaving(false, true);
                          return std::move(caller_);
                        });
    done_ = false;
  }
  // Runs the loop until it sleeps or ends; true while it has not ended.
  bool Resume() {
    if (done_ || !fiber_) return false;
    Leaving(true, false);
    fiber_ = std::move(fiber_).resume();
    Arrived(false);
    return !done_;
  }
  // From the loop's stack: back to the frontend until the next Resume.
  void Yield() {
    Leaving(false, false);
    caller_ = std::move(caller_).resume();
    Arrived(true);
  }
  // A loop that has not ended is unwound (its destructors run) when its stack goes.
  void Drop() { fiber_ = {}; }

 private:
  static constexpr size_t kLoopStack = size_t(1) << 20;
  // A guarded stack whose bounds are known, for the address sanitizer.
  struct Allocator {
    LoopStack* Owner;
    ctx::stack_context allocate() {
      ctx::stack_context stack = ctx::protected_fixedsize_stack(kLoopStack).allocate();
      Owner->loopBottom_ = static_cast<char*>(stack.sp) - stack.size;
      Owner->loopSize_ = stack.size;
      return stack;
    }
    void deallocate(ctx::stack_context& stack) {
      ctx::protected_fixedsize_stack(kLoopStack).deallocate(stack);
    }
  };
#ifdef ZK_TELL_ASAN
  // The address sanitizer is told of every switch, as for the program's own stack.
  void Leaving(bool toLoop, bool forGood) {
    if (toLoop) __sanitizer_start_switch_fiber(&fake_, loopBottom_, loopSize_);
    else __sanitizer_start_switch_fiber(forGood ? nullptr : &fake_, frontBottom_, frontSize_);
  }
  void Arrived(bool inLoop) {
    if (inLoop) __sanitizer_finish_switch_fiber(fake_, &frontBottom_, &frontSize_);
    else __sanitizer_finish_switch_fiber(fake_, &loopBottom_, &loopSize_);
  }
  void* fake_ = nullptr;
  const void* frontBottom_ = nullptr;
  size_t frontSize_ = 0;
#else
  void Leaving(bool, bool) {}
  void Arrived(bool) {}
#endif
  const void* loopBottom_ = nullptr;
  size_t loopSize_ = 0;
  ctx::fiber fiber_, caller_;
  bool done_ = true;
};

}  // namespace host
