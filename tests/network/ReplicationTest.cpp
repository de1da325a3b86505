// The car, soldier and HK replication records: their bit layouts (peer compatibility), priorities, merging,
// the per-client managers, and refusal of cut or poisoned records.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "network/Network_Car.h"
#include "network/Network_Hk.h"
#include "network/Network_Human.h"
#include "tests/network/BitString.h"
#include "tests/common/TestCommon.h"

namespace {

using test::Bits;
using test::Raw;
using test::RawVector;
using test::Stream;
// 1.5 as a small float: integer flag, 12 bits of (1 - 1), fraction flag, 64/128, sign.
const std::string SMALL_1_5 = "1" + Bits(0, 12) + "1" + Bits(64, 7) + "0";
// A positive whole number from 1 to 4096 as a small float: integer flag, 12 bits of n - 1, no fraction, sign.
std::string Small(u32 n) { return "1" + Bits(n - 1, 12) + "00"; }
// Each component takes 15 bits, so a vector of such numbers takes 45.
std::string SmallVector(u32 x, u32 y, u32 z) { return Small(x) + Small(y) + Small(z); }

// Reads channel and id as the hub does, then the record.
template <class tRecord>
bool Receive(cNetBuffer& b, tRecord& into, u32 channel) {
  // The channel and id must be read off before UnPack, which expects to start at the record's
  // presence bits.
  b.BeginRead();
  // A failed ASSERT returns without a value, which a function returning bool can't do, so a wrong
  // channel is reported and reading goes on.
  EXPECT_EQ(b.ReadUnsignedINT(2), channel);
  into.SetID(int(b.ReadUnsignedINT(8)));
  return into.UnPack(&b);
}

// Gives each test its own directory, an open log and a fixed simulated time, so that stamps such
// as the first change can be compared with exact numbers.
class Replication : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.emplace();
    logOpen();
    cGameEngine::SimulatedTime = 5000;
    ClearRecordRefusalLog();
  }
  void TearDown() override {
    // The log is closed before its directory goes away, the reverse of SetUp.
    logClose();
    dir.reset();
  }
  // Finds the text anywhere in the log, even inside a longer line, while the log is still open.
  static bool Logged(const std::string& text) { return test::ReadFile("debug.log").find(text) != std::string::npos; }
  std::optional<test::cTempDir> dir;
};

// Packs one or two dirty groups of a fully filled car, compares the exact bits, then unpacks them
// into a fresh record. The round trip alone would miss a layout change made to both Pack and
// UnPack; the literal strings catch it.
TEST_F(Replication, GoldenCarRecords) {
  struct sCase {
    const char* name;
    u32 bits;
    std::string expected;  // after channel and id
  };
  const cVector axis(0.25f, -1.0f, 3.0f);
  // The nine leading digits are the presence bits, lowest mask bit first: position with velocity,
  // X axis, Y axis, angular velocity, wheels, engine speed, engine load, steering, damage. The
  // wheels share one presence bit, followed by a bit for each wheel, so wheel 2 alone gives 0, 0,
  // 1 with its value, then 0. Damage carries the last attacker as 32 more bits.
  const sCase cases[] = {
      {"engine speed only", cNetwork_Car::ENGINE_SPEED, "000001000" + SMALL_1_5},
      {"wheel 2 only", cNetwork_Car::WHEEL_0 << 2, "000010000" + std::string("001") + SMALL_1_5 + "0"},
      {"X axis and damage", cNetwork_Car::X_AXIS | cNetwork_Car::DAMAGE,
       "010000001" + RawVector(axis) + SMALL_1_5 + Bits(77, 32)},
      {"position and velocity", cNetwork_Car::POSITION, "100000000" + SmallVector(2, 3, 4) + SmallVector(5, 6, 7)},
      {"Y axis", cNetwork_Car::Y_AXIS, "001000000" + RawVector(-axis)},
      {"angular velocity", cNetwork_Car::ANGULAR_VELOCITY, "000100000" + SmallVector(8, 9, 10)},
      {"engine load", cNetwork_Car::ENGINE_LOAD, "000000100" + Small(2)},
      {"steering", cNetwork_Car::STEERING, "000000010" + Small(3)},
  };
  for (const sCase& c : cases) {
    cNetwork_Car car;
    car.SetID(0x1A5);  // only the low 8 bits travel
    // Pack writes nothing while enable is clear, even with dirty bits.
    car.SetEnable(true);
    car.state.engineSpeed = 1.5f;
    car.state.wheelSpeed[2] = 1.5f;
    car.state.xAxis = axis;
    car.state.yAxis = -axis;
    car.state.position = {2, 3, 4};
    car.state.velocity = {5, 6, 7};
    car.state.angularVelocity = {8, 9, 10};
    car.state.engineLoad = 2.0f;
    car.state.steering = 3.0f;
    car.state.damage = 1.5f;
    car.state.lastAttacker = 77;
    // All fields are filled but only these groups are marked, so a group written without its bit
    // would show in the stream.
    car.AddMask(c.bits);
    cNetBuffer b;
    ASSERT_EQ(car.Pack(&b), 1u) << c.name;
    EXPECT_EQ(Stream(b), Bits(NET_CHANNEL_CAR, 2) + Bits(0xA5, 8) + c.expected) << c.name;
    cNetwork_Car back;
    ASSERT_TRUE(Receive(b, back, NET_CHANNEL_CAR)) << c.name;
    EXPECT_EQ(back.GetID(), 0xA5);
    // UnPack marks the groups it read as dirty, which is what lets a received record be handed on
    // to a manager.
    EXPECT_EQ(back.GetMask(), c.bits) << c.name;
    // No bits left over means UnPack consumed exactly what Pack wrote.
    EXPECT_EQ(b.GetReadableBits(), 0) << c.name;
  }
}

// Works as the car test does, with eleven presence bits. The weapon cases matter most, because the
// length of a weapon group depends on its own contents.
TEST_F(Replication, GoldenSoldierRecords) {
  const cVector dir(0.0f, 0.5f, -1.0f), origin(10.0f, 2.0f, -300.0f);
  struct sCase {
    const char* name;
    u32 bits;
    bool firing;
    u16 word;
    std::string expected;
  };
  // A weapon group is a firing bit and a 16-bit word, and bit 15 of the word decides whether more
  // follows. 0x8007 while firing adds direction and origin, 17 + 96 + 96 = 209 bits; 0x8003 while
  // not firing adds two 16-bit numbers, 49 bits. 999 and 0x43E7 have bit 15 clear, so they end
  // after 17 bits, firing or not.
  const sCase cases[] = {
      {"pitch only (43 bits)", cNetwork_Human::PITCH, false, 0, "00100000000" + Raw(-0.375f)},
      {"yaw only (43 bits)", cNetwork_Human::YAW, false, 0, "00010000000" + Raw(0.75f)},
      {"999, bit 15 clear", cNetwork_Human::PRIMARY_WEAPON, false, 999, "00001000000" + ("0" + Bits(999, 16))},
      {"firing with bit 15", cNetwork_Human::PRIMARY_WEAPON, true, 0x8007,
       "00001000000" + ("1" + Bits(0x8007, 16)) + RawVector(dir) + RawVector(origin)},
      {"continuous, not firing", cNetwork_Human::SECONDARY_WEAPON, false, 0x8003,
       "00000100000" + ("0" + Bits(0x8003, 16)) + Bits(30, 16) + Bits(90, 16)},
      {"in a vehicle", cNetwork_Human::PRIMARY_WEAPON, true, 0x43E7, "00001000000" + ("1" + Bits(0x43E7, 16))},
      {"flags, stance, damage, search", cNetwork_Human::FLAGS | cNetwork_Human::STANCE | cNetwork_Human::DAMAGE |
                                            cNetwork_Human::TARGET_SEARCH,
       false, 0, "10000011100" + std::string("101") + Bits(2, 2) + Raw(12.5f) + Bits(9, 32) + "1"},
      {"secondary shot", cNetwork_Human::SECONDARY_SHOT, false, 0, "00000000001" + RawVector(dir) + RawVector(origin)},
      {"position and velocity", cNetwork_Human::POSITION, false, 0,
       "01000000000" + SmallVector(2, 3, 4) + SmallVector(5, 6, 7)},
      {"damage just inside the raw bound", cNetwork_Human::DAMAGE, false, 0,
       "00000001000" + Raw(999999.0f) + Bits(9, 32)},
  };
  for (const sCase& c : cases) {
    cNetwork_Human h;
    h.SetID(3);
    h.SetEnable(true);
    h.state.yaw = 0.75f;
    h.state.pitch = -0.375f;
    // Flag 1 stays false, so the three flags read 101 and a swapped or shifted flag is visible.
    h.state.flags[0] = h.state.flags[2] = true;
    h.state.stance = 2;
    // Only the case that marks damage alone gets the near-limit value. The combined case has other
    // bits too, fails this comparison and keeps 12.5.
    h.state.damage = c.bits == cNetwork_Human::DAMAGE ? 999999.0f : 12.5f;
    h.state.lastAttacker = 9;
    h.state.position = {2, 3, 4};
    h.state.velocity = {5, 6, 7};
    h.state.targetSearch = true;
    h.state.shotDirection[1] = dir;
    h.state.shotOrigin[1] = origin;
    // Both weapons get the same contents, so a case can mark either the primary or the secondary
    // group and use the same word.
    for (sNetWeaponState& w : h.state.weapon) {
      w = {c.firing, c.word, 30, 90, dir, origin};
    }
    h.AddMask(c.bits);
    cNetBuffer b;
    ASSERT_EQ(h.Pack(&b), 1u) << c.name;
    EXPECT_EQ(Stream(b), Bits(NET_CHANNEL_HUMAN, 2) + Bits(3, 8) + c.expected) << c.name;
    cNetwork_Human back;
    ASSERT_TRUE(Receive(b, back, NET_CHANNEL_HUMAN)) << c.name;
    EXPECT_EQ(back.GetMask(), c.bits) << c.name;
    EXPECT_EQ(b.GetReadableBits(), 0) << c.name;
  }
}

// Fills every group with known values but leaves id, enable and mask to the caller. The targets
// differ by index: target 5 has first {5, 1, 2}, second {3, 4, 5} and a first value of 1.25, so
// mixed-up targets don't compare equal.
void FillHk(cNetwork_Hk& hk) {
  sNetHkState& s = hk.state;
  s.stateValue = 1.0f;
  s.position = {1, 2, 3};
  s.velocity = {4, 5, 6};
  s.third = {7, 8, 9};
  s.xAxis = {1, 0, 0};
  s.yAxis = {0, 1, 0};
  for (int i = 0; i < 6; ++i) s.values[i] = float(i) * 0.5f;
  s.flag = true;
  s.destination = {100, 20, -50};
  s.attack = 1;
  s.owner = 4;
  for (int k = 0; k < 6; ++k) s.targets[k] = {{float(k), 1, 2}, {3, 4, float(k)}, 0.25f * float(k), 2.0f};
  s.dying = 0.0f;
}

// One present target is 257 bits: its presence bit, two raw floats and two raw vectors. The floats
// travel ahead of the vectors, although FillHk lists them after.
std::string HkTarget(const netHKTarget& t) {
  return "1" + Raw(t.firstValue) + Raw(t.secondValue) + RawVector(t.first) + RawVector(t.second);
}

// Checks the four HK groups: full state, destination, targets and dying. The expected text is
// built from a separate model filled with the same values, so the packed record never supplies its
// own answer.
TEST_F(Replication, GoldenHkRecords) {
  cNetwork_Hk model;
  FillHk(model);
  const sNetHkState& s = model.state;
  std::string full = Raw(s.stateValue) + RawVector(s.position) + RawVector(s.velocity) + RawVector(s.third) +
                     RawVector(s.xAxis) + RawVector(s.yAxis);
  for (const float v : s.values) full += Raw(v);
  full += "1";
  // 96 bits of position, 8 of attack and 32 of owner make 136; with the four presence bits that is
  // the 140 in the table.
  const std::string destination = RawVector(s.destination) + Bits(1, 8) + Bits(4, 32);
  struct sCase {
    const char* name;
    u32 bits;
    std::string expected;
    int length;
  };
  std::string allTargets = "";
  for (const netHKTarget& t : s.targets) allTargets += HkTarget(t);
  // All six targets share the third presence bit and then have a bit each, so an absent target
  // still costs one bit. Targets 0 and 5 give 4 + 6 + 2 * 256 = 522 bits. Everything is 4 + 705 +
  // 136 + 6 * 257 + 32 = 2419.
  const sCase cases[] = {
      {"destination only", cNetwork_Hk::DESTINATION, "0100" + destination, 140},
      {"targets 0 and 5", cNetwork_Hk::TARGET_0 | (cNetwork_Hk::TARGET_0 << 5),
       "0010" + HkTarget(s.targets[0]) + "0000" + HkTarget(s.targets[5]), 4 + 6 + 2 * 256},
      {"target 5 alone", cNetwork_Hk::TARGET_0 << 5, "0010" + std::string("00000") + HkTarget(s.targets[5]),
       4 + 6 + 256},
      {"everything", cNetwork_Hk::ALL, "1111" + full + destination + allTargets + Raw(0.0f), 2419},
  };
  for (const sCase& c : cases) {
    cNetwork_Hk hk;
    FillHk(hk);
    hk.SetID(1);
    hk.SetEnable(true);
    hk.AddMask(c.bits);
    cNetBuffer b;
    ASSERT_EQ(hk.Pack(&b), 1u) << c.name;
    // The extra 10 bits are the 2-bit channel and the 8-bit id.
    EXPECT_EQ(b.GetSizeBits(), 10 + c.length) << c.name;
    EXPECT_EQ(Stream(b), Bits(NET_CHANNEL_HK, 2) + Bits(1, 8) + c.expected) << c.name;
    cNetwork_Hk back;
    ASSERT_TRUE(Receive(b, back, NET_CHANNEL_HK)) << c.name;
    EXPECT_EQ(back.GetMask(), c.bits) << c.name;
    // A target that was not sent must keep the zeros of the fresh record.
    EXPECT_EQ(back.state.targets[5].second, (c.bits & (cNetwork_Hk::TARGET_0 << 5)) ? s.targets[5].second
                                                                                      : cVector(0, 0, 0));
  }
}

// Covers when Pack stays silent, which priority a changed record gets, and what Pack does to the
// record's own bookkeeping.
TEST_F(Replication, PackAndPriority) {
  cNetwork_Car car;
  cNetwork_Human human;
  cNetwork_Hk hk;
  cNetBuffer b;
  // Nothing dirty, or enable clear: nothing written.
  car.SetEnable(true);
  EXPECT_EQ(car.Pack(&b), 0u);
  // This record is dirty but not enabled, the opposite of the car above. Both calls share one
  // buffer, which must still be empty afterwards.
  hk.AddMask(cNetwork_Hk::DYING);
  EXPECT_EQ(hk.Pack(&b), 0u);
  EXPECT_EQ(b.GetSizeBits(), 0);
  EXPECT_EQ(car.CalculatePriority(), -1);

  cGameEngine::SimulatedTime = 1000;
  cNetBuffer msg;
  msg.WriteUnsignedINT(0x20, 9);  // the sixth presence bit: engine speed
  msg.WriteSmallFloat(2.0f);
  msg.BeginRead();
  ASSERT_TRUE(car.UnPack(&msg));
  cNetBuffer hmsg;
  hmsg.WriteUnsignedINT(cNetwork_Human::PRIMARY_WEAPON, 11);
  hmsg.WriteBit(false);
  hmsg.WriteUnsignedINT(999, 16);
  ASSERT_TRUE(human.UnPack(&hmsg));
  // Removes the dying bit set for the silent case, so the mask now comes from the unpacked message
  // alone.
  hk.ClearMask(0xFFFFFFFF);
  cNetBuffer kmsg;
  kmsg.WriteUnsignedINT(0x8, 4);  // dying
  WriteRaw(&kmsg, 0.0f);
  ASSERT_TRUE(hk.UnPack(&kmsg));
  // Moves the clock 10 past the unpacking, so the priorities are taken at a known age of the
  // change.
  cGameEngine::SimulatedTime = 1010;
  struct sCase {
    const char* name;
    int priority;
    int expected;
  };
  // The priorities are computed while this table is built, before Pack runs. The soldier and the
  // HK were never enabled, so enable doesn't enter into their priority.
  const sCase cases[] = {{"car", car.CalculatePriority(), 7},
                         {"soldier, primary weapon", human.CalculatePriority(), 15},
                         {"HK", hk.CalculatePriority(), 10}};
  for (const sCase& c : cases) EXPECT_EQ(c.priority, c.expected) << c.name;
  EXPECT_EQ(car.GetMask(), u32(cNetwork_Car::ENGINE_SPEED));
  car.SetEnable(true);
  EXPECT_EQ(car.Pack(&b), 1u);
  // Pack stamps the current simulated time, not the time of the change.
  EXPECT_EQ(car.GetLastPack(), 1010u);
  EXPECT_EQ(car.GetMask(), u32(cNetwork_Car::ENGINE_SPEED));  // Pack leaves the bits to the channel
}

// Clone copies only the groups marked in the source and adds their bits to the target's mask. That
// lets several partial updates gather in one record before it is sent.
TEST_F(Replication, CloneMergesGroups) {
  cNetwork_Hk a, b;
  FillHk(b);
  b.AddMask(cNetwork_Hk::TARGET_0 << 3);
  // The source holds 2.0 here, so copying all targets instead of just target 3 would overwrite the
  // 9.
  a.state.targets[2].secondValue = 9.0f;
  cGameEngine::SimulatedTime = 7000;
  a.Clone(&b);
  EXPECT_EQ(a.GetFirstChange(), 7000);
  EXPECT_EQ(a.GetMask(), cNetwork_Hk::TARGET_0 << 3);
  EXPECT_EQ(a.state.targets[3].first, b.state.targets[3].first);
  EXPECT_EQ(a.state.targets[2].secondValue, 9.0f);  // other targets untouched
  EXPECT_EQ(a.state.position, cVector(0, 0, 0));

  // A second merge keeps the first change and adds the bits.
  cGameEngine::SimulatedTime = 7100;
  // Without this the target 3 bit would come along again, and the mask check below couldn't tell
  // whether the first merge's bit was kept.
  b.ClearMask(0xFFFFFFFF);
  b.AddMask(cNetwork_Hk::DESTINATION);
  a.Clone(&b);
  EXPECT_EQ(a.GetFirstChange(), 7000);
  EXPECT_EQ(a.GetMask(), (cNetwork_Hk::TARGET_0 << 3) | cNetwork_Hk::DESTINATION);
  EXPECT_EQ(a.state.destination, b.state.destination);

  cNetwork_Human h1, h2;
  h2.state.weapon[1] = {true, 0x8001, 1, 2, {1, 0, 0}, {0, 0, 1}};
  // Pitch is changed but not marked, so it must not reach the other record.
  h2.state.pitch = 0.3f;
  h2.AddMask(cNetwork_Human::SECONDARY_WEAPON);
  h1.Clone(&h2);
  EXPECT_EQ(h1.state.weapon[1].word, 0x8001);
  EXPECT_EQ(h1.state.pitch, 0.0f);
}

// Each manager has a fixed set of slots, each bound to one object id, with -1 for a free one. HK
// and car managers bind a free slot when a record with a new id arrives; the soldier manager binds
// only through Add.
TEST_F(Replication, ManagersBindAndFree) {
  cNetwork_Hk_Manager hks;
  hks.SetID(2);
  hks.Reset();
  for (int id : {10, 11, 12}) {
    cNetwork_Hk r;
    r.SetID(id);
    r.AddMask(cNetwork_Hk::DYING);
    hks.Recive(&r);
  }
  EXPECT_EQ(hks.Slot(0).GetID(), 10);
  EXPECT_EQ(hks.Slot(1).GetID(), 11);  // the third is dropped silently

  cNetwork_Car_Manager cars;
  cars.Reset();
  cNetwork_Car r;
  r.SetID(40);
  cGameEngine::SimulatedTime = 100;
  cars.Recive(&r);  // no dirty bits: binds, and only the first change moves
  EXPECT_EQ(cars.Slot(0).GetID(), 40);
  EXPECT_EQ(cars.Slot(0).GetMask(), 0u);
  EXPECT_EQ(cars.Slot(0).GetFirstChange(), 100);
  cGameEngine::SimulatedTime = 150;
  cars.Recive(&r);
  // With no dirty bits waiting in the slot, the first change follows each record, from 100 to 150.
  // Once bits are pending it stays put, as CloneMergesGroups checks.
  EXPECT_EQ(cars.Slot(0).GetFirstChange(), 150);
  r.AddMask(cNetwork_Car::STEERING);
  r.state.steering = -0.5f;
  cars.Recive(&r);
  EXPECT_EQ(cars.Slot(0).state.steering, -0.5f);
  cars.SetEnable(true);
  EXPECT_TRUE(cars.Slot(15).GetEnable());
  // Clear takes the object's id, not a slot index.
  cars.Clear(40);
  EXPECT_EQ(cars.Slot(0).GetID(), -1);
  EXPECT_EQ(cars.Slot(0).GetMask(), 0u);
  EXPECT_FALSE(cars.Slot(0).GetEnable());

  cNetwork_Human_Manager soldiers;
  soldiers.Reset();
  // Fills all 64 slots in order, so the next Add finds none free and logs the id it had to drop.
  for (int i = 0; i < 64; ++i) soldiers.Add(100 + i);
  soldiers.Add(999);
  EXPECT_TRUE(Logged("***\tcNetwork_Human: no free space for: 999"));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(soldiers.Slot(i).GetID(), 100 + i);
  cNetwork_Human h;
  h.SetID(5);  // not added: nothing happens
  h.AddMask(cNetwork_Human::YAW);
  soldiers.Recive(&h);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(soldiers.Slot(i).GetMask(), 0u);
  soldiers.Clear(5);
  EXPECT_TRUE(Logged("Ilyet nem talaltam, vajon miert ? "));
  // Id 0 is not a free slot. Clearing 101 frees slot 1, and Add then logs slot 0 on its way and
  // binds 7 to slot 1.
  soldiers.Slot(0).SetID(0);
  soldiers.Clear(101);
  soldiers.Add(7);
  EXPECT_TRUE(Logged("***\tNULL FOUND: ID:-1 - i:0!"));
  EXPECT_EQ(soldiers.Slot(1).GetID(), 7);
  soldiers.Reset();
  for (int i = 0; i < 64; ++i) EXPECT_EQ(soldiers.Slot(i).GetID(), -1);
}

// A record cut short inside each group, or carrying a poisoned raw float, is refused whole.
TEST_F(Replication, HostileRecordsRefused) {
  // The limit on raw floats lies between 0.999e6, accepted below, and 1.001e6, refused here with
  // either sign. NaN is listed apart because its comparisons are false, so a plain range check
  // could let it through.
  const float poisons[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 1e9f, 1.001e6f, -1.001e6f};
  // Hides the record type behind two functions, so one loop can test all three kinds.
  struct sKind {
    const char* name;
    std::function<void(cNetBuffer&, float poison, int cut)> build;  // cut < 0: whole
    std::function<bool(cNetBuffer&, u32& mask, s32& first)> unpack;
    int groups;
  };
  // A negative cut, or one at or past the end, leaves the record whole.
  auto cutAt = [](cNetBuffer& b, int cut) {
    if (cut >= 0 && cut < b.GetSizeBits()) b.SetSizeBits(cut);
  };
  // The records outlive each unpack call on purpose: a refused message must leave the values of
  // the last accepted one, which the end of the test checks. Being static, they also need no
  // capture in the lambdas.
  static cNetwork_Car car;
  static cNetwork_Human human;
  static cNetwork_Hk hk;
  const sKind kinds[] = {
      {"car",
       [&](cNetBuffer& b, float p, int cut) {
         // All nine groups are present. The poison goes into the X axis, which travels as raw
         // floats.
         b.WriteUnsignedINT(0x1FF, 9);
         b.WriteVector(1, 2, 3);
         b.WriteVector(1, 2, 3);
         WriteRawVector(&b, {p, 0, 0});
         WriteRawVector(&b, {0, 1, 0});
         b.WriteVector(0, 0, 1);
         for (int k = 0; k < 4; ++k) {
           b.WriteBit(true);
           b.WriteSmallFloat(1);
         }
         for (int k = 0; k < 4; ++k) b.WriteSmallFloat(1);
         b.WriteDword(3);
         cutAt(b, cut);
       },
       [](cNetBuffer& b, u32& m, s32& f) {
         const bool ok = car.UnPack(&b);
         m = car.GetMask();
         f = car.GetFirstChange();
         return ok;
       },
       9},
      {"soldier",
       [&](cNetBuffer& b, float p, int cut) {
         b.WriteUnsignedINT(0x7FF, 11);
         b.WriteUnsignedINT(5, 3);
         b.WriteVector(1, 2, 3);
         b.WriteVector(1, 2, 3);
         WriteRaw(&b, p);
         WriteRaw(&b, 0.5f);
         // The first weapon fires with bit 15 set and so carries two vectors; the second doesn't
         // fire and carries two 16-bit numbers. Together they cover both long forms.
         b.WriteBit(true);
         b.WriteUnsignedINT(0x8001, 16);
         WriteRawVector(&b, {0, 0, p});
         WriteRawVector(&b, {0, 0, 1});
         b.WriteBit(false);
         b.WriteUnsignedINT(0x8002, 16);
         b.WriteUnsignedINT(1, 16);
         b.WriteUnsignedINT(2, 16);
         b.WriteUnsignedINT(1, 2);
         WriteRaw(&b, p);
         b.WriteDword(8);
         b.WriteBit(true);
         // Direction and origin for each of the two shots.
         for (int k = 0; k < 4; ++k) WriteRawVector(&b, {0, p, 0});
         cutAt(b, cut);
       },
       [](cNetBuffer& b, u32& m, s32& f) {
         const bool ok = human.UnPack(&b);
         m = human.GetMask();
         f = human.GetFirstChange();
         return ok;
       },
       11},
      {"HK",
       [&](cNetBuffer& b, float p, int cut) {
         b.WriteUnsignedINT(0xF, 4);
         WriteRaw(&b, p);
         // Position, velocity, third, X axis and Y axis, in that order.
         for (int i = 0; i < 5; ++i) WriteRawVector(&b, {1, 2, p});
         for (int i = 0; i < 6; ++i) WriteRaw(&b, p);
         b.WriteBit(true);
         WriteRawVector(&b, {p, 0, 0});
         b.WriteUnsignedINT(1, 8);
         b.WriteDword(2);
         for (int k = 0; k < 6; ++k) {
           b.WriteBit(true);
           WriteRaw(&b, p);
           WriteRaw(&b, 1);
           WriteRawVector(&b, {p, 1, 1});
           WriteRawVector(&b, {1, 1, 1});
         }
         WriteRaw(&b, p);
         cutAt(b, cut);
       },
       [](cNetBuffer& b, u32& m, s32& f) {
         const bool ok = hk.UnPack(&b);
         m = hk.GetMask();
         f = hk.GetFirstChange();
         return ok;
       },
       4},
  };
  cGameEngine::SimulatedTime = 100;
  for (const sKind& k : kinds) {
    // Raw floats just inside the bound are taken.
    cNetBuffer near;
    near.SetMaxSize(cNetBuffer::AREA_BYTES);
    k.build(near, 0.999e6f, -1);
    u32 mask;
    s32 first;
    EXPECT_TRUE(k.unpack(near, mask, first)) << k.name << " just inside the bound";
    // A valid record first, then every cut point and every poison.
    cNetBuffer good;
    good.SetMaxSize(cNetBuffer::AREA_BYTES);
    // Replaces the near-limit values with 1.0, the values the final checks look for.
    k.build(good, 1.0f, -1);
    ASSERT_TRUE(k.unpack(good, mask, first)) << k.name;
    const u32 goodMask = mask;
    const int length = good.GetSizeBits();
    // A refused record that still stamped its first change would now show 200 instead of 100.
    cGameEngine::SimulatedTime = 200;
    // Cuts fall at 1, 8, 15 and so on. Seven shares no factor with the 8, 16 and 32-bit fields, so
    // the cuts land at varying places inside them.
    for (int cut = 1; cut < length; cut += 7) {
      cNetBuffer b;
      b.SetMaxSize(cNetBuffer::AREA_BYTES);
      k.build(b, 1.0f, cut);
      ASSERT_FALSE(k.unpack(b, mask, first)) << k.name << " cut at " << cut;
      ASSERT_EQ(mask, goodMask) << k.name;
      ASSERT_EQ(first, 100) << k.name;
    }
    for (const float p : poisons) {
      cNetBuffer b;
      b.SetMaxSize(cNetBuffer::AREA_BYTES);
      k.build(b, p, -1);
      EXPECT_FALSE(k.unpack(b, mask, first)) << k.name << " " << p;
      EXPECT_EQ(mask, goodMask) << k.name;
    }
    // The next kind's first change is compared with 100 as well.
    cGameEngine::SimulatedTime = 100;
  }
  // These are the values of the good record, so none of the refused ones was applied even in part.
  EXPECT_EQ(car.state.xAxis, cVector(1, 0, 0));
  EXPECT_EQ(human.state.pitch, 1.0f);
  EXPECT_EQ(hk.state.dying, 1.0f);
  EXPECT_TRUE(Logged("***\tcNetwork_Hk: record 0 refused: cut short or with a bad value"));
}

}  // namespace
