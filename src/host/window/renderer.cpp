// The two drawing paths of renderer.h, each a class with its own state.
#include "host/window/renderer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_error.h"
#ifdef ZK_HAVE_X11_PRESENT
#include "host/window/x11_present.h"
#endif

namespace host {
namespace {

SDL_Rect AreaIn(ScaleMode mode, Aspect shape, int w, int h) {
  host::Area a = ScaledArea(mode, w, h, shape);
  return SDL_Rect{a.X, a.Y, a.W, a.H};
}

// Scales a streaming texture with SDL's renderer; sharp scaling widens the frame by whole
// factors into a target texture first and filters that linearly into the area.
class TextureRenderer : public RenderBackend {
 public:
  explicit TextureRenderer(SDL_Window* window) {
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) {
      graphics_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, 320, 200);
      text_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                kTextPixelWidth, kTextPixelHeight);
    }
    if (!renderer_ || !graphics_ || !text_) {
      Release();
      throw HostError{"the window cannot be drawn in (no renderer works on this display); "
                      "--headless SCRIPT runs without a display"};
    }
  }
  ~TextureRenderer() override { Release(); }

  void Draw(const WindowFrame& frame, ScaleMode mode, Aspect shape, bool) override {
    SDL_Texture* texture = frame.Width == 320 ? graphics_ : text_;
    SDL_UpdateTexture(texture, nullptr, frame.Pixels, frame.Width * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Rect area = AreaIn(mode, shape, w, h);
    if (mode == ScaleMode::Nearest)
      SDL_RenderCopy(renderer_, texture, nullptr, &area);
    else
      DrawSharp(texture, frame.Width, frame.Height, area);
    SDL_RenderPresent(renderer_);
  }

 private:
  void Release() {
    if (sharp_) SDL_DestroyTexture(sharp_);
    if (graphics_) SDL_DestroyTexture(graphics_);
    if (text_) SDL_DestroyTexture(text_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    sharp_ = graphics_ = text_ = nullptr;
    renderer_ = nullptr;
  }

  // The screen widened by the largest whole factors that fit the area (nearest neighbour)
  // into a texture of its own, and that filtered linearly into the area: crisp edges, even
  // rows.
  void DrawSharp(SDL_Texture* texture, int width, int height, const SDL_Rect& area) {
    int fx = std::max(1, area.w / width), fy = std::max(1, area.h / height);
    int w = width * fx, h = height * fy;
    if (!sharp_ || w != sharpW_ || h != sharpH_) {
      if (sharp_) SDL_DestroyTexture(sharp_);
      sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
      sharpW_ = w, sharpH_ = h;
      if (sharp_) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
    }
    if (!sharp_ || SDL_SetRenderTarget(renderer_, sharp_) != 0) {
      SDL_RenderCopy(renderer_, texture, nullptr, &area);  // no target textures: nearest
      return;
    }
    SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, sharp_, nullptr, &area);
  }

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* graphics_ = nullptr;  // 320x200
  SDL_Texture* text_ = nullptr;      // 640x400
  SDL_Texture* sharp_ = nullptr;     // the screen widened by whole factors, for sharp scaling
  int sharpW_ = 0, sharpH_ = 0;
};

// Scales straight into the window surface (FrameScaler): only the changed columns of the
// changed rows, each source row widened once and repeated rows copied, and only those
// rectangles sent to the display.
class SurfaceRenderer : public RenderBackend {
 public:
  explicit SurfaceRenderer(SDL_Window* window) : window_(window) {}

  void Draw(const WindowFrame& frame, ScaleMode mode, Aspect shape, bool wholeAsked) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    SDL_Rect area = AreaIn(mode, shape, surface->w, surface->h);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    bool whole = wholeAsked || area.x != lastArea_.x || area.y != lastArea_.y ||
                 area.w != lastArea_.w || area.h != lastArea_.h || frame.Width != drawnWidth_;
    if (whole) {
      SDL_FillRect(surface, nullptr, 0);
      lastArea_ = area;
    }
    uint8_t* base = static_cast<uint8_t*>(surface->pixels);
    host::Area into{area.x, area.y, area.w, area.h};
    scaler_.Draw(frame.Pixels, frame.Width, frame.Height, frame.Dirty, whole, mode, base,
                 surface->pitch, into, rects_);
    sdlRects_.clear();
    for (const host::Area& r : rects_) sdlRects_.push_back(SDL_Rect{r.X, r.Y, r.W, r.H});
    drawnWidth_ = frame.Width;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole)
      SDL_UpdateWindowSurface(window_);
    else if (!sdlRects_.empty())
      SDL_UpdateWindowSurfaceRects(window_, sdlRects_.data(), int(sdlRects_.size()));
  }

 private:
  SDL_Window* window_;
  FrameScaler scaler_;
  std::vector<host::Area> rects_;  // what the scaler wrote, for the window's update
  std::vector<SDL_Rect> sdlRects_;
  SDL_Rect lastArea_{0, 0, 0, 0};
  int drawnWidth_ = 0;  // frame width last scaled into the window surface
};

}  // namespace

std::unique_ptr<RenderBackend> OpenRenderer(SDL_Window* window, bool software) {
  if (software) {
#ifdef ZK_HAVE_X11_PRESENT
    // On X, the same scaling put without SDL's wait for the server after every picture.
    if (std::unique_ptr<RenderBackend> x11 = OpenX11Present(window)) return x11;
#endif
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
        surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF)
      return std::make_unique<SurfaceRenderer>(window);
  }
  return std::make_unique<TextureRenderer>(window);
}

}  // namespace host
