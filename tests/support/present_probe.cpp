// A test program for the window's own X presenter: it opens a window, draws FRAMES pictures
// through the presenter back to back (a band of rows changing each time, as a moving picture
// changes), and prints what the presenter counted, including the events its connection still
// holds at the end. Exits 2 when the window did not get the presenter (no X, no MIT-SHM).
//
//   zk_present_probe [FRAMES]   prints "puts=N completions=N overdrawn=N waiting=N"
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/window/renderer.h"
#include "host/window/x11_present.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zk_present_probe: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("zk_present_probe", 0, 0, 960, 720, 0);
  if (!window) {
    std::fprintf(stderr, "zk_present_probe: %s\n", SDL_GetError());
    return 1;
  }
  SDL_PumpEvents();
  std::unique_ptr<host::RenderBackend> renderer = host::OpenRenderer(window, true);
  if (!host::CountsOfX11Present(*renderer)) {
    std::fprintf(stderr, "zk_present_probe: the window has no X presenter\n");
    return 2;
  }
  std::vector<uint32_t> pixels(320 * 200, 0x000040);
  std::vector<host::RowSpan> dirty(200);
  for (int i = 0; i < frames; i++) {
    for (host::RowSpan& span : dirty) span = host::RowSpan{};
    for (int row = i % 180; row < i % 180 + 20; row++) {
      for (int x = 0; x < 320; x++) pixels[size_t(row) * 320 + size_t(x)] = uint32_t(i * 0x010203);
      dirty[size_t(row)] = host::RowSpan{0, 320};
    }
    renderer->Draw({pixels.data(), 320, 200, dirty.data()}, host::ScaleMode::Sharp,
                   host::Aspect::FourThree, i == 0);
    if (i % 30 == 0) SDL_PumpEvents();
  }
  host::X11PresentCounts c = *host::CountsOfX11Present(*renderer);
  std::printf("puts=%d completions=%d overdrawn=%d waiting=%d\n", c.Puts, c.Completions,
              c.Overdrawn, c.EventsWaiting);
  renderer.reset();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
