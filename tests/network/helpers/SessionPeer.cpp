// The server half of the two-process session test: hosts a game on port 60005 (own address 127.0.2.1), adds a
// bot, echoes every game message of slot 1 (the bot has 0) back to it (the server alone: the client's port is the
// test's), and exits 0 once that client has logged out (1 on time-out).
#include <cstdio>
#include <cstring>

#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "network/Comm.h"
#include "network/NetHooks.h"
#include "platform/win/Clock.h"
#include "tests/network/helpers/DemoServerInfo.h"

namespace {
cComm* Session = nullptr;

void OnEvent(u32 id, void* data) {
  if (id != EV_NET_DATA || !data) return;
  sNetDatas* datas = static_cast<sNetDatas*>(data);
  for (u32 i = 0; i < datas->count; ++i) {
    sNetMessage& in = datas->first[i];
    if (in.inUse && in.target == 1) {
      sNetMessage echo{1, 0, 0, {}};
      echo.buffer.WriteNetBuffer(&in.buffer);
      Session->server.Send(&echo);
    }
    in.inUse = 0;
  }
  delete datas;
}
}  // namespace

int main() {
  logOpen();
  SetNetOwnAddressHook([] { return "127.0.2.1"; });
  SetNetPostEventHook(OnEvent);
  cVariables::CreateAVar("Network.Bandwidth", 2);
  static cComm comm;
  Session = &comm;
  comm.Init();
  const sServerInfo info = DemoServerInfo("Peer");
  // The server alone: the client's port belongs to the test's process.
  comm.server.Init(&comm.transport);
  comm.server.Start(&info);
  comm.server.BotLogin("\"PeerBot\"", 0);
  std::printf("ready\n");
  std::fflush(stdout);

  bool joined = false;
  const u32 start = timeGetTime();
  while (timeGetTime() - start < 20000) {
    comm.server.ProcessMessages();
    comm.server.SendOutMessages();
    const sNetClientSlot* slot = comm.server.Slot(1);
    if (slot && slot->state == NET_SLOT_CONNECTED && !slot->bot) joined = true;
    if (joined && slot && slot->state != NET_SLOT_CONNECTED) {
      comm.server.Done();
      comm.Done();
      return 0;
    }
    Sleep(5);
  }
  comm.server.Done();
  comm.Done();
  return 1;
}
