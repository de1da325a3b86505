// A player's first match, on an X11 display of the test's own: the launcher and its options dialog, Play, the logo
// skipped, a new profile, the main menu, a single-player game on the demo level, its loading page, the team and
// equipment screen, the scoreboard and, at the end of the shortened match, the winner screen. Keys and clicks go
// through xdotool, as from a desktop. Each picture is compared with a small
// reference image kept beside this file ("play/<name>.png"); a picture that differs is written beside a copy of its
// reference in the test's working folder (build/testrun/app_play_e2e_tests/) to look at.
//
// Re-make the references (after a change of the menus or the content), from the build folder:
//   RAVX_UPDATE_REFERENCES=1 ctest -R PlayTest --output-on-failure
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d8/ImageReader.h"
#include "tests/common/TestCommon.h"
#include "tests/common/X11Display.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A 4:3 desktop, so that the full-screen game fills it without bars; wide enough that the menu cursor, which moves
// a thousandth of the frame per pixel of mouse motion, can cross the whole frame in one move.
constexpr int SCREEN_W = 1600, SCREEN_H = 1200;
constexpr int FRAME_W = 640, FRAME_H = 480;  // the game's picture, scaled up to the desktop
constexpr const char* LauncherCaption = "Ravonix 3 - Duskreach launcher";
constexpr const char* OptionsCaption = "Game options";
constexpr uint32_t PROFILE_PANEL = 0x303B51;  // the profile manager's panel, at the frame's centre
constexpr int PANEL_PROBE_Y = SCREEN_H / 2 + 60;  // below the pointer, which starts at the centre

using test::WaitFor;

// The profile page's buttons in the order Tab walks them (New profile, Rename, Delete, Select): a point on each
// face in the 320 x 240 frame, below its top edge and clear of its caption, where the focus lights it.
struct sProbe {
  int x, y;
};
constexpr sProbe PROFILE_BUTTONS[] = {{76, 166}, {135, 166}, {193, 166}, {100, 184}};
constexpr int PROFILE_BUTTON_COUNT = int(std::size(PROFILE_BUTTONS));

int ChannelDifference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

struct sImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

// A region of the screen averaged down by whole blocks of `scale` x `scale` pixels: a small picture that keeps the
// layout and the colours while single pixels of scaling and font smoothing wash out.
sImage Shrink(const test::sScreen& screen, int x0, int y0, int width, int height, int scale) {
  sImage out;
  if (x0 < 0 || y0 < 0 || x0 + width > screen.width || y0 + height > screen.height || scale < 1) return out;
  out.width = width / scale;
  out.height = height / scale;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      uint32_t sum[3] = {};
      for (int j = 0; j < scale; ++j)
        for (int i = 0; i < scale; ++i) {
          const uint32_t p = screen.At(x0 + x * scale + i, y0 + y * scale + j);
          sum[0] += (p >> 16) & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += p & 0xFF;
        }
      const uint32_t n = uint32_t(scale * scale);
      out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = (sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n;
    }
  return out;
}

// The part of a picture at (x, y) of the given size (empty when it does not lie inside).
sImage Crop(const sImage& image, int x0, int y0, int width, int height) {
  sImage out;
  if (x0 < 0 || y0 < 0 || width < 1 || height < 1 || x0 + width > image.width || y0 + height > image.height) return out;
  out.width = width;
  out.height = height;
  for (int y = y0; y < y0 + height; ++y) {
    const auto row = image.pixels.begin() + ptrdiff_t(size_t(y) * size_t(image.width));
    out.pixels.insert(out.pixels.end(), row + x0, row + x0 + width);
  }
  return out;
}

bool WritePng(const std::string& path, const sImage& image) {
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint32_t p : image.pixels) {
    rgb.push_back(uint8_t(p >> 16));
    rgb.push_back(uint8_t(p >> 8));
    rgb.push_back(uint8_t(p));
  }
  return stbi_write_png(path.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3) != 0;
}

sImage ReadPng(const std::string& path) {
  sImage out;
  const std::string file = test::ReadFile(path);
  platform::d3d8::sImageData data;
  if (file.empty() || !platform::d3d8::ReadImage(file.data(), file.size(), false, &data) || data.level.empty())
    return out;
  const size_t w = data.info.Width, h = data.info.Height;
  if (w == 0 || h == 0 || w > 4096 || h > 4096 || data.level[0].size() < w * h * 4) return out;
  out.width = int(w);
  out.height = int(h);
  out.pixels.resize(w * h);
  for (size_t i = 0; i < w * h; ++i) {
    const uint8_t* p = data.level[0].data() + i * 4;  // B, G, R, A
    out.pixels[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  return out;
}

// The share of pixels whose largest channel difference passes `tolerance` (1 for pictures of different sizes).
double DifferentShare(const sImage& a, const sImage& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1;
  size_t different = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) different += ChannelDifference(a.pixels[i], b.pixels[i]) > tolerance;
  return double(different) / double(a.pixels.size());
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The profile button lit as the focus: its face is bluer than every other by far (about 0xCE against 0x92).
// -1 when none stands out, as while the page is not drawn.
int FocusedProfileButton(const sImage& frame) {
  if (frame.width != 320 || frame.height != 240) return -1;
  int lit = -1, bluest = -1, runnerUp = -1;
  for (int i = 0; i < PROFILE_BUTTON_COUNT; ++i) {
    int blue = 0;  // three pixels across, so that a stray pixel of the cursor decides nothing
    for (int dx = 0; dx < 3; ++dx)
      blue += int(frame.pixels[size_t(PROFILE_BUTTONS[i].y) * 320 + size_t(PROFILE_BUTTONS[i].x + dx)] & 0xFF);
    blue /= 3;
    if (blue > bluest) {
      runnerUp = bluest;
      bluest = blue;
      lit = i;
    } else {
      runnerUp = std::max(runnerUp, blue);
    }
  }
  return bluest - runnerUp >= 32 ? lit : -1;
}

class PlayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    xvfb = std::make_unique<test::cXvfb>(SCREEN_W, SCREEN_H);
    ASSERT_FALSE(xvfb->Name().empty()) << "Xvfb did not start";
    const std::string run = RAVX_RUN_FOLDER;
    // The match, which would last 20 minutes, ends 90 s after the first spawn.
    test::StageGame(dir, run, test::ReadFile(run + "/Autoexec/Autoexec.cfg") + "\nDebug.MatchTimeLimitSeconds 90\n",
                    {"Adapter=dword:0", "Width=dword:640", "Height=dword:480", "BitDepth=dword:32", "VSync=dword:0",
                     "Trilinear=dword:1"});
    for (const char* f : {"launcher", "setmora.so"}) fs::copy_file(run + "/" + f, dir.File(f));
  }

  void TearDown() override {
    // The game was started by the launcher, which has ended: it is found by the folder it runs in.
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::error_code ec;
      if (fs::read_symlink(entry.path() / "cwd", ec) != fs::path(dir.Path()) || ec) continue;
      const int pid = std::atoi(entry.path().filename().c_str());
      if (pid > 0 && pid != getpid()) kill(pid, SIGTERM);
    }
    if (launcher > 0) {
      kill(launcher, SIGTERM);
      waitpid(launcher, nullptr, 0);
    }
  }

  bool Xdotool(const std::string& arguments) {
    return std::system(("DISPLAY=" + xvfb->Name() + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
  }
  // A key as a player presses it: held long enough for the game's key poll (every 20 ms) to see it.
  void Key(const char* key, int holdMs = 100) {
    Xdotool(std::string("keydown ") + key + " sleep " + std::to_string(holdMs / 1000.0) + " keyup " + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  // A key whose effect shows: the next step waits until the frame changed, so that on a slow machine no key
  // reaches a page that is not drawn yet.
  bool KeyChangingFrame(const char* key) {
    const sImage before = Frame();
    Key(key);
    return WaitFor([&] { return DifferentShare(Frame(), before, 16) > 0.004; }, std::chrono::seconds(30));
  }
  // The frame stays the same from one look to the next: an opening or closing page has been drawn.
  bool FrameSettled() {
    sImage last = Frame();
    return WaitFor(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          sImage now = Frame();
          const bool same = DifferentShare(now, last, 16) < 0.001;
          last = std::move(now);
          return same;
        },
        std::chrono::seconds(30));
  }
  void ClickAt(int x, int y) {
    Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.3 mousedown 1 sleep 0.1 mouseup 1");
  }
  void GameClickAt(int x, int y) { test::GameClickAt(xvfb->Name(), x, y); }

  std::string Log() { return test::ReadFile(dir.File("debug.log")); }
  bool LogHas(const char* line) { return Log().find(line) != std::string::npos; }
  // What the game shows and has logged, for a failure message; the screen goes to "failure.png" beside the test.
  std::string Diagnosis() {
    WritePng(artifacts + "/failure.png", Frame());
    const std::string log = Log();
    return "\nout:\n" + test::ReadFile(dir.File("out.txt")) + "\nlog (end):\n" +
           log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  }

  // The game's frame, shrunk to 320 x 240.
  sImage Frame() { return Shrink(test::GrabScreen(xvfb->Name()), 0, 0, SCREEN_W, SCREEN_H, SCREEN_W / 320); }
  // A window, shrunk to half its size.
  sImage Window(const test::sWindowPlace& place) {
    return Shrink(test::GrabScreen(xvfb->Name()), place.x, place.y, place.width, place.height, 2);
  }

  // Compares a picture with its reference: at most `share` of its pixels may differ by more than `tolerance` in a
  // channel (moving bots and pulsing texts are allowed that much). A slow machine may still be drawing: the picture
  // is taken again until it matches or `patience` runs out.
  void ExpectLooksLike(const std::string& name, const std::function<sImage()>& shot, double share = 0.01,
                       int tolerance = 40, Clock::duration patience = std::chrono::seconds(20)) {
    const std::string reference = std::string(RAVX_SOURCE_DIR) + "/tests/app/e2e/play/" + name + ".png";
    const char* update = std::getenv("RAVX_UPDATE_REFERENCES");
    if (update && *update == '1') {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      const sImage actual = shot();
      ASSERT_FALSE(actual.pixels.empty()) << name << ": no picture";
      fs::create_directories(fs::path(reference).parent_path());
      ASSERT_TRUE(WritePng(reference, actual)) << reference;
      return;
    }
    const sImage expected = ReadPng(reference);
    ASSERT_FALSE(expected.pixels.empty()) << "no reference " << reference;
    sImage actual;
    double different = 1;
    WaitFor([&] { return (different = DifferentShare(actual = shot(), expected, tolerance)) <= share; }, patience);
    if (different > share) {
      WritePng(artifacts + "/" + name + ".actual.png", actual);
      std::error_code ec;
      fs::copy_file(reference, artifacts + "/" + name + ".expected.png", fs::copy_options::overwrite_existing, ec);
    }
    EXPECT_LE(different, share) << name << " differs from " << reference << " (see " << artifacts << ")";
  }

  std::unique_ptr<test::cXvfb> xvfb;
  const std::string artifacts = fs::current_path().string();  // the test's own folder, kept after the run
  test::cTempDir dir;
  pid_t launcher = -1;
};

TEST_F(PlayTest, FromTheLauncherThroughTheMenusIntoASinglePlayerGame) {
  // The launcher and its options dialog; OK keeps the stored mode, Play starts the game and closes the launcher.
  launcher = test::StartOnDisplay(xvfb->Name(), dir.Path(), "./launcher");
  ASSERT_GT(launcher, 0);
  test::sWindowPlace main, options;
  ASSERT_TRUE(WaitFor([&] { return test::FindWindow(xvfb->Name(), LauncherCaption, &main); }, std::chrono::seconds(60)))
      << Diagnosis();
  ExpectLooksLike("launcher", [&] { return Window(main); });
  ASSERT_TRUE(WaitFor(
      [&] {
        ClickAt(main.x + 260, main.y + 352);  // Settings
        return WaitFor([&] { return test::FindWindow(xvfb->Name(), OptionsCaption, &options); },
                       std::chrono::seconds(5));
      },
      std::chrono::seconds(30)))
      << Diagnosis();
  ExpectLooksLike("options", [&] { return Window(options); });
  ClickAt(options.x + 120, options.y + 360);  // OK
  ASSERT_TRUE(WaitFor([&] { return !test::FindWindow(xvfb->Name(), OptionsCaption, &options); },
                      std::chrono::seconds(15)));
  EXPECT_NE(test::ReadFile(dir.File("registry.txt")).find("D3D_Width=dword:640"), std::string::npos);
  ClickAt(main.x + 260, main.y + 391);  // Play
  int status = 0;
  ASSERT_TRUE(WaitFor([&] { return waitpid(launcher, &status, WNOHANG) == launcher; }, std::chrono::seconds(30)))
      << Diagnosis();
  launcher = -1;

  // The logo plays until a key skips it; the profile manager follows.
  ASSERT_TRUE(WaitFor([&] { return LogHas("Start the game"); }, std::chrono::seconds(90))) << Diagnosis();
  ASSERT_TRUE(WaitFor(
      [&] {
        Key("Escape");
        const test::sScreen screen = test::GrabScreen(xvfb->Name());
        return screen.width == SCREEN_W && ChannelDifference(screen.At(SCREEN_W / 2, PANEL_PROBE_Y), PROFILE_PANEL) < 8;
      },
      std::chrono::seconds(60)))
      << Diagnosis();

  // A new profile under the offered name, selected: the main menu.
  ASSERT_TRUE(KeyChangingFrame("Return")) << "New profile: no name box" << Diagnosis();
  Key("Return");  // OK
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir.File("profiles/New player.pro")); }, std::chrono::seconds(20)));
  // The focus rests on New profile once the name box has closed; Tab walks it along New profile, Rename, Delete,
  // Select and the list (no button lit), and round again. Each step waits for the lit button, not for any change of
  // the frame: on a loaded machine a caret or a late draw changes the frame as well, and a key held past the page's
  // repeat time (stretched by the load) moves the focus twice. Tab is tapped briefly and pressed until Select is lit;
  // each press must move the focus.
  ASSERT_TRUE(WaitFor([&] { return FocusedProfileButton(Frame()) == 0; }, std::chrono::seconds(30)))
      << "New profile did not keep the focus" << Diagnosis();
  for (int lit = 0, presses = 0; lit != PROFILE_BUTTON_COUNT - 1; ++presses) {
    ASSERT_LT(presses, 12) << "Tab did not reach Select" << Diagnosis();
    const int before = lit;
    Key("Tab", 30);
    ASSERT_TRUE(WaitFor([&] { return (lit = FocusedProfileButton(Frame())) != before; }, std::chrono::seconds(30)))
        << "Tab moved no focus from button " << before << Diagnosis();
    // A repeat of the same press may still be on its way: the next press starts from the settled focus.
    ASSERT_TRUE(FrameSettled()) << Diagnosis();
    lit = FocusedProfileButton(Frame());
  }
  // Select uses the profile: the log names it as the main menu opens. A Return the page has not taken leaves
  // Select lit and the profile unused: it is pressed again then.
  const auto loads = [&] { return Count(Log(), "---\tLoading Profile: profiles\\New player.pro"); };
  const size_t loadsBefore = loads();
  ASSERT_TRUE(WaitFor(
      [&] {
        if (FocusedProfileButton(Frame()) == PROFILE_BUTTON_COUNT - 1) Key("Return", 30);
        return WaitFor([&] { return loads() > loadsBefore; }, std::chrono::seconds(10));
      },
      std::chrono::seconds(60)))
      << "Select did not use the profile" << Diagnosis();
  ExpectLooksLike("main-menu", [&] { return Frame(); });

  // Single player, the demo level: the loading page until the level is loaded, then a key starts.
  // Single player is clicked, as with the mouse: the click reaches its button wherever the focus rests. On a loaded
  // machine a click may go unseen: it is made again until the page changes (the cursor's highlight alone is less).
  const sImage menu = Frame();
  ASSERT_TRUE(WaitFor(
      [&] {
        GameClickAt(320, 162);  // Single player
        return WaitFor([&] { return DifferentShare(Frame(), menu, 16) > 0.05; }, std::chrono::seconds(10));
      },
      std::chrono::seconds(60)))
      << "no single-player page" << Diagnosis();
  ASSERT_TRUE(FrameSettled()) << Diagnosis();
  // The selected level starts. A key lost on a loaded machine leaves the page as it was: it is pressed again then.
  const sImage single = Frame();
  ASSERT_TRUE(WaitFor(
      [&] {
        if (DifferentShare(Frame(), single, 16) < 0.01) Key("Return");
        return WaitFor([&] { return LogHas("---\tScene: Demo\n"); }, std::chrono::seconds(15));
      },
      std::chrono::seconds(90)))
      << Diagnosis();
  ASSERT_TRUE(WaitFor([&] { return LogHas("---\tWorld ready.\n"); }, std::chrono::seconds(120))) << Diagnosis();
  ExpectLooksLike("loading", [&] { return Frame(); }, 0.03);  // its prompt pulses
  const sImage loading = Frame();
  const std::string log = Log();
  EXPECT_NE(log.find("---\tScene: Demo\n"), std::string::npos);
  EXPECT_NE(log.find("---\tScene loaded.\n"), std::string::npos);

  // The team and equipment screen over the level, opened on the player's side; the scoreboard while its key is held.
  ASSERT_TRUE(WaitFor(
      [&] {
        Key("Return");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return DifferentShare(Frame(), loading, 40) > 0.5;
      },
      std::chrono::seconds(30)))
      << Diagnosis();
  ExpectLooksLike("equipment", [&] { return Frame(); }, 0.05);
  Xdotool("keydown Tab");
  ExpectLooksLike("scoreboard-before", [&] { return Frame(); }, 0.05);
  Xdotool("keyup Tab");

  // The side's base on the large map, then Apply: the soldier comes at the next respawn wave (15 s at most).
  // On a loaded machine a click may miss its button: the choice is made again until the soldier comes, which changes
  // nothing once it was taken.
  ASSERT_TRUE(WaitFor(
      [&] {
        GameClickAt(274, 408);  // the Green Base
        GameClickAt(114, 404);  // Apply
        return WaitFor([&] { return LogHas("---\tCreate Soldier "); }, std::chrono::seconds(25));
      },
      std::chrono::seconds(120)))
      << Diagnosis();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // The readouts along the bottom (health, stance, weapon, rounds) over the floor before the player: the upper part
  // shows the bots' messages and the minimap's moving icons.
  const auto readouts = [&] {
    const sImage frame = Frame();
    return Crop(frame, 0, frame.height - frame.height / 6, frame.width, frame.height / 6);
  };
  // The two readout panels alone: the floor behind them depends on which of the base's respawn points the soldier
  // got, and shows through them only dimmed.
  const auto panels = [&] {
    const sImage band = readouts();
    sImage out;
    if (band.width < 320) return out;
    out.width = 166;
    out.height = band.height;
    for (int y = 0; y < band.height; ++y) {
      for (int x = 0; x < 82; ++x) out.pixels.push_back(band.pixels[size_t(y * band.width + x)]);
      for (int x = 236; x < 320; ++x) out.pixels.push_back(band.pixels[size_t(y * band.width + x)]);
    }
    return out;
  };
  ExpectLooksLike("hud", panels, 0.2, 60);

  // Walking moves the view; a burst of fire spends rounds, which the readout shows.
  const sImage standing = readouts();
  Key("w", 1500);
  EXPECT_TRUE(WaitFor([&] { return DifferentShare(readouts(), standing, 40) > 0.05; }, std::chrono::seconds(20)))
      << "the view did not move";
  const auto rounds = [&] {  // the right-hand readout with the rounds left
    const sImage band = readouts();
    return Crop(band, band.width - band.width / 4, 0, band.width / 4, band.height);
  };
  const sImage loaded = rounds();
  Xdotool("mousedown 1 sleep 1.5 mouseup 1");
  EXPECT_TRUE(WaitFor([&] { return DifferentShare(rounds(), loaded, 60) > 0.005; }, std::chrono::seconds(20)))
      << "the rounds readout did not change";

  // The board alone, without the chat lines, the minimap and the readouts around it; the bots' scores change, and the
  // view behind the translucent board depends on where the fights left the player.
  Xdotool("keydown Tab");
  ExpectLooksLike("scoreboard", [&] { return Crop(Frame(), 40, 30, 240, 180); }, 0.15);
  Xdotool("keyup Tab");

  // The match runs to its (shortened) time limit: the winner screen.
  ASSERT_TRUE(WaitFor([&] { return LogHas("---\tEnd of game"); }, std::chrono::seconds(120))) << Diagnosis();
  // The board is translucent over the player's last view (where he stood, or where he fell facing his killer), and
  // the final scores vary with the bots' fights: a missing board differs in far more.
  ExpectLooksLike("winner", [&] { return Frame(); }, 0.35);
  EXPECT_EQ(Log().find("FATAL"), std::string::npos) << Diagnosis();
}

}  // namespace
