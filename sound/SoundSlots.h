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

struct sSoldierRecord;

constexpr int SOUND_EVENTS = 1024;
constexpr int SOUND_SOLDIER_SLOTS = 32;
constexpr int SOUND_CAST_SLOTS = 32;
constexpr int SOUND_MOVING_SOUNDS = 32;
constexpr int SOUND_IMPACT_SOUNDS = 32;
constexpr int SOUND_CAST_SLOT_NAME_SIZE = 64;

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
// holds the weapon sound set an attached weapon definition came from (-1 for the others).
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
