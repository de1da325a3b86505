/*
 * Wraps IPv4 datagram sockets and name lookup in calls that report errors the Winsock way. The
 * socket calls return -1 on failure and leave a WSA number in a per-thread variable, which
 * LastError reads and ErrorText turns into words. Fail translates errno for system calls, while
 * FailWith sets a code directly where errno says nothing useful. Addresses and ports go in and out
 * in network byte order, so nothing is swapped on the way.
 */
#include "platform/net/PosixSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform::posix {
namespace {

// A success does not clear this, so read it only right after a call that failed.
thread_local int Error = 0;

// The table is read both ways, by Fail from errno and by ErrorText from the code. The first match
// wins, so where two errno values share a code the earlier entry names it: 10013 reads as EACCES,
// not EPERM, and 10055 as ENOBUFS, not ENOMEM.
struct sErrnoCode {
  int errnoValue;
  int code;
};
// errno -> WSA code; the WSA numbering follows the BSD errno order offset by 10000.
constexpr sErrnoCode ErrnoCodes[] = {
    {EINTR, 10004},        {EBADF, 10009},           {EACCES, 10013},          {EPERM, 10013},
    {EFAULT, 10014},       {EINVAL, 10022},          {EMFILE, 10024},          {ENFILE, 10024},
    {EAGAIN, 10035},       {EINPROGRESS, 10036},     {EALREADY, 10037},        {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},       {ECONNABORTED, 10053},    {ECONNRESET, 10054},
    {ENOBUFS, 10055},      {EISCONN, 10056},         {ENOTCONN, 10057},        {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061},    {ELOOP, 10062},
    {ENAMETOOLONG, 10063}, {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065},    {ENOMEM, 10055},
};

int Fail() {
  const int e = errno;
  Error = 10022;  // WSAEINVAL for anything unlisted
  // The table lists only EAGAIN; this covers a system where EWOULDBLOCK has another value.
  if (e == EWOULDBLOCK) Error = 10035;
  for (const sErrnoCode& entry : ErrnoCodes)
    if (entry.errnoValue == e) {
      Error = entry.code;
      break;
    }
  return -1;
}

int FailWith(int code) {
  Error = code;
  return -1;
}

sockaddr_in MakeAddress(u32 address, u16 port) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_port = port;
  a.sin_addr.s_addr = address;
  return a;
}

struct sOptionName {
  int level, name;
};
// SetOption and GetOption use the eSocketOption value as the index, so the order here must follow
// that enum.
constexpr sOptionName OptionNames[] = {
    {SOL_SOCKET, SO_BROADCAST}, {SOL_SOCKET, SO_SNDBUF}, {SOL_SOCKET, SO_RCVBUF},
    {SOL_SOCKET, SO_SNDTIMEO},  {SOL_SOCKET, SO_RCVTIMEO}};

bool IsTimeout(eSocketOption option) { return option == OPT_SNDTIMEO_MS || option == OPT_RCVTIMEO_MS; }

}  // namespace

int LastError() { return Error; }
void SetLastError(int code) { Error = code; }

// The text lives in a per-thread buffer that the next call on the same thread overwrites. Codes
// outside the table, such as 11001 from ResolveIPv4, give null.
const char* ErrorText(int code) {
  thread_local char text[96];
  for (const sErrnoCode& entry : ErrnoCodes)
    if (entry.code == code) {
      const char* name = strerrorname_np(entry.errnoValue);
      std::snprintf(text, sizeof text, "%s (%s)", name ? name : "?", std::strerror(entry.errnoValue));
      return text;
    }
  return nullptr;
}

int UdpSocket() {
  // SOCK_CLOEXEC keeps the socket from being inherited by programs this process starts.
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  return s < 0 ? Fail() : s;
}

int SetNonBlocking(int s, bool on) {
  // The current flags are read first so that only O_NONBLOCK changes.
  const int flags = ::fcntl(s, F_GETFL, 0);
  if (flags < 0) return Fail();
  return ::fcntl(s, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) < 0 ? Fail() : 0;
}

int SetOption(int s, eSocketOption option, int value) {
  const sOptionName& o = OptionNames[option];
  if (IsTimeout(option)) {
    // Callers give milliseconds but the system wants a timeval: 1500 becomes 1 s and 500000 us.
    // GetOption turns it back and drops any fraction of a millisecond.
    timeval tv{value / 1000, (value % 1000) * 1000};
    return ::setsockopt(s, o.level, o.name, &tv, sizeof(tv)) < 0 ? Fail() : 0;
  }
  return ::setsockopt(s, o.level, o.name, &value, sizeof(value)) < 0 ? Fail() : 0;
}

int GetOption(int s, eSocketOption option, int* value) {
  const sOptionName& o = OptionNames[option];
  if (IsTimeout(option)) {
    timeval tv{};
    socklen_t length = sizeof(tv);
    if (::getsockopt(s, o.level, o.name, &tv, &length) < 0) return Fail();
    *value = int(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    return 0;
  }
  socklen_t length = sizeof(*value);
  return ::getsockopt(s, o.level, o.name, value, &length) < 0 ? Fail() : 0;
}

int Bind(int s, u32 address, u16 port) {
  const sockaddr_in a = MakeAddress(address, port);
  return ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) < 0 ? Fail() : 0;
}

int LocalAddress(int s, u32* address, u16* port) {
  sockaddr_in a{};
  socklen_t length = sizeof(a);
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) < 0) return Fail();
  *address = a.sin_addr.s_addr;
  *port = a.sin_port;
  return 0;
}

int Close(int s) { return ::close(s) < 0 ? Fail() : 0; }

int SendTo(int s, const void* data, int length, u32 address, u16 port) {
  // A negative length would become a huge size_t in the cast below.
  if (length < 0) return FailWith(10022);
  const sockaddr_in a = MakeAddress(address, port);
  const ssize_t sent = ::sendto(s, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a),
                                sizeof(a));
  return sent < 0 ? Fail() : int(sent);
}

int RecvFrom(int s, void* data, int length, u32* address, u16* port) {
  if (length < 0) return FailWith(10022);
  sockaddr_in from{};
  iovec io{data, size_t(length)};
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof(from);
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  // MSG_TRUNC makes the call report the datagram's real length, so a cut datagram is seen and dropped.
  const ssize_t got = ::recvmsg(s, &message, MSG_TRUNC);
  if (got < 0) return Fail();
  // A 1500-byte datagram read into 1400 bytes ends here with 10040. It has already left the queue,
  // and address and port stay unwritten. A result of 0 is different: a valid, empty datagram.
  if ((message.msg_flags & MSG_TRUNC) || got > length) return FailWith(10040);
  if (address) *address = from.sin_addr.s_addr;
  if (port) *port = from.sin_port;
  return int(got);
}

int HostName(char* name, int length) {
  if (!name || length <= 0) return FailWith(10014);
  if (::gethostname(name, size_t(length)) < 0) return Fail();
  // A name cut to fit may come back without its terminator.
  name[length - 1] = 0;
  return 0;
}

int ResolveIPv4(const char* name, u32* addresses, int capacity) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  const int r = ::getaddrinfo(name, nullptr, &hints, &list);
  if (r != 0) {
    // getaddrinfo returns its own error numbers instead of setting errno, so Fail cannot translate
    // them.
    switch (r) {
      case EAI_NONAME: return FailWith(11001);
      case EAI_AGAIN: return FailWith(11002);
      case EAI_FAIL: return FailWith(11003);
      default: return FailWith(11004);
    }
  }
  int count = 0;
  for (addrinfo* a = list; a && count < capacity; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    const u32 address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    // A name can list the same address twice; each is kept once and uses up capacity once.
    for (int i = 0; i < count; ++i) seen = seen || addresses[i] == address;
    if (!seen) addresses[count++] = address;
  }
  ::freeaddrinfo(list);
  return count;
}

// Takes only the full four-part dotted form. On failure it leaves both the output and LastError as
// they were.
int ParseIPv4(const char* text, u32* address) {
  in_addr a{};
  if (!text || ::inet_pton(AF_INET, text, &a) != 1) return -1;
  *address = a.s_addr;
  return 0;
}

void FormatIPv4(u32 address, char* text, int capacity) {
  in_addr a{};
  a.s_addr = address;
  // The longest address needs 16 bytes with its terminator; a smaller buffer that cannot hold the
  // text gets an empty string.
  if (!::inet_ntop(AF_INET, &a, text, socklen_t(capacity)) && capacity > 0) text[0] = 0;
}

u32 FirstNonLoopbackIPv4() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) < 0) return 0;
  u32 found = 0;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before the family.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    const u32 address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
    if ((ntohl(address) >> 24) != 127 && address != 0) found = address;
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace platform::posix
