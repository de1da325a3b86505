#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/TestCommon.h"

TEST(Files, DeleteFileRemovesOneFileFoundWithoutRegardToCase) {
  test::cTempDir dir;
  std::filesystem::create_directories(dir.File("Profiles/Sub"));
  test::WriteFile(dir.File("Profiles/Anna.pro"), "x");
  EXPECT_TRUE(DeleteFile("profiles\\anna.PRO"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("Profiles/Anna.pro")));
  EXPECT_FALSE(DeleteFile("profiles\\anna.pro"));  // already gone
  EXPECT_FALSE(DeleteFile("profiles\\sub"));       // folders are left alone
  EXPECT_TRUE(std::filesystem::exists(dir.File("Profiles/Sub")));
  EXPECT_FALSE(DeleteFile(""));
  EXPECT_FALSE(DeleteFile(nullptr));
}
