// The level's music and environment sounds over the recording kit device: which music entries a file makes, the
// random file of a definition, the end-of-game change, and the scheduling of random-time and continuous
// environment sounds on the engine's simulated clock.
#include <set>
#include <string>

#include "physics/Weapon.h"
#include "kernel/Random.h"
#include "tests/sound/SoundEventFixture.h"

namespace {

// Builds one music definition in the level file's text form; `more` goes inside the braces, after
// the common settings.
std::string Music(const std::string& type, const std::string& file, const std::string& more = "") {
  return "{ type " + type + " filename " + file + " volume 200 loop ON " + more + " }\n";
}

// A level whose music and environment files are built from two strings. PutLevelFiles writes them
// to disk, so a test changes a string and then calls Reload to make it count. The helpers compare
// the level's own tables with the voices of the recording device.
class SoundMusic : public test::cSoundEventTest {
 public:
  std::string musicFile =
      "{ type DYNAMICMUSIC filename Sound/Music/Dyn.wav musictype 1 }\n" + Music("MUSIC", "Sound/Music/Calm.wav") +
      Music("MUSICACTION", "Sound/Music/Action.wav") + Music("MUSICWIN", "Sound/Music/Win.wav") +
      Music("MUSICLOSE", "Sound/Music/Lose.wav") + Music("MUSICDRAW", "Sound/Music/Draw.wav");
  std::string environmentFile;

  void PutLevelFiles() override {
    // The definitions say Sound/Music/... while the files lie in Music/: a stream is opened by its
    // name without the leading sound folders.
    for (const char* name : {"Dyn", "Calm", "Action", "Win", "Lose", "Draw", "A", "B", "C", "D"})
      test::WriteFile(std::string("Music/") + name + ".wav", Wav(22050, 2000));
    Put("Sound/Scenes/Demo/music.dat", musicFile, "22");
    // Every file exists before the first load: the file manager remembers the names it did not find.
    Put("Sound/Scenes/Demo/environments.dat", environmentFile, "22");
  }
  static std::string StreamOf(int entry) {
    const int slot = SoundEffects.Music[entry].stream;
    return slot < 0 ? "" : cSoundManager::Streams[slot].name;
  }
  const platform::cRecordingSoundDevice::sVoice& VoiceOfChannel(int channel) const {
    return Rec()->voices[size_t(Voice(channel))];
  }
  // Needs both sides to agree: the entry must be marked as playing and its voice must really sound
  // on the device. A type without an entry gives -1 from FindMusic and counts as not playing.
  bool MusicPlays(u8 type) const {
    const int i = SoundEffects.FindMusic(type);
    return i >= 0 && SoundEffects.Music[i].playing && VoiceOfChannel(SoundEffects.Music[i].channel).sounding;
  }
};

// The file has six definitions but gives five entries, because the DYNAMICMUSIC one is left out.
// Entry numbers therefore do not match definition numbers: entry 0 is the second definition.
TEST_F(SoundMusic, EntriesSkipDynamicMusicAndActionStartsSilent) {
  ASSERT_EQ(SoundEffects.MusicCount, 5);
  EXPECT_EQ(SoundEffects.Readers[SOUND_READER_MUSIC].GetCount(), 6);  // every definition of the file
  EXPECT_EQ(SoundEffects.Music[0].def.type, SOUND_TYPE_MUSIC);
  EXPECT_EQ(SoundEffects.Music[1].def.type, SOUND_TYPE_MUSICACTION);
  EXPECT_EQ(StreamOf(0), "Music/Calm.wav");
  EXPECT_EQ(StreamOf(1), "Music/Action.wav");
  EXPECT_EQ(SoundEffects.GetDynamicMusicType(0), -1);

  // Volume 0 still starts the music: the voice runs, unpaused, at gain 0, so it can be made louder
  // later without a new start.
  SoundEffects.PlayMusic(SOUND_TYPE_MUSICACTION, 0);
  EXPECT_EQ(SoundEffects.CurrentMusic, 1);
  ASSERT_TRUE(SoundEffects.Music[1].playing);
  const auto& voice = VoiceOfChannel(SoundEffects.Music[1].channel);
  EXPECT_TRUE(voice.sounding);
  EXPECT_FALSE(voice.params.paused);
  EXPECT_EQ(voice.params.gain, 0.0f);

  // Full volume: volume x (music 255 x definition 200 / 255) / 255.
  SoundEffects.PlayMusic(SOUND_TYPE_MUSIC, 255);
  // PlayMusic moves the entry that was current, the action music at index 1, to PreviousMusic
  // before it switches.
  EXPECT_EQ(SoundEffects.PreviousMusic, 1);
  EXPECT_FLOAT_EQ(VoiceOfChannel(SoundEffects.Music[0].channel).params.gain, 200.0f / 255.0f);
  SoundEffects.StopMusic(SOUND_TYPE_MUSIC);
  EXPECT_FALSE(SoundEffects.Music[0].playing);
}

TEST_F(SoundMusic, RandomFileFollowsTheRunTimeGenerator) {
  musicFile = "{ type MUSIC randomfiles 4 randomfilename Sound/Music/A.wav randomfilename Sound/Music/B.wav "
              "randomfilename Sound/Music/C.wav randomfilename Sound/Music/D.wav volume 200 }\n";
  const char* names[] = {"Music/A.wav", "Music/B.wav", "Music/C.wav", "Music/D.wav"};
  // The expected picks are drawn first, then the same seed is set again so that the loads see the
  // same numbers. This holds as long as a load takes exactly one number for the definition; a
  // further draw anywhere in Reload would shift the second and third pick.
  CrtSrand(5);
  const int first = CrtRand() % 4, second = CrtRand() % 4, third = CrtRand() % 4;
  CrtSrand(5);
  for (const int expected : {first, second, third}) {
    Reload();
    ASSERT_EQ(SoundEffects.MusicCount, 1);
    EXPECT_EQ(StreamOf(0), names[expected]);
  }
}

TEST_F(SoundMusic, SeventeenDefinitionsKeepSixteen) {
  musicFile.clear();
  // The last of the 17 is the one MUSICDRAW among MUSICWIN entries, so a search for that type
  // tells whether the dropped definition got in.
  for (int i = 0; i < 17; ++i) musicFile += Music(i == 16 ? "MUSICDRAW" : "MUSICWIN", "Sound/Music/Win.wav");
  Reload();
  EXPECT_EQ(SoundEffects.MusicCount, SOUND_MUSIC_ENTRIES);
  EXPECT_TRUE(Logged("***\tToo many music definitions in Sound22/Sound/Scenes/Demo/music.dat, one dropped!"));
  EXPECT_EQ(SoundEffects.FindMusic(SOUND_TYPE_MUSICDRAW), -1);  // the dropped one is not found past the table
  SoundEffects.PlayMusic(SOUND_TYPE_MUSICDRAW, 255);
  // Asking for a type without an entry leaves the current index at 0, inside the table.
  EXPECT_EQ(SoundEffects.CurrentMusic, 0);
}

TEST_F(SoundMusic, ShortFileNamesGiveNoStream) {
  EXPECT_EQ(OpenMusicStream("0123456789", 1), -1);
  EXPECT_TRUE(Logged("***\tMusic file name too short, no stream: '0123456789'"));
  // "Sound22/" and "Sound/" leave nothing.
  musicFile = Music("MUSIC", "Sound/") + Music("MUSICACTION", "Sound/Music/Action.wav");
  Reload();
  ASSERT_EQ(SoundEffects.MusicCount, 2);
  EXPECT_EQ(SoundEffects.Music[0].stream, -1);
  // An entry without a stream stays in the table, so the numbering of the others holds, but
  // PlayMusic does not mark it as playing.
  SoundEffects.PlayMusic(SOUND_TYPE_MUSIC, 255);
  EXPECT_FALSE(SoundEffects.Music[0].playing);
  EXPECT_GE(SoundEffects.Music[1].stream, 0);
}

struct sEndCase {
  const char* name;
  int winner;
  bool localSoldier;
  u8 expected;
};
// GoogleTest finds this function by the type's namespace and prints the case's name in failure
// messages.
void PrintTo(const sEndCase& c, std::ostream* os) { *os << c.name; }

class SoundMusicEnd : public SoundMusic, public ::testing::WithParamInterface<sEndCase> {};

TEST_P(SoundMusicEnd, PlaysTheEndMusicAndSilencesTheEffects) {
  const sEndCase& c = GetParam();
  // The soldier belongs to team 1, so winner 1 is a victory and winner 0 a defeat for the local
  // player. In the last case the soldier exists but is not local, and the draw music is expected
  // although team 1 has won.
  test::sFakeSoldier& local = AddSoldier(0, 6, cVector(5, 0, 0), 1);
  if (c.localSoldier) MakeLocal(local);
  SoundEffects.StartLevelMusic();
  ASSERT_TRUE(MusicPlays(SOUND_TYPE_MUSIC));
  SoundEffects.ChangeMusic(c.winner);
  EXPECT_TRUE(SoundEffects.EndMusic);
  EXPECT_FALSE(MusicPlays(SOUND_TYPE_MUSIC));
  EXPECT_FALSE(MusicPlays(SOUND_TYPE_MUSICACTION));
  // The end pieces are checked one by one, so a second piece sounding beside the right one fails
  // as well.
  for (const u8 type : {SOUND_TYPE_MUSICWIN, SOUND_TYPE_MUSICLOSE, SOUND_TYPE_MUSICDRAW})
    EXPECT_EQ(MusicPlays(type), type == c.expected) << int(type);
  // Shots and footsteps are silent from here on.
  const cCollision shot = Record(SoldierId(6), 0, WEAPON_BULLET, cVector(5, 0, 0));
  // The shot is queued after the change of music, so its silence comes from the end state and not
  // from an event that was never sent.
  SoundEffects.QueueEvent(const_cast<cCollision*>(&shot), SOUND_EVENT_FIRE);
  const size_t mark = Mark();
  Advance(51);
  SoundEffects.Update();
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{});
  SoundEffects.StopLevelMusic();
  EXPECT_FALSE(MusicPlays(c.expected));
}

const sEndCase END_CASES[] = {
    {"LocalTeamWins", 1, true, SOUND_TYPE_MUSICWIN},
    {"OtherTeamWins", 0, true, SOUND_TYPE_MUSICLOSE},
    {"Draw", 2, true, SOUND_TYPE_MUSICDRAW},
    {"NoLocalSoldier", 1, false, SOUND_TYPE_MUSICDRAW},
};
// The lambda puts the case's name into the test's name in place of a number.
INSTANTIATE_TEST_SUITE_P(Cases, SoundMusicEnd, ::testing::ValuesIn(END_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- environment sounds

std::string Environment(const std::string& sample, const std::string& more) {
  // The sound sits at x = 10 with distances 5 and 50; the tests choose their listener positions to
  // suit these numbers.
  return "{ type ENVIRONMENT filename Sound/Samples/" + sample + ".wav volume 200 position 10 0 0 distance 5 50 " +
         more + " }\n";
}

class SoundEnvironment : public SoundMusic {
 public:
  void Load(const std::string& file) {
    environmentFile = file;
    Reload();
  }
  // Moves the clock, runs one update and returns the names of the samples started by it. The mark
  // is taken first, so sounds from earlier steps are not reported again.
  std::vector<std::string> Step(u32 ms) {
    const size_t mark = Mark();
    Advance(ms);
    SoundEffects.Update();
    return NamesSince(mark);
  }
  using Names = std::vector<std::string>;
};

TEST_F(SoundEnvironment, RandomTimeSoundRepeatsWithinItsRange) {
  Load(Environment("step1", "rndtime 5000 15000"));
  ASSERT_EQ(SoundEffects.EnvironmentDefinitions, 1);
  EXPECT_EQ(Step(51), Names{"step1"});
  // The first play comes at once; the random delay counts from there. The next time lies from 5000
  // up to, but not including, 15000 ms ahead. One millisecond before it nothing plays, and at the
  // exact time the sound does.
  const u32 due = SoundEffects.EnvironmentSounds[0].time;
  const u32 now = cGameEngine::SimulatedTime;
  EXPECT_GE(due, now + 5000);
  EXPECT_LT(due, now + 15000);
  EXPECT_EQ(Step(due - now - 1), Names{});
  EXPECT_EQ(Step(1), Names{"step1"});
  // Played once, unpositioned in volume: definition volume x effect volume / 255.
  EXPECT_FLOAT_EQ(VoiceOf("step1")->params.gain, 200.0f / 255.0f);
}

TEST_F(SoundEnvironment, EqualRandomTimesRepeatAfterTheFirst) {
  Load(Environment("step1", "rndtime 3000 3000"));
  EXPECT_EQ(Step(51), Names{"step1"});
  // With equal limits there is no range to draw from, and the delay is exactly 3000 ms.
  EXPECT_EQ(SoundEffects.EnvironmentSounds[0].time, cGameEngine::SimulatedTime + 3000);
  EXPECT_EQ(Step(2999), Names{});
  EXPECT_EQ(Step(1), Names{"step1"});
}

TEST_F(SoundEnvironment, DueDefinitionsPlayInDefinitionOrder) {
  // step2 is defined before step1, so the expected order cannot come from sorting by name.
  Load(Environment("step2", "rndtime 1000 2000") + Environment("step1", "rndtime 1000 2000"));
  EXPECT_EQ(Step(51), (Names{"step2", "step1"}));
}

TEST_F(SoundEnvironment, ContinuousSoundFollowsItsMaximumDistance) {
  Load(Environment("stepmetal", "loop ON"));
  Listen(cVector(0, 0, 0));
  EXPECT_EQ(Step(51), Names{"stepmetal"});
  EXPECT_EQ(Step(51), Names{});  // still playing: placed and attenuated only
  Listen(cVector(60, 0, 0));      // 50 from the sound: its maximum distance
  Step(51);
  EXPECT_FALSE(VoiceOf("stepmetal")->sounding);
  // The sound at x = 10 is now 2 away, inside its maximum, so the stopped sound is started anew
  // and appears among the names again.
  Listen(cVector(12, 0, 0));
  EXPECT_EQ(Step(51), Names{"stepmetal"});
  EXPECT_TRUE(VoiceOf("stepmetal")->sounding);
}

TEST_F(SoundEnvironment, RandomFilesThatFailedArePassedOver) {
  // Four random files named, two of them present: the draw stays among the two loaded ones.
  Load("{ type ENVIRONMENT randomfiles 4 randomfilename Sound/Samples/step1.wav randomfilename "
       "Sound/Samples/step2.wav volume 200 position 10 0 0 distance 5 50 rndtime 100 200 }\n" +
       Environment("step3", "rndtime 100 200"));
  ASSERT_EQ(SoundEffects.Readers[SOUND_READER_ENVIRONMENT].GetCount(), 3);
  // The two loaded random files take entries 0 and 1 under definition 0, so step3 is entry 2 but
  // definition 1. Entries and definitions are numbered separately.
  EXPECT_EQ(SoundEffects.EnvironmentSounds[2].def.definition, 1);
  std::set<std::string> heard;
  // A step of 200 ms covers the longest delay, so the definitions come due again and again, and 40
  // steps give the draw ample chance to reach both files.
  for (int i = 0; i < 40; ++i)
    for (const std::string& name : Step(200)) heard.insert(name);
  EXPECT_EQ(heard, (std::set<std::string>{"step1", "step2", "step3"}));
}

TEST_F(SoundEnvironment, DefinitionWithoutAFileTakesNoNumber) {
  // The first definition names no file and is dropped while reading, so step1 becomes definition 0
  // and no number is left without a sound.
  Load("{ type ENVIRONMENT volume 200 rndtime 100 200 }\n" + Environment("step1", "rndtime 100 200"));
  ASSERT_EQ(SoundEffects.Readers[SOUND_READER_ENVIRONMENT].GetCount(), 1);
  EXPECT_EQ(SoundEffects.EnvironmentDefinitions, 1);
  EXPECT_EQ(SoundEffects.EnvironmentSounds[0].def.definition, 0);
  EXPECT_EQ(Step(51), Names{"step1"});
  SoundEffects.UnloadEnvironments();
  EXPECT_EQ(SoundEffects.EnvironmentSounds, nullptr);
}

}  // namespace
