// For the platform layers only (graphics device, dialogs, input): the SDL window behind a window handle.
#pragma once
#include "platform/win/WinTypes.h"

struct SDL_Window;

// What a window handle points to. The window layer owns it; other layers read `sdl` through SdlWindowOf.
struct sWin32Window {
  SDL_Window* sdl = nullptr;
};

namespace platform {
inline SDL_Window* SdlWindowOf(HWND window) { return window ? window->sdl : nullptr; }
}  // namespace platform
