/*
 * Turns a map's scene.gpm text into live game objects. LoadSceneGameplay opens the file, and
 * ReadSceneGameplay looks in it for cGameplay sections, whose object blocks ReadMain handles one
 * at a time. ReadBlock gathers a block's keys into an sBlock in whatever order they come, and at
 * its closing brace Register drops it if it belongs to another game mode, checks it and hands it
 * to cBase or AddMissionObject. Ids come from the shared cBase::IdCounter in file order, so
 * cBase::CurrentGameMode must be set before loading.
 */
#include <string>

#include "game/Base.h"
#include "game/GameNames.h"
#include "game/GameplayFiles.h"
#include "game/GameplayReader.h"
#include "game/Missions.h"
#include "kernel/Log.h"

namespace {
// The values serve as shift counts in Bit(), so they must stay below the width of an unsigned.
enum eBlock {
  BLOCK_BASE,
  BLOCK_TDM_RESPAWN_POINT,
  BLOCK_RESPAWN_POINT,
  BLOCK_MISSION_OBJECT,
  BLOCK_VEHICLE,
  BLOCK_TDM_VEHICLE,
  BLOCK_ENERGY_UPLOAD,
  BLOCK_WEAPON_UPLOAD,
};

struct sBlockWord {
  const char* word;
  eBlock block;
};
// Two spellings of the team deathmatch respawn point lead to the same kind of block.
constexpr sBlockWord BlockWords[] = {
    {"cBase", BLOCK_BASE},
    {"cTDMRespawnPoint", BLOCK_TDM_RESPAWN_POINT},
    {"cTDMRespawnpoint", BLOCK_TDM_RESPAWN_POINT},
    {"cRespawnPoint", BLOCK_RESPAWN_POINT},
    {"cMissionObject", BLOCK_MISSION_OBJECT},
    {"cVehicle", BLOCK_VEHICLE},
    {"cTDMVehicle", BLOCK_TDM_VEHICLE},
    {"cEnergyUpload", BLOCK_ENERGY_UPLOAD},
    {"cWeaponUpload", BLOCK_WEAPON_UPLOAD},
};

// The keys, and the blocks that take each; any other token inside a block is passed over.
enum eKey {
  KEY_NAME,
  KEY_TYPE,
  KEY_GAME_MODE,
  KEY_TEAM,
  KEY_POSITION,
  KEY_DIRECTION,
  KEY_SIZE,
  KEY_BASE,
  KEY_FILE_NAME,
  KEY_MATRIX,
  KEY_SEATS,
  KEY_RADIUS
};
// One bit for each kind of block, so that a key can list its blocks in one mask: BLOCK_VEHICLE is
// 4 and gives 16, BLOCK_TDM_VEHICLE is 5 and gives 32, and VEHICLES is 48.
constexpr unsigned Bit(eBlock b) { return 1u << b; }
constexpr unsigned VEHICLES = Bit(BLOCK_VEHICLE) | Bit(BLOCK_TDM_VEHICLE);
constexpr unsigned POINTS = Bit(BLOCK_TDM_RESPAWN_POINT) | Bit(BLOCK_RESPAWN_POINT);
constexpr unsigned STATIONS = Bit(BLOCK_ENERGY_UPLOAD) | Bit(BLOCK_WEAPON_UPLOAD);
struct sKeyWord {
  const char* word;
  eKey key;
  unsigned blocks;
};
// A word counts only in the blocks of its mask. A new key needs a row here and a case in ReadKey.
constexpr sKeyWord KeyWords[] = {
    {"Name", KEY_NAME, Bit(BLOCK_BASE) | Bit(BLOCK_MISSION_OBJECT)},
    {"Type", KEY_TYPE, Bit(BLOCK_BASE) | VEHICLES},
    {"GameMode", KEY_GAME_MODE, Bit(BLOCK_BASE) | Bit(BLOCK_MISSION_OBJECT)},
    {"Team", KEY_TEAM, Bit(BLOCK_BASE) | POINTS | VEHICLES | STATIONS},
    {"Position", KEY_POSITION, Bit(BLOCK_BASE) | POINTS | VEHICLES | STATIONS},
    {"Direction", KEY_DIRECTION, POINTS | VEHICLES},
    {"Size", KEY_SIZE, Bit(BLOCK_BASE)},
    {"Base", KEY_BASE, Bit(BLOCK_RESPAWN_POINT) | Bit(BLOCK_VEHICLE)},
    {"FileName", KEY_FILE_NAME, Bit(BLOCK_MISSION_OBJECT)},
    {"Matrix", KEY_MATRIX, Bit(BLOCK_MISSION_OBJECT)},
    {"AvailableSeats", KEY_SEATS, VEHICLES},
    {"Radius", KEY_RADIUS, STATIONS},
};

struct sGameModeWord {
  const char* word;
  int mode;
};
// No word names team deathmatch: bases and mission objects never register in it.
constexpr sGameModeWord GameModeWords[] = {
    {"Domination", GAME_MODE_DOMINATION}, {"Mission", GAME_MODE_MISSION}, {"SinglePlayer", GAME_MODE_SINGLEPLAYER}};

constexpr float DEFAULT_BASE_SIZE = 8.0f;  // the capture radius of the rules
const char* const WHO = "LoadSceneGameplay";

// What has been read of one block so far. The has... flags tell a key that was given from a
// default, and Complete relies on them; keys without a flag, such as Position or Size, may be left
// out and keep the defaults set here and in the constructor.
struct sBlock {
  eBlock kind;
  const char* keyword;
  std::string name, type, base, file;
  bool hasName = false, hasType = false, hasBase = false, hasFile = false;
  bool hasTeam = false, hasRadius = false, hasMatrix = false;
  // Set by an unusable number and never cleared, so a later good value for the same key does not
  // save the block.
  bool bad = false;
  int capturable = 0;
  int team = TEAM_SPECTATOR;
  int mode = GAME_MODE_DOMINATION;
  cVector position;
  cVector direction;
  float size = DEFAULT_BASE_SIZE;
  float radius = 0;
  cMatrix matrix;
  int seatMask = 0;

  sBlock(eBlock k, const char* word) : kind(k), keyword(word) {
    const bool station = kind == BLOCK_ENERGY_UPLOAD || kind == BLOCK_WEAPON_UPLOAD;
    position = station ? cVector(10000, 10000, 10000) : cVector(10000, 0, 10000);
    direction = (kind == BLOCK_VEHICLE || kind == BLOCK_TDM_VEHICLE) ? cVector(1, 0, 0) : cVector(0, 0, 1);
    matrix.Ident();
  }
};

// A float list into `values` (count of them); a bad value marks the block bad. True when a list was there.
bool ReadList(cFileParser& p, float* values, int count, sBlock& b, const char* key) {
  // Looks ahead on a copy of the parser, so the brace is still there for FloatLoader to read.
  cFileParser peek = p;
  const bool list = peek.GetToken(true) && TokenIs(peek, "{");
  // Holds the longest list asked for, the 16 floats of a matrix; a greater count would overrun it.
  // It starts from the current values, so an entry that FloatLoader leaves alone keeps its old
  // value.
  float read[16];
  for (int i = 0; i < count; ++i) read[i] = values[i];
  FloatLoader(p, read, count);
  // The numbers are checked in the local copy first: one bad float leaves the caller's values as
  // they were.
  if (!GameplayFloatsValid(read, count, GAMEPLAY_FLOAT_LIMIT, WHO, key, b.keyword)) {
    b.bad = true;
    return list;
  }
  for (int i = 0; i < count; ++i) values[i] = read[i];
  return list;
}

void ReadVector(cFileParser& p, cVector& v, sBlock& b, const char* key) {
  float values[3] = {v.x, v.y, v.z};
  ReadList(p, values, 3, b, key);
  v = cVector(values[0], values[1], values[2]);
}

// Sets `given` only for a value that passed the check; at the end of the file or on a bad value
// both outputs stay unchanged.
void ReadFloat(cFileParser& p, float& value, bool& given, sBlock& b, const char* key) {
  if (!p.GetToken(true)) return;
  const float read = p.GetTokenAsFloat();
  if (!GameplayFloatsValid(&read, 1, GAMEPLAY_FLOAT_LIMIT, WHO, key, b.keyword)) {
    b.bad = true;
    return;
  }
  value = read;
  given = true;
}

bool ReadText(cFileParser& p, std::string& text) {
  if (!p.GetToken(true)) return false;
  text = p.Token();
  return true;
}

void ReadKey(cFileParser& p, eKey key, sBlock& b) {
  // Takes the flag that ReadFloat wants for Size, which nobody asks about because a base without
  // one uses the default.
  bool given = false;
  switch (key) {
    case KEY_NAME:
      b.hasName = ReadText(p, b.name);
      break;
    case KEY_TYPE:
      if (!ReadText(p, b.type)) return;
      b.hasType = true;
      // Only the exact text MAINBASE makes a base that cannot be captured. Vehicles pass through
      // here too, but their registration does not use the field.
      b.capturable = b.type == "MAINBASE" ? 0 : 1;
      break;
    case KEY_GAME_MODE:
      if (!p.GetToken(true)) return;
      // A word that is not in the table leaves the mode as it was, Domination unless an earlier
      // GameMode key changed it.
      for (const sGameModeWord& m : GameModeWords)
        if (TokenIs(p, m.word)) b.mode = m.mode;
      break;
    case KEY_TEAM:
      if (!p.GetToken(true)) return;
      b.team = TeamWord(p);
      b.hasTeam = true;
      break;
    case KEY_POSITION:
      ReadVector(p, b.position, b, "Position");
      break;
    case KEY_DIRECTION:
      ReadVector(p, b.direction, b, "Direction");
      break;
    case KEY_SIZE:
      ReadFloat(p, b.size, given, b, "Size");
      break;
    case KEY_BASE:
      b.hasBase = ReadText(p, b.base);
      break;
    case KEY_FILE_NAME:
      b.hasFile = ReadText(p, b.file);
      break;
    case KEY_MATRIX:
      // ReadList must stand first: with hasMatrix in front, a second Matrix key would skip the
      // call and leave its numbers unread in the file.
      b.hasMatrix = ReadList(p, b.matrix.m, 16, b, "Matrix") || b.hasMatrix;
      break;
    case KEY_SEATS:
      // Keeps the low eight bits, so 300 becomes 44.
      if (p.GetToken(true)) b.seatMask = p.GetTokenAsInt() & 0xFF;
      break;
    case KEY_RADIUS:
      ReadFloat(p, b.radius, b.hasRadius, b, "Radius");
      break;
  }
}

// Logs a block that cannot register; answers false so callers can return it.
bool Refuse(const sBlock& b, const char* why) {
  logWrite("***\t%s: %s block refused (%s)", WHO, b.keyword, why);
  return false;
}

// Checks the block's values and the names its registration needs.
bool Complete(const sBlock& b) {
  if (b.bad) return Refuse(b, "bad value");
  switch (b.kind) {
    case BLOCK_BASE:
      return b.hasName || Refuse(b, "no Name");
    case BLOCK_RESPAWN_POINT:
      return b.hasBase || Refuse(b, "no Base");
    case BLOCK_MISSION_OBJECT:
      if (!b.hasName) return Refuse(b, "no Name");
      if (!b.hasFile) return Refuse(b, "no FileName");
      if (!b.hasMatrix) return Refuse(b, "no Matrix");
      return CheckGameName(b.name.c_str(), GAME_NAME_OBJECT, WHO) && CheckGameName(b.file.c_str(), GAME_NAME_PATH, WHO);
    case BLOCK_VEHICLE:
      if (!b.hasBase) return Refuse(b, "no Base");
      return b.hasType || Refuse(b, "no Type");
    case BLOCK_TDM_VEHICLE:
      return b.hasType || Refuse(b, "no Type");
    case BLOCK_ENERGY_UPLOAD:
    case BLOCK_WEAPON_UPLOAD:
      if (!b.hasTeam) return Refuse(b, "no Team");
      return b.hasRadius || Refuse(b, "no Radius");
    case BLOCK_TDM_RESPAWN_POINT:
      return true;
  }
  return true;
}

void RegisterVehicle(const sBlock& b) {
  if (!Complete(b)) return;
  // Only looks at the next id. The counter moves on below, once cBase has accepted the vehicle, so
  // a refused one leaves no gap.
  const int id = int(cBase::IdCounter);
  // The level's vehicles stand ready at the start: registered as destroyed, with no respawn time, they never
  // came to life and nobody could ever use one.
  constexpr int PLACED = 1;
  const int added = b.kind == BLOCK_VEHICLE
                        ? cBase::AddVehicle(id, b.base.c_str(), b.type.c_str(), b.position, b.direction, b.seatMask,
                                            TEAM_SPECTATOR, cBase::VehicleObjectCounter, 0, 0, 0, 0, nullptr, PLACED)
                        : cBase::AddTdmVehicle(id, b.type.c_str(), b.position, b.direction, b.seatMask, TEAM_SPECTATOR,
                                               cBase::VehicleObjectCounter, 0, 0, 0, 0, nullptr, PLACED);
  // Vehicles use up an id only when they register.
  if (!added) return;
  LoadVehicleGamepaly(id, b.type.c_str(), true);
  ++cBase::IdCounter;
  cBase::VehicleObjectCounter = NextObjectNumber(cBase::VehicleObjectCounter);
}

// Works in two passes: the first switch drops blocks that do not belong to the current mode,
// before they can use up an id, and the second registers what is left. Vehicles leave in the first
// pass because RegisterVehicle counts ids by its own rule. Energy and weapon stations register in
// every mode.
void Register(const sBlock& b) {
  const int mode = cBase::CurrentGameMode;
  const bool tdm = mode == GAME_MODE_TDM;
  const cVector& p = b.position;
  const cVector& d = b.direction;
  switch (b.kind) {
    case BLOCK_VEHICLE:
      if (!tdm) RegisterVehicle(b);
      return;
    case BLOCK_TDM_VEHICLE:
      if (tdm) RegisterVehicle(b);
      return;
    case BLOCK_BASE:
    case BLOCK_MISSION_OBJECT:
      if (b.mode != mode) return;
      break;
    case BLOCK_TDM_RESPAWN_POINT:
      if (!tdm) return;
      break;
    case BLOCK_RESPAWN_POINT:
      if (tdm) return;
      break;
    case BLOCK_ENERGY_UPLOAD:
    case BLOCK_WEAPON_UPLOAD:
      break;
  }
  // The other objects use up an id whatever their registration answers.
  const int id = int(cBase::IdCounter++);
  // Checked after the id is taken: with the counter at 10, a base without a Name still uses up 10
  // and the next object gets 11, whereas a refused vehicle would leave it at 10.
  if (!Complete(b)) return;
  switch (b.kind) {
    case BLOCK_BASE:
      cBase::AddBase(id, b.name.c_str(), b.capturable, b.team, p.x, p.y, p.z, b.size);
      break;
    case BLOCK_TDM_RESPAWN_POINT:
      cBase::AddTdmRespawnPoint(id, p.x, p.y, p.z, d.x, d.y, d.z, b.team);
      break;
    case BLOCK_RESPAWN_POINT:
      cBase::AddRespawnPoint(id, b.base.c_str(), p.x, p.y, p.z, d.x, d.y, d.z, b.team);
      break;
    case BLOCK_MISSION_OBJECT:
      AddMissionObject(id, b.name.c_str(), b.file.c_str(), b.matrix, 1, 0.0f);
      break;
    case BLOCK_ENERGY_UPLOAD:
      cBase::AddEnergyUpload(id, b.team, p.x, p.y, p.z, b.radius);
      break;
    case BLOCK_WEAPON_UPLOAD:
      cBase::AddWeaponUpload(id, b.team, p.x, p.y, p.z, b.radius);
      break;
    default:
      break;
  }
}

// Reads one object block up to its "}"; false when the file ends first (nothing registers then).
bool ReadBlock(cFileParser& p, sBlock& b) {
  while (p.GetToken(true)) {
    // Braces are not counted: the first "}" seen here ends the block, so ReadKey must already have
    // consumed the closing brace of a list.
    if (TokenIs(p, "{")) continue;
    if (TokenIs(p, "}")) return true;
    for (const sKeyWord& k : KeyWords)
      if (TokenIs(p, k.word) && (k.blocks & Bit(b.kind))) {
        ReadKey(p, k.key, b);
        break;
      }
  }
  return false;
}

// The main block; false at the end of the file.
bool ReadMain(cFileParser& p) {
  while (p.GetToken(true)) {
    if (TokenIs(p, "{")) continue;
    if (TokenIs(p, "}")) return true;
    // Their value is consumed as well, so that a scene named like one of the block words does not
    // open a block.
    if (TokenIs(p, "Version") || TokenIs(p, "Name")) {
      p.GetToken(true);
      continue;
    }
    for (const sBlockWord& w : BlockWords)
      if (TokenIs(p, w.word)) {
        sBlock block(w.block, w.word);
        // A block cut off by the end of the file is thrown away, while those registered before it
        // stay.
        if (!ReadBlock(p, block)) return false;
        Register(block);
        break;
      }
  }
  return false;
}
}  // namespace

// Goes on after a section's closing brace, so a file may hold several cGameplay sections; tokens
// between them are passed over.
void ReadSceneGameplay(cFileParser& parser) {
  while (parser.GetToken(true))
    if (TokenIs(parser, "cGameplay") && !ReadMain(parser)) return;
}

void LoadSceneGameplay(const char* map) {
  // The name becomes part of a path, so it is checked before the path is built. A refused name
  // ends the whole load, the default HK included.
  if (!CheckGameName(map, GAME_NAME_PLAIN, WHO)) return;
  const std::string path = std::string("Scene/") + map + "/scene.gpm";
  cFileParser parser;
  if (OpenGameplayFile(parser, path.c_str())) ReadSceneGameplay(parser);
  parser.Done();
  // The default HK patrols the bases of the cast set that has one.
  if (cBase::SceneCastSet != 0 || !cBase::Bases) return;
  // Comes after the file is read, because the test above needs the bases it registered; its id
  // therefore follows those of the file's objects.
  cBase::AddHk(int(cBase::IdCounter++), 300, 50, 300, 1, 0, 0, cBase::HkObjectCounter);
  cBase::HkObjectCounter = NextObjectNumber(cBase::HkObjectCounter);
}
