// Death tests: the child process runs in the test's folder and prints the fatal message box's text to stderr.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "kernel/Log.h"
#include "platform/win/MessageBox.h"

namespace test {
inline void ReportFatal(const std::string& folder) {
  std::filesystem::current_path(folder);
  logOpen();
  platform::SetMessageBoxHook([](HWND, const std::string& text, const std::string&, UINT) {
    std::fprintf(stderr, "[fatal %s]", text.c_str());
    return IDOK;
  });
}
}  // namespace test
