// The engine's millisecond clock: the multimedia timer at its finest period, and the time the task engine starts
// each tick from.
#pragma once
#include "kernel/Types.h"

class cTimer {
 public:
  static void Init();
  static void Done();
  static void Restart();
  static void Pause();
  static void NextFrame();
  static u32 GetTime() { return LastTime; }
  static u32 GetNewTime();

  static u32 LastTime;
  static int TimerPause;
  static int counts;
  static int yo;

 private:
  static u32 Period;
};
