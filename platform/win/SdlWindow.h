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
class cWindowHost;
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
  platform::cWindowHost* host = nullptr;  // set for windows without an SDL window (dialogs and their controls)
};

namespace platform {
inline SDL_Window* SdlWindowOf(HWND window) { return window ? window->sdl : nullptr; }

// Layers that need the raw SDL events (the dialog overlay, input) watch the message pump. A watcher that returns
// true takes the event: no window message is made of it.
using SdlEventWatch = bool (*)(const SDL_Event& event, void* user);
void AddSdlEventWatch(SdlEventWatch watch, void* user);
void RemoveSdlEventWatch(SdlEventWatch watch, void* user);

// Starts the SDL video subsystem the window layer pumps (falling back to the offscreen driver); false without one.
bool EnsureVideo();

// Windows drawn by another layer (dialogs and their controls) have no SDL window: the window layer keeps them in its
// list, so messages are posted, sent and dispatched to them as to any window, and routes to their host the calls
// that would touch an SDL window. A WS_CHILD window of a hosted parent is made by the host.
class cWindowHost {
 public:
  virtual ~cWindowHost() = default;
  virtual HWND CreateChild(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                           int height, HWND parent, LONG_PTR id, HINSTANCE instance, void* param) = 0;
  virtual BOOL Show(HWND window, int command) = 0;
  virtual BOOL Place(HWND window, int x, int y, int width, int height, UINT flags) = 0;  // SWP_ flags
  virtual BOOL SetText(HWND window, LPCSTR text) = 0;
  virtual BOOL GetRect(HWND window, RECT* rect) = 0;  // screen coordinates
  // After WM_DESTROY and WM_NCDESTROY, while the handle is still valid; the window layer then frees it.
  virtual void Destroyed(HWND window) = 0;
};
// Enters a hosted window (made with new, `host` set) in the window list.
void AdoptWindow(HWND window);
}  // namespace platform
