// The page asks the program's own readers whether a file it is given (an upload) can be
// used, before it lays the file into the game folder: the same check in every page and for
// every way a file comes in. Built into the browser pages only.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "core/upload_check.h"

// "" when the file can be used, otherwise the reason in one line.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_check_upload(const char* name,
                                                                const uint8_t* bytes, int size) {
  static std::string answer;
  answer = CheckUpload(name, bytes, size > 0 ? size_t(size) : 0);
  return answer.c_str();
}
#endif
