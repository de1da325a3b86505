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

TEST(Log, LineIsSkippedWhileTheLogCannotBeOpened) {
  test::cTempDir dir;
  std::filesystem::create_directory("debug.log");  // a folder cannot be opened for appending
  logOpen();
  logWrite("lost");
  EXPECT_TRUE(std::filesystem::is_directory("debug.log"));
  EXPECT_TRUE(std::filesystem::is_empty("debug.log"));
  // Once the log can be opened, the next line lands and the lost one stays lost.
  std::filesystem::remove("debug.log");
  logWrite("found");
  logWrite("kept");
  EXPECT_EQ(test::ReadFile("debug.log"), "found\nkept\n");
}

// The log stays open: each line reaches the file as it is written (a crash loses nothing), a log moved away while
// the program runs goes on growing where it went, as an open log does, and a deleted one is made again.
TEST(Log, LinesReachTheOpenFileAtOnce) {
  test::cTempDir dir;
  logOpen();
  logWrite("one");
  EXPECT_EQ(test::ReadFile("debug.log"), "one\n");
  std::filesystem::rename("debug.log", "old.log");
  logWrite("two");
  EXPECT_EQ(test::ReadFile("old.log"), "one\ntwo\n");
  EXPECT_FALSE(std::filesystem::exists("debug.log"));
  logOpen();  // a new log in the place of the moved one
  logWrite("three");
  EXPECT_EQ(test::ReadFile("debug.log"), "three\n");
  EXPECT_EQ(test::ReadFile("old.log"), "one\ntwo\n");
  std::filesystem::remove("debug.log");
  logWrite("four");
  EXPECT_EQ(test::ReadFile("debug.log"), "four\n");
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
