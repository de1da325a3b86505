/*
 * Wraps the Winsock datagram calls for the kit. Sockets from OpenSocket are non-blocking, so a
 * caller can drain one by calling Receive until it returns -1.
 */
#include "platform/listing/ListingSocket.h"

#include <cstring>

using namespace winsock;

namespace listing {

void SendTo(SOCKET socket, u32 address, u16 port, const u8* data, int length) {
  if (socket == INVALID_SOCKET) return;
  SOCKADDR_IN to;
  std::memset(&to, 0, sizeof(to));
  to.sin_family = AF_INET;
  to.sin_addr = address;
  // Address and port are already in network byte order, so neither is converted here, unlike the
  // port in OpenSocket.
  to.sin_port = port;
  sendto(socket, data, length, 0, &to, sizeof(to));
}

SOCKET OpenSocket(u32 address, int port) {
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return s;
  u32 on = 1;
  SOCKADDR_IN local;
  std::memset(&local, 0, sizeof(local));
  local.sin_family = AF_INET;
  local.sin_addr = address;
  local.sin_port = htons(u16(port));
  if (ioctlsocket(s, FIONBIO, &on) != 0 || setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0 ||
      bind(s, &local, sizeof(local)) != 0) {
    // Any failed setup step closes the socket, so the caller never owns a half-configured one.
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

int Receive(SOCKET socket, u8* data, int capacity, u32* address, u16* port) {
  // The loop is capped at 64 skips, so a run of oversized datagrams can't hold the caller here.
  if (socket == INVALID_SOCKET) return -1;
  // Datagrams too long for us are consumed and skipped.
  for (int skipped = 0; skipped < 64; ++skipped) {
    SOCKADDR_IN from;
    int fromLength = sizeof(from);
    const int got = recvfrom(socket, data, capacity, 0, &from, &fromLength);
    if (got < 0 && WSAGetLastError() == WSAEMSGSIZE) continue;
    if (got < 0) return -1;
    *address = from.sin_addr;
    *port = from.sin_port;
    // An empty datagram gives 0, which is distinct from the -1 for nothing received.
    return got;
  }
  return -1;
}

}  // namespace listing
