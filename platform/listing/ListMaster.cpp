#include "platform/listing/ListMaster.h"

#include <cstdio>
#include <cstring>

#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSocket.h"
#include "platform/win/Clock.h"

namespace listing {

bool cListMaster::Open(u32 address, int port, const char* game) {
  Close();
  std::snprintf(gameName, sizeof(gameName), "%s", game ? game : "");
  socket = OpenSocket(address, port);
  seed ^= timeGetTime();
  return socket != winsock::INVALID_SOCKET;
}

void cListMaster::Close() {
  if (socket != winsock::INVALID_SOCKET) winsock::closesocket(socket);
  socket = winsock::INVALID_SOCKET;
  listedCount = pendingCount = 0;
}

cListMaster::sEntry* cListMaster::FindListed(u32 address, u16 port) {
  for (int i = 0; i < listedCount; ++i)
    if (listed[i].address == address && listed[i].port == port) return &listed[i];
  return nullptr;
}

void cListMaster::Handle(const u8* data, int length, u32 fromAddress, u16 fromPort) {
  cPacketReader r(data, length);
  if (!r.Ok()) return;
  const u32 now = timeGetTime();
  switch (r.Type()) {
    case PACKET_HEARTBEAT: {
      char game[32];
      r.Text(game, sizeof(game));
      if (!r.Ok() || std::strcmp(game, gameName) != 0) return;
      // Listed only once it answers a challenge at the address the heartbeat came from.
      sEntry* p = nullptr;
      for (int i = 0; i < pendingCount && !p; ++i)
        if (pending[i].address == fromAddress && pending[i].port == fromPort) p = &pending[i];
      if (!p) {
        if (pendingCount == MAX_PENDING) {
          int oldest = 0;
          for (int i = 1; i < pendingCount; ++i)
            if (now - pending[i].time > now - pending[oldest].time) oldest = i;
          p = &pending[oldest];
        } else {
          p = &pending[pendingCount++];
        }
      }
      seed = seed * 1664525u + 1013904223u;
      *p = {fromAddress, fromPort, now, seed};
      cPacketWriter w(PACKET_CHALLENGE);
      w.U32(p->challenge);
      SendTo(socket, fromAddress, fromPort, w.Data(), w.Length());
      return;
    }
    case PACKET_CHALLENGE_REPLY: {
      const u32 challenge = r.U32();
      char game[32];
      r.Text(game, sizeof(game));
      if (!r.Ok() || std::strcmp(game, gameName) != 0) return;
      for (int i = 0; i < pendingCount; ++i) {
        if (pending[i].address != fromAddress || pending[i].port != fromPort || pending[i].challenge != challenge)
          continue;
        pending[i] = pending[--pendingCount];
        sEntry* e = FindListed(fromAddress, fromPort);
        if (!e && listedCount < MAX_LISTED) e = &listed[listedCount++];
        if (e) *e = {fromAddress, fromPort, now, 0};
        return;
      }
      return;
    }
    case PACKET_LIST_REQUEST: {
      char game[32];
      r.Text(game, sizeof(game));
      if (!r.Ok() || std::strcmp(game, gameName) != 0) return;
      cPacketWriter w(PACKET_LIST);
      w.U32(fromAddress);
      w.U16(winsock::ntohs(fromPort));
      const int n = listedCount < MAX_LIST_ENTRIES ? listedCount : MAX_LIST_ENTRIES;
      w.U16(u32(n));
      for (int i = 0; i < n; ++i) {
        w.U32(listed[i].address);
        w.U16(winsock::ntohs(listed[i].port));
      }
      SendTo(socket, fromAddress, fromPort, w.Data(), w.Length());
      return;
    }
    case PACKET_COOKIE: {
      const u32 address = r.U32();
      const u16 port = winsock::htons(u16(r.U16()));
      const u32 cookie = r.U32();
      if (!r.Ok() || !FindListed(address, port)) return;
      cPacketWriter w(PACKET_COOKIE_FORWARD);
      w.U32(cookie);
      SendTo(socket, address, port, w.Data(), w.Length());
      return;
    }
    default:
      return;
  }
}

void cListMaster::Think() {
  u8 data[MAX_PACKET_BYTES];
  u32 address;
  u16 port;
  for (int n = 0; n < 1024; ++n) {
    const int got = Receive(socket, data, sizeof(data), &address, &port);
    if (got < 0) break;
    Handle(data, got, address, port);
  }
  const u32 now = timeGetTime();
  for (int i = 0; i < listedCount;)
    if (now - listed[i].time > expiryMs)
      listed[i] = listed[--listedCount];
    else
      ++i;
  for (int i = 0; i < pendingCount;)
    if (now - pending[i].time > 10000)
      pending[i] = pending[--pendingCount];
    else
      ++i;
}

}  // namespace listing
