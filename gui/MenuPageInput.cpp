// The input side of the menu page: key presses with their repeat timing, releases, the hover focus, mouse
// buttons, double clicks and focus movement.
#include "gui/Cheat.h"
#include "gui/InputBox.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/TextField.h"
#include "platform/win/Clock.h"

#include <cstring>

namespace {
// A key acts when pressed, then every 125 ms while held; a new press within 100 ms of the last action is ignored.
constexpr s32 KEY_PRESS_GAP_MS = 100;
constexpr s32 KEY_REPEAT_MS = 125;
// The editor moves its selection by this, plus a second step with right Shift held.
constexpr float EDITOR_STEP = 0.01f;
constexpr float EDITOR_SHIFT_STEP = 0.099999994f;

bool Down(int key) { return (cInput::GetKeyState(key) & 1) != 0; }
bool Held(int key) { return cInput::GetKeyState(key) == 3; }
}  // namespace

void cMenuPage::OnKeyDown() {
  if (slideMode != 0 || !active || !shown) {
    ForgetKeys();
    return;
  }
  const int shift = Held(DIK_RSHIFT) || Held(DIK_LSHIFT);
  // Typed text first, in the order the keys came, before this read's Return can end the editing.
  for (sMenuNode* node = head; node && MenuEditorMode == 0; node = node->next) {
    if (auto* box = node->element->type == MENU_TYPE_INPUTBOX ? dynamic_cast<cInputBox*>(node->element) : nullptr)
      box->TakeTypedKeys();
    if (auto* cheat = node->element->type == MENU_TYPE_CHEAT ? dynamic_cast<cCheat*>(node->element) : nullptr)
      cheat->TakeTypedKeys(shift);
  }
  // With the keyboard's ordered stream a press acts from the queue, so a tap that came and went between two reads
  // still counts; the key table paces only the repeats of a held key.
  if (cInput::OrderedTyping) TakeQueuedPresses(shift);
  for (int key = 0; key < MENU_PAGE_KEYS; ++key) {
    const int state = cInput::GetKeyState(key);
    if (state == 0 || state == 2 || (state == 1 && cInput::OrderedTyping)) continue;
    PressKey(key, state, shift);
  }
}

void cMenuPage::TakeQueuedPresses(int shift) {
  cInput::NextTypedBatch();
  if (pressSerial == cInput::TypedSerial) return;
  pressSerial = cInput::TypedSerial;
  for (int i = 0; i < cInput::TypedCount && i < cInput::TYPED_QUEUE_MAX; ++i) {
    const int key = cInput::Typed[i].dik;
    if (key <= 0 || key >= MENU_PAGE_KEYS) continue;
    // The window system's repeats of a key the page holds: the table gives those their own pace.
    if (keyState[key] != 0 && Held(key)) continue;
    // Each queued press is one the player made, so two quick taps both act.
    keyTick[key] = -1;
    PressKey(key, 1, shift);
  }
}

void cMenuPage::PressKey(int key, int state, int shift) {
  keyState[key] = static_cast<u8>(state);
  const DWORD now = timeGetTime();
  const s32 since = static_cast<s32>(now - static_cast<DWORD>(keyTick[key]));
  const bool act = state == 1 ? (keyTick[key] == -1 || since > KEY_PRESS_GAP_MS) : since > KEY_REPEAT_MS;
  if (!act) return;
  keyTick[key] = static_cast<s32>(now);
  DispatchKey(key, state, shift);
}

// A page that is not taking keys holds none, and skips the presses others handle meanwhile.
void cMenuPage::ForgetKeys() {
  std::memset(keyState, 0, sizeof keyState);
  cInput::NextTypedBatch();
  pressSerial = cInput::TypedSerial;
}

void cMenuPage::DispatchKey(int key, int state, int shift) {
  if (MenuEditorMode == 0) {
    int used = 0;
    for (sMenuNode* node = head; node; node = node->next) used |= KeyToElement(node->element, key, state, shift);
    if (!used && !SwallowNextKeyUp && !Down(DIK_RETURN) && !Down(DIK_NUMPADENTER)) {
      if (key == DIK_DOWN) MoveFocus(1);
      if (key == DIK_UP) MoveFocus(0);
      // Tab walks the focus as Down does and Shift+Tab as Up, also out of a list that keeps Up and Down.
      if (key == DIK_TAB) MoveFocus(shift ? 0 : 1);
    }
  }
  if (MenuEditorMode != 1 || !editorSelection) return;
  cMenuObject* element = editorSelection->element;
  CopyTextField(editorSelectionName, element->name);
  float dx = 0, dy = 0;
  if (key == DIK_UP) dy = 1;
  if (key == DIK_DOWN) dy = -1;
  if (key == DIK_LEFT) dx = -1;
  if (key == DIK_RIGHT) dx = 1;
  if (dx == 0 && dy == 0) return;
  const int steps = Held(DIK_RSHIFT) ? 2 : 1;
  for (int i = 0; i < steps; ++i) {
    const float step = i == 0 ? EDITOR_STEP : EDITOR_SHIFT_STEP;
    const cVector& at = element->GetPosition();
    element->SetPosition(at.x + dx * step, at.y + dy * step, at.z);
  }
}

void cMenuPage::OnKeyUp() {
  if (slideMode != 0 || !active || !shown) {
    std::memset(keyState, 0, sizeof keyState);
    return;
  }
  for (int key = 0; key < MENU_PAGE_KEYS; ++key) {
    // A key the page took down whose release read has already been overtaken by a later read is up all the same.
    const int state = cInput::GetKeyState(key);
    if (state != 2 && !(state == 0 && keyState[key] != 0 && cInput::OrderedTyping)) continue;
    keyState[key] = 0;
    keyTick[key] = -1;
    if (MenuEditorMode != 0) continue;
    for (sMenuNode* node = head; node; node = node->next) KeyUpToElement(node->element, key);
  }
}

void cMenuPage::OnMouse(float x, float y) {
  if (inputLocked || !active) return;
  // The walk goes on after a hit, so the last hit element in list order ends with the focus.
  for (sMenuNode* node = head; node; node = node->next) {
    cMenuObject* element = node->element;
    if (!element->IsShown() || !element->tabStop || !HoverHit(element, x, y) || node == focus) continue;
    if (focus) focus->element->SetFocus(false);
    if (!element->HasFocus()) element->SetFocus(true);
    focus = node;
    cGameEngine::AddEvent(EV_MENU_FOCUS, nullptr);
  }
}

void cMenuPage::OnMouseButton(float x, float y, int buttonState, int forced, int buttonIndex) {
  if (slideMode != 0 || !active || buttonState == lastButtons) return;
  // A press reaches the elements once the button has been down for one more read, its release once it is up.
  // A click whose press and release both fell between two reads is never seen held: its release read delivers
  // the press and the release at once, so the click is not lost.
  auto send = [&](int state) {
    for (sMenuNode* node = head; node; node = node->next) MouseButtonToElement(node->element, state, buttonIndex);
  };
  if (buttonState == KEY_STATE_HELD) {
    send(1);
    clickReleased = 0;
  } else if (buttonState == KEY_STATE_RELEASED && lastButtons == KEY_STATE_PRESSED) {
    send(1);
    send(2);
    clickReleased = 1;
  } else if (buttonState == KEY_STATE_UP) {
    if (!clickReleased) send(2);
    clickReleased = 0;
  }
  if (forced)
    for (sMenuNode* node = head; node; node = node->next) ForcedPressToElement(node->element);
  lastButtons = buttons = buttonState;
}

void cMenuPage::OnDoubleClick() {
  for (sMenuNode* node = head; node; node = node->next) DoubleClickToElement(node->element);
}

sMenuNode* cMenuPage::NextFocusable(sMenuNode* start, int direction) const {
  sMenuNode* node = start;
  for (int visited = 0; node && visited <= count; ++visited) {
    if (node->element->IsFocusable()) return node;
    node = direction ? (node->next ? node->next : head) : (node->prev ? node->prev : tail);
  }
  return nullptr;
}

void cMenuPage::MoveFocus(int direction) {
  if (inputLocked || !active || !focus || shown != 1 || !NextFocusable(head, 1)) return;
  focus->element->SetFocus(false);
  sMenuNode* start;
  if (direction)
    start = focus == tail ? (firstFocus ? firstFocus : head) : focus->next;
  else
    start = focus == head ? tail : focus->prev;
  sMenuNode* next = NextFocusable(start, direction);
  next->element->SetFocus(true);
  focus = next;
  cGameEngine::AddEvent(EV_MENU_FOCUS, nullptr);
}

void cMenuPage::SetFocusByName(const char* text) {
  sMenuNode* node = FindByName(text);
  if (!node || !node->element->IsFocusable()) return;
  for (sMenuNode* other = head; other; other = other->next)
    if (other->element->HasFocus()) other->element->SetFocus(false);
  focus = node;
  node->element->SetFocus(true);
}

void cMenuPage::ClearFocus() {
  for (sMenuNode* node = head; node; node = node->next)
    if (node->element->HasFocus()) node->element->SetFocus(false);
  focus = nullptr;
}

void cMenuPage::ResetFocus() {
  if (focus) focus->element->SetFocus(false);
  if (firstFocus) firstFocus->element->SetFocus(true);
  focus = firstFocus;
}
