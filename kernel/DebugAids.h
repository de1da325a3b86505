// Engine services the game itself never calls: the stand-alone window and display-mode manager and the cycle
// profiler, kept as shells so that tools and old code still link; and the external debug window notifier.
#pragma once
#include "kernel/Types.h"
#include "platform/win/WinTypes.h"

struct cWindowDatas {
  cWindowDatas() : cWindowDatas(640, 480, 16, 0, 0) {}
  cWindowDatas(int w, int h, int b, int r, int f) { set(w, h, b, r, f); }
  void set(int w, int h, int b, int r, int f) {
    width = w;
    height = h;
    bpp = b;
    rate = r;
    fullScreen = f;
  }
  int width, height, bpp, rate, fullScreen;
};

// The renderer makes its own window; this one never switches the display.
class cWin_Window {
 public:
  cWin_Window();
  int Init();
  void SetResolution(int width, int height, int bits, int rate, bool fullScreen, bool minimised);
  void Reset();
  void Done();

  HWND hWnd = nullptr;
  cWindowDatas Desktop;
  cWindowDatas Current;
  static cWin_Window* TempWnd;
};

struct sPGroup {
  u32 LastTime;
  u32 Total;
  u32 Calls;
  u32 Recursion;
  const char* Description;
};

// Counts calls and time of code sections; nothing is written.
class cProfiler {
 public:
  static void Init();
  static void Done();
  static void Start(sPGroup* group);
  static void Stop(sPGroup* group);
  static void Save(sPGroup* group);

  static u32 BaseTimer;
  static u32 RecursionLevel;
};

// Asks an external debug program to refresh itself; there is none on this system.
void NotifyDebugWindow();
