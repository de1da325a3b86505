// The assembled run folder's sound content: the fallback sample comes from "Game.Cod" through the file manager.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "game/GameRecords.h"
#include "physics/PhCar.h"
#include "tests/sound/SoundEffectsFixture.h"

namespace {

using SoundData = test::cSoundManagerTest;

TEST_F(SoundData, GameCodHoldsTheDefaultSample) {
  const std::string pack = std::string(RAVX_RUN_FOLDER) + "/Game.Cod";
  if (!std::filesystem::exists(pack)) GTEST_SKIP() << "the run folder is not assembled in this build";
  std::remove(SOUND_DEFAULT_SAMPLE);  // only the pack's copy
  cFileManager::Done();
  cFileManager::Init(true);
  ASSERT_TRUE(cFileManager::AddPack(pack.c_str(), 0));
  Start();
  char name[SOUND_NAME_SIZE] = "Sound44/Sound/none.wav";
  const int slot = cSoundManager::LoadSample(name, false, 0, true);
  ASSERT_EQ(slot, 0);
  EXPECT_STREQ(name, SOUND_DEFAULT_SAMPLE);
  const sSample& s = cSoundManager::Samples[slot];
  EXPECT_EQ(s.frequency, 22050);
  ASSERT_EQ(rec->buffers.size(), 1u);
  EXPECT_EQ(rec->buffers.begin()->second.frames, 22050 / 4);  // a quarter of a second
  EXPECT_GE(cSoundManager::PlaySample(slot, false), 0);
}

using SoundDemoData = test::cSoundEffectsTest;

// The demo's sound folder loads at each of the three rates without a complaint from the readers.
TEST_F(SoundDemoData, DemoLevelLoadsAtEveryRate) {
  const std::string pack = std::string(RAVX_RUN_FOLDER) + "/Game.Cod";
  if (!std::filesystem::exists(pack)) GTEST_SKIP() << "the run folder is not assembled in this build";
  std::remove(SOUND_DEFAULT_SAMPLE);
  cFileManager::Done();
  cFileManager::Init(true);
  ASSERT_TRUE(cFileManager::AddPack(pack.c_str(), 0));
  for (const int quality : {0, 1, 2}) {
    SCOPED_TRACE(quality);
    Set("Sound.Quality", quality);
    SoundEffects.LoadLevel("Demo");
    ASSERT_TRUE(SoundEffects.LevelLoaded);
    const char* folder = SoundEffects.RateFolder;
    // Click, focus, death, three hits, six stations, four pickups and seven cues; 108 team commands (36 per voice)
    // and 49 announcer lines.
    EXPECT_EQ(SoundEffects.Readers[SOUND_READER_GLOBAL].GetCount(), 23 + 108 + 49);
    EXPECT_TRUE(SoundEffects.GlobalSounds[2].volumeCurve.IsLoaded());
    EXPECT_TRUE(SoundEffects.GlobalSounds[2].freqCurve.IsLoaded());
    EXPECT_EQ(SoundEffects.WeaponSetsRead, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SoundEffects.Weapons[i].count, 29) << SoundEffects.Weapons[i].name;
    EXPECT_EQ(SoundEffects.CastNumber("VarkonHeavy"), 8);
    EXPECT_EQ(SoundEffects.Weapons[0].defs[21].type, SOUND_TYPE_RELOAD);
    EXPECT_EQ(SoundEffects.Weapons[0].defs[21].collsubtype, SoundEffects.CastNumber("Brannoc"));
    // What a shot strikes picks the explosion: the level's faces, a soldier, a car.
    EXPECT_EQ(SoundEffects.FindWeaponSound(SOUND_TYPE_EXPLODE, 0xF0000, 0), 2);
    EXPECT_EQ(SoundEffects.FindWeaponSound(SOUND_TYPE_EXPLODE, 0x1000005, 0), 10);
    EXPECT_EQ(SoundEffects.FindWeaponSound(SOUND_TYPE_EXPLODE, 0x100003, 0), 11);
    // Every surface of the level has its impact in every set: a bullet's is short, only explosives explode.
    for (int i = 0; i < 10; ++i) {
      const std::string set = SoundEffects.Weapons[i].name;
      const bool explosive = set == "GRENADE" || set == "EMP" || set == "FK1" || set == "M4_2";
      for (const u32 face : {0xF0000u, 0xF0001u, 0xF0002u, 0xF0003u, 0xF0004u, 0xF0005u, 0xF0006u, 0xF0008u}) {
        const int d = SoundEffects.FindWeaponSound(SOUND_TYPE_EXPLODE, face, i);
        ASSERT_GE(d, 0) << set << " " << face;
        const std::string file = SoundEffects.Weapons[i].defs[d].filename;
        EXPECT_EQ(file.find("Explode") != std::string::npos, explosive) << set << " " << face << " " << file;
      }
      // The second sound of a soldier's hit on a soldier: a bullet's is a short thud, not a blast.
      const int second = SoundEffects.FindWeaponSound(SOUND_TYPE_EXPLODE2, 0x1000005, i);
      ASSERT_GE(second, 0) << set;
      const std::string file = SoundEffects.Weapons[i].defs[second].filename;
      EXPECT_EQ(file.find("Explode") != std::string::npos, explosive) << set << " " << file;
    }
    // Every cast's own sounds; the stand-ins share their originals' samples.
    for (const char* cast : {"Brannoc", "Infiltrator", "Fk", "Hunter", "HeavyHunter", "Scout", "Supply", "VarkonS",
                             "VarkonHeavy"}) {
      const int slot = SoundEffects.FindCastSlot(cast);
      ASSERT_GE(slot, 0) << cast;
      EXPECT_EQ(SoundEffects.CastSlots[slot].ownCount, std::string(cast) == "Fk" ? 23 : 21) << cast;
    }
    // The environment sounds add the bird call; the 157 voice lines wait for their first play, then load from the
    // rate folder.
    EXPECT_EQ(LoadedFrom(folder), 30 + 16 + 1);
    int deferred = 0;
    for (int i = 0; i < SoundEffects.Readers[SOUND_READER_GLOBAL].GetCount(); ++i) {
      sSoundEntry& entry = SoundEffects.GlobalSounds[i];
      if (!entry.deferred) continue;
      ++deferred;
      SoundEffects.LoadDeferredSample(entry);
      EXPECT_GE(entry.sample, 0) << entry.def.filename;
    }
    EXPECT_EQ(deferred, 157);
    EXPECT_EQ(LoadedFrom(folder), 30 + 16 + 1 + 157);
    // The level's music (streams beside the rate folders), environment sounds and reverb data set.
    ASSERT_EQ(SoundEffects.MusicCount, 5);
    for (int i = 0; i < SoundEffects.MusicCount; ++i) EXPECT_GE(SoundEffects.Music[i].stream, 0) << i;
    EXPECT_STREQ(cSoundManager::Streams[SoundEffects.Music[0].stream].name, "Music/Demo.ogg");
    EXPECT_EQ(SoundEffects.EnvironmentDefinitions, 2);
    EXPECT_TRUE(SoundEffects.DataSetLoaded);
    EXPECT_EQ(SoundEffects.EnvironmentNameCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SoundEffects.EnvironmentNames[i].id, 24 + i);
    EXPECT_EQ(SoundEffects.OcclusionCount, 2);
    EXPECT_EQ(SoundEffects.PresetCount, 24);
    // Through the building at x -12..-2: obstruction -3000 mB.
    EXPECT_FLOAT_EQ(SoundEffects.GetOcclusion(cVector(-20, 2, 11), cVector(5, 2, 11)), 0.7f);
    EXPECT_FLOAT_EQ(SoundEffects.GetOcclusion(cVector(-20, 2, 30), cVector(5, 2, 30)), 1.0f);
    EXPECT_EQ(LoadedFrom(SOUND_DEFAULT_SAMPLE), 0);
    // The demo's vehicles and HK machine.
    cPhCar car(1), gunbase(2);
    car.SetupControl();
    gunbase.SetupControl();
    char carName[] = "Car", gunbaseName[] = "Gunbase";
    sVehicleRecord vehicles[2] = {};
    vehicles[0].name = carName;
    vehicles[0].physObject = &car;
    vehicles[1].name = gunbaseName;
    vehicles[1].physObject = &gunbase;
    for (const sVehicleRecord& v : vehicles) SoundEffects.LoadVehicle(&v);
    sHkRecord hk{};
    SoundEffects.LoadHK(&hk);
    EXPECT_EQ(SoundEffects.Vehicles[0].count, 14);
    EXPECT_EQ(SoundEffects.Vehicles[1].count, 3);
    EXPECT_EQ(SoundEffects.HKs[0].count, 3);
    EXPECT_TRUE(SoundEffects.Vehicles[0].freqCurves[0].IsLoaded() && SoundEffects.HKs[0].volCurves[0].IsLoaded());
    SoundEffects.Done();
    cSoundManager::Done();
  }
  EXPECT_EQ(Log().find("***"), std::string::npos) << Log();
}

// The sample generator's kinds load as samples at each rate, its loop repeats without a jump, and its Ogg output
// opens as a stream.
TEST_F(SoundDemoData, GeneratedPlaceholdersLoad) {
  const std::string tool = std::string(RAVX_TOOLS_FOLDER) + "/ravx_wav";
  Start(22050);
  for (const char* kind : {"tone", "click", "noise", "loop"}) {
    for (const int rate : {11025, 22050, 44100}) {
      const std::string name = std::string("Sound/") + kind + std::to_string(rate) + ".wav";
      ASSERT_EQ(std::system((tool + " " + name + " " + std::to_string(rate) + " " + kind + " 440 100").c_str()), 0);
      const std::string image = test::ReadFile(name);
      ASSERT_EQ(image.size(), 44u + 2u * size_t(rate / 10)) << name;
      const int slot = Load(name.c_str());
      ASSERT_GE(slot, 0) << name;
      EXPECT_EQ(cSoundManager::Samples[slot].frequency, rate) << name;
      if (std::string(kind) == "loop") {
        // The step from the last frame back to the first is no larger than a step inside the loop.
        auto frame = [&image](size_t i) { return int(s16(u8(image[44 + 2 * i]) | (u8(image[45 + 2 * i]) << 8))); };
        const size_t frames = (image.size() - 44) / 2;
        int largest = 0;
        for (size_t i = 1; i < frames; ++i) largest = std::max(largest, std::abs(frame(i) - frame(i - 1)));
        EXPECT_LE(std::abs(frame(0) - frame(frames - 1)), largest) << name;
      }
    }
  }
  ASSERT_EQ(std::system((tool + " Music/loop.ogg 22050 loop 220 1000").c_str()), 0);
  EXPECT_EQ(test::ReadFile("Music/loop.ogg").compare(0, 4, "OggS"), 0);
  EXPECT_GE(cSoundManager::LoadStream("Music/loop.ogg"), 0);
  EXPECT_NE(std::system((tool + " x.wav 22050 hum 440 100 2>/dev/null").c_str()), 0);
}

}  // namespace
