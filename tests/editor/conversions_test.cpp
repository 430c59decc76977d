// The field conversions and the writers on their own: text to real and back as the forms show
// them, and the level and settings writers with their scratch file, in a folder of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "../support/scratch_folder.h"
#include "core/lists.h"
#include "core/state.h"
#include "editor/forms.h"
#include "editor/levelfile.h"
#include "machine/runtime.h"

namespace {

// Value is what the text must parse to, and 0 also stands for text that is refused, so the two
// cannot be told apart by the result.
struct TextCase {
  const char* Text;
  Real Value;
};

class TextToRealTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToRealTable, Parses) {
  EXPECT_DOUBLE_EQ(TextToReal(GetParam().Text), GetParam().Value) << GetParam().Text;
}

// The whole text must be a number: leading blanks are skipped, but a trailing blank or letter
// makes the result 0 and does not keep the part before it. 1e39 gives 0 because a six-byte real
// ends near 1.7e38, while 1e38 still fits.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToRealTable,
    ::testing::Values(TextCase{"abc", 0}, TextCase{" 2.5", 2.5}, TextCase{"2.5 ", 0},
                      TextCase{"1e-3", 0.001}, TextCase{"-0.5", -0.5}, TextCase{"+7", 7},
                      TextCase{".5", 0.5}, TextCase{"5.", 5}, TextCase{"1E2", 100},
                      TextCase{"2.5x", 0}, TextCase{"", 0}, TextCase{"-", 0},
                      TextCase{"1e39", 0}, TextCase{"1e38", 1e38}));

struct RealCase {
  Real Value;
  const char* Text;
};

class RealToTextTable : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealToTextTable, Shows) { EXPECT_EQ(RealToText(GetParam().Value), GetParam().Text); }

// The eighth decimal is cut off, not rounded: 0.12345678 shows as 0.1234567, where rounding would
// end in 8. Trailing zeros after the point go, and the point with them, but 10 and 800 keep
// theirs.
INSTANTIATE_TEST_SUITE_P(
    Values, RealToTextTable,
    ::testing::Values(RealCase{1, "1"}, RealCase{0.1, "0.1"}, RealCase{0.8, "0.8"},
                      RealCase{0.005, "0.005"}, RealCase{800, "800"}, RealCase{0, "0"},
                      RealCase{0.12345678, "0.1234567"}, RealCase{-2.5, "-2.5"},
                      RealCase{65535, "65535"}, RealCase{10, "10"}));

// The six-byte forms of the default settings show as the form shows them.
TEST(RealToText, DefaultsFromTheirFileForms) {
  // In six bytes 0.1 is stored slightly too large, as its mantissa is rounded up to end in CDh.
  // The error lies far beyond the decimals shown and must not reach the text.
  const GameSettingsRecord game = DefaultGameSettings();
  const LevelSettingsRecord level = DefaultLevelSettings();
  EXPECT_EQ(RealToText(game.FrameDelay), "0.1");
  EXPECT_EQ(RealToText(level.EnemyXOffset), "0.8");
  EXPECT_EQ(RealToText(level.EnemyYOffset), "0.005");
}

// Runs each writer test in a fresh folder as the current directory.
class Writers : public ::testing::Test {
 protected:
  // The folder is entered first, so the relative file names in the tests land there and never
  // touch a real level or settings file.
  void SetUp() override {
    folder_.emplace("zkedit-unit", testsupport::ScratchFolder::Enter::Yes);
    ResetHeap();
  }
  void TearDown() override {
    // The lists are emptied here because they are global and would otherwise carry enemies into
    // the next test.
    ClearEnemyLists();
    folder_.reset();
  }
  // A file that cannot be opened reads as an empty vector, so a missing file shows up as a wrong
  // size or content.
  static std::vector<uint8_t> Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static void AddEnemy(Real x, Real y) {
    // AddObject puts the new node at the head, so Enemies points to it straight away and the
    // coordinates go to the right enemy. The enemy added last is therefore the first in the list
    // and in the file.
    AddObject(Enemies);
    Enemies->X = x;
    Enemies->Y = y;
  }
  std::optional<testsupport::ScratchFolder> folder_;
};

TEST_F(Writers, WriteLevelWritesTheHeaderThenTheListFromTheHead) {
  LevelSettings = DefaultLevelSettings();
  AddEnemy(1, 2);
  AddEnemy(3.5, -4);  // the head
  ASSERT_EQ(WriteLevel(12), 0);
  const auto bytes = Read("zklevel.12");
  // This has to stop the test when it fails, because the comparisons below read up to offset 32
  // without checking the length.
  ASSERT_EQ(bytes.size(), 14u + 24u);
  uint8_t header[LevelSettingsSize];
  EncodeLevelSettings(LevelSettings, header);
  EXPECT_TRUE(std::equal(header, header + 14, bytes.begin()));
  // The head, 3.5 and -4, fills offsets 14 to 25. The enemy added first follows at 26 with its X
  // of 1.
  const Real48 x = EncodeReal48(3.5), y = EncodeReal48(-4), x2 = EncodeReal48(1);
  EXPECT_TRUE(std::equal(x.Bytes, x.Bytes + 6, bytes.begin() + 14));
  EXPECT_TRUE(std::equal(y.Bytes, y.Bytes + 6, bytes.begin() + 20));
  EXPECT_TRUE(std::equal(x2.Bytes, x2.Bytes + 6, bytes.begin() + 26));
  EXPECT_FALSE(std::filesystem::exists("zklevel.12.tmp"));
}

TEST_F(Writers, WriteLevelReplacesAnOlderLongerFile) {
  std::ofstream("zklevel.3", std::ios::binary) << std::string(200, 'x');
  AddEnemy(0, 0);
  ASSERT_EQ(WriteLevel(3), 0);
  // 14 bytes of header and 12 for one enemy make 26, so nothing of the 200 old bytes may remain at
  // the end.
  EXPECT_EQ(Read("zklevel.3").size(), 26u);
}

TEST_F(Writers, AReadOnlyLevelIsNotReplaced) {
  std::ofstream("zklevel.3", std::ios::binary) << "old";
  // The mode is changed only after the file has been written and closed. The folder itself stays
  // writable, so a plain rename over the file would succeed; the refusal has to come from the
  // file's own mode.
  chmod("zklevel.3", 0444);
  AddEnemy(0, 0);
  EXPECT_EQ(WriteLevel(3), 3);
  EXPECT_EQ(Read("zklevel.3"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(std::filesystem::exists("zklevel.3.tmp"));
}

TEST_F(Writers, SaveSettingsWritesTwentyOneBytesThatReadBack) {
  GameSettings = DefaultGameSettings();
  MoveLeftKey = 0x1E;
  // The same key is used twice and the bullet offset is 0, which shows that the writer stores the
  // values as they are and does not judge them.
  FireKey = 0x1E;
  PlayerOffset = 2.5;
  BulletOffset = 0;
  FrameDelay = 0.001;
  uint8_t written[GameSettingsSize];
  EncodeGameSettings(GameSettings, written);
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(Read("zkrent.cfg"), std::vector<uint8_t>(written, written + GameSettingsSize));
  // Back to the defaults, so that the changed values below can only come from the file. The right
  // key was never changed and is 4Dh either way.
  GameSettings = DefaultGameSettings();
  ASSERT_EQ(LoadSettings(), 0);
  // Read back, the settings are the six-byte forms of what was in memory.
  EXPECT_EQ(MoveLeftKey, 0x1E);
  EXPECT_EQ(MoveRightKey, 0x4D);
  EXPECT_EQ(FireKey, 0x1E);
  EXPECT_EQ(PlayerOffset, 2.5);
  EXPECT_EQ(BulletOffset, 0);
  // 0.001 is not exact in six bytes, so the expected value takes the same trip through the
  // encoding. 2.5 and 0 survive it unchanged.
  EXPECT_EQ(FrameDelay, DecodeReal48(EncodeReal48(0.001)));
  EXPECT_FALSE(std::filesystem::exists("zkrent.cfg.tmp"));
}

TEST_F(Writers, SaveSettingsReportsAReadOnlyFile) {
  std::ofstream("zkrent.cfg", std::ios::binary) << "keep";
  chmod("zkrent.cfg", 0444);
  // Only failure is required here, not a particular code; what matters is that the old content is
  // still there afterwards.
  EXPECT_NE(SaveSettings(), 0);
  EXPECT_EQ(Read("zkrent.cfg"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

}  // namespace
