/*
 * Runs a server list over one UDP socket. Think drains the socket into Handle, which sorts
 * datagrams into negotiation, heartbeats, challenge replies, list requests and introductions, each
 * checked and answered from the shared tables. A server gets in by heartbeat, then challenge, then
 * a matching reply; only listed servers can be paged out or introduced. The entry vector and the
 * index from address and port to vector position must change together. Open has to succeed before
 * Think has anything to read.
 */
#include "platform/listing/ListMaster.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <cstring>

#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSocket.h"
#include "platform/listing/NatNegotiation.h"
#include "platform/net/SystemRandom.h"
#include "platform/win/Clock.h"

namespace listing {

// The table keeps this size for good, so Introduce always finds a place to use.
cListMaster::cListMaster() : introductions(MAX_INTRODUCTIONS, sIntroduction{}) {}

bool cListMaster::Open(u32 address, int port, const char* game) {
  Close();
  std::snprintf(gameName, sizeof(gameName), "%s", game ? game : "");
  // A fresh key each run: challenges of an earlier run, or worked out from this run's, are worth nothing.
  if (!platform::SystemRandom(secret, sizeof(secret))) return false;
  if (maxListed < 1) maxListed = 1;
  socket = OpenSocket(address, port);
  // Room for the bursts that arrive between two periodic steps.
  const u32 buffer = 4u << 20;
  if (socket != winsock::INVALID_SOCKET)
    winsock::setsockopt(socket, winsock::SOL_SOCKET, winsock::SO_RCVBUF, &buffer, sizeof(buffer));
  lastExpiry = timeGetTime();
  return socket != winsock::INVALID_SOCKET;
}

// Also run by Open and the destructor, so it must stand being called with no socket. The
// introductions are cleared in place to keep the table's size.
void cListMaster::Close() {
  if (socket != winsock::INVALID_SOCKET) winsock::closesocket(socket);
  socket = winsock::INVALID_SOCKET;
  listed.clear();
  index.clear();
  for (sIntroduction& i : introductions) i = {};
}

int cListMaster::Port() const {
  winsock::SOCKADDR_IN local;
  int length = sizeof(local);
  if (socket == winsock::INVALID_SOCKET || winsock::getsockname(socket, &local, &length) != 0) return 0;
  return winsock::ntohs(local.sin_port);
}

int cListMaster::Introductions() const {
  int n = 0;
  for (const sIntroduction& i : introductions) n += i.used;
  return n;
}

// HMAC-SHA256 over ten bytes (address 4, port 2, period 4), cut to the first four digest bytes.
// Nothing is stored per server: ChallengeReply computes the value again and compares.
u32 cListMaster::ChallengeAt(u32 address, u16 port, u32 period) const {
  const u8 message[10] = {u8(address >> 24), u8(address >> 16), u8(address >> 8), u8(address),
                          u8(port >> 8),     u8(port),          u8(period >> 24),  u8(period >> 16),
                          u8(period >> 8),   u8(period)};
  u8 digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!HMAC(EVP_sha256(), secret, sizeof(secret), message, sizeof(message), digest, &digestLength) ||
      digestLength < 4)
    return 0;
  return (u32(digest[0]) << 24) | (u32(digest[1]) << 16) | (u32(digest[2]) << 8) | digest[3];
}

// With periods of 10000 ms, a challenge made at now = 25000 belongs to period 2. ChallengeReply
// accepts the current and the previous period, so it holds until now reaches 40000.
u32 cListMaster::Challenge(u32 address, u16 port, u32 now) const {
  return ChallengeAt(address, port, now / CHALLENGE_PERIOD_MS);
}

// The pointer goes into the vector: adding or expiring entries makes it stale, so use it at once.
cListMaster::sEntry* cListMaster::FindListed(u32 address, u16 port) {
  const auto it = index.find(Key(address, port));
  return it == index.end() ? nullptr : &listed[it->second];
}

void cListMaster::Heartbeat(u32 address, u16 port, u32 now) {
  if (!heartbeats.Allow(address, now)) return;
  // Every heartbeat is challenged, the listed ones too: only an answer from the address refreshes an entry.
  cPacketWriter w(PACKET_CHALLENGE);
  w.U32(Challenge(address, port, now));
  SendTo(socket, address, port, w.Data(), w.Length());
}

void cListMaster::ChallengeReply(u32 challenge, u32 address, u16 port, u32 now) {
  const u32 period = now / CHALLENGE_PERIOD_MS;
  if (challenge != ChallengeAt(address, port, period) && challenge != ChallengeAt(address, port, period - 1))
    return;
  if (sEntry* e = FindListed(address, port)) {
    e->time = now;
    return;
  }
  // A full table keeps who is in it: newcomers wait for an entry to expire.
  if (int(listed.size()) >= maxListed) return;
  // The size before push_back is the position the new entry will take, so the index is written
  // first.
  index[Key(address, port)] = u32(listed.size());
  listed.push_back({address, port, now});
}

void cListMaster::List(int length, bool paged, u32 offset, u32 address, u16 port, u32 now) {
  // Dropped before the limiter is asked, so a request too short for even an empty page costs no
  // allowance.
  if (paged && length < LIST_HEAD_BYTES + LIST_TAIL_BYTES) return;
  if (!(paged ? pages : lists).Allow(address, now)) return;
  const u32 total = u32(listed.size());
  // Keeps total - offset below from wrapping. With 100 listed, offset 500 becomes 100 and the
  // answer has no entries but still carries the total.
  if (offset > total) offset = total;
  // A paged answer is never longer than its request.
  int room = paged ? (length - LIST_HEAD_BYTES - LIST_TAIL_BYTES) / LIST_ENTRY_BYTES : MAX_PAGE_ENTRIES;
  if (room > MAX_PAGE_ENTRIES) room = MAX_PAGE_ENTRIES;
  if (room < 0) room = 0;
  const u32 n = total - offset < u32(room) ? total - offset : u32(room);
  cPacketWriter w(PACKET_LIST);
  w.U32(address);
  w.U16(winsock::ntohs(port));
  w.U16(n);
  for (u32 i = 0; i < n; ++i) {
    w.U32(listed[offset + i].address);
    w.U16(winsock::ntohs(listed[offset + i].port));
  }
  // Only a paged request gets this tail, from which the browser can tell where the page starts and
  // how many servers there are.
  if (paged) {
    w.U8(LIST_VERSION);
    w.U32(offset);
    w.U32(total);
  }
  SendTo(socket, address, port, w.Data(), w.Length());
}

void cListMaster::Introduce(u32 serverAddress, u16 serverPort, u32 cookie, u32 address, u16 port, u32 now) {
  // The listing is checked first, so asking for an unlisted server uses up none of the sender's
  // exchanges.
  if (!FindListed(serverAddress, serverPort) || !exchanges.Allow(address, now)) return;
  // The same request again keeps its introduction; else a free place, or the oldest.
  sIntroduction* spot = nullptr;
  bool same = false;
  for (sIntroduction& i : introductions) {
    if (i.used && i.cookie == cookie && i.clientAddress == address && i.serverAddress == serverAddress &&
        i.serverPort == serverPort) {
      spot = &i;
      same = true;
      break;
    }
    // A free place, once found, is kept while the loop goes on looking for the same request. With
    // none free the greatest age wins: of ages 3000 and 9000 the second is replaced. Unsigned
    // subtraction keeps ages right when the clock wraps.
    if (!spot || (spot->used && (!i.used || now - i.time > now - spot->time))) spot = &i;
  }
  // A repeat keeps the shared value, the client port, the server's readiness and the first time,
  // so repeating does not extend the introduction's life. The cookie is still forwarded again.
  if (!same) {
    u32 shared = 0;
    platform::SystemRandom(&shared, sizeof(shared));
    *spot = {true, cookie, shared, address, 0, serverAddress, serverPort, false, now};
  }
  cPacketWriter w(PACKET_COOKIE_FORWARD);
  w.U32(cookie);
  SendTo(socket, serverAddress, serverPort, w.Data(), w.Length());
}

// Party 0 is the client, 1 the server. Each registration is answered only to its sender: an
// acknowledgement until both sides are known, then the other side's address. If the client
// registers first it gets the acknowledgement, the server then gets the connect, and the client
// gets its own by registering again.
void cListMaster::Negotiation(const u8* data, int length, u32 address, u16 port, u32 now) {
  cPacketReader r(data, length, NAT_MAGIC);
  // Short registrations are not answered: an answer must never outweigh its request.
  if (!r.Ok() || u8(r.Type()) != NAT_INIT || length < NAT_INIT_BYTES) return;
  const u32 cookie = r.U32();
  const u32 party = r.U8();
  if (!r.Ok() || party > 1 || !exchanges.Allow(address, now)) return;
  sIntroduction* intro = nullptr;
  for (sIntroduction& i : introductions) {
    if (!i.used || i.cookie != cookie) continue;
    // The server from its listed address and port; the client from the address its request came from, and from
    // one port only.
    const bool match = party ? i.serverAddress == address && i.serverPort == port
                             : i.clientAddress == address && (i.clientPort == 0 || i.clientPort == port);
    if (match) {
      intro = &i;
      break;
    }
  }
  if (!intro) return;
  if (party)
    intro->serverReady = true;
  else
    intro->clientPort = port;
  if (!intro->serverReady || !intro->clientPort) {
    cPacketWriter w(NAT_MAGIC, NAT_ACK);
    w.U32(cookie);
    w.U8(party);
    SendTo(socket, address, port, w.Data(), w.Length());
    return;
  }
  cPacketWriter w(NAT_MAGIC, NAT_CONNECT);
  w.U32(cookie);
  // Both sides receive the same shared value, but each gets the other's address and port.
  w.U32(intro->shared);
  w.U32(party ? intro->clientAddress : intro->serverAddress);
  w.U16(winsock::ntohs(party ? intro->clientPort : intro->serverPort));
  SendTo(socket, address, port, w.Data(), w.Length());
}

void cListMaster::Handle(const u8* data, int length, u32 fromAddress, u16 fromPort) {
  const u32 now = timeGetTime();
  // Negotiation datagrams carry their own magic, so they are split off before the reader for the
  // list protocol checks the header.
  if (HasPrefix(data, length, NAT_MAGIC)) {
    Negotiation(data, length, fromAddress, fromPort, now);
    return;
  }
  cPacketReader r(data, length);
  if (!r.Ok()) return;
  switch (r.Type()) {
    case PACKET_HEARTBEAT: {
      char game[32];
      r.Text(game, sizeof(game));
      // The challenge is never longer than the heartbeat that brings it.
      if (r.Ok() && length >= HEADER_BYTES + 4 && std::strcmp(game, gameName) == 0)
        Heartbeat(fromAddress, fromPort, now);
      return;
    }
    case PACKET_CHALLENGE_REPLY: {
      const u32 challenge = r.U32();
      char game[32];
      r.Text(game, sizeof(game));
      if (r.Ok() && std::strcmp(game, gameName) == 0) ChallengeReply(challenge, fromAddress, fromPort, now);
      return;
    }
    case PACKET_LIST_REQUEST: {
      char game[32];
      r.Text(game, sizeof(game));
      if (!r.Ok() || std::strcmp(game, gameName) != 0) return;
      // Five bytes are the version byte and the four of the offset. A request without them, or
      // with another version, gets the first page in the older form.
      const bool paged = r.Remaining() >= 5 && r.U8() == LIST_VERSION;
      const u32 offset = paged ? r.U32() : 0;
      List(length, paged, offset, fromAddress, fromPort, now);
      return;
    }
    case PACKET_COOKIE: {
      const u32 address = r.U32();
      // Ports travel in host order value but are kept in network order, as the socket reports
      // them; without the swap FindListed would miss the server.
      const u16 port = winsock::htons(u16(r.U16()));
      const u32 cookie = r.U32();
      if (r.Ok()) Introduce(address, port, cookie, fromAddress, fromPort, now);
      return;
    }
    default:
      return;
  }
}

void cListMaster::Expire(u32 now) {
  for (size_t i = 0; i < listed.size();) {
    if (now - listed[i].time <= expiryMs) {
      ++i;
      continue;
    }
    // The key is read from the entry, so it must be erased before the last entry overwrites this
    // place.
    index.erase(Key(listed[i].address, listed[i].port));
    if (i + 1 != listed.size()) {
      // The last entry fills the gap and its index is corrected; i stays put so that the moved
      // entry is checked too. With A, B, C listed and A expired, C moves to 0 and is examined
      // next. The order of the list is not kept.
      listed[i] = listed.back();
      index[Key(listed[i].address, listed[i].port)] = u32(i);
    }
    listed.pop_back();
  }
  for (sIntroduction& i : introductions)
    if (i.used && now - i.time > INTRODUCTION_MS) i = {};
}

void cListMaster::Think() {
  u8 data[MAX_PACKET_BYTES];
  u32 address;
  u16 port;
  // The bound lets a steady flood hold up expiry, and the caller, for no more than 4096 datagrams
  // per call.
  for (int n = 0; n < 4096; ++n) {
    const int got = Receive(socket, data, sizeof(data), &address, &port);
    if (got < 0) break;
    Handle(data, got, address, port);
  }
  // Once a second is plenty for entries that live a minute and more.
  const u32 now = timeGetTime();
  if (now - lastExpiry >= 1000) {
    lastExpiry = now;
    Expire(now);
  }
}

}  // namespace listing
