// The engine tasks (network, sound manager, physics) and the five game tasks belong to subsystems above the
// kernel. Each registers its task here from a static initializer; a task nobody registered runs a shell that only
// ends itself when the program ends, so the frame starts and shuts down with any set of subsystems linked in.
#pragma once
#include "kernel/GameEngine.h"

enum eEngineTask { ENGINE_TASK_NETWORK, ENGINE_TASK_SOUND_MANAGER, ENGINE_TASK_PHYSICS, ENGINE_TASK_COUNT };

enum eGameTask {
  GAME_TASK_PLAYER_CONTROL,
  GAME_TASK_GAME,
  GAME_TASK_SOUND_EFFECTS,
  GAME_TASK_SCENE,
  GAME_TASK_DEBUG_LINES,
  GAME_TASK_COUNT
};

// A game task's object is made before its mailbox and freed after the done event reached it: `Create` makes the
// object and sets the owner's global pointer to it, `Free` clears that pointer and frees the object.
struct sGameTaskType {
  tEventHandler handler;
  void* (*Create)();
  void (*Free)(void* object);
};

void RegisterEngineTask(eEngineTask task, tEventHandler handler);
// Work an engine task's start can begin before the task runs, while the program makes its display device (the sound
// output opening on a thread of its own); the task's EV_SYS_INIT waits for it where it must.
void RegisterEngineTaskAhead(eEngineTask task, void (*startAhead)());
void StartEngineTasksAhead();
void RegisterGameTask(eGameTask task, const sGameTaskType& type);

tEventHandler EngineTaskHandler(eEngineTask task);
const sGameTaskType& GameTaskType(eGameTask task);
