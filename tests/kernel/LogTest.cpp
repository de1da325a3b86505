#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kernel/Log.h"
#include "kernel/LogName.h"
#include "tests/common/TestCommon.h"

TEST(Log, LinesAppendAndStatisticsKeepTheirOwnNewlines) {
  test::cTempDir dir;
  logOpen();
  logWrite("---\tfirst %d", 1);
  logWrite("second");
  EXPECT_EQ(test::ReadFile("debug.log"), "---\tfirst 1\nsecond\n");

  logOpenStat();
  logWriteStat("head\n");
  logWriteStat("a=%d;", 5);
  logWriteStat("b");
  EXPECT_EQ(test::ReadFile("gameplaystat.log"), "head\na=5;b");

  logOpen();  // empties the log again
  logClose();
  EXPECT_EQ(test::ReadFile("debug.log"), "---\tLog file closed.\n\n");
}

TEST(Log, OverlongLineIsCutTo1023Characters) {
  test::cTempDir dir;
  logOpen();
  const std::string big(5000, 'x');
  logWrite("%s", big.c_str());
  const std::string got = test::ReadFile("debug.log");
  EXPECT_EQ(got, std::string(LOG_LINE_SIZE - 1, 'x') + "\n");
}

TEST(Log, LineIsSkippedWhenTheLogCannotBeOpened) {
  test::cTempDir dir;
  logOpen();
  std::remove("debug.log");
  std::filesystem::create_directory("debug.log");  // a folder cannot be opened for appending
  logWrite("lost");
  EXPECT_TRUE(std::filesystem::is_directory("debug.log"));
  EXPECT_TRUE(std::filesystem::is_empty("debug.log"));
  // Once the log can be opened again, the next line lands and the lost one stays lost.
  std::filesystem::remove("debug.log");
  logWrite("found");
  EXPECT_EQ(test::ReadFile("debug.log"), "found\n");
}

// A second program in the same folder logs under its own name and leaves the first one's log as it was; a name
// that would leave the folder falls back to debug.log.
TEST(Log, ANamedLogLeavesDebugLogAlone) {
  test::cTempDir dir;
  test::WriteFile("debug.log", "the menu's lines\n");
  logOpenAs("dedicated.log");
  logWrite("server");
  EXPECT_EQ(test::ReadFile("debug.log"), "the menu's lines\n");
  EXPECT_EQ(test::ReadFile("dedicated.log"), "server\n");
  for (const char* name : {"", "..", "../x.log", "logs/x.log", "a\\b.log"}) {
    SCOPED_TRACE(name);
    logOpenAs(name);
    logWrite("fallback");
    EXPECT_EQ(test::ReadFile("debug.log"), "fallback\n");
  }
}
