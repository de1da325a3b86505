// The frame of the game program: entry, start-up, main loop, shutdown and the at-exit teardown.
#pragma once
#include "kernel/GameTasks.h"
#include "Graphics_Engine/Render.h"

class cGameApplication : public cRender {
 public:
  // Start-up; every failure ends the program.
  void Init();
  // The main loop, shutdown included; returns with the quit message.
  void Run();
  void Shutdown();
  // One engine tick and the task set's tick; and the shutdown without the menu-leave event. Nothing calls them.
  void TickOnce();
  void ShutdownWithoutMenuLeave();

  cGameTasks* GameTasks = nullptr;

 private:
  bool ShutDown = false;
  bool ClockStepped = false;
  bool UploadsHeld = false;  // until the first frame is shown
  u32 Ticks = 0;
  void ShutdownSequence(bool menuLeave);
  void StepClock();
};

extern cGameApplication Application;

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
void FinalTeardown();
LRESULT ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void InitEngineTasks();
