// The multimedia timer's millisecond clock and Sleep. The clock counts from process start on CLOCK_MONOTONIC, so
// it does not wrap for 49 days of run time. Tests replace it with a manual clock that Sleep advances.
#pragma once
#include "platform/win/WinTypes.h"

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;

DWORD timeGetTime();
UINT timeGetDevCaps(TIMECAPS* caps, UINT size);
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
void Sleep(DWORD ms);

namespace platform {
// Manual clock for tests: timeGetTime returns the set value and Sleep advances it instead of sleeping.
void UseManualClock(DWORD start);
void AdvanceManualClock(DWORD ms);
void UseSystemClock();
bool ManualClockInUse();
}  // namespace platform
