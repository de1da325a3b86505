// The server tick on the small listen-host match: the order of its steps and what stops it, the waiting full-state
// line, the ping cursor, upload stations, station effects, respawn waves and the supply and EMP hits.
#include <cmath>
#include <string>
#include <vector>

#include "game/GameIds.h"
#include "game/Missions.h"
#include "game/Server.h"
#include "game/ServerRules.h"
#include "game/ServerTick.h"
#include "kernel/GameTasks.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "physics/Collision.h"
#include "physics/PhBase.h"
#include "tests/game/ServerReaderFixture.h"

namespace {

class ServerTickTest : public test::cServerReaderTest {
 protected:
  void SetUp() override {
    cServerReaderTest::SetUp();
    cBase::SceneLoaded = 1;
    cBase::RespawnWaveTime = nullptr;
    cBase::ServerTickClock = START;
    cGameEngine::SimulatedTime = 0;
    // Engine object numbers 1..4 for the soldiers 10..13.
    for (int id = 10; id <= 13; ++id) cBase::FindSoldierById(id)->objectNumber = id - 9;
  }
  void TearDown() override {
    cBase::SceneLoaded = 0;
    cBase::RespawnWaveTime = nullptr;
    cGameEngine::SimulatedTime = 0;
    cServerReaderTest::TearDown();
  }
  static sSoldierRecord* S(int id) { return cBase::FindSoldierById(id); }
  static void MoveTo(int id, const cVector& at) { S(id)->control->GetBody()->position = at; }

  struct sSentMessage {
    int target;
    sGameMessage message;
  };
  // The messages of the runs sent since the last call, decoded.
  std::vector<sSentMessage> Messages() {
    std::vector<sSentMessage> out;
    for (const test::sSentRun& r : sent.runs) {
      test::RecordAllMessages();
      test::ReadRun(test::FromBits(r.bits), GAME_TO_CLIENT, -1);
      for (const test::sReceived& m : test::Received()) out.push_back({r.target, m.message});
    }
    ClearGameMessageHandlers();
    sent.runs.clear();
    return out;
  }
  // The messages of this id that reached the host's slot.
  std::vector<sGameMessage> OfId(int id) {
    std::vector<sGameMessage> out;
    for (const sSentMessage& m : Messages())
      if (m.target == 0 && m.message.id == id) out.push_back(m.message);
    return out;
  }
};

TEST_F(ServerTickTest, NothingRunsBeforeTheSceneAndItsStateOrAfterTheGameEnds) {
  const struct {
    const char* name;
    u8 sceneLoaded, stateLoaded, gameOver, matchStarted;
    bool fullState;  // the waiting request of slot 2 is answered
    bool runs;       // the steps after the full states run: match clock, effects, flush
  } rows[] = {
      {"running match", 1, 1, 0, 1, true, true},
      {"before the first spawn", 1, 1, 0, 0, true, true},
      {"scene not loaded", 0, 1, 0, 0, true, false},
      {"scene state not loaded", 1, 0, 0, 0, false, false},
      {"game over", 1, 1, 1, 0, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cBase::SceneLoaded = row.sceneLoaded;
    cBase::SceneStateLoaded = row.stateLoaded;
    cBase::GameOverFlag = row.gameOver;
    cBase::MatchStarted = row.matchStarted;
    cBase::MatchStartTime = 7;
    ServerSlots[2] = sServerSlotState{};
    ServerSlots[2].fullStateRequested = 1;
    S(10)->pendingRefill = 0.5f;
    platform::AdvanceManualClock(10);
    ServerTick();
    const std::vector<sSentMessage> out = Messages();
    bool fullState = false, refill = false;
    for (const sSentMessage& m : out) {
      fullState |= m.target == 2 && m.message.id == MSG_SV_SCENE_STATE_DONE;
      refill |= m.message.id == MSG_SV_AMMO_REFILL;
    }
    EXPECT_EQ(fullState, row.fullState);
    EXPECT_EQ(refill, row.runs);
    EXPECT_EQ(S(10)->pendingRefill, row.runs ? 0.0f : 0.5f);
    // The match clock stands at now until the first spawn.
    const u32 expectedStart = row.runs && !row.matchStarted ? timeGetTime() : 7u;
    EXPECT_EQ(cBase::MatchStartTime, expectedStart);
  }
}

TEST_F(ServerTickTest, AWaitingFullStateRequestIsLoggedOncePerRequest) {
  const std::string line = "---\tFull state for slot 2 waits: game over 1, scene state loaded 1.";
  cBase::GameOverFlag = 1;
  ServerSlots[2].fullStateRequested = 1;
  for (int tick = 0; tick < 5; ++tick) ServerTick();
  EXPECT_EQ(LogCount(line), 1);
  EXPECT_TRUE(Messages().empty());
  // Answered once the end screen is over; a new request is logged again.
  cBase::GameOverFlag = 0;
  ServerTick();
  EXPECT_EQ(ServerSlots[2].fullStateRequested, 0);
  EXPECT_EQ(LogCount("---\tFull state for slot 2 waits: game over 0"), 0);  // the same request
  cBase::GameOverFlag = 1;
  ServerSlots[2].fullStateRequested = 1;
  ServerTick();
  ServerTick();
  EXPECT_EQ(LogCount(line), 2);
}

// Test runs and the bot bench end with their first match; otherwise a server goes on to its next map.
TEST_F(ServerTickTest, TheDebugSettingEndsTheRunAtTheFirstGameOver) {
  const struct {
    int setting;
    u8 gameOver, quits;
  } rows[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.setting << " " << int(row.gameOver));
    cVariables::CreateAVar("Debug.QuitAfterGameOver", row.setting);
    cBase::GameOverFlag = row.gameOver;
    QuitFlag = 0;
    ServerTick();
    EXPECT_EQ(QuitFlag, row.quits);
  }
  cVariables::CreateAVar("Debug.QuitAfterGameOver", 0);
  QuitFlag = 0;
}

TEST_F(ServerTickTest, ThePingCursorMovesOneSlotPerTickOnceTheStepIsDue) {
  cBase::PingCursor = 30;
  const struct {
    u32 at;  // ms after the last ping message
    int cursor;
  } rows[] = {{100, 30}, {250, 30}, {251, 31}, {252, 0}, {253, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.at);
    platform::UseManualClock(START + row.at);
    ServerTick();
    EXPECT_EQ(cBase::PingCursor, row.cursor);
  }
  // No server side answers a ping here: nothing is sent and the step stays due.
  EXPECT_TRUE(OfId(MSG_SV_PING).empty());
  EXPECT_EQ(cBase::ServerTickClock, START);
  cBase::PingCursor = -3;  // taken modulo 32
  ServerTick();
  EXPECT_EQ(cBase::PingCursor, 30);
}

TEST_F(ServerTickTest, UploadStationsHealAndRefillFivePercentASecondInTheLastStationOfTheTeam) {
  ASSERT_EQ(cBase::AddEnergyUpload(1, TEAM_RED, 0, 0, 0, 5), 1);
  ASSERT_EQ(cBase::AddEnergyUpload(2, TEAM_RED, 2, 0, 0, 5), 2);     // overlaps 1; 1 comes later in the list
  ASSERT_EQ(cBase::AddEnergyUpload(3, TEAM_GREEN, 0, 0, 0, 50), 3);  // another team's
  ASSERT_EQ(cBase::AddWeaponUpload(4, TEAM_RED, 0, 0, 0, 5), 4);
  const cVector inside(0, 0, 0), outside(20, 0, 0);
  const struct {
    u32 time;
    cVector at;
    int energyStation;  // 0 none
    float damage, refill;
  } rows[] = {
      {1000, inside, 1, 0, 0},            // enters: the count starts
      {1999, inside, 1, 0, 0},
      {2000, inside, 1, -0.05f, 0.05f},   // a full second
      {2500, outside, 0, -0.05f, 0.05f},  // leaves
      {2600, inside, 1, -0.05f, 0.05f},   // back within a second: the count starts again
      {3500, inside, 1, -0.05f, 0.05f},
      {3600, inside, 1, -0.10f, 0.10f},
      {3601, cVector(5.5f, 0, 0), 2, -0.10f, 0.0f},  // only in station 2 (strictly inside) and out of 4
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.time);
    cGameEngine::SimulatedTime = row.time;
    MoveTo(10, row.at);
    if (row.time == 3601) S(10)->pendingRefill = 0;
    UpdateUploadStations();
    const sSoldierRecord* s = S(10);
    EXPECT_EQ(s->energyStation ? s->energyStation->id : 0, row.energyStation);
    EXPECT_NEAR(s->pendingDamage, row.damage, 1e-6);
    EXPECT_NEAR(s->pendingRefill, row.refill, 1e-6);
  }
  // Moving between overlapping stations keeps the count running.
  EXPECT_EQ(S(10)->energyEntryTime, 3600u);
  // The green soldier inside the red stations only takes its own team's.
  EXPECT_EQ(S(12)->energyStation->id, 3);
  EXPECT_EQ(S(12)->weaponStation, nullptr);
  EXPECT_EQ(S(12)->pendingRefill, 0.0f);
}

TEST_F(ServerTickTest, StationEffectsAreSentOncePerSoldierAndKind) {
  S(10)->pendingRefill = 0.25f;
  S(10)->pendingDamage = -0.05f;
  S(12)->pendingDamage = 0.5f;
  S(13)->state = RECORD_WAITING;  // not built: keeps its value
  S(13)->pendingRefill = 0.1f;
  ServerTick();
  std::vector<std::string> got;
  for (const sSentMessage& m : Messages())
    if (m.target == 0 && (m.message.id == MSG_SV_AMMO_REFILL || m.message.id == MSG_SV_HEALTH_CHANGE))
      got.push_back(std::to_string(m.message.id) + " " + std::to_string(m.message.GetU(0)) + " " +
                    std::to_string(m.message.GetF(1)));
  // Team order, then the list (newest first).
  EXPECT_EQ(got, (std::vector<std::string>{"36 10 0.250000", "37 10 -0.050000", "37 12 0.500000"}));
  EXPECT_EQ(S(10)->pendingRefill, 0.0f);
  EXPECT_EQ(S(13)->pendingRefill, 0.1f);
  ServerTick();
  EXPECT_TRUE(OfId(MSG_SV_HEALTH_CHANGE).empty());
}

TEST_F(ServerTickTest, RespawnWavesStartAfterTheirPeriod) {
  s32 period = 0;
  cBase::RespawnWaveTime = &period;
  const u32 last = 1000000;
  const struct {
    s32 period;
    u32 since;  // ms of cTimer::LastTime since the last wave
    int carried;  // -1: no wave
  } rows[] = {
      {30, 29999, -1},  {30, 30000, 29999},      {0, 0xFFFFFFFFu, -1}, {-5, 0xFFFFFFFFu, -1},
      {70, 70000, 69999 & 0xFFFF},               {1, 1000, 999},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.period) + " " + std::to_string(row.since));
    period = row.period;
    cBase::LastRespawnWave = last;
    cTimer::LastTime = last + row.since;
    ServerTick();
    const std::vector<sGameMessage> waves = OfId(MSG_SV_RESPAWN_WAVE);
    ASSERT_EQ(waves.size(), row.carried < 0 ? 0u : 1u);
    if (row.carried < 0) {
      EXPECT_EQ(cBase::LastRespawnWave, last);
    } else {
      EXPECT_EQ(int(waves[0].GetU(0)), row.carried);
      EXPECT_EQ(cBase::LastRespawnWave, cTimer::LastTime);
    }
  }
  cTimer::LastTime = 0;
}

TEST_F(ServerTickTest, SuppliesHelpTheShootersTeamMatesOnly) {
  const struct {
    const char* name;
    bool health;
    u32 attacker, victim;  // engine object numbers (with type bits above the low 8)
    int helped;            // soldier id, 0 none
  } rows[] = {
      {"ammo to a team mate", false, PH_TYPE_HUMAN | 1, PH_TYPE_HUMAN | 2, 11},
      {"health to a team mate", true, 1, PH_TYPE_HUMAN | 4, 13},
      {"ammo to an enemy", false, 1, PH_TYPE_HUMAN | 3, 0},
      {"health to an enemy", true, 3, PH_TYPE_HUMAN | 1, 0},
      {"unknown shooter", false, 9, PH_TYPE_HUMAN | 2, 0},
      {"unknown victim", true, 1, PH_TYPE_HUMAN | 9, 0},
      // A pack that fell short reached a face of the level: its low bits name no soldier.
      {"ammo on the floor", false, PH_TYPE_HUMAN | 1, 0xF0002, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (int id = 10; id <= 13; ++id) S(id)->pendingRefill = S(id)->pendingDamage = 0;
    cCollision hit;
    hit.id = row.attacker;  // as the physics posts a hit: the thrower, then the body reached
    hit.otherId = row.victim;
    hit.kind = row.health ? 6 : 5;
    if (row.health)
      OnSupplyHealthHit(&hit);
    else
      OnSupplyAmmoHit(&hit);
    for (int id = 10; id <= 13; ++id) {
      EXPECT_EQ(S(id)->pendingRefill, !row.health && id == row.helped ? 0.25f : 0.0f) << id;
      EXPECT_EQ(S(id)->pendingDamage, row.health && id == row.helped ? -0.25f : 0.0f) << id;
    }
  }
  OnSupplyAmmoHit(nullptr);
  OnSupplyHealthHit(nullptr);
}

TEST_F(ServerTickTest, AnEmpBlastDamagesEveryRedSoldierByItsDistance) {
  MoveTo(10, cVector(3, 0, 4));    // 5 m
  MoveTo(11, cVector(0, 0, 25));   // at the edge
  MoveTo(13, cVector(40, 0, 0));   // out of reach
  MoveTo(12, cVector(0, 0, 0));    // green at the centre: untouched
  // As the physics posts it: soldier 12 of player slot 4 threw the pack, which came to rest on a face of the level
  // (material 2). The blast is credited to the thrower's game id, neither to the face nor to the engine object.
  cCollision hit;
  hit.kind = 7;
  hit.id = PH_TYPE_HUMAN | PH_ID_NETMAIN | 3;
  hit.gameId = SoldierGameId(4);
  hit.otherId = PH_FACE_THROWN | PH_FACE_BULLET | 2;
  hit.position = cVector(0, 0, 0);
  OnEmpBlast(&hit);
  FlushServerMessage(cGameEngine::NetworkRecord(), &ServerBroadcastMessage);
  std::vector<std::pair<int, float>> got;
  for (const sGameMessage& m : OfId(MSG_SV_BLAST_DAMAGE)) {
    EXPECT_EQ(m.GetU(1), SoldierGameId(4));
    got.push_back({int(m.GetU(0)), m.GetF(2)});
  }
  ASSERT_EQ(got.size(), 3u);
  const std::pair<int, float> expected[] = {{13, 0.0f}, {11, 0.0f}, {10, 0.4f}};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, expected[i].first);
    EXPECT_NEAR(got[i].second, expected[i].second, 1e-5);
  }
  // At the centre: half the capacity.
  MoveTo(13, cVector(0, 0, 0));
  OnEmpBlast(&hit);
  FlushServerMessage(cGameEngine::NetworkRecord(), &ServerBroadcastMessage);
  EXPECT_NEAR(OfId(MSG_SV_BLAST_DAMAGE)[0].GetF(2), 0.5f, 1e-6);
}

TEST_F(ServerTickTest, OnlyChangedScoresReachTheScoreboard) {
  auto changed = [] {
    cBase::Teams[TEAM_RED].score = 5;
    cBase::Teams[TEAM_RED].scoreChanged = 1;
    cBase::Teams[TEAM_GREEN].score = 9;  // unchanged
    cBase::PlayerSlots[2].score = 7;
    cBase::PlayerSlots[2].scoreChanged = 1;
    cBase::PlayerSlots[3].score = 4;
  };
  changed();
  SyncScoreboard();  // no scoreboard yet: the changes wait
  EXPECT_EQ(cBase::Teams[TEAM_RED].scoreChanged, 1);
  EXPECT_EQ(cBase::PlayerSlots[2].scoreChanged, 1);
  cServer hub;
  ServerHub = &hub;
  test::PendingCalls().clear();
  SyncScoreboard();
  EXPECT_EQ(test::PendingCalls(), (std::vector<std::string>{"SetRedScore 5", "SetPlayerScore 2"}));
  EXPECT_EQ(hub.TeamScores(1).GetRedScore(), 5);
  EXPECT_EQ(hub.PlayerScores(1).Get(2), 7);
  EXPECT_EQ(cBase::Teams[TEAM_RED].scoreChanged, 0);
  EXPECT_EQ(cBase::PlayerSlots[2].scoreChanged, 0);
  test::PendingCalls().clear();
  SyncScoreboard();
  EXPECT_TRUE(test::PendingCalls().empty());
  ServerHub = nullptr;
}

// The plug-in's share of a scene state: the mission it is told of.
class cMissionPlugin final : public cAIPlugin {
 public:
  void Release() override {}
  void SetMissionOrder(int order) override { calls.push_back("order " + std::to_string(order)); }
  void SetMissionObjectives(sMissionObjective* objectives, int count) override {
    calls.push_back(std::string("objectives ") + (objectives == MissionObjectives ? "mission " : "none ") +
                    std::to_string(count));
  }
  void SetMissionTeam(int team) override { calls.push_back("team " + std::to_string(team)); }
  std::vector<std::string> calls;
};

TEST_F(ServerTickTest, TheSceneStateTellsThePlugInOfTheMissionInTheMissionModesOnly) {
  cMissionPlugin mission;
  test::WriteFile("Scene/Demo/scene.mission",
                  "cMission { MissionObjectiveNumber 3 Attacker RED cMissionObjective { } cMissionObjective { } "
                  "cMissionObjective { } }");
  test::WriteFile("Scene/Demo/scene.singleplayer",
                  "cMission { MissionObjectiveNumber 2 MissionOrder 0 Attacker GREEN cMissionObjective { } "
                  "cMissionObjective { } }");
  const struct {
    int mode;
    std::vector<std::string> calls;
  } rows[] = {
      {GAME_MODE_MISSION, {"order 1", "objectives mission 3", "team 0"}},
      {GAME_MODE_SINGLEPLAYER, {"order 0", "objectives mission 2", "team 1"}},
      {GAME_MODE_DOMINATION, {"order 0", "objectives none 0", "team 2"}},
      {GAME_MODE_TDM, {"order 0", "objectives none 0", "team 2"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    cBase::CurrentGameMode = row.mode;
    // A mission of another map, which only the mission modes replace.
    StartMissionObjectives(5);
    cBase::ObjectivesInOrder = 1;
    cBase::MissionTeam = TEAM_GREEN;
    AiPlugin = &mission;
    mission.calls.clear();
    ServerSendAnnounce(cGameEngine::NetworkRecord(), &ServerBroadcastMessage, TEAM_RED, 1);  // waiting
    LoadSceneState("Demo");
    EXPECT_EQ(mission.calls, row.calls);
    EXPECT_EQ(OfId(MSG_SV_ANNOUNCE).size(), 1u) << "the broadcast is flushed";
  }
  AiPlugin = nullptr;
  ResetMissionState();
  cBase::CurrentGameMode = GAME_MODE_DOMINATION;
}

}  // namespace
