// The front end's sounds over the recording kit device: what "menu.dat" gives, the click's volume, and the sound
// options: a quality change re-opens the kit and reloads from the new rate folder, master volume 0 closes it.
#include <cstdio>

#include "sound/MenuSounds.h"
#include "tests/sound/SoundEffectsFixture.h"

namespace {

// Drives the static cMenuSounds against a recording sound device and checks what reached that
// device. SetUp writes the sample, the two music files and a menu.dat with one click and one music
// entry; a test may replace menu.dat before it loads the menu sounds. Option changes take two
// steps: Set stores the value and ApplySoundSettings acts on it. Results are read both from
// cMenuSounds' own fields and from the device's voices, so a flag that disagrees with the device
// fails the test.
class MenuSounds : public test::cSoundEffectsTest {
 public:
  void SetUp() override {
    cSoundEffectsTest::SetUp();
    PutVolumes();
    PutSample("Sound/Samples/Click.wav");
    test::WriteFile("Music/Menu.wav", Wav(22050, 4000));
    test::WriteFile("Music/Menu2.wav", Wav(22050, 3000));
    PutMenu(Click() + Music("Menu"));
  }
  // cMenuSounds is static and outlives the fixture object, so it is stopped and its volumes are
  // zeroed here, before the base class tears down; otherwise the next test would start with this
  // one's state.
  void TearDown() override {
    cMenuSounds::StopAndClose();
    cMenuSounds::Volumes = {};
    cSoundEffectsTest::TearDown();
  }
  static std::string Click() {
    return "{ type MENUCLICK filename Sound/Samples/Click.wav volume 220 hw3d DISABLE }\n";
  }
  static std::string Music(const char* name) {
    return std::string("{ type MUSIC filename Sound/Music/") + name + ".wav volume 200 }\n";
  }
  static void PutMenu(const std::string& text) { Put("Sound/menu.dat", text); }
  static platform::cRecordingSoundDevice* Kit() { return platform::SoundKitRecording(); }
  static const platform::cRecordingSoundDevice::sVoice& VoiceOfChannel(int channel) {
    return Kit()->voices[size_t(Voice(channel))];
  }
  static bool MusicPlays(int entry) {
    const sMenuMusic& m = cMenuSounds::Music[entry];
    // Kit() is tested before the voice lookup because VoiceOfChannel dereferences it. The playing
    // flag alone is not enough: the device voice has to be sounding too.
    return m.playing && Kit() && VoiceOfChannel(m.channel).sounding;
  }
};

TEST_F(MenuSounds, ClickPlaysUnpositionedAtItsVolume) {
  Set("Sound.EffectVolume", 50);  // 127 of 255
  cMenuSounds::Init();
  ASSERT_TRUE(cMenuSounds::Active);
  EXPECT_EQ(cMenuSounds::SoundCount, 1);
  EXPECT_EQ(cMenuSounds::MusicCount, 1);
  EXPECT_EQ(cMenuSounds::FindSound(SOUND_TYPE_MENUCLICK), 0);
  EXPECT_EQ(cMenuSounds::FindSound(SOUND_TYPE_MENUFOCUS), -1);
  EXPECT_TRUE(Logged("---\tcMenuSounds::Init()"));
  // Taken after Init, so that the scan below sees just the calls made by PlayClick and PlayFocus.
  const size_t mark = Kit()->calls.size();
  cMenuSounds::PlayClick();
  cMenuSounds::PlayFocus();  // none in the file: nothing
  int played = 0, voiceIndex = -1;
  for (size_t i = mark; i < Kit()->calls.size(); ++i)
    if (std::sscanf(Kit()->calls[i].c_str(), "Play %d", &voiceIndex) == 1) ++played;
  ASSERT_EQ(played, 1);
  const auto& voice = Kit()->voices[size_t(voiceIndex)];
  EXPECT_FALSE(voice.params.is3D);
  // The product is cut to a whole number before it becomes a gain: 220 * 127 / 255 = 109, so the
  // gain is 109 / 255. Doing this in floating point would give 109.57 and fail.
  EXPECT_FLOAT_EQ(voice.params.gain, float(220 * 127 / 255) / 255.0f);
  cMenuSounds::PlayMusic(0);
  EXPECT_TRUE(MusicPlays(0));
  // The effect volume of 50 leaves music alone: the entry's own 200 arrives unscaled.
  EXPECT_FLOAT_EQ(VoiceOfChannel(cMenuSounds::Music[0].channel).params.gain, 200.0f / 255.0f);
}

TEST_F(MenuSounds, QualityChangeReopensTheKitAndReloads) {
  cMenuSounds::Init();
  cMenuSounds::PlayMusic(0);
  EXPECT_EQ(Kit()->mixRate, 22050);
  EXPECT_EQ(LoadedFrom("Sound22/"), 1);
  Set("Sound.Quality", 2);
  cMenuSounds::ApplySoundSettings();
  ASSERT_NE(Kit(), nullptr);
  EXPECT_EQ(Kit()->mixRate, 44100);
  EXPECT_EQ(LoadedFrom("Sound22/"), 0);
  EXPECT_EQ(LoadedFrom("Sound44/"), 1);
  // PlayMusic is not called again after the change, so the settings call itself has to restart the
  // entry that was playing.
  EXPECT_TRUE(MusicPlays(0));
  EXPECT_EQ(cMenuSounds::Volumes.master, 254);  // 100 % in single precision
}

TEST_F(MenuSounds, QualityOutsideItsRangeIsClamped) {
  // 7 falls back to the highest rate and -3 to the lowest. Init is not called here, so
  // ApplySoundSettings has to open the kit by itself.
  for (const auto& [quality, rate] : {std::pair{7, 44100}, std::pair{-3, 11025}}) {
    Set("Sound.Quality", quality);
    cMenuSounds::ApplySoundSettings();
    ASSERT_NE(Kit(), nullptr);
    EXPECT_EQ(Kit()->mixRate, rate) << quality;
  }
}

TEST_F(MenuSounds, MasterVolumeZeroClosesTheKitAndRaisingItRestartsTheMusic) {
  cMenuSounds::Init();
  cMenuSounds::PlayMusic(0);
  Set("Sound.MasterVolume", 0);
  cMenuSounds::ApplySoundSettings();
  EXPECT_TRUE(cSoundManager::GetClosed());
  EXPECT_FALSE(cMenuSounds::Active);
  cMenuSounds::PlayClick();  // ignored
  Set("Sound.MasterVolume", 80);
  cMenuSounds::ApplySoundSettings();
  EXPECT_FALSE(cSoundManager::GetClosed());
  EXPECT_TRUE(MusicPlays(0));
  // 2.55 in single precision is slightly below 2.55, so 80 times it stays just under 204 and
  // dropping the fraction leaves 203.
  EXPECT_EQ(cMenuSounds::Volumes.master, 203);  // 80 x 2.55 in single precision
}

TEST_F(MenuSounds, MusicVolumeSetterAlwaysAdjustsEntryZero) {
  PutMenu(Music("Menu") + Music("Menu2"));
  cMenuSounds::Init();
  cMenuSounds::PlayMusic(0);
  cMenuSounds::PlayMusic(1);
  EXPECT_EQ(cMenuSounds::CurrentMusic, 1);
  EXPECT_EQ(cMenuSounds::PreviousMusic, 0);
  // Entry 1 is the current music here, yet the setter changes entry 0: 127 * 200 / 255 = 99, a
  // gain of 99 / 255, while entry 1 keeps 200 / 255.
  cMenuSounds::SetMusicVolume(50);  // 127
  EXPECT_FLOAT_EQ(VoiceOfChannel(cMenuSounds::Music[0].channel).params.gain, float(127 * 200 / 255) / 255.0f);
  EXPECT_FLOAT_EQ(VoiceOfChannel(cMenuSounds::Music[1].channel).params.gain, 200.0f / 255.0f);
  cMenuSounds::StopAllMusic();
  EXPECT_FALSE(MusicPlays(0));
  EXPECT_FALSE(MusicPlays(1));
  EXPECT_EQ(cMenuSounds::CurrentMusic, -1);
}

TEST_F(MenuSounds, FullFileKeepsItsCapacity) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += Click();
  for (int i = 0; i < 18; ++i) text += Music(i % 2 ? "Menu" : "Menu2");
  PutMenu(text);
  cMenuSounds::Init();
  EXPECT_EQ(cMenuSounds::SoundCount, MENU_SOUNDS);
  EXPECT_EQ(cMenuSounds::MusicCount, MENU_MUSIC);
  EXPECT_TRUE(Logged("***\tToo many menu sounds in Sound22/Sound/menu.dat, one dropped!"));
  EXPECT_TRUE(Logged("***\tToo many menu music streams in Sound22/Sound/menu.dat, one dropped!"));
  cMenuSounds::Done();
  EXPECT_TRUE(cMenuSounds::Released);
  // A slot of -1 marks a free stream, so this also catches a stream left open by an entry that was
  // dropped for lack of room.
  for (int i = 0; i < SOUND_MAX_STREAMS; ++i) EXPECT_EQ(cSoundManager::Streams[i].slot, -1);
}

}  // namespace
