// The HK's replication record: golden bit strings, the cadence of records, and an owner and a copy in two worlds
// exchanging records through the HK record and a bit stream every step.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/network/BitString.h"
#include "tests/physics/HKFixtures.h"
#include "tests/physics/RunningClient.h"

using test::Bits;
using test::Raw;
using test::RawVector;
using test::sHangar;
using test::Stream;

namespace {
// Packs with every counter due; "" when no record was written.
std::string Pack(cPhHK& hk) {
  hk.GetNetBuffer().Clean();
  hk.PackState();
  return Stream(hk.GetNetBuffer());
}

std::string FullPart(const cPhHK& hk) {
  std::string s = Raw(hk.time) + RawVector(hk.position) + RawVector(hk.velocity) + RawVector(hk.previousVelocity) +
                  RawVector(hk.axis[0]) + RawVector(hk.axis[1]);
  for (float v : {hk.rollRate, hk.pitchRate, hk.roll, hk.pitch, hk.curveTime, hk.turnBlend}) s += Raw(v);
  return s + (hk.turningAround ? "1" : "0");
}

void Quiet(cPhHK& hk) {
  hk.beamsChanged = hk.destinationChanged = hk.stateChanged = 0;
  for (auto& b : hk.beams) b.changed = 0;
}
}  // namespace

TEST(PhHKNet, GoldenRecords) {
  sHangar h;
  cPhHK* hk = h.HK(1, cVector(0, 0, 0));
  // The first record is full: nothing before the 21st pack, then the full state with the beams drawn so far.
  h.world.netPacking = 1;
  h.Steps(20);
  EXPECT_EQ(hk->netSteps, 20u);
  hk->GetNetBuffer().Clean();
  h.Steps(1);
  const std::string first = Stream(hk->GetNetBuffer());
  ASSERT_GT(first.size(), 709u);
  EXPECT_EQ(first.substr(0, 4), "1010");  // full, the beams drawn in the first step
  EXPECT_EQ(first.substr(4, 705), FullPart(*hk));
  h.world.netPacking = 0;

  // A destination change alone: 4 + 136 bits.
  Quiet(*hk);
  hk->netSteps = 50;
  hk->netFullSteps = 0;
  hk->SetTarget(cVector(10, 20, 30), true, 0x12345);
  EXPECT_EQ(Pack(*hk), "0100" + RawVector(cVector(10, 20, 30)) + Bits(1, 8) + Bits(0x12345, 32));

  // Without changes, one full record every 201 packs.
  Quiet(*hk);
  hk->netSteps = 50;
  hk->netFullSteps = 1000;
  ASSERT_EQ(Pack(*hk).size(), 4u + 705u);
  std::vector<int> written;
  for (int i = 1; i <= 450; ++i)
    if (!Pack(*hk).empty()) written.push_back(i);
  EXPECT_EQ(written, (std::vector<int>{201, 402}));

  // Every part present: 2419 bits; a kill's state part is the dying time.
  Quiet(*hk);
  hk->netSteps = 50;
  hk->netFullSteps = 1000;
  hk->destinationChanged = 1;
  hk->beamsChanged = 1;
  for (auto& b : hk->beams) b.changed = 1;
  hk->Kill();
  const std::string all = Pack(*hk);
  EXPECT_EQ(all.size(), 2419u);
  EXPECT_EQ(all.substr(all.size() - 32), Raw(test::HK_TEST_FALL));
  EXPECT_TRUE(hk->GetNetRecord().GetMask() & cNetwork_Hk::DYING);
}

// The replication object is added only once a client runs, and only then taken back.
TEST(PhHKNet, RegistersOnlyWithARunningClient) {
  sHangar h;
  cPhHK* hk = h.HK(1, cVector(0, 0, 0));
  hk->PackState();
  EXPECT_FALSE(hk->IsRegistered());
  test::cRunningClient client;
  hk->PackState();
  EXPECT_TRUE(hk->IsRegistered());
}

namespace {
// An owner HK in one world and its copy in another, the owner's records handed over after each step.
struct sHKPair {
  sHangar a, b;
  cPhHK* owner;
  cPhHK* copy;
  int records = 0;
  sHKPair() {
    owner = a.HK(3, cVector(0, 0, 0));
    copy = b.HK(3, cVector(0, 0, 0), cVector(1, 0, 0), true);
    a.world.netPacking = b.world.netPacking = 1;
  }
  void Step() {
    owner->GetNetBuffer().Clean();
    a.Steps(1);
    test::posts.clear();
    b.Steps(1);
    if (owner->GetNetBuffer().GetSizeBits() == 0) return;
    cNetBuffer wire = owner->GetNetBuffer();
    wire.BeginRead();
    ASSERT_TRUE(copy->HK()->UpdateNetHK(wire));
    ++records;
  }
};
}  // namespace

TEST(PhHKNet, CopyFollowsTheOwner) {
  sHKPair p;
  p.owner->SetTarget(cVector(-200, 0, 80), false, 4);
  for (int i = 0; i < 800; ++i) p.Step();
  EXPECT_GT(p.records, 3);
  EXPECT_LT((p.owner->position - p.copy->position).Len(), 0.5f);
  EXPECT_EQ(p.copy->destination.x, -200.0f);
  EXPECT_EQ(p.copy->HK()->GetOwner(), 4);
  EXPECT_EQ(p.copy->beams[0].initialised, 1);

  // A kill on the owner kills the copy, which posts its own kill record.
  p.owner->HK()->SetActive(false);
  int kills = 0;
  for (int i = 0; i < 30 && p.copy->dyingTime == 0; ++i) {
    p.Step();
    for (const auto& post : test::posts) kills += post.record.kind == PH_COLL_HK_KILLED && post.record.id == p.copy->id;
  }
  EXPECT_GT(p.copy->dyingTime, 0);
  EXPECT_EQ(kills, 1);
  // A revive comes across with the curve time reset.
  p.copy->curveTime = 3;
  p.owner->HK()->SetActive(true);
  for (int i = 0; i < 30 && p.copy->dyingTime != 0; ++i) p.Step();
  EXPECT_EQ(p.copy->dyingTime, 0);
  EXPECT_LT(p.copy->curveTime, 1);
}

// A record cut short or carrying a bad value is refused whole: nothing of it is applied, and no kill is posted.
TEST(PhHKNet, HostileRecordsAreRefusedWhole) {
  sHangar h;
  cPhHK* owner = h.HK(1, cVector(0, 0, 0));
  cPhHK* copy = h.HK(2, cVector(5, 0, 5), cVector(1, 0, 0), true);
  owner->SetTarget(cVector(50, 0, 50), false, 2);
  owner->netSteps = 50;
  owner->netFullSteps = 1000;
  owner->Kill();
  owner->GetNetBuffer().Clean();
  owner->PackState();
  const cNetBuffer good = owner->GetNetBuffer();
  const auto refused = [&](cNetBuffer wire) {
    test::posts.clear();
    const cVector before = copy->position, destination = copy->destination;
    wire.BeginRead();
    const bool taken = copy->HK()->UpdateNetHK(wire);
    const bool untouched = copy->position == before && copy->destination == destination && copy->dyingTime == 0 &&
                           test::posts.empty();
    return !taken && untouched;
  };
  // Full part from bit 4: time, position (3), velocity (3), previous velocity (3), X (3), Y (3).
  const auto patched = [&](int bit, float value) {
    cNetBuffer w = good;
    const int end = w.GetSizeBits();
    w.SetSizeBits(bit);
    w.WriteUnsignedINT(std::bit_cast<u32>(value), 32);
    w.SetSizeBits(end);
    return w;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    cNetBuffer wire;
  } rows[] = {
      {"cut inside the dying time", [&] {
         cNetBuffer w = good;
         w.SetSizeBits(w.GetSizeBits() - 5);
         return w;
       }()},
      {"NaN position", patched(4 + 32, nan)},
      {"absurd position", patched(4 + 32 + 32, 1e9f)},
      {"X axis of length 2", patched(4 + 32 + 9 * 32, 2.0f)},
      {"Y parallel to X", [&] {
         cNetBuffer w = good;
         const int end = w.GetSizeBits();
         w.SetSizeBits(4 + 32 + 12 * 32);
         const cVector x = owner->axis[0];
         for (float v : {x.x, x.y, x.z}) w.WriteUnsignedINT(std::bit_cast<u32>(v), 32);
         w.SetSizeBits(end);
         return w;
       }()},
      {"negative dying time", patched(good.GetSizeBits() - 32, -1.0f)},
  };
  for (const auto& row : rows) EXPECT_TRUE(refused(row.wire)) << row.what;
  cNetBuffer wire = good;
  wire.BeginRead();
  EXPECT_TRUE(copy->HK()->UpdateNetHK(wire));
  EXPECT_GT(copy->dyingTime, 0);
}

// A peer sending bad records as fast as it likes gets at most one log line a second, which carries the count.
TEST(PhHKNet, AFloodOfBadRecordsLeavesOneLogLine) {
  sHangar h;
  cPhHK* copy = h.HK(2, cVector(5, 0, 5), cVector(1, 0, 0), true);
  const auto lines = [] { return test::CountInFile("debug.log", "HK record for"); };
  const size_t before = lines();
  for (int i = 0; i < 500; ++i) {
    cNetBuffer wire;
    wire.WriteUnsignedINT(0xF, 4);  // every part announced, none there
    wire.BeginRead();
    EXPECT_FALSE(copy->HK()->UpdateNetHK(wire));
  }
  EXPECT_LE(lines() - before, 1);
}
