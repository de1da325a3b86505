// A whole team-deathmatch match in one process: a listen server whose own client holds slot 0 (red) and a remote
// client in slot 1 (green), over the simulated loopback network, with the game task and a stand-in for the scene task
// on the real task engine. Soldiers come from real respawn requests and are built by the scene's stand-in; the test
// plays the fight by setting a soldier's health to 0 with its killer, and the server's own tick decides everything
// else: the kill, the scores, the removal, and the end of the match at the frag limit. A map change then leaves the
// game as a fresh one. One process has one set of game records, so the remote machine's boxes are kept as they
// arrive and read at the end into fresh records, where its view of the scores must equal the server's.
#include <algorithm>
#include <string>
#include <vector>

#include "game/GameTask.h"
#include "game/Server.h"
#include "game/ServerMessages.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "tests/game/session/SessionMatch.h"
#include "world/Gamma.h"
#include "world/WorldRequest.h"

namespace test {
namespace {

constexpr int FRAG_LIMIT = 3;
constexpr u32 TICK_MS = GAME_TICK_PERIOD + 1;

class MatchSession : public cTaskMatchTest {
 protected:
  void SetUp() override {
    cVariables::CreateAVar("GamePlay.FragLimit", FRAG_LIMIT);
    cTaskMatchTest::SetUp();
  }
  void TearDown() override {
    cTaskMatchTest::TearDown();
    cVariables::UnregisterAVar("GamePlay.FragLimit");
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

  // The player asks for a soldier; the server's creation message makes the record, the scene builds it.
  void Spawn(int slot) {
    Say(MachineOf(slot), {Respawn(slot, TeamOf(slot), 30, 0, slot == 0 ? "P0" : "P1")});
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
};

TEST_F(MatchSession, ATeamDeathmatchEndsAtTheFragLimitOnBothMachinesAndTheMapChangeLeavesNothing) {
  ASSERT_NE(GameTask, nullptr);
  ASSERT_EQ(cBase::CurrentGameMode, GAME_MODE_TDM);
  ASSERT_EQ(cBase::FragLimit, FRAG_LIMIT);
  // The listen server: its scene state as its game-play files give it, then its own client and the remote one.
  IsServer = 1;
  LocalPlayerSlot = 0;
  for (int slot : {0, 1}) Use(slot, TEAM_SPECTATOR);
  AddWeapon(44, "Rifle");
  ASSERT_EQ(AddCast(30, "Hunter", "F\\", "T\\", 0, nullptr, 100, 0, 1), 30);
  ASSERT_EQ(cBase::AddTdmRespawnPoint(11, -10, 0, 0, 0, 0, 1, TEAM_RED), 11);
  ASSERT_EQ(cBase::AddTdmRespawnPoint(21, 10, 0, 0, 0, 0, 1, TEAM_GREEN), 21);
  cBase::SceneLoaded = cBase::SceneStateLoaded = 1;
  cBase::MatchStarted = 0;
  cBase::IdCounter = 100;
  sMachine* listen = StartListenMatch([&](sMachine& m, const char* to) { return Join(m, to); });
  ASSERT_NE(listen, nullptr);
  sMachine &host = *listen, &remote = *Remote;
  Say(host, {sGameMessage(MSG_CL_GET_GAMESTATE).U(0), sGameMessage(MSG_CL_SCENE_READY).U(0)});
  Say(remote, {sGameMessage(MSG_CL_GET_GAMESTATE).U(1), sGameMessage(MSG_CL_SCENE_READY).U(1)});

  // The fight: red 3 : green 1, each death followed by a new soldier, until the frag limit.
  Spawn(0);
  Spawn(1);
  ASSERT_FALSE(HasFatalFailure());
  const struct {
    int victim, killer;
  } script[] = {{1, 0}, {0, 1}, {1, 0}, {1, 0}};
  // The host's red soldier looks through its scope's gamma; the map change must bring the normal one back.
  EXPECT_EQ(GammaMode, GAMMA_MODE_SYNTHAR);
  for (const auto& fight : script) {
    SCOPED_TRACE("slot " + std::to_string(fight.killer) + " kills slot " + std::to_string(fight.victim));
    EXPECT_EQ(cBase::GameOverFlag, 0);
    Kill(fight.victim, fight.killer);
    if (HasFatalFailure()) return;
    if (!cBase::GameOverFlag) Spawn(fight.victim);
    if (HasFatalFailure()) return;
  }
  Play(400);
  EXPECT_EQ(cBase::GameOverFlag, 1);
  EXPECT_EQ(cBase::ModeRulesRunning, 0);
  EXPECT_EQ(LogCount("---\tEnd of game: Fraglimit."), 1);
  const std::string server = Scores();
  // The frag that ends the match scores, but the death it causes comes after the end, which counts no deaths.
  EXPECT_EQ(server, "over 1 team0 3 team1 1 team2 0 slot0 3/1 slot1 1/2");
  EXPECT_EQ(built, 5);
  EXPECT_EQ(removed, 4);
  // The listen server's own client saw the end and showed it.
  const std::string over = std::to_string(MSG_SV_GAME_OVER) + ": 2 " + std::to_string(TEAM_RED);
  const std::vector<std::string> hostSaw = GameMessagesIn(HostBoxes);
  EXPECT_EQ(Count(hostSaw, MSG_SV_CREATE_SOLDIER), 5);
  EXPECT_EQ(Count(hostSaw, MSG_SV_KILL), 4);
  EXPECT_EQ(std::count(hostSaw.begin(), hostSaw.end(), over), 1);
  EXPECT_TRUE(Showed("winner 2 0"));

  // A change of map: every record goes back, the server keeps running.
  cBase::ChangeMap("Demo");
  cGameEngine::TickUntilDelivered(EV_NET_LOGIN_ACCEPTED);
  EXPECT_EQ(MapChangePending, 1);
  EXPECT_EQ(IsServer, 1);
  EXPECT_EQ(GammaMode, GAMMA_MODE_NORMAL);
  EXPECT_EQ(FreeRecords(), MAX_SOLDIERS);
  EXPECT_EQ(Listed(), 0);
  EXPECT_EQ(cBase::GameOverFlag, 0);
  EXPECT_EQ(cBase::ModeRulesRunning, 1);
  for (int slot : {0, 1}) EXPECT_EQ(cBase::PlayerSlots[slot].soldier, nullptr);

  // The remote machine: the same end, and the same scores once its boxes are read into fresh records.
  const std::vector<std::string> remoteSaw = GameMessagesIn(RemoteBoxes);
  EXPECT_EQ(Count(remoteSaw, MSG_SV_CREATE_SOLDIER), 5);
  EXPECT_EQ(Count(remoteSaw, MSG_SV_KILL), 4);
  EXPECT_EQ(std::count(remoteSaw.begin(), remoteSaw.end(), over), 1);
  cGameEngine::StopTimer(GAME_TICK_TIMER);  // the replay below is not a game of this machine
  cBase::ReleaseRecords();
  cBase::ResetRecords();
  ResetClientReader();
  IsServer = 0;
  LocalPlayerSlot = 1;
  cBase::CurrentGameMode = GAME_MODE_TDM;
  for (int slot : {0, 1}) Use(slot, TEAM_SPECTATOR);
  hud.matchCalls.clear();
  if (!ServerHub) {
    ServerHub = new cServer;
    ServerHub->Init();
  }
  for (sNetMessage& box : RemoteBoxes) DispatchBox(box);
  EXPECT_EQ(Scores(), server);
  EXPECT_TRUE(Showed("winner 2 0"));
  EXPECT_EQ(ClientDropCount(DROP_SLOT) + ClientDropCount(DROP_RANGE), 0);
}

}  // namespace
}  // namespace test
