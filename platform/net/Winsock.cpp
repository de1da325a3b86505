/*
 * Checks the arguments of Winsock-style calls and passes them on to the platform::posix functions,
 * translating option numbers and socket addresses on the way. The socket calls record a refused
 * argument through Fail, while a failure below comes back as -1 with its code already stored, so
 * WSAGetLastError reads both from one place. Addresses and ports stay in network byte order
 * throughout. Host entries and address texts are returned as pointers into per-thread storage that
 * the next such call overwrites.
 */
#include "platform/net/Winsock.h"

#include <cstring>

#include "platform/net/PosixSocket.h"

namespace winsock {
namespace posix = platform::posix;

namespace {
// Winsock keeps one host entry and one address text per thread; this layer serves the game's one thread.
constexpr int MAX_HOST_ADDRESSES = 16;
thread_local u32 HostAddresses[MAX_HOST_ADDRESSES];
// One slot more than the addresses, for the null that ends the list; its entries point into
// HostAddresses of the same thread.
thread_local char* HostAddressList[MAX_HOST_ADDRESSES + 1];
thread_local char* HostAliases[1];
thread_local char HostName[256];
thread_local HOSTENT Host;
thread_local char AddressText[16];

struct sOption {
  int name;
  posix::eSocketOption option;
};
constexpr sOption Options[] = {{SO_BROADCAST, posix::OPT_BROADCAST},
                               {SO_SNDBUF, posix::OPT_SNDBUF},
                               {SO_RCVBUF, posix::OPT_RCVBUF},
                               {SO_SNDTIMEO, posix::OPT_SNDTIMEO_MS},
                               {SO_RCVTIMEO, posix::OPT_RCVTIMEO_MS}};

// "localhost", in any case and with or without the root's dot.
bool IsLocalhostName(const char* name) {
  const char word[] = "localhost";
  // Setting bit 0x20 turns capitals into lower case. A shorter name stops the loop at its
  // terminator, which becomes 0x20 and matches no letter, so characters 9 and 10 are read only
  // after nine matches.
  for (int i = 0; word[i]; ++i)
    if ((name[i] | 0x20) != word[i]) return false;
  return name[9] == 0 || (name[9] == '.' && name[10] == 0);
}

const sOption* FindOption(int level, int name) {
  if (level != SOL_SOCKET) return nullptr;
  for (const sOption& o : Options)
    if (o.name == name) return &o;
  return nullptr;
}

// Returns SOCKET_ERROR so that a caller can record the error and leave in one statement.
int Fail(int code) {
  posix::SetLastError(code);
  return SOCKET_ERROR;
}

bool ValidAddress(const SOCKADDR_IN* address, int length) {
  return address && length >= int(sizeof(SOCKADDR_IN)) && address->sin_family == AF_INET;
}
}  // namespace

int WSAStartup(u16 version, WSADATA* data) {
  if (!data) return WSAEFAULT;
  std::memset(data, 0, sizeof(*data));
  data->wVersion = version;
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "POSIX UDP sockets");
  std::strcpy(data->szSystemStatus, "Running");
  return 0;
}

int WSACleanup() { return 0; }
int WSAGetLastError() { return posix::LastError(); }
const char* WSAErrorText(int code) { return posix::ErrorText(code); }
void WSASetLastError(int code) { posix::SetLastError(code); }

SOCKET socket(int family, int type, int protocol) {
  if (family != AF_INET || type != SOCK_DGRAM || (protocol != IPPROTO_UDP && protocol != 0)) {
    Fail(WSAEINVAL);
    return INVALID_SOCKET;
  }
  // A failure needs no translation: INVALID_SOCKET is the same -1 that the lower layer returns.
  return posix::UdpSocket();
}

int ioctlsocket(SOCKET s, long command, u32* argument) {
  if (command != FIONBIO || !argument) return Fail(WSAEINVAL);
  return posix::SetNonBlocking(s, *argument != 0);
}

int setsockopt(SOCKET s, int level, int name, const void* value, int length) {
  const sOption* o = FindOption(level, name);
  if (!o || !value || length < 4) return Fail(WSAEINVAL);
  u32 v;
  std::memcpy(&v, value, 4);
  // The lower layer takes a signed int, so larger values are capped: 0xFFFFFFFF becomes 2147483647
  // instead of -1.
  return posix::SetOption(s, o->option, int(v > 0x7FFFFFFFu ? 0x7FFFFFFFu : v));
}

int getsockopt(SOCKET s, int level, int name, void* value, int* length) {
  const sOption* o = FindOption(level, name);
  if (!o || !value || !length || *length < 4) return Fail(WSAEINVAL);
  int v = 0;
  if (posix::GetOption(s, o->option, &v) < 0) return SOCKET_ERROR;
  std::memcpy(value, &v, 4);
  *length = 4;
  return 0;
}

int bind(SOCKET s, const SOCKADDR_IN* address, int length) {
  if (!ValidAddress(address, length)) return Fail(WSAEFAULT);
  return posix::Bind(s, address->sin_addr, address->sin_port);
}

int getsockname(SOCKET s, SOCKADDR_IN* address, int* length) {
  if (!address || !length || *length < int(sizeof(SOCKADDR_IN))) return Fail(WSAEFAULT);
  std::memset(address, 0, sizeof(*address));
  address->sin_family = AF_INET;
  *length = sizeof(SOCKADDR_IN);
  return posix::LocalAddress(s, &address->sin_addr, &address->sin_port);
}

int closesocket(SOCKET s) { return posix::Close(s); }

int sendto(SOCKET s, const void* data, int length, int flags, const SOCKADDR_IN* to, int toLength) {
  // A null buffer is refused only when there are bytes to send.
  if (!ValidAddress(to, toLength) || (!data && length > 0)) return Fail(WSAEFAULT);
  return posix::SendTo(s, data, length, to->sin_addr, to->sin_port);
}

int recvfrom(SOCKET s, void* data, int length, int flags, SOCKADDR_IN* from, int* fromLength) {
  if (!data || (from && (!fromLength || *fromLength < int(sizeof(SOCKADDR_IN))))) return Fail(WSAEFAULT);
  // Received into locals first, so that the caller's address stays untouched when the call fails.
  u32 address = 0;
  u16 port = 0;
  const int got = posix::RecvFrom(s, data, length, &address, &port);
  if (got < 0) return SOCKET_ERROR;
  if (from) {
    std::memset(from, 0, sizeof(*from));
    from->sin_family = AF_INET;
    from->sin_addr = address;
    from->sin_port = port;
    *fromLength = sizeof(SOCKADDR_IN);
  }
  return got;
}

int gethostname(char* name, int length) { return posix::HostName(name, length); }

HOSTENT* gethostbyname(const char* name) {
  if (!name) {
    Fail(WSAEFAULT);
    return nullptr;
  }
  int count;
  if (IsLocalhostName(name)) {
    // The loopback name needs no resolver: a machine without a hosts file still reaches its own server.
    HostAddresses[0] = htonl(0x7F000001u);
    count = 1;
  } else {
    // An installed hook replaces the system look-up for every name but localhost. It must return
    // no more than the capacity it is given, as the count indexes the pointer list below.
    count = platform::ResolverHook ? platform::ResolverHook(name, HostAddresses, MAX_HOST_ADDRESSES)
                                   : posix::ResolveIPv4(name, HostAddresses, MAX_HOST_ADDRESSES);
  }
  // A negative count has its error set by the resolver already; a count of zero does not, so it is
  // set here.
  if (count < 0) return nullptr;
  if (count == 0) {
    Fail(WSANO_DATA);
    return nullptr;
  }
  std::strncpy(HostName, name, sizeof(HostName) - 1);
  // strncpy leaves a name of 255 characters or more unterminated.
  HostName[sizeof(HostName) - 1] = 0;
  for (int i = 0; i < count; ++i) HostAddressList[i] = reinterpret_cast<char*>(&HostAddresses[i]);
  HostAddressList[count] = nullptr;
  HostAliases[0] = nullptr;
  Host.h_name = HostName;
  Host.h_aliases = HostAliases;
  Host.h_addrtype = AF_INET;
  Host.h_length = 4;
  Host.h_addr_list = HostAddressList;
  return &Host;
}

u32 inet_addr(const char* text) {
  u32 address = 0;
  return posix::ParseIPv4(text, &address) < 0 ? INADDR_NONE : address;
}

char* inet_ntoa(u32 address) {
  posix::FormatIPv4(address, AddressText, sizeof(AddressText));
  return AddressText;
}

}  // namespace winsock

namespace platform {
u32 FirstNonLoopbackIPv4() { return posix::FirstNonLoopbackIPv4(); }

// One hook for all threads, unlike the result buffers. It is read at each look-up, so a change
// takes effect with the next one.
tResolver ResolverHook = nullptr;

tResolver SetResolver(tResolver resolver) {
  const tResolver previous = ResolverHook;
  ResolverHook = resolver;
  return previous;
}
}  // namespace platform
