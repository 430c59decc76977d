// The built game ending while it still holds heap blocks: left from its menu (the menu's
// pictures are still loaded) and stopped by a picture cut short (its read buffer is still in
// use). Both are ordinary ends; in the sanitizer build neither may be reported as a leak, which
// would also change the exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/pcx_writer.h"
#include "fixture.h"

namespace {

using machine_test::MachineTest;

#ifdef ZKGAME_PATH
struct Ending {
  int ExitCode;
  std::string Output, Errors;
};

Ending RunGame(const std::string& script) {
  std::ofstream("script.txt") << script;
  const std::string command = std::string("'") + ZKGAME_PATH +
                              "' --headless script.txt > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  auto read = [](const char* name) {
    std::ifstream in(name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("out.txt"), read("err.txt")};
}

void WriteGamePictures() {
  auto solid = [](uint16_t w, uint16_t h, uint8_t colour) {
    return std::vector<uint8_t>(size_t(w) * h, colour);
  };
  fixture::WritePcx("font.pcx", 8, 8 * 48, solid(8, 8 * 48, 1));
  fixture::WritePcx("menu.pcx", 60, 30, solid(60, 30, 70));
  fixture::WritePcx("arrow.pcx", 8, 32, solid(8, 32, 80));
  fixture::WritePcx("backgrnd.pcx", 320, 200, solid(320, 200, 100));
  fixture::WritePcx("ebullet.pcx", 2, 4, solid(2, 4, 61));
  fixture::WritePcx("player.pcx", 16, 16, solid(16, 16, 62));
  fixture::WritePcx("pbullet.pcx", 2, 4, solid(2, 4, 63));
  fixture::WritePcx("explode.pcx", 8, 64, solid(8, 64, 64));
}

TEST_F(MachineTest, GameLeftFromItsMenuEndsCleanly) {
  WriteGamePictures();
  fixture::WritePcx("enemy.pcx", 16, 16, std::vector<uint8_t>(256, 60));
  Ending end = RunGame("wait 500\ntap Escape\nwait 500\n");
  EXPECT_EQ(end.ExitCode, 0) << end.Errors;
  EXPECT_EQ(end.Errors.find("Sanitizer"), std::string::npos) << end.Errors;
  EXPECT_NE(end.Output.find("Zarvo Krenith"), std::string::npos) << end.Output;
}

TEST_F(MachineTest, GameStoppedByAPictureCutShortEndsCleanly) {
  WriteGamePictures();
  // The header of a 64 x 64 enemy, a few pixel bytes, the marker and the palette: the second
  // block of pixels cannot be read.
  fixture::WriteBytes("enemy.pcx", fixture::PcxFile(64, 64, std::vector<uint8_t>(10, 1)));
  Ending end = RunGame("wait 500\ntap Return\nwait 2000\n");
  EXPECT_EQ(end.ExitCode, 255) << end.Errors;
  EXPECT_EQ(end.Errors.find("Sanitizer"), std::string::npos) << end.Errors;
  EXPECT_EQ(end.Output.rfind("Run-time error 100 at ", 0), 0u) << end.Output;
}
#endif

}  // namespace
