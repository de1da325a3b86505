/*
 * Keeps a current and a desktop display mode as plain records, and times code sections in
 * milliseconds into groups the caller owns.
 */
#include "kernel/DebugAids.h"

#include "kernel/Log.h"
#include "platform/win/Clock.h"

cWin_Window* cWin_Window::TempWnd = nullptr;

cWin_Window::cWin_Window() { TempWnd = this; }

int cWin_Window::Init() {
  Current = Desktop;
  TempWnd = this;
  logWrite("---\tWindows32 compatible window managger inited.");
  return 1;
}

void cWin_Window::SetResolution(int width, int height, int bits, int rate, bool fullScreen, bool) {
  Current.set(width, height, bits, rate, fullScreen ? 1 : 0);
}

void cWin_Window::Reset() { Current = Desktop; }

void cWin_Window::Done() { Reset(); }

u32 cProfiler::BaseTimer = 0;
u32 cProfiler::RecursionLevel = 0;

void cProfiler::Init() { BaseTimer = 0; }
void cProfiler::Done() {}

void cProfiler::Start(sPGroup* group) {
  if (!group) return;
  // The level is stored before it is raised, so an outermost section gets 0.
  group->Recursion = RecursionLevel++;
  group->LastTime = timeGetTime();
}

void cProfiler::Stop(sPGroup* group) {
  if (!group) return;
  // LastTime holds the start stamp until here, then the elapsed time: 1000 and 1016 give 16.
  group->LastTime = timeGetTime() - group->LastTime;
  group->Total += group->LastTime;
  ++group->Calls;
  if (RecursionLevel) --RecursionLevel;
}

void cProfiler::Save(sPGroup*) {}

void NotifyDebugWindow() {}
