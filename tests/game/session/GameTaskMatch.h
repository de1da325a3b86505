// A whole match in one process on the real task engine: the listen server's game task with a stand-in for the
// scene task, its own client in slot 0 (red) and a remote client in slot 1 (green) over the simulated loopback
// network. Soldiers come from real respawn requests and are built by the scene's stand-in; the tests play by
// moving and hurting the bodies, and the server's own tick decides everything else.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "game/GameTask.h"
#include "game/Server.h"
#include "game/ServerMessages.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "tests/game/session/SessionMatch.h"
#include "world/WorldRequest.h"

namespace test {

inline constexpr u32 TICK_MS = GAME_TICK_PERIOD + 1;

// The scene task's stand-in answers every request at once: a soldier gets a body (maximum damage 100) with an armed
// control bound into its record; a removed one lets go of its control.
class cGameTaskMatchTest;
inline cGameTaskMatchTest* Scene = nullptr;
inline constexpr u32 SceneEvents[] = {EV_GAME_CREATE_SOLDIER, EV_GAME_DELETE_SOLDIER, EV_SESSION_WORLD_READY,
                               EV_SESSION_PHYSICS_READY};

class cGameTaskMatchTest : public cSessionMatchTest {
 protected:
  // The match settings the game reads when it starts; a test sets them in its constructor.
  int gameMode = GAME_MODE_TDM;
  int fragLimit = 0;

  void SetUp() override {
    cSessionMatchTest::SetUp();
    Scene = this;
    cVariables::CreateAVar("GamePlay.GameMode", gameMode);
    cVariables::CreateAVar("GamePlay.FragLimit", fragLimit);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    const sGameTaskType& type = GameTaskType(GAME_TASK_GAME);
    task = type.Create();
    cGameEngine::GenerateNewMailbox(type.handler, 500);
    cGameEngine::GenerateNewMailbox(FakeScene, 500);
    for (int i = 0; i < 4; ++i) Step();
    cBase::AttachHud(&hud);
  }
  void TearDown() override {
    cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
    cGameEngine::TickUntilDelivered(EV_SYS_DONE);
    GameTaskType(GAME_TASK_GAME).Free(task);
    cGameEngine::Done();
    cVariables::UnregisterAVar("GamePlay.GameMode");
    cVariables::UnregisterAVar("GamePlay.FragLimit");
    Scene = nullptr;
    cSessionMatchTest::TearDown();
  }

  // The listen server's own records before its scene state: its two players, the weapon and the cast they use.
  void ListenServerPlayers() {
    IsServer = 1;
    LocalPlayerSlot = 0;
    for (int slot : {0, 1}) Use(slot, TEAM_SPECTATOR);
    AddWeapon(44, "Rifle");
    // A cast of each side: the green team plays cast 30, the red team cast 29.
    ASSERT_EQ(AddCast(30, "Hunter", "F\\", "T\\", 0, nullptr, 100, 0, 1), 30);
    ASSERT_EQ(AddCast(29, "Raider", "F\\", "T\\", 0, nullptr, 100, 0, 0), 29);  // the machine side's
  }
  // Once the scene state is there: the hub, both logins, and each machine's full state and readiness. False when a
  // login failed.
  bool OpenMatch() {
    cBase::SceneLoaded = cBase::SceneStateLoaded = 1;
    cBase::MatchStarted = 0;
    cBase::IdCounter = 100;
    sMachine* listen = StartListenMatch([&](sMachine& m, const char* to) { return Join(m, to); });
    if (!listen) return false;
    Say(*listen, {sGameMessage(MSG_CL_GET_GAMESTATE).U(0), sGameMessage(MSG_CL_SCENE_READY).U(0)});
    Say(*Remote, {sGameMessage(MSG_CL_GET_GAMESTATE).U(1), sGameMessage(MSG_CL_SCENE_READY).U(1)});
    return true;
  }

  static void FakeScene(sEvent* e) {
    if (e->id == EV_SYS_INIT) {
      for (const u32 id : SceneEvents) cGameEngine::SubscribeToEvent(id);
      return;
    }
    if (!Scene || (e->id != EV_GAME_CREATE_SOLDIER && e->id != EV_GAME_DELETE_SOLDIER)) return;
    const sWorldRequest* request = static_cast<const sWorldRequest*>(e->data);
    sSoldierRecord* s = static_cast<sSoldierRecord*>(request->record);
    if (e->id == EV_GAME_CREATE_SOLDIER) {
      cObjectControl* c = new cArmedControl();
      Scene->controls.emplace_back(c);
      cPhObject* body = Scene->Body(cVector(0, 0, 0));
      body->maxDamage = 100;
      c->Set(body);
      c->AttachPointer(reinterpret_cast<void**>(&s->control));
      ++Scene->built;
      cGameEngine::AddEvent(EV_GAME_SOLDIER_CREATED, nullptr);
      return;
    }
    if (s->control) s->control->DetachPointer(reinterpret_cast<void**>(&s->control));
    ++Scene->removed;
    cGameEngine::AddEvent(EV_GAME_SOLDIER_DELETED, reinterpret_cast<void*>(intptr_t(request->id)));
  }

  void Step() {
    platform::AdvanceManualClock(1);
    cGameEngine::Tick();
  }
  // Game ticks every 11 ms: the session layers, the task engine (the scene's requests and the replies), then the
  // network game tick.
  void Play(u32 ms) {
    for (u32 t = 0; t < ms; t += TICK_MS) {
      platform::AdvanceManualClock(TICK_MS);
      PumpMachines(net);
      cGameEngine::Tick();
      cBase::NetTick();
    }
  }
  bool Join(sMachine& m, const char* server) {
    return JoinServer(m, server, TICK_MS, [&] { Play(TICK_MS); });
  }
  // A client's run to the server, then a while of play.
  void Say(sMachine& m, const std::vector<sGameMessage>& messages) {
    SendRun(m, messages);
    Play(400);
  }
  sMachine& MachineOf(int slot) { return slot == 0 ? *net.machines[0] : *Remote; }
  static int TeamOf(int slot) { return slot == 0 ? TEAM_RED : TEAM_GREEN; }

  // The player asks for a soldier (at a base of its team outside team deathmatch); the server's creation message
  // makes the record, the scene builds it.
  void Spawn(int slot, int base = 0) {
    const int cast = TeamOf(slot) == TEAM_RED ? 29 : 30;
    Say(MachineOf(slot), {Respawn(slot, TeamOf(slot), cast, base, slot == 0 ? "P0" : "P1")});
    const sSoldierRecord* s = cBase::PlayerSlots[slot].soldier;
    ASSERT_NE(s, nullptr) << "slot " << slot << "\n" << ReadFile("debug.log");
    EXPECT_EQ(s->state, RECORD_BUILT);
    EXPECT_NE(s->control, nullptr);
    EXPECT_EQ(s->team, TeamOf(slot));
  }
  // The killer's shot takes the victim's whole health; the server's tick does the rest.
  void Kill(int victim, int killer) {
    sSoldierRecord* s = cBase::PlayerSlots[victim].soldier;
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->control, nullptr);
    const int id = s->id;
    s->control->AddDamage(1.0f, true, u32(killer + 1));
    ASSERT_EQ(s->control->GetFragger(), u32(killer + 1));
    Play(1000);  // the server takes no new soldier for a slot within a second of its last one
    EXPECT_EQ(cBase::FindSoldierById(id), nullptr) << "soldier " << id << " removed";
    EXPECT_EQ(cBase::PlayerSlots[victim].soldier, nullptr);
    EXPECT_EQ(FreeRecords() + Listed(), MAX_SOLDIERS) << "no record is lost to a death";
  }

  static int FreeRecords() {
    int n = 0;
    for (const sSoldierRecord* s = cBase::FreeSoldiers; s; s = s->next) ++n;
    return n;
  }
  static int Listed() {
    int n = 0;
    for (const sTeamRecord& t : cBase::Teams)
      for (const sSoldierRecord* s = t.soldiers; s; s = s->next) ++n;
    return n;
  }
  // The scores a machine holds.
  static std::string Scores() {
    std::string s = "over " + std::to_string(cBase::GameOverFlag);
    for (int t = 0; t < TEAM_COUNT; ++t) s += " team" + std::to_string(t) + " " + std::to_string(cBase::Teams[t].score);
    for (int i : {0, 1})
      s += " slot" + std::to_string(i) + " " + std::to_string(cBase::PlayerSlots[i].score) + "/" +
           std::to_string(cBase::PlayerSlots[i].deaths);
    return s;
  }
  // The game messages in the boxes a client received from the server, read back.
  std::vector<std::string> GameMessagesIn(const std::vector<sNetMessage>& received) {
    RecordAllMessages();
    for (const sNetMessage& box : received) {
      if (box.target != NET_TARGET_SERVER) continue;
      cNetBuffer b = box.buffer;
      b.BeginRead();
      if (b.ReadUnsignedINT(MSG_CHANNEL_BITS) == NET_CHANNEL_GAME) ReadMessageRun(b, GAME_TO_CLIENT, -1);
    }
    std::vector<std::string> out;
    for (const sReceived& m : Received()) out.push_back(Describe(m.message));
    ClearGameMessageHandlers();
    return out;
  }
  bool Showed(const std::string& call) const {
    return std::find(hud.matchCalls.begin(), hud.matchCalls.end(), call) != hud.matchCalls.end();
  }
  static int Count(const std::vector<std::string>& messages, int id) {
    int n = 0;
    for (const std::string& m : messages) n += std::stoi(m) == id;
    return n;
  }

  void* task = nullptr;
  int built = 0, removed = 0;
};

}  // namespace test
