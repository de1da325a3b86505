// The server's reader on legitimate runs: each message's decision and relay, soldier creation with its respawn point
// and counters, the deathmatch point choice, the match clock, HK calls and the game-over answer.
#include <algorithm>
#include <string>
#include <vector>

#include "game/BaseWalk.h"
#include "kernel/GameEngine.h"
#include "physics/PhBase.h"
#include "tests/game/ServerReaderFixture.h"

namespace {

class ServerReader : public test::cServerReaderTest {
 protected:
  // The point id and object number of the soldier created by the broadcast line of a respawn.
  static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t at = line.find(':') + 1;
    while (at < line.size()) {
      const size_t next = line.find(' ', at + 1);
      out.push_back(line.substr(at + 1, next - at - 1));
      if (next == std::string::npos) break;
      at = next;
    }
    return out;
  }
  int PointOfRespawn(int slot) {
    Process(slot, {test::Respawn(slot, TEAM_RED, 29, 1, ("P" + std::to_string(slot)).c_str())});
    for (const std::string& line : SentTo(0))
      if (line.rfind("1:", 0) == 0) return std::stoi(Fields(line)[4]);
    return -1;
  }
};

sGameMessage Msg(int id, std::vector<u32> values, const char* text = nullptr) {
  sGameMessage m(id);
  for (const u32 v : values) m.U(v);
  if (text) m.Text(text);
  return m;
}

TEST_F(ServerReader, EachMessageMakesItsDecisionOrRelay) {
  const struct {
    const char* name;
    int sender;
    sGameMessage message;
    std::vector<std::string> broadcast;
    const char* pending;
  } rows[] = {
      {"weapon select", 1, Msg(MSG_CL_WEAPON_SELECT, {11, 1}), {"23: 11 1"}, nullptr},
      {"reload", 1, Msg(MSG_CL_RELOAD, {11}), {"24: 11"}, nullptr},
      {"the host reloads for a bot", 0, Msg(MSG_CL_RELOAD, {13}), {"24: 13"}, nullptr},
      {"team command", 1, Msg(MSG_CL_TEAM_COMMAND, {1, 3, 65535}), {"41: 1 3 65535"}, nullptr},
      {"chat", 2, Msg(MSG_CL_CHAT_ALL, {2}, "gg"), {"46: 2 'gg'"}, nullptr},
      {"team chat", 2, Msg(MSG_CL_CHAT_TEAM, {2, TEAM_GREEN}, "go"), {"47: 2 1 'go'"}, nullptr},
      {"enter a vehicle of the team", 0, Msg(MSG_CL_ENTER_VEHICLE, {10, 5}), {"14: 10 5 0"}, nullptr},
      {"suicide", 2, Msg(MSG_CL_SUICIDE, {12}), {"2: 12 0"}, nullptr},
      {"hk call", 1, sGameMessage(MSG_CL_CALL_HK).U(11).F(5).F(0).F(5), {"56: 11 1"}, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::PendingCalls().clear();
    Process(row.sender, {row.message});
    EXPECT_EQ(SentTo(0), row.broadcast);
    const std::vector<std::string>& calls = test::PendingCalls();
    const bool called = !calls.empty() && calls[0].rfind(row.pending ? row.pending : "-", 0) == 0;
    EXPECT_EQ(called, row.pending != nullptr);
    EXPECT_EQ(ServerDropCount(row.sender, DROP_SLOT) + ServerDropCount(row.sender, DROP_SOLDIER), 0);
  }
  EXPECT_EQ(HkCall.pending, 1);
  EXPECT_EQ(HkCall.caller, 2);
  // The exit of the seated soldier: relayed, and applied on the server's copy.
  Process(0, {Msg(MSG_CL_EXIT_VEHICLE, {10, 5})});
  EXPECT_EQ(SentTo(0), std::vector<std::string>{"15: 10 5"});
  EXPECT_EQ(Car(cBase::FindVehicleById(5))->GetPassanger(car_passanger(0)), nullptr);
}

TEST_F(ServerReader, OutsideARunningMatchOnlyTheGameStateRequestIsTaken) {
  for (const int flags : {0, 1}) {
    cBase::SceneStateLoaded = u8(flags);
    cBase::GameOverFlag = u8(flags);
    Process(1, {Msg(MSG_CL_RELOAD, {11}), Msg(MSG_CL_CHAT_ALL, {1}, "x")});
    EXPECT_TRUE(Sent().empty());
  }
  cBase::SceneStateLoaded = 0;
  cBase::GameOverFlag = 0;
  Process(1, {Msg(MSG_CL_GET_GAMESTATE, {1})});
  EXPECT_EQ(ServerSlots[1].fullStateRequested, 1);
  EXPECT_TRUE(test::Logged("---\t1. need gamestate. (0)"));
}

// The late comer also hears what is left of the host's 25 s before the map change, in whole seconds rounded up.
TEST_F(ServerReader, GameStateRequestDuringTheEndScreenGetsTheGameOverAtOnce) {
  cGameEngine::SimulatedTime = 100000;
  ServerSendGameOver(nullptr, &ServerBroadcastMessage, 2, TEAM_GREEN);  // the end, to everyone
  ServerBroadcastMessage.buffer.Clean();
  cBase::GameOverFlag = 1;
  cGameEngine::SimulatedTime = 105500;
  cBase::PlayerSlots[2].receivesBroadcasts = 0;
  Process(2, {Msg(MSG_CL_GET_GAMESTATE, {2})});
  EXPECT_EQ(Sent(), std::vector<std::string>{"2>28: 2 1 20"});
  EXPECT_EQ(cBase::PlayerSlots[2].receivesBroadcasts, 1);
  EXPECT_EQ(ServerSlots[2].fullStateRequested, 1) << "the request stays marked";
  EXPECT_EQ(ServerBroadcastMode, 1);
  SendDueFullGameStates();
  EXPECT_TRUE(Sent().empty()) << "no full state while the match is over";
}

// A player whose request still waits (sent as the last map's load ended) asks again once it has loaded the next
// map: that repeat is late, not refused, and the waiting request brings the one state. A repeat at once stays a flood.
TEST_F(ServerReader, AGameStateRequestRepeatedWhileTheFirstWaitsIsAFloodAtOnceAndLateAfterALoad) {
  cBase::SceneStateLoaded = 0;  // the server's own load of the next map holds the answer back
  Process(2, {Msg(MSG_CL_GET_GAMESTATE, {2})});
  Process(2, {Msg(MSG_CL_GET_GAMESTATE, {2})});
  EXPECT_EQ(ServerDropCount(2, DROP_FLOOD), 1);
  platform::AdvanceManualClock(FULL_STATE_PERIOD_MS);
  Process(2, {Msg(MSG_CL_GET_GAMESTATE, {2})});
  EXPECT_EQ(ServerDropCount(2, DROP_FLOOD), 1);
  EXPECT_TRUE(Sent().empty());
  cBase::SceneStateLoaded = 1;
  SendDueFullGameStates();
  const std::vector<int> ids = Ids(SentTo(2));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), MSG_SV_SCENE_STATE_DONE), 1);
  // Another slot's player may not ask for it, late or not.
  Process(3, {Msg(MSG_CL_GET_GAMESTATE, {2})});
  EXPECT_EQ(ServerDropCount(3, DROP_SLOT), 1);
}

TEST_F(ServerReader, RespawnCreatesOneSoldierAtATimeForTheSlot) {
  const u32 objectNumber = u32(cBase::SoldierObjectCounter);
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4", {{0, 44}, {1, 0}})});
  const std::vector<std::string> sent = SentTo(4);
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<std::string> f = Fields(sent[0]);
  EXPECT_EQ(sent[0].substr(0, 14), "1: 100 4 0 29 ");
  EXPECT_EQ(f[5], std::to_string(objectNumber));
  EXPECT_EQ(f[6], "0") << "current entry";
  EXPECT_EQ(f[7] + " " + f[8] + " " + f[9] + " " + f[10] + " " + f[11], "0 44 1 0 15");
  EXPECT_EQ(f.back(), "'P4'");
  EXPECT_EQ(cBase::IdCounter, 101u);
  EXPECT_NE(cBase::SoldierObjectCounter, int(objectNumber));
  // On its way: a repeated request is passed over (no second soldier, no refusal) while the server's own client has
  // not read the creation, past a bot's pace of asking again (its frame held up by a level load).
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  platform::AdvanceManualClock(1000);
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ServerDropCount(4, DROP_STATE), 0);
  // Read and refused there (never registered): the slot may have its soldier at the next request.
  NoteSoldierCreationRead(4, int(cBase::IdCounter) - 1);
  platform::AdvanceManualClock(1000);  // past the request pace
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  EXPECT_EQ(Ids(SentTo(4)), std::vector<int>{MSG_SV_CREATE_SOLDIER});
  // Arrived in the records: a repeat sent before its player heard of it is still passed over for a while, then
  // refused.
  Soldier(4, int(cBase::IdCounter) - 1, TEAM_RED, cVector(0, 0, 0));
  platform::AdvanceManualClock(1000);  // past the request pace
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ServerDropCount(4, DROP_STATE), 0);
  platform::AdvanceManualClock(FULL_STATE_HOLD_MS);
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ServerDropCount(4, DROP_STATE), 1);
  // The host asks for its bots; a name that differs in case only is not the slot's.
  Use(5, TEAM_RED, true);
  Process(0, {test::Respawn(5, TEAM_RED, 29, 1, "P5")});
  EXPECT_EQ(Ids(SentTo(0)), std::vector<int>{MSG_SV_CREATE_SOLDIER});
  Use(6, TEAM_RED);
  Process(6, {test::Respawn(6, TEAM_RED, 29, 1, "p6")});
  EXPECT_TRUE(Sent().empty());
}

// A player may change sides at a respawn, with a cast of the side it asks for.
TEST_F(ServerReader, RespawnOnEitherSideWithThatSidesCast) {
  Process(4, {test::Respawn(4, TEAM_GREEN, 30, 2, "P4")});
  std::vector<std::string> sent = SentTo(4);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].substr(0, 14), "1: 100 4 1 30 ");
  Use(5, TEAM_GREEN);
  Process(5, {test::Respawn(5, TEAM_RED, 29, 1, "P5")});
  sent = SentTo(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].substr(0, 14), "1: 101 5 0 29 ");
  EXPECT_EQ(ServerDropCount(4, DROP_RANGE) + ServerDropCount(5, DROP_RANGE), 0);
}

// The player hears of its soldier's death and may ask at once, before the server's own client has read the kill and
// freed the slot: the request is taken, and the new soldier counts as on its way until the records hold it.
TEST_F(ServerReader, ARespawnRequestIsTakenOnceTheSoldiersKillWentOut) {
  Process(1, {test::Respawn(1, TEAM_RED, 29, 1, "P1")});
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ServerDropCount(1, DROP_STATE), 1) << "a living soldier";
  cBase::FindSoldierById(11)->dead = 1;
  Process(1, {test::Respawn(1, TEAM_RED, 29, 1, "P1")});
  EXPECT_EQ(Ids(SentTo(1)), std::vector<int>{MSG_SV_CREATE_SOLDIER});
  EXPECT_EQ(ServerDropCount(1, DROP_STATE), 1);
  EXPECT_TRUE(SoldierOnItsWay(1, FULL_STATE_HOLD_MS)) << "the dead soldier is still the slot's";
  Soldier(1, 100, TEAM_RED, cVector(0, 0, 0));
  EXPECT_FALSE(SoldierOnItsWay(1, FULL_STATE_HOLD_MS));
  // Killed at its spawn and gone from the records within the moment: it arrived, and the next request is taken.
  sSoldierRecord* spawnKilled = cBase::PlayerSlots[1].soldier;
  cBase::PlayerSlots[1].soldier = nullptr;
  ReleaseSoldierRecord(spawnKilled);
  EXPECT_FALSE(SoldierOnItsWay(1, FULL_STATE_HOLD_MS));
  Process(1, {test::Respawn(1, TEAM_RED, 29, 1, "P1")});
  EXPECT_EQ(Ids(SentTo(1)), std::vector<int>{MSG_SV_CREATE_SOLDIER});
  EXPECT_EQ(ServerDropCount(1, DROP_STATE), 1);
}

TEST_F(ServerReader, ObjectIdsWrapAndSkipNumbersInUse) {
  cBase::IdCounter = 65000;
  cBase::SoldierObjectCounter = 254;
  cBase::FindSoldierById(10)->objectNumber = 1;
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  EXPECT_EQ(Fields(SentTo(0)[0])[0], "65000");
  EXPECT_EQ(cBase::IdCounter, 10000u);
  EXPECT_EQ(cBase::SoldierObjectCounter, 2);
}

TEST_F(ServerReader, ABaseHandsOutItsPointsInTurnPassingOverCars) {
  const sBaseRecord* base = cBase::FindBaseById(1);
  const int first = base->respawnPoints->id, second = base->respawnPoints->next->id;
  // The turns are taken only where the physics world can be asked for cars.
  cPhObject car;
  car.id = PH_TYPE_CAR;
  car.SetRadius(1);
  car.active = false;
  cPhEngine engine;
  engine.AddObject(&car, false);
  PhysicsEngine = &engine;
  Use(5, TEAM_RED);
  Use(6, TEAM_RED);
  EXPECT_EQ(PointOfRespawn(4), first);
  EXPECT_EQ(PointOfRespawn(5), second);
  EXPECT_EQ(PointOfRespawn(6), first) << "after the last point the walk starts at the head again";
  // A car on the head point: the next one.
  car.active = true;
  car.position = base->respawnPoints->position + cVector(2, 0, 0);
  for (int slot : {4, 5, 6}) ServerSlots[slot].soldierInFlight = 0;
  cBase::FindBaseById(1)->nextRespawnPoint = nullptr;
  EXPECT_EQ(PointOfRespawn(4), second);
  car.SetRadius(40);
  cBase::FindBaseById(1)->nextRespawnPoint = nullptr;
  ServerSlots[4].soldierInFlight = 0;
  EXPECT_EQ(PointOfRespawn(4), first) << "cars on every point: the team's first";
  PhysicsEngine = nullptr;
}

TEST_F(ServerReader, TheFirstSoldierOfATimedMatchStartsTheClock) {
  cBase::MatchStarted = 0;
  cBase::TimeLimit = 600000;
  cBase::MatchStartTime = 1;
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  const std::vector<std::string> sent = SentTo(0);
  ASSERT_EQ(Ids(sent), (std::vector<int>{MSG_SV_TIME_LIMIT, MSG_SV_CREATE_SOLDIER}));
  EXPECT_EQ(sent[0], "52: 600000 0");
  EXPECT_EQ(cBase::MatchStartTime, START);
  EXPECT_EQ(cBase::MatchStarted, 1);
  Use(5, TEAM_RED);
  Process(5, {test::Respawn(5, TEAM_RED, 29, 1, "P5")});
  EXPECT_EQ(Ids(SentTo(0)), std::vector<int>{MSG_SV_CREATE_SOLDIER});
}

TEST_F(ServerReader, ASecondHkCallWhileOneIsPendingIsRefused) {
  const sGameMessage call = sGameMessage(MSG_CL_CALL_HK).U(11).F(5).F(0).F(5);
  Process(1, {call});
  Process(1, {sGameMessage(MSG_CL_CALL_HK).U(11).F(9).F(0).F(9)});
  EXPECT_EQ(SentTo(0), (std::vector<std::string>{"56: 11 1", "56: 11 0"}));
  EXPECT_EQ(HkCall.target.x, 5.0f);
}

TEST_F(ServerReader, DeathmatchPointsWeighIdleTimeAgainstSoldiersNearby) {
  cBase::CurrentGameMode = GAME_MODE_TDM;
  cBase::AddTdmRespawnPoint(32, -500, 0, -500, 0, 0, 1, TEAM_SPECTATOR);  // idle 18.9 s: 37.8 points
  cBase::AddTdmRespawnPoint(31, 500, 0, 500, 0, 0, 1, TEAM_SPECTATOR);    // idle 19.5 s: 39 points
  ASSERT_EQ(cBase::TdmRespawnPoints->id, 31) << "the idle point leads the list";
  const u32 now = 100000;
  cGameEngine::SimulatedTime = now;
  const auto reset = [&] {
    for (sRespawnPoint* p = cBase::TdmRespawnPoints; p; p = p->next)
      p->createdAt = now - (p->id == 31 ? 19500 : 18900);
  };
  // The soldiers stand far from both; one red team mate at point 32 makes it 38.8. Their minimap icons stand at
  // point 32 and do not count: the HUD moves them only where someone looks.
  sMinimapObject stale{0, cVector(-500, 0, -500), 0, 1, 0, cVector(0, 0, 0), 0};
  for (int t = 0; t < TEAM_COUNT; ++t)
    for (sSoldierRecord* s = cBase::Teams[t].soldiers; s; s = s->next) {
      s->minimap = &stale;
      if (s->control && s->control->GetBody()) s->control->GetBody()->position = cVector(0, 0, 0);
    }
  const auto standAt32 = [](int id) { cBase::FindSoldierById(id)->control->GetBody()->position = cVector(-500, 0, -500); };
  standAt32(10);
  reset();
  EXPECT_EQ(ChooseTdmRespawnPoint(TEAM_RED), 31);
  EXPECT_EQ(cBase::FindRespawnPointById(31)->createdAt, now) << "the winner is marked used";
  // Two team mates there: 39.8 beats 39; for the green team they are enemies.
  standAt32(13);
  reset();
  EXPECT_EQ(ChooseTdmRespawnPoint(TEAM_RED), 32);
  reset();
  EXPECT_EQ(ChooseTdmRespawnPoint(TEAM_GREEN), 31);
  for (int t = 0; t < TEAM_COUNT; ++t)
    for (sSoldierRecord* s = cBase::Teams[t].soldiers; s; s = s->next) s->minimap = nullptr;
  // The request takes the chosen point.
  reset();
  Process(4, {test::Respawn(4, TEAM_RED, 29, 0, "P4")});
  EXPECT_EQ(Fields(SentTo(0)[0])[4], "32");
  cGameEngine::SimulatedTime = 0;
}

TEST_F(ServerReader, SceneReadyRefreshesEveryVehicleAndTellsTheGameTask) {
  test::sEventRecorder events({EV_SESSION_CLIENT_READY});
  cObjectControl* car = cBase::FindVehicleById(5)->physObject->GetControl();
  car->TakeNetRefresh();
  Process(2, {Msg(MSG_CL_SCENE_READY, {2})});
  EXPECT_EQ(SentTo(0), std::vector<std::string>{"54:"});
  EXPECT_TRUE(car->GetNetRefresh());
  EXPECT_EQ(events.Posted(), (std::vector<std::pair<u32, intptr_t>>{{EV_SESSION_CLIENT_READY, 2}}));
  // A new game start lets the slot tell it once more.
  ResetSceneReadyFlags();
  Process(2, {Msg(MSG_CL_SCENE_READY, {2})});
  EXPECT_EQ(SentTo(0), std::vector<std::string>{"54:"});
}

TEST_F(ServerReader, TheDedicatedServersOwnClientActsForBots) {
  IsDedicatedServer = 1;
  LocalPlayerSlot = -1;
  Process(NET_TARGET_DEDICATED_OWN, {Msg(MSG_CL_RELOAD, {13}), Msg(MSG_CL_RELOAD, {10})});
  EXPECT_EQ(SentTo(1), std::vector<std::string>{"24: 13"});
  EXPECT_EQ(ServerDropCount(NET_TARGET_DEDICATED_OWN, DROP_SOLDIER), 1);
}

}  // namespace
