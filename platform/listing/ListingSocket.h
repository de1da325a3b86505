// Datagram sending and receiving for the listing kit over the Winsock layer, addresses in network byte order.
#pragma once
#include "platform/Types.h"
#include "platform/net/Winsock.h"

namespace listing {

void SendTo(winsock::SOCKET socket, u32 address, u16 port, const u8* data, int length);
// A bound, non-blocking socket with broadcast allowed (port in host order, 0 = any); INVALID_SOCKET on failure.
winsock::SOCKET OpenSocket(u32 address, int port);
// The next datagram, or -1 when none is waiting.
int Receive(winsock::SOCKET socket, u8* data, int capacity, u32* address, u16* port);

}  // namespace listing
