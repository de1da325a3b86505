// Helpers shared by the tests.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/win/MessageBox.h"

namespace test {

// Built with AddressSanitizer: its own handlers come after ours, and everything runs several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// A fresh folder made current for the scope of a test; the previous folder is restored and the new one removed.
class cTempDir {
 public:
  cTempDir();
  ~cTempDir();
  const std::string& Path() const { return path; }
  std::string File(const std::string& name) const { return path + "/" + name; }

 private:
  std::string path;
  std::string previous;
};

// Sets an environment variable for the scope of a test and gives it back its earlier value (or none) after:
// the run's environment (the loopback-only listing settings, ...) holds again for what comes next.
class cEnvOverride {
 public:
  cEnvOverride(const char* name, const std::string& value);
  ~cEnvOverride();
  void Set(const std::string& value);

 private:
  std::string name;
  bool had;
  std::string previous;
};

std::string ReadFile(const std::string& path);
// How many times `part` stands in the file (lines of a log, say).
int CountInFile(const std::string& path, const std::string& part);
void WriteFile(const std::string& path, const std::string& content);

// Reads a file that another process appends to (a log) piece by piece: each call yields only the whole lines
// added since the last, so a poll costs what the file grew by, not its length, and a line still being written is
// never taken for a whole one.
class cFileTail {
 public:
  explicit cFileTail(std::string path) : path(std::move(path)) {}
  std::vector<std::string> NewLines();

 private:
  std::string path;
  long long offset = 0;  // bytes of the file up to the end of the last whole line read
};

// Makes `dir` a folder the real program runs in: the program, its plug-in, the packs, the launcher texts and every
// loose folder but "profiles" copied from `runFolder`, "Autoexec/Autoexec.cfg" then holding `autoexec`, and a settings file "registry.txt" with the given display values
// ("Width=dword:640", ...) under the game's key.
void StageGame(const cTempDir& dir, const std::string& runFolder, const std::string& autoexec,
               const std::vector<std::string>& displayValues);

// Records every message box shown while it lives and answers with `answer`.
class cBoxRecorder {
 public:
  struct sBox {
    std::string text, caption;
    unsigned type;
  };
  explicit cBoxRecorder(int answer = IDOK);
  ~cBoxRecorder();
  std::vector<sBox> boxes;

 private:
  platform::MessageBoxHook previous;
};

}  // namespace test
