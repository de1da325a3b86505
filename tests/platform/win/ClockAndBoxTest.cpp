/*
 * Checks the clock, message box and text conversion calls against fixed expectations. The clock
 * tests switch a clock shared by timeGetTime and Sleep between manual and system mode, so each
 * sets the mode it needs first, and the manual one goes back to the system clock at its end. The
 * text test converts between Latin-1 and UTF-8 both ways.
 */
#include <gtest/gtest.h>

#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Text.h"
#include "tests/common/TestCommon.h"

TEST(Clock, ManualClockIsDrivenBySleepAndAdvance) {
  platform::UseManualClock(0xFFFFFFF0u);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  Sleep(10);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFAu);
  // 0xFFFFFFFA is 6 short of 2^32, so 16 more leaves 10.
  platform::AdvanceManualClock(16);  // wraps like the 32-bit clock it stands in for
  EXPECT_EQ(timeGetTime(), 10u);
  platform::UseSystemClock();
}

TEST(Clock, SystemClockCountsMillisecondsFromStart) {
  platform::UseSystemClock();
  const DWORD a = timeGetTime();
  EXPECT_LT(a, 24u * 3600u * 1000u);  // relative to the process, not the boot
  Sleep(20);
  const DWORD b = timeGetTime();
  // Only a lower bound, with 1 ms of slack, since a busy machine may sleep far longer.
  EXPECT_GE(b - a, 19u);
  TIMECAPS caps;
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
}

TEST(MessageBox, HookRecordsAndAnswers) {
  // The recorder answers IDYES itself and keeps each box's texts and type.
  test::cBoxRecorder boxes(IDYES);
  EXPECT_EQ(MessageBox(nullptr, "Send the report?", "Morvane's EXCEPTION HANDLER", MB_YESNO | MB_ICONERROR), IDYES);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Morvane's EXCEPTION HANDLER");
  EXPECT_EQ(boxes.boxes[0].text, "Send the report?");
  EXPECT_EQ(boxes.boxes[0].type, MB_YESNO | MB_ICONERROR);
}

TEST(Text, Latin1RoundTripsThroughUtf8) {
  const std::string latin = "Gr\xFC\xDF G\xF6ttin \xA7";
  const std::string utf = platform::Latin1ToUtf8(latin);
  EXPECT_EQ(utf, "Gr\xC3\xBC\xC3\x9F G\xC3\xB6ttin \xC2\xA7");
  EXPECT_EQ(platform::Utf8ToLatin1(utf), latin);
  // The three bytes of one character give a single '?', not three.
  EXPECT_EQ(platform::Utf8ToLatin1("\xE2\x82\xAC!"), "?!");
  EXPECT_EQ(platform::Utf8ToLatin1("\xC3"), "?");  // cut sequence
  // Typed text leaves out what Latin-1 cannot hold instead of showing a '?' nobody typed.
  EXPECT_EQ(platform::Utf8ToLatin1Dropping("a\xE2\x82\xAC\xC3\xA9\xF0\x9F\x98\x80z\xC3"), "a\xE9z");
  EXPECT_EQ(platform::Utf8ToLatin1Dropping(utf), latin);
}
