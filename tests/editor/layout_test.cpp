// The editor on other keyboard layouts, through scripts' `layout` lines: the key labelled Y
// answers the questions with yes, "+" and "-" select enemies, digits reach the forms. The
// keys stay where they are: a letter by its US position types what the layout has there.
#include <gtest/gtest.h>

#include "edit_run.h"

namespace edittest {
namespace {

struct LayoutCase {
  const char* Name;
  Lines Keys;                // after the layout line
  Lines Files;               // written once the program has ended
  std::vector<Enemy> List;   // head to tail in the saved level, when one is saved
};

class OtherLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(OtherLayouts, QuestionsSelectionAndForms) {
  const LayoutCase& c = GetParam();
  EditFolder folder;
  EXPECT_EQ(folder.Run(c.Keys), 0) << folder.Errors();
  EXPECT_EQ(folder.WrittenFiles(), c.Files);
  if (!c.Files.empty()) {
    EXPECT_EQ(folder.ReadFile(c.Files[0]), LevelBytes(SavedList(c.List)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, OtherLayouts,
    ::testing::Values(
        // Saved as 3, changed, then both questions answered with the key labelled Y.
        LayoutCase{"GermanYAnswersYes",
                   Script({{"layout de"}, Taps({"Right"}), SaveAs("3"), Taps({"Right", "Escape"}),
                           {"type y", "type 3"}, Taps({"Return"}), {"type y"}}),
                   {"zklevel.3"},
                   {{2, 0}}},
        // On a German keyboard the key at US Y types z: no answer, so the level is dropped.
        LayoutCase{"GermanKeyAtUsYIsNo",
                   Script({{"layout de"}, Taps({"Right", "Escape", "Y"})}), {}, {}},
        LayoutCase{"GermanPlusAndMinus",
                   Script({{"layout de"}, ThreeEnemies, {"type ++-"}, Taps({"Down"}),
                           SaveAs("5"), Taps({"Escape"})}),
                   {"zklevel.5"},
                   {{2, 0}, {1, 1}, {0, 0}}},
        // A French keyboard types digits with Shift, and "-" where a US one has 6.
        LayoutCase{"FrenchDigitsInTheForm",
                   Script({{"layout fr"}, Taps({"Right"}), SaveAs("12"), Taps({"Escape"})}),
                   {"zklevel.12"},
                   {{1, 0}}},
        LayoutCase{"FrenchMinusAndYes",
                   Script({{"layout fr"}, ThreeEnemies, {"type +-"}, Taps({"Down", "Escape"}),
                           {"type y", "type 7"}, Taps({"Return"})}),
                   {"zklevel.7"},
                   {{2, 1}, {1, 0}, {0, 0}}}),
    CaseName);

}  // namespace
}  // namespace edittest
