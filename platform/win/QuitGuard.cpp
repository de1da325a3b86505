#include "platform/win/QuitGuard.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace platform {
namespace {

constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM};
struct sigaction Previous[2];
volatile sig_atomic_t Grace = QUIT_GRACE_SECONDS;
volatile sig_atomic_t Armed = 0;
bool SignalsGuarded = false;
bool DisplayGuarded = false;
int (*PreviousDisplayHandler)(void*) = nullptr;

// Async-signal-safe: SIGALRM's default action ends the process when the grace period is over. Later signals do
// not push the end further away.
void StartGrace() {
  if (Armed) return;
  Armed = 1;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGALRM, &dfl, nullptr);
  alarm(unsigned(Grace));
}

void OnQuitSignal(int signal, siginfo_t* info, void* context) {
  StartGrace();
  for (size_t i = 0; i < 2; ++i) {
    if (QUIT_SIGNALS[i] != signal) continue;
    const struct sigaction& prev = Previous[i];
    if (prev.sa_flags & SA_SIGINFO) {
      if (prev.sa_sigaction) prev.sa_sigaction(signal, info, context);
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
      prev.sa_handler(signal);
    }
  }
}

// Xlib ends the program with exit() once this (and the handler it replaced) returns.
int OnDisplayLost(void* display) {
  std::fprintf(stderr, "The display connection is lost: the program ends.\n");
  StartGrace();
  return PreviousDisplayHandler ? PreviousDisplayHandler(display) : 0;
}

}  // namespace

void GuardQuitSignals(unsigned graceSeconds) {
  if (SignalsGuarded) return;
  SignalsGuarded = true;
  Grace = sig_atomic_t(graceSeconds > 0 ? graceSeconds : 1);
  for (size_t i = 0; i < 2; ++i) {
    struct sigaction current {};
    sigaction(QUIT_SIGNALS[i], nullptr, &current);
    // The default action already ends the process; an ignored signal stays ignored.
    const bool plain = !(current.sa_flags & SA_SIGINFO);
    if (plain && (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)) continue;
    Previous[i] = current;
    struct sigaction guard = current;
    guard.sa_flags = (current.sa_flags | SA_SIGINFO) & ~SA_RESETHAND;
    guard.sa_sigaction = OnQuitSignal;
    sigaction(QUIT_SIGNALS[i], &guard, nullptr);
  }
}

void GuardDisplayLoss(unsigned graceSeconds) {
  if (DisplayGuarded) return;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  DisplayGuarded = true;
  Grace = sig_atomic_t(graceSeconds > 0 ? graceSeconds : 1);
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler")))
    PreviousDisplayHandler = set(OnDisplayLost);
  dlclose(x11);  // it stays loaded: the window layer holds it
}

}  // namespace platform
