// The decorations on the recording device: the label background effect's cells and fading, the pulse row, flames
// and the effect sprite, the 3D object, and the backdrop, cursor and tiled panel drawing through their own arrays.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Graphics_Engine/Object.h"
#include "gui/3DObject.h"
#include "gui/EffectSprite.h"
#include "gui/Flame.h"
#include "gui/FlameGroup.h"
#include "gui/LabelBackEffect.h"
#include "gui/MenuBackdrop.h"
#include "gui/MenuCursor.h"
#include "gui/MenuPage.h"
#include "gui/PulseRow.h"
#include "gui/TiledPanel.h"
#include "gui/WorldText.h"
#include "kernel/GameEngine.h"
#include "kernel/Random.h"
#include "tests/gui/LayerFixture.h"

namespace {

// Colours are packed with alpha in the top byte, so 0x80FF0000 gives 0x80.
u32 Alpha(u32 colour) { return colour >> 24; }

// The menu vertex a recorded draw read at `index`.
sMenuVertex DrawnVertex(const platform::sRecordedDraw& draw, UINT index) {
  // The vertex starts zeroed, so when the draw has no data at that index the caller compares zeros
  // and gets a failed expectation instead of reading through a null pointer.
  sMenuVertex v{};
  if (const uint8_t* p = draw.Vertex(index)) std::memcpy(&v, p, sizeof v);
  return v;
}

// Brings up the display, an open frame, the layers and the files the decorations load, then makes
// one textured layer that most tests hang their elements on. The tests drive time themselves by
// setting cGameEngine::SimulatedTime in milliseconds, and read results either from the recorded
// draws in rec or from the vertices staged in the layers.
class DecorationTest : public test::tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
    StartLayers();
    test::WriteFile("Shaders/halvo_bck.shd", test::LAYER_EFFECT);
    std::filesystem::create_directories("Shaders/menushaders");
    test::WriteFile("Shaders/menushaders/halvo_cursor.shd", test::LAYER_EFFECT);
    // The folder is spelled both fv/Menu and fv/menu. On a case-sensitive file system these are
    // two folders, so the spelling has to match the one the loading code uses.
    test::WriteCurve("fv/Menu/flash.fv");
    test::WriteCurve("fv/menu/menu_sinus.fv");
    test::WriteCurve("fv/menu/slide.fv");
    test::WriteLayerTexture("atlas.tga", 256, 128, 0xFFFFFFFF);
    layer = MakeLayer("Atlas", "atlas.tga");
    // Time and random state are globals that outlive a test, so both go back to 0 here to keep
    // results independent of the order the tests run in.
    cGameEngine::SimulatedTime = 0;
    RandomSeed = 0;
  }
  // Describes a 200 x 100 element at (1, 2, 0) whose texture area runs to (64, 32). The two
  // parameters are the ones the tests vary: how often the element is cut, and a cell's life in
  // milliseconds.
  sLabelBackEffectDesc EffectDesc(int iteration, int lifeTime) const {
    sLabelBackEffectDesc d{};
    CopyTextField(d.name, "Back");
    CopyTextField(d.group, "NULL");
    d.position.Set(1, 2, 0);
    d.texBottomRight.Set(64, 32, 0);
    d.width = 200;
    d.height = 100;
    d.visible = 1;
    d.color = 0x00FFFFFF;
    d.layer = layer;
    d.iteration = iteration;
    d.cellLifeTime = lifeTime;
    return d;
  }
  // Counts how often the text occurs in the log, not how many lines hold it. The search resumes
  // one character after the last hit, so two hits on one line count twice.
  static int LogCount(const std::string& line) {
    const std::string log = test::ReadFile("debug.log");
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }
  int DrawCount() const { return static_cast<int>(rec->draws.size()); }
  cLayer* layer = nullptr;
};

// Checks the cutting twice: first that the cells tile the element for several iteration counts,
// then the exact sizes for one known random state.
TEST_F(DecorationTest, CellsCutWithTheSharedGeneratorCoverTheElement) {
  float ux = 0, uy = 0;
  GetMenuScreenScale(800, 600, &ux, &uy);
  // Each iteration cuts a cell into four, so n iterations give 4^n cells: 1, 4, 16, 64. Asking for
  // 9 gives the same 64 as 3, which shows the upper bound.
  struct sCase {
    int iteration, cells;
  } cases[] = {{0, 1}, {1, 4}, {2, 16}, {3, 64}, {9, 64}};
  for (const sCase& c : cases) {
    cLabelBackEffect effect;
    effect.Init(EffectDesc(c.iteration, 1000));
    // The seed is reset per case, so the cuts do not depend on how many random numbers the
    // previous case used up.
    RandomSeed = 0;
    effect.GenerateCells();
    ASSERT_EQ(effect.GetCellCount(), c.cells) << c.iteration;
    // The bounds start inverted so the first cell replaces them all. Menu y points up, so top
    // looks for the largest value and bottom for the smallest.
    float area = 0, left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
    for (int i = 0; i < effect.GetCellCount(); ++i) {
      const sLabelBackCell& cell = effect.GetCell(i);
      area += cell.width * cell.height;
      // Cell positions are in menu units but sizes are in pixels, so a size is multiplied by the
      // screen scale before it is added to a position.
      left = std::min(left, cell.x - cell.width * ux / 2);
      right = std::max(right, cell.x + cell.width * ux / 2);
      top = std::max(top, cell.y + cell.height * uy / 2);
      bottom = std::min(bottom, cell.y - cell.height * uy / 2);
      // Lives are staggered by 0.2 in cell order: 1.0, 1.2, 1.4, 1.6 and so on. A cell stays dark
      // while its life is above 1, which is what makes the cells light up one after another.
      EXPECT_FLOAT_EQ(cell.life, 0.8f + 0.2f * static_cast<float>(i + 1));
    }
    // Area and bounds are both needed: a shifted set of cells would keep the right area, and a set
    // with a hole in it could still reach all four edges.
    EXPECT_NEAR(area, 200.0f * 100.0f, 0.5f) << c.iteration;
    EXPECT_NEAR(left, 1 - 100 * ux, 1e-4f);
    EXPECT_NEAR(right, 1 + 100 * ux, 1e-4f);
    EXPECT_NEAR(top, 2 + 50 * uy, 1e-4f);
    EXPECT_NEAR(bottom, 2 - 50 * uy, 1e-4f);
  }
  // The first pass cuts the element at the first two draws from state 0 (38 and 7719: 0 and 14 of 60).
  cLabelBackEffect effect;
  effect.Init(EffectDesc(1, 1000));
  RandomSeed = 0;
  effect.GenerateCells();
  // The cuts are 0.2 plus the drawn hundredths: 0.2 + 0.00 and 0.2 + 0.14. That makes the columns
  // 40 and 160 wide and the rows 34 and 66 high, with both cells of the first column coming before
  // those of the second.
  const float a = 0.2f, b = 0.34f;
  const struct {
    float w, h;
  } expected[4] = {{a * 200, b * 100}, {a * 200, (1 - b) * 100}, {(1 - a) * 200, b * 100}, {(1 - a) * 200, (1 - b) * 100}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(effect.GetCell(i).width, expected[i].w, 1e-3f) << i;
    EXPECT_NEAR(effect.GetCell(i).height, expected[i].h, 1e-3f) << i;
  }
  // Each row of that pass spans the element's width.
  EXPECT_NEAR(effect.GetCell(0).width + effect.GetCell(2).width, 200, 1e-3f);
  EXPECT_NEAR(effect.GetCell(1).width + effect.GetCell(3).width, 200, 1e-3f);
}

// Opacity is 0 at life 1 and above, peaks at 0.5 and falls again towards 0. At 0.75 it is (1 -
// 0.75) x 2 x 255 = 127.5, cut to 127, the same as at 0.25 on the way down.
TEST_F(DecorationTest, CellsLightUpOneAfterAnotherAndFade) {
  EXPECT_EQ(cLabelBackEffect::CellOpacity(0.75f), 127);
  EXPECT_EQ(cLabelBackEffect::CellOpacity(1.2f), 0);
  EXPECT_EQ(cLabelBackEffect::CellOpacity(0.5f), 255);
  EXPECT_EQ(cLabelBackEffect::CellOpacity(0.25f), 127);

  cLabelBackEffect effect;
  effect.Init(EffectDesc(1, 1000));
  effect.GenerateCells();
  // A quarter of the 1000 ms life passes before the first Render. That call still shows the lives
  // as they were cut; the elapsed time shows in the second call, although the clock has not moved
  // in between.
  cGameEngine::SimulatedTime = 250;
  cLayerManager::BeginFrame();
  effect.Render();  // cell 0 still at life 1: nothing shows
  EXPECT_TRUE(test::StagedVertices().empty());
  cLayerManager::BeginFrame();
  effect.Render();  // cell 0 at 0.75, cell 1 at 0.95, the others still waiting
  const auto staged = test::StagedVertices();
  ASSERT_EQ(staged.size(), 12u);  // two quads as triangles
  // Each quad takes six staged vertices, so index 0 belongs to cell 0 and index 6 to cell 1. Cell
  // 1 started at 1.2 and is now at 0.95, giving 0.05 x 2 x 255 = 25.5, cut to 25.
  EXPECT_EQ(Alpha(staged[0].colour), 127u);
  EXPECT_EQ(Alpha(staged[6].colour), 25u);
  effect.Release();
}

// On a page the effect runs by itself: the first frame cuts the cells, and once they have all faded the next
// frame cuts new ones, so it keeps lighting up while its page is shown; a hidden effect cuts nothing.
TEST_F(DecorationTest, APageKeepsItsLabelBackEffectGoing) {
  cMenuPage page;
  page.Init();
  cLabelBackEffect* effect = page.AddLabelBackEffect(EffectDesc(1, 100));
  sLabelBackEffectDesc hiddenDesc = EffectDesc(1, 100);
  hiddenDesc.visible = 0;
  cLabelBackEffect* hidden = page.AddLabelBackEffect(hiddenDesc);
  page.SetActive(true);
  float ux = 1, uy = 1;
  GetMenuScreenScale(800, 600, &ux, &uy);
  // Every drawn corner (frame pixels, y up from the middle) lies on the element, 200 x 100 pixels round (1, 2)
  // within the rounding to whole pixels, not round twice its position.
  int strays = 0;
  // Runs one page frame at time t, adds any corner outside the element to strays and returns the
  // number of staged vertices. The frame is 800 x 600, so its middle is (400, 300); dividing the
  // menu position by the scale turns it into pixels, and the limits 102 and 52 are the half sizes
  // plus 2 pixels of slack.
  auto frame = [&](u32 t) {
    cGameEngine::SimulatedTime = t;
    cLayerManager::BeginFrame();
    page.Process(static_cast<float>(t), 0, 0);
    const auto staged = test::StagedVertices();
    for (const sMenuVertex& v : staged)
      strays += std::fabs(v.x - 400 - 1 / ux) > 102 || std::fabs(v.y - 300 - 2 / uy) > 52;
    return staged.size();
  };
  EXPECT_EQ(effect->GetCellCount(), 0);
  frame(0);
  EXPECT_EQ(effect->GetCellCount(), 4);
  // The four cells live 1.0 to 1.6 lives of 100 ms: all faded by 160 ms, lit again in the next round.
  bool litFirst = false, spent = false, litAgain = false;
  // The loop runs to 400 ms, well past the 160 ms at which the last cell of the first round fades.
  // Once spent is set it stays set, so any later frame that stages vertices counts for a new round
  // of cells.
  for (u32 t = 10; t <= 400; t += 10) {
    const size_t drawn = frame(t);
    if (!spent) {
      litFirst |= drawn > 0;
      spent = effect->IsSpent();
    } else {
      litAgain |= drawn > 0;
    }
  }
  EXPECT_TRUE(litFirst);
  EXPECT_TRUE(spent);
  EXPECT_TRUE(litAgain);
  EXPECT_EQ(strays, 0);
  EXPECT_EQ(hidden->GetCellCount(), 0);
  page.Done();
}

// An iteration of -2 is raised to 0, which leaves one cell, and a life time of 0 is raised to 1
// ms.
TEST_F(DecorationTest, DamagedLifeTimeAndIterationAreBounded) {
  cLabelBackEffect effect;
  effect.Init(EffectDesc(-2, 0));
  EXPECT_EQ(effect.GetCellLifeTime(), 1);
  EXPECT_EQ(effect.GetIteration(), 0);
  effect.GenerateCells();
  cGameEngine::SimulatedTime = 5000;
  // Two renders are needed because elapsed time shows one call late. After 5000 ms at a 1 ms life
  // the cell's life stops at 0 instead of running far below it.
  effect.Render();
  effect.Render();
  EXPECT_EQ(effect.GetCell(0).life, 0);
  effect.Release();
}

TEST_F(DecorationTest, PulseRowOffsetsItsQuadsAlongThePeriod) {
  test::WriteLayerTexture("pulse.tga", 32, 32, 0xFFFFFFFF);
  cPulseRow row;
  row.Init("Pulse", "pulse.tga", 0, 0, 0, 2, 1, 3, 1.5f, 2.0f, 0);
  EXPECT_EQ(row.GetCount(), 3);
  // Clearing the recording after Init leaves just the row's own draws to count.
  rec->ClearRecording();
  row.Update();
  row.Render();
  ASSERT_EQ(DrawCount(), 3);
  // Linear curve: the offsets 0, 0.25 and 0.5 s of a 2 s period give 0, 1/8 and 1/4 of full alpha.
  const u32 alphas[3] = {0, 31, 63};
  // The expected alphas are 255 / 8 = 31.9 and 255 / 4 = 63.75 with the fraction cut off, not
  // rounded.
  for (int i = 0; i < 3; ++i) {
    const sMenuVertex v = DrawnVertex(rec->draws[i], 0);
    EXPECT_EQ(Alpha(v.colour), alphas[i]) << i;
  }
  cPulseRow big;
  // Asks for 30 quads and a zero period, to show that the count is held at PULSE_ROW_QUADS and the
  // period falls back to 1.
  big.Init("Big", "pulse.tga", 0, 0, 0, 1, 1, 30, 1, 0, 0);
  EXPECT_EQ(big.GetCount(), PULSE_ROW_QUADS);
  EXPECT_EQ(big.GetPeriod(), 1.0f);  // a zero period would never end the catch-up loop
}

// Renders one flame a quarter into its life and checks its colour, then asks a group for more
// flames than it can hold.
TEST_F(DecorationTest, FlamesRampTheirColourAndGroupsStopAtTwenty) {
  sFlameDesc d{};
  CopyTextField(d.image.name, "Flame");
  CopyTextField(d.image.group, "NULL");
  d.image.width = d.image.height = 128;
  d.image.opacity = 255;
  d.image.visible = 1;
  d.image.texBottomRight.Set(64, 32, 0);
  d.image.layer = layer;
  d.lifeTimeMs = 1000;
  d.count = 1;
  cFlame flame;
  flame.Init(d);
  flame.SetScale(1, 1, 1);
  cLayerManager::BeginFrame();
  flame.Render(250);
  EXPECT_FLOAT_EQ(flame.GetLife(), 0.25f);
  // The quad is reached through the class, not through the flame, so it has to be read before
  // another flame is rendered.
  const sMenuVertex* quad = cFlameSprite::GetQuad();
  EXPECT_EQ(quad[0].colour & 0xFFFFFF, 0xFFE386u);  // (255, 227, 134)
  EXPECT_EQ(Alpha(quad[0].colour), 187u);           // (1 - 0.25) x 250
  // Six staged vertices are one quad drawn as two triangles.
  EXPECT_EQ(test::StagedVertices().size(), 6u);
  flame.Release();

  sFlameGroupDesc g{};
  CopyTextField(g.name, "Fire");
  g.layer = layer;
  // Asks for 30 flames; the group keeps FLAME_GROUP_MAX of them.
  g.count = 30;
  g.lifeTimeMs = 500;
  cFlameGroup group;
  group.Init(g);
  EXPECT_EQ(group.GetCount(), FLAME_GROUP_MAX);
  EXPECT_FLOAT_EQ(group.GetFlame(0)->GetStart(), 2000);
  group.Release();
}

TEST_F(DecorationTest, EffectSpriteFadesOutAndHides) {
  sImageDesc d{};
  CopyTextField(d.name, "Spark");
  CopyTextField(d.group, "NULL");
  d.width = d.height = 16;
  d.opacity = 255;
  d.visible = 1;
  d.layer = layer;
  cEffectSprite sprite;
  sprite.Init(d);
  // Fades from 255 to 0 over one second, starting at time 0. Half way, at 500 ms, the opacity is
  // 127.5, cut to 127.
  sprite.StartFade(255, 0, 0, 1);
  EXPECT_EQ(sprite.GetMode(), SPRITE_MODE_FADE);
  cGameEngine::SimulatedTime = 500;
  sprite.StepFade();
  EXPECT_EQ(sprite.opacity, 127);
  EXPECT_TRUE(sprite.IsShown());
  cGameEngine::SimulatedTime = 1000;
  // There is no StepFade call here: Render steps the fade itself, and on reaching the end it hides
  // the sprite and clears the mode.
  sprite.Render();
  EXPECT_FALSE(sprite.IsShown());
  EXPECT_EQ(sprite.GetMode(), SPRITE_MODE_NONE);
  sprite.Release();
}

// A scene object that records the matrix it is drawn with and how many device calls came before.
class cProbeObject : public cObject {
 public:
  explicit cProbeObject(platform::cRecordingDevice* device) : device(device) {}
  void Draw(cMatrix* matrix) override {
    // The matrix is copied, so a test can still read it after the page has finished the frame.
    drawn = *matrix;
    // The number of device calls so far shows whether any state was set up before the object drew
    // itself.
    callsBefore = device->calls.size();
    ++draws;
  }
  // Borrowed from the fixture; the probe does not delete it.
  platform::cRecordingDevice* device;
  cMatrix drawn;
  size_t callsBefore = 0;
  int draws = 0;
};

// Puts two 3D objects on one page to show that they share a single depth clear, then rebuilds the
// first one's matrix by hand and compares all 16 entries.
TEST_F(DecorationTest, ThreeDObjectTurnsWithSimulatedTimeAfterOneDepthClear) {
  s3DObjectDesc d{};
  CopyTextField(d.name, "Gun");
  CopyTextField(d.group, "NULL");
  CopyTextField(d.shader, "shaders\\halvo_pr.shd ");
  d.position.Set(1, 2, 3);
  // With y and z at 0, a per-axis scale would flatten the model, so this shows that x alone sets
  // the size.
  d.scale.Set(2, 0, 0);
  d.visible = 1;
  cMenuPage page;
  std::filesystem::create_directories("fv/menu");
  test::WriteCurve("fv/menu/slide.fv");
  page.Init();
  page.SetVisible(true);
  c3DObject* first = page.Add3DObject(d);
  CopyTextField(d.name, "Knife");
  c3DObject* second = page.Add3DObject(d);
  EXPECT_EQ(first->GetZOrder(), 2);

  rec->ClearRecording();
  page.Process(0, 0, 0);  // no objects yet: nothing drawn, but the depth is cleared once
  EXPECT_EQ(Calls("Clear").size(), 1u);

  cProbeObject gun(rec), knife(rec);
  // The page is given plain pointers to objects on the stack. They still exist when page.Done runs
  // at the end of the test.
  first->SetObject(&gun);
  second->SetObject(&knife);
  // One second of simulated time turns the object by 200 degrees about y.
  cGameEngine::SimulatedTime = 1000;
  rec->ClearRecording();
  page.Process(1000, 0, 0);
  EXPECT_EQ(Calls("Clear").size(), 1u);
  EXPECT_EQ(gun.draws, 1);
  EXPECT_EQ(knife.draws, 1);
  EXPECT_FLOAT_EQ(first->GetLastAngles().y, 200);
  EXPECT_GT(gun.callsBefore, 0u);  // the effect's first pass set the device state before the draw
  // Uniform scale from the x size factor, moved to the position on the menu plane.
  const cVector row0 = gun.drawn.Row(0);
  // Rotation does not change a row's length, so the length of row 0 is the scale factor itself.
  EXPECT_NEAR(std::sqrt(row0.x * row0.x + row0.y * row0.y + row0.z * row0.z), 2, 1e-5f);
  EXPECT_NEAR(gun.drawn.Row(3).x, 1, 1e-5f);
  EXPECT_NEAR(gun.drawn.Row(3).y, 2, 1e-5f);
  EXPECT_NEAR(gun.drawn.Row(3).z, 3, 1e-5f);
  cMatrix expected;
  expected.Ident();
  cMatrix turn;
  turn.Ident();
  turn.Rotate(cVector(0, 200, 0));
  turn.Translate(cVector(1, 2, 3));
  // The order matters: scaling comes first, then turning and moving. Scaling last would also scale
  // the position and put the object at (2, 4, 6) instead of (1, 2, 3).
  expected.Scale(2);
  expected.Concat(turn);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(gun.drawn.m[i], expected.m[i], 1e-5f) << i;
  page.Done();
}

TEST_F(DecorationTest, BackdropDrawsSixQuadsWithFiveTextures) {
  const char* files[5] = {"f1.tga", "f2.tga", "a1.tga", "a2.tga", "afmix.tga"};
  for (int i = 0; i < 5; ++i)
    test::WriteLayerTexture(std::string("Backdrop/") + files[i], 16, 16, 0xFF000000u | static_cast<u32>(i));
  cMenuBackdrop backdrop;
  backdrop.Init("Back", "Backdrop/");
  for (int k = 0; k < BACKDROP_QUADS; ++k) ASSERT_NE(backdrop.GetQuadTexture(k), nullptr) << k;
  // Six quads share five textures because the last two use the same one; they differ in the part
  // of it they show, with u starting at 0 and at 0.5.
  EXPECT_EQ(backdrop.GetQuadTexture(4), backdrop.GetQuadTexture(5));
  rec->ClearRecording();
  backdrop.Render();
  ASSERT_EQ(DrawCount(), BACKDROP_QUADS);
  // The columns are 15.04 units apart: -18.5, -3.46 and 11.58.
  const float x0[BACKDROP_QUADS] = {-18.5f, -3.46f, -18.5f, -3.46f, 11.58f, 11.58f};
  const float u0[BACKDROP_QUADS] = {0, 0, 0, 0, 0, 0.5f};
  const float vBottom[BACKDROP_QUADS] = {1, 1, 0.875f, 0.875f, 1, 0.875f};
  for (int k = 0; k < BACKDROP_QUADS; ++k) {
    const platform::sRecordedDraw& draw = rec->draws[k];
    // The six quads lie in one array of four vertices each, so quad k starts at vertex 4k. Its
    // first vertex is the lower left corner, which is why v is checked against the bottom values.
    const sMenuVertex v = DrawnVertex(draw, 4 * k);
    EXPECT_FLOAT_EQ(v.x, x0[k]) << k;
    EXPECT_FLOAT_EQ(v.u, u0[k]) << k;
    EXPECT_FLOAT_EQ(v.v, vBottom[k]) << k;
    EXPECT_EQ(draw.state.texture[0], backdrop.GetQuadTexture(k)->texture) << k;
  }
  backdrop.Release();
}

TEST_F(DecorationTest, CursorFollowsThePointerAndLogsAMissingTexture) {
  cMenuCursor cursor;
  cursor.Init("Cursor");
  cursor.SetPointer(0.5f, 0.5f, 0);
  // The texture file was not written, and two frames give two log entries and two draws: the
  // message repeats with every frame, and the cursor is still drawn.
  for (int frame = 0; frame < 2; ++frame) cursor.Render();
  float x = 0, y = 0;
  cursor.GetScreenPosition(&x, &y);
  // The pointer runs from 0 to 1 with y down, while menu y points up, hence the subtraction from
  // 14.45. The centre comes out as (-0.05, 0.05).
  EXPECT_NEAR(x, 0.5f * 38.5f - 19.3f, 1e-5f);
  EXPECT_NEAR(y, 14.45f - 0.5f * 28.8f, 1e-5f);
  // The constant turn with its pivot: the sprite's corner (0, 0) lands at the pointer minus the pivot.
  cMatrix turn;
  turn.Zrotate(2534.6177f);
  // This is where the turn takes the point (-1, 1, 0). Subtracting it from the pointer position
  // makes that point of the sprite, not its origin, land on the pointer.
  const cVector pivot = turn.Row(3) - turn.Row(0) + turn.Row(1);
  const cMatrix& m = cursor.GetLastMatrix();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.Row(0)[i], turn.Row(0)[i], 1e-5f);
  EXPECT_NEAR(m.Row(3).x, x - pivot.x, 1e-4f);
  EXPECT_NEAR(m.Row(3).y, y - pivot.y, 1e-4f);
  EXPECT_EQ(LogCount("texture1bajvan"), 2);
  EXPECT_EQ(DrawCount(), 2);
  cursor.Release();
}

// The 48 x 48 texture is a 3 x 3 set of cells spread over 4 x 4 tiles: the outer tiles use the
// outer cells, and the two middle ones repeat the middle cell.
TEST_F(DecorationTest, TiledPanelCutsItsSixteenTilesFromTheAtlas) {
  test::WriteLayerTexture("panel.tga", 48, 48, 0xFFFFFFFF);
  cTiledPanel panel;
  panel.Init("Panel", "panel.tga", 0, 0, 0, 1, 1);
  rec->ClearRecording();
  panel.Render();
  ASSERT_EQ(DrawCount(), 16);
  auto cellOf = [](int tile) { return tile == 0 ? 0 : tile == 3 ? 2 : 1; };
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Vertex 0 is the tile's lower left corner, so u is the cell's left edge but v is its bottom
      // edge. The last row, for example, has v = (2 + 1) / 3 = 1.
      const sMenuVertex v = DrawnVertex(rec->draws[r * 4 + c], 0);
      EXPECT_NEAR(v.u, cellOf(c) / 3.0f, 1e-5f) << r << "," << c;
      EXPECT_NEAR(v.v, (cellOf(r) + 1) / 3.0f, 1e-5f) << r << "," << c;
    }
  }
  panel.Release();
}

TEST_F(DecorationTest, WorldTextLaysOutByAlignmentAndPreparesGlyphQuads) {
  test::WriteLayerTexture("font.tga", 256, 128, 0xFFFFFFFF);
  cWorldText text;
  cWorldText::sInit d;
  d.name = "A name of forty characters, far too long";
  d.text = "AB";
  d.textureFile = "font.tga";
  d.size = 2;
  d.spacing = 0.5f;
  text.Init(d);
  // The 40-character name is cut to its first 24 characters.
  EXPECT_STREQ(text.GetNameCopy(), "A name of forty characte");
  EXPECT_EQ(text.GetLength(), 2);
  text.SetGlyph('A', 0, 0, 10, 16);
  text.SetGlyph('B', 10, 0, 30, 16);
  float sx = 0;
  GetMenuScreenScale(800, 600, &sx, nullptr);
  // A glyph advances by its pixel width x size x screen scale, plus the spacing. The spacing
  // follows the last glyph too, so two glyphs count it twice.
  const float width = (10 * 2 * sx + 0.5f) + (20 * 2 * sx + 0.5f);
  // Alignment 0 gives no offset, 1 gives half the width and 2 the full width. The unknown value 7
  // behaves like 2.
  const struct {
    int align;
    float offset;
  } cases[] = {{0, 0}, {1, width / 2}, {2, width}, {7, width}};
  for (const auto& c : cases) {
    text.SetAlign(c.align);
    text.Layout();
    EXPECT_NEAR(text.GetAlignOffset(), c.offset, 1e-5f) << c.align;
  }
  // Glyphs are numbered from the space character, so the index is the character code minus 32. The
  // quad is then read through the class, in the order upper left, lower left, upper right, lower
  // right.
  text.SetGlyphQuad('B' - 32, 0x80FF0000u);
  const sMenuVertex* q = cWorldText::GetGlyphQuad();
  EXPECT_FLOAT_EQ(q[0].u, 10 / 256.0f);  // upper left
  EXPECT_FLOAT_EQ(q[0].v, 0);
  EXPECT_FLOAT_EQ(q[1].v, 16 / 128.0f);  // lower left
  EXPECT_FLOAT_EQ(q[3].u, 30 / 256.0f);  // lower right
  EXPECT_EQ(q[2].colour, 0x80FF0000u);
  // The delay is in seconds and counts from the simulated time of the call, here 0. At 999 ms the
  // old text stays; at exactly 1000 ms the new one takes over.
  text.SetTextDelayed("later", 1);
  cGameEngine::SimulatedTime = 999;
  text.UpdateDelayedText();
  EXPECT_STREQ(text.GetText(), "AB");
  cGameEngine::SimulatedTime = 1000;
  text.UpdateDelayedText();
  EXPECT_STREQ(text.GetText(), "later");
}

}  // namespace
