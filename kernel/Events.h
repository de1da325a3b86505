// The one table of event ids for the whole program. An id's high 16 bits are its group, the low 16 bits its
// number within the group; id 0 is never posted and id 1 is the engine's sleep marker. Every subsystem adds its
// ids here, in its group's block, so no two ids clash.
#pragma once
#include "kernel/Types.h"

// Groups.
constexpr u32 EV_GROUP_SYS = 0x0001;
constexpr u32 EV_GROUP_NET = 0x0002;
constexpr u32 EV_GROUP_SNDMGR = 0x0008;
constexpr u32 EV_GROUP_OBJ = 0x0010;
constexpr u32 EV_GROUP_COLL = 0x0020;
constexpr u32 EV_GROUP_WHEEL = 0x0040;
constexpr u32 EV_GROUP_SESSION = 0x0100;
constexpr u32 EV_GROUP_INPUT = 0x0400;
constexpr u32 EV_GROUP_MENU = 0x0800;
constexpr u32 EV_GROUP_GAME = 0x1000;
constexpr u32 EV_GROUP_SFX = 0x4000;

constexpr u32 EventGroup(u32 id) { return id >> 16; }

constexpr u32 EV_NONE = 0x00000000;
constexpr u32 EV_SLEEP = 0x00000001;

// System group: AddSystemEvent reaches every active task; AddEvent only the subscribers.
constexpr u32 EV_SYS_INIT = 0x00010001;
constexpr u32 EV_SYS_DONE = 0x00010002;
constexpr u32 EV_SYS_SHUTDOWN = 0x00010003;
constexpr u32 EV_SYS_FRAME = 0x00010005;
constexpr u32 EV_SYS_DEACTIVATED = 0x00010006;
constexpr u32 EV_SYS_ACTIVATED = 0x00010007;

// Timer events of the engine's tasks.
constexpr u32 EV_OBJ_PHYSICS_TICK = 0x00100001;
constexpr u32 EV_INPUT_POLL = 0x04000003;
constexpr u32 EV_GAME_TICK = 0x10000001;
constexpr u32 EV_SFX_UPDATE = 0x40000002;
constexpr u32 EV_MENU_TIMER = 0x08000006;

// Objects: physics game events (data: a cCollision record).
constexpr u32 EV_OBJ_HIT = 0x0010000F;

// Collisions (data: a cCollision record).
constexpr u32 EV_COLL_COLLISION = 0x00200000;

// Shutdown.
constexpr u32 EV_MENU_LEAVE = 0x08000005;
