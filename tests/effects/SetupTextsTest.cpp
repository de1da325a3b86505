// The definition files as the setup dialogs write them: the exact text of each family's formats from a fixture
// state, and every file read back by its family's Init giving the same values at the written precision.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/FamilySetups.h"
#include "tests/effects/EffectsFixture.h"

namespace {

// The entry names in the order their blocks start: a line followed by "{".
std::vector<std::string> EntryOrder(const std::string& text) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    // A last line without a line break cannot be followed by a brace, so the search may stop
    // there.
    if (end == std::string::npos) break;
    // At the end of the text end + 1 equals its size, which compare still accepts; it then finds
    // no brace.
    if (text.compare(end + 1, 2, "{\n") == 0) names.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// The block of one entry, from its name to its "}" line.
std::string Block(const std::string& text, const std::string& entry) {
  // The line break and brace are part of the search, so "Weapon_M4" does not match the longer
  // "Weapon_M4_2".
  const size_t at = text.find(entry + "\n{\n");
  if (at == std::string::npos) return {};
  // The added 2 keeps the closing brace and its line break. An empty line after the block is left
  // out, so the expected texts end in a single break.
  return text.substr(at, text.find("}\n", at) + 2 - at);
}

}  // namespace

TEST(SetupTexts, WholeValuesStayDefined) {
  // Fractions are cut towards zero: 1.9 gives 1 and -2.5 gives -2. Values beyond 32 bits stop at
  // the limits, since casting them directly would be undefined. The lowest int is spelled as a
  // subtraction because 2147483648 does not fit an int literal.
  const std::pair<float, int> cases[] = {{1.0f, 1}, {1.9f, 1}, {-2.5f, -2}, {3e9f, 2147483647}, {-3e9f, -2147483647 - 1}};
  for (const auto& [value, whole] : cases) EXPECT_EQ(WrittenWhole(value), whole) << value;
}

class SetupTextsTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    cVariables::CreateAVar("Graphics.Effects", 0);  // the files only
  }
};

TEST_F(SetupTextsTest, GlowWritesEveryKindInOrder) {
  glow.particleSize[0] = 1.5f;
  glow.particleSizeScale[0] = 0.25f;
  // Needs rounding at two decimals: the text must say 0.76 and not a cut 0.75.
  glow.lifespan[0] = 0.756f;
  glow.distance[0] = 2;
  glow.opacity[0] = 0.5f;
  glow.opacityTime[0] = 0.3f;
  glow.opacityType[0] = 1;
  const std::string text = DefinitionText(glow);
  // Cuts at the name of the next entry, so the empty line between the two blocks is compared as
  // well.
  EXPECT_EQ(text.substr(0, text.find("Glow_Grenade")),
            "Glow_Missile\n{\n\tParticleSize\t\t1.50\n\tParticleSizeScale\t0.25\n\tLifespan\t\t0.76\n\tDistance\t\t2.00\n"
            "\tOpacity\t\t\t0.50\n\tOpacityTime\t\t0.30\n\tOpacityType\t\t1\n}\n\n");
  EXPECT_EQ(EntryOrder(text), (std::vector<std::string>{"Glow_Missile", "Glow_Grenade", "Glow_Car", "Glow_HK",
                                                        "Glow_HKFinal", "Glow_HKBulletHit", "Glow_FK", "Glow_Gorran",
                                                        "Glow_EMP"}));
}

TEST_F(SetupTextsTest, CarSmokeBlock) {
  cCarSmoke smoke;
  smoke.particleSize[4] = 0.5f;
  smoke.particleNumber[4] = 40;
  smoke.opacityType[4] = 1;
  // The colours are indexed by channel first and entry second: channel 0 of entry 4 is the Red of
  // CarSmoke_Medium_2, and channel 2 its blue.
  smoke.colour[0][4] = 0.25f;
  // Three decimals are needed here; with two, 0.125 would lose its last digit.
  smoke.colourVariation[2][4] = 0.125f;
  const std::string text = DefinitionText(smoke);
  EXPECT_EQ(Block(text, "CarSmoke_Medium_2"),
            "CarSmoke_Medium_2\n{\n\tParticleSize\t\t0.50\n\tParticleSizeVariation\t0.00\n\tParticleSizeScale\t0.00\n"
            "\tLifespan\t\t0.00\n\tVelocity\t\t0.00\n\tDispersion\t\t0.00\n\tParticleNumber\t\t40\n\tRotation\t\t0.00\n"
            "\tRotationScale\t\t0.00\n\tOpacity\t\t\t0.00\n\tOpacityTime\t\t0.00\n\tOpacityType\t\t1\n\tRed\t\t\t0.25\n"
            "\tGreen\t\t\t0.00\n\tBlue\t\t\t0.00\n\tRedVariation\t\t0.000\n\tGreenVariation\t\t0.000\n"
            "\tBlueVariation\t\t0.125\n}\n");
  EXPECT_EQ(EntryOrder(text).size(), 9u);
  // An empty line follows the last block too, not only those in between.
  EXPECT_EQ(text.substr(text.size() - 3), "}\n\n");
}

TEST_F(SetupTextsTest, CasesHaveNoEmptyLineBetweenEntries) {
  cCases cases;
  // Index 2 is the weapon code of Weapon_M4, the first block of the file. The codes have gaps, so
  // the position in the file and the index differ.
  std::snprintf(cases.texture[2], PARTICLE_TEXTURE_NAME, "shell.tga");
  cases.particleSize[2] = 0.05f;
  cases.initialVelocity[2] = 2.5f;
  cases.animationRows[2] = 2;
  cases.animationColumns[2] = 4;
  const std::string text = DefinitionText(cases);
  EXPECT_EQ(text.substr(0, text.find("Weapon_M82a1")),
            "Weapon_M4\n{\n\tTexture\t\t\tshell.tga\n\tParticleSize\t\t0.05\n\tInitialVelocity\t\t2.50\n"
            "\tDispersion\t\t0.00\n\tLifespan\t\t0.00\n\tAnimationTime\t\t0.00\n\tAnimationRowNumber\t2\n"
            "\tAnimationColumnNumber\t4\n}\n");
  EXPECT_EQ(EntryOrder(text), (std::vector<std::string>{"Weapon_M4", "Weapon_M82a1", "Weapon_G3", "Weapon_M249",
                                                        "Weapon_M134", "Weapon_M60", "Weapon_M2",
                                                        "Weapon_DesertEagle"}));
  // Together with the order check this settles the layout: in this file a closing brace is
  // followed directly by the next name.
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  EXPECT_NE(text.find("Weapon_M82a1\n{\n\tTexture\t\t\t\n\tParticleSize"), std::string::npos)
      << "an empty name is a bare key line";
}

TEST_F(SetupTextsTest, SingleEntryFiles) {
  cEMPExplosion emp;
  emp.boundingSphereRadius = 5;
  emp.beamCylinderSegmentNumber = 7;
  // The one field of this family written with three decimals; the other reals have two.
  emp.beamSizeVar = 0.015f;
  emp.beamNumber = 10;
  emp.opacity = 0.75f;
  EXPECT_EQ(DefinitionText(emp),
            "EMPExplosion\n{\n\tBoundingSphereRadius\t\t5.00\n\tBeamCylinderRadius\t\t0.00\n"
            "\tBeamCylinderSegmentNumber\t7\n\tBeamSizeStart\t\t\t0.00\n\tBeamSizeStop\t\t\t0.00\n"
            "\tBeamSizeVar\t\t\t0.015\n\tBeamNumber\t\t\t10\n\tBeamLifespan\t\t\t0.00\n\tEmitterLifespan\t\t\t0.00\n"
            "\tSphereOrigoPosition\t\t0.00\n\tExpansionSpeed\t\t\t0.00\n\tOpacity\t\t\t\t0.75\n}\n\n");

  cMissileSmoke smoke;
  smoke.particleSize = 0.5f;
  smoke.lifespan = 2;
  smoke.particleNumber = 180;
  smoke.blueVariation = 0.25f;
  // The families differ in how they end: this text stops after the brace line, while the blasts
  // above and the light below add an empty line.
  EXPECT_EQ(DefinitionText(smoke),
            "MissileSmoke\n{\n\tParticleSize\t0.50\n\tLifespan\t2.00\n\tParticleNumber\t180\n\tRotation\t0.00\n"
            "\tOpacity\t\t0.00\n\tRed\t\t0.00\n\tGreen\t\t0.00\n\tBlue\t\t0.00\n\tRedVariation\t0.000\n"
            "\tGreenVariation\t0.000\n\tBlueVariation\t0.250\n}\n");

  cMuzzleFireLight light;
  light.opacity = 0.5f;
  // Distance has a single decimal, so 12.34 must come out as 12.3.
  light.distance = 12.34f;
  light.lightSize = 1.5f;
  light.lifespan = 0.1f;
  EXPECT_EQ(DefinitionText(light),
            "MuzzleFireLight\n{\n\tOpacity\t\t0.50\n\tDistance\t12.3\n\tLightSize\t1.50\n\tLifespan\t0.10\n}\n\n");
}

TEST_F(SetupTextsTest, FKEngineBlock) {
  cFKEngine engine;
  engine.particleSizeX[2] = 7.5f;
  // The colour and opacity variations carry three decimals, the variations of the particle size
  // only two.
  engine.opacityVariation[2] = 0.125f;
  engine.blueVariation[2] = 0.5f;
  engine.distanceScaleY[2] = 0.01f;
  const std::string text = DefinitionText(engine);
  EXPECT_EQ(Block(text, "HKEngine_Side"),
            "HKEngine_Side\n{\n\tParticleSizeX\t\t7.50\n\tParticleSizeY\t\t0.00\n\tParticleSizeVariationX\t0.00\n"
            "\tParticleSizeVariationY\t0.00\n\tOpacity\t\t\t0.00\n\tOpacityVariation\t0.125\n\tRed\t\t\t0.00\n"
            "\tRedVariation\t\t0.000\n\tGreen\t\t\t0.00\n\tGreenVariation\t\t0.000\n\tBlue\t\t\t0.00\n"
            "\tBlueVariation\t\t0.500\n\tDistanceScaleX\t\t0.00\n\tDistanceScaleY\t\t0.01\n}\n");
  EXPECT_EQ(EntryOrder(text),
            (std::vector<std::string>{"FKEngine_Side", "FKEngine_Rear", "HKEngine_Side", "HKEngine_Rear"}));
}

TEST_F(SetupTextsTest, WeaponSlotFiles) {
  cMuzzleFire fire;
  std::snprintf(fire.frontTexture[21], PARTICLE_TEXTURE_NAME, "star.tga");
  // The blank in this name brings out the quotes, while star.tga next to it stays bare.
  std::snprintf(fire.sideTexture[21], PARTICLE_TEXTURE_NAME, "long streak.tga");
  fire.particleFrontSize[21] = 0.5f;
  fire.rotation[21] = 3.14159f;
  fire.lightBlue[21] = 0.2f;
  const std::string muzzle = DefinitionText(fire);
  EXPECT_EQ(Block(muzzle, "Weapon_M4_2"),
            "Weapon_M4_2\n{\n\tFrontTexture\t\tstar.tga\n\tSideTexture\t\t\"long streak.tga\"\n"
            "\tParticleFrontSize\t0.50\n\tParticleFrontSizeVar\t0.00\n\tParticleSideSize\t0.00\n"
            "\tParticleSideSizeVar\t0.00\n\tRotation\t\t3.14\n\tOpacity\t\t\t0.00\n\tRed\t\t\t0.00\n\tGreen\t\t\t0.00\n"
            "\tBlue\t\t\t0.00\n\tLightSize\t\t0.00\n\tLightRed\t\t0.00\n\tLightGreen\t\t0.00\n\tLightBlue\t\t0.20\n}\n");

  cFiredBullet tracers;
  std::snprintf(tracers.sideTexture[22], PARTICLE_TEXTURE_NAME, "trail.tga");
  tracers.particleSideSizeX[22] = 0.05f;
  // The two distances are written with one decimal, which is why the round trip of this family
  // allows a wider error.
  tracers.opacityMinDistance[22] = 12.3f;
  tracers.opacityMaxDistance[22] = 100;
  const std::string fired = DefinitionText(tracers);
  EXPECT_EQ(Block(fired, "Weapon_XM29_2"),
            "Weapon_XM29_2\n{\n\tTextureSide\t\ttrail.tga\n\tTextureFront\t\t\n\tParticleSideSizeX\t0.05\n"
            "\tParticleSideSizeY\t0.00\n\tParticleFrontSize\t0.00\n\tParticleFrontPosition\t0.00\n"
            "\tOpacityMinDistance\t12.3\n\tOpacityMaxDistance\t100.0\n}\n");
  for (const std::string* text : {&muzzle, &fired}) {
    const std::vector<std::string> order = EntryOrder(*text);
    // Must be fatal, because the loop below indexes the list up to WEAPON_SLOTS.
    ASSERT_EQ(order.size(), size_t(WEAPON_SLOTS));
    for (int w = 0; w < WEAPON_SLOTS; ++w) EXPECT_EQ(order[size_t(w)], WeaponSlotEntries[w]);
  }
}

// ---- round trips: every value a family writes, read back by a fresh object's Init
namespace {

// A family's written values: float fields and whole-number fields, each with its element count.
struct sFields {
  // The pointers lead into a family object and own nothing, so that object must outlive the lists.
  // Fill writes through them and ExpectSame reads.
  std::vector<std::pair<float*, int>> reals;
  std::vector<std::pair<s32*, int>> wholes;
};

// Distinct values that no read clamp changes: reals in 0.01..0.97, whole numbers in 1..50.
void Fill(const sFields& f) {
  // One seed runs on through all fields, so neighbours and equal indices of different fields
  // differ, and two swapped keys show up. The first real has seed 40 and becomes 0.41; the next
  // has 77 and becomes 0.78 + 0.0003. That small part disappears at two decimals, so the written
  // text really rounds.
  int seed = 3;
  for (const auto& [values, n] : f.reals)
    for (int i = 0; i < n; ++i) values[i] = 0.01f * float(1 + (seed += 37) % 97) + 0.0003f * float(i % 3);
  for (const auto& [values, n] : f.wholes)
    for (int i = 0; i < n; ++i) values[i] = 1 + (seed += 13) % 50;
}

void ExpectSame(const sFields& written, const sFields& read, float precision) {
  // Fields are paired by their place in the lists, so both arguments must come from the same
  // Fields overload. A failure names that place and the entry.
  for (size_t k = 0; k < written.reals.size(); ++k)
    for (int i = 0; i < written.reals[k].second; ++i)
      EXPECT_NEAR(read.reals[k].first[i], written.reals[k].first[i], precision) << "field " << k << " entry " << i;
  // Whole numbers are written without loss and must match exactly.
  for (size_t k = 0; k < written.wholes.size(); ++k)
    for (int i = 0; i < written.wholes[k].second; ++i)
      EXPECT_EQ(read.wholes[k].first[i], written.wholes[k].first[i]) << "field " << k << " entry " << i;
}

// opacityType is left out because it is written as a whole number, which the fractions from Fill
// would not survive. The round trip sets and checks it separately.
sFields Fields(cGlow& g) {
  return {{{g.particleSize, GLOW_KINDS}, {g.particleSizeScale, GLOW_KINDS}, {g.lifespan, GLOW_KINDS},
           {g.distance, GLOW_KINDS}, {g.opacity, GLOW_KINDS}, {g.opacityTime, GLOW_KINDS}},
          {}};
}
// The channels are listed one by one, since colour is an array of three arrays and a field here is
// one run of n values.
sFields Fields(cCarSmoke& s) {
  constexpr int n = CARSMOKE_TYPES;
  return {{{s.particleSize, n}, {s.particleSizeVariation, n}, {s.particleSizeScale, n}, {s.lifespan, n},
           {s.velocity, n}, {s.dispersion, n}, {s.rotation, n}, {s.rotationScale, n}, {s.opacity, n},
           {s.opacityTime, n}, {s.colour[0], n}, {s.colour[1], n}, {s.colour[2], n}, {s.colourVariation[0], n},
           {s.colourVariation[1], n}, {s.colourVariation[2], n}},
          {{s.particleNumber, n}}};
}
sFields Fields(cCases& c) {
  // Only the eight codes with entries are written.
  sFields f;
  // A value under any other code would be filled but not written, and the comparison would then
  // fail. Each code is added as a run of length 1 because the codes are not contiguous.
  for (int w : {2, 3, 4, 5, 6, 9, 13, 14}) {
    for (float* v : {c.particleSize, c.initialVelocity, c.dispersion, c.lifespan, c.animationTime})
      f.reals.push_back({v + w, 1});
    for (s32* v : {c.animationRows, c.animationColumns}) f.wholes.push_back({v + w, 1});
  }
  return f;
}
// Single values are treated as arrays of one element, which lets Fill and ExpectSame work without
// a special case.
sFields Fields(cEMPExplosion& e) {
  return {{{&e.boundingSphereRadius, 1}, {&e.beamCylinderRadius, 1}, {&e.beamSizeStart, 1}, {&e.beamSizeStop, 1},
           {&e.beamSizeVar, 1}, {&e.beamLifespan, 1}, {&e.emitterLifespan, 1}, {&e.sphereOrigoPosition, 1},
           {&e.expansionSpeed, 1}, {&e.opacity, 1}},
          {{&e.beamCylinderSegmentNumber, 1}, {&e.beamNumber, 1}}};
}
sFields Fields(cFKEngine& f) {
  constexpr int n = FKENGINE_SETS;
  return {{{f.particleSizeX, n}, {f.particleSizeY, n}, {f.particleSizeVariationX, n}, {f.particleSizeVariationY, n},
           {f.opacity, n}, {f.opacityVariation, n}, {f.red, n}, {f.green, n}, {f.blue, n}, {f.redVariation, n},
           {f.greenVariation, n}, {f.blueVariation, n}, {f.distanceScaleX, n}, {f.distanceScaleY, n}},
          {}};
}
sFields Fields(cMissileSmoke& m) {
  return {{{&m.particleSize, 1}, {&m.lifespan, 1}, {&m.rotation, 1}, {&m.opacity, 1}, {&m.red, 1}, {&m.green, 1},
           {&m.blue, 1}, {&m.redVariation, 1}, {&m.greenVariation, 1}, {&m.blueVariation, 1}},
          {{&m.particleNumber, 1}}};
}
// The two texture names are not numbers and stay out of the lists; the round trip covers them with
// its own callbacks.
sFields Fields(cMuzzleFire& m) {
  constexpr int n = WEAPON_SLOTS;
  return {{{m.particleFrontSize, n}, {m.particleFrontSizeVar, n}, {m.particleSideSize, n}, {m.particleSideSizeVar, n},
           {m.rotation, n}, {m.opacity, n}, {m.red, n}, {m.green, n}, {m.blue, n}, {m.lightSize, n},
           {m.lightRed, n}, {m.lightGreen, n}, {m.lightBlue, n}},
          {}};
}
sFields Fields(cFiredBullet& f) {
  constexpr int n = WEAPON_SLOTS;
  return {{{f.particleSideSizeX, n}, {f.particleSideSizeY, n}, {f.particleFrontSize, n}, {f.particleFrontPosition, n},
           {f.opacityMinDistance, n}, {f.opacityMaxDistance, n}},
          {}};
}
// Contains Distance, the field with one decimal, so the whole family is compared with the wider
// error.
sFields Fields(cMuzzleFireLight& m) {
  return {{{&m.opacity, 1}, {&m.distance, 1}, {&m.lightSize, 1}, {&m.lifespan, 1}}, {}};
}

}  // namespace

// Ties the writers to the readers: a key, order or format changed on one side alone makes the
// values differ. The family type is named in each call, which is what lets lambdas without
// captures turn into the plain function pointers RoundTrip takes.
class SetupRoundTripTest : public SetupTextsTest {
 protected:
  // Fills a family, writes its file as the dialog does, and reads it into a fresh one.
  template <class Family>
  void RoundTrip(const char* file, int capacity, float precision,
                 void (*decorate)(Family&) = nullptr, void (*check)(const Family&, const Family&) = nullptr) {
    // Two separate objects, so a value can reach the second one only through the file.
    auto written = std::make_unique<Family>(), read = std::make_unique<Family>();
    Fill(Fields(*written));
    // Runs after Fill and before the file is written, for fields that the lists do not hold, such
    // as names and types.
    if (decorate) decorate(*written);
    WriteFile(file, DefinitionText(*written));
    // Init parses the file just written, so the path passed in must be the one this family reads.
    read->Init(capacity);
    ExpectSame(Fields(*written), Fields(*read), precision);
    if (check) check(*written, *read);
    // Only the object that was initialised needs Done; the written one was merely filled.
    read->Done();
  }
};

TEST_F(SetupRoundTripTest, EveryFamilyReadsItsWrittenFile) {
  // Two decimals are off by at most 0.005; the rest is slack for float arithmetic.
  constexpr float cents = 0.0051f;
  RoundTrip<cGlow>(GlowDefinitionFile, 64, cents, [](cGlow& g) { g.opacityType[3] = 1; },
                   [](const cGlow&, const cGlow& r) { EXPECT_EQ(r.opacityType[3], 1.0f); });
  RoundTrip<cCarSmoke>(CarSmokeDefinitionFile, 32, cents);
  RoundTrip<cCases>(
      CasesDefinitionFile, 64, cents,
      [](cCases& c) {
        // Covers three cases in neighbouring entries: a name with a blank, one left empty in
        // between, and a plain one. If the empty name swallowed the next key, entry 3 would show
        // it.
        std::snprintf(c.texture[2], PARTICLE_TEXTURE_NAME, "my case.tga");
        std::snprintf(c.texture[4], PARTICLE_TEXTURE_NAME, "plain.tga");
      },
      [](const cCases&, const cCases& r) {
        EXPECT_STREQ(r.texture[2], "my case.tga") << "a name with a blank stays whole";
        EXPECT_STREQ(r.texture[3], "") << "an empty name stays empty";
        EXPECT_STREQ(r.texture[4], "plain.tga");
      });
  RoundTrip<cEMPExplosion>(EMPExplosionDefinitionFile, 32, cents);
  RoundTrip<cFKEngine>(FKEngineDefinitionFile, 0, cents);
  RoundTrip<cMissileSmoke>(MissileSmokeDefinitionFile, 50, cents);
  RoundTrip<cMuzzleFire>(
      MuzzleFireDefinitionFile, 64, cents,
      [](cMuzzleFire& m) { std::snprintf(m.sideTexture[20], PARTICLE_TEXTURE_NAME, "side, wide.tga"); },
      [](const cMuzzleFire&, const cMuzzleFire& r) {
        EXPECT_STREQ(r.sideTexture[20], "side, wide.tga");
        EXPECT_STREQ(r.frontTexture[20], "");
      });
  RoundTrip<cFiredBullet>(
      FiredBulletDefinitionFile, 16, 0.051f,
      [](cFiredBullet& f) { std::snprintf(f.frontTexture[0], PARTICLE_TEXTURE_NAME, "{odd}.tga"); },
      [](const cFiredBullet&, const cFiredBullet& r) { EXPECT_STREQ(r.frontTexture[0], "{odd}.tga"); });
  // The light depends on what the device can do, so this is settled first; a failed comparison
  // afterwards then points at the file.
  ASSERT_TRUE(cMuzzleFireLight::CapableDevice());
  RoundTrip<cMuzzleFireLight>(MuzzleFireLightDefinitionFile, 64, 0.051f);
}
