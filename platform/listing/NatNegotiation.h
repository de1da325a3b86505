// NAT negotiation on the game sockets. Our listing service has no negotiation server, so every negotiation
// completes with result 3 (unknown error) at the next periodic step; the callbacks and results are the kit's.
#pragma once
#include "platform/Types.h"
#include "platform/net/Winsock.h"

namespace listing {

enum eNatResult { NAT_SUCCESS = 0, NAT_DEADBEAT_PARTNER = 1, NAT_INIT_TIMEOUT = 2, NAT_UNKNOWN_ERROR = 3 };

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
  int Pending() const;

 private:
  struct sNegotiation {
    winsock::SOCKET socket;
    int cookie;
    tNatCompleted completed;
    void* user;
    sNegotiation* next;
  };
  sNegotiation* first = nullptr;
};

}  // namespace listing
