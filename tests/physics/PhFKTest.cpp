// The FK character: the hover over the barracks' ground, its climb and descend requests, the control's fading inputs
// and tilting turns, the wobble that reaches only the display axes and the shots, its body block, and an owner and a
// remote copy exchanging the soldier record.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "physics/FKControl.h"
#include "physics/PhFK.h"
#include "tests/network/BitString.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/physics/SoldierFixtures.h"
#include "tools/SoldierWriter.h"

using test::sBarracks;

using test::Bits;
using test::Raw;
using test::Stream;

namespace {
// An FK through the world's request, with the barracks skeleton unless bare, set down at `at` looking along +z.
cPhFK* MakeFK(sBarracks& b, u32 number, const cVector& at, bool remote = false, bool bare = false,
              const std::vector<u8>* block = nullptr) {
  sHumanData request;
  request.id = number | PH_FLAG_FK | (remote ? 0 : PH_ID_NETMAIN);
  request.gameId = 2000 + number;
  request.start = at;
  request.fired = nullptr;
  request.freed = nullptr;
  request.boneSet = nullptr;
  if (!bare) {
    b.skeletons.push_back(std::make_unique<test::sSkeleton>());
    request.boneSet = &b.skeletons.back()->root;
  }
  std::memset(request.text, 0, sizeof request.text);
  request.fkBlock = block ? block->data() : nullptr;
  request.fkBlockSize = block ? int(block->size()) : 0;
  auto* control = dynamic_cast<cFKControl*>(static_cast<cObjectControl*>(b.world.CreateHuman(&request)));
  if (!control) return nullptr;
  cPhFK* fk = control->GetFK();
  fk->maxDamage = 100;
  fk->PlaceAt(at, cVector(0, 0, 1), false);
  return fk;
}


const char* kRifle = "0 { type bullet subType 7 shootsPerMin 60 bullets 30 speed 100 range 100 damage 10 10 }";
}  // namespace

// The demo FK's block, as its third-person model carries it.
TEST(PhFK, CreateHumanBuildsTheFKClassesAndReadsItsBlock) {
  const std::vector<u8> block = soldier::FKBlock();
  ASSERT_FALSE(block.empty());
  EXPECT_NE(soldier::ModelText("Fk", false).find("PhysicsSize " + std::to_string(block.size())), std::string::npos);
  EXPECT_EQ(soldier::ModelText("Fk", true).find("PhysicsSize"), std::string::npos);
  EXPECT_EQ(soldier::ModelText("Brannoc", false).find("PhysicsSize"), std::string::npos);
  const std::vector<u8> cut(block.begin(), block.begin() + long(block.size() / 2));

  sBarracks b;
  cPhFK* fk = MakeFK(b, 1, cVector(0, 3, 0), false, false, &block);
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(typeid(*fk), typeid(cPhFK));
  EXPECT_EQ(fk->pointCount, 8);
  EXPECT_GT(fk->radius, 0.6f);
  EXPECT_EQ(fk->collisionFlags, PH_COLLIDE_LEVEL | PH_COLLIDE_SPHERE_PRETEST);
  EXPECT_FLOAT_EQ(fk->mass, 1000);
  EXPECT_FALSE(fk->Human()->GetRagDoll());
  EXPECT_FLOAT_EQ(fk->Human()->groundStep, 0.15f);

  cPhFK* copy = MakeFK(b, 2, cVector(5, 3, 0), true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(typeid(*copy), typeid(cPhFKRemote));

  // A block cut short is refused whole: the FK is made with the soldier's shape.
  cPhFK* refused = MakeFK(b, 3, cVector(-5, 3, 0), false, false, &cut);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->pointCount, 0);
  b.Steps(20);
  for (cPhFK* f : {fk, copy, refused}) EXPECT_TRUE(std::isfinite(f->position.Len()));
}

// Without input over open ground the vertical speed dies away and the FK hangs where it is.
TEST(PhFK, SettlesAtItsHeightWithoutInput) {
  sBarracks b;
  cPhFK* fk = MakeFK(b, 1, cVector(0, 4, 10));
  fk->velocity.y = 1.0f;
  b.Steps(300);
  EXPECT_NEAR(fk->velocity.y, 0.0f, 1e-4f);
  EXPECT_NEAR(fk->position.y, 4.0f, 0.1f);
  EXPECT_NEAR(fk->heightAboveGround, fk->position.y, 1e-3f);
  EXPECT_FLOAT_EQ(fk->gravity.y, 0.0f);
}

// The lift of the first step, as the gravity the hover sets.
TEST(PhFK, HoverLiftOfTheFirstStep) {
  const struct {
    const char* what;
    bool ground;
    float height;
    bool bare;  // no ellipsoid to push it off the ground
    std::function<void(cFKControl&)> act;
    float gravity;
  } rows[] = {
      {"at rest", true, 5, false, [](cFKControl&) {}, 0.0f},
      {"a climb: 1 x 2.33 x 9.8 upward", true, 5, false, [](cFKControl& c) { EXPECT_FALSE(c.Jump(true)); },
       22.834f},
      {"a descent: 1 x 1.73 x 9.8 downward", true, 5, false, [](cFKControl& c) { EXPECT_TRUE(c.Jump(false)); },
       -16.954f},
      {"below 1.5 m: capped at 49 upward", true, 0.5f, true, [](cFKControl&) {}, 49.0f},
      {"nothing below within 115 m: no lift", false, 5, false, [](cFKControl&) {}, 0.0f},
      {"nothing below: only the requests", false, 5, false, [](cFKControl& c) { c.Jump(true); }, 22.834f},
  };
  for (const auto& row : rows) {
    sBarracks b(row.ground);
    cPhFK* fk = MakeFK(b, 1, cVector(0, row.height, 10), false, row.bare);
    row.act(*fk->FK());
    b.Steps(1);
    EXPECT_NEAR(fk->gravity.y, row.gravity, 1e-3f) << row.what;
    if (!row.ground) EXPECT_FLOAT_EQ(fk->heightAboveGround, FK_MAX_HEIGHT) << row.what;
  }
}

TEST(PhFK, ClimbRequestFadesByANinthAndEnds) {
  sBarracks b;
  cPhFK* fk = MakeFK(b, 1, cVector(0, 5, 10));
  fk->FK()->Jump(true);
  b.Steps(1);
  EXPECT_FLOAT_EQ(fk->climbRequest, 0.9f);
  b.Steps(42);
  EXPECT_GT(fk->climbRequest, 0.0f);
  b.Steps(1);
  EXPECT_EQ(fk->climbRequest, 0.0f);
  EXPECT_GT(fk->position.y, 5.0f);
}

// The inputs fade out by a ninth each step; a turn's pitch tilts the machine, within 0.7.
TEST(PhFK, ControlMovesTiltsAndItsInputsFade) {
  sBarracks b;
  cPhFK* fk = MakeFK(b, 1, cVector(0, 4, 0));
  cFKControl* c = fk->FK();
  c->MoveForward(1);
  b.Steps(1);
  EXPECT_FLOAT_EQ(c->GetForwardInput(), 0.9f);
  EXPECT_GT(fk->velocity.z, 0.0f);
  for (int i = 0; i < 50; ++i) {  // the key held
    c->MoveForward(1);
    b.Steps(1);
  }
  EXPECT_GT(fk->position.z, 0.5f);
  b.Steps(150);
  EXPECT_EQ(c->GetForwardInput(), 0.0f);
  EXPECT_NEAR(fk->velocity.z, 0.0f, 1e-3f);
  // Speeding up banks it; the roll settles back within its bounds.
  EXPECT_LE(std::fabs(fk->roll), 1.0f);

  c->Turn(0.5f, 0.1f);
  EXPECT_FLOAT_EQ(c->GetYaw(), 0.5f);
  EXPECT_NEAR(fk->pitchRate, 0.43f, 1e-3f);
  b.Steps(1);
  EXPECT_GT(c->GetPitch(), 0.0f);
  for (int i = 0; i < 20; ++i) {
    c->Turn(0, 1.0f);
    b.Steps(1);
    EXPECT_LE(c->GetPitch(), 0.7f);
  }
  EXPECT_FLOAT_EQ(c->GetPitch(), 0.7f);
}

// At rest the body's own axes stay level whatever the wobble does to the display axes, and a shot leaves along
// the display axes.
TEST(PhFK, WobbleReachesOnlyTheDisplayAxesAndTheShots) {
  sBarracks b;
  cPhFK* fk = MakeFK(b, 1, cVector(0, 4, 0));
  cFKControl* c = fk->FK();
  float widest = 0;
  for (int i = 0; i < 1000; ++i) {
    b.Steps(1);
    ASSERT_EQ(fk->axis[1], cVector(0, 1, 0)) << i;
    ASSERT_EQ(fk->roll, 0.0f) << i;
    ASSERT_EQ(c->GetPitch(), 0.0f) << i;
    widest = std::max(widest, (fk->displayAxis[1] - fk->axis[1]).Len());
  }
  EXPECT_GT(widest, 0.01f);
  EXPECT_LT(widest, 0.1f);  // four sines of 0.033: it never builds up
  EXPECT_NEAR(fk->wobbleClock, 1000 * PH_STEP, 1e-3f);

  cFileParser parser;
  parser.Init(2048);
  parser.ParseString(kRifle);
  c->AddOption("weapon", &parser);
  c->SetContinousWeapon(false, false);
  fk->locatorDirection[0].Set(0, 0, 1);
  const cVector own = fk->axis[2];
  ASSERT_GT((fk->displayAxis[2] - own).Len(), 1e-4f);
  ASSERT_EQ(c->StartShootPrimary(), WEAPON_FIRED);
  EXPECT_NEAR((c->shotDirection[0] - fk->displayAxis[2]).Len(), 0.0f, 1e-5f);
  EXPECT_EQ(fk->axis[2], own);
}

namespace {
// An owner FK in one world, its copy in another; the owner's soldier record goes over a bit stream after each step.
struct sFKPair {
  sBarracks here, there;
  cPhFK* owner;
  cPhFK* copy;
  cNetBuffer wire;
  sFKPair() {
    owner = MakeFK(here, 4, cVector(0, 4, -10));
    copy = MakeFK(there, 4, cVector(0, 4, -10), true);
    here.world.netPacking = 1;
  }
  void Step() {
    here.Steps(1);
    cNetwork_Human& record = owner->GetNetRecord();
    wire.Clean();
    if (record.Pack(&wire)) {
      record.ClearMask(cNetwork_Human::ALL);
      wire.BeginRead();
      wire.ReadUnsignedINT(2);
      wire.ReadUnsignedINT(8);
      EXPECT_TRUE(copy->Human()->UpdateNetHuman(wire));
    }
    there.Steps(1);
  }
};
}  // namespace

// The FK's record is the soldier's: the first carries the damage, a turn alone its yaw.
TEST(PhFK, RecordGoldenBitsAndRoundTrip) {
  sFKPair p;
  cNetBuffer& out = p.owner->GetNetBuffer();
  out.Clean();
  p.owner->PackState();
  cNetBuffer first;  // position and damage
  first.WriteUnsignedINT(0x82, 11);
  for (float v : {0.0f, 4.0f, -10.0f, 0.0f, 0.0f, 0.0f}) first.WriteSmallFloat(v);
  EXPECT_EQ(Stream(out), Stream(first) + Raw(p.owner->damage) + Bits(0, 32));
  out.Clean();
  p.owner->FK()->Turn(0.5f, 0);
  p.owner->PackState();
  EXPECT_EQ(Stream(out), Bits(0x8, 11) + Raw(0.5f));

  // Flying ahead, the copy follows, takes the yaw and banks from the velocity it receives as the owner does.
  float worst = 0;
  for (int i = 0; i < 120; ++i) {
    p.owner->FK()->MoveForward(1);
    p.Step();
    if (i > 20) worst = std::max(worst, (p.copy->position - p.owner->position).Len());
  }
  EXPECT_GT((p.owner->position - cVector(0, 4, -10)).Len(), 1.0f);
  EXPECT_LT(worst, 0.2f);
  EXPECT_FLOAT_EQ(p.copy->Human()->GetYaw(), 0.5f);
  EXPECT_GT(std::fabs(p.owner->roll), 1e-3f);
  EXPECT_GT(std::fabs(p.copy->roll), 1e-3f);
  EXPECT_EQ(p.copy->roll > 0, p.owner->roll > 0);
  EXPECT_GT((p.copy->displayAxis[1] - cVector(0, 1, 0)).Len(), 1e-3f);

  // A record cut short moves nothing.
  const cVector at = p.copy->position;
  cNetBuffer cut;
  cut.WriteUnsignedINT(0x82, 11);
  cut.WriteSmallFloat(30.0f);
  cut.BeginRead();
  EXPECT_FALSE(p.copy->Human()->UpdateNetHuman(cut));
  p.there.Steps(5);
  EXPECT_NEAR((p.copy->position - at).Len(), 0.0f, 0.05f);
}
