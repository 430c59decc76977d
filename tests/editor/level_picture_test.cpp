// A level's picture drawn outside the editor: it is the editor's own screen right after the
// level is opened with F5, pixel for pixel against the headless editor's shot and dump, with
// the fixture pictures and with the game's own art, and it leaves a running program's state
// as it was. A file the editor's reader would end on gives no picture.
#include <png.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/lists.h"
#include "core/state.h"
#include "core/upload_check.h"
#include "edit_run.h"
#include "editor/edit_state.h"
#include "editor/level_picture.h"
#include "machine/frames.h"
#include "machine/pcx.h"

namespace edittest {
namespace {

std::vector<uint8_t> ShotRgb(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgb;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
  width = int(image.width);
  height = int(image.height);
  return rgb;
}

struct PictureCase {
  const char* Name;
  Level Shown;
  uint16_t Number;
  bool GameArt;  // the game's own pictures instead of the fixtures
};

Level With(std::vector<Enemy> enemies) {
  Level level;
  level.Enemies = std::move(enemies);
  return level;
}

class LevelPictureCase : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LevelPictureCase, IsTheEditorsScreenAfterOpeningTheLevel) {
  const PictureCase& c = GetParam();
  EditFolder folder;
  if (c.GameArt) {
    for (const char* name : {"font.pcx", "backgrnd.pcx", "enemy.pcx", "ebullet.pcx", "player.pcx",
                             "pbullet.pcx", "explode.pcx"}) {
      const std::filesystem::path from = std::filesystem::path(ZK_BUILD_DIR) / "assets" / name;
      ASSERT_TRUE(std::filesystem::exists(from)) << from;
      std::filesystem::copy_file(from, folder.Path() / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  folder.WriteLevel(c.Number, c.Shown);
  ASSERT_EQ(folder.Run(Script({OpenNumber(std::to_string(c.Number)),
                               {"wait 100", "shot open.png", "dump open.bin"}, Taps({"Escape"})})),
            0)
      << folder.Errors();
  const Dump dump = folder.ReadDump("open.bin");
  int width = 0, height = 0;
  const std::vector<uint8_t> shot = ShotRgb((folder.Path() / "open.png").string(), width, height);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 200);

  std::string why;
  std::optional<EditorArt> art = ReadEditorArt(folder.Path().string(), &why);
  ASSERT_TRUE(art) << why;
  const std::vector<uint8_t> bytes = LevelBytes(c.Shown);
  // The marker's colour is the frame's random one: taken from the dump at the head's corner.
  const Enemy head = c.Shown.Enemies.empty() ? Enemy{0, 0} : c.Shown.Enemies.back();
  const uint8_t marker = dump.Pixel(int(head.X), int(head.Y));
  std::optional<LevelPicture> picture =
      DrawLevelPicture(*art, bytes.data(), bytes.size(), c.Number, &why, marker);
  ASSERT_TRUE(picture) << why;
  EXPECT_TRUE(std::equal(picture->Pixels.begin(), picture->Pixels.end(), dump.Bytes.begin()));
  EXPECT_TRUE(std::equal(picture->Palette.begin(), picture->Palette.end(), dump.Bytes.begin() + 64000));
  const std::vector<uint8_t> rgb = picture->Rgb();
  ASSERT_EQ(rgb.size(), shot.size());
  size_t differing = 0;
  for (size_t i = 0; i < rgb.size(); ++i) differing += rgb[i] != shot[i];
  EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelPictureCase,
    ::testing::Values(
        PictureCase{"ThreeEnemies", With({{10, 20}, {100.7, 50.2}, {200, 120}}), 3, false},
        // Enemies over the status line cover its texts; one at the right edge is clipped.
        PictureCase{"OverTheStatusLine", With({{0, 186}, {150, 190}, {310, 100}}), 12, false},
        PictureCase{"HeaderOnly", Level{}, 7, false},
        PictureCase{"GameArt", With({{40, 30}, {80, 30}, {120.5, 60}, {300, 180}}), 65535, true},
        PictureCase{"GameArtUntitled", With({{5, 5}}), 0, true}),
    CaseName);

TEST(LevelPicture, LeavesTheRunningProgramsStateAsItWas) {
  EditFolder folder;
  std::optional<EditorArt> art = ReadEditorArt(folder.Path().string());
  ASSERT_TRUE(art);
  uint8_t frame[FrameSize] = {};
  GameObject enemy{};
  ScreenBuffer = frame;
  Enemies = SelectedEnemy = &enemy;
  LevelNumber = 9;
  LevelModified = true;
  const Sprite font = FontSprite;
  const std::vector<uint8_t> bytes = LevelBytes(With({{1, 2}, {3, 4}}));
  ASSERT_TRUE(DrawLevelPicture(*art, bytes.data(), bytes.size(), 4));
  EXPECT_EQ(ScreenBuffer, frame);
  EXPECT_EQ(Enemies, &enemy);
  EXPECT_EQ(SelectedEnemy, &enemy);
  EXPECT_EQ(LevelNumber, 9);
  EXPECT_TRUE(LevelModified);
  EXPECT_EQ(FontSprite.Pixels, font.Pixels);
  EXPECT_TRUE(std::all_of(frame, frame + FrameSize, [](uint8_t v) { return v == 0; }));
  ScreenBuffer = nullptr;
  Enemies = SelectedEnemy = nullptr;
}

TEST(LevelPicture, NoneForAFileTheReaderEndsOn) {
  EditFolder folder;
  std::optional<EditorArt> art = ReadEditorArt(folder.Path().string());
  ASSERT_TRUE(art);
  std::vector<uint8_t> bytes = LevelBytes(With({{1, 2}}));
  bytes.pop_back();
  std::string why;
  EXPECT_FALSE(DrawLevelPicture(*art, bytes.data(), bytes.size(), 1, &why));
  EXPECT_EQ(why, "it has 25 bytes: a level has 14 and 12 more for each enemy");
  // One node more than the heap holds: the editor's reader ends with run-time error 203.
  const size_t crowd = size_t(MostReadableEnemies()) + 1;
  bytes = LevelBytes(With(std::vector<Enemy>(crowd, Enemy{1, 2})));
  EXPECT_FALSE(DrawLevelPicture(*art, bytes.data(), bytes.size(), 1, &why));
  EXPECT_EQ(why, "it has " + std::to_string(crowd) + " enemies: the game's memory holds at most " +
                     std::to_string(crowd - 1));
  std::filesystem::remove(folder.Path() / "enemy.pcx");
  EXPECT_FALSE(ReadEditorArt(folder.Path().string(), &why));
  EXPECT_EQ(why, "enemy.pcx: it cannot be read");
}

}  // namespace
}  // namespace edittest
