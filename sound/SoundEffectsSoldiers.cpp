// The sounds of soldiers: the cast slots loaded once per level from each cast's "human.dat" (plus the weapon and
// global definitions that attach to soldiers), the soldier slots copied from them when a soldier is made, and the
// sounds of a soldier's body and life: footsteps, jumps, reload stages, the FK and Gorran body loops, the local
// soldier's health loop and wheeze, pain, death and respawn.
#include <cstring>
#include <string>

#include "Graphics_Engine/SoundNotify.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "physics/HumanControl.h"
#include "physics/PhBase.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"

namespace {
constexpr int FK_CLASS = 8, GORRAN_CLASS = 9;
// Only the threshold for a log line in LoadCast; the limit that holds is the counted size of the
// slot's arrays.
constexpr int SOUNDS_PER_HUMAN = 256;       // beyond it the loader complains, and goes on
constexpr int HUMAN_ENTRIES_LIMIT = 1024;   // a cast file cannot make the game allocate without bound
constexpr int RELOAD_STAGES = 5;
// Bounds the redraws in PlayFootstep, so that a run of equal random draws cannot hold up the
// frame.
constexpr int FOOTSTEP_REPICKS = 64;
// Weights of the new and the old value in the FK frequency smoothing; they add up to 1, so a
// steady input settles on itself. From 10000 to a new 20000 the first step gives 19000, the next
// 19900.
constexpr float FK_NEW = 0.9f, FK_OLD = 0.1f;
// Added to the soldier's walk speed: only above that sum does UpdateWheeze count him as running.
constexpr float WHEEZE_MARGIN = 0.5f;
// The largest u32, so the test "wheezeEnd < now" cannot come true while no wheeze is due to end,
// and no separate flag is needed.
constexpr u32 NO_WHEEZE = 0xFFFFFFFF;
constexpr u32 PAIN_INTERVAL_MS = 500;
// In units of health, where a new soldier's slot starts at 1.0: damage has to add up to more than
// a fifth of that before pain is heard.
constexpr float PAIN_DAMAGE = 0.2f;
constexpr float PAIN_MUSIC_FACTOR = 10.0f;

// Gives null for a missing record, a missing control and a control of another kind alike, so
// callers need just one test.
const cHumanControl* HumanOf(const sSoldierRecord* soldier) {
  return soldier ? dynamic_cast<const cHumanControl*>(soldier->control) : nullptr;
}

bool Playing(int sample, int channel) { return cSoundManager::IsSamplePlaying(sample, channel); }

// Frees the three arrays that cast and soldier slots each own. The curves are left out because
// soldier slots only borrow them; ReleaseCast deletes those itself. The pointers are not cleared
// here, so a caller must reset the slot right after.
void FreeSlotArrays(sSoldierSound& s) {
  delete[] s.defs;
  delete[] s.samples;
  delete[] s.channels;
}
}  // namespace

// --- cast slots

void cSoundEffects::LoadCast(const char* name) {
  // Fills one free cast slot in two passes over the file: the first counts entries to size the
  // arrays, the second loads them. Definitions marked attachtohuman from weapon sets and global
  // sounds follow, so those must be loaded before this runs.
  if (!name) return;
  char castName[SOUND_CAST_SLOT_NAME_SIZE];
  if (!CopyTextField(castName, name)) logWrite("***\tSE: cast name cut to %s", castName);
  // The name becomes a folder in the path below, so it is checked after the cut, in exactly the
  // form that will be used.
  if (!SafeFolderName(castName)) {
    logWrite("***\tSE: cast name refused: '%s'", castName);
    return;
  }
  const std::string path = Path("Sound/Casts/") + castName + "/human.dat";
  const int free = FreeCastSlot();
  if (free < 0) {
    logWrite("***\tSE: Free preloaded human not found!");
    return;
  }
  cSoundDefParser& reader = Readers[SOUND_READER_CAST];
  reader.SetBinMode(false);
  // A file that does not open counts as zero entries; the slot is still made and then holds just
  // the attached definitions.
  int own = reader.Open(path.c_str()) ? reader.CountFiles() : 0;
  reader.Close();
  if (own > HUMAN_ENTRIES_LIMIT) own = HUMAN_ENTRIES_LIMIT;
  int attached = 0;
  // This condition must match the one in the copying loop further down, or the arrays get the
  // wrong size for what is copied.
  for (const sWeaponSoundSet& set : Weapons)
    for (int i = 0; set.inUse && set.defs && i < set.count; ++i) attached += set.defs[i].attachtohuman != 0;
  const int globals = GlobalSounds ? Readers[SOUND_READER_GLOBAL].GetCount() : 0;
  for (int i = 0; i < globals; ++i) attached += GlobalSounds[i].def.attachtohuman != 0;
  // At least one element, so the arrays exist even for an empty cast. With 40 own entries and 6
  // attached ones the size is 46.
  const int size = own + attached > 0 ? own + attached : 1;

  // Opened again because the count has already read through the file.
  const bool opened = reader.Open(path.c_str());
  sSoldierSound& slot = CastSlots[free];
  slot = sSoldierSound{};
  slot.defs = new sSoundDef[size];
  slot.samples = new int[size];
  slot.channels = new int[size];
  // The curve arrays run parallel to the definitions, but only a cast's own entries load theirs;
  // those of attached entries stay as constructed.
  slot.freqCurves = new cSoundCurve[size];
  slot.volCurves = new cSoundCurve[size];
  // -1 stands for no sample and no channel.
  for (int i = 0; i < size; ++i) slot.samples[i] = slot.channels[i] = -1;
  int kept = 0;
  sSoundDef def;
  // One definition makes one entry for each of its random files, or a single entry without them:
  // randomfiles 3 gives three entries that differ only in filename and sample.
  while (opened && reader.SoundLoader(&def, RateFolder, &Volumes)) {
    const int files = def.randomfiles > 0 ? def.randomfiles : 1;
    for (int i = 0; i < files; ++i) {
      if (kept >= SOUNDS_PER_HUMAN) logWrite("***\tmaxsoundperhuman.");
      // A definition without "filename" still makes an entry that the count did not see.
      if (kept >= own) {
        // Places from own upwards are reserved for attached definitions. The break leaves only the
        // loop over this definition's files; reading goes on, and each later definition is dropped
        // here too.
        logWrite("***\tToo many sounds in %s, one dropped!", path.c_str());
        break;
      }
      sSoundDef& entry = slot.defs[kept];
      entry = def;
      // For entries attached from a weapon set this field holds the index of the set; -1 marks
      // those that belong to none.
      entry.definition = -1;
      if (def.randomfiles > 0) CopyTextField(entry.filename, def.randomfilename[i]);
      // On failure kept does not advance, so the next entry overwrites this place and the array
      // has no holes.
      if (!LoadEntrySample(entry, entry.filename, &slot.samples[kept])) continue;
      // Entries made from random files get no curves loaded.
      if (def.randomfiles <= 0) {
        slot.volCurves[kept].Load(entry.fvfile_vol);
        slot.freqCurves[kept].Load(entry.fvfile_freq);
      }
      ++kept;
    }
  }
  reader.Close();
  // The border of ownership: entries below it loaded their own samples, and ReleaseCast unloads
  // only those. Entries from here on borrow theirs.
  slot.ownCount = kept;
  // Attached definitions share the samples of their weapon set or global sound.
  for (int set = 0; set < SOUND_WEAPON_SETS; ++set) {
    const sWeaponSoundSet& w = Weapons[set];
    for (int i = 0; w.inUse && w.defs && i < w.count && kept < size; ++i) {
      if (!w.defs[i].attachtohuman) continue;
      slot.defs[kept] = w.defs[i];
      slot.defs[kept].definition = set;
      slot.samples[kept++] = w.samples[i];
    }
  }
  for (int i = 0; i < globals && kept < size; ++i) {
    if (!GlobalSounds[i].def.attachtohuman) continue;
    slot.defs[kept] = GlobalSounds[i].def;
    slot.defs[kept].definition = -1;
    slot.samples[kept++] = GlobalSounds[i].sample;
  }
  slot.count = kept;
  slot.inUse = 1;
  CopyTextField(slot.castName, castName);
}

// Deletes the curves that soldier slots still point to and unloads samples they still hold, so the
// soldiers of this cast must be released first. An index out of range or an unused slot does
// nothing, which lets ReleaseCastSounds call it for every slot.
void cSoundEffects::ReleaseCast(int index) {
  if (index < 0 || index >= SOUND_CAST_SLOTS || !CastSlots[index].inUse) return;
  sSoldierSound& slot = CastSlots[index];
  // Stops at ownCount: the samples after it belong to weapon sets or global sounds and would be
  // lost to them if unloaded here.
  for (int i = 0; slot.samples && i < slot.ownCount; ++i) {
    cSoundManager::UnLoadSample(slot.samples[i]);
    slot.volCurves[i].Free();
    slot.freqCurves[i].Free();
  }
  FreeSlotArrays(slot);
  delete[] slot.freqCurves;
  delete[] slot.volCurves;
  slot = sSoldierSound{};
}

void cSoundEffects::LoadCastSounds() {
  for (const sSoundCast& cast : Casts)
    if (cast.number != -1 && cast.name) LoadCast(cast.name);
}

void cSoundEffects::ReleaseCastSounds() {
  for (int i = 0; i < SOUND_CAST_SLOTS; ++i) ReleaseCast(i);
}

// --- soldier slots

void cSoundEffects::LoadHuman(sSoldierRecord* soldier) {
  // Makes the soldier's slot from his cast's slot, so LoadCast must have run for that cast.
  // Definitions, sample numbers and channels get arrays of their own; the samples themselves and
  // the curves stay shared.
  if (!HumanOf(soldier)) {
    logWrite("***\tLoadHuman! No GamePlay or humanControl!!!");
    return;
  }
  const int free = FreeSoldierSlot();
  if (free < 0) {
    logWrite("***\tSE:Free human not found!");
    return;
  }
  const char* castName = soldier->cast && soldier->cast->name ? soldier->cast->name : "";
  const int castSlot = FindCastSlot(castName);
  if (castSlot < 0) {
    logWrite("***\tSE:Preloaded human not found! %.127s", castName);
    return;
  }
  const sSoldierSound& cast = CastSlots[castSlot];
  sSoldierSound& s = Soldiers[free];
  // Copies the cast's pointers as well. The three arrays must be replaced at once, or releasing
  // this soldier would free the arrays of the cast.
  s = cast;
  const int n = cast.count > 0 ? cast.count : 1;
  s.defs = new sSoundDef[n];
  s.samples = new int[n];
  s.channels = new int[n];
  for (int i = 0; i < cast.count; ++i) {
    s.defs[i] = cast.defs[i];
    s.samples[i] = cast.samples[i];
    // Channels are kept per soldier, so two soldiers of one cast can play the same sample and each
    // be stopped alone.
    s.channels[i] = -1;
  }
  // Curves cannot be copied: the soldier reads its cast's, which outlive every soldier of the level.
  s.soldier = soldier;
  s.inUse = 1;
  // Footsteps, reloads, jumps, the health loop and the wheeze all test this flag, so they stay
  // silent until it is set.
  s.audible = 0;
  s.fkStarted = s.gorranStarted = 0;
  s.soldierId = soldier->objectNumber;
  s.health = s.previousHealth = 1.0f;
  s.damageSum = 0;
  s.lastFootstep = -1;
  s.runStart = 0;
  s.wheezeEnd = NO_WHEEZE;
  s.painCheckTime = s.previousPainCheckTime = cGameEngine::GetSimulatedTime();
  // These are indexes into the local soldier's definitions. Ones left from an earlier slot would
  // mean other entries here, and an equal index would keep the new loop from starting.
  if (IsLocalPlayer(s.soldierId)) HealthLoop[0] = HealthLoop[1] = -1;
  // Comes after soldierId is set, because starting the loops looks the slot up by that id.
  if (soldier->castClass == FK_CLASS) StartFKLoops(s.soldierId);
  if (soldier->castClass == GORRAN_CLASS) StartGorranLoops(s.soldierId);
}

// Stops what the soldier is playing but keeps his slot. It needs the slot's samples and channels,
// so it must run before ReleaseSoldier.
void cSoundEffects::RemoveSoldier(int soldierId) {
  if (!LevelSoundActive) return;
  const int slot = FindSoldierSlot(soldierId);
  if (slot < 0) return;
  sSoldierSound& s = Soldiers[slot];
  const int castClass = s.soldier ? s.soldier->castClass : 0;
  if (castClass == FK_CLASS) StopFKLoops(soldierId);
  if (castClass == GORRAN_CLASS) StopGorranLoops(soldierId);
  StopStationSound(soldierId);
  StopStationSound(soldierId);
  for (int d = 0; s.samples && s.channels && d < s.count; ++d)
    if (Playing(s.samples[d], s.channels[d])) cSoundManager::StopSample(s.channels[d]);
}

// Frees memory only and stops no channel. The curves are left alone, since they belong to the
// cast.
void cSoundEffects::ReleaseSoldier(int soldierId) {
  const int slot = FindSoldierSlot(soldierId);
  if (slot < 0) return;
  FreeSlotArrays(Soldiers[slot]);
  Soldiers[slot] = sSoldierSound{};
}

void cSoundEffects::ReleaseSoldiers() {
  for (sSoldierSound& s : Soldiers) {
    if (!s.inUse) continue;
    // RemoveSoldier returns early when the level sound is not active; ReleaseSoldier still frees
    // the slot in that case.
    RemoveSoldier(s.soldierId);
    ReleaseSoldier(s.soldierId);
  }
}

// --- one-shots

void cSoundEffects::PlayFootstep(const cSoundNotify* cue) {
  if (!LevelSoundActive || !cue) return;
  const cVector at(cue->x, cue->y, cue->z);
  const int slot = FindSoldierSlot(cue->owner);
  if (slot < 0 || !Soldiers[slot].audible) return;
  sSoldierSound& s = Soldiers[slot];
  const cHumanControl* human = HumanOf(s.soldier);
  // An animation can send its footstep cue in mid-air, where there is no ground to sound.
  if (!human || human->IsInAir()) return;
  // Cast files key footsteps by the ground's whole face flags (categories and surface), as the physics gives them.
  const s32 material = s32(human->GetGroundMaterial());
  int d = PickSoldierSound(slot, SOUND_TYPE_FOOTSTEP, material);
  if (d < 0) return;
  // Drawn again only while another entry can come: with failed random loads the draw may have one to give.
  int alternatives = 0;
  // Counts the entries that fit this ground. With fewer than two a repeat cannot be avoided, and
  // no redraw is tried.
  for (int i = 0; i < s.count; ++i)
    alternatives += s.defs[i].type == SOUND_TYPE_FOOTSTEP && s.defs[i].colltype == material;
  // Avoids the same footstep twice in a row. If entries 3 and 5 fit and 3 was played last, a drawn
  // 3 is drawn again until 5 comes or 64 redraws are spent; then the repeat is played.
  for (int tries = 0; alternatives >= 2 && d == s.lastFootstep && tries < FOOTSTEP_REPICKS; ++tries)
    d = PickSoldierSound(slot, SOUND_TYPE_FOOTSTEP, material);
  s.lastFootstep = d;
  PlayCue(slot, d, at, true);
}

void cSoundEffects::PlayReloadStage(const cSoundNotify* cue) {
  // subKind is added to a sound type below, so only 0 to 4 may pass; anything else would name a
  // type that is no reload stage.
  if (!LevelSoundActive || !cue || cue->subKind < 0 || cue->subKind >= RELOAD_STAGES) return;
  const cVector at(cue->x, cue->y, cue->z);
  const int slot = FindSoldierSlot(cue->owner);
  if (slot < 0 || !Soldiers[slot].audible) return;
  const int set = FindWeaponSetByName(CurrentWeaponName(Soldiers[slot].soldier));
  // Relies on the five reload types having consecutive values: subKind 2 gives SOUND_TYPE_RELOAD1
  // + 2. The set of the weapon in hand chooses between weapons that have a sound for the same
  // stage.
  const int d = FindSoldierWeaponSound(slot, u8(SOUND_TYPE_RELOAD1 + cue->subKind), set);
  if (d >= 0) PlayCue(slot, d, at, false);
}

void cSoundEffects::PlayJump(const sPlayerActionSound& request) {
  if (!LevelSoundActive) return;
  const int slot = FindSoldierSlot(request.soldierId);
  if (slot < 0 || !Soldiers[slot].audible) return;
  sSoldierSound& s = Soldiers[slot];
  const int d = FindSoldierSound(slot, request.ok ? SOUND_TYPE_JUMP_OK : SOUND_TYPE_JUMP_ERROR);
  // A jump sound that is still playing is not started over, so repeated requests do not pile up.
  // The successful and the failed jump are separate entries and do not block each other.
  if (d < 0 || Playing(s.samples[d], s.channels[d])) return;
  PlayCue(slot, d, s.position, true);
}

// A two-dimensional one-shot of a soldier's definition; the slot keeps the channel.
void cSoundEffects::PlaySoldier2D(int slot, int d, int volume) {
  sSoldierSound& s = Soldiers[slot];
  // Starts paused and is released after the volume is set, so nothing is heard at a wrong volume.
  // If no channel is given, the slot keeps its old one.
  const int channel = cSoundManager::PlaySampleEx(s.samples[d], true);
  if (channel < 0) return;
  cSoundManager::SetVolume(channel, volume);
  cSoundManager::SetPaused(channel, false);
  s.channels[d] = channel;
}

// Tries a random choice among the type's entries first and falls back on the first entry of the
// type; a negative result means there is nothing to play.
int cSoundEffects::PickOrFirst(int slot, u8 type) const {
  const int d = PickSoldierSound(slot, type, 0);
  return d >= 0 ? d : FindSoldierSound(slot, type);
}

void cSoundEffects::PlayLocalDeath(int soldierId) {
  // Compares with the id that PlayRespawn stored, not with the current local soldier.
  if (!LevelSoundActive || soldierId != PreviousLocalSoldierId || MenuShown()) return;
  const int slot = FindSoldierSlot(soldierId);
  const int d = PickOrFirst(slot, SOUND_TYPE_HUMANDEATH);
  if (d < 0) return;
  // A definition volume of 200 with an effect volume of 128 gives 200 * 128 / 255 = 100.
  const int volume = Soldiers[slot].defs[d].volume * Volumes.sfx / 255;
  if (volume > 0) PlaySoldier2D(slot, d, volume);
}

void cSoundEffects::PlayDeath(int soldierId) {
  if (!LevelSoundActive || MenuShown()) return;
  const int slot = FindSoldierSlot(soldierId);
  const int d = PickOrFirst(slot, SOUND_TYPE_HUMANDEATH2);
  if (d < 0) return;
  // Unlike PlayLocalDeath this serves every soldier, so the volume is attenuated for his position;
  // at zero no channel is used up.
  const int volume = Attenuate(Soldiers[slot].defs[d], Soldiers[slot].position);
  if (volume > 0) PlaySoldier2D(slot, d, volume);
}

void cSoundEffects::PlayRespawn(int soldierId) {
  if (!LevelSoundActive || !MusicRunning) return;
  const sSoldierRecord* local = *cBase::GetLocalSoldier();
  // Stored before the comparison, so the respawn of any soldier refreshes the id that
  // PlayLocalDeath tests.
  PreviousLocalSoldierId = local ? local->objectNumber : -1;
  if (!local || soldierId != PreviousLocalSoldierId) return;
  const int slot = FindSoldierSlot(soldierId);
  const int d = PickOrFirst(slot, SOUND_TYPE_RESPAWN);
  if (d >= 0) PlaySoldier2D(slot, d, ScaleEffectVolume(Soldiers[slot].defs[d].volume));
}

// --- the local soldier's health loop, wheeze and pain

void cSoundEffects::UpdateHealthLoop(int slot) {
  if (!LevelSoundActive || !LocalPlayerDeployed || slot < 0 || slot >= SOUND_SOLDIER_SLOTS) return;
  sSoldierSound& s = Soldiers[slot];
  const cHumanControl* human = HumanOf(s.soldier);
  if (!s.inUse || !s.audible || !human) return;
  // Health ranges are looked up in whole percent: 0.5 becomes 50.
  const int h = int(human->GetHealth() * 100.0f);
  // Element 0 is the loop chosen now, element 1 the one chosen an update earlier; a change is seen
  // by comparing them.
  HealthLoop[1] = HealthLoop[0];
  HealthLoop[0] = FindSoldierHealthSound(slot, h);
  const int now = HealthLoop[0], before = HealthLoop[1];
  // Above every range the last loop plays on as it is.
  if (now < 0) return;
  const int volume = ScaleEffectVolume(s.defs[now].volume);
  // The same range as before: the loop is not restarted, only its volume follows the current
  // settings.
  if (now == before) {
    cSoundManager::SetVolume(s.channels[now], volume);
    return;
  }
  // The old loop is stopped before the new one starts, so two health loops do not sound together.
  // The range test guards the array against an index that does not fit this slot.
  if (before >= 0 && before < s.count) cSoundManager::StopSample(s.channels[before]);
  PlaySoldier2D(slot, now, volume);
}

void cSoundEffects::UpdateWheeze(int slot) {
  if (!LevelSoundActive || slot < 0 || slot >= SOUND_SOLDIER_SLOTS) return;
  sSoldierSound& s = Soldiers[slot];
  const cHumanControl* human = HumanOf(s.soldier);
  if (!s.inUse || !s.audible || !human) return;
  const u32 now = cGameEngine::GetSimulatedTime();
  const float limit = human->walkSpeed + WHEEZE_MARGIN;
  const int d = FindSoldierSound(slot, SOUND_TYPE_WHEEZE);
  // While he runs only the start time is kept, and zero means not running. The wheeze is decided
  // once he slows down.
  if (human->GetVelocity().Len() > limit) {
    if (!s.runStart) s.runStart = now;
    return;
  }
  if (s.runStart) {
    if (d < 0) return;
    const u32 ran = now - s.runStart;
    // Wheezes only after a run longer than the definition's wheezetime, and for a tenth of the
    // run: with wheezetime 8000 a run of 10000 ms wheezes for 1000 ms.
    if (ran > u32(s.defs[d].wheezetime)) {
      PlayCue(slot, d, s.position, false);
      s.wheezeEnd = now + ran / 10;
    }
    s.runStart = 0;
    return;
  }
  // Reached only on updates when he is slow and no run is waiting to be judged. Setting NO_WHEEZE
  // makes the stop happen once.
  if (s.wheezeEnd < now) {
    if (d >= 0) cSoundManager::StopSample(s.channels[d]);
    s.wheezeEnd = NO_WHEEZE;
  }
}

void cSoundEffects::UpdatePain(int slot) {
  if (!LevelSoundActive || slot < 0 || slot >= SOUND_SOLDIER_SLOTS) return;
  sSoldierSound& s = Soldiers[slot];
  if (!s.inUse || !s.soldier || !s.soldier->control) return;
  const u32 now = cGameEngine::GetSimulatedTime();
  // Damage is summed over updates, and healing takes it off again. Pain is judged only on an
  // update when health did not change, so a quick series of hits gives one cry and not one for
  // each.
  s.previousHealth = s.health;
  s.health = s.soldier->control->GetHealth();
  if (s.health != s.previousHealth) {
    s.damageSum += s.previousHealth - s.health;
  } else if (s.previousPainCheckTime + PAIN_INTERVAL_MS < s.painCheckTime) {
    if (s.damageSum > PAIN_DAMAGE) {
      if (s.soldierId == LocalSoldierId) {
        // Hits of 0.15 and 0.1 add up to 0.25, above the 0.2 limit, and give the music a damage
        // value of 2.5. The start time is set only if none is running.
        Intensity.damage = s.damageSum * PAIN_MUSIC_FACTOR;
        if (!Intensity.damageStart) Intensity.damageStart = now;
      }
      const int d = PickSoldierSound(slot, SOUND_TYPE_DAMAGE, 0);
      if (d < 0) return;
      PlayCue(slot, d, s.position, false);
      s.damageSum = 0;
      return;
    }
    // Damage at or below the limit stays in the sum; just the interval starts anew.
    s.previousPainCheckTime = s.painCheckTime;
  }
  s.painCheckTime = now;
}

// --- body loops

bool cSoundEffects::IsBodyType(u8 type, bool fk) {
  // FK covers both the local and the remote type, so StopBodyLoops finds the loops whichever of
  // the two was started.
  return fk ? type == SOUND_TYPE_FK || type == SOUND_TYPE_FKFPS : type == SOUND_TYPE_GORRAN;
}

void cSoundEffects::StartBodyLoops(int soldierId, bool fk) {
  if (!LevelSoundActive) return;
  const int slot = FindSoldierSlot(soldierId);
  if (slot < 0) return;
  sSoldierSound& s = Soldiers[slot];
  // A reference, so the flag set at the end is the one in the slot. It makes a second start do
  // nothing until StopBodyLoops clears it.
  u8& started = fk ? s.fkStarted : s.gorranStarted;
  if (started) return;
  const u8 type = !fk ? SOUND_TYPE_GORRAN : IsLocalPlayer(soldierId) ? SOUND_TYPE_FKFPS : SOUND_TYPE_FK;
  for (int d = 0; d < s.count; ++d) {
    sSoundDef& def = s.defs[d];
    if (def.type != type) continue;
    cSoundManager::SetSampleLoopMode(s.samples[d], SOUND_LOOP_NORMAL);
    const int channel = cSoundManager::PlaySampleEx(s.samples[d], true);
    if (channel < 0) continue;
    s.channels[d] = channel;
    cSoundManager::SetChannelAttributesEx(channel, cVector(def.position[0], def.position[1], def.position[2]));
    // The loop starts silent; UpdateBodyLoops gives it volume, frequency and place from the
    // soldier's movement.
    cSoundManager::SetVolume(channel, 0);
    cSoundManager::SetPaused(channel, false);
  }
  started = 1;
}

void cSoundEffects::StopBodyLoops(int soldierId, bool fk) {
  const int slot = FindSoldierSlot(soldierId);
  if (slot < 0) return;
  sSoldierSound& s = Soldiers[slot];
  for (int d = 0; s.channels && d < s.count; ++d)
    if (IsBodyType(s.defs[d].type, fk) && Playing(s.samples[d], s.channels[d])) cSoundManager::StopSample(s.channels[d]);
  (fk ? s.fkStarted : s.gorranStarted) = 0;
}

void cSoundEffects::UpdateBodyLoops(int soldierId, bool fk) {
  if (!LevelSoundActive) return;
  const int slot = FindSoldierSlot(soldierId);
  if (slot < 0) return;
  sSoldierSound& s = Soldiers[slot];
  u8 type = SOUND_TYPE_GORRAN;
  if (fk) {
    if (!*cBase::GetLocalSoldier()) return;
    const bool local = IsLocalPlayer(soldierId);
    type = local ? SOUND_TYPE_FKFPS : SOUND_TYPE_FK;
    // The local soldier's own loops are placed at the listener, so they do not lag behind or fade
    // with distance.
    if (local) s.position = Listener;
  }
  const cHumanControl* human = HumanOf(s.soldier);
  if (!human || !s.volCurves || !s.freqCurves) return;
  const float speed = human->GetLocalVelocity().Len();
  for (int d = 0; d < s.count; ++d) {
    const sSoundDef& def = s.defs[d];
    // Only definitions with both curves set to CURVE_ACCELERATION are steered here. What is fed
    // into the curves is the length of the local velocity.
    if (def.type != type || def.vol_fv != CURVE_ACCELERATION || def.freq_fv != CURVE_ACCELERATION) continue;
    const int channel = s.channels[d];
    const int curveVolume = int(s.volCurves[d].Value(speed));
    const int base = MenuShown() ? 0 : Attenuate(def, s.position);
    // The curve scales the attenuated volume: 200 with a curve value of 128 gives 100. While the
    // menu is shown the base is 0, so the loops run on in silence.
    cSoundManager::SetVolume(channel, base * curveVolume / 255);
    // The curve value is cut to a whole number before it is scaled: 22050.7 with a RateFactor of
    // 0.5 gives 11025.
    const int frequency = int(float(int(s.freqCurves[d].Value(speed))) * RateFactor);
    if (fk) {
      // One smoothed value per soldier: each FK loop's step starts from the loop before it.
      s.smoothedFrequency = float(frequency) * FK_NEW + s.smoothedFrequency * FK_OLD;
      cSoundManager::SetFrequency(channel, int(s.smoothedFrequency));
    } else {
      cSoundManager::SetFrequency(channel, frequency);
    }
    cSoundManager::SetChannelAttributesEx(channel, s.position);
    if (fk) SetChannelOcclusion(channel, s.position);
  }
}

// The flag selects the sound types and the started flag in the shared code: true for FK, false for
// Gorran.
void cSoundEffects::StartFKLoops(int soldierId) { StartBodyLoops(soldierId, true); }
void cSoundEffects::UpdateFKLoops(int soldierId) { UpdateBodyLoops(soldierId, true); }
void cSoundEffects::StopFKLoops(int soldierId) { StopBodyLoops(soldierId, true); }
void cSoundEffects::StartGorranLoops(int soldierId) { StartBodyLoops(soldierId, false); }
void cSoundEffects::UpdateGorranLoops(int soldierId) { UpdateBodyLoops(soldierId, false); }
void cSoundEffects::StopGorranLoops(int soldierId) { StopBodyLoops(soldierId, false); }
