// The session protocol shared by the server and the client: version, out-of-band words, the commands inside
// channel elements, reject codes and the bounds of every text that crosses the wire.
#pragma once
#include "kernel/Types.h"

// 851: every channel packet carries the session token agreed in the handshake ("connected <token>"), so builds
// of 850 and earlier are refused at connect rather than misread.
// 852: the end of a match carries the seconds until the server's map change.
constexpr int NET_PROTOCOL_VERSION = 852;
constexpr int NET_MAX_PLAYERS = 32;
// Handshakes that have not carried a channel packet yet, held at once for one source address.
constexpr int NET_PENDING_PER_ADDRESS = 2;
// A handshake that carries no channel packet for this long gives its place back: silent logins cannot hold places.
constexpr unsigned NET_PENDING_TIMEOUT_MS = 5000;
// Such handshakes held at once from all sources; beyond it the oldest is given up, so however many addresses a
// flood of silent logins comes from, most places stay free for players.
constexpr int NET_PENDING_IN_ALL = 8;
// The places one address may hold at once (players and unfinished handshakes), unless the admin sets another.
constexpr int NET_PLACES_PER_ADDRESS = 4;
// A kicked client's address may not log in again for this long, unless the admin sets another time; the bars
// are kept for this many addresses at once (a new one replaces the one that ends first).
constexpr int NET_KICK_BAR_S = 60;
constexpr int NET_KICK_BARS = 32;

// Text fields with their closing zero. User infos are held in 500 characters but limited to 490 where they enter,
// so a configuration command (4 + 16 + 491 * 8 bits) still fits one reliable of 4000 bits.
constexpr int NET_OOB_TEXT_SIZE = 1024;
constexpr int NET_NAME_SIZE = 250;
constexpr int NET_HOST_NAME_SIZE = 16;
constexpr int NET_USER_INFO_SIZE = 500;
constexpr int NET_USER_INFO_CHARS = 490;
constexpr int NET_TEXT_SIZE = 500;
constexpr int NET_FOUND_SERVERS = 49;

// The receive buffer of a session layer (1550 bytes) and the token buffer of its out-of-band parser.
constexpr int NET_RECEIVE_BITS = 12400;
constexpr int NET_PARSER_TOKEN_SIZE = 2048;

// A game message travels as one element of at most this many bits behind its command.
constexpr int NET_MESSAGE_MAX_BITS = 4000;

// A peer that acknowledges nothing cannot make its channel queue reliables without end.
constexpr u32 NET_MAX_QUEUED_RELIABLES = 1024;
// Requests that make the server queue answers are taken once a second per client.
constexpr u32 NET_REQUEST_INTERVAL_MS = 1000;
// The largest send interval a peer may request (level 0 asks for 200 ms).
constexpr u32 NET_MAX_PEER_INTERVAL_MS = 1000;

constexpr const char* NET_OOB_TRY = "try";
constexpr const char* NET_OOB_TRY_THIS = "try_this";
constexpr const char* NET_OOB_CONNECT = "connect";
constexpr const char* NET_OOB_CONNECTED = "connected";
constexpr const char* NET_OOB_REJECT = "reject";
constexpr const char* NET_OOB_INFO = "info";

enum eNetReject { NET_REJECT_VERSION = 1, NET_REJECT_RANDOMID = 2, NET_REJECT_FULL = 3, NET_REJECT_DROP = 4 };

// Commands from a client to the server (NETCMD_DATA, NETCMD_NOP, NETCMD_REMOTE_BANDWIDTH and NETCMD_END are
// shared, see Network.h).
enum eNetClientCommand {
  NETCMD_C2S_TEXT = 3,
  NETCMD_C2S_GET_SERVERINFO = 4,
  NETCMD_C2S_DISCONNECT = 5,
  NETCMD_C2S_GET_CONFIG = 6,
  NETCMD_C2S_SET_CONFIG = 7,
};

// Commands from the server to a client.
enum eNetServerCommand {
  NETCMD_S2C_SERVERINFO = 3,
  NETCMD_S2C_DISCONNECT = 4,
  NETCMD_S2C_CONFIGS = 5,
  NETCMD_S2C_PRINT = 6,
  NETCMD_S2C_RCOMMAND = 7,
};

// Client states.
enum eNetClientState {
  NET_CLIENT_IDLE = 0,
  NET_CLIENT_DISCONNECTING = 1,
  NET_CLIENT_TRYING = 2,
  NET_CLIENT_CONNECTED = 3,
  NET_CLIENT_LOGGED_IN = 4,
};

// Server slot states.
enum eNetSlotState { NET_SLOT_FREE = 0, NET_SLOT_ZOMBIE = 1, NET_SLOT_CONNECTED = 3 };

// The first bytes of a NAT negotiation datagram and of a server-list query.
constexpr u8 NET_NATNEG_MAGIC[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
constexpr u8 NET_QUERY_PREFIX[2] = {0xFE, 0xFD};
