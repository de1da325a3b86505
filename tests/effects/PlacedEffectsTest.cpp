// The level's placed effects: "scene.fxs" into the six placement groups, the definition files, the instances each
// kind writes and the registers of its draw, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "kernel/Log.h"
#include "tests/effects/SceneEffectsFixture.h"

namespace {

constexpr const char* FXS = "Scene/Test/scene.fxs";

// Builds a single cEffects block whose entries sit at x = 0, 1, 2 and so on, with y and z at 0, so
// a stored x tells which entry of the file landed in a slot. The extra words go inside the braces
// after Size, which is where "Type 0" has to stand.
std::string Fires(int count, const char* keyword = "cFire", const char* extra = "") {
  std::string text = "cEffects {\n";
  for (int i = 0; i < count; ++i)
    text += std::string(keyword) + " { Position { " + std::to_string(i) + " 0 0 } Size 400 " + extra + " }\n";
  return text + "}\n";
}

// Reads the whole log again on each call and counts the matches, moving on by one character after
// a hit. A log that cannot be opened counts as 0. Since the log may already hold the text, callers
// compare the count before and after a step.
int CountInLog(const std::string& text) {
  std::ifstream in(logGetPath());
  std::stringstream all;
  all << in.rdbuf();
  const std::string log = all.str();
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// Mirrors the vertex bytes of the draws: 24 bytes of position and normal, 4 of colour and 16 of
// two texture coordinates, 44 in all. VertexAs copies raw bytes into it, so the order and size of
// the fields must stay in step with what the effects write.
struct sVertex39 {
  float p[3], n[3];
  u32 colour;
  float uv0[2], uv1[2];
};

}  // namespace

class PlacedEffectsTest : public SceneEffectsTest {
 protected:
  // Done comes first, so the effects let go of their things while what the base fixture set up
  // still exists.
  void TearDown() override {
    effects.Done();
    SceneEffectsTest::TearDown();
  }
  // Stands for entering a level. A second call replaces the placements of the first, which lets
  // one test load many texts into the same effects object.
  void Load(const std::string& text) {
    WriteFile(FXS, text);
    effects.LoadPlacement(FXS);
  }
  // The counts of fire, smoke 0, smoke 1, sparks, bursts, signal lights.
  std::vector<int> Counts() {
    // The burst keyword feeds two of these groups: cBoom of type 0 counts under boom, type 1 under
    // signal, and type 2 under neither.
    return {effects.fire.Arrays().group.count,     effects.smoke.Arrays().group.count,
            effects.smoke.SecondArrays().group.count, effects.electric.Arrays().group.count,
            effects.boom.Arrays().group.count,     effects.signal.Arrays().group.count};
  }
  cEffects effects;
};

TEST_F(PlacedEffectsTest, PlacementFilesFillTheirGroups) {
  effects.Init(0);
  // The type row traces as follows: the first cSmoke sets type 1, the second names none and keeps
  // it, and the cBoom keeps it as well, giving two smokes of type 1 and one signal light. In the
  // nested row the cFire sits inside an anonymous block and is passed over, while the cElectric
  // after that block still counts.
  const struct {
    const char* name;
    std::string text;
    std::vector<int> counts;
  } rows[] = {
      {"one fire", "cEffects { cFire { Position { 1 2 3 } Size 400 } }", {1, 0, 0, 0, 0, 0}},
      {"smoke of both types", "cEffects { cSmoke { Type 0 } cSmoke { Type 1 } }", {0, 1, 1, 0, 0, 0}},
      {"bursts of types 0, 1 and 2", "cEffects { cBoom { Type 1 } cBoom { Type 2 } cBoom { Type 0 } }",
       {0, 0, 0, 0, 1, 1}},
      {"type carried to the next entry", "cEffects { cSmoke { Type 1 } cSmoke { } cBoom { } }", {0, 0, 2, 0, 0, 1}},
      {"type has no meaning for fires and sparks", "cEffects { cFire { Type 5 } cElectric { Type 5 } cSmoke { } }",
       {1, 1, 0, 1, 0, 0}},
      {"nested block before the entries", "cEffects { { cFire { } { } } cElectric { Direction { 0 0 1 } } }",
       {0, 0, 0, 1, 0, 0}},
      {"several blocks add up, words outside are passed over",
       "cFire { } cEffects { cFire { } } junk cEffects { cFire { } }", {2, 0, 0, 0, 0, 0}},
      {"an entry cut off by the end of the file still counts", "cEffects { cElectric { Position { 1 2", {0, 0, 0, 1, 0, 0}},
      {"120 fires draw 99", Fires(120), {99, 0, 0, 0, 0, 0}},
      {"another level without the file", "", {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    // An empty text marks the row for a level whose file was not written; the counts of the row
    // before must fall back to 0.
    if (row.text.empty()) {
      effects.LoadPlacement("Scene/Other/scene.fxs");
    } else {
      Load(row.text);
    }
    EXPECT_EQ(Counts(), row.counts) << row.name;
  }
  // Sizes are stored divided by 400: 400 becomes 1 and 8 becomes 0.02. The second fire gives no
  // size and the burst no position, so both show what is carried over from the entry before, even
  // from one kind to another.
  Load("cEffects { cFire { Position { 1 2 3 } Size 400 } cFire { Position { -1 x 2.5 } } cBoom { Size 8 Type 1 } }");
  const sPlacement& first = effects.fire.Arrays().group.entries[0];
  const sPlacement& second = effects.fire.Arrays().group.entries[1];
  EXPECT_EQ(cVector(first.x, first.y, first.z), cVector(1, 2, 3));
  EXPECT_FLOAT_EQ(first.size, 1.0f);
  EXPECT_EQ(cVector(second.x, second.y, second.z), cVector(-1, 0, 2.5f)) << "a token without a number reads 0";
  EXPECT_FLOAT_EQ(second.size, 1.0f) << "the size of the entry before";
  // The burst has type 1, so it is found in the signal group, with the x of the second fire.
  EXPECT_EQ(cVector(effects.signal.Arrays().group.entries[0].x, 0, 0), cVector(-1, 0, 0));
  EXPECT_FLOAT_EQ(effects.signal.Arrays().group.entries[0].size, 0.02f);

  // Fires 0 to 98 keep their own slots, while 99 to 119 all land in slot 99, which ends with x =
  // 119. The count stays at 99, so that last slot is stored but not drawn.
  Load(Fires(120));
  EXPECT_EQ(effects.fire.Arrays().group.entries[98].x, 98.0f);
  EXPECT_EQ(effects.fire.Arrays().group.entries[99].x, 119.0f) << "every later fire writes over the last entry";
}

TEST_F(PlacedEffectsTest, AGroupKeepsAHundredAndLogsOnce) {
  effects.Init(0);
  const int before = CountInLog("more than 100 placements");
  // Two blocks in one file overflow two groups, by 30 and by 10 entries. Unlike the fires, these
  // groups do draw their hundredth entry, and a full one leaves it alone. The 40 surplus entries
  // together may add just one log line.
  Load(Fires(130, "cSmoke", "Type 0") + Fires(110, "cElectric"));
  EXPECT_EQ(effects.smoke.Arrays().group.count, 100);
  EXPECT_EQ(effects.electric.Arrays().group.count, 100);
  EXPECT_EQ(effects.smoke.Arrays().group.entries[99].x, 99.0f) << "the later ones are dropped";
  EXPECT_EQ(CountInLog("more than 100 placements") - before, 1);
}

TEST_F(PlacedEffectsTest, DefinitionFiles) {
  // The text mixes good and bad input: "nan" must read as 0, and the unknown word Bogus with its
  // number must not disturb the rest. The second block names no YPos, so the 7 of the first has to
  // survive it.
  WriteFile("Particles/StaticFire.dat", "cStaticFire { ColorAdd 1 2 3 4 YPos 7 ParticleSize nan Bogus 9 }\n"
                                        "cStaticFire { Gravity -2 DiversityXYZ 1 2 }");
  WriteFile("Particles/Static.dat", "cElectric { NumberofParticles 2.5 } cBoom { TimeScale 0.5 }");
  WriteFile("Particles/StaticSignalLike.dat", "cStaticSignalLike { TimeScale 3 4 Dynpars 5 6 PdAlpha 0.25 }");
  effects.Init(0);
  Load("");
  EXPECT_EQ(std::vector<float>(effects.fire.colorAdd, effects.fire.colorAdd + 4), std::vector<float>({1, 2, 3, 4}));
  EXPECT_EQ(effects.fire.yPos, 7.0f);
  EXPECT_EQ(effects.fire.particleSize, 0.0f);
  EXPECT_EQ(effects.fire.gravity, -2.0f) << "a later block reads over the values";
  // "DiversityXYZ 1 2 }" takes the brace as its third number; the block then runs to the end of the file.
  EXPECT_EQ(effects.fire.diversity[2], 0.0f);
  EXPECT_FLOAT_EQ(effects.electric.numberOfParticles, 2.5f);
  EXPECT_FLOAT_EQ(effects.boom.timeScale, 0.5f) << "a burst block right after the sparks";
  EXPECT_EQ(effects.signal.timeScale[1], 4.0f);
  EXPECT_EQ(effects.signal.dynpars[0], 5.0f);
  EXPECT_EQ(effects.signal.pdAlpha, 0.25f);
  // A missing file leaves the values.
  std::filesystem::remove("Particles/Static.dat");
  // With Static.dat gone, the 0.5 read earlier must still stand rather than fall back to a
  // default.
  Load("");
  EXPECT_FLOAT_EQ(effects.boom.timeScale, 0.5f);
}

TEST_F(PlacedEffectsTest, InstancesCopiesAndCaps) {
  WriteFile("Particles/Static.dat", "cElectric { NumberofParticles 2.5 }");
  effects.Init(0);
  Load(Fires(3));
  // A fire has 35 copies of one triangle, so 3 fires give 105 triangles and 315 vertices.
  EXPECT_EQ(effects.fire.Arrays().triangles, 105);
  DrawInScene([&] { effects.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& d = rec->draws[0];
  EXPECT_EQ(d.call.primitiveCount, 105u);
  // Triangles run through all fires of copy 0, then copy 1, and so on. Copy 34 of fire 2 is
  // triangle 3 * 34 + 2 = 104, the last one, and the 1 added picks its second corner, vertex 313.
  EXPECT_EQ(d.call.numVertices, 315u);
  // Triangle 3 x c + p: copy c of fire p.
  const auto v = VertexAs<sVertex39>(d, 3 * (3 * 34 + 2) + 1);
  // The normal carries the position of the placement, and p only the corner of the triangle.
  EXPECT_EQ(cVector(v.n[0], v.n[1], v.n[2]), cVector(2, 0, 0));
  // The value grows with placement + 100 * copy, here 3402, so a hundred placements can share a
  // copy without two triangles getting the same number.
  EXPECT_FLOAT_EQ(v.uv1[0], (2 + 100 * 34) * 0.753827f);
  EXPECT_FLOAT_EQ(v.uv1[1], 1.0f);
  EXPECT_EQ(cVector(v.p[0], v.p[1], v.p[2]), cVector(-1, -0.732f, 0));
  EXPECT_EQ(v.colour, 0xFFFFFFFFu);

  Load(Fires(30));
  // 30 fires would need 1050 triangles. The cap of 800 is reached after 26 full copies (780) and
  // 20 fires of copy 26.
  EXPECT_EQ(effects.fire.Arrays().triangles, 800) << "the cap within copy 26";
  Load(Fires(4, "cElectric") + Fires(2, "cBoom", "Type 0") + Fires(2, "cBoom", "Type 1"));
  // The copy number is compared with the fractional 2.5, so copies 0, 1 and 2 are written: 4
  // sparks * 3 = 12.
  EXPECT_EQ(effects.electric.Arrays().triangles, 12) << "copies 0, 1 and 2";
  EXPECT_EQ(effects.boom.Arrays().triangles, 70);
  // A signal light takes 70 triangles, twice the 35 of a burst.
  EXPECT_EQ(effects.signal.Arrays().triangles, 140);
  EXPECT_EQ(effects.fire.Arrays().triangles, 0);
  DrawInScene([&] { effects.Draw(); });
  // Sparks, signal lights, bursts: the kinds' order.
  ASSERT_EQ(rec->draws.size(), 3u);
  EXPECT_EQ(rec->draws[0].call.primitiveCount, 12u);
  EXPECT_EQ(rec->draws[1].call.primitiveCount, 140u);
  EXPECT_EQ(rec->draws[2].call.primitiveCount, 70u);
  const auto boom = VertexAs<sVertex39>(rec->draws[2], 3 * 5);  // triangle 5: copy 2 of burst 1
  EXPECT_EQ(boom.uv1[0], 2.0f);
  EXPECT_EQ(boom.p[2], 1.0f);

  Load(Fires(2, "cFire"));
  DrawInScene([&] { effects.Draw(); });
  // The recorded draws are those of the latest scene, so a kind left over from the last level
  // would show up here as a second draw.
  ASSERT_EQ(rec->draws.size(), 1u) << "the sparks of the level before are gone";
  Load(Fires(1, "cElectric"));
  DrawInScene([&] { effects.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  EXPECT_EQ(rec->draws[0].call.primitiveCount, 3u);
}

TEST_F(PlacedEffectsTest, SmokeGroupsDrawTypeOneFirstWithItsRegisters) {
  effects.Init(0);
  Load("cEffects { cSmoke { Type 1 Position { 5 0 0 } } }");
  DrawInScene([&] { effects.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& d = rec->draws[0];
  EXPECT_EQ(d.call.primitiveCount, 20u);
  EXPECT_EQ(VertexAs<sVertex39>(d, 0).n[0], 5.0f);
  EXPECT_EQ(Register(d, 12), cVector(10, -0.25f, 1.5f));
  EXPECT_EQ(Register(d, 14), cVector(-1, -1, -1));
  // The file lists type 0 first, yet type 1 must be drawn first. The x of 5 or 7 in the first
  // vertex's normal tells which group a draw belongs to.
  Load("cEffects { cSmoke { Type 0 Position { 7 0 0 } } cSmoke { Type 1 Position { 5 0 0 } } }");
  DrawInScene([&] { effects.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  EXPECT_EQ(VertexAs<sVertex39>(rec->draws[0], 0).n[0], 5.0f);
  EXPECT_EQ(VertexAs<sVertex39>(rec->draws[1], 0).n[0], 7.0f);
  // The third number of register 12 differs between the groups, 1.5 for type 1 and 2.5 for type 0,
  // so it has to be set again between the two draws.
  EXPECT_EQ(Register(rec->draws[1], 12), cVector(10, -0.25f, 2.5f));
  EXPECT_FLOAT_EQ(W(rec->draws[1], 17), 0.1f);
  EXPECT_EQ(Register(rec->draws[1], 17), cVector(0.72927f, 2.3f, 3));
}

TEST_F(PlacedEffectsTest, BillboardAnglesAndTheFogRegister) {
  // A view turned 30 degrees about y, then pitched 20 about x.
  cMatrix view, pitch;
  view.Ident();
  view.Yrotate(30);
  pitch.Ident();
  pitch.Xrotate(20);
  view.Concat(pitch);
  const sBillboardAngles angles = BillboardAngles(view);
  // The sign is taken from the matrix itself, so the test does not depend on which way Yrotate
  // turns. The size of the sine is that of 30 degrees, 0.5.
  const float yawSign = view.m[8] > 0 ? 1.0f : -1.0f;
  EXPECT_NEAR(std::fabs(angles.yaw), 30.0f * 3.14159265f / 180.0f, 1e-5f);
  EXPECT_NEAR(std::sin(angles.yaw), yawSign * 0.5f, 1e-5f);
  EXPECT_NEAR(std::fabs(angles.pitch), 20.0f * 3.14159265f / 180.0f, 1e-5f);
  cMatrix identity;
  identity.Ident();
  EXPECT_EQ(BillboardAngles(identity).yaw, 0.0f);
  EXPECT_EQ(BillboardAngles(identity).pitch, 0.0f);

  // The second value is 1 / (end - start) only when the end lies beyond the start: 100 to 300
  // gives 1/200. Otherwise the plain difference is kept, 0 or -100, which avoids a division by
  // zero.
  const struct {
    float start, end, second;
  } fogs[] = {{100, 300, 1.0f / 200}, {300, 300, 0.0f}, {300, 200, -100.0f}};
  for (const auto& f : fogs) {
    render->SetFogStart(f.start);
    render->SetFogEnd(f.end);
    float reg[4];
    FogRegister(render.get(), reg);
    EXPECT_EQ(reg[0], f.end);
    EXPECT_FLOAT_EQ(reg[1], f.second);
  }
  effects.Init(0);
  render->SetViewMatrix(&view);
  Load("cEffects { cFire { } }");
  SetSeconds(4.5);
  DrawInScene([&] { effects.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& d = rec->draws[0];
  EXPECT_NEAR(d.state.vertexConstant[4][0], std::sin(angles.yaw), 1e-5f);
  EXPECT_NEAR(d.state.vertexConstant[5][1], std::cos(angles.pitch), 1e-5f);
  EXPECT_FLOAT_EQ(W(d, 10), 4.5f);
  // The last row of the fog table is still set on the renderer, start 300 and end 200, hence 200
  // and -100. Reordering that table changes this line.
  EXPECT_EQ(Register(d, 18), cVector(200, -100, 0));
  EXPECT_EQ(Register(d, 19), cVector(1, -1, 0));
}

// The demo level's file places every kind and both smoke groups.
TEST_F(PlacedEffectsTest, TheDemoLevelPlacesEveryKind) {
  effects.Init(0);
  // The path is built from the source directory, so the working directory of the test does not
  // matter.
  const std::string text = test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/Game/Scene/Demo/scene.fxs");
  // Stops here when nothing was read; otherwise six counts of 0 would hide the real cause.
  ASSERT_FALSE(text.empty());
  effects.LoadPlacementText(text.data(), int(text.size()));
  for (const int count : Counts()) EXPECT_GE(count, 1);
}
