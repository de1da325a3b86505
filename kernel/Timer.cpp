/*
 * Wraps the multimedia timer and holds the time stamp that a tick starts from. Init requests the
 * finest period and Done gives it back.
 */
#include "kernel/Timer.h"

#include "kernel/Log.h"
#include "platform/win/Clock.h"

u32 cTimer::LastTime = 0;
int cTimer::TimerPause = 0;
int cTimer::counts = 0;
int cTimer::yo = 0;
u32 cTimer::Period = 0;

void cTimer::Init() {
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR || timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOCANDO)
    FatalError("Timer init error!");
  // Kept because timeEndPeriod must be given the same value as timeBeginPeriod; zero means that no
  // request is open.
  Period = caps.wPeriodMin;
  logWrite("---\tTimer precision: %d milisec", int(Period));
  Restart();
}

void cTimer::Done() {
  if (Period) timeEndPeriod(Period);
  Period = 0;
}

void cTimer::Restart() {
  LastTime = timeGetTime();
  TimerPause = 0;
}

void cTimer::Pause() { TimerPause = 1; }

void cTimer::NextFrame() {
  // While paused, GetTime stands still and GetNewTime runs on; Restart ends the pause and takes
  // the current time.
  if (!TimerPause) LastTime = timeGetTime();
}

u32 cTimer::GetNewTime() { return timeGetTime(); }
