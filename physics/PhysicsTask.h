// The physics engine task: it owns the one physics world, steps it on timer slot 1 every 10 ms, tells the other
// tasks where the world is every frame, carries out the scene task's create and delete requests, and throws the
// world away and builds a new one when a game ends or the network session restarts.
#pragma once
#include "kernel/GameEngine.h"

class cPhEngine;

constexpr int PHYSICS_TIMER_SLOT = 1;

class cPhysicsTask {
 public:
  cPhysicsTask();
  ~cPhysicsTask();
  cPhysicsTask(const cPhysicsTask&) = delete;
  cPhysicsTask& operator=(const cPhysicsTask&) = delete;

  void HandleEvent(sEvent* event);

  cPhEngine* engine = nullptr;

 private:
  void Init();
  // Stops the tick, lets the tasks drop the world and frees it, and drops every queued event that carries a record
  // of the freed world.
  void TearDown();
  void Rebuild();
};

extern cPhysicsTask* PhysicsTask;
// The task's entry in the engine's task table.
void PhysicsTaskHandler(sEvent* event);
