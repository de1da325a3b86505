#include "tests/common/X11Display.h"
#include "tests/common/TestCommon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test {

// Left to pick its own number (-displayfd), a server takes the first whose socket it can bind and holds no lock
// file: in a network namespace of its own it sees no other server's socket, takes :0 while another holds it and
// replaces that one's socket file, so that programs in a further namespace reach the wrong screen. Given a number,
// the server holds that number's lock file, which every server on the machine honours, and ends at once where
// another holds it: the numbers are tried in turn from one that depends on the process, so that tests rarely meet.
cXvfb::cXvfb(int width, int height) {
  const int first = 200 + int(getpid() % 4000);
  for (int number = first; number < first + 100 && name.empty(); ++number) {
    pid = Start(number, width, height);
    if (pid > 0 && name.empty()) {  // it did not answer in time
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
      return;
    }
  }
}

int cXvfb::Start(int number, int width, int height) {
  const std::string display = ":" + std::to_string(number);
  const pid_t server = fork();
  if (server == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  if (server < 0) return -1;
  // Ready once its lock file names it and it takes a connection (until then the socket file may still be another
  // server's); one that cannot have the number ends instead.
  const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
  bool ended = false;
  auto answered = [&] {
    if (waitpid(server, nullptr, WNOHANG) == server) return ended = true;
    if (std::atoi(ReadFile(lock).c_str()) != server) return false;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XCloseDisplay(x);
    name = display;
    return true;
  };
  WaitFor(answered, std::chrono::seconds(30));
  return ended ? -1 : server;
}

cXvfb::~cXvfb() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

cXvfbVideo::cXvfbVideo(int width, int height) : xvfb(width, height) {
  if (!Started()) return;
  setenv("DISPLAY", xvfb.Name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
}

cXvfbVideo::~cXvfbVideo() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

int StartOnDisplay(const std::string& display, const std::string& folder, const char* program) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    unsetenv("SDL_VIDEODRIVER");  // the tests' headless setting: this run is on the X display
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", display.c_str(), 1);
    setenv("RAVX_REGISTRY", (folder + "/registry.txt").c_str(), 1);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

std::string MissingX11Tool() {
  for (const char* tool : {"xdotool", "Xvfb"})
    if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0) return tool;
  return "";
}

void StageWindowedGame(const cTempDir& dir, const std::string& runFolder, const std::string& settings) {
  StageGame(dir, runFolder, ReadFile(runFolder + "/Autoexec/Autoexec.cfg") + "\n" + settings, WINDOWED_640X480);
}

bool Xdotool(const std::string& display, const std::string& arguments) {
  return std::system(("DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

void GameClickAt(const std::string& display, int x, int y) {
  constexpr int FRAME_W = 640;
  for (int i = 0; i < 4; ++i) Xdotool(display, "mousemove_relative -- -800 -800");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Xdotool(display, "mousemove_relative " + std::to_string(x * 1000 / FRAME_W) + " " + std::to_string(y * 1000 / FRAME_W));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Xdotool(display, "mousedown 1 sleep 0.15 mouseup 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

sScreen GrabScreen(const std::string& display) {
  sScreen screen;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return screen;
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, root, &attributes);
  if (XImage* image = XGetImage(x, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                                ZPixmap)) {
    screen.width = attributes.width;
    screen.height = attributes.height;
    screen.pixels.resize(size_t(screen.width) * size_t(screen.height));
    for (int y = 0; y < screen.height; ++y)
      for (int px = 0; px < screen.width; ++px)
        screen.pixels[size_t(y) * size_t(screen.width) + size_t(px)] = uint32_t(XGetPixel(image, px, y)) & 0xFFFFFF;
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return screen;
}

namespace {
// A window may go between listing it and asking about it: the request then fails and the window is passed over,
// where Xlib's own handler would end the test program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Depth first through the window tree: a program's top-level window may sit below a frame of the window manager.
bool Search(Display* x, Window window, const std::string& title, Window* found) {
  // The name's bytes as they are: SDL stores it as UTF-8, which XFetchName would not hand out.
  XTextProperty name{};
  XWindowAttributes attributes{};
  if (XGetWMName(x, window, &name) && name.value) {
    const bool same = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
    if (same && XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable) {
      *found = window;
      return true;
    }
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, window, &root, &parent, &children, &count)) return false;
  bool hit = false;
  for (unsigned i = count; i-- > 0 && !hit;) hit = Search(x, children[i], title, found);
  if (children) XFree(children);
  return hit;
}
}  // namespace

bool FindWindow(const std::string& display, const std::string& title, sWindowPlace* place) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  const auto previous = XSetErrorHandler(IgnoreError);
  const Window root = DefaultRootWindow(x);
  Window found = 0, child = 0;
  XWindowAttributes attributes{};
  bool ok = Search(x, root, title, &found) && XGetWindowAttributes(x, found, &attributes) &&
            XTranslateCoordinates(x, found, root, 0, 0, &place->x, &place->y, &child);
  if (ok) {
    place->width = attributes.width;
    place->height = attributes.height;
  }
  XCloseDisplay(x);
  XSetErrorHandler(previous);
  return ok;
}

}  // namespace test
