/*
 * Reads the token-based files of casts, weapons and vehicles into the game's records. A load
 * checks the name before it builds a path, opens the file and walks the keywords; a number that is
 * missing or refused leaves the earlier value in place. A cast is gathered in a temporary and
 * registered by AddCast only after its block has closed, while weapons and vehicles are filled in
 * place and must already be in their lists. Casts and vehicles refer to weapons by name, and on
 * the server GetWeapon registers a weapon at its first mention. New casts and weapons draw their
 * ids from the same cBase::IdCounter.
 */
#include "game/GameplayFiles.h"

#include <cmath>
#include <limits>
#include <string>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameNames.h"
#include "game/GameplayReader.h"
#include "game/OwnedText.h"
#include "game/RecordList.h"
#include "kernel/AiPlugin.h"
#include "kernel/Log.h"

namespace {
constexpr float PI = 3.14159265358979f;
// As a limit this leaves only the test for infinity and NaN, since no finite float exceeds it.
constexpr float ANY_FINITE = std::numeric_limits<float>::max();
constexpr int GAMEPLAY_TOKEN_BUFFER = 2048;
// Keeps the later conversion to milliseconds within an int: 3600 seconds become 3600000.
constexpr int MAX_RESPAWN_SECONDS = 3600;

struct sWeaponTypeWord {
  const char* word;
  int type;
};
constexpr sWeaponTypeWord WeaponTypes[] = {
    {"Automate", WEAPON_TYPE_AUTOMATE}, {"HalfAutomate", WEAPON_TYPE_HALFAUTOMATE}, {"Grenade", WEAPON_TYPE_GRENADE}};

struct sSeatWord {
  const char* word;
  int seat;
};
constexpr sSeatWord SeatWords[] = {
    {"CAR_DRIVER", CAR_DRIVER},         {"CAR_GUNNER", CAR_GUNNER},         {"CAR_PASSANGER1", CAR_PASSANGER1},
    {"CAR_PASSANGER2", CAR_PASSANGER2}, {"CAR_PASSANGER3", CAR_PASSANGER3}, {"CAR_PASSANGER4", CAR_PASSANGER4},
    {"CAR_PASSANGER5", CAR_PASSANGER5}, {"CAR_PASSANGER6", CAR_PASSANGER6},
};

// The state of one cast file while it is read.
struct sCastFile {
  std::string name, fps, tps;
  float maxDamage = 0, armor = 0;
  int weaponNumber = 0;
  // Counts the accepted blocks and is at the same time the index of the next free entry in
  // weapons.
  int weaponBlocks = 0;
  sWeaponIdPair weapons[WEAPON_PAIRS];
};

const char* const CAST_WHO = "cBase::PrecacheACast";

// WeaponNumber has to come before the weapon blocks: it starts at 0, and until it is read each
// block is skipped. Since it is held to at most WEAPON_PAIRS, the test on the first line also
// keeps the entry index inside the array.
void ReadCastWeapon(cFileParser& p, sCastFile& cast, const char* path) {
  if (cast.weaponBlocks >= cast.weaponNumber) {
    logWrite("***\tcBase::PrecacheACast: wrong WeaponNumber: %d (%s)", cast.weaponNumber, path);
    SkipGameplayBlock(p);
    return;
  }
  // Entries follow the order of the file, not the Slot value. A block with a bad slot still uses
  // up its entry, which keeps the -1 and 0 set by ReadCastGameplay.
  const int entry = cast.weaponBlocks++;
  int slot = -1;
  std::string weapon;
  while (p.GetToken(true)) {
    if (TokenIs(p, "{")) continue;
    if (TokenIs(p, "}")) {
      if (slot < 0 || slot >= WEAPON_PAIRS) {
        logWrite("***\tcBase::PrecacheACast: cWeapon{} Slot %d out of range in %s file", slot, path);
        return;
      }
      const sWeaponRecord* w = cBase::GetWeapon(weapon.c_str());
      // Id 0 stands for no weapon. AddWeapon refuses that id, so AddCast later finds nothing for
      // it and stores a null weapon beside the slot.
      cast.weapons[entry] = {slot, w ? w->id : 0};
      return;
    }
    if (TokenIs(p, "Slot")) {
      if (p.GetToken(true)) slot = p.GetTokenAsInt();
    } else if (TokenIs(p, "Name")) {
      if (p.GetToken(true)) weapon = p.Token();
    } else {
      logWrite("***\tcBase::PrecacheACast: cWeapon{} unknown command (%s) in %s file", p.Token(), path);
    }
  }
}

// Reads the cast block; false when the file ends inside it.
bool ReadCastBlock(cFileParser& p, sCastFile& cast, const char* path) {
  while (p.GetToken(true)) {
    if (TokenIs(p, "{")) continue;
    if (TokenIs(p, "}")) return true;
    if (TokenIs(p, "Name")) {
      if (p.GetToken(true)) cast.name = p.Token();
    } else if (TokenIs(p, "FpsView") || TokenIs(p, "TpsView")) {
      std::string& folder = TokenIs(p, "FpsView") ? cast.fps : cast.tps;
      // The file gives only the folder's own name: "abc" becomes "CA\abc\". AddCast checks the
      // finished text, so the added characters count towards the path limit.
      if (p.GetToken(true)) folder = std::string("CA\\") + p.Token() + "\\";
    } else if (TokenIs(p, "MaxDamage")) {
      ReadGameplayFloat(p, cast.maxDamage, GAMEPLAY_FLOAT_LIMIT, CAST_WHO, "MaxDamage", path);
    } else if (TokenIs(p, "Armor")) {
      ReadGameplayFloat(p, cast.armor, GAMEPLAY_FLOAT_LIMIT, CAST_WHO, "Armor", path);
    } else if (TokenIs(p, "WeaponNumber")) {
      if (!p.GetToken(true)) continue;
      const int n = p.GetTokenAsInt();
      // The number bounds writes into a fixed array, so 12 is held to 9 and -1 to 0, and the
      // difference is logged.
      cast.weaponNumber = n < 0 ? 0 : n > WEAPON_PAIRS ? WEAPON_PAIRS : n;
      if (n != cast.weaponNumber)
        logWrite("***\tcBase::PrecacheACast: WeaponNumber %d held to %d in %s file", n, cast.weaponNumber, path);
    } else if (TokenIs(p, "cWeapon")) {
      ReadCastWeapon(p, cast, path);
    } else if (TokenIs(p, "ZonesNumber")) {
      p.GetToken(true);
    } else if (TokenIs(p, "cZones")) {
      SkipGameplayBlock(p);
    } else {
      logWrite("***\tcBase::PrecacheACast: cCast{} unknown command (%s) in %s file", p.Token(), path);
    }
  }
  return false;
}

}  // namespace

// NaN needs the isfinite test, because comparing it with the limit is false and would let it
// through. The first bad value ends the check.
bool GameplayFloatsValid(const float* values, int count, float limit, const char* who, const char* key,
                         const char* path) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i]) || std::fabs(values[i]) > limit) {
      logWrite("***\t%s: bad %s value in %s", who, key, path);
      return false;
    }
  return true;
}

// The target is written only after the check, so callers can put a default in it beforehand and
// ignore the result.
bool ReadGameplayFloat(cFileParser& parser, float& value, float limit, const char* who, const char* key,
                       const char* path) {
  if (!parser.GetToken(true)) return false;
  const float read = parser.GetTokenAsFloat();
  if (!GameplayFloatsValid(&read, 1, limit, who, key, path)) return false;
  value = read;
  return true;
}

// Expects to start just before the opening brace and counts nested braces, so an inner "}" does
// not end the skip. A closing brace without an opening one also ends it, as does the end of the
// file.
void SkipGameplayBlock(cFileParser& parser) {
  int depth = 0;
  while (parser.GetToken(true)) {
    if (TokenIs(parser, "{")) ++depth;
    if (TokenIs(parser, "}") && --depth <= 0) return;
  }
}

bool OpenGameplayFile(cFileParser& parser, const char* path) {
  parser.Init(GAMEPLAY_TOKEN_BUFFER);
  return parser.ParseFile(path);
}

bool OpenNamedGameplay(cFileParser& parser, std::string& path, const char* who, const char* prefix, const char* name,
                       const char* suffix) {
  if (!CheckGameName(name, GAME_NAME_PLAIN, who)) return false;
  path = std::string(prefix) + name + suffix;
  if (OpenGameplayFile(parser, path.c_str())) return true;
  logWrite("***\t%s: %s not found!", who, path.c_str());
  return false;
}

// Returns the id, or -1 when the record is refused; nothing is added in that case. A non-null
// weapons must point to WEAPON_PAIRS entries whatever weaponCount says, because the loop reads all
// nine.
int AddCast(int id, const char* name, const char* fpsFolder, const char* tpsFolder, int weaponCount,
            const sWeaponIdPair* weapons, float maxDamage, float armor, int side) {
  if (!CheckGameName(name, GAME_NAME_PLAIN, "AddCast") || !CheckGameName(fpsFolder, GAME_NAME_PATH, "AddCast") ||
      !CheckGameName(tpsFolder, GAME_NAME_PATH, "AddCast"))
    return -1;
  if (cBase::FindCastByName(name) || cBase::FindCastById(id)) {
    logWrite("***\tAddCast: have an other cast with this name or guid! (%s)", name);
    return -1;
  }
  if (CountList(cBase::Casts) >= MAX_CASTS) {
    logWrite("***\tAddCast: list full (%d), record refused", MAX_CASTS);
    return -1;
  }
  sCastRecord* c = new sCastRecord();
  c->id = id;
  // The record gets its own copies, as the texts passed in may belong to a parser or a temporary
  // string.
  c->name = CopyOwnedText(name);
  c->side = side;
  c->fpsFolder = CopyOwnedText(fpsFolder);
  c->tpsFolder = CopyOwnedText(tpsFolder);
  c->weaponCount = weaponCount < 0 ? 0 : weaponCount > WEAPON_PAIRS ? WEAPON_PAIRS : weaponCount;
  for (int i = 0; i < WEAPON_PAIRS; ++i) {
    c->weapons[i].slot = weapons ? weapons[i].slot : -1;
    c->weapons[i].weapon = weapons ? cBase::FindWeaponById(weapons[i].weaponId) : nullptr;
  }
  c->maxDamage = maxDamage;
  c->armor = armor;
  c->next = cBase::Casts;
  cBase::Casts = c;
  // The plug-in is told last, when the record is complete and in the list.
  if (AiPlugin) AiPlugin->OnCastAdded(c);
  logWrite("---\tCast '%s' added.", name);
  return id;
}

// The file's name serves as the cast's name until a Name key replaces it. Only the first cCast
// block counts; a later one is logged and skipped.
void ReadCastGameplay(cFileParser& p, const char* castName, int side, const char* path) {
  sCastFile cast;
  cast.name = castName ? castName : "";
  // Entries that no weapon block fills must read as empty, and a zeroed slot would be a valid one.
  for (sWeaponIdPair& w : cast.weapons) w = {-1, 0};
  bool read = false;
  while (p.GetToken(true)) {
    if (!read && TokenIs(p, "cCast")) {
      // A file cut off inside the block registers nothing.
      if (!ReadCastBlock(p, cast, path)) return;
      read = true;
      continue;
    }
    logWrite("***\tcBase::PrecacheACast: unknown command (%s) in %s file", p.Token(), path);
    if (TokenIs(p, "cCast")) SkipGameplayBlock(p);
  }
  if (!read) return;
  const int id = int(cBase::IdCounter++);
  AddCast(id, cast.name.c_str(), cast.fps.c_str(), cast.tps.c_str(), cast.weaponNumber, cast.weapons, cast.maxDamage,
          cast.armor, side);
}

void cBase::PrecacheACast(const char* name, int side) {
  cFileParser parser;
  std::string path;
  if (!OpenNamedGameplay(parser, path, "PrecacheACast", "CA\\Casts\\", name, ".dat")) return;
  ReadCastGameplay(parser, name, side, path.c_str());
}

// Looks the weapon up and, on the server only, registers it when it is new. Elsewhere an unknown
// name gives null. The second search also gives null when AddWeapon has refused the record.
sWeaponRecord* cBase::GetWeapon(const char* name) {
  if (!name || !name[0]) return nullptr;
  if (sWeaponRecord* w = FindWeaponByName(name)) return w;
  if (!IsServer || !CheckGameName(name, GAME_NAME_PLAIN, "GetWeapon")) return nullptr;
  if (IdCounter == 0) ++IdCounter;  // 0 is no weapon
  AddWeapon(int(IdCounter++), name);
  return FindWeaponByName(name);
}

void AddWeapon(int id, const char* name) {
  if (!name || !CheckGameName(name, GAME_NAME_PLAIN, "AddWeapon")) return;
  // Weapon entries and messages say "no weapon" with id 0: a weapon of that id would fill every empty entry.
  if (id == 0) {
    logWrite("***\tAddWeapon: id 0 is no weapon, record refused (%s)", name);
    return;
  }
  if (cBase::FindWeaponById(id) || cBase::FindWeaponByName(name)) {
    logWrite("***\tAddWeapon: have an other weapon with this name or guid! (%s)", name);
    return;
  }
  if (CountList(cBase::Weapons) >= MAX_WEAPONS) {
    logWrite("***\tAddWeapon: list full (%d), record refused", MAX_WEAPONS);
    return;
  }
  // The record must be in the list before LoadWeaponGamepaly runs, because that function finds it
  // again by id. The plug-in therefore receives it before the file's values are in.
  sWeaponRecord* w = new sWeaponRecord();
  w->id = id;
  w->name = CopyOwnedText(name);
  w->index = cBase::WeaponIndex++;
  w->next = cBase::Weapons;
  cBase::Weapons = w;
  if (AiPlugin) AiPlugin->OnWeaponAdded(w);
  LoadWeaponGamepaly(id, name);
}

void ReadWeaponGameplay(cFileParser& p, sWeaponRecord* w, const char* path) {
  const char* const who = "LoadWeaponGamepaly";
  while (p.GetToken(true)) {
    if (!TokenIs(p, "cWeapon")) continue;
    // Keywords without a branch, the opening brace among them, are passed over silently; the first
    // "}" ends the block.
    while (p.GetToken(true) && !TokenIs(p, "}")) {
      if (TokenIs(p, "Type")) {
        if (!p.GetToken(true)) return;
        for (const sWeaponTypeWord& t : WeaponTypes)
          if (TokenIs(p, t.word)) w->type = t.type;
      } else if (TokenIs(p, "MaxRotate")) {
        ReadGameplayFloat(p, w->maxRotate, ANY_FINITE, who, "MaxRotate", path);
      } else if (TokenIs(p, "MaxRotateY")) {
        ReadGameplayFloat(p, w->maxRotateY, ANY_FINITE, who, "MaxRotateY", path);
      } else if (TokenIs(p, "Convergence")) {
        float degrees = 0;
        // Files give degrees and the record holds radians: 90 becomes about 1.571. The local keeps
        // a refused value from disturbing the default.
        if (ReadGameplayFloat(p, degrees, ANY_FINITE, who, "Convergence", path)) w->convergence = degrees * PI / 180.0f;
      }
    }
  }
}

void LoadWeaponGamepaly(int id, const char* name) {
  sWeaponRecord* w = cBase::FindWeaponById(id);
  if (!w) {
    logWrite("***\tLoadWeaponGamepaly: weapon with %d GUID not found!", id);
    return;
  }
  cFileParser parser;
  std::string path;
  if (!OpenNamedGameplay(parser, path, "LoadWeaponGamepaly", "WEAPONS\\", name, "\\Gameplay.dat")) return;
  // Defaults for keys the file leaves out. They are set only once the file is open, so a missing
  // file leaves the record as it was.
  w->type = WEAPON_TYPE_AUTOMATE;
  w->maxRotate = 0;
  w->maxRotateY = 30;
  w->convergence = 45 * PI / 180.0f;
  ReadWeaponGameplay(parser, w, path.c_str());
}

// With full false the respawn time, weapon, damage, armour and protected seats are still parsed,
// so that the reader stays in step with the file, but are not stored. The weapon heading and the
// camera values are stored either way.
void ReadVehicleGameplay(cFileParser& p, sVehicleRecord* v, bool full, const char* path) {
  const char* const who = "LoadVehicleGamepaly";
  while (p.GetToken(true)) {
    if (!TokenIs(p, "cVehicle")) continue;
    while (p.GetToken(true) && !TokenIs(p, "}")) {
      if (TokenIs(p, "RespawnTime")) {
        if (!p.GetToken(true)) return;
        const int seconds = p.GetTokenAsInt();
        if (!full) continue;
        // A value of 5000 is held to 3600 and stored as 3600000 ms; a negative one becomes 0.
        const int held = seconds < 0 ? 0 : seconds > MAX_RESPAWN_SECONDS ? MAX_RESPAWN_SECONDS : seconds;
        if (held != seconds) logWrite("***\t%s: RespawnTime %d held to %d in %s", who, seconds, held, path);
        v->respawnTime = held * 1000;
      } else if (TokenIs(p, "WheelNumber")) {
        p.GetToken(true);  // the wheel count stays 4
      } else if (TokenIs(p, "Weapon")) {
        if (p.GetToken(true) && full) v->weapon = cBase::GetWeapon(p.Token());
      } else if (TokenIs(p, "MaxDamage") || TokenIs(p, "Armor")) {
        float& value = TokenIs(p, "Armor") ? v->armor : v->maxDamage;
        // Reading into a copy lets the value be checked and logged even when it is not to be
        // stored.
        float read = value;
        const char* key = TokenIs(p, "Armor") ? "Armor" : "MaxDamage";
        if (ReadGameplayFloat(p, read, GAMEPLAY_FLOAT_LIMIT, who, key, path) && full) value = read;
      } else if (TokenIs(p, "Protect")) {
        if (!p.GetToken(true) || !full) continue;
        // Each Protect key adds one seat to the mask, so several keys add up; an unknown word adds
        // none.
        for (const sSeatWord& s : SeatWords)
          if (TokenIs(p, s.word)) v->protectedSeats |= CarSeatBit(s.seat);
      } else if (TokenIs(p, "RotateWeapon")) {
        float degrees = 0;
        if (ReadGameplayFloat(p, degrees, GAMEPLAY_FLOAT_LIMIT, who, "RotateWeapon", path))
          v->weaponHeading = degrees * PI / 180.0f;
      } else if (TokenIs(p, "Camera_Distance")) {
        ReadGameplayFloat(p, v->cameraDistance, GAMEPLAY_FLOAT_LIMIT, who, "Camera_Distance", path);
      } else if (TokenIs(p, "Camera_Up")) {
        ReadGameplayFloat(p, v->cameraUp, GAMEPLAY_FLOAT_LIMIT, who, "Camera_Up", path);
      }
    }
  }
}

void LoadVehicleGamepaly(int id, const char* name, bool full) {
  sVehicleRecord* v = cBase::FindVehicleById(id);
  if (!v) {
    logWrite("***\tLoadVehicleGamepaly: vehicle with %d GUID not found!", id);
    return;
  }
  cFileParser parser;
  std::string path;
  if (!OpenNamedGameplay(parser, path, "LoadVehicleGamepaly", "Vehicles\\", name, "\\Gameplay.dat")) return;
  v->wheelCount = 4;
  // The mask is built up by OR and the other values may be absent from the file, so a full load
  // clears them first. Otherwise a second load would keep seats and values from the one before.
  if (full) {
    v->maxDamage = 0;
    v->armor = 0;
    v->protectedSeats = 0;
    v->respawnTime = 0;
    v->weapon = nullptr;
  }
  v->weaponHeading = 0;
  v->cameraDistance = 6.25f;
  v->cameraUp = 0;
  ReadVehicleGameplay(parser, v, full, path.c_str());
}
