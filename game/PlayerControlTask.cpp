#include "game/PlayerControlTask.h"

#include <cstdint>

#include "game/LocalControls.h"
#include "gui/MenuMouse.h"
#include "kernel/Input.h"
#include "kernel/ServerRole.h"
#include "kernel/TaskRegistry.h"
#include "platform/win/Clock.h"

cPlayerControlTask* PlayerControlTask = nullptr;

namespace {
constexpr u32 Subscriptions[] = {EV_SESSION_WORLD_READY, EV_SESSION_SCENE_LOADED, EV_INPUT_POLL,
                                 EV_NET_LOGIN_ACCEPTED};

// The menu plane the pointer fractions map to: its width and height, and its left and top edges.
constexpr float MENU_PLANE_WIDTH = 28.82f;
constexpr float MENU_PLANE_LEFT = -14.41f;
constexpr float MENU_PLANE_HEIGHT = -21.58f;
constexpr float MENU_PLANE_TOP = 10.79f;
// A mouse count moves the pointer a thousandth of the plane's width, across and up and down alike: the height, a
// shorter span, takes more of it per count.
constexpr float POINTER_Y_PER_X = MENU_PLANE_WIDTH / -MENU_PLANE_HEIGHT;

float Unit(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

void* CreateTask() {
  PlayerControlTask = new cPlayerControlTask{};
  return PlayerControlTask;
}

void FreeTask(void* object) {
  if (PlayerControlTask == object) PlayerControlTask = nullptr;
  delete static_cast<cPlayerControlTask*>(object);
}

[[maybe_unused]] const bool Registered =
    (RegisterGameTask(GAME_TASK_PLAYER_CONTROL, {cPlayerControlTask::Mailbox, CreateTask, FreeTask}), true);
}  // namespace

void cPlayerControlTask::Mailbox(sEvent* event) {
  if (PlayerControlTask) PlayerControlTask->HandleEvent(event);
}

void cPlayerControlTask::HandleEvent(sEvent* event) {
  switch (event->id) {
    case EV_SYS_INIT: Init(); break;
    case EV_SYS_DONE: Done(); break;
    case EV_INPUT_POLL: Poll(); break;
    default: break;
  }
}

void cPlayerControlTask::Init() {
  for (const u32 id : Subscriptions) cGameEngine::SubscribeToEvent(id);
  cGameEngine::InitTimer(PLAYER_CONTROL_TIMER, EV_INPUT_POLL);
  firstClickTime = 0;
  doubleClickArmed = 0;
  sampleCount = 0;
  cGameEngine::StartTimer(PLAYER_CONTROL_TIMER, 1);
  keyCountdown = 1;
}

void cPlayerControlTask::Done() {
  if (cGameEngine::ActiveTask) cGameEngine::ActiveTask->DeleteEvent(EV_INPUT_POLL);
  cGameEngine::StopTimer(PLAYER_CONTROL_TIMER);
  cGameEngine::StopTask();
}

void cPlayerControlTask::Poll() {
  // Nobody sits at a dedicated server: reading the devices 500 times a second was a hundredth of its work. It looks
  // again every tenth of a second, and reads them from then on should the machine get a viewer.
  if (NoViewer) {
    cGameEngine::StartTimer(PLAYER_CONTROL_TIMER, NO_VIEWER_POLL_MS);
    return;
  }
  MouseOnly();
  if (--keyCountdown <= 0) {
    if (cInput::GetKeysTable()) {
      // The key step sees the reading before any task sees its events.
      LocalKeyStep();
      for (int key = 0; key < 256; ++key) {
        const int state = cInput::GetKeyState(key);
        void* data = reinterpret_cast<void*>(intptr_t(key));
        if (state == KEY_STATE_PRESSED || state == KEY_STATE_HELD) cGameEngine::AddEvent(EV_INPUT_KEY_DOWN, data);
        if (state == KEY_STATE_RELEASED) cGameEngine::AddEvent(EV_INPUT_KEY_UP, data);
      }
    }
    keyCountdown = KEY_POLL_INTERVAL;
  }
  cGameEngine::StartTimer(PLAYER_CONTROL_TIMER, 1);
}

bool cPlayerControlTask::ReadMouse(float weight, float* lookX, float* lookY, float* wheel) {
  float dx = 0, dy = 0, dz = 0;
  if (!cInput::GetMouseDXYZ(&dx, &dy, &dz)) return false;
  for (int i = 0; i < 3; ++i) buttons[i] = cInput::GetMBState(i);

  if (buttons[0] == KEY_STATE_PRESSED) {
    if (!doubleClickArmed) {
      firstClickTime = timeGetTime();
      doubleClickArmed = 1;
    } else {
      cGameEngine::AddEvent(EV_MENU_DOUBLE_CLICK, nullptr);
      doubleClickArmed = 0;
    }
  }
  if (doubleClickArmed && timeGetTime() - firstClickTime >= DOUBLE_CLICK_MS) doubleClickArmed = 0;

  MousePointerX = Unit(MousePointerX + dx);
  MousePointerY = Unit(MousePointerY + dy * POINTER_Y_PER_X);
  MouseWheel += dz;
  MenuMouseX = MousePointerX * MENU_PLANE_WIDTH + MENU_PLANE_LEFT;
  MenuMouseY = MousePointerY * MENU_PLANE_HEIGHT + MENU_PLANE_TOP;
  MouseButtonState = 0;
  for (int i = 0; i < 3; ++i)
    if (buttons[i] != KEY_STATE_UP) {
      MouseButtonState = buttons[i];
      MouseButtonIndex = i;
      break;
    }
  if (MouseButtonState == KEY_STATE_PRESSED) ++MousePressSerial;

  if (sampleCount == MOUSE_HISTORY) {
    for (int i = 1; i < MOUSE_HISTORY; ++i) {
      history[i - 1][0] = history[i][0];
      history[i - 1][1] = history[i][1];
    }
    --sampleCount;
  }
  history[sampleCount][0] = dx;
  history[sampleCount][1] = dy;
  ++sampleCount;
  float w = 1, sumX = 0, sumY = 0, sumW = 0;
  for (int i = sampleCount - 1; i >= 0; --i) {
    sumX += w * history[i][0];
    sumY += w * history[i][1];
    sumW += w;
    w *= weight;
  }
  *lookX = sumX / sumW;
  *lookY = sumY / sumW;
  *wheel = dz;
  return true;
}

void cPlayerControlTask::MouseOnly() {
  float x = 0, y = 0, wheel = 0;
  if (ReadMouse(MOUSE_SMOOTHING, &x, &y, &wheel)) LocalMouseStep(x, y, wheel, buttons[0], buttons[1], buttons[2]);
}
