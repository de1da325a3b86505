// For the platform layers only (graphics device, dialogs, input): the SDL window behind a window handle.
#pragma once
#include "platform/win/WinTypes.h"

struct SDL_Window;
union SDL_Event;

namespace platform {
// The context the graphics device asks for (OpenGL 3.3 core, double-buffered). Window systems that fix the pixel
// format when the window is made need these set before it, so the window layer sets them for every window.
void SetGlContextAttributes();
struct sWindowClass;
}

typedef LRESULT (*sWin32WindowProc)(HWND, UINT, WPARAM, LPARAM);  // WNDPROC

// What a window handle points to. The window layer owns it; other layers read `sdl` through SdlWindowOf.
struct sWin32Window {
  SDL_Window* sdl = nullptr;
  platform::sWindowClass* windowClass = nullptr;
  sWin32WindowProc proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;
  bool visible = false;
  bool iconic = false;
  bool maximized = false;
  bool needsPaint = false;
  bool destroying = false;
};

namespace platform {
inline SDL_Window* SdlWindowOf(HWND window) { return window ? window->sdl : nullptr; }

// Layers that need the raw SDL events (the dialog overlay, input) watch the message pump. A watcher that returns
// true takes the event: no window message is made of it.
using SdlEventWatch = bool (*)(const SDL_Event& event, void* user);
void AddSdlEventWatch(SdlEventWatch watch, void* user);
void RemoveSdlEventWatch(SdlEventWatch watch, void* user);
}  // namespace platform
