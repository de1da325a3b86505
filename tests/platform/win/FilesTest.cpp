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

TEST(Files, CurrentFolderGetAndSet) {
  test::cTempDir dir;
  std::filesystem::create_directories("Menus/Sub");
  char buffer[1024];
  const DWORD n = GetCurrentDirectory(sizeof buffer, buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(buffer, n), std::filesystem::current_path().string());
  char tiny[2];
  EXPECT_EQ(GetCurrentDirectory(sizeof tiny, tiny), n + 1);  // the size it needs, nothing written
  EXPECT_TRUE(SetCurrentDirectory("menus\\sub"));            // found without regard to case
  EXPECT_EQ(std::filesystem::current_path().filename(), "Sub");
  EXPECT_FALSE(SetCurrentDirectory("missing"));
  EXPECT_FALSE(SetCurrentDirectory(""));
  EXPECT_TRUE(SetCurrentDirectory(buffer));
}
