// The few places where the network layer reaches the task engine and the configuration variables. Each is one
// function behind a replaceable hook: by default they post through cGameEngine::AddEvent and read the variable
// "Network.OwnAddress"; tests install recorders (a null hook restores the default).
#pragma once
#include "kernel/Types.h"

// Posts an engine event (id from kernel/Events.h) with its data word.
typedef void (*NetPostEventHook)(u32 id, void* data);
void NetPostEvent(u32 id, void* data);
NetPostEventHook SetNetPostEventHook(NetPostEventHook hook);

// The own-address setting: dotted IPv4 text, or null / empty for the machine's first non-loopback address.
typedef const char* (*NetOwnAddressHook)();
const char* NetOwnAddressSetting();
NetOwnAddressHook SetNetOwnAddressHook(NetOwnAddressHook hook);

// A simulated network between several transports of one process, for tests: while a link is set, sockets are
// opened on it instead of the system, and datagrams to other addresses travel through it. Addresses and ports in
// network byte order. Null restores the system's sockets.
class cNetwork;
class cNetLink {
 public:
  virtual ~cNetLink() = default;
  virtual int Open(cNetwork* owner, int port) = 0;
  virtual void Close(int socket) = 0;
  virtual void Send(int socket, u32 toAddress, u16 toPort, const u8* data, int bytes) = 0;
  // The next datagram due on the socket: its bytes (at most capacity) and sender; false when none is due.
  virtual bool Receive(int socket, u8* data, int capacity, int* bytes, u32* fromAddress, u16* fromPort) = 0;
};
cNetLink* NetLink();
void SetNetLink(cNetLink* link);
