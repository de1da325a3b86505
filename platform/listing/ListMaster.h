// The master-list service: keeps the servers of one game that sent heartbeats and answered a challenge sent to the
// address the heartbeat came from, answers list requests page by page with the public addresses it saw (and the
// asker's own), and introduces a client to a listed server for NAT negotiation. The challenge is a keyed hash of
// the address, the port and the time, so heartbeats leave nothing behind until they are answered; servers live in
// a table keyed by address and port up to a cap, and expire without heartbeats. Every answer is limited per
// source and in all, and none is longer than the datagram that asked for it (but the first page to an older
// browser, which is held to a few a second).
#pragma once
#include <unordered_map>
#include <vector>

#include "platform/Types.h"
#include "platform/listing/RateLimiter.h"
#include "platform/net/Winsock.h"

namespace listing {

class cListMaster {
 public:
  cListMaster();
  ~cListMaster() { Close(); }
  // Binds address:port (network byte order address, host order port, 0 = any); false when the socket cannot be
  // had.
  bool Open(u32 address, int port, const char* gameName);
  void Close();
  // Handles what arrived and expires old entries.
  void Think();
  // One datagram (for tests and the fuzz target).
  void Handle(const u8* data, int length, u32 fromAddress, u16 fromPort);
  int Listed() const { return int(listed.size()); }
  int Introductions() const;
  // The bound port (host order).
  int Port() const;
  // The challenge a server at address:port must send back now (tests and the load generator play servers).
  u32 Challenge(u32 address, u16 port, u32 now) const;

  static constexpr int DEFAULT_MAX_LISTED = 65536;
  // Heartbeats (each brings one challenge), per source address and in all: rate each second, burst.
  static constexpr int HEARTBEATS_PER_ADDRESS = 4, HEARTBEAT_ADDRESS_BURST = 64;
  static constexpr int HEARTBEATS_PER_SECOND = 500, HEARTBEAT_BURST = 5000;
  // Paged list requests, never answered with more than they carry.
  static constexpr int PAGES_PER_ADDRESS = 20, PAGE_ADDRESS_BURST = 60;
  static constexpr int PAGES_PER_SECOND = 2000, PAGE_BURST = 2000;
  // Requests of older browsers, answered with a whole first page: the amplifier is kept small.
  static constexpr int LISTS_PER_ADDRESS = 2;
  static constexpr int LISTS_PER_SECOND = 50;
  // Introductions and their negotiation datagrams.
  static constexpr int EXCHANGES_PER_ADDRESS = 20;
  static constexpr int EXCHANGES_PER_SECOND = 500;
  static constexpr int MAX_INTRODUCTIONS = 1024;
  static constexpr u32 INTRODUCTION_MS = 15000;
  // A challenge holds for one to two of these.
  static constexpr u32 CHALLENGE_PERIOD_MS = 10000;

  // Set before Open.
  int maxListed = DEFAULT_MAX_LISTED;
  u32 expiryMs = 90000;

 private:
  struct sEntry {
    u32 address;
    u16 port;
    u32 time;
  };
  struct sIntroduction {
    bool used;
    u32 cookie;  // the client's
    u32 shared;  // ours, handed to both sides
    u32 clientAddress;
    u16 clientPort;  // 0 until the client's negotiation speaks from its game socket
    u32 serverAddress;
    u16 serverPort;
    bool serverReady;
    u32 time;
  };
  static u64 Key(u32 address, u16 port) { return (u64(address) << 16) | port; }
  u32 ChallengeAt(u32 address, u16 port, u32 period) const;
  sEntry* FindListed(u32 address, u16 port);
  void Heartbeat(u32 address, u16 port, u32 now);
  void ChallengeReply(u32 challenge, u32 address, u16 port, u32 now);
  void List(int length, bool paged, u32 offset, u32 address, u16 port, u32 now);
  void Introduce(u32 serverAddress, u16 serverPort, u32 cookie, u32 address, u16 port, u32 now);
  void Negotiation(const u8* data, int length, u32 address, u16 port, u32 now);
  void Expire(u32 now);

  winsock::SOCKET socket = winsock::INVALID_SOCKET;
  char gameName[32] = {0};
  u8 secret[32] = {0};
  std::vector<sEntry> listed;
  std::unordered_map<u64, u32> index;
  std::vector<sIntroduction> introductions;
  u32 lastExpiry = 0;
  cRateLimiter heartbeats{HEARTBEATS_PER_ADDRESS, HEARTBEATS_PER_SECOND, HEARTBEAT_ADDRESS_BURST, HEARTBEAT_BURST,
                          16384};
  cRateLimiter pages{PAGES_PER_ADDRESS, PAGES_PER_SECOND, PAGE_ADDRESS_BURST, PAGE_BURST, 8192};
  cRateLimiter lists{LISTS_PER_ADDRESS, LISTS_PER_SECOND};
  cRateLimiter exchanges{EXCHANGES_PER_ADDRESS, EXCHANGES_PER_SECOND, 2 * EXCHANGES_PER_ADDRESS, 0, 4096};
};

}  // namespace listing
