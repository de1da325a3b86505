// Feeds arbitrary datagrams to a channel the way the session layers read them, and arbitrary element streams
// straight to the element reader, on a channel that has packets and reliables in flight.
#include <cstring>

#include "network/NetHooks.h"
#include "network/NetInteligentObject.h"
#include "network/Network.h"

namespace {
class cObject : public cNetInteligentObject {
 public:
  // The mask itself is the content, so the packets of the four setup rounds differ; an empty mask
  // packs nothing.
  u32 Pack(cNetBuffer* b) override {
    if (!GetMask()) return 0;
    b->WriteDword(GetMask());
    return 1;
  }
};

// The transport is built on the first input and kept for the life of the process. Later inputs
// share it, so each must leave its queues empty and its channel closed.
cNetwork& Net() {
  static cNetwork* net = [] {
    SetNetOwnAddressHook([] { return "127.0.1.1"; });
    cNetwork* n = new cNetwork;
    n->Init();
    return n;
  }();
  return *net;
}

// Elements are read with the same sequence of readers whatever their command, so the readers also
// meet data that was not written for them and may be too short.
void ReadElements(cNetwork& net, sNetChannel* channel, cNetBuffer* packet) {
  cNetBuffer* element = nullptr;
  while (net.GetNextPacket(channel, packet, &element)) {
    if (!element) continue;
    const u32 command = element->ReadUnsignedINT(4);
    if (command == NETCMD_END) break;
    char text[64];
    element->ReadString(text);
    element->ReadSmallFloat();
    element->ReadNormalVector();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 1) return 0;
  cNetwork& net = Net();
  sNetChannel channel;
  sSocketAddr none;
  std::memset(&none, 0, sizeof(none));
  none.socket = winsock::INVALID_SOCKET;
  // Bit 0 of the first byte picks the queue and bit 1 picks the route below; the message starts at
  // the second byte.
  net.OpenChannel(&channel, sNetAddress{1, net.GetMyAddress(), 0}, none, data[0] & 1, 0.0f);
  cObject object;
  net.AddInteligentObjectToChannel(&channel, &object);
  // Four rounds set mask bits 1, 2, 4 and 8 and queue a reliable each. Their packets are then
  // thrown away unread, so they stay unacknowledged when the input arrives.
  for (int i = 0; i < 4; ++i) {
    object.AddMask(1u << i);
    cNetBuffer* r = net.AttachReliable(&channel);
    r->WriteUnsignedINT(3, 4);
    r->WriteDword(u32(i));
    net.SendData(&channel);
  }
  net.ClearLoopback();

  cNetBuffer packet;
  packet.SetMaxSize(NET_RECEIVE_BYTES);
  const size_t bytes = size - 1 < size_t(NET_RECEIVE_BYTES) ? size - 1 : size_t(NET_RECEIVE_BYTES);
  std::memcpy(packet.GetBuffer(), data + 1, bytes);
  packet.SetSizeBits(int(bytes) * 8);
  if (data[0] & 2) {
    ReadElements(net, &channel, &packet);
  } else if (!packet.ReadBit() && packet.ReadBit()) {
    if (net.ProcessMessage(&channel, &packet)) ReadElements(net, &channel, &packet);
  } else {
    char text[1024];
    packet.ReadString(text);
  }
  // Sending once more makes the channel work from whatever state the input left.
  net.SendData(&channel);
  net.ClearLoopback();
  net.CloseChannel(&channel);
  return 0;
}
