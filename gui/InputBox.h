// A label whose text the player edits: names, chat, addresses. Enter or a click starts editing with an empty text
// and a caret, Enter commits (MENU_EVENT_CHANGED), F1 cancels back to the text from before.
#pragma once
#include "gui/Label.h"

// The edit buffer holds this many characters; an input limit of 0 ("no limit") or above acts as this.
constexpr int INPUTBOX_MAX_TEXT = 255;

class cInputBox : public cLabel {
 public:
  void InitExtra(const sLabelDesc& desc) override;
  void OnCaptionChanged() override;
  void ReleaseExtra() override;
  void OnFocusLost() override;

  void OnKey(int key, int state, int shift);
  // One press of the keyboard's ordered stream: its character (or Backspace) edits the text while editing.
  void OnTyped(int key, int character);
  // The presses queued since the last batch, each once: the page may be handed its keys more than once a read.
  void TakeTypedKeys();
  void OnMouseButton(int button, int action);
  // Starts (on) or ends editing; an end without cancel commits, unless the text is empty and that is not accepted.
  void SetEditMode(int on, int cancel);
  void SetInputLimit(int n);
  int GetInputLimit() const { return inputLimit; }
  const char* GetEditText() const { return editText; }
  bool IsEditing() const { return editing != 0; }
  // While clear, editing starts from the text shown instead of an empty one.
  void SetClearOnEdit(int on) { clearOnEdit = on; }
  // The text being edited is a suggestion, as if selected: Enter takes it, the first character typed replaces it and
  // Backspace clears it. Ends with the edit.
  void SuggestEditText() { suggested = editing != 0; }

 private:
  void ShowEditText(bool caret);
  void Type(int c);

  char spaceChar = ' ';
  char editText[INPUTBOX_MAX_TEXT + 1] = {};
  s32 editing = 0;
  s32 inputLimit = INPUTBOX_MAX_TEXT;
  char savedText[INPUTBOX_MAX_TEXT + 1] = {};
  s32 clearOnEdit = 1;
  s32 emptyAccepted = 0;
  s32 lastKey = -1;
  bool suggested = false;
  u32 typedSerial = 0;
  bool ready = false;  // between InitExtra and ReleaseExtra
};
