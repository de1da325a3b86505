// The program's shared pseudo-random generator: state := state * 214013 + 2531011, a draw is bits 16 to 30 of the
// new state (0..32767), starting state 0. Physics, network and scene code draw from it, so draw order matters.
// Where the C run-time's rand is meant, CrtRand gives the same recurrence on its own state (never glibc rand).
#pragma once
#include "kernel/Types.h"

extern u32 RandomSeed;

constexpr int RANDOM_MAX = 32767;

inline int RandomStep(u32& state) {
  state = state * 214013u + 2531011u;
  return int((state >> 16) & 0x7FFF);
}

// One draw from the shared state.
inline int RandomDraw() { return RandomStep(RandomSeed); }

// One draw from the shared state as a fraction 0..1.
inline float RandomFraction() { return float(RandomDraw()) * (1.0f / float(RANDOM_MAX)); }

// The C run-time generator's stand-in: seeded 1 at start, reseeded by CrtSrand.
int CrtRand();
void CrtSrand(u32 seed);
