// The sound-effects game task: it receives the game, physics, menu and sound events and hands each one to the
// in-level sounds (cSoundEffects) while a level is played, or to the menu sounds otherwise. It also drives the
// in-level sound update from timer slot 4, only while a network game is active.
#pragma once
#include "kernel/GameEngine.h"
#include "sound/SoundRequests.h"

constexpr int SFX_TASK_LEVEL_NAME_SIZE = 128;
constexpr int SFX_UPDATE_TIMER = 4;
constexpr u32 SFX_UPDATE_MS = 50;  // a one-shot timer armed with N fires N + 1 ms later
constexpr int SFX_SUBSCRIPTIONS = 60;

class cSoundEffectsTask {
 public:
  void HandleEvent(sEvent* event);

  u8 HealthStation = 0;  // a health-station sound is running
  u8 AmmoStation = 0;
  u8 InLevel = 0;  // events go to the level's sounds when set, to the menu sounds when clear
  char LevelName[SFX_TASK_LEVEL_NAME_SIZE] = {};
  u8 UpdateSubscribed = 0;
  u32 RecordGeneration = 0;  // the game's release count when the level's sounds were loaded

 private:
  void Init();
  void SoundEffectsDone();
  void NetEvent(const sEvent& event);
};

// The ids the task subscribes to, in order.
extern const u32 SoundEffectsSubscriptions[SFX_SUBSCRIPTIONS];
// A network game is active: the published network record says server or client.
bool NetworkGameActive();

// The task object while the game's task set holds it.
extern cSoundEffectsTask* SoundEffectsTask;
void SoundEffectsTaskHandler(sEvent* event);
