// The whole game state for one slot: the message order in each game mode, the seats of seated soldiers, the clock
// values, and that the transfer reaches its slot alone with the slot's ready flag off while it runs.
#include <algorithm>
#include <string>
#include <vector>

#include "game/GameGlobals.h"
#include "game/Missions.h"
#include "game/Server.h"
#include "kernel/Timer.h"
#include "tests/game/ServerReaderFixture.h"

namespace {

class FullGameState : public test::cServerReaderTest {
 protected:
  void SetUp() override {
    test::cServerReaderTest::SetUp();
    cBase::AddEnergyUpload(40, TEAM_RED, 0, 0, 0, 5);
    cBase::AddWeaponUpload(41, TEAM_GREEN, 0, 0, 0, 5);
    cBase::FragLimit = 25;
  }
  void TearDown() override {
    cBase::FragLimit = 0;
    cBase::MatchStartTime = 0;
    test::cServerReaderTest::TearDown();
  }
};

// Records whether the slot took broadcasts and the broadcast mode at every send.
class cFlagSender : public test::cRecordingSender {
 public:
  int ServerSend(cNetworkSend* send, sNetMessage* m) override {
    flags.push_back(std::to_string(m->target) + " ready " + std::to_string(cBase::PlayerSlots[2].receivesBroadcasts) +
                    " mode " + std::to_string(ServerBroadcastMode));
    return cRecordingSender::ServerSend(send, m);
  }
  std::vector<std::string> flags;
};

TEST_F(FullGameState, MessageOrderInEachMode) {
  // Bases newest first: Hill (3), GreenBase (2) with point 21, RedBase (1) with cars 5, 6 and points 11, 12.
  const std::vector<int> head = {MSG_SV_GAME_MODE,   MSG_SV_CREATE_WEAPON,        MSG_SV_CREATE_CAST,
                                 MSG_SV_CREATE_CAST, MSG_SV_CREATE_ENERGY_UPLOAD, MSG_SV_CREATE_WEAPON_UPLOAD};
  const std::vector<int> tail = {MSG_SV_CREATE_HK,      MSG_SV_CREATE_SOLDIER, MSG_SV_CREATE_SOLDIER,
                                 MSG_SV_CREATE_SOLDIER, MSG_SV_CREATE_SOLDIER, MSG_SV_FRAG_LIMIT,
                                 MSG_SV_TIME_LIMIT,     MSG_SV_RESPAWN_CLOCK,  MSG_SV_SCENE_STATE_DONE};
  const std::vector<int> bases = {MSG_SV_CREATE_BASE,    MSG_SV_CREATE_BASE,          MSG_SV_CREATE_RESPAWN_POINT,
                                  MSG_SV_CREATE_BASE,    MSG_SV_CREATE_VEHICLE,       MSG_SV_CREATE_VEHICLE,
                                  MSG_SV_CREATE_RESPAWN_POINT, MSG_SV_CREATE_RESPAWN_POINT};
  const std::vector<int> tdm = {MSG_SV_CREATE_BASE, MSG_SV_CREATE_BASE, MSG_SV_CREATE_BASE,
                                MSG_SV_CREATE_TDM_VEHICLE, MSG_SV_CREATE_TDM_RESPAWN_POINT};
  const struct {
    int mode;
    const std::vector<int>& middle;
    bool mission;
  } rows[] = {
      {GAME_MODE_DOMINATION, bases, false},
      {GAME_MODE_MISSION, bases, true},
      {GAME_MODE_SINGLEPLAYER, bases, true},
      {GAME_MODE_TDM, tdm, false},
  };
  cBase::AddTdmVehicle(50, "Jeep", cVector(0, 0, 0), cVector(0, 0, 1), 1, TEAM_RED, 2, 100, 0, 0, 1000, "", 1);
  cBase::AddTdmRespawnPoint(51, 0, 0, 0, 0, 0, 1, TEAM_RED);
  // A mission of one object and two objectives: the mission modes send it after the bases.
  cMatrix at;
  at.Ident();
  ASSERT_EQ(AddMissionObject(60, "Terminal", "Objects/Prop.sca", at, 1, 0), 60);
  StartMissionObjectives(2);
  const std::vector<int> mission = {MSG_SV_CREATE_MISSION_OBJECT, MSG_SV_MISSION_INFO, MSG_SV_MISSION_OBJECTIVE,
                                    MSG_SV_MISSION_OBJECTIVE};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    cBase::CurrentGameMode = row.mode;
    SendFullGameState(2);
    std::vector<int> expected = head;
    expected.insert(expected.end(), row.middle.begin(), row.middle.end());
    if (row.mission) expected.insert(expected.end(), mission.begin(), mission.end());
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Ids(SentTo(2)), expected);
  }
}

TEST_F(FullGameState, SeatsOfSoldiersInVehicles) {
  sVehicleRecord* car = cBase::FindVehicleById(5);
  // Soldier 10 in seat 1 of a built car; soldier 11's control not yet built: its pending seat; soldier 12 ordered
  // into a car still being built; soldier 13 in a car that holds it in no seat: no seat at all.
  sSoldierRecord* s10 = cBase::FindSoldierById(10);
  ASSERT_TRUE(Armed(s10)->EnterVehicle(Car(car), 1));
  s10->inVehicle = 1;
  s10->vehicle = car;
  sSoldierRecord* s11 = cBase::FindSoldierById(11);
  cObjectControl* control11 = s11->control;
  s11->control = nullptr;
  s11->inVehicle = 1;
  s11->vehicle = car;
  s11->pendingSeat = 3;
  sSoldierRecord* s12 = cBase::FindSoldierById(12);
  s12->pendingVehicleId = 6;
  s12->pendingSeat = 2;
  sSoldierRecord* s13 = cBase::FindSoldierById(13);
  s13->inVehicle = 1;
  s13->vehicle = car;
  SendFullGameState(2);
  s11->control = control11;
  std::vector<std::string> seats;
  for (const std::string& m : SentTo(2))
    if (std::stoi(m) == MSG_SV_VEHICLE_ENTER) seats.push_back(m);
  EXPECT_EQ(seats, (std::vector<std::string>{"14: 10 5 1", "14: 11 5 3", "14: 12 6 2"}));
}

// The time limit message of the state, and the respawn clock.
std::vector<std::string> Clocks(const std::vector<std::string>& sent) {
  std::vector<std::string> out;
  for (const std::string& m : sent)
    if (std::stoi(m) == MSG_SV_TIME_LIMIT || std::stoi(m) == MSG_SV_RESPAWN_CLOCK) out.push_back(m);
  return out;
}

TEST_F(FullGameState, ElapsedTimeAndRespawnClock) {
  const u32 now = START;
  s32 wave = 30;
  cBase::LastRespawnWave = 1000;
  cTimer::LastTime = 5000;
  const struct {
    const char* name;
    u32 limit, start;
    s32* wave;
    std::vector<std::string> clocks;
  } rows[] = {
      {"no limit", 0, now - 5000, &wave, {"52: 0 0", "12: 25999"}},
      {"running", 600000, now - 5000, &wave, {"52: 600000 5000", "12: 25999"}},
      {"past the limit", 3000, now - 5000, &wave, {"52: 3000 3000", "12: 25999"}},
      {"start in the future", 600000, now + 5000, &wave, {"52: 600000 0", "12: 25999"}},
      {"no start", 600000, 0, &wave, {"52: 600000 0", "12: 25999"}},
      {"no wave setting: the period counts 0", 0, 0, nullptr, {"52: 0 0", "12: 61535"}},
  };
  s32* const setting = cBase::RespawnWaveTime;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cBase::TimeLimit = row.limit;
    cBase::MatchStartTime = row.start;
    cBase::RespawnWaveTime = row.wave;
    SendFullGameState(2);
    EXPECT_EQ(Clocks(SentTo(2)), row.clocks);
  }
  cBase::RespawnWaveTime = setting;
  cTimer::LastTime = 0;
}

// The host's own client is sent no state: its equipment screen's clock reads the server's wave timer from the start
// of the match (it showed 00:00 until the first wave), and none without a wave setting.
TEST_F(FullGameState, TheHostsOwnRespawnClockCountsFromTheMatchStart) {
  const u8 wasServer = IsServer;
  s32* const setting = cBase::RespawnWaveTime;
  s32 wave = 20;
  IsServer = 1;
  cBase::RespawnWaveTime = &wave;
  cBase::LastRespawnWave = cTimer::LastTime = 5000;
  EXPECT_EQ(cBase::GetRespawnTimeLeft(), 19999);
  cTimer::LastTime += 6000;
  EXPECT_EQ(cBase::GetRespawnTimeLeft(), 13999);
  cBase::RespawnWaveTime = nullptr;
  EXPECT_EQ(cBase::GetRespawnTimeLeft(), 0);
  cBase::RespawnWaveTime = setting;
  IsServer = wasServer;
  cTimer::LastTime = 0;
}

TEST_F(FullGameState, ReachesItsSlotAloneWithTheSlotOffBroadcastsMeanwhile) {
  cFlagSender flags;
  cServer hub;
  ServerHub = &hub;
  cBase::Teams[TEAM_RED].score = 7;
  cBase::Teams[TEAM_GREEN].score = -5;
  // Enough weapons with long names that the state travels as several runs.
  for (int i = 0; i < 40; ++i) AddWeapon(1000 + i, ("Weapon" + std::string(40, 'w') + std::to_string(i)).c_str());
  ServerSlots[2].fullStateRequested = 1;
  cBase::PlayerSlots[2].receivesBroadcasts = 1;
  SendFullGameState(2);
  ServerHub = nullptr;
  ASSERT_GT(flags.flags.size(), 1u);
  for (const std::string& f : flags.flags) EXPECT_EQ(f, "2 ready 0 mode 0");
  EXPECT_EQ(cBase::PlayerSlots[2].receivesBroadcasts, 1);
  EXPECT_EQ(ServerBroadcastMode, 1);
  EXPECT_EQ(ServerSlots[2].fullStateRequested, 0);
  EXPECT_EQ(test::PendingCalls(), (std::vector<std::string>{"SetRedScore 7", "SetGreenScore -5"}));
  EXPECT_TRUE(test::Logged("---\tSend full gamestate to 2"));
  // A free slot gets nothing.
  flags.runs.clear();
  SendFullGameState(9);
  SendFullGameState(40);
  EXPECT_TRUE(flags.runs.empty());
}

// A soldier made while a slot waits for its state went out only to the slots taking broadcasts: the state waits until
// the server's own client has registered it, so that it holds the soldier, but not for one that never comes.
TEST_F(FullGameState, WaitsForASoldierOnItsWayIntoTheRecords) {
  const struct {
    const char* name;
    bool registered, playerLeft;
    u32 waited;
    bool stateSent;
  } rows[] = {
      {"still on its way", false, false, FULL_STATE_HOLD_MS - 1, false},
      {"never registered, past the hold", false, false, FULL_STATE_HOLD_MS, true},
      {"its player left", false, true, 0, true},
      {"registered", true, false, 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    platform::UseManualClock(START);
    ResetServerReader();
    Use(4, TEAM_RED);
    cBase::PlayerSlots[2].receivesBroadcasts = 0;
    ServerSlots[2].fullStateRequested = 1;
    Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
    const int made = int(cBase::IdCounter) - 1;
    EXPECT_TRUE(SentTo(2).empty()) << "the creation passed the waiting slot by";
    SendDueFullGameStates();
    EXPECT_TRUE(SentTo(2).empty()) << "the state waits";
    if (row.registered) Soldier(4, made, TEAM_RED, cVector(5, 0, 5));
    if (row.playerLeft) cBase::PlayerSlots[4] = sPlayerSlot{};
    platform::AdvanceManualClock(row.waited);
    SendDueFullGameStates();
    const std::vector<std::string> state = SentTo(2);
    EXPECT_EQ(!state.empty(), row.stateSent);
    const std::string creation = "1: " + std::to_string(made) + " 4 ";
    const bool holdsIt = std::any_of(state.begin(), state.end(),
                                     [&](const std::string& m) { return m.rfind(creation, 0) == 0; });
    EXPECT_EQ(holdsIt, row.registered);
  }
}

// A soldier whose kill went out (its record stays until the server's own client reads the kill) is no part of the
// state: its receiver would make it alive and never hear of its death.
TEST_F(FullGameState, LeavesOutASoldierWhoseKillWentOut) {
  cBase::FindSoldierById(13)->dead = 1;
  SendFullGameState(2);
  std::vector<std::string> made;
  for (const std::string& m : SentTo(2))
    if (std::stoi(m) == MSG_SV_CREATE_SOLDIER) made.push_back(m.substr(3, 2));
  EXPECT_EQ(made, (std::vector<std::string>{"10", "11", "12"}));
}

}  // namespace
