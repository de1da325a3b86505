// The game channel: runs of game messages behind the 2-bit channel 3, each message a 6-bit id and its fields, the
// run ended by MSG_END. One schema table per direction gives every message's fields; the packers write through it
// and the run reader decodes through it into a plain record before any handler sees the message.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cNetBuffer;

constexpr u32 NET_CHANNEL_GAME = 3;
constexpr int MSG_END = 0;
constexpr int MSG_ID_BITS = 6;
constexpr int MSG_CHANNEL_BITS = 2;
// A run travels as one channel element behind the 4-bit data command, and an element holds 4000 bits.
constexpr int GAME_RUN_MAX_BITS = 3996;
// Texts are written and kept with at most this many characters.
constexpr int GAME_TEXT_MAX = 255;

enum eClientMessageId {
  MSG_CL_RESPAWN_REQUEST = 1,
  MSG_CL_GET_GAMESTATE = 2,
  MSG_CL_ENTER_VEHICLE = 3,
  MSG_CL_EXIT_VEHICLE = 4,
  MSG_CL_CHANGE_SEAT = 5,
  MSG_CL_SUICIDE = 6,
  MSG_CL_WEAPON_SELECT = 7,
  MSG_CL_RELOAD = 8,
  MSG_CL_CALL_HK = 9,
  MSG_CL_SCENE_READY = 10,
  MSG_CL_TEAM_COMMAND = 11,
  MSG_CL_CHAT_ALL = 12,
  MSG_CL_CHAT_TEAM = 13,
  MSG_CL_COUNT
};

enum eServerMessageId {
  MSG_SV_CREATE_SOLDIER = 1,
  MSG_SV_KILL = 2,
  MSG_SV_CREATE_BASE = 3,
  MSG_SV_LEADER = 4,
  MSG_SV_CREATE_VEHICLE = 5,
  MSG_SV_RESERVED_6 = 6,
  MSG_SV_CREATE_RESPAWN_POINT = 7,
  MSG_SV_SCENE_STATE_DONE = 8,
  MSG_SV_BASE_CAPTURED = 9,
  MSG_SV_TEAM_SCORE = 10,
  MSG_SV_PLAYER_SCORE = 11,
  MSG_SV_RESPAWN_CLOCK = 12,
  MSG_SV_RESPAWN_WAVE = 13,
  MSG_SV_VEHICLE_ENTER = 14,
  MSG_SV_VEHICLE_EXIT = 15,
  MSG_SV_SEAT_CHANGE = 16,
  MSG_SV_CREATE_HK = 17,
  MSG_SV_RESERVED_18 = 18,
  MSG_SV_CREATE_CAST = 19,
  MSG_SV_CREATE_WEAPON = 20,
  MSG_SV_VEHICLE_DESTROYED = 21,
  MSG_SV_VEHICLE_RESPAWN = 22,
  MSG_SV_WEAPON_SELECT = 23,
  MSG_SV_RELOAD = 24,
  MSG_SV_GAME_MODE = 27,
  MSG_SV_GAME_OVER = 28,
  MSG_SV_CREATE_TDM_RESPAWN_POINT = 29,
  MSG_SV_CREATE_TDM_VEHICLE = 30,
  MSG_SV_MISSION_INFO = 31,
  MSG_SV_MISSION_OBJECTIVE = 32,
  MSG_SV_OBJECTIVE_DONE = 33,
  MSG_SV_CREATE_WEAPON_UPLOAD = 34,
  MSG_SV_CREATE_ENERGY_UPLOAD = 35,
  MSG_SV_AMMO_REFILL = 36,
  MSG_SV_HEALTH_CHANGE = 37,
  MSG_SV_BLAST_DAMAGE = 38,
  MSG_SV_HK_DESTROYED = 39,
  MSG_SV_HK_RESPAWN = 40,
  MSG_SV_TEAM_COMMAND = 41,
  MSG_SV_CREATE_MISSION_OBJECT = 42,
  MSG_SV_PICKUP_DROPPED = 43,
  MSG_SV_PICKUP_TAKEN = 44,
  MSG_SV_PICKUP_REMOVED = 45,
  MSG_SV_CHAT_ALL = 46,
  MSG_SV_CHAT_TEAM = 47,
  MSG_SV_ANNOUNCE = 48,
  MSG_SV_MISSION_OBJECT_DESTROYED = 49,
  MSG_SV_CHANGE_MAP = 50,
  MSG_SV_FRAG_LIMIT = 51,
  MSG_SV_TIME_LIMIT = 52,
  MSG_SV_PING = 53,
  MSG_SV_FORCE_REFRESH = 54,
  MSG_SV_PLAYER_DEATHS = 55,
  MSG_SV_CALL_HK_RESULT = 56,
  MSG_SV_COUNT
};

// The two id spaces: what a client sends to the server, and what the server sends to the clients.
enum eGameDirection { GAME_TO_SERVER = 0, GAME_TO_CLIENT = 1 };

enum eFieldKind : u8 {
  FIELD_NONE,
  FIELD_U,       // unsigned, the low `bits` bits
  FIELD_S,       // a sign bit, then the magnitude in `bits` - 1 bits
  FIELD_F32,     // a float's 32 bits
  FIELD_STR,     // 8-bit characters, then a zero byte
  FIELD_PAIRS,   // `repeat` weapon entries: weapon slot u4, weapon id u16
  FIELD_COUNTED  // a u4 count (at most 9), then that many weapon entries
};

struct sFieldLayout {
  eFieldKind kind;
  u8 bits;
  u8 repeat;
};

constexpr int MESSAGE_MAX_FIELDS = 16;
constexpr int MESSAGE_WEAPON_ENTRIES = 9;

struct sMessageLayout {
  const char* name;  // null: no message has this id
  // The room check threshold that differs from the message's own size plus MSG_END, or 0.
  int room;
  sFieldLayout fields[MESSAGE_MAX_FIELDS];
};

// The layout of an id of a direction, or null for an unknown id.
const sMessageLayout* MessageLayout(eGameDirection direction, int id);

constexpr int MESSAGE_MAX_VALUES = 40;
constexpr int MESSAGE_MAX_TEXTS = 3;

// One message, decoded or to be written: the values of its fields in table order (a weapon entry is two values,
// slot then weapon id; counted entries are the count and then nine entries' room), and its texts in order.
struct sGameMessage {
  union sValue {
    u32 u;
    s32 s;
    float f;
  };
  int id = 0;
  int valueCount = 0;
  int textCount = 0;
  sValue values[MESSAGE_MAX_VALUES] = {};
  const char* texts[MESSAGE_MAX_TEXTS] = {};  // written: the caller's texts
  char textData[MESSAGE_MAX_TEXTS][GAME_TEXT_MAX + 1] = {};  // read: the kept characters

  explicit sGameMessage(int id_ = 0) : id(id_) {}
  // A copy's read texts point into its own characters.
  sGameMessage(const sGameMessage& other);
  sGameMessage& operator=(const sGameMessage& other);

  sGameMessage& U(u32 v) { return Put(sValue{.u = v}); }
  sGameMessage& S(s32 v) { return Put(sValue{.s = v}); }
  sGameMessage& F(float v) { return Put(sValue{.f = v}); }
  sGameMessage& V(const cVector& v) { return F(v.x).F(v.y).F(v.z); }
  sGameMessage& Text(const char* text) {
    if (textCount < MESSAGE_MAX_TEXTS) texts[textCount++] = text ? text : "";
    return *this;
  }
  u32 GetU(int i) const { return values[i].u; }
  s32 GetS(int i) const { return values[i].s; }
  float GetF(int i) const { return values[i].f; }
  cVector GetV(int i) const { return cVector(values[i].f, values[i + 1].f, values[i + 2].f); }
  const char* GetText(int i) const { return i < textCount ? texts[i] : ""; }

 private:
  sGameMessage& Put(sValue v) {
    if (valueCount < MESSAGE_MAX_VALUES) values[valueCount++] = v;
    return *this;
  }
};

// The bits a message takes in a run, its id included (texts cut to GAME_TEXT_MAX); -1 for an unknown id.
int MessageBits(eGameDirection direction, const sGameMessage& message);
// Appends the message (id and fields) to the buffer; texts longer than GAME_TEXT_MAX are cut, sN magnitudes held
// to the largest that fits. No room test: the callers make it.
void WriteMessageFields(cNetBuffer& buffer, eGameDirection direction, const sGameMessage& message);

// Appending to a run: a run always keeps room for its MSG_END, and a message that would not fit even an empty run
// is never written.
enum eRunRoom { RUN_FITS, RUN_FLUSH_FIRST, RUN_NEVER_FITS };
eRunRoom RunRoom(const cNetBuffer& buffer, eGameDirection direction, const sGameMessage& message);
// Opens the run with the channel when the buffer is empty, then writes the message.
void AppendToRun(cNetBuffer& buffer, eGameDirection direction, const sGameMessage& message);

// How reading one message ended.
enum eMessageRead {
  MESSAGE_READ_OK,
  MESSAGE_READ_CUT,        // the run ended inside its fields (they read as all ones)
  MESSAGE_READ_BAD_FLOAT,  // a float not finite or of absurd size
  MESSAGE_READ_BAD_COUNT,  // a weapon count above nine: the rest of the run cannot be followed
};
// Reads the fields of a known message (its id already read) into `out`.
eMessageRead ReadMessageFields(cNetBuffer& buffer, eGameDirection direction, int id, sGameMessage& out);

// A handler gets each well-formed message of its id, with the sender of the run: a player slot 0..31 or 0xFFFF (the
// dedicated server's own client) on the server, -1 (the server) on a client.
typedef void (*tGameMessageHandler)(const sGameMessage& message, int sender);
void SetGameMessageHandler(eGameDirection direction, int id, tGameMessageHandler handler);
void ClearGameMessageHandlers();

// Reads a received run from the read position (just after the channel bits) to its end: a message that was cut,
// carries a bad float or a bad count is dropped with a log line; unknown ids are passed over 6 bits at a time.
void ReadMessageRun(cNetBuffer& buffer, eGameDirection direction, int sender);

// A reader's own handlers: one per id, and whom to tell of a message the reader dropped (cut, bad float, bad
// count), either may be null.
typedef void (*tGameMessageDropped)(int id, eMessageRead why, int sender);
struct sGameMessageHandlers {
  tGameMessageHandler handlers[1 << MSG_ID_BITS];
  tGameMessageDropped dropped;
};
// The same reading through the given handlers; true when the run was ended by MSG_END.
bool ReadMessageRun(cNetBuffer& buffer, eGameDirection direction, int sender, const sGameMessageHandlers& table);
