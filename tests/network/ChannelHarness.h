// Two channel ends in one process over the loopback queues, with a link between them that can lose, duplicate
// and reorder datagrams, driven by a manual clock.
#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "network/NetBuffer.h"
#include "network/Network.h"

namespace test {

struct sReceived {
  std::vector<u32> reliables;
  std::vector<u32> unreliables;
  int objectUpdates = 0;
};

class cChannelPair {
 public:
  enum { CMD_RELIABLE = 3, CMD_UNRELIABLE = 4 };
  cChannelPair();
  ~cChannelPair();

  // Link behaviour, drawn from a seeded generator of the test.
  float loss = 0.0f, duplicate = 0.0f, reorder = 0.0f;
  u32 seed = 1;

  cNetwork net;
  sNetChannel a, b;  // a: client side (queue 0), b: server side (queue 1)
  sReceived atA, atB;

  // Moves what each side has sent onto the link (applying loss, duplication and reordering).
  void Collect();
  // Delivers everything on the link to its receiver.
  void Deliver();
  // Feeds one datagram to a channel as a session layer would; returns whether it was a new data packet.
  bool Receive(sNetChannel* channel, const u8* data, int bytes, sReceived* into);
  // Queues a numbered reliable or unreliable element on a channel.
  void Reliable(sNetChannel* channel, u32 number);
  void Unreliable(sNetChannel* channel, u32 number);
  // One step of 10 ms: each side sends data when it may, pings every 100 ms, then the link carries it.
  void Step();
  std::vector<std::vector<u8>> TakeSent(int queue);

 private:
  u32 Draw();
  void Carry(int queue, std::deque<std::vector<u8>>& link);
  std::deque<std::vector<u8>> toA, toB;
  u32 steps = 0;
};

}  // namespace test
