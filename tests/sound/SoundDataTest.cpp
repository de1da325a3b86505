// The assembled run folder's sound content: the fallback sample comes from "Game.Cod" through the file manager.
#include <filesystem>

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
    EXPECT_EQ(SoundEffects.Readers[SOUND_READER_GLOBAL].GetCount(), 6);  // click, focus, death, three hits
    EXPECT_TRUE(SoundEffects.GlobalSounds[2].volumeCurve.IsLoaded());
    EXPECT_TRUE(SoundEffects.GlobalSounds[2].freqCurve.IsLoaded());
    EXPECT_EQ(SoundEffects.WeaponSetsRead, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SoundEffects.Weapons[i].count, 6) << SoundEffects.Weapons[i].name;
    EXPECT_EQ(SoundEffects.CastNumber("VarkonHeavy"), 8);
    EXPECT_EQ(SoundEffects.Weapons[0].defs[3].collsubtype, SoundEffects.CastNumber("Brannoc"));
    EXPECT_EQ(LoadedFrom(folder), 12);
    EXPECT_EQ(LoadedFrom(SOUND_DEFAULT_SAMPLE), 0);
    SoundEffects.Done();
    cSoundManager::Done();
  }
  EXPECT_EQ(Log().find("***"), std::string::npos) << Log();
}

}  // namespace
