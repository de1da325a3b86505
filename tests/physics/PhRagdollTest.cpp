// The ragdoll: its bodies along the skeleton, the bone set-up file (hostile entries included), the joint, the blow,
// its lifetime, and the soldier's hand-off however the soldier leaves the world.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "Graphics_Engine/Bone.h"
#include "Graphics_Engine/Primitive.h"
#include "kernel/Random.h"
#include "kernel/Variables.h"
#include "physics/PhRagdoll.h"
#include "physics/PhRagdollBone.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/DemoSkeleton.h"
#include "tests/physics/SoldierFixtures.h"

using test::sBarracks;

namespace {
void SetRagdolls(int on) {
  if (cVar* v = cVariables::FindAVar("Graphics.Ragdoll")) {
    v->SetInt(on);
  } else {
    cVariables::CreateAVar("Graphics.Ragdoll", on);
  }
}

// Every body enabled: the root on bone 0, the legs joined to the root, the spine to the legs, 45-degree cones.
const char* kGoodSetup =
    "cBoneSetup {\n hitMin 6000 hitMax 25000 scale 0.3 angleDamp 50\n"
    " bone { 0 0 -1 100 1 1 1 60 60 60 1 -1 }\n"
    " bone { 1 0 0 50 1 1 1 40 60 60 1 45 }\n"
    " bone { 2 1 1 50 1 1 1 40 60 60 1 45 }\n}\n";

struct sMorgue {
  test::cTempDir dir;
  sBarracks b;
  cPhHuman* soldier;
  // The cast's file is written unless setup is null; each test names its own cast (the file manager remembers a
  // file it did not find).
  explicit sMorgue(const char* setup = kGoodSetup, bool bare = false, const char* cast = "Tester") {
    SetRagdolls(1);
    if (setup) {
      std::filesystem::create_directories("Ca/Bone");
      test::WriteFile(std::string("Ca/Bone/") + cast + ".bon", setup);
    }
    soldier = b.Soldier(1, cVector(0, 0, 0), false, bare);
    soldier->Human()->SetCastName(cast);
    if (!bare && !b.skeletons.empty()) {
      test::sSkeleton& s = *b.skeletons.back();
      s.root.id = 0;
      s.hips.id = 1;
      s.spine.id = 2;
      s.head.id = 3;
    }
  }
  test::sSkeleton& Skeleton() { return *b.skeletons.back(); }
  ~sMorgue() { SetRagdolls(0); }
  // Deletes the soldier and returns the ragdoll that took its place, or null.
  cPhRagdoll* Kill() {
    const u32 id = soldier->id;
    b.world.DeleteObject(id);
    return Ragdoll();
  }
  cPhRagdoll* Ragdoll() const {
    for (cPhObject* o = b.world.GetObjectA(); o; o = o->next)
      if (auto* r = dynamic_cast<cPhRagdoll*>(o)) return r;
    return nullptr;
  }
  int Ragdolls() const {
    int n = 0;
    for (cPhObject* o = b.world.GetObjectA(); o; o = o->next) n += dynamic_cast<cPhRagdoll*>(o) != nullptr;
    return n;
  }
};
}  // namespace

TEST(PhRagdollBone, ShapesAndBuildOrder) {
  sMorgue m;
  cPhRagdoll* r = m.Kill();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->GetBodyCount(), 3);  // root sphere, legs and spine capsules; the head sphere makes none
  EXPECT_EQ(r->GetBody(0)->sphere, 1);
  // A root at the model's origin: the sphere's X axis points up.
  EXPECT_NEAR(r->GetBody(0)->axis[0].y, 1.0f, 1e-5f);
  EXPECT_EQ(r->GetBody(1)->bone, &m.Skeleton().root);
  EXPECT_EQ(r->GetBody(2)->bone, &m.Skeleton().hips);
  EXPECT_EQ(r->GetBody(2)->jointPartner, r->GetBody(1));
  EXPECT_TRUE(m.Skeleton().root.freeOrientation);

  cPhRagdollBone* capsule = r->AddBody(cVector(0, 5, 0), cVector(0.2f, 5, 0), cVector(1, 0, 0), 0.3f,
                                       cVector(0, 5, 0), nullptr);
  ASSERT_NE(capsule, nullptr);
  EXPECT_NEAR(capsule->collisionRadius, 0.1f, 1e-6f);
  EXPECT_NEAR(capsule->radius, 0.2345f, 1e-4f);
  EXPECT_NEAR(capsule->halfExtents.x, 0.1f, 1e-6f);
  EXPECT_NEAR(capsule->halfExtents.y, 0.3f, 1e-6f);
  EXPECT_NEAR(capsule->halfExtents.z, 0.3f, 1e-6f);
  EXPECT_EQ(capsule->mass, 50.0f);
}

// A joint stretched by 2.0 with no relative velocity pulls with the cap of 350 towards the partner.
TEST(PhRagdollBone, StretchedJointPullsWithTheCap) {
  sMorgue m;
  cPhRagdoll* r = m.Kill();
  ASSERT_NE(r, nullptr);
  cPhRagdollBone* body = r->GetBody(2);
  for (int i = 0; i < r->GetBodyCount(); ++i) {
    r->GetBody(i)->velocity.Set(0, 0, 0);
    r->GetBody(i)->angularVelocity.Set(0, 0, 0);
  }
  body->angleLimit = -1;
  body->jointImpulse.Set(0, 0, 0);
  body->jointVelocity.Set(0, 0, 0);
  body->position -= cVector(2, 0, 0);
  r->SolveJoints();
  EXPECT_NEAR(body->jointImpulse.x, 350.0f, 1e-2f);
  EXPECT_NEAR(body->jointImpulse.y, 0.0f, 1e-2f);
}

// Bone set-up files, each row a file and what it leaves: the later partner, the negative bone number, and hostile
// entries that are skipped whole.
TEST(PhRagdollBone, BoneSetupFiles) {
  const struct {
    const char* what;
    const char* file;
    bool enabled[3];
    bool spineJoined;  // a disabled body or a skipped entry keeps the joint made at build time
  } rows[] = {
      {"parent first", kGoodSetup, {true, true, true}, true},
      {"partner later", "cBoneSetup { bone { 2 1 1 50 1 1 1 40 60 60 1 45 } bone { 1 0 0 50 1 1 1 40 60 60 1 45 } }",
       {false, true, true}, false},
      {"negative bone", "cBoneSetup { bone { 1 0 0 50 1 1 1 40 60 60 1 45 } bone { 2 -1 1 50 1 1 1 40 60 60 1 45 } }",
       {false, true, false}, true},
      {"hostile entries",
       "cBoneSetup { bone { 150 0 0 50 1 1 1 40 60 60 1 45 } bone { 1 0 200 50 1 1 1 40 60 60 1 45 }"
       " bone { 2 999 1 50 1 1 1 40 60 60 1 45 } bone { 1 0 0 nan 1 1 1 40 60 60 1 45 } bone { 2 1",
       {false, false, false}, true},
  };
  for (const auto& row : rows) {
    sMorgue m(row.file);
    cPhRagdoll* r = m.Kill();
    ASSERT_NE(r, nullptr) << row.what;
    ASSERT_EQ(r->GetBodyCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r->GetBody(i)->enabled != 0, row.enabled[i]) << row.what << " " << i;
    EXPECT_EQ(r->GetBody(2)->jointPartner == r->GetBody(1), row.spineJoined) << row.what;
    EXPECT_FALSE(m.Skeleton().spine.freeOrientation) << row.what;  // bone 999 sets no flag
    m.b.Steps(10);
  }
}

// The blow: clamped to [6000, 25000] and scaled by 0.3, given to the hit body alone when it is enabled, else to
// body 1 with four extra blows when there is no hit body at all.
TEST(PhRagdoll, Blow) {
  for (const auto& [force, blow] : {std::pair{100.0f, 1800.0f}, {40000.0f, 7500.0f}, {10000.0f, 3000.0f}}) {
    sMorgue m;
    m.soldier->lastHitBone = &m.Skeleton().spine;
    m.soldier->lastForce.Set(0, 0, force);
    m.soldier->lastForcePoint = m.soldier->position;
    cPhRagdoll* r = m.Kill();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetHitBody(), r->GetBody(2));
    EXPECT_NEAR(r->GetBody(2)->velocity.z * r->GetBody(2)->mass, blow, blow * 1e-4f) << force;
    EXPECT_EQ(r->GetBody(1)->velocity.Len(), 0.0f);
  }
  {  // no recorded force: nothing moves
    sMorgue m;
    m.soldier->lastForce.Set(0, 0, 0);
    cPhRagdoll* r = m.Kill();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r->GetBody(i)->velocity.Len(), 0.0f);
  }
  {  // a disabled hit body: body 1 takes it, no extra blows
    sMorgue m("cBoneSetup { bone { 1 0 0 50 1 1 1 40 60 60 1 45 } bone { 2 -1 1 50 1 1 1 40 60 60 1 45 } }");
    m.soldier->lastHitBone = &m.Skeleton().spine;
    m.soldier->lastForce.Set(100, 0, 0);
    m.soldier->lastForcePoint = m.soldier->position;
    cPhRagdoll* r = m.Kill();
    EXPECT_NEAR(r->GetBody(1)->velocity.x * 50, 1800.0f, 0.5f);
    EXPECT_EQ(r->GetBody(0)->velocity.Len(), 0.0f);
    EXPECT_EQ(r->GetBody(2)->velocity.Len(), 0.0f);
  }
  {  // no hit body and the top draw: the extra blow lands on the last body, inside the table
    sMorgue m;
    m.soldier->lastHitBone = nullptr;
    m.soldier->lastForce.Set(100, 0, 0);
    m.soldier->lastForcePoint = m.soldier->position;
    u32 inverse = 214013u;  // the multiplier's inverse modulo 2^32, by Newton's steps
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    RandomSeed = (0x7FFF0000u - 2531011u) * inverse;
    cPhRagdoll* r = m.Kill();
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->GetBody(2)->velocity.Len(), 0.0f);
  }
}

// A single-body skeleton takes the blow on body 0; a soldier without a skeleton leaves no ragdoll.
TEST(PhRagdoll, SmallSkeletons) {
  {
    sMorgue m("cBoneSetup { bone { 0 0 -1 100 1 1 1 60 60 60 1 -1 } }");
    m.Skeleton().root.childs.clear();
    m.soldier->lastForce.Set(100, 0, 0);
    m.soldier->lastForcePoint = m.soldier->position;
    cPhRagdoll* r = m.Kill();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetBodyCount(), 1);
    EXPECT_NEAR(r->GetBody(0)->velocity.x * 100, 1800.0f, 0.5f);
  }
  {
    sMorgue m(kGoodSetup, true);
    EXPECT_EQ(m.Kill(), nullptr);
  }
}

// Lifetime of 5 s; a missing file, ragdolls off, or a control that forbids one: no ragdoll left.
TEST(PhRagdoll, LifetimeAndRefusals) {
  {
    sMorgue m;
    ASSERT_NE(m.Kill(), nullptr);
    m.b.Steps(498);
    EXPECT_EQ(m.Ragdolls(), 1);
    m.b.Steps(4);
    EXPECT_EQ(m.Ragdolls(), 0);
  }
  {
    sMorgue m(nullptr, false, "Nobody");
    cPhRagdoll* r = m.Kill();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->alive, 0);
    m.b.Steps(1);
    EXPECT_EQ(m.Ragdolls(), 0);
  }
  {
    sMorgue m;
    SetRagdolls(0);
    EXPECT_EQ(m.Kill(), nullptr);
  }
  {
    sMorgue m;
    m.soldier->Human()->SetRagDoll(false);
    EXPECT_EQ(m.Kill(), nullptr);
  }
}

// However the soldier leaves, the world stays consistent with the ragdoll added inside its destructor.
TEST(PhRagdoll, SoldierLeavingTheWorld) {
  {
    sMorgue m;
    m.soldier->Human()->SetActive(false);
    m.b.Steps(1);
    EXPECT_EQ(m.Ragdolls(), 1);
    m.b.Steps(20);
  }
  {
    sMorgue m;
    m.Kill();
    EXPECT_EQ(m.Ragdolls(), 1);
    m.b.Steps(20);
  }
  {
    sMorgue m;
    m.b.world.Restart();
    EXPECT_EQ(m.Ragdolls(), 0);
    EXPECT_EQ(m.b.world.GetObjectA(PH_TYPE_HUMAN, PH_TYPE_MASK), nullptr);
  }
}

// The bodies fall onto the floor and stay above it, turning the bones they drive.
TEST(PhRagdoll, FallsOntoTheFloorAndTurnsTheBones) {
  sMorgue m;
  cMatrix local, frame;
  local.Ident();
  frame.Ident();
  m.Skeleton().hips.poseLocal = &local;
  m.Skeleton().hips.poseFrame = &frame;
  m.soldier->lastForce.Set(0, 0, 0);
  cPhRagdoll* r = m.Kill();
  ASSERT_NE(r, nullptr);
  r->GetBody(2)->angularVelocity.Set(0, 0, 3);
  m.b.Steps(300);
  for (int i = 0; i < r->GetBodyCount(); ++i) {
    const cPhRagdollBone& body = *r->GetBody(i);
    EXPECT_TRUE(std::isfinite(body.position.y));
    EXPECT_GT(body.position.y, -0.5f) << i;
  }
  EXPECT_GT(std::fabs(local.Row(0).x - 1.0f) + std::fabs(local.Row(1).y - 1.0f), 1e-3f);
}

// The demo soldier's model with its bone set-up file: every body built is enabled and bound, parent first.
TEST(PhRagdoll, DemoCastBoneSetupBindsEveryBody) {
  sMorgue m(test::ReadFile(std::string(RAVX_DATA_FOLDER) + "/Game/CA/Bone/Brannoc.bon").c_str(), true, "Brannoc");
  cPrimitive model;
  cBone* root = test::DemoSkeleton(model, "Brannoc");
  ASSERT_NE(root, nullptr);
  m.soldier->SetSkeleton(root);
  cPhRagdoll* r = m.Kill();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->alive, 1);
  ASSERT_EQ(r->GetBodyCount(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(r->GetBody(i)->enabled, 1) << i;
    EXPECT_NE(r->GetBody(i)->bone, nullptr) << i;
    EXPECT_EQ(r->GetBody(i)->jointPartner == nullptr, i == 0) << i;
  }
  EXPECT_TRUE(root->freeOrientation);
  m.b.Steps(100);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(std::isfinite(r->GetBody(i)->position.y)) << i;
}
