// The ending signals as the process takes them: of two different ones, raised one after the
// other, the first is the one the run ends with.
#include "host/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

TEST(EndingSignals, ASecondDifferentSignalDoesNotReplaceTheFirst) {
  struct Case {
    int First, Second;
  } cases[] = {{SIGTERM, SIGHUP}, {SIGHUP, SIGTERM}, {SIGINT, SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.First);
    pid_t pid = fork();
    if (pid == 0) {
      host::CatchEndingSignals();
      raise(c.First);
      raise(c.Second);
      _exit(host::EndingSignal());
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.First);
  }
}

}  // namespace
