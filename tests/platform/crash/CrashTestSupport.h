// Helpers shared by the crash handler, mail and reporter tests.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/common/TestCommon.h"

namespace test {

// Sets (or, with null, removes) an environment variable for the scope.
class cScopedEnv {
 public:
  cScopedEnv(const char* name, const char* value) : name(name) {
    const char* old = std::getenv(name);
    had = old != nullptr;
    if (had) previous = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~cScopedEnv() {
    if (had)
      setenv(name.c_str(), previous.c_str(), 1);
    else
      unsetenv(name.c_str());
  }

 private:
  std::string name, previous;
  bool had = false;
};

// An executable script `name` in `folder` that writes its arguments, one a line, to "<folder>/<name>.args" and
// ends with `exitCode`.
inline std::string MakeRecordingProgram(const std::string& folder, const std::string& name, int exitCode = 0) {
  const std::string path = folder + "/" + name;
  WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\nexit " +
                      std::to_string(exitCode) + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

}  // namespace test
