// Shared inside the dialog layer only.
#pragma once
#include "platform/dialog/DialogModel.h"

namespace platform::dialog {
// The window procedure of every control handle: the control messages on the model's state.
LRESULT ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_DRAWITEM for the owner-drawn buttons waiting to be drawn (from the dialog's WM_PAINT).
void DrawOwnerItems(sDialog& dialog);
// Case-insensitive prefix search over the items, starting after `start` and wrapping; -1 when none matches.
int FindItemPrefix(const std::vector<sItem>& items, int start, std::string_view prefix, bool exact);
}  // namespace platform::dialog
