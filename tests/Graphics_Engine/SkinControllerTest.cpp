#include <vector>

#include "Graphics_Engine/SkinController.h"
#include "tests/Graphics_Engine/AnimFixture.h"

namespace {

class SkinControllerTest : public test::AnimTest {
 protected:
  // Five bones whose skinning matrices are translations by (1, 0, 0) x (index + 1); bone 4 also turns 90 degrees about
  // Z.
  void SetUp() override {
    AnimTest::SetUp();
    for (int b = 0; b < 5; ++b) {
      matrices[b].Ident();
      if (b == 4) matrices[b].Zrotate(90.0f);
      matrices[b].SetTranslate(cVector(float(b + 1), 0, 0));
    }
  }
  // One weight map per column (bone ids 10, 11, ...); one row of weights per vertex.
  void Build(const std::vector<std::vector<float>>& rows) {
    const u32 n = u32(rows.size()), mapNum = u32(rows[0].size());
    columns.assign(mapNum, std::vector<float>(n));
    maps.clear();
    for (u32 m = 0; m < mapNum; ++m) {
      for (u32 v = 0; v < n; ++v) columns[m][v] = rows[v][m];
      maps.push_back({columns[m].data(), n, int(10 + m), &matrices[m]});
    }
    table.assign(n, {});
    weights.assign(n * 3, -1.0f);
    packed.assign(n, 0xFFFFFFFF);
    perVertex = 0;
    cSkinController::BuildBlendTable(maps.data(), mapNum, n, table.data(), weights.data(), packed.data(), perVertex);
  }

  cMatrix matrices[5];
  std::vector<std::vector<float>> columns;
  std::vector<sSkinWeightMap> maps;
  std::vector<sSkinVertex> table;
  std::vector<float> weights;
  std::vector<u32> packed;
  u32 perVertex = 0;
};

TEST_F(SkinControllerTest, BlendTableWeightsAndPackedIndices) {
  // Vertex 0: five weights (the fifth dropped); 1: sum 0.5; 2: sum 1; 3: below the threshold only; 4: bones 1, 3.
  Build({{0.2f, 0.2f, 0.2f, 0.2f, 0.2f},
         {0.25f, 0.0f, 0.25f, 0.0f, 0.0f},
         {0.5f, 0.25f, 0.25f, 0.0f, 0.0f},
         {0.0005f, 0.0f, 0.0f, 0.0f, 0.0f},
         {0.0f, 0.5f, 0.0f, 0.5f, 0.0f}});
  EXPECT_EQ(Count("***\t 4 vagy tobb bone/vertex!"), 1u);
  EXPECT_EQ(perVertex, 4u);
  EXPECT_EQ(table[0].num, 4);
  EXPECT_EQ(table[0].boneIds[3], 13);
  EXPECT_FLOAT_EQ(table[0].weights[0], 0.25f);  // 0.2 / 0.8
  EXPECT_FLOAT_EQ(table[1].weights[0], 0.5f);   // doubled
  EXPECT_FLOAT_EQ(table[1].weights[1], 0.5f);
  EXPECT_EQ(table[2].weights[0], 0.5f);  // already one: left as is
  EXPECT_EQ(table[3].num, 0);
  EXPECT_EQ(packed[0], 0x09060300u);
  EXPECT_EQ(packed[1], 0x00000600u);
  EXPECT_EQ(packed[4], 0x00000903u);
  EXPECT_FLOAT_EQ(weights[0 * 3 + 2],
                  0.25f);  // only the first three of the four weights are sent
  EXPECT_FLOAT_EQ(weights[2 * 3 + 2], 0.25f);
  EXPECT_EQ(packed[3], 0u);
  EXPECT_EQ(weights[3 * 3], 0.0f);

  // A bone missing at linking adds no influence.
  const float w[] = {1.0f};
  const sSkinWeightMap missing[] = {{w, 1, 7, nullptr}, {w, 1, 8, &matrices[0]}};
  sSkinVertex v{};
  float bw[3];
  u32 pk = 0, per = 0;
  cSkinController::BuildBlendTable(missing, 2, 1, &v, bw, &pk, per);
  EXPECT_EQ(v.num, 1);
  EXPECT_EQ(pk, 3u);  // its place in the list is still counted
}

TEST_F(SkinControllerTest, ProcessorSkinningOfOneToFourInfluences) {
  Build(
      {{1.0f, 0.0f, 0.0f, 0.0f}, {0.75f, 0.25f, 0.0f, 0.0f}, {0.5f, 0.25f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.25f, 0.25f}});
  // The first bone turns, so the normals move too.
  for (auto& v : table) v.bones[0] = &matrices[4];
  const std::vector<cVector> pos(4, cVector(1, 0, 0)), nrm(4, cVector(1, 0, 0));
  std::vector<cVector> outP(4), outN(4);
  cSkinController::Skin(table.data(), 4, pos.data(), nrm.data(), outP.data(), outN.data());
  // The turned bone maps (1, 0, 0) to (5, 1, 0) and the normal to (0, 1, 0); bone k (k = 1..3) moves the point to (k +
  // 2, 0, 0) and leaves the normal.
  const struct {
    cVector p, n;
  } expected[] = {
      {{5, 1, 0}, {0, 1, 0}},
      {{0.75f * 5 + 0.25f * 3, 0.75f, 0}, {0.25f, 0.75f, 0}},
      {{0.5f * 5 + 0.25f * 3 + 0.25f * 4, 0.5f, 0}, {0.5f, 0.5f, 0}},
      {{0.25f * (5 + 3 + 4 + 5), 0.25f, 0}, {0.75f, 0.25f, 0}},
  };
  for (int v = 0; v < 4; ++v)
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(outP[v][a], expected[v].p[a], 1e-5) << v << a;
      EXPECT_NEAR(outN[v][a], expected[v].n[a], 1e-5) << v << a;
    }
}

}  // namespace
