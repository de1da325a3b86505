/*
 * Drives cTimer with a manual clock, so that pausing and restarting can be checked to the
 * millisecond.
 */
#include "kernel/Timer.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/Log.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TimerTest, PauseHoldsTheLastTimeUntilRestart) {
  test::cTempDir dir;
  logOpen();
  platform::UseManualClock(500);
  cTimer::Init();
  EXPECT_TRUE(Has(test::ReadFile("debug.log"), "---\tTimer precision: 1 milisec\n"));
  EXPECT_EQ(cTimer::GetTime(), 500u);
  platform::AdvanceManualClock(10);
  cTimer::NextFrame();
  EXPECT_EQ(cTimer::GetTime(), 510u);
  cTimer::Pause();
  platform::AdvanceManualClock(10);
  cTimer::NextFrame();
  EXPECT_EQ(cTimer::GetTime(), 510u);
  // While paused, GetTime stays at 510 although GetNewTime already reads the clock's 520; Restart
  // then brings GetTime up to it.
  EXPECT_EQ(cTimer::GetNewTime(), 520u);
  cTimer::Restart();
  EXPECT_EQ(cTimer::TimerPause, 0);
  EXPECT_EQ(cTimer::GetTime(), 520u);
  cTimer::Done();
  // The manual clock is global, so later tests need the system clock back.
  platform::UseSystemClock();
}

}  // namespace
