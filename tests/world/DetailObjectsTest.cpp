// Detail objects on the recording device: batches from the constant count, the copies in the group arrays, the
// cells (border instances in both, culling by the view frustum and distance), one draw per batch with its instance rows, the
// settings table, and the structures that leave the details off or out; the prebuilt cells (world-space arrays, one
// draw per cell, split at 16-bit indices, instanced past their budget).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "platform/d3d8/ImageWriter.h"
#include "platform/d3d8/ShaderAssembler.h"
#include "tests/world/WorldRenderFixture.h"
#include "world/DetailObjects.h"

namespace {

// A quad of four vertices and two triangles, textured with `texture` ("" for none).
std::string QuadMesh(const std::string& name, const std::string& texture) {
  const std::string shader = texture.empty() ? "" : "Shader { Type DIFFUSE BaseTexture " + texture + " } ";
  return "cMesh { Name " + name + " SubMeshNumber 1 cSubMesh { Name " + name +
         "_s Type TriangleList VertexNumber 4 Coordinates { 0 0 0 1 0 0 0 1 0 1 1 0 } "
         "Normals { 0 0 1 0 0 1 0 0 1 0 0 1 } Textcoord0 { 0 0 1 0 0 1 1 1 } IndexNumber 6 "
         "Indices { 0 1 2 2 1 3 } " + shader + "} }\n";
}

struct sPlace {
  std::string mesh;
  float x, z;
  float scale = 1;
};

std::string Model(const std::vector<std::string>& meshes, const std::vector<sPlace>& places) {
  std::string text = "cPrimitive { Name details TextureLibrary Tex MeshNumber " + std::to_string(meshes.size()) + "\n";
  for (const auto& m : meshes) text += m;
  text += "InstanceNumber " + std::to_string(places.size()) + "\n";
  for (const auto& p : places) {
    const std::string k = std::to_string(p.scale);
    text += "cInstance { Name i Mesh " + p.mesh + " Matrix { " + k + " 0 0 0 0 " + k + " 0 0 0 0 " + k + " 0 " +
            std::to_string(p.x) + " 0 " + std::to_string(p.z) + " 1 } Color { 255 127.5 0 } }\n";
  }
  return text + "}\n";
}

// Grass at the middle of every cell of an 80 x 80 area, and at its two far corners (which set the bounds).
std::vector<sPlace> Grid() {
  std::vector<sPlace> out = {{"grass", 0, 0}, {"grass", 80, 80}};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 8; ++k) out.push_back({"grass", 5.0f + 10.0f * float(i), 5.0f + 10.0f * float(k)});
  return out;
}

class DetailObjectsTest : public WorldRenderTest {
 protected:
  void SetUp() override {
    WorldRenderTest::SetUp();
    std::filesystem::create_directories("Tex");
    const auto tga = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFF80C040));
    for (int t = 0; t < 17; ++t)
      test::WriteFile("Tex/t" + std::to_string(t) + ".tga", std::string(tga.begin(), tga.end()));
    // The game's own details shaders, assembled as the build does.
    std::filesystem::create_directories("Shaders");
    for (const std::string name : {"details", "details_static"}) {
      const std::string source = test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/Game/Shaders/" + name + ".vsh");
      std::vector<DWORD> tokens;
      std::string error;
      ASSERT_TRUE(platform::d3d8::AssembleShader(source.data(), source.size(), &tokens, &error)) << error;
      test::WriteFile("Shaders/" + name + ".vso",
                      std::string(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4));
    }
    details.AllowPrebuilt(false);  // most cases here are about the instanced batches
  }
  void TearDown() override {
    details.Done();
    if (model) delete model;
    cObjectFactory::ClearCache();
    WorldRenderTest::TearDown();
  }
  cPrimitive* Load(const std::string& text) {
    test::WriteFile("scene.det", text);
    cObject* o = cObjectFactory::LoadStructure("scene.det", nullptr);
    model = o ? static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
    return model;
  }
  void SetUpDetails(const std::string& text, float distance = 1000.0f) {
    ASSERT_NE(Load(text), nullptr);
    details.SetUp(model, 1.0f, 0.5f, 0.25f);
    cVariables::CreateAVar("Graphics.EffectQuality", 3);
    cVariables::CreateAVar("Details.LOD1", distance);
    details.ApplySettings();
  }
  // Draws as seen from `eye` along `direction` with a 90 degree field of view each way (near 0.1, far 1000).
  void Draw(const cVector& eye, const cVector& direction) {
    camera.position = eye;
    camera.direction = direction;
    const bool vertical = direction.x == 0 && direction.z == 0;
    render->SetCamView(eye, eye + direction, vertical ? cVector(0, 0, 1) : cVector(0, 1, 0));
    cMatrix projection;
    projection.Ident();
    const float zn = 0.1f, zf = 1000.0f;
    projection.m[10] = zf / (zf - zn);
    projection.m[11] = 1;
    projection.m[14] = -zn * zf / (zf - zn);
    projection.m[15] = 0;
    render->SetProjectionMatrix(&projection);
    DrawInScene([this] { details.Draw(&camera); });
  }
  // Instances drawn by the recorded draws (two triangles each).
  UINT InstancesDrawn() const {
    UINT n = 0;
    for (const auto& d : rec->draws) n += d.call.primitiveCount / 2;
    return n;
  }

  cDetailObjects details;
  cPrimitive* model = nullptr;
  cCamera camera;
};

// 96 constants give batches of 22: a cell of 30 instances is drawn as 22 and then 8, each draw with its slots'
// rows (the transposed instance matrix) and colours, over the mesh's copies in one array.
TEST_F(DetailObjectsTest, ThirtyInstancesDrawAsTwentyTwoAndEight) {
  std::vector<sPlace> places = {{"stone", 0, 0}, {"stone", 80, 80}};
  for (int i = 0; i < 30; ++i) places.push_back({"grass", 2.0f + 0.1f * float(i), 3.0f});
  SetUpDetails(Model({QuadMesh("grass", "t0.tga"), QuadMesh("stone", "t1.tga")}, places), 20.0f);
  ASSERT_TRUE(details.Enabled());
  EXPECT_EQ(details.Batch(), 22u);
  ASSERT_EQ(details.Groups().size(), 2u);
  const sDetailGroup& grass = details.Groups()[0];
  EXPECT_EQ(grass.vertexTotal, 4 * 22);
  EXPECT_EQ(grass.indexTotal, 6 * 22);
  EXPECT_EQ(grass.meshes[0].cells[0].instanceCount, 30);

  // Copy c carries 4c; its indices point at its own four vertices.
  void* data = nullptr;
  render->LockVertexArray(grass.vertices, &data);
  ASSERT_NE(data, nullptr);
  const auto* vertex = static_cast<const sDetailVertex*>(data);
  EXPECT_EQ(vertex[0].base, 0.0f);
  EXPECT_EQ(vertex[4 * 21 + 3].base, 84.0f);
  EXPECT_EQ(vertex[4 * 5 + 1].x, 1.0f);
  EXPECT_EQ(vertex[4 * 5 + 1].u, 1.0f);
  render->UnlockVertexArray(grass.vertices);
  data = nullptr;
  render->LockIndexArray(grass.indices, &data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(static_cast<const u16*>(data)[6 * 3 + 5], 3 * 4 + 3);
  render->UnlockIndexArray(grass.indices);

  Draw(cVector(5, 1, -5), cVector(0, 0, 1));
  ASSERT_EQ(rec->draws.size(), 3u);  // grass 22 + 8, then the near stone
  const auto& first = rec->draws[0];
  const auto& second = rec->draws[1];
  EXPECT_TRUE(first.call.indexed);
  EXPECT_EQ(first.call.primitiveCount, 44u);
  EXPECT_EQ(second.call.primitiveCount, 16u);
  EXPECT_EQ(rec->draws[2].call.primitiveCount, 2u);
  EXPECT_EQ(first.call.stride, 40u);
  EXPECT_EQ(first.call.numVertices, 4u * 22u);
  // Slot 7 of the second draw is the 30th grass: x in its first row's fourth column, its colour after the rows.
  const float(*c)[4] = second.state.vertexConstant;
  EXPECT_FLOAT_EQ(c[8 + 4 * 7][3], 2.0f + 0.1f * 29.0f);
  EXPECT_FLOAT_EQ(c[8 + 4 * 7][0], 1.0f);
  EXPECT_FLOAT_EQ(c[8 + 4 * 7 + 2][3], 3.0f);
  EXPECT_FLOAT_EQ(c[8 + 4 * 7 + 3][0], 1.0f);
  EXPECT_FLOAT_EQ(c[8 + 4 * 7 + 3][1], 0.25f);
  EXPECT_FLOAT_EQ(c[8 + 4 * 7 + 3][2], 0.0f);
  EXPECT_FLOAT_EQ(c[4][1], 10.0f);
  EXPECT_FLOAT_EQ(c[4][3], 255.01f);
  EXPECT_FLOAT_EQ(c[5][1], 1.0f);
  EXPECT_NE(first.state.vertexShader & 1u, 0u);  // a created shader, not a format
  // After the details the shader is off and the next draw binds its format afresh.
  EXPECT_EQ(render->GetCurrentVertexShader(), 0u);
}

// Looking along +x from the middle of the grid, the view takes the cells whose instances reach into the quarter
// ahead (x - 40 >= |z - 40|): 2, 4, 6 and 8 of the columns 4 to 7 and the far corner; none behind or beside.
TEST_F(DetailObjectsTest, CellsByFrustumAndDistance) {
  SetUpDetails(Model({QuadMesh("grass", "t0.tga")}, Grid()));
  ASSERT_TRUE(details.Enabled());
  const struct {
    const char* name;
    cVector eye, direction;
    float distance;
    UINT drawn;
  } cases[] = {
      {"ahead along +x", {40, 1, 40}, {1, 0, 0}, 1000, 21},
      {"near: of the four middles within 8, the two ahead", {40, 1, 40}, {1, 0, 0}, 8, 2},
      {"straight down from 30 up: the 6 x 6 middles under it", {40, 30, 40}, {0, -1, 0}, 1000, 36},
      {"no distance", {40, 1, 40}, {1, 0, 0}, 0, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    cVariables::CreateAVar("Details.LOD1", t.distance);
    details.ApplySettings();
    Draw(t.eye, t.direction);
    EXPECT_EQ(InstancesDrawn(), t.drawn);
  }
}

// One instance (a 1 x 1 quad from its origin along +x and +y) seen from the origin along +z: a cell behind or beside
// the view is not drawn, even when it lies ahead of the camera's facing; one that only reaches into the view with
// its mesh is.
TEST_F(DetailObjectsTest, CellOutsideTheViewIsNotDrawn) {
  const struct {
    const char* name;
    sPlace place;
    UINT drawn;
  } cases[] = {
      {"ahead", {"grass", 0, 20}, 1},
      {"behind", {"grass", 0, -10}, 0},
      {"beside on the left, ahead of the facing", {"grass", -12, 10}, 0},
      {"beside on the right", {"grass", 11, 10}, 0},
      {"left edge: the origin out, the quad reaching in", {"grass", -10.5f, 10}, 1},
      {"right edge: the origin in, the quad reaching out", {"grass", 9.5f, 10}, 1},
      {"scaled three times, reaching in from the left", {"grass", -12.5f, 10, 3}, 1},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    details.Done();
    if (model) delete model;
    model = nullptr;
    cObjectFactory::ClearCache();
    SetUpDetails(Model({QuadMesh("grass", "t0.tga")}, {t.place}));
    ASSERT_TRUE(details.Enabled());
    Draw(cVector(0, 1, 0), cVector(0, 0, 1));
    EXPECT_EQ(InstancesDrawn(), t.drawn);
  }
}

// Of a cell the view cuts, only the blocks whose own quads reach into it are drawn, in full batches whatever was
// left out between them: twenty quads in a row across one cell at z = 2, seen from (5, 1, 0) along +z, where the
// view spans x 3 .. 7. The corners that set the grid are the cell's (behind the near plane) and the far one (ahead).
TEST_F(DetailObjectsTest, OnlyTheBlocksOfACutCellThatReachIntoTheViewAreDrawn) {
  std::vector<sPlace> places = {{"grass", 0, 0}, {"grass", 80, 80}};
  for (int i = 0; i < 20; ++i) places.push_back({"grass", 0.5f * float(i), 2.0f});
  SetUpDetails(Model({QuadMesh("grass", "t0.tga")}, places));
  ASSERT_TRUE(details.Enabled());
  ASSERT_EQ(details.Groups()[0].meshes[0].cells[0].instanceCount, 21);
  Draw(cVector(5, 1, 0), cVector(0, 0, 1));
  // Quads from x = 2 (reaching 3) to x = 7, and the far corner.
  EXPECT_EQ(InstancesDrawn(), 12u);
  ASSERT_EQ(rec->draws.size(), 1u);
  // The first slot is the first quad that reaches in; the far corner closes the batch.
  const float(*c)[4] = rec->draws[0].state.vertexConstant;
  EXPECT_FLOAT_EQ(c[8][3], 2.0f);
  EXPECT_FLOAT_EQ(c[8 + 4 * 11][3], 80.0f);

  // A view that takes the whole cell draws each of its blocks: straight down from high above its middle.
  Draw(cVector(5, 30, 5), cVector(0, -1, 0));
  EXPECT_EQ(InstancesDrawn(), 21u);
}

// An instance on the border of two cells lands in both and is drawn from both.
TEST_F(DetailObjectsTest, BorderInstanceInBothCells) {
  SetUpDetails(Model({QuadMesh("grass", "t0.tga")}, {{"grass", 0, 0}, {"grass", 80, 80}, {"grass", 10, 5}}));
  const sDetailMesh& mesh = details.Groups()[0].meshes[0];
  EXPECT_EQ(mesh.cells[0 * 8 + 0].instanceCount, 2);
  EXPECT_EQ(mesh.cells[1 * 8 + 0].instanceCount, 1);
  EXPECT_EQ(mesh.cells[1 * 8 + 0].instances[0].index, 2);
  Draw(cVector(10, 1, -20), cVector(0, 0, 1));
  EXPECT_EQ(InstancesDrawn(), 3u + 1u);  // both corners, the border one twice
}

// Instances all on one line of x: the cells of every column share their x bounds, and each instance is kept in one
// cell, not in all eight columns (a file of such instances would otherwise be stored and drawn eight times over).
TEST_F(DetailObjectsTest, InstancesOnOneLineAreKeptOnce) {
  SetUpDetails(Model({QuadMesh("grass", "t0.tga")}, {{"grass", 3, 0}, {"grass", 3, 40}, {"grass", 3, 80}}));
  const sDetailMesh& mesh = details.Groups()[0].meshes[0];
  int stored = 0;
  for (const sDetailCell& cell : mesh.cells) stored += cell.instanceCount;
  EXPECT_EQ(stored, 4);  // the middle one lies on the border of rows 3 and 4
  EXPECT_EQ(mesh.cells[0 * 8 + 0].instanceCount, 1);
  EXPECT_EQ(mesh.cells[0 * 8 + 7].instanceCount, 1);
  Draw(cVector(3, 1, -10), cVector(0, 0, 1));
  EXPECT_EQ(InstancesDrawn(), 4u);
}

TEST_F(DetailObjectsTest, DistanceByEffectQuality) {
  ASSERT_NE(Load(Model({QuadMesh("grass", "t0.tga")}, Grid())), nullptr);
  details.SetUp(model, 1, 1, 1);
  for (int i = 1; i <= 4; ++i) cVariables::CreateAVar(("Details.LOD" + std::to_string(i)).c_str(), float(i * 10));
  EXPECT_EQ(details.DetailDistance(), 0.0f);
  const struct {
    int quality;
    float distance;
  } cases[] = {{0, 40}, {3, 10}, {1, 30}, {4, 10}, {-1, 40}, {2, 20}};  // outside 0..3: clamped
  for (const auto& t : cases) {
    cVariables::CreateAVar("Graphics.EffectQuality", t.quality);
    details.ApplySettings();
    EXPECT_EQ(details.DetailDistance(), t.distance) << t.quality;
  }
}

// Structures and devices that leave the details off: a mesh without a texture, too few constants, no vertex
// shaders; nothing is drawn then.
TEST_F(DetailObjectsTest, DisabledCases) {
  SetUpDetails(Model({QuadMesh("grass", "t0.tga"), QuadMesh("bare", "")}, {{"grass", 1, 1}}));
  EXPECT_FALSE(details.Enabled());
  EXPECT_TRUE(Logged("***\tDetailObjects texture not found! DetailObjects disabled!"));
  Draw(cVector(0, 1, 0), cVector(1, 0, 0));
  EXPECT_TRUE(rec->draws.empty());
  delete model;
  model = nullptr;
  cObjectFactory::ClearCache();

  ASSERT_NE(Load(Model({QuadMesh("grass", "t0.tga")}, Grid())), nullptr);
  render->maxVertexShaderConst = 11;  // a batch of 0 would divide by zero
  details.SetUp(model, 1, 1, 1);
  EXPECT_FALSE(details.Enabled());
  EXPECT_TRUE(Logged("***\tDetailObjects: no vertex shaders or too few constants (11)! DetailObjects disabled!"));
  render->maxVertexShaderConst = 12;
  details.SetUp(model, 1, 1, 1);
  EXPECT_TRUE(details.Enabled());
  EXPECT_EQ(details.Batch(), 1u);
  render->d3dCaps.VertexShaderVersion = 0;
  details.SetUp(model, 1, 1, 1);
  EXPECT_FALSE(details.Enabled());
  details.SetUp(nullptr, 1, 1, 1);
  EXPECT_FALSE(details.Enabled());
}

// Seventeen textures: the seventeenth's meshes are left out with one log line; an instance without a mesh is
// logged and skipped; Done gives the groups' texture references back.
TEST_F(DetailObjectsTest, TextureTableAndBadInstances) {
  std::vector<std::string> meshes;
  std::vector<sPlace> places = {{"m0", 0, 0}, {"nothing", 5, 5}};
  for (int t = 0; t < 17; ++t) {
    meshes.push_back(QuadMesh("m" + std::to_string(t), "t" + std::to_string(t) + ".tga"));
    places.push_back({"m" + std::to_string(t), float(t), 0});
  }
  meshes.push_back(QuadMesh("again", "t16.tga"));
  SetUpDetails(Model(meshes, places));
  ASSERT_TRUE(details.Enabled());
  EXPECT_EQ(details.TextureCount(), 16);
  EXPECT_EQ(details.FindTexture("Tex\\t15.tga"), 15);
  EXPECT_EQ(details.FindTexture("Tex\\t16.tga"), -1);
  const std::string log = Log();
  const std::string line = "***\tDetailObjects: more than 16 textures, the meshes of the rest are left out!\n";
  ASSERT_NE(log.find(line), std::string::npos);
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);
  EXPECT_TRUE(Logged("***\tDetail objects: Instance error! 1"));
  const sTexture* t0 = render->SearchTexture("Tex\\t0.tga");
  ASSERT_NE(t0, nullptr);
  const u16 held = t0->references;
  details.Done();
  EXPECT_EQ(t0->references, held - 1);
  EXPECT_FALSE(details.Enabled());
}

// A mesh of the file may hold far more indices than vertices: its copies (x 22) would need an index array beyond
// what one sub-mesh of a model file may hold. Its group gets no arrays and draws nothing; the other group is whole.
TEST_F(DetailObjectsTest, AGroupWithTooManyIndicesGetsNoArrays) {
  const int indices = 47668 * 3;  // x 22 copies: 3,146,088, past 3 x 2^20
  std::string heavy = "cMesh { Name heavy SubMeshNumber 1 cSubMesh { Name heavy_s Type TriangleList VertexNumber 3 "
                      "Coordinates { 0 0 0 1 0 0 0 1 0 } Normals { 0 0 1 0 0 1 0 0 1 } Textcoord0 { 0 0 1 0 0 1 } "
                      "IndexNumber " + std::to_string(indices) + " Indices { ";
  for (int i = 0; i < indices / 3; ++i) heavy += "0 1 2 ";
  heavy += "} Shader { Type DIFFUSE BaseTexture t1.tga } } }\n";
  SetUpDetails(Model({QuadMesh("grass", "t0.tga"), heavy},
                     {{"grass", 0, 0}, {"grass", 80, 80}, {"heavy", 1, 1}, {"heavy", 79, 79}}));
  ASSERT_TRUE(details.Enabled());
  ASSERT_EQ(details.Groups().size(), 2u);
  EXPECT_NE(details.Groups()[0].indices, nullptr);
  EXPECT_EQ(details.Groups()[1].vertices, nullptr);
  EXPECT_EQ(details.Groups()[1].indices, nullptr);
  Draw(cVector(40, 60, 40), cVector(0, -1, 0));
  ASSERT_EQ(rec->draws.size(), 1u);  // the grass alone
  EXPECT_EQ(rec->draws[0].call.primitiveCount, 4u);
}

// Prebuilt: the cells' instances in world space in one chunk per group, cell after cell along each column and back
// along the next. A quad scaled by 2 has its corner (1, 1, 0) at its place + (2, 2, 0); its colour is the lit tint
// (255, 127.5, 0) / 255 x (1, 0.5, 0.25), and a quad facing sideways takes the ambient term alone, so red is four
// times green and blue is 0. Neighbouring visible cells are one draw.
TEST_F(DetailObjectsTest, PrebuiltCellsInWorldSpaceNeighboursInOneDraw) {
  details.AllowPrebuilt(true);
  std::vector<sPlace> places = Grid();
  places.push_back({"grass", 3, 4, 2});
  SetUpDetails(Model({QuadMesh("grass", "t0.tga")}, places));
  ASSERT_TRUE(details.Enabled());
  ASSERT_TRUE(details.Prebuilt());
  const sDetailGroup& group = details.Groups()[0];
  EXPECT_EQ(group.vertices, nullptr) << "no instanced copies beside the cells";
  ASSERT_EQ(group.chunks.size(), 1u);
  EXPECT_EQ(group.chunks[0].vertexCount, 4 * 67);
  EXPECT_EQ(group.chunks[0].indexCount, 6 * 67);
  const sDetailCell& first = group.meshes[0].cells[0];
  ASSERT_EQ(first.instanceCount, 3);  // the corner, the middle and the scaled quad
  ASSERT_EQ(first.pieces.size(), 1u);
  EXPECT_EQ(first.pieces[0].firstVertex, 0);
  EXPECT_EQ(first.pieces[0].vertexCount, 12);
  // Column 1 runs back: its last cell (1, 7) follows column 0's last (0, 7).
  EXPECT_EQ(group.meshes[0].cells[1 * 8 + 7].pieces[0].firstVertex, 4 * (3 + 7));
  void* data = nullptr;
  render->LockVertexArray(group.chunks[0].vertices, &data);
  ASSERT_NE(data, nullptr);
  const sDetailVertex& corner = static_cast<const sDetailVertex*>(data)[2 * 4 + 3];
  EXPECT_FLOAT_EQ(corner.x, 5.0f);
  EXPECT_FLOAT_EQ(corner.y, 2.0f);
  EXPECT_FLOAT_EQ(corner.z, 4.0f);
  EXPECT_FLOAT_EQ(corner.u, 1.0f);
  EXPECT_GT(corner.nx, 0.0f);
  EXPECT_FLOAT_EQ(corner.nx, 4.0f * corner.ny);
  EXPECT_EQ(corner.nz, 0.0f);
  render->UnlockVertexArray(group.chunks[0].vertices);
  data = nullptr;
  render->LockIndexArray(group.chunks[0].indices, &data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(static_cast<const u16*>(data)[2 * 6 + 5], 2 * 4 + 3);
  render->UnlockIndexArray(group.chunks[0].indices);

  // Straight down from 30 up: the 6 x 6 middle cells, a draw of six neighbours for each column.
  Draw(cVector(40, 30, 40), cVector(0, -1, 0));
  ASSERT_EQ(rec->draws.size(), 6u);
  EXPECT_EQ(InstancesDrawn(), 36u);
  for (const auto& d : rec->draws) {
    EXPECT_EQ(d.call.primitiveCount, 12u);
    EXPECT_EQ(d.call.stride, 40u);
    EXPECT_EQ(d.call.numVertices, 24u);
  }
  EXPECT_EQ(render->GetCurrentVertexShader(), 0u);
  // Every cell in view: the whole chunk in one draw.
  Draw(cVector(40, 200, 40), cVector(0, -1, 0));
  ASSERT_EQ(rec->draws.size(), 1u);
  EXPECT_EQ(InstancesDrawn(), 67u);
  cVariables::CreateAVar("Details.LOD1", 0.0f);
  details.ApplySettings();
  Draw(cVector(40, 30, 40), cVector(0, -1, 0));
  EXPECT_TRUE(rec->draws.empty());
}

// 16,400 quads in one place: a chunk holds at most 16,383 of them (65,535 vertices), so the cell is two
// draws. The same places with a mesh of 64 vertices pass the prebuilt budget (2^20 vertices): instanced then.
TEST_F(DetailObjectsTest, PrebuiltCellsSplitAtSixteenBitsAndFallBackPastTheBudget) {
  std::vector<sPlace> places(16400, sPlace{"grass", 1, 1});
  places.push_back({"grass", 80, 80});
  details.AllowPrebuilt(true);
  SetUpDetails(Model({QuadMesh("grass", "t0.tga")}, places));
  ASSERT_TRUE(details.Prebuilt());
  const sDetailGroup& group = details.Groups()[0];
  ASSERT_EQ(group.chunks.size(), 2u);
  EXPECT_EQ(group.chunks[0].vertexCount, 16383 * 4);
  EXPECT_EQ(group.chunks[1].vertexCount, 18 * 4);  // the cell's last 17 and the far corner
  ASSERT_EQ(group.meshes[0].cells[0].pieces.size(), 2u);
  EXPECT_EQ(group.meshes[0].cells[0].pieces[1].vertexCount, 17 * 4);
  Draw(cVector(1, 30, 1), cVector(0, -1, 0));
  ASSERT_EQ(rec->draws.size(), 2u);
  EXPECT_EQ(InstancesDrawn(), 16400u);

  details.Done();
  delete model;
  model = nullptr;
  cObjectFactory::ClearCache();
  std::string strip = "cMesh { Name grass SubMeshNumber 1 cSubMesh { Name grass_s Type TriangleList VertexNumber 64 "
                      "Coordinates { ";
  for (int v = 0; v < 64; ++v) strip += std::to_string(v / 2) + " " + std::to_string(v % 2) + " 0 ";
  strip += "} Normals { ";
  for (int v = 0; v < 64; ++v) strip += "0 0 1 ";
  strip += "} Textcoord0 { ";
  for (int v = 0; v < 64; ++v) strip += "0 0 ";
  strip += "} IndexNumber 186 Indices { ";
  for (int t = 0; t < 62; ++t) strip += std::to_string(t) + " " + std::to_string(t + 1) + " " + std::to_string(t + 2) + " ";
  strip += "} Shader { Type DIFFUSE BaseTexture t0.tga } } }\n";
  details.AllowPrebuilt(true);
  SetUpDetails(Model({strip}, places));
  ASSERT_TRUE(details.Enabled());
  EXPECT_FALSE(details.Prebuilt());
  EXPECT_TRUE(Logged("DetailObjects: the cells exceed the prebuilt budget, drawn instanced"));
  EXPECT_TRUE(details.Groups()[0].chunks.empty());
  Draw(cVector(1, 30, 1), cVector(0, -1, 0));
  EXPECT_EQ(rec->draws.size(), 16400u / 22u + 1u);
}

}  // namespace
