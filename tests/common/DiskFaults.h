// Faults a saved file must survive: the disk filling up during the write and the program killed at any moment.
#pragma once
#include <functional>
#include <string>

namespace test {

// Runs `body` in a child process in which `folder` (made if missing) is a fresh file system of only `bytes` bytes
// (a tmpfs in a mount namespace of the child's own), made current. The body returns "" when all held, else what
// failed. Returns that text, or "unavailable" (the test skips) when no such file system can be made here.
std::string OnSmallDisk(const std::string& folder, size_t bytes, const std::function<std::string()>& body);
constexpr const char* SMALL_DISK_UNAVAILABLE = "unavailable";

// Fills the current file system to the last block with a file named "filler".
void FillDisk();

// Runs `save(round)` over and over in a child process and kills it with SIGKILL `kills` times, each time after a
// different number of saves has started; after each kill `check()` (in this process) must find the file whole.
// Returns the first failure of `check` ("" when all held).
std::string KillWhileSaving(const std::function<void(int round)>& save, const std::function<std::string()>& check,
                            int kills);

}  // namespace test
