// The level's reverb and occlusion over the reverb library and the recording kit device: the preset the listener's
// environment selects, the EAX switch, environment ids that replace or fall outside the presets, the reverb files
// over their capacity, and the occlusion between two points from occluder boxes and from the level's collision tree.
#include <vector>

#include "game/AiCallbacks.h"
#include "game/GameGlobals.h"
#include "kernel/AiPlugin.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/sound/SoundEventFixture.h"

namespace {

constexpr float UNITS = 10.0f;  // the library's units per game unit

sEaxBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  return {{x0 * UNITS, y0 * UNITS, z0 * UNITS}, {x1 * UNITS, y1 * UNITS, z1 * UNITS}};
}

sEaxListenerProperties RoomThree() {
  sEaxListenerProperties p{};
  EaxPropsFromPreset(7, &p);
  p.Room = -321;
  p.Environment = 3;
  return p;
}

class SoundEax : public test::cSoundEventTest {
 public:
  sEaxDataSet data = [] {
    sEaxDataSet d;
    sEaxListenerProperties hangar{};
    EaxPropsFromPreset(11, &hangar);
    d.environments.push_back({"Room3", 3, Box(0, 0, 0, 10, 10, 10), RoomThree()});
    d.environments.push_back({"Hall", 26, Box(20, 0, 0, 30, 10, 10), hangar});
    d.occluders.push_back({Box(40, -50, -50, 41, 50, 50), {-5000, 0.25f, 0.5f, -2500, 0.25f}});
    d.occluders.push_back({Box(60, -50, -50, 61, 50, 50), {-10000, 0.25f, 0.5f, 0, 0.25f}});
    return d;
  }();
  std::string names = "{ Room3 Hall Nowhere }";

  void PutLevelFiles() override {
    std::vector<u8> image;
    EaxDataWrite(data, image);
    Put("Sound/Scenes/Demo/ravx_final.eal", std::string(image.begin(), image.end()), "22");
    Put("Sound/Scenes/Demo/envnames.dat", names, "22");
    // Every file exists before the first load: the file manager remembers the names it did not find.
    if (!firstLoad) return;
    firstLoad = false;
    for (const char* name : {"Sound/Scenes/Demo/occlusions.dat", "Sound/Scenes/Demo/envmatrix.dat",
                             "Sound/channelreverbs.dat", "Sound/globalreverbs.dat", "Sound/reverbs.dat"})
      Put(name, "", "22");
  }
  bool firstLoad = true;
  void StepAt(const cVector& at) {
    Listen(at);
    Advance(51);
    SoundEffects.Update();
  }
  static FSOUND_REVERB_PROPERTIES BuiltIn(int index) {
    FSOUND_REVERB_PROPERTIES p{};
    FSOUND_Reverb_GetPreset(index, &p);
    return p;
  }
};

TEST_F(SoundEax, ListenerEnvironmentSelectsItsPresetWhileEaxIsOn) {
  ASSERT_TRUE(SoundEffects.DataSetLoaded);
  EXPECT_TRUE(Logged("---\tEaxManager inited."));
  EXPECT_TRUE(Logged("EaxManager GetEnvironmentsID Error: Nowhere"));
  // "Sound.EAX" 0 at the load: the OFF preset at once, and updates keep it.
  EXPECT_EQ(Rec()->reverb.Room, -10000);
  StepAt(cVector(25, 5, 5));
  EXPECT_EQ(SoundEffects.CurrentEnvironment, 26);
  EXPECT_EQ(Rec()->reverb.Room, -10000);
  // Switched on: nothing until the next update, then the environment's preset.
  SoundEffects.EnableEax(true);
  EXPECT_EQ(Rec()->reverb.Room, -10000);
  StepAt(cVector(25, 5, 5));
  sEaxListenerProperties hangar{};
  EaxPropsFromPreset(11, &hangar);
  EXPECT_EQ(Rec()->reverb.Room, hangar.Room);
  EXPECT_FLOAT_EQ(Rec()->reverb.DecayTime, hangar.DecayTime);
  EXPECT_FLOAT_EQ(Rec()->reverb.EchoTime, 0.25f);
  // Outside every environment: OFF.
  StepAt(cVector(100, 5, 5));
  EXPECT_EQ(SoundEffects.CurrentEnvironment, -1);
  EXPECT_EQ(SoundEffects.PreviousEnvironment, 26);
  EXPECT_EQ(Rec()->reverb.Room, -10000);
  // Switched off: OFF at once.
  StepAt(cVector(5, 5, 5));
  EXPECT_EQ(Rec()->reverb.Room, -321);
  SoundEffects.EnableEax(false);
  EXPECT_EQ(Rec()->reverb.Room, -10000);
}

TEST_F(SoundEax, EnvironmentIdReplacesItsPresetUntilTheNextLoad) {
  EXPECT_EQ(SoundEffects.Preset(3).Room, -321);
  EXPECT_EQ(SoundEffects.Preset(26).Room, BuiltIn(11).Room);
  data.environments.erase(data.environments.begin());
  names = "{ Hall }";
  Reload();
  EXPECT_EQ(SoundEffects.Preset(3).Room, BuiltIn(3).Room);
  EXPECT_FLOAT_EQ(SoundEffects.Preset(3).DecayTime, BuiltIn(3).DecayTime);
}

TEST_F(SoundEax, IdOutsideThePresetsRefusesTheDataSet) {
  data.environments[1].id = 40;
  Reload();
  EXPECT_FALSE(SoundEffects.DataSetLoaded);
  EXPECT_TRUE(Logged("***\tEaxManager LoadDataSet"));
  // Kept as the library answers: a failed query is a blocked path.
  EXPECT_EQ(SoundEffects.GetOcclusion(cVector(35, 5, 5), cVector(38, 5, 5)), 0.0f);
  StepAt(cVector(25, 5, 5));  // no data set: no environment update
  EXPECT_EQ(SoundEffects.CurrentEnvironment, -1);
}

TEST_F(SoundEax, OcclusionBetweenTwoPoints) {
  const struct {
    cVector from, to;
    float factor;
  } cases[] = {
      {{35, 5, 5}, {38, 5, 5}, 1.0f},   // free path
      {{35, 5, 5}, {45, 5, 5}, 0.75f},  // obstruction -2500 mB
      {{55, 5, 5}, {65, 5, 5}, 0.0f},   // no obstruction, occlusion -10000 mB
  };
  // The bots' callback, as the plug-in receives it, answers the same.
  struct sPlugin : cAIPlugin {
    void Release() override {}
    void SetOcclusionCallback(tAiGetOcclusion f) override { occlusion = f; }
    tAiGetOcclusion occlusion = nullptr;
  } plugin;
  AiPlugin = &plugin;
  HandOverAiCallbacks();
  AiPlugin = nullptr;
  ASSERT_NE(plugin.occlusion, nullptr);
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(SoundEffects.GetOcclusion(c.from, c.to), c.factor);
    EXPECT_FLOAT_EQ(plugin.occlusion(c.from.x, c.from.y, c.from.z, c.to.x, c.to.y, c.to.z), c.factor);
  }
}

TEST_F(SoundEax, ChannelOcclusionFollowsTheSwitch) {
  const int sample = SoundEffects.GlobalSounds[SoundEffects.FindGlobalSound(SOUND_TYPE_DEATH)].sample;
  sSoundDef def = SoundEffects.GlobalSounds[0].def;
  def.distance[0] = 100;
  def.distance[1] = 200;
  Listen(cVector(35, 5, 5));
  const int off = SoundEffects.PlayPositioned(sample, def, cVector(45, 5, 5), true);
  EXPECT_EQ(Rec()->voices[size_t(Voice(off))].params.reverb.Obstruction, 0);
  SoundEffects.EnableEax(true);
  const int on = SoundEffects.PlayPositioned(sample, def, cVector(45, 5, 5), true);
  const FSOUND_REVERB_CHANNELPROPERTIES& r = Rec()->voices[size_t(Voice(on))].params.reverb;
  EXPECT_EQ(r.Obstruction, -2500);
  EXPECT_EQ(r.Occlusion, -5000);
  EXPECT_FLOAT_EQ(r.OcclusionRoomRatio, 0.5f);
  EXPECT_FLOAT_EQ(r.OcclusionDirectRatio, 1.0f);
}

TEST_F(SoundEax, LevelTreeAnswersWithoutAnOccluderBox) {
  data.occluders.clear();
  Reload();
  const cVector from(35, 1, 0), to(45, 1, 0);
  EXPECT_FLOAT_EQ(SoundEffects.GetOcclusion(from, to), 1.0f);
  cPhEngine world;
  world.Init(cBox3d(cVector(-60, -10, -60), cVector(60, 20, 60)), 1000, 10000);
  std::vector<u8> block;
  ASSERT_NE(test::AddLevel(world, test::SlabMesh(cVector(39, -5, -5), cVector(41, 5, 5)), block), nullptr);
  PhysicsEngine = &world;
  // The data set's geometry occlusion: -5000 mB without obstruction.
  EXPECT_FLOAT_EQ(SoundEffects.GetOcclusion(from, to), 0.5f);
  EXPECT_FLOAT_EQ(SoundEffects.GetOcclusion(from, cVector(38, 1, 0)), 1.0f);
  PhysicsEngine = nullptr;
}

TEST_F(SoundEax, FullFilesStopAtTheirCapacity) {
  std::string many = "{";
  for (int i = 0; i < 40; ++i) many += " Name" + std::to_string(i);
  names = many + " }";
  std::string occlusions = "{\n", channels, globals, reverbs;
  for (int i = 0; i < 12; ++i) {
    occlusions += "O" + std::to_string(i) + " -5000 0.25 0.5 -2500 0\n";
    channels += "{ Name C" + std::to_string(i) + " Obstruction -100 }\n";
    globals += "{ Name G" + std::to_string(i) + " Room -" + std::to_string(100 + i) + " }\n";
  }
  for (int i = 0; i < 70; ++i) reverbs += "{ position 0 0 0 distance 1 2 reverbname ROOM }\n";
  Put("Sound/Scenes/Demo/occlusions.dat", occlusions + "}", "22");
  Put("Sound/channelreverbs.dat", channels, "22");
  Put("Sound/globalreverbs.dat", globals, "22");
  Put("Sound/reverbs.dat", reverbs, "22");
  Reload();
  EXPECT_EQ(SoundEffects.EnvironmentNameCount, SOUND_ENVIRONMENT_NAMES);
  EXPECT_STREQ(SoundEffects.EnvironmentNames[31].name, "Name31");
  EXPECT_EQ(SoundEffects.OcclusionCount, SOUND_OCCLUSIONS);
  EXPECT_STREQ(SoundEffects.Occlusions[7].name, "O7");
  EXPECT_EQ(SoundEffects.ChannelReverbCount, SOUND_CHANNEL_REVERBS);
  EXPECT_EQ(SoundEffects.PresetCount, SOUND_REVERB_PRESETS);
  EXPECT_EQ(SoundEffects.Preset(23).Room, -100);  // the first record replaces UNDERWATER
  EXPECT_EQ(SoundEffects.Preset(31).Room, -108);
  EXPECT_EQ(SoundEffects.Readers[SOUND_READER_REVERB].GetCount(), SOUND_REVERB_DEFS);
  EXPECT_TRUE(Logged("***\tToo many occlusion records, O8 dropped!"));
  EXPECT_TRUE(Logged("***\tToo many global reverbs, G9 dropped!"));
}

TEST_F(SoundEax, EnvironmentMatrixStaysWithinItsSize) {
  Put("Sound/Scenes/Demo/occlusions.dat", "{ Wall -5000 0.25 0.5 -2500 0 Door -2000 0.5 0.5 -1000 0 }", "22");
  Put("Sound/Scenes/Demo/envmatrix.dat",
      "{ matrixsize 2 occlusion { Wall Door Wall } occlusion { Unknown Wall } occlusion { Door } "
      "environments { A B } }",
      "22");
  Reload();
  SoundEffects.LoadEnvMatrix();
  ASSERT_EQ(SoundEffects.EnvMatrixSize, 2);
  EXPECT_EQ(std::vector<int>(SoundEffects.EnvMatrix, SoundEffects.EnvMatrix + 4), (std::vector<int>{0, 1, -1, 0}));
  Put("Sound/Scenes/Demo/envmatrix.dat", "{ matrixsize 33 }", "22");
  SoundEffects.LoadEnvMatrix();
  EXPECT_EQ(SoundEffects.EnvMatrix, nullptr);
}

TEST_F(SoundEax, ReverbZonesBlendTowardsTheirPresets) {
  Put("Sound/reverbs.dat",
      "{ position GLOBAL reverbname GENERIC }\n{ position 0 0 0 distance 10 10 reverbname ROOM }\n", "22");
  Reload();
  Listen(cVector(50, 0, 0));  // beyond the zone: the global preset
  SoundEffects.BlendReverbZones();
  EXPECT_EQ(Rec()->reverb.Room, BuiltIn(1).Room);
  Listen(cVector(10, 0, 0));  // an empty range weighs 1 up to its distance
  SoundEffects.BlendReverbZones();
  EXPECT_EQ(Rec()->reverb.Room, -321);  // ROOM as the level's environment 3 replaced it
  EXPECT_FLOAT_EQ(Rec()->reverb.DecayTime, SoundEffects.Preset(3).DecayTime);
}

}  // namespace
