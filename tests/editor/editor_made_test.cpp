// Every file the editor makes is one a file brought in may be: the levels and settings the
// native editor writes (many enemies, steps far beyond the screen, a negative ship step) are
// taken by the check of an upload or a link byte for byte, as the game plays them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/upload_check.h"
#include "formats/level_file.h"
#include "formats/settings_file.h"
#include "edit_run.h"

namespace edittest {
namespace {

Lines Inserts(int count) {
  Lines lines;
  for (int k = 0; k < count; ++k) lines.push_back("tap Insert");
  return lines;
}

// The level form (F4): the fire chance as it is, then the formation's two steps.
Lines LevelSteps(const std::string& x, const std::string& y) {
  Lines lines = {"tap F4", "tap Return"};
  for (const std::string& value : {x, y}) {
    if (!value.empty()) lines.push_back("type " + value);
    lines.push_back("tap Return");
  }
  return lines;
}

// The game form (F3): the keys as they are, then the shots', the ship's and the explosions'
// steps; saved when the editor quits.
Lines GameSteps(const std::string& bullet, const std::string& player, const std::string& frame) {
  Lines lines = Taps({"F3", "Escape", "Escape", "Escape"});
  for (const std::string& value : {bullet, player, frame}) {
    if (!value.empty()) lines.push_back("type " + value);
    lines.push_back("tap Return");
  }
  return Script({lines, Taps({"Escape", "Y"})});
}

double XStep(const std::vector<uint8_t>& b) { return LevelSettingsAt(b.data()).EnemyXOffset; }
double YStep(const std::vector<uint8_t>& b) { return LevelSettingsAt(b.data()).EnemyYOffset; }
double Enemies(const std::vector<uint8_t>& b) { return double(ShapeOfLevel(b.size()).Enemies); }
double PlayerStep(const std::vector<uint8_t>& b) { return GameSettingsAt(b.data()).PlayerOffset; }
double BulletStep(const std::vector<uint8_t>& b) { return GameSettingsAt(b.data()).BulletOffset; }
double FrameStep(const std::vector<uint8_t>& b) { return GameSettingsAt(b.data()).FrameDelay; }

struct MadeCase {
  const char* Name;
  Lines Script;
  const char* File;
  size_t Size;
  double (*Read)(const std::vector<uint8_t>&);  // the value the case is about
  double Value;
};

class EditorMade : public ::testing::TestWithParam<MadeCase> {};

TEST_P(EditorMade, IsTakenAsItIs) {
  const MadeCase& c = GetParam();
  EditFolder folder;
  ASSERT_EQ(folder.Run(c.Script), 0) << folder.Errors();
  const std::vector<uint8_t> bytes = folder.ReadFile(c.File);
  ASSERT_EQ(bytes.size(), c.Size);
  EXPECT_EQ(c.Read(bytes), c.Value);
  EXPECT_EQ(CheckUpload(c.File, bytes.data(), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditorMade,
    ::testing::Values(
        MadeCase{"A1001Enemies", Script({Inserts(1000), SaveAs("1"), Taps({"Escape"})}),
                 "zklevel.1", 14 + 12 * 1001, Enemies, 1001},
        MadeCase{"A1200Enemies", Script({Inserts(1199), SaveAs("2"), Taps({"Escape"})}),
                 "zklevel.2", 14 + 12 * 1200, Enemies, 1200},
        MadeCase{"XStep321", Script({LevelSteps("321", ""), SaveAs("3"), Taps({"Escape"})}),
                 "zklevel.3", 26, XStep, 321},
        MadeCase{"XStep400", Script({LevelSteps("400", ""), SaveAs("4"), Taps({"Escape"})}),
                 "zklevel.4", 26, XStep, 400},
        MadeCase{"YStepMinus250", Script({LevelSteps("", "-250"), SaveAs("5"), Taps({"Escape"})}),
                 "zklevel.5", 26, YStep, -250},
        MadeCase{"PlayerStepMinus2", GameSteps("", "-2", ""), "zkrent.cfg", 21, PlayerStep, -2},
        MadeCase{"PlayerStep400", GameSteps("", "400", ""), "zkrent.cfg", 21, PlayerStep, 400},
        MadeCase{"BulletStep300", GameSteps("300", "", ""), "zkrent.cfg", 21, BulletStep, 300},
        MadeCase{"FrameDelay2000", GameSteps("", "", "2000"), "zkrent.cfg", 21, FrameStep, 2000}),
    CaseName);

}  // namespace
}  // namespace edittest
