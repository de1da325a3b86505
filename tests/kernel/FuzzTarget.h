// What the file-reader fuzz targets share: the log and the file manager set up once, the input written where the
// reader looks for it, and the readers that end the game with the fatal box on some bad data, by design. For those
// the box hook leaves FatalError by throwing and the target catches it and goes on with the next input: a fatal
// error is an accepted outcome, a crash, an overrun or a hang is not.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "platform/win/MessageBox.h"

namespace test {

inline void StartFuzzTarget() {
  logOpen();
  cFileManager::Init(true);
}

inline void WriteFuzzInput(const char* path, const uint8_t* data, size_t size) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  if (FILE* f = std::fopen(path, "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

struct sFatalEnd {
  std::string text;
};

inline void CatchFatalErrors() {
  platform::SetMessageBoxHook([](HWND, const std::string& text, const std::string&, UINT) -> int {
    throw sFatalEnd{text};
  });
}

// Runs `read`; false when it ended in a fatal error.
template <class tRead>
bool RunToFatal(tRead&& read) {
  try {
    read();
    return true;
  } catch (const sFatalEnd&) {
    FatalErrorEnded();
    return false;
  }
}

}  // namespace test
