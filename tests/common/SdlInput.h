// Input for the tests, pushed into SDL's event queue as the window system would deliver it; the input layer sees
// it at once through its event watch.
#pragma once
#include <SDL.h>

namespace test {

// A key (an SDL scancode) or a mouse button (an SDL button number) going down or up.
inline void PushInput(Uint32 type, int code) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_KEYDOWN || type == SDL_KEYUP) e.key.keysym.scancode = SDL_Scancode(code);
  if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) e.button.button = Uint8(code);
  SDL_PushEvent(&e);
}

// A relative mouse movement and wheel notches.
inline void PushMotion(int x, int y, int wheel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = x;
  e.motion.yrel = y;
  SDL_PushEvent(&e);
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = wheel;
  SDL_PushEvent(&w);
}

}  // namespace test
