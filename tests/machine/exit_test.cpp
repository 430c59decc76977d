// Exit handling: the four ways a program ends, each with its screen, its closing line and its
// exit code, and the machine put back afterwards: standard timer rate, vectors 09h and 1Ch as
// found at set-up, every picture released.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "../support/pcx_writer.h"
#include "fixture.h"
#include "machine/console.h"
#include "machine/exit.h"
#include "machine/fatal.h"
#include "machine/hardware.h"
#include "machine/pcx.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace {
using machine_test::MachineTest;
using machine_test::TextLine;

void OwnKeyboardHandler() {}
void OwnTickHandler() {}

// Set-up as the programs do it: the exit handler first, then the timer, the handlers, the
// graphics mode and the heap.
void SetUpMachine() {
  InstallExitHandler();
  SetTimerRate(TimerRate);
  SetIntVec(0x09, OwnKeyboardHandler);
  SetIntVec(0x1C, OwnTickHandler);
  SetVideoMode(0x13);
  ScreenBuffer = static_cast<uint8_t*>(GetMem(FrameSize));
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  FillFrame(6, VisibleScreen);
}

void QuitWithTitle() {
  SetUpMachine();
  FatalExit("ZARVO KRENITH - THANKS FOR PLAYING", 0);
}
void StopWithMessage() {
  SetUpMachine();
  FatalExit("Error! Can't load \"font.pcx\"", 5);
}
void StopWithLevelError() {
  SetUpMachine();
  FatalExit("LEVEL ERROR", 1);
}
int g_errorLine = 0;
void FailAtRunTime() {
  SetUpMachine();
  g_errorLine = __LINE__ + 1;
  RunError(100);
}
void FailWithNegativeCode() {
  SetUpMachine();
  RunError(65535);  // shown as a signed number
}
void EndNormally() { SetUpMachine(); }

struct EndCase {
  const char* name;
  void (*program)();
  int exitCode;
  uint8_t modeAfter;
  std::string line;  // the first line of the text screen; empty: none printed
};

class ProgramEnd : public MachineTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEnd, PutsTheMachineBackAndReports) {
  const EndCase& c = GetParam();
  pc::InterruptHandler keyboard = pc::GetVector(0x09), tick = pc::GetVector(0x1C);
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(RunProgram(c.program), c.exitCode);
  EXPECT_EQ(pc::VideoMode(), c.modeAfter);
  if (c.modeAfter == 3) {
    EXPECT_EQ(TextLine(0), c.line);
    EXPECT_EQ(TextLine(1), "");
  } else {
    EXPECT_EQ(VisibleScreen[0], 6) << "a normal end leaves the screen as it was";
  }
  EXPECT_EQ(pc::TimerDivisor(), 65536u);
  EXPECT_EQ(pc::GetVector(0x09), keyboard);
  EXPECT_EQ(pc::GetVector(0x1C), tick);
  EXPECT_EQ(ScreenBuffer, nullptr);
  EXPECT_EQ(PaletteBuffer, nullptr);
  EXPECT_EQ(MemAvail(), kHeapBudget);
  EXPECT_EQ(ExitProc, nullptr) << "the chain went on from the saved exit procedure";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgramEnd,
    ::testing::Values(
        EndCase{"FatalExitWithZero", QuitWithTitle, 0, 3, "ZARVO KRENITH - THANKS FOR PLAYING"},
        EndCase{"FatalExitWithFive", StopWithMessage, 255, 3, "Error! Can't load \"font.pcx\""},
        EndCase{"FatalExitWithOne", StopWithLevelError, 255, 3, "LEVEL ERROR"},
        EndCase{"NormalEnd", EndNormally, 0, 0x13, ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MachineTest, RunTimeErrorIsReportedWithItsPlace) {
  pc::InterruptHandler keyboard = pc::GetVector(0x09), tick = pc::GetVector(0x1C);
  EXPECT_EQ(RunProgram(FailAtRunTime), 255);
  EXPECT_EQ(pc::VideoMode(), 3);
  const std::string expected = "Run-time error 100 at " + std::to_string(SourceFileNumber(__FILE__)) +
                               ":" + std::to_string(g_errorLine);
  EXPECT_EQ(TextLine(0), expected);
  EXPECT_EQ(TextLine(1), "");
  EXPECT_EQ(pc::TimerDivisor(), 65536u);
  EXPECT_EQ(pc::GetVector(0x09), keyboard);
  EXPECT_EQ(pc::GetVector(0x1C), tick);
  EXPECT_EQ(MemAvail(), kHeapBudget);

  // The code is shown as a signed number.
  EXPECT_EQ(RunProgram(FailWithNegativeCode), 255);
  const std::string prefix = "Run-time error -1 at " + std::to_string(SourceFileNumber(__FILE__)) + ":";
  EXPECT_EQ(TextLine(0).substr(0, prefix.size()), prefix);
}

#ifdef ZKGAME_PATH
// The whole game, headless, in an empty folder: what reaches the terminal when a picture is
// missing or too short, and the process exit code.
struct GameRun {
  int exitCode;
  std::string output;
};

GameRun RunGameHere() {
  std::ofstream("script.txt") << "wait 2000\n";
  std::string command = std::string("'") + ZKGAME_PATH + "' --headless script.txt > out.txt 2>&1";
  int status = std::system(command.c_str());
  std::ifstream in("out.txt");
  std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(MachineTest, GameWithoutItsFontStopsWithTheMessage) {
  GameRun run = RunGameHere();
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "Error! Can't load \"font.pcx\"");
  EXPECT_EQ(run.output.find("Run-time error"), std::string::npos);
}

TEST_F(MachineTest, GameWithAShortFontStopsWithRunTimeError100) {
  // The header of an 8 x 384 font, a hundred pixel bytes, the marker and the palette.
  fixture::WriteBytes("font.pcx", fixture::PcxFile(8, 384, std::vector<uint8_t>(100, 1)));
  GameRun run = RunGameHere();
  EXPECT_EQ(run.exitCode, 255);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m, std::regex("^Run-time error 100 at (\\d+):(\\d+)\n")))
      << run.output;
  EXPECT_EQ(std::stoi(m[1]), SourceFileNumber("machine/pcx.cpp")) << "the place of the failed read";
}
#endif

}  // namespace
