// Packets packed and parsed per second, and the bytes on the wire per replicated object update.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "network/NetHooks.h"
#include "network/NetInteligentObject.h"
#include "network/Network.h"

namespace {

// A replicated record shaped like a moving body: position, velocity, orientation and a state word.
class cMover : public cNetInteligentObject {
 public:
  // Returning 0 for an empty mask means nothing was written. The GUID takes 8 bits, so at most 256
  // movers can be told apart; the largest benchmark uses 0 to 31.
  u32 Pack(cNetBuffer* b) override {
    if (!GetMask()) return 0;
    b->WriteUnsignedINT(GetGUID(), 8);
    b->WriteVector(x, 2.0f, -7.25f);
    b->WriteVector(0.5f, 0.0f, 3.125f);
    b->WriteNormalVector(0.6f, 0.0f, -0.8f);
    b->WriteWord(0x43E7);
    return 1;
  }
  float x = 100.0f;
};

// Both channels live in one transport and address its own peer, port 0, so packets travel through
// the loopback queues without a socket. Channel a sends into queue 0 and b into queue 1, and
// RoundTrip reads them in that pairing.
struct sFixture {
  sFixture(int movers) {
    SetNetOwnAddressHook([] { return "127.0.1.1"; });
    net.Init();
    SetNetOwnAddressHook(nullptr);
    sSocketAddr none;
    std::memset(&none, 0, sizeof(none));
    none.socket = winsock::INVALID_SOCKET;
    const sNetAddress self{1, net.GetMyAddress(), 0};
    net.OpenChannel(&a, self, none, 0, 0.0f);
    net.OpenChannel(&b, self, none, 1, 0.0f);
    net.SetSendBufferSize(&a, NET_MAX_PACKET_BYTES);
    objects.reset(new cMover[size_t(movers)]);
    count = movers;
    for (int i = 0; i < count; ++i) {
      objects[i].SetGUID(u32(i));
      net.AddInteligentObjectToChannel(&a, &objects[i]);
    }
    packet.SetMaxSize(NET_RECEIVE_BYTES);
  }
  ~sFixture() {
    net.CloseChannel(&a);
    net.CloseChannel(&b);
    net.Done();
  }
  // One packet from a to b, read to its end; returns its bytes and counts the object updates read.
  int RoundTrip(int* updates) {
    // The masks are raised again each round, because Pack writes nothing for an object whose mask
    // is empty and the round would then carry no updates.
    for (int i = 0; i < count; ++i) objects[i].AddMask(1);
    cNetBuffer* r = net.AttachReliable(&a);
    r->WriteUnsignedINT(3, 4);
    r->WriteDword(42);
    const int bytes = net.SendData(&a);
    sNetAddress from{1, 0, 0};
    while (net.ReadData(winsock::INVALID_SOCKET, &packet, &from, 0)) {
      // The two leading bits are read off unchecked, since only channel packets travel here, and
      // ProcessMessage expects the reader to stand behind them.
      packet.ReadBit();
      packet.ReadBit();
      if (!net.ProcessMessage(&b, &packet)) continue;
      cNetBuffer* e = nullptr;
      while (net.GetNextPacket(&b, &packet, &e)) {
        if (!e) continue;
        const u32 command = e->ReadUnsignedINT(4);
        if (command == NETCMD_END) break;
        // Only data elements count as updates; the one reliable sent each round is left out.
        if (command == NETCMD_DATA) ++*updates;
      }
    }
    net.SendAck(&b);  // keeps a's packets in flight below the limit
    // Channel a has to read b's acknowledgement before the next round, or its packets would stay
    // in flight.
    while (net.ReadData(winsock::INVALID_SOCKET, &packet, &from, 1)) {
      packet.ReadBit();
      packet.ReadBit();
      net.ProcessMessage(&a, &packet);
    }
    return bytes;
  }
  cNetwork net;
  sNetChannel a, b;
  std::unique_ptr<cMover[]> objects;
  int count = 0;
  cNetBuffer packet;
};

// `bytes` sums what SendData returns for a, so headers and the reliable are included and b's
// acknowledgements are not. That fixed cost is shared among the updates, so bytes/update weighs
// heaviest with a single mover. Without updates the counter is 0, which avoids a division by zero.
void BM_PacketPackAndParse(benchmark::State& state) {
  sFixture f(int(state.range(0)));
  int updates = 0;
  s64 bytes = 0;
  for (auto _ : state) bytes += f.RoundTrip(&updates);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
  state.counters["packets/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes/packet"] = double(bytes) / double(state.iterations());
  state.counters["bytes/update"] = updates ? double(bytes) / double(updates) : 0.0;
  state.counters["updates/packet"] = double(updates) / double(state.iterations());
}
BENCHMARK(BM_PacketPackAndParse)->Arg(1)->Arg(8)->Arg(32);

// Each iteration writes and reads 100 pairs, hence 200 items. The integers 0 to 99 fit in 7 bits,
// whose limit is 127, and the floats run from 0 to about 36.6.
void BM_BitStreamWriteRead(benchmark::State& state) {
  cNetBuffer b;
  b.SetMaxSize(cNetBuffer::AREA_BYTES);
  for (auto _ : state) {
    b.Clean();
    for (int i = 0; i < 100; ++i) {
      b.WriteUnsignedINT(u32(i), 7);
      b.WriteSmallFloat(float(i) * 0.37f);
    }
    u32 sum = 0;
    for (int i = 0; i < 100; ++i) {
      sum += b.ReadUnsignedINT(7);
      sum += u32(b.ReadSmallFloat());
    }
    // The sum depends on the values read, so handing it over keeps the compiler from removing the
    // reads.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_BitStreamWriteRead);

}  // namespace
