// The runtime records the in-level sounds keep in fixed tables: the event ring's entries, the soldier (and cast)
// sound slots, the moving sounds that follow a world matrix, and the impact sounds kept on their spot.
#pragma once
#include "kernel/Matrix.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "physics/Collision.h"
#include "sound/SoundCurve.h"
#include "sound/SoundDef.h"
#include "sound/SoundRequests.h"

class cObjectControl;
struct sCarInfo;
struct sSoldierRecord;
struct sVehicleRecord;

constexpr int SOUND_EVENTS = 1024;
// A full server's 32 soldiers and the bodies of those who died and came back, which keep theirs until removed.
constexpr int SOUND_SOLDIER_SLOTS = 64;
constexpr int SOUND_CAST_SLOTS = 32;
constexpr int SOUND_MOVING_SOUNDS = 32;
constexpr int SOUND_IMPACT_SOUNDS = 32;
constexpr int SOUND_CAST_SLOT_NAME_SIZE = 64;
constexpr int SOUND_VEHICLE_SLOTS = 32;
constexpr int SOUND_HK_SLOTS = 8;
constexpr int SOUND_VEHICLE_NAMES = 16;
constexpr int SOUND_VEHICLE_NAME_SIZE = 64;

enum eSoundEventKind {
  SOUND_EVENT_FIRE = 0,
  SOUND_EVENT_IMPACT = 1,
  SOUND_EVENT_STEP_CUE = 2,
  SOUND_EVENT_PLAYER_ACTION = 3,
  SOUND_EVENT_COLLISION = 4,
  SOUND_EVENT_RELOAD_CUE = 5,
  SOUND_EVENT_HIT_EXPLOSION = 6,
  SOUND_EVENT_SHOT = 7,
};

// One entry of the event ring. `source` is the posted data pointer; the physics records and the player action are
// copied, because their posters reuse them long before the next update.
struct sSoundEvent {
  void* source = nullptr;
  u8 pending = 0;
  u8 valid = 0;  // stays set once played, so that later duplicates are recognised
  int kind = 0;
  u32 time = 0;
  cCollision record;
  sPlayerActionSound action = {};
};

// A soldier slot (a soldier in the level) or a cast slot (a cast's loaded sounds): one layout for both. Every
// definition index addresses the same place in the five arrays. In a soldier's definitions the `definition` field
// holds the weapon sound set an attached weapon definition came from (-1 for the others). The curve arrays belong
// to the cast slot: a soldier slot points to its cast's, which outlive every soldier of the level.
struct sSoldierSound {
  u8 inUse;
  u8 audible;
  u8 fkStarted;
  u8 gorranStarted;
  sSoundDef* defs;
  int* samples;
  int* channels;
  cSoundCurve* freqCurves;
  cSoundCurve* volCurves;
  int count;
  int ownCount;
  sSoldierRecord* soldier;
  int soldierId;
  cVector position, previousPosition;
  float smoothedFrequency;
  int lastFootstep;
  float health, previousHealth;
  float damageSum;
  u32 runStart;
  u32 wheezeEnd;
  u32 painCheckTime, previousPainCheckTime;
  char castName[SOUND_CAST_SLOT_NAME_SIZE];
};

// A vehicle's sounds from its "Vehicle.dat"; the key is the vehicle's number (the low 4 bits of its physics id).
struct sVehicleSound {
  u8 inUse;
  u8 engineOn;
  u8 engineRunning;
  u8 deathPlayed;
  u8 engineless;
  sSoundDef* defs;
  cSoundCurve* freqCurves;
  cSoundCurve* volCurves;
  int* samples;
  int* channels;
  int count;
  const sCarInfo* car;
  const sVehicleRecord* vehicle;
  int key;
  cVector* lastPositions;
  cVector* olderPositions;
  u32 time, previousTime;
};

// An HK machine's sounds: every HK slot holds the one "hk.dat", and walks only the definitions it loaded itself.
struct sHKSound {
  u8 inUse;
  u8 soundsOn;
  u8 silenced;  // crashed: quiet until its control is active again
  int count;
  sSoundDef* defs;
  int* samples;
  int* channels;
  cSoundCurve* freqCurves;
  cSoundCurve* volCurves;
  int key;
  cObjectControl* control;
  cVector position, previousPosition;
  u32 time, previousTime;
  float smoothedSpeed;
  float smoothedFrequency;
};

// A looping sound that follows a world matrix (the key), with its velocity for the Doppler shift.
struct sMovingSound {
  const cMatrix* key;
  cVector lastPosition;
  u32 time, previousTime;
  u8 inUse;
  int channel;
  int sample;
  sSoundDef def;
};

struct sImpactSound {
  cVector position;
  int channel;
  int sample;
};

// The state of the dynamic music: the local soldier's recent shots, hits and pain decide between calm and action.
struct sMusicIntensity {
  int shots;
  u32 shotStart;
  int hits;
  u32 hitStart;
  float damage;
  u32 damageStart;
  int state, previousState;  // 1 calm, 2 action
  u32 lastEvaluation;
  u8 fadeToAction;
  u32 fadeEnd;
  int targetVolume;
};
