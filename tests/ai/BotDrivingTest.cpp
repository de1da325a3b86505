// A bot and the vehicles on a fake game: which vehicle is worth walking to, entering within 4 m, leaving near the
// goal, when wrecked or stuck, and taking the gunner or the driver seat.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/BotDriving.h"

namespace {
// What the callbacks were asked: the slot and the seat index.
struct sAsked {
  int enters = 0, exits = 0, seats = 0;
  int seat = -1;
};
sAsked Asked;
int Enter(sPlayerSlot*) { return ++Asked.enters; }
int Exit(sPlayerSlot*) { return ++Asked.exits; }
int AskSeat(sPlayerSlot*, int n) {
  Asked.seat = n;
  return ++Asked.seats;
}

// The team and life rule only (the cast class rule has its own tests).
bool AliveOfTeam(const sVehicleRecord& v, const sSoldierRecord& s) {
  return v.alive && v.state == RECORD_BUILT && (v.team == s.team || v.team == TEAM_SPECTATOR);
}

struct VehicleFixture : ::testing::Test {
  sBotWorld w;
  sBaseRecord base{};
  cMatrix places[3];
  sVehicleRecord cars[3]{};
  sPlayerSlot self{}, other{};
  sSoldierRecord soldier{}, otherSoldier{};
  cBotDriving driving;
  sBotStats stats;

  void SetUp() override {
    Asked = sAsked();
    w.callbacks.enterVehicle = Enter;
    w.callbacks.exitVehicle = Exit;
    w.callbacks.changeSeat = AskSeat;
    w.now = 10000;
    const cVector at[3] = {cVector(10, 0, 0), cVector(-20, 0, 0), cVector(0, 0, 50)};
    for (int i = 0; i < 3; ++i) {
      places[i].Ident();
      places[i].SetTranslate(at[i]);
      cars[i].id = 100 + i;
      cars[i].state = RECORD_BUILT;
      cars[i].alive = 1;
      cars[i].team = TEAM_SPECTATOR;
      cars[i].matrix = &places[i];
      cars[i].seatMask = CarSeatBit(CAR_DRIVER) | CarSeatBit(CAR_GUNNER) | CarSeatBit(CAR_PASSANGER1);
      cars[i].next = i < 2 ? &cars[i + 1] : nullptr;
    }
    base.vehicles = &cars[0];
    w.bases = {&base};
    self.id = 1;
    self.bot = 1;
    self.soldier = &soldier;
    soldier.team = TEAM_RED;
    soldier.playerSlot = &self;
    other.id = 2;
    other.bot = 1;
    other.soldier = &otherSoldier;
    otherSoldier.playerSlot = &other;
    w.players = {&self, &other};
  }
  void Sit(sSoldierRecord& s, sVehicleRecord* v, int seat) {
    s.inVehicle = v != nullptr;
    s.vehicle = v;
    s.seat = seat;
  }
};

TEST_F(VehicleFixture, WalksToTheNearestUsableVehicleOnlyForAFarGoal) {
  struct Case {
    const char* what;
    cVector goal;
    int expected;  // car index, -1 none
  } cases[] = {
      {"far goal, car 10 m away", cVector(100, 0, 0), 0},
      {"near goal", cVector(30, 0, 0), -1},
      {"far goal behind the other car", cVector(-100, 0, 0), 0},
      {"goal 45 m off", cVector(0, 0, 45), 0},
  };
  for (const Case& c : cases) {
    sVehicleRecord* v = driving.ChooseVehicle(w, soldier, cVector(0, 0, 0), c.goal, AliveOfTeam);
    EXPECT_EQ(v, c.expected < 0 ? nullptr : &cars[c.expected]) << c.what;
  }
  EXPECT_EQ(driving.ChooseVehicle(w, soldier, cVector(0, 0, 0), cVector(0, 0, 45), nullptr), nullptr);
}

TEST_F(VehicleFixture, PassesOverWreckedEnemyTakenAndDistantVehicles) {
  const cVector far(100, 0, 0);
  cars[0].alive = 0;
  EXPECT_EQ(driving.ChooseVehicle(w, soldier, cVector(0, 0, 0), far, AliveOfTeam), &cars[1]);
  cars[1].team = TEAM_GREEN;
  EXPECT_EQ(driving.ChooseVehicle(w, soldier, cVector(0, 0, 0), far, AliveOfTeam), nullptr);
  cars[1].team = TEAM_RED;
  Sit(otherSoldier, &cars[1], CAR_DRIVER);
  EXPECT_EQ(driving.ChooseVehicle(w, soldier, cVector(0, 0, 0), far, AliveOfTeam), nullptr);
  Sit(otherSoldier, nullptr, 0);
  cars[1].occupiedSeats = CarSeatBit(CAR_DRIVER);
  EXPECT_EQ(driving.ChooseVehicle(w, soldier, cVector(0, 0, 0), far, AliveOfTeam), nullptr);
  cars[1].occupiedSeats = CarSeatBit(CAR_GUNNER);
  EXPECT_EQ(driving.ChooseVehicle(w, soldier, cVector(0, 0, 0), far, AliveOfTeam), &cars[1]);
  EXPECT_EQ(driving.ChooseVehicle(w, soldier, cVector(60, 0, 0), cVector(200, 0, 0), AliveOfTeam), nullptr);
  // A gun base takes no one anywhere.
  char gunbase[] = "Gunbase";
  cars[1].occupiedSeats = 0;
  cars[1].name = gunbase;
  EXPECT_EQ(driving.ChooseVehicle(w, soldier, cVector(0, 0, 0), far, AliveOfTeam), nullptr);
}

TEST_F(VehicleFixture, KeepsItsVehicleByIdAndGivesUpOneNotReachedInTime) {
  const cVector far(100, 0, 0);
  ASSERT_EQ(driving.VehicleToUse(w, soldier, cVector(0, 0, 0), far, AliveOfTeam), &cars[0]);
  // Nearer now to the second car, the bot keeps walking to the first.
  w.now += 1000;
  EXPECT_EQ(driving.VehicleToUse(w, soldier, cVector(-12, 0, 0), far, AliveOfTeam), &cars[0]);
  w.now += VEHICLE_APPROACH_MS;
  EXPECT_EQ(driving.VehicleToUse(w, soldier, cVector(0, 0, 0), far, AliveOfTeam), nullptr);
  w.now += VEHICLE_APPROACH_MS;
  EXPECT_EQ(driving.VehicleToUse(w, soldier, cVector(0, 0, 0), far, AliveOfTeam), &cars[0]);
  // The record went away: the bot no longer walks to it.
  cars[0].alive = 0;
  EXPECT_EQ(driving.VehicleToUse(w, soldier, cVector(-12, 0, 0), far, AliveOfTeam), &cars[1]);
}

// The walk up to a car brings the bot nearer its goal: the car stays chosen while the drive from it is still worth
// it, and only a goal near the car itself drops it. Measured from the bot, the choice fell away metres short of a car
// that stood 37 m from the goal, and no bot ever reached it.
TEST_F(VehicleFixture, AVehicleWalkedToStaysChosenWhileTheGoalIsFarFromIt) {
  const cVector goal(0, 0, 42);  // 43 m from the first car at (10, 0, 0)
  ASSERT_EQ(driving.VehicleToUse(w, soldier, cVector(-3, 0, 0), goal, AliveOfTeam), &cars[0]);
  w.now += 1000;
  // Beside the car, 38 m from the goal.
  EXPECT_EQ(driving.VehicleToUse(w, soldier, cVector(8, 0, 4), goal, AliveOfTeam), &cars[0]);
  w.now += 1000;
  EXPECT_EQ(driving.VehicleToUse(w, soldier, cVector(8, 0, 4), cVector(10, 0, 25), AliveOfTeam), nullptr);
}

TEST_F(VehicleFixture, AsksToEnterWithinFourMetresAtMostOnceASecond) {
  struct Step {
    u32 now;
    cVector at;
    bool asks;
  } steps[] = {
      {10000, cVector(5.5f, 0, 0), false},  // 4.5 m away
      {10055, cVector(6.5f, 0, 0), true},
      {10500, cVector(7, 0, 0), false},
      {11055, cVector(7, 0, 0), true},
  };
  for (const Step& s : steps) {
    w.now = s.now;
    EXPECT_EQ(driving.TryEnter(w, self, s.at, cars[0]), s.asks) << s.now;
  }
  EXPECT_EQ(Asked.enters, 2);
}

TEST_F(VehicleFixture, LeavesNearTheGoalWhenWreckedOrStuckAndOtherwiseDrives) {
  struct Case {
    const char* what;
    cVector goal;
    int alive;
    u32 stuckMs;
    bool stays;
  } cases[] = {
      {"far goal", cVector(80, 0, 0), 1, 0, true},
      {"near the goal", cVector(20, 0, 10), 1, 0, false},
      {"wrecked", cVector(80, 0, 0), 0, 0, false},
      {"reversing", cVector(80, 0, 0), 1, DRIVE_REVERSE_MS, true},
      {"stuck too long", cVector(80, 0, 0), 1, DRIVE_GIVE_UP_MS, false},
  };
  // The bot walked to the car it sits in, a moment ago.
  ASSERT_EQ(driving.VehicleToUse(w, soldier, cVector(10, 0, 0), cVector(100, 0, 0), AliveOfTeam), &cars[0]);
  Sit(soldier, &cars[0], CAR_DRIVER);
  for (const Case& c : cases) {
    Asked = sAsked();
    w.now += VEHICLE_REQUEST_MS;
    cars[0].alive = c.alive;
    EXPECT_EQ(driving.Drive(w, self, c.goal, c.goal, c.stuckMs, 0.055f, stats), c.stays) << c.what;
    EXPECT_EQ(Asked.exits, c.stays ? 0 : 1) << c.what;
  }
  Sit(soldier, nullptr, 0);
  EXPECT_FALSE(driving.Drive(w, self, cVector(80, 0, 0), cVector(80, 0, 0), 0, 0.055f, stats));
  // Out of the vehicle that was stuck, the bot does not walk back to it for a while.
  EXPECT_EQ(driving.VehicleToUse(w, soldier, cVector(10, 0, 0), cVector(100, 0, 0), AliveOfTeam), nullptr);
  w.now += VEHICLE_APPROACH_MS;
  EXPECT_EQ(driving.VehicleToUse(w, soldier, cVector(10, 0, 0), cVector(100, 0, 0), AliveOfTeam), &cars[0]);
}

TEST_F(VehicleFixture, CountsTheDriversDistanceButNotAJumpToAnotherPlace) {
  Sit(soldier, &cars[0], CAR_DRIVER);
  const cVector goal(200, 0, 0);
  for (const float x : {10.0f, 13.0f, 17.0f, 90.0f, 91.0f}) {
    places[0].SetTranslate(cVector(x, 0, 0));
    driving.Drive(w, self, goal, goal, 0, 0.055f, stats);
  }
  EXPECT_FLOAT_EQ(stats.drivenMetres, 8.0f);
}

TEST_F(VehicleFixture, APassengerMansTheGunWhenABotDrivesAndDrivesWhenNobodyDoes) {
  const cVector goal(200, 0, 0);
  EXPECT_EQ(SeatOrdinal(CarSeatBit(CAR_DRIVER) | CarSeatBit(CAR_GUNNER), CAR_GUNNER), 1);
  EXPECT_EQ(SeatOrdinal(CarSeatBit(CAR_GUNNER) | CarSeatBit(CAR_PASSANGER2), CAR_PASSANGER2), 1);
  EXPECT_EQ(SeatOrdinal(CarSeatBit(CAR_PASSANGER1), CAR_GUNNER), -1);
  EXPECT_EQ(SeatOrdinal(-1, 9), -1);

  sWeaponRecord gun{};
  Sit(soldier, &cars[0], CAR_PASSANGER1);
  Sit(otherSoldier, &cars[0], CAR_DRIVER);
  EXPECT_TRUE(driving.Drive(w, self, goal, goal, 0, 0.055f, stats));
  EXPECT_EQ(Asked.seats, 0);  // no gun to man
  cars[0].weapon = &gun;
  w.now += VEHICLE_REQUEST_MS;
  EXPECT_TRUE(driving.Drive(w, self, goal, goal, 0, 0.055f, stats));
  EXPECT_EQ(Asked.seats, 1);
  EXPECT_EQ(Asked.seat, 1);
  // A human driver: the bot rides along.
  other.bot = 0;
  w.now += VEHICLE_REQUEST_MS;
  driving.Drive(w, self, goal, goal, 0, 0.055f, stats);
  EXPECT_EQ(Asked.seats, 1);
  // Nobody drives: the bot takes the wheel (the first seat of the mask).
  Sit(otherSoldier, nullptr, 0);
  w.now += VEHICLE_REQUEST_MS;
  driving.Drive(w, self, goal, goal, 0, 0.055f, stats);
  EXPECT_EQ(Asked.seats, 2);
  EXPECT_EQ(Asked.seat, 0);
  EXPECT_EQ(stats.drivenMetres, 0.0f);  // a passenger drives nothing
}
}  // namespace

namespace {
// A vehicle whose heading answers the steering with `model` (+1 as a soldier's yaw, -1 the other way), driven at
// `speed` with the bot always wanting a left turn: the sign learned after 40 ticks, and how often it changed.
TEST(SteerSense, LearnsWhichWayTheSteeringTurnsTheVehicleOnlyWhileMoving) {
  struct Case {
    float model, speed;
    float sign;
    int flips;
  } cases[] = {
      {1, 8, 1, 0},    // turns as expected
      {-1, 8, -1, 1},  // the other way: learnt once
      {-1, -4, -1, 1},  // backwards too
      {1, -4, 1, 0},
      {-1, 1, 1, 0},   // too slow to tell
  };
  for (const Case& c : cases) {
    cSteerSense sense;
    float heading = 3.0f;  // the wrap at pi does not confuse it
    int flips = 0;
    float sign = sense.Sign();
    for (int tick = 0; tick < 40; ++tick) {
      sense.Observe(heading, c.speed);
      if (sense.Sign() != sign) ++flips;
      sign = sense.Sign();
      const float want = 1.0f;
      sense.Steered(want);
      heading += 0.02f * c.model * sense.Sign() * want * (c.speed > 0 ? 1.0f : -1.0f);
      if (heading > 3.14159265f) heading -= 6.2831853f;
    }
    EXPECT_EQ(sense.Sign(), c.sign) << c.model << " " << c.speed;
    EXPECT_EQ(flips, c.flips) << c.model << " " << c.speed;
  }
}
}  // namespace
