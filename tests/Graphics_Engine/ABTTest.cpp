// The level geometry tree on the recording device: reading (vertex layout, checks of hostile trees), the walk,
// batching into the dynamic index array, the draw calls of the shader and fixed paths, and visibility queries.
#include <cstring>
#include <filesystem>

#include "Graphics_Engine/ABT.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/VertexFormat.h"
#include "Graphics_Engine/Viewport.h"
#include "kernel/FileParser.h"
#include "platform/d3d8/ShaderTokens.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

// Leaf 0 holds leaves 1 (in front of a camera at the origin looking along +z) and 2 (behind it). Leaf 1 has two
// lists of vertex buffer 0 and material 0 and an empty list; leaf 2 one list of vertex buffer 1 and material 1.
const char* const Level = R"(cBinaryTree {
MaximumListNumber 4
VertexBufferNumber 2
cVertexBuffer { VertexNumber 4 Coordinates { -10 -1 20  -5 -1 20  -10 1 20  -5 1 20 }
  Normals { 0 0 -1 0 0 -1 0 0 -1 0 0 -1 } Colors { 1 2 3 4 }
  Textcoord0 { 0 0 1 0 0 1 1 1 } Textcoord1 { 0.5 0.5 0.25 0.5 0.5 0.25 0.75 0.75 } }
cVertexBuffer { VertexNumber 3 Coordinates { 0 0 -20 1 0 -20 0 1 -20 } Textcoord0 { 0 0 1 0 0 1 } }
ShaderNumber 2
Shader { Type BASE }
Shader { Type LIGHTMAP }
LeafNumber 3
cLeaf { LeafId 0 LeftId 1 RightId 2 cBoundingBox { cMin { -10 -1 -20 } cMax { 1 1 20 } } ListNumber 0 }
cLeaf { LeafId 1 LeftId -1 RightId -1 cBoundingBox { cMin { -10 -1 20 } cMax { -5 1 20 } } ListNumber 3
  List { VBufferId 0 ShaderId 0 TriangleNumber 1 Triangles { 2 1 3 } }
  List { VBufferId 0 ShaderId 1 TriangleNumber 0 }
  List { VBufferId 0 ShaderId 0 TriangleNumber 1 Triangles { 0 1 2 } } }
cLeaf { LeafId 2 LeftId -1 RightId -1 cBoundingBox { cMin { 0 0 -20 } cMax { 1 1 -20 } } ListNumber 1
  List { VBufferId 1 ShaderId 1 TriangleNumber 1 Triangles { 0 1 2 } } }
}
)";

// Changes the first match only. A pattern that is not found fails the test and names itself, so a
// case cannot quietly run on the unmodified level.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Writes the tokens as raw bytes, four to a token, which is the form of a compiled shader file.
void WriteShader(const std::string& name, std::vector<DWORD> tokens) {
  test::WriteFile(name, std::string(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4));
}

// Fixture that reads a tree from text and points a camera at it. SetUp does not start the display:
// each test calls StartDisplay itself, after any change to the device's abilities or to the shader
// files.
class ABTTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    std::filesystem::create_directories("Shaders");
    // A version token followed directly by the end token makes the smallest shader file, with no
    // instructions.
    WriteShader("Shaders/lightmap.vso", {D3DVS_VERSION(1, 1), 0x0000FFFF});
    WriteShader("Shaders/lightmap.pso", {D3DPS_VERSION(1, 1), 0x0000FFFF});
  }
  void TearDown() override {
    // As a member the tree would otherwise live until the fixture is destroyed, which is after the
    // base class's TearDown.
    tree.reset();
    cObjectFactory::ClearCache();
    RenderTest::TearDown();
  }
  // Replaces the previous tree and returns UpLoad's result, 0 for success and -1 for a refused
  // tree. The opening word is consumed here because UpLoad starts behind it.
  int Read(const std::string& text) {
    tree = std::make_unique<cABT>();
    cFileParser parser;
    parser.Init(256);
    parser.ParseString(text.c_str());
    parser.GetToken(true);  // "cBinaryTree"
    return tree->UpLoad(&parser, "");
  }
  // The camera stays at the origin and only its target changes. The identity object matrix makes
  // the level's coordinates world coordinates.
  void Look(const cVector& target) {
    LookAt(*render, cVector(0, 0, 0), target, 100, 1, 90, 240, 240);
    cMatrix identity;
    identity.Ident();
    render->SetObjectMatrix(&identity);
  }
  std::unique_ptr<cABT> tree;
};

TEST_F(ABTTest, VertexLayoutAndFormat) {
  StartDisplay();
  ASSERT_EQ(Read(Level), 0);
  const cABT_VBuffer& vb = tree->GetVBuffer(0);
  // Buffer 0 also lists normals and colours, but neither appears in the format. A vertex is
  // therefore 3 position floats and two pairs of texture coordinates, 7 floats in all.
  EXPECT_EQ(vb.format, VF_POSITION | VF_TEX2);
  EXPECT_EQ(vb.format, 0x21u);
  EXPECT_EQ(tree->GetVBuffer(1).format, VF_POSITION | VF_TEX1);
  EXPECT_NE(tree->GetVertexShader(), 0u);
  // Two triangles in leaf 1 and one in leaf 2; the empty list adds none.
  EXPECT_EQ(tree->GetTotalTriangles(), 3);
  void* data = nullptr;
  ASSERT_GE(render->LockVertexArray(vb.array.get(), &data), 0);
  const float* v = static_cast<const float*>(data);
  const float first[] = {-10, -1, 20, 0, 0, 0.5f, 0.5f, -5, -1, 20, 1, 0, 0.25f, 0.5f};
  // 14 floats cover the first two vertices, so a wrong stride shows up from the eighth float on.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(v[i], first[i]) << i;
  render->UnlockVertexArray(vb.array.get());
}

TEST_F(ABTTest, WalkBatchesAndDrawsThroughTheShaderPath) {
  StartDisplay();
  ASSERT_EQ(Read(Level), 0);
  Look(cVector(0, 0, 1));
  tree->Update();
  // Leaf 1 is seen, leaf 2 (behind the camera) is not.
  ASSERT_EQ(tree->GetVisibleCount(), 3);
  // The three entries are leaf 1's lists. The empty list still counts as visible here and drops
  // out when the batches are made.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tree->GetVisible(i).vbuffer, 0);
  ASSERT_EQ(tree->GetBatchCount(), 1);  // two lists merged, the empty one skipped
  const cABT_Drawable b = tree->GetBatch(0);
  EXPECT_EQ(b.vbuffer, 0);
  EXPECT_EQ(b.material, 0);
  EXPECT_EQ(b.triangleCount, 2);
  // The merged batch spans the vertices of both lists, {2 1 3} and {0 1 2}, hence 0 to 3.
  EXPECT_EQ(b.lowest, 0);
  EXPECT_EQ(b.highest, 3);
  void* data = nullptr;
  // The lock returns the position in the shared dynamic array where the indices start; the batch,
  // and later the draw call, must name the same position.
  const int base = render->LockIndexArray(tree->GetIndexArray(), &data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(b.firstIndex, base);
  const u16* indices = static_cast<const u16*>(data);
  const u16 expected[] = {0, 1, 2, 2, 1, 3};  // sorted by lowest index: {0 1 2} first
  for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
  render->UnlockIndexArray(tree->GetIndexArray());

  // These fog distances give the values expected in constant 6 below.
  render->SetFogStart(10.0f);
  render->SetFogEnd(50.0f);
  // Forgets the calls made so far, so that the counts below cover Draw alone.
  rec->calls.clear();
  tree->Draw();
  EXPECT_FALSE(Calls("SetVertexShader 0x").empty());
  EXPECT_EQ(Calls("SetVertexShaderConstant 0 4").size(), 1u);
  EXPECT_EQ(Calls("SetVertexShaderConstant 5 1").size(), 1u);
  EXPECT_EQ(Calls("SetVertexShaderConstant 6 1").size(), 1u);
  EXPECT_EQ(Calls("SetPixelShaderConstant 0 1").size(), 1u);
  // Registers 0 to 3 hold the matrix, 5 and 6 the vectors checked below; 4 is read along with them
  // but not compared.
  float c[7][4];
  rec->GetVertexShaderConstant(0, c, 7);
  cMatrix world, view, projection;
  render->GetWorldMatrix(&world);
  render->GetViewMatrix(&view);
  render->GetProjMatrix(&projection);
  // The order matters: world, then view, then projection. The shader gets the transpose, so
  // c[0][3] must equal m[12].
  cMatrix wvp = world;
  wvp.Concat(view);
  wvp.Concat(projection);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(c[r][k], wvp.m[k * 4 + r]);  // transposed
  // Constant 6 carries the fog: its end, 50, and one over its length, 1 / (50 - 10).
  const float c5[4] = {512, 16, 0, 255.01f}, c6[4] = {50, 1.0f / 40, 0, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(c[5][k], c5[k]);
    EXPECT_FLOAT_EQ(c[6][k], c6[k]);
  }
  float p0[4];
  rec->GetPixelShaderConstant(0, p0, 1);
  for (float x : p0) EXPECT_EQ(x, -0.5f);
  const auto draws = Calls("DrawIndexedPrimitive ");
  ASSERT_EQ(draws.size(), 1u);
  // The numbers are the triangle list type, the lowest vertex, the vertex count 3 - 0 + 1 = 4, the
  // first index and the triangle count.
  EXPECT_EQ(draws[0], "DrawIndexedPrimitive 4 0 4 " + std::to_string(base) + " 2");  // highest - lowest + 1
  const auto indicesSet = Calls("SetIndices ");
  // In Direct3D 8 the base vertex is an argument of SetIndices, not of the draw call, so it is
  // read from the end of the last such call.
  ASSERT_FALSE(indicesSet.empty());
  EXPECT_EQ(indicesSet.back().substr(indicesSet.back().rfind(' ') + 1),
            std::to_string(tree->GetVBuffer(0).baseVertex));
  EXPECT_EQ(cVariables::GetInt("TRINUM"), 2);
  // The resets after the shader path.
  EXPECT_EQ(render->GetCurrentVertexShader(), 0u);
  // The pixel shader must be unset last, so that later drawing does not inherit it.
  EXPECT_EQ(rec->calls.back(), "SetPixelShader 0x0");
}

// A mixed device, and a display that found no lightmap pixel shader, both draw the tree through the fixed path.
class ABTFixedPathTest : public ABTTest, public testing::WithParamInterface<bool> {};
// testing::Bool() runs false first, then true; the lambda turns each into a readable test name.
INSTANTIATE_TEST_SUITE_P(Devices, ABTFixedPathTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "MixedDevice" : "NoLightmapPixelShader");
});

// Both variants must draw the same triangles as the shader path while sending no shader constants.
TEST_P(ABTFixedPathTest, FixedPathWithoutHardwareShaders) {
  if (GetParam()) {
    // Has to happen before StartDisplay, as does removing the file below, because the display
    // finds out then what it can use.
    platform::RecordingSetup().adapters[0].caps.VertexShaderVersion = 0;
  } else {
    std::filesystem::remove("Shaders/lightmap.pso");
  }
  StartDisplay();
  ASSERT_EQ(Read(Level), 0);
  Look(cVector(0, 0, 1));
  tree->Update();
  rec->calls.clear();
  tree->Draw();
  EXPECT_TRUE(Calls("SetVertexShaderConstant").empty());
  EXPECT_TRUE(Calls("SetPixelShaderConstant").empty());
  EXPECT_EQ(Calls("DrawIndexedPrimitive ").size(), 1u);
  EXPECT_EQ(cVariables::GetInt("TRINUM"), 2);
  // Turned round, only the other leaf is drawn.
  Look(cVector(0, 0, -1));
  tree->Update();
  ASSERT_EQ(tree->GetBatchCount(), 1);
  EXPECT_EQ(tree->GetBatch(0).vbuffer, 1);
  tree->Draw();
  // One triangle after the earlier two: TRINUM is not summed over the two draws.
  EXPECT_EQ(cVariables::GetInt("TRINUM"), 1);
}

// The answers are 1 for a box wholly in view, -1 for one out of view and 0 for one that crosses
// the border of the view.
TEST_F(ABTTest, VisibilityQueries) {
  StartDisplay();
  ASSERT_EQ(Read(Level), 0);
  Look(cVector(0, 0, 1));
  tree->Update();
  EXPECT_EQ(tree->isVisible(cBox3d(cVector(-1, -1, 10), cVector(1, 1, 12))), 1);
  EXPECT_EQ(tree->isVisible(cBox3d(cVector(-1, -1, -12), cVector(1, 1, -10))), -1);
  EXPECT_EQ(tree->isVisible(cBox3d(cVector(-1, -1, 0.5f), cVector(1, 1, 2))), 0);  // straddles the near plane
}

// Each case spoils the valid level with one replacement and expects UpLoad to refuse it. Replace
// takes the first match, so a pattern must be long enough to hit the intended place: the one for
// too few indices includes the line end and closing brace to reach leaf 2's list instead of leaf
// 1's.
TEST_F(ABTTest, HostileTreesAreRefused) {
  // `what` labels a failure, `from` and `to` are the replacement, and `log` is text the log must
  // contain. The value "ABT" marks a case where only the refusal is checked.
  struct {
    const char* what;
    std::string from, to;
    const char* log;
  } cases[] = {
      {"a child out of range", "LeafId 0 LeftId 1", "LeafId 0 LeftId 7", "names child 7 wrongly"},
      {"a child below -1", "LeafId 0 LeftId 1", "LeafId 0 LeftId -5", "names child -5 wrongly"},
      {"a cycle back to leaf 0", "LeafId 1 LeftId -1", "LeafId 1 LeftId 0", "names child 0 wrongly"},
      {"a cycle between two leaves", "LeafId 2 LeftId -1", "LeafId 2 LeftId 1", "names child 1 wrongly"},
      {"a shared child", "RightId 2 cBoundingBox", "RightId 1 cBoundingBox", "names child 1 wrongly"},
      {"an index past its vertex buffer", "Triangles { 2 1 3 }", "Triangles { 2 1 4 }",
       "triangle index 4 past vertex buffer 0"},
      {"an index beyond 16 bits", "Triangles { 2 1 3 }", "Triangles { 2 1 65536 }", "index 65536 out of range"},
      {"a missing vertex buffer", "VBufferId 1 ShaderId 1", "VBufferId 2 ShaderId 1", "vertex buffer 2 or material"},
      {"a missing material", "VBufferId 1 ShaderId 1", "VBufferId 1 ShaderId -1", "vertex buffer 1 or material -1"},
      {"too few triangle indices", "Triangles { 0 1 2 } } }\n}", "Triangles { 0 1 } } }\n}", "2 numbers instead of 3"},
      {"a vertex buffer beyond its count", "VertexBufferNumber 2", "VertexBufferNumber 1",
       "VertexBufferNumber too small (1 < 2 )"},
      {"a material beyond its count", "ShaderNumber 2", "ShaderNumber 1", "ShaderNumber too small (1 < 2 )"},
      {"a leaf beyond its count", "LeafNumber 3", "LeafNumber 2", "LeafNumber too small (2 < 3 )"},
      {"a list beyond its count", "ListNumber 3", "ListNumber 2", "ListNumber too small (2 < 3 )"},
      {"a leaf before the leaf count", "LeafNumber 3\n", "", "LeafNumber unknown"},
      {"a huge triangle count", "TriangleNumber 1 Triangles { 2 1 3 }", "TriangleNumber 99999999",
       "TriangleNumber 99999999 out of range"},
      {"a vertex buffer without vertices",
       "VertexNumber 3 Coordinates { 0 0 -20 1 0 -20 0 1 -20 } Textcoord0 { 0 0 1 0 0 1 }", "", "VertexNumber missing"},
      {"the text ending early", "}\n}\n", "}\n", "ABT"},
  };
  StartDisplay();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An EXPECT rather than an ASSERT, so one failing case does not hide those after it.
    EXPECT_EQ(Read(Replace(Level, c.from, c.to)), -1);
    if (std::string(c.log) != "ABT") EXPECT_NE(Log().find(c.log), std::string::npos);
  }
  // More visible lists than "MaximumListNumber": the array is raised to hold every list.
  ASSERT_EQ(Read(Replace(Level, "MaximumListNumber 4", "MaximumListNumber 1")), 0);
  // Leaf 1's three lists and leaf 2's one make 4, which replaces the 1 in the text.
  EXPECT_EQ(tree->GetMaximumListNumber(), 4);
  Look(cVector(0, 0, 1));
  tree->Update();
  EXPECT_EQ(tree->GetVisibleCount(), 3);
}

// Loads the tree as part of a primitive, with occluders from a second file, and checks that
// visibility takes the wall into account.
TEST_F(ABTTest, ALevelModelOwnsItsTreeAndOccluders) {
  StartDisplay();
  // The added brace closes cPrimitive; the level text already closes its own tree.
  test::WriteFile("scene.sca", std::string("cPrimitive { Name level\n") + Level + "}\n");
  // A wall in front of leaf 1.
  test::WriteFile("scene.ocl",
                  "cOccluders { OccluderNumber 1 cOccluder { VertexNumber 8 Coordinates { -12 -3 10 0 -3 10 -12 3 "
                  "10 0 3 10 -12 -3 11 0 -3 11 -12 3 11 0 3 11 } FaceNumber 6 Indices { 4 1 3 2 0 4 6 7 5 4 4 2 "
                  "6 4 0 4 5 7 3 1 4 4 5 1 0 4 3 7 6 2 } } }");
  cObject* o = cObjectFactory::LoadStructure("scene.sca", nullptr);
  ASSERT_NE(o, nullptr);
  auto* level = static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI));
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->tree, nullptr);
  EXPECT_FALSE(level->canClone());
  // The load names only scene.sca; the occluder comes from the .ocl file of the same base name.
  EXPECT_EQ(level->tree->GetCuller().GetOccluderCount(), 1);
  Look(cVector(0, 0, 1));
  level->Update();
  EXPECT_EQ(level->tree->GetVisibleCount(), 0);  // leaf 1 is behind the wall
  // At the wall's depth this box falls on x -3..-2, behind the wall, so it is hidden although it
  // lies within the view.
  EXPECT_EQ(level->isVisible(cBox3d(cVector(-9, -1, 30), cVector(-6, 1, 31))), -1);
  // This one falls at about x 6.5, to the right of the wall's edge at 0 and still inside the view.
  EXPECT_EQ(level->isVisible(cBox3d(cVector(20, -1, 30), cVector(21, 1, 31))), 1);
  rec->calls.clear();
  cMatrix* none = nullptr;
  // DrawMesh on a level model must make no device call at all.
  level->DrawMesh("x", none);
  EXPECT_TRUE(rec->calls.empty());
  level->Draw(nullptr);
  EXPECT_EQ(cVariables::GetInt("TRINUM"), 0);
  delete level;
  // A model whose tree is refused fails to load its key.
  test::WriteFile("bad.sca", std::string("cPrimitive { Name bad\n") + Replace(Level, "LeftId 1", "LeftId 9") + "}\n");
  cObject* bad = cObjectFactory::LoadStructure("bad.sca", nullptr);
  EXPECT_TRUE(Logged("***\tPRIMITIVE: cBinaryTree refused (bad )!"));
  // The loader may return null or an object here. If there is a primitive, it must not hold the
  // refused tree.
  if (bad) {
    auto* p = static_cast<cPrimitive*>(bad->DynamicCast(&cPrimitive::myRTTI));
    if (p) EXPECT_EQ(p->tree, nullptr);
    delete bad;
  }
}

}  // namespace
