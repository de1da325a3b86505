// The real program, without a display, hosts the demo level from the command line: the level loads through its
// chain to the end, with the level's own files from the packs, the game rules populate it until the world is ready,
// and the program ends cleanly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/TestCommon.h"

namespace {

TEST(LevelLoad, HostedDemoLevelLoadsToItsEnd) {
  test::cTempDir dir;
  test::StageGame(dir, RAVX_RUN_FOLDER, "Debug.QuitAfterTicks 600\n",
                  {"Adapter=dword:0", "Width=dword:640", "Height=dword:480", "BitDepth=dword:32", "VSync=dword:0",
                   "Trilinear=dword:1"});
  const std::string folder = dir.Path();
  const std::string command = "cd '" + folder +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen RAVX_REGISTRY='" +
                              folder +
                              "/registry.txt' ./Ravx -profile Joe -server Srv -maps 0 -gamemode 3 >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  const std::string log = test::ReadFile(folder + "/debug.log");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << log;
  size_t at = 0;
  for (const char* line : {"---\tLogin accepted. Srv\n", "---\tCast 'Fk' added.\n", "---\tScene-tree uploading...\n",
                           "---\tScene-tree done.\n", "---\tScene loaded.\n", "---\tWorld ready.\n",
                           "-------------------< End >------------------------"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << log;
    at = found + std::string(line).size();
  }
  for (const char* fault : {"SCENE NOT FOUND", "FATAL", "collision hull refused", "Can't precache the"})
    EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
}

}  // namespace
