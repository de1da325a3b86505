// The mission file of a map: the objectives of a mission and the respawn policy of single player. The file is
// outside input: the objective count and the hierarchy are held to their arrays, and times and healths to values
// the rules can use, each with a line in the log.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "game/Base.h"
#include "game/GameplayReader.h"
#include "game/Missions.h"
#include "kernel/Log.h"
#include "physics/ObjectControl.h"

namespace {
const char* const WHO = "LoadMissionFile";
constexpr double MAX_SECONDS = 86400;  // a day, longer than any match; the milliseconds still fit an int
constexpr double MAX_MILLISECONDS = MAX_SECONDS * 1000;

// How far one reading has got: the file's name for the log, and the objectives its count allows.
struct sMissionRead {
  const char* path;
  bool numberRead = false;
  int capacity = 0;
};

// The token as a number in the "C" form, exponents, "nan" and "inf" included; false when it is no number.
bool TokenNumber(const cFileParser& p, double& value) {
  const char* text = p.Token();
  if (*text == '+') ++text;
  const char* end = text + std::strlen(text);
  const auto read = std::from_chars(text, end, value);
  return read.ec == std::errc() && read.ptr == end;
}

// The next token as a number within low..high (low is 0 or more); outside it is held to the nearer end, and no
// number (or NaN) gives 0, each with a log line. False at the end of the file.
bool ReadBounded(cFileParser& p, double low, double high, const char* key, const sMissionRead& r, double& value) {
  if (!p.GetToken(true)) return false;
  if (!TokenNumber(p, value) || std::isnan(value)) {
    logWrite("***\t%s: bad %s value (%s) in %s; 0 taken", WHO, key, p.Token(), r.path);
    value = 0;
  } else if (value < low || value > high) {
    const double held = value < low ? low : high;
    logWrite("***\t%s: %s %s held to %.0f in %s", WHO, key, p.Token(), held, r.path);
    value = held;
  }
  return true;
}

struct sTypeWord {
  const char* word;
  int type;
};
constexpr sTypeWord TypeWords[] = {{"BASE", OBJECTIVE_BASE},
                                   {"DOWNLOAD", OBJECTIVE_DOWNLOAD},
                                   {"TERMINATE", OBJECTIVE_TERMINATE},
                                   {"BLOWUP", OBJECTIVE_BLOWUP}};

// The title text ids of an objective.
struct sTextKey {
  const char* word;
  int sMissionObjective::*field;
};
constexpr sTextKey TextKeys[] = {{"Red_Text", &sMissionObjective::redText},
                                 {"Green_Text", &sMissionObjective::greenText},
                                 {"Red_Occupation_Text", &sMissionObjective::redOccupationText},
                                 {"Green_Occupation_Text", &sMissionObjective::greenOccupationText}};

// The times in seconds, and the fields (one or two) each sets in milliseconds.
struct sTimeKey {
  const char* word;
  int sMissionObjective::*field;
  int sMissionObjective::*also;
};
constexpr sTimeKey TimeKeys[] = {
    {"TimeLimit", &sMissionObjective::timeLimit, nullptr},
    {"DownloadTime", &sMissionObjective::downloadTime, nullptr},
    {"OccupationTime", &sMissionObjective::greyOccupationTime, &sMissionObjective::enemyOccupationTime},
    {"GreyOccupationTime", &sMissionObjective::greyOccupationTime, nullptr},
    {"EnemyOccupationTime", &sMissionObjective::enemyOccupationTime, nullptr},
};

// The health a TERMINATE target takes; also the named object's, and its damage mode once it is built.
bool ReadHealth(cFileParser& p, sMissionObjective& o, const sMissionRead& r) {
  if (!p.GetToken(true)) return false;
  double health = 0;
  if (!TokenNumber(p, health) || !(health >= 0) || health > double(GAMEPLAY_FLOAT_LIMIT)) {
    logWrite("***\t%s: bad MissionObjectHealth value (%s) in %s; 0 taken", WHO, p.Token(), r.path);
    health = 0;
  }
  o.missionObjectHealth = float(health);
  if (sMissionObjectRecord* object = FindMissionObjectById(o.missionObjectId)) {
    object->health = o.missionObjectHealth;
    if (object->control) object->control->SetDamageMode(o.missionObjectHealth, 0);
  }
  return true;
}

// One key of an objective and its value; false at the end of the file. Unknown keys are passed over.
bool ReadObjectiveKey(cFileParser& p, sMissionObjective& o, const sMissionRead& r) {
  for (const sTimeKey& k : TimeKeys) {
    if (!TokenIs(p, k.word)) continue;
    double seconds = 0;
    if (!ReadBounded(p, 0, MAX_SECONDS, k.word, r, seconds)) return false;
    o.*k.field = int(std::lround(seconds * 1000));
    if (k.also) o.*k.also = o.*k.field;
    return true;
  }
  for (const sTextKey& k : TextKeys) {
    if (!TokenIs(p, k.word)) continue;
    if (!p.GetToken(true)) return false;
    o.*k.field = p.GetTokenAsInt();
    return true;
  }
  if (TokenIs(p, "MissionObjectHealth")) return ReadHealth(p, o, r);
  const bool type = TokenIs(p, "Type"), base = TokenIs(p, "Base"), object = TokenIs(p, "MissionObject"),
             oneTime = TokenIs(p, "OneTime");
  if (!type && !base && !object && !oneTime) return true;
  if (!p.GetToken(true)) return false;
  if (type) {
    for (const sTypeWord& t : TypeWords)
      if (TokenIs(p, t.word)) o.type = t.type;
  } else if (base) {
    o.base = cBase::FindBaseByName(p.Token());
  } else if (object) {
    if (const sMissionObjectRecord* found = FindMissionObjectByName(p.Token())) o.missionObjectId = found->id;
  } else {
    o.oneTime = p.GetTokenAsInt() == 1 ? 1 : 0;
  }
  return true;
}

// The next objective, up to its "}": stored only within the count, which must come first. False at the end of
// the file.
bool ReadObjective(cFileParser& p, sMissionRead& r) {
  if (!r.numberRead || MissionObjectiveNumber >= r.capacity) {
    if (!r.numberRead)
      logWrite("***\t%s: cMissionObjective before MissionObjectiveNumber in %s; skipped", WHO, r.path);
    else
      logWrite("***\t%s: cMissionObjective beyond MissionObjectiveNumber %d in %s; skipped", WHO, r.capacity, r.path);
    SkipGameplayBlock(p);
    return true;
  }
  sMissionObjective o = MissionObjectives[MissionObjectiveNumber];
  const int titleSlot = o.titleSlot;
  o = sMissionObjective{};
  o.index = MissionObjectiveNumber;
  o.type = OBJECTIVE_NONE;
  o.titleSlot = titleSlot;
  o.missionObjectId = -1;
  while (p.GetToken(true)) {
    if (TokenIs(p, "{")) continue;
    if (TokenIs(p, "}")) {
      MissionObjectives[MissionObjectiveNumber++] = o;
      return true;
    }
    if (!ReadObjectiveKey(p, o, r)) return false;
  }
  return false;
}

// "MissionObjectiveNumber": read once; outside 0..64 the mission is refused (no objective is stored).
void ReadObjectiveNumber(cFileParser& p, sMissionRead& r) {
  if (!p.GetToken(true)) return;
  if (r.numberRead) {
    logWrite("***\t%s: MissionObjectiveNumber given again (%s) in %s; ignored", WHO, p.Token(), r.path);
    return;
  }
  r.numberRead = true;
  double n = -1;
  if (!TokenNumber(p, n) || !(n >= 0 && n <= MAX_MISSION_OBJECTIVES) || n != std::floor(n)) {
    logWrite("***\t%s: MissionObjectiveNumber %s outside 0..%d in %s; the mission is refused", WHO, p.Token(),
             MAX_MISSION_OBJECTIVES, r.path);
    return;
  }
  r.capacity = int(n);
}

// The "cMission" block; false at the end of the file.
bool ReadMission(cFileParser& p, sMissionRead& r) {
  while (p.GetToken(true)) {
    if (TokenIs(p, "{")) continue;
    if (TokenIs(p, "}")) return true;
    if (TokenIs(p, "MissionObjectiveNumber")) {
      ReadObjectiveNumber(p, r);
    } else if (TokenIs(p, "MissionTimeLimit")) {
      double ms = 0;
      if (!ReadBounded(p, 0, MAX_MILLISECONDS, "MissionTimeLimit", r, ms)) return false;
      MissionTimeLimit = int(std::lround(ms));
    } else if (TokenIs(p, "MissionOrder")) {
      if (!p.GetToken(true)) return false;
      cBase::ObjectivesInOrder = p.GetTokenAsInt();
    } else if (TokenIs(p, "Attacker")) {
      if (!p.GetToken(true)) return false;
      cBase::MissionTeam = TeamWord(p);
    } else if (TokenIs(p, "cMissionObjective")) {
      if (!ReadObjective(p, r)) return false;
    }
  }
  return false;
}

// "RespawnHierarchy": the token after the key (its brace) is passed over, then names up to "}"; the first `wanted`
// become base ids (0 for a name the scene does not have), the others are skipped. False at the end of the file.
bool ReadHierarchy(cFileParser& p, int wanted, const sMissionRead& r) {
  if (!p.GetToken(true)) return false;
  int skipped = 0;
  while (p.GetToken(true)) {
    if (TokenIs(p, "}")) {
      if (skipped)
        logWrite("***\t%s: RespawnHierarchy names %d more bases than RespawnHierarchyNumber %d in %s; skipped", WHO,
                 skipped, wanted, r.path);
      return true;
    }
    if (RespawnHierarchyNumber >= wanted) {
      ++skipped;
      continue;
    }
    const sBaseRecord* base = cBase::FindBaseByName(p.Token());
    RespawnHierarchy[RespawnHierarchyNumber++] = base ? base->id : 0;
  }
  return false;
}

// The "cRespawnPolicy" block; false at the end of the file.
bool ReadRespawnPolicy(cFileParser& p, const sMissionRead& r) {
  RespawnPolicyTeam = TEAM_RED;
  RespawnHierarchyNumber = 0;
  for (int& b : RespawnHierarchy) b = 0;
  int wanted = 0;
  while (p.GetToken(true)) {
    if (TokenIs(p, "{")) continue;
    if (TokenIs(p, "}")) return true;
    if (TokenIs(p, "Team")) {
      if (!p.GetToken(true)) return false;
      RespawnPolicyTeam = TeamWord(p);
    } else if (TokenIs(p, "RespawnHierarchyNumber")) {
      double n = 0;
      if (!ReadBounded(p, 0, MAX_RESPAWN_HIERARCHY, "RespawnHierarchyNumber", r, n)) return false;
      wanted = int(n);
    } else if (TokenIs(p, "RespawnHierarchy")) {
      if (!ReadHierarchy(p, wanted, r)) return false;
    }
  }
  return false;
}

// No mission yet: the state a missing or empty file leaves.
void ClearMission() {
  ResetMissionState();
  cBase::ObjectivesInOrder = 1;
}
}  // namespace

void ReadMissionFile(cFileParser& parser, const char* path) {
  ClearMission();
  sMissionRead r{path ? path : ""};
  while (parser.GetToken(true)) {
    if (TokenIs(parser, "cRespawnPolicy") && !ReadRespawnPolicy(parser, r)) return;
    if (TokenIs(parser, "cMission") && !ReadMission(parser, r)) return;
  }
}

void LoadMissionFile(const char* map) {
  ClearMission();
  const char* suffix = cBase::CurrentGameMode == GAME_MODE_SINGLEPLAYER ? "/scene.singleplayer" : "/scene.mission";
  cFileParser parser;
  std::string path;
  if (!OpenNamedGameplay(parser, path, WHO, "Scene/", map, suffix)) return;
  ReadMissionFile(parser, path.c_str());
  parser.Done();
  logWrite(
      "---\tMission file %s: %d objectives, attacker %d, in order %d, time limit %d ms, respawn team %d with %d "
      "bases",
      path.c_str(), MissionObjectiveNumber, cBase::MissionTeam, cBase::ObjectivesInOrder, MissionTimeLimit,
      RespawnPolicyTeam, RespawnHierarchyNumber);
}
