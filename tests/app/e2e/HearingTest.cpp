// An ear on the running game: a hosted team deathmatch on an X11 display of the test's own, its sound written to a
// file by OpenAL Soft's wave writer (ALSOFT_DRIVERS=wave). The player starts the level with a key, walks, fires and
// reloads; the game logs each sound it starts with its time since the sound output opened ("Debug.LogSounds").
// Where a footstep or a reload starts clear of other kinds of sound, and where a shot starts, the file must get
// louder at least once; a bullet impact, which starts in the shot's noise, must at least be in sound. A muted
// footstep, reload or shot leaves the file as it was and fails. A team command from the pop-up and the countdown's
// announcement are voice lines the file must get louder at. The music plays at volume 0 (the machine's settings
// file), as at full volume it would drown the footsteps; its start is checked in the log. A second run seats the
// player in his side's car and drives: the file must get louder where the car's engine starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/e2e/CarPlayer.h"
#include "tests/common/TestCommon.h"
#include "tests/common/X11Display.h"

namespace {

using test::WaitFor;

// What the player must hear, by a part of the sample or stream name the game logs.
// How a kind of sound is heard: the file gets louder where one of its starts clear of other kinds of sound (RISES_ALONE)
// or where one of its starts (RISES), or the file is not silent where one starts (SOUNDS). `wanted` starts (those
// clear of others for RISES_ALONE) are waited for.
enum eHeard { RISES_ALONE, RISES, SOUNDS };
struct sHeard {
  const char* what;
  const char* name;
  eHeard how;
  int wanted;
};
constexpr sHeard HEARD[] = {
    {"footsteps", "Samples\\Step", RISES_ALONE, 4},
    {"a reload", "Samples\\Reload", RISES_ALONE, 3},
    {"gunfire", "Fire.wav", RISES, 1},
    {"a bullet impact", "Samples\\Impact", SOUNDS, 1},
    {"a team command", "Voice\\Command", RISES, 1},
    {"an announcement", "Voice\\Announcer", RISES_ALONE, 1},
};
// The countdown's announcements come by themselves, the first with the spawn's sounds: once the player's own sounds
// are in, he stands still until one starts clear of others.
bool ComesByItself(const sHeard& h) { return std::strstr(h.name, "Announcer") != nullptr; }

// A sound started at `ms` is in the file within this window (the mixer starts it at its next update); the window
// before it is the level it is heard against.
constexpr int WINDOW_MS = 150;

// Louder where it starts than just before, by a clear step.
bool Rises(int before, int after) { return after > 2 * before + 32; }

struct sWave {
  int rate = 0, channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

// The wave writer's file, read while it is still being written: the data runs to the end of the file, whatever
// its header says yet. Only 16-bit PCM (plain or extensible) is read; anything else yields no samples.
sWave ReadWave(const std::string& bytes) {
  sWave wave;
  auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wave;
  int bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = u32(at + 4);
    if (id == "fmt " && size >= 16 && at + 24 <= bytes.size()) {
      const unsigned format = u16(at + 8);
      wave.channels = int(u16(at + 10));
      wave.rate = int(u32(at + 12));
      bits = int(u16(at + 22));
      if (format != 1 && format != 0xFFFE) bits = 0;
    } else if (id == "data") {
      if (bits != 16 || wave.channels <= 0 || wave.rate <= 0) return wave;
      const size_t count = (bytes.size() - at - 8) / 2;
      wave.samples.resize(count);
      std::memcpy(wave.samples.data(), bytes.data() + at + 8, count * 2);
      return wave;
    }
    at += 8 + size + (size & 1);
  }
  return wave;
}

// The loudest sample from `fromMs` for `lengthMs`; -1 where the file does not reach.
int Peak(const sWave& wave, int fromMs, int lengthMs) {
  const size_t frame = size_t(wave.channels);
  const size_t begin = size_t(int64_t(fromMs) * wave.rate / 1000) * frame;
  const size_t end = size_t(int64_t(fromMs + lengthMs) * wave.rate / 1000) * frame;
  if (end > wave.samples.size()) return -1;
  int peak = 0;
  for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(int(wave.samples[i])));
  return peak;
}

struct sStart {
  std::string name;
  int ms = 0;
};

// The starts of one kind of sound; for RISES_ALONE only those with no other kind starting within a window of them.
std::vector<sStart> StartsOf(const std::vector<sStart>& starts, const sHeard& h) {
  std::vector<sStart> out;
  for (const sStart& s : starts) {
    if (s.name.find(h.name) == std::string::npos) continue;
    const bool crowded = h.how == RISES_ALONE && std::any_of(starts.begin(), starts.end(), [&](const sStart& o) {
                           return o.name.find(h.name) == std::string::npos && o.ms > s.ms - WINDOW_MS &&
                                  o.ms < s.ms + WINDOW_MS;
                         });
    if (!crowded) out.push_back(s);
  }
  return out;
}

std::vector<sStart> Starts(const std::string& log) {
  std::vector<sStart> starts;
  static const std::regex line("---\t(?:Sound|Stream): ([^\n]*) at ([0-9]+) ms");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    starts.push_back({(*it)[1].str(), std::atoi((*it)[2].str().c_str())});
  return starts;
}

class HearingTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string tool = test::MissingX11Tool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
    xvfb = std::make_unique<test::cXvfb>(1024, 768);
    ASSERT_FALSE(xvfb->Name().empty()) << "Xvfb did not start";
    test::StageWindowedGame(dir, RAVX_RUN_FOLDER,
                            "Debug.AutoDeploy 1\nDebug.LogSounds 1\nDebug.QuitAfterTicks 100000000\n"
                            // Under five minutes: the countdown's announcement comes as the match starts.
                            "GamePlay.TimeLimit 290\n");
    // The machine's settings, read field by field: master and effect volume full, music 0, the rest as defaults.
    test::WriteFile(dir.File("GameSettings.dat"), std::string("\x64\0\0\0\x64\0\0\0\0\0\0\0", 12));
    test::WriteFile(dir.File("alsoft.conf"),
                    "[general]\nsample-type = int16\n[wave]\nfile = " + dir.File("heard.wav") + "\n");
    // No bots: every sound but the music is the player's own, near the ear. Four minutes: the countdown announces
    // the last five minutes as the match starts and the last three a minute later.
    test::WriteFile(dir.File("host.sh"), "#!/bin/sh\nALSOFT_DRIVERS=wave ALSOFT_CONF='" + dir.File("alsoft.conf") +
                                             "' exec ./Ravx -profile Listener -server Hear -maps 0 -gamemode 2"
                                             " -timelimit 4\n");
    ASSERT_EQ(chmod(dir.File("host.sh").c_str(), 0755), 0);
    game = test::StartOnDisplay(xvfb->Name(), dir.Path(), "./host.sh");
    ASSERT_GT(game, 0);
  }

  void TearDown() override {
    if (game > 0) {
      kill(game, SIGTERM);
      waitpid(game, nullptr, 0);
    }
  }

  void Xdotool(const std::string& arguments) { test::Xdotool(xvfb->Name(), arguments); }
  std::string Log() { return test::ReadFile(dir.File("debug.log")); }
  bool Started(const char* name) {
    for (const sStart& s : Starts(Log()))
      if (s.name.find(name) != std::string::npos) return true;
    return false;
  }
  bool Enough(const sHeard& h) { return int(StartsOf(Starts(Log()), h).size()) >= h.wanted; }
  std::string Diagnosis() {
    const std::string log = Log();
    return "\nout:\n" + test::ReadFile(dir.File("out.txt")) + "\nlog (end):\n" +
           log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  }

  std::unique_ptr<test::cXvfb> xvfb;
  test::cTempDir dir;
  pid_t game = -1;
};

TEST_F(HearingTest, TheFileHoldsSoundWhereMusicShotsFootstepsReloadsAndImpactsStart) {
  ASSERT_TRUE(WaitFor([&] { return Log().find("---\tWorld ready.") != std::string::npos; }, std::chrono::seconds(180)))
      << Diagnosis();
  // The loading page waits for a key; the level's sound starts with it.
  ASSERT_TRUE(WaitFor(
      [&] {
        Xdotool("mousemove 300 300 click 1 key space");
        return WaitFor([&] { return Started("Music/Demo.ogg"); }, std::chrono::seconds(2));
      },
      std::chrono::seconds(60)))
      << "the level's music never started" << Diagnosis();
  // The player walks, fires and reloads, one at a time, so that footsteps and reloads start clear of the shots.
  // A soldier deployed before the start key plays at once; one deployed later may have the equipment screen over
  // him. Escape toggles that screen (and the game menu), so it is pressed only after a walk that made no step.
  size_t steps = 0;
  bool tried = false;
  const bool all = WaitFor(
      [&] {
        const bool played = std::all_of(std::begin(HEARD), std::end(HEARD),
                                        [&](const sHeard& h) { return ComesByItself(h) || Enough(h); });
        const std::vector<sStart> starts = Starts(Log());
        const size_t nowSteps = size_t(std::count_if(starts.begin(), starts.end(), [](const sStart& st) {
          return st.name.find(HEARD[0].name) != std::string::npos;
        }));
        if (tried && nowSteps == steps && !played) Xdotool("key Escape");
        steps = nowSteps;
        tried = true;
        if (played) {
          Xdotool("sleep 1");
        } else {
          // F1 opens the team-command pop-up, picks its first group and that group's first command.
          Xdotool("sleep 1 key F1 sleep 0.3 key F1 sleep 0.3 key F1 sleep 2");
          Xdotool("keydown w sleep 1.2 keyup w sleep 0.5 mousedown 1 sleep 0.5 mouseup 1 sleep 0.5 key r sleep 0.5");
        }
        return std::all_of(std::begin(HEARD), std::end(HEARD), [&](const sHeard& h) { return Enough(h); });
      },
      std::chrono::seconds(240));
  for (const sHeard& h : HEARD) EXPECT_TRUE(Enough(h)) << h.what << " started too seldom" << Diagnosis();
  ASSERT_TRUE(all);

  // The last start's window must be in the file before it is read.
  const int last = Starts(Log()).back().ms;
  sWave wave;
  ASSERT_TRUE(WaitFor(
      [&] {
        wave = ReadWave(test::ReadFile(dir.File("heard.wav")));
        return Peak(wave, last, WINDOW_MS) >= 0;
      },
      std::chrono::seconds(30)))
      << "the wave file is not 16-bit PCM or does not reach " << last << " ms: " << wave.samples.size()
      << " samples at " << wave.rate << " Hz";
  const std::vector<sStart> starts = Starts(Log());
  for (const sHeard& h : HEARD) {
    int count = 0, heard = 0;
    std::string seen;
    for (const sStart& s : StartsOf(starts, h)) {
      const int before = Peak(wave, s.ms - WINDOW_MS, WINDOW_MS), after = Peak(wave, s.ms, WINDOW_MS);
      if (before < 0 || after < 0) continue;
      ++count;
      heard += h.how == SOUNDS ? after > 0 : Rises(before, after);
      seen += " " + std::to_string(s.ms) + ":" + std::to_string(before) + "->" + std::to_string(after);
    }
    EXPECT_GT(count, 0) << h.what << " has no start in the file";
    EXPECT_GT(heard, 0) << h.what << " is not heard where it starts (ms:before->after):" << seen;
  }
}

// Single player: the player walks to his side's car, gets in and drives off; where the engine's loop starts the
// file gets louder (its level follows the engine's speed, so the window after the start is longer).
class EngineHearingTest : public test::cCarPlayer {
 protected:
  bool Started(const std::string& log, const char* name) {
    for (const sStart& s : Starts(log))
      if (s.name.find(name) != std::string::npos) return true;
    return false;
  }
};

TEST_F(EngineHearingTest, TheCarsEngineIsHeardWhereItStarts) {
  if (const std::string tool = test::MissingX11Tool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
  test::WriteFile(dir.File("GameSettings.dat"), std::string("\x64\0\0\0\x64\0\0\0\0\0\0\0", 12));
  test::WriteFile(dir.File("alsoft.conf"),
                  "[general]\nsample-type = int16\n[wave]\nfile = " + dir.File("heard.wav") + "\n");
  ASSERT_NO_FATAL_FAILURE(Host("-gamemode 3", "Debug.LogSounds 1\n",
                               "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + dir.File("alsoft.conf") + "'"));
  // The loading page waits for a key; the level's sound starts with it.
  ASSERT_NO_FATAL_FAILURE(PressStartKey());
  ASSERT_TRUE(test::WaitFor([&] { return Started(Log(), "Music/Demo.ogg"); }, std::chrono::seconds(20)))
      << "the level's sound never started" << Diagnosis();
  // The engine starts as the driver sits down, before the trace shows him seated.
  const size_t walkedFrom = Log().size();
  ASSERT_NO_FATAL_FAILURE(WalkIntoTheCar());
  // The throttle stays open through the window measured: the engine's level follows its speed, and a car let go
  // as the engine starts idles under the music and a distant fight.
  Xdotool("keydown w");
  const bool started =
      WaitFor([&](const test::sTrace&) { return Started(Log().substr(walkedFrom), "Samples\\Engine"); });
  if (!started) Xdotool("keyup w");
  ASSERT_TRUE(started) << "the engine's sound never started" << Diagnosis();

  constexpr int AFTER_MS = 600;
  int engineMs = 0;
  for (const sStart& s : Starts(Log().substr(walkedFrom)))
    if (s.name.find("Samples\\Engine") != std::string::npos) {
      engineMs = s.ms;
      break;
    }
  sWave wave;
  ASSERT_TRUE(test::WaitFor(
      [&] {
        wave = ReadWave(test::ReadFile(dir.File("heard.wav")));
        return Peak(wave, engineMs, AFTER_MS) >= 0;
      },
      std::chrono::seconds(30)))
      << "the wave file does not reach " << engineMs + AFTER_MS << " ms";
  Xdotool("keyup w");
  // The walk to the car ends just before: its last footsteps may ring into the window before the start, so the
  // engine is measured against the quietest window of the second before it (the music and the level's sounds).
  int before = Peak(wave, engineMs - WINDOW_MS, WINDOW_MS);
  for (int k = 2; k * WINDOW_MS <= 1000 && engineMs >= k * WINDOW_MS; ++k)
    before = std::min(before, Peak(wave, engineMs - k * WINDOW_MS, WINDOW_MS));
  const int after = Peak(wave, engineMs, AFTER_MS);
  EXPECT_TRUE(Rises(before, after)) << "the engine is not heard at " << engineMs << " ms: " << before << " -> "
                                    << after;
}

}  // namespace
