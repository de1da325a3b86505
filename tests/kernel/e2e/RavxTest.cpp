#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/PackWriter.h"
#include "kernel/Types.h"
#include "platform/video/Avi.h"
#include "tests/common/TestCommon.h"

namespace fs = std::filesystem;

namespace {

struct sRun {
  int code;
  std::string log;
  std::string err;
  std::string out;
};

// A folder with the program, its plug-in and the build's packs, ready to run; a case then removes or replaces
// what it is about.
class RavxTest : public testing::Test {
 protected:
  void SetUp() override {
    // The program ends itself after some main-loop passes; the display is the one the options dialog would have
    // stored.
    test::StageGame(dir, RAVX_RUN_FOLDER, "Debug.QuitAfterTicks 300\n",
                    {"Adapter=dword:0", "Width=dword:640", "Height=dword:480", "BitDepth=dword:32", "VSync=dword:0",
                     "Trilinear=dword:1"});
  }
  sRun Run(const std::string& args = "") { return RunIn(dir.Path(), args); }
  static sRun RunIn(const std::string& folder, const std::string& args = "") {
    const std::string command = "cd '" + folder +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen RAVX_REGISTRY='" +
                                folder + "/registry.txt' ./Ravx " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    sRun run{WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status, "", "", ""};
    if (fs::exists(folder + "/debug.log")) run.log = test::ReadFile(folder + "/debug.log");
    run.err = test::ReadFile(folder + "/err.txt");
    run.out = test::ReadFile(folder + "/out.txt");
    return run;
  }
  test::cTempDir dir;
};

// Each line must come after the one before.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const auto& line : lines) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n--- log:\n" << log;
    at = found + line.size();
  }
}

TEST_F(RavxTest, StartsRunsAndShutsDownInItsPhases) {
  platform::cAviReader logo;
  ASSERT_TRUE(logo.Open(dir.File("logo.avi"))) << logo.Error();
  const auto logoLength = std::chrono::microseconds(u64(logo.Info().frames) * logo.Info().microSecPerFrame);
  const auto start = std::chrono::steady_clock::now();
  const sRun run = Run();
  // The shipped logo passes its size check and is played to its end, not skipped.
  EXPECT_GE(std::chrono::steady_clock::now() - start, logoLength);
  EXPECT_EQ(run.log.find("Logo skipped"), std::string::npos) << run.log;
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  ExpectInOrder(run.log, {
                             "-------------< Ravonix 3 v1.0 PC >-------------\n",
                             "-------------< System information >--------------\n",
                             "---\tCmd line  : \n",
                             "----------------< Initializing >-----------------\n",
                             "---\tFileManager: 'Language.cod' registrated.\n",
                             "---\tFileManager: 'Game.Cod' registrated.\n",
                             "---\tInit render engine.\n",
                             "---\tInit D3D.\n",
                             "---\tInit 3d enviroment.\n",
                             "---\tDevice: ",
                             "---\tFormat: 640x480x32, 24+0 FullScreen\n",
                             "----------------< Start Main >-------------------\n",
                             "-----------------< Loading >---------------------\n",
                             "---\tAutoexec.cfg loaded.\n",
                             "---\tcBase::Init()\n",
                             "---------------< Start the game >----------------\n",
                             "---------------< Shuting down >------------------\n",
                             "---\tSend END message.\n",
                             "---\tcBase::Done()\n",
                             "---\tDestroy render engine.\n",
                             "---\tD3D done.\n",
                             "-------------------< End >------------------------\n",
                         });
  EXPECT_EQ(run.log.find("< Shuting down >"), run.log.rfind("< Shuting down >"));
  EXPECT_EQ(run.log.find("FATAL"), std::string::npos);
  // The statistics line starts with the game's build date and time, as the debug log gives them (not the test's
  // own date: the two programs may be built on either side of midnight).
  const std::string build = "Build date/time: ";
  const size_t at = run.log.find(build);
  ASSERT_NE(at, std::string::npos);
  std::string stamp = run.log.substr(at + build.size(), run.log.find('\n', at) - at - build.size());
  const size_t dash = stamp.find(" - ");
  ASSERT_NE(dash, std::string::npos) << stamp;
  stamp.replace(dash, 3, ",");
  EXPECT_EQ(test::ReadFile(dir.File("gameplaystat.log")).rfind(stamp + ",", 0), 0u) << stamp;
}

// Until a scene draws, every pass shows a cleared frame; the debug variable saves one of them.
TEST_F(RavxTest, ShowsClearedFramesAndSavesAScreenshotOfOne) {
  test::WriteFile(dir.File("Autoexec/Autoexec.cfg"), "Debug.QuitAfterTicks 300\nDebug.ScreenShotAtFrame 100\n");
  const sRun run = Run();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.log.find("---\tScreenshot: ScreenShot_0.bmp\n"), std::string::npos) << run.log;
  const std::string bmp = test::ReadFile(dir.File("ScreenShot_0.bmp"));
  ASSERT_GE(bmp.size(), 54u + 640u * 480u * 3u);
  auto u32At = [&](size_t at) {
    return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
           uint32_t(uint8_t(bmp[at + 3])) << 24;
  };
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(u32At(18), 640u);
  EXPECT_EQ(u32At(22), 480u);
  // Blue, green, red of the first and the last pixel: the cleared colour.
  for (const size_t at : {size_t(u32At(10)), bmp.size() - 3})
    EXPECT_EQ(bmp.substr(at, 3), std::string("\x40\x20\x10", 3)) << at;
}

TEST_F(RavxTest, StartUpFailuresShowTheirBoxAndExitWith255) {
  const std::string damaged = "THE COD FILE IS DAMAGED.\nPLEASE REINSTALL THE GAME!";
  const std::string missing = "AI.DLL NOT FOUND.\nPLEASE REINSTALL THE GAME!";
  const std::string broken = "AI.DLL DAMAGED.\nPLEASE REINSTALL THE GAME!";
  const std::string logo = "LOGO FILE IS DAMAGED.\nPLEASE REINSTALL THE GAME!";
  const std::string language = "THE FILE LANGUAGE.COD IS MISSING OR DAMAGED.\nPLEASE REINSTALL THE GAME!";
  // The shipped logo with its length changed by `delta` bytes.
  const auto resizeLogo = [](int delta) {
    return [delta](const test::cTempDir& d) {
      std::string bytes = test::ReadFile(d.File("logo.avi"));
      bytes.resize(bytes.size() + delta, '\0');
      test::WriteFile(d.File("logo.avi"), bytes);
    };
  };
  const struct {
    const char* name;
    std::function<void(const test::cTempDir&)> spoil;
    std::string box;  // empty: no box at all
  } cases[] = {
      {"no Language.cod", [](const test::cTempDir& d) { fs::remove(d.File("Language.cod")); }, language},
      {"Language.cod cut short",
       [](const test::cTempDir& d) {
         test::WriteFile(d.File("Language.cod"), test::ReadFile(d.File("Language.cod")).substr(0, 100));
       },
       language},
      {"Game.Cod with another sum",
       [](const test::cTempDir& d) {
         cPackWriter pack;
         pack.Add("Autoexec/Other.cfg", "Something 1\n", false);
         fs::remove(d.File("Game.Cod"));
         pack.Save(d.File("Game.Cod").c_str());
       },
       damaged},
      {"no plug-in", [](const test::cTempDir& d) { fs::remove(d.File("Ai.so")); }, missing},
      {"plug-in without GetPlugin",
       [](const test::cTempDir& d) {
         fs::remove(d.File("Ai.so"));
         fs::copy_file(RAVX_NO_ENTRY_PLUGIN, d.File("Ai.so"));
       },
       broken},
      {"plug-in of another interface version",
       [](const test::cTempDir& d) {
         fs::remove(d.File("Ai.so"));
         fs::copy_file(RAVX_OTHER_VERSION_PLUGIN, d.File("Ai.so"));
       },
       broken},
      {"plug-in cut inside its code",
       [](const test::cTempDir& d) { test::WriteFile(d.File("Ai.so"), test::ReadFile(d.File("Ai.so")).substr(0, 6000)); },
       broken},
      {"logo one byte longer", resizeLogo(1), logo},
      {"logo one byte shorter", resizeLogo(-1), logo},
      {"no logo", [](const test::cTempDir& d) { fs::remove(d.File("logo.avi")); }, logo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::cTempDir caseDir;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      fs::copy(entry.path(), caseDir.File(entry.path().filename().string()), fs::copy_options::recursive);
    c.spoil(caseDir);
    const sRun run = RunIn(caseDir.Path());
    EXPECT_EQ(run.code, 255);
    if (c.box.empty())
      EXPECT_EQ(run.err.find("Ravonix 3"), std::string::npos) << run.err;
    else
      EXPECT_NE(run.err.find("Ravonix 3\n" + c.box), std::string::npos) << run.err;
    EXPECT_NE(run.log.find("-------------------< End >------------------------"), std::string::npos);
    EXPECT_EQ(run.log.find("< Start Main >"), std::string::npos);
  }
}

TEST_F(RavxTest, ALogoOfTheRightSizeThatIsNoVideoIsSkipped) {
  const size_t size = test::ReadFile(dir.File("logo.avi")).size();
  test::WriteFile(dir.File("logo.avi"), std::string(size, 'x'));
  const sRun run = Run();
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.log.find("---\tLogo skipped: logo.avi: "), std::string::npos) << run.log;
  EXPECT_TRUE(run.err.empty()) << run.err;
  ExpectInOrder(run.log, {"< Start Main >", "< End >"});
}

// A server started from the command line runs its game: the plug-in is loaded and handed its callbacks, the host's
// player joins, the game-play data is registered; the debug rotation then changes the map, the game restarts on it
// and the program ends. (The scene itself is not loaded yet: its loading chain stops at the level name.)
TEST_F(RavxTest, AServerFromTheCommandLineRunsItsGameThroughAMapChange) {
  test::WriteFile(dir.File("Autoexec/Autoexec.cfg"), "Debug.QuitAfterTicks 600\nDebug.NextMapAfterTicks 20\n");
  fs::remove(dir.File("Ai.so"));
  fs::copy_file(RAVX_RECORDING_PLUGIN, dir.File("Ai.so"));
  const std::vector<std::string> handOver = {
      "load\n",
      "callback respawn\ncallback respawn-with-weapons\ncallback reload\ncallback weapon-select\n"
      "callback enter-vehicle\ncallback change-seat\ncallback exit-vehicle\ncallback occlusion\n"
      "callback team-command\ncallback file-open\ncallback file-close\n"};
  const struct {
    const char* args;
    const char* login;
    const char* player;  // the plug-in's notice of the host's own player, or none
  } cases[] = {
      {"-profile Joe -server Srv -maps 0", "---\tLogin accepted. Srv\n", "player+ Joe\n"},
      {"-profile Joe -server Srv -maps 0 -dedicated", "---\tDedicated server started. Srv\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(dir.File("plugin.txt"));
    const sRun run = Run(c.args);
    EXPECT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> game = {c.login, "---\tCast 'Brannoc' added.\n", "---\tCast 'Fk' added.\n"};
    std::vector<std::string> lines = {"---\tcBase::Init()\n", "< Start the game >", "---\tcComm: session started.\n"};
    lines.insert(lines.end(), game.begin(), game.end());
    lines.insert(lines.end(), {"---\tNext Level: Demo\n", "---\tcBase::Done()\n", "---\tcBase::Init()\n"});
    lines.insert(lines.end(), game.begin(), game.end());
    lines.insert(lines.end(), {"< Shuting down >", "---\tcGameTask:: done.\n", "---\tcBase::Done()\n", "< End >"});
    ExpectInOrder(run.log, lines);
    EXPECT_EQ(run.log.find("Next Level"), run.log.rfind("Next Level"));
    // The start-up check loads and releases the plug-in; each of the two games loads it, hands it the callbacks in
    // their order, announces the players and the game-play records, and releases it at its end.
    const std::string notices = test::ReadFile(dir.File("plugin.txt"));
    std::vector<std::string> expected = {"load\nrelease\n"};
    for (int game = 0; game < 2; ++game) {
      expected.insert(expected.end(), handOver.begin(), handOver.end());
      if (c.player) expected.push_back(c.player);
      expected.insert(expected.end(), {"weapon DESERTEAGLE\n", "cast Brannoc\n", "cast Fk\n", "release\n"});
    }
    ExpectInOrder(notices, expected);
    EXPECT_EQ(notices.find("player-"), std::string::npos) << notices;
    EXPECT_EQ(notices.rfind("release\n"), notices.size() - 8) << notices;
  }
}

// Help goes to standard output; an argument that is no part of a whole session is named on standard error and in
// the log, and the program ends after its banner.
TEST_F(RavxTest, CommandLineHelpAndRefusals) {
  for (const char* args : {"--help", "-h"}) {
    SCOPED_TRACE(args);
    const sRun run = Run(args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind("Usage: Ravx", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("-join <address>"), std::string::npos) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_EQ(run.log.find("< Initializing >"), std::string::npos);
  }
  const struct {
    const char* args;
    const char* line;
  } refused[] = {
      {"-bogus", "Ravx: unknown argument \"-bogus\""},
      {"-windowed", "Ravx: unknown argument \"-windowed\""},
      {"-profile Player", "Ravx: \"-profile\" alone starts no session"},
      {"-profile Joe -server Srv", "Ravx: \"-server\" needs \"-maps <scene numbers>\" as well"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args);
    const sRun run = Run(c.args);
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Usage: Ravx"), std::string::npos) << run.err;
    const std::string firstLine = run.err.substr(0, run.err.find('\n'));
    EXPECT_NE(run.log.find(firstLine + "\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(std::string("---\tCmd line  : ") + c.args + "\n"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("< Initializing >"), std::string::npos);
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

}  // namespace

namespace {
// The running program is sent a fault signal once its main loop runs. Nothing can be written where the report
// would go beside the program (a folder holds its name, as a read-only install refuses the file), so the report
// goes to the user's data folder and the box, shown by the program started again as its own helper, says so.
TEST_F(RavxTest, ACrashBesideAnUnwritableProgramFolderIsReportedInTheUserDataFolder) {
  fs::create_directories(dir.File("Ravx.RPT"));
  test::WriteFile(dir.File("Autoexec/Autoexec.cfg"), "Debug.QuitAfterTicks 1000000\n");
  const std::string folder = dir.Path();
  const std::string command =
      "cd '" + folder + "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen RAVX_REGISTRY='" + folder +
      "/registry.txt' XDG_DATA_HOME='" + folder + "/data' ./Ravx >out.txt 2>err.txt & pid=$!; "
      "for i in $(seq 200); do grep -q 'Start Main' debug.log 2>/dev/null && break; sleep 0.05; done; "
      "kill -SEGV $pid; wait $pid; echo $? > status.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Ended by the signal after the report; in the sanitizer build the sanitizer's own handler, which comes after
  // ours, ends it with 1.
  EXPECT_EQ(test::ReadFile(dir.File("status.txt")), test::SANITIZED ? "1\n" : "139\n");
  const std::string report = dir.File("data/ravx/Ravx.RPT");
  EXPECT_NE(test::ReadFile(report).find("Exception code: E000000B Segmentation fault\r\n"), std::string::npos);
  const std::string err = test::ReadFile(dir.File("err.txt"));
  EXPECT_NE(err.find("Morvane's EXCEPTION HANDLER\n"), std::string::npos) << err;
  EXPECT_NE(err.find("The report file generated on your computer: '" + report + "'"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_empty(dir.File("Ravx.RPT")));
}
}  // namespace
