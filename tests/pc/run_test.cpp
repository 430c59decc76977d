// The machine run to a deadline: the same stamped keys give the same run however the time is
// cut into runs, a run returns at frame points and deadlines with machine time where it
// stood, and a program's end, close, stop or escaping exception each stay on its own stack.
#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fake_host.h"
#include "pc/run.h"

namespace {

using namespace pctest;

std::vector<std::string> g_log;
bool g_unwound = false;

struct NotesUnwinding {
  ~NotesUnwinding() { g_unwound = true; }
};

void Note(const std::string& what) { g_log.push_back(what + "@" + std::to_string(pc::Now() / 100000)); }

// Reads keys through the BIOS, a frame after each and a 5 ms BIOS wait between (a key that
// comes meanwhile waits in the BIOS buffer); ends on Escape.
int KeyReader() {
  NotesUnwinding guard;
  for (;;) {
    pc::Registers r;
    r.ax = 0x0000;  // wait for a key
    pc::Interrupt(0x16, r);
    Note("key" + std::to_string(r.ax >> 8));
    pc::FramePoint();
    Note("frame");
    if ((r.ax >> 8) == 0x01) return 3;
    pc::Delay(5 * kMs);
  }
}

void HandKeys() {
  for (auto [ms, key] : {std::pair{12, usage::A}, {13, usage::B}, {40, usage::Escape}}) {
    pc::HandKey({ms * kMs, key, true});
    pc::HandKey({ms * kMs + 2 * kMs, key, false});
  }
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    pc::AttachHost(nullptr);
    g_log.clear();
    g_unwound = false;
  }
  void TearDown() override { pc::StopProgram(); }
};

TEST_F(RunTest, SameKeysSameRunWhateverTheDeadlines) {
  std::vector<std::string> first;
  for (int64_t step : {int64_t(1), int64_t(7), int64_t(1000)}) {
    SetUp();
    pc::StartProgram(KeyReader);
    HandKeys();
    int64_t deadline = 0;
    pc::RunResult result;
    int frames = 0;
    do {
      result = pc::RunUntil(deadline);
      if (result.Why == pc::RunStop::Deadline) {
        EXPECT_LE(pc::Now(), deadline);
        deadline += step * kMs;
      }
      frames += result.Why == pc::RunStop::Frame;
    } while (result.Why != pc::RunStop::Ended);
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(frames, 3) << step;
    EXPECT_TRUE(g_unwound);
    EXPECT_FALSE(pc::ProgramRunning());
    if (first.empty())
      first = g_log;
    else
      EXPECT_EQ(g_log, first) << "deadlines " << step << " ms apart";
  }
  EXPECT_THAT(first, ::testing::ElementsAre("key30@120", "frame@120", "key48@170", "frame@170",
                                            "key1@400", "frame@400"));
}

// The page's run on one stack: the same stops, called where the program stands, give the
// same run as the runs to a deadline; a stop or an exception from the front end's steps
// unwinds the program before RunInline returns or throws.
struct InlineSteps {
  int64_t Step = 0, Deadline = 0;
  std::vector<std::string> Stops;
  int StopAfter = -1;   // StopProgram at this stop
  int ThrowAfter = -1;  // throw at this stop
  static int64_t Between(void* with, const pc::RunResult& run) {
    InlineSteps& s = *static_cast<InlineSteps*>(with);
    s.Stops.push_back((run.Why == pc::RunStop::Frame ? "frame@" : "deadline@") +
                      std::to_string(pc::Now() / 100000));
    if (int(s.Stops.size()) == s.StopAfter) pc::StopProgram();
    if (int(s.Stops.size()) == s.ThrowAfter) throw std::runtime_error("from the front end");
    if (run.Why == pc::RunStop::Deadline) s.Deadline += s.Step * kMs;
    return s.Deadline;
  }
};

TEST_F(RunTest, InlineRunIsTheSameRun) {
  for (int64_t step : {int64_t(1), int64_t(7), int64_t(1000)}) {
    SetUp();
    pc::StartProgram(KeyReader);
    HandKeys();
    std::vector<std::string> stops;
    int64_t deadline = 0;
    for (pc::RunResult r; (r = pc::RunUntil(deadline)).Why != pc::RunStop::Ended;) {
      stops.push_back((r.Why == pc::RunStop::Frame ? "frame@" : "deadline@") +
                      std::to_string(pc::Now() / 100000));
      if (r.Why == pc::RunStop::Deadline) deadline += step * kMs;
    }
    const std::vector<std::string> log = g_log;

    SetUp();
    pc::StartProgram(KeyReader);
    HandKeys();
    InlineSteps steps;
    steps.Step = step;
    const pc::RunResult ended = pc::RunInline(0, InlineSteps::Between, &steps);
    EXPECT_EQ(ended.Why, pc::RunStop::Ended);
    EXPECT_EQ(ended.ExitCode, 3);
    EXPECT_EQ(g_log, log) << step;
    EXPECT_EQ(steps.Stops, stops) << step;
    EXPECT_FALSE(pc::ProgramRunning());
  }
  for (bool stop : {true, false}) {
    SetUp();
    pc::StartProgram(KeyReader);
    HandKeys();
    InlineSteps steps;
    steps.Step = 5;
    (stop ? steps.StopAfter : steps.ThrowAfter) = 4;
    if (stop)
      EXPECT_EQ(pc::RunInline(0, InlineSteps::Between, &steps).Why, pc::RunStop::Ended);
    else
      EXPECT_THROW(pc::RunInline(0, InlineSteps::Between, &steps), std::runtime_error);
    EXPECT_TRUE(g_unwound);
    EXPECT_FALSE(pc::ProgramRunning());
    EXPECT_EQ(steps.Stops.size(), 4u);
  }
}

TEST_F(RunTest, FramePointReturnsAtItsMachineTime) {
  pc::StartProgram(KeyReader);
  pc::HandKey({12 * kMs, usage::A, true});
  EXPECT_EQ(pc::RunUntil(5 * kMs).Why, pc::RunStop::Deadline);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(pc::RunUntil(100 * kMs).Why, pc::RunStop::Frame);
  EXPECT_EQ(pc::Now(), 12 * kMs);
  EXPECT_THAT(g_log, ::testing::ElementsAre("key30@120"));
  // A key stamped before where the machine stands reaches it where it stands.
  EXPECT_EQ(pc::HandKey({1 * kMs, usage::B, true}), pc::Now());
}

int WaitsForClose() {
  NotesUnwinding guard;
  try {
    for (;;) pc::Delay(10 * kMs);
  } catch (const pc::CloseRequested&) {
    Note("close");  // caught on the program's own stack
    return 7;
  }
}

TEST_F(RunTest, CloseIsThrownOnTheProgramsStack) {
  pc::StartProgram(WaitsForClose);
  EXPECT_EQ(pc::RunUntil(25 * kMs).Why, pc::RunStop::Deadline);
  pc::RequestClose();
  pc::RunResult end = pc::RunUntil(1000 * kMs);
  EXPECT_EQ(end.Why, pc::RunStop::Ended);
  EXPECT_EQ(end.ExitCode, 7);
  EXPECT_THAT(g_log, ::testing::ElementsAre("close@200"));
}

TEST_F(RunTest, StopUnwindsTheProgram) {
  pc::StartProgram(WaitsForClose);
  pc::RunUntil(25 * kMs);
  EXPECT_TRUE(pc::ProgramRunning());
  pc::StopProgram();
  EXPECT_FALSE(pc::ProgramRunning());
  EXPECT_TRUE(g_unwound);
  EXPECT_TRUE(g_log.empty());  // no close: the program was not asked
  // A program never entered is dropped without running.
  pc::StartProgram(KeyReader);
  g_unwound = false;
  pc::StopProgram();
  EXPECT_FALSE(g_unwound);
}

int Throws() {
  NotesUnwinding guard;
  pc::Delay(3 * kMs);
  throw std::runtime_error("from the program");
}

TEST_F(RunTest, AnEscapingExceptionIsThrownAgainOnTheCallersStack) {
  pc::StartProgram(Throws);
  EXPECT_THROW(
      {
        try {
          pc::RunUntil(10 * kMs);
        } catch (const std::runtime_error& e) {
          EXPECT_TRUE(g_unwound);  // the program's stack unwound before
          EXPECT_STREQ(e.what(), "from the program");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_FALSE(pc::ProgramRunning());
}

}  // namespace
