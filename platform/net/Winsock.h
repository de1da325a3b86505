// The Winsock 1.1 calls the network code makes, over POSIX UDP sockets. Names, constants and error codes are the
// ones the network code compares; errno and resolver errors are mapped to the WSA codes. Everything lives in
// namespace winsock so that it never meets the system's own socket declarations.
#pragma once
#include <bit>

#include "platform/Types.h"

namespace winsock {

typedef int SOCKET;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_UDP = 17;
constexpr u32 INADDR_ANY = 0;
constexpr u32 INADDR_NONE = 0xFFFFFFFFu;

constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_SNDBUF = 0x1001;
constexpr int SO_RCVBUF = 0x1002;
constexpr int SO_SNDTIMEO = 0x1005;  // value: a u32 of milliseconds
constexpr int SO_RCVTIMEO = 0x1006;
constexpr long FIONBIO = long(0x8004667E);

// Error codes reported by WSAGetLastError.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAEDISCON = 10101;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

constexpr u16 MAKEWORD(u8 low, u8 high) { return u16(low | (high << 8)); }

struct WSADATA {
  u16 wVersion;
  u16 wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
};

// IPv4 socket address; port and address in network byte order.
struct SOCKADDR_IN {
  s16 sin_family;
  u16 sin_port;
  u32 sin_addr;
  char sin_zero[8];
};

struct HOSTENT {
  char* h_name;
  char** h_aliases;
  s16 h_addrtype;
  s16 h_length;
  char** h_addr_list;  // each entry points at a u32 in network byte order; null-terminated
};

constexpr u16 htons(u16 v) { return std::endian::native == std::endian::little ? u16((v >> 8) | (v << 8)) : v; }
constexpr u16 ntohs(u16 v) { return htons(v); }
constexpr u32 htonl(u32 v) {
  return std::endian::native == std::endian::little
             ? (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24)
             : v;
}
constexpr u32 ntohl(u32 v) { return htonl(v); }

// Start-up and clean-up have nothing to do on POSIX; start-up grants the version asked for.
int WSAStartup(u16 version, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
// For the log: the system's name and text of the error behind the code, or null where no errno is behind it.
const char* WSAErrorText(int code);
void WSASetLastError(int code);

SOCKET socket(int family, int type, int protocol);
int ioctlsocket(SOCKET s, long command, u32* argument);
int setsockopt(SOCKET s, int level, int name, const void* value, int length);
int getsockopt(SOCKET s, int level, int name, void* value, int* length);
int bind(SOCKET s, const SOCKADDR_IN* address, int length);
int getsockname(SOCKET s, SOCKADDR_IN* address, int* length);
int closesocket(SOCKET s);
int sendto(SOCKET s, const void* data, int length, int flags, const SOCKADDR_IN* to, int toLength);
// A datagram longer than `length` is consumed and reported as WSAEMSGSIZE, never handed out cut.
int recvfrom(SOCKET s, void* data, int length, int flags, SOCKADDR_IN* from, int* fromLength);

int gethostname(char* name, int length);
// Results live in storage of this layer until the next call, as with Winsock.
HOSTENT* gethostbyname(const char* name);
u32 inet_addr(const char* text);
char* inet_ntoa(u32 address);

}  // namespace winsock

namespace platform {
// The machine's first IPv4 address outside 127.0.0.0/8 (network byte order), or 0 when it has none.
u32 FirstNonLoopbackIPv4();

// Name look-ups go through the system resolver unless a test installs its own (returns the count of addresses
// written, or -1 with a WSA error set); a null resolver restores the system's. Returns the previous one.
typedef int (*tResolver)(const char* name, u32* addresses, int capacity);
extern tResolver ResolverHook;
tResolver SetResolver(tResolver resolver);
}  // namespace platform
