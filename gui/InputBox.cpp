/*
 * Edits a label's text in a buffer of its own and shows it as the caption, with an underscore at
 * its end as caret. Key presses come in through OnKey or, with ordered typing, through
 * TakeTypedKeys and OnTyped, and both ways end in Type. SetEditMode starts, commits or cancels an
 * edit. While `editing` is set, OnCaptionChanged leaves the buffers alone, so that the displayed
 * caret is not copied into them.
 */
#include "gui/InputBox.h"

#include <cstring>

#include "gui/Image.h"
#include "gui/MenuMouse.h"
#include "kernel/Input.h"
#include "kernel/TextField.h"
#include "platform/input/DirectInput.h"

namespace {
constexpr int BACKSPACE = 8;
// 0 means "no limit", which the fixed buffer bounds.
int EffectiveLimit(int n) { return n <= 0 || n > INPUTBOX_MAX_TEXT ? INPUTBOX_MAX_TEXT : n; }
}  // namespace

void cInputBox::InitExtra(const sLabelDesc& desc) {
  spaceChar = static_cast<char>(desc.spaceChar);
  emptyAccepted = desc.emptyStringAccepted;
  ready = true;
  CopyTextField(editText, GetCaption());
  CopyTextField(savedText, GetCaption());
  SetTabStop(true);
  editing = 0;
  inputLimit = INPUTBOX_MAX_TEXT;
  clearOnEdit = 1;
  lastKey = -1;
}

// cLabel::Init sets the caption before it calls InitExtra, so `ready` skips that first call and
// InitExtra copies the caption itself.
void cInputBox::OnCaptionChanged() {
  if (!ready || editing) return;
  CopyTextField(savedText, GetCaption());
  CopyTextField(editText, GetCaption());
}

void cInputBox::ReleaseExtra() {
  ready = false;
  editText[0] = savedText[0] = 0;
}

// An empty text is cancelled here, even where empty text is accepted: without the cancel,
// SetEditMode could refuse to end and leave an unfocused box editing.
void cInputBox::OnFocusLost() { SetEditMode(0, editing && editText[0] == 0 ? 1 : 0); }

void cInputBox::SetInputLimit(int n) {
  inputLimit = EffectiveLimit(n);
  SetLengthLimit(inputLimit);
}

void cInputBox::ShowEditText(bool caret) {
  char shown[INPUTBOX_MAX_TEXT + 2];
  size_t n = std::strlen(editText);
  std::memcpy(shown, editText, n);
  if (caret) shown[n++] = '_';
  shown[n] = 0;
  SetCaption(shown);
}

void cInputBox::SetEditMode(int on, int cancel) {
  if (!ready) return;
  // A refused commit returns before `editing` changes, so the box stays in edit mode.
  if (!on && !cancel && editText[0] == 0 && !emptyAccepted) return;
  editing = on;
  suggested = false;
  // One place more for the caret, which SetCaption would otherwise cut off a text of full length.
  if (on) SetLengthLimit(inputLimit + 1);
  lastKey = -1;
  if (on) {
    // The presses so far, the one that opened the box among them, are not its text.
    cInput::NextTypedBatch();
    typedSerial = cInput::TypedSerial;
    blinkLast = 1;
    CopyTextField(savedText, GetCaption());
    if (clearOnEdit) editText[0] = 0;
    // A kept text stays in sight: the player edits what is shown, not a hidden copy behind a lone caret.
    ShowEditText(true);
    return;
  }
  blinkLast = 0;
  if (cancel) {
    CopyTextField(editText, savedText);
    SetCaption(savedText);
  } else {
    SetCaption(editText);
    SetEvent(MENU_EVENT_CHANGED);
  }
  SetLengthLimit(inputLimit);
}

void cInputBox::OnKey(int key, int state, int shift) {
  if (!IsShown() || !IsEnabled() || !HasFocus()) return;
  if (key == DIK_RETURN && state == 2) {
    SetEditMode(!editing, 0);
    return;
  }
  if (key == DIK_F1 && state == 2 && editing) {
    SetEditMode(0, 1);
    return;
  }
  // With the keyboard's ordered stream the text comes from OnTyped: a poll of the key table would put two presses
  // between reads in scan-code order and lose quick repeats.
  if (!editing || cInput::OrderedTyping) return;
  const int c = platform::TranslateScanCode(key, shift != 0);
  if (c == 0 || (c < 32 && c != BACKSPACE)) return;
  // A repeat (state 3) counts only for the key typed last; SetEditMode resets lastKey, so a key
  // held since before the edit types nothing.
  if (!(state == 1 || (state == 3 && key == lastKey))) return;
  Type(c);
  lastKey = key;
}

void cInputBox::OnTyped(int key, int character) {
  if (!IsShown() || !IsEnabled() || !HasFocus() || !editing) return;
  const int c = key == DIK_BACK ? BACKSPACE : character;
  if (c == 0 || (c < 32 && c != BACKSPACE)) return;
  Type(c);
}

void cInputBox::TakeTypedKeys() {
  cInput::NextTypedBatch();
  if (typedSerial == cInput::TypedSerial) return;
  typedSerial = cInput::TypedSerial;
  for (int i = 0; i < cInput::TypedCount && i < cInput::TYPED_QUEUE_MAX; ++i)
    OnTyped(cInput::Typed[i].dik, cInput::Typed[i].character);
}

void cInputBox::Type(int c) {
  // The substitute is put in before IsCharAllowed, so a charset has to hold it rather than the
  // space.
  if (c == ' ') c = static_cast<u8>(spaceChar);
  if (suggested) {
    suggested = false;
    editText[0] = 0;
    if (c == BACKSPACE) {
      ShowEditText(HasFocus());
      return;
    }
  }
  const size_t n = std::strlen(editText);
  if (c != BACKSPACE) {
    // At the highest limit n is at most 254 here, so the terminator lands on index 255, the
    // buffer's last.
    if (static_cast<int>(n) < inputLimit && IsCharAllowed(static_cast<char>(c))) {
      editText[n] = static_cast<char>(c);
      editText[n + 1] = 0;
    }
  } else if (n > 0) {
    editText[n - 1] = 0;
  }
  ShowEditText(HasFocus());
}

void cInputBox::OnMouseButton(int button, int action) {
  if (button == 0 && action == 1 && HasFocus() && HitTest(MenuMouseX, MenuMouseY)) SetEditMode(!editing, 0);
}
