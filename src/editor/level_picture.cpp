// The level picture of level_picture.h. The editor's drawing works on the program's own
// records (the frame, the font, the enemy picture, the list and the selection): they are
// pointed at the picture's own for the drawing and put back at once, so a running program
// never sees it and nothing comes from its heap.
#include "editor/level_picture.h"

#include <cstdio>

#include "core/lists.h"
#include "core/state.h"
#include "core/upload_check.h"
#include "editor/edit_state.h"
#include "editor/screens.h"
#include "formats/level_file.h"
#include "host/screen.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "pc/video.h"

namespace {

std::optional<PcxPicture> ReadPicture(const std::string& folder, const char* name,
                                      std::string* why) {
  // Plain C files: the streams library would double what the pages' module loads.
  std::string problem = "it cannot be read";
  std::optional<PcxPicture> picture;
  if (FILE* f = std::fopen((folder + "/" + name).c_str(), "rb")) {
    std::vector<uint8_t> bytes;
    uint8_t block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + got);
    const bool read = !std::ferror(f);
    std::fclose(f);
    if (read) picture = DecodePcx(bytes.data(), bytes.size(), &problem);
  }
  if (!picture && why) *why = std::string(name) + ": " + problem;
  return picture;
}

Sprite SpriteOf(PcxPicture& picture) {
  return Sprite{picture.Width, picture.Height, picture.Pixels.data()};
}

}  // namespace

std::optional<EditorArt> ReadEditorArt(const std::string& folder, std::string* why) {
  EditorArt art;
  std::optional<PcxPicture> font = ReadPicture(folder, "font.pcx", why);
  std::optional<PcxPicture> background = font ? ReadPicture(folder, "backgrnd.pcx", why) : std::nullopt;
  std::optional<PcxPicture> enemy = background ? ReadPicture(folder, "enemy.pcx", why) : std::nullopt;
  // The editor loads the explosion last: its colours are the ones it shows.
  std::optional<PcxPicture> last = enemy ? ReadPicture(folder, "explode.pcx", why) : std::nullopt;
  if (!last) return std::nullopt;
  if (background->Width != FrameWidth || background->Height != FrameHeight) {
    if (why) *why = "backgrnd.pcx: it is not 320 x 200";
    return std::nullopt;
  }
  art.Font = std::move(*font);
  art.Background = std::move(*background);
  art.Enemy = std::move(*enemy);
  art.Palette = std::move(last->Palette);
  return art;
}

std::vector<uint8_t> LevelPicture::Rgb() const {
  std::vector<uint8_t> rgb(Pixels.size() * 3);
  for (size_t i = 0; i < Pixels.size(); ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + size_t(c)] = pc::DacTo8Bit(Palette[Pixels[i] * 3u + unsigned(c)]);
  return rgb;
}

std::optional<LevelPicture> DrawLevelPicture(const EditorArt& art, const uint8_t* bytes,
                                             size_t size, uint16_t number, std::string* why,
                                             uint8_t markerColour) {
  std::optional<LevelFile> level = DecodeLevel(bytes, size, why);
  if (!level) return std::nullopt;
  // More nodes than the heap holds: the editor's reader ends with run-time error 203.
  if (level->Enemies.size() > MostReadableEnemies()) {
    if (why)
      *why = "it has " + std::to_string(level->Enemies.size()) +
             " enemies: the game's memory holds at most " + std::to_string(MostReadableEnemies());
    return std::nullopt;
  }
  // The list as the reader links it, the file's last record at the head; a level without
  // enemies gets the one at (0, 0) the editor gives it.
  if (level->Enemies.empty()) level->Enemies.push_back({0, 0});
  std::vector<GameObject> nodes(level->Enemies.size());
  for (size_t k = 0; k < nodes.size(); ++k) {
    nodes[k] = GameObject{level->Enemies[k].X, level->Enemies[k].Y, nullptr,
                          k > 0 ? &nodes[k - 1] : nullptr, k + 1 < nodes.size() ? &nodes[k + 1] : nullptr};
  }
  LevelPicture picture;
  picture.Pixels = art.Background.Pixels;
  picture.Palette = art.Palette;
  PcxPicture font = art.Font, enemy = art.Enemy;

  // The program's records, kept and put back.
  uint8_t* const keptFrame = ScreenBuffer;
  const Sprite keptFont = FontSprite, keptEnemy = EnemySprite;
  GameObject* const keptEnemies = Enemies;
  GameObject* const keptSelected = SelectedEnemy;
  const uint16_t keptNumber = LevelNumber;
  const bool keptModified = LevelModified;

  ScreenBuffer = picture.Pixels.data();
  FontSprite = SpriteOf(font);
  EnemySprite = SpriteOf(enemy);
  Enemies = SelectedEnemy = &nodes.back();  // opening selects the head
  LevelNumber = number;
  LevelModified = false;
  DrawEditorField(markerColour);

  ScreenBuffer = keptFrame;
  FontSprite = keptFont;
  EnemySprite = keptEnemy;
  Enemies = keptEnemies;
  SelectedEnemy = keptSelected;
  LevelNumber = keptNumber;
  LevelModified = keptModified;
  return picture;
}

bool EncodeLevelPicturePng(const LevelPicture& picture, std::vector<uint8_t>& png) {
  return host::EncodePng(host::Picture{LevelPicture::Width, LevelPicture::Height, picture.Rgb()}, png);
}
