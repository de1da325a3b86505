// The assembled run folder's sound content: the fallback sample comes from "Game.Cod" through the file manager.
#include <filesystem>

#include "tests/sound/SoundManagerFixture.h"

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

}  // namespace
