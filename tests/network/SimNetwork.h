// Several programs in one process: a session object each on its own address, joined by a simulated network
// with delay, loss, duplication and reordering (datagrams to other addresses), on the manual clock.
#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "network/Comm.h"
#include "network/NetHooks.h"

namespace test {

// Datagrams between transports of this process. Each one is lost, or arrives once or twice, at the rates set; every
// copy after the delay plus its own jitter, so later datagrams overtake earlier ones. All draws come from the seed,
// so a run repeats. A test may decide each datagram's copies itself instead.
class cSimLink : public cNetLink {
 public:
  struct sDatagram {
    u32 due;
    int to;
    u32 fromAddress;
    u16 fromPort;
    std::vector<u8> bytes;
  };
  u32 delay = 0;
  u32 jitter = 0;  // extra delay drawn up to this many ms per copy, so datagrams overtake each other
  u32 lossPercent = 0;
  u32 duplicatePercent = 0;
  u32 seed = 1;
  std::function<int(const sDatagram&)> copies;  // when set, it decides the copies in place of the rates

  int Open(cNetwork* owner, int port) override;
  void Close(int socket) override;
  void Send(int socket, u32 toAddress, u16 toPort, const u8* data, int bytes) override;
  bool Receive(int socket, u8* data, int capacity, int* bytes, u32* fromAddress, u16* fromPort) override;
  // Puts a hand-made datagram on the link, from any address.
  void Inject(const char* fromAddress, u16 fromPort, const char* toAddress, u16 toPort, const std::vector<u8>& bytes);
  int Sent() const { return sent; }
  // Datagrams the rates lost and sent twice.
  int Lost() const { return lost; }
  int Doubled() const { return doubled; }
  // Bytes of the datagrams the transports of one address sent, and of the copies delivered to them.
  u64 BytesSentBy(const char* address) const;
  u64 BytesDeliveredTo(const char* address) const;

 private:
  struct sEndpoint {
    cNetwork* owner;
    u32 address;
    u16 port;
    bool open;
    u64 sentBytes;
    u64 deliveredBytes;
  };
  int Find(u32 address, u16 port) const;
  u32 Draw(u32 range);
  int Copies(const sDatagram& d);
  std::vector<sEndpoint> endpoints;
  std::deque<sDatagram> queue;
  int sent = 0;
  int lost = 0;
  int doubled = 0;
};

// A description of a game to host: "Ravonix host" on "Demo", game type 1.
sServerInfo ServerInfo(int maxPlayers, int dedicated = 0);

// Initialises a bare transport on the given own address.
void InitWithAddress(cNetwork& net, const char* address);

// One program: its session object on its own address.
struct sMachine {
  explicit sMachine(const char* address);
  ~sMachine();
  cComm comm;
  cNetClient& client() { return comm.client; }
  cNetServer& server() { return comm.server; }
  void Pump();
};

}  // namespace test
