/*
 * Holds both generator states, so CrtRand's draws leave RandomSeed's sequence untouched.
 */
#include "kernel/Random.h"

u32 RandomSeed = 0;

namespace {
u32 CrtState = 1;
}

int CrtRand() { return RandomStep(CrtState); }
void CrtSrand(u32 seed) { CrtState = seed; }
