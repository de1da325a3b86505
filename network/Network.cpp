/*
 * Carries datagrams between a channel and its peer, over UDP, a substitute link or an in-memory
 * loopback for peers in the same program. Init must come first: it creates the two loopback
 * queues, starts Winsock and settles the own address, and OpenSocket yields an invalid socket
 * until it has succeeded. Going out, Send takes the bytes a caller has put in the shared buffer
 * and picks the path by address. Coming in, ReadData serves the chosen loopback queue before the
 * socket and refuses unusable datagrams on the way. Done ends both, so sockets have to be closed
 * before it.
 */
#include "network/Network.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/Random.h"
#include "kernel/TextField.h"
#include "network/NetHooks.h"
#include "platform/win/Clock.h"

using namespace winsock;

namespace {
// Refused datagrams that are skipped inside one read before the read gives up for this pump, so a flood of them
// cannot hold the game's only thread; what stays queued is read by the next pump.
constexpr int MAX_SKIPPED_DATAGRAMS = 1024;

// Indexed by eNetRefusal, so the order must follow that enumeration. A kind added there without a
// text here would leave a null pointer for the %s in Refuse.
constexpr const char* RefusalNames[NET_REFUSALS] = {"own address", "bad size", "unknown peer", "wrong session token",
                                                     "malformed"};

struct sErrorName {
  int code;
  const char* name;
};
// The codes no system error stands behind (the rest are named as the system names them).
constexpr sErrorName ErrorNames[] = {
    {10091, "WSASYSNOTREADY"},    {10092, "WSAVERNOTSUPPORTED"}, {10093, "WSANOTINITIALISED"},
    {10101, "WSAEDISCON"},        {11001, "WSAHOST_NOT_FOUND"},  {11002, "WSATRY_AGAIN"},
    {11003, "WSANO_RECOVERY"},    {11004, "WSANO_DATA"},
};

// The failure text is used as a log format and must hold exactly one %s, which receives Error().
// Buffer sizes are in bytes, time-outs in milliseconds.
struct sSocketOption {
  int name;
  u32 value;
  const char* failure;
};
constexpr sSocketOption BufferOptions[] = {
    {SO_RCVBUF, 262144, "---\tOpenSocket: recive buffer size error: %s"},
    {SO_SNDBUF, 262144, "---\tOpenSocket: send buffer size error: %s"},
    {SO_RCVTIMEO, 1500, "---\tOpenSocket: timeout error: %s"},
    {SO_SNDTIMEO, 1500, "---\tOpenSocket: timeout error: %s"},
};
}  // namespace

cNetwork::cNetwork()
    : receiveAddressLength(16),
      inited(0),
      ownAddress(0),
      loopback(nullptr),
      debugChannel(nullptr),
      receivedBytes(0) {
  std::memset(&wsaData, 0, sizeof(wsaData));
  std::memset(refused, 0, sizeof(refused));
  addressText[0] = 0;
}

cNetwork::~cNetwork() { delete[] loopback; }

// Can be called again, as the old queues are freed before new ones are made. The queues are
// created before Winsock starts, so they exist even when the start fails, and Done frees them
// before it looks at inited.
void cNetwork::Init() {
  shared.SetMaxSizeBits(NET_SEND_BUFFER_BYTES * 8);
  inited = 0;
  ownAddress = 0;
  receiveAddressLength = 16;
  delete[] loopback;
  loopback = new sLoopbackQueue[2]();
  debugChannel = nullptr;
  std::memset(refused, 0, sizeof(refused));
  logLimit.Clear();

  if (WSAStartup(MAKEWORD(1, 1), &wsaData) != 0) {
    logWrite("---\tcNetwork init error: %s", Error());
    NetPostEvent(EV_NET_INIT_FAILED, nullptr);
    return;
  }
  if (wsaData.wVersion != MAKEWORD(1, 1)) {
    logWrite("---\tcNetwork init error: WS version incorrect!");
    // The startup itself succeeded here, so it has to be balanced by a cleanup; inited is still 0
    // and Done would not do it.
    WSACleanup();
    NetPostEvent(EV_NET_INIT_FAILED, nullptr);
    return;
  }

  // The own address is a setting; without it the machine's first address outside 127.0.0.0/8 is taken (the
  // host name's last address is 127.0.1.1 on Debian, which other machines cannot reach), and the host name's
  // last address only when the machine has no other.
  const char* setting = NetOwnAddressSetting();
  if (setting && *setting) {
    const u32 address = inet_addr(setting);
    // 0 is refused because ownAddress uses it for "not found yet", which lets the fallbacks below
    // run in turn.
    if (address != INADDR_NONE && address != 0) {
      ownAddress = address;
    } else {
      logWrite("***\tcNetwork: own address setting \"%.64s\" is not an IPv4 address", setting);
    }
  }
  if (!ownAddress) ownAddress = platform::FirstNonLoopbackIPv4();
  if (!ownAddress) {
    char host[1024];
    const HOSTENT* entry = GetMyHostName(host) && host[0] ? gethostbyname(host) : nullptr;
    if (entry && entry->h_addr_list && entry->h_addr_list[0]) {
      int last = 0;
      while (entry->h_addr_list[last + 1]) ++last;
      std::memcpy(&ownAddress, entry->h_addr_list[last], 4);
    }
  }
  // A machine with only its loopback device and a host name nothing resolves (no hosts file) still plays on it.
  if (!ownAddress) ownAddress = inet_addr("127.0.0.1");
  logWrite("---\tcNetwork inited, (ip:%s).", AddressToString(ownAddress, 0));
  inited = 1;
}

void cNetwork::Done() {
  delete[] loopback;
  loopback = nullptr;
  if (!inited) return;
  WSACleanup();
  logWrite("---\tcNetwork closed.");
  inited = 0;
}

// On failure the returned socket is INVALID_SOCKET, which ReadData and CloseSocket both accept.
sSocketAddr cNetwork::OpenSocket(int port) {
  sSocketAddr result;
  std::memset(&result, 0, sizeof(result));
  result.socket = INVALID_SOCKET;
  if (!inited) return result;
  if (cNetLink* link = NetLink()) {
    result.socket = link->Open(this, port);
    result.local.sin_family = AF_INET;
    result.local.sin_port = htons(u16(port < 0 || port > 65535 ? 0 : port));
    return result;
  }

  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    logWrite("---\tOpenSocket: socket error: %s", Error());
    return result;
  }
  u32 on = 1;
  if (ioctlsocket(s, FIONBIO, &on) != 0) {
    // Logged before closesocket, since a further socket call may replace the last error that
    // Error() reads.
    logWrite("---\tOpenSocket: ioctlsocket FIONBIO error: %s", Error());
    closesocket(s);
    return result;
  }
  if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0) {
    logWrite("---\tOpenSocket: socketopt couldn't set BROADCAST: %s", Error());
    closesocket(s);
    return result;
  }
  // Unlike non-blocking mode and broadcast above, these are only tuning: a failure is logged and
  // the socket is still used.
  for (const sSocketOption& o : BufferOptions)
    if (setsockopt(s, SOL_SOCKET, o.name, &o.value, sizeof(o.value)) != 0) logWrite(o.failure, Error());

  SOCKADDR_IN local;
  std::memset(&local, 0, sizeof(local));
  local.sin_family = AF_INET;
  // An out-of-range port becomes 0, which lets the system choose one. Without the test the cast
  // would wrap, turning 70000 into 4464.
  local.sin_port = htons(u16(port < 0 || port > 65535 ? 0 : port));
  local.sin_addr = INADDR_ANY;
  if (bind(s, &local, sizeof(local)) != 0) {
    logWrite("---\tOpenSocket: bind error: %s", Error());
    closesocket(s);
    return result;
  }

  cNetBuffer drain;
  drain.SetMaxSize(NET_RECEIVE_BYTES);
  sNetAddress from{1, 0, 0};
  // Reads until nothing is left, so no datagram from before the opening reaches a session. Two
  // passes are needed because each call looks at one loopback queue only.
  while (ReadData(s, &drain, &from, 0)) {
  }
  while (ReadData(s, &drain, &from, 1)) {
  }
  result.local = local;
  result.socket = s;
  return result;
}

// Does nothing once Done has cleared inited.
void cNetwork::CloseSocket(const sSocketAddr& s) {
  if (!inited || s.socket == INVALID_SOCKET) return;
  if (cNetLink* link = NetLink())
    link->Close(s.socket);
  else
    closesocket(s.socket);
}

u32 cNetwork::StringToAddress(const char* text) { return inet_addr(text); }

// The port is shown in host order (the number a player types).
const char* cNetwork::AddressToString(u32 address, u16 port) {
  // The result lives in one member buffer that the next call overwrites, so a log line can use it
  // only once.
  const char* dotted = inet_ntoa(address);
  if (port)
    std::snprintf(addressText, sizeof(addressText), "%s:%d", dotted, int(ntohs(port)));
  else
    std::snprintf(addressText, sizeof(addressText), "%s", dotted);
  return addressText;
}

// The buffer must hold 1024 bytes, as the size is fixed here.
bool cNetwork::GetMyHostName(char* buffer) { return gethostname(buffer, 1024) == 0; }

// Takes the last entry of the null-terminated list: with three addresses, last stops at 2. Returns
// 0 when the name does not resolve.
u32 cNetwork::GetHostByName(const char* name) {
  if (!name) return 0;
  const HOSTENT* entry = gethostbyname(name);
  if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) return 0;
  int last = 0;
  while (entry->h_addr_list[last + 1]) ++last;
  u32 address;
  std::memcpy(&address, entry->h_addr_list[last], 4);
  return address;
}

bool cNetwork::ReadLoopback(cNetBuffer* buffer, sNetAddress* sender, int queue) {
  if (!loopback || queue < 0 || queue > 1) return false;
  sLoopbackQueue& q = loopback[queue];
  // The writer never waits, so a slow reader loses the oldest packets. With 4 slots, 10 written
  // and 3 read, the reader jumps to 6 and gets the last four, 6 to 9.
  if (q.writeCount - q.readCount > u32(NET_LOOPBACK_SLOTS)) q.readCount = q.writeCount - NET_LOOPBACK_SLOTS;
  if (q.readCount == q.writeCount) return false;
  const sLoopbackSlot& slot = q.slots[q.readCount % NET_LOOPBACK_SLOTS];
  const u32 length = slot.length < u32(cNetBuffer::AREA_BYTES) ? slot.length : u32(cNetBuffer::AREA_BYTES);
  std::memcpy(buffer->GetBuffer(), slot.data, length);
  buffer->SetSizeBits(int(length) * 8);
  *sender = OwnPeer();
  ++q.readCount;
  return true;
}

// One datagram off the socket or the test link: its length, -1 for one too long, or -2 when none is waiting.
int cNetwork::ReceiveOne(SOCKET s, cNetBuffer* buffer, u32* address, u16* port) {
  if (cNetLink* link = NetLink()) {
    int got = 0;
    if (!link->Receive(s, buffer->GetBuffer(), buffer->GetMaxSize(), &got, address, port)) return -2;
    return got;
  }
  SOCKADDR_IN from;
  // A copy, because recvfrom overwrites the length it is given.
  int fromLength = receiveAddressLength;
  const int got = recvfrom(s, buffer->GetBuffer(), buffer->GetMaxSize(), 0, &from, &fromLength);
  if (got < 0) return WSAGetLastError() == WSAEMSGSIZE ? -1 : -2;
  *address = from.sin_addr;
  *port = from.sin_port;
  return got;
}

// Fills the sender only on success, but empties the buffer in any case. With an invalid socket the
// loopback is still read.
bool cNetwork::ReadData(SOCKET s, cNetBuffer* buffer, sNetAddress* sender, int queue) {
  buffer->Clean();
  if (ReadLoopback(buffer, sender, queue)) return true;
  if (s == INVALID_SOCKET) return false;
  for (int skipped = 0; skipped < MAX_SKIPPED_DATAGRAMS; ++skipped) {
    sNetAddress from{1, 0, 0};
    const int got = ReceiveOne(s, buffer, &from.address, &from.port);
    if (got == -2) return false;
    // Port 0 marks the own program's loopback traffic and no socket can answer it, so a datagram from it is
    // forged; it is dropped like one of no use, and the read goes on.
    if (got > 0 && from.port == 0) {
      Refuse(NET_REFUSED_PORT_ZERO, from);
      continue;
    }
    if (got <= 0) {
      Refuse(NET_REFUSED_SIZE, from);
      continue;
    }
    *sender = from;
    buffer->SetSizeBits(got * 8);
    // Counts accepted network datagrams only; loopback traffic and refused ones are left out.
    receivedBytes += u64(got);
    return true;
  }
  return false;
}

void cNetwork::Refuse(eNetRefusal kind, const sNetAddress& from) {
  if (kind < 0 || kind >= NET_REFUSALS) return;
  ++refused[kind];
  LogFrom(from, "----\tDropped datagram from %s: %s", AddressToString(from.address, from.port), RefusalNames[kind]);
}

void cNetwork::LogFrom(const sNetAddress& source, const char* format, ...) {
  u32 unlogged = 0;
  // Asked before the text is built, so a suppressed line costs no formatting.
  if (!logLimit.Allow(source.address, source.port, format, timeGetTime(), &unlogged)) return;
  if (unlogged) logWrite("----\t%u more lines like the next not logged", unlogged);
  char text[LOG_LINE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // Passed through %s so that a percent sign in the finished text is not taken as a format.
  logWrite("%s", text);
}

void cNetwork::Send(sNetChannel* channel, const sNetAddress& address) {
  // A probability of 0.1 loses about one packet in ten, loopback included; 0 loses none.
  if (channel->lossSimulation && float(RandomDraw()) / float(RANDOM_MAX) < channel->lossProbability) return;
  const int length = shared.GetSize();
  if (IsOwnPeer(address)) {
    if (!loopback) return;
    // The mask keeps the index within the two queues.
    sLoopbackQueue& q = loopback[channel->queue & 1];
    sLoopbackSlot& slot = q.slots[q.writeCount % NET_LOOPBACK_SLOTS];
    std::memcpy(slot.data, shared.GetBuffer(), size_t(length));
    slot.length = u32(length);
    ++q.writeCount;
    shared.Clean();
    return;
  }
  if (cNetLink* link = NetLink()) {
    link->Send(channel->socket.socket, address.address, address.port, shared.GetBuffer(), length);
    shared.Clean();
    return;
  }
  SOCKADDR_IN to;
  std::memset(&to, 0, sizeof(to));
  to.sin_family = AF_INET;
  to.sin_addr = address.address;
  to.sin_port = address.port;
  const int sent = sendto(channel->socket.socket, shared.GetBuffer(), length, 0, &to, sizeof(to));
  if (sent < length) {
    const int code = WSAGetLastError();
    // A full send buffer or an interrupted call is ordinary on a non-blocking socket and is not
    // logged.
    if (code == WSAEWOULDBLOCK || code == WSAEINTR) return;
    logWrite("---\tcNetwork send error: %s %s  %d", Error(), AddressToString(address.address, address.port), code);
    return;
  }
  shared.Clean();
}

void cNetwork::ClearLoopback() {
  if (!loopback) return;
  // Equal counts mean an empty queue, so the slots' old bytes need no clearing.
  for (int i = 0; i < 2; ++i) loopback[i].readCount = loopback[i].writeCount = 0;
}

// Prefers the system's text, then the table. It reads the last error at the time of the call, so
// it must come before any other socket call.
const char* cNetwork::Error() {
  const int code = WSAGetLastError();
  if (const char* text = WSAErrorText(code)) return text;
  for (const sErrorName& e : ErrorNames)
    if (e.code == code) return e.name;
  return "NO ERROR";
}
