// The cartridge cases: which weapon codes throw them, the ring of 80 a shooter's emitter writes into, the emitters
// of shooters changing weapons or competing for records, the scattered ejection velocity and the registers drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/Random.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/effects/VertexLocks.h"

namespace {

// Fires shots at chosen game times and checks what the cases family keeps and what reaches the
// recording renderer. Start writes a definition text and initialises the family from it, Shoot
// sends one case through Spawn, and DrawInScene replaces the recording with that of a single Draw,
// from which CaseOf reads vertices back. The clock stands still between calls to SetSeconds, so
// births, ages and expiry follow from the order of those calls.
constexpr const char* CASES_FILE = "Particles/Cases.dat";
constexpr int STRIDE = 40;

// Code 2 reads the M4 entry and code 13 the M2 entry. The M4's zero dispersion makes its
// velocities exact; the M2 scatters, and its zero animation values meet the clamps.
const std::string CASES =
    "Weapon_M4 { Texture Textures\\Particles\\cases.tga ParticleSize 0.05 InitialVelocity 10 Dispersion 0 "
    "Lifespan 1.5 AnimationTime 0.04 AnimationRowNumber 2 AnimationColumnNumber 4 }\n"
    "Weapon_M2 { InitialVelocity 10 Dispersion 0.3 Lifespan 1 AnimationTime 0 AnimationRowNumber 0 }\n";

// Nine floats, 36 bytes, copied from the front of a 40-byte vertex, so the field order must match
// the vertex layout.
struct sCase {
  float position[3], velocity[3], corner[2], birth;
};

}  // namespace

class CasesTest : public EffectsTest {
 protected:
  // The family lets go of its buffers before the base fixture takes the rendering down.
  void TearDown() override {
    cases.Done();
    EffectsTest::TearDown();
  }
  // The file has to exist before Init, which reads it. A failed ASSERT here leaves only this
  // helper, not the test that called it.
  void Start(const std::string& text = CASES, int pool = 64, int shooters = 64) {
    WriteFile(CASES_FILE, text);
    cases.Init(pool, shooters);
    ASSERT_TRUE(cases.BuffersLive());
  }
  void Shoot(int shooter, int code, cVector at = cVector(0, 1, 0), cVector dir = cVector(1, 0, 0),
             cVector vel = cVector(0, 0, 0)) {
    const float p[3] = {at.x, at.y, at.z}, d[3] = {dir.x, dir.y, dir.z}, v[3] = {vel.x, vel.y, vel.z};
    cases.Spawn(shooter, code, 0, p, d, v);
  }
  // Each emitter slot owns 320 vertices, 80 places of four corners, and this reads a case's first
  // corner. Slot 1, place 79 starts at vertex 320 + 316 = 636.
  static sCase CaseOf(const platform::sRecordedDraw& draw, int slot, int place) {
    sCase c;
    std::memcpy(&c, draw.Vertex(UINT(320 * slot + 4 * place)), sizeof c);
    return c;
  }

  cCases cases;
};

TEST_F(CasesTest, OnlyTheEightCaseEjectingCodesThrowCases) {
  Start();
  // The range runs past the table at both ends, so -1 and 15 must be answered with false as well.
  for (int code = -1; code <= 15; ++code) {
    const bool ejects = code == 2 || code == 3 || code == 4 || code == 5 || code == 6 || code == 9 || code == 13 ||
                        code == 14;
    EXPECT_EQ(cCases::Ejects(code), ejects) << code;
  }
  Shoot(0, 0);
  Shoot(0, 7);
  EXPECT_EQ(cases.GetEmitters().active, nullptr);
  Shoot(0, 13);
  EXPECT_NE(cases.EmitterOf(0, 0), nullptr);
  // Read clamps: zero animation values become 0.01 and 1; no texture, no material.
  EXPECT_FLOAT_EQ(cases.animationTime[13], 0.01f);
  EXPECT_EQ(cases.animationRows[13], 1);
  EXPECT_STREQ(cases.texture[13], "");
  EXPECT_STREQ(cases.texture[2], "Textures\\Particles\\cases.tga");
}

TEST_F(CasesTest, TheEightyFirstCaseOverwritesTheOldestAndTheRegistersFollowTheWeapon) {
  Start();
  for (int i = 0; i < 81; ++i) {
    SetSeconds(1.0 + i * 0.01);
    Shoot(4, 2, cVector(float(i), 1, 0));
  }
  const sCasesEmitter* e = cases.EmitterOf(4, 0);
  ASSERT_NE(e, nullptr);
  // Places are filled downward from 79: shots 0 to 79 take places 79 to 0, shot 80 takes 79 again,
  // and the next place is 78.
  EXPECT_EQ(e->nextPlace, 78);
  DrawInScene([&] { cases.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& draw = rec->draws[0];
  EXPECT_EQ(draw.call.primitiveCount, 160u);
  EXPECT_EQ(draw.call.numVertices, 320u);
  EXPECT_EQ(draw.call.minIndex, UINT(320 * e->slot));
  EXPECT_FLOAT_EQ(CaseOf(draw, e->slot, 79).position[0], 80.0f) << "the 81st over the first";
  EXPECT_FLOAT_EQ(CaseOf(draw, e->slot, 0).position[0], 79.0f);
  EXPECT_FLOAT_EQ(CaseOf(draw, e->slot, 78).position[0], 1.0f);
  EXPECT_FLOAT_EQ(CaseOf(draw, e->slot, 79).birth, 1.8f);
  const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
  for (int c = 0; c < 4; ++c) {
    sCase v;
    std::memcpy(&v, draw.Vertex(UINT(320 * e->slot + c)), sizeof v);
    EXPECT_EQ(v.corner[0], corners[c][0]);
    EXPECT_EQ(v.corner[1], corners[c][1]);
  }
  // This refers into the recording, as draw does, so both must be read before ClearRecording
  // below.
  const auto& r = draw.state.vertexConstant;
  EXPECT_FLOAT_EQ(r[4][0], 1.8f);
  EXPECT_FLOAT_EQ(r[4][1], 1.0f) << "the emitter's start";
  EXPECT_FLOAT_EQ(r[4][2], 1.0f / 1.5f);
  EXPECT_FLOAT_EQ(r[7][0], 0.05f);
  EXPECT_FLOAT_EQ(r[7][1], 4.905f);
  // The animation registers hold 1 / 0.04 = 25 frames a second, 2 x 4 = 8 frames, and the height
  // and width of one frame, 1/2 and 1/4.
  EXPECT_FLOAT_EQ(r[8][0], 25.0f);
  EXPECT_FLOAT_EQ(r[8][1], 8.0f);
  EXPECT_FLOAT_EQ(r[8][2], 0.5f);
  EXPECT_FLOAT_EQ(r[8][3], 0.25f);
  EXPECT_EQ(r[6][1], 1.0f);

  // One four-vertex lock a shot.
  rec->ClearRecording();
  Shoot(4, 2);
  const auto locks = VertexLocks(rec->calls, STRIDE);
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].second, 4);
}

TEST_F(CasesTest, AChangedWeaponStartsAnEmitterAndTheOldOneLivesOnUntilLifespanAfterItsLastCase) {
  Start();
  SetSeconds(1.0);
  Shoot(2, 2);
  SetSeconds(3.0);
  Shoot(2, 2);  // the emitter lives by its last case, not its start
  const sCasesEmitter* m4 = cases.EmitterOf(2, 0);
  SetSeconds(3.5);
  Shoot(2, 13);
  EXPECT_NE(cases.EmitterOf(2, 0), m4);
  // The record has left the shooter's table but stays in the active list, so its cases go on being
  // drawn without EmitterOf finding it.
  EXPECT_EQ(m4->tableIndex, -1);
  // This second M2 shot moves that emitter's end from 4.5 s to 5.3 s, which is why one draw
  // remains at 4.6 s and none at 5.4 s.
  SetSeconds(4.3);
  Shoot(2, 13);
  SetSeconds(4.4);
  DrawInScene([&] { cases.Draw(); });
  EXPECT_EQ(rec->draws.size(), 2u);
  SetSeconds(4.6);
  DrawInScene([&] { cases.Draw(); });
  EXPECT_EQ(rec->draws.size(), 1u) << "the M4's emitter went 1.5 s after its last case";
  SetSeconds(5.4);
  DrawInScene([&] { cases.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  EXPECT_EQ(cases.EmitterOf(2, 0), nullptr) << "an expired emitter leaves its shooter";
}

TEST_F(CasesTest, WithEveryRecordBusyANewEmitterTakesTheOldestFromAnotherShooter) {
  Start(CASES, 2, 8);
  Shoot(0, 2);
  const sCasesEmitter* first = cases.EmitterOf(0, 0);
  SetSeconds(0.1);
  Shoot(1, 2);
  SetSeconds(0.2);
  Shoot(5, 2);
  // Both records are still within their 1.5 s, so shooter 5 gets the very record shooter 0 started
  // at 0 s, and shooter 0's entry is cleared with it.
  EXPECT_EQ(cases.EmitterOf(5, 0), first);
  EXPECT_EQ(cases.EmitterOf(0, 0), nullptr);
  SetSeconds(0.3);
  Shoot(0, 2);
  ASSERT_NE(cases.EmitterOf(0, 0), nullptr);
  EXPECT_EQ(cases.EmitterOf(1, 0), nullptr) << "shooter 1's, now the oldest, was taken";
  // Shooters and rows outside the table are refused.
  Shoot(8, 2);
  Shoot(-1, 2);
  const float p[3] = {0, 0, 0};
  cases.Spawn(0, 2, 2, p, p, p);
  // Still 78, so shooter 0's emitter has taken one case and the refused calls wrote nothing into
  // it.
  EXPECT_EQ(cases.EmitterOf(0, 0)->nextPlace, 78);
}

TEST_F(CasesTest, TheEjectionVelocityIsTheWeaponsDirectionScatteredByTwoDrawsPlusTheShootersVelocity) {
  Start();
  const cVector shooter(1, 2, 3);
  // Dispersion 0: exactly along the direction.
  const cVector straight = cases.EjectionVelocity(2, cVector(0, 0.6f, 0.8f), shooter);
  EXPECT_FLOAT_EQ(straight.x, 1.0f);
  EXPECT_FLOAT_EQ(straight.y, 8.0f);
  EXPECT_FLOAT_EQ(straight.z, 11.0f);

  // Along x with 10 m/s: turned up by the first angle, then sideways by the second.
  CrtSrand(7);
  // The order of the two draws matters: the first tilts, the second turns sideways. Seeding with 7
  // again below makes Spawn draw the same pair.
  const float r1 = float(CrtRand()), r2 = float(CrtRand());
  // A draw of 0 gives +0.3 and one of 32767 gives -0.3, so the angles spread evenly to both sides
  // of the direction.
  const float t1 = (1.0f - r1 * 2.0f / 32767.0f) * 0.3f, t2 = (1.0f - r2 * 2.0f / 32767.0f) * 0.3f;
  CrtSrand(7);
  SetSeconds(2.0);
  Shoot(0, 13, cVector(5, 6, 7), cVector(1, 0, 0), shooter);
  DrawInScene([&] { cases.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const sCase c = CaseOf(rec->draws[0], cases.EmitterOf(0, 0)->slot, 79);
  EXPECT_NEAR(c.velocity[0], 10.0f * std::cos(t1) * std::cos(t2) + 1.0f, 1e-4f);
  EXPECT_NEAR(c.velocity[1], 10.0f * std::sin(t1) + 2.0f, 1e-4f);
  EXPECT_NEAR(c.velocity[2], 10.0f * std::cos(t1) * std::sin(t2) + 3.0f, 1e-4f);
  EXPECT_EQ(c.position[2], 7.0f);
  EXPECT_FLOAT_EQ(c.birth, 2.0f);
}
