// One scripted match in one process over the simulated loopback network: a listen server whose own client holds slot
// 0 and a remote client in slot 1. The server decides, its own client and the remote one apply what it broadcasts.
// One process has one set of game records, so while the match runs they are the listen server's; the remote
// machine's boxes are kept as they arrive and read afterwards into fresh records, with the same world-building steps
// (the scene task's part) at the same points of its stream. At the end both machines' records, taken as text, agree.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/Server.h"
#include "game/ServerMessages.h"
#include "physics/CarControl.h"
#include "tests/game/session/SessionMatch.h"

namespace test {
namespace {

class ClientMatch : public cSessionMatchTest {
 protected:
  void SetUp() override {
    cSessionMatchTest::SetUp();
    cBase::ResetRecords();
  }

  // What both machines start with before the server's messages: the registered players (from the session's player
  // information) and the game-play tables every machine reads.
  void Machine(bool server, int localSlot) {
    IsServer = server ? 1 : 0;
    IsDedicatedServer = 0;
    LocalPlayerSlot = localSlot;
    cBase::SceneStateLoaded = 0;
    cBase::GameOverFlag = 0;
    cBase::CurrentGameMode = GAME_MODE_DOMINATION;
    for (int slot : {0, 1}) Use(slot, slot == 0 ? TEAM_GREEN : TEAM_RED);
  }
  // The server's scene state, as its game-play files give it.
  void ServerScene() {
    AddWeapon(44, "Rifle");
    // A cast of each side: the green team plays cast 30, the red team cast 29.
    ASSERT_EQ(AddCast(30, "Hunter", "F\\", "T\\", 0, nullptr, 100, 0, 1), 30);
    ASSERT_EQ(AddCast(29, "Raider", "F\\", "T\\", 0, nullptr, 100, 0, 0), 29);  // the machine side's
    ASSERT_EQ(cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 10), 1);
    ASSERT_EQ(cBase::AddBase(2, "GreenBase", 0, TEAM_GREEN, 200, 0, 0, 10), 2);
    ASSERT_EQ(cBase::AddBase(3, "Hill", 1, TEAM_SPECTATOR, 100, 0, 0, 10), 3);
    ASSERT_EQ(cBase::AddRespawnPoint(11, "RedBase", -10, 0, 0, 0, 0, 1, TEAM_RED), 11);
    ASSERT_EQ(cBase::AddRespawnPoint(21, "GreenBase", 210, 0, 0, 0, 0, 1, TEAM_GREEN), 21);
    cBase::AddVehicle(5, "RedBase", "Car", cVector(2, 0, 0), cVector(0, 0, 1), 0b111, TEAM_RED, 20, 100, 0, 0, 1000, "",
                      1);
    cBase::SceneStateLoaded = 1;
    cBase::MatchStarted = 1;
    cBase::TimeLimit = 0;
    cBase::IdCounter = 100;
  }

  // The scene task's part, the same on both machines.
  void World() {
    BuildVehicle(5, cVector(2, 0, 0));
    BuildSoldier(1, cVector(0, 0, 0));
    BuildSoldier(0, cVector(0, 0, 20));
  }

  // Runs every machine's session layers every 20 ms, then the server tick's sending part.
  void Play(u32 ms) {
    for (u32 t = 0; t < ms; t += 20) {
      platform::AdvanceManualClock(20);
      cGameEngine::SimulatedTime += 20;
      PumpMachines(net);
      SendDueFullGameStates();
      FlushServerMessage(&published, &ServerBroadcastMessage);
    }
  }
  bool Join(sMachine& m, const char* server) {
    return JoinServer(m, server, 20, [&] { Play(20); });
  }
  // A client's run to the server, then the exchange and the world's part; the remote stream is marked there.
  void Say(sMachine& m, const std::vector<sGameMessage>& messages) {
    SendRun(m, messages);
    Exchange();
  }
  // The server's own decision, broadcast as its tick would, then the exchange.
  void Decide(const std::function<void()>& decision) {
    decision();
    FlushServerMessage(&published, &ServerBroadcastMessage);
    Exchange();
  }
  void Exchange() {
    Play(400);
    World();
    marks.push_back(RemoteBoxes.size());
  }
  int SoldierOf(int slot) const {
    const sSoldierRecord* s = cBase::PlayerSlots[slot].soldier;
    return s ? s->id : 0;
  }

  // The records a machine holds of the match, as text, one line a record in a fixed order (the lists' own orders
  // follow the order of arrival, which differs between the server and its clients).
  static std::string Records() {
    std::vector<std::string> lines;
    for (int t = 0; t < TEAM_COUNT; ++t)
      lines.push_back("team " + std::to_string(t) + " score " + std::to_string(cBase::Teams[t].score));
    for (int i = 0; i < MAX_PLAYERS; ++i) {
      const sPlayerSlot& p = cBase::PlayerSlots[i];
      if (!p.name[0]) continue;
      lines.push_back("slot " + std::to_string(i) + " " + p.name + " team " + std::to_string(p.team) + " score " +
                      std::to_string(p.score) + " deaths " + std::to_string(p.deaths) + " soldier " +
                      std::to_string(p.soldier ? p.soldier->id : 0));
    }
    for (const sBaseRecord* b = cBase::Bases; b; b = b->next) {
      const std::string of = " of base " + std::to_string(b->id);
      lines.push_back("base " + std::to_string(b->id) + " " + b->name + " team " + std::to_string(b->team));
      for (const sVehicleRecord* v = b->vehicles; v; v = v->next)
        lines.push_back("vehicle " + std::to_string(v->id) + of + " alive " + std::to_string(v->alive) + " team " +
                        std::to_string(v->team));
      for (const sRespawnPoint* r = b->respawnPoints; r; r = r->next)
        lines.push_back("point " + std::to_string(r->id) + of + " team " + std::to_string(r->team));
    }
    for (const sCastRecord* c = cBase::Casts; c; c = c->next) lines.push_back("cast " + std::to_string(c->id));
    for (const sWeaponRecord* w = cBase::Weapons; w; w = w->next) lines.push_back("weapon " + std::to_string(w->id));
    for (int t = 0; t < TEAM_COUNT; ++t)
      for (const sSoldierRecord* x = cBase::Teams[t].soldiers; x; x = x->next) {
        // The seat is the one whose passenger is the soldier's control.
        int seat = -1;
        const sVehicleRecord* v = x->inVehicle ? x->vehicle : nullptr;
        const cPhObject* body = v ? v->physObject : nullptr;
        const cCarControl* car = body ? dynamic_cast<const cCarControl*>(body->GetControl()) : nullptr;
        for (int n = 0; car && n < CAR_SEATS; ++n)
          if (x->control && car->GetPassanger(car_passanger(n)) == x->control) seat = n;
        lines.push_back("soldier " + std::to_string(x->id) + " team " + std::to_string(x->team) + " slot " +
                        std::to_string(x->playerSlot ? x->playerSlot->id : -1) + " cast " +
                        std::to_string(x->cast ? x->cast->id : 0) + " vehicle " + std::to_string(v ? v->id : 0) +
                        " seat " + std::to_string(seat));
      }
    std::sort(lines.begin(), lines.end());
    std::string s = "over " + std::to_string(cBase::GameOverFlag) + " scene " + std::to_string(cBase::SceneStateLoaded);
    for (const std::string& line : lines) s += "\n" + line;
    return s;
  }

  std::vector<size_t> marks;  // the remote stream's length after each step of the script
};

TEST_F(ClientMatch, BothMachinesRecordsAgreeAfterAScriptedMatch) {
  // The listen server and its own client, then the remote client.
  Machine(true, 0);
  ServerScene();
  World();
  sMachine* listen = StartListenMatch([&](sMachine& m, const char* to) { return Join(m, to); });
  ASSERT_NE(listen, nullptr);
  sMachine &host = *listen, &remote = *Remote;
  marks.clear();

  // Both clients load the scene and ask for the state; the server answers each with the whole game state.
  Say(host, {sGameMessage(MSG_CL_GET_GAMESTATE).U(0), sGameMessage(MSG_CL_SCENE_READY).U(0)});
  Say(remote, {sGameMessage(MSG_CL_GET_GAMESTATE).U(1), sGameMessage(MSG_CL_SCENE_READY).U(1)});
  // Spawn: each asks for a soldier; the records come from the server's creation messages.
  Say(host, {Respawn(0, TEAM_GREEN, 30, 2, "P0")});
  Say(remote, {Respawn(1, TEAM_RED, 29, 1, "P1")});
  ASSERT_NE(SoldierOf(0), 0) << ReadFile("debug.log");
  ASSERT_NE(SoldierOf(1), 0);
  const int runner = SoldierOf(1), victim = SoldierOf(0);
  // The remote player takes the car and moves to the gunner's seat.
  Say(remote, {sGameMessage(MSG_CL_ENTER_VEHICLE).U(u32(runner)).U(5)});
  Say(remote, {sGameMessage(MSG_CL_CHANGE_SEAT).U(u32(runner)).U(1)});
  // The server's decisions: a kill, the scores, a capture, the end of the match.
  Decide([&] { ServerSendKill(&published, &ServerBroadcastMessage, victim, 1); });
  Decide([&] {
    ServerHub->SetPlayerScore(1, 1);
    ServerHub->SetPlayerDeaths(0, cBase::PlayerSlots[0].deaths);
    ServerHub->SetRedScore(1);
  });
  Decide([&] { ServerSendBaseCaptured(&published, &ServerBroadcastMessage, 1, 3, TEAM_RED); });
  Decide([&] { ServerSendGameOver(&published, &ServerBroadcastMessage, 1, TEAM_RED); });
  const std::string server = Records();
  for (const std::string& fact : std::vector<std::string>{
           "over 1 scene 1", "team 0 score 1", "slot 0 P0 team 1 score 0 deaths 1 soldier 0",
        "slot 1 P1 team 0 score 1 deaths 0 soldier " + std::to_string(runner), "base 3 Hill team 0",
        "soldier " + std::to_string(runner) + " team 0 slot 1 cast 29 vehicle 5 seat 1"})
    EXPECT_NE(server.find(fact), std::string::npos) << fact << " in\n" << server;

  // The remote machine: the same players, nothing else until the server's runs are read, in the order they came.
  Clear();
  cBase::ReleaseRecords();
  cBase::ResetRecords();
  ResetClientReader();
  Machine(false, 1);
  cBase::Teams[TEAM_RED].score = cBase::Teams[TEAM_GREEN].score = 0;
  size_t at = 0;
  for (const size_t mark : marks) {
    for (; at < mark; ++at) DispatchBox(RemoteBoxes[at]);
    World();
  }
  EXPECT_EQ(Records(), server);
  EXPECT_EQ(ClientDropCount(DROP_SLOT) + ClientDropCount(DROP_RANGE), 0);
}

}  // namespace
}  // namespace test
