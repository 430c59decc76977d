// Runs the built zkgame headless in a scratch folder holding the shared fixture pictures and
// the game's own menu and arrow, and reads its menu back from a dump. The folder, the dumps,
// the fixture font's text and the level files are the shared ones of program_run.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../support/program_run.h"

namespace gametest {

// The tests name the shared pieces as their own.
using namespace runtest;

// The menu picture and the arrow's strip, frame k drawn in ArrowColour + k.
constexpr uint8_t MenuColour = 70;
constexpr uint8_t ArrowColour = 80;
constexpr uint16_t MenuWidth = 60, MenuHeight = 30;
constexpr uint16_t ArrowSide = 8, ArrowFrames = 4;

// The title line under the menu.
inline std::string TitleRow(const Dump& dump) { return ReadText(dump, 199 - 8); }
// Which menu entry the arrow marks (0..2), or -1 when no arrow is on the screen.
int ArrowEntry(const Dump& dump);

class GameFolder : public runtest::ScratchFolder {
 public:
  GameFolder();  // a fresh scratch folder holding every fixture picture
  // Runs zkgame headless on the script lines; returns its exit status.
  int Run(const std::vector<std::string>& script);
};

// Script lines that dump the screen every `stepMs` for `totalMs`, into prefix000, prefix001...
std::vector<std::string> DumpEvery(const std::string& prefix, int stepMs, int totalMs);
std::string DumpName(const std::string& prefix, int index);

}  // namespace gametest
