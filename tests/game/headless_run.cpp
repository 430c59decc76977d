// The game's scratch folder with its menu pictures, the bounded run of zkgame, and the arrow
// read back from a dumped menu.
#include "headless_run.h"

#include <cstdio>

namespace gametest {

int ArrowEntry(const Dump& dump) {
  const int column = (319 - MenuWidth) / 2 - ArrowSide - 2 + ArrowSide / 2;
  for (int y = 0; y < 200; ++y) {
    uint8_t c = dump.Pixel(column, y);
    if (c >= ArrowColour && c < ArrowColour + ArrowFrames) {
      int top = (199 - ArrowSide) / 2 - MenuHeight / 3;
      int offset = y - top;
      if (offset % (MenuHeight / 3) != 0) return -2;  // an arrow, but out of line
      return offset / (MenuHeight / 3);
    }
  }
  return -1;
}

GameFolder::GameFolder() : ScratchFolder("zkgame-test") {
  WriteGamePictures();
  WritePicture("menu.pcx", MenuWidth, MenuHeight,
               runtest::Solid(MenuWidth, MenuHeight, MenuColour));
  WritePicture("arrow.pcx", ArrowSide, ArrowSide * ArrowFrames,
               runtest::Strip(ArrowSide, ArrowSide, ArrowFrames, ArrowColour));
}

int GameFolder::Run(const std::vector<std::string>& script) {
  // A program stuck in a loop without waits never uses up its script: bound the run.
  return ScratchFolder::Run(ZKGAME_PATH, script, "timeout 120 ");
}

std::vector<std::string> DumpEvery(const std::string& prefix, int stepMs, int totalMs) {
  std::vector<std::string> lines;
  for (int i = 0; i * stepMs < totalMs; ++i) {
    lines.push_back("dump " + DumpName(prefix, i));
    lines.push_back("wait " + std::to_string(stepMs));
  }
  return lines;
}

std::string DumpName(const std::string& prefix, int index) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", index);
  return prefix + number + ".bin";
}

}  // namespace gametest
