// Running a helper program (addr2line, the mail program) without a shell: found on the PATH, started with an
// argument vector, its output captured into a fixed buffer. Usable inside the crash handler.
#pragma once
#include <cstddef>

namespace platform {

// The first executable file called `name` in a directory of PATH; false when there is none or it does not fit.
bool FindProgram(const char* name, char* path, size_t size);

// Runs the program at `path` with `argv` (null-terminated, argv[0] first), standard input from /dev/null and the
// fatal signals at their defaults. With `output`, standard output is captured (cut to size-1, terminated) and
// `length` gets its length, and a timeout (milliseconds, negative: none) kills a program that is still writing.
// Returns its exit status, or -1 when it could not be started, was killed or did not end in time.
int RunProgram(const char* path, const char* const* argv, char* output, size_t size, size_t* length, int timeoutMs);

}  // namespace platform
