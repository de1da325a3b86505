// The effects of launched projectiles and hits against the recording effect families: impacts by surface and
// victim, the hit direction, explosions and glows by kind, and the shooter slot that the effects are given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/Base.h"
#include "physics/Collision.h"
#include "physics/PhBase.h"
#include "physics/PhObject.h"
#include "tests/world/SceneTaskFixture.h"

namespace {

std::vector<std::string> Spawns;

void RecordSpawn(const char* op, intptr_t value) {
  if (std::strstr(op, ".Spawn")) Spawns.push_back(std::string(op) + " " + std::to_string(value));
}

class cBodyControl : public cObjectControl {
 public:
  explicit cBodyControl(const cVector& at) {
    body.id = PH_TYPE_HUMAN;
    body.position = at;
    Set(&body);
  }
  cPhObject body;
};

class SceneShotsTest : public SceneTaskTest {
 protected:
  void SetUp() override {
    SceneTaskTest::SetUp();
    Start();
    Spawns.clear();
    EffectsProbe = RecordSpawn;
  }
  void TearDown() override {
    EffectsProbe = nullptr;
    if (ScenePlayers)
      for (int i = 0; i < SCENE_PLAYERS; ++i) ScenePlayers[i].record = nullptr;
    if (task->GetView()) task->GetView()->AttachScenePlayer(nullptr);
    cBase::Teams[0].soldiers = nullptr;
    SceneTaskTest::TearDown();
  }
  std::vector<std::string> Hit(int kind, int code, u32 shooter, u32 target) {
    cCollision hit;
    hit.id = shooter;
    hit.otherId = target;
    hit.kind = kind;
    hit.subtype = code;
    hit.direction = cVector(0, 0, 1);
    Spawns.clear();
    Handle(EV_OBJ_HIT, reinterpret_cast<intptr_t>(&hit));
    return Spawns;
  }
  std::vector<std::string> Launch(u32 shooter) {
    cCollision shot;
    shot.id = shooter;
    shot.kind = 3;
    shot.subtype = 4;
    Spawns.clear();
    Handle(EV_OBJ_PROJECTILE_LAUNCHED, reinterpret_cast<intptr_t>(&shot));
    return Spawns;
  }
};

using Strings = std::vector<std::string>;

TEST_F(SceneShotsTest, ImpactsBySurfaceMaterialWithThePlasmaOffset) {
  const u32 face = PH_FACE_BULLET;
  struct sCase {
    const char* name;
    int kind, code;
    u32 target;
    Strings spawns;
  } const cases[] = {
      {"plasma on concrete", 3, 15, face | 2, {"BulletHit.Spawn 18", "BulletHit.Spawn 19"}},
      {"rifle on concrete", 3, 4, face | 2, {"BulletHit.Spawn 6", "BulletHit.Spawn 7"}},
      {"soft soil", 3, 4, face | 1, {"BulletHit.Spawn 3"}},
      {"aluminium", 3, 4, face | 8, {"BulletHit.Spawn 0", "BulletHit.Spawn 1"}},
      {"material 7", 3, 4, face | 7, {}},
      {"material 12", 3, 4, face | 12, {}},
      {"material 0", 3, 4, face | 0, {}},
      {"a vehicle", 3, 4, PH_TYPE_CAR | 3, {"BulletHit.Spawn 2"}},
      {"missile on concrete", 1, 30, face | 2,
       {"BulletHit.Spawn 6", "BulletHit.Spawn 7", "Explosion.Spawn 0", "Glow.Spawn 0"}},
      {"HK gun on steel", 3, 1000, face | 4, {"BulletHit.Spawn 2", "Explosion.Spawn 5", "Glow.Spawn 5"}},
      {"ammunition kind", 5, 4, face | 2, {}},
  };
  for (const sCase& c : cases) EXPECT_EQ(Hit(c.kind, c.code, 0, c.target), c.spawns) << c.name;
}

TEST_F(SceneShotsTest, VictimsBleedOrSparkAndTheLocalVictimSeesTheHitDirection) {
  sSoldierRecord victim{}, attacker{};
  victim.objectNumber = 5;
  victim.team = 1;
  attacker.objectNumber = 6;
  victim.next = &attacker;
  cBase::Teams[0].soldiers = &victim;
  struct sCase {
    int castClass;
    Strings spawns;
  } const classes[] = {{2, {"BulletHit.Spawn 10", "BulletHit.Spawn 11"}}, {4, {"BulletHit.Spawn 2"}},
                       {5, {"BulletHit.Spawn 2"}}, {8, {"BulletHit.Spawn 2"}}, {9, {"BulletHit.Spawn 2"}}};
  for (const sCase& c : classes) {
    victim.castClass = c.castClass;
    EXPECT_EQ(Hit(3, 4, PH_TYPE_HUMAN | 6, PH_TYPE_HUMAN | 5), c.spawns) << c.castClass;
  }
  // No victim: no impact, but the explosion step still runs.
  EXPECT_EQ(Hit(4, 4, PH_TYPE_HUMAN | 6, PH_TYPE_HUMAN | 9), (Strings{"Explosion.Spawn 1", "Glow.Spawn 1"}));

  cBodyControl victimBody(cVector(0, 0, 0));
  victim.control = &victimBody;
  ScenePlayers[0].record = &victim;
  victim.cast = FpsCast();
  task->GetView()->AttachScenePlayer(&ScenePlayers[0]);
  struct sDirection {
    cVector attacker;
    float angle;
  } const directions[] = {{{0, 0, 5}, 270}, {{5, 0, 0}, 0}, {{0, 0, -5}, 90}};
  for (const sDirection& d : directions) {
    cBodyControl attackerBody(d.attacker);
    attacker.control = &attackerBody;
    task->hitDirectionTeam = -1;
    // Seen through his own eye, his body sprays nothing before it.
    EXPECT_EQ(Hit(3, 4, PH_TYPE_HUMAN | 6, PH_TYPE_HUMAN | 5), Strings{});
    EXPECT_NEAR(task->hitDirection, d.angle, 1e-3f);
    EXPECT_EQ(task->hitDirectionTeam, 1);
  }
  // From the chase view he bleeds again (the loop's attacker bodies are gone: he gets one that outlives the hit).
  cBodyControl attackerBody(cVector(5, 0, 0));
  attacker.control = &attackerBody;
  victim.castClass = 2;
  task->GetView()->vehicleCamera = 1;
  EXPECT_EQ(Hit(3, 4, PH_TYPE_HUMAN | 6, PH_TYPE_HUMAN | 5), (Strings{"BulletHit.Spawn 10", "BulletHit.Spawn 11"}));
  task->GetView()->vehicleCamera = 0;
  attacker.control = nullptr;
}

TEST_F(SceneShotsTest, ExplosionsAndGlowsByKind) {
  struct sCase {
    int kind;
    Strings spawns;
  } const cases[] = {
      {1, {"BulletHit.Spawn 2", "Explosion.Spawn 0", "Glow.Spawn 0"}},
      {2, {"BulletHit.Spawn 2", "Explosion.Spawn 0", "Glow.Spawn 0"}},
      {4, {"BulletHit.Spawn 2", "Explosion.Spawn 1", "Glow.Spawn 1"}},
      {7, {"EMPExplosion.Spawn 0", "Glow.Spawn 8"}},
      {PH_COLL_CAR_EXPLOSION, {"Explosion.Spawn 2", "Glow.Spawn 2"}},
      {PH_COLL_HK_KILLED, {"Explosion.Spawn 3", "Glow.Spawn 3"}},
      {PH_COLL_HK_CRASH, {"Explosion.Spawn 4", "Glow.Spawn 4"}},
      {6, {}},
  };
  // The projectile kinds hit something that is neither a face nor a soldier: one steel impact first.
  for (const sCase& c : cases) EXPECT_EQ(Hit(c.kind, 4, 0, 0), c.spawns) << c.kind;
  // An HK kill with a machine in the first slot explodes where the machine is.
  sHkRecord hk{};
  cBodyControl machine(cVector(1, 2, 3));
  hk.control = &machine;
  task->hks[0].id = 1;
  task->hks[0].record = &hk;
  EXPECT_EQ(Hit(PH_COLL_HK_KILLED, 0, PH_TYPE_HK, 0), (Strings{"Explosion.Spawn 3", "Glow.Spawn 3"}));
  task->hks[0] = sSceneHK{};
}

TEST_F(SceneShotsTest, ShooterSlotsOfSoldiersAndVehicles) {
  WriteWeapon("M2", false);
  // A soldier in slot 3 fires in third person: case, flash and light carry his slot.
  sSoldierRecord soldier{};
  soldier.objectNumber = 4;
  soldier.viewState = 1;
  cBodyControl body(cVector(0, 0, 0));
  soldier.control = &body;
  ScenePlayers[3].record = &soldier;
  EXPECT_EQ(Launch(PH_TYPE_HUMAN | 4), (Strings{"Cases.Spawn 3", "MuzzleFire.Spawn 3", "MuzzleFireLight.Spawn 3"}));
  EXPECT_EQ(Launch(PH_TYPE_HUMAN | 5), Strings{});
  // Viewed in first person with the first-person weapon hidden (or no such setting): nothing is spawned.
  cVariables::CreateAVar("Graphics.ShowFpsView", 0);
  soldier.cast = FpsCast();
  task->GetView()->AttachScenePlayer(&ScenePlayers[3]);
  EXPECT_EQ(Launch(PH_TYPE_HUMAN | 4), Strings{});
  task->GetView()->AttachScenePlayer(nullptr);

  // Two vehicles numbered 1 and 17 with gunners in slots 2 and 5: each shot flashes its own gun.
  // The vehicles' bodies own their controls.
  std::unique_ptr<cPhObject> hull1(new cPhObject), hull17(new cPhObject);
  for (cPhObject* hull : {hull1.get(), hull17.get()}) {
    hull->id = PH_TYPE_CAR;
    hull->SetControl(new cObjectControl);
  }
  sVehicleRecord one{}, seventeen{};
  one.id = 1;
  one.objectNumber = 1;
  one.alive = 1;
  one.physObject = hull1.get();
  seventeen.id = 2;
  seventeen.objectNumber = 17;
  seventeen.alive = 1;
  seventeen.physObject = hull17.get();
  task->vehicles[0].id = 1;
  task->vehicles[0].record = &one;
  task->vehicles[1].id = 2;
  task->vehicles[1].record = &seventeen;
  sSoldierRecord gunner1{}, gunner17{};
  gunner1.inVehicle = 1;
  gunner1.vehicle = &one;
  gunner17.inVehicle = 1;
  gunner17.vehicle = &seventeen;
  ScenePlayers[2].record = &gunner1;
  ScenePlayers[5].record = &gunner17;
  EXPECT_EQ(Launch(PH_TYPE_CAR | 17), (Strings{"MuzzleFire.Spawn 5", "MuzzleFireLight.Spawn 5"}));
  EXPECT_EQ(Launch(PH_TYPE_GUNBASE | 1), (Strings{"MuzzleFire.Spawn 2", "MuzzleFireLight.Spawn 2"}));
  EXPECT_EQ(Hit(3, 4, PH_TYPE_CAR | 17, PH_TYPE_CAR | 1), Strings{"BulletHit.Spawn 2"});
  // The gunner of 17 rides in a vehicle: his own shot takes the vehicle's muzzle, no case without a gun model.
  gunner17.control = &body;
  gunner17.viewState = 1;
  gunner17.objectNumber = 9;
  EXPECT_EQ(Launch(PH_TYPE_HUMAN | 9), (Strings{"MuzzleFire.Spawn 5", "MuzzleFireLight.Spawn 5"}));
  // With its gun model the vehicle also ejects a case from the gun's locator 6.
  task->vehicles[1].weapon = task->LoadVehicleWeapon("M2");
  ASSERT_NE(task->vehicles[1].weapon, nullptr);
  ASSERT_NE(task->vehicles[1].weapon->model, nullptr);
  EXPECT_EQ(Launch(PH_TYPE_HUMAN | 9), (Strings{"Cases.Spawn 5", "MuzzleFire.Spawn 5", "MuzzleFireLight.Spawn 5"}));
  cSceneTask::ReleaseWeaponModel(task->vehicles[1].weapon);
  task->vehicles[0] = sSceneVehicle{};
  task->vehicles[1] = sSceneVehicle{};
}

}  // namespace
