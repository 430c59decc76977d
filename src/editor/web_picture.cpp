// The pages show each level of the list as the editor draws it: the page hands the level's
// bytes to the editor's own drawing here and gets the PNG, with the game's pictures the page
// came with. Built into the browser pages only.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/level_picture.h"

namespace {
std::string g_problem;
std::vector<uint8_t> g_png;
}  // namespace

// The PNG of the level opened as zklevel.<number>, its size in *size; null (size 0) when the
// editor could not show it, zk_web_level_picture_problem then says why.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* zk_web_level_picture(const uint8_t* bytes, int size,
                                                                   int number, int* pngSize) {
  static std::optional<EditorArt> art;
  *pngSize = 0;
  g_png.clear();
  if (!art) art = ReadEditorArt("/assets", &g_problem);
  if (!art) return nullptr;
  std::optional<LevelPicture> picture =
      DrawLevelPicture(*art, bytes, size > 0 ? size_t(size) : 0, uint16_t(number), &g_problem);
  if (!picture || !EncodeLevelPicturePng(*picture, g_png)) return nullptr;
  *pngSize = int(g_png.size());
  return g_png.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_level_picture_problem() {
  return g_problem.c_str();
}
#endif
