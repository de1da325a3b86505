// The server's death rules on a small listen-host match: the kill credit and its scores, a soldier dying once, HK
// machines and vehicles shot down and back, and the wear of an abandoned vehicle. The rules that Domination and
// Mission run and those of team deathmatch are checked side by side where they agree.
#include <gtest/gtest.h>

#include <limits>

#include "game/GameIds.h"
#include "physics/PhEngine.h"
#include "tests/game/DeathRulesFixture.h"

namespace {

using Lines = std::vector<std::string>;
using test::cDeathRulesTest;
using DeathRules = cDeathRulesTest;

const char* PathName(bool tdm) { return tdm ? "team deathmatch" : "bases' modes"; }

// The death lines logged since the last call.
std::string DeathLines() {
  static size_t seen = 0;
  const std::string log = test::ReadFile("debug.log");
  if (log.size() < seen) seen = 0;  // a new log
  std::string lines;
  for (size_t at = log.find("---\tDeath: ", seen); at != std::string::npos; at = log.find("---\tDeath: ", at + 1))
    lines += log.substr(at, log.find('\n', at) + 1 - at);
  seen = log.size();
  return lines;
}

// Slots: 0 red (soldier 10), 1 red (11), 2 green (12), 3 red bot (13); player id + 1 names a killer.
TEST_F(DeathRules, KillCreditScoresAndTheKillerOnTheWire) {
  hkBody->SetOwner(3);  // works for slot 2 (green)
  const struct {
    const char* name;
    int victimSlot;
    u32 killer;
    bool hkWithoutControl;
    const char* wire;
    const char* scores;
    const char* death;  // the death's line, after "---\tDeath: slot "
    const char* log;
  } rows[] = {
      {"own grenade", 0, 1, false, "2: 10 1", "-1 0 0 | 0:-1", "0 \"P0\" suicide.", nullptr},
      {"no killer", 2, 0, false, "2: 12 0", "0 -1 0 | 2:-1", "2 \"P2\" suicide.", nullptr},
      {"unknown killer", 2, 0xFFFFFFFFu, false, "2: 12 65534", "0 0 0 |", "2 \"P2\" by the world.", nullptr},
      {"team kill", 0, 2, false, "2: 10 2", "-1 0 0 | 1:-1", "0 \"P0\" team kill by slot 1 \"P1\".", nullptr},
      {"enemy kill", 2, 4, false, "2: 12 4", "1 0 0 | 3:1", "2 \"P2\" killed by slot 3 \"P3\".", nullptr},
      {"killer left the game", 2, 6, false, "2: 12 6", "0 0 0 |", "2 \"P2\" by the world.", nullptr},
      {"hk credited to its owner", 0, GAME_ID_HK + 1, false, "2: 10 3", "0 1 0 | 2:1",
       "0 \"P0\" killed by slot 2 \"P2\".", nullptr},
      {"hk owner kills its own", 2, GAME_ID_HK + 1, false, "2: 12 3", "0 -1 0 | 2:-1", "2 \"P2\" suicide.", nullptr},
      {"no such hk", 0, GAME_ID_HK + 99, false, "2: 10 65534", "0 0 0 |", "0 \"P0\" by the world.",
       "***\tError: HK too complex. Fragger: 0x10000063 Hk: 0x0 Control: 0x0"},
      {"hk without control", 0, GAME_ID_HK + 1, true, "2: 10 65534", "0 0 0 |", "0 \"P0\" by the world.",
       "***\tError: HK too complex. Fragger: 0x10000001 Hk: 0x"},
      {"a mission object", 0, GAME_ID_MISSION_OBJECT + 1, false, "2: 10 65534", "0 0 0 |", "0 \"P0\" by the world.",
       nullptr},
  };
  DeathLines();
  for (const bool tdm : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(PathName(tdm)) + ": " + row.name);
      ClearScores();
      sSoldierRecord* victim = SoldierOf(row.victimSlot);
      if (row.hkWithoutControl) hk->control = nullptr;
      Wound(victim->control, row.killer);
      Rules(tdm);
      EXPECT_EQ(Broadcast(), Lines{row.wire});
      EXPECT_EQ(Scores(), row.scores);
      EXPECT_EQ(victim->dead, 1);
      EXPECT_EQ(DeathLines(), std::string("---\tDeath: slot ") + row.death + "\n");
      if (row.log) EXPECT_TRUE(test::Logged(row.log));
      victim->dead = 0;
      Heal(victim->control);
      hk->control = hkBody->GetControl();
    }
  }
}

TEST_F(DeathRules, ASoldierDiesOnceAndTheDominationLeaderWithIt) {
  cBase::PlayerSlots[2].score = 5;
  LeaderPlayerId = 2;
  Wound(SoldierOf(2)->control, 1);
  Rules(false);
  EXPECT_EQ(Broadcast(), (Lines{"4: 4294967295", "2: 12 1"}));
  EXPECT_EQ(LeaderPlayerId, -1);
  // Found dead again before the kill message has removed it: nothing more.
  Rules(false);
  Rules(true);
  EXPECT_TRUE(Broadcast().empty());
  EXPECT_EQ(Scores(), "1 0 0 | 0:1 2:5");

  // Two suicides in one run: one death, one point off.
  const sGameMessage suicide = sGameMessage(MSG_CL_SUICIDE).U(11);
  Process(1, {suicide, suicide});
  EXPECT_EQ(Broadcast(), Lines{"2: 11 0"});
  EXPECT_EQ(Scores(), "0 0 0 | 0:1 1:-1 2:5");
}

// The kill message removes the dead soldier and the world's reply frees its record; the player's next soldier takes
// that record again and must start alive, or it could never die.
TEST_F(DeathRules, TheNextSoldierInTheRecordStartsAlive) {
  sSoldierRecord* s = SoldierOf(2);
  Wound(s->control, 1);
  Rules(false);
  EXPECT_EQ(Broadcast(), Lines{"2: 12 1"});
  ASSERT_EQ(cBase::KillSoldier(12, 1, false), 0);
  RecivePlayerDeletingInfo(12);
  ASSERT_EQ(AddSoldier(20, "P2", TEAM_GREEN, 30, &cBase::PlayerSlots[2].soldier, 21, true, 9, nullptr), 0);
  sSoldierRecord* again = SoldierOf(2);
  ASSERT_EQ(again, s) << "the freed record is taken first";
  EXPECT_EQ(again->dead, 0);
  again->state = RECORD_BUILT;
  auto* control = new test::cArmedControl();
  controls.emplace_back(control);
  control->Set(Body(cVector(0, 0, 0)));
  control->AttachPointer(reinterpret_cast<void**>(&again->control));
  Wound(control, 1);
  Rules(false);
  EXPECT_EQ(Broadcast(), Lines{"2: 20 1"});
}

TEST_F(DeathRules, CarriedDataFallsWithItsCarrier) {
  SoldierOf(2)->pickupCarried = 1;
  Wound(SoldierOf(2)->control, 1);
  Rules(false);
  EXPECT_EQ(Broadcast(), (Lines{"43: 12", "2: 12 1"}));
  const sPickupMarker& dropped = cBase::PickupMarkers[0];
  EXPECT_EQ(dropped.id, 12);
  EXPECT_EQ(dropped.droppedAt, NOW);
  const cVector at = dropped.matrix.GetTranslate();
  EXPECT_EQ(at.x, -1.0f);
  EXPECT_EQ(at.z, 1.0f);
}

// Shot down for the shooter's credit in the bases' modes (a green shooter earns, any other loses), for nobody's in
// team deathmatch; announced back once, on the first tick at its respawn time.
TEST_F(DeathRules, HkShotDownAndBackOnceAtItsTime) {
  const struct {
    bool tdm;
    u32 shooter;
    const char* scores;
  } rows[] = {
      {false, 3, "0 1 0 | 2:1"},
      {false, 1, "-1 0 0 | 0:-1"},
      {false, 0, "0 0 0 |"},
      {true, 3, "0 0 0 |"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(PathName(row.tdm)) + " shooter " + std::to_string(row.shooter));
    ClearScores();
    cGameEngine::SimulatedTime = NOW;
    hk->alive = 1;
    Wound(hk->control, row.shooter);
    Rules(row.tdm);
    EXPECT_EQ(Broadcast(), Lines{"39: 7"});
    EXPECT_EQ(Scores(), row.scores);
    EXPECT_EQ(hk->alive, 0);
    EXPECT_EQ(hk->respawnTime, NOW + 60000);
    Lines seen;
    for (const u32 at : {NOW + 1000, NOW + 59999, NOW + 60000, NOW + 60011, NOW + 90000}) {
      cGameEngine::SimulatedTime = at;
      Rules(row.tdm);
      for (const std::string& m : Broadcast()) seen.push_back(std::to_string(at - NOW) + " " + m);
    }
    EXPECT_EQ(seen, Lines{"60000 40: 7"});
    EXPECT_EQ(hk->respawnTime, 0u);
    Heal(hk->control);
  }
}

class VehicleDeaths : public cDeathRulesTest {
 protected:
  // A vehicle of the path's kind: the red base's car 5, or a deathmatch vehicle.
  sVehicleRecord* Car(bool tdm) {
    if (!tdm) return cBase::FindVehicleById(5);
    cBase::CurrentGameMode = GAME_MODE_TDM;
    if (sVehicleRecord* v = cBase::FindVehicleById(8)) return v;
    return Vehicle(8, "Car", cVector(3, 0, 0));
  }
  void Seat(sSoldierRecord* s, const sVehicleRecord* v, int seat) {
    ApplyVehicleEnter(s->id, v->id, seat);
    ASSERT_NE(test::cPackerTest::Car(v)->GetPassanger(car_passanger(seat)), nullptr);
  }
};

// An empty vehicle more than 45 m from its spawn point loses 1 % every 1.2 s until it is a wreck; nearer, or with
// someone inside, it keeps its health.
TEST_F(VehicleDeaths, AbandonedVehicleWearsDown) {
  const struct {
    float distance;
    bool occupied;
    float healthAfterTwoMinutes;
  } rows[] = {{46, false, 0.0f}, {44, false, 1.0f}, {46, true, 1.0f}};
  for (const bool tdm : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(PathName(tdm)) + " at " + std::to_string(row.distance) +
                   (row.occupied ? " occupied" : ""));
      sVehicleRecord* v = Car(tdm);
      cObjectControl* car = v->physObject->GetControl();
      Wound(car, 0, 1.0f);
      if (row.occupied) Seat(SoldierOf(0), v, 0);
      v->physObject->position = v->spawnPosition + cVector(0, 0, row.distance);
      Lines seen;
      for (u32 t = 0; t <= 120900; t += 100) {
        cGameEngine::SimulatedTime = NOW + t;
        Rules(tdm);
        if (t == 1100 || t == 1200 || t == 2400)
          seen.push_back(std::to_string(t) + " " + std::to_string(car->GetHealth()));
        for (const std::string& m : Broadcast()) seen.push_back(std::to_string(t) + " " + m);
      }
      EXPECT_NEAR(car->GetHealth(), row.healthAfterTwoMinutes, 1e-4f);
      if (row.healthAfterTwoMinutes == 0.0f) {
        const std::string wreck = std::string("120000 21: ") + (tdm ? "8" : "5");
        EXPECT_EQ(seen, (Lines{"1100 1.000000", "1200 0.990000", "2400 0.980000", wreck}));
      } else {
        EXPECT_EQ(seen, (Lines{"1100 1.000000", "1200 1.000000", "2400 1.000000"}));
        EXPECT_EQ(v->abandonTimer, 0u);
      }
      if (row.occupied) ApplyVehicleExit(SoldierOf(0)->id, v->id);
      v->alive = 1;
      v->respawnTimer = 0;
      v->abandonTimer = 0;
      v->physObject->position = v->spawnPosition;
      Broadcast();
    }
  }
}

// A vehicle kills (running over, its gun) for its driver, else for its gunner; an empty one for nobody.
TEST_F(VehicleDeaths, AVehiclesKillCountsForItsCrew) {
  const struct {
    const char* name;
    int driver, gunner;  // slots, -1 for an empty seat
    const char* wire;
    const char* scores;
    const char* death;
  } rows[] = {
      {"an enemy driver", 2, -1, "2: 10 3", "0 1 0 | 2:1", "0 \"P0\" killed by slot 2 \"P2\"."},
      {"the driver before the gunner", 2, 1, "2: 10 3", "0 1 0 | 2:1", "0 \"P0\" killed by slot 2 \"P2\"."},
      {"a team mate's gun", -1, 1, "2: 10 2", "-1 0 0 | 1:-1", "0 \"P0\" team kill by slot 1 \"P1\"."},
      {"nobody inside", -1, -1, "2: 10 65534", "0 0 0 |", "0 \"P0\" by the world."},
  };
  DeathLines();
  for (const bool tdm : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(PathName(tdm)) + ": " + row.name);
      ClearScores();
      sVehicleRecord* v = Car(tdm);
      v->physObject->id = 0x41;
      if (row.driver >= 0) Seat(SoldierOf(row.driver), v, CAR_DRIVER);
      if (row.gunner >= 0) Seat(SoldierOf(row.gunner), v, CAR_GUNNER);
      sSoldierRecord* victim = SoldierOf(0);
      Wound(victim->control, GAME_ID_VEHICLE + 0x41);
      Rules(tdm);
      EXPECT_EQ(Broadcast(), Lines{row.wire});
      EXPECT_EQ(Scores(), row.scores);
      EXPECT_EQ(DeathLines(), std::string("---\tDeath: slot ") + row.death + "\n");
      for (const int slot : {row.driver, row.gunner})
        if (slot >= 0) ApplyVehicleExit(SoldierOf(slot)->id, v->id);
      victim->dead = 0;
      Heal(victim->control);
    }
  }
}

// A wreck puts its passengers out (one whose soldier is unknown is logged and left), then comes back after its
// respawn time.
TEST_F(VehicleDeaths, WreckPutsPassengersOutAndComesBack) {
  for (const bool tdm : {false, true}) {
    SCOPED_TRACE(PathName(tdm));
    cGameEngine::SimulatedTime = NOW;
    sVehicleRecord* v = Car(tdm);
    Seat(SoldierOf(0), v, 0);
    Seat(SoldierOf(1), v, 2);
    auto* stranger = new test::cArmedControl();
    controls.emplace_back(stranger);
    stranger->Set(Body(cVector(3, 0, 0)));
    stranger->EnterVehicle(test::cPackerTest::Car(v), 1);
    Wound(v->physObject->GetControl(), 1);
    Rules(tdm);
    const std::string id = tdm ? "8" : "5";
    EXPECT_EQ(Broadcast(), (Lines{"15: 10 " + id, "15: 11 " + id, "21: " + id}));
    EXPECT_TRUE(test::Logged("***\tVehicleDeath: unknown passanger in the car!"));
    EXPECT_EQ(test::cPackerTest::Car(v)->GetPassanger(car_passanger(0)), nullptr);
    EXPECT_EQ(test::cPackerTest::Car(v)->GetPassanger(car_passanger(2)), nullptr);
    EXPECT_EQ(v->alive, 0);
    EXPECT_EQ(Scores(), "0 0 0 |") << "a wreck scores nothing";
    Lines seen;
    for (const u32 t : {500u, 999u, 1000u, 1100u}) {
      cGameEngine::SimulatedTime = NOW + t;
      Rules(tdm);
      for (const std::string& m : Broadcast()) seen.push_back(std::to_string(t) + " " + m);
    }
    EXPECT_EQ(seen, Lines{"1000 22: " + id});
    stranger->ExitVehicle(true);
    Heal(v->physObject->GetControl());
    v->alive = 1;
  }
}

// A bases' vehicle comes back only while its base belongs to its own team (or it belongs to no team); otherwise its
// respawn time moves on with every tick.
TEST_F(VehicleDeaths, WreckWaitsWhileItsBaseBelongsToAnotherTeam) {
  const struct {
    int vehicleTeam;
    int baseTeam;
    bool back;
  } rows[] = {
      {TEAM_RED, TEAM_RED, true},
      {TEAM_RED, TEAM_GREEN, false},
      {TEAM_SPECTATOR, TEAM_GREEN, true},
      {TEAM_GREEN, TEAM_RED, false},
  };
  sVehicleRecord* v = Car(false);
  sBaseRecord* base = cBase::FindBaseById(1);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.vehicleTeam) + " on " + std::to_string(row.baseTeam));
    cGameEngine::SimulatedTime = NOW;
    v->alive = 0;
    v->respawnTimer = int(NOW + 1000);
    v->team = row.vehicleTeam;
    base->team = row.baseTeam;
    Lines seen;
    for (u32 t = 0; t <= 5000; t += 100) {
      cGameEngine::SimulatedTime = NOW + t;
      Rules(false);
      for (const std::string& m : Broadcast()) seen.push_back(std::to_string(t) + " " + m);
    }
    EXPECT_EQ(seen, row.back ? Lines{"1000 22: 5"} : Lines{});
    if (row.back) continue;
    EXPECT_EQ(v->respawnTimer, int(NOW + 6000));
    // The team takes its base back: a full delay later the vehicle returns.
    base->team = row.vehicleTeam;
    for (u32 t = 5100; t <= 7000; t += 100) {
      cGameEngine::SimulatedTime = NOW + t;
      Rules(false);
      for (const std::string& m : Broadcast()) seen.push_back(std::to_string(t) + " " + m);
    }
    EXPECT_EQ(seen, Lines{"6000 22: 5"});
  }
}

// A soldier or vehicle that left the level (well below its floor, far beyond its sides, or at no finite place) dies
// by the world, and a vehicle's riders with it, so that the respawn takes over; near the level nothing happens.
TEST_F(VehicleDeaths, WhatLeavesTheLevelDiesByTheWorld) {
  cPhEngine level;
  level.levelBox = cBox3d(cVector(-50, 0, -50), cVector(50, 82, 50));
  PhysicsEngine = &level;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    bool car;  // the car, with soldier 0 inside, leaves; else soldier 0 on foot
    cVector at;
    bool lost;
  } rows[] = {
      {"on foot just under the floor", false, cVector(3, -99, 0), false},
      {"on foot well below the floor", false, cVector(3, -101, 0), true},
      {"on foot high above", false, cVector(3, 1000, 0), false},
      {"on foot far beyond a side", false, cVector(1051, 10, 0), true},
      {"on foot at no place", false, cVector(nan, 10, 0), true},
      {"car well below the floor", true, cVector(3, -550000, 0), true},
      {"car thrown high", true, cVector(3, 500, 0), false},
  };
  DeathLines();
  for (const bool tdm : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(PathName(tdm)) + ": " + row.name);
      cGameEngine::SimulatedTime = NOW;
      sVehicleRecord* v = Car(tdm);
      sSoldierRecord* s = SoldierOf(0);
      cPhObject* body = s->control->GetBody();
      const cVector home = body->position;
      Wound(s->control, 0, 1.0f);
      Wound(v->physObject->GetControl(), 0, 1.0f);
      if (row.car) {
        Seat(s, v, CAR_DRIVER);
        v->physObject->position = row.at;
      } else {
        body->position = row.at;
      }
      Rules(tdm);
      const std::string id = tdm ? "8" : "5";
      Lines expected;
      if (row.lost) expected.push_back("2: 10 65534");
      if (row.lost && row.car) expected.insert(expected.end(), {"15: 10 " + id, "21: " + id});
      EXPECT_EQ(Broadcast(), expected);
      EXPECT_EQ(DeathLines(), row.lost ? "---\tDeath: slot 0 \"P0\" by the world.\n" : "");
      EXPECT_EQ(Scores(), "0 0 0 |") << "a death by the world scores nothing";
      if (row.car && !row.lost) ApplyVehicleExit(s->id, v->id);
      s->dead = 0;
      Heal(s->control);
      body->position = home;
      Heal(v->physObject->GetControl());
      v->alive = 1;
      v->respawnTimer = 0;
      v->physObject->position = v->spawnPosition;
    }
  }
  PhysicsEngine = nullptr;
}

}  // namespace
