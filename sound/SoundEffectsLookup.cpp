// The lookups of the in-level sounds: linear searches over the fixed tables, answering an index or -1. The Pick
// variants choose at random among the alternatives a definition with random files was loaded as.
#include <cstring>

#include "game/Base.h"
#include "kernel/Random.h"
#include "kernel/TextField.h"
#include "physics/PhBase.h"
#include "sound/SoundEffects.h"

namespace {
// Answers which table entry belongs to an event, as an index or -1, without changing the tables or
// playing anything. The Find methods take the first match; the Pick methods collect the matches
// and let PickAmong draw one. A Pick gives -1 for definitions without random files, except for
// environment sounds, so callers commonly try Pick first and Find after it. The methods for free
// entries search the same tables for one not in use, but reserve nothing, and the vehicle names
// are the one list that is filled and emptied here.
constexpr int PICK_LIMIT = 16;
constexpr u32 OBJECT_NUMBER_MASK = 0xFF;

// A null on either side is never a match, so an entry without a name is not found by a null name.
bool Same(const char* a, const char* b) { return a && b && !std::strcmp(a, b); }

// Collects up to PICK_LIMIT matching indexes of [0, count), in order.
template <typename Match>
int Collect(int count, Match match, int* found) {
  int n = 0;
  // Matches beyond the sixteenth are ignored, which keeps the callers' fixed arrays within bounds.
  for (int i = 0; i < count && n < PICK_LIMIT; ++i)
    if (match(i)) found[n++] = i;
  return n;
}

template <typename Match>
int First(int count, Match match) {
  for (int i = 0; i < count; ++i)
    if (match(i)) return i;
  return -1;
}
}  // namespace

// Draws over the number of files the definition names, not over the number collected. With 4 files
// and 3 collected, draws 0 to 2 take their own entry and draw 3 takes the first, which is then
// chosen twice as often.
int cSoundEffects::PickAmong(const int* found, int count, s32 randomfiles) const {
  // Without random files there is no draw, and -1 sends the caller to its plain search. The test
  // also keeps the remainder below from dividing by zero.
  if (count <= 0 || randomfiles <= 0) return -1;
  const int drawn = CrtRand() % randomfiles;
  // Some alternatives may have failed to load: a draw beyond the collected ones takes the first of them.
  return drawn < count ? found[drawn] : found[0];
}

// --- global and environment sounds

int cSoundEffects::FindGlobalSound(u8 type) const {
  // The reader holds the count for the table, and a missing table counts as empty, so the search
  // does not depend on what the reader still says.
  const int n = GlobalSounds ? Readers[SOUND_READER_GLOBAL].GetCount() : 0;
  return First(n, [&](int i) { return GlobalSounds[i].def.type == type; });
}

int cSoundEffects::FindGlobalSoundForTeam(u8 type, int team) const {
  const int n = GlobalSounds ? Readers[SOUND_READER_GLOBAL].GetCount() : 0;
  return First(n, [&](int i) { return GlobalSounds[i].def.type == type && GlobalSounds[i].def.team == team; });
}

int cSoundEffects::PickGlobalSound(u8 type) const {
  const int n = GlobalSounds ? Readers[SOUND_READER_GLOBAL].GetCount() : 0;
  int found[PICK_LIMIT];
  const int count = Collect(n, [&](int i) { return GlobalSounds[i].def.type == type; }, found);
  // The file count is read from the last match. The alternatives of one definition are expected to
  // carry the same number, since a single draw serves them all.
  return count ? PickAmong(found, count, GlobalSounds[found[count - 1]].def.randomfiles) : -1;
}

int cSoundEffects::FindFastMessageSound(int message, int subId, int team) const {
  const int n = GlobalSounds ? Readers[SOUND_READER_GLOBAL].GetCount() : 0;
  return First(n, [&](int i) {
    const sSoundDef& d = GlobalSounds[i].def;
    // The message, its sub-id and the team must all agree; the type test comes first because other
    // definitions may hold the same numbers.
    return d.type == SOUND_TYPE_FASTMESSAGE && d.messageid[0] == message && d.messageid[1] == subId && d.team == team;
  });
}

int cSoundEffects::PickFastMessageSound(int message, int subId, int team) const {
  const int n = GlobalSounds ? Readers[SOUND_READER_GLOBAL].GetCount() : 0;
  int found[PICK_LIMIT];
  const int count = Collect(
      n,
      [&](int i) {
        const sSoundDef& d = GlobalSounds[i].def;
        return d.type == SOUND_TYPE_FASTMESSAGE && d.messageid[0] == message && d.messageid[1] == subId &&
               d.team == team;
      },
      found);
  return count ? PickAmong(found, count, GlobalSounds[found[count - 1]].def.randomfiles) : -1;
}

int cSoundEffects::FindGameMessageSound(int message, int team) const {
  const int n = GlobalSounds ? Readers[SOUND_READER_GLOBAL].GetCount() : 0;
  return First(n, [&](int i) {
    const sSoundDef& d = GlobalSounds[i].def;
    // Unlike a fast message, a game message is known by its first number alone, and the second is
    // not compared.
    return d.type == SOUND_TYPE_GAMEMESSAGE && d.messageid[0] == message && d.team == team;
  });
}

int cSoundEffects::PickEnvironmentSound(int environment) const {
  const int n = EnvironmentSounds ? Readers[SOUND_READER_ENVIRONMENT].GetCount() : 0;
  int found[PICK_LIMIT];
  // The definition field holds the running number that LoadEnvironments gave, so this collects the
  // files loaded for one definition.
  const int count =
      Collect(n, [&](int i) { return EnvironmentSounds[i].def.definition == environment; }, found);
  if (!count) return -1;
  // The draw stays within the collected entries when some alternatives failed to load.
  const s32 randomfiles = EnvironmentSounds[found[count - 1]].def.randomfiles;
  // A definition without random files draws from its collected entries too, so it is found here
  // and needs no second search. With 5 collected and 3 files the draw covers the first 3; with 3
  // collected and 5 files it covers 3.
  return PickAmong(found, count, randomfiles > 0 && randomfiles < count ? randomfiles : count);
}

int cSoundEffects::FindMusic(int type) const {
  // Music has its own count, as the reader's includes definitions that were not kept. The type is
  // cut to its low byte to compare with the stored one.
  return First(MusicCount, [&](int i) { return Music[i].def.type == u8(type & 0xFF); });
}

// --- soldier slots

int cSoundEffects::FindSoldierSound(int slot, u8 type) const {
  // The range test must come before the slot is read, since callers pass on a failed slot search
  // as -1. A slot whose definitions are not loaded gives -1 as well.
  if (slot < 0 || slot >= SOUND_SOLDIER_SLOTS || !Soldiers[slot].defs) return -1;
  const sSoldierSound& s = Soldiers[slot];
  return First(s.count, [&](int i) { return s.defs[i].type == type; });
}

int cSoundEffects::FindSoldierWeaponSound(int slot, u8 type, int weaponSet) const {
  if (slot < 0 || slot >= SOUND_SOLDIER_SLOTS || !Soldiers[slot].defs) return -1;
  const sSoldierSound& s = Soldiers[slot];
  // For the weapon sounds of a soldier the definition field holds the index of the weapon set, so
  // the same type can be present once for each weapon.
  return First(s.count, [&](int i) { return s.defs[i].type == type && s.defs[i].definition == weaponSet; });
}

int cSoundEffects::FindSoldierHealthSound(int slot, int health) const {
  if (slot < 0 || slot >= SOUND_SOLDIER_SLOTS || !Soldiers[slot].defs) return -1;
  const sSoldierSound& s = Soldiers[slot];
  return First(s.count, [&](int i) {
    const sSoundDef& d = s.defs[i];
    // The lower bound is excluded and the upper included, so neighbouring ranges do not overlap:
    // with ranges 0 to 25 and 25 to 50, a health of 25 belongs to the first and 26 to the second.
    // A health of 0 fits neither.
    return d.type == SOUND_TYPE_HEALTH && d.health[0] < health && health <= d.health[1];
  });
}

int cSoundEffects::PickSoldierSound(int slot, u8 type, s32 colltype) const {
  if (slot < 0 || slot >= SOUND_SOLDIER_SLOTS || !Soldiers[slot].defs) return -1;
  const sSoldierSound& s = Soldiers[slot];
  int found[PICK_LIMIT];
  const int count =
      Collect(s.count, [&](int i) { return s.defs[i].type == type && s.defs[i].colltype == colltype; }, found);
  return count ? PickAmong(found, count, s.defs[found[count - 1]].randomfiles) : -1;
}

int cSoundEffects::PickSoldierWeaponSound(int slot, u8 type, int weaponSet) const {
  if (slot < 0 || slot >= SOUND_SOLDIER_SLOTS || !Soldiers[slot].defs) return -1;
  const sSoldierSound& s = Soldiers[slot];
  int found[PICK_LIMIT];
  const int count = Collect(
      s.count, [&](int i) { return s.defs[i].type == type && s.defs[i].definition == weaponSet; }, found);
  return count ? PickAmong(found, count, s.defs[found[count - 1]].randomfiles) : -1;
}

// --- vehicle and HK slots

int cSoundEffects::FindVehicleSound(int slot, u8 type) const {
  if (slot < 0 || slot >= SOUND_VEHICLE_SLOTS || !Vehicles[slot].defs) return -1;
  const sVehicleSound& v = Vehicles[slot];
  return First(v.count, [&](int i) { return v.defs[i].type == type; });
}

int cSoundEffects::PickVehicleSound(int slot, u8 type) const {
  if (slot < 0 || slot >= SOUND_VEHICLE_SLOTS || !Vehicles[slot].defs) return -1;
  const sVehicleSound& v = Vehicles[slot];
  int found[PICK_LIMIT];
  const int count = Collect(v.count, [&](int i) { return v.defs[i].type == type; }, found);
  return count ? PickAmong(found, count, v.defs[found[count - 1]].randomfiles) : -1;
}

// A car or soldier struck by the vehicle is named by its type bits, anything else by the whole word.
int cSoundEffects::FindVehicleCollisionSound(u32 target, int slot) const {
  if (slot < 0 || slot >= SOUND_VEHICLE_SLOTS || !Vehicles[slot].defs) return -1;
  const sVehicleSound& v = Vehicles[slot];
  const u32 typeBits = target & PH_TYPE_MASK;
  // An object of these kinds carries more than its type in the id, and the whole word would differ
  // from one car or soldier to the next.
  const bool byType = typeBits == PH_TYPE_CAR || typeBits == PH_TYPE_HUMAN || typeBits == (PH_TYPE_HUMAN | PH_FLAG_FK);
  const s32 colltype = s32(byType ? typeBits : target);
  return First(v.count,
               [&](int i) { return v.defs[i].type == SOUND_TYPE_COLLISION && v.defs[i].colltype == colltype; });
}

int cSoundEffects::FindVehicleSlot(int key) const {
  return First(SOUND_VEHICLE_SLOTS, [&](int i) { return Vehicles[i].inUse && Vehicles[i].key == key; });
}

int cSoundEffects::FindHKSlot(int key) const {
  return First(SOUND_HK_SLOTS, [&](int i) { return HKs[i].inUse && HKs[i].key == key; });
}

// Returns the new count, which is the name's position counted from one: the first name gives 1.
// The result is -1 for a null name or a full list. Equal names are not merged.
int cSoundEffects::AddVehicleName(const char* name) {
  if (!name || VehicleNameCount >= SOUND_VEHICLE_NAMES) return -1;
  // The list owns this copy, and FreeVehicleNames must release it with the array form of delete.
  char* copy = new char[SOUND_VEHICLE_NAME_SIZE];
  CopyTextField(copy, SOUND_VEHICLE_NAME_SIZE, name);
  VehicleNames[VehicleNameCount] = copy;
  return ++VehicleNameCount;
}

void cSoundEffects::FreeVehicleNames() {
  for (int i = 0; i < VehicleNameCount; ++i) {
    delete[] VehicleNames[i];
    VehicleNames[i] = nullptr;
  }
  // Reset last, because the loop needs the old count; numbers given out earlier no longer stand
  // for a name after this.
  VehicleNameCount = 0;
}

// --- soldier and cast slots

int cSoundEffects::FindSoldierSlot(int id) const {
  return First(SOUND_SOLDIER_SLOTS, [&](int i) { return Soldiers[i].inUse && Soldiers[i].soldierId == id; });
}

// Searches by the id in the soldier's record, a different number from soldierId. A slot in use may
// lack a record, so the pointer is tested first.
int cSoundEffects::FindSoldierSlotBySoldier(int number) const {
  return First(SOUND_SOLDIER_SLOTS,
               [&](int i) { return Soldiers[i].inUse && Soldiers[i].soldier && Soldiers[i].soldier->id == number; });
}

int cSoundEffects::FindCastSlot(const char* name) const {
  return First(SOUND_CAST_SLOTS, [&](int i) { return CastSlots[i].inUse && Same(CastSlots[i].castName, name); });
}

// --- weapon sound sets

int cSoundEffects::FindWeaponSetByName(const char* name) const {
  return First(SOUND_WEAPON_SETS, [&](int i) { return Weapons[i].inUse && Same(Weapons[i].name, name); });
}

int cSoundEffects::FindWeaponSetById(int id) const {
  return First(SOUND_WEAPON_SETS, [&](int i) { return Weapons[i].inUse && Weapons[i].id == id; });
}

// The target decides which definitions fit: a soldier's cast (Pick only), a vehicle's class, or for anything else
// the whole word, so that a level face's flags choose the sound of its material.
int cSoundEffects::WeaponSoundIndex(u8 type, u32 target, int weaponSet, bool pick) const {
  if (weaponSet < 0 || weaponSet >= SOUND_WEAPON_SETS || !Weapons[weaponSet].inUse || !Weapons[weaponSet].defs)
    return -1;
  const sWeaponSoundSet& set = Weapons[weaponSet];
  const u32 typeBits = target & PH_TYPE_MASK;
  // The whole word is the starting point, and the branches below replace it for targets that are
  // known by their kind.
  s32 colltype = s32(target);
  bool byCast = false;
  int cast = -1;
  if (typeBits == PH_TYPE_HUMAN || (pick && typeBits == (PH_TYPE_HUMAN | PH_FLAG_FK))) {
    if (pick) {
      const sSoldierRecord* soldier = cBase::FindSoldierByObjectId(int(target & OBJECT_NUMBER_MASK));
      // With no record there is no cast to match. The pick fails, and a caller that tries the
      // plain search next still gets a general soldier sound.
      if (!soldier) return -1;
      cast = CastNumber(soldier->cast ? soldier->cast->name : nullptr);
      byCast = true;
      // The FK flag is dropped here, so flagged and unflagged soldiers share the definitions
      // written for a plain human.
      colltype = s32(PH_TYPE_HUMAN);
    } else {
      colltype = s32(typeBits);
    }
  } else if (typeBits == PH_TYPE_CAR || typeBits == PH_TYPE_GUNBASE) {
    colltype = s32(typeBits);
  }
  auto match = [&](int i) {
    const sSoundDef& d = set.defs[i];
    // The cast is compared only in a pick on a soldier. The plain search ignores the subtype and
    // may therefore take a definition meant for another cast.
    return d.type == type && d.colltype == colltype && (!byCast || d.collsubtype == cast);
  };
  if (!pick) return First(set.count, match);
  int found[PICK_LIMIT];
  const int count = Collect(set.count, match, found);
  return count ? PickAmong(found, count, set.defs[found[count - 1]].randomfiles) : -1;
}

int cSoundEffects::FindWeaponSound(u8 type, u32 target, int weaponSet) const {
  return WeaponSoundIndex(type, target, weaponSet, false);
}

int cSoundEffects::PickWeaponSound(u8 type, u32 target, int weaponSet) const {
  return WeaponSoundIndex(type, target, weaponSet, true);
}

// --- free entries

int cSoundEffects::FreeSoldierSlot() const {
  return First(SOUND_SOLDIER_SLOTS, [&](int i) { return !Soldiers[i].inUse; });
}
int cSoundEffects::FreeCastSlot() const {
  return First(SOUND_CAST_SLOTS, [&](int i) { return !CastSlots[i].inUse; });
}
int cSoundEffects::FreeVehicleSlot() const {
  return First(SOUND_VEHICLE_SLOTS, [&](int i) { return !Vehicles[i].inUse; });
}
int cSoundEffects::FreeHKSlot() const {
  return First(SOUND_HK_SLOTS, [&](int i) { return !HKs[i].inUse; });
}
int cSoundEffects::FreeWeaponSet() const {
  return First(SOUND_WEAPON_SETS, [&](int i) { return !Weapons[i].inUse; });
}
int cSoundEffects::FreeMovingSound() const {
  return First(SOUND_MOVING_SOUNDS, [&](int i) { return !MovingSounds[i].inUse; });
}
