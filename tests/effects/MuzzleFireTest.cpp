// The muzzle flashes: the weapon slots, one flash an entry restarted by the next shot, the scope rule, the fades of
// the quads as the camera and the flash's age change, the groups of slots with the same textures, the light, and
// the texture references the family takes and gives back.
#include <gtest/gtest.h>

#include <string>

#include "game/GameGlobals.h"
#include "platform/d3d8/ImageWriter.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/effects/EffectsFixture.h"
#include "world/LightGrid.h"

namespace {

u32 Alpha(const sMuzzleVertex& v) { return v.colour >> 24; }

// The body shared by most entries here. The expected numbers below derive from it: a quad colour
// of FF7F3F, a light range of 6, and light colours of 255, 127.5 and 51 at full strength.
const std::string FLASH = "FrontTexture star.tga SideTexture streak.tga ParticleFrontSize 1 ParticleSideSize 1 "
                          "Opacity 1 Red 1 Green 0.5 Blue 0.25 LightSize 6 LightRed 1 LightGreen 0.5 LightBlue 0.2";

}  // namespace

class MuzzleFireTest : public EffectsTest {
 protected:
  // The textures are written before a test calls Start, since Init loads those the entries name.
  // ZoomMode is a global that outlives the test, so it is reset here and again in TearDown. The
  // clock starts at 1, which makes a flash fired at once expire at 1.1.
  void SetUp() override {
    EffectsTest::SetUp();
    for (const char* name : {"star.tga", "streak.tga", "other.tga"}) {
      const auto tga = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
      WriteFile(name, std::string(tga.begin(), tga.end()));
    }
    ZoomMode = 0;
    SetSeconds(1);
  }
  void TearDown() override {
    fire.Done();
    ZoomMode = 0;
    EffectsTest::TearDown();
  }
  void Start(const std::string& text) {
    WriteFile("Particles/MuzzleFire.dat", text);
    fire.Init(64);
  }
  // A shot of scene player `slot` from the origin along +z.
  void Shoot(int slot, int code, bool viewed = false, cVector dir = cVector(0, 0, 1)) {
    // The direction is handed on unnormalised; one test relies on this by shooting along (0, 3,
    // 0).
    const float p[3] = {0, 0, 0}, d[3] = {dir.x, dir.y, dir.z};
    fire.Spawn(slot, code, 0, p, d, viewed);
  }

  cMuzzleFire fire;
};

TEST(WeaponSlots, CodesMapToTheTwentyThreeSlots) {
  // Codes 0 to 19 are their own slots, and 101, 102 and 110 follow as 20, 21 and 22. The codes in
  // the gap and negative ones give -1, which Spawn must turn away before using it as an index.
  const int cases[][2] = {{0, 0}, {2, 2}, {19, 19}, {20, -1}, {100, -1}, {101, 20}, {102, 21}, {110, 22}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(WeaponSlot(c[0]), c[1]) << c[0];
  EXPECT_STREQ(WeaponSlotEntries[20], "Weapon_Wm20_2");
}

TEST_F(MuzzleFireTest, OneFlashAPlayerRestartedWithTheNewShotsSlot) {
  Start(DefinitionEntry("Weapon_M4", FLASH) + DefinitionEntry("Weapon_Wm20_2", FLASH));
  Shoot(5, 2);
  SetSeconds(1.05);
  // The second shot comes after 0.05 seconds, while the first flash still lives, and takes over
  // its entry. Code 14 has no definition in this file, yet its shot still replaces the flash.
  Shoot(5, 14);
  ASSERT_EQ(LiveEmitters(fire.GetFlashes()), 1);
  EXPECT_EQ(fire.GetFlash(5)->weaponSlot, 14);
  EXPECT_FLOAT_EQ(fire.GetFlash(5)->start, 1.05f);
  Shoot(6, 101);
  EXPECT_EQ(fire.GetFlash(6)->weaponSlot, 20);
  for (const int code : {20, 100}) Shoot(7, code);
  EXPECT_EQ(fire.GetFlash(7), nullptr) << "codes without a slot";
  // Init was given 64 slots, so 63 is the last valid one and 64 must leave the live count as it
  // was.
  Shoot(64, 2);
  EXPECT_EQ(LiveEmitters(fire.GetFlashes()), 2) << "a slot past the table's row";

  const float p[3] = {1, 2, 3}, d[3] = {0, 1, 0};
  fire.Move(5, 0, p, d);
  EXPECT_EQ(fire.GetFlash(5)->position, cVector(1, 2, 3));
  EXPECT_EQ(fire.GetFlash(5)->direction, cVector(0, 1, 0));
}

TEST_F(MuzzleFireTest, TheViewedPlayersFlashIsHiddenWhileAScopeIsOn) {
  Start(DefinitionEntry("Weapon_M4", FLASH));
  ZoomMode = 2;
  Shoot(0, 2, true);
  Shoot(1, 2, false);
  // The scope is checked when the flash is spawned, not when it is drawn: no entry exists even
  // before the first draw. Switching the scope off therefore brings nothing back, and it takes
  // another shot to get a flash.
  EXPECT_EQ(fire.GetFlash(0), nullptr);
  EXPECT_NE(fire.GetFlash(1), nullptr);
  ZoomMode = 0;
  Shoot(0, 2, true);
  EXPECT_NE(fire.GetFlash(0), nullptr);
}

TEST_F(MuzzleFireTest, QuadsFadeByViewAndAge) {
  Start(DefinitionEntry("Weapon_M4", FLASH));
  Shoot(0, 2);
  ASSERT_NE(fire.GetFlash(0), nullptr);
  const sMuzzleFlash& flash = *fire.GetFlash(0);
  // The barrel points along +z. Seen from behind along it only the front quad shows, from the side
  // only the streak, and from in front both. The last row changes the age alone: full strength
  // lasts 0.05 seconds, then falls to zero at 0.1, so 0.075 gives one half, or 127.
  const struct {
    const char* what;
    cVector eye;
    float age;
    u32 side, front;
  } cases[] = {
      {"along the barrel from behind", cVector(0, 0, -10), 0.05f, 0, 255},
      {"from the side", cVector(10, 0, 0), 0.05f, 255, 0},
      {"from in front", cVector(0, 0, 10), 0.05f, 255, 255},
      {"half way through the fade", cVector(0, 0, 10), 0.075f, 127, 127},
  };
  for (const auto& c : cases) {
    sMuzzleVertex side[4], front[4];
    fire.MakeQuads(flash, c.eye, flash.start + c.age, side, front);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(double(Alpha(side[i])), double(c.side), 1.0) << c.what;
      EXPECT_NEAR(double(Alpha(front[i])), double(c.front), 1.0) << c.what;
      // The fade is carried by alpha alone. Red, green and blue stay at 255, 127 and 63 whatever
      // the view or age.
      EXPECT_EQ(side[i].colour & 0xFFFFFF, 0xFF7F3Fu) << c.what;
    }
  }
  // A barrel straight up has no axis across it: the front quad shrinks to the muzzle point.
  Shoot(1, 2, false, cVector(0, 3, 0));
  sMuzzleVertex side[4], front[4];
  fire.MakeQuads(*fire.GetFlash(1), cVector(5, 0, 5), 1.01f, side, front);
  for (const auto& v : front) EXPECT_EQ(cVector(v.x, v.y, v.z), cVector(0, 0, 0));
  // The shot's direction had length 3, so a height of 2 also shows that its length does not
  // stretch the streak.
  EXPECT_NEAR(side[2].y, 2.0f, 1e-5f) << "the streak runs up the barrel twice the side size";
}

TEST_F(MuzzleFireTest, FlashesExpireAfterATenthAndTheirLightFades) {
  Start(DefinitionEntry("Weapon_M4", FLASH));
  Shoot(3, 2);
  const struct {
    double at;
    bool lit;
    float share;
  } times[] = {{1.03, true, 1.0f}, {1.075, true, 0.5f}, {1.095, true, 0.1f}, {1.101, false, 0.0f}};
  for (const auto& t : times) {
    SetSeconds(t.at);
    cVector at;
    float range = 0.0f, colour[3] = {};
    ASSERT_EQ(fire.LightOf(3, &at, &range, colour), t.lit) << t.at;
    if (!t.lit) continue;
    EXPECT_FLOAT_EQ(range, 6.0f);
    EXPECT_NEAR(colour[0], 255.0f * t.share, 0.5f) << t.at;
    EXPECT_NEAR(colour[1], 127.5f * t.share, 0.5f) << t.at;
    EXPECT_NEAR(colour[2], 51.0f * t.share, 0.5f) << t.at;
  }
  cLightGrid grid;
  // The clock is set back from 1.101. This works because LightOf only reports that the flash is
  // over and leaves the entry alone; it is Draw that frees it, as the end of this test shows.
  // Player 4 has no flash and adds no light.
  SetSeconds(1.05);
  fire.PushLight(3, &grid);
  fire.PushLight(4, &grid);
  EXPECT_EQ(grid.PointLightCount(), 1);

  DrawInScene([&] { fire.Draw(); });
  EXPECT_EQ(rec->draws.size(), 2u) << "side and front";
  SetSeconds(1.101);
  DrawInScene([&] { fire.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  EXPECT_EQ(fire.GetFlash(3), nullptr) << "the entry is freed";
  EXPECT_EQ(LiveEmitters(fire.GetFlashes()), 0);
}

TEST_F(MuzzleFireTest, SlotsWithTheSameTexturesDrawAsOneGroupSidesFirst) {
  Start(DefinitionEntry("Weapon_M4", FLASH) + DefinitionEntry("Weapon_DesertEagle", FLASH) +
        DefinitionEntry("Weapon_M2", "FrontTexture other.tga SideTexture streak.tga ParticleSideSize 1 Opacity 1"));
  // The key is the lowest slot with the same pair of textures. M4 is slot 2 and DesertEagle slot
  // 14, so both answer 2, while M2 at 13 differs in its front texture and keeps its own number.
  EXPECT_EQ(fire.GetBatchKey(14), 2);
  EXPECT_EQ(fire.GetBatchKey(13), 13);
  EXPECT_EQ(fire.GetBatchKey(22), 0) << "untextured slots share the lowest untextured one";
  Shoot(0, 14);
  Shoot(1, 13);
  Shoot(2, 2);
  LookAt(*render, cVector(5, 0, 5), cVector(0, 0, 0), 100, 1.333f, 60, 320, 240);
  DrawInScene([&] { fire.Draw(); });
  ASSERT_EQ(rec->draws.size(), 4u);
  // n = 3 flashes: sides in vertices 0-11, fronts in 12-23; group 2 holds two flashes, group 13 one.
  const UINT first[4] = {0, 18, 12, 30}, triangles[4] = {4, 4, 2, 2}, lowest[4] = {0, 12, 8, 20};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rec->draws[i].call.startIndex, first[i]) << i;
    EXPECT_EQ(rec->draws[i].call.primitiveCount, triangles[i]) << i;
    EXPECT_EQ(rec->draws[i].call.minIndex, lowest[i]) << i;
    EXPECT_EQ(rec->draws[i].state.vertexShader & 1u, 0u) << "fixed function";
  }
  EXPECT_NE(rec->draws[1].state.texture[0], rec->draws[3].state.texture[0]) << "each group's own front texture";
}

// The renderer culls triangles turned away from the eye: both quads are written facing it from every side.
TEST_F(MuzzleFireTest, BothQuadsFaceTheEyeFromEverySide) {
  Start(DefinitionEntry("Weapon_M4", FLASH));
  Shoot(0, 2, false, cVector(1, 0, 0.3f));
  for (const cVector eye : {cVector(0.5f, 1, -4), cVector(0.5f, -1, 4), cVector(-4, 0, 0), cVector(4, 0.5f, 0)}) {
    LookAt(*render, eye, cVector(0, 0, 0), 100, 1.333f, 60, 320, 240);
    DrawInScene([&] { fire.Draw(); });
    ASSERT_EQ(rec->draws.size(), 2u);
    // Both quads lie in one vertex buffer, the side in vertices 0 to 3 and the front in 4 to 7, so
    // the first draw's record is enough to read either.
    for (UINT first : {0u, 4u}) {
      cVector corner[3];
      for (UINT k = 0; k < 3; ++k) {
        const auto* v = reinterpret_cast<const sMuzzleVertex*>(rec->draws[0].Vertex(first + k));
        ASSERT_NE(v, nullptr);
        corner[k] = cVector(v->x, v->y, v->z);
      }
      // The % operator is the cross product. A negative dot product with the line from the eye to
      // the corner means the normal points back at the eye.
      const cVector normal = (corner[1] - corner[0]) % (corner[2] - corner[0]);
      EXPECT_LT(normal.Dotproduct(corner[0] - eye), 0.0f) << eye.x << " " << eye.z << (first ? " front" : " side");
    }
  }
}

TEST_F(MuzzleFireTest, EveryTextureTakenIsGivenBack) {
  cRender::TempRender = render.get();
  sTexture* held = render->LoadTexture("star.tga", TEXTURE_KEEPSIZE);
  ASSERT_NE(held, nullptr);
  Start(DefinitionEntry("Weapon_M4", "FrontTexture other.tga FrontTexture star.tga SideTexture star.tga") +
        DefinitionEntry("Weapon_M4", "FrontTexture star.tga"));
  // One reference is the test's own, one is the front texture's and one the side's. Had each
  // mention of star.tga in the text taken a reference, there would be four.
  EXPECT_EQ(held->references, 3) << "the last value of each key, once";
  fire.Done();
  EXPECT_EQ(held->references, 1);
  // The family has returned just its own two, so the test gives up the one it took itself.
  render->ReleaseTexture(held);
}
