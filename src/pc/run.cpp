// The run to a deadline of run.h. The program's stack is a Boost.Context fiber natively (a
// switch costs about as much as a function call, against a system call for ucontext and two
// thread wake-ups for a hand-off thread; see docs/architecture.md). The page has no second
// stack: the program runs on its one stack and the front end's steps are called at the same
// stops (RunInline). Only one side runs at a time; nothing is thrown from one stack into the other.
#include "pc/run.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <exception>
#include <optional>

#include "pc/clock.h"

#ifndef __EMSCRIPTEN__
#include <sys/mman.h>
#include <unistd.h>

#include <boost/context/fiber.hpp>
#endif

#include "pc/sanitizer.h"

namespace pc {

namespace {

// Thrown on the program's stack when StopProgram resumes it: unwinds it to its entry.
struct Stopped {};

struct RunState {
  int (*Program)() = nullptr;
  bool Running = false;  // started, not ended
  bool Inside = false;   // the program's stack is the one running
  bool Stop = false, Close = false;
  int64_t Deadline = 0;
  int64_t Resumes = 0, StepEnd = 0;
  RunResult Result;
  std::exception_ptr Escaped;
  std::deque<KeyEvent> Keys;
  int64_t LastKey = 0;
  // With RunInline: the front end's steps between two runs, called where the program stops.
  int64_t (*Between)(void*, const RunResult&) = nullptr;
  void* BetweenWith = nullptr;
};
RunState g_run;

void Entry();

#ifndef __EMSCRIPTEN__
// The program's stack: committed only as it is used.
constexpr size_t kStackSize = size_t(8) << 20;
#endif

#ifdef __EMSCRIPTEN__

// The page has one stack: the program runs on it (RunInline), and nothing switches.
void MakeStack() {}
void DropStack() {}
void SwitchToProgram() { std::abort(); }
void SwitchToFront() { std::abort(); }

#else

namespace ctx = boost::context;

// The stack's bounds are ours, so the address sanitizer can be told of each switch.
struct ProgramStack {
  void* Base = nullptr;
  size_t Size = 0;
  ctx::stack_context allocate() {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    Size = kStackSize + page;
    Base = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                -1, 0);
    if (Base == MAP_FAILED) std::abort();
    mprotect(Base, page, PROT_NONE);  // a guard page below: an overflow faults at once
    ctx::stack_context stack;
    stack.size = Size - page;
    stack.sp = static_cast<char*>(Base) + Size;
    return stack;
  }
  void deallocate(ctx::stack_context&) { munmap(Base, Size), Base = nullptr; }
};

ProgramStack g_stackBounds;
// What Boost.Context takes (it keeps a copy): a handle on the one stack.
struct StackHandle {
  ctx::stack_context allocate() { return g_stackBounds.allocate(); }
  void deallocate(ctx::stack_context& stack) { g_stackBounds.deallocate(stack); }
};
ctx::fiber g_program;  // the program's side while the front end runs
ctx::fiber g_front;    // the front end's side while the program runs

#ifdef ZK_TELL_ASAN
const void* g_frontBottom = nullptr;
size_t g_frontSize = 0;
void* g_fakeStack = nullptr;
void Leaving(bool toProgram, bool forGood) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  if (toProgram)
    __sanitizer_start_switch_fiber(&g_fakeStack, static_cast<char*>(g_stackBounds.Base) + page,
                                   g_stackBounds.Size - page);
  else
    __sanitizer_start_switch_fiber(forGood ? nullptr : &g_fakeStack, g_frontBottom, g_frontSize);
}
void Arrived(bool inProgram) {
  if (inProgram)
    __sanitizer_finish_switch_fiber(g_fakeStack, &g_frontBottom, &g_frontSize);
  else
    __sanitizer_finish_switch_fiber(g_fakeStack, nullptr, nullptr);
}
#else
void Leaving(bool, bool) {}
void Arrived(bool) {}
#endif

void MakeStack() {
  g_program = ctx::fiber(std::allocator_arg, StackHandle{}, [](ctx::fiber&& front) {
    g_front = std::move(front);
    Arrived(true);
    Entry();
    Leaving(false, true);
    return std::move(g_front);
  });
}
// The stack made for a program that runs inline instead: never started, it is freed unused.
void DropStack() { g_program = ctx::fiber(); }
void SwitchToProgram() {
  Leaving(true, false);
  g_program = std::move(g_program).resume();
  Arrived(false);
}
void SwitchToFront() {
  Leaving(false, false);
  g_front = std::move(g_front).resume();
  Arrived(true);
}

#endif

void Entry() {
  try {
    if (g_run.Stop) throw Stopped{};  // stopped before it began: none of it runs
    g_run.Result = {RunStop::Ended, g_run.Program()};
  } catch (const Stopped&) {
    g_run.Result = {RunStop::Ended, 0};
  } catch (...) {
    g_run.Result = {RunStop::Ended, 0};
    g_run.Escaped = std::current_exception();
  }
  g_run.Running = false;
}

// Back to the front end with `why`; when it resumes the program, here.
void Yield(RunStop why) {
  g_run.Result = {why, 0, g_run.Resumes, g_run.StepEnd};
  g_run.Inside = false;
  if (g_run.Between)
    g_run.Deadline = g_run.Between(g_run.BetweenWith, g_run.Result);  // on this same stack
  else
    SwitchToFront();
  g_run.Inside = true;
  if (g_run.Stop) throw Stopped{};
}

// Stops a program left running when the process ends, so its stack unwinds before the
// fibers' own end.
struct StopAtExit {
  ~StopAtExit() { StopProgram(); }
} g_stopAtExit;

#ifdef __EMSCRIPTEN__
constexpr bool kCanSwitch = false;
#else
constexpr bool kCanSwitch = true;
#endif

}  // namespace

bool ProgramActive() { return g_run.Inside; }

std::optional<KeyEvent> TakeInput(int64_t until) {
  for (;;) {
    if (g_run.Close) {
      g_run.Close = false;
      throw CloseRequested{};
    }
    if (!g_run.Keys.empty() && g_run.Keys.front().time <= std::min(until, g_run.Deadline)) {
      KeyEvent event = g_run.Keys.front();
      g_run.Keys.pop_front();
      return event;
    }
    // A wait that reaches the deadline stops there, before the program runs at it: what the
    // front end does at the deadline (a screenshot, a key) comes first, as it would in the
    // middle of the wait.
    if (until < g_run.Deadline) return std::nullopt;
    g_run.Resumes = g_clock.DelayEnd >= 0 ? ProgramResumes() : std::max(until, Now());
    g_run.StepEnd = until;
    Yield(RunStop::Deadline);
  }
}

void ProgramFramePoint() { Yield(RunStop::Frame); }

void StartProgram(int (*program)()) {
  StopProgram();
  g_run.Program = program;
  g_run.Running = true;
  g_run.Stop = g_run.Close = false;
  g_run.Escaped = nullptr;
  g_run.Keys.clear();
  g_run.LastKey = Now();
  MakeStack();
}

bool ProgramRunning() { return g_run.Running; }

RunResult RunUntil(int64_t deadline) {
  if (!kCanSwitch) std::abort();  // the page runs its program with RunInline
  if (!g_run.Running) return {RunStop::Ended, g_run.Result.ExitCode};
  g_run.Deadline = deadline;
  g_run.Inside = true;
  SwitchToProgram();
  g_run.Inside = false;
  if (g_run.Escaped) {
    std::exception_ptr escaped = g_run.Escaped;
    g_run.Escaped = nullptr;
    std::rethrow_exception(escaped);
  }
  return g_run.Result;
}

RunResult RunInline(int64_t deadline, int64_t (*between)(void*, const RunResult&), void* with) {
  if (!g_run.Running) return {RunStop::Ended, g_run.Result.ExitCode};
  g_run.Between = between, g_run.BetweenWith = with;
  struct Done {
    ~Done() { g_run.Between = nullptr, g_run.BetweenWith = nullptr, g_run.Inside = g_run.Stop = false; }
  } done;
  DropStack();
  g_run.Deadline = deadline;
  g_run.Inside = true;
  Entry();
  if (g_run.Escaped) {
    std::exception_ptr escaped = g_run.Escaped;
    g_run.Escaped = nullptr;
    std::rethrow_exception(escaped);
  }
  return g_run.Result;
}

int64_t HandKey(KeyEvent event) {
  event.time = std::max({event.time, Now(), g_run.LastKey});
  g_run.LastKey = event.time;
  g_run.Keys.push_back(event);
  return event.time;
}

void RequestClose() { g_run.Close = true; }

void StopProgram() {
  if (g_run.Between) {
    // Called between two runs of RunInline, on the program's own stack: it unwinds when the
    // front end's steps return to it.
    g_run.Stop = true;
    return;
  }
  if (g_run.Running && !kCanSwitch) {
    g_run.Running = false;  // never entered: nothing to unwind
  } else if (g_run.Running) {
    g_run.Stop = true;
    while (g_run.Running) RunUntil(g_run.Deadline);
    g_run.Stop = false;
  }
  g_run.Keys.clear();
  g_run.Close = false;
  g_run.Escaped = nullptr;
}

}  // namespace pc
