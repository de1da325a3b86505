#include "platform/video/VideoWindow.h"

#include <SDL.h>

#include "platform/win/PresentRect.h"
#include "platform/win/SdlWindow.h"

namespace platform {

bool cVideoWindow::Attach(HWND window, int w, int h) {
  Detach();
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl || w <= 0 || h <= 0) return false;
  // A software renderer: a GL one would bring a context of its own, and when the window goes before it (the logo
  // window is destroyed before the player closes) its teardown deletes GL names in whatever context is current,
  // the graphics device's among them.
  // Its window surface is the window system's own image: SDL would otherwise back it with a GL texture, a context
  // and its shaders built for a few frames of logo.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return false;
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!texture) {
    Detach();
    return false;
  }
  width = w;
  height = h;
  shown = 0;
  return true;
}

void cVideoWindow::Show(const uint8_t* pixels) {
  if (!texture || !pixels) return;
  SDL_UpdateTexture(texture, nullptr, pixels, width * 3);
  // Placed as the game's frame is: its aspect kept, black bars beside it.
  int intoW = 0, intoH = 0;
  SDL_GetRendererOutputSize(renderer, &intoW, &intoH);
  const sPresentRect r = PresentRect(UINT(width), UINT(height), UINT(intoW > 0 ? intoW : 0), UINT(intoH > 0 ? intoH : 0));
  const SDL_Rect into{r.x, r.y, r.width, r.height};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &into);
  SDL_RenderPresent(renderer);
  ++shown;
}

void cVideoWindow::Detach() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  texture = nullptr;
  renderer = nullptr;
  shown = 0;
}

}  // namespace platform
