// A stop from outside (SIGTERM, Ctrl-C) or a lost display ends the program even where its main loop no longer
// runs: the orderly shutdown gets a grace period, then the process ends.
#pragma once

namespace platform {

constexpr unsigned QUIT_GRACE_SECONDS = 10;

// Wraps the quit-signal handlers in place (the window layer's, which turn a signal into a quit request): the first
// signal also starts the grace period. Once per process; signals left at their default already end it.
void GuardQuitSignals(unsigned graceSeconds = QUIT_GRACE_SECONDS);
// Once the X client library is loaded: a broken display connection starts the grace period before the library
// ends the program, whose exit may wait on threads that wait on the display.
void GuardDisplayLoss(unsigned graceSeconds = QUIT_GRACE_SECONDS);

}  // namespace platform
