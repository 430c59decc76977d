// The input a window or a page hands on as it comes: a close that becomes Escape, and a second
// close while the first is still unanswered, which ends the program instead.
#include <gtest/gtest.h>

#include "host/keys.h"
#include "host/host_error.h"
#include "host/live_input.h"
#include "host/recorder.h"
#include "host/script_player.h"
#include "pc/pc.h"

namespace {

constexpr int64_t kMs = 1'000'000;

TEST(LiveInput, ASecondCloseWithNoKeyBetweenEndsTheProgram) {
  struct Case {
    const char* Name;
    bool KeyBetween;
    bool Ends;
  } cases[] = {{"two closes", false, true}, {"a key answers the first", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    host::LiveInput input(host::CloseAction::Escape, nullptr);
    input.Push(host::Input::Close, 0, false, 1 * kMs);
    auto press = input.Take(0, 10 * kMs);
    auto release = input.Take(0, 10 * kMs);
    ASSERT_TRUE(press && release);
    EXPECT_EQ(press->usage, host::kUsageEscape);
    EXPECT_TRUE(press->down);
    EXPECT_FALSE(release->down);
    if (c.KeyBetween) {
      input.Push(host::Input::Key, host::kUsageReturn, true, 2 * kMs);
      EXPECT_TRUE(input.Take(0, 10 * kMs));
    }
    input.Push(host::Input::Close, 0, false, 3 * kMs);
    if (c.Ends) {
      EXPECT_THROW(input.Take(0, 10 * kMs), pc::CloseRequested);
    } else {
      auto again = input.Take(0, 10 * kMs);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->usage, host::kUsageEscape);
    }
  }
}

}  // namespace
