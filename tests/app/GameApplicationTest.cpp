#include "app/GameApplication.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "kernel/AiPlugin.h"
#include "kernel/FileManager.h"
#include "kernel/GameEngine.h"
#include "kernel/GameCodIntegrity.h"
#include "kernel/Log.h"
#include "kernel/LogoPlayer.h"
#include "kernel/Variables.h"
#include "kernel/WinProcList.h"
#include "platform/d3d8/D3D8.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"

// The program compiles the values of its shipped pack and logo in; these tests add no pack and play no logo.
const u32 GameCodIntegrity = 0;
const u32 LogoFileSize = 0;

namespace {

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The frame from a shown game window to the end of Run, without packs, plug-in or logo.
class GameApplicationTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(true);
    cWinProcList::Init();
    cWinProcList::AddProcedure(ApplicationWindowProc);
    QuitFlag = 0;
    // The frame needs a device, not a real one.
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    app.cRender::Init();
    ASSERT_EQ(app.InitDisplay(nullptr, 320, 240, 32, 24, 0, 1, 0, 0, "test", false), CR_OK);
    ASSERT_NE(app.GetHwnd(), nullptr);
    EXPECT_EQ(cVariables::GetPtr("System.HWND"), app.GetHwnd());
    InitEngineTasks();
    cGameEngine::InitTime();
    // Every game start loads the plug-in; here the game runs without one.
    SetAiPluginSource([](cAIPlugin** plugin) {
      *plugin = nullptr;
      return 1;
    });
    app.GameTasks = new cGameTasks;
    app.GameTasks->Start();
  }
  void TearDown() override {
    cRender::TempRender = &Application;
    SetAiPluginSource(nullptr);
    cWinProcList::Done();
    cFileManager::Done();
    cVariables::UnregisterAll();
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    platform::ShutdownWindows();
  }
  test::cTempDir dir;
  cGameApplication app;
};

TEST_F(GameApplicationTest, ClosingTheWindowShutsDownOnce) {
  PostMessage(app.GetHwnd(), WM_CLOSE, 0, 0);
  app.Run();
  const std::string log = test::ReadFile("debug.log");
  EXPECT_EQ(Count(log, "< Shuting down >"), 1) << log;
  EXPECT_EQ(Count(log, "---\tSend END message."), 1);
  EXPECT_EQ(app.GameTasks, nullptr);
  EXPECT_EQ(app.GetHwnd(), nullptr);
  EXPECT_EQ(cGameEngine::MailboxNum, 0);
  EXPECT_EQ(QuitFlag, 1);
}

TEST(ApplicationWindowProc, DestroyPostsQuitAndEverythingElsePassesOn) {
  cWinProcList::Init();
  cWinProcList::AddProcedure(ApplicationWindowProc);
  EXPECT_EQ(cWinProcList::WinProc(nullptr, nullptr, WM_DESTROY, 0, 0), 1);
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  cWinProcList::WinProc(nullptr, nullptr, WM_USER, 0, 0);  // passes on to the default
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  cWinProcList::Done();
}

TEST_F(GameApplicationTest, QuitFlagShutsDownOnce) {
  cVariables::CreateAVar("Debug.QuitAfterTicks", 20);
  app.Run();
  const std::string log = test::ReadFile("debug.log");
  EXPECT_EQ(Count(log, "< Shuting down >"), 1) << log;
  EXPECT_EQ(app.GameTasks, nullptr);
  EXPECT_EQ(cVariables::GetPtr("System.Render"), nullptr);
}

// A stepped clock moves the program's time by the step at each main-loop pass, however long the pass takes; the
// clock and the simulation start an hour in, whatever the real clock read (the real time the start-up took is
// never simulated), a step is held to a second, and a step set back to 0 stops the clock rather than letting it
// jump back to the real time.
TEST_F(GameApplicationTest, AStepClockSettingMovesTheTimeByItsStepAtEachPass) {
  cVariables::CreateAVar("Debug.StepClockMs", 7);
  app.TickOnce();
  DWORD at = timeGetTime();
  EXPECT_EQ(at, 3600000u + 7u);
  EXPECT_EQ(cGameEngine::GetSimulatedTime(), at);
  const struct {
    int step;
    DWORD moved;  // per pass
  } rows[] = {{7, 7}, {40, 40}, {5000, 1000}, {0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.step);
    cVariables::CreateAVar("Debug.StepClockMs", row.step);
    for (int pass = 0; pass < 3; ++pass) app.TickOnce();
    EXPECT_EQ(timeGetTime() - at, 3 * row.moved);
    at = timeGetTime();
  }
  platform::UseSystemClock();
  // The program shuts down as at any end, so that its tasks are freed.
  cVariables::CreateAVar("Debug.QuitAfterTicks", 1);
  app.Run();
  EXPECT_EQ(app.GameTasks, nullptr);
}

}  // namespace
