// One socket that sends from, and receives at, any address of this machine: the load generator of the master
// plays thousands of servers, each on its own loopback address, through it. Addresses and ports in network byte
// order.
#pragma once
#include "platform/Types.h"

namespace listing {

// Bound to 0.0.0.0:0, non-blocking, with large buffers; -1 on failure.
int OpenAnyAddressSocket();
void CloseAnyAddressSocket(int socket);
u16 AnyAddressSocketPort(int socket);
bool SendFrom(int socket, u32 from, u32 to, u16 toPort, const u8* data, int length);
// The next datagram and the local address it was sent to; -1 when none is waiting.
int ReceiveAt(int socket, u8* data, int capacity, u32* from, u16* fromPort, u32* at);

}  // namespace listing
