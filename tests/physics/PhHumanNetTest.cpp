// The soldier's replication record: golden bit strings of what a record carries, and an owner and a remote copy in
// two worlds exchanging records through the soldier record and a bit stream every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "physics/PhBullet.h"
#include "tests/network/BitString.h"
#include "tests/physics/RunningClient.h"
#include "tests/physics/SoldierFixtures.h"

using test::Bits;
using test::Raw;
using test::sBarracks;
using test::Stream;

namespace {
std::string Header(u32 present) { return Bits(present, 11); }

// Packs and returns the record written, "" when none was.
std::string Pack(cPhHuman& s) {
  s.GetNetBuffer().Clean();
  s.PackState();
  return Stream(s.GetNetBuffer());
}

const char* kRifle = "0 { type bullet subType 7 shootsPerMin 60 bullets 30 speed 100 range 100 damage 10 10 }";
}  // namespace

// One soldier's records in order, each row changing its state and giving the bits of the record it then writes (""
// when none is written).
TEST(PhHumanNet, GoldenRecords) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  cHumanControl* c = s->Human();
  cFileParser parser;
  parser.Init(2048);
  parser.ParseString(kRifle);
  c->AddOption("weapon", &parser);
  c->SetContinousWeapon(false, false);
  cWeapon* rifle = c->GetPrimary();
  ASSERT_NE(rifle, nullptr);
  s->locatorPoint[0].Set(0, 1.5f, 0.5f);
  s->locatorDirection[0].Set(0, 0, 1);
  s->damage = 0;
  cPhObject* seat = test::MakeBoxBody(cVector(1, 1, 1), 100);
  seat->gravity.Set(0, 0, 0);
  seat->position.Set(20, 5, 20);
  b.world.AddObject(seat, true);
  const auto refreshed = [] {
    cNetBuffer e;
    e.WriteUnsignedINT(0xCF, 11);
    for (bool f : {true, false, true}) e.WriteBit(f);
    for (float v : {1.5f, 0.0f, -2.0f, 0.0f, 0.0f, 0.0f}) e.WriteSmallFloat(v);
    e.WriteUnsignedINT(std::bit_cast<u32>(0.0f), 32);
    e.WriteUnsignedINT(std::bit_cast<u32>(0.75f), 32);
    e.WriteUnsignedINT(0, 2);
    e.WriteUnsignedINT(std::bit_cast<u32>(0.0f), 32);
    e.WriteUnsignedINT(0, 32);
    return Stream(e);
  };
  const auto vector = [](const cVector& v) { return Raw(v.x) + Raw(v.y) + Raw(v.z); };
  const struct {
    const char* what;
    std::function<void()> change;
    std::function<std::string()> expected;
  } rows[] = {
      {"the first record carries the damage", [] {}, [] { return Header(0x80) + Raw(0.0f) + Bits(0, 32); }},
      {"nothing changed", [] {}, [] { return std::string(); }},
      {"a turn alone: 11 + 32 bits", [&] { c->Turn(0.5f, 0); }, [] { return Header(0x8) + Raw(0.5f); }},
      {"the targets flag alone", [&] { c->FindTargets(false); }, [] { return std::string(); }},
      {"the targets flag rides along", [&] { c->Turn(0.25f, 0); },
       [] { return Header(0x108) + Raw(0.75f) + "0"; }},
      {"ForceNetRefresh: flags, position, pitch, yaw, stance, damage",
       [&] {
         s->position.Set(1.5f, 0, -2.0f);
         s->velocity.Set(0, 0, 0);
         s->awake = 1;
         s->inAir = 0;
         s->onGround = 1;
         c->ForceNetRefresh();
       },
       refreshed},
      {"a single shot that was not ready waits",
       [&] {
         ASSERT_EQ(c->StartShootPrimary(), WEAPON_FIRED);
         rifle->lastState = WEAPON_NOT_READY;
       },
       [] { return std::string(); }},
      {"ready: the word carries the shot", [&] { rifle->lastState = WEAPON_FIRED; },
       [&] {
         return Header(0x10) + "1" + Bits(0x8000 | 7, 16) + vector(c->shotDirection[0]) + vector(c->shotOrigin[0]);
       }},
      {"seated: position and stance stay",
       [&] {
         ASSERT_TRUE(c->SetVehicle(seat));
         s->position.Set(3, 3, 3);
         c->SetStance(STANCE_CROUCH);
       },
       [] { return std::string(); }},
      {"seated: not firing 999, firing 0x43E7",
       [&] {
         c->StopShootPrimary();
         c->StartShootSecondary();  // no secondary weapon: the flag alone
       },
       [] { return Header(0x30) + "0" + Bits(NET_WEAPON_NONE, 16) + "1" + Bits(0x43E7, 16); }},
      {"seated: the secondary not firing 0x4000",
       [&] {
         c->StopShootSecondary();
         c->StartShootPrimary(s);
       },
       [] { return Header(0x30) + "1" + Bits(0x43E7, 16) + "0" + Bits(NET_WEAPON_VEHICLE, 16); }},
  };
  for (const auto& row : rows) {
    row.change();
    EXPECT_EQ(Pack(*s), row.expected()) << row.what;
  }
  EXPECT_FALSE(c->GetNetRefresh());
  c->SetVehicle(nullptr);
}

namespace {
// An owner soldier in one world, its copy in another; the owner's record goes over a bit stream after every step.
struct sPair {
  sBarracks here, there;
  cPhHuman* owner;
  cPhHuman* copy;
  cNetBuffer wire;
  int delivered = 0;
  sPair() {
    owner = here.Soldier(4, cVector(0, 0, 0));
    copy = there.Soldier(4, cVector(0, 0, 0), true);
    here.world.netPacking = 1;
  }
  void Deliver() {
    cNetwork_Human& record = owner->GetNetRecord();
    wire.Clean();
    if (!record.Pack(&wire)) return;
    record.ClearMask(cNetwork_Human::ALL);
    wire.BeginRead();
    EXPECT_EQ(wire.ReadUnsignedINT(2), u32(NET_CHANNEL_HUMAN));
    EXPECT_EQ(wire.ReadUnsignedINT(8), owner->id & 0xFF);
    EXPECT_TRUE(copy->Human()->UpdateNetHuman(wire));
    ++delivered;
  }
  void Step() {
    here.Steps(1);
    Deliver();
    there.Steps(1);
  }
  static void Arm(cPhHuman* s) {
    cFileParser parser;
    parser.Init(2048);
    parser.ParseString(kRifle);
    s->Human()->AddOption("weapon", &parser);
    s->Human()->SetContinousWeapon(false, false);
  }
};
}  // namespace

TEST(PhHumanNet, CopyFollowsTheWalkTheShotsAndTheHealing) {
  sPair p;
  float worst = 0;
  for (int i = 0; i < 150; ++i) {
    p.owner->Human()->MoveForward(1);
    if (i == 60) p.owner->Human()->Turn(0.8f, 0);
    p.Step();
    worst = std::max(worst, (p.copy->position - p.owner->position).Len());
    if (i == 20) worst = 0;
  }
  EXPECT_GT(p.owner->position.Len(), 1.0f);
  EXPECT_LT(worst, 0.1f);
  EXPECT_NEAR(p.copy->Human()->GetYaw(), p.owner->Human()->GetYaw(), 1e-5f);
  EXPECT_EQ(p.copy->Human()->GetMoveMode(), STANCE_WALK);
  // The copy walking along its heading at walk speed reads as forward 1, sideways 0.
  EXPECT_NEAR(p.copy->Human()->GetForwardInput(), 1.0f, 0.1f);
  EXPECT_NEAR(p.copy->Human()->GetSidewaysInput(), 0.0f, 0.1f);

  // A shot leaves the copy from the owner's origin in the owner's direction, not from the copy's locator.
  sPair::Arm(p.owner);
  sPair::Arm(p.copy);
  p.owner->locatorPoint[0].Set(0.2f, 1.5f, 0.3f);
  p.owner->locatorDirection[0] = ~cVector(0.3f, 0.1f, 1);
  p.copy->locatorPoint[0].Set(0, 0, 0);
  ASSERT_EQ(p.owner->Human()->StartShootPrimary(), WEAPON_FIRED);
  const cPhBullet* mine = test::FirstShot<cPhBullet>(p.here.world);
  ASSERT_NE(mine, nullptr);
  const cVector origin = mine->position, direction = mine->launchDirection;
  p.here.Steps(1);
  p.Deliver();
  const cPhBullet* theirs = test::FirstShot<cPhBullet>(p.there.world);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirs->position, origin);
  EXPECT_EQ(theirs->launchDirection, direction);
  EXPECT_EQ(theirs->shooterId, p.copy->id);

  // Damage and healing on the owner reach the copy.
  p.owner->damage = 30;
  p.Step();
  EXPECT_FLOAT_EQ(p.copy->damage, 30);
  p.owner->damage = 10;
  p.Step();
  EXPECT_FLOAT_EQ(p.copy->damage, 10);
}

// While nobody receives the records (a server without remote clients) the soldier packs nothing, and a delayed
// shot fired meanwhile is not held back to reach a client that joins later; that client's refresh brings the state.
TEST(PhHumanNet, NothingIsPackedWhileNobodyHearsAndNoShotIsHeldForLater) {
  sPair p;
  p.Step();
  sPair::Arm(p.owner);
  sPair::Arm(p.copy);
  cHumanControl* c = p.owner->Human();
  c->SetDelayedWeapon(true, false);
  p.here.world.netHeard = 0;
  for (int i = 0; i < 30; ++i) {
    c->MoveForward(1);
    if (i == 10) {
      c->GetPrimary()->lastState = WEAPON_FIRED;
      c->StartShootDelayedPrimary(p.owner, WEAPON_FIRED);
      c->StopShootPrimary();
    }
    p.here.Steps(1);
    EXPECT_EQ(p.owner->GetNetRecord().GetMask(), 0u) << i;
  }
  ASSERT_NE(test::FirstShot<cPhBullet>(p.here.world), nullptr);
  p.here.world.netHeard = 1;
  c->ForceNetRefresh();
  p.Step();
  EXPECT_EQ(test::FirstShot<cPhBullet>(p.there.world), nullptr) << "the shot fired while nobody heard";
  p.there.Steps(20);
  EXPECT_LT((p.copy->position - p.owner->position).Len(), 0.1f);
}

// Without a running client the soldier stays unregistered and asks again at each pack; a client that then runs
// takes it.
TEST(PhHumanNet, RegistersWithTheClientOnlyWhileOneRuns) {
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
  s->PackState();
  s->PackState();
  EXPECT_FALSE(s->IsRegistered());
  test::cRunningClient client;
  s->PackState();
  EXPECT_TRUE(s->IsRegistered());
}

TEST(PhHumanNet, HostileRecordsAreDroppedWithNothingApplied) {
  sPair p;
  p.Step();
  const float damage = p.copy->damage;
  const cVector position = p.copy->position;
  const float yaw = p.copy->Human()->GetYaw();
  const auto send = [&](cNetBuffer& b) {
    b.BeginRead();
    return p.copy->Human()->UpdateNetHuman(b);
  };
  {  // cut short: the header promises a position
    cNetBuffer b;
    b.WriteUnsignedINT(0x82, 11);
    b.WriteSmallFloat(1.0f);
    EXPECT_FALSE(send(b));
  }
  for (float pitch : {std::nanf(""), INFINITY, 10.0f}) {  // a bad pitch before a good damage block
    cNetBuffer b;
    b.WriteUnsignedINT(0x84 | 0x8, 11);
    b.WriteUnsignedINT(std::bit_cast<u32>(pitch), 32);
    b.WriteUnsignedINT(std::bit_cast<u32>(2.0f), 32);
    b.WriteUnsignedINT(std::bit_cast<u32>(50.0f), 32);
    b.WriteUnsignedINT(7, 32);
    EXPECT_FALSE(send(b)) << pitch;
  }
  for (float huge : {1e30f, 5e5f}) {  // shot vectors out of bounds, after a stance change
    cNetBuffer b;
    b.WriteUnsignedINT(0x40 | 0x200, 11);
    b.WriteUnsignedINT(STANCE_LIE, 2);
    for (float v : {huge, 0.0f, 1.0f, 0.0f, 0.0f, huge}) b.WriteUnsignedINT(std::bit_cast<u32>(v), 32);
    EXPECT_FALSE(send(b)) << huge;
  }
  p.there.Steps(5);
  EXPECT_FLOAT_EQ(p.copy->damage, damage);
  EXPECT_EQ(p.copy->Human()->GetMoveMode(), STANCE_WALK);
  EXPECT_FLOAT_EQ(p.copy->Human()->GetYaw(), yaw);
  EXPECT_NEAR((p.copy->position - position).Len(), 0.0f, 1e-4f);
  EXPECT_EQ(test::FirstShot<cPhObject>(p.there.world), nullptr);
}

TEST(PhHumanNet, RemoteNeverTouchesTheLevelAndStaysInItsSeat) {
  sPair p;
  // Records that put it under the ground and moving down: it goes where they say.
  cNetBuffer b;
  b.WriteUnsignedINT(0x2, 11);
  for (float v : {0.0f, -3.0f, 0.0f, 0.0f, 0.0f, 0.0f}) b.WriteSmallFloat(v);
  b.BeginRead();
  ASSERT_TRUE(p.copy->Human()->UpdateNetHuman(b));
  for (int i = 0; i < 200; ++i) p.there.Steps(1);
  EXPECT_NEAR(p.copy->position.y, -3.0f, 0.05f);
  cPPoly* faces[8];
  EXPECT_EQ(p.copy->CollideWithLevel(faces, 8), 0);

  // Seated, the vehicle places it and the interpolator resumes from there.
  cPhObject* seat = test::MakeBoxBody(cVector(1, 1, 1), 100);
  seat->gravity.Set(0, 0, 0);
  seat->position.Set(10, 5, 10);
  p.there.world.AddObject(seat, true);
  ASSERT_TRUE(p.copy->Human()->SetVehicle(seat));
  p.copy->position.Set(10, 6, 10);
  p.there.Steps(20);
  EXPECT_NEAR((p.copy->position - cVector(10, 6, 10)).Len(), 0.0f, 1e-3f);
  p.copy->Human()->SetVehicle(nullptr);
  p.there.Steps(1);
  EXPECT_NEAR((p.copy->position - cVector(10, 6, 10)).Len(), 0.0f, 1e-3f);
}
