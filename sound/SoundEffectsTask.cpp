/*
 * Turns engine events into calls on SoundEffects while InLevel is set and on cMenuSounds
 * otherwise. HandleEvent deals with start and end, menu, volume and animation cues; the rest goes
 * to NetEvent, and only while a network game is active. A level needs its name first, then the
 * loaded scene, which fills SoundEffects, and then the game start, which begins the music and the
 * update timer. Each update handled starts the timer again. Depending on the event, the data
 * pointer is a record, a request holding one, a pointer to a number, or the number itself.
 */
#include "sound/SoundEffectsTask.h"

#include "Graphics_Engine/SoundNotify.h"
#include "game/Base.h"
#include "game/GameRecords.h"
#include "kernel/Log.h"
#include "kernel/TaskRegistry.h"
#include "kernel/TextField.h"
#include "sound/MenuSounds.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"
#include "world/WorldRequest.h"

// Set by CreateTask and cleared by FreeTask; the handler ignores events while it is null.
cSoundEffectsTask* SoundEffectsTask = nullptr;

// Subscribed to together in Init. EV_SFX_UPDATE is not among them, because it is subscribed to
// when a game first starts.
const u32 SoundEffectsSubscriptions[SFX_SUBSCRIPTIONS] = {
    EV_SYS_DEACTIVATED,      EV_SYS_ACTIVATED,        EV_SESSION_SCENE_LOADED,   EV_GAME_SOLDIER_CREATED,
    EV_GAME_DELETE_SOLDIER,  EV_GAME_VEHICLE_CREATED, EV_GAME_DELETE_VEHICLE,    EV_GAME_HK_CREATED,
    EV_GAME_DELETE_HK,       EV_GAME_RELOAD_WEAPON,   EV_GAME_CHANGE_WEAPON,     EV_GAME_LEVEL_NAME,
    EV_OBJ_CREATED,          EV_OBJ_DELETED,          EV_OBJ_GEAR_CHANGED,       EV_COLL_COLLISION,
    EV_INPUT_KEY_DOWN,       EV_INPUT_KEY_UP,         EV_OBJ_SHOT,               EV_OBJ_PROJECTILE_LAUNCHED,
    EV_OBJ_HIT,              EV_SFX_MASTER_VOLUME,    EV_SFX_MUSIC_VOLUME,       EV_SFX_EFFECT_VOLUME,
    EV_SFX_SPARE_06,         EV_SFX_SPARE_07,         EV_MENU_ENTER,             EV_MENU_LEAVE,
    EV_MENU_FOCUS,           EV_MENU_CLICK,           EV_MENU_START_GAME,        EV_MENU_SOUND_APPLIED,
    EV_SFX_SCENE_STARTED,    EV_SESSION_PHYSICS_RESTART, EV_SFX_ANIM_NOTIFY,     EV_SFX_ANIM_NOTIFY_EX,
    EV_SFX_PLAYER_ACTION,    EV_SFX_USE,              EV_SFX_RELEASE,            EV_SFX_ZOOM,
    EV_SFX_ZOOM_STEP,        EV_SFX_NIGHTVISION,      EV_SFX_FAST_MESSAGE,       EV_SFX_GAME_MESSAGE,
    EV_SFX_DAMAGE,           EV_SFX_EAX,              EV_SFX_TARGET_LOCK,        EV_SFX_TARGET_UNLOCK,
    EV_SFX_AMMO_STATION,     EV_SFX_HEALTH_STATION,   EV_SFX_ADD_AMMO,           EV_SFX_ADD_HEALTH,
    EV_SFX_CALL_HK,          EV_SFX_CALL_HK_CLICK,    EV_SFX_CALL_HK_OK,         EV_SFX_EMPTY_WEAPON,
    EV_SFX_OPERATION_MODE,   EV_SFX_MUSIC,            EV_NET_RESTART,            EV_NET_STOP};

namespace {
void* CreateTask() {
  SoundEffectsTask = new cSoundEffectsTask();
  return SoundEffectsTask;
}

void FreeTask(void* object) {
  // Cleared only if it is the object being freed, so freeing an older task does not lose a newer
  // one.
  if (SoundEffectsTask == object) SoundEffectsTask = nullptr;
  delete static_cast<cSoundEffectsTask*>(object);
}

// The variable exists for its initializer, which registers the task during static initialization
// without a call from elsewhere.
const bool Registered = [] {
  RegisterGameTask(GAME_TASK_SOUND_EFFECTS, {SoundEffectsTaskHandler, CreateTask, FreeTask});
  return true;
}();

// Here data points to the number, so it must not be null; the volume cases test that first.
int Percent(const void* data) { return *static_cast<const int*>(data); }
// Here the pointer itself carries the number and must not be followed. Null simply reads as zero.
intptr_t Value(const void* data) { return reinterpret_cast<intptr_t>(data); }

// The cast is needed, since delete on a void pointer would not run the destructor. Null is
// allowed.
void FreeCue(void* data) { delete static_cast<cSoundNotify*>(data); }

// The game record a delete request carries, null without one.
template <typename Record>
const Record* RequestRecord(const void* data) {
  // The record's type is not checked: the caller must name the one that belongs to the event's id.
  return data ? static_cast<const Record*>(static_cast<const sWorldRequest*>(data)->record) : nullptr;
}
}  // namespace

bool NetworkGameActive() {
  // A server and a client both count as a network game; without a record there is none.
  const cNetworkSend* record = cGameEngine::NetworkRecord();
  return record && (record->ServerActive || record->ClientActive);
}

void SoundEffectsTaskHandler(sEvent* event) {
  if (SoundEffectsTask && event) SoundEffectsTask->HandleEvent(event);
}

void cSoundEffectsTask::Init() {
  InLevel = 0;
  // Without a sound object nothing is subscribed to, so the task is not asked for the events in
  // the list.
  if (!cSoundManager::GetSound()) return;
  for (const u32 id : SoundEffectsSubscriptions) cGameEngine::SubscribeToEvent(id);
  logWrite("---\tSoundEffectsTask Init");
  cGameEngine::SkipTaskTime();
}

void cSoundEffectsTask::SoundEffectsDone() {
  // Makes a repeated call harmless: when EV_NET_STOP and EV_NET_RESTART both come, the second
  // finds InLevel already cleared.
  if (!InLevel) return;
  logWrite("---\tSoundEffects Done.");
  // Goes first so that no update reaches SoundEffects after Done.
  cGameEngine::StopTimer(SFX_UPDATE_TIMER);  // also drops the queued update
  SoundEffects.StopLevelMusic();
  SoundEffects.Done();
  cSoundManager::Flush();
  InLevel = 0;
}

void cSoundEffectsTask::HandleEvent(sEvent* event) {
  void* data = event->data;
  switch (event->id) {
    case EV_SYS_INIT:
      Init();
      return;
    case EV_SYS_DONE:
      // Just one of the two sound sets is in use at a time, and InLevel tells which one has to be
      // shut down.
      if (InLevel) {
        SoundEffects.StopLevelMusic();
        SoundEffects.Done();
      } else {
        cMenuSounds::Done();
      }
      logWrite("---\tSoundEffectsTask Done");
      cGameEngine::StopTimer(SFX_UPDATE_TIMER);
      cGameEngine::StopTask();
      cGameEngine::SkipTaskTime();
      return;
    case EV_SYS_DEACTIVATED:
    case EV_SYS_ACTIVATED: {
      const bool off = event->id == EV_SYS_DEACTIVATED;
      if (InLevel)
        SoundEffects.SetDeactivated(off);
      else
        cMenuSounds::SetMuted(off);
      return;
    }
    case EV_NET_STOP:
    case EV_NET_RESTART:
      SoundEffectsDone();
      return;
    case EV_SESSION_SCENE_LOADED:
      // Uses the name stored by EV_GAME_LEVEL_NAME, so that event must have come before.
      SoundEffects.LoadLevel(LevelName);
      // Remembers which generation of game records the sound slots will point into; EV_SFX_UPDATE
      // compares it before each update.
      RecordGeneration = cBase::RecordGeneration;
      // Station flags left from the last level would otherwise keep the pickup sounds of this one
      // silent.
      HealthStation = AmmoStation = 0;
      InLevel = 1;
      return;
    case EV_MENU_CLICK:
      if (InLevel)
        SoundEffects.PlayMenuClick();
      else
        cMenuSounds::PlayClick();
      return;
    case EV_MENU_FOCUS:
      if (InLevel)
        SoundEffects.PlayMenuFocus();
      else
        cMenuSounds::PlayFocus();
      return;
    case EV_MENU_ENTER:
      // Ends the level before the menu sounds start and clears InLevel, so clicks and volume
      // changes go to cMenuSounds from here on.
      SoundEffectsDone();
      cMenuSounds::Init();
      cMenuSounds::PlayMusic(0);
      return;
    case EV_MENU_LEAVE:
      if (InLevel) return;
      cMenuSounds::StopAllMusic();
      cMenuSounds::Done();
      cSoundManager::Flush();
      // Set before any scene is loaded: the menu sounds are gone, so later events must no longer
      // be sent to them.
      InLevel = 1;
      return;
    case EV_MENU_START_GAME:
      InLevel = 1;
      // Without a loaded level no music and no timer start, though InLevel stays set.
      if (!SoundEffects.LevelLoaded) return;
      SoundEffects.StartLevelMusic();
      SoundEffects.ApplySoundSettings();
      // Once per task: the engine keeps every subscription, so each start would add another delivery.
      if (!UpdateSubscribed) cGameEngine::SubscribeToEvent(EV_SFX_UPDATE);
      UpdateSubscribed = 1;
      cGameEngine::InitTimer(SFX_UPDATE_TIMER, EV_SFX_UPDATE);
      // Starts the first interval only; NetEvent starts the timer again after each update.
      cGameEngine::StartTimer(SFX_UPDATE_TIMER, SFX_UPDATE_MS);
      return;
    case EV_MENU_SOUND_APPLIED:
      if (InLevel)
        SoundEffects.ApplySoundSettings();
      else
        cMenuSounds::ApplySoundSettings();
      return;
    case EV_GAME_LEVEL_NAME:
      // The name may come from the server: it is cut to the field here and checked where it becomes a path.
      if (!CopyTextField(LevelName, static_cast<const char*>(data)))
        logWrite("***\tSoundEffectsTask: level name cut to %d characters", SFX_TASK_LEVEL_NAME_SIZE - 1);
      return;
    case EV_SFX_MASTER_VOLUME:
      // Percent follows the pointer, so an event without data has to be dropped here.
      if (!data) return;
      if (InLevel)
        SoundEffects.SetMasterVolume(Percent(data));
      else
        cMenuSounds::SetMasterVolume(Percent(data));
      return;
    case EV_SFX_MUSIC_VOLUME:
      if (!data) return;
      if (InLevel)
        SoundEffects.SetMusicVolume(Percent(data));
      else
        cMenuSounds::SetMusicVolume(Percent(data));
      return;
    case EV_SFX_EFFECT_VOLUME:
      if (!data) return;
      if (InLevel)
        SoundEffects.SetEffectVolume(Percent(data));
      else
        cMenuSounds::SetEffectVolume(Percent(data));
      return;
    case EV_SFX_ANIM_NOTIFY:
    case EV_SFX_ANIM_NOTIFY_EX: {
      // The cue is always this task's: queued for the update, or given back at once.
      const int kind = event->id == EV_SFX_ANIM_NOTIFY ? 2 : 5;
      // QueueEvent is asked only when the first two conditions hold. When it returns true the cue
      // belongs to the queue; in every other case it is deleted below, so it is neither leaked nor
      // freed twice.
      const bool queued = NetworkGameActive() && SoundEffects.LevelSoundActive && SoundEffects.QueueEvent(data, kind);
      if (!queued) FreeCue(data);
      return;
    }
    default:
      if (NetworkGameActive()) NetEvent(*event);
      return;
  }
}

// The cases that do nothing unless a network game is active.
void cSoundEffectsTask::NetEvent(const sEvent& event) {
  void* data = event.data;
  cSoundEffects& sfx = SoundEffects;
  switch (event.id) {
    case EV_OBJ_PROJECTILE_LAUNCHED: sfx.QueueEvent(data, 0); break;
    case EV_OBJ_HIT:
      // One hit makes two requests for the queue, of kinds 1 and 6, with the same data.
      sfx.QueueEvent(data, 1);
      sfx.QueueEvent(data, 6);
      break;
    case EV_OBJ_SHOT: sfx.QueueEvent(data, 7); break;
    case EV_COLL_COLLISION: sfx.QueueEvent(data, 4); break;
    case EV_SFX_PLAYER_ACTION: sfx.QueueEvent(data, 3); break;
    case EV_GAME_SOLDIER_CREATED: {
      sSoldierRecord* soldier = static_cast<sSoldierRecord*>(data);
      // The slot has to exist before the respawn sound, which is played from its definitions.
      // LoadHuman tests for null itself; reading objectNumber below needs its own test.
      sfx.LoadHuman(soldier);
      if (soldier) sfx.PlayRespawn(soldier->objectNumber);
      break;
    }
    case EV_GAME_DELETE_SOLDIER: {
      const sSoldierRecord* soldier = RequestRecord<sSoldierRecord>(data);
      if (!soldier) break;
      // ReleaseSoldier must stay last, since the three calls before it look up the soldier's slot
      // and read its definitions, position and channels.
      sfx.PlayLocalDeath(soldier->objectNumber);
      sfx.PlayDeath(soldier->objectNumber);
      sfx.RemoveSoldier(soldier->objectNumber);
      sfx.ReleaseSoldier(soldier->objectNumber);
      break;
    }
    case EV_GAME_HK_CREATED: sfx.LoadHK(static_cast<const sHkRecord*>(data)); break;
    case EV_GAME_DELETE_HK: {
      const sHkRecord* hk = RequestRecord<sHkRecord>(data);
      // The sounds are found by a key made from the record, so the record is read here while the
      // request still carries it.
      if (hk) sfx.ReleaseHK(cSoundEffects::HKKey(*hk));
      break;
    }
    case EV_GAME_VEHICLE_CREATED: sfx.LoadVehicle(static_cast<const sVehicleRecord*>(data)); break;
    case EV_GAME_DELETE_VEHICLE: {
      const int key = cSoundEffects::VehicleKey(RequestRecord<sVehicleRecord>(data));
      // A negative key names no vehicle, and there is nothing to stop or release.
      if (key < 0) break;
      // The engine sounds are stopped while the vehicle's slot still exists to find them by.
      sfx.StopEngineSounds(key);
      sfx.ReleaseVehicle(key);
      break;
    }
    case EV_GAME_RELOAD_WEAPON: sfx.PlayReload(Value(data)); break;
    case EV_GAME_CHANGE_WEAPON: sfx.PlayChangeWeapon(Value(data)); break;
    case EV_SFX_UPDATE:
      // The game task runs first in a step: its restart may have freed the records our slots point to before our
      // own restart notice comes (and a server's shutdown sends none).
      if (RecordGeneration == cBase::RecordGeneration) sfx.Update();
      // Started again even when the update was skipped, so updates resume once the generations
      // match. An update event that comes with no network game active does not get here, and the
      // timer then waits for the next EV_MENU_START_GAME.
      cGameEngine::StartTimer(SFX_UPDATE_TIMER, SFX_UPDATE_MS);
      break;
    case EV_SFX_USE: sfx.PlayUse(Value(data)); break;
    case EV_SFX_RELEASE: sfx.PlayRelease(Value(data)); break;
    case EV_SFX_ZOOM: sfx.PlayZoom(static_cast<const sZoomSound*>(data)); break;
    case EV_SFX_ZOOM_STEP: sfx.PlayZoomStep(static_cast<const sZoomStepSound*>(data)); break;
    case EV_SFX_NIGHTVISION: sfx.PlayNightVision(static_cast<const sNightVisionSound*>(data)); break;
    case EV_SFX_CALL_HK: sfx.PlayCallHK(); break;
    case EV_SFX_CALL_HK_CLICK: sfx.PlayCallHKClick(Value(data)); break;
    case EV_SFX_CALL_HK_OK: sfx.PlayCallHKOk(Value(data)); break;
    case EV_SFX_FAST_MESSAGE: sfx.PlayFastMessage(static_cast<const sFastMessageSound*>(data)); break;
    case EV_SFX_GAME_MESSAGE:
      if (data) {
        const sGameMessageSound* message = static_cast<const sGameMessageSound*>(data);
        sfx.PlayGameMessage(message->messageId, message->team);
      }
      break;
    case EV_SFX_DAMAGE: sfx.PlayDamage(); break;
    case EV_SFX_TARGET_LOCK: sfx.StartTargetLock(); break;
    case EV_SFX_TARGET_UNLOCK: sfx.StopTargetLock(); break;
    case EV_SFX_AMMO_STATION:
      // Any data means the station is in use, null that it has stopped.
      AmmoStation = data != nullptr;
      sfx.AmmoStation(AmmoStation);
      break;
    case EV_SFX_HEALTH_STATION:
      HealthStation = data != nullptr;
      sfx.HealthStation(HealthStation);
      break;
    case EV_SFX_ADD_AMMO:
      // While the station is in use, its own sound stands in for the single pickup sounds. The
      // health station works the same way with its own flag.
      if (!AmmoStation) sfx.PlayAddAmmo(Value(data));
      break;
    case EV_SFX_ADD_HEALTH:
      if (!HealthStation) sfx.PlayAddHealth(Value(data));
      break;
    // Only a pointer to the value 1 switches it on; null and any other number switch it off.
    case EV_SFX_EAX: sfx.EnableEax(data && *static_cast<const int*>(data) == 1); break;
    case EV_SFX_EMPTY_WEAPON: sfx.PlayEmptyWeapon(Value(data)); break;
    case EV_SFX_OPERATION_MODE: sfx.PlayOperationMode(); break;
    case EV_SFX_MUSIC: sfx.ChangeMusic(int(Value(data))); break;
    default: break;  // subscribed without a case, and the system events
  }
}
