// The sound-manager task, the engine task that starts the sound kit with the engine and shuts it down with it.
// Its one static object registers it with the engine at start-up; the handler stub forwards to the object.
#pragma once
#include "kernel/GameEngine.h"

class cSoundManagerTask {
 public:
  cSoundManagerTask();
  ~cSoundManagerTask();
  cSoundManagerTask(const cSoundManagerTask&) = delete;
  cSoundManagerTask& operator=(const cSoundManagerTask&) = delete;
  void HandleEvent(sEvent* event);
};

// The static task object while it lives (null before static construction and after teardown).
extern cSoundManagerTask* SoundManagerTask;
void SoundManagerTaskHandler(sEvent* event);
