#include "app/GameApplication.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "kernel/AiPlugin.h"
#include "kernel/CommandLine.h"
#include "kernel/FileManager.h"
#include "kernel/GameCodIntegrity.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/Log.h"
#include "kernel/LogName.h"
#include "kernel/LogoPlayer.h"
#include "kernel/ServerRole.h"
#include "kernel/SystemInfo.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "kernel/WinProcList.h"
#include "kernel/WindowsMemoryManager.h"
#include "platform/win/Clock.h"
#include "platform/win/HeapPages.h"
#include "platform/win/MessageBox.h"

cGameApplication Application;

namespace {
constexpr const char* GAME_NAME = "Ravonix 3";
constexpr const char* GAME_VERSION = "v1.0";
constexpr const char* DASHES = "-------------------------------------------------";
constexpr UINT BOX_STYLE = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr int ICON_RESOURCE = 150;
constexpr s32 MAX_CLOCK_STEP_MS = 1000;  // one pass never jumps the game further than a second
constexpr DWORD STEPPED_CLOCK_START_MS = 3600000;  // an hour: past every time the start-up itself can have read
// Files kept in memory once read. Every menu label opens its glyph file (".fa"): 750 inflations of the same pack
// entry before the first menu frame without it.
constexpr const char* CacheNames[] = {".bon",    ".shd",         ".lng", "flash.fv", ".dat", ".human",
                                      ".option", "\\Config\\", ".lib", ".fa"};

// The engine tasks live for the whole run; they become tasks 0, 1 and 2.
struct sEngineTaskSpec {
  eEngineTask task;
  int capacity;
};
constexpr sEngineTaskSpec EngineTaskSpecs[] = {
    {ENGINE_TASK_NETWORK, 200}, {ENGINE_TASK_SOUND_MANAGER, 100}, {ENGINE_TASK_PHYSICS, 500}};
}  // namespace

void InitEngineTasks() {
  cGameEngine::Init();
  for (const auto& spec : EngineTaskSpecs) cGameEngine::GenerateNewMailbox(EngineTaskHandler(spec.task), spec.capacity);
}

LRESULT ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 1;
  }
  return cWinProcList::WinProc(ApplicationWindowProc, window, message, wParam, lParam);
}

void cGameApplication::Init() {
  QuitFlag = 0;
  // The desktop's colour depth and the sticky keys are left as the user has them.
  HINSTANCE instance = static_cast<HINSTANCE>(cVariables::GetPtr("Global_WIN32_hInstance"));
  ShowCursor(FALSE);
  HICON icon = LoadIcon(instance, MAKEINTRESOURCE(ICON_RESOURCE));
  // A dedicated server from the command line has no screen: no intro window, no logo, a device that draws nothing.
  if (HeadlessProgram) platform::SetD3D8Backend(platform::eD3D8Backend::Headless);
  HWND intro = HeadlessProgram ? nullptr : CreateIntroWindow(instance, icon);
  // The sound output opens on a thread while the display device starts. Not beside the graphics driver's load,
  // which the intro window brought in: the loader's many mapping changes then cost more than the thread saves.
  if (!HeadlessProgram) StartEngineTasksAhead();
  logWrite("----------------< Initializing >-----------------");
  logWrite("%s", "");
  if (!cFileManager::AddPack("Language.cod", 0)) {
    // Say which file is wrong rather than end without a word.
    logWrite("***\tLanguage.cod is missing or damaged");
    MessageBox(intro, "THE FILE LANGUAGE.COD IS MISSING OR DAMAGED.\nPLEASE REINSTALL THE GAME!", GAME_NAME, BOX_STYLE);
    std::exit(-1);
  }
  if (!cFileManager::AddPack("Game.Cod", GameCodIntegrity)) {
    MessageBox(intro, "THE COD FILE IS DAMAGED.\nPLEASE REINSTALL THE GAME!", GAME_NAME, BOX_STYLE);
    std::exit(-1);
  }
  cWinProcList::AddProcedure(ApplicationWindowProc);
  // The plug-in must load; an interface it hands out is given back at once, and the library stays for the sessions.
  LoadAiPlugin();
  ReleaseAiPlugin();
  for (const char* name : CacheNames) cFileManager::AddCacheName(name);
  cRender::Init();
  AddIcon(icon);
  char title[128];
  std::snprintf(title, sizeof title, "%s ( %s %s - %s )", GAME_NAME, GAME_VERSION, __DATE__, __TIME__);
  SetCursor(nullptr);
  if (!HeadlessProgram) {
    LogoPlayer.Open("logo.avi", intro, LogoFileSize);
    LogoPlayer.Play();
  }
  // Full screen unless the settings ask for a window ("D3D_Windowed" 1 beside the display values).
  DWORD windowedSetting = 0;
  const int fullScreen = cRender::ReadRegistryValue("D3D_Windowed", &windowedSetting) && windowedSetting ? 0 : 1;
  InitDisplay(nullptr, 800, 600, 32, 24, 0, fullScreen, 0, 0, title, false);
  // The player draws into the intro window: it lets go of it before the window goes.
  LogoPlayer.Close();
  DestroyIntroWindow(intro, instance);
  cInput::Init();
  InitEngineTasks();
  cGameEngine::InitTime();
  logWrite(" ");
  logWrite("----------------< Start Main >-------------------");
  logWrite(" ");
  // What the tasks load for play, and the menu pages not shown first, are not drawn by the first menu frame: their
  // pictures are made as a draw needs them, the rest over the frames after the first.
  UploadsHeld = !HeadlessProgram;
  if (UploadsHeld) GetTextureManager().HoldUploads(true);
  GameTasks = new cGameTasks;
  GameTasks->Start();
}

void cGameApplication::Run() {
  MSG msg{};
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  while (msg.message != WM_QUIT) {
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else if (!QuitFlag) {
      TickOnce();
    } else {
      Shutdown();
    }
  }
  // A quit from the window's destruction still shuts down, once.
  if (!QuitFlag) Shutdown();
}

void cGameApplication::TickOnce() {
  StepClock();
  const u32 framesBefore = GetFramesBegun();
  cGameEngine::Tick();
  if (GameTasks) GameTasks->Tick();
  // Until a task draws the scene, the window still shows a cleared frame each pass; nobody looks at the window of
  // a dedicated server.
  if (GetFramesBegun() == framesBefore && !NoViewer) ShowEmptyFrame();
  if (UploadsHeld && GetFramesBegun() != framesBefore) {
    GetTextureManager().HoldUploads(false);
    UploadsHeld = false;
  }
  // Test runs and demos may end themselves after a number of main-loop passes (0: never).
  const s32 quitAfter = cVariables::GetInt("Debug.QuitAfterTicks");
  if (quitAfter > 0 && ++Ticks >= u32(quitAfter)) QuitFlag = 1;
}

// Test runs and bot matches may run on a stepped clock ("Debug.StepClockMs" N > 0): from the first pass that sees
// the setting (the Autoexec is read once the tasks run), the program's time moves N ms per main-loop pass, however
// long the pass takes, so a match runs as fast as the machine allows and the same way every time. The clock, and
// the simulation with it, start at the same fixed time in every run, whatever the real clock read: the real time
// the start-up took (longer on a loaded machine) would otherwise be simulated in the first passes, or be the
// distance to every time stamped at zero, and change the whole match. Only a start-up that took longer than that
// fixed time goes on from the real clock. It stays stepped to the end of the run.
void cGameApplication::StepClock() {
  const s32 step = cVariables::GetInt("Debug.StepClockMs");
  if (step <= 0 && !ClockStepped) return;
  if (!ClockStepped) {
    const DWORD real = timeGetTime();
    platform::UseManualClock(real < STEPPED_CLOCK_START_MS ? STEPPED_CLOCK_START_MS : real);
    cTimer::LastTime = timeGetTime();
    cGameEngine::InitTime();
    ClockStepped = true;
  }
  if (step > 0) platform::AdvanceManualClock(DWORD(step > MAX_CLOCK_STEP_MS ? MAX_CLOCK_STEP_MS : step));
}

void cGameApplication::Shutdown() { ShutdownSequence(true); }
void cGameApplication::ShutdownWithoutMenuLeave() { ShutdownSequence(false); }

void cGameApplication::ShutdownSequence(bool menuLeave) {
  // A loop that sees QuitFlag again before the quit message arrives must not tear down twice.
  if (ShutDown) return;
  ShutDown = true;
  if (menuLeave) cGameEngine::AddEvent(EV_MENU_LEAVE, nullptr);
  logWrite(" ");
  logWrite("---------------< Shuting down >------------------");
  logWrite(" ");
  if (GameTasks) {
    GameTasks->End();
    delete GameTasks;
    GameTasks = nullptr;
  }
  Sleep(150);
  cGameEngine::AddSystemEvent(EV_SYS_SHUTDOWN, nullptr);
  cGameEngine::TickUntilDelivered(EV_SYS_SHUTDOWN);
  cGameEngine::Done();
  cInput::Done();
  cRender::Done();
  UnloadAiPlugin();
  PostQuitMessage(0);
}

void FinalTeardown() {
  cFileManager::Debug();
  cFileManager::Done();
  cWinProcList::Done();
  cTimer::Done();
  cVariables::DeleteCfgFiles();
  cVariables::UnregisterAll();
  cWindowsMemoryManager::Integrity_Check();
  cWindowsMemoryManager::Done();
  logWrite("%s", "");
  logWrite("-------------------< End >------------------------");
}

int WinMain(HINSTANCE instance, HINSTANCE, const char* commandLine, int) {
  std::atexit(FinalTeardown);
  logOpenAs(CommandLineLogName(commandLine).c_str());  // "" is debug.log
  cWindowsMemoryManager::Init();
  cVariables::SetPtr("Global_WIN32_hInstance", instance);
  cWinProcList::Init();
  cTimer::Init();
  logWrite("-------------< %s %s PC >-------------", GAME_NAME, GAME_VERSION);
  logWrite("---\tBuild date/time: %s - %s", __DATE__, __TIME__);
  logWrite("%s", DASHES);
  logWrite("%s", "");
  logWrite("-------------< System information >--------------");
  cSystemInfo::Init();
  logWrite("---\tCmd line  : %s", commandLine ? commandLine : "");
  logWrite("%s", DASHES);
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  logOpenStat();
  logWriteStat("%s,%s,%d.%d.%d,%d:%d\n", __DATE__, __TIME__, local ? local->tm_year + 1900 : 0,
               local ? local->tm_mon + 1 : 0, local ? local->tm_mday : 0, local ? local->tm_hour : 0,
               local ? local->tm_min : 0);
  cFileManager::Init(true);
  // A line that is no whole session request is refused with its reason, where a user sees it and in the log.
  const std::string problem = CheckCommandLine(commandLine);
  if (problem == COMMAND_LINE_HELP) {
    std::fputs(CommandLineUsage().c_str(), stdout);
    return 0;
  }
  if (!problem.empty()) {
    const std::string line = "Ravx: " + problem;
    logWrite("%s", line.c_str());
    std::fprintf(stderr, "%s\n%s", line.c_str(), CommandLineUsage().c_str());
    return -1;
  }
  if (!ParseCommandLine(commandLine)) return -1;
  HeadlessProgram = CommandLineSession && CommandLineOptions.ServerFlag && CommandLineOptions.DedicatedFlag ? 1 : 0;
  // The start-up to the menu writes much fresh memory (driver buffers, sound mixer, pictures, tables): in 2 MB pages
  // it takes a fraction of the faults. A dedicated server keeps its small pages and its lean memory.
  if (!HeadlessProgram) platform::UseLargeHeapPages();
  logWrite("%s", "");
  Application.Init();
  Application.Run();
  return 0;
}
