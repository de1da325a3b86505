/*
 * Ties the sound kit's life to the engine's. A static object registers an event handler and an
 * early opener while statics are constructed; the handler then forwards events to that object,
 * which opens the kit at system init and shuts it down at system shutdown.
 */
#include "sound/SoundManagerTask.h"

#include "kernel/Log.h"
#include "kernel/TaskRegistry.h"
#include "sound/SoundManager.h"

cSoundManagerTask* SoundManagerTask = nullptr;

namespace {
cSoundManagerTask SoundManagerTaskObject;
}  // namespace

void SoundManagerTaskHandler(sEvent* event) {
  // Drops events that come after the destructor has cleared the pointer.
  if (SoundManagerTask && event) SoundManagerTask->HandleEvent(event);
}

cSoundManagerTask::cSoundManagerTask() {
  SoundManagerTask = this;
  RegisterEngineTask(ENGINE_TASK_SOUND_MANAGER, SoundManagerTaskHandler);
  // Init later waits for the opening that this starts.
  RegisterEngineTaskAhead(ENGINE_TASK_SOUND_MANAGER, cSoundManager::OpenAhead);
}

cSoundManagerTask::~cSoundManagerTask() { SoundManagerTask = nullptr; }

void cSoundManagerTask::HandleEvent(sEvent* event) {
  switch (event->id) {
    case EV_SYS_INIT:
      for (u32 id = EV_SNDMGR_SPARE_1; id <= EV_SNDMGR_SPARE_4; ++id) cGameEngine::SubscribeToEvent(id);
      logWrite("-----------------------------------------------");
      logWrite("---\tSoundManager::Init()");
      cSoundManager::Init(true, SOUND_MANAGER_MIX_RATE);
      break;
    case EV_SYS_SHUTDOWN:
      logWrite("---\tSoundManager::Done()");
      cSoundManager::Done();
      cGameEngine::StopTask();
      break;
    default:
      break;
  }
}
