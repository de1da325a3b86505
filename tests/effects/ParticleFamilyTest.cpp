// The routines every particle family shares: numbers of the definition files, the emitter lists, the runs of live
// slots and their draw arguments, the level of detail.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "effects/ParticleFamily.h"
#include "platform/d3d8/ShaderTokens.h"
#include "tests/effects/EffectsFixture.h"
#include "kernel/Variables.h"

TEST(DefinitionNumbers, DecimalTextOnlyUpToTheFirstOtherCharacter) {
  // The two readers stop at different characters: "1e3" is 1000 as a real but 1 as an integer,
  // which ends at the e. Hexadecimal ends at the x and gives 0, and the words nan and inf are no
  // numbers at all. A real too large for a float, 1e39, becomes 0, whereas integers stop at
  // INT_MAX or INT_MIN.
  const struct {
    const char* text;
    float real;
    s32 integer;
  } cases[] = {{"12abc", 12, 12},   {"abc", 0, 0},       {"nan", 0, 0},        {"inf", 0, 0},
               {"-inf", 0, 0},      {"0x10", 0, 0},      {"1e3", 1000, 1},     {"-2.5", -2.5f, -2},
               {"+.5", 0.5f, 0},    {"1e39", 0, 1},      {"3.e-2x", 0.03f, 3}, {"", 0, 0},
               {"99999999999", 99999997952.0f, INT_MAX}, {"-99999999999", -99999997952.0f, INT_MIN},
               {"2147483648", 2147483648.0f, INT_MAX},  {"-2147483648", -2147483648.0f, INT_MIN}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(DefinitionFloat(c.text), c.real) << c.text;
    EXPECT_EQ(DefinitionInt(c.text), c.integer) << c.text;
  }
}

namespace {
// The list links point into records, so the vector must not be resized or the pool copied once the
// constructor has run. The stride is passed separately from the pointer, which lets families link
// larger records of their own.
struct sPool {
  std::vector<sEmitter> records;
  sEmitterList list;
  sPool(int n, bool downward) : records(size_t(n)) { LinkEmitters(list, records.data(), sizeof(sEmitter), n, downward); }
  // The start time is set by the caller after taking the slot, and the expiry routines measure age
  // from it. Times must not decrease from one spawn to the next, as the lists are kept in order of
  // age.
  sEmitter* Spawn(float now) {
    sEmitter* e = TakeEmitter(list);
    e->start = now;
    return e;
  }
};
}  // namespace

TEST(EmitterLists, AFullPoolRecyclesItsOldestAndExpiredSlotsComeBackInCyclicOrder) {
  sPool pool(4, false);
  std::vector<int> slots;
  for (int i = 0; i < 4; ++i) slots.push_back(pool.Spawn(float(i))->slot);
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(pool.Spawn(10.0f)->slot, 0) << "the oldest is taken again";
  // The newest emitter is at the head of the active list. With all four slots in use the free list
  // is empty, which is what makes the next spawn recycle.
  EXPECT_EQ(pool.list.active->slot, 0);
  EXPECT_EQ(pool.list.free, nullptr);

  // Slots 1 and 2 (started at 1 and 2) expire; they go behind the free list in age order.
  const sLiveSlots live = ExpireRun(pool.list, 12.5f, 10.0f);
  EXPECT_EQ(live.count, 2);
  EXPECT_EQ(live.oldest, 3);
  EXPECT_EQ(live.newest, 0);
  EXPECT_EQ(pool.Spawn(13)->slot, 1);
  EXPECT_EQ(pool.Spawn(13)->slot, 2);
  EXPECT_EQ(pool.Spawn(13)->slot, 3) << "then the oldest live one";
}

TEST(EmitterLists, EmitterDrawnExpiryReturnsToTheFreeHead) {
  sPool pool(3, false);
  pool.Spawn(0);
  pool.Spawn(5);
  std::vector<int> drawn;
  // Slot 0 is 6 old and expires, slot 1 is 1 old and is passed to the callback. The freed slot
  // goes before slot 2, which was never used. This breaks the cyclic order ExpireRun keeps, but
  // here emitters are handed out singly, so no unbroken run is needed.
  ExpireEach(pool.list, 6.0f, 2.0f, [&](sEmitter* e) { drawn.push_back(e->slot); });
  EXPECT_EQ(drawn, (std::vector<int>{1}));
  EXPECT_EQ(pool.list.free->slot, 0);
  EXPECT_EQ(pool.list.free->next->slot, 2);
}

TEST(EmitterLists, LiveRunsAndTheirDrawArguments) {
  const struct {
    bool downward;
    int oldest, newest;
    // Runs are given as ascending slots even when slots are taken downwards. In the last row the
    // order of age is 2, 1, 0, 63, 62, which becomes 0 to 2 and 62 to 63.
    int runs, first0, last0, first1, last1;
  } cases[] = {
      {false, 2, 5, 1, 2, 5, 0, 0},   {false, 60, 3, 2, 60, 63, 0, 3},
      {true, 40, 10, 1, 10, 40, 0, 0}, {true, 2, 62, 2, 0, 2, 62, 63},
  };
  for (const auto& c : cases) {
    // The count is 1 in each row although the rows span four slots or more: the extent comes from
    // oldest and newest, and a count of zero, as in the check after the loop, means no runs.
    const sSlotRuns runs = LiveRuns({1, c.oldest, c.newest}, 64, c.downward);
    ASSERT_EQ(runs.count, c.runs);
    EXPECT_EQ(runs.first[0], c.first0);
    EXPECT_EQ(runs.last[0], c.last0);
    if (c.runs == 2) {
      EXPECT_EQ(runs.first[1], c.first1);
      EXPECT_EQ(runs.last[1], c.last1);
    }
  }
  EXPECT_EQ(LiveRuns({}, 64, true).count, 0);
  // A base index of 120, 25 quads a slot and slots 3 to 7, which are five slots inclusive. That
  // makes first index 570, 250 triangles, lowest vertex 300 and 500 vertices. The base moves only
  // the indices, not the vertices.
  const sRunDraw d = RunDraw(120, 25, 3, 7);
  EXPECT_EQ(d.firstIndex, 120 + 6 * 25 * 3);
  EXPECT_EQ(d.triangles, 2 * 25 * 5);
  EXPECT_EQ(d.lowestVertex, 4 * 25 * 3);
  EXPECT_EQ(d.vertices, 4 * 25 * 5);
}

// A round sprite's octagon holds its disc with a texel's reach to spare, stays within the square (the texture's
// coordinates are the corners'), turns the quad's way, and the fan's triangles cover it once: their areas add up to
// the octagon's, about an eighth less than the square's.
TEST(DiscOutline, HoldsTheDiscWithinTheSquareAsOneFan) {
  // Twice the signed area of the triangle o, a, b, negative when it turns clockwise with y up.
  // Divided by the length of a side, it is also the distance of the origin from that side's line.
  const auto cross = [](const float* o, const float* a, const float* b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  for (int c = 0; c < DISC_CORNERS; ++c) {
    const float* a = DISC_OUTLINE[c];
    const float* b = DISC_OUTLINE[(c + 1) % DISC_CORNERS];
    const float* next = DISC_OUTLINE[(c + 2) % DISC_CORNERS];
    EXPECT_LE(std::fabs(a[0]), 1.0f) << c;
    EXPECT_LE(std::fabs(a[1]), 1.0f) << c;
    EXPECT_LT(cross(a, b, next), 0.0f) << "clockwise as the quad's corners, and convex: " << c;
    // A side is the square's own edge, or a cut whose distance from the centre is the disc's radius and a 64-texel
    // texture's diagonal texel (2 / 64 x 1.41).
    const bool edge = (a[0] == b[0] && std::fabs(a[0]) == 1.0f) || (a[1] == b[1] && std::fabs(a[1]) == 1.0f);
    const float side = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (!edge) EXPECT_GE(std::fabs(cross(a, b, std::array<float, 2>{0, 0}.data())) / side, 1.044f) << c;
  }
  std::vector<u16> indices(size_t(2 * 3 * DISC_TRIANGLES));
  // Two discs are written, so that the offset of the second disc's indices is tested too. This is
  // why the summed area is halved below.
  WriteDiscIndices(indices.data(), 2);
  float area = 0;
  for (int t = 0; t < 2 * DISC_TRIANGLES; ++t) {
    const u16* tri = &indices[size_t(3 * t)];
    const int disc = t / DISC_TRIANGLES;
    for (int k = 0; k < 3; ++k) ASSERT_EQ(tri[k] / DISC_CORNERS, disc) << "triangle " << t << " stays in its disc";
    const float* p[3];
    for (int k = 0; k < 3; ++k) p[k] = DISC_OUTLINE[tri[k] % DISC_CORNERS];
    EXPECT_LT(cross(p[0], p[1], p[2]), 0.0f) << "triangle " << t << " turns the outline's way";
    area += std::fabs(cross(p[0], p[1], p[2])) / 2;
  }
  // A cut at distance 1.05 from the centre meets the square's edge x = 1 at y = 1.05 x 1.414 - 1 =
  // 0.485, leaving legs of 0.515. Four corner triangles take 2 x 0.515 squared, about 0.53, from
  // the square's 4, so the octagon has about 3.47.
  const float cornerLeg = 2 - 1.05f * std::sqrt(2.0f);
  EXPECT_NEAR(area / 2, 4 - 2 * cornerLeg * cornerLeg, 1e-4) << "the fan covers the octagon once";
  EXPECT_LT(area / 2, 0.87f * 4);
}

class LevelOfDetail : public testing::Test {
 protected:
  // Only these variables exist at first. CAMERA_Y and CAMERA_Z are not created, and
  // Graphics.EffectQuality is created by the tests after the binding, yet is still read through
  // lod.quality.
  void SetUp() override {
    for (auto [name, value] : {std::pair{"Effects.LodLevel1", 10}, {"Effects.LodLevel2", 20}, {"Effects.LodLevel3", 40},
                               {"Effects.LodLevel1N", 2}, {"Effects.LodLevel2N", 4}, {"Effects.LodLevel3N", 6}})
      cVariables::CreateAVar(name, value);
    cVariables::CreateAVar("Camera.FovMUL", 2.0f);
    cVariables::CreateAVar("CAMERA_X", 3.0f);
    BindLodVariables(lod);
  }
  // The variables are global, so they are removed to keep one test's values out of the next.
  void TearDown() override { cVariables::UnregisterAll(); }
  sLodVariables lod;
};

TEST_F(LevelOfDetail, BandsOfTheLadderAndOfTheNearLadder) {
  // On the far ladder a distance equal to a threshold still belongs to the nearer band: 10 gives 0
  // and 10.5 gives 1. On the near ladder the threshold itself already counts as beyond: 2 gives 2
  // and 6 gives 0. From 6 outwards both ladders agree.
  const struct {
    float w;
    int band, nearBand;
  } cases[] = {{0, 0, 1},  {1.9f, 0, 1}, {2, 0, 2},  {5.9f, 0, 3}, {6, 0, 0},   {10, 0, 0},
               {10.5f, 1, 1}, {20, 1, 1}, {20.5f, 2, 2}, {40, 2, 2}, {41, 3, 3}, {1e9f, 3, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(LodBand(lod, c.w), c.band) << c.w;
    EXPECT_EQ(LodBandNear(lod, c.w), c.nearBand) << c.w;
  }
  cVariables::CreateAVar("Graphics.EffectQuality", 3);
  EXPECT_EQ(EffectQuality(lod.quality) + LodBand(lod, 100), 6);
  // The distance to the published camera, zoomed.
  EXPECT_FLOAT_EQ(ZoomedCameraDistance(lod, cVector(0, 4, 0)), 10.0f);
}

TEST_F(LevelOfDetail, QualityIsClampedAndUnboundVariablesReadZero) {
  for (auto [value, clamped] : {std::pair{-1, 0}, {0, 0}, {3, 3}, {7, 3}}) {
    cVariables::CreateAVar("Graphics.EffectQuality", value);
    EXPECT_EQ(EffectQuality(lod.quality), clamped) << value;
  }
  EXPECT_EQ(EffectQuality(nullptr), 0);
  EXPECT_EQ(VarValue(static_cast<const float*>(nullptr)), 0.0f);
  // Only a change is acted on: 1 builds when nothing is live and 0 releases when something is. The
  // value 2 keeps whatever state there is, and a missing variable counts as 0.
  for (auto [value, live, action] : {std::tuple{1, false, EFFECTS_BUILD}, {1, true, EFFECTS_KEEP},
                                     {0, true, EFFECTS_RELEASE}, {0, false, EFFECTS_KEEP}, {2, true, EFFECTS_KEEP},
                                     {2, false, EFFECTS_KEEP}}) {
    const s32 effects = value;
    EXPECT_EQ(FollowEffects(&effects, live), action) << value << live;
  }
  EXPECT_EQ(FollowEffects(nullptr, true), EFFECTS_RELEASE);
}

TEST(Directions, ShorterThanTheThresholdIsZero) {
  // The tiny vector must give zero, since dividing by so small a length would turn noise into a
  // full direction. The other has length 5, hence 0.6 and 0.8.
  const float tiny[3] = {1e-11f, 0, 0}, along[3] = {0, 3, 4};
  EXPECT_EQ(NormaliseDirection(tiny), cVector(0, 0, 0));
  const cVector d = NormaliseDirection(along);
  EXPECT_FLOAT_EQ(d.y, 0.6f);
  EXPECT_FLOAT_EQ(d.z, 0.8f);
}

// vs.1.1 runs at most 128 instruction slots (a matrix instruction takes one a row) and 12 temporaries; the token
// checker bounds only the stream, so the families' shaders are counted here.
TEST(FamilyShaders, StayWithinTheVertexShaderModel) {
  for (const char* name : {"Glow", "Explosion", "BulletHit", "FiredBulletSide", "FiredBulletFront", "MissileSmoke",
                           "CarSmoke", "Case", "EMPExplosion", "Dust"}) {
    std::string error;
    const std::vector<DWORD> tokens = AssembleGameShader(name, &error);
    ASSERT_FALSE(tokens.empty()) << name << ": " << error;
    platform::d3d8::sShaderProgram program;
    ASSERT_TRUE(platform::d3d8::ParseShader(tokens.data(), tokens.size(), &program, &error)) << error;
    // The version token of vs.1.1: the high half marks a vertex shader, the low bytes are major
    // and minor version.
    EXPECT_EQ(program.version, 0xFFFE0101u) << name;
    int slots = 0;
    for (const auto& op : program.ops) {
      const auto* info = platform::d3d8::ShaderOpInfo(op.opcode);
      ASSERT_NE(info, nullptr);
      // matrixRows is zero for ordinary instructions, which count as one slot; a four-row matrix
      // instruction counts as four.
      slots += info->matrixRows ? int(info->matrixRows) : 1;
    }
    EXPECT_LE(slots, 128) << name;
    // A lower bound as well, because a program parsed to almost nothing would pass the upper one.
    EXPECT_GT(slots, 20) << name;
  }
}
