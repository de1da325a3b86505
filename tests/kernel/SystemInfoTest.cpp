/*
 * Checks how processor facts are parsed from cpuinfo text, how they are reported in the log, and
 * what Init reports for the running system.
 */
#include <gtest/gtest.h>

#include "kernel/Log.h"
#include "kernel/SystemInfo.h"
#include "platform/win/SystemFacts.h"
#include "tests/common/TestCommon.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The second processor's vendor must not replace the first's. The other texts show that missing
// fields stay empty, lines without a colon are skipped, and spaces and the carriage return around
// a value are cut. One recognised line is enough for known, while empty text leaves it false.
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
  // The text "1999.6" is rounded to the nearest MHz, not cut to 1999.
  EXPECT_EQ(cSystemInfo::GetFreq(), 2000u);
  // Known facts with empty or unreadable fields still log three lines, with placeholder words.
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
  // The platform is reported as NT although the log names Linux as the system.
  EXPECT_EQ(cSystemInfo::GetPlatform(), PLATFORM_NT);
  const std::string log = test::ReadFile("debug.log");
  EXPECT_TRUE(Has(log, "---\tOS        : Linux ")) << log;
  EXPECT_TRUE(Has(log, "---\tCPU freq  : ")) << log;
}

}  // namespace
