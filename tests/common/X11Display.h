// An X server of a test's own (Xvfb with Mesa's GLX) and what a test reads from it, for the runs of the real
// programs on an X11 display, as on a desktop.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace test {

class cTempDir;

class cXvfb {
 public:
  cXvfb(int width, int height);  // a 24-bit screen on a display number no other server holds
  ~cXvfb();
  cXvfb(const cXvfb&) = delete;
  cXvfb& operator=(const cXvfb&) = delete;
  const std::string& Name() const { return name; }  // ":N", empty when the server did not start

 private:
  int Start(int number, int width, int height);  // the server's process id; `name` set once it serves the number

  int pid = -1;
  std::string name;
};

// SDL's video on an X server of its own while this lives, for a drawing test whose picture is larger than the
// offscreen driver's 1024 x 768 desktop offers; the offscreen driver again after.
class cXvfbVideo {
 public:
  cXvfbVideo(int width, int height);
  ~cXvfbVideo();
  bool Started() const { return !xvfb.Name().empty(); }

 private:
  cXvfb xvfb;
};

// Starts `program` ("./Ravx") in `folder` on the display, as from a desktop: the settings file "registry.txt" of
// that folder, its output into "out.txt" there. The process id, or -1.
int StartOnDisplay(const std::string& display, const std::string& folder, const char* program);

// The settings-file display values of a game run in a 640 x 480 window.
inline const std::vector<std::string> WINDOWED_640X480 = {"Adapter=dword:0", "Width=dword:640",  "Height=dword:480",
                                                          "BitDepth=dword:32", "VSync=dword:0", "Trilinear=dword:1",
                                                          "Windowed=dword:1"};

// The program a run of the game on a display needs and this machine lacks (xdotool, Xvfb), or "".
std::string MissingX11Tool();

// Stages the game from `runFolder` in `dir` for a run in a 640 x 480 window: the shipped Autoexec, then `settings`.
void StageWindowedGame(const cTempDir& dir, const std::string& runFolder, const std::string& settings);

// Runs xdotool with `arguments` on the display, as a player's keys and mouse; false when it failed.
bool Xdotool(const std::string& display, const std::string& arguments);

// A click on the game's frame point (x, y) of its 640-wide picture, run full screen. The game's menu cursor follows the
// mouse's motion, not its place: it is pushed into the frame's top left corner, then moved to the point by a
// thousandth of the frame's width per pixel, on both axes.
void GameClickAt(const std::string& display, int x, int y);

// The X server's picture of the whole screen, as 0xRRGGBB values.
struct sScreen {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
sScreen GrabScreen(const std::string& display);

// A top-level window by its title: its place on the screen and its size; false when there is none.
struct sWindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
};
bool FindWindow(const std::string& display, const std::string& title, sWindowPlace* place);

// Polls `done` until it holds or `patience` runs out: the runs wait for states, as a loaded machine plays slowly.
template <typename Done>
bool WaitFor(Done done, std::chrono::steady_clock::duration patience) {
  for (const auto until = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    if (done()) return true;
  return false;
}

}  // namespace test
