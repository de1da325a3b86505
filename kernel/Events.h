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
// Skips the receiving task's time and nothing else.
constexpr u32 EV_SYS_SKIP = 0x00010004;
constexpr u32 EV_SYS_FRAME = 0x00010005;
constexpr u32 EV_SYS_DEACTIVATED = 0x00010006;
constexpr u32 EV_SYS_ACTIVATED = 0x00010007;

// Network group: requests to the network task and what the session layers report. The numbers other
// subsystems name are fixed; the rest fill the gaps.
constexpr u32 EV_NET_INIT_FAILED = 0x00020001;
constexpr u32 EV_NET_DATA = 0x00020002;
constexpr u32 EV_NET_SPARE_01 = 0x00020003;
constexpr u32 EV_NET_START_SESSION = 0x00020004;
constexpr u32 EV_NET_CLOSE_SESSION = 0x00020005;
constexpr u32 EV_NET_SEARCH_LAN = 0x00020006;
constexpr u32 EV_NET_SEARCH_INTERNET = 0x00020007;
constexpr u32 EV_NET_LOGIN = 0x00020008;
constexpr u32 EV_NET_DEDICATED_LOGIN = 0x00020009;
constexpr u32 EV_NET_LOGOUT = 0x0002000A;
constexpr u32 EV_NET_SET_USER_INFO = 0x0002000B;
constexpr u32 EV_NET_STOP = 0x0002000C;
constexpr u32 EV_NET_CLIENT_LOST = 0x0002000D;
constexpr u32 EV_NET_SERVER_FOUND = 0x0002000E;
constexpr u32 EV_NET_LOGIN_ACCEPTED = 0x0002000F;
constexpr u32 EV_NET_PAUSE_REPORTING = 0x00020010;
constexpr u32 EV_NET_RESTART = 0x00020011;
constexpr u32 EV_NET_DISCONNECTED = 0x00020012;
constexpr u32 EV_NET_SEND = 0x00020013;
constexpr u32 EV_NET_SERVER_SHUTDOWN = 0x00020014;
constexpr u32 EV_NET_PLAYER_INFO = 0x00020015;
constexpr u32 EV_NET_PRINT = 0x00020016;
constexpr u32 EV_NET_SERVER_STARTED = 0x00020017;
constexpr u32 EV_NET_DEDICATED_ACCEPTED = 0x00020019;
constexpr u32 EV_NET_SERVER_SILENT = 0x0002001A;

// Sound-manager group: ids the sound-manager task subscribes to and nothing posts (kept for later requests).
constexpr u32 EV_SNDMGR_SPARE_1 = 0x00080001;
constexpr u32 EV_SNDMGR_SPARE_2 = 0x00080002;
constexpr u32 EV_SNDMGR_SPARE_3 = 0x00080003;
constexpr u32 EV_SNDMGR_SPARE_4 = 0x00080004;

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

// Session phases.
constexpr u32 EV_SESSION_RESTART = 0x01000002;

// Shutdown.
constexpr u32 EV_MENU_LEAVE = 0x08000005;

// Ids of the game's other tasks, fixed here so that every subsystem that lands uses the same numbers.
// Objects: creation and deletion requests and reports, shots.
constexpr u32 EV_OBJ_CREATED = 0x00100002;
constexpr u32 EV_OBJ_DELETED = 0x00100003;
constexpr u32 EV_OBJ_GEAR_CHANGED = 0x00100004;
constexpr u32 EV_OBJ_HALVER_CHANGED = 0x00100005;  // data: the gear in force
constexpr u32 EV_OBJ_ENGINE_STATE = 0x00100006;    // data: 0 stopped, 1 started, 2 was running already
constexpr u32 EV_OBJ_CREATE_CAR = 0x00100007;
constexpr u32 EV_OBJ_DELETE_CAR = 0x00100008;
constexpr u32 EV_OBJ_CREATE_HUMAN = 0x00100009;
constexpr u32 EV_OBJ_DELETE_HUMAN = 0x0010000A;
constexpr u32 EV_OBJ_CREATE_HK = 0x0010000B;
constexpr u32 EV_OBJ_DELETE_HK = 0x0010000C;
constexpr u32 EV_OBJ_CREATE_STATIC = 0x0010000D;
constexpr u32 EV_OBJ_PROJECTILE_LAUNCHED = 0x0010000E;
constexpr u32 EV_OBJ_SHOT = 0x00100010;
constexpr u32 EV_OBJ_PHYSICS_ENGINE = 0x00100011;  // data: the physics world, or null
// The physics world refused a create request (data: the request record as posted), so that its sender can answer.
constexpr u32 EV_OBJ_CREATE_REFUSED = 0x00100012;
// Wheels.
constexpr u32 EV_WHEEL_STATE = 0x00400000;
// Session phases.
constexpr u32 EV_SESSION_SPARE_01 = 0x01000001;
constexpr u32 EV_SESSION_CLIENT_READY = 0x01000003;  // data: the player slot whose client may be served
constexpr u32 EV_SESSION_PHYSICS_PAUSE = 0x01000004;
constexpr u32 EV_SESSION_PHYSICS_RESUME = 0x01000005;
constexpr u32 EV_SESSION_DEBUG_LINE = 0x01000006;    // data: two points, six floats
constexpr u32 EV_SESSION_DEBUG_LINE_B = 0x01000007;  // data: the colour (ARGB) as the pointer's value
constexpr u32 EV_SESSION_SCENE_LOADED = 0x01000008;
constexpr u32 EV_SESSION_WORLD_READY = 0x01000009;
constexpr u32 EV_SESSION_PHYSICS_RESTART = 0x0100000A;
constexpr u32 EV_SESSION_SPARE_0C = 0x0100000C;
constexpr u32 EV_SESSION_PHYSICS_READY = 0x0100000D;
constexpr u32 EV_SESSION_GAMEPLAY_LOADED = 0x0100000F;
// Input: key presses and releases (data: the key index).
constexpr u32 EV_INPUT_KEY_DOWN = 0x04000001;
constexpr u32 EV_INPUT_KEY_UP = 0x04000002;
// Menu requests.
constexpr u32 EV_MENU_CLICK = 0x08000001;
constexpr u32 EV_MENU_DOUBLE_CLICK = 0x08000002;
constexpr u32 EV_MENU_FOCUS = 0x08000003;
constexpr u32 EV_MENU_ENTER = 0x08000004;
// A radio-grouped label button or button was pressed (no data).
constexpr u32 EV_MENU_ELEMENT_CHANGED = 0x08000007;
// The loading page of a session is up (no data).
constexpr u32 EV_MENU_LOADING_SCREEN = 0x08000009;
// The scene state of the game rules is loaded (data 0).
constexpr u32 EV_MENU_SCENE_STATE = 0x0800000A;
constexpr u32 EV_MENU_START_GAME = 0x0800000B;
constexpr u32 EV_MENU_RETURN = 0x0800000C;
// An options page's OK changed something (no data): the key bindings, the HUD and game options, the video
// options, the sound options.
constexpr u32 EV_MENU_CONTROLS_APPLIED = 0x08000008;
constexpr u32 EV_MENU_OPTIONS_APPLIED = 0x0800000D;
constexpr u32 EV_MENU_VIDEO_APPLIED = 0x0800000E;
constexpr u32 EV_MENU_SOUND_APPLIED = 0x0800000F;
// Game rules.
constexpr u32 EV_GAME_LEVEL_NAME = 0x10000002;
constexpr u32 EV_GAME_LOAD_SCENE = 0x10000003;
constexpr u32 EV_GAME_CREATE_SOLDIER = 0x10000005;
constexpr u32 EV_GAME_SOLDIER_CREATED = 0x10000006;
constexpr u32 EV_GAME_DELETE_SOLDIER = 0x10000007;
constexpr u32 EV_GAME_SOLDIER_DELETED = 0x10000008;
constexpr u32 EV_GAME_CREATE_HK = 0x10000009;
constexpr u32 EV_GAME_HK_CREATED = 0x1000000A;
constexpr u32 EV_GAME_DELETE_HK = 0x1000000B;
constexpr u32 EV_GAME_HK_DELETED = 0x1000000C;
constexpr u32 EV_GAME_CREATE_VEHICLE = 0x1000000D;
constexpr u32 EV_GAME_VEHICLE_CREATED = 0x1000000E;
constexpr u32 EV_GAME_DELETE_VEHICLE = 0x1000000F;
constexpr u32 EV_GAME_VEHICLE_DELETED = 0x10000010;
constexpr u32 EV_GAME_CREATE_MISSION_OBJECT = 0x10000015;
constexpr u32 EV_GAME_DELETE_MISSION_OBJECT = 0x10000016;
constexpr u32 EV_GAME_MISSION_OBJECT_CREATED = 0x10000017;
constexpr u32 EV_GAME_MISSION_OBJECT_DELETED = 0x10000018;
constexpr u32 EV_GAME_CREATE_BASE = 0x10000019;  // data: the sBaseRecord
constexpr u32 EV_GAME_BASE_CREATED = 0x1000001A;
constexpr u32 EV_GAME_DELETE_BASE = 0x1000001B;
constexpr u32 EV_GAME_BASE_DELETED = 0x1000001C;
constexpr u32 EV_GAME_RELOAD_WEAPON = 0x1000001D;
constexpr u32 EV_GAME_CHANGE_WEAPON = 0x1000001E;
constexpr u32 EV_GAME_PRECACHE_CAST = 0x1000001F;
constexpr u32 EV_GAME_PRECACHE_WEAPONS = 0x10000020;
constexpr u32 EV_GAME_BUILD_PHYSICS = 0x10000021;
constexpr u32 EV_GAME_SPARE_22 = 0x10000022;
constexpr u32 EV_GAME_SPARE_23 = 0x10000023;
constexpr u32 EV_GAME_SPARE_24 = 0x10000024;
constexpr u32 EV_GAME_LOAD_GAMEPLAY = 0x10000025;
// Sound effects.
constexpr u32 EV_SFX_SCENE_STARTED = 0x40000001;
constexpr u32 EV_SFX_MASTER_VOLUME = 0x40000003;
constexpr u32 EV_SFX_MUSIC_VOLUME = 0x40000004;
constexpr u32 EV_SFX_EFFECT_VOLUME = 0x40000005;
constexpr u32 EV_SFX_SPARE_06 = 0x40000006;  // subscribed, never posted
constexpr u32 EV_SFX_SPARE_07 = 0x40000007;
constexpr u32 EV_SFX_ANIM_NOTIFY = 0x40000008;
constexpr u32 EV_SFX_ANIM_NOTIFY_EX = 0x40000009;
constexpr u32 EV_SFX_PLAYER_ACTION = 0x4000000A;
constexpr u32 EV_SFX_USE = 0x4000000B;
constexpr u32 EV_SFX_RELEASE = 0x4000000C;
constexpr u32 EV_SFX_ZOOM = 0x4000000D;
constexpr u32 EV_SFX_ZOOM_STEP = 0x4000000E;
constexpr u32 EV_SFX_NIGHTVISION = 0x4000000F;  // not 0x40000008: that is EV_SFX_ANIM_NOTIFY
constexpr u32 EV_SFX_CALL_HK = 0x40000010;
constexpr u32 EV_SFX_CALL_HK_CLICK = 0x40000011;
constexpr u32 EV_SFX_CALL_HK_OK = 0x40000012;
constexpr u32 EV_SFX_FAST_MESSAGE = 0x40000015;
constexpr u32 EV_SFX_GAME_MESSAGE = 0x40000016;
constexpr u32 EV_SFX_DAMAGE = 0x40000017;
constexpr u32 EV_SFX_TARGET_LOCK = 0x40000018;
constexpr u32 EV_SFX_TARGET_UNLOCK = 0x40000019;
constexpr u32 EV_SFX_AMMO_STATION = 0x4000001A;
constexpr u32 EV_SFX_HEALTH_STATION = 0x4000001B;
constexpr u32 EV_SFX_ADD_AMMO = 0x4000001C;
constexpr u32 EV_SFX_ADD_HEALTH = 0x4000001D;
constexpr u32 EV_SFX_EAX = 0x4000001E;
constexpr u32 EV_SFX_EMPTY_WEAPON = 0x4000001F;
constexpr u32 EV_SFX_OPERATION_MODE = 0x40000020;
constexpr u32 EV_SFX_MUSIC = 0x40000021;
