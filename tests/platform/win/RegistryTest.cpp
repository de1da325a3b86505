#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "tests/common/DiskFaults.h"
#include "tests/common/TestCommon.h"

namespace {
constexpr const char* DisplayKey = "SOFTWARE\\Morvane\\ravxgame";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir.File("config/ravx/registry.txt");  // the folders do not exist yet
    platform::SetRegistryFile(file);
  }
  void TearDown() override { platform::SetRegistryFile(""); }

  static HKEY Create(HKEY hive, const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(hive, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                             disposition),
              ERROR_SUCCESS);
    return key;
  }
  static void SetDword(HKEY key, const char* name, DWORD value) {
    EXPECT_EQ(RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS)
        << name;
  }
  // The display settings reader's way: learn the size first, then read.
  static LSTATUS GetDword(HKEY key, const char* name, DWORD& value) {
    DWORD size = 0, type = 0;
    const LSTATUS rc = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) return rc;
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    return RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  }

  test::cTempDir dir;
  std::string file;
};

struct sSetting {
  const char* name;
  DWORD value;
};
constexpr sSetting Display[] = {{"D3D_Adapter", 1},  {"D3D_Width", 1024},  {"D3D_Height", 768},    {"D3D_BitDepth", 32},
                                {"D3D_VSync", 1},    {"D3D_Trilinear", 1}, {"D3D_CircleDVA", 0xFFFFFFFFu}};
}  // namespace

TEST_F(RegistryTest, DisplayKeyRoundTripsAcrossHivesAndCase) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, DisplayKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);

  DWORD disposition = 0;
  key = Create(HKEY_LOCAL_MACHINE, DisplayKey, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  for (const sSetting& s : Display) SetDword(key, s.name, s.value);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Another hive, other case: the same values.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\MORVANE\\RavxGame", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const sSetting& s : Display) {
    DWORD value = 0;
    EXPECT_EQ(GetDword(key, s.name, value), ERROR_SUCCESS) << s.name;
    EXPECT_EQ(value, s.value) << s.name;
  }
  DWORD value = 0;
  EXPECT_EQ(GetDword(key, "d3d_width", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 1024u);
  EXPECT_EQ(GetDword(key, "D3D_Missing", value), ERROR_FILE_NOT_FOUND);
  // Opened for reading only.
  EXPECT_EQ(RegSetValueEx(key, "D3D_Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

  const std::string text = test::ReadFile(file);
  EXPECT_NE(text.find("SOFTWARE\\Morvane\\ravxgame\\D3D_Width=dword:1024\n"), std::string::npos) << text;
  EXPECT_NE(text.find("D3D_CircleDVA=dword:4294967295\n"), std::string::npos) << text;

  key = Create(HKEY_CURRENT_USER, "Software\\Morvane\\RAVXGAME", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
  // A parent of a stored key exists too.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Morvane", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, QuerySizesTextsAndDeletion) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, DisplayKey);
  const char text[] = "two\nlines \\ and = sign";
  ASSERT_EQ(RegSetValueEx(key, "Note", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  SetDword(key, "Number", 5);

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "NOTE", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof text);
  char small[4];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "Note", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  char buffer[64];
  size = sizeof buffer;
  ASSERT_EQ(RegQueryValueEx(key, "Note", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, text);
  EXPECT_NE(test::ReadFile(file).find("\\Note=sz:two\\nlines \\\\ and = sign\n"), std::string::npos);

  // Values of the wrong size or type are refused, nothing is written.
  const BYTE two[2] = {1, 2};
  EXPECT_EQ(RegSetValueEx(key, "Short", 0, REG_DWORD, two, 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(key, "Binary", 0, 3, two, 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(key, "Bad=Name", 0, REG_DWORD, two, 4), ERROR_INVALID_PARAMETER);
  const std::string huge(REG_MAX_TEXT + 1, 'x');
  EXPECT_EQ(RegSetValueEx(key, "Huge", 0, REG_SZ, reinterpret_cast<const BYTE*>(huge.c_str()), DWORD(huge.size())),
            ERROR_INVALID_PARAMETER);

  EXPECT_EQ(RegDeleteValue(key, "note"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "Note"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(key, "Number"), ERROR_SUCCESS);
  RegCloseKey(key);
  // The key outlives its last value.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, DisplayKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(key, "Number", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

// A new key is a bare line until it gets a value; from then on the value's line is the key, and a player opening
// the file sees only settings. Files with bare lines beside values (as older builds wrote them) still load.
TEST_F(RegistryTest, ABareKeyLineGoesOnceTheKeyHasValues) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, DisplayKey);
  EXPECT_EQ(test::ReadFile(file), std::string(DisplayKey) + "\\\n") << "the key exists before any value";
  SetDword(key, "D3D_Width", 1024);
  SetDword(key, "D3D_Height", 768);
  EXPECT_EQ(test::ReadFile(file),
            "SOFTWARE\\Morvane\\ravxgame\\D3D_Width=dword:1024\n"
            "SOFTWARE\\Morvane\\ravxgame\\D3D_Height=dword:768\n");
  RegCloseKey(key);

  // An older file: the key's and a parent's bare lines in another case, and an unrelated empty key.
  test::WriteFile(file,
                  "software\\morvane\\ravxgame\\\n"
                  "Software\\Morvane\\\n"
                  "Software\\Other\\\n"
                  "SOFTWARE\\Morvane\\ravxgame\\D3D_Width=dword:800\n");
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, DisplayKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD value = 0;
  EXPECT_EQ(GetDword(key, "D3D_Width", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 800u);
  SetDword(key, "D3D_Width", 1280);
  EXPECT_EQ(test::ReadFile(file), "Software\\Other\\\nSOFTWARE\\Morvane\\ravxgame\\D3D_Width=dword:1280\n");
  HKEY other = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Other", 0, KEY_READ, &other), ERROR_SUCCESS);
  RegCloseKey(other);

  // The key outlives its last value, as a bare line again.
  EXPECT_EQ(RegDeleteValue(key, "D3D_Width"), ERROR_SUCCESS);
  EXPECT_EQ(test::ReadFile(file), "Software\\Other\\\nSOFTWARE\\Morvane\\ravxgame\\\n");
  RegCloseKey(key);
}

TEST_F(RegistryTest, BrokenLinesAreSkippedAndKeptByTheNextWrite) {
  const std::string longLine = "K\\Long=sz:" + std::string(REG_MAX_TEXT + 10, 'y');
  test::WriteFile(file,
                  "# comment\n"
                  "K\\Good=dword:7\r\n"
                  "no separator at all\n"
                  "K\\Letters=dword:12ab\n"
                  "K\\Big=dword:4294967296\n"
                  "K\\Neg=dword:-1\n"
                  "K\\Escape=sz:bad\\q\n"
                  "K\\Type=qword:1\n"
                  "=dword:1\n"
                  "\\Name=dword:1\n"
                  "K\\Text=sz:a\\nb\n" +
                      longLine + "\n" + "K\\Last=dword:9");  // no final newline
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "k", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD value = 0;
  EXPECT_EQ(GetDword(key, "Good", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(GetDword(key, "Neg", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  EXPECT_EQ(GetDword(key, "Last", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 9u);
  for (const char* bad : {"Letters", "Big", "Escape", "Type", "Long", "Name"})
    EXPECT_EQ(GetDword(key, bad, value), ERROR_FILE_NOT_FOUND) << bad;
  char text[8];
  DWORD size = sizeof text, type = 0;
  ASSERT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, "a\nb");

  // A write changes only the lines of the values it sets: everything else stays byte for byte.
  const std::string before = test::ReadFile(file);
  SetDword(key, "New", 1);
  SetDword(key, "Good", 8);
  RegCloseKey(key);
  std::string expected = before;
  expected.replace(expected.find("K\\Good=dword:7\r"), 15, "k\\Good=dword:8");  // the key as the writer names it
  EXPECT_EQ(test::ReadFile(file), expected + "\nk\\New=dword:1\n");
}

// A write over a file it cannot fully read fails with the reason and leaves the file exactly as it was.
TEST_F(RegistryTest, WriteOverAnUnreadableFileFailsAndLeavesIt) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "K");
  SetDword(key, "Kept", 1);
  const std::string tooLarge = "K\\Good=dword:7\n" + std::string(2 << 20, '#') + "\n";
  test::WriteFile(file, tooLarge);
  DWORD value = 2;
  EXPECT_EQ(RegSetValueEx(key, "Kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_FILE_TOO_LARGE);
  EXPECT_EQ(RegDeleteValue(key, "Good"), ERROR_FILE_TOO_LARGE);
  EXPECT_TRUE(test::ReadFile(file) == tooLarge);

  // A folder where the file should be is no registry at all.
  ASSERT_EQ(std::remove(file.c_str()), 0);
  ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
  EXPECT_EQ(RegSetValueEx(key, "Kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_ACCESS_DENIED);
  HKEY other = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

// Entries past the limit are not read, and a write keeps them.
TEST_F(RegistryTest, EntriesPastTheLimitAreKept) {
  std::string text;
  for (int i = 0; i < 4100; ++i) text += "K\\V" + std::to_string(i) + "=dword:" + std::to_string(i) + "\n";
  test::WriteFile(file, text);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD value = 0;
  EXPECT_EQ(GetDword(key, "V4095", value), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key, "V4096", value), ERROR_FILE_NOT_FOUND);
  SetDword(key, "V0", 5);
  RegCloseKey(key);
  EXPECT_EQ(test::ReadFile(file), "K\\V0=dword:5" + text.substr(text.find('\n')));
}

TEST_F(RegistryTest, AnotherProgramSeesWhatThisOneWrote) {
  const std::string helper = platform::ProgramFolder() + "/WinHelper";
  HKEY key = Create(HKEY_LOCAL_MACHINE, DisplayKey);
  SetDword(key, "D3D_BitDepth", 32);
  DWORD code = 0;
  long pid = platform::StartProcess(helper, {"get", file, "software\\morvane\\ravxgame", "D3D_BITDEPTH"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(platform::WaitProcess(pid, &code));
  EXPECT_EQ(code, 32u);

  // And the other way round, through an open key of this program.
  pid = platform::StartProcess(helper, {"set", file, DisplayKey, "D3D_VSync", "1"});
  ASSERT_TRUE(platform::WaitProcess(pid, &code));
  EXPECT_EQ(code, 0u);
  DWORD value = 0;
  EXPECT_EQ(GetDword(key, "D3D_VSync", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(GetDword(key, "D3D_BitDepth", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 32u);
  RegCloseKey(key);
}

TEST(RegistryFile, PlaceFollowsTheEnvironment) {
  struct sCase {
    const char *ravx, *xdg, *home, *expected;
  };
  const sCase cases[] = {
      {"/a/reg.txt", "/x", "/h", "/a/reg.txt"},
      {nullptr, "/x", "/h", "/x/ravx/registry.txt"},
      {nullptr, nullptr, "/h", "/h/.config/ravx/registry.txt"},
      {"", "relative", "/h", "/h/.config/ravx/registry.txt"},  // XDG wants an absolute path
  };
  auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    return std::pair<bool, std::string>(v != nullptr, v ? v : "");
  };
  const auto ravx = keep("RAVX_REGISTRY"), xdg = keep("XDG_CONFIG_HOME"), home = keep("HOME");
  auto put = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  for (const sCase& c : cases) {
    put("RAVX_REGISTRY", c.ravx);
    put("XDG_CONFIG_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(platform::RegistryFile(), c.expected);
  }
  platform::SetRegistryFile("/elsewhere/r.txt");
  EXPECT_EQ(platform::RegistryFile(), "/elsewhere/r.txt");
  platform::SetRegistryFile("");
  put("RAVX_REGISTRY", ravx.first ? ravx.second.c_str() : nullptr);
  put("XDG_CONFIG_HOME", xdg.first ? xdg.second.c_str() : nullptr);
  put("HOME", home.first ? home.second.c_str() : nullptr);
}

TEST(RegistryCpu, ProcessorKeyComesFromTheSystemAndIsReadOnly) {
  const std::string cpuinfo = test::ReadFile("/proc/cpuinfo");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Hardware\\Description\\System\\CentralProcessor\\0", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  char text[256];
  DWORD size = sizeof text, type = 0;
  if (cpuinfo.find("vendor_id") != std::string::npos) {
    ASSERT_EQ(RegQueryValueEx(key, "VendorIdentifier", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_NE(cpuinfo.find(text), std::string::npos);
  }
  EXPECT_EQ(RegQueryValueEx(key, "Nothing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueEx(key, "~MHz", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Hardware\\Description\\System\\CentralProcessor\\0", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, OversizedFileIsRefusedWithOneLogLine) {
  std::string logged;
  static std::string* sink = &logged;
  platform::SetRegistryLog([](const char* line) { *sink += std::string(line) + "\n"; });
  test::WriteFile(file, "K\\Good=dword:7\n" + std::string(2 << 20, '#') + "\n");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(logged, "registry: " + file + " is larger than 1048576 bytes, ignored\n");
  // Broken lines: one line for the whole read, naming the first.
  logged.clear();
  test::WriteFile(file, "K\\A=dword:1\nbroken\nK\\B=dword:x\n");
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(logged, "registry: 2 line(s) of " + file + " not understood and kept as they are (the first is line 2)\n");
  platform::SetRegistryLog(nullptr);
}

// The settings file is never cut: on a full disk a write fails and leaves the old file, and a kill at any moment
// leaves the old or the new file whole.
TEST_F(RegistryTest, TheFileIsNeverCutByAFullDiskOrAKill) {
  const auto setAll = [](DWORD value, int count) {
    HKEY key = Create(HKEY_CURRENT_USER, DisplayKey);
    for (int i = 0; i < count; ++i) SetDword(key, ("Value" + std::to_string(i)).c_str(), value);
    RegCloseKey(key);
  };
  const std::string result = test::OnSmallDisk(dir.File("disk"), 32 * 1024, [&] {
    platform::SetRegistryFile(dir.File("disk") + "/registry.txt");
    setAll(10, 40);
    const std::string old = test::ReadFile("registry.txt");
    test::FillDisk();
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, DisplayKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                   nullptr);
    const std::string big(20000, 'x');
    const LSTATUS rc = RegSetValueEx(key, "Big", 0, REG_SZ, reinterpret_cast<const BYTE*>(big.c_str()),
                                     DWORD(big.size() + 1));
    RegCloseKey(key);
    if (rc == ERROR_SUCCESS) return std::string("the write was reported as done");
    if (test::ReadFile("registry.txt") != old) return std::string("the old file was changed");
    return std::string();
  });
  if (result == test::SMALL_DISK_UNAVAILABLE) GTEST_SKIP() << "no small file system can be made here";
  EXPECT_EQ(result, "");

  platform::SetRegistryFile(file);
  setAll(10, 40);
  // Each save sets one value, so a kill may leave some at 10 and some at 11, but every line whole.
  const auto whole = [&] {
    const std::string text = test::ReadFile(file);
    int lines = 0;
    for (int i = 0; i < 40; ++i) {
      const std::string line = "Value" + std::to_string(i) + "=dword:";
      lines += text.find(line + "10\n") != text.npos || text.find(line + "11\n") != text.npos;
    }
    return lines == 40 ? std::string() : "a cut file:\n" + text;
  };
  const std::string failure =
      test::KillWhileSaving(
          [&](int round) {
            HKEY key = Create(HKEY_CURRENT_USER, DisplayKey);
            SetDword(key, ("Value" + std::to_string(round % 40)).c_str(), round % 2 ? 10 : 11);
            RegCloseKey(key);
          },
          whole, 8);
  EXPECT_EQ(failure, "");
}

// A file is read whole up to the limit of 1 MiB, whatever its size, and refused one byte past it.
TEST_F(RegistryTest, FilesAreReadWholeUpToTheLimit) {
  constexpr size_t LIMIT = 1 << 20;
  const std::string first = "K\\Good=dword:7\n";
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "K"));  // makes the file's folders
  for (const size_t size : {first.size(), size_t(4096), LIMIT - 1, LIMIT, LIMIT + 1}) {
    // A comment line pads the file; the value comes last, so it is found only when the end was read.
    const std::string pad = size > first.size() ? std::string(size - first.size() - 1, '#') + "\n" : "";
    test::WriteFile(file, pad + first);
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key);
    DWORD value = 0;
    if (size <= LIMIT) {
      ASSERT_EQ(opened, ERROR_SUCCESS) << size;
      EXPECT_EQ(GetDword(key, "Good", value), ERROR_SUCCESS) << size;
      EXPECT_EQ(value, 7u) << size;
      RegCloseKey(key);
    } else {
      EXPECT_NE(opened, ERROR_SUCCESS) << size;
    }
  }
}

// Another program (the options dialog) rewrites the file while the game runs: every read after the change gives the
// new values, whether the file was rewritten in place within the same tick of the file clock, or replaced by a file
// of the same size that was given the old one's times.
TEST_F(RegistryTest, ReadsFollowTheFileWhenAnotherProgramRewritesIt) {
  const std::string setting = std::string(DisplayKey) + "\\D3D_Width=dword:";
  const auto readWidth = [] {
    HKEY key = nullptr;
    DWORD value = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, DisplayKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return DWORD(0);
    if (GetDword(key, "D3D_Width", value) != ERROR_SUCCESS) value = 0;
    RegCloseKey(key);
    return value;
  };
  test::WriteFile(file, setting + "640\n");
  EXPECT_EQ(readWidth(), 640u);
  test::WriteFile(file, setting + "800\n");
  EXPECT_EQ(readWidth(), 800u);

  // A file with times long past, read, then replaced by one of the same size and the same times.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  EXPECT_EQ(readWidth(), 800u);
  EXPECT_EQ(readWidth(), 800u);
  const std::string next = file + ".new";
  test::WriteFile(next, setting + "900\n");
  ASSERT_EQ(utimensat(AT_FDCWD, next.c_str(), old, 0), 0);
  ASSERT_EQ(std::rename(next.c_str(), file.c_str()), 0);
  EXPECT_EQ(readWidth(), 900u);
  // Rewritten in place with its times put back: only its change time tells.
  test::WriteFile(file, setting + "960\n");
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  EXPECT_EQ(readWidth(), 960u);
}
