// Loading a level's sounds, their release, the sound settings and the shared volume rules.
#include <cstring>
#include <filesystem>

#include "tests/sound/SoundEffectsFixture.h"

namespace {

using SoundEffectsLevel = test::cSoundEffectsTest;

// Loads levels from small sound folders written by each test and compares the tables, volumes, log
// and recording device that result. Settings and files have to be in place before LoadLevel, which
// reads them and opens the kit at the rate of the chosen quality. Done releases the level again,
// so one test can load several times. The last tests need no level: they call the volume and
// arithmetic helpers directly, with the listener at the origin.
TEST_F(SoundEffectsLevel, QualityChoosesTheRateAndTheRateFolder) {
  // The last two rows lie outside the range: 7 is taken as 2, and -2 as 0.
  const struct {
    int quality, rate;
    const char* folder;
  } cases[] = {{0, 11025, "Sound11/"},
               {1, 22050, "Sound22/"},
               {2, 44100, "Sound44/"},
               {7, 44100, "Sound44/"},
               {-2, 11025, "Sound11/"}};
  PutVolumes();
  // Written below all three rate folders, so the folder in the loaded sample's name tells which
  // one was chosen.
  Put("Sound/globalsounds.dat", "{ type DEATH filename Sound/Samples/death.wav }");
  PutSample("Sound/Samples/death.wav");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    Set("Sound.Quality", c.quality);
    SoundEffects.LoadLevel("Demo");
    ASSERT_NE(platform::SoundKitRecording(), nullptr);
    EXPECT_EQ(platform::SoundKitRecording()->mixRate, c.rate);
    EXPECT_STREQ(SoundEffects.RateFolder, c.folder);
    EXPECT_EQ(LoadedFrom(std::string(c.folder) + "Sound/Samples/death.wav"), 1);
    EXPECT_TRUE(SoundEffects.LevelLoaded);
    // There is no defines.dat here, so this is the limit that the rate alone sets.
    EXPECT_EQ(SoundEffects.Defines.maxhuman, c.rate == 11025 ? 3 : c.rate == 22050 ? 4 : 8);
    SoundEffects.Done();
    // The kit is closed as well, so that the next round opens it at its own rate.
    cSoundManager::Done();
  }
}

TEST_F(SoundEffectsLevel, LoadSetsTheListenerFactorsVolumesAndFlags) {
  PutVolumes();
  Set("Sound.MasterVolume", 50);
  SoundEffects.LoadLevel("Demo");
  EXPECT_EQ(SoundEffects.Volumes.master, 127);
  EXPECT_EQ(SoundEffects.Volumes.sfx, 255);  // 100 percent read at load: x 255 / 100
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 127);
  EXPECT_TRUE(SoundEffects.LevelSoundActive);
  EXPECT_FALSE(SoundEffects.ClosedByEffects);
  EXPECT_FLOAT_EQ(SoundEffects.Volumes.defaultdistance[1], 60.0f);
  EXPECT_TRUE(Logged("---\tReverbs initializing."));
  EXPECT_TRUE(Logged("---\tReverbs inited."));
  // Fetched only now because the load opens the device. The three factors below are the 4, 3 and 2
  // of the volumes file.
  ASSERT_NE(rec = platform::SoundKitRecording(), nullptr);
  EXPECT_FLOAT_EQ(rec->listener.distanceFactor, 4.0f);
  EXPECT_FLOAT_EQ(rec->listener.dopplerFactor, 3.0f);
  EXPECT_FLOAT_EQ(rec->listener.rolloffFactor, 2.0f);

  // From the options page 100 percent is 254.
  SoundEffects.SetEffectVolume(100);
  EXPECT_EQ(SoundEffects.Volumes.sfx, 254);
  SoundEffects.SetMasterVolume(50);
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 127);
  // Mutes the output without forgetting the volume: the 127 set just before returns on
  // reactivation.
  SoundEffects.SetDeactivated(true);
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 0);
  EXPECT_FALSE(SoundEffects.LevelSoundActive);
  SoundEffects.SetDeactivated(false);
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 127);
  EXPECT_TRUE(SoundEffects.LevelSoundActive);
}

TEST_F(SoundEffectsLevel, SoundOffOrNoVolumesFileLeavesTheLevelSilent) {
  Put("Sound/globalsounds.dat", "{ type DEATH filename Sound/Samples/death.wav }");
  PutSample("Sound/Samples/death.wav");
  for (const char* volumes : {"OFF", ""}) {
    SCOPED_TRACE(volumes);
    // The empty string stands for the missing file. It comes second because it removes the files
    // that the first round wrote.
    if (*volumes)
      PutVolumes(volumes);
    else
      for (const char* f : {"Sound11", "Sound22", "Sound44"})
        std::filesystem::remove(std::string(f) + "/Sound/volumes.dat");
    SoundEffects.LoadLevel("Demo");
    EXPECT_FALSE(SoundEffects.LevelLoaded);
    EXPECT_EQ(cSoundManager::GetMasterVolume(), 0);
    // An empty prefix matches every name, so this counts all the loaded samples.
    EXPECT_EQ(LoadedFrom(""), 0);
    SoundEffects.Done();
  }
}

TEST_F(SoundEffectsLevel, GlobalSoundsShareSlotsSpreadRandomFilesAndStayInsideTheirTable) {
  PutVolumes();
  // The files counted are click twice, a, b, c and the music, which makes a table of six. The
  // random files spread over entries 2 to 4, and the skipped music frees entry 5 for DAMAGE.
  Put("Sound/globalsounds.dat",
      "{ type MENUCLICK filename Sound/Samples/click.wav volume 200 distance 1 9 fvfile_vol Sound/Curves/v.fv }"
      "{ type MENUFOCUS filename Sound/Samples/click.wav volume 200 distance 1 9 }"
      "{ type DEATH randomfiles 3 randomfilename Sound/Samples/a.wav randomfilename Sound/Samples/b.wav "
      "  randomfilename Sound/Samples/c.wav }"
      "{ type MUSIC filename Sound/Music/m.ogg }"
      "{ type DAMAGE }");
  for (const char* s : {"click", "a", "b", "c"}) PutSample(std::string("Sound/Samples/") + s + ".wav");
  float values[] = {0.0f, 1.0f};
  cFunction curve;
  ASSERT_TRUE(curve.Set(values, 2, 0, 1, 0, 1));
  // The empty file is written first so that the folder exists when the curve is saved into it.
  test::WriteFile("Sound22/Sound/Curves/v.fv", "");
  ASSERT_TRUE(curve.Save("Sound22/Sound/Curves/v.fv"));
  SoundEffects.LoadLevel("Demo");
  ASSERT_TRUE(SoundEffects.LevelLoaded);
  // Six files counted (the music's among them), the music skipped.
  EXPECT_EQ(SoundEffects.Readers[SOUND_READER_GLOBAL].GetCount(), 6);
  const sSoundEntry* e = SoundEffects.GlobalSounds;
  // Both entries name the same file and share one sample, so releasing or changing it affects
  // both.
  EXPECT_EQ(e[0].sample, e[1].sample);
  EXPECT_EQ(e[2].def.type, 39);
  EXPECT_STREQ(e[3].def.filename, "Sound22/Sound/Samples/b.wav");
  EXPECT_NE(e[2].sample, e[4].sample);
  // The curve belongs to the entry and not to the shared sample: the second click has none.
  EXPECT_TRUE(e[0].volumeCurve.IsLoaded());
  EXPECT_FALSE(e[1].volumeCurve.IsLoaded());
  // The shared click counts once, beside a, b and c.
  EXPECT_EQ(LoadedFrom("Sound22/"), 4);
  const sSample& click = cSoundManager::Samples[e[0].sample];
  EXPECT_FLOAT_EQ(click.maxDistance, 9.0f);
  EXPECT_EQ(click.volume, 200);
  EXPECT_EQ(e[5].def.type, 37);  // the file-less DAMAGE takes the default sample, in the music's place
  EXPECT_STREQ(e[5].def.filename, SOUND_DEFAULT_SAMPLE);

  SoundEffects.Done();
  EXPECT_EQ(SoundEffects.GlobalSounds, nullptr);
  EXPECT_EQ(LoadedFrom(""), 0);
  // The flag records that the level sounds closed the kit themselves.
  EXPECT_TRUE(SoundEffects.ClosedByEffects);
}

TEST_F(SoundEffectsLevel, ADefinitionWithoutFileBeyondTheCountIsDropped) {
  PutVolumes();
  // Only the definition with a filename is counted, so the table has one place for three
  // definitions.
  Put("Sound/globalsounds.dat", "{ type DAMAGE } { type DEATH } { type RESPAWN filename Sound/Samples/a.wav }");
  PutSample("Sound/Samples/a.wav");
  SoundEffects.LoadLevel("Demo");
  EXPECT_EQ(SoundEffects.Readers[SOUND_READER_GLOBAL].GetCount(), 1);
  EXPECT_NE(Log().find("***\tToo many sounds in Sound22/Sound/globalsounds.dat"), std::string::npos);
}

TEST_F(SoundEffectsLevel, ADamagedSampleInTheLevelLeavesTheRestPlaying) {
  PutVolumes();
  Put("Sound/globalsounds.dat",
      "{ type DAMAGE filename Sound/Samples/bad.wav } { type DEATH filename Sound/Samples/a.wav }");
  // Starts like a wave file but holds no usable sound. Its entry keeps index 0 and falls back to
  // the default sample, so DEATH stays at index 1.
  Put("Sound/Samples/bad.wav", "RIFF....WAVEjunk");
  PutSample("Sound/Samples/a.wav");
  SoundEffects.LoadLevel("Demo");
  ASSERT_EQ(SoundEffects.Readers[SOUND_READER_GLOBAL].GetCount(), 2);
  EXPECT_STREQ(SoundEffects.GlobalSounds[0].def.filename, SOUND_DEFAULT_SAMPLE);
  EXPECT_GE(cSoundManager::PlaySample(SoundEffects.GlobalSounds[1].sample, false), 0);
}

TEST_F(SoundEffectsLevel, MasterVolumeZeroClosesTheKitAndRaisingItReopensAtTheCurrentQuality) {
  PutVolumes();
  Put("Sound/globalsounds.dat",
      "{ type DEATH filename Sound/Samples/a.wav } { type DAMAGE filename Sound/Samples/b.wav }");
  // Both samples exist at every rate because the quality changes in the middle of the test.
  PutSample("Sound/Samples/a.wav");
  PutSample("Sound/Samples/b.wav");
  SoundEffects.LoadLevel("Demo");
  ASSERT_EQ(LoadedFrom("Sound22/"), 2);
  Set("Sound.MasterVolume", 0);
  // The variables have no effect until this call reads them. A master volume of zero closes the
  // whole kit instead of just muting it, so the recording disappears too.
  SoundEffects.ApplySoundSettings();
  EXPECT_TRUE(cSoundManager::GetClosed());
  EXPECT_TRUE(SoundEffects.ClosedByEffects);
  EXPECT_EQ(platform::SoundKitRecording(), nullptr);

  // Changed while the kit is closed, so it is the reopening that has to pick up the new rate and
  // folder.
  Set("Sound.Quality", 0);
  Set("Sound.MasterVolume", 40);
  SoundEffects.ApplySoundSettings();
  EXPECT_FALSE(cSoundManager::GetClosed());
  ASSERT_NE(platform::SoundKitRecording(), nullptr);
  EXPECT_EQ(platform::SoundKitRecording()->mixRate, 11025);
  EXPECT_EQ(LoadedFrom("Sound11/"), 2);
  // The samples were loaded again from the new folder, and none of the old rate remain.
  EXPECT_EQ(LoadedFrom("Sound22/"), 0);
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 101);  // 40 x 2.55 falls just short of 102
  EXPECT_STREQ(SoundEffects.RateFolder, "Sound11/");
  EXPECT_FALSE(SoundEffects.ClosedByEffects);
}

TEST_F(SoundEffectsLevel, LevelNamesAreCutAndPathLikeNamesRefused) {
  PutVolumes();
  SoundEffects.LoadLevel(std::string(300, 'L').c_str());
  EXPECT_EQ(std::strlen(SoundEffects.LevelName), 63u);
  EXPECT_TRUE(SoundEffects.LevelLoaded);
  // Releases the accepted level first, so a set flag in the loop could come only from a name that
  // should have been refused.
  SoundEffects.Done();
  // Both kinds of slash, the empty name and two dots are refused, even when the dots merely end
  // the name.
  for (const char* name : {"../x", "a/b", "a\\b", "", "..", "x.."}) {
    SCOPED_TRACE(name);
    SoundEffects.LoadLevel(name);
    EXPECT_FALSE(SoundEffects.LevelLoaded);
  }
  EXPECT_NE(Log().find("***\tSound: level name refused, the level has no sounds: '../x'"), std::string::npos);
}

TEST_F(SoundEffectsLevel, DefinesAndCastsAreReadAndBounded) {
  PutVolumes();
  // The 99 is held to the 4 that quality 1 allows, while the 2 is taken as written.
  Put("Sound/defines.dat", "{ maxhk 2 maxhuman 99 hklen 12.5 humanlen 40 ambientfadetime 300 bogus }");
  std::string casts = "{";
  // Sixteen casts fit, numbered from 0, so Cast15 is the last one kept. The 300-character name
  // follows when the table is already full.
  for (int i = 0; i < 20; ++i) casts += " Cast" + std::to_string(i);
  Put("Sound/Casts/casts.dat", casts + " " + std::string(300, 'c') + " }");
  SoundEffects.LoadLevel("Demo");
  EXPECT_EQ(SoundEffects.Defines.maxhk, 2);
  EXPECT_EQ(SoundEffects.Defines.maxhuman, 4);  // by the quality
  EXPECT_FLOAT_EQ(SoundEffects.Defines.hklen, 12.5f);
  EXPECT_FLOAT_EQ(SoundEffects.Defines.humanlen, 40.0f);
  EXPECT_EQ(SoundEffects.Defines.ambientfadetime, 300);
  EXPECT_TRUE(Logged("***\tUnknown string in defines.dat!"));
  EXPECT_EQ(SoundEffects.CastNumber("Cast2"), 2);
  EXPECT_EQ(SoundEffects.CastNumber("Cast15"), 15);
  EXPECT_EQ(SoundEffects.CastNumber("Cast16"), -1);
  EXPECT_TRUE(Logged("***\tToo many casts in casts.dat, Cast16 dropped!"));
}

TEST_F(SoundEffectsLevel, AttenuationFollowsTheDistanceRange) {
  // Set by hand because no level is loaded; at 255 the effect volume changes nothing.
  SoundEffects.Volumes.sfx = 255;
  sSoundDef def{};
  def.volume = 255;
  def.distance[0] = 10;
  def.distance[1] = 110;
  const int full = 255;  // the single-precision 1/255 lies a little above it
  // With the listener at the origin, x is the distance. The volume falls evenly from min to max:
  // at 60 of 10 to 110 half is left, and 127.5 is cut to 127. Where min equals max there is no
  // slope to divide by: full up to 20, nothing beyond.
  const struct {
    float x, min, max;
    int volume;
  } cases[] = {{10, 10, 110, full}, {5, 10, 110, full}, {110, 10, 110, 0},  {200, 10, 110, 0},
               {60, 10, 110, 127},  {20, 20, 20, full}, {19, 20, 20, full}, {21, 20, 20, 0}};
  for (const auto& c : cases) {
    def.distance[0] = c.min;
    def.distance[1] = c.max;
    EXPECT_EQ(SoundEffects.Attenuate(def, cVector(c.x, 0, 0)), c.volume) << c.x << " " << c.min << " " << c.max;
  }
  // An active menu silences the level's effects, even at distance 10, where the volume was full
  // above. The pointer is shared by all tests and has to be cleared again.
  cSoundEffects::IsMenuActive = [] { return true; };
  def.distance[0] = 10;
  def.distance[1] = 110;
  EXPECT_EQ(SoundEffects.Attenuate(def, cVector(10, 0, 0)), 0);
  EXPECT_EQ(SoundEffects.ScaleEffectVolume(200), 0);
  cSoundEffects::IsMenuActive = nullptr;
  EXPECT_EQ(SoundEffects.ScaleEffectVolume(200), 200);
}

TEST_F(SoundEffectsLevel, SmallOperations) {
  // Half a turn per second is 30 turns per minute.
  EXPECT_NEAR(cSoundEffects::RadiansToRpm(3.14159265f), 30.0f, 1e-4);
  const float values[] = {1, -2, 3, 4}, contacts[] = {1, 0, 1, 1};
  // The wheel without contact adds nothing but still counts in the divisor: (1 + 3 + 4) / 4 is 2.
  EXPECT_FLOAT_EQ(cSoundEffects::WheelAverage(values, contacts, 4), 2.0f);
  EXPECT_FLOAT_EQ(cSoundEffects::MeanOfFour(values), 1.5f);
  const float a = 1, b = 2;
  // Returns -1, 0 or 1 and takes pointers, the form a sorting routine expects.
  EXPECT_EQ(cSoundEffects::CompareFloats(&a, &b), -1);
  EXPECT_EQ(cSoundEffects::CompareFloats(&b, &a), 1);
  EXPECT_EQ(cSoundEffects::CompareFloats(&a, &a), 0);
  const cVector near(0.5f, 0, 0), far(10, 0, 0);
  // The answer is true for a point close to the listener, here half a unit away, and false for one
  // ten units away.
  EXPECT_TRUE(SoundEffects.ListenerMoved(&near));
  EXPECT_FALSE(SoundEffects.ListenerMoved(&far));
}

}  // namespace
