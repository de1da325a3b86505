// The numbers the server hands out in answer to "try": a keyed hash of the asker's address, port and the time
// step, under a key drawn from the system's random source when the server starts. Nothing is stored per asker, so
// no flood of "try" can push a real player's number out, and nobody who cannot read the answer can know it.
// The number a client logs in with also becomes its channel's session token.
#pragma once
#include "kernel/Types.h"

class cNetChallenge {
 public:
  // A fresh key; false when the system's random source failed (numbers are then still unlike any other server's
  // only by chance).
  bool Init();
  u32 Issue(u32 address, u16 port, u32 now) const;
  // True for the number of the current time step or the one before, so a number lives 15 to 30 s.
  bool Valid(u32 number, u32 address, u16 port, u32 now) const;

  static constexpr u32 STEP_MS = 15000;

 private:
  u32 Number(u32 address, u16 port, u32 step) const;
  u64 key[2] = {0, 0};
};
