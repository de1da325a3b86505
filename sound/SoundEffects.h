// The in-level sound system: one static object, reused for every level. It loads a level's sounds when the scene
// is loaded (rate folder by the sound quality, mix settings, global sounds, defines, casts, weapon sets), releases
// them when the level ends, and follows the player's sound settings. Paths are the rate folder ("Sound11/",
// "Sound22/", "Sound44/") plus the name the files give.
//
// While a level plays it runs the per-update pass over the event ring and plays the game-event sounds, the
// soldiers' and the vehicles' and HK machines' sounds. Members that the music, the environments and the occlusion
// fill are declared here and do nothing yet; the level load and the update already call them in their places.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "sound/SoundCurve.h"
#include "sound/SoundDef.h"
#include "sound/SoundDefParser.h"
#include "sound/SoundManager.h"
#include "sound/SoundReverb.h"
#include "sound/SoundSlots.h"

class cObjectControl;
class cSoundNotify;
struct sCarInfo;
struct sHkRecord;
struct sSoldierRecord;
struct sVehicleRecord;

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
  long environment = -1;               // ambient sounds: the EAX environment id
  s64 fade = 0;                        // ambient sounds: start of the fade in, negated for a fade out
  bool deferred = false;               // a voice line: its sample loads when it is first played
};

constexpr int SOUND_ENVIRONMENT_NAMES = 32;
constexpr int SOUND_ENVIRONMENT_NAME_SIZE = 128;
constexpr int SOUND_CHANNEL_REVERBS = 8;
constexpr int SOUND_REVERB_DEFS = 64;
constexpr int SOUND_OCCLUSIONS = 8;
constexpr int SOUND_OCCLUSION_NAME_SIZE = 64;
constexpr int SOUND_ENV_MATRIX_MAX = 32;

struct sEnvironmentName {
  char* name;  // heap text of SOUND_ENVIRONMENT_NAME_SIZE characters while the level has EAX
  long id;     // -1 until the library knows the name
};

struct sOcclusionRecord {
  char name[SOUND_OCCLUSION_NAME_SIZE];
  int occlusion;  // millibels
  float lfRatio, roomRatio;
  int obstruction;  // millibels
  float unused;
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
  // Loads a voice line's sample left to its first play (once: a file that fails stays silent).
  void LoadDeferredSample(sSoundEntry& entry);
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

  // The event ring and the per-update pass (SoundEffectsUpdate.cpp).
  // Queues an event for the next update; kinds 0, 1, 4, 6 and 7 copy the physics record, kind 3 the request. The
  // ring owns queued cues (kinds 2 and 5) from here on. Always true: the entry is taken.
  bool QueueEvent(void* data, int kind);
  void Update();
  // The start sequence of a positioned one-shot; the channel, or -1 when nothing was started.
  int PlayPositioned(int sample, sSoundDef& def, const cVector& position, bool occlusion, int priority = -1);
  void ResetDynamicMusic();
  // The kit's stream-callback form; nothing registers it.
  static signed char StreamCallback(FSOUND_STREAM* stream, void* buffer, int length, int param);

  // Lookups over the fixed tables (SoundEffectsLookup.cpp): an index, or -1.
  int FindGlobalSound(u8 type) const;
  int FindGlobalSoundForTeam(u8 type, int team) const;
  int PickGlobalSound(u8 type) const;
  int FindFastMessageSound(int message, int subId, int team) const;
  int PickFastMessageSound(int message, int subId, int team) const;
  int FindGameMessageSound(int message, int team) const;
  int PickEnvironmentSound(int environment) const;
  int FindMusic(int type) const;
  int FindSoldierSound(int slot, u8 type) const;
  int FindSoldierWeaponSound(int slot, u8 type, int weaponSet) const;
  int FindSoldierHealthSound(int slot, int health) const;
  int PickSoldierSound(int slot, u8 type, s32 colltype) const;
  int PickSoldierWeaponSound(int slot, u8 type, int weaponSet) const;
  int FindVehicleSound(int slot, u8 type) const;
  int PickVehicleSound(int slot, u8 type) const;
  int FindVehicleCollisionSound(u32 target, int slot) const;
  int FindWeaponSound(u8 type, u32 target, int weaponSet) const;
  int PickWeaponSound(u8 type, u32 target, int weaponSet) const;
  int FindSoldierSlot(int id) const;
  int FindSoldierSlotBySoldier(int number) const;
  int FindCastSlot(const char* name) const;
  int FindCast(const char* name) const { return CastNumber(name); }
  int FindVehicleSlot(int key) const;
  int FindHKSlot(int key) const;
  int FindWeaponSetByName(const char* name) const;
  int FindWeaponSetById(int id) const;
  int FreeSoldierSlot() const;
  int FreeCastSlot() const;
  int FreeVehicleSlot() const;
  int FreeHKSlot() const;
  int FreeWeaponSet() const;
  int FreeMovingSound() const;
  // Keeps a copy of a vehicle name (at most 63 characters); the new count, or -1 when the list is full.
  int AddVehicleName(const char* name);
  void FreeVehicleNames();

  // Game-event sounds (SoundEffectsHandlers.cpp).
  void PlayFire(const cCollision& record);
  void PlayImpact(const cCollision& record);
  void PlayHitExplosion(const cCollision& record);
  void PlayCollision(const cCollision& record);
  void PlayEmptyWeapon(intptr_t soldierId);
  void PlayZoom(const sZoomSound* request);
  void PlayZoomStep(const sZoomStepSound* request);
  void PlayNightVision(const sNightVisionSound* request);
  void PlayDamage();
  void StartTargetLock();
  void StopTargetLock();
  void PlayOperationMode();
  void PlayCallHK();
  void PlayCallHKClick(intptr_t soldierId);
  void PlayCallHKOk(intptr_t soldierId);
  void PlayReload(intptr_t soldierNumber);
  void PlayChangeWeapon(intptr_t soldierNumber);
  void AmmoStation(bool start);
  void HealthStation(bool start);
  void StopStationSound(int soldierId);
  void PlayAddAmmo(intptr_t soldierId);
  void PlayAddHealth(intptr_t soldierId);
  void PlayMenuClick();
  void PlayMenuFocus();
  void PlayFastMessage(const sFastMessageSound* request);
  void PlayGameMessage(int messageId, int team);
  void PlayDeathAnnouncement();
  void StartMovingSound(u32 weaponId, const cMatrix* matrix);
  void StopMovingSound(const cMatrix* matrix);

  // Soldier and cast sounds (SoundEffectsSoldiers.cpp).
  void LoadCast(const char* name);
  void ReleaseCast(int slot);
  void LoadCastSounds();
  void ReleaseCastSounds();
  void LoadHuman(sSoldierRecord* soldier);
  void PlayRespawn(int soldierId);
  void PlayLocalDeath(int soldierId);
  void PlayDeath(int soldierId);
  void RemoveSoldier(int soldierId);
  void ReleaseSoldier(int soldierId);
  void ReleaseSoldiers();
  void PlayFootstep(const cSoundNotify* cue);
  void PlayReloadStage(const cSoundNotify* cue);
  void PlayJump(const sPlayerActionSound& request);
  void UpdateHealthLoop(int slot);
  void UpdateWheeze(int slot);
  // Nothing calls it: the first-person view posts its own damage sound.
  void UpdatePain(int slot);
  void StartFKLoops(int soldierId);
  void UpdateFKLoops(int soldierId);
  void StopFKLoops(int soldierId);
  void StartGorranLoops(int soldierId);
  void UpdateGorranLoops(int soldierId);
  void StopGorranLoops(int soldierId);

  // Vehicle and HK machine sounds (SoundEffectsVehicles.cpp); a key is the low 4 bits of the physics id.
  void LoadVehicle(const sVehicleRecord* vehicle);
  void StopEngineSounds(int key);
  void ReleaseVehicle(int key);
  void ReleaseVehicles();
  void PlayUse(intptr_t key);
  void PlayRelease(intptr_t key);
  void StartEngineSounds(int key);
  void UpdateEngineSounds(int slot);
  void PlayVehicleDeath(int key);
  void PlayCarCollision(const cCollision& record);
  void LoadHK(const sHkRecord* hk);
  void ReleaseHK(int key);
  void ReleaseHKs();
  void StartHKSounds(int key);
  void UpdateHKSounds(int key);
  void StopHKSounds(int key);
  void StopHKEngine(int key);
  void PlayHKDestruction(const cCollision& record);
  void UpdateVehicles();
  void UpdateHKs();
  // The sound key of a vehicle (-1 without a car) and of an HK machine.
  static int VehicleKey(const sVehicleRecord* vehicle);
  static int HKKey(const sHkRecord& hk);
  // The values a vehicle's curves read (RPM, TORQUE, ROLL, SLIDE, WHEELDAMAGE); 0 for the others.
  static float CurveSourceValue(const sCarInfo& car, u8 source);
  // Level load: every soldier, vehicle and HK slot is free again.
  void ClearObjectSlots();

  // Level music (SoundEffectsMusic.cpp): at most SOUND_MUSIC_ENTRIES stored, each a stream outside the rate
  // folders (the definition's name without the rate folder and its "Sound/").
  void LoadMusic(const char* path);
  void UnloadMusic();
  void PlayMusic(u8 type, int volume);
  void StopMusic(u8 type);
  // The end-of-game music: the level music stops, the effects fall silent, the win, lose or draw music plays.
  void ChangeMusic(int winner);
  int GetDynamicMusicType(int index) const;
  void EvaluateIntensity();
  // Environment sounds: positional loops near the listener and sounds at random times.
  void LoadEnvironments(const char* levelName);
  void UnloadEnvironments();
  void StopEnvironmentSounds();
  void PlaceEnvironmentSounds();
  void UpdateEnvironmentSounds();
  // Ambient sounds of the EAX environments; nothing calls them.
  void LoadAmbients(const char* levelName);
  void UnloadAmbients();
  void StartAmbient(int environmentId);
  void StopAmbient(int environmentId);

  // Reverb and occlusion (SoundEffectsEax.cpp).
  void LoadReverbs();
  void InitEaxManager(const char* levelName);
  void DoneEaxManager();
  // The scene's environment names (at most 32) and occlusion records (at most 8), below ScenePath.
  void LoadEnvironmentNames();
  void LoadOcclusions();
  void EnableEax(bool on);
  void UpdateEnvironment();
  void SetChannelOcclusion(int channel, const cVector& position, bool log = false);
  // How freely sound passes from `source` to a listener at `listener`: 1 free, 0 blocked (also without EAX).
  float GetOcclusion(const cVector& listener, const cVector& source);
  void LoadEnvMatrix();
  void SetChannelOcclusionByMatrix(int channel, const cVector& position);
  void BlendReverbZones();
  // Preset `index` (0..31) as the global reverb sees it now; its name ("" when none).
  const FSOUND_REVERB_PROPERTIES& Preset(int index) const { return Presets[index]; }

  // Whether the menu is shown (it silences positional sounds); registered by the front end, none means no menu.
  static bool (*IsMenuActive)();
  static bool MenuShown() { return IsMenuActive && IsMenuActive(); }

  cSoundDefParser Readers[SOUND_READERS];
  sSoundEntry* GlobalSounds = nullptr;
  sSoundEntry* EnvironmentSounds = nullptr;  // counted by the environment reader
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
  cVector Listener = {};  // the listener's position, which every attenuation measures from
  sListener ListenerState = {};
  float* Camera[9] = {};
  int HealthLoop[SOUND_HEALTH_LOOPS] = {-1, -1};
  int CurrentMusic = 0, PreviousMusic = 0;
  sSoundDefines Defines = {};
  u32 UpdateTime = 0, LastUpdateTime = 0;
  int LocalSoldierId = -1, PreviousLocalSoldierId = -1;
  sSoundEvent Events[SOUND_EVENTS];
  int EventWrite = 0;
  sSoldierSound Soldiers[SOUND_SOLDIER_SLOTS] = {};
  sSoldierSound CastSlots[SOUND_CAST_SLOTS] = {};
  sVehicleSound Vehicles[SOUND_VEHICLE_SLOTS] = {};
  sHKSound HKs[SOUND_HK_SLOTS] = {};
  char* VehicleNames[SOUND_VEHICLE_NAMES] = {};
  int VehicleNameCount = 0;
  sMovingSound MovingSounds[SOUND_MOVING_SOUNDS] = {};
  sImpactSound ImpactSounds[SOUND_IMPACT_SOUNDS] = {};
  int ImpactWrite = 0;
  cVector LastCarCollision = {};  // one position for the collisions of every car
  sMusicIntensity Intensity = {};
  char LevelName[SOUND_LEVEL_NAME_SIZE] = {};
  u8 EaxEnabled = 0;
  int MusicCount = 0;  // stored music entries
  int EnvironmentDefinitions = 0;
  sSoundEntry* AmbientSounds = nullptr;  // counted by the ambient reader

  // EAX.
  cEaxManager* Eax = nullptr;
  u8 DataSetLoaded = 0;
  std::string ScenePath;
  sEnvironmentName EnvironmentNames[SOUND_ENVIRONMENT_NAMES] = {};
  int EnvironmentNameCount = 0;
  long CurrentEnvironment = -1, PreviousEnvironment = -1;
  FSOUND_REVERB_PROPERTIES Presets[SOUND_REVERB_PRESETS] = {};
  char PresetNames[SOUND_REVERB_PRESETS][SOUND_TEXT_SIZE] = {};
  int PresetCount = 0;
  sChannelReverb ChannelReverbs[SOUND_CHANNEL_REVERBS] = {};
  int ChannelReverbCount = 0;
  sSoundDef* ReverbDefs = nullptr;  // SOUND_REVERB_DEFS, counted by the reverb reader
  sOcclusionRecord Occlusions[SOUND_OCCLUSIONS] = {};
  int OcclusionCount = 0;
  int* EnvMatrix = nullptr;
  int EnvMatrixSize = 0;
  const char* RateFolder = "Sound44/";
  int Quality = 2;
  float RateFactor = 2.0f;

 // Whether the soldier is the local player's; the name of a soldier's current weapon (null without one).
  static bool IsLocalPlayer(int soldierId);
  static const char* CurrentWeaponName(const sSoldierRecord* soldier);
  // A name that becomes one folder of a path: not empty, no separators, no "..".
  static bool SafeFolderName(const char* name);

 private:
  void DrainEvents();
  bool DuplicateEvent(int index) const;
  void UpdateSoldiers();
  void UpdateMovingSounds();
  void UpdateImpactSounds();
  void UpdateDynamicMusic();
  int PickAmong(const int* found, int count, s32 randomfiles) const;
  int WeaponSoundIndex(u8 type, u32 target, int weaponSet, bool pick) const;
  bool PlayExplosion(const cCollision& record, u8 type, int set, bool recordImpact);
  int PlayCue(int slot, int def, const cVector& position, bool occlusion);
  // PlayPositioned, with the volume taken at `hearAt` and the sound placed at `position`.
  int PlayAt(int sample, sSoundDef& def, const cVector& hearAt, const cVector& position, bool occlusion, int priority);
  int Play2D(sSoundEntry& entry, int volume);
  int StationSound(const sSoldierRecord& soldier, u8 type) const;
  void PlayOnce(int soldierId, u8 type);
  void Station(u8 type, bool start, bool (*gives)(const cObjectControl& control));
  // The soldier record of the local soldier's slot, null without one.
  const sSoldierRecord* LocalSlotSoldier() const;
  void PlaySoldier2D(int slot, int d, int volume);
  int PickOrFirst(int slot, u8 type) const;
  static bool IsBodyType(u8 type, bool fk);
  void StartBodyLoops(int soldierId, bool fk);
  void UpdateBodyLoops(int soldierId, bool fk);
  void StopBodyLoops(int soldierId, bool fk);
  void StopHKChannels(sHKSound& hk, bool engineOnly);
  bool PlayHKExplosions(sHKSound& hk, u8 type, const cVector& position);
  void PlayVehicleOneShot(int key, u8 type);
  void StopMusicAndClose();
  void TakeRateFolder();
  void LoadGlobalSounds();
  // Counts the files of a definition file (the size of the table it fills), then opens it again for reading.
  static int OpenCounted(cSoundDefParser& reader, const std::string& path, bool* opened);
  bool LoadEntrySample(sSoundDef& def, char* name, int* sample);
  std::string Path(const char* name) const;
};

extern cSoundEffects SoundEffects;

// The mix rate of a sound quality (0, 1, 2; others are clamped into that range).
int SoundQualityRate(int quality);
// The stream of a music definition's file name (rate folder + "Sound/" + path), opened from the path past both; -1,
// with a log line, for a name too short to hold one. A loop mode of -1 keeps the stream's own looping.
int OpenMusicStream(const char* name, int loop);
// A volume percent on the 0..255 scale as the options set it (single-precision 2.55: 100 gives 254).
int PercentToVolume(int percent);
