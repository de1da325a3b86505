#include "platform/crash/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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

  // _Fork and the calls in the child are async-signal-safe and allocate nothing: this runs inside the crash
  // handler, possibly while the heap's lock is held (fork would run the allocator's fork handlers and hang there).
  // A pipe closed by a successful exec tells whether the program started.
  int startFds[2] = {-1, -1};
  if (pipe2(startFds, O_CLOEXEC) != 0) {
    if (capture) {
      close(pipeFds[0]);
      close(pipeFds[1]);
    }
    return -1;
  }
  const pid_t pid = _Fork();
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s : ChildDefaultSignals) sigaction(s, &dfl, nullptr);
    setpgid(0, 0);  // its own process group, so a timeout also ends whatever it started
    const int input = open("/dev/null", O_RDONLY);
    if (input >= 0 && input != 0) {
      dup2(input, 0);
      close(input);
    }
    if (capture) dup2(pipeFds[1], 1);
    execve(path, const_cast<char* const*>(argv), environ);
    const int error = errno;
    (void)!write(startFds[1], &error, sizeof error);
    _exit(127);
  }
  close(startFds[1]);
  if (capture) close(pipeFds[1]);
  int startError = 0;
  ssize_t got;
  while ((got = read(startFds[0], &startError, sizeof startError)) < 0 && errno == EINTR) {
  }
  close(startFds[0]);
  if (pid < 0 || got > 0) {
    if (pid > 0) WaitFor(pid);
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
