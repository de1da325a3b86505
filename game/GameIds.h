// Game ids: the numbers the physics world carries for the objects the game knows (a body's gameId, the sight
// queries' answers). A soldier's is its player slot + 1; the other kinds carry a tag over their own number.
#pragma once
#include "kernel/Types.h"

constexpr u32 GAME_ID_HK = 0x10000000;              // + the HK machine's object number
constexpr u32 GAME_ID_VEHICLE = 0x20000000;         // + the vehicle's object number
constexpr u32 GAME_ID_MISSION_OBJECT = 0x30000000;  // + the mission object's id
constexpr u32 GAME_ID_TAG_MASK = 0xF0000000;

inline u32 SoldierGameId(int slot) { return u32(slot + 1); }
