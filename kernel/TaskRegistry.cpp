/*
 * Maps each engine and game task to the functions that run it, with shells as defaults. The tables
 * have constant initial values, so they are ready before static initializers in other files
 * register their tasks. A registration overwrites its slot, and the last one wins. Register before
 * the frame looks the task up, since a lookup returns whatever the slot holds then.
 */
#include "kernel/TaskRegistry.h"

namespace {

// Stands in for an engine task: it stays until the program shuts down.
void EngineShell(sEvent* event) {
  if (event->id == EV_SYS_INIT) cGameEngine::SkipTaskTime();
  if (event->id == EV_SYS_SHUTDOWN) cGameEngine::StopTask();
}

// Stands in for a game task: it stays until the game ends or restarts.
void GameShell(sEvent* event) {
  if (event->id == EV_SYS_DONE) cGameEngine::StopTask();
}

struct sShellObject {
  u32 unused;
};
void* CreateShell() { return new sShellObject; }
void FreeShell(void* object) { delete static_cast<sShellObject*>(object); }

tEventHandler EngineTasks[ENGINE_TASK_COUNT] = {EngineShell, EngineShell, EngineShell};
void (*EngineTasksAhead[ENGINE_TASK_COUNT])() = {};
sGameTaskType GameTasks[GAME_TASK_COUNT] = {
    {GameShell, CreateShell, FreeShell}, {GameShell, CreateShell, FreeShell}, {GameShell, CreateShell, FreeShell},
    {GameShell, CreateShell, FreeShell}, {GameShell, CreateShell, FreeShell},
};

}  // namespace

void RegisterEngineTask(eEngineTask task, tEventHandler handler) {
  // A null handler or a task out of range is ignored, so a slot always holds something that can be
  // called.
  if (task >= 0 && task < ENGINE_TASK_COUNT && handler) EngineTasks[task] = handler;
}

void RegisterEngineTaskAhead(eEngineTask task, void (*startAhead)()) {
  // Null is accepted here, unlike for a handler: it means that there is no early work.
  if (task >= 0 && task < ENGINE_TASK_COUNT) EngineTasksAhead[task] = startAhead;
}

void StartEngineTasksAhead() {
  for (auto start : EngineTasksAhead)
    if (start) start();
}

void RegisterGameTask(eGameTask task, const sGameTaskType& type) {
  // Handler, Create and Free are replaced together or not at all, because Free must match the
  // object that Create made.
  if (task >= 0 && task < GAME_TASK_COUNT && type.handler && type.Create && type.Free) GameTasks[task] = type;
}

// The index is used unchecked: pass a real task, not the COUNT value.
tEventHandler EngineTaskHandler(eEngineTask task) { return EngineTasks[task]; }
const sGameTaskType& GameTaskType(eGameTask task) { return GameTasks[task]; }
