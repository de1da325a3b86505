// The minimap icons against the recording device's layer batches, and the in-world markers' placement and draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameGlobals.h"
#include "game/GameHud.h"
#include "Graphics_Engine/ShaderManager.h"
#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuDescs.h"
#include "gui/MenuUtils.h"
#include "Graphics_Engine/TextureManager.h"
#include "Graphics_Engine/VideoTexture.h"
#include "kernel/GameEngine.h"
#include "kernel/Matrix.h"
#include "kernel/Variables.h"
#include "menus/GameImage.h"
#include "menus/HudGlobals.h"
#include "menus/MinimapIcon.h"
#include "platform/video/Avi.h"
#include "tests/gui/LayerFixture.h"

namespace {

constexpr float MAP = 189;  // the minimap's size in virtual pixels

class MinimapIconTest : public test::tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    layer = StartWithLayer("Icons", "icons.tga", 512, 256);
    GetMenuScreenScale(800, 600, &sx, &sy);
    MinimapPosition.Set(4, 3, 0);
    MinimapWidth = MinimapHeight = MAP;
    MinimapZoom = 1;
    SetMinimapWorld(0, 0, 512, 512);
    MinimapPlayerU = MinimapPlayerV = 0.5f;
    MinimapHeading.Set(1, 0, 0);
    MinimapScaleX = MinimapScaleY = 1;
    MinimapOffset.Set(0, 0, 0);
    MinimapWholeMap = 0;
    ChosenTeam = 1;
    cGameEngine::SimulatedTime = 1000;
  }
  void TearDown() override {
    icons.clear();
    MinimapWholeMap = 0;
    cGameEngine::SimulatedTime = 0;
    test::tLayerTest<RenderTest>::TearDown();
  }
  // A record at the map's middle (the player's own place) unless moved.
  sMinimapObject& Record(int kind, int team, int shown = 1, int own = 0) {
    records.push_back(std::make_unique<sMinimapObject>());
    sMinimapObject& r = *records.back();
    r = sMinimapObject{kind, cVector(256, 0, 256), team, shown, 0, cVector(1, 0, 0), own, nullptr, nullptr};
    return r;
  }
  cMinimapIcon& Icon(sMinimapObject& record) {
    sImageDesc d{};
    std::strcpy(d.name, "MinimapObject");
    d.opacity = 120;
    d.texTopLeft.Set(413, 3, 0);
    d.texBottomRight.Set(424, 14, 0);
    d.width = d.height = -1;
    d.layer = layer;
    icons.push_back(std::make_unique<cMinimapIcon>());
    icons.back()->Init(d, &record);
    return *icons.back();
  }
  // The vertices one Render stages.
  std::vector<sMenuVertex> Drawn(cMinimapIcon& icon) {
    cLayerManager::BeginFrame();
    icon.Render();
    return test::StagedVertices();
  }
  cLayer* layer = nullptr;
  float sx = 1, sy = 1;
  std::vector<std::unique_ptr<sMinimapObject>> records;
  std::vector<std::unique_ptr<cMinimapIcon>> icons;
};

// A video on the icons' layer starts with the icon and then runs on the engine's clock from the icon's creation.
TEST_F(MinimapIconTest, AVideoOnTheLayerRunsFromTheIconsCreation) {
  std::vector<std::vector<uint8_t>> frames(40, std::vector<uint8_t>(64 * 64 * 3, 0x80));
  test::WriteFile("icons.avi", platform::WriteAvi(64, 64, 66666, frames));  // 15 frames a second
  cVariables::SetPtr("System.Render", render.get());
  layer = MakeLayer("Video", "icons.avi");
  ASSERT_TRUE(layer->GetTexture() && layer->GetTexture()->video);
  const cVideoTexture& video = *layer->GetTexture()->video;
  cGameEngine::SimulatedTime = 5000;
  cMinimapIcon& icon = Icon(Record(2, 1));
  EXPECT_EQ(video.GetCurrentFrame(), 1) << "started at 100 ms";
  cGameEngine::SimulatedTime = 6000;
  EXPECT_EQ(Drawn(icon).size(), 6u);
  EXPECT_EQ(video.GetCurrentFrame(), 15) << "a second after the icon was made";
  cVariables::SetPtr("System.Render", nullptr);
}

// Own soldiers, all bases and shown neutral objects are on the map; enemy soldiers and vehicles never are, and the
// large map hides the own arrow.
TEST_F(MinimapIconTest, OnlyWhatTheSideMaySeeIsDrawn) {
  struct sCase {
    int kind, team, shown, own, chosen;
    u8 large;
    bool drawn;
  } cases[] = {
      {2, 1, 1, 0, 1, 0, true},     // a friend
      {2, 0, 1, 0, 1, 0, false},    // an enemy soldier
      {13, 0, 1, 0, 1, 0, false},   // an enemy car
      {0, 0, 1, 0, 1, 0, true},     // an enemy base
      {15, 0, 1, 0, 1, 0, true},    // an enemy main base
      {16, 2, 0, 0, 1, 0, false},   // a pickup not yet shown
      {16, 2, 1, 0, 1, 0, true},    // a shown pickup, for either side
      {16, 2, 1, 0, 0, 0, true},
      {2, 1, 1, 1, 1, 0, true},     // the own arrow
      {2, 1, 1, 1, 1, 1, false},    // ... hidden on the large map
      {2, 1, 1, 0, 1, 1, true},     // while a friend stays
  };
  for (const sCase& c : cases) {
    ChosenTeam = c.chosen;
    MinimapWholeMap = c.large;
    cMinimapIcon& icon = Icon(Record(c.kind, c.team, c.shown, c.own));
    EXPECT_EQ(Drawn(icon).size(), c.drawn ? 6u : 0u) << "kind " << c.kind << " team " << c.team << " own " << c.own;
  }
}

// An object a quarter of the map east of the player sits a quarter of the map's width right of its centre, scaled
// by the zoom; the large map moves it by the offset.
TEST_F(MinimapIconTest, PlacementFollowsThePlayerZoomAndLargeMap) {
  sMinimapObject& car = Record(13, 1);
  car.position.Set(512 * 0.75f, 0, 256);
  cMinimapIcon& icon = Icon(car);
  MinimapZoom = 2;
  Drawn(icon);
  EXPECT_NEAR(icon.GetScreenCentre().x, 4 + 0.25f * MAP * sx * 2, 1e-4f);
  EXPECT_NEAR(icon.GetScreenCentre().y, 3, 1e-4f);
  MinimapWholeMap = 1;
  MinimapOffset.Set(-2, 1, 0);
  Drawn(icon);
  EXPECT_NEAR(static_cast<cMenuObject&>(icon).GetPosition().x, 2 + 0.25f * MAP * sx * 2, 1e-4f);
  EXPECT_NEAR(static_cast<cMenuObject&>(icon).GetPosition().y, 4, 1e-4f);
}

// The map's picture covers the level's box, its negative side included: bases at opposite corners of a level
// about the origin sit at opposite corners of the whole map (never folded onto one place), and a click picks the
// one under it.
TEST_F(MinimapIconTest, TheLevelsBoxWithItsNegativeSideSpansTheMap) {
  ASSERT_TRUE(SetMinimapWorld(-40, -40, 40, 40));
  MinimapWholeMap = 1;
  sMinimapObject& red = Record(15, 0);
  red.position.Set(-32, 0, -32);
  sMinimapObject& green = Record(15, 1);
  green.position.Set(32, 0, 32);
  sMinimapObject& corner = Record(0, 2);
  corner.position.Set(32, 0, -32);
  cMinimapIcon& redIcon = Icon(red);
  cMinimapIcon& greenIcon = Icon(green);
  cMinimapIcon& cornerIcon = Icon(corner);
  const float far = 0.4f * MAP;  // 32 m of the box's 40 from its middle
  const struct {
    cMinimapIcon* icon;
    float x, y;
  } expected[] = {{&redIcon, 4 - far * sx, 3 - far * sy}, {&greenIcon, 4 + far * sx, 3 + far * sy},
                  {&cornerIcon, 4 + far * sx, 3 - far * sy}};
  for (const auto& e : expected) {
    Drawn(*e.icon);
    EXPECT_NEAR(e.icon->GetScreenCentre().x, e.x, 1e-3f);
    EXPECT_NEAR(e.icon->GetScreenCentre().y, e.y, 1e-3f);
  }
  EXPECT_EQ(redIcon.Contains(4 - far * sx, 3 - far * sy), 1);
  EXPECT_EQ(greenIcon.Contains(4 - far * sx, 3 - far * sy), 0);

  // The player's place on the picture comes from the same box: an object where the player stands is drawn at the
  // small map's middle.
  MinimapWholeMap = 0;
  MinimapPictureUV(red.position, &MinimapPlayerU, &MinimapPlayerV);
  EXPECT_NEAR(MinimapPlayerU, 0.1f, 1e-6f);
  EXPECT_NEAR(MinimapPlayerV, 0.9f, 1e-6f);
  Drawn(redIcon);
  EXPECT_NEAR(redIcon.GetScreenCentre().x, 4, 1e-3f);
  EXPECT_NEAR(redIcon.GetScreenCentre().y, 3, 1e-3f);
}

// A box from a damaged level is refused and the map keeps the box it had; a point that is no place lies at the
// picture's middle.
TEST_F(MinimapIconTest, ADamagedBoxIsRefused) {
  ASSERT_TRUE(SetMinimapWorld(-40, -30, 40, 50));
  const float nan = std::nanf(""), inf = INFINITY;
  const float bad[][4] = {{nan, 0, 10, 10}, {0, 0, inf, 10}, {-inf, 0, 10, 10}, {0, 0, 0.5f, 10},
                          {10, 0, 0, 10},   {0, 0, 1e9f, 10}, {0, -1e30f, 10, 1e30f}};
  for (const auto& b : bad) {
    EXPECT_FALSE(SetMinimapWorld(b[0], b[1], b[2], b[3])) << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
    EXPECT_EQ(MinimapWorldMinX, -40);
    EXPECT_EQ(MinimapWorldMinZ, -30);
    EXPECT_EQ(MinimapWorldSizeX, 80);
    EXPECT_EQ(MinimapWorldSizeZ, 80);
  }
  float u = 0, v = 0;
  MinimapPictureUV(cVector(nan, 0, inf), &u, &v);
  EXPECT_EQ(u, 0.5f);
  EXPECT_EQ(v, 0.5f);
}

// Non-base icons grow with zoom / s, s = ((zoom - 1) x 0.4 + 1) x 0.7: 0.7 at zoom 1 and 1.26 at 3.
TEST_F(MinimapIconTest, IconsGrowWithTheZoomBySizeFactor) {
  cMinimapIcon& car = Icon(Record(13, 1));
  const float w = 355 - 297;
  for (const auto& [zoom, s] : {std::pair{1.0f, 0.7f}, {3.0f, 1.26f}}) {
    MinimapZoom = zoom;
    Drawn(car);
    EXPECT_NEAR(car.GetSizeFactor().x, w * sx * zoom / s * 0.3f, 1e-5f) << zoom;
  }
  cMinimapIcon& base = Icon(Record(0, 1));
  Drawn(base);
  EXPECT_NEAR(base.GetSizeFactor().x, (477 - 463) * sx * 2 * 0.3f, 1e-5f) << "bases keep their size";
}

// A timed blink ends on the first frame at least its duration later, with the team colour at full opacity.
TEST_F(MinimapIconTest, ATimedBlinkEndsByItself) {
  cMinimapIcon& icon = Icon(Record(0, 0));
  icon.SetBlink(1, 3000);
  cGameEngine::SimulatedTime = 3999;
  Drawn(icon);
  EXPECT_EQ(icon.IsBlinking(), 1);
  cGameEngine::SimulatedTime = 4000;
  const auto v = Drawn(icon);
  EXPECT_EQ(icon.IsBlinking(), 0);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].colour, 100u << 24 | 0xD60000u);
}

// Clicks count strictly inside the quad drawn last; a quad wholly off the map is clipped away.
TEST_F(MinimapIconTest, ContainsAndClipping) {
  cMinimapIcon& icon = Icon(Record(15, 1));
  Drawn(icon);
  const float* b = icon.GetBounds();
  const float left = std::min(b[0], b[1]), right = std::max(b[0], b[1]);
  const float bottom = std::min(b[2], b[3]), top = std::max(b[2], b[3]);
  EXPECT_EQ(icon.Contains((left + right) / 2, (top + bottom) / 2), 1);
  EXPECT_EQ(icon.Contains(left, (top + bottom) / 2), 0);
  EXPECT_EQ(icon.Contains((left + right) / 2, top + 0.001f), 0);

  sMinimapObject& far = Record(15, 1);
  far.position.Set(511, 0, 1);  // the map's far corner at zoom 4: well outside the frame
  MinimapZoom = 4;
  EXPECT_TRUE(Drawn(Icon(far)).empty());
  EXPECT_FALSE(cLayerManager::clipEnabled);
}

// A quad across the map's right border crosses it with its two horizontal edges; one inside, or one holding the
// whole map, crosses nowhere.
TEST_F(MinimapIconTest, QuadEdgesAgainstTheMapBorder) {
  cMinimapIcon& icon = Icon(Record(2, 1));
  const float halfW = MAP * sx * 0.5f;
  const struct {
    float cx, size;
    int crossing;
  } cases[] = {{4 + halfW, 0.1f, 2}, {4, 0.1f, 0}, {4, 100 * MAP * sx, 0}, {4 + halfW + 0.2f, 0.1f, 0}};
  for (const auto& c : cases) {
    const float m[6] = {c.size, 0, 0, c.size, c.cx, 3};
    EXPECT_EQ(icon.IntersectSegments(m), c.crossing) << c.cx << " " << c.size;
  }
}

// A move to the out position that ends at half the curve hides the icon and, with a return mode, heads home at
// once, showing the icon as that move starts.
TEST_F(MinimapIconTest, AMoveEndsEarlyHidesAndReturns) {
  cMinimapIcon& icon = Icon(Record(2, 1));
  icon.SetOutPosition(10, 20, 0);
  icon.StartMoveOut(0, 1.0f);
  icon.SetMoveEndFraction(0.5f);
  icon.SetHideWhenDone(1);
  icon.SetReturnMode(1);
  cGameEngine::SimulatedTime = 1600;
  Drawn(icon);
  const cVector& at = static_cast<cMenuObject&>(icon).GetPosition();
  EXPECT_NEAR(at.x, 6, 1e-4f);
  EXPECT_NEAR(at.y, 12, 1e-4f);
  EXPECT_FALSE(icon.IsShown());
  EXPECT_EQ(icon.GetAnimState(), 1) << "the way home has begun";
  EXPECT_EQ(icon.GetReturnMode(), 2) << "the out position comes next";
  Drawn(icon);
  EXPECT_TRUE(icon.IsShown());

  cVector where;
  icon.GetOwnerPosition(&where);
  EXPECT_EQ(where.x, 256.0f);
  // A set colour shows on a record of no side only: the team colour wins otherwise. Its top byte never reaches
  // the opacity.
  cMinimapIcon& stray = Icon(Record(0, 5));
  stray.SetColour(0x12345678);
  const auto v = Drawn(stray);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].colour, 100u << 24 | 0x345678u);
}

// The chosen respawn base gets a white ring over its icon.
TEST_F(MinimapIconTest, TheSpawnSelectedBaseGetsARing) {
  sMinimapObject& base = Record(15, 1);
  base.clickMark = 1;
  const auto v = Drawn(Icon(base));
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[6].colour, 0xFFFFFFFFu);
  EXPECT_NE(v[0].colour, 0xFFFFFFFFu);
}

// The marker turns about the vertical axis to face the camera, and collapses when seen from straight above.
TEST_F(MinimapIconTest, TheMarkerBillboard) {
  cMatrix m;
  cGameImage::BillboardMatrix(cVector(10, 2, 5), cVector(1, 1, 1), cVector(10, 2, 0), &m);
  // Looking along +z the quad's axes are the world's.
  const cVector x = m.Row(0), y = m.Row(1), z = m.Row(2);
  EXPECT_NEAR(x.x, 1, 1e-6f);
  EXPECT_NEAR(x.z, 0, 1e-6f);
  EXPECT_NEAR(y.y, 1, 1e-6f);
  EXPECT_NEAR(z.z, 1, 1e-6f);
  EXPECT_NEAR(m.GetTranslate().y, 2, 1e-6f);
  cGameImage::BillboardMatrix(cVector(0, 0, 0), cVector(2, 1, 1), cVector(3, 0, 4), &m);
  EXPECT_NEAR(m.Row(0).x, 2 * -0.8f, 1e-5f);  // x = (d.z, 0, -d.x) for d = (-0.6, 0, -0.8), scaled by 2
  EXPECT_NEAR(m.Row(0).z, 2 * 0.6f, 1e-5f);
  EXPECT_NEAR(m.Row(2).x, -0.6f, 1e-5f);
  cGameImage::BillboardMatrix(cVector(0, 0, 0), cVector(1, 1, 1), cVector(0.05f, 10, 0), &m);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(m.Row(r).Len(), 0.0f) << "row " << r;
}

// A visible marker draws once, with c4 holding red, blue, green and alpha, and leaves the renderer's caches reset.
TEST_F(MinimapIconTest, TheMarkerDrawUploadsItsConstants) {
  // A stand-in for the marker shader: the version token and the end token.
  std::filesystem::create_directories("Shaders");
  const DWORD tokens[] = {D3DVS_VERSION(1, 1), 0x0000FFFF};
  test::WriteFile("Shaders/GameImage.vso", std::string(reinterpret_cast<const char*>(tokens), sizeof tokens));
  cGameImage marker;
  sGameImageDesc d{};
  std::strcpy(d.textureName, "icons.tga");
  d.textureBottomRight.Set(10, 10, 0);
  d.scale.Set(1, 1, 1);
  d.colour = 0x336699;
  d.alpha = 51;
  d.width = d.height = 1;
  ASSERT_TRUE(marker.Create(d));
  rec->ClearRecording();
  ASSERT_EQ(render->BeginFrame(CLEAR_TARGET, sColor{0, 0, 0, 0}, 1.0f, 0), CR_OK);
  marker.Draw();
  EXPECT_TRUE(rec->draws.empty()) << "not visible yet";
  marker.SetVisible(1);
  marker.Draw();
  render->EndFrame();
  ASSERT_EQ(rec->draws.size(), 1u);
  float c4[4] = {};
  rec->GetVertexShaderConstant(4, c4, 1);
  EXPECT_FLOAT_EQ(c4[0], 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(c4[1], 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(c4[2], 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(c4[3], 51 / 255.0f);
  EXPECT_EQ(cShaderManager::LastStateBlock, 0);
  EXPECT_EQ(cShaderManager::NotBind, 2);
  EXPECT_EQ(cShaderManager::RS[0], -1);
  marker.Release();
}

}  // namespace
