#include "platform/crash/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

constexpr int ChildDefaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGCHLD};

long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

namespace platform {

bool FindProgram(const char* name, char* path, size_t size) {
  if (!name || !name[0] || std::strchr(name, '/') || !path || size == 0) return false;
  const char* dirs = std::getenv("PATH");
  if (!dirs) return false;
  while (*dirs) {
    const char* end = std::strchr(dirs, ':');
    const size_t length = end ? static_cast<size_t>(end - dirs) : std::strlen(dirs);
    // An empty entry would mean the current folder: never run helpers from there.
    if (length > 0) {
      const int n = std::snprintf(path, size, "%.*s/%s", static_cast<int>(length), dirs, name);
      struct stat st {};
      if (n > 0 && static_cast<size_t>(n) < size && stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
          access(path, X_OK) == 0)
        return true;
    }
    if (!end) break;
    dirs = end + 1;
  }
  path[0] = 0;
  return false;
}

int RunProgram(const char* path, const char* const* argv, char* output, size_t size, size_t* length, int timeoutMs) {
  if (length) *length = 0;
  if (output && size > 0) output[0] = 0;
  if (!path || !argv || !argv[0]) return -1;
  const bool capture = output && size > 0;
  int pipeFds[2] = {-1, -1};
  if (capture && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (capture) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : ChildDefaultSignals) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Its own process group, so a timeout also ends whatever it started.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path, &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (capture) close(pipeFds[1]);
  if (spawned != 0) {
    if (capture) close(pipeFds[0]);
    return -1;
  }

  bool timedOut = false;
  if (capture) {
    const long deadline = timeoutMs < 0 ? 0 : NowMs() + timeoutMs;
    size_t used = 0;
    char discard[512];
    for (;;) {
      int wait = -1;
      if (timeoutMs >= 0) {
        const long left = deadline - NowMs();
        if (left <= 0) {
          timedOut = true;
          break;
        }
        wait = static_cast<int>(left);
      }
      pollfd p{pipeFds[0], POLLIN, 0};
      const int ready = poll(&p, 1, wait);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;
      // Past the buffer the output is drained and dropped, so the program never blocks on a full pipe.
      char* into = used + 1 < size ? output + used : discard;
      const size_t room = used + 1 < size ? size - 1 - used : sizeof discard;
      const ssize_t n = read(pipeFds[0], into, room);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (into != discard) used += static_cast<size_t>(n);
    }
    close(pipeFds[0]);
    output[used] = 0;
    if (length) *length = used;
  }
  if (timedOut) kill(-pid, SIGKILL);
  const int status = WaitFor(pid);
  return timedOut ? -1 : status;
}

}  // namespace platform
