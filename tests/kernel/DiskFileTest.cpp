// A written file replaces the old one whole or not at all: whatever happens during the write, a reader finds the
// old file or the new one, never a cut one.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "tests/common/DiskFaults.h"
#include "tests/common/TestCommon.h"

namespace {

// Writes `text` in pieces, as the serialize routines do.
bool Save(const char* name, const std::string& text) {
  // Results of the single writes are not looked at here, so the value from CloseWritten alone
  // decides whether the save counts as done.
  cFile* file = cFileManager::Open(name, FILE_MODE_WRITE);
  if (!file) return false;
  for (size_t at = 0; at < text.size(); at += 100) {
    const std::string piece = text.substr(at, 100);
    file->Write(piece.data(), int(piece.size()));
  }
  return cFileManager::CloseWritten(file);
}

// Lists the .tmp names directly inside the folder, each followed by a space; an empty string means
// none were found.
std::string Leftovers(const std::string& folder) {
  std::string found;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".tmp") found += e.path().filename().string() + " ";
  return found;
}

class DiskFileTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(false);
  }
  void TearDown() override { cFileManager::Done(); }
  // Built before SetUp and destroyed after TearDown, so the folder outlives the file manager's use
  // of it.
  test::cTempDir dir;
};

TEST_F(DiskFileTest, AWriteReplacesTheFileAndLeavesNothingBeside) {
  test::WriteFile("Saved.dat", std::string(5000, 'o'));
  // A narrow mode is set first, so a replacement file created with default permissions would fail
  // the check below.
  std::filesystem::permissions("Saved.dat", std::filesystem::perms(0600));
  ASSERT_TRUE(Save("Saved.dat", "new"));
  EXPECT_EQ(test::ReadFile("Saved.dat"), "new");
  EXPECT_EQ(std::filesystem::status("Saved.dat").permissions(), std::filesystem::perms(0600));
  // A link keeps being a link; the file it names takes the bytes.
  test::WriteFile("Target.dat", "old");
  std::filesystem::create_symlink("Target.dat", "Link.dat");
  ASSERT_TRUE(Save("Link.dat", "through the link"));
  EXPECT_TRUE(std::filesystem::is_symlink("Link.dat"));
  EXPECT_EQ(test::ReadFile("Target.dat"), "through the link");
  EXPECT_EQ(Leftovers(dir.Path()), "");
}

TEST_F(DiskFileTest, AFullDiskKeepsTheOldFileAndReportsIt) {
  // The callback returns an empty string for success and otherwise the reason, which the final
  // EXPECT_EQ prints.
  const std::string result = test::OnSmallDisk(dir.File("disk"), 64 * 1024, [] {
    const std::string old(3000, 'o');
    test::WriteFile("Saved.dat", old);
    test::FillDisk();
    // Cleared after the disk is filled, so an error code left by the filling can't pass for the
    // save's own.
    errno = 0;
    if (Save("Saved.dat", std::string(20000, 'n'))) return std::string("the save was reported as done");
    if (errno != ENOSPC) return "errno " + std::to_string(errno) + ", not ENOSPC";
    if (test::ReadFile("Saved.dat") != old) return std::string("the old file was changed");
    if (!Leftovers(".").empty()) return "left beside: " + Leftovers(".");
    return std::string();
  });
  if (result == test::SMALL_DISK_UNAVAILABLE) GTEST_SKIP() << "no small file system can be made here";
  EXPECT_EQ(result, "");
}

TEST_F(DiskFileTest, AKillDuringTheWriteLeavesTheOldOrTheNewFileWhole) {
  const std::string a(8000, 'a'), b(6000, 'b');
  test::WriteFile("Saved.dat", a);
  // Odd rounds write a and even rounds write b, in 80 and 60 pieces of 100 bytes. The texts differ
  // in both letter and length, so a cut or mixed file equals neither, and its size is reported.
  const std::string failure = test::KillWhileSaving(
      [&](int round) { Save("Saved.dat", round % 2 ? a : b); },
      [&] {
        const std::string found = test::ReadFile("Saved.dat");
        return found == a || found == b ? std::string() : "a file of " + std::to_string(found.size()) + " bytes";
      },
      8);
  EXPECT_EQ(failure, "");
}

}  // namespace
