// Bodies against bodies and fast bodies against the level: stacks that stand, pairs that never pass through each
// other at any speed, thin walls that stop fast boxes, and contacts that only ever push out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
const cVector kUnit(0.5f, 0.5f, 0.5f);

struct sFlatWorld {
  cPhEngine world;
  std::vector<u8> block;
  explicit sFlatWorld(float rampHeight = 0) { test::AddLevel(world, test::FloorAndRamp(rampHeight), block); }
  cPhObject* Box(const cVector& at, const cVector& half = kUnit, float mass = 10) {
    cPhObject* b = test::MakeBoxBody(half, mass);
    b->position = at;
    world.AddObject(b, true);
    return b;
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) world.Run(PH_STEP);
  }
};

// Turns a body about z by the angle.
void TurnAboutZ(cPhObject& b, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  b.axis[0].Set(c, s, 0);
  b.axis[1].Set(-s, c, 0);
  b.axis[2].Set(0, 0, 1);
}
}  // namespace

// Unit boxes stacked on flat ground stand for a minute, their top within 5 cm of where it started, at rest.
TEST(BodyContact, StacksStand) {
  for (int count : {2, 3, 5}) {
    SCOPED_TRACE(testing::Message() << count << " boxes");
    sFlatWorld scene;
    std::vector<cPhObject*> stack;
    for (int i = 0; i < count; ++i) stack.push_back(scene.Box(cVector(-10, 0.5f + i * 1.0f, 0)));
    const float top = stack.back()->position.y;
    float closest = 1e9f;
    for (int s = 0; s < 6000; ++s) {
      scene.Run(1);
      for (int i = 0; i + 1 < count; ++i) {
        closest = std::fmin(closest, (stack[i + 1]->position - stack[i]->position).Len());
      }
    }
    EXPECT_NEAR(stack.back()->position.y, top, 0.05f);
    EXPECT_GT(closest, 0.97f);
    for (cPhObject* b : stack) {
      EXPECT_LT(b->velocity.Len(), 0.01f);
      EXPECT_NEAR(b->position.x, -10.0f, 0.05f);
      EXPECT_NEAR(b->position.z, 0.0f, 0.05f);
    }
  }
}

// A box set on another on a 14-degree ramp: the pair rests, the top box neither sinking into the lower one nor
// sliding off it.
TEST(BodyContact, BoxOnABoxOnASlopeRests) {
  const float h = 5.0f;
  sFlatWorld scene(h);
  const float angle = std::atan2(h, 20.0f);
  const cVector up(-std::sin(angle), std::cos(angle), 0);
  const cVector along(std::cos(angle), std::sin(angle), 0);
  const cVector base = cVector(10, 10 * h / 20, 0) + up * 0.501f;
  cPhObject* lower = scene.Box(base);
  cPhObject* upper = scene.Box(base + up * 1.001f);
  TurnAboutZ(*lower, angle);
  TurnAboutZ(*upper, angle);
  float closest = 1e9f;
  for (int s = 0; s < 1000; ++s) {
    scene.Run(1);
    closest = std::fmin(closest, (upper->position - lower->position).Len());
  }
  const cVector d = upper->position - lower->position;
  EXPECT_GT(closest, 0.97f);
  EXPECT_NEAR(d.Dotproduct(up), 1.0f, 0.03f);
  EXPECT_LT(std::fabs(d.Dotproduct(along)), 0.05f);
  EXPECT_LT(upper->velocity.Len(), 0.01f);
  EXPECT_LT(lower->velocity.Len(), 0.01f);
}

// Two 1,000 kg bodies of a car's size (2 x 1 x 4 m) meeting head-on along z, without gravity: at any speed the one
// behind stays behind, and their boxes never overlap by more than a contact's depth.
TEST(BodyContact, CarSizedBodiesHeadOnNeverPassEachOther) {
  const cVector half(1, 0.5f, 2);
  for (float speed : {20.0f, 40.0f, 80.0f}) {
    for (bool offset : {false, true}) {
      SCOPED_TRACE(testing::Message() << speed << " m/s" << (offset ? ", 0.5 m aside" : ""));
      cPhEngine world;
      cPhObject* a = test::MakeBoxBody(half, 1000);
      cPhObject* b = test::MakeBoxBody(half, 1000);
      for (cPhObject* body : {a, b}) {
        body->gravity.Set(0, 0, 0);
        world.AddObject(body, true);
      }
      a->position.Set(0, 0, -10);
      b->position.Set(offset ? 0.5f : 0.0f, 0, 10);
      a->velocity.Set(0, 0, speed);
      b->velocity.Set(0, 0, -speed);
      float closest = 1e9f;
      for (int s = 0; s < 200; ++s) {
        world.Run(PH_STEP);
        closest = std::fmin(closest, b->position.z - a->position.z);
      }
      EXPECT_GT(closest, 4.0f - 0.1f);
      EXPECT_LT(b->velocity.z - a->velocity.z, 2 * speed);  // they did meet
    }
  }
}

// A 0.2 m box thrown at a 0.2 m thick slab of the level, a wall and a floor, whose face lies through the origin,
// ends on its own side.
TEST(BodyContact, FastSmallBoxStopsAtAThinWall) {
  const struct {
    const char* name;
    cVector low, high, start, direction;
  } cases[] = {{"wall", {0, -5, -5}, {0.2f, 5, 5}, {-3, 0, 0}, {1, 0, 0}},
               {"floor", {-5, -0.2f, -5}, {5, 0, 5}, {0.05f, 3, 0.05f}, {0, -1, 0}}};
  for (const auto& c : cases) {
    for (float speed : {100.0f, 300.0f}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << speed << " m/s");
      cPhEngine world;
      std::vector<u8> block;
      test::AddLevel(world, test::SlabMesh(c.low, c.high), block);
      cPhObject* box = test::MakeBoxBody(cVector(0.1f, 0.1f, 0.1f), 1);
      box->gravity.Set(0, 0, 0);
      box->position = c.start;
      box->velocity = c.direction * speed;
      world.AddObject(box, true);
      for (int s = 0; s < 100; ++s) world.Run(PH_STEP);
      // In front of the face, its centre at least its half size out (less a contact's depth).
      EXPECT_GT(-box->position.Dotproduct(c.direction), 0.1f - 0.01f);
    }
  }
}

// The contacts of a resting box only ever push: a 3,000 N kick of one step lifts it as high as the same kick lifts
// a box in the air.
TEST(BodyContact, KickedRestingBoxRisesAsHighAsAFreeOne) {
  sFlatWorld scene;
  cPhObject* resting = scene.Box(cVector(-10, 0.5f, 0));
  scene.Run(200);
  cPhObject* airborne = scene.Box(cVector(-5, 10, 0));
  airborne->gravity.Set(0, 0, 0);
  scene.Run(1);
  airborne->gravity = resting->gravity;
  const float restingStart = resting->position.y, airborneStart = airborne->position.y;
  const cVector kick(0, 3000, 0);
  resting->AddForceAtOffset(cVector(0, 0, 0), kick);
  airborne->AddForceAtOffset(cVector(0, 0, 0), kick);
  float restingRise = 0, airborneRise = 0;
  for (int s = 0; s < 100; ++s) {
    scene.Run(1);
    restingRise = std::fmax(restingRise, resting->position.y - restingStart);
    airborneRise = std::fmax(airborneRise, airborne->position.y - airborneStart);
  }
  EXPECT_GT(airborneRise, 0.4f);
  EXPECT_NEAR(restingRise, airborneRise, 0.02f);
}

// The benchmark's scene: 100 unit boxes dropped from a 3 m grid on the hill field. After 10 s at least 97 rest,
// after 60 s all do; no two ever sink into each other and none ends under the ground.
TEST(BodyContact, HillFieldBoxesComeToRestApart) {
  const test::sHillField hills;
  const auto ground = [&](float x, float z) { return hills.Height(x, z); };
  cPhEngine world;
  world.Init(cBox3d(cVector(-1, -10, -1), cVector(hills.Size() + 1, 40, hills.Size() + 1)), 300000, 700000);
  std::vector<u8> block;
  test::AddLevel(world, hills.Mesh(), block);
  const auto boxes = test::DropBoxes(world, 100, 3.0f, hills.Size() / 2, hills.Size() / 2, 12345u, ground);
  const auto resting = [&] {
    int n = 0;
    for (const cPhObject* b : boxes) n += b->velocity.Len() < 0.01f;
    return n;
  };
  float closest = 1e9f;
  for (int s = 1; s <= 6000; ++s) {
    world.Run(PH_STEP);
    if (s == 1000) {
      EXPECT_GE(resting(), 97);
    }
    if (s % 10) continue;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        closest = std::fmin(closest, (boxes[i]->position - boxes[j]->position).Len());
      }
    }
  }
  EXPECT_EQ(resting(), 100);
  EXPECT_GT(closest, 0.97f);
  for (const cPhObject* b : boxes) EXPECT_GT(b->position.y, hills.Height(b->position.x, b->position.z));
}


// A box that has rested a while sleeps: it stays exactly where it lies, step after step. Whatever reaches it wakes
// it, and it moves as an awake box would: a kick, a force, a move into the air, a box sliding into it.
TEST(BodySleep, ARestingBoxSleepsAndWhatReachesItWakesIt) {
  const struct {
    const char* name;
    void (*disturb)(sFlatWorld& scene, cPhObject& box);
  } cases[] = {
      {"kicked", [](sFlatWorld&, cPhObject& box) { box.velocity.Set(4, 0, 0); }},
      {"pushed", [](sFlatWorld&, cPhObject& box) {
         const cVector up(0, 2000, 0);
         box.AddForceAtPoint(box.position.x, box.position.y, box.position.z, &up);
       }},
      {"lifted", [](sFlatWorld&, cPhObject& box) { box.position.y += 2.0f; }},
      {"hit", [](sFlatWorld& scene, cPhObject& box) {
         scene.Box(box.position + cVector(-3, 0, 0))->velocity.Set(8, 0, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sFlatWorld scene;
    cPhObject* box = scene.Box(cVector(-10, 0.6f, 0));
    scene.Run(300);
    const cVector rest = box->position;
    scene.Run(300);
    EXPECT_EQ(box->position, rest) << "a sleeping box does not creep";
    EXPECT_EQ(box->velocity, cVector(0, 0, 0));
    c.disturb(scene, *box);
    float farthest = 0;
    for (int s = 0; s < 300; ++s) {
      scene.Run(1);
      farthest = std::fmax(farthest, (box->position - rest).Len());
    }
    EXPECT_GT(farthest, 0.05f) << "it stayed asleep";
    // It comes to rest again, on the floor.
    scene.Run(600);
    EXPECT_LT(box->velocity.Len(), 0.01f);
    EXPECT_NEAR(box->position.y, 0.5f, 0.03f);
  }
}

// A stack that has fallen asleep wakes as a whole: a box dropped on its top comes to rest on it, and the bottom
// box still holds the rest up.
TEST(BodySleep, ABoxDroppedOnASleepingStackRestsOnIt) {
  sFlatWorld scene;
  cPhObject* bottom = scene.Box(cVector(-10, 0.5f, 0));
  cPhObject* middle = scene.Box(cVector(-10, 1.5f, 0));
  scene.Run(1000);
  cPhObject* top = scene.Box(cVector(-10, 4.0f, 0));
  scene.Run(1000);
  EXPECT_NEAR(bottom->position.y, 0.5f, 0.05f);
  EXPECT_NEAR(middle->position.y, 1.5f, 0.05f);
  EXPECT_NEAR(top->position.y, 2.5f, 0.05f);
  EXPECT_LT(top->velocity.Len(), 0.01f);
}
