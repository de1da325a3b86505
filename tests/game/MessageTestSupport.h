// Test support for the game channel: a sender that records every run leaving the machine, a builder of raw runs
// (any id, any field values, cut anywhere) for hostile input, and handlers that record what the run reader hands on.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ClientMessages.h"
#include "game/GameMessageSender.h"
#include "game/GameMessages.h"
#include "game/ServerMessages.h"
#include "tests/network/BitString.h"

namespace test {

struct sSentRun {
  std::string via;  // "client", "server" or "dedicated"
  s32 target;
  u32 kind;
  std::string bits;
};

// Records each message's target, delivery mode and bits, and empties it as the session layers do.
class cRecordingSender : public cGameMessageSender {
 public:
  cRecordingSender() { SetGameMessageSender(this); }
  ~cRecordingSender() override { SetGameMessageSender(nullptr); }
  void ClientSend(cNetworkSend*, sNetMessage* m) override { Record("client", m); }
  int ServerSend(cNetworkSend*, sNetMessage* m) override {
    Record("server", m);
    return 0;
  }
  void SendToDedicatedClient(cNetworkSend*, sNetMessage* m) override { Record("dedicated", m); }
  std::vector<sSentRun> runs;

 private:
  void Record(const char* via, sNetMessage* m) {
    runs.push_back({via, m->target, m->kind, Stream(m->buffer)});
    m->buffer.Clean();
  }
};

// A run written bit by bit: the channel, ids and fields of any value, cut anywhere.
class cRawRun {
 public:
  cRawRun& Channel(u32 c = NET_CHANNEL_GAME) { return Put(c, MSG_CHANNEL_BITS); }
  cRawRun& Id(int id) { return Put(u32(id), MSG_ID_BITS); }
  cRawRun& Put(u32 v, int n) {
    bits += Bits(v, n);
    return *this;
  }
  cRawRun& F(float f) {
    bits += Raw(f);
    return *this;
  }
  cRawRun& Text(const std::string& t, bool zero = true) {
    for (unsigned char c : t) Put(c, 8);
    if (zero) Put(0, 8);
    return *this;
  }
  cRawRun& End() { return Id(MSG_END); }
  cRawRun& Append(const std::string& more) {
    bits += more;
    return *this;
  }
  // The run as a received buffer, the first `cut` bits only when cut is given.
  cNetBuffer Buffer(int cut = -1) const {
    cNetBuffer b;
    b.SetMaxSizeBits(cNetBuffer::AREA_BITS);
    const int n = cut < 0 || cut > int(bits.size()) ? int(bits.size()) : cut;
    for (int i = 0; i < n; ++i) b.WriteBit(bits[i] == '1');
    b.BeginRead();
    return b;
  }
  std::string bits;
};

struct sReceived {
  sGameMessage message;
  int sender;
};

// Every message the run reader hands on, for every id of both directions.
inline std::vector<sReceived>& Received() {
  static std::vector<sReceived> received;
  return received;
}

inline void RecordAllMessages() {
  Received().clear();
  for (int id = 1; id < 64; ++id) {
    const tGameMessageHandler h = [](const sGameMessage& m, int sender) { Received().push_back({m, sender}); };
    SetGameMessageHandler(GAME_TO_SERVER, id, h);
    SetGameMessageHandler(GAME_TO_CLIENT, id, h);
  }
}

// Reads the channel as the hub does, then the run.
inline void ReadRun(cNetBuffer b, eGameDirection direction, int sender) {
  b.BeginRead();
  EXPECT_EQ(b.ReadUnsignedINT(MSG_CHANNEL_BITS), NET_CHANNEL_GAME);
  ReadMessageRun(b, direction, sender);
}

// A sent run's bits as a buffer.
inline cNetBuffer FromBits(const std::string& bits) {
  cRawRun r;
  r.bits = bits;
  return r.Buffer();
}

}  // namespace test
