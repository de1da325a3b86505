// Feeds arbitrary datagrams to a server and to a client whose session is up, from the address and port of their
// peer, so that out-of-band texts, channel packets and every command reader are reached.
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/Events.h"
#include "kernel/Variables.h"
#include "network/NetHooks.h"
#include "platform/win/Clock.h"
#include "tests/network/SimNetwork.h"

namespace {

void Consume(u32 id, void* data) {
  if (id != EV_NET_DATA || !data) return;
  sNetDatas* datas = static_cast<sNetDatas*>(data);
  for (u32 i = 0; i < datas->count; ++i) datas->first[i].inUse = 0;
  delete datas;
}

struct sWorld {
  test::cSimLink link;
  std::unique_ptr<test::sMachine> server, client;

  sWorld() {
    platform::UseManualClock(1000);
    SetNetPostEventHook(Consume);
    SetNetLink(&link);
    cVariables::CreateAVar("Network.Bandwidth", 3);
    Rebuild();
  }
  void Step() {
    platform::AdvanceManualClock(20);
    server->Pump();
    client->Pump();
  }
  // A fresh session whenever the input ended the last one.
  void Rebuild() {
    client.reset();
    server.reset();
    server = std::make_unique<test::sMachine>("127.0.1.1");
    const sServerInfo info = test::ServerInfo(4);
    server->comm.StartSession(&info);
    server->server().BotLogin("\"Bot\"", 0);
    client = std::make_unique<test::sMachine>("127.0.1.2");
    client->comm.StartSession(nullptr);
    client->client().Login("127.0.1.1:60005");
    for (int i = 0; i < 100 && client->client().State() != NET_CLIENT_LOGGED_IN; ++i) Step();
  }
};

// A channel packet (first bits 0, 1) gets the live session token, so the input reaches the channel and the
// command readers behind it instead of stopping at the token.
std::vector<u8> WithToken(const std::vector<u8>& datagram, u32 token) {
  constexpr int TOKEN_AT = 25;
  if (datagram.size() < 8 || (datagram[0] & 3) != 2) return datagram;
  cNetBuffer in;
  in.SetMaxSize(cNetBuffer::AREA_BYTES);
  in.WriteBits(datagram.data(), int(datagram.size()) * 8);
  cNetBuffer out;
  out.SetMaxSize(cNetBuffer::AREA_BYTES);
  out.WriteUnsignedINT(in.ReadUnsignedINT(TOKEN_AT), TOKEN_AT);
  in.ReadUnsignedINT(32);
  out.WriteUnsignedINT(token, 32);
  while (in.GetReadableBits() > 0) out.WriteBit(in.ReadBit());
  return std::vector<u8>(out.GetBuffer(), out.GetBuffer() + out.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static sWorld* world = new sWorld;
  if (size < 1) return 0;
  const bool toServer = data[0] & 1;
  const sNetChannel* channel = world->client->client().Channel();
  const std::vector<u8> datagram = WithToken(std::vector<u8>(data + 1, data + (size > 1560 ? 1560 : size)),
                                             channel ? channel->token : 0);
  if (toServer)
    world->link.Inject("127.0.1.2", NET_CLIENT_PORT, "127.0.1.1", NET_SERVER_PORT, datagram);
  else
    world->link.Inject("127.0.1.1", NET_SERVER_PORT, "127.0.1.2", NET_CLIENT_PORT, datagram);
  world->Step();
  world->Step();
  if (world->client->client().State() != NET_CLIENT_LOGGED_IN || !world->server->server().IsStarted())
    world->Rebuild();
  return 0;
}
