/*
 * Wraps one Win32 child control whose kind decides its window class, styles and handling. Create
 * replaces an earlier control and leaves the new one at a provisional place; SetRect then gives it
 * its area, and a changed scroll offset takes effect at the next Reposition. While there is no
 * window, the stored text serves as the value.
 */
#include "gui/EditorField.h"

#include <cstring>
#include <vector>

void cEditorField::Create(const char* caption, int kind, const char* keyText) {
  Destroy();
  controlKind = kind;
  key = keyText ? keyText : "";
  text = caption ? caption : "";
  const char* className = nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE, exStyle = 0;
  switch (kind) {
    case FIELD_LABEL_RIGHT:
      className = WC_STATIC;
      style |= SS_RIGHT;
      break;
    case FIELD_LABEL_LEFT:
      className = WC_STATIC;
      style |= SS_LEFT;
      break;
    case FIELD_EDIT:
      className = WC_EDIT;
      style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
      exStyle = WS_EX_STATICEDGE;
      break;
    case FIELD_BUTTON:
      className = WC_BUTTON;
      exStyle = WS_EX_STATICEDGE;
      break;
    case FIELD_OWNER_DRAWN:
      className = WC_BUTTON;
      style |= BS_OWNERDRAW;
      exStyle = WS_EX_STATICEDGE;
      break;
    case FIELD_TRUE_FALSE:
      className = WC_COMBOBOX;
      style |= CBS_DROPDOWNLIST;
      exStyle = WS_EX_STATICEDGE;
      break;
    default:
      return;  // a placeholder without a control
  }
  // The window height of a drop-down list includes the opened list, so it gets 100 instead of the
  // height of a row.
  const int height = kind == FIELD_TRUE_FALSE ? 100 : 18;
  window = CreateWindowEx(exStyle, className, kind == FIELD_TRUE_FALSE ? "" : text.c_str(), style, 0, 0, 10, height,
                          owner, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), module, nullptr);
  if (!window) return;
  // The window keeps this raw pointer, so the field must stay at its address while the control
  // lives.
  SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (kind != FIELD_BUTTON && kind != FIELD_OWNER_DRAWN)
    SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), 0);
  if (kind == FIELD_TRUE_FALSE) {
    // The order matters: entry 0 is true and entry 1 is false, and the selections by index here
    // and in SetText rely on it. Text other than "true" selects false.
    SendMessage(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("true"));
    SendMessage(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("false"));
    SendMessage(window, CB_SETCURSEL, text == "true" ? 0 : 1, 0);
  }
}

void cEditorField::SetRect(int left, int top, int right, int bottom) {
  rect = {left, top, right, bottom};
  Reposition();
}

void cEditorField::Reposition() {
  if (!window) return;
  const int height = controlKind == FIELD_TRUE_FALSE ? 100 : rect.bottom - rect.top;
  MoveWindow(window, rect.left, rect.top - scrollOffset, rect.right - rect.left, height, TRUE);
}

const char* cEditorField::GetText() {
  if (!window) return text.c_str();
  const int n = GetWindowTextLength(window);
  std::vector<char> buffer(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  GetWindowText(window, buffer.data(), static_cast<int>(buffer.size()));
  text = buffer.data();
  // The pointer leads into the text member and holds until a call changes that member, such as the
  // next GetText, SetText or Create.
  return text.c_str();
}

void cEditorField::SetText(const char* t) {
  text = t ? t : "";
  if (!window) return;
  if (controlKind == FIELD_TRUE_FALSE)
    SendMessage(window, CB_SETCURSEL, text == "true" ? 0 : 1, 0);
  else
    SetWindowText(window, text.c_str());
}

void cEditorField::Destroy() {
  if (window) DestroyWindow(window);
  window = nullptr;
}
