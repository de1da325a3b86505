// The least renderer the application frame needs until the real one comes: the game window through the window
// layer, with the published variables and the window procedure the frame relies on. It draws nothing.
#pragma once
#include "platform/win/Window.h"

typedef int CRESULT;
constexpr CRESULT CR_OK = 0;
constexpr CRESULT CR_DEVICELOST = 0x10000003;

class cRender {
 public:
  cRender();  // static construction time: no window, no device
  virtual ~cRender() = default;

  bool Init();
  void AddIcon(HICON icon) { Icon = icon; }
  CRESULT InitDisplay(HWND window, int width, int height, int bpp, int depthBits, int stencilBits, int fullScreen,
                      int vsync, int multisample, const char* title, bool explicitMode);
  // May run twice: at shutdown and again from a fatal error.
  void Done();
  HWND GetHwnd() const { return hWnd; }

  static LRESULT StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static cRender* TempRender;

 protected:
  LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hWnd = nullptr;
  HICON Icon = nullptr;
  bool ClassRegistered = false;
  bool Active = false;
};
