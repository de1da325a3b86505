// The integrity value of "Game.Cod": the sum of its entries' CRC-32 fields. The build computes it when it
// assembles the pack and compiles it into the program itself (not into the kernel library), so it always
// matches the pack that ships.
#pragma once
#include "kernel/Types.h"

extern const u32 GameCodIntegrity;
