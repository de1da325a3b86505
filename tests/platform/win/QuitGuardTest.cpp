// A stop from outside ends the program even when its main loop is stuck: the quit request still reaches the event
// queue, and the grace period ends the process.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/win/QuitGuard.h"

namespace {

// Exit codes of the child that tell what went wrong before the stop.
constexpr int NO_EVENTS = 3, NO_QUIT_REQUEST = 4;

// Runs in a child: the window layer's quit handling (SDL's), the guard, one SIGTERM answered as before, then a
// main loop that never reads its queue again.
[[noreturn]] void StuckProgram(int signal) {
  // A program started in the background of a shell finds SIGINT ignored, and an ignored signal stays ignored: the
  // child starts as a program started from a terminal does.
  ::signal(signal, SIG_DFL);
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) _exit(NO_EVENTS);
  platform::GuardQuitSignals(1);
  raise(signal);
  SDL_PumpEvents();
  SDL_Event e;
  if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) != 1) _exit(NO_QUIT_REQUEST);
  for (;;) pause();
}

TEST(QuitGuard, AStoppedProgramWhoseLoopIsStuckEndsAfterTheGracePeriod) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) StuckProgram(signal);
    int status = 0;
    pid_t done = 0;
    // Grace is one second; a generous bound for a loaded machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the stuck program did not end";
    }
    ASSERT_FALSE(WIFEXITED(status)) << "exit code " << WEXITSTATUS(status);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGALRM);
  }
}

}  // namespace
