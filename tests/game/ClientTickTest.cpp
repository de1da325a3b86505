// Seats on every machine: seat orders applied at once or on the first tick after both objects exist, and each
// vehicle's occupants, team and stance words rebuilt from the physics seats every tick.
#include <string>
#include <vector>

#include "game/GameplayFiles.h"
#include "game/LocalControls.h"
#include "physics/CarControl.h"
#include "physics/PhObject.h"
#include "tests/game/PackerFixture.h"

namespace {

using Calls = std::vector<std::string>;
using Posts = std::vector<std::pair<u32, intptr_t>>;

class Seats : public test::cPackerTest {
 protected:
  void SetUp() override {
    test::cPackerTest::SetUp();
    ASSERT_EQ(AddCast(1, "Hunter", "F\\", "T\\", 0, nullptr, 80, 0.25f, 1), 1);
    ShowOwnHealth = 1;
    VehicleCameraMode = 0;
  }
  void TearDown() override {
    ShowOwnHealth = 1;
    VisionModeOn = HudVisionFlag = 0;
    ZoomMode = 0;
    ViewZoom = TargetZoom = 1.0f;
    test::cPackerTest::TearDown();
  }
  sSoldierRecord* Trooper(int slot, int id, int team) {
    sSoldierRecord* s = Soldier(slot, id, team, cVector(float(slot), 0, -2));
    s->cast = cBase::FindCastById(1);
    return s;
  }
};

TEST_F(Seats, AnOrderForAVehicleStillBeingBuiltIsAppliedOnTheFirstTickAfter) {
  sSoldierRecord* s = Trooper(0, 10, TEAM_RED);
  sVehicleRecord* v = Vehicle(5, "Car", cVector(2, 0, 0));
  v->state = RECORD_WAITING;
  s->primaryFire = 1;
  ApplyVehicleEnter(10, 5, 2);
  EXPECT_EQ(s->primaryFire, 0);
  EXPECT_EQ(s->pendingVehicleId, 5);
  ClientTick();
  EXPECT_EQ(Car(v)->GetPassanger(CAR_PASSANGER1), nullptr);
  v->state = RECORD_BUILT;
  ClientTick();
  EXPECT_EQ(Car(v)->GetPassanger(CAR_PASSANGER1), s->control);
  EXPECT_EQ(s->pendingVehicleId, 0);
  EXPECT_EQ(s->vehicle, v);
  EXPECT_EQ(s->inVehicle, 1);
  EXPECT_EQ(s->stance, 5);

  // An order for a soldier not yet built waits the same way; an exit for that vehicle cancels it.
  sSoldierRecord* late = Trooper(1, 11, TEAM_RED);
  late->state = RECORD_WAITING;
  ApplyVehicleEnter(11, 5, 0);
  EXPECT_EQ(late->pendingVehicleId, 5);
  ApplyVehicleExit(11, 6);
  EXPECT_EQ(late->pendingVehicleId, 5) << "an exit for another vehicle is ignored";
  ApplyVehicleExit(11, 5);
  EXPECT_EQ(late->pendingVehicleId, 0);
  late->state = RECORD_BUILT;
  ClientTick();
  EXPECT_EQ(Car(v)->GetPassanger(CAR_DRIVER), nullptr);

  // Seats beyond the eight of a vehicle are refused.
  ApplyVehicleEnter(11, 5, 8);
  ApplyVehicleEnter(11, 5, -1);
  EXPECT_EQ(late->pendingVehicleId, 0);
  EXPECT_TRUE(test::Logged("***\tApplyVehicleEnter: seat 8 refused."));
}

TEST_F(Seats, OccupantsTeamAndStanceAreRebuiltEveryTick) {
  sSoldierRecord* driver = Trooper(0, 10, TEAM_RED);
  sSoldierRecord* gunner = Trooper(1, 11, TEAM_GREEN);
  sSoldierRecord* rider = Trooper(2, 12, TEAM_RED);
  sVehicleRecord* v = Vehicle(5, "Car", cVector(2, 0, 0));
  v->minimap = hud.AddMinimapObject(13, false, TEAM_SPECTATOR, false, cVector(0, 0, 0));
  rider->minimap = hud.AddMinimapObject(2, false, TEAM_RED, true, cVector(0, 0, 0));
  ApplyVehicleEnter(10, 5, 0);
  ApplyVehicleEnter(11, 5, 1);
  ApplyVehicleEnter(12, 5, 3);
  ClientTick();
  EXPECT_EQ(v->occupiedSeats, 0b1011);
  EXPECT_EQ(v->team, TEAM_RED) << "the last seated soldier decides";
  EXPECT_EQ(v->minimap->team, TEAM_RED);
  EXPECT_EQ(driver->stance, 4);
  EXPECT_EQ(gunner->stance, 6);
  EXPECT_EQ(rider->stance, 5);
  EXPECT_EQ(rider->minimap->shown, 0);
  // The rider leaves: the gunner's team now; all leave: nobody's.
  ApplyVehicleExit(12, 5);
  ClientTick();
  EXPECT_EQ(v->occupiedSeats, 0b11);
  EXPECT_EQ(v->team, TEAM_GREEN);
  EXPECT_EQ(rider->vehicle, nullptr);
  EXPECT_EQ(rider->inVehicle, 0);
  EXPECT_LE(rider->stance, 3);
  ApplyVehicleExit(10, 5);
  ApplyVehicleExit(11, 5);
  ClientTick();
  EXPECT_EQ(v->occupiedSeats, 0);
  EXPECT_EQ(v->team, TEAM_SPECTATOR);
  EXPECT_EQ(v->minimap->team, TEAM_SPECTATOR);
  // In team deathmatch the deathmatch list is walked.
  cBase::CurrentGameMode = GAME_MODE_TDM;
  sVehicleRecord* tdm = Vehicle(6, "Car", cVector(-3, 0, 0));
  ApplyVehicleEnter(11, 6, 0);
  ClientTick();
  EXPECT_EQ(tdm->team, TEAM_GREEN);
  EXPECT_EQ(gunner->stance, 4);
  cBase::CurrentGameMode = GAME_MODE_DOMINATION;
}

TEST_F(Seats, TheLocalSoldiersProtectedSeatViewAndSounds) {
  test::sEventRecorder events({EV_SFX_USE, EV_SFX_RELEASE});
  sSoldierRecord* s = Trooper(0, 10, TEAM_GREEN);
  cBase::LocalSoldier = s;
  sVehicleRecord* v = Vehicle(5, "Car", cVector(2, 0, 0));
  v->protectedSeats = CarSeatBit(CAR_GUNNER);
  VisionModeOn = HudVisionFlag = 1;
  ZoomMode = 1;
  ViewZoom = TargetZoom = 0.1f;
  VehicleCameraMode = 1;
  ApplyVehicleEnter(10, 5, CAR_GUNNER);
  EXPECT_EQ(Car(v)->GetPassanger(CAR_GUNNER), s->control);
  EXPECT_EQ(ShowOwnHealth, 0);
  EXPECT_EQ(s->control->GetBody()->maxDamage, 0.0f);
  EXPECT_EQ(s->control->GetBody()->damageThreshold, 10000.0f);
  EXPECT_EQ(VisionModeOn + HudVisionFlag + ZoomMode, 0);
  EXPECT_EQ(ViewZoom, 1.0f);
  EXPECT_EQ(TargetZoom, 1.0f);
  EXPECT_EQ(VehicleCameraMode, 0) << "the gunner keeps the soldier's view";
  EXPECT_EQ(events.Posted(), (Posts{{EV_SFX_USE, intptr_t(v->physObject->id)}}));
  ClientTick();
  EXPECT_EQ(ShowOwnHealth, 0);
  // Leaving gives the cast's damage values back.
  ApplyVehicleExit(10, 5);
  EXPECT_EQ(Car(v)->GetPassanger(CAR_GUNNER), nullptr);
  EXPECT_EQ(ShowOwnHealth, 1);
  EXPECT_EQ(s->control->GetBody()->maxDamage, 80.0f);
  EXPECT_EQ(s->control->GetBody()->damageThreshold, 0.25f);
  EXPECT_EQ(VehicleCameraMode, 0);
  EXPECT_EQ(events.Posted(), (Posts{{EV_SFX_RELEASE, intptr_t(v->physObject->id)}}));
  // The driver's seat is not protected and switches to the vehicle's view; a seat order taken on the first tick
  // gives the cast's values and the health display.
  ApplyVehicleEnter(10, 5, CAR_DRIVER);
  EXPECT_EQ(VehicleCameraMode, 1);
  ApplyVehicleExit(10, 5);
  v->state = RECORD_WAITING;
  ApplyVehicleEnter(10, 5, CAR_GUNNER);
  v->state = RECORD_BUILT;
  ClientTick();
  EXPECT_EQ(ShowOwnHealth, 0);
  ApplyVehicleExit(10, 5);
  v->protectedSeats = 0;
  v->state = RECORD_WAITING;
  ApplyVehicleEnter(10, 5, CAR_GUNNER);
  v->state = RECORD_BUILT;
  ClientTick();
  EXPECT_EQ(ShowOwnHealth, 1);
  EXPECT_EQ(s->control->GetBody()->maxDamage, 80.0f);
  cBase::LocalSoldier = nullptr;
}

}  // namespace
