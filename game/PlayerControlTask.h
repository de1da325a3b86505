// The player-control task: the only reader of the keyboard and the mouse during a game. Its timer polls every 2 ms:
// the mouse moves the pointer globals, is smoothed and drives the local soldier's mouse step; every tenth poll the
// keyboard is read, the local key step runs and each key down or just released becomes a key event.
#pragma once
#include "kernel/GameEngine.h"

constexpr int PLAYER_CONTROL_TIMER = 5;
constexpr int MOUSE_HISTORY = 20;
constexpr int KEY_POLL_INTERVAL = 10;  // polls per keyboard reading
constexpr u32 NO_VIEWER_POLL_MS = 100;  // how often a machine nobody watches looks whether it has a viewer again
constexpr u32 DOUBLE_CLICK_MS = 300;
constexpr float MOUSE_SMOOTHING = 0.2f;  // weight of each older sample against the next newer one

class cPlayerControlTask {
 public:
  // The task's mailbox function: forwards to the running game's task object.
  static void Mailbox(sEvent* event);
  void HandleEvent(sEvent* event);
  // One mouse reading: the pointer globals, the double click, the button states and the smoothed movement. False
  // (and nothing written) when no reading was taken.
  bool ReadMouse(float weight, float* lookX, float* lookY, float* wheel);
  // A mouse reading handed to the mouse step alone.
  void MouseOnly();

  // Zero-filled when made, as the task set makes it.
  s32 keyCountdown;
  s32 sampleCount;
  s32 buttons[3];  // left, right, middle
  float history[MOUSE_HISTORY][2];  // dx, dy, oldest first
  u32 firstClickTime;
  s32 doubleClickArmed;

 private:
  void Init();
  void Done();
  void Poll();
};

extern cPlayerControlTask* PlayerControlTask;
