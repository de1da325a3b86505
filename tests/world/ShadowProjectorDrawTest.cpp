// The shadow projector over a real physics world on the recording device: the mode's upload layout, the query box,
// the draw with the atlas on the tap stages, and the 256-vertex limit over a fine level mesh.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/world/WorldRenderFixture.h"
#include "world/ShadowProjector.h"

namespace {

class ShadowProjectorDraw : public WorldRenderTest {
 protected:
  void TearDown() override {
    projector.Release();
    cShadowProjector::ForceCapsForTests(-1, 0);
    WorldRenderTest::TearDown();
  }
  void DrawInScene() {
    WorldRenderTest::DrawInScene([this] { projector.Draw(); });
  }
  // The floats of uploaded vertex i as the last draw read them.
  std::vector<float> DrawnVertex(UINT i) const {
    const auto& draw = rec->draws.back();
    const uint8_t* p = draw.Vertex(i);
    std::vector<float> out(draw.call.stride / sizeof(float));
    if (p) std::memcpy(out.data(), p, draw.call.stride);
    return out;
  }

  cShadowProjector projector;
};

// The three modes: vertex size, the taps around (u, v), the atlas on the tap stages, the shader set and unset.
TEST_F(ShadowProjectorDraw, EachModeUploadsItsTapsAndDrawsTheFan) {
  struct sCase {
    float version;
    int textures;
    int mode;
    UINT stride;
    std::vector<float> taps;  // offsets of each pair from (u, v), in texels
    size_t stages;
  };
  const sCase cases[] = {
      {1.0f, 2, 0, 20, {0, 0}, 0},
      {1.1f, 4, 1, 44, {0, 0, 1, 0, -1, 1, -1, -1}, 3},
      {1.4f, 6, 2, 52, {0, 0, 1, 1, -1, -1, 1, -1, -1, 1}, 4},
  };
  AddLevel(Floor(false));
  sTexture* atlas = render->MakeRenderTexture("atlas", 64, 64, false, false);
  ASSERT_NE(atlas, nullptr);
  const float texel = 1.0f / 128;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    cShadowProjector::ForceCapsForTests(c.version, c.textures);
    projector.Init(texel);
    ASSERT_EQ(projector.Mode(), c.mode);
    projector.Project(cVector(0, 2, 0), atlas, &world, cVector(8, 4, 8), 0.25f, 0.5f, 0.25f, 0.25f);
    ASSERT_EQ(projector.VertexCount(), 6);
    EXPECT_EQ(projector.Material().type, u32(MATERIAL_DECAL));
    DrawInScene();
    ASSERT_EQ(rec->draws.size(), 1u);
    EXPECT_EQ(rec->draws[0].call.primitiveCount, 2u);
    EXPECT_EQ(rec->draws[0].call.stride, c.stride);
    for (UINT i = 0; i < 6; ++i) {
      const std::vector<float> v = DrawnVertex(i);
      ASSERT_EQ(v.size(), 3 + c.taps.size());
      EXPECT_FLOAT_EQ(v[1], 0.0f);
      // The floor spans the box, so u and v lie on the tile's edges.
      EXPECT_TRUE(v[3] == 0.5f || v[3] == 0.75f) << v[3];
      EXPECT_TRUE(v[4] == 0.25f || v[4] == 0.5f) << v[4];
      for (size_t k = 0; k < c.taps.size(); ++k) EXPECT_FLOAT_EQ(v[3 + k], v[3 + k % 2] + c.taps[k] * texel);
    }
    EXPECT_EQ(Calls("SetPixelShader").size(), c.mode ? 2u : 0u);
    // The atlas is on stage 0 (the material) and on every tap stage.
    const auto& state = rec->draws[0].state;
    ASSERT_NE(state.texture[0], nullptr);
    for (size_t stage = 1; stage <= 4; ++stage)
      EXPECT_EQ(state.texture[stage] == state.texture[0], stage <= c.stages) << stage;
    projector.Release();
  }
}

// Nothing is drawn for a floor seen from below, a floor out of the box's height, or no world.
TEST_F(ShadowProjectorDraw, NothingUnderTheCasterDrawsNothing) {
  cShadowProjector::ForceCapsForTests(1.4f, 8);
  projector.Init(1.0f / 256);
  AddLevel(Floor(true));
  projector.Project(cVector(0, 2, 0), nullptr, &world, cVector(8, 4, 8), 0, 0, 1, 1);
  EXPECT_EQ(projector.VertexCount(), 0);
  projector.Project(cVector(0, 2, 0), nullptr, nullptr, cVector(8, 4, 8), 0, 0, 1, 1);
  EXPECT_EQ(projector.VertexCount(), 0);
  DrawInScene();
  EXPECT_TRUE(rec->draws.empty());
}

TEST_F(ShadowProjectorDraw, FloorAboveHalfTheHeightIsClippedAway) {
  cShadowProjector::ForceCapsForTests(1.0f, 2);
  projector.Init(1.0f / 256);
  AddLevel(Floor(false));
  // The query reaches 4 below the caster, the planes only 2: the floor 3 below is found and clipped away.
  projector.Project(cVector(0, 3, 0), nullptr, &world, cVector(8, 4, 8), 0, 0, 1, 1);
  EXPECT_EQ(projector.VertexCount(), 0);
}

// A fine generated level mesh under a wide box: more fan vertices than 256, so only whole polygons that fitted stay.
TEST_F(ShadowProjectorDraw, AFineMeshKeepsThePolygonsThatFitted) {
  cShadowProjector::ForceCapsForTests(1.1f, 4);
  projector.Init(1.0f / 256);
  AddLevel(test::GridMesh(20, 20, 1.0f, [](int x, int z) { return 0.05f * float((x + z) % 2); }));
  projector.Project(cVector(10, 1, 10), nullptr, &world, cVector(16, 2, 16), 0, 0, 1, 1);
  EXPECT_GT(projector.VertexCount(), 200);
  EXPECT_LE(projector.VertexCount(), SHADOW_PROJECTOR_MAX_VERTICES);
  EXPECT_EQ(projector.VertexCount() % 3, 0);
  DrawInScene();
  ASSERT_EQ(rec->draws.size(), 1u);
  EXPECT_EQ(rec->draws[0].call.primitiveCount, UINT(projector.VertexCount() / 3));
}

}  // namespace
