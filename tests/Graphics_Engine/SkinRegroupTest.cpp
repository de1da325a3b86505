/*
 * Tests how a skinned mesh is cut into triangle groups whose bones fit a limited number of vertex
 * shader constant registers. The small helpers run on hand-made arrays, where -1 marks a free
 * slot. A strip of 64 vertices then goes through SplitByBones, and each group it returns goes with
 * the same index and vertex tables to RecomputeBlend, whose packed bytes must lead back to the
 * original bone ids.
 */
#include <algorithm>
#include <vector>

#include "Graphics_Engine/SkinRegroup.h"
#include "tests/Graphics_Engine/AnimFixture.h"

namespace {

using SkinRegroupTest = test::AnimTest;

TEST_F(SkinRegroupTest, BoneLimitOfTheConstantRegisters) {
  // The rows fit (registers - 22) / 3, rounded down and held between 0 and 24: 64 gives 42 / 3 =
  // 14, while 256 would give 78 and is cut to 24.
  const struct { int registers, limit; } rows[] = {{96, 24}, {64, 14}, {256, 24}, {25, 1}, {22, 0}, {0, 0}};
  for (const auto& r : rows) EXPECT_EQ(GetSkinBoneLimit(r.registers), r.limit) << r.registers;
}

TEST_F(SkinRegroupTest, SmallOperations) {
  sBonesOfTriangle t{0, {}};
  std::fill(std::begin(t.bones), std::end(t.bones), -1);
  // Bones 0 to 11 fill the twelve slots and bone 12 finds none left, which logs the message once.
  for (int b = 0; b < 13; ++b) AddToBonesOfTriangle(&t, b % 13);
  AddToBonesOfTriangle(&t, 3);  // already there
  EXPECT_EQ(Count("tobb mint 12 bone/triangle!"), 1u);
  EXPECT_EQ(t.bones[11], 11);

  int set[3] = {-1, -1, -1};
  // The second 5 is a duplicate and 11 comes when the set is full, so 5, 7 and 9 remain, read
  // below as 579.
  for (int b : {5, 7, 5, 9, 11}) AddBoneToMesh(set, 3, b);
  EXPECT_EQ(set[0] * 100 + set[1] * 10 + set[2], 579);
  EXPECT_TRUE(SearchBoneInMesh(set, 3, 9));
  EXPECT_FALSE(SearchBoneInMesh(set, 3, 11));

  sIndexRelink relink[2] = {{-1, -1}, {-1, -1}};
  EXPECT_EQ(AddIndex(relink, 2, 40), 0);
  EXPECT_EQ(AddIndex(relink, 2, 41), 1);
  EXPECT_EQ(AddIndex(relink, 2, 40), 0);
  EXPECT_EQ(AddIndex(relink, 2, 42), -1);
  EXPECT_EQ(relink[1].newIndex, 1);
}

// A strip of quads along x; vertex v follows bones v / 2 .. v / 2 + (v % 4) (one to four influences), 32 bones.
class SkinStrip : public SkinRegroupTest {
 protected:
  void SetUp() override {
    SkinRegroupTest::SetUp();
    const int n = 64;
    table.resize(n);
    for (int v = 0; v < n; ++v) {
      sSkinVertex& s = table[size_t(v)];
      s.num = 1 + v % 4;
      for (int k = 0; k < s.num; ++k) {
        // The ids wrap at the end of the strip: vertex 63 follows bones 31, 0, 1 and 2.
        s.boneIds[k] = (v / 2 + k) % 32;
        s.weights[k] = 1.0f / float(s.num);
        s.bones[k] = nullptr;
      }
    }
    for (int q = 0; q + 3 < n; q += 2) indices.insert(indices.end(), {q, q + 1, q + 2, q + 1, q + 3, q + 2});
  }
  int TriangleNum() const { return int(indices.size() / 3); }

  std::vector<sSkinVertex> table;
  std::vector<int> indices;
};

TEST_F(SkinStrip, SplitCoversEveryTriangleOnceWithinTheLimit) {
  // No triangle needs more than five bones (vertices 1, 3 and 2 follow bones 0 to 4), so even a
  // limit of 6 can hold each one.
  for (int limit : {6, 14, 24}) {
    const std::vector<sSkinGroup> groups = SplitByBones(indices.data(), TriangleNum(), table.data(), 64, limit);
    // The strip uses all 32 bones, so a limit of 24 needs at least two groups, and 14 or 6 at
    // least three.
    EXPECT_GT(groups.size(), limit == 24 ? 1u : 2u) << limit;
    std::vector<int> seen(size_t(TriangleNum()), 0);
    for (const sSkinGroup& g : groups) {
      EXPECT_LE(int(g.bones.size()), limit);
      for (int t : g.triangles) {
        ++seen[size_t(t)];
        for (int c = 0; c < 3; ++c) {  // every bone of the triangle is in its group's set
          const sSkinVertex& s = table[size_t(indices[size_t(t * 3 + c)])];
          for (int k = 0; k < s.num; ++k)
            EXPECT_NE(std::find(g.bones.begin(), g.bones.end(), s.boneIds[k]), g.bones.end());
        }
      }
    }
    for (int count : seen) EXPECT_EQ(count, 1);
  }
}

TEST_F(SkinStrip, WeightsAndPackedIndicesAgainstTheGroupsSet) {
  const std::vector<sSkinGroup> groups = SplitByBones(indices.data(), TriangleNum(), table.data(), 64, 6);
  for (const sSkinGroup& g : groups) {
    std::vector<float> weights(64 * 3, -1.0f);
    std::vector<u32> packed(64, 0xFFFFFFFF);
    RecomputeBlend(g, indices.data(), table.data(), 64, weights.data(), packed.data());
    for (int t : g.triangles)
      for (int c = 0; c < 3; ++c) {
        const int v = indices[size_t(t * 3 + c)];
        const sSkinVertex& s = table[size_t(v)];
        for (int k = 0; k < s.num; ++k) {
          const u32 byte = (packed[size_t(v)] >> (8 * k)) & 0xFF;
          // A packed byte is the bone's place in the group's set times three, so 9 stands for
          // g.bones[3].
          ASSERT_EQ(byte % 3, 0u);
          EXPECT_EQ(g.bones[byte / 3], s.boneIds[k]) << v << " " << k;
          if (k < 3) EXPECT_EQ(weights[size_t(v * 3 + k)], s.weights[k]);
        }
        if (s.num < 3) EXPECT_EQ(weights[size_t(v * 3 + 2)], 0.0f);
      }
  }
}

TEST_F(SkinStrip, ExactlyTheLimitStaysOneGroup) {
  // Four triangles, with exactly as many bones as the limit.
  const std::vector<int> few(indices.begin(), indices.begin() + 12);
  std::vector<int> bones;
  for (int v : few)
    for (int k = 0; k < table[size_t(v)].num; ++k) bones.push_back(table[size_t(v)].boneIds[k]);
  std::sort(bones.begin(), bones.end());
  // std::unique drops only neighbouring repeats, hence the sort. Vertices 0 to 5 follow bones 0 to
  // 4, so the limit comes to 5.
  const int limit = int(std::unique(bones.begin(), bones.end()) - bones.begin());
  const std::vector<sSkinGroup> groups = SplitByBones(few.data(), 4, table.data(), 64, limit);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(int(groups[0].bones.size()), limit);
  EXPECT_EQ(groups[0].triangles.size(), 4u);
  EXPECT_GT(SplitByBones(few.data(), 4, table.data(), 64, limit - 1).size(), 1u);
}

}  // namespace
