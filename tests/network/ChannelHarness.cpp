/*
 * Carries numbered elements between two channels of one cNetwork. Reliable and Unreliable only
 * queue an element; Step sends it, Collect moves the datagrams through Carry onto toB and toA, and
 * Deliver hands them to Receive, which sorts the numbers into atA and atB. The link's chances all
 * come from seed, so the same calls with the same seed repeat a run.
 */
#include "tests/network/ChannelHarness.h"

#include <cstring>

#include "network/NetHooks.h"
#include "platform/win/Clock.h"

namespace test {

cChannelPair::cChannelPair() {
  platform::UseManualClock(1000);
  // The hook is set only around Init, so the fixed address does not outlast it.
  SetNetOwnAddressHook([] { return "127.0.1.1"; });
  net.Init();
  SetNetOwnAddressHook(nullptr);
  const sNetAddress self{1, net.GetMyAddress(), 0};
  sSocketAddr none;
  std::memset(&none, 0, sizeof(none));
  none.socket = winsock::INVALID_SOCKET;
  net.OpenChannel(&a, self, none, 0, 0.0f);
  net.OpenChannel(&b, self, none, 1, 0.0f);
}

// The channels close while net is still up, and the system clock returns for the tests that
// follow.
cChannelPair::~cChannelPair() {
  net.CloseChannel(&a);
  net.CloseChannel(&b);
  net.Done();
  platform::UseSystemClock();
}

// The low bits of such a generator repeat soonest, so eight are dropped: seed 1 becomes 1015568748
// and gives 3967065.
u32 cChannelPair::Draw() {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

std::vector<std::vector<u8>> cChannelPair::TakeSent(int queue) {
  std::vector<std::vector<u8>> out;
  cNetBuffer buffer;
  buffer.SetMaxSize(NET_RECEIVE_BYTES);
  sNetAddress from{1, 0, 0};
  while (net.ReadData(winsock::INVALID_SOCKET, &buffer, &from, queue))
    out.emplace_back(buffer.GetBuffer(), buffer.GetBuffer() + buffer.GetSize());
  return out;
}

void cChannelPair::Carry(int queue, std::deque<std::vector<u8>>& link) {
  for (std::vector<u8>& d : TakeSent(queue)) {
    // The chance is at least 0 and below 1, so loss 0 drops nothing and loss 1 everything.
    const float chance = float(Draw() & 0xFFFF) / 65536.0f;
    if (chance < loss) continue;
    if (float(Draw() & 0xFFFF) / 65536.0f < duplicate) link.push_back(d);
    // With 3 datagrams waiting the index is 0 to 2, so a reordered one overtakes at least one.
    if (!link.empty() && float(Draw() & 0xFFFF) / 65536.0f < reorder)
      link.insert(link.begin() + long(Draw() % link.size()), std::move(d));
    else
      link.push_back(std::move(d));
  }
}

void cChannelPair::Collect() {
  Carry(0, toB);
  Carry(1, toA);
}

void cChannelPair::Deliver() {
  while (!toB.empty()) {
    // What a channel sends while receiving stays in net's queue until the next Collect.
    const std::vector<u8> d = std::move(toB.front());
    toB.pop_front();
    Receive(&b, d.data(), int(d.size()), &atB);
  }
  while (!toA.empty()) {
    const std::vector<u8> d = std::move(toA.front());
    toA.pop_front();
    Receive(&a, d.data(), int(d.size()), &atA);
  }
}

bool cChannelPair::Receive(sNetChannel* channel, const u8* data, int bytes, sReceived* into) {
  cNetBuffer packet;
  packet.SetMaxSize(NET_RECEIVE_BYTES);
  if (bytes > NET_RECEIVE_BYTES) bytes = NET_RECEIVE_BYTES;
  std::memcpy(packet.GetBuffer(), data, size_t(bytes));
  packet.SetSizeBits(bytes * 8);
  // A channel packet starts with the bits 0 and 1; out-of-band text starts with two zeros.
  if (packet.ReadBit() || !packet.ReadBit()) return false;  // not a channel packet
  if (!net.ProcessMessage(channel, &packet)) return false;
  cNetBuffer* element = nullptr;
  while (net.GetNextPacket(channel, &packet, &element)) {
    // A pass without an element is skipped, as later ones in the packet still count.
    if (!element) continue;
    const u32 command = element->ReadUnsignedINT(4);
    if (command == NETCMD_END) break;
    u32 number;
    element->ReadDword(number);
    if (command == CMD_RELIABLE) into->reliables.push_back(number);
    if (command == CMD_UNRELIABLE) into->unreliables.push_back(number);
    if (command == NETCMD_DATA) ++into->objectUpdates;
  }
  return true;
}

void cChannelPair::Reliable(sNetChannel* channel, u32 number) {
  cNetBuffer* e = net.AttachReliable(channel);
  e->WriteUnsignedINT(CMD_RELIABLE, 4);
  e->WriteDword(number);
}

void cChannelPair::Unreliable(sNetChannel* channel, u32 number) {
  cNetBuffer* e = net.AttachDatagram(channel);
  e->WriteUnsignedINT(CMD_UNRELIABLE, 4);
  e->WriteDword(number);
}

void cChannelPair::Step() {
  platform::AdvanceManualClock(10);
  // Counting before the test puts the first ping in the tenth step.
  ++steps;
  for (sNetChannel* c : {&a, &b}) {
    if (net.CanSend(c)) net.SendData(c);
    if (steps % 10 == 0) net.SendPing(c);
  }
  Collect();
  Deliver();
}

}  // namespace test
