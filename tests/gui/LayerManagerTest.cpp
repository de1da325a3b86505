// The layer manager and layers on the recording device: clipping, the pixel snap, the per-layer ranges of the one
// upload, registration limits, the texture cache and release passes, and the draw of a layer's frame pass.
#include <cmath>
#include <cstring>

#include "kernel/Variables.h"
#include "tests/gui/LayerFixture.h"

namespace {

class LayerTest : public test::tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    StartLayers();
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
  }
  static sMenuVertex DrawnVertex(const platform::sRecordedDraw& d, UINT i) {
    sMenuVertex v{};
    const uint8_t* at = d.Vertex(d.call.minIndex + i);
    if (at) std::memcpy(&v, at, sizeof v);
    return v;
  }
  static void ClipTo(float left, float top, float right, float bottom) {
    cLayerManager::ClipToRect(left, top, right, bottom);
  }
};

TEST_F(LayerTest, ClippingDropsOutsideQuadsAndCutsCrossingOnes) {
  MakeLayer("A", "a.tga");
  cLayerManager::BeginFrame();
  ClipTo(test::UnitsX(-50), test::UnitsY(50), test::UnitsX(50), test::UnitsY(-50));
  test::AddQuad(0, 100, 100, 140, 140);  // wholly outside
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 0);

  test::AddQuad(0, 0, -10, 100, 10);  // its right half sticks out
  const auto v = test::StagedVertices();
  ASSERT_EQ(v.size() % 3, 0u);
  ASSERT_GE(v.size(), 6u);
  for (const sMenuVertex& p : v) {
    EXPECT_LE(p.x, 450.0f) << "clipped at x = 50 pixels";
    EXPECT_GE(p.x, 399.0f);
    // u runs with x across the unclipped quad: at the clip edge it is 0.5
    EXPECT_NEAR(p.u, (p.x + 0.5f - 400.0f) / 100.0f, 0.02f);
  }
  float maxU = 0;
  for (const sMenuVertex& p : v) maxU = std::max(maxU, p.u);
  EXPECT_NEAR(maxU, 0.5f, 0.01f);

  // Corners on one point make every plane degenerate: nothing is cut.
  cLayerManager::BeginFrame();
  ClipTo(0, 0, 0, 0);
  test::AddQuad(0, -300, -200, 300, 200);
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 6);
}

// A quad clear at every corner changes no pixel under the layers' blending and is not staged; one corner with any
// alpha keeps it (the fade runs across the quad).
TEST_F(LayerTest, QuadsClearAtEveryCornerAreNotStaged) {
  MakeLayer("A", "a.tga");
  cLayerManager::BeginFrame();
  test::AddQuad(0, -400, -300, 400, 300, 0x00FFFFFF);
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 0);
  const u32 corners[4] = {0x00FFFFFF, 0x00FFFFFF, 0x01000000, 0x00FFFFFF};
  for (int i = 0; i < 4; ++i) cLayerManager::AddVertex(test::UnitsX(i & 1 ? 10 : 0), test::UnitsY(i & 2 ? 10 : 0), 0,
                                                       corners[i], 0, 0, 0);
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 6);
}

TEST_F(LayerTest, PixelsSnapUnlessTheCreditsRun) {
  MakeLayer("A", "a.tga");
  struct sCase {
    int credits;
    float at, expectX, expectY;
  };
  for (const sCase& c : {sCase{0, 10.4f, 409.5f, 309.5f}, sCase{0, -10.5f, 388.5f, 288.5f},
                         sCase{1, 10.4f, 409.9f, 309.9f}, sCase{1, -10.5f, 389.0f, 289.0f}}) {
    static s32* credits = nullptr;
    cVariables::GetIntPointer("Menu.CreditsVisible", &credits);
    *credits = c.credits;
    cLayerManager::BeginFrame();
    cLayerManager::AddVertex(test::UnitsX(c.at), test::UnitsY(c.at), 0, 0xFF000000, 0, 0, 0);
    cLayerManager::AddVertex(test::UnitsX(c.at), test::UnitsY(c.at), 0, 0xFF000000, 0, 0, 0);
    cLayerManager::AddVertex(test::UnitsX(c.at), test::UnitsY(c.at), 0, 0xFF000000, 0, 0, 0);
    cLayerManager::AddVertex(test::UnitsX(c.at), test::UnitsY(c.at), 0, 0xFF000000, 0, 0, 0);
    const auto v = test::StagedVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].x, c.expectX, 1e-3) << c.at << " credits " << c.credits;
    EXPECT_NEAR(v[0].y, c.expectY, 1e-3) << c.at << " credits " << c.credits;
  }
}

TEST_F(LayerTest, InterleavedLayersDrawTheirOwnQuadsInArrivalOrder) {
  test::WriteLayerTexture("a.tga", 8, 8, 0xFF0000FF);
  test::WriteLayerTexture("b.tga", 8, 8, 0xFFFF0000);
  cLayer* a = MakeLayer("A", "a.tga");
  cLayer* b = MakeLayer("B", "b.tga");
  ASSERT_EQ(a->layerIndex, 0);
  ASSERT_EQ(b->layerIndex, 1);
  cLayerManager::BeginFrame();
  test::AddQuad(1, 0, 0, 10, 10, 0xFF000001);
  test::AddQuad(0, 0, 0, 10, 10, 0xFF000002);
  test::AddQuad(1, 0, 0, 10, 10, 0xFF000003);
  test::AddQuad(0, 0, 0, 10, 10, 0xFF000004);
  rec->draws.clear();
  a->Process();
  b->Process();
  ASSERT_EQ(rec->draws.size(), 2u);
  struct sWant {
    UINT first;
    u32 colours[2];
  };
  const sWant want[2] = {{0, {0xFF000002, 0xFF000004}}, {12, {0xFF000001, 0xFF000003}}};
  for (int i = 0; i < 2; ++i) {
    const auto& d = rec->draws[i];
    EXPECT_TRUE(d.call.indexed);
    EXPECT_EQ(d.call.primitiveCount, 4u);
    EXPECT_EQ(d.call.minIndex, want[i].first);
    EXPECT_EQ(d.call.numVertices, 12u);
    EXPECT_EQ(d.call.startIndex, want[i].first);
    EXPECT_EQ(DrawnVertex(d, 0).colour, want[i].colours[0]) << i;
    EXPECT_EQ(DrawnVertex(d, 6).colour, want[i].colours[1]) << i;
    EXPECT_EQ(DrawnVertex(d, 0).nx, float(i)) << "layer slot";
  }
}

TEST_F(LayerTest, TheFramePassBindsTheLayerAndRestoresTheMatrices) {
  test::WriteLayerTexture("a.tga", 16, 8, 0xFFFFFFFF);
  cLayer* a = MakeLayer("A", "a.tga");
  EXPECT_EQ(a->GetTextureWidth(), 16);
  EXPECT_EQ(a->GetTextureHeight(), 8);
  cMatrix view, projection;
  view.Ident();
  view.m[12] = 7;
  projection.Ident();
  projection.m[0] = 3;
  render->SetViewMatrix(&view);
  render->SetProjectionMatrix(&projection);
  cLayerManager::BeginFrame();
  test::AddQuad(0, 0, 0, 10, 10);
  rec->draws.clear();
  a->Process();
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& s = rec->draws[0].state;
  EXPECT_EQ(s.texture[0], a->GetTexture()->texture);
  const D3DMATRIX& p = s.transform[platform::d3d8::TransformSlot(D3DTS_PROJECTION)];
  EXPECT_FLOAT_EQ(p.m[0][0], 0.0025f);
  EXPECT_FLOAT_EQ(p.m[1][1], 0.0033333334f);
  EXPECT_FLOAT_EQ(p.m[3][0], -1.0f);
  EXPECT_FLOAT_EQ(p.m[3][1], -1.0f);
  EXPECT_FLOAT_EQ(s.transform[platform::d3d8::TransformSlot(D3DTS_VIEW)].m[3][0], 0.0f);
  EXPECT_FLOAT_EQ(s.transform[platform::d3d8::TransformSlot(D3DTS_TEXTURE0)].m[0][0], 1.0f);
  cMatrix after;
  render->GetViewMatrix(&after);
  EXPECT_FLOAT_EQ(after.m[12], 7.0f);
  render->GetProjMatrix(&after);
  EXPECT_FLOAT_EQ(after.m[0], 3.0f);

  // An invisible layer or one without a texture draws nothing.
  rec->draws.clear();
  a->SetVisible(false);
  a->Process();
  a->SetVisible(true);
  a->SetTexture(nullptr);
  a->Process();
  EXPECT_TRUE(rec->draws.empty());
}

TEST_F(LayerTest, RegistrationLimitsAndTheFrameAfterIt) {
  for (int i = 0; i < LAYER_RECORDS; ++i) MakeLayer(("L" + std::to_string(i)).c_str(), "NULL");
  cLayer* extra = MakeLayer("Extra", "NULL");
  EXPECT_EQ(extra->layerIndex, -1);
  EXPECT_TRUE(Logged("tul sok"));
  // Registering stops staging until the next frame.
  test::AddQuad(0, 0, 0, 10, 10);
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 0);
  EXPECT_EQ(cLayerManager::Flush(0), 0);
  cLayerManager::BeginFrame();
  test::AddQuad(0, 0, 0, 10, 10);
  test::AddQuad(LAYER_RECORDS, 0, 0, 10, 10);  // no such record: dropped
  test::AddQuad(-1, 0, 0, 10, 10);
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 6);
  // A removed layer frees its record for the next one.
  layers[3].reset();
  EXPECT_EQ(MakeLayer("Again", "NULL")->layerIndex, 3);
}

// The front end and the HUD each have a "Cursor" page with a "CursorLayer": the HUD's release between two games
// left the menu's pointer layer without a record, so the pointer was never drawn again.
TEST_F(LayerTest, ReleasingALayerKeepsAnotherOfTheSameName) {
  cLayer* menu = MakeLayer("CursorLayer", "NULL");
  cLayer* hud = MakeLayer("CursorLayer", "NULL");
  const int kept = menu->layerIndex;
  ASSERT_GE(kept, 0);
  ASSERT_NE(hud->layerIndex, kept);
  hud->Release();
  EXPECT_EQ(menu->layerIndex, kept);
  EXPECT_EQ(cLayerManager::GetRecord(kept).layer, menu);
  cLayerManager::BeginFrame();
  test::AddQuad(kept, 0, 0, 10, 10);
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 6) << "the kept layer still draws";
  // The key alone still clears every record of that name.
  cLayerManager::UnregisterLayer("Page CursorLayer");
  EXPECT_EQ(menu->layerIndex, -1);
}

TEST_F(LayerTest, TexturesAreCachedAndReleasedByPass) {
  test::WriteLayerTexture("a.tga", 8, 8, 0xFFFFFFFF);
  test::WriteLayerTexture("b.tga", 4, 4, 0xFFFFFFFF);
  cLayer* layer = MakeLayer("A", "a.tga", 1);
  sTexture* a = layer->GetTexture();
  ASSERT_NE(a, nullptr);
  layer->SetTexture("b.tga");
  sTexture* b = layer->GetTexture();
  EXPECT_NE(b, a);
  layer->SetTexture("a.tga");
  EXPECT_EQ(layer->GetTexture(), a);
  EXPECT_EQ(a->references, 1) << "taken from the cache, not loaded again";
  layer->SetTexture("NULL");
  EXPECT_EQ(layer->GetTexture(), a);
  EXPECT_STREQ(layer->GetTextureName(), "a.tga");

  layer->ReleaseTextures(2);
  EXPECT_EQ(layer->GetTexture(), a);
  layer->ReleaseTextures(-1);
  EXPECT_EQ(layer->GetTexture(), nullptr);
  EXPECT_EQ(render->SearchTexture("a.tga"), nullptr);
  layer->ReloadTexture(1);
  ASSERT_NE(layer->GetTexture(), nullptr);
  EXPECT_EQ(layer->GetTextureWidth(), 8);
}

TEST_F(LayerTest, AFrameIsCutAtTheSharedArrayWithoutOverrun) {
  cLayer* a = MakeLayer("A", "NULL");
  cLayerManager::BeginFrame();
  for (int i = 0; i < 70000 / 6; ++i) test::AddQuad(0, 0, 0, 1, 1);
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 65535);
  EXPECT_EQ(cLayerManager::Flush(a->layerIndex), 65535);
  EXPECT_EQ(cLayerManager::GetLayerFirstVertex(), 0);
  EXPECT_TRUE(Logged("*** cLayerManager - Too many menu vertices in one frame, the rest is dropped"));
}

TEST_F(LayerTest, MinimapAndScreenJitterTextureMatrices) {
  const cMatrix jitter = cLayer::GetTvEffectTextureMatrix();
  EXPECT_GE(jitter.m[8], -1.0f);
  EXPECT_LT(jitter.m[8], 1.0f);
  EXPECT_FLOAT_EQ(jitter.m[0], 1.0f);
  // The minimap texture turns about its centre point: with no zoom set yet it is shown unzoomed.
  test::WriteLayerTexture("m.tga", 8, 8, 0xFFFFFFFF);
  cLayer* map = MakeLayer("#MiniMapLayer#", "m.tga");
  map->SetAngle(90);
  MinimapWholeMap = 0;
  MinimapZoom = 0;
  MinimapPlayerU = 0.25f;
  MinimapPlayerV = 0.75f;
  cLayerManager::BeginFrame();
  test::AddQuad(0, 0, 0, 10, 10);
  rec->draws.clear();
  map->Process();
  ASSERT_EQ(rec->draws.size(), 1u);
  const D3DMATRIX& t = rec->draws[0].state.transform[platform::d3d8::TransformSlot(D3DTS_TEXTURE0)];
  // (0.5, 0.5) lands on the player's point.
  const float u = 0.5f * t.m[0][0] + 0.5f * t.m[1][0] + t.m[2][0];
  const float v = 0.5f * t.m[0][1] + 0.5f * t.m[1][1] + t.m[2][1];
  EXPECT_NEAR(u, 0.25f, 1e-5);
  EXPECT_NEAR(v, 0.75f, 1e-5);
  EXPECT_TRUE(std::isfinite(t.m[0][0]));
  MinimapPlayerU = MinimapPlayerV = 0;
}

}  // namespace
