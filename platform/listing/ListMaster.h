// The master-list service: keeps the servers of one game that sent heartbeats and answered a challenge sent to the
// address the heartbeat came from, answers list requests with the public addresses it saw (and the asker's own),
// and forwards a client's NAT cookie to a listed server. Bounded in servers and pending challenges; entries
// expire without heartbeats.
#pragma once
#include "platform/Types.h"
#include "platform/net/Winsock.h"

namespace listing {

class cListMaster {
 public:
  ~cListMaster() { Close(); }
  // Binds address:port (network byte order address, host order port); false when the socket cannot be had.
  bool Open(u32 address, int port, const char* gameName);
  void Close();
  // Handles what arrived and expires old entries.
  void Think();
  // One datagram (for tests and the fuzz target).
  void Handle(const u8* data, int length, u32 fromAddress, u16 fromPort);
  int Listed() const { return listedCount; }
  int Pending() const { return pendingCount; }

  static constexpr int MAX_LISTED = 1024;
  static constexpr int MAX_PENDING = 256;
  static constexpr int MAX_LIST_ENTRIES = 200;
  u32 expiryMs = 90000;

 private:
  struct sEntry {
    u32 address;
    u16 port;
    u32 time;
    u32 challenge;
  };
  sEntry* FindListed(u32 address, u16 port);

  winsock::SOCKET socket = winsock::INVALID_SOCKET;
  char gameName[32] = {0};
  sEntry listed[MAX_LISTED] = {};
  int listedCount = 0;
  sEntry pending[MAX_PENDING] = {};
  int pendingCount = 0;
  u32 seed = 0x12345678;
};

}  // namespace listing
