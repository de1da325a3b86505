// The in-level sound system: one static object, reused for every level. It loads a level's sounds when the scene
// is loaded (rate folder by the sound quality, mix settings, global sounds, defines, casts, weapon sets), releases
// them when the level ends, and follows the player's sound settings. Paths are the rate folder ("Sound11/",
// "Sound22/", "Sound44/") plus the name the files give.
//
// Members that the per-frame update, the event sounds, the soldier, vehicle and HK sounds, the music and the
// environments fill are declared here and do nothing yet; the level load already calls them in their places.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "sound/SoundCurve.h"
#include "sound/SoundDef.h"
#include "sound/SoundDefParser.h"

constexpr int SOUND_LEVEL_NAME_SIZE = 64;
constexpr int SOUND_WEAPON_SETS = 32;
constexpr int SOUND_WEAPON_ENTRIES = 256;
constexpr int SOUND_WEAPON_NAME_SIZE = 67;  // 66 characters
constexpr int SOUND_CASTS = 16;
constexpr int SOUND_CAST_NAME_SIZE = 128;
constexpr int SOUND_MUSIC_ENTRIES = 16;
constexpr int SOUND_READERS = 12;
constexpr int SOUND_HEALTH_LOOPS = 2;

enum eSoundReader {
  SOUND_READER_GLOBAL = 1,
  SOUND_READER_VOLUMES = 3,
  SOUND_READER_MUSIC = 4,
  SOUND_READER_ENVIRONMENT = 5,
  SOUND_READER_CAST = 6,
  SOUND_READER_VEHICLE = 7,
  SOUND_READER_HK = 8,
  SOUND_READER_AMBIENT = 9,
  SOUND_READER_WEAPON = 10,
  SOUND_READER_REVERB = 11,
};

// An entry of the global, environment and ambient sound tables.
struct sSoundEntry {
  sSoundDef def;
  int sample = -1;
  int channel = -1;
  cSoundCurve volumeCurve, freqCurve;  // global sounds only
  u32 time = 0;                        // environment and ambient sounds
};

struct sMusicEntry {
  sSoundDef def;
  int stream;
  int channel;
  u8 playing;
};

struct sWeaponSoundSet {
  sSoundDef* defs;
  int* samples;
  int* spare;  // allocated and freed with the others, never read
  int count;
  u8 inUse;
  char name[SOUND_WEAPON_NAME_SIZE];
  int id;
};

struct sSoundCast {
  char* name;  // heap copy, at most 127 characters
  int number;  // -1 = free
};

struct sSoundDefines {
  s32 maxhk, maxhuman;
  float hklen, humanlen;
  s32 ambientfadetime;
};

class cSoundEffects {
 public:
  cSoundEffects();
  ~cSoundEffects();
  cSoundEffects(const cSoundEffects&) = delete;
  cSoundEffects& operator=(const cSoundEffects&) = delete;

  // Level sounds.
  void LoadLevel(const char* levelName);
  void Done();
  void LoadDefines();
  void LoadCasts();
  void FreeCastNames();

  // Settings.
  void ApplyQuality();
  void ApplySoundSettings();
  void StopAndClose();
  void SetDeactivated(bool deactivated);
  void StartLevelMusic();
  void StopLevelMusic();
  void SetMasterVolume(int percent);
  void SetMusicVolume(int percent);
  void SetEffectVolume(int percent);
  int ScaleEffectVolume(int volume) const;
  int Attenuate(const sSoundDef& def, const cVector& position) const;

  // Weapon sound sets.
  void LoadWeapons();
  void LoadWeapon(const char* name, int weaponId);
  void ReleaseWeapon(int setIndex);
  void ReleaseWeapons();
  // The cast number of a cast name in "Sound/Casts/casts.dat", -1 when not listed.
  int CastNumber(const char* name) const;

  // Small operations nothing calls yet.
  bool ListenerMoved(const cVector* position);
  static float RadiansToRpm(float radians) { return radians * 9.549296585513721f; }
  static float WheelAverage(const float* values, const float* contacts, int wheels);
  static float WheelVectorAverage(const cVector* vectors, const float* contacts, int wheels);
  static float MeanOfFour(const float* values);
  static int CompareFloats(const void* a, const void* b);

  // Filled by the later sound work; the task and the level load call them already.
  bool QueueEvent(void* data, int kind) { return false; }  // false: nothing queued, the caller keeps its data
  void Update() {}
  void PlayMenuClick() {}
  void PlayMenuFocus() {}
  void LoadHuman(const void* record) {}
  void PlayRespawn(const void* record) {}
  void PlayLocalDeath(const void* record) {}
  void PlayDeath(const void* record) {}
  void RemoveSoldier(const void* record) {}
  void ReleaseSoldier(const void* record) {}
  void LoadHK(const void* record) {}
  void ReleaseHK(const void* record) {}
  void LoadVehicle(const void* record) {}
  void StopEngineSounds(const void* record) {}
  void ReleaseVehicle(const void* record) {}
  void PlayReload(intptr_t soldier) {}
  void PlayChangeWeapon(intptr_t soldier) {}
  void PlayUse(intptr_t vehicle) {}
  void PlayRelease(intptr_t vehicle) {}
  void PlayZoom(intptr_t state) {}
  void PlayZoomStep(intptr_t state) {}
  void PlayNightVision(intptr_t on) {}
  void PlayCallHK() {}
  void PlayCallHKClick(intptr_t value) {}
  void PlayCallHKOk(intptr_t value) {}
  void PlayFastMessage(const void* record) {}
  void PlayGameMessage(int messageId, int team) {}
  void PlayDamage() {}
  void StartTargetLock() {}
  void StopTargetLock() {}
  void AmmoStation(bool on) {}
  void HealthStation(bool on) {}
  void PlayAddAmmo(intptr_t value) {}
  void PlayAddHealth(intptr_t value) {}
  void EnableEax(bool on) {}
  void PlayEmptyWeapon(intptr_t value) {}
  void PlayOperationMode() {}
  void ChangeMusic(int winner) {}
  void LoadMusic() {}
  void UnloadMusic() {}
  void PlayMusic(u8 type, int volume) {}
  void StopMusic(u8 type) {}
  void ResetDynamicMusic() {}
  void LoadEnvironmentSounds() {}
  void FreeEnvironmentSounds() {}
  void LoadReverbs() {}
  void StartEax() {}
  void ReleaseEax() {}
  void LoadCastSounds() {}
  void ReleaseCastSounds() {}
  void ReleaseSoldiers() {}
  void ReleaseVehicles() {}
  void ReleaseHKs() {}
  void FreeVehicleNames() {}
  void ClearObjectSlots() {}

  // Whether the menu is shown (it silences positional sounds); registered by the front end, none means no menu.
  static bool (*IsMenuActive)();

  cSoundDefParser Readers[SOUND_READERS];
  sSoundEntry* GlobalSounds = nullptr;
  sMusicEntry Music[SOUND_MUSIC_ENTRIES] = {};
  sWeaponSoundSet Weapons[SOUND_WEAPON_SETS] = {};
  int WeaponSetsRead = 0;
  sSoundCast Casts[SOUND_CASTS] = {};
  sSoundVolumes Volumes = {};
  u8 LevelSoundActive = 0;
  u8 MusicRunning = 0;
  u8 ClosedByEffects = 0;
  u8 LevelLoaded = 0;
  u8 EndMusic = 0;
  u8 DynamicMusic = 0;
  cVector Listener = {};
  float* Camera[9] = {};
  int HealthLoop[SOUND_HEALTH_LOOPS] = {-1, -1};
  int CurrentMusic = 0, PreviousMusic = 0;
  sSoundDefines Defines = {};
  u32 UpdateTime = 0, LastUpdateTime = 0;
  char LevelName[SOUND_LEVEL_NAME_SIZE] = {};
  u8 EaxEnabled = 0;
  const char* RateFolder = "Sound44/";
  int Quality = 2;
  float RateFactor = 2.0f;

 private:
  void StopMusicAndClose();
  void TakeRateFolder();
  void LoadGlobalSounds();
  bool LoadEntrySample(sSoundDef& def, char* name, int* sample);
  std::string Path(const char* name) const;
};

extern cSoundEffects SoundEffects;

// The mix rate of a sound quality (0, 1, 2; others are clamped into that range).
int SoundQualityRate(int quality);
// A volume percent on the 0..255 scale as the options set it (single-precision 2.55: 100 gives 254).
int PercentToVolume(int percent);
