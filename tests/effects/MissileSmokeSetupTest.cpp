// The missile smoke's setup dialog: with the buffers built a move draws every puff slot's turn and lifetime anew
// from the run-time generator and sets its corners to the current size, keeping positions, drop times and the
// other random values; without buffers a move writes only the file.
#include <cstring>
#include <vector>

#include "effects/FamilySetups.h"
#include "kernel/Random.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/effects/SetupDialogFixture.h"
#include "world/BulletNodes.h"

namespace {

// Moves the dialog's track bars through the scripted fixture and compares the puff vertices the
// device recorded before and after. The definition file and the switch must be in place before
// Init, which reads the one and opens the dialog for the other. Random values are foretold by
// seeding the generator, taking the numbers, and seeding it again with the same value before the
// move. The clock stands still between the compared draws, so no new puff is dropped to blur the
// comparison.
constexpr int SMOKE_DIALOG = 135, SIZE_BAR = 1108, LIFESPAN_BAR = 1110;

}  // namespace

class MissileSmokeSetupTest : public SetupDialogTest {
 protected:
  void SetUp() override {
    SetupDialogTest::SetUp();
    InstallShader("MissileSmoke");
    WriteFile(MissileSmokeDefinitionFile,
              "MissileSmoke { ParticleSize 0.5 Lifespan 1 ParticleNumber 10 Rotation 2 Opacity 0.5 }\n");
    cVariables::CreateAVar("Effects.MissileSmokeSetup", 1);
    LookAt(*render, cVector(0, 0, 0), cVector(0, 0, 1), 1000, 1.333f, 60, 320, 240);
    node.matrix.Ident();
    // Five units straight ahead of the eye, which looks along +z from the origin.
    node.matrix.m[14] = 5;
  }
  void TearDown() override {
    // The smoke goes first, while the renderer its buffers came from still stands.
    smoke.Done();
    SetupDialogTest::TearDown();
  }
  HWND Dialog() const {
    for (const platform::dialog::sDialog* d : platform::dialog::Dialogs())
      if (d->templateId == SMOKE_DIALOG) return d->window;
    return nullptr;
  }
  // The puff slots of the first trail as its draw reads them.
  std::vector<sSmokeVertex> Puffs() {
    // Drawing can itself drop a puff when enough time has passed, so this is not a pure read.
    DrawInScene([&] { smoke.Draw(); });
    std::vector<sSmokeVertex> out(4 * SMOKE_PUFFS);
    // One trail makes one draw. Any other count, or a vertex that was not recorded, returns an
    // empty vector, so callers check the size before indexing.
    if (rec->draws.size() != 1) return {};
    for (UINT i = 0; i < out.size(); ++i) {
      const uint8_t* v = rec->draws[0].Vertex(i);
      if (!v) return {};
      std::memcpy(&out[i], v, sizeof(sSmokeVertex));
    }
    return out;
  }

  cMissileSmoke smoke;
  sBulletNode node{};
};

TEST_F(MissileSmokeSetupTest, AMoveWithBuffersDrawsEveryTurnAndLifetimeAnew) {
  smoke.Init(50);
  ASSERT_TRUE(smoke.BuffersLive());
  ASSERT_NE(Dialog(), nullptr);
  smoke.AttachTrail(&node);
  SetSeconds(2);
  const std::vector<sSmokeVertex> before = Puffs();  // drops one puff at (0, 0, 5)
  ASSERT_EQ(before.size(), size_t(4 * SMOKE_PUFFS));

  CrtSrand(9);
  // Rotation 2 scales a random value in -1..1, giving a turn in -2..2. The lifetime below takes
  // the next number and lies between 0.4 and 1 times the new lifespan, so 1.2 to 3 s.
  const float turn = (float(CrtRand()) * 2.0f / 32767.0f - 1.0f) * 2.0f;
  const float life = (float(CrtRand()) * 0.6f / 32767.0f + 0.4f) * 3.0f;
  CrtSrand(9);
  // The bar counts hundredths, so 300 is a lifespan of 3.00.
  ASSERT_TRUE(scripted.Track(Dialog(), LIFESPAN_BAR, 300));
  EXPECT_FLOAT_EQ(smoke.lifespan, 3.0f);
  const std::vector<sSmokeVertex> after = Puffs();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_FLOAT_EQ(after[0].turn, turn) << "slot 0 first: its turn, then its lifetime";
  EXPECT_FLOAT_EQ(after[0].life, life);
  int turned = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    const sSmokeVertex &a = after[i], &b = before[i];
    EXPECT_EQ(a.turn, after[i - i % 4].turn) << "one turn for the four corners";
    EXPECT_GE(a.life, 0.4f * 3.0f - 1e-5f);
    EXPECT_LE(a.life, 3.0f + 1e-5f);
    turned += a.turn != b.turn;
    // The size here is the puff's own random factor, not the ParticleSize setting, which goes into
    // the corners.
    for (auto [x, y] : {std::pair{a.x, b.x}, {a.y, b.y}, {a.z, b.z}, {a.size, b.size}, {a.dropTime, b.dropTime},
                        {a.variation, b.variation}, {a.corner[0], b.corner[0]}, {a.corner[1], b.corner[1]}})
      EXPECT_EQ(x, y) << "vertex " << i;
  }
  // A new turn can by chance equal the old one, so nine tenths are asked for instead of all.
  EXPECT_GT(turned, SMOKE_PUFFS * 4 * 9 / 10);
  // Slots are used from the top down, so the first dropped puff is in the last one.
  EXPECT_EQ(after[4 * (SMOKE_PUFFS - 1)].z, 5.0f) << "the dropped puff keeps its place";
  EXPECT_NE(Read(MissileSmokeDefinitionFile).find("\tLifespan\t3.00\n"), std::string::npos);

  // The corners follow the current size.
  ASSERT_TRUE(scripted.Track(Dialog(), SIZE_BAR, 80));
  const std::vector<sSmokeVertex> bigger = Puffs();
  ASSERT_FALSE(bigger.empty());
  // The corners are the full ParticleSize to either side of the centre: bar position 80 gives 0.8.
  const float corners[4][2] = {{-0.8f, 0.8f}, {-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.8f}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_FLOAT_EQ(bigger[size_t(c)].corner[0], corners[c][0]);
    EXPECT_FLOAT_EQ(bigger[size_t(c)].corner[1], corners[c][1]);
  }
}

TEST_F(MissileSmokeSetupTest, AMoveWithoutBuffersWritesOnlyTheFile) {
  // Must come before Init, which then builds no buffers but still opens the dialog.
  cVariables::CreateAVar("Graphics.Effects", 0);
  smoke.Init(50);
  ASSERT_FALSE(smoke.BuffersLive());
  CrtSrand(9);
  // The first number after the seed. Had the move used even one, the same call after it would
  // return a later number.
  const int next = CrtRand();
  CrtSrand(9);
  ASSERT_TRUE(scripted.Track(Dialog(), 1112, 180));
  EXPECT_EQ(smoke.particleNumber, 180);
  EXPECT_EQ(CrtRand(), next) << "nothing drawn from the generator";
  EXPECT_NE(Read(MissileSmokeDefinitionFile).find("\tParticleNumber\t180\n"), std::string::npos);
}
