// NAT negotiation on the game sockets, with the master service as the introducer. A client that cannot reach a
// listed server directly sends its cookie to the server through the master (the browser does that); then both
// sides, each from its game socket, register the cookie with the master until the master has seen both. It hands
// each side the other's public address and port as it saw them, and a shared cookie of its own; the sides send
// cookie-carrying datagrams to each other until one arrives, which opens the path through both routers, and the
// handshake then runs over it. No game traffic passes through the master. A negotiation that the master never
// acknowledges ends with result 2, one whose partner never shows with result 1, and one without a master with 3.
#pragma once
#include "platform/Types.h"
#include "platform/net/Winsock.h"

namespace listing {

enum eNatResult { NAT_SUCCESS = 0, NAT_DEADBEAT_PARTNER = 1, NAT_INIT_TIMEOUT = 2, NAT_UNKNOWN_ERROR = 3 };

// The negotiation datagrams: this prefix, a type byte, then fields in network byte order.
constexpr u8 NAT_MAGIC[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
enum eNatPacket : u8 {
  NAT_INIT = 1,     // side -> master: cookie, party, padding up to NAT_INIT_BYTES
  NAT_ACK = 2,      // master -> side: cookie, party
  NAT_CONNECT = 3,  // master -> side: cookie, shared cookie, the other side's address and port
  NAT_PING = 4,     // side -> side: shared cookie, party
};
// Registrations are padded so that nothing the master sends back is longer.
constexpr int NAT_INIT_BYTES = 24;

struct sNatAddress {
  u32 address;  // network byte order
  u16 port;     // network byte order
};

typedef void (*tNatProgress)(int state, void* user);
typedef void (*tNatCompleted)(int result, winsock::SOCKET socket, const sNatAddress* remote, void* user);

class cNatNegotiation {
 public:
  ~cNatNegotiation() { Cleanup(); }
  // party: 1 for the server, 0 for the client.
  void Begin(winsock::SOCKET socket, int cookie, int party, tNatProgress progress, tNatCompleted completed,
             void* user);
  // Datagrams that begin with the negotiation magic.
  void ProcessData(const u8* data, int length, u32 fromAddress, u16 fromPort);
  void Think();
  void Cleanup();
  // Negotiations not yet completed.
  int Pending() const;

  static constexpr int MAX_NEGOTIATIONS = 64;
  static constexpr u32 RESEND_MS = 250;
  // Waiting for the master, then for the partner's first datagram.
  static constexpr u32 INIT_TIMEOUT_MS = 4000;
  static constexpr u32 PUNCH_TIMEOUT_MS = 4000;
  // A server keeps answering a partner's datagrams this long after it got the first, in case its answer was lost.
  static constexpr u32 LINGER_MS = 4000;
  static constexpr int MAX_ANSWERS = 32;

 private:
  enum eState { STATE_INIT, STATE_PUNCH, STATE_DONE };
  struct sNegotiation {
    winsock::SOCKET socket;
    u32 cookie;
    int party;
    tNatProgress progress;
    tNatCompleted completed;
    void* user;
    eState state;
    bool acknowledged;
    u32 shared;
    sNatAddress peer;
    u32 started;  // of the current state
    u32 lastSent;
    int answers;
    sNegotiation* next;
  };
  void SendInit(sNegotiation* n, u32 now);
  void SendPing(sNegotiation* n, u32 now);
  sNegotiation* first = nullptr;
};

}  // namespace listing
