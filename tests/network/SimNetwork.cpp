/*
 * Simulates datagram traffic between transports in one process, and sets up the sessions that use
 * it. Sending looks up the receiving endpoint, decides how many copies survive and queues each
 * with a due time; receiving scans that queue against the clock. Handles, queued datagrams and
 * byte totals all refer to endpoints by index, so endpoints are closed but never removed.
 */
#include "tests/network/SimNetwork.h"

#include <cstring>

#include "kernel/TextField.h"
#include "platform/win/Clock.h"

namespace test {

namespace {
// The hook lambda captures nothing, so the address reaches it through this pointer, which must
// stay valid while Init runs.
const char* OwnAddress = nullptr;
}  // namespace

int cSimLink::Find(u32 address, u16 port) const {
  for (size_t i = 0; i < endpoints.size(); ++i)
    if (endpoints[i].open && endpoints[i].address == address && endpoints[i].port == port) return int(i);
  return -1;
}

int cSimLink::Open(cNetwork* owner, int port) {
  const u16 p = winsock::htons(u16(port));
  if (port != 0 && Find(owner->GetMyAddress(), p) >= 0) return winsock::INVALID_SOCKET;
  endpoints.push_back({owner, owner->GetMyAddress(), port ? p : u16(40000 + endpoints.size()), true, 0, 0});
  // Negative handles, so nothing that reaches the system's sockets with one can touch a real descriptor.
  return -(int(endpoints.size() - 1) + 100);
}

void cSimLink::Close(int socket) {
  const int i = -socket - 100;
  if (i >= 0 && i < int(endpoints.size())) endpoints[size_t(i)].open = false;
}

u32 cSimLink::Draw(u32 range) {
  // Arithmetic wraps at 32 bits. The low eight bits are dropped because they repeat with short
  // periods; range must not be zero.
  seed = seed * 1664525u + 1013904223u;
  return (seed >> 8) % range;
}

int cSimLink::Copies(const sDatagram& d) {
  if (copies) return copies(d);
  if (lossPercent + duplicatePercent == 0) return 1;
  const u32 r = Draw(100);
  // With 10 percent loss and 5 percent duplication, draws 0 to 9 give no copy, 10 to 14 give two
  // and 15 to 99 give one.
  return r < lossPercent ? 0 : r < lossPercent + duplicatePercent ? 2 : 1;
}

void cSimLink::Send(int socket, u32 toAddress, u16 toPort, const u8* data, int bytes) {
  const int i = -socket - 100;
  if (i < 0 || i >= int(endpoints.size())) return;
  ++sent;
  endpoints[size_t(i)].sentBytes += u64(bytes > 0 ? bytes : 0);
  const int to = Find(toAddress, toPort);
  // With no open receiver the datagram counts as sent but not as lost, and uses up no draw.
  if (to < 0) return;
  sDatagram d{timeGetTime() + delay, to, endpoints[size_t(i)].address, endpoints[size_t(i)].port,
              std::vector<u8>(data, data + bytes)};
  const int n = Copies(d);
  lost += n == 0;
  doubled += n == 2;
  // Each copy's jitter is added to this base, so the second copy doesn't inherit the first one's.
  const u32 due = d.due;
  for (int k = 0; k < n; ++k) {
    d.due = due + (jitter ? Draw(jitter + 1) : 0);
    queue.push_back(d);
  }
}

bool cSimLink::Receive(int socket, u8* data, int capacity, int* bytes, u32* fromAddress, u16* fromPort) {
  const int i = -socket - 100;
  const u32 now = timeGetTime();
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    // The signed difference survives clock wraparound: now 5 and due 0xFFFFFFFB give 10, so it is
    // due. Among due datagrams the first queued wins, not the earliest due.
    if (it->to != i || s32(now - it->due) < 0) continue;
    const int n = int(it->bytes.size()) < capacity ? int(it->bytes.size()) : capacity;
    if (n > 0) std::memcpy(data, it->bytes.data(), size_t(n));
    *bytes = n;
    *fromAddress = it->fromAddress;
    *fromPort = it->fromPort;
    endpoints[size_t(i)].deliveredBytes += it->bytes.size();
    queue.erase(it);
    return true;
  }
  return false;
}

u64 cSimLink::BytesSentBy(const char* address) const {
  u64 n = 0;
  for (const sEndpoint& e : endpoints)
    if (e.address == winsock::inet_addr(address)) n += e.sentBytes;
  return n;
}

u64 cSimLink::BytesDeliveredTo(const char* address) const {
  u64 n = 0;
  for (const sEndpoint& e : endpoints)
    if (e.address == winsock::inet_addr(address)) n += e.deliveredBytes;
  return n;
}

void cSimLink::Inject(const char* fromAddress, u16 fromPort, const char* toAddress, u16 toPort,
                      const std::vector<u8>& bytes) {
  const int to = Find(winsock::inet_addr(toAddress), winsock::htons(toPort));
  if (to < 0) return;
  // Bypasses delay, loss and the sent counters, and is due at once.
  queue.push_back({timeGetTime(), to, winsock::inet_addr(fromAddress), winsock::htons(fromPort), bytes});
}

sMachine::sMachine(const char* address) {
  OwnAddress = address;
  const NetOwnAddressHook previous = SetNetOwnAddressHook([] { return OwnAddress; });
  comm.Init();
  SetNetOwnAddressHook(previous);
}

void InitWithAddress(cNetwork& net, const char* address) {
  OwnAddress = address;
  const NetOwnAddressHook previous = SetNetOwnAddressHook([] { return OwnAddress; });
  net.Init();
  SetNetOwnAddressHook(previous);
}

sMachine::~sMachine() { comm.Done(); }

void sMachine::Pump() {
  // Both ends process before either sends, so this call's output waits for a later Pump.
  client().ProcessMessages();
  server().ProcessMessages();
  client().SendOutMessages();
  server().SendOutMessages();
}

sServerInfo ServerInfo(int maxPlayers, int dedicated) {
  sServerInfo info;
  std::memset(&info, 0, sizeof(info));
  info.dedicated = dedicated;
  CopyTextField(info.hostName, "Ravonix host");
  info.maxPlayers = u16(maxPlayers);
  CopyTextField(info.mapName, "Demo");
  info.gameType = 1;
  return info;
}

}  // namespace test
