// The system's cryptographic random source, for values an outside sender must not be able to guess (handshake
// keys and session tokens); never the game's seeded generator.
#pragma once
#include "platform/Types.h"

namespace platform {
// Fills `bytes` bytes from getrandom; false (the buffer zeroed) when the source cannot be read.
bool SystemRandom(void* data, size_t bytes);
}  // namespace platform
