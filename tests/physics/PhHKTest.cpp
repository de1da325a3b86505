// The HK's flight: steering, curve time, shooting down and crash, the gun's aim and bursts, the beams, and the demo
// model's locators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/FileParser.h"
#include "kernel/Random.h"
#include "tools/WeaponWriter.h"
#include "tests/physics/DemoData.h"
#include "tests/physics/HKFixtures.h"

using test::sHangar;

namespace {
int Kinds(int kind, u32 id) {
  int n = 0;
  for (const auto& p : test::posts) n += p.id == EV_OBJ_HIT && p.record.kind == kind && p.record.id == id;
  return n;
}
}  // namespace

// Steering on an empty world, each row a destination relative to an HK flying along +x from the origin.
TEST(PhHK, SteeringScenarios) {
  // Closer than 11 m: the heading stays, whatever the side.
  {
    sHangar h;
    ASSERT_TRUE(h.curves);
    cPhHK* hk = h.HK(1, cVector(0, 0, 0));
    hk->SetTarget(cVector(4, 0, 8), false, -1);
    h.Steps(100);
    EXPECT_NEAR(hk->velocity.z, 0, 1e-6f);
    EXPECT_NEAR(hk->velocity.x, test::HK_TEST_SPEED, 1e-4f);
    EXPECT_NEAR(hk->position.y, test::HK_TEST_HEIGHT, 1e-4f);
  }
  // Straight behind: the HK turns to the turn sign's side (-z for a heading of +x) and keeps turning while the
  // destination is behind; once it is ahead the turn is over.
  {
    sHangar h;
    cPhHK* hk = h.HK(2, cVector(0, 0, 0));
    hk->SetTarget(cVector(-300, 0, 0), false, -1);
    h.Steps(1);
    EXPECT_EQ(hk->turningAround, 1);
    EXPECT_EQ(hk->turnSign, 1.0f);
    bool turning = true;
    int steps = 0;
    for (; steps < 20000 && hk->turningAround; ++steps) {
      h.Steps(1);
      if (hk->turningAround) turning = turning && hk->velocity.z <= 0;
    }
    EXPECT_TRUE(turning);
    EXPECT_EQ(hk->turningAround, 0);
    EXPECT_LT(hk->velocity.z, 0);
    const cVector u = ~(hk->destination - hk->position);
    EXPECT_GE(u.x * hk->velocity.x + u.z * hk->velocity.z, 0);
  }
  // SetTarget fades the steering in over 1 s.
  {
    sHangar h;
    cPhHK* hk = h.HK(3, cVector(0, 0, 0));
    hk->SetTarget(cVector(100, 0, 100), false, -1);
    EXPECT_EQ(hk->turnBlend, 0);
    h.Steps(1);
    const float first = hk->velocity.z;
    h.Steps(49);
    EXPECT_NEAR(hk->turnBlend, 0.5f, 1e-4f);
    h.Steps(60);
    EXPECT_EQ(hk->turnBlend, 1.0f);
    EXPECT_EQ(first, 0.0f);
    EXPECT_GT(hk->velocity.z, 0);
  }
}

// Within 100 m the curve time starts, runs to the end of the height curve and drops back to 0; far away it rests.
TEST(PhHK, CurveTimeRunsOnTheApproach) {
  sHangar h;
  cPhHK* far = h.HK(1, cVector(0, 0, 0));
  far->SetTarget(cVector(1000, 0, 0), false, -1);
  cPhHK* near = h.HK(2, cVector(0, 0, 50));
  near->SetTarget(cVector(60, 0, 50), false, -1);
  h.Steps(1);
  EXPECT_EQ(far->curveTime, 0);
  EXPECT_GT(near->curveTime, 0);
  float highest = 0;
  int dropped = -1;
  for (int i = 1; i < 2200 && dropped < 0; ++i) {
    h.Steps(1);
    if (near->curveTime == 0) dropped = i;
    highest = std::fmax(highest, near->curveTime);
  }
  EXPECT_NEAR(dropped, int(test::HK_TEST_RUN / PH_STEP), 2);
  EXPECT_LE(highest, test::HK_TEST_RUN + 0.011f);
  EXPECT_GT(highest, test::HK_TEST_RUN - 0.011f);
  EXPECT_EQ(far->curveTime, 0);
  // A revive starts the curves again from 0.
  h.Steps(5);
  EXPECT_GT(near->curveTime, 0);
  near->Revive();
  EXPECT_EQ(near->curveTime, 0);
}

// A kill posts kind 9 at once and kind 10 after the fall; a second kill while it falls does nothing; the crash
// leaves the HK inactive without type bits, and a revive brings it back.
TEST(PhHK, KillFallAndCrash) {
  sHangar h;
  cPhHK* hk = h.HK(4, cVector(0, 0, 0));
  hk->damageThreshold = 0.25f;
  const u32 id = hk->id;
  hk->HK()->SetActive(false);
  ASSERT_EQ(Kinds(PH_COLL_HK_KILLED, id), 1);
  const cCollision& kill = test::posts.back().record;
  EXPECT_EQ(kill.value, 0.25f);
  EXPECT_EQ(kill.polygon, nullptr);
  EXPECT_EQ(kill.gameId, hk->gameId);
  EXPECT_EQ(hk->dyingTime, test::HK_TEST_FALL);
  h.Steps(100);
  hk->Kill();
  EXPECT_EQ(Kinds(PH_COLL_HK_KILLED, id), 1);
  h.Steps(100);
  EXPECT_NEAR(hk->velocity.Len(), 12.0f, 1e-3f);  // the dying speed comes on top of the cruise
  // The crash record carries the id as the crash left it, without type bits.
  h.Steps(298);
  EXPECT_EQ(Kinds(PH_COLL_HK_CRASH, id & 0xFFFF), 0);
  h.Steps(3);
  EXPECT_EQ(Kinds(PH_COLL_HK_CRASH, id & 0xFFFF), 1);
  EXPECT_FALSE(hk->active);
  EXPECT_EQ(hk->collideMask, 0u);
  EXPECT_EQ(hk->id & PH_TYPE_MASK, 0u);
  EXPECT_EQ(test::posts.back().record.value, 0.25f);
  hk->HK()->SetActive(true);
  EXPECT_TRUE(hk->active);
  EXPECT_EQ(hk->id, id);
  EXPECT_EQ(hk->dyingTime, 0);
}

// A point far off the nose: the gun slews towards it and is held at 72 degrees from the body's forward axis.
TEST(PhHK, GunIsHeldWithin72Degrees) {
  sHangar h;
  cPhHK* hk = h.HK(5, cVector(0, 0, 0));
  hk->SetTarget(cVector(-4, 0, 3), true, 7);
  float worst = 0;
  for (int i = 0; i < 300; ++i) {
    h.Steps(1);
    cVector o, aim;
    hk->HK()->GetLocatorWorld(0, o, aim);
    worst = std::fmax(worst, test::Degrees(hk->axis[0], aim));
  }
  cVector o, aim;
  hk->HK()->GetLocatorWorld(0, o, aim);
  EXPECT_NEAR(test::Degrees(hk->axis[0], aim), 72.0f, 0.5f);
  EXPECT_LE(worst, 72.05f);
  EXPECT_EQ(hk->HK()->GetOwner(), 7);
}

// Bursts of 0.5 s at an attack point in sight; a wall between the gun and the point stops them.
TEST(PhHK, BurstsNeedALineOfSight) {
  const auto burstSteps = [](bool wall, float& longest) {
    sHangar h(wall);
    cPhHK* hk = h.HK(6, cVector(0, 0, 0), cVector(-1, 0, 0));
    hk->SetTarget(cVector(-30, 0, 0), true, 1);
    int firing = 0;
    longest = 0;
    for (int i = 0; i < 300; ++i) {
      h.Steps(1);
      firing += hk->fireTime > 0;
      longest = std::fmax(longest, hk->fireTime);
    }
    return firing;
  };
  float longest = 0;
  EXPECT_GT(burstSteps(false, longest), 100);
  EXPECT_LE(longest, 0.5f);
  EXPECT_GT(longest, 0.48f);
  EXPECT_EQ(burstSteps(true, longest), 0);
}

// The beams draw r0 to r3 in order for each beam on the simulating machine, and nothing on a copy.
TEST(PhHK, BeamsDrawOnlyOnTheSimulatingMachine) {
  sHangar h;
  cPhHK* copy = h.HK(8, cVector(0, 0, 0), cVector(1, 0, 0), true);
  RandomSeed = 12345;
  h.Steps(3);
  EXPECT_EQ(RandomSeed, 12345u);
  for (const auto& b : copy->beams) EXPECT_EQ(b.initialised, 0);

  cPhHK* hk = h.HK(9, cVector(0, 0, 0));
  hk->locatorPoint[4].Set(0, 0, 1);
  hk->locatorPoint[5].Set(0, 0, -1);
  RandomSeed = 777;
  u32 seed = 777;
  const cVector at = hk->position + hk->velocity * PH_STEP;
  h.Steps(1);
  for (int i = 0; i < HK_BEAMS; ++i) {
    const float r0 = float(RandomStep(seed)) / 32767, r1 = float(RandomStep(seed)) / 32767;
    const float r2 = float(RandomStep(seed)) / 32767, r3 = float(RandomStep(seed)) / 32767;
    const sHKBeam& b = hk->beams[i];
    EXPECT_FLOAT_EQ(b.moveTime, 0.2f + r0) << i;
    EXPECT_FLOAT_EQ(b.waitTime, r1) << i;
    EXPECT_EQ(b.initialised, 1);
    EXPECT_EQ(b.changed, 1);
    const float forward = (i < 2 ? 50.0f : i < 4 ? -10.0f : 20.0f) + 20 * r3;
    // Beams 0 and 1 hang off locators at z = 1 and -1 and swing out to their side.
    const float side = i == 0 ? 2 + 30 * r2 : i == 1 ? -(2 + 30 * r2) : 0;
    EXPECT_NEAR(b.point.x - at.x, forward, 0.5f) << i;
    EXPECT_NEAR(b.point.y, test::HK_TEST_HEIGHT - 30.0f, 1.0f) << i;
    EXPECT_NEAR(b.point.z - at.z, side, 0.5f) << i;
  }
  EXPECT_EQ(RandomSeed, seed);
  EXPECT_EQ(hk->beamsChanged, 1);
}

// The demo's four curves load, with the fall's length and the approach run they mean.
TEST(PhHK, DemoCurvesLoad) {
  test::cTempDir dir;
  ASSERT_EQ(test::WriteDemoCurves(), "");
  cPhHK hk(PH_ID_NETMAIN | 1);
  EXPECT_GT(hk.dyingSpeedCurve.xMax, 0);
  EXPECT_GT(hk.heightCurve.xMax, 0);
  EXPECT_GT(hk.speedCurve.Value(0), 0);
  EXPECT_GT(hk.heightCurve.Value(0), 10);
}

// The demo HK's model: its locators, mirrored into the body as the scene hands them over, put the gun's muzzle on the
// nose pointing ahead and the six beam lamps under the body, three on each side, so that the beams swing out to
// both sides.
TEST(PhHK, DemoModelLocators) {
  sHangar h;
  cPhHK* hk = h.HK(3, cVector(0, 0, 0));
  cFileParser parser;
  parser.Init(1 << 16);
  const std::string text = weapon::HKModelText();
  parser.ParseString(text.c_str());
  int found = 0;
  while (parser.GetToken(true)) {
    if (std::strcmp(parser.Token(), "cLocator") != 0) continue;
    float v[7];
    int n = 0;
    while (n < 7 && parser.GetToken(true)) {
      char* end = nullptr;
      const float f = std::strtof(parser.Token(), &end);
      if (end && *end == 0 && end != parser.Token()) v[n++] = f;
    }
    ASSERT_EQ(n, 7);
    hk->GetControl()->SetLocator(int(v[0]), cVector(-v[1], v[2], v[3]), cVector(-v[4], v[5], v[6]));
    ++found;
  }
  ASSERT_EQ(found, 10);
  cVector muzzle, aim;
  hk->GetControl()->GetLocatorWorld(0, muzzle, aim);
  EXPECT_GT(aim.Dotproduct(hk->axis[0]), 0.99f);
  EXPECT_GT((muzzle - hk->position).Dotproduct(hk->axis[0]), 3.0f);
  int sides[2] = {0, 0};
  for (int i = HK_FIRST_BEAM_LOCATOR; i < HK_FIRST_BEAM_LOCATOR + HK_BEAMS; ++i) {
    EXPECT_LT(hk->locatorPoint[i].y, 0.0f) << i;
    EXPECT_FLOAT_EQ(hk->locatorDirection[i].y, -1.0f) << i;
    ++sides[hk->locatorPoint[i].z > 0];
  }
  EXPECT_EQ(sides[0], 3);
  EXPECT_EQ(sides[1], 3);
}
