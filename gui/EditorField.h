// One child control of a row of the menu editor's property panel: what it edits (its key and component), where it
// lies before scrolling, and its window.
#pragma once
#include <string>

#include "platform/dialog/Dialog.h"

// Control kinds of the panel's fields.
constexpr int FIELD_LABEL_RIGHT = 2;
constexpr int FIELD_EDIT = 3;
constexpr int FIELD_BUTTON = 4;
constexpr int FIELD_OWNER_DRAWN = 5;
constexpr int FIELD_NONE = 6;
constexpr int FIELD_TRUE_FALSE = 7;
constexpr int FIELD_LABEL_LEFT = 8;

class cEditorField {
 public:
  // `id` is the control's id in the panel (the scripted dialogs act by it).
  cEditorField(HWND owner, HINSTANCE module, int id) : owner(owner), module(module), id(id) {}
  ~cEditorField() { Destroy(); }
  cEditorField(const cEditorField&) = delete;
  cEditorField& operator=(const cEditorField&) = delete;

  // Makes the control (kind 6 makes none); its user data points back to the field.
  void Create(const char* text, int controlKind, const char* key);
  void SetRect(int left, int top, int right, int bottom);
  void SetScrollOffset(int offset) { scrollOffset = offset; }
  void Reposition();
  // The control's current text (for a true/false list, the chosen entry).
  const char* GetText();
  const char* GetKey() const { return key.c_str(); }
  void SetText(const char* text);
  void Destroy();

  int rowKind = 0;
  int component = 0;
  HWND GetWindow() const { return window; }
  int GetControlKind() const { return controlKind; }
  int GetId() const { return id; }
  const RECT& GetRect() const { return rect; }

 private:
  HWND owner;
  HWND window = nullptr;
  HINSTANCE module;
  int id;
  RECT rect{};
  std::string text;
  std::string key;
  int controlKind = 0;
  int scrollOffset = 0;
};
