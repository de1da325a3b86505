/*
 * Checks the address conversions, the startup handshake and the host lookups of the Winsock layer,
 * none of which needs a socket here. Lookup results are read as a null-terminated list of raw
 * four-byte addresses in network order. The last test swaps in a resolver that counts its calls
 * and fails, which shows which names are answered without it, and puts the previous one back at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/net/Winsock.h"

using namespace winsock;

namespace {

TEST(Winsock, AddressTextAndByteOrder) {
  // The swapped value holds on a little-endian host; the round trip on the next line holds on
  // either kind.
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(ntohl(htonl(0x01020304u)), 0x01020304u);
  const u32 a = inet_addr("127.0.1.1");
  EXPECT_EQ(ntohl(a), 0x7F000101u);
  EXPECT_STREQ(inet_ntoa(a), "127.0.1.1");
  EXPECT_EQ(inet_addr("300.1.1.1"), INADDR_NONE);
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
  WSADATA data;
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(WSACleanup(), 0);
}

TEST(Winsock, HostLookupsKeepEveryAddress) {
  const HOSTENT* h = gethostbyname("127.0.0.1");
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->h_addr_list[0], nullptr);
  u32 a;
  std::memcpy(&a, h->h_addr_list[0], 4);
  EXPECT_EQ(a, inet_addr("127.0.0.1"));
  EXPECT_EQ(h->h_addr_list[1], nullptr);
  char name[1024];
  EXPECT_EQ(gethostname(name, sizeof(name)), 0);
  EXPECT_GT(std::strlen(name), 0u);
}

// "localhost" is answered without the resolver (a root without /etc/hosts has no other answer); names that only
// look like it go to the resolver.
TEST(Winsock, LocalhostIsLoopbackWithoutAResolver) {
  // Static, so that the lambda can count into it without a capture.
  static int lookups = 0;
  const platform::tResolver previous = platform::SetResolver([](const char*, u32*, int) {
    ++lookups;
    WSASetLastError(WSAHOST_NOT_FOUND);
    return -1;
  });
  for (const char* name : {"localhost", "LOCALHOST", "localhost."}) {
    const HOSTENT* h = gethostbyname(name);
    ASSERT_NE(h, nullptr) << name;
    u32 a;
    std::memcpy(&a, h->h_addr_list[0], 4);
    EXPECT_EQ(a, inet_addr("127.0.0.1")) << name;
    EXPECT_EQ(h->h_addr_list[1], nullptr) << name;
  }
  // Zero calls show that case and one trailing dot are dealt with before the resolver is reached.
  EXPECT_EQ(lookups, 0);
  for (const char* name : {"localhost.example", "localhos", "xlocalhost", "localhost:60005"})
    EXPECT_EQ(gethostbyname(name), nullptr) << name;
  // One call for each of the four names: a failed lookup is not retried.
  EXPECT_EQ(lookups, 4);
  platform::SetResolver(previous);
}

}  // namespace
