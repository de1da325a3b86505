// Models on the recording device: the loader's sections and log lines, hostile models, vertex formats and the
// vertices written, levels of detail, the vertex-shader constants, clones, lookups and physics requests.
#include <cmath>
#include <filesystem>
#include <iterator>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "platform/d3d8/ImageWriter.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

// One sub-mesh: a quad of four vertices and two triangles, with what `extra` adds.
std::string SubMesh(const std::string& name, const std::string& extra = "") {
  // The vertex count stands before the arrays it sizes, and `extra` goes in last, so a Weightmap
  // or Shader added by a test is read when the count is already known. The triangles 0 1 2 and 2 1
  // 3 share the edge between vertices 1 and 2.
  return "cSubMesh { Name " + name +
         " Type TriangleList VertexNumber 4 Coordinates { 0 0 0 1 0 0 0 1 0 1 1 0 } "
         "Normals { 0 0 1 0 0 1 0 0 1 0 0 1 } Textcoord0 { 0 0 1 0 0 1 1 1 } IndexNumber 6 "
         "Indices { 0 1 2 2 1 3 } " +
         extra + " }\n";
}
// `keys` lands ahead of the sub-mesh count and is where tests put the LOD range. The sub-mesh
// takes the mesh's name with _sub added, so Mesh("a") holds a_sub.
std::string Mesh(const std::string& name, const std::string& keys = "") {
  return "cMesh { Name " + name + " " + keys + " SubMeshNumber 1\n" + SubMesh(name + "_sub") + "}\n";
}

// Every test starts with a running display and builds its models from text. A pointer from Load
// belongs to the test, which deletes it, while models made through CreateObject leave a source
// behind in the factory's cache.
class PrimitiveTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
  }
  // The cache is emptied before the base fixture is torn down, so cached models go while the
  // fixture's renderer is still there.
  void TearDown() override {
    cObjectFactory::ClearCache();
    RenderTest::TearDown();
  }
  // Each call overwrites the same model.sca and loads it afresh. The result is null when the
  // factory yields no object or the object is not a cPrimitive, so tests that expect a model
  // assert on it first.
  cPrimitive* Load(const std::string& text) {
    test::WriteFile("model.sca", text);
    cObject* o = cObjectFactory::LoadStructure("model.sca", nullptr);
    return o ? static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
  }
  // Puts the camera on the negative z axis looking at the origin. With the identity as object
  // matrix, a model at the origin is exactly `distance` away, which lets the level-of-detail cases
  // state plain distances.
  void CameraAt(float distance) {
    cViewport v;
    v.Init();
    v.SetupViewport(1, 1000, 1, 60, 0, 0, 320, 240);
    v.SetPos(cVector(0, 0, -distance));
    v.SetTarget(cVector(0, 0, 0));
    v.SetUpVector(cVector(0, 1, 0));
    render->SetViewport(&v);
    cMatrix identity;
    identity.Ident();
    render->SetObjectMatrix(&identity);
  }
  // rfind with position 0 is a prefix test, and each match adds one. The space in the prefix keeps
  // out calls whose names merely begin the same way. The recorder accumulates, so a test clears
  // rec->calls before the draw it wants to count.
  int Draws() const {
    int n = 0;
    for (const auto& line : rec->calls) n += line.rfind("DrawIndexedPrimitive ", 0) == 0;
    return n;
  }
};

// `logged` is searched for as a substring of what the load adds to the log, so it need not be the
// whole line.
struct sLoaderCase {
  const char* name;
  std::string text;
  std::string logged;
};

// A missing or too small count is reported but does not refuse the model: each case must log its
// line and still return a primitive.
TEST_F(PrimitiveTest, LoaderLogLines) {
  // The "unknown" cases leave the count out altogether. Most "small" cases declare one and supply
  // two, so the message reads 1 < 2: the declared number, then the item that went past it.
  const sLoaderCase cases[] = {
      {"submesh unknown", "cPrimitive { Name p MeshNumber 1 cMesh { Name m " + SubMesh("s") + "} }",
       "***\tSUBMESH: SubMeshNumber unknown! (mesh: m)"},
      {"submesh small", "cPrimitive { Name p MeshNumber 1 cMesh { Name m SubMeshNumber 1 " + SubMesh("a") + SubMesh("b") + "} }",
       "***\tSUBMESH: SubMeshNumber too small (1 < 2 )! (mesh: m)"},
      {"weightmap small", "cPrimitive { Name p MeshNumber 1 cMesh { Name m SubMeshNumber 1 " +
                              SubMesh("s", "WeightmapNumber 1 Weightmap { BoneName b Weights { 1 1 1 1 } } "
                                           "Weightmap { BoneName c Weights { 1 1 1 1 } }") + "} }",
       "***\tCSUBMESH: WeightMapNumber too small (1 < 2 ) submeh: s!"},
      {"physics size", "cPrimitive { Name p MeshNumber 1 cMesh { Name m Physics { 1 2 } } }",
       "***\tPHYSICS: PhysicsSize unknown! (mesh: m)"},
      {"mesh unknown", "cPrimitive { Name p " + Mesh("m") + "}", "***\tMESH: MeshNumber unknown!\n"},
      {"mesh small", "cPrimitive { Name p MeshNumber 1 " + Mesh("a") + Mesh("b") + "}",
       "***\tMESH: MeshNumber too small (1 < 2 )!"},
      {"instance unknown", "cPrimitive { Name p cInstance { } }", "***\tPRIMITIVE: InstanceNumber unknown!\n"},
      {"instance small", "cPrimitive { Name p InstanceNumber 1 cInstance { } cInstance { } }",
       "***\tINSTANCE: InstanceNumber too small (1 < 2 )!"},
      {"locator unknown", "cPrimitive { Name p cLocator { } }", "***\tPRIMITIVE: LocatorNumber unknown!\n"},
      {"locator small", "cPrimitive { Name p LocatorNumber 1 cLocator { } cLocator { } }",
       "***\tINSTANCE: LocatorNumber too small (1 < 2 )!"},
      {"bone unknown", "cPrimitive { Name p cBone { } }", "***\tPRIMITIVE: BoneNumber unknown!\n"},
      {"bone small", "cPrimitive { Name p BoneNumber 1 cBone { } cBone { } }", "***\tBONE: BoneNumber too small (1 < 2 )!"},
      {"child small", "cPrimitive { Name p BoneNumber 1 cBone { Name b ChildNumber 2 Childs { x y z } } }",
       "***\tCBONE: ChildNumber too small (2 < 2 ) Primitive: p Bone: b!"},
      {"car size", "cPrimitive { Name p CarPhysics { 1 } }", "***\tCarPhysicsSize Not FOUND!"},
      {"wheel size", "cPrimitive { Name p WheelPhysics { 1 } }", "***\tWheelPhysicsSize Not FOUND!"},
  };
  for (const sLoaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The log keeps growing over the loop. Remembering its length and searching only from there
    // stops a line from an earlier case from satisfying a later one.
    const size_t before = Log().size();
    cPrimitive* p = Load(c.text);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(Log().substr(before).find(c.logged), std::string::npos) << Log().substr(before);
    delete p;
  }
}

// A material may ask for the renderer's moving noise in place of a file; it moves on every second frame, written
// when the material is drawn, so a model out of view costs nothing.
TEST_F(PrimitiveTest, AMaterialsProceduralTextureMovesWhenDrawn) {
  // No file called shimmer is written, so a texture on this material can only have come from the
  // renderer itself.
  cPrimitive* p = Load("cPrimitive { Name p TextureLibrary Tex MeshNumber 1 cMesh { Name m SubMeshNumber 1 " +
                       SubMesh("s", "Shader { Type DIFFUSE ProceduralTexture shimmer } ") + "} }");
  ASSERT_NE(p, nullptr);
  const sTexture* texture = p->meshes[0]->subMeshes[0]->material.baseTexture;
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->flags, TEXTURE_PROCEDURAL);
  // The picture falls due on frames 0, 2 and 4. Frame 0 is not drawn, so its write waits for the
  // draw in frame 1; frame 2 is due again and writes; frame 3 draws the picture it already has;
  // frame 4 is due but nothing draws it, so nothing is written.
  const struct {
    bool drawn;
    size_t writes;
  } frames[] = {{false, 0}, {true, 1}, {true, 1}, {true, 0}, {false, 0}, {false, 0}};
  for (size_t i = 0; i < std::size(frames); ++i) {
    rec->calls.clear();
    ASSERT_EQ(render->BeginFrame(0, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
    if (frames[i].drawn) p->Draw(nullptr);
    render->EndFrame();
    EXPECT_EQ(Calls("UpdateTexture").size(), frames[i].writes) << "frame " << i;
    // A frame without a texture write must still draw the model, as frame 3 does.
    if (frames[i].drawn) EXPECT_EQ(Draws(), 1) << "frame " << i;
  }
  delete p;
}

TEST_F(PrimitiveTest, AWrongVersionEndsTheProgram) {
  // The fast style runs the statement directly in the forked child, so the child inherits the
  // display and files that SetUp prepared.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The child must end inside Load with status 255. If Load returned, std::exit(0) would give the
  // wrong status and fail the test. The message is matched against the child's standard error,
  // which is why the box text is sent there first.
  EXPECT_EXIT(
      {
        BoxToStderr();
        Load("cPrimitive { Version 2.0 }");
        std::exit(0);
      },
      testing::ExitedWithCode(255), "box: WRONG PRIMITIVE FILE VERSION! USE 1.00 VERSION!");
}

TEST_F(PrimitiveTest, MaterialsAndTexturePaths) {
  std::filesystem::create_directories("Tex");
  const auto tga = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
  for (const char* name : {"Tex/wall.tga", "Tex/lm.tga", "detail.tga"}) test::WriteFile(name, std::string(tga.begin(), tga.end()));
  // The shader section below never names a detail texture; the material takes it from this
  // variable, so it has to be set before the load.
  cVariables::CreateAVar("Graphics.DetailTextureTga", "detail.tga");
  cPrimitive* p = Load("cPrimitive { Name p TextureLibrary Tex MeshNumber 1 cMesh { Name m SubMeshNumber 1 " +
                       SubMesh("s", "Shader { Type LIGHTMAP BaseTexture wall.tga Lightmap lm.tga "
                                    "BaseTexture_uvset 1 lightmap_uvset 0 } ") + "} }");
  ASSERT_NE(p, nullptr);
  const cShaderData& m = p->meshes[0]->subMeshes[0]->material;
  EXPECT_EQ(m.type, MATERIAL_LIGHTMAP);
  ASSERT_NE(m.baseTexture, nullptr);
  // The library name and the file name are joined with a backslash, and that joined text is the
  // name the texture is known by, although the test wrote the file with a forward slash.
  EXPECT_EQ(m.baseTexture->name, "Tex\\wall.tga");
  ASSERT_NE(m.lightmapTexture, nullptr);
  EXPECT_EQ(m.lightmapTexture->flags, TEXTURE_KEEPSIZE);
  ASSERT_NE(m.detailTexture, nullptr);
  EXPECT_EQ(m.detailTexture->name, "detail.tga");
  EXPECT_EQ(m.baseSet, 1);
  delete p;
  // The key is in lower case here and BaseTexture elsewhere. The log line for none.tga under the
  // library path shows that both spellings reach the texture lookup.
  cPrimitive* missing = Load("cPrimitive { TextureLibrary Tex MeshNumber 1 cMesh { SubMeshNumber 1 " +
                             SubMesh("s", "Shader { Type DIFFUSE basetexture none.tga }") + "} }");
  EXPECT_TRUE(Logged("***\t\"Tex\\none.tga\" texture not found."));
  delete missing;
}

// A model whose every sub-mesh draws opaque and depth-tested can go before a draw that fills only what it leaves
// uncovered (the sky after the level); one sub-mesh drawn without depth anywhere among them keeps it from that.
TEST_F(PrimitiveTest, AModelDrawsOnlyOpaqueWhileNoSubMeshDrawsWithoutDepth) {
  const struct {
    const char* first;
    const char* second;
    bool opaque;
  } cases[] = {
      {"BASE", "LIGHTMAP", true}, {"DIFFUSE", "SOUND", true}, {"BASE", "NOZ", false}, {"NOZ", "BASE", false}};
  for (const auto& c : cases) {
    const auto sub = [](const char* name, const char* type) {
      return SubMesh(name, std::string("Shader { Type ") + type + " }");
    };
    // The two shader types sit in different meshes, so the answer has to take in the whole model
    // and not just the first mesh.
    cPrimitive* p = Load(std::string("cPrimitive { MeshNumber 2 cMesh { Name a SubMeshNumber 1 ") + sub("a1", c.first) +
                         "} cMesh { Name b SubMeshNumber 1 " + sub("b1", c.second) + "} }");
    ASSERT_NE(p, nullptr) << c.first << " " << c.second;
    EXPECT_EQ(p->DrawsOnlyOpaque(), c.opaque) << c.first << " " << c.second;
    delete p;
  }
}

// A model's textures stay while its source or a clone uses them and go back to the texture manager with the last;
// a section naming a texture twice keeps one reference.
TEST_F(PrimitiveTest, ModelsGiveTheirTexturesBack) {
  std::filesystem::create_directories("Tex");
  const auto tga = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
  for (const char* name : {"Tex/wall.tga", "Tex/lm.tga", "Tex/old.tga", "detail.tga"})
    test::WriteFile(name, std::string(tga.begin(), tga.end()));
  cVariables::CreateAVar("Graphics.DetailTextureTga", "detail.tga");
  test::WriteFile("textured.sca", "cPrimitive { Name textured TextureLibrary Tex MeshNumber 1 cMesh { Name m "
                                  "SubMeshNumber 2 " +
                                      SubMesh("a", "Shader { Type LIGHTMAP BaseTexture old.tga BaseTexture wall.tga "
                                                   "Lightmap lm.tga } ") +
                                      SubMesh("b", "Shader { Type DIFFUSE BaseTexture wall.tga } ") + "} }");
  // CreateObject returns a clone and keeps the source in the cache, so two models now use the
  // textures that were loaded once.
  cObject* clone = cObjectFactory::CreateObject("textured.sca");
  ASSERT_NE(clone, nullptr);
  const sTexture* wall = render->SearchTexture("Tex\\wall.tga");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->references, 2);  // one per sub-mesh, shared by the source and its clone
  // Sub-mesh a names old.tga and then wall.tga. The second name replaces the first, and with no
  // other user old.tga is already gone after loading.
  EXPECT_EQ(render->SearchTexture("Tex\\old.tga"), nullptr);
  ASSERT_NE(render->SearchTexture("Tex\\lm.tga"), nullptr);
  ASSERT_NE(render->SearchTexture("detail.tga"), nullptr);
  sTexture* held = render->LoadTexture("Tex\\lm.tga", TEXTURE_KEEPSIZE);  // someone else's reference
  // Release reports whether the caller now has to delete the object. The cached source still uses
  // the textures, so the count for wall.tga stays at 2.
  if (clone->Release()) delete clone;
  EXPECT_EQ(wall->references, 2);
  cObjectFactory::ClearCache();
  // Once the cache is cleared `wall` may point at a destroyed texture, so the check goes by name
  // instead of reading the old pointer. lm.tga survives on the one reference the test took itself.
  EXPECT_EQ(render->SearchTexture("Tex\\wall.tga"), nullptr);
  EXPECT_EQ(render->SearchTexture("detail.tga"), nullptr);
  ASSERT_EQ(render->SearchTexture("Tex\\lm.tga"), held);
  EXPECT_EQ(held->references, 1);
  // Textures the renderer has already dropped are not touched when their model goes.
  cPrimitive* p = Load("cPrimitive { TextureLibrary Tex MeshNumber 1 cMesh { SubMeshNumber 1 " +
                       SubMesh("s", "Shader { Type DIFFUSE BaseTexture wall.tga }") + "} }");
  ASSERT_NE(p, nullptr);
  render->DeleteAllTexture();
  delete p;
}

TEST_F(PrimitiveTest, HostileModelsAreRefused) {
  // The cases cover an index past the vertices, a vertex count changed after its data, counts of
  // two billion, a matrix value of 400 digits that no float can hold, a text cut off inside a
  // list, and two weights for four vertices.
  const std::string cases[] = {
      "cPrimitive { MeshNumber 1 cMesh { SubMeshNumber 1 cSubMesh { VertexNumber 3 Coordinates { 0 0 0 1 0 0 0 1 0 } "
      "IndexNumber 3 Indices { 0 1 7 } } } }",
      "cPrimitive { MeshNumber 1 cMesh { SubMeshNumber 1 cSubMesh { VertexNumber 3 Coordinates { 0 0 0 1 0 0 0 1 0 } "
      "VertexNumber 300 } } }",
      "cPrimitive { MeshNumber 2000000000 }",
      "cPrimitive { MeshNumber 1 cMesh { SubMeshNumber 2000000000 } }",
      "cPrimitive { BoneNumber 2000000000 }",
      "cPrimitive { MeshNumber 1 cMesh { SubMeshNumber 1 cSubMesh { VertexNumber 2000000000 } } }",
      "cPrimitive { MeshNumber 1 cMesh { PhysicsSize 2000000000 } }",
      "cPrimitive { Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 " + std::string(400, '9') + " } }",
      "cPrimitive { MeshNumber 1 cMesh { SubMeshNumber 1 cSubMesh { VertexNumber 2 Coordinates { 0 0 0 1 ",
      "cPrimitive { MeshNumber 1 cMesh { SubMeshNumber 1 cSubMesh { VertexNumber 4 WeightmapNumber 1 "
      "Weightmap { BoneName b Weights { 1 1 } } } } }",
  };
  for (const std::string& text : cases) {
    // Load may return null or a partly filled model here, and neither is asserted. The loop
    // requires that loading and deleting both finish; deleting null does nothing.
    cPrimitive* p = Load(text);
    delete p;
  }
  // The sub-mesh has no Name key, so the name in the message is blank.
  EXPECT_TRUE(Logged("***\tCSUBMESH: index 7 past the vertex count 3 (submesh: )!"));
  EXPECT_TRUE(Logged("***\tCSUBMESH: VertexNumber changed after its data (submesh: )!"));
  EXPECT_TRUE(Logged("***\tMESH: MeshNumber 2000000000 out of range (0..65536)!"));
}

TEST_F(PrimitiveTest, AVertexCountLoweredAfterTheIndicesIsRefused) {
  // Index 7 is valid while the count is 8. Lowering the count to 3 afterwards would leave it
  // pointing past the last vertex, so a check made only when the indices are read would miss it.
  cPrimitive* p = Load("cPrimitive { MeshNumber 1 cMesh { SubMeshNumber 1 cSubMesh { VertexNumber 8 IndexNumber 3 "
                       "Indices { 0 1 7 } VertexNumber 3 Coordinates { 0 0 0 1 0 0 0 1 0 } } } }");
  // Whatever is kept of the model, no index points past its sub-mesh's vertices.
  for (size_t m = 0; p && m < p->meshes.size(); ++m)
    for (const auto& sub : p->meshes[m]->subMeshes)
      for (int i = 0; sub && sub->indices && i < sub->indexCount; ++i) EXPECT_LT((*sub->indices)[size_t(i)], sub->vertexCount);
  delete p;
  EXPECT_TRUE(Logged("***\tCSUBMESH: VertexNumber changed after its data (submesh: )!"));
}

TEST_F(PrimitiveTest, VertexFormatsAndVerticesInComponentOrder) {
  struct sCase {
    const char* extra;
    u32 bits;
  };
  // A sub-mesh with no vertex data has no format bits at all.
  cSubMesh plain;
  EXPECT_EQ(plain.GetFVF(), 0u);
  cPrimitive* p = Load("cPrimitive { MeshNumber 1 cMesh { Name m SubMeshNumber 1 cSubMesh { Type TriangleList "
                       "VertexNumber 2 Coordinates { 1 2 3 4 5 6 } Normals { 0 0 1 0 1 0 } Colors { 7 8 } "
                       "Textcoord0 { 0.5 0.25 1 1 } Textcoord1 { 9 9 8 8 } IndexNumber 3 Indices { 0 1 1 } } } }");
  ASSERT_NE(p, nullptr);
  cSubMesh& sub = *p->meshes[0]->subMeshes[0];
  EXPECT_EQ(sub.GetFVF() & 0xF0, 0x20u);  // the texture bit of the highest set
  // The blend bits are in the format although this sub-mesh has no weight maps. They are absent
  // from the mask of the static array below, which holds only what the file supplied.
  EXPECT_EQ(sub.GetFVF(), VF_POSITION | VF_NORMAL | VF_DIFFUSE | VF_TEX2 | VF_BLEND4 | VF_LASTBETA_UBYTE4);
  ASSERT_NE(sub.staticArray, nullptr);
  EXPECT_EQ(sub.staticMask, VF_POSITION | VF_NORMAL | VF_DIFFUSE | VF_TEX2);
  void* data = nullptr;
  // One vertex takes 11 four-byte values: position 0 to 2, normal 3 to 5, colour 6, first texture
  // set 7 and 8, second set 9 and 10. The x of the second vertex is therefore at v[11].
  const int first = render->LockVertexArray(sub.staticArray.get(), &data);
  ASSERT_GE(first, 0);
  const float* v = static_cast<const float*>(data);
  const float expected[] = {1, 2, 3, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], expected[i]);
  u32 colour;
  // The colour is an integer stored among floats, so its bits are copied out; reading v[6] as a
  // float would not give 7.
  std::memcpy(&colour, v + 6, 4);
  EXPECT_EQ(colour, 7u);
  EXPECT_EQ(v[7], 0.5f);
  EXPECT_EQ(v[9], 9.0f);
  EXPECT_EQ(v[11], 4.0f);  // the second vertex follows
  render->UnlockVertexArray(sub.staticArray.get());
  delete p;
}

TEST_F(PrimitiveTest, LevelsOfDetail) {
  cPrimitive* p = Load("cPrimitive { MeshNumber 2 " + Mesh("near", "LODLevel 1 LODMin 10 LODMax 50") +
                       Mesh("always") + "}");
  ASSERT_NE(p, nullptr);
  cMesh& mesh = *p->meshes[0];
  struct sCase {
    float distance, factor;
    bool drawn;
  };
  // The range leaves out its lower end and includes its upper: 10 is not drawn and 50 is. A factor
  // of 0 leaves the distance as it is, while 2 doubles it, so 20 counts as 40 and is drawn and 30
  // counts as 60 and is not.
  const sCase cases[] = {{50, 0, true}, {10, 0, false}, {50.5f, 0, false}, {20, 2, true}, {30, 2, false}};
  for (const sCase& c : cases) {
    CameraAt(c.distance);
    mesh.SetLODMode(c.factor);
    rec->calls.clear();
    mesh.Draw();
    EXPECT_EQ(Draws(), c.drawn ? 1 : 0) << c.distance << " x " << c.factor;
  }
  mesh.SetLODMode(0);
  p->SetActLODLevel(0);
  // At 30 the mesh "near" is inside its range, so only the active level, 0 against its own 1, can
  // keep it from being drawn.
  CameraAt(30);
  rec->calls.clear();
  p->Draw(nullptr);
  EXPECT_EQ(Draws(), 1);  // only the mesh without a level
  delete p;

  cPrimitive* q = Load("cPrimitive { MeshNumber 2 " + Mesh("rock", "LODLevel 0 LODMin 0 LODMax 20") +
                       Mesh("rockLOD1", "LODLevel 1 LODMin 20 LODMax 100") +
                       "InstanceNumber 1 cInstance { Name i Mesh rock } }");
  ASSERT_NE(q, nullptr);
  // The instance names only rock, yet the load has linked rockLOD1 to it as its first further
  // level.
  ASSERT_EQ(q->instances[0].lod[0], q->meshes[1].get());
  // The second value is an index into the meshes, with -1 for none: 15 falls in rock's range, 50
  // in that of rockLOD1, and 150 is beyond both, so Choose returns null.
  for (const auto& [distance, mesh] : {std::pair{15.0f, 0}, {50.0f, 1}, {150.0f, -1}}) {
    CameraAt(distance);
    EXPECT_EQ(q->instances[0].Choose(), mesh < 0 ? nullptr : q->meshes[size_t(mesh)].get()) << distance;
  }
  q->instances[0].SetLODMode(7);
  q->SetLODMode(2);  // the model's factor wins at the draw: 15 x 2 = 30 is the LOD1 range
  CameraAt(15);
  rec->calls.clear();
  q->Draw(nullptr);
  EXPECT_EQ(q->instances[0].lodFactor, 2.0f);
  EXPECT_EQ(q->instances[0].Choose(), q->meshes[1].get());
  delete q;
}

// It adds nothing to its base, so the skin matrix the test writes by hand reaches the shader
// constants unchanged.
class cFixedSkin : public cController {};

TEST_F(PrimitiveTest, VertexShaderConstants) {
  cVariables::CreateAVar("Graphics.UseVSSkinning", 1);
  cPrimitive* p = Load("cPrimitive { BoneNumber 2 cBone { Name a } cBone { Name b } MeshNumber 1 " + Mesh("m") + "}");
  ASSERT_NE(p, nullptr);
  cFixedSkin skin;
  p->SetSkinController(&skin);
  cSubMesh& sub = *p->meshes[0]->subMeshes[0];
  sub.boneSet = {0, 1};
  p->meshes[0]->skinning = true;
  p->bones[1].skinMatrix.m[12] = 5.0f;  // a translation: the fourth column of the first row of the transpose
  // The bone set and the skinning flag were changed by hand after the load, so the sub-mesh's
  // device data is built again before the draw.
  sub.CreateHardwareRepresentation(0, 0xF7, false, true);
  rec->calls.clear();
  p->Draw(nullptr);
  const auto& c = rec->State().vertexConstant;
  EXPECT_EQ(c[4][1], 10.0f);
  EXPECT_NEAR(c[4][3], 255.01f, 1e-4);
  // Bone matrices start at constant 22 and take three registers each, so bone 1 starts at 25 and
  // its x translation is the last component of that register.
  EXPECT_EQ(c[22][0], 1.0f);  // bone 0: identity
  EXPECT_EQ(c[25 + 0][3], 5.0f);
  const auto constants = Calls("SetVertexShaderConstant");
  // The upload starts at register 7 with 15 registers ahead of the bones. Two bones add 6, giving
  // 21 and ending at register 27.
  EXPECT_NE(std::find(constants.begin(), constants.end(), "SetVertexShaderConstant 7 21"), constants.end());
  EXPECT_FALSE(Calls("SetPixelShader").empty());  // the caches were reset after the skinned mesh
  // Thirty bones are more than one upload takes. It stops at 24, and 15 + 24 x 3 = 87 registers.
  // Clearing matricesBuilt makes StartVS build the matrices again instead of keeping those of the
  // two-bone set.
  sub.boneSet.assign(30, 0);
  sub.matricesBuilt = false;
  rec->calls.clear();
  sub.StartVS();
  EXPECT_EQ(Calls("SetVertexShaderConstant"), std::vector<std::string>{"SetVertexShaderConstant 7 87"});  // 24 bones
  // The controller is a local of the test, so the model lets go of it before it is deleted.
  p->SetSkinController(nullptr);
  delete p;
}

TEST_F(PrimitiveTest, ClonesShareHeavyDataAndGoInEitherOrder) {
  test::WriteFile("prop.sca", "cPrimitive { Name prop BoneNumber 1 cBone { Name root } RootBone root MeshNumber 1 " +
                                  Mesh("body") + "InstanceNumber 1 cInstance { Mesh body } }");
  cObject* first = cObjectFactory::CreateObject("prop.sca");
  cObject* second = cObjectFactory::CreateObject("prop.sca");
  ASSERT_TRUE(first && second);
  auto* a = static_cast<cPrimitive*>(first);
  auto* source = static_cast<cPrimitive*>(cObjectFactory::FindCached("prop.sca"));
  ASSERT_NE(source, nullptr);
  cSubMesh& original = *source->meshes[0]->subMeshes[0];
  cSubMesh& copy = *a->meshes[0]->subMeshes[0];
  // Equal pointers mean the clone shares the index data itself and not a copy with the same
  // contents.
  EXPECT_EQ(copy.indices, original.indices);
  EXPECT_NE(copy.positions, original.positions);  // a dynamic sub-mesh (the model has bones) owns its positions
  EXPECT_NE(copy.dynamicArray, original.dynamicArray);
  // The root bone and the mesh of an instance are pointers into the model. In a clone they must
  // lead to its own bones and meshes, or they would dangle once the source is gone.
  EXPECT_EQ(a->rootBone, &a->bones[0]);
  EXPECT_EQ(a->instances[0].mesh, a->meshes[0].get());
  EXPECT_EQ(a->lodFactor, 1.0f);
  // Each of the two clones holds one reference to the source.
  EXPECT_EQ(source->GetRefCount(), 2);
  // The source goes first, then the clones.
  first->Release();
  second->Release();
  // The releases gave up references, but the two clone objects still exist. The source is
  // destroyed here while they still use the shared indices, so that data must not belong to the
  // source alone.
  cObjectFactory::ClearCache();
  delete first;
  delete second;
  // The deletes have no expectation of their own; arriving here without a crash is the result.
  SUCCEED();
}

// Meshes and sub-meshes come from their pools, and a model, its clone and the factory's cache give back every one.
TEST_F(PrimitiveTest, MeshesComeFromTheirPoolsAndGoBack) {
  {  // room for the model and its clone, so the pools do not grow while counting
    // All 16 of each kind are alive together, which forces the pools to hold that many, and they
    // go back at the closing brace. The free counts taken next are then the baseline for the rest
    // of the test.
    std::vector<std::unique_ptr<cMesh>> meshes(16);
    std::vector<std::unique_ptr<cSubMesh>> subMeshes(16);
    for (auto& m : meshes) m = std::make_unique<cMesh>();
    for (auto& m : subMeshes) m = std::make_unique<cSubMesh>();
  }
  const size_t meshesFree = cMesh::mem_pool().FreeCount(), subMeshesFree = cSubMesh::mem_pool().FreeCount();
  ASSERT_GE(meshesFree, 16u);
  ASSERT_GE(subMeshesFree, 16u);
  test::WriteFile("pooled.sca", "cPrimitive { Name pooled MeshNumber 2 " + Mesh("a") + Mesh("b") + "}");
  cObject* clone = cObjectFactory::CreateObject("pooled.sca");
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(cMesh::mem_pool().FreeCount(), meshesFree - 4);  // the cached source's two and the clone's two
  EXPECT_EQ(cSubMesh::mem_pool().FreeCount(), subMeshesFree - 4);
  if (clone->Release()) delete clone;
  // Only the clone's two meshes have come back; the source keeps its two until the cache is
  // cleared.
  EXPECT_EQ(cMesh::mem_pool().FreeCount(), meshesFree - 2);
  cObjectFactory::ClearCache();
  EXPECT_EQ(cMesh::mem_pool().FreeCount(), meshesFree);
  EXPECT_EQ(cSubMesh::mem_pool().FreeCount(), subMeshesFree);
}

TEST_F(PrimitiveTest, LookupsAndPhysicsRequests) {
  cPrimitive* p = Load(
      "cPrimitive { Name p BoneNumber 2 cBone { Name \"Body|Spine|head\" } cBone { Name arm } "
      "LocatorNumber 2 cLocator { ID 0 Position { 1 2 3 } Direction { 0 1 0 } } cLocator { ID 1 Data { 4 5 6 0 0 1 } } "
      "MeshNumber 2 cMesh { Name solid PhysicsSize 4 Physics { 1 2 3 4 } SubMeshNumber 1 " +
      SubMesh("s") + "} " + Mesh("ghost") +
      "InstanceNumber 3 cInstance { Mesh solid Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1 } } cInstance { } "
      "cInstance { Mesh solid } }");
  ASSERT_NE(p, nullptr);
  // The local name is the part after the last bar, so "head" finds the bone here, while SearchBone
  // compares the full name.
  EXPECT_EQ(p->SearchBoneLocalName("head"), &p->bones[0]);
  EXPECT_EQ(p->SearchBone("head"), nullptr);
  EXPECT_EQ(p->SearchBone("Body|Spine|head"), &p->bones[0]);
  cVector position, direction;
  // Locator 1 was written as one Data list: the first three numbers are the position 4 5 6 and the
  // last three the direction.
  p->GetLocator(1, &position, &direction);
  EXPECT_EQ(position.y, 5.0f);
  // An unknown ID still fills both outputs, with the origin as position and the x axis as
  // direction.
  p->GetLocator(9, &position, &direction);
  EXPECT_EQ(position.x, 0.0f);
  EXPECT_EQ(direction.x, 1.0f);
  cGameEngine::Init();
  // The mailbox subscribes when it receives EV_SYS_INIT, so it is ready for the create event
  // before the model posts one.
  const int task = cGameEngine::GenerateNewMailbox(
      [](sEvent* e) {
        if (e->id == EV_SYS_INIT) cGameEngine::SubscribeToEvent(EV_OBJ_CREATE_STATIC);
      },
      10);
  const u32 id = cMesh::GlobalPhysicsID;
  // Each call posts a request for one instance and returns true, until none is left. The first and
  // third instances use the solid mesh, the second has no mesh, and ghost has no physics data, so
  // two calls succeed and the third returns false.
  EXPECT_TRUE(p->CreatePhysicsRepresentation());
  const sEvent* posted = cGameEngine::Mailbox[task].GetEvent();
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(posted->id, EV_OBJ_CREATE_STATIC);
  // The event carries a pointer to the request stored in the mesh, not a copy. Both solid
  // instances share that storage, so the values are checked before the second call can overwrite
  // them.
  EXPECT_EQ(posted->data, &p->meshes[0]->request);
  EXPECT_EQ(p->meshes[0]->request.id, id);
  // The translation in the last row of the first instance's matrix becomes the position.
  EXPECT_EQ(p->meshes[0]->request.position.x, 10.0f);
  EXPECT_EQ(p->meshes[0]->request.blockSize, 4);
  EXPECT_TRUE(p->CreatePhysicsRepresentation());
  EXPECT_FALSE(p->CreatePhysicsRepresentation());
  EXPECT_EQ(cMesh::GlobalPhysicsID, id + 2);
  cGameEngine::Done();
  delete p;
}

}  // namespace

namespace {

// Cached models are freed at exit, after the renderer has shut down and gone.
TEST_F(PrimitiveTest, AModelMayOutliveTheRenderer) {
  cPrimitive* p = Load("cPrimitive { MeshNumber 1 " + Mesh("m") + "}");
  ASSERT_NE(p, nullptr);
  // Makes sure the model really owns a vertex array, since otherwise deleting it after the
  // renderer's shutdown would prove nothing.
  ASSERT_NE(p->meshes[0]->subMeshes[0]->staticArray, nullptr);
  render->Done();
  delete p;
  render.reset();
  // The global pointer must not be left pointing at the destroyed renderer.
  EXPECT_EQ(cRender::TempRender, nullptr);
  // A new renderer goes back into the fixture so that TearDown does not find an empty pointer.
  render = std::make_unique<cRenderProbe>();
}

}  // namespace
