// The weapon sound sets of cSoundEffects: one set per weapon of "Sound/Weapons/weapons.dat", found later by the
// weapon's id and a definition in it by its sound type.
#include <cstring>
#include <string>

#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"

namespace {
constexpr int TOKEN_BUFFER = 2048;
}

// Reads pairs of folder name and weapon id between the braces, so "{ Rifle 7 }" leads to
// LoadWeapon("Rifle", 7). WeaponSetsRead counts pairs read, including those LoadWeapon gives up
// on, which makes it an upper bound for ReleaseWeapons and not a count of filled sets.
void cSoundEffects::LoadWeapons() {
  WeaponSetsRead = 0;
  cFileParser parser;
  parser.Init(TOKEN_BUFFER);
  parser.ParseFile(Path("Sound/Weapons/weapons.dat").c_str());
  while (parser.GetToken(true)) {
    if (!std::strcmp(parser.Token(), "{")) continue;
    if (!std::strcmp(parser.Token(), "}")) break;
    // The name is copied because the next GetToken moves the parser on to the id.
    const std::string name = parser.Token();
    parser.GetToken(true);
    LoadWeapon(name.c_str(), parser.GetTokenAsInt());
    ++WeaponSetsRead;
  }
}

void cSoundEffects::LoadWeapon(const char* name, int weaponId) {
  if (!name) return;
  const std::string path = Path("Sound/Weapons/") + name + "/weapon.dat";
  sWeaponSoundSet* set = nullptr;
  for (sWeaponSoundSet& s : Weapons)
    if (!set && !s.inUse) set = &s;
  if (!set) return;
  if (!CopyTextField(set->name, name)) logWrite("***\tWeapon name cut: %s", set->name);

  cSoundDefParser& reader = Readers[SOUND_READER_WEAPON];
  reader.SetBinMode(false);
  if (!reader.Open(path.c_str())) {
    logWrite("***\tWeapon %s not found!", path.c_str());
    return;
  }
  // Counting reads through the file, hence the Close and second Open before the definitions are
  // loaded. If CountFiles returns 3, there is room for 4 entries, unless SOUND_WEAPON_ENTRIES is
  // lower.
  int size = reader.CountFiles() + 1;  // one spare entry for the two-dimensional copy of a FIRE definition
  if (size > SOUND_WEAPON_ENTRIES) size = SOUND_WEAPON_ENTRIES;
  reader.Close();
  if (!reader.Open(path.c_str())) {
    logWrite("***\tWeapon %s not found!", path.c_str());
    return;
  }
  set->defs = new sSoundDef[size];
  set->samples = new int[size];
  set->spare = new int[size]();
  int kept = 0;
  sSoundDef def;
  // Every entry written is checked for room first, the FIRE copy included.
  auto add = [&](const sSoundDef& from, const char* file, u8 type, bool force2d) {
    if (kept >= size) {
      logWrite("***\tWeapon error.");
      return false;
    }
    sSoundDef& entry = set->defs[kept];
    entry = from;
    entry.type = type;
    if (force2d) entry.hw3d = 0;
    // Each random variant becomes a plain entry with a single file, so a definition with three
    // random files fills three entries of the same type.
    entry.randomfiles = 0;
    CopyTextField(entry.filename, file);
    entry.collsubtype = CastNumber(entry.collsubtypeName);
    // On failure kept stays where it is and the next definition overwrites this entry, so entries
    // 0 to kept - 1 hold only loaded samples.
    if (!LoadEntrySample(entry, entry.filename, &set->samples[kept])) return false;
    ++kept;
    return true;
  };
  while (reader.SoundLoader(&def, RateFolder, &Volumes)) {
    if (def.randomfiles > 0) {
      for (int i = 0; i < def.randomfiles; ++i) add(def, def.randomfilename[i], def.type, false);
      continue;
    }
    if (add(def, def.filename, def.type, def.type == SOUND_TYPE_EMPTYWEAPON) && def.type == SOUND_TYPE_FIRE)
      add(def, def.filename, SOUND_TYPE_FIRE_2D, true);
  }
  set->count = kept;
  // Marked only after loading, so a set whose file could not be opened stays free for the next
  // weapon.
  set->inUse = 1;
  set->id = weaponId;
  reader.Close();
}

void cSoundEffects::ReleaseWeapon(int setIndex) {
  if (setIndex < 0 || setIndex >= SOUND_WEAPON_SETS) return;
  sWeaponSoundSet& set = Weapons[setIndex];
  if (!set.inUse) return;
  // Samples go first, while the array naming their slots still exists. Clearing the pointers and
  // count below makes a repeated release harmless.
  for (int i = 0; set.samples && i < set.count; ++i) cSoundManager::UnLoadSample(set.samples[i]);
  delete[] set.samples;
  delete[] set.defs;
  delete[] set.spare;
  set.samples = nullptr;
  set.defs = nullptr;
  set.spare = nullptr;
  set.count = 0;
}

void cSoundEffects::ReleaseWeapons() {
  const int read = WeaponSetsRead < SOUND_WEAPON_SETS ? WeaponSetsRead : SOUND_WEAPON_SETS;
  for (int i = 0; i < read; ++i) ReleaseWeapon(i);
}
