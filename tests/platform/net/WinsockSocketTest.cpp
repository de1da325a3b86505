// Real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/net/Winsock.h"

using namespace winsock;

namespace {

// The system's errors come back as the WSA codes the network code compares.
TEST(WinsockSockets, ErrorsMapToTheirCodes) {
  EXPECT_EQ(closesocket(-1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEBADF);

  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(s, INVALID_SOCKET);
  u32 on = 1;
  EXPECT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
  SOCKADDR_IN local{};
  local.sin_family = AF_INET;
  local.sin_addr = inet_addr("127.0.0.1");
  ASSERT_EQ(bind(s, &local, sizeof(local)), 0);
  char data[16];
  SOCKADDR_IN from{};
  int fromLength = sizeof(from);
  // Nothing has been sent to this socket, and FIONBIO made it non-blocking, so the read has to
  // fail at once. Without that ioctlsocket call the test would hang here.
  EXPECT_EQ(recvfrom(s, data, sizeof(data), 0, &from, &fromLength), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  int length = sizeof(local);
  // The bind above left the port at 0 for the system to choose. This call writes the chosen port
  // into local, so the second bind asks for an address that is already taken.
  ASSERT_EQ(getsockname(s, &local, &length), 0);
  const SOCKET t = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  EXPECT_EQ(bind(t, &local, sizeof(local)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), 10048);  // WSAEADDRINUSE

  // The timeout is passed as a plain count of milliseconds. 1500 has a whole second and a
  // remainder, so a conversion that lost either part would read back 500 or 1000.
  const u32 timeout = 1500;
  EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)), 0);
  u32 back = 0;
  length = sizeof(back);
  EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &back, &length), 0);
  EXPECT_EQ(back, 1500u);
  EXPECT_EQ(setsockopt(s, SOL_SOCKET, 0x7777, &timeout, sizeof(timeout)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(t);
  closesocket(s);
}

// Plain POSIX recvfrom cuts a long datagram to the buffer and reports success, while Winsock fails
// with WSAEMSGSIZE. Here 2000 bytes meet a buffer of 1550.
TEST(WinsockSockets, TruncatedDatagramsAreReportedNotCut) {
  const SOCKET r = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const SOCKET w = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  u32 on = 1;
  ioctlsocket(r, FIONBIO, &on);
  SOCKADDR_IN local{};
  local.sin_family = AF_INET;
  local.sin_addr = inet_addr("127.0.0.1");
  ASSERT_EQ(bind(r, &local, sizeof(local)), 0);
  int length = sizeof(local);
  getsockname(r, &local, &length);

  char big[2000];
  std::memset(big, 'x', sizeof(big));
  ASSERT_EQ(sendto(w, big, sizeof(big), 0, &local, sizeof(local)), int(sizeof(big)));
  // The length of 3 includes the terminating null, which lets the received bytes be compared as a
  // string below.
  ASSERT_EQ(sendto(w, "ok", 3, 0, &local, sizeof(local)), 3);
  char in[1550];
  SOCKADDR_IN from{};
  int fromLength = sizeof(from);
  int got = recvfrom(r, in, sizeof(in), 0, &from, &fromLength);
  EXPECT_EQ(got, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  // The failed read must have consumed the oversized datagram, or this one would meet it again
  // instead of the short one queued behind it.
  got = recvfrom(r, in, sizeof(in), 0, &from, &fromLength);
  EXPECT_EQ(got, 3);
  EXPECT_STREQ(in, "ok");
  EXPECT_EQ(from.sin_addr, inet_addr("127.0.0.1"));
  closesocket(r);
  closesocket(w);
}

}  // namespace
