// The sounds of game events: shots, impacts and collisions from the event ring, the soldier's weapon-handling and
// HUD cues, the radio and announcer, stations and pickups, and sounds that follow a world matrix.
#include <cstring>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "kernel/GameEngine.h"
#include "physics/ObjectControl.h"
#include "physics/PhBase.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"

namespace {
// Turns game events into sounds by the same few steps: a handler checks that the level's sound is
// active, finds the soldier slot or weapon set, asks a lookup for a definition index and starts
// its sample, positioned or two-dimensional. Lookups answer -1 for nothing found, and that ends
// the handler quietly. The soldier slot, global entry or moving-sound entry keeps the channel,
// which later calls need to test, stop or restart the sound. Shots and hits of the local soldier
// are also counted for the music's intensity, whether or not a sound comes of them.
constexpr u32 OBJECT_NUMBER_MASK = 0xFF;
constexpr int STATION_CAST_TEAM = 2;  // the single-player cast hears the stations of team 2
constexpr const char* STATION_CAST = "Brannoc";
constexpr int SPECIAL_CAST_TEAM = 3;
constexpr int FIRE_PRIORITY = 255;

// The id must equal one of the two patterns after masking, so a human with the FK flag still
// counts as a soldier.
bool IsSoldier(u32 id) {
  const u32 bits = id & PH_TYPE_MASK;
  return bits == PH_TYPE_HUMAN || bits == (PH_TYPE_HUMAN | PH_FLAG_FK);
}
// Keeps the low eight bits, so object numbers run from 0 to 255; an id ending in hex 1F gives 31.
int ObjectNumber(u32 id) { return int(id & OBJECT_NUMBER_MASK); }
bool Playing(int sample, int channel) { return cSoundManager::IsSamplePlaying(sample, channel); }

// Base hands out the address of its pointer, hence the dereference. The result may be null, and
// callers test it before use.
const sSoldierRecord* LocalPlayerSoldier() { return *cBase::GetLocalSoldier(); }

// Spare rounds count only for a weapon with a magazine. With 20 bullets, 60 spare and a maximum of
// 80 the weapon is full; without a magazine the same 20 bullets are measured alone against the
// maximum.
bool WeaponFull(const cWeapon& w) { return w.bullets + (w.magazineSize ? w.spare : 0) >= w.maximum; }

// A start of 0 means that no window is open. The first event stamps the time and later ones leave
// it, so the window is measured from its first event until EvaluateIntensity clears both values.
void Count(int& counter, u32& start) {
  ++counter;
  if (!start) start = cGameEngine::GetSimulatedTime();
}
}  // namespace

// --- shared steps

bool cSoundEffects::IsLocalPlayer(int soldierId) {
  const sSoldierRecord* local = LocalPlayerSoldier();
  return local && local->objectNumber == soldierId;
}

// Null stands for no soldier, an index outside the weapon pairs, or an empty hand.
// FindWeaponSetByName answers -1 for null, so callers can pass the result straight on.
const char* cSoundEffects::CurrentWeaponName(const sSoldierRecord* soldier) {
  if (!soldier || soldier->currentWeapon < 0 || soldier->currentWeapon >= WEAPON_PAIRS) return nullptr;
  const sWeaponRecord* weapon = soldier->weapons[soldier->currentWeapon].weapon;
  return weapon ? weapon->name : nullptr;
}

// A soldier cue from its slot's own definition; the slot keeps the channel.
int cSoundEffects::PlayCue(int slot, int def, const cVector& position, bool occlusion) {
  sSoldierSound& s = Soldiers[slot];
  const int channel = PlayAt(s.samples[def], s.defs[def], position, position, occlusion, -1);
  // A failed start leaves the earlier channel in place, because that older sound may still be
  // running and need stopping.
  if (channel >= 0) s.channels[def] = channel;
  return channel;
}

// Returns the channel, or -1 when none was available; the entry's channel then stays as it was.
// The volume is used as given, so each caller does its own scaling.
int cSoundEffects::Play2D(sSoundEntry& entry, int volume) {
  LoadDeferredSample(entry);
  // Started paused so that the volume is set before anything is heard.
  const int channel = cSoundManager::PlaySampleEx(entry.sample, true);
  if (channel < 0) return -1;
  cSoundManager::SetVolume(channel, volume);
  cSoundManager::SetPaused(channel, false);
  entry.channel = channel;
  return channel;
}

// Answers whether a sound was really started, which PlayImpact uses to decide if it goes on. The
// type selects the explosion definitions, and the struck object's id selects among them.
bool cSoundEffects::PlayExplosion(const cCollision& record, u8 type, int set, bool recordImpact) {
  int d = PickWeaponSound(type, record.otherId, set);
  // The random pick fails for definitions without random files and for targets whose exact cast
  // has no entry; the plain search then takes the first general match.
  if (d < 0) d = FindWeaponSound(type, record.otherId, set);
  if (d < 0 || MenuShown()) return false;
  const sWeaponSoundSet& weapons = Weapons[set];
  const int channel = PlayPositioned(weapons.samples[d], weapons.defs[d], record.position, true);
  if (channel < 0) return false;
  if (recordImpact) {
    // The recent impacts form a ring: the index returns to 0 after the last entry, and the oldest
    // record is overwritten.
    ImpactSounds[ImpactWrite] = {record.position, channel, weapons.samples[d]};
    ImpactWrite = (ImpactWrite + 1) % SOUND_IMPACT_SOUNDS;
  }
  return true;
}

// --- ring events

void cSoundEffects::PlayFire(const cCollision& record) {
  // ChangeMusic sets the effects volume to 0 at the end of a round, which also silences shots from
  // here on.
  if (!LevelSoundActive || Volumes.sfx <= 0) return;
  const int set = FindWeaponSetById(record.subtype);
  if (set < 0) return;
  // A shooter that is not a soldier has no slot to hold a channel, so its shot is played from the
  // weapon set at the event's position, with the priority 255.
  if (!IsSoldier(record.id)) {
    int d = PickWeaponSound(SOUND_TYPE_FIRE, 0, set);
    if (d < 0) d = FindWeaponSound(SOUND_TYPE_FIRE, 0, set);
    if (d < 0) return;
    PlayPositioned(Weapons[set].samples[d], Weapons[set].defs[d], record.position, true, FIRE_PRIORITY);
    return;
  }
  const int slot = FindSoldierSlot(ObjectNumber(record.id));
  if (slot < 0 || !Soldiers[slot].audible) return;
  sSoldierSound& s = Soldiers[slot];
  // Counted before the definition is looked up, so a shot without a sound, or one fired while the
  // menu is shown, still raises the intensity.
  if (s.soldierId == LocalSoldierId) Count(Intensity.shots, Intensity.shotStart);
  // The local player hears its own shots from the two-dimensional copy, at the listener.
  const bool own = IsLocalPlayer(s.soldierId);
  const u8 type = own ? SOUND_TYPE_FIRE_2D : SOUND_TYPE_FIRE;
  int d = PickSoldierWeaponSound(slot, type, set);
  if (d < 0) d = FindSoldierWeaponSound(slot, type, set);
  if (d < 0 || MenuShown()) return;
  const cVector position = own ? Listener : s.position;
  // A shot too far away to be heard takes no channel and does not cut off the one before it.
  if (Attenuate(s.defs[d], position) <= 0) return;
  // The slot holds one channel for each definition, so a repeated shot restarts its sound instead
  // of overlapping it.
  if (Playing(s.samples[d], s.channels[d])) cSoundManager::StopSample(s.channels[d]);
  PlayCue(slot, d, position, true);
}

// Works in two stages: first the explosion of the attacker's weapon, when the attacker is a
// soldier or an HK, then a further one when the target is an HK. If the first cannot be started
// the method returns, and the second is not tried.
void cSoundEffects::PlayImpact(const cCollision& record) {
  if (!LevelSoundActive) return;
  // The end of an HK has its own handler, and the weapon sounds below are skipped for it.
  if (record.kind == PH_COLL_HK_KILLED || record.kind == PH_COLL_HK_CRASH) {
    PlayHKDestruction(record);
    return;
  }
  const u32 attacker = record.id & PH_TYPE_MASK;
  const int set = FindWeaponSetById(record.subtype);
  if (IsSoldier(record.id)) {
    const int slot = FindSoldierSlot(ObjectNumber(record.id));
    if (slot < 0) return;
    sSoldierSound& s = Soldiers[slot];
    // Only a target whose masked type is plain human counts as a hit. The count comes before the
    // weapon set is tested, so a hit with a weapon that has no sounds still feeds the intensity.
    if ((record.otherId & PH_TYPE_MASK) == PH_TYPE_HUMAN && s.soldierId == LocalSoldierId)
      Count(Intensity.hits, Intensity.hitStart);
    if (set < 0) return;
    // A missile's flight sound ends where it strikes.
    if (record.kind == WEAPON_MISSILE || record.kind == WEAPON_HOMING_MISSILE) {
      // The flight sound is looked up with the plain search, so it is the first fire definition of
      // this weapon in the slot that gets stopped.
      const int fire = FindSoldierWeaponSound(slot, SOUND_TYPE_FIRE, set);
      if (fire >= 0 && Playing(s.samples[fire], s.channels[fire])) cSoundManager::StopSample(s.channels[fire]);
    }
    if (!PlayExplosion(record, SOUND_TYPE_EXPLODE, set, true)) return;
  } else if (attacker == PH_TYPE_HK) {
    if (set < 0 || !PlayExplosion(record, SOUND_TYPE_EXPLODE, set, true)) return;
  }
  // Every HK machine gets the second explosion, whatever its number.
  if ((record.otherId & PH_TYPE_MASK) == PH_TYPE_HK && set >= 0)
    PlayExplosion(record, SOUND_TYPE_EXPLODE, set, true);
}

// The second explosion type is for a plain human attacker, and it is not entered in the ring of
// recent impacts.
void cSoundEffects::PlayHitExplosion(const cCollision& record) {
  if (!LevelSoundActive || (record.id & PH_TYPE_MASK) != PH_TYPE_HUMAN) return;
  const int set = FindWeaponSetById(record.subtype);
  if (set >= 0) PlayExplosion(record, SOUND_TYPE_EXPLODE2, set, false);
}

void cSoundEffects::PlayCollision(const cCollision& record) {
  if (!LevelSoundActive) return;
  const u32 source = record.id & PH_TYPE_MASK;
  // Cars keep their collision sounds in their own slots, so they are handled apart from
  // projectiles; other sources make no sound here.
  if (source == PH_TYPE_CAR) {
    PlayCarCollision(record);
    return;
  }
  if (source != PH_TYPE_PROJECTILE) return;
  const int set = FindWeaponSetById(record.subtype);
  // An unknown weapon gives the set -1, which the lookup also answers with -1, so the set is not
  // used as an index before the test below.
  const int d = FindWeaponSound(SOUND_TYPE_COLLISION, record.otherId, set);
  if (d < 0) return;
  PlayPositioned(Weapons[set].samples[d], Weapons[set].defs[d], record.position, true);
}

// --- soldier cues

void cSoundEffects::PlayEmptyWeapon(intptr_t soldierId) {
  if (!LevelSoundActive) return;
  const int slot = FindSoldierSlot(int(soldierId));
  if (slot < 0 || !Soldiers[slot].audible) return;
  sSoldierSound& s = Soldiers[slot];
  const int set = FindWeaponSetByName(CurrentWeaponName(s.soldier));
  int d = PickSoldierWeaponSound(slot, SOUND_TYPE_EMPTYWEAPON, set);
  if (d < 0) d = FindSoldierWeaponSound(slot, SOUND_TYPE_EMPTYWEAPON, set);
  // Audibility is judged from the soldier's own position even for the local soldier, whose click
  // is then placed at the listener.
  if (d < 0 || MenuShown() || Attenuate(s.defs[d], s.position) <= 0) return;
  if (Playing(s.samples[d], s.channels[d])) cSoundManager::StopSample(s.channels[d]);
  // Heard at the soldier's distance, but the local soldier's own click sits at the listener.
  const cVector at = s.soldierId == LocalSoldierId ? Listener : s.position;
  const int channel = PlayAt(s.samples[d], s.defs[d], s.position, at, true, -1);
  if (channel >= 0) s.channels[d] = channel;
}

void cSoundEffects::PlayZoom(const sZoomSound* request) {
  if (!LevelSoundActive || !request || !IsLocalPlayer(request->soldierId)) return;
  const int slot = FindSoldierSlot(request->soldierId);
  if (slot < 0) return;
  char weapon[SOUND_REQUEST_WEAPON_NAME_SIZE];
  std::memcpy(weapon, request->weapon, sizeof weapon);
  // The request's field has a fixed size and may be filled to its end, so the last byte is forced
  // to zero before the name is compared as a string.
  weapon[sizeof weapon - 1] = 0;
  const int set = FindWeaponSetByName(weapon);
  const int d = FindWeaponSound(request->zoomIn ? SOUND_TYPE_ZOOMIN : SOUND_TYPE_ZOOMOUT, 0, set);
  if (d < 0) return;
  if (PlayPositioned(Weapons[set].samples[d], Weapons[set].defs[d], Soldiers[slot].position, false) >= 0)
    cSoundManager::Sound3DUpdate();
}

void cSoundEffects::PlayZoomStep(const sZoomStepSound* request) {
  if (!LevelSoundActive || !request || !IsLocalPlayer(request->soldierId)) return;
  const int slot = FindSoldierSlot(request->soldierId);
  // A slot of -1 is passed on without a test because the lookup answers -1 for it; the slot is
  // indexed only after both results are known to be valid.
  const int in = FindSoldierSound(slot, SOUND_TYPE_ZOOMIN), out = FindSoldierSound(slot, SOUND_TYPE_ZOOMOUT);
  if (in < 0 || out < 0) return;
  sSoldierSound& s = Soldiers[slot];
  const int d = request->zoomIn ? in : out;
  // The running sound is stopped whether or not the zoom still moves, so a request with moving
  // unset simply ends it.
  if (Playing(s.samples[d], s.channels[d])) cSoundManager::StopSample(s.channels[d]);
  if (request->moving) PlayCue(slot, d, s.position, true);
}

void cSoundEffects::PlayNightVision(const sNightVisionSound* request) {
  if (!LevelSoundActive || !request) return;
  const int slot = FindSoldierSlot(request->soldierId);
  if (slot < 0 || !Soldiers[slot].audible) return;
  const int d = FindSoldierSound(slot, request->on ? SOUND_TYPE_NIGHTVISION_ON : SOUND_TYPE_NIGHTVISION_OFF);
  if (d >= 0) PlayCue(slot, d, Soldiers[slot].position, true);
}

void cSoundEffects::PlayDamage() {
  const sSoldierRecord* local = LocalPlayerSoldier();
  if (!LevelSoundActive || !local) return;
  const int slot = FindSoldierSlot(local->objectNumber);
  // This pick has no plain search behind it: a damage definition must have random files and a
  // collision type of 0 to be chosen.
  const int d = PickSoldierSound(slot, SOUND_TYPE_DAMAGE, 0);
  if (d >= 0) PlayCue(slot, d, Soldiers[slot].position, false);
}

void cSoundEffects::StartTargetLock() {
  const sSoldierRecord* local = LocalPlayerSoldier();
  if (!LevelSoundActive || !local) return;
  const int slot = FindSoldierSlot(local->objectNumber);
  const int d = FindSoldierSound(slot, SOUND_TYPE_TARGETLOCK);
  if (d >= 0) PlayCue(slot, d, Soldiers[slot].position, false);
}

void cSoundEffects::StopTargetLock() {
  const sSoldierRecord* local = LocalPlayerSoldier();
  if (!LevelSoundActive || !local) return;
  const int slot = FindSoldierSlot(local->objectNumber);
  // The same plain search as in StartTargetLock, so both reach the same definition and this finds
  // the channel stored there.
  const int d = FindSoldierSound(slot, SOUND_TYPE_TARGETLOCK);
  if (d >= 0) cSoundManager::StopSample(Soldiers[slot].channels[d]);
}

// A cue that is not started again while it plays, heard only from an audible soldier.
void cSoundEffects::PlayOnce(int soldierId, u8 type) {
  const int slot = FindSoldierSlot(soldierId);
  if (slot < 0 || !Soldiers[slot].audible) return;
  sSoldierSound& s = Soldiers[slot];
  const int d = FindSoldierSound(slot, type);
  if (d >= 0 && !Playing(s.samples[d], s.channels[d])) PlayCue(slot, d, s.position, true);
}

void cSoundEffects::PlayOperationMode() {
  if (LevelSoundActive) PlayOnce(LocalSoldierId, SOUND_TYPE_OPERATIONMODE);
}

void cSoundEffects::PlayCallHK() {
  if (LevelSoundActive) PlayOnce(LocalSoldierId, SOUND_TYPE_CALLHK);
}

void cSoundEffects::PlayCallHKClick(intptr_t soldierId) {
  if (LevelSoundActive && IsLocalPlayer(int(soldierId))) PlayOnce(int(soldierId), SOUND_TYPE_CALLHKCLICK);
}

void cSoundEffects::PlayCallHKOk(intptr_t soldierId) {
  if (LevelSoundActive && IsLocalPlayer(int(soldierId))) PlayOnce(int(soldierId), SOUND_TYPE_CALLHK_OK);
}

void cSoundEffects::PlayReload(intptr_t soldierNumber) {
  if (!LevelSoundActive) return;
  // The number is matched against the id in the soldier's record, not against the object number.
  const int slot = FindSoldierSlotBySoldier(int(soldierNumber));
  if (slot < 0 || !Soldiers[slot].audible) return;
  const int set = FindWeaponSetByName(CurrentWeaponName(Soldiers[slot].soldier));
  int d = PickWeaponSound(SOUND_TYPE_RELOAD, 0, set);
  if (d < 0) d = FindWeaponSound(SOUND_TYPE_RELOAD, 0, set);
  if (d < 0) return;
  if (PlayPositioned(Weapons[set].samples[d], Weapons[set].defs[d], Soldiers[slot].position, false) >= 0)
    cSoundManager::Sound3DUpdate();
}

void cSoundEffects::PlayChangeWeapon(intptr_t soldierNumber) {
  if (!LevelSoundActive) return;
  const int slot = FindSoldierSlotBySoldier(int(soldierNumber));
  if (slot < 0 || !Soldiers[slot].audible) return;
  sSoldierSound& s = Soldiers[slot];
  const int d = FindSoldierSound(slot, SOUND_TYPE_CHANGEWEAPON);
  if (d < 0) return;
  // Changing weapons quickly restarts the cue, so the old one does not run on under the new one.
  if (Playing(s.samples[d], s.channels[d])) cSoundManager::StopSample(s.channels[d]);
  if (PlayCue(slot, d, s.position, false) >= 0) cSoundManager::Sound3DUpdate();
}

// --- global two-dimensional sounds

void cSoundEffects::PlayMenuClick() {
  const int i = FindGlobalSound(SOUND_TYPE_MENUCLICK);
  if (!LevelSoundActive || ClosedByEffects || i < 0) return;
  // The definition's volume is scaled by the effects volume in integers: 200 with effects at 128
  // gives 200 * 128 / 255 = 100.
  Play2D(GlobalSounds[i], GlobalSounds[i].def.volume * Volumes.sfx / 255);
}

void cSoundEffects::PlayMenuFocus() {
  const int i = FindGlobalSound(SOUND_TYPE_MENUFOCUS);
  if (!LevelSoundActive || ClosedByEffects || i < 0) return;
  Play2D(GlobalSounds[i], GlobalSounds[i].def.volume * Volumes.sfx / 255);
}

void cSoundEffects::PlayFastMessage(const sFastMessageSound* request) {
  if (!LevelSoundActive || !request || !LocalPlayerDeployed) return;
  // Team 3 has no fast messages of its own here and uses those of team 2; other team numbers pass
  // unchanged.
  const int team = request->team == SPECIAL_CAST_TEAM ? STATION_CAST_TEAM : request->team;
  int i = PickFastMessageSound(request->messageId, request->subId, team);
  if (i < 0) i = FindFastMessageSound(request->messageId, request->subId, team);
  // A message still playing is left to finish. With several alternatives this tests just the one
  // drawn, so another may still be sounding.
  if (i < 0 || Playing(GlobalSounds[i].sample, GlobalSounds[i].channel)) return;
  Play2D(GlobalSounds[i], ScaleEffectVolume(GlobalSounds[i].def.volume));
}

void cSoundEffects::PlayGameMessage(int messageId, int team) {
  if (!LevelSoundActive || !LocalPlayerDeployed) return;
  const int i = FindGameMessageSound(messageId, team);
  if (i < 0 || Playing(GlobalSounds[i].sample, GlobalSounds[i].channel)) return;
  Play2D(GlobalSounds[i], ScaleEffectVolume(GlobalSounds[i].def.volume));
}

void cSoundEffects::PlayDeathAnnouncement() {
  if (!LevelSoundActive) return;
  int i = PickGlobalSound(SOUND_TYPE_DEATH);
  if (i < 0) i = FindGlobalSound(SOUND_TYPE_DEATH);
  // Played at the definition's own volume, without the effect scaling of the messages above, and
  // without asking whether the local player is deployed.
  if (i >= 0) Play2D(GlobalSounds[i], GlobalSounds[i].def.volume);
}

// --- stations and pickups

int cSoundEffects::StationSound(const sSoldierRecord& soldier, u8 type) const {
  // The cast and its name may both be missing, so they are tested before the comparison; such a
  // soldier is served by the team of its record.
  if (soldier.cast && soldier.cast->name && !std::strcmp(soldier.cast->name, STATION_CAST))
    return FindGlobalSoundForTeam(SOUND_TYPE_AMMOSTATION, STATION_CAST_TEAM);
  return FindGlobalSoundForTeam(type, soldier.team);
}

const sSoldierRecord* cSoundEffects::LocalSlotSoldier() const {
  const int slot = FindSoldierSlot(LocalSoldierId);
  return slot >= 0 ? Soldiers[slot].soldier : nullptr;
}

// Starts or stops the local soldier's station sound; a station that has nothing to give stays silent.
void cSoundEffects::Station(u8 type, bool start, bool (*gives)(const cObjectControl& control)) {
  if (!LevelSoundActive || !MusicRunning) return;
  const sSoldierRecord* soldier = LocalSlotSoldier();
  if (!soldier) return;
  const int i = StationSound(*soldier, type);
  if (i < 0) return;
  // Stopping comes before the question of what the station gives: a weapon filled or health
  // restored in the meantime must not keep the sound running.
  if (!start) {
    cSoundManager::StopSample(GlobalSounds[i].channel);
    return;
  }
  if (!soldier->control || !gives(*soldier->control)) return;
  Play2D(GlobalSounds[i], ScaleEffectVolume(GlobalSounds[i].def.volume));
}

void cSoundEffects::AmmoStation(bool start) {
  // The lambda captures nothing, which lets it convert to the plain function pointer that Station
  // takes.
  Station(SOUND_TYPE_AMMOSTATION, start, [](const cObjectControl& control) {
    const cWeapon* primary = control.GetPrimary();
    return primary && !WeaponFull(*primary);
  });
}

void cSoundEffects::HealthStation(bool start) {
  // Health is a fraction with 1.0 as full, so the station sounds for 0.99 and stays silent for
  // 1.0.
  Station(SOUND_TYPE_HEALTHSTATION, start, [](const cObjectControl& control) { return control.GetHealth() < 1.0f; });
}

void cSoundEffects::StopStationSound(int soldierId) {
  if (!LevelSoundActive || !MusicRunning) return;
  const int slot = FindSoldierSlot(soldierId);
  const sSoldierRecord* soldier = slot >= 0 ? Soldiers[slot].soldier : nullptr;
  if (!soldier || !soldier->cast || !soldier->cast->name) return;
  const int i = StationSound(*soldier, SOUND_TYPE_HEALTHSTATION);
  // The global entry is shared by whoever uses that station sound, and is stopped only if its
  // channel still plays this sample.
  if (i >= 0 && Playing(GlobalSounds[i].sample, GlobalSounds[i].channel))
    cSoundManager::StopSample(GlobalSounds[i].channel);
}

void cSoundEffects::PlayAddAmmo(intptr_t soldierId) {
  if (!LevelSoundActive || !MusicRunning || soldierId != LocalSoldierId) return;
  const sSoldierRecord* soldier = LocalSlotSoldier();
  if (!soldier) return;
  const int i = FindGlobalSoundForTeam(SOUND_TYPE_ADDAMMO, soldier->team);
  if (i >= 0) Play2D(GlobalSounds[i], ScaleEffectVolume(GlobalSounds[i].def.volume));
}

void cSoundEffects::PlayAddHealth(intptr_t soldierId) {
  if (!LevelSoundActive || !MusicRunning || soldierId != LocalSoldierId) return;
  const sSoldierRecord* soldier = LocalSlotSoldier();
  // Full health has nothing to gain, so the pickup makes no sound.
  if (!soldier || !soldier->control || soldier->control->GetHealth() >= 1.0f) return;
  const int i = FindGlobalSoundForTeam(SOUND_TYPE_ADDHEALTH, soldier->team);
  if (i >= 0) Play2D(GlobalSounds[i], ScaleEffectVolume(GlobalSounds[i].def.volume));
}

// --- moving sounds

void cSoundEffects::StartMovingSound(u32 weaponId, const cMatrix* matrix) {
  if (!LevelSoundActive || !matrix) return;
  const int set = FindWeaponSetById(int(weaponId));
  const int d = FindWeaponSound(SOUND_TYPE_MOVE, 0, set);
  if (d < 0) return;
  sSoundDef& def = Weapons[set].defs[d];
  const int sample = Weapons[set].samples[d];
  const cVector position = matrix->GetTranslate();
  // Started even when silent: the sound may come into range while it flies.
  const int volume = MenuShown() ? 0 : Attenuate(def, position);
  const int channel = cSoundManager::PlaySampleEx(sample, true);
  if (channel < 0) return;
  // Volume and position are set while the channel is paused, so the sound does not begin at the
  // wrong place or loudness.
  cSoundManager::SetVolume(channel, volume);
  cSoundManager::SetChannelAttributesEx(channel, position);
  cSoundManager::SetPaused(channel, false);
  cSoundManager::Sound3DUpdate();
  const int free = FreeMovingSound();
  if (free < 0) return;  // plays on, untracked
  const u32 now = cGameEngine::GetSimulatedTime();
  // The matrix address is the key StopMovingSound looks for, so the caller must stop the sound
  // with the same pointer it started with.
  MovingSounds[free] = {matrix, position, now, now, 1, channel, sample, def};
}

// Ends the first entry in use with this matrix. A sound that found no free entry is not known here
// and cannot be stopped this way.
void cSoundEffects::StopMovingSound(const cMatrix* matrix) {
  for (sMovingSound& m : MovingSounds) {
    if (!m.inUse || m.key != matrix) continue;
    if (Playing(m.sample, m.channel)) cSoundManager::StopSample(m.channel);
    // The entry is released even when the sound has already ended by itself; otherwise the table
    // would fill up.
    m.inUse = 0;
    return;
  }
}
