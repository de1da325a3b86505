/*
 * Opens the game window, publishes it through cVariables and turns its messages into engine
 * events. InitDisplay creates or adopts the window, publishes its handle and the renderer, then
 * registers a clean-up for fatal errors; Done undoes this. Messages arrive at StaticWndProc, pass
 * through TempRender to WndProc and end in the cWinProcList chain. "Global_WIN32_hInstance" has to
 * be published before InitDisplay, which reads it.
 */
#include "kernel/Render.h"

#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "kernel/WinProcList.h"

cRender* cRender::TempRender = nullptr;

namespace {
constexpr const char* RENDER_CLASS = "Morvane_Core_Render_Class";
constexpr DWORD WINDOWED_STYLE = 0x10CE0000;  // visible, caption, system menu, sizing frame, minimise box

// Finds the renderer through TempRender at the time of the call, because the hook is a plain
// function without an object.
void DoneOnFatalError() {
  if (cRender::TempRender) cRender::TempRender->Done();
}
}  // namespace

// Set this early because Windows already sends messages to StaticWndProc inside CreateWindowEx,
// before hWnd is assigned.
cRender::cRender() { TempRender = this; }

bool cRender::Init() {
  logWrite("---\tInit render engine.");
  return true;
}

CRESULT cRender::InitDisplay(HWND window, int width, int height, int, int, int, int fullScreen, int, int,
                             const char* title, bool) {
  HINSTANCE instance = static_cast<HINSTANCE>(cVariables::GetPtr("Global_WIN32_hInstance"));
  hWnd = window;
  // A window passed in is used as it is and no class is registered, but Done destroys it just like
  // one made here.
  if (!hWnd) {
    WNDCLASS wc{};
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = instance;
    wc.hIcon = Icon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = RENDER_CLASS;
    ClassRegistered = RegisterClass(&wc) != 0;
    // Always a window: a desktop session is not switched to full screen by this renderer.
    hWnd = CreateWindowEx(0, RENDER_CLASS, title ? title : "", WINDOWED_STYLE, 0, 0, width, height, nullptr, nullptr,
                          instance, nullptr);
  }
  logWrite("---\tInit D3D.");
  if (!hWnd) FatalError("3D Card init error!");
  ShowWindow(hWnd, SW_SHOW);
  Active = true;
  cVariables::CreateAVar("Gfx.Width", width);
  cVariables::CreateAVar("Gfx.Height", height);
  cVariables::CreateAVar("Gfx.FullScreen", fullScreen);
  cVariables::SetPtr("System.HWND", hWnd);
  cVariables::SetPtr("System.Render", this);
  cVariables::SetPtr("Global_WIN32_hWnd", hWnd);
  SetFatalErrorDisplayDone(DoneOnFatalError);
  return CR_OK;
}

void cRender::Done() {
  // The hook goes first, so a fatal error later in this function does not start Done again.
  SetFatalErrorDisplayDone(nullptr);
  if (hWnd) {
    // DestroyWindow sends messages to the window procedure before it returns, so hWnd is cleared
    // first and a nested call finds no window to destroy.
    HWND window = hWnd;
    hWnd = nullptr;
    DestroyWindow(window);
  }
  // Has to follow DestroyWindow: Windows refuses to unregister a class that still has a window.
  if (ClassRegistered) UnregisterClass(RENDER_CLASS, static_cast<HINSTANCE>(cVariables::GetPtr("Global_WIN32_hInstance")));
  ClassRegistered = false;
  Active = false;
  // The published pointers are cleared only while they belong to this renderer; another one may
  // have replaced them.
  if (cVariables::GetPtr("System.Render") == this) {
    cVariables::SetPtr("System.Render", nullptr);
    cVariables::SetPtr("System.HWND", nullptr);
    cVariables::SetPtr("Global_WIN32_hWnd", nullptr);
  }
}

LRESULT cRender::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return TempRender ? TempRender->WndProc(window, message, wParam, lParam) : 0;
}

// Activation changes reach the tasks that subscribed to them; everything else goes to the procedure chain.
LRESULT cRender::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) {
    // The low word of wParam is the activation state; the high word tells whether the window is
    // minimised.
    const WORD state = LOWORD(wParam);
    if (state == WA_INACTIVE) {
      Active = false;
      cGameEngine::AddEvent(EV_SYS_DEACTIVATED, nullptr);
    } else {
      Active = true;
      // WA_ACTIVE sets Active and queues the event, while activation by a mouse click only sets
      // Active.
      if (state != WA_CLICKACTIVE) cGameEngine::AddEvent(EV_SYS_ACTIVATED, nullptr);
    }
  }
  // Activation messages go down the chain as well, after their event has been queued.
  return cWinProcList::WinProc(nullptr, window, message, wParam, lParam);
}
