// A recording dialog procedure and a small template, shared by the dialog layer's tests.
#pragma once
#include <vector>

#include "platform/dialog/DialogModel.h"

namespace test {

struct sDialogMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Records every message but WM_PAINT; answers TRUE to WM_INITDIALOG and FALSE to the rest, and ends a modal run
// with the id of a clicked button 100..199 (as a dialog's OK and Cancel do).
struct sRecorder {
  std::vector<sDialogMessage> messages;
  std::vector<sDialogMessage> Of(UINT message) const {
    std::vector<sDialogMessage> out;
    for (const auto& m : messages)
      if (m.message == message) out.push_back(m);
    return out;
  }
};
inline sRecorder* Recording = nullptr;

inline INT_PTR RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) return FALSE;
  if (Recording) Recording->messages.push_back({message, wParam, lParam});
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) >= 100 && LOWORD(wParam) < 200) EndDialog(window, LOWORD(wParam));
  return FALSE;
}

}  // namespace test
