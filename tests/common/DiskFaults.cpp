/*
 * Runs file-saving code under failure in a forked child and tells the calling test the outcome as
 * text, where an empty string means success. For a full disk the child mounts a small tmpfs and
 * sends the body's text back through a pipe. For sudden death the child saves in an endless loop,
 * counting in shared memory, until the parent kills it and checks what is left. Mounts and the
 * current folder change only in the child, so the test process keeps its own.
 */
#include "tests/common/DiskFaults.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace test {
namespace {

bool WriteText(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel takes an id map in a single write, so a short write counts as failure and is not
  // continued.
  const bool good = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  ::close(fd);
  return good;
}

// A mount namespace of this process's own: as root directly, else inside a user namespace that maps us to ourselves.
bool OwnMountNamespace() {
  if (::unshare(CLONE_NEWNS) == 0) return true;
  // The ids must be read before unshare: in a new user namespace without a map they would read as
  // the overflow id.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // Without privileges the kernel accepts a gid_map only after setgroups has been denied.
  WriteText("/proc/self/setgroups", "deny");
  // For user 1000 the line is "1000 1000 1": id 1000 inside is id 1000 outside, for a range of
  // one.
  return WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
         WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

}  // namespace

std::string OnSmallDisk(const std::string& folder, size_t bytes, const std::function<std::string()>& body) {
  std::filesystem::create_directories(folder);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return SMALL_DISK_UNAVAILABLE;
  // Text still in stdio buffers would be copied into the child and could come out twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string result = SMALL_DISK_UNAVAILABLE;
    const std::string options = "size=" + std::to_string(bytes);
    // Mounts are made private first so that the tmpfs does not spread to the parent's namespace.
    // The chdir comes last, since a folder entered before the mount would still be the one beneath
    // it.
    if (OwnMountNamespace() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0 && ::chdir(folder.c_str()) == 0) {
      result = body();
    }
    // An empty result sends no bytes, and the parent just sees the end of the pipe. _exit skips
    // the exit handlers and static destructors inherited from the parent.
    if (::write(pipeFds[1], result.data(), result.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  if (child < 0) {
    ::close(pipeFds[0]);
    return SMALL_DISK_UNAVAILABLE;
  }
  std::string result;
  char buffer[512];
  // Reading ends only once every write end is closed, hence the parent's own close above. It comes
  // before waitpid because a child with more text than the pipe holds would block forever.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    result.append(buffer, size_t(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A body that crashed may have sent nothing, which would otherwise read as success.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally: " + std::to_string(status);
  return result;
}

void FillDisk() {
  const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Large blocks first, then single bytes for what is left of the last block.
  static char block[4096];
  for (size_t size : {sizeof block, size_t(1)})
    while (::write(fd, block, size) == ssize_t(size)) {
    }
  ::close(fd);
}

std::string KillWhileSaving(const std::function<void(int)>& save, const std::function<std::string()>& check,
                            int kills) {
  // A shared mapping stays one page across fork; an ordinary variable would be copied and the
  // parent would never see the child's count.
  auto* started = static_cast<std::atomic<int>*>(
      ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (started == MAP_FAILED) return "no shared memory";
  std::string failure;
  for (int k = 0; k < kills && failure.empty(); ++k) {
    started->store(0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      for (int round = 0;; ++round) {
        // Stored before the save, so a count of 4 means three saves are done and the fourth has
        // begun or is about to.
        started->store(round + 1);
        save(round);
      }
    }
    if (child < 0) {
      failure = "no child process";
      break;
    }
    // The kill comes after a different number of saves each time, so it lands at different points of a save.
    const int target = 4 + k * 3;
    // Targets run 4, 7, 10 and so on. The limit ends the wait if the child dies or hangs before
    // reaching its target.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (started->load() < target && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has been reaped by now, so nothing is writing while check reads the file.
    if (started->load() < target) failure = "the saves did not start";
    if (failure.empty()) failure = check();
    if (!failure.empty()) failure = "kill " + std::to_string(k) + " after save " + std::to_string(started->load()) +
                                    ": " + failure;
  }
  ::munmap(started, sizeof(std::atomic<int>));
  return failure;
}

}  // namespace test
