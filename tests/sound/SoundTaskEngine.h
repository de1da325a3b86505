// The game engine on its manual clock with the sound-effects task in a mailbox, for the tests that drive the task
// through events.
#pragma once
#include "kernel/GameEngine.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"
#include "sound/SoundEffectsTask.h"

namespace test {

struct sSoundTaskEngine {
  static void Start() {
    platform::UseManualClock(1000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
  }
  void CreateTask() {
    const sGameTaskType& type = GameTaskType(GAME_TASK_SOUND_EFFECTS);
    object = type.Create();
    task = cGameEngine::GenerateNewMailbox(type.handler, 500);
  }
  // The task's done sequence, then the engine and the clock back as they were.
  void Stop() {
    if (SoundEffectsTask) {
      cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
      cGameEngine::TickUntilDelivered(EV_SYS_DONE);
      GameTaskType(GAME_TASK_SOUND_EFFECTS).Free(object);
    }
    cVariables::SetPtr("Network.Send", nullptr);
    cGameEngine::Done();
    platform::UseSystemClock();
  }
  static void Post(u32 id, void* data = nullptr) {
    cGameEngine::AddEvent(id, data);
    cGameEngine::TickUntilDelivered(id);
  }
  void* object = nullptr;
  int task = -1;
};

}  // namespace test
