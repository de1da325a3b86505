// The reverb side over the reverb library and the recording kit: presets chosen by environment id (bounded to the
// preset table), the OFF preset, channel occlusion and the occlusion factor.
#include <climits>
#include <limits>
#include <vector>

#include "sound/SoundReverb.h"
#include "tests/sound/SoundManagerFixture.h"

namespace {

// A hall (id 11) and, across a wall at x = 50..60 (library units), open ground outside every environment.
sEaxDataSet Level() {
  sEaxDataSet d;
  sEaxEnvironment hall{"Hall", 11, {{0, 0, 0}, {50, 50, 100}}, {}};
  // The hall takes the library's own values for preset 11, so the attributes read back later by
  // name are real preset data under a matching id.
  EXPECT_TRUE(EaxPropsFromPreset(11, &hall.props));
  d.environments.push_back(hall);
  // The five numbers come back in the occlusion test as occlusion -6000 with ratios 0.25 and 0.5,
  // then obstruction -2500 with LF ratio 0.4.
  d.occluders.push_back({{{50, 0, 0}, {60, 50, 100}}, {-6000, 0.25f, 0.5f, -2500, 0.4f}});
  return d;
}

class SoundReverb : public test::cSoundManagerTest {
 protected:
  void SetUp() override {
    cSoundManagerTest::SetUp();
    Start();
    ASSERT_EQ(EaxManagerCreate(&eax), EM_OK);
    // The level is serialised and loaded back from memory, so each test also goes through the
    // library's data set format.
    std::vector<u8> image;
    EaxDataWrite(Level(), image);
    ASSERT_EQ(eax->LoadDataSet(image.data(), image.size(), EMFLAG_LOADFROMMEMORY), EM_OK);
    // Starts from the kit's own presets; a test that stores an environment overwrites one entry of
    // this fixture's table.
    for (int i = 0; i < FSOUND_PRESET_COUNT; ++i) FSOUND_Reverb_GetPreset(i, &presets[i]);
  }
  void TearDown() override {
    EaxManagerRelease(eax);
    cSoundManagerTest::TearDown();
  }
  int PlayPaused() {
    test::WriteFile("Sound/a.wav", Wav(22050));
    return cSoundManager::PlaySampleEx(Load("Sound/a.wav"), false);
  }
  cEaxManager* eax = nullptr;
  tReverbPresets presets{};
};

TEST_F(SoundReverb, OffPresetHasTheKitsValues) {
  const FSOUND_REVERB_PROPERTIES off = ReverbOffPreset();
  EXPECT_EQ(off.Environment, 0u);
  EXPECT_FLOAT_EQ(off.EnvSize, 7.5f);
  EXPECT_FLOAT_EQ(off.EnvDiffusion, 1.0f);
  EXPECT_EQ(off.Room, -10000);
  EXPECT_EQ(off.RoomHF, -10000);
  EXPECT_EQ(off.RoomLF, 0);
  EXPECT_EQ(off.Reflections, -2602);
  EXPECT_FLOAT_EQ(off.ReflectionsDelay, 0.007f);
  EXPECT_EQ(off.Reverb, 200);
  EXPECT_FLOAT_EQ(off.ReverbDelay, 0.011f);
  EXPECT_FLOAT_EQ(off.AirAbsorptionHF, -5.0f);
  EXPECT_FLOAT_EQ(off.HFReference, 5000.0f);
  EXPECT_FLOAT_EQ(off.LFReference, 250.0f);
  EXPECT_EQ(off.Density, 0.0f);
  EXPECT_EQ(off.Flags, 0x33Fu);
}

TEST_F(SoundReverb, EnvironmentBecomesThePresetOfItsId) {
  long id = -1;
  ASSERT_EQ(eax->GetEnvironmentID("Hall", &id), EM_OK);
  sEaxListenerProperties hall{};
  ASSERT_EQ(eax->GetEnvironmentAttributes(id, &hall), EM_OK);
  // The environment id is itself the table index, so the hall lands in presets[11]. Fields below
  // that are compared with constants get fixed values instead of the hall's.
  ASSERT_TRUE(StoreEnvironmentPreset(presets, id, hall));
  const FSOUND_REVERB_PROPERTIES& p = presets[11];
  EXPECT_EQ(p.Room, hall.Room);
  EXPECT_FLOAT_EQ(p.DecayTime, hall.DecayTime);
  EXPECT_FLOAT_EQ(p.EnvSize, hall.EnvironmentSize);
  EXPECT_EQ(p.RoomLF, 0);
  EXPECT_FLOAT_EQ(p.DecayLFRatio, 1.0f);
  EXPECT_FLOAT_EQ(p.EchoTime, 0.25f);
  EXPECT_FLOAT_EQ(p.Diffusion, 100.0f);
  EXPECT_FLOAT_EQ(p.Density, 100.0f);
  EXPECT_EQ(p.Flags, hall.Flags);

  // The listener's environment picks the global reverb; outside every box it is OFF.
  const sEaxPoint inside{20, 10, 20}, outside{80, 10, 20};
  // -99 is no id in the data set, so it cannot be mistaken for an answer from the query.
  long at = -99;
  eax->GetListenerDynamicAttributes(0, &inside, &at, 1);
  ASSERT_TRUE(ApplyEnvironmentReverb(presets, at));
  EXPECT_EQ(rec->reverb.DecayTime, hall.DecayTime);
  eax->GetListenerDynamicAttributes(0, &outside, &at, 1);
  EXPECT_EQ(at, EMFLAG_NOENVIRONMENT);
  // The no-environment flag goes in as if it were an id and selects OFF, recognised by Room
  // -10000. The call still succeeds.
  ASSERT_TRUE(ApplyEnvironmentReverb(presets, at));
  EXPECT_EQ(rec->reverb.Room, -10000);
}

TEST_F(SoundReverb, IdsOutsideThePresetTableIndexNothing) {
  const sEaxListenerProperties any{};
  // 32 is the first index past the table of 0..31; the LONG limits catch an id narrowed or offset
  // before its bounds check. Storing is refused, while applying falls back to OFF and still
  // returns true.
  for (const long id : {-1L, -2L, 32L, 1000L, LONG_MAX, LONG_MIN}) {
    EXPECT_EQ(ReverbPresetOf(id), -1) << id;
    EXPECT_FALSE(StoreEnvironmentPreset(presets, id, any)) << id;
    ASSERT_TRUE(ApplyEnvironmentReverb(presets, id));
    EXPECT_EQ(rec->reverb.Flags, 0x33Fu) << id;  // OFF
  }
  EXPECT_TRUE(Logged("***\tEaxManager environment id 32 out of range"));
  EXPECT_EQ(ReverbPresetOf(0), 0);
  EXPECT_EQ(ReverbPresetOf(31), 31);
  EXPECT_TRUE(StoreEnvironmentPreset(presets, 31, any));
}

TEST_F(SoundReverb, OcclusionFactorUsesObstructionFirst) {
  // The factor is 1 + value / 10000, clamped to 0..1. Obstruction decides whenever it is nonzero:
  // -2500 gives 0.75 although the occlusion of -9000 alone would give 0.1. -20000 clamps to 0 and
  // 500 to 1.
  const struct {
    long obstruction, occlusion;
    float factor;
  } cases[] = {{-2500, -9000, 0.75f}, {0, -10000, 0.0f}, {0, 0, 1.0f},
               {0, -4000, 0.6f},      {-20000, 0, 0.0f}, {500, 0, 1.0f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(OcclusionFactor(c.obstruction, c.occlusion), c.factor) << c.obstruction << " " << c.occlusion;
}

TEST_F(SoundReverb, OcclusionThroughTheWall) {
  // Ten library units make one game unit, so the wall stands at x = 5..6 here: 4 is before it, 8
  // behind it.
  const cVector listener(2, 1, 5), sameSide(4, 1, 5), beyondWall(8, 1, 5);  // game units
  EXPECT_FLOAT_EQ(EaxOcclusion(eax, listener, sameSide, listener), 1.0f);
  EXPECT_FLOAT_EQ(EaxOcclusion(eax, listener, beyondWall, listener), 0.75f);  // the wall's obstruction
  EXPECT_EQ(EaxOcclusion(nullptr, listener, beyondWall, listener), 0.0f);

  // The library's listener goes back to the sound listener: queried from there the wall lies between.
  EaxOcclusion(eax, beyondWall, sameSide, listener);
  long obstruction = 0;
  // The same point as sameSide, in library units. Zero obstruction shows the listener is back at x
  // = 20; left at x = 80, it would have the wall in between.
  const sEaxPoint near{40, 10, 50};
  ASSERT_EQ(eax->GetSourceDynamicAttributes(0, &near, &obstruction, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
            EM_OK);
  EXPECT_EQ(obstruction, 0);

  const int channel = PlayPaused();
  ASSERT_GE(channel, 0);
  // No listener is passed, so the result depends on the one the EaxOcclusion calls above left in
  // the library.
  ASSERT_TRUE(SetEaxChannelOcclusion(eax, channel, beyondWall, true));
  // A reference into the recording, so the last check reads the channel's state after the failed
  // calls.
  const FSOUND_REVERB_CHANNELPROPERTIES& p = rec->voices[Voice(channel)].params.reverb;
  EXPECT_EQ(p.Obstruction, -2500);
  EXPECT_FLOAT_EQ(p.ObstructionLFRatio, 0.4f);
  EXPECT_EQ(p.Occlusion, -6000);
  EXPECT_FLOAT_EQ(p.OcclusionRoomRatio, 0.5f);
  EXPECT_FLOAT_EQ(p.OcclusionDirectRatio, 1.0f);
  EXPECT_FLOAT_EQ(p.AirAbsorptionFactor, 1.0f);
  EXPECT_EQ(p.Direct, 0);
  EXPECT_TRUE(Logged("-2500, 0.400000, -6000, 0.250000, 0.500000"));

  EXPECT_FALSE(SetEaxChannelOcclusion(nullptr, channel, beyondWall, false));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(SetEaxChannelOcclusion(eax, channel, cVector(nan, 0, 0), false));
  EXPECT_EQ(p.Obstruction, -2500);  // a failed query leaves the channel as it was
}

}  // namespace
