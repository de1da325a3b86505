/*
 * Exercises the file calls on real files: deleting, changing the current folder, searching by
 * extension and reading the user name. The file tests work in a temporary folder that is also the
 * current one, which is why relative names reach what they created. Stored names differ in case
 * from the requested ones, to prove the lookup ignores it.
 */
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
  // On success the count leaves out the terminator; when the buffer is too small, the result
  // includes it, hence n + 1 below.
  const DWORD n = GetCurrentDirectory(sizeof buffer, buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(buffer, n), std::filesystem::current_path().string());
  char tiny[2];
  EXPECT_EQ(GetCurrentDirectory(sizeof tiny, tiny), n + 1);  // the size it needs, nothing written
  EXPECT_TRUE(SetCurrentDirectory("menus\\sub"));            // found without regard to case
  EXPECT_EQ(std::filesystem::current_path().filename(), "Sub");
  EXPECT_FALSE(SetCurrentDirectory("missing"));
  EXPECT_FALSE(SetCurrentDirectory(""));
  // `buffer` still holds the absolute starting path, so this works from inside Menus/Sub and
  // leaves the test where it began.
  EXPECT_TRUE(SetCurrentDirectory(buffer));
}
TEST(Files, TheProfileSearchMatchesTheExtensionWithoutRegardToCaseInNameOrder) {
  test::cTempDir dir;
  for (const char* name : {"Profiles/b.pro", "Profiles/A.PRO", "Profiles/c.Pro", "Profiles/notes.txt",
                           "Profiles/.pro", "Profiles/d.pro.bak"})
    test::WriteFile(dir.File(name), "x");
  // A folder whose name fits must not be listed, nor may the bare ".pro" or "d.pro.bak" from
  // above.
  std::filesystem::create_directories(dir.File("Profiles/folder.pro"));
  const std::vector<std::string> want = {"A.PRO", "b.pro", "c.Pro"};
  EXPECT_EQ(platform::FindFilesByExtension("profiles", ".pro"), want);
  EXPECT_TRUE(platform::FindFilesByExtension("missing", ".pro").empty());
}

TEST(Files, TheUserNameFitsItsBuffer) {
  char name[256];
  DWORD size = sizeof name;
  // `size` goes in as the capacity and comes back as the length with its terminator.
  ASSERT_TRUE(GetUserNameA(name, &size));
  EXPECT_EQ(size, std::strlen(name) + 1);
  EXPECT_GT(size, 1u);
  char small[3];
  // Three bytes hold two characters and the terminator: a longer name is cut, yet the call
  // succeeds.
  DWORD smallSize = sizeof small;
  ASSERT_TRUE(GetUserNameA(small, &smallSize));
  EXPECT_LE(std::strlen(small), 2u);
  EXPECT_EQ(std::string(name).substr(0, std::strlen(small)), small);
  DWORD none = 0;
  // With no room even for the terminator the call fails.
  EXPECT_FALSE(GetUserNameA(small, &none));
}
