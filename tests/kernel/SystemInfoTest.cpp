#include <gtest/gtest.h>

#include "kernel/Log.h"
#include "kernel/PointTrace.h"
#include "kernel/SystemInfo.h"
#include "kernel/Timer.h"
#include "platform/win/Clock.h"
#include "platform/win/SystemFacts.h"
#include "tests/common/TestCommon.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SystemInfoTest, CpuInfoTakesTheFirstProcessorsLines) {
  struct sCase {
    const char* text;
    bool known;
    const char* vendor;
    const char* ident;
    const char* mhz;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Some CPU @ 2.40GHz\ncpu MHz\t\t: 2400.000\n\n"
       "processor\t: 1\nvendor_id\t: Other\n",
       true, "GenuineIntel", "Some CPU @ 2.40GHz", "2400.000"},
      {"processor : 0\nBogoMIPS : 50.00\n", true, "", "", ""},
      {"vendor_id:X\r\nno colon here\nmodel name :  Y  \n", true, "X", "Y", ""},
      {"", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const platform::sCpuFacts facts = platform::ParseCpuInfo(c.text);
    EXPECT_EQ(facts.known, c.known);
    EXPECT_EQ(facts.vendor, c.vendor);
    EXPECT_EQ(facts.ident, c.ident);
    EXPECT_EQ(facts.mhz, c.mhz);
  }
}

TEST(SystemInfoTest, ProcessorLinesAndFrequency) {
  test::cTempDir dir;
  logOpen();
  platform::sCpuFacts facts;
  facts.known = true;
  facts.vendor = "AuthenticAMD";
  facts.ident = "Some CPU";
  facts.mhz = "1999.6";
  cSystemInfo::ReportProc(facts);
  EXPECT_EQ(cSystemInfo::GetFreq(), 2000u);
  cSystemInfo::ReportProc({true, "", "", "garbage"});
  cSystemInfo::ReportProc({});  // nothing known: no lines
  EXPECT_EQ(test::ReadFile("debug.log"),
            "---\tCPU vendor: AuthenticAMD\n---\tCPU ident : Some CPU\n---\tCPU freq  : 2000 MHz\n"
            "---\tCPU vendor: Unknown Vendor\n---\tCPU ident : Unknown Identifier\n---\tCPU freq  : Unknown Freq\n");
}

TEST(SystemInfoTest, ReportsTheNtPlatformAndTheSystemsOwnDescription) {
  test::cTempDir dir;
  logOpen();
  cSystemInfo::Init();
  EXPECT_EQ(cSystemInfo::GetPlatform(), PLATFORM_NT);
  const std::string log = test::ReadFile("debug.log");
  EXPECT_TRUE(Has(log, "---\tOS        : Linux ")) << log;
  EXPECT_TRUE(Has(log, "---\tCPU freq  : ")) << log;
}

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
  EXPECT_EQ(cTimer::GetNewTime(), 520u);
  cTimer::Restart();
  EXPECT_EQ(cTimer::TimerPause, 0);
  EXPECT_EQ(cTimer::GetTime(), 520u);
  cTimer::Done();
  platform::UseSystemClock();
}

TEST(PointTraceTest, RingKeepsTheLastSamples) {
  cPointTrace trace(4);
  int count = 0;
  for (int i = 0; i < 6; ++i) count = trace.Add({float(i), 0, 0}, {1, 2, 3}, i * 10);
  EXPECT_EQ(count, 4);
  // Samples 4 and 5 overwrote 0 and 1.
  EXPECT_EQ(trace.Values[0], 40);
  EXPECT_EQ(trace.Values[1], 50);
  EXPECT_EQ(trace.Values[2], 20);
  EXPECT_FLOAT_EQ(trace.EndPoints[1].x, 6.0f);
  EXPECT_FLOAT_EQ(trace.EndPoints[1].z, 3.0f);
  cPointTrace none(0);
  EXPECT_EQ(none.Add({}, {}, 1), 0);
}

}  // namespace
