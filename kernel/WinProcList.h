// The chain of window procedures. The renderer's window procedure hands every message it does not keep to the
// chain; each procedure passes a message on by calling WinProc with itself, and the system's default procedure
// ends the chain.
#pragma once
#include "platform/win/Window.h"

struct sProcedure {
  WNDPROC proc;
  sProcedure* next;
};

class cWinProcList {
 public:
  static void Init();
  static void Done();
  // The procedure added last is asked first.
  static void AddProcedure(WNDPROC proc);
  // Calls the procedure after `current`, or the first one when `current` is null or not in the chain.
  static LRESULT WinProc(WNDPROC current, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  static sProcedure* FirstProc;
};
