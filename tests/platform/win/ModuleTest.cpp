#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win/Module.h"
#include "tests/common/TestCommon.h"

TEST(Module, NamesMapToFilesBesideTheProgramWithoutRegardToCase) {
  test::cTempDir dir;
  std::filesystem::create_directories(dir.File("sub"));
  for (const char* f : {"Ai.so", "setmora.so", "Ravx", "sub/tool"}) test::WriteFile(dir.File(f), "x");
  struct sCase {
    const char *name, *file;
  };
  const sCase cases[] = {
      {"Ai.Dll", "Ai.so"},          {"AI.DLL", "Ai.so"},         {"ai.dll", "Ai.so"},
      {"setmora.dll", "setmora.so"}, {"Ravx.exe", "Ravx"},        {"sub\\Tool.EXE", "sub/tool"},
      {"Missing.dll", "Missing.so"},  // kept as written, so the load fails on a full path
  };
  for (const sCase& c : cases)
    EXPECT_EQ(platform::ModulePath(dir.Path() + "/" + c.name), dir.File(c.file)) << c.name;
  // Relative names are taken from the program folder, not the current one.
  EXPECT_EQ(platform::ModulePath("Nothing.dll"), platform::ProgramFolder() + "/Nothing.so");
}

TEST(Module, LoadsThePluginBesideTheProgramAndFindsItsExport) {
  HMODULE module = LoadLibrary("testplugin.DLL");
  ASSERT_NE(module, nullptr);
  using GetPluginFn = int (*)(int*);
  auto getPlugin = reinterpret_cast<GetPluginFn>(GetProcAddress(module, "GetPlugin"));
  ASSERT_NE(getPlugin, nullptr);
  int value = 0;
  EXPECT_EQ(getPlugin(&value), 1);
  EXPECT_EQ(value, 4711);
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));

  char path[4096];
  const DWORD n = GetModuleFileName(module, path, sizeof path);
  EXPECT_EQ(std::string(path, n), platform::ProgramFolder() + "/TestPlugin.so");
  EXPECT_EQ(GetModuleHandle("TestPlugin.dll"), module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandle("TestPlugin.dll"), nullptr);
}

// Where the last loadable segment of a 64-bit library ends in its file (what lies after it is only read by tools).
size_t LoadedEnd(const std::string& elf) {
  auto little = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(elf[at + i])) << (8 * i);
    return v;
  };
  const uint64_t table = little(32, 8), count = little(56, 2);
  uint64_t end = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = size_t(table + i * 56);
    if (little(at, 4) == 1) end = std::max(end, little(at + 8, 8) + little(at + 32, 8));  // PT_LOAD
  }
  return size_t(end);
}

// A cut or foreign file is refused before the loader maps it (a cut library made the loader fault with SIGBUS).
TEST(Module, ACutLibraryIsRefusedAsBadFormat) {
  const std::string whole = test::ReadFile(platform::ProgramFolder() + "/TestPlugin.so");
  const size_t loaded = LoadedEnd(whole);
  ASSERT_GT(loaded, 4096u);
  ASSERT_LE(loaded, whole.size());
  const std::string cut = platform::ProgramFolder() + "/CutPlugin.so";
  for (const size_t length : {size_t(40), size_t(64), size_t(1024), loaded / 2, loaded - 1}) {
    std::remove(cut.c_str());  // a new file each time: never truncate one the loader may have mapped
    test::WriteFile(cut, whole.substr(0, length));
    HMODULE module = LoadLibrary("CutPlugin.dll");
    EXPECT_EQ(module, nullptr) << length;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT)) << length;
    if (module) FreeLibrary(module);
  }
  std::remove(cut.c_str());
  test::WriteFile(cut, "#!/bin/sh\necho not a library\n");
  EXPECT_EQ(LoadLibrary("CutPlugin.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT));
  std::remove(cut.c_str());
}

TEST(Module, NeverFallsBackToTheLibrarySearchPath) {
  // The C library is found by a bare dlopen; here it is looked for beside the program only.
  EXPECT_EQ(LoadLibrary("libc.so.6"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibrary("Missing.Dll"), nullptr);
  EXPECT_EQ(LoadLibrary(""), nullptr);
}

TEST(Module, ProgramFileNameAndTruncation) {
  char path[4096];
  const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  const std::string program(path, n);
  EXPECT_EQ(program, platform::ProgramPath());
  EXPECT_EQ(program.substr(program.rfind('/') + 1), "platform_win_tests");
  EXPECT_NE(GetModuleHandle(nullptr), nullptr);

  char small[5];
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), DWORD(sizeof small));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(small), program.substr(0, 4));
}

TEST(Process, StartsWaitsAndReportsExitCodes) {
  const std::string helper = platform::ProgramFolder() + "/WinHelper";
  struct sCase {
    const char* code;
    DWORD expected;
  };
  for (const sCase c : {sCase{"0", 0}, sCase{"3", 3}, sCase{"-1", 255}}) {
    const long pid = platform::StartProcess(helper, {"exit", c.code});
    ASSERT_GT(pid, 0);
    DWORD code = 1234;
    ASSERT_TRUE(platform::WaitProcess(pid, &code));
    EXPECT_EQ(code, c.expected) << c.code;
  }
  EXPECT_EQ(platform::StartProcess(helper + "-missing", {}), -1);
  EXPECT_FALSE(platform::WaitProcess(-1, nullptr));
}

TEST(Process, RunsInTheGivenFolderAndByItsWindowsName) {
  test::cTempDir dir;
  DWORD code = 1;
  long pid = platform::StartProcess("WinHelper.exe", {"cwd", dir.File("a.txt")}, dir.Path() + "/");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(platform::WaitProcess(pid, &code, 10000));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(std::filesystem::canonical(test::ReadFile(dir.File("a.txt"))), std::filesystem::canonical(dir.Path()));

  // The launcher's way: a command line, no handle to wait on.
  EXPECT_GT(WinExec(("winhelper.EXE cwd \"" + dir.File("b c.txt") + "\"").c_str(), 1), 31u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(dir.File("b c.txt")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(std::filesystem::exists(dir.File("b c.txt")));
  EXPECT_EQ(WinExec("NoSuchProgram.exe", 1), 2u);
  EXPECT_EQ(WinExec("", 1), 2u);
}
