// Whole machines of one match in one process: the session harness beside a game fixture. One process has one set
// of game records, so while the match runs they are the listen server's: its boxes go through its hub at once (its
// own client's and its server's), and a remote client's are kept as they arrive, to be read afterwards into fresh
// records.
#pragma once
#include <functional>
#include <vector>

#include "game/GameMessages.h"
#include "game/Server.h"
#include "game/ServerMessages.h"
#include "kernel/Events.h"
#include "kernel/Variables.h"
#include "tests/game/ClientReaderFixture.h"
#include "tests/network/SessionHarness.h"

namespace test {

// The session harness as a member of a game fixture (each is a test of its own kind).
class cNet : public cSessionTest {
 public:
  void TestBody() override {}
  using cSessionTest::Host;
  using cSessionTest::Joiner;
  using cSessionTest::link;
  using cSessionTest::Machine;
  using cSessionTest::machines;
  using cSessionTest::SetUp;
  using cSessionTest::TearDown;
};

inline sMachine* Pumping = nullptr;  // the machine whose session layers are posting
inline sMachine* Remote = nullptr;
inline std::vector<sNetMessage> RemoteBoxes;  // what reached the remote client, in order
inline std::vector<sNetMessage> HostBoxes;    // copies of what reached the listen server's own client

inline void ForgetBoxes() {
  RemoteBoxes.clear();
  HostBoxes.clear();
  Remote = Pumping = nullptr;
}

// The game tasks' side of EV_NET_DATA (install with SetNetPostEventHook).
inline void Arrive(u32 id, void* data) {
  if (id != EV_NET_DATA || !data) return;
  sNetDatas* datas = static_cast<sNetDatas*>(data);
  if (Pumping == Remote) {
    for (u32 i = 0; i < datas->count; ++i)
      if (datas->first[i].inUse) {
        RemoteBoxes.push_back(datas->first[i]);
        datas->first[i].inUse = 0;
      }
  } else {
    for (u32 i = 0; i < datas->count; ++i)
      if (datas->first[i].inUse && datas->first[i].target == NET_TARGET_SERVER) HostBoxes.push_back(datas->first[i]);
    ServerHub->DispatchPackets(datas);
  }
  delete datas;
}

// One round of every machine's session layers.
inline void PumpMachines(cNet& net) {
  for (auto& m : net.machines) {
    Pumping = m.get();
    m->Pump();
  }
  Pumping = nullptr;
}

// Logs in, running `step` until the login is accepted or `ms` passed.
inline bool JoinServer(sMachine& m, const char* server, u32 stepMs, const std::function<void()>& step,
                       u32 ms = 3000) {
  m.client().Login(server);
  for (u32 t = 0; t < ms && m.client().State() != NET_CLIENT_LOGGED_IN; t += stepMs) step();
  return m.client().State() == NET_CLIENT_LOGGED_IN;
}

// A client's run of game messages to the server.
inline void SendRun(sMachine& m, const std::vector<sGameMessage>& messages) {
  sNetMessage run{NET_TARGET_SERVER, 0, 0, {}};
  run.buffer.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
  for (const sGameMessage& g : messages) WriteMessageFields(run.buffer, GAME_TO_SERVER, g);
  run.buffer.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
  m.client().Send(&run);
}

// A kept box read through the hub as it arrived.
inline void DispatchBox(sNetMessage& box) {
  sNetDatas* datas = new sNetDatas;
  datas->count = 1;
  datas->first = &box;
  box.inUse = 1;
  ServerHub->DispatchPackets(datas);
  delete datas;
}

// A game fixture with the session harness beside it: the match's machines post into the hub through Arrive.
class cSessionMatchTest : public cClientReaderTest {
 protected:
  void SetUp() override {
    net.SetUp();  // first: its folder is the one the game fixture writes its files into
    cClientReaderTest::SetUp();
    Clear();
    cBase::ReleaseRecords();
    SetGameMessageSender(nullptr);  // the runs leave through the session layers
    SetNetPostEventHook(Arrive);
    ForgetBoxes();
  }
  void TearDown() override {
    SetNetPostEventHook(nullptr);
    if (ServerHub) ServerHub->Done();
    delete ServerHub;
    ServerHub = nullptr;
    cVariables::SetPtr("Network.Send", nullptr);
    ForgetBoxes();
    cClientReaderTest::TearDown();
    net.TearDown();
  }

  // The scene task's part, the same on every machine: it builds what the records name once they exist (a vehicle
  // with its car control and its game-play file's seats, a soldier with an armed control).
  void BuildVehicle(int id, const cVector& at, int seats = 0b111) {
    sVehicleRecord* v = cBase::FindVehicleById(id);
    if (!v || v->state == RECORD_BUILT) return;
    v->physObject = Body(at);
    v->physObject->SetControl(new cCarControl());  // the body owns its control
    v->state = RECORD_BUILT;
    v->seatMask = seats;
  }
  void BuildSoldier(int slot, const cVector& at) {
    sSoldierRecord* s = cBase::PlayerSlots[slot].soldier;
    if (!s || s->state == RECORD_BUILT) return;
    cObjectControl* c = new cArmedControl();
    controls.emplace_back(c);
    c->Set(Body(at));
    c->AttachPointer(reinterpret_cast<void**>(&s->control));
    s->state = RECORD_BUILT;
  }

  // The listen server's session with a hub, its own client logged in (slot 0), then a remote client (slot 1), each
  // through `join`; `published` sends through the host's session. Answers the host, or null when a login failed.
  sMachine* StartListenMatch(const std::function<bool(sMachine&, const char*)>& join) {
    sMachine& host = net.Host();
    published = {true, true, &host.comm};
    cVariables::SetPtr("Network.Send", &published);
    // A game task may have made the hub already.
    if (!ServerHub) ServerHub = new cServer;
    ServerHub->Init();
    if (!join(host, "localhost")) return nullptr;
    Remote = &net.Joiner("127.0.1.2");
    if (!join(*Remote, "127.0.1.1:60005") || Remote->client().LoginRecord().slot != 1) return nullptr;
    for (int slot : {0, 1}) ServerHub->AddClient(slot);
    return &host;
  }

  cNet net;
  cNetworkSend published{};
};

}  // namespace test
