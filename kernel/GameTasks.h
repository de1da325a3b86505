// The five game tasks of a running game: player control, game, sound effects, scene and debug lines. The task set
// brings them to life in that order, ticks with the main loop, and tears them down for a restart or for good.
#pragma once
#include "kernel/TaskRegistry.h"
#include "kernel/Types.h"

class cGameTasks {
 public:
  cGameTasks();
  void Start();
  void Tick();
  void Restart();
  void End();

  void* Tasks[GAME_TASK_COUNT];
  void* Render;  // the renderer, as published in "System.Render"
  u32 LastTickLog;

  static u8 Started;
  static u8 RestartRequested;

 private:
  void TearDown(bool restart);
};

// Set when the program is to end; the program frame's main loop shuts down on it.
extern u8 QuitFlag;
