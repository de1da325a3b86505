// The scene-graph base on text assets made here: blocks, names, parents and their log lines, the factory's cache
// and clones, children and controllers, class records, Save, hostile assets, particles and cameras.
#include <cmath>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Particles.h"
#include "kernel/DiskFile.h"
#include "kernel/Random.h"
#include "kernel/Timer.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

// A class whose structures can be cached and cloned, as models are.
class cCloneable : public cObject {
 public:
  const cRTTI* GetRTTI() const override { return &myRTTI; }
  bool canClone() const override { return true; }
  // The new object must be in *out before cObject::Clone runs, as the base part works through that
  // pointer. Creating it here is what gives the clone this class.
  void Clone(cObject** out) override {
    *out = new cCloneable;
    cObject::Clone(out);
  }
  // Reads the parser and root the factory keeps in statics, so it works only while the factory is
  // loading a file. AddClass registers it under the class name that opens a block.
  static cObject* Factory(const char* file) {
    auto* o = new cCloneable;
    o->Load(cObjectFactory::CurrentParser, cObjectFactory::CurrentRoot, file);
    return o;
  }
  static const cRTTI myRTTI;
  // Raised by the constructor and lowered by the destructor, so a test can tell how many objects a
  // call destroyed.
  static int live;
  cCloneable() { ++live; }
  ~cCloneable() override { --live; }
};
const cRTTI cCloneable::myRTTI("cCloneable", &cObject::myRTTI);
int cCloneable::live = 0;

class cCounting : public cController {
 public:
  bool Init(cObject*) override {
    ++inits;
    return true;
  }
  bool Update(cObject*) override {
    ++updates;
    return true;
  }
  int inits = 0, updates = 0;
};

class ObjectTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    cObjectFactory::Init();
    // The flag is static because each test gets a new fixture while the factory's class list is
    // static too; the class is registered once per process.
    static bool added = false;
    if (!added) cObjectFactory::AddClass("cCloneable", cCloneable::Factory);
    added = true;
  }
  void TearDown() override {
    cObjectFactory::ClearCache();
    RenderTest::TearDown();
  }
  // The caller owns the returned structure and frees it. The file is overwritten when a name is
  // used again.
  cObject* LoadText(const std::string& name, const std::string& text) {
    test::WriteFile(name, text);
    return cObjectFactory::LoadStructure(name.c_str(), nullptr);
  }
  static void Free(cObject* o) { delete o; }
};

// One asset and what loading it must give. `children` counts the root's filled slots, and an empty
// `logged` means that no line with *** may appear.
struct sAssetCase {
  const char* name;
  const char* text;
  const char* rootName;
  int children;
  std::vector<std::string> logged;
};

TEST_F(ObjectTest, TextAssets) {
  // The first object of a known class becomes the root, and a parent must have been read before
  // its child. In "late parent", c asks for p one block too early and is not attached, while p
  // finds r, so r ends with 1 child. In "unknown first", cThing is skipped and `second` becomes
  // the root. A repeated Name replaces the earlier one, and a missing opening brace is accepted.
  const sAssetCase cases[] = {
      {"brace", "cObject Name \"a\" }\n", "a", 0, {}},
      {"twice", "cObject { Name one Name two }\n", "two", 0, {}},
      {"unknown key", "cObject { Name k Colour 1 2 }\n", "k", 0,
       {"***\tcObject::Load: unknown token: \"Colour\" ! (k)", "***\tcObject::Load: unknown token: \"1\" ! (k)",
        "***\tcObject::Load: unknown token: \"2\" ! (k)"}},
      {"first parent", "cObject { Name r Parent { cObject x } }\n", "r", 0,
       {"***\tcObject::Load: no parent definied: cObject \"x\"! (r)"}},
      {"late parent", "cObject { Name r }\ncObject { Name c Parent { cObject p } }\ncObject { Name p Parent { cObject r } }\n",
       "r", 1, {"***\tcObject::Load: no parent found: cObject \"p\"! (c)"}},
      {"self parent", "cObject { Name r }\ncObject { Name c Parent { cObject c } }\n", "r", 0,
       {"***\tcObject::Load: no parent found: cObject \"c\"! (c)"}},
      {"unknown first", "cThing { Name t }\ncObject { Name second }\ncObject { Name child Parent { cObject second } }\n",
       "second", 1, {"***\tcObjectFactory::LoadStructure: cThing object type not found."}},
      {"parent token", "cObject { Name r Parent cObject x }\n", "r", 0,
       {"***\tcObject::Load: unknown parent token: \"cObject\" ! (r)"}},
      {"ital", "ITAL { x y }\ncObject { Name r }\n", "r", 0, {}},
  };
  for (const sAssetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The log grows over the whole test, so each case looks only at what was added after this
    // point.
    const size_t before = Log().size();
    cObject* root = LoadText("asset.sca", c.text);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), c.rootName);
    int children = 0;
    // GetChildNumber counts slots, and a slot can be empty, so only the non-null ones are added
    // up.
    for (u32 i = 0; i < root->GetChildNumber(); ++i) children += root->GetChild(int(i)) != nullptr;
    EXPECT_EQ(children, c.children);
    const std::string lines = Log().substr(before);
    for (const auto& line : c.logged) EXPECT_NE(lines.find(line + "\n"), std::string::npos) << lines;
    if (c.logged.empty()) {
      EXPECT_EQ(lines.find("***"), std::string::npos) << lines;
    }
    Free(root);
  }
}

TEST_F(ObjectTest, TheCacheHandsOutClones) {
  test::WriteFile("prop.sca", "cCloneable { Name prop }\ncCloneable { Name part Parent { cCloneable prop } }\n");
  cObject* cached = cObjectFactory::Precache("prop.sca");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cObjectFactory::Precache("prop.sca"), cached);
  EXPECT_STREQ(cached->GetName(), "prop.sca");
  cObject* a = cObjectFactory::CreateObject("prop.sca");
  cObject* b = cObjectFactory::CreateObject("prop.sca");
  ASSERT_TRUE(a && b);
  // Each clone holds one reference on the cached structure, and the cache's own hold is not
  // counted: two clones give 2.
  EXPECT_EQ(cached->GetRefCount(), 2);
  EXPECT_STREQ(a->GetName(), "prop.sca");
  EXPECT_EQ(a->GetCloned(), cached);
  EXPECT_TRUE(a->Release());
  delete a;
  EXPECT_EQ(cached->GetRefCount(), 1);
  // A structure a live clone still shares stays; the others go.
  test::WriteFile("free.sca", "cCloneable { Name lone }\n");
  ASSERT_NE(cObjectFactory::Precache("free.sca"), nullptr);
  // Only `lone` may go: b still shares prop.sca, so that structure and its part survive the
  // clearing. The count therefore falls by exactly 1.
  const int live = cCloneable::live;
  cObjectFactory::ClearCache();
  EXPECT_EQ(cCloneable::live, live - 1);
  EXPECT_TRUE(Logged("***\tFATAL ERROR: prop.sca Refcount: 1"));
  EXPECT_EQ(cObjectFactory::FindCached("prop.sca"), nullptr);
  // The cache has forgotten prop.sca but not destroyed it, so the test now has to free it. The
  // clone goes first, because it still shares the cached structure.
  EXPECT_TRUE(b->Release());
  delete b;
  cached->DeleteChildrens();
  delete cached;
  EXPECT_EQ(cObjectFactory::CreateObject("missing.sca"), nullptr);
  EXPECT_TRUE(Logged("***\tcObjectFactory: missing.sca file not found."));
  test::WriteFile("plain.sca", "cObject { Name plain }\n");
  EXPECT_EQ(cObjectFactory::CreateObject("plain.sca"), nullptr);
  EXPECT_TRUE(Logged("***\tTRY to precache an non cacheable object: plain.sca"));
}

TEST_F(ObjectTest, ChildrenAndControllers) {
  cObject root;
  cObject* a = new cObject;
  cObject* b = new cObject;
  EXPECT_EQ(root.AttachChild(a), 0);
  EXPECT_EQ(root.AttachChild(b), 1);
  cObject* x = new cObject;
  // Setting slot 5 of a list of two grows it to six and leaves slots 2 to 4 null.
  EXPECT_EQ(root.SetChild(5, x), 5);
  EXPECT_EQ(root.GetChildNumber(), 6u);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(root.GetChild(i), nullptr);
  cObject stranger;
  EXPECT_EQ(root.DetachChild(&stranger), -1);
  EXPECT_EQ(root.DetachChild(a), 0);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(root.AttachChild(a), 0);  // the emptied slot again
  EXPECT_EQ(root.DeleteChild(b), 1);
  // Slot 1 was emptied by the line before, and deleting an empty slot reports -1.
  EXPECT_EQ(root.DeleteChild(1), -1);

  cCounting first, second;
  EXPECT_EQ(root.AttachController(&first), 0);
  EXPECT_EQ(first.inits, 1);
  EXPECT_EQ(root.DetachController(&first), 0);
  EXPECT_EQ(root.AttachController(&second), 0);  // into the empty slot: stored only
  EXPECT_EQ(second.inits, 0);
  root.Update();
  EXPECT_EQ(second.updates, 1);
  // `second` is a local variable, so this relies on DeleteController emptying the slot without
  // freeing the controller.
  EXPECT_EQ(root.DeleteController(0), 0);
  EXPECT_EQ(root.DeleteController(0), -1);

  cCloneable derived;
  EXPECT_TRUE(derived.IsDerivatedFromClass(&cObject::myRTTI));
  EXPECT_FALSE(derived.IsExactlyClass(&cObject::myRTTI));
  EXPECT_EQ(root.DynamicCast(&cCloneable::myRTTI), nullptr);
  EXPECT_STREQ(derived.GetRTTIName(), "cCloneable");
  EXPECT_LT(root.GetUID(), derived.GetUID());
}

// Children are written after their parent as blocks of their own, linked by a Parent line. That is
// the order loading needs, since a parent has to be read before its child.
TEST_F(ObjectTest, SaveWritesFlatBlocks) {
  cObject* root = LoadText("save.sca", "cObject { Name r }\ncObject { Name c Parent { cObject r } }\n");
  ASSERT_NE(root, nullptr);
  {
    // The file is closed before it is read back, so that everything written has reached the disk.
    cFile* out = cFileManager::Open("saved.sca", FILE_MODE_WRITE, "", 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(root->Save(out), 1);
    cFileManager::Close(out);
  }
  EXPECT_EQ(test::ReadFile("saved.sca"),
            "cObject {\n\tName\t\"r\"\n}\n\ncObject {\n\tName\t\"c\"\n\tParent\tcObject \"r\"\n}\n\n");
  Free(root);
}

// The inputs are files that break off inside a block, names of 5000 characters, and thousands of
// unbalanced braces. No result is checked, as a load may give an object or null and deleting null
// does nothing; the test passes if each load returns.
TEST_F(ObjectTest, HostileAssetsLoadWithoutOverrun) {
  const std::string longName(5000, 'n');
  const std::string cases[] = {
      "cObject { Name r",
      "cObject { Name r }\ncObject { Name c Parent { cObject " + longName + " } }\n",
      "cObject { Name " + longName + " }\n",
      std::string(3000, '}') + "cObject { Name r }",
      std::string(3000, '{') + "cObject",
      "cThing { { { x",
      "cParticles { Name p cParticleEffect { Name e LifeTime 1",
  };
  for (const std::string& text : cases) {
    cObject* root = LoadText("hostile.sca", text);
    Free(root);
  }
  SUCCEED();
}

// Most keys give a lowest and a highest value. Where the two are equal, as with StartColor, the
// result is exact and can be tested as such. The literals around the lone "1" join into one long
// number beyond the largest float, about 3.4e38, which makes the LifeTime of Broken infinite.
constexpr const char* GLOW = R"(cObject { Name group }
cParticles { Name sparks Parent { cObject group }
  cParticleEffect { Name Glowdecal LifeTime 1000 2000 StartColor 1 0.5 0 1 0.5 0 EndColor 0 0 1 0 0 1
    StartAlpha 1 1 EndAlpha 0 0 Size 10 20 EmitterSize -5 -5 -5 5 5 5 Velocity -1 0 -1 1 1 1
    RotationSpeed 0 0 Grow 0 0 Gravity 0 -1 0 Drag 1 1 1 }
  cParticleEffect { Name Broken LifeTime 1 )" "1" R"(9999999999999999999999999999999999999999999999999 }
}
)";

TEST_F(ObjectTest, ParticlesLiveInsideTheirRanges) {
  StartDisplay();
  cObject* root = LoadText("glow.sca", GLOW);
  ASSERT_NE(root, nullptr);
  auto* particles = static_cast<cParticles*>(root->GetObjectByName("sparks"));
  ASSERT_NE(particles, nullptr);
  ASSERT_TRUE(particles->IsExactlyClass(&cParticles::myRTTI));
  cParticleEffect* effect = particles->SearchEffectByName("Glowdecal");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(particles->SearchEffectByName("Broken"), nullptr);
  EXPECT_TRUE(Logged("***\tcParticles: effect Broken has numbers that are not finite, dropped."));

  // A fixed seed makes the random values the same on each run.
  CrtSrand(7);
  cTimer::LastTime = 10000;
  // The emitter is at x 100 and its size runs from -5 to 5, so the particle must start between 95
  // and 105. Colours and alpha go from 0..1 in the asset to 0..255 in the particle.
  particles->CreateParticleFromEffect(effect, cVector(100, 0, 0));
  const sParticle* p = particles->FirstParticle();
  ASSERT_NE(p, nullptr);
  EXPECT_GE(p->lifeTime, 1000.0f);
  EXPECT_LE(p->lifeTime, 2000.0f);
  EXPECT_FLOAT_EQ(p->deathTime, p->lifeTime + 10000.0f);
  EXPECT_GE(p->position.x, 95.0f);
  EXPECT_LE(p->position.x, 105.0f);
  EXPECT_FLOAT_EQ(p->startColor[0], 255.0f);
  EXPECT_FLOAT_EQ(p->endColor[2], 255.0f);
  EXPECT_FLOAT_EQ(p->startAlpha, 255.0f);
  // At birth the particle shows its start colour; at its death its end colour.
  cMatrix m;
  m.Ident();
  particles->Draw(&m);
  EXPECT_NEAR(p->color[0], 255.0f, 0.01f);
  // The cast drops the fraction, so the clock stops up to 1 ms short of the death time. With a
  // life of at least 1000 ms the blend is less than 0.001 from its end, under 0.26 of 255, hence
  // the tolerance of 0.5.
  cTimer::LastTime = 10000 + u32(p->lifeTime);
  particles->Draw(&m);
  EXPECT_NEAR(p->color[2], 255.0f, 0.5f);
  EXPECT_NEAR(p->alpha, 0.0f, 0.5f);

  // Together with the first particle this asks for 1101; the number of live ones must stop at
  // PARTICLE_COUNT.
  for (int i = 0; i < 1100; ++i) particles->CreateParticleFromEffect(effect, cVector(0, 0, 0));
  EXPECT_EQ(particles->ActiveParticles(), PARTICLE_COUNT);
  Free(root);
}

TEST_F(ObjectTest, TestEmittersSitOnTheGridBorderAndEmitOnTime) {
  StartDisplay();
  cObject* root = LoadText("glow.sca", GLOW);
  auto* particles = static_cast<cParticles*>(root->GetObjectByName("sparks"));
  ASSERT_NE(particles, nullptr);
  cTimer::LastTime = 1000;
  particles->CreateTestEmitter();
  int emitters = 0;
  for (const cParticleEmitter* e = particles->FirstEmitter(); e; e = e->next) {
    ++emitters;
    EXPECT_EQ(e->position.y, 15.0f);
    // Turns a position into its place on a 4 x 4 grid with a spacing of 450: x -1125 gives column
    // 0 and x 225 gives column 3. These values are exact in a float, so == is enough. The border
    // of such a grid has 16 - 4 = 12 places.
    const float column = (e->position.x + 450.0f) / 450.0f + 1.5f, row = (e->position.z + 450.0f) / 450.0f + 1.5f;
    EXPECT_TRUE(column == 0 || column == 3 || row == 0 || row == 3) << column << "," << row;
  }
  EXPECT_EQ(emitters, 12);
  particles->Update();  // not before the emission time
  EXPECT_EQ(particles->ActiveParticles(), 0);
  // Emission starts once the clock has passed the creation time of 1000. The emitters then wait:
  // nothing new at 1400, a second round by 1502, with the first twelve particles still alive.
  cTimer::LastTime = 1001;
  particles->Update();
  EXPECT_EQ(particles->ActiveParticles(), 12);
  cTimer::LastTime = 1400;
  particles->Update();
  EXPECT_EQ(particles->ActiveParticles(), 12);
  cTimer::LastTime = 1502;
  particles->Update();
  EXPECT_EQ(particles->ActiveParticles(), 24);
  Free(root);
}

TEST(ParticleQuadTest, CornersForAKnownCamera) {
  sParticle p{};
  p.position = cVector(10, 0, 0);
  p.size = 2;
  p.alpha = 255;
  p.color[0] = 128.7f;
  struct sCase {
    float rotation;
    // The size is the full edge, so size 2 around x 10 reaches from 9 to 11 and from -1 to 1.
    // Corners run left bottom, left top, right bottom, right top, the order of a triangle strip. A
    // quarter turn is clockwise with X right and Y up: the first corner moves from (9, -1) to (9,
    // 1).
    float corners[4][3];
  };
  // Looking along +Z with +Y up: right is +X... as U x D = (0,1,0) x (0,0,1) = (1,0,0).
  const sCase cases[] = {
      {0.0f, {{9, -1, 0}, {9, 1, 0}, {11, -1, 0}, {11, 1, 0}}},
      {float(M_PI) / 2, {{9, 1, 0}, {11, 1, 0}, {9, -1, 0}, {11, -1, 0}}},
  };
  for (const sCase& c : cases) {
    p.rotation = c.rotation;
    sParticleVertex quad[4];
    cParticles::MakeQuad(p, cVector(0, 0, 1), cVector(0, 1, 0), quad);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(quad[i].x, c.corners[i][0], 1e-4) << i;
      EXPECT_NEAR(quad[i].y, c.corners[i][1], 1e-4) << i;
      EXPECT_NEAR(quad[i].z, c.corners[i][2], 1e-4) << i;
    }
    // The red of 128.7 is cut to 128, or 0x80; rounding would give 0x81. Alpha 255 is the top
    // byte.
    EXPECT_EQ(quad[0].color, 0xFF800000u);
    EXPECT_EQ(quad[3].u, 1.0f);
  }
}

TEST_F(ObjectTest, CamerasBindTheirVariablesAndSetTheView) {
  StartDisplay();
  // The variables carry the camera's name as their prefix, which is how the camera called Main
  // finds them. Loading sets the multiplier back to 1, whatever it held.
  cVariables::CreateAVar("Main.FovX", 90.0f);
  cVariables::CreateAVar("Main.FovY", 60.0f);
  cVariables::CreateAVar("Main.NearPlane", 1.0f);
  cVariables::CreateAVar("Main.FarPlane", 1000.0f);
  cVariables::CreateAVar("Main.FovMUL", 3.0f);
  cObject* root = LoadText("camera.dat", "cCamera { Name \"Main\" }\n");
  auto* camera = static_cast<cCamera*>(root);
  ASSERT_TRUE(camera->IsExactlyClass(&cCamera::myRTTI));
  EXPECT_EQ(cVariables::GetFloat("Main.FovMUL"), 1.0f);
  rec->calls.clear();
  camera->Draw(nullptr);
  EXPECT_FALSE(Calls("SetViewport").empty());
  EXPECT_EQ(render->GetCameraPos().y, 12.0f);
  EXPECT_EQ(render->GetCameraAt().z, 1.0f);
  EXPECT_EQ(render->GetCameraUp().y, 1.0f);
  const float fovX = camera->GetViewport().GetFovX();
  // The multiplier is read again at each draw, so a change takes effect without reloading the
  // camera.
  cVariables::CreateAVar("Main.FovMUL", 0.5f);
  camera->Draw(nullptr);
  EXPECT_NEAR(camera->GetViewport().GetFovX(), fovX * 0.5f, 1e-4);
  Free(root);
}

// A settings file that lacks the camera's values, or holds broken ones, still gives a view that draws the world:
// a zero field of view or an empty depth range made an infinite projection and an empty picture.
TEST_F(ObjectTest, CamerasKeepAUsableViewWhateverTheirVariablesHold) {
  StartDisplay();
  cObject* root = LoadText("camera.dat", "cCamera { Name \"Bare\" }\n");
  auto* camera = static_cast<cCamera*>(root);
  ASSERT_TRUE(camera->IsExactlyClass(&cCamera::myRTTI));
  const float nan = std::nanf("");
  // In turn: all zero, no numbers at all, angles and depths outside their ranges, a far plane
  // nearer than the near one, and extreme sizes with both planes equal. One camera goes through
  // them all, so a bad set must not spoil the next.
  const struct {
    float fovX, fovY, nearZ, farZ, multiplier;
  } cases[] = {{0, 0, 0, 0, 1},   {nan, nan, nan, nan, nan}, {-30, 400, -1, 0.05f, 0},
               {90, 70, 10, 5, 1}, {1e30f, 1e-30f, 1e30f, 1e30f, 1e30f}};
  for (const auto& c : cases) {
    cVariables::CreateAVar("Bare.FovX", c.fovX);
    cVariables::CreateAVar("Bare.FovY", c.fovY);
    cVariables::CreateAVar("Bare.NearPlane", c.nearZ);
    cVariables::CreateAVar("Bare.FarPlane", c.farZ);
    cVariables::CreateAVar("Bare.FovMUL", c.multiplier);
    camera->Draw(nullptr);
    const cViewport& v = camera->GetViewport();
    SCOPED_TRACE(testing::Message() << c.fovX << " " << c.fovY << " " << c.nearZ << " " << c.farZ);
    EXPECT_GT(v.GetFovX(), 0.0f);
    EXPECT_LT(v.GetFovX(), 3.1416f);
    EXPECT_GT(v.GetFovY(), 0.0f);
    EXPECT_LT(v.GetFovY(), 3.1416f);
    EXPECT_GT(v.GetNearZ(), 0.0f);
    EXPECT_GT(v.GetFarZ(), v.GetNearZ());
    EXPECT_TRUE(std::isfinite(v.GetFarZ()));
    cMatrix projection;
    render->GetProjectionMatrix(&projection);
    for (float m : projection.m) EXPECT_TRUE(std::isfinite(m));
  }
  Free(root);
}

}  // namespace
