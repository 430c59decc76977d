// A level's picture as the editor shows it right after opening the level (F5): the
// background, every enemy, the status line and the marker around the selected enemy, drawn by
// the editor's own drawing of its field. For the pages' small pictures of the levels, the
// desktop's thumbnails and anything else that shows a level without running the editor. It
// may be called while a program runs: it leaves the program's state as it found it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/pcx_file.h"

// The pictures the field is drawn with, and the colours the editor shows them in: those of
// the picture it loads last.
struct EditorArt {
  PcxPicture Font, Background, Enemy;
  std::vector<uint8_t> Palette;  // 768 six-bit components
};
// Reads font.pcx, backgrnd.pcx, enemy.pcx and the palette of the editor's last picture from
// `folder`; nothing (and `why` says which file and what) when the editor could not load one.
std::optional<EditorArt> ReadEditorArt(const std::string& folder, std::string* why = nullptr);

struct LevelPicture {
  static constexpr int Width = 320, Height = 200;
  std::vector<uint8_t> Pixels;   // palette indices, row after row
  std::vector<uint8_t> Palette;  // 768 six-bit components, as the DAC holds them
  // 8-bit red, green, blue a pixel, widened as every screenshot of the programs is.
  std::vector<uint8_t> Rgb() const;
};

// The marker's colour in a picture: the editor draws it in a new random colour every frame.
constexpr uint8_t LevelPictureMarker = 1;

// The level whose file holds `bytes`, opened as zklevel.<number> (0: untitled); nothing when
// the editor's reader would end with a run-time error (`why` says so). A level without
// enemies shows the one enemy at (0, 0) the editor gives it.
std::optional<LevelPicture> DrawLevelPicture(const EditorArt& art, const uint8_t* bytes,
                                             size_t size, uint16_t number,
                                             std::string* why = nullptr,
                                             uint8_t markerColour = LevelPictureMarker);

// The picture as a 320 x 200 PNG, the same file a screenshot of the editor would be.
bool EncodeLevelPicturePng(const LevelPicture& picture, std::vector<uint8_t>& png);
