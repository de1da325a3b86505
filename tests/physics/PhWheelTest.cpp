// The wheel's data side: its block in both directions, its "wheeldata" file, and its placement on the strut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <vector>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/MemoryReader.h"
#include "physics/BlockWriter.h"
#include "physics/PhCar.h"
#include "physics/PhWheel.h"
#include "platform/win/MessageBox.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/FatalReport.h"

namespace {
// Serialize is a single non-const method for both directions, so a const wheel needs the cast even
// though writing is all that happens here. A failed write is only recorded as a test failure; the
// bytes gathered so far are still returned.
std::vector<u8> WheelBlock(const cPhWheel& wheel) {
  cBlockWriter writer;
  EXPECT_TRUE(const_cast<cPhWheel&>(wheel).Serialize(&writer));
  return writer.Bytes();
}
}  // namespace

TEST(PhWheel, BlockRoundTripsInSixtyBytes) {
  cPhWheel wheel;
  wheel.attach.Set(1, 2, 3);
  wheel.side = 1;
  wheel.hubOffset.Set(0.1f, 0, 0);
  wheel.localY.Set(0, 1, 0);
  wheel.steeringFactor = 0.5f;
  // The axis has length 2 on purpose, so that the normalising in UpdateMass shows below.
  wheel.suspensionAxis.Set(0, 2, 0);
  const auto block = WheelBlock(wheel);
  ASSERT_EQ(block.size(), size_t(WHEEL_BLOCK_SIZE));
  cPhWheel copy;
  cMemoryReader reader(block.data(), int(block.size()));
  ASSERT_TRUE(copy.Serialize(&reader));
  EXPECT_EQ(copy.attach, wheel.attach);
  EXPECT_EQ(copy.side, 1);
  EXPECT_EQ(copy.hubOffset, wheel.hubOffset);
  EXPECT_FLOAT_EQ(copy.steeringFactor, 0.5f);
  // UpdateMass brings the axis to unit length: (0, 2, 0) becomes (0, 1, 0).
  copy.UpdateMass();
  EXPECT_EQ(copy.suspensionAxis, cVector(0, 1, 0));
}

// Each bad block differs from the good one in a single way, so one rejection cannot hide that
// another is missing.
TEST(PhWheelDeathTest, BadBlocksAreFatal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  const auto good = WheelBlock(cPhWheel());
  std::vector<u8> version2 = good;
  version2[0] = 2;
  std::vector<u8> shortBlock(good.begin(), good.end() - 4);
  std::vector<u8> nan = good;
  const float bad = NAN;
  // Offset 4 is where the first float after the leading four bytes starts.
  std::memcpy(&nan[4], &bad, 4);
  std::vector<u8> side = good;
  // The tests here use only 0 and 1 as a side; 7 is neither.
  side[16] = 7;
  for (const auto* block : {&version2, &shortBlock, &nan, &side}) {
    // The lambda runs in the death test's child process, so the fatal report's setup and the exit
    // do not touch the test program itself.
    const auto read = [&] {
      test::ReportFatal(dir.Path());
      cPhWheel wheel;
      cMemoryReader reader(block->data(), int(block->size()));
      wheel.Serialize(&reader);
    };
    // Both the exit code and the text on stderr must match; each unescaped dot accepts any one
    // character.
    EXPECT_EXIT(read(), testing::ExitedWithCode(255), "\\[fatal .rv.nytelen ker.kform.tum\\]");
  }
}

TEST(PhWheel, WheelDataFileAndItsBadValues) {
  test::cTempDir dir;
  logOpen();
  cFileManager::Init(false);
  // The unknown key is passed over silently: the load succeeds and the log is still empty
  // afterwards.
  test::WriteFile("w.wheel", "wheeldata { radius 0.35 width 0.25 teta 1.5 sideForce 40000 300 0.05 unknown 3 }");
  cPhWheel wheel;
  EXPECT_TRUE(wheel.LoadData("w.wheel"));
  EXPECT_FLOAT_EQ(wheel.tyre.radius, 0.35f);
  EXPECT_FLOAT_EQ(wheel.tyre.width, 0.25f);
  EXPECT_FLOAT_EQ(wheel.tyre.invTeta, 1 / 1.5f);
  EXPECT_FLOAT_EQ(wheel.sideForce[2], 0.05f);
  EXPECT_EQ(test::ReadFile("debug.log"), "");

  // Bad values are refused one by one and the load still returns true. A teta of 0 leaves invTeta
  // at 0 instead of dividing by it, and one nan drops the whole sideForce triple, so its valid
  // leading 1 is not stored either.
  test::WriteFile("w.wheel", "wheeldata { radius -1 teta 0 sideForce 1 nan 2 }");
  cPhWheel refused;
  EXPECT_TRUE(refused.LoadData("w.wheel"));
  EXPECT_EQ(refused.tyre.radius, 0);
  EXPECT_EQ(refused.tyre.invTeta, 0);
  EXPECT_EQ(refused.sideForce[0], 0);
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find("w.wheel: value not positive \"-1\" for radius"), std::string::npos) << log;
  EXPECT_NE(log.find("w.wheel: value not positive \"0\" for teta"), std::string::npos) << log;
  EXPECT_NE(log.find("w.wheel: bad value \"nan\" for sideForce"), std::string::npos) << log;

  // Unlike a bad value, a file that cannot be found makes the load itself fail.
  EXPECT_FALSE(refused.LoadData("none.wheel"));
  EXPECT_NE(test::ReadFile("debug.log").find("Missing wheel! <none.wheel>"), std::string::npos);
  cFileManager::Done();
}

// The hub's angle is the car's steering times the wheel's factor, 0.5 * 0.6 = 0.3 rad; a negative
// factor turns it the other way, and the side has no influence. The strut's top is the car's
// position plus attach: (0, 1, 0) + (1, 0, 2) = (1, 1, 2).
TEST(PhWheel, PlacementFollowsSteeringAndSide) {
  cPhCar car;
  car.position.Set(0, 1, 0);
  car.steering = 0.5f;
  const struct {
    float factor;
    int side;
    float angle;  // the hub's turn about the up axis
  } cases[] = {{0, 0, 0}, {0.6f, 0, 0.3f}, {0.6f, 1, 0.3f}, {-0.6f, 1, -0.3f}};
  for (const auto& c : cases) {
    cPhWheel wheel;
    // UpdatePlacement reads the steering and the position through this pointer, so it must be set
    // before the call.
    wheel.car = &car;
    wheel.side = c.side;
    wheel.steeringFactor = c.factor;
    wheel.attach.Set(1, 0, 2);
    wheel.UpdatePlacement();
    // The hub (0, 0, 1) turned by -angle about y (cVector::Forgat).
    EXPECT_NEAR(wheel.steeredHub.x, -std::sin(c.angle), 1e-5f) << c.factor << " " << c.side;
    EXPECT_NEAR(wheel.steeredHub.z, std::cos(c.angle), 1e-5f);
    // The spring curve is empty (x range up to 1): the wheel hangs one unit down the strut.
    EXPECT_NEAR((wheel.position - (cVector(1, 1, 2) + cVector(0, -1, 0) + wheel.steeredHub)).Len(), 0, 1e-5f);
  }
}

// No car is attached here, so the tilt comes from the damage alone. The arc cosine gives only its
// size, not its direction.
TEST(PhWheel, DamageTiltsTheWheel) {
  cPhWheel wheel;
  wheel.damage = 0.5f;
  wheel.UpdatePlacement();
  // 0.5 * 0.2199 rad = 0.11 rad about the wheel's forward axis.
  EXPECT_NEAR(std::acos(wheel.axis[1].Dotproduct(cVector(0, 1, 0))), 0.5f * 0.2199114866874233f, 1e-4f);
  // The axes are rebuilt on each placement rather than turned further, so clearing the damage sets
  // the wheel upright again.
  wheel.damage = 0;
  wheel.UpdatePlacement();
  EXPECT_NEAR(wheel.axis[1].y, 1, 1e-6f);
}

// With a width of 0.4 the wheel's own matrix is shifted by 0.2 along x, towards plus for side 0
// and minus for side 1, where its x axis is reversed as well.
TEST(PhWheel, MatrixSitsHalfAWidthOutward) {
  for (int side : {0, 1}) {
    cPhWheel wheel;
    wheel.side = side;
    wheel.tyre.width = 0.4f;
    wheel.UpdatePlacement();
    cMatrix scene;
    // UpdateGraphics writes through this pointer, so the target must be set before the call and
    // outlive it.
    wheel.graphicsTarget = &scene;
    wheel.UpdateGraphics();
    const cMatrix* m = wheel.GetMatrix();
    EXPECT_NEAR(m->GetTranslate().x, wheel.position.x + (side == 0 ? 0.2f : -0.2f), 1e-6f);
    EXPECT_NEAR(scene.GetTranslate().x, wheel.position.x, 1e-6f);  // the scene's matrix sits at the hub
    EXPECT_NEAR(m->Row(0).x, side == 0 ? 1 : -1, 1e-6f);
  }
}
