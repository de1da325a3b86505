// Game messages packed and read per second: a server tick's worth of small broadcast messages and a client's
// requests, each run ended, sent to nowhere and read back by the run reader.
#include <benchmark/benchmark.h>

#include <string>

#include "game/ClientMessages.h"
#include "game/GameMessageSender.h"
#include "game/GameMessages.h"
#include "game/ServerMessages.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"

namespace {
// Reads every run it is given, as the receiving machine would.
class cLoopback : public cGameMessageSender {
 public:
  void ClientSend(cNetworkSend*, sNetMessage* m) override { Read(m, GAME_TO_SERVER); }
  int ServerSend(cNetworkSend*, sNetMessage* m) override {
    Read(m, GAME_TO_CLIENT);
    return 0;
  }
  void SendToDedicatedClient(cNetworkSend*, sNetMessage* m) override { Read(m, GAME_TO_CLIENT); }

 private:
  static void Read(sNetMessage* m, eGameDirection d) {
    m->buffer.BeginRead();
    m->buffer.ReadUnsignedINT(MSG_CHANNEL_BITS);
    ReadMessageRun(m->buffer, d, 0);
    m->buffer.Clean();
  }
};

int Handled = 0;

void ServerMessages(benchmark::State& state) {
  logOpen();
  cLoopback loopback;
  SetGameMessageSender(&loopback);
  SetGameMessageHandler(GAME_TO_CLIENT, MSG_SV_AMMO_REFILL, [](const sGameMessage&, int) { ++Handled; });
  cNetworkSend send{true, false, nullptr};
  ServerBroadcastMode = 0;
  ServerBroadcastMessage.target = NET_TARGET_ALL;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      ServerSendAmmoRefill(&send, &ServerBroadcastMessage, i, 0.5f);
      ServerSendKill(&send, &ServerBroadcastMessage, i, i + 1);
      ServerSendTeamScore(&send, &ServerBroadcastMessage, i & 1, -i);
    }
    FlushServerMessage(&send, &ServerBroadcastMessage);
  }
  state.SetItemsProcessed(state.iterations() * 300);
  SetGameMessageSender(nullptr);
  ClearGameMessageHandlers();
}
BENCHMARK(ServerMessages);

void ClientChats(benchmark::State& state) {
  logOpen();
  cLoopback loopback;
  SetGameMessageSender(&loopback);
  const std::string line(40, 'c');
  cNetworkSend send{false, true, nullptr};
  cVariables::SetPtr("Network.Send", &send);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      SendChatToAll(1, line.c_str());
      SendTeamCommand(1, 2, i);
    }
    FlushClientMessages(&send, &ClientMessageBuffer);
  }
  state.SetItemsProcessed(state.iterations() * 200);
  cVariables::SetPtr("Network.Send", nullptr);
  SetGameMessageSender(nullptr);
}
BENCHMARK(ClientChats);
}  // namespace
