/*
 * Keeps the procedures in a singly linked list, newest at the head, and finds the one to call by
 * walking from there to the node that holds the caller.
 */
#include "kernel/WinProcList.h"

sProcedure* cWinProcList::FirstProc = nullptr;

void cWinProcList::Init() {
  Done();
  // Init puts the default procedure in first, so procedures added later stand before it.
  FirstProc = new sProcedure{DefWindowProc, nullptr};
}

void cWinProcList::Done() {
  while (sProcedure* node = FirstProc) {
    FirstProc = node->next;
    delete node;
  }
}

void cWinProcList::AddProcedure(WNDPROC proc) {
  if (proc) FirstProc = new sProcedure{proc, FirstProc};
}

LRESULT cWinProcList::WinProc(WNDPROC current, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const sProcedure* target = FirstProc;
  for (const sProcedure* node = FirstProc; current && node; node = node->next) {
    if (node->proc != current) continue;
    target = node->next;
    break;
  }
  // Past the end of the chain (or without one) the system's default answers.
  if (!target) return DefWindowProc(window, message, wParam, lParam);
  return target->proc(window, message, wParam, lParam);
}
