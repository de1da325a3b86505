/*
 * Serves the millisecond clock from one of two sources, picked by a shared atomic flag: the
 * monotonic system clock less its value at start-up, or a counter moved by hand. Sleep follows the
 * same flag.
 */
#include "platform/win/Clock.h"

#include <time.h>

#include <atomic>

namespace {
uint64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}
const uint64_t StartMs = MonotonicMs();
std::atomic<bool> Manual{false};
std::atomic<DWORD> ManualNow{0};
}  // namespace

DWORD timeGetTime() {
  if (Manual) return ManualNow;
  return DWORD(MonotonicMs() - StartMs);
}

UINT timeGetDevCaps(TIMECAPS* caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}

UINT timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }
UINT timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

void Sleep(DWORD ms) {
  if (Manual) {
    ManualNow += ms;
    return;
  }
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps only the
  // rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

namespace platform {
void UseManualClock(DWORD start) {
  // Set before the flag, so no thread reads the manual clock with a stale start.
  ManualNow = start;
  Manual = true;
}
void AdvanceManualClock(DWORD ms) { ManualNow += ms; }
bool ManualClockInUse() { return Manual; }
void UseSystemClock() { Manual = false; }
}  // namespace platform
