/*
 * Checks rigid bodies directly, without running a world: first their motion, damage and links,
 * then their geometry. Forces gather in the body until ApplyForces turns them into velocity and
 * clears them; Integrate then limits the velocities, moves and turns the body, and leaves gravity
 * and drag as force for the next ApplyForces. The geometry tests start from a box mesh and follow
 * it through edges, ray casts, inertia and the saved form. Tests that touch files work in a
 * temporary folder, with the file manager started first. Fatal errors end the process, so those
 * cases run in a child process.
 */
#include "physics/PhObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/MemoryReader.h"
#include "physics/BlockWriter.h"
#include "physics/Collision.h"
#include "physics/PhEngine.h"
#include "physics/PhysicsEvents.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/PhysicsExpect.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/FatalReport.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
// The time step behind the worked numbers below: a spin of 1 rad/s keeps 1 - 0.01 * 0.6 = 0.994 of
// itself in one step.
constexpr float kDt = 0.01f;
}

TEST(PhObject, IntegrateLimitsSpeedAndSpin) {
  const struct {
    const char* name;
    cVector v, w;
    // Expected values after a single Integrate, limits and damping included.
    cVector vAfter, wAfter;
  } cases[] = {
      {"3000 m/s is cut to 2000", {0, 3000, 0}, {0, 0, 0}, {0, 2000, 0}, {0, 0, 0}},
      {"1999 m/s is kept", {1999, 0, 0}, {0, 0, 0}, {1999, 0, 0}, {0, 0, 0}},
      {"|v|^2 of 1e-10 stops", {1e-5f, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"1e-6 rad/s stops", {0, 0, 0}, {0, 1e-6f, 0}, {0, 0, 0}, {0, 0, 0}},
      // 400 is cut to 300, then damped by the lower limit 0.5.
      {"400 rad/s: cut to 300, damped by half", {0, 0, 0}, {0, 400, 0}, {0, 0, 0}, {0, 150, 0}},
      {"1 rad/s: damped by 1 - dt * 0.6", {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0.994f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPhObject body;
    body.velocity = c.v;
    body.angularVelocity = c.w;
    body.Integrate(kDt);
    EXPECT_VEC_NEAR(body.velocity, c.vAfter, 1e-3f);
    EXPECT_VEC_NEAR(body.angularVelocity, c.wAfter, 1e-5f);
    // The move uses the limited velocity, not the one put in: 3000 m/s gives 2000 * 0.01 = 20 m,
    // and a stopped body stays exactly where it was.
    EXPECT_VEC_NEAR(body.position, c.vAfter * kDt, 1e-4f);
  }
}

// Integrate leaves its forces in the body for the next ApplyForces, so they can be read here.
// Gravity scales with mass, 2 * 9.8 = 19.6, and a speed below the stopping limit is zeroed before
// it could add drag.
TEST(PhObject, StoppedBodyGetsGravityWithoutDrag) {
  cPhObject body;
  body.mass = 2;
  body.velocity.Set(1e-5f, 0, 0);
  body.Integrate(kDt);
  EXPECT_EQ(body.force, cVector(0, -19.6f, 0));
  cPhObject moving;
  moving.velocity.Set(10, 0, 0);
  moving.Integrate(kDt);
  // Drag: D = |v.X| = 10, force -= dt * 0.6 * D * v.
  EXPECT_VEC_NEAR(moving.force, cVector(-0.6f, -9.8f, 0), 1e-5f);
}

// A positive spin about y would carry the x axis towards -z; here it goes towards +z, so the
// spin's sign is the reverse of the usual right-handed one. previousAxis keeps the axes from
// before the step.
TEST(PhObject, AxesTurnByMinusDtOmega) {
  cPhObject body;
  body.angularVelocity.Set(0, 1, 0);
  body.Integrate(kDt);
  EXPECT_VEC_NEAR(body.axis[0], cVector(std::cos(0.01f), 0, std::sin(0.01f)), 1e-6f);
  EXPECT_VEC_NEAR(body.axis[2], cVector(-std::sin(0.01f), 0, std::cos(0.01f)), 1e-6f);
  EXPECT_EQ(body.previousAxis[0], cVector(1, 0, 0));
}

// The order of the cross product matters: up (0, 1, 0) crossed with the lever (1, 0, 0) gives z =
// -1, where lever cross force would give +1. This reversal cancels the one in the axes' turn, so
// an upward push at +x does lift that side. Changing only one of the two signs would make bodies
// spin the wrong way.
TEST(PhObject, TorqueIsForceCrossLever) {
  cPhObject body;
  const cVector up(0, 1, 0);
  body.AddForceAtPoint(1, 0, 0, &up);
  EXPECT_EQ(body.torque, cVector(0, 0, -1));
  body.ApplyForces(1.0f);
  // Inverse inertia 0.1 about z.
  EXPECT_VEC_NEAR(body.angularVelocity, cVector(0, 0, -0.1f), 1e-6f);
  EXPECT_VEC_NEAR(body.velocity, cVector(0, 1, 0), 1e-6f);
  EXPECT_EQ(body.torque, cVector(0, 0, 0));
}

// Contact forces are divided by their number, (2 + 4) / 2 = 3, so more contact points do not mean
// a harder push. The position moves by the correction alone: x stays 0 despite the new velocity,
// because travelling is left to Integrate. Count and correction are cleared, or they would act
// again in the next step.
TEST(PhObject, ContactForcesAreAveraged) {
  cPhObject body;
  body.AddContactForce(0, 0, 0, cVector(2, 0, 0));
  body.AddContactForce(0, 0, 0, cVector(4, 0, 0));
  body.positionCorrection.Set(0, 0.5f, 0);
  body.ApplyForces(1.0f);
  EXPECT_VEC_NEAR(body.velocity, cVector(3, 0, 0), 1e-6f);
  EXPECT_VEC_NEAR(body.position, cVector(0, 0.5f, 0), 1e-6f);
  EXPECT_EQ(body.contactCount, 0.0f);
  EXPECT_EQ(body.positionCorrection, cVector(0, 0, 0));
}

// The threshold comes off before the factor of 2 is applied: (8 - 5) * 2 = 6. An absolute hit
// skips the threshold and may pass the maximum, 8 * 2 = 16 over 10. A negative maximum makes the
// body indestructible.
TEST(PhObject, Damage) {
  const cVector zero(0, 0, 0);
  const struct {
    const char* name;
    float start, maximum, threshold, amount;
    bool absolute;
    float after;
    // Whether the hit flag is set, and with it the attacker's identifier checked. Damage to a body
    // already at its maximum still adds up but leaves the flag alone.
    bool recorded;
  } cases[] = {
      {"heal never below 0", 1, 10, 0, -5, false, 0, false},
      {"indestructible", 1, -1, 0, 5, false, 1, false},
      {"threshold swallows it", 0, 10, 5, 4, false, 0, false},
      {"threshold subtracted", 0, 10, 5, 8, false, 6, true},
      {"absolute ignores the threshold", 0, 10, 5, 8, true, 16, true},
      {"already destroyed: counted, not recorded", 10, 10, 0, 1, false, 12, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPhObject body;
    body.damage = c.start;
    body.maxDamage = c.maximum;
    body.damageThreshold = c.threshold;
    body.Damage(c.amount, 2.0f, 77, c.absolute, &zero, &zero);
    EXPECT_FLOAT_EQ(body.damage, c.after);
    EXPECT_EQ(body.lastHitFlag != 0, c.recorded);
    if (c.recorded) {
      EXPECT_EQ(body.lastAttacker, 77u);
    }
  }
}

// The rider and the watching pointers are declared outside the inner block so that they outlive
// the body, whose destructor has to reach them and set them to null.
TEST(PhObject, AttachmentsFollowAndWatchersAreCleared) {
  cPhObject* watched = nullptr;
  cPhObject* watchers[9] = {};
  cPhObject rider;
  {
    cPhObject body;
    rider.position.Set(0, 1, 0);
    body.Attach(&rider);
    body.angularVelocity.Set(0, 0, 100);
    body.Integrate(kDt);
    // The rider keeps its place relative to the body's axes.
    EXPECT_VEC_NEAR(rider.position, body.axis[1], 1e-5f);
    EXPECT_TRUE(body.AddWatcher(&watched));
    EXPECT_EQ(watched, &body);
    // With the watch above, these seven fill all eight places, so the ninth is refused and its
    // pointer stays null.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(body.AddWatcher(&watchers[i]));
    EXPECT_FALSE(body.AddWatcher(&watchers[8]));
    EXPECT_EQ(watchers[8], nullptr);
    body.RemoveWatcher(&watchers[0]);
    EXPECT_EQ(watchers[0], nullptr);
    rider.parent = &body;
  }
  EXPECT_EQ(watched, nullptr);
  EXPECT_EQ(watchers[6], nullptr);
  EXPECT_EQ(rider.parent, nullptr);
}

// The position is that of the weight point, so the model's origin lies at (1, 2, 3) - (0, 1, 0) =
// (1, 1, 3). The scale lengthens the axis rows. UpdateGraphics writes the same matrix to the
// target.
TEST(PhObject, MatrixPutsTheModelOriginOffTheWeightPoint) {
  cPhObject body;
  body.position.Set(1, 2, 3);
  body.weightPoint.Set(0, 1, 0);
  body.graphicsScale.Set(2, 1, 1);
  const cMatrix* m = body.GetMatrix();
  EXPECT_EQ(m->Row(0), cVector(2, 0, 0));
  EXPECT_EQ(m->GetTranslate(), cVector(1, 1, 3));
  cMatrix target;
  body.graphicsTarget = &target;
  body.UpdateGraphics();
  EXPECT_EQ(target.GetTranslate(), cVector(1, 1, 3));
}

// The box is padded by 0.001 on every side, so even a single point has a size. The radius is
// measured from the box centre, half the diagonal, and not from the body's origin.
TEST(PhGeometry, BoxOfOnePoint) {
  cPhObject body;
  const cVector p(1, 1, 1);
  body.SetPoints(&p, 1);
  body.UpdateRadius();
  EXPECT_VEC_NEAR(body.localBox.min, cVector(0.999f, 0.999f, 0.999f), 1e-6f);
  EXPECT_VEC_NEAR(body.localBox.max, cVector(1.001f, 1.001f, 1.001f), 1e-6f);
  EXPECT_VEC_NEAR(body.boxSize, cVector(0.002f, 0.002f, 0.002f), 1e-6f);
  EXPECT_VEC_NEAR(body.localBoxCentre, cVector(1, 1, 1), 1e-6f);
  EXPECT_NEAR(body.radius, std::sqrt(3.0f) * 0.001f, 1e-6f);
}

// Twelve triangles have 18 edges; the six diagonals join coplanar triangles and are dropped.
// Ordered end points keep an edge shared by two faces from being listed twice.
TEST(PhGeometry, CoplanarFacesShareNoEdge) {
  std::unique_ptr<cPhObject> cube(test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 1));
  EXPECT_EQ(cube->GetEdgeCount(), 12);  // the six face diagonals are gone
  for (const auto& e : cube->edges) {
    EXPECT_LT(e.p0, e.p1);
    EXPECT_GE(e.f1, 0);
    const float dot = cube->faceRecords[e.f0].normal.Dotproduct(cube->faceRecords[e.f1].normal);
    EXPECT_NEAR(dot, 0.0f, 1e-6f);
  }
}

TEST(PhGeometry, CastsAgainstOwnFaces) {
  std::unique_ptr<cPhObject> cube(test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 1));
  cube->Integrate(0);
  // RayCast overwrites its origin: with the hit point, or on a miss with the ray's end, here -3 +
  // 10 = 7. The differing y and z keep the ray off the face diagonals.
  cVector origin(-3, 0.1f, 0.2f);
  // The last face hit in index order wins: the far side of the cube.
  EXPECT_NEAR(cube->RayCast(origin, cVector(1, 0, 0), 10), 3.5f, 1e-5f);
  EXPECT_VEC_NEAR(origin, cVector(0.5f, 0.1f, 0.2f), 1e-5f);
  cVector miss(-3, 2, 0);
  EXPECT_EQ(cube->RayCast(miss, cVector(1, 0, 0), 10), -1.0f);
  EXPECT_VEC_NEAR(miss, cVector(7, 2, 0), 1e-6f);
  EXPECT_FALSE(cube->IsSegmentFree(cVector(0.1f, 0.2f, -2), cVector(0.1f, 0.2f, 2)));
  // On a face diagonal the strict test misses both triangles of the face.
  EXPECT_TRUE(cube->IsSegmentFree(cVector(0.1f, 0.1f, -0.7f), cVector(0.1f, 0.1f, 0)));
  EXPECT_TRUE(cube->IsSegmentFree(cVector(0.1f, 2, -2), cVector(0.1f, 2, 2)));
}

TEST(PhGeometry, InertiaFromTheSampledVolume) {
  test::cTempDir dir;
  cFileManager::Init(false);
  // The curve must be in place before ComputeInertia, which cannot work without it.
  test::WriteCurve("tomegeloszlas.fv", 0, 2, {1, 0.5f, 0.25f});
  std::unique_ptr<cPhObject> cube(test::MakeBoxBody(cVector(1, 1, 1), 12));
  const float volume = cube->ComputeInertia(true);
  cFileManager::Done();
  // Ten cells across the shortest side, sampled at their low corners: a coarse, low estimate of 8.
  EXPECT_GT(volume, 4.5f);
  EXPECT_LT(volume, 8.0f);
  // A solid cube of side 2 has mass * side^2 / 6 = 8 about each axis, which is the sum of the two other axes'
  // mean squares; the estimate keeps each axis's own mean square times the mass, near 12 / 3 = 4.
  EXPECT_NEAR(cube->inertia.x, 4.0f, 1.0f);
  EXPECT_NEAR(cube->inertia.x, cube->inertia.y, 1e-3f);
  EXPECT_NEAR(cube->inertia.x, cube->inertia.z, 1e-3f);
  EXPECT_FALSE(cube->volumeGrid.empty());
}

// The mass distribution curve is required data: without it the estimate stops with the curve's name.
TEST(PhGeometry, InertiaNeedsTheMassDistributionCurve) {
  test::cTempDir dir;
  const auto estimate = [&] {
    test::ReportFatal(dir.Path());
    cFileManager::Init(false);
    std::unique_ptr<cPhObject> cube(test::MakeBoxBody(cVector(1, 1, 1), 12));
    cube->ComputeInertia(false);
  };
  EXPECT_EXIT(estimate(), testing::ExitedWithCode(255), "\\[fatal tomegeloszlas.fv\\]");
}

// PushFrame stores and then advances, so two pushes into two slots bring the index back to 0.
// PreviousFrame must therefore come before RestoreFrame to reach the newest frame, and it wraps
// backwards from 0 to the last slot.
TEST(PhGeometry, FrameHistoryWraps) {
  cPhObject body;
  body.CreateFrameBuffer(2);
  body.position.Set(1, 0, 0);
  body.PushFrame();
  body.position.Set(2, 0, 0);
  body.PushFrame();
  EXPECT_EQ(body.frameIndex, 0);
  body.PreviousFrame();
  body.RestoreFrame();
  EXPECT_EQ(body.position, cVector(2, 0, 0));
  body.PreviousFrame();
  body.RestoreFrame();
  EXPECT_EQ(body.position, cVector(1, 0, 0));
}

TEST(PhGeometry, GeometryBlockRoundTripAndRefusals) {
  std::unique_ptr<cPhObject> cube(test::MakeBoxBody(cVector(0.5f, 1, 1.5f), 1));
  cBlockWriter writer;
  ASSERT_TRUE(cube->Serialize(&writer));
  const std::vector<u8> block = writer.Bytes();
  // A 44-byte header, then a two-byte count and 12 bytes a point, then a two-byte count and 8
  // bytes a face: 240 bytes.
  ASSERT_EQ(block.size(), 44u + 2 + 8 * 12 + 2 + 12 * 8);

  cPhObject copy;
  cMemoryReader reader(block.data(), int(block.size()));
  ASSERT_TRUE(copy.Serialize(&reader));
  EXPECT_EQ(copy.GetPointCount(), 8);
  EXPECT_EQ(copy.GetFaceCount(), 12);
  EXPECT_EQ(copy.localPoints, cube->localPoints);
  EXPECT_EQ(copy.faces, cube->faces);

  // Every shorter length must be refused, wherever the cut falls. Each try needs a new body, since
  // reading into one that already has points is fatal.
  for (size_t size = 0; size < block.size(); ++size) {
    std::vector<u8> cut(block.begin(), block.begin() + size);
    cPhObject body;
    cMemoryReader r(cut.data(), int(cut.size()));
    EXPECT_FALSE(body.Serialize(&r)) << size;
  }
  std::vector<u8> bad = block;
  bad[44 + 2 + 8 * 12 + 2] = 8;  // first face names point 8 of 8
  cPhObject body;
  cMemoryReader r(bad.data(), int(bad.size()));
  EXPECT_FALSE(body.Serialize(&r));
  EXPECT_EQ(body.GetFaceCount(), 0);
}

// The cube already has its points, so a single read is the second filling. The hook sends the
// message to stderr, where EXPECT_EXIT looks for its pattern, and answers the box without a user.
TEST(PhGeometryDeathTest, ReadingGeometryTwiceIsFatal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  std::unique_ptr<cPhObject> cube(test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 1));
  cBlockWriter writer;
  cube->Serialize(&writer);
  const auto twice = [&] {
    std::filesystem::current_path(dir.Path());
    logOpen();
    platform::SetMessageBoxHook([](HWND, const std::string& text, const std::string&, UINT) {
      std::fprintf(stderr, "[fatal %s]", text.c_str());
      return IDOK;
    });
    cMemoryReader reader(writer.Bytes().data(), int(writer.Bytes().size()));
    cube->Serialize(&reader);
  };
  EXPECT_EXIT(twice(), testing::ExitedWithCode(255), "\\[fatal Dupla tolt.s \\(points\\)!!!\\]");
}

TEST(PhGeometry, SaveAndLoadGeometryFiles) {
  test::cTempDir dir;
  cFileManager::Init(false);
  std::unique_ptr<cPhObject> cube(test::MakeBoxBody(cVector(0.5f, 1, 1.5f), 1));
  EXPECT_TRUE(cube->SaveGeometry("cube.geo"));
  cPhObject copy;
  EXPECT_TRUE(copy.LoadGeometry("cube.geo"));
  EXPECT_EQ(copy.localPoints, cube->localPoints);
  EXPECT_EQ(copy.faces, cube->faces);
  cPhObject other;
  EXPECT_FALSE(other.LoadGeometry("missing.geo"));
  EXPECT_EQ(other.GetPointCount(), 0);
  EXPECT_FALSE(cube->SaveGeometry("no/such/folder/cube.geo"));
  // Eight points alone take 96 bytes, so a file of 60 ends among them. The same body can be used
  // again because the failed load before it left it without points.
  test::WriteFile("cut.geo", test::ReadFile("cube.geo").substr(0, 60));
  EXPECT_FALSE(other.LoadGeometry("cut.geo"));
  cFileManager::Done();
}
