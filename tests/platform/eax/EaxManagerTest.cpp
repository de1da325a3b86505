/*
 * Checks the reverb data-set format, the manager that answers queries from a loaded set, and the
 * conversion of FSOUND reverb properties to EFX values. Level builds a small set, Image serialises
 * it and the fixture loads the bytes, so the manager tests pass through the writer and the reader
 * too. Order matters for occlusion: a listener query leaves behind the position from which later
 * source queries are measured. The refusal tests damage the same image at computed byte offsets,
 * while the EFX tests need no data set and hand property structs straight to the converters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/eax/EaxManager.h"
#include "platform/sound/EfxReverb.h"

namespace {

sEaxEnvironment Environment(const char* name, int id, sEaxBox box, int preset) {
  sEaxEnvironment e{name, id, box, {}};
  EXPECT_TRUE(EaxPropsFromPreset(preset, &e.props));
  return e;
}

// A hall with a small room inside it, and a wall across the hall at x = 50..60 (library units).
sEaxDataSet Level() {
  sEaxDataSet d;
  d.attributes = {1.0f, 0.5f, 2.0f};
  d.geometry = {-4000, 0.3f, 0.6f, -1500, 0.2f};
  // The id 24 and the preset 11 differ on purpose of the checks: a lookup that mixed up the two
  // would not find this environment.
  d.environments.push_back(Environment("Hall", 24, {{0, 0, 0}, {100, 50, 100}}, 11));
  d.environments.push_back(Environment("Closet", 3, {{10, 0, 10}, {20, 30, 20}}, 3));
  // The values are occlusion, its low-frequency ratio, its room ratio, obstruction and its
  // low-frequency ratio.
  d.occluders.push_back({{{50, 0, 0}, {60, 50, 100}}, {-2500, 0.25f, 0.5f, -1000, 0.4f}});
  return d;
}

std::vector<u8> Image(const sEaxDataSet& d) {
  std::vector<u8> image;
  EaxDataWrite(d, image);
  return image;
}

class EaxManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EaxManagerCreate(&manager), EM_OK);
    // This buffer dies with SetUp, so the queries the tests make later cannot lean on it.
    const std::vector<u8> image = Image(Level());
    ASSERT_EQ(manager->LoadDataSet(image.data(), image.size(), EMFLAG_LOADFROMMEMORY), EM_OK);
  }
  void TearDown() override { EaxManagerRelease(manager); }
  // Besides returning the id, this moves the listener, which the occlusion test uses it for. The
  // start value -99 shows up if the manager writes no id.
  long EnvironmentAt(float x, float y, float z) {
    const sEaxPoint p{x, y, z};
    long id = -99;
    manager->GetListenerDynamicAttributes(0, &p, &id, 1);
    return id;
  }
  cEaxManager* manager = nullptr;
};

TEST_F(EaxManager, NamesIdsAndAttributes) {
  unsigned long size = 0;
  EXPECT_EQ(manager->GetDataSetSize(&size, 0), EM_OK);
  // The reported size is that of the serialised image, not of the structures in memory.
  EXPECT_EQ(size, Image(Level()).size());
  sEaxListenerAttributes a{};
  ASSERT_EQ(manager->GetListenerAttributes(&a), EM_OK);
  EXPECT_EQ(a.RolloffFactor, 0.5f);
  EXPECT_EQ(a.DopplerFactor, 2.0f);
  long id = -1;
  // The set spells it "Closet"; names are matched without regard to case.
  ASSERT_EQ(manager->GetEnvironmentID("closet", &id), EM_OK);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(manager->GetEnvironmentID("Attic", &id), EM_IDNOTFOUND);
  sEaxListenerProperties p{};
  ASSERT_EQ(manager->GetEnvironmentAttributes(24, &p), EM_OK);
  EXPECT_FLOAT_EQ(p.DecayTime, 10.05f);  // HANGAR
  EXPECT_FLOAT_EQ(p.EnvironmentSize, 50.3f);
  EXPECT_EQ(manager->GetEnvironmentAttributes(5, &p), EM_IDNOTFOUND);
}

TEST_F(EaxManager, EnvironmentByPoint) {
  EXPECT_EQ(EnvironmentAt(80, 10, 80), 24);
  EXPECT_EQ(EnvironmentAt(15, 10, 15), 3);     // the smaller, nested box wins
  EXPECT_EQ(EnvironmentAt(100, 50, 100), 24);  // faces belong to the box
  EXPECT_EQ(EnvironmentAt(-1, 10, 10), EMFLAG_NOENVIRONMENT);
  EXPECT_EQ(EnvironmentAt(50, 51, 50), EMFLAG_NOENVIRONMENT);
  // Comparisons with NaN are false, so it must be refused as bad input and not just fall outside
  // the boxes.
  const sEaxPoint nan{NAN, 0, 0};
  long id = 7;
  EXPECT_NE(manager->GetListenerDynamicAttributes(0, &nan, &id, 1), EM_OK);
}

TEST_F(EaxManager, OcclusionThroughAnOccluderBox) {
  // Called for its side effect: the listener now stands at x = 30, on the near side of the wall.
  EnvironmentAt(30, 10, 50);
  auto query = [this](float x, float y, float z, long& obstruction, long& occlusion, float& room) {
    const sEaxPoint p{x, y, z};
    float obstructionLF = -1, occlusionLF = -1;
    sEaxPoint hit{};
    EXPECT_EQ(manager->GetSourceDynamicAttributes(0, &p, &obstruction, &obstructionLF, &occlusion, &occlusionLF, &room,
                                                  &hit, 0),
              EM_OK);
  };
  // Start values that no query here should produce, so an output left unwritten fails the checks.
  long obstruction = 1, occlusion = 1;
  float room = -1;
  query(90, 10, 50, obstruction, occlusion, room);  // through the wall
  EXPECT_EQ(occlusion, -2500);
  EXPECT_EQ(obstruction, -1000);
  EXPECT_FLOAT_EQ(room, 0.5f);
  query(40, 10, 50, obstruction, occlusion, room);  // same side
  EXPECT_EQ(occlusion, 0);
  EXPECT_EQ(obstruction, 0);
  // The line climbs from y = 10 to 200 while x goes from 30 to 90; at x = 50 it is already at
  // about 73, above the wall's top of 50.
  query(90, 200, 50, obstruction, occlusion, room);  // over the wall's top
  EXPECT_EQ(occlusion, 0);

  // The level's collision tree, asked in game units, adds the geometry's values on a hit.
  static float seen[6];
  static bool blocked = true;
  manager->SetSegmentQuery(
      [](void* user, const float* from, const float* to) {
        // Twelve bytes are the three floats of a point. The listener's x of 30 library units
        // arrives here as 3 game units.
        std::memcpy(seen, from, 12);
        std::memcpy(seen + 3, to, 12);
        return *static_cast<bool*>(user);
      },
      &blocked);
  query(40, 10, 50, obstruction, occlusion, room);
  // No occluder box lies between x = 30 and 40, so only the geometry's own values count.
  EXPECT_EQ(occlusion, -4000);
  EXPECT_EQ(obstruction, -1500);
  EXPECT_FLOAT_EQ(seen[0], 3.0f);
  EXPECT_FLOAT_EQ(seen[3], 4.0f);
  query(90, 10, 50, obstruction, occlusion, room);
  // Both blockers add up: -2500 from the box and -4000 from the geometry.
  EXPECT_EQ(occlusion, -6500);
  // Stacked blockers bottom out at -10000.
  sEaxDataSet thick = Level();
  // Six equal boxes now stand in the way, -15000 in sum before the geometry adds its share.
  for (int i = 0; i < 5; ++i) thick.occluders.push_back(thick.occluders[0]);
  const std::vector<u8> image = Image(thick);
  ASSERT_EQ(manager->LoadDataSet(image.data(), image.size(), EMFLAG_LOADFROMMEMORY), EM_OK);
  query(90, 10, 50, obstruction, occlusion, room);
  EXPECT_EQ(occlusion, -10000);
}

TEST(EaxManagerEmpty, AnswersWithoutADataSet) {
  cEaxManager m;
  const sEaxPoint p{1, 2, 3};
  long id = 0, occlusion = 5;
  EXPECT_EQ(m.GetListenerDynamicAttributes(0, &p, &id, 1), EM_NODATASET);
  // The output is set even though the call fails, so a caller that ignores the status still reads
  // "no environment". The size below is zeroed in the same way.
  EXPECT_EQ(id, EMFLAG_NOENVIRONMENT);
  EXPECT_EQ(m.GetSourceDynamicAttributes(0, &p, nullptr, nullptr, &occlusion, nullptr, nullptr, nullptr, 0),
            EM_NODATASET);
  unsigned long size = 9;
  EXPECT_EQ(m.GetDataSetSize(&size, 0), EM_NODATASET);
  EXPECT_EQ(size, 0u);
}

TEST(EaxDataSet, RefusesHostileImages) {
  const std::vector<u8> good = Image(Level());
  sEaxDataSet out;
  ASSERT_TRUE(EaxDataRead(good.data(), good.size(), out, nullptr));
  ASSERT_EQ(out.environments.size(), 2u);
  EXPECT_EQ(out.environments[1].name, "Closet");
  // Each shorter prefix must be refused, and below so must one extra byte: the length has to match
  // the content exactly.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(EaxDataRead(good.data(), n, out, nullptr)) << "truncated at " << n;
  std::vector<u8> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(EaxDataRead(longer.data(), longer.size(), out, nullptr));

  const size_t header = 4 + 4 + 12 + 20;  // magic, version, factors, geometry
  // The two counts, environments then occluders, take 8 bytes after the 40-byte header, so the
  // first record starts at 48. In it the name fills 32 bytes, the id is at +32, the box at +36 and
  // the properties at +60.
  const size_t firstEnvironment = header + 8;
  // Starts from a fresh copy of the good image each time, so every case carries one changed value.
  auto patched = [&good](size_t at, u32 value) {
    std::vector<u8> image = good;
    std::memcpy(image.data() + at, &value, 4);
    return image;
  };
  // The bit pattern of a NaN as an integer, because patched writes 32-bit integers.
  u32 nan;
  const float nanFloat = NAN;
  std::memcpy(&nan, &nanFloat, 4);
  // The inverted box writes 0x4F000000, the float 2^31, as the lower x corner, far above the upper
  // one of 100. The counts 33 and 1025 must be refused by limit and not by running out of data
  // alone.
  const struct {
    const char* what;
    std::vector<u8> image;
  } cases[] = {
      {"version", patched(4, 2)},
      {"environment count", patched(header, 33)},
      {"environment count near 4 G", patched(header, 0xFFFFFFFF)},
      {"occluder count", patched(header + 4, 1025)},
      {"id 32 indexes past the preset table", patched(firstEnvironment + 32, 32)},
      {"negative id", patched(firstEnvironment + 32, 0xFFFFFFFF)},
      {"NaN box corner", patched(firstEnvironment + 36, nan)},
      {"inverted box", patched(firstEnvironment + 36, 0x4F000000)},
      {"room above 0 mB", patched(firstEnvironment + 60, 100)},
      {"NaN distance factor", patched(8, nan)},
      {"name without end",
       [&] {
         std::vector<u8> image = good;
         std::memset(image.data() + firstEnvironment, 'x', EAX_NAME_SIZE);
         return image;
       }()},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(EaxDataRead(c.image.data(), c.image.size(), out, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  cEaxManager m;
  // Index 4 is the image with id 32; a case inserted before it would change which image is loaded
  // here.
  EXPECT_EQ(m.LoadDataSet(cases[4].image.data(), cases[4].image.size(), EMFLAG_LOADFROMMEMORY), EM_FILEINVALID);
  EXPECT_STRNE(m.LastError(), "");
  EXPECT_EQ(m.LoadDataSet(nullptr, 0, EMFLAG_LOADFROMMEMORY), EM_FILEINVALID);

  sEaxDataSet twice = Level();
  // The id 5 is free, so the clash is the name: "HALL" and "Hall" count as the same. Below, the
  // name is made unique and the id 3 clashes with the Closet's.
  twice.environments.push_back(Environment("HALL", 5, {{0, 0, 0}, {1, 1, 1}}, 1));
  EXPECT_FALSE(EaxDataCheck(twice, nullptr));
  twice.environments.back().name = "Hall2";
  twice.environments.back().id = 3;
  EXPECT_FALSE(EaxDataCheck(twice, nullptr));
}

// Case is ignored but the whole name must match: neither a longer word nor a mere beginning is
// accepted.
TEST(EaxPresets, ByName) {
  EXPECT_EQ(EaxPresetByName("hangar"), 11);
  EXPECT_EQ(EaxPresetByName("OFF"), 0);
  EXPECT_EQ(EaxPresetByName("UNDERWATER"), 23);
  EXPECT_EQ(EaxPresetByName("UNDERWATERX"), -1);
  EXPECT_EQ(EaxPresetByName("HANG"), -1);
}

// The EFX values of a preset are the published EFX preset of the same room.
TEST(EfxMapping, ReverbFromAPreset) {
  FSOUND_REVERB_PROPERTIES generic{}, room{};
  ASSERT_TRUE(FSOUND_Reverb_GetPreset(1, &generic));
  ASSERT_TRUE(FSOUND_Reverb_GetPreset(3, &room));
  const platform::sEfxReverb g = platform::EfxFromReverb(generic);
  EXPECT_NEAR(g.density, 1.0f, 1e-4);
  EXPECT_NEAR(g.gain, 0.3162f, 1e-3);
  EXPECT_NEAR(g.gainHF, 0.8913f, 1e-3);
  EXPECT_NEAR(g.reflectionsGain, 0.05f, 1e-3);
  EXPECT_NEAR(g.lateReverbGain, 1.2589f, 1e-3);
  EXPECT_NEAR(g.decayTime, 1.49f, 1e-4);
  EXPECT_NEAR(g.airAbsorptionGainHF, 0.9943f, 1e-3);
  EXPECT_TRUE(g.decayHFLimit);
  const platform::sEfxReverb r = platform::EfxFromReverb(room);
  EXPECT_NEAR(r.density, 0.4287f, 1e-3);  // 1.9^3 / 16

  // Out-of-range and NaN values land inside the EFX ranges.
  FSOUND_REVERB_PROPERTIES wild = generic;
  // NaN falls to the lowest decay time, 0.1. A reverb of 5000 mB would be a gain of about 316 and
  // is held to 10, and the huge room size is held to a density of 1.
  wild.DecayTime = NAN;
  wild.Reverb = 5000;
  wild.EnvSize = 1e9f;
  wild.Flags = 0;
  const platform::sEfxReverb w = platform::EfxFromReverb(wild);
  EXPECT_EQ(w.decayTime, 0.1f);
  EXPECT_LE(w.lateReverbGain, 10.0f);
  EXPECT_EQ(w.density, 1.0f);
  EXPECT_FALSE(w.decayHFLimit);
}

TEST(EfxMapping, ChannelFilters) {
  FSOUND_REVERB_CHANNELPROPERTIES p{};
  p.OcclusionDirectRatio = 1.0f;
  p.AirAbsorptionFactor = 1.0f;
  platform::sEfxChannel e = platform::EfxFromChannel(p);
  EXPECT_FLOAT_EQ(e.directGain, 1.0f);
  EXPECT_FLOAT_EQ(e.directGainHF, 1.0f);
  EXPECT_FLOAT_EQ(e.sendGain, 1.0f);

  p.Obstruction = -2000;  // -20 dB at high frequencies, a quarter of that at low ones
  p.ObstructionLFRatio = 0.25f;
  e = platform::EfxFromChannel(p);
  // The low-frequency part is -2000 times 0.25, which is -500 mB.
  EXPECT_NEAR(e.directGain, std::pow(10.0f, -500.0f / 2000.0f), 1e-4);
  // directGainHF is relative to directGain, so the product is the total at high frequencies: -2000
  // mB, or 0.1.
  EXPECT_NEAR(e.directGain * e.directGainHF, 0.1f, 1e-4);
  EXPECT_FLOAT_EQ(e.sendGain, 1.0f);  // obstruction leaves the reverb alone

  // Cleared first so that the obstruction set above does not mix with the occlusion.
  p = FSOUND_REVERB_CHANNELPROPERTIES{};
  p.Occlusion = -4000;
  p.OcclusionLFRatio = 0.5f;
  p.OcclusionRoomRatio = 0.5f;
  p.OcclusionDirectRatio = 1.0f;
  e = platform::EfxFromChannel(p);
  // At high frequencies the direct path gets the full -4000 mB, a gain of 0.01, and at low ones
  // half of that, 0.1. The send is scaled by the room ratio to -2000 mB, again 0.1.
  EXPECT_NEAR(e.directGain * e.directGainHF, 0.01f, 1e-4);
  EXPECT_NEAR(e.directGain, 0.1f, 1e-4);
  EXPECT_NEAR(e.sendGain * e.sendGainHF, 0.1f, 1e-4);

  p.Occlusion = -100000;  // beyond silence
  e = platform::EfxFromChannel(p);
  EXPECT_EQ(e.directGain * e.directGainHF, 0.0f);
  // The plain power formula would give 0.00001 here; -10000 mB is treated as full silence instead,
  // and so is NaN.
  EXPECT_FLOAT_EQ(platform::MillibelsToGain(-10000.0f), 0.0f);
  EXPECT_FLOAT_EQ(platform::MillibelsToGain(NAN), 0.0f);
}

}  // namespace
