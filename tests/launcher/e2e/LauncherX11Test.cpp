// The launcher as a player runs it on a desktop: real windows on an X11 display of the test's own, clicked with
// xdotool, on a copy of the run folder with a stand-in game that records how it was started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/d3d8/BmpWriter.h"
#include "platform/d3d8/ImageReader.h"
#include "platform/dialog/DialogTemplate.h"
#include "tests/common/TestCommon.h"
#include "tests/common/X11Display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int SCREEN_W = 1280, SCREEN_H = 720;
constexpr auto PATIENCE = std::chrono::seconds(60);
constexpr const char* LauncherCaption = "Ravonix 3 - Duskreach launcher";
constexpr const char* OptionsCaption = "Game options";
const platform::dialog::sBaseUnits Base{6, 13};  // "MS Sans Serif" 8

template <typename Done>
bool WaitFor(Done done, Clock::duration patience = PATIENCE) {
  return test::WaitFor(done, patience);
}

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  return true;
}

class LauncherX11Test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb.Name().empty()) << "Xvfb did not start";
    const std::string run = RAVX_RUN_FOLDER;
    for (const char* f : {"launcher", "setmora.so", "lang.txt"}) fs::copy_file(run + "/" + f, dir.File(f));
    fs::copy(run + "/Launcher", dir.File("Launcher"));
    test::WriteFile(dir.File("Ravx"),
                    "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$#\" \"$@\" > ravx-ran.tmp\nmv ravx-ran.tmp ravx-ran.txt\n");
    fs::permissions(dir.File("Ravx"), fs::perms::owner_exec, fs::perm_options::add);
    // The screen's own mode, stored: the options dialog selects its line when the display offers it, else 640x480.
    test::WriteFile(dir.File("registry.txt"),
                    "SOFTWARE\\Morvane\\ravxgame\\D3D_Width=dword:1280\nSOFTWARE\\Morvane\\ravxgame\\D3D_Height=dword:720\n"
                    "SOFTWARE\\Morvane\\ravxgame\\D3D_BitDepth=dword:32\n");
  }
  void TearDown() override {
    if (launcher > 0) {
      kill(launcher, SIGTERM);
      waitpid(launcher, nullptr, 0);
    }
  }

  void Start() {
    launcher = test::StartOnDisplay(xvfb.Name(), dir.Path(), "./launcher");
    ASSERT_GT(launcher, 0);
  }
  bool Find(const char* caption, test::sWindowPlace* place) {
    return WaitFor([&] { return test::FindWindow(xvfb.Name(), caption, place); });
  }
  // Clicks the middle of a control given in dialog units, as a player does.
  bool Click(const test::sWindowPlace& window, const RECT& units) {
    const RECT r = platform::dialog::DialogUnitsToPixels(units, Base);
    const int x = window.x + (r.left + r.right) / 2, y = window.y + (r.top + r.bottom) / 2;
    const std::string command = "DISPLAY=" + xvfb.Name() + " xdotool mousemove " + std::to_string(x) + " " +
                                std::to_string(y) + " sleep 0.3 click 1";
    return std::system(command.c_str()) == 0;
  }
  // What the launcher and the display are up to, for a failure message.
  std::string Diagnosis() {
    int status = 0;
    const pid_t state = waitpid(launcher, &status, WNOHANG);
    std::string out = state == launcher ? "launcher ended, status " + std::to_string(status) : "launcher running";
    const std::string names = "DISPLAY=" + xvfb.Name() + " xdotool search --name . getwindowname %@ > windows.txt 2>&1";
    if (std::system(names.c_str()) >= 0) out += "\nwindows:\n" + test::ReadFile("windows.txt");
    return out + "\noutput:\n" + test::ReadFile(dir.File("out.txt"));
  }
  // Clicks until `done` holds, a few times at most: a click that comes before the window takes input is lost, and
  // a repeated one lands where it changes nothing (the disabled launcher, or no window at all).
  template <typename Done>
  bool ClickUntil(const test::sWindowPlace& window, const RECT& units, Done done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!Click(window, units)) return false;
      if (WaitFor(done, std::chrono::seconds(15))) return true;
    }
    return false;
  }
  // The screen as an artifact in the test's folder.
  test::sScreen Shot(const std::string& name) {
    test::sScreen screen = test::GrabScreen(xvfb.Name());
    std::vector<uint32_t> argb(screen.pixels.size());
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | screen.pixels[i];
    const std::vector<uint8_t> bmp = platform::d3d8::EncodeBmp(argb.data(), unsigned(screen.width), unsigned(screen.height));
    std::ofstream(artifacts + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    return screen;
  }
  // The share of sample points inside the picture control that show the launcher picture.
  double PictureMatch(const test::sWindowPlace& window) {
    const std::string file = test::ReadFile(dir.File("Launcher/bitmap102.bmp"));
    platform::d3d8::sImageData image;
    if (!platform::d3d8::ReadImage(file.data(), file.size(), false, &image)) return 0;
    const int iw = int(image.info.Width), ih = int(image.info.Height);
    const RECT r = platform::dialog::DialogUnitsToPixels({7, 7, 336, 187}, Base);
    const test::sScreen screen = test::GrabScreen(xvfb.Name());
    if (screen.width != SCREEN_W) return 0;
    int matched = 0, samples = 0;
    for (int i = 1; i < 8; ++i)
      for (int j = 1; j < 8; ++j, ++samples) {
        const double u = i / 8.0, v = j / 8.0;
        const int sx = window.x + r.left + int(u * (r.right - r.left)), sy = window.y + r.top + int(v * (r.bottom - r.top));
        const uint8_t* p = image.level[0].data() + (size_t(int(v * ih)) * size_t(iw) + size_t(int(u * iw))) * 4;
        const uint32_t expected = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        matched += Near(screen.At(sx, sy), expected, 40);
      }
    return double(matched) / samples;
  }

  test::cXvfb xvfb{SCREEN_W, SCREEN_H};
  const std::string artifacts = fs::current_path().string();  // the test's own folder, kept after the run
  test::cTempDir dir;
  pid_t launcher = -1;
};

TEST_F(LauncherX11Test, SettingsThenOkStoreTheModeAndPlayStartsTheGame) {
  ASSERT_NO_FATAL_FAILURE(Start());
  test::sWindowPlace main;
  ASSERT_TRUE(Find(LauncherCaption, &main)) << Diagnosis();
  EXPECT_EQ(main.width, 525);   // 350 x 290 dialog units
  EXPECT_EQ(main.height, 471);
  EXPECT_TRUE(WaitFor([&] { return PictureMatch(main) > 0.9; })) << PictureMatch(main);
  Shot("launcher-x11-launcher.bmp");

  test::sWindowPlace options;
  ASSERT_TRUE(ClickUntil(main, {113, 210, 121, 14}, [&] { return test::FindWindow(xvfb.Name(), OptionsCaption, &options); }))
      << Diagnosis();  // Settings
  EXPECT_EQ(options.width, 243);  // 162 x 241 dialog units
  EXPECT_EQ(options.height, 392);
  // Both in the middle of the screen, the options over the launcher.
  for (const test::sWindowPlace* place : {&main, &options}) {
    EXPECT_NEAR(place->x, (SCREEN_W - place->width) / 2, 2);
    EXPECT_NEAR(place->y, (SCREEN_H - place->height) / 2, 2);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Shot("launcher-x11-options.bmp");
  std::string settings;
  EXPECT_TRUE(ClickUntil(options, {55, 215, 50, 14}, [&] {  // OK
    settings = test::ReadFile(dir.File("registry.txt"));
    return settings.find("D3D_CircleDVA=dword:0") != std::string::npos;
  })) << settings;
  // The values under the key the game reads, spelt as it spells them.
  for (const char* line : {"D3D_Adapter=dword:0", "D3D_Width=dword:1280", "D3D_Height=dword:720",
                           "D3D_BitDepth=dword:32", "D3D_VSync=dword:1", "D3D_Trilinear=dword:0"})
    EXPECT_NE(settings.find(std::string("SOFTWARE\\Morvane\\ravxgame\\") + line + "\n"), std::string::npos)
        << line << "\n" << settings;
  EXPECT_TRUE(WaitFor([&] { return !test::FindWindow(xvfb.Name(), OptionsCaption, &options); }));

  std::string record;
  EXPECT_TRUE(ClickUntil(main, {113, 234, 121, 14}, [&] {  // Play
    return !(record = test::ReadFile(dir.File("ravx-ran.txt"))).empty();
  }));
  EXPECT_EQ(record, dir.Path() + "\n0\n");  // started from the launcher's folder, without arguments
  int status = 0;
  EXPECT_TRUE(WaitFor([&] { return waitpid(launcher, &status, WNOHANG) == launcher; }));
  launcher = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << test::ReadFile(dir.File("out.txt"));
}

}  // namespace
