#include "kernel/GameTasks.h"

#include "kernel/Log.h"
#include "kernel/RestartHook.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"

u8 cGameTasks::Started = 0;
u8 cGameTasks::RestartRequested = 0;
u8 QuitFlag = 0;

namespace {
constexpr int Capacity[GAME_TASK_COUNT] = {100, 500, 500, 500, 500};
// The scene task owns what the others lean on, so it goes last.
constexpr eGameTask FreeOrder[GAME_TASK_COUNT] = {GAME_TASK_DEBUG_LINES, GAME_TASK_PLAYER_CONTROL,
                                                  GAME_TASK_SOUND_EFFECTS, GAME_TASK_GAME, GAME_TASK_SCENE};
constexpr u32 TICK_LOG_MS = 3000;
constexpr s32 MAX_START_DELAY_MS = 10000;
}  // namespace

cGameTasks::cGameTasks() : Tasks{}, Render(cVariables::GetPtr("System.Render")), LastTickLog(0) {
  Started = 0;
  RestartRequested = 0;
}

void cGameTasks::Start() {
  if (Started || RestartRequested) return;
  logWrite(" ");
  logWrite("-----------------< Loading >---------------------");
  logWrite(" ");
  if (cVariables::AddCfgFile("Autoexec\\Autoexec.cfg"))
    logWrite("---\tAutoexec.cfg loaded.");
  else
    logWrite("***\tAutoexec.cfg cannot be read: the settings keep their defaults.");
  for (int i = 0; i < GAME_TASK_COUNT; ++i) {
    const sGameTaskType& type = GameTaskType(eGameTask(i));
    Tasks[i] = nullptr;
    Tasks[i] = type.Create();
    cGameEngine::GenerateNewMailbox(type.handler, Capacity[i]);
  }
  Started = 1;
  // "Debug.StartDelayMs" stands for a slow start (a loaded machine) in test runs: the real time the start takes
  // must not change a match played on the stepped clock.
  const s32 delay = cVariables::GetInt("Debug.StartDelayMs");
  if (delay > 0) Sleep(DWORD(delay < MAX_START_DELAY_MS ? delay : MAX_START_DELAY_MS));
  LastTickLog = timeGetTime();
  logWrite(" ");
  logWrite("---------------< Start the game >----------------");
  logWrite(" ");
}

void cGameTasks::Tick() {
  if (!Started) return;
  if (RestartRequested) {
    Restart();
    return;
  }
  const u32 now = timeGetTime();
  if (now - LastTickLog > TICK_LOG_MS) {
    logWrite("---\tTick");
    LastTickLog = now;
  }
}

void cGameTasks::TearDown(bool restart) {
  logWrite("---\tSend END message.");
  cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
  if (restart) cGameEngine::AddEvent(EV_SESSION_RESTART, nullptr);
  // Every task must have handled the done event before its object goes away.
  cGameEngine::TickUntilDelivered(EV_SYS_DONE);
  for (const eGameTask task : FreeOrder) {
    if (Tasks[task]) GameTaskType(task).Free(Tasks[task]);
    Tasks[task] = nullptr;
  }
}

void cGameTasks::Restart() {
  TearDown(true);
  if (auto hook = GetRestartHook()) hook();
  RestartRequested = 0;
  Started = 0;
  cVariables::DeleteCfgFiles();
  Start();
}

void cGameTasks::End() {
  TearDown(false);
  Started = 0;
  QuitFlag = 1;
}
