// The layouts of the game messages of both directions, by id. Room is given only where the threshold of the room
// check is not the message's own size plus MSG_END.
#include "game/GameMessages.h"

namespace {
// The u8 casts are needed because braces refuse to narrow a non-constant int. They also cut
// silently: a width or repeat above 255 would wrap.
constexpr sFieldLayout U(int bits) { return {FIELD_U, u8(bits), 1}; }
constexpr sFieldLayout S(int bits) { return {FIELD_S, u8(bits), 1}; }
// The repeat lets one field slot stand for a run of floats: VEC is F32(3), 96 bits in one slot,
// and F32(16) in MSG_SV_CREATE_MISSION_OBJECT is 512 bits.
constexpr sFieldLayout F32(int repeat = 1) { return {FIELD_F32, 32, u8(repeat)}; }
constexpr sFieldLayout STR = {FIELD_STR, 8, 1};
constexpr sFieldLayout PAIRS = {FIELD_PAIRS, 20, MESSAGE_WEAPON_ENTRIES};
constexpr sFieldLayout COUNTED = {FIELD_COUNTED, 20, MESSAGE_WEAPON_ENTRIES};
constexpr sFieldLayout VEC = F32(3);

// The row position is the message id, so rows must keep the order of the ids, and a row added in
// the middle shifts every later one. Surplus rows do not compile, but missing rows at the end do:
// they are zero-filled, and MessageLayout then returns null for them.
constexpr sMessageLayout ClientLayouts[MSG_CL_COUNT] = {
    {"MSG_END", 0, {}},
    {"MSG_CL_RESPAWN_REQUEST", 0, {U(6), U(2), U(16), U(16), PAIRS, STR}},
    {"MSG_CL_GET_GAMESTATE", 0, {U(6)}},
    {"MSG_CL_ENTER_VEHICLE", 0, {U(16), U(16)}},
    {"MSG_CL_EXIT_VEHICLE", 0, {U(16), U(16)}},
    {"MSG_CL_CHANGE_SEAT", 0, {U(16), U(3)}},
    {"MSG_CL_SUICIDE", 0, {U(16)}},
    {"MSG_CL_WEAPON_SELECT", 0, {U(16), U(4)}},
    {"MSG_CL_RELOAD", 0, {U(16)}},
    {"MSG_CL_CALL_HK", 0, {U(16), VEC}},
    {"MSG_CL_SCENE_READY", 0, {U(6)}},
    {"MSG_CL_TEAM_COMMAND", 0, {U(16), U(16), U(16)}},
    {"MSG_CL_CHAT_ALL", 0, {U(6), STR}},
    {"MSG_CL_CHAT_TEAM", 0, {U(6), U(2), STR}},
};

// Builds a vehicle row at compile time, so both create messages share one field list and a change
// to it reaches both. With the base all 14 fields stay; without it the first STR, field 1, is
// taken out and 13 remain.
constexpr sMessageLayout Vehicle(const char* name, bool withBase) {
  sMessageLayout l{name, 0, {U(16), STR, STR, VEC, VEC, U(3), U(2), U(8), F32(), F32(), STR, U(32), U(32), U(1)}};
  if (!withBase) {
    // Closes the gap by moving each later field one slot down: the second STR goes from 2 to 1,
    // the first VEC from 3 to 2. The bound i + 1 keeps the read inside the array.
    for (int i = 1; i + 1 < MESSAGE_MAX_FIELDS; ++i) l.fields[i] = l.fields[i + 1];
    // The loop only reads the last slot, so it is blanked here; in a full list its field would
    // otherwise stand twice.
    l.fields[MESSAGE_MAX_FIELDS - 1] = {};
  }
  return l;
}

// Here too the position is the id. The two null-named rows hold ids 25 and 26, so that
// MSG_SV_GAME_MODE stays at 27; the RESERVED rows have names and are still found. Take care with
// the room figure when fields change: MSG_SV_KILL has 32 bits of fields and room 44, but
// MSG_SV_TEAM_SCORE has 18 and room 46, so it does not follow from the fields alone.
constexpr sMessageLayout ServerLayouts[MSG_SV_COUNT] = {
    {"MSG_END", 0, {}},
    {"MSG_SV_CREATE_SOLDIER", 0, {U(16), U(6), U(2), U(16), U(16), U(8), U(4), PAIRS, STR}},
    {"MSG_SV_KILL", 44, {U(16), U(16)}},
    {"MSG_SV_CREATE_BASE", 0, {U(16), STR, U(1), U(2), VEC, F32()}},
    {"MSG_SV_LEADER", 44, {S(32)}},
    Vehicle("MSG_SV_CREATE_VEHICLE", true),
    {"MSG_SV_RESERVED_6", 0, {U(16)}},
    {"MSG_SV_CREATE_RESPAWN_POINT", 0, {U(16), STR, U(2), VEC, VEC}},
    {"MSG_SV_SCENE_STATE_DONE", 12, {}},
    {"MSG_SV_BASE_CAPTURED", 46, {U(16), U(16), U(2)}},
    {"MSG_SV_TEAM_SCORE", 46, {U(2), S(16)}},
    {"MSG_SV_PLAYER_SCORE", 0, {U(16), S(16)}},
    {"MSG_SV_RESPAWN_CLOCK", 28, {U(16)}},
    {"MSG_SV_RESPAWN_WAVE", 28, {U(16)}},
    {"MSG_SV_VEHICLE_ENTER", 47, {U(16), U(16), U(3)}},
    {"MSG_SV_VEHICLE_EXIT", 44, {U(16), U(16)}},
    {"MSG_SV_SEAT_CHANGE", 47, {U(16), U(16), U(3)}},
    {"MSG_SV_CREATE_HK", 228, {U(16), VEC, VEC, U(8)}},
    {"MSG_SV_RESERVED_18", 0, {U(16)}},
    {"MSG_SV_CREATE_CAST", 0, {U(16), STR, STR, STR, COUNTED, F32(), F32(), U(2)}},
    {"MSG_SV_CREATE_WEAPON", 0, {U(16), STR}},
    {"MSG_SV_VEHICLE_DESTROYED", 28, {U(16)}},
    {"MSG_SV_VEHICLE_RESPAWN", 28, {U(16)}},
    {"MSG_SV_WEAPON_SELECT", 32, {U(16), U(4)}},
    {"MSG_SV_RELOAD", 28, {U(16)}},
    {nullptr, 0, {}},
    {nullptr, 0, {}},
    {"MSG_SV_GAME_MODE", 14, {U(2)}},
    {"MSG_SV_GAME_OVER", 0, {U(2), U(2), U(6)}},
    {"MSG_SV_CREATE_TDM_RESPAWN_POINT", 222, {U(16), U(2), VEC, VEC}},
    Vehicle("MSG_SV_CREATE_TDM_VEHICLE", false),
    {"MSG_SV_MISSION_INFO", 140, {U(32), U(32), U(32), U(32)}},
    {"MSG_SV_MISSION_OBJECTIVE", 430,
     {U(32), U(32), U(32), U(32), U(32), U(32), U(32), U(32), U(1), U(32), U(32), U(32), U(32), U(1), F32()}},
    {"MSG_SV_OBJECTIVE_DONE", 28, {U(16)}},
    {"MSG_SV_CREATE_WEAPON_UPLOAD", 158, {U(16), U(2), VEC, F32()}},
    {"MSG_SV_CREATE_ENERGY_UPLOAD", 158, {U(16), U(2), VEC, F32()}},
    {"MSG_SV_AMMO_REFILL", 60, {U(16), F32()}},
    {"MSG_SV_HEALTH_CHANGE", 60, {U(16), F32()}},
    {"MSG_SV_BLAST_DAMAGE", 60, {U(16), U(16), F32()}},
    {"MSG_SV_HK_DESTROYED", 28, {U(16)}},
    {"MSG_SV_HK_RESPAWN", 28, {U(16)}},
    {"MSG_SV_TEAM_COMMAND", 60, {U(16), U(16), U(16)}},
    {"MSG_SV_CREATE_MISSION_OBJECT", 0, {U(16), STR, STR, F32(16), U(1), F32()}},
    {"MSG_SV_PICKUP_DROPPED", 28, {U(16)}},
    {"MSG_SV_PICKUP_TAKEN", 28, {U(16)}},
    {"MSG_SV_PICKUP_REMOVED", 28, {U(16)}},
    {"MSG_SV_CHAT_ALL", 0, {U(6), STR}},
    {"MSG_SV_CHAT_TEAM", 0, {U(6), U(2), STR}},
    {"MSG_SV_ANNOUNCE", 19, {U(2), U(5)}},
    {"MSG_SV_MISSION_OBJECT_DESTROYED", 28, {U(16)}},
    {"MSG_SV_CHANGE_MAP", 0, {STR}},
    {"MSG_SV_FRAG_LIMIT", 44, {U(32)}},
    {"MSG_SV_TIME_LIMIT", 76, {U(32), U(32)}},
    {"MSG_SV_PING", 34, {U(6), U(16)}},
    {"MSG_SV_FORCE_REFRESH", 12, {}},
    {"MSG_SV_PLAYER_DEATHS", 0, {U(16), S(16)}},
    {"MSG_SV_CALL_HK_RESULT", 29, {U(16), U(1)}},
};
}  // namespace

// Returns a pointer into a constant table, valid for the whole run and not to be freed, or null
// for an id without a layout, so callers must test it. Negative ids are turned away by the first
// check as well.
const sMessageLayout* MessageLayout(eGameDirection direction, int id) {
  // MSG_END has no layout of its own: it ends the run.
  if (id <= MSG_END) return nullptr;
  const sMessageLayout* table = direction == GAME_TO_SERVER ? ClientLayouts : ServerLayouts;
  // The count must be picked by the same test as the table, since the two lengths are set
  // separately.
  const int count = direction == GAME_TO_SERVER ? int(MSG_CL_COUNT) : int(MSG_SV_COUNT);
  // The range test has to come first: it keeps table[id] from being read past the end.
  if (id >= count || !table[id].name) return nullptr;
  return &table[id];
}
