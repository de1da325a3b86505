// The gun base: made by the world from its own block and its option files; it never moves, stops cars and soldiers
// as a solid, refills its meter and reloads when placed, and a damaged block is fatal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/MemoryReader.h"
#include "physics/CarControl.h"
#include "physics/PhEngine.h"
#include "physics/PhGunBase.h"
#include "physics/PhWheel.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/FatalReport.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
// A 1 x 2 x 1 box with locator 3 stored at x = 1, written by the gun base's own routine.
std::vector<u8> GunBaseBlock(int wheels = 0) {
  cPhGunBase shape;
  test::SetBoxShape(shape, cVector(0.5f, 1, 0.5f));
  shape.locatorPoint[3].Set(-1, 0.5f, 0);  // written mirrored
  shape.weightPointInput.Set(0, 0.5f, 0);
  shape.CreateWheels(wheels);
  return shape.WriteBlocks();
}

class GunBase : public test::cCarDataTest {
 protected:
  void SetUp() override {
    cCarDataTest::SetUp();
    test::WriteCarControlCurves();
    test::WriteFile("gun.option",
                    "option { weapon 0 { type bullet subType 13 bullets 100 magazineSize 30 speed 800 } }");
    world.Init(cBox3d(cVector(-30, -10, -30), cVector(30, 20, 30)), 1000, 10000);
    test::AddLevel(world, test::FloorAndRamp(5), level);
    block = GunBaseBlock();
  }
  cPhGunBase* Create(const cVector& at) {
    const sCarData request =
        test::VehicleRequest(PH_TYPE_GUNBASE | PH_ID_NETMAIN | 2, block, "gun.option", at, cVector(0, 0, 1));
    auto* info = static_cast<sCarInfo*>(world.CreateCar(&request));
    return info ? dynamic_cast<cPhGunBase*>(info->control->car) : nullptr;
  }
  cPhEngine world;
  std::vector<u8> level, block;
};
}  // namespace

TEST_F(GunBase, StandsStillAsASolid) {
  cPhGunBase* base = Create(cVector(-10, 0, 0));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->id, PH_TYPE_GUNBASE | PH_ID_NETMAIN | 2);
  EXPECT_EQ(base->collideMask, GUNBASE_COLLIDE_MASK);
  EXPECT_EQ(base->WheelCount(), 0);
  // The block's locator at x = 1 is mirrored to x = -1.
  EXPECT_EQ(base->locatorPoint[3], cVector(-1, 0.5f, 0));
  // A car's box dropped onto it comes to rest on the box of its points (2 m high about its position), and nothing
  // pushes the gun base.
  cPhObject* box = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  box->position.Set(-10, 3, 0.5f);
  world.AddObject(box, true);
  const cVector at = base->position;
  base->velocity.Set(5, 0, 0);
  base->force.Set(0, 1e5f, 0);
  for (int i = 0; i < 300; ++i) world.Run(PH_STEP);
  EXPECT_EQ(base->position, at);
  EXPECT_NEAR(box->position.y, 1.5f, 0.1f);
  EXPECT_LT((base->boxCentre - at).Len(), 1e-5f);
  EXPECT_LT((base->boxSize - cVector(1, 2, 1)).Len(), 0.01f);
  EXPECT_EQ(base->GetSpeedLength(), 0.0f);
}

// Placing refills the magazine from the spare bullets; what was left in it is dropped.
TEST_F(GunBase, PlaceReloadsANewMagazine) {
  cPhGunBase* base = Create(cVector(-10, 0, 0));
  ASSERT_NE(base, nullptr);
  cWeapon* gun = base->Control()->GetPrimary();
  ASSERT_NE(gun, nullptr);
  gun->bullets = 3;
  gun->spare = 100;
  const cVector at(-5, 0, 2), direction(1, 0, 0);
  base->Place(&at, &direction);
  EXPECT_EQ(gun->bullets, 30);
  EXPECT_EQ(gun->spare, 70);
  EXPECT_EQ(base->position, at);
  EXPECT_NEAR((base->axis[2] - direction).Len(), 0.0f, 1e-6f);
  EXPECT_NEAR((base->axis[0] - cVector(0, 0, -1)).Len(), 0.0f, 1e-6f);
}

// The meter (the control's boost record) gains one on every placing, held within its maximum; the block's vector is
// not applied as a weight point, and the block's wheel count makes that many wheels.
TEST_F(GunBase, PlaceRefillsTheMeterWithinItsMaximum) {
  const struct {
    float remaining, maximum, expected;
  } cases[] = {{0, 5, 1}, {2.5f, 3, 3}, {3, 3, 3}};
  for (const auto& c : cases) {
    cPhGunBase* base = Create(cVector(-10, 0, 0));
    ASSERT_NE(base, nullptr);
    cCarControl* control = base->Control();
    control->nitro = new sNitro{c.remaining, c.maximum};
    const cVector at(-5, 0, 2), direction(1, 0, 0);
    base->Place(&at, &direction);
    EXPECT_FLOAT_EQ(control->nitro->remaining, c.expected) << c.remaining << " of " << c.maximum;
    EXPECT_EQ(base->weightPoint, cVector(0, 0, 0));
    world.DeleteObject(base->id);
  }
  block = GunBaseBlock(2);
  cPhGunBase* wheeled = Create(cVector(-10, 0, 0));
  ASSERT_NE(wheeled, nullptr);
  EXPECT_EQ(wheeled->WheelCount(), 2);
  EXPECT_EQ(wheeled->Wheel(1)->index, 1);
}

class GunBaseDeathTest : public GunBase {};

TEST_F(GunBaseDeathTest, BadBlocksAreRefused) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const auto good = GunBaseBlock();
  std::vector<std::vector<u8>> cases;
  auto version = good;
  version[0] = 2;
  cases.push_back(version);
  for (float count : {0.5f, -1.0f, 11.0f, 1e9f, NAN}) {
    auto bad = good;
    std::memcpy(&bad[bad.size() - 4], &count, 4);
    cases.push_back(bad);
  }
  for (const auto& bad : cases) {
    const auto read = [&] {
      test::ReportFatal(dir.Path());
      cPhGunBase base(PH_TYPE_GUNBASE | 1);
      cMemoryReader reader(bad.data(), int(bad.size()));
      base.Serialize(&reader);
    };
    EXPECT_EXIT(read(), testing::ExitedWithCode(255), "\\[fatal .rv.nytelen aut.form.tum\\]");
  }
}
