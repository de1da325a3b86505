/*
 * Builds the game's records and links them at the head of their lists: bases, respawn points,
 * upload stations, HKs, vehicles and soldiers. Each add function first refuses bad or duplicate
 * input and full lists, then fills a record, links it and raises a notice, an event or a waiting
 * counter where the kind has one. Soldiers come from the FreeSoldiers pool, the other records from
 * the heap. Results differ: a refusal is -1, but 0 for vehicles, and AddSoldier returns 0 on
 * success.
 */
#include <cstdint>
#include <cstdio>

#include "game/Base.h"
#include "game/CastClasses.h"
#include "game/GameGlobals.h"
#include "game/GameNames.h"
#include "game/OwnedText.h"
#include "game/RecordList.h"
#include "kernel/AiPlugin.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "platform/win/Path.h"

namespace {
// TdmBase is a standing object outside the Bases list, so a walk over Bases alone would miss its
// vehicles.
template <typename F>
void ForEachBaseAndTdm(F visit) {
  visit(cBase::TdmBase);
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) visit(*b);
}

int VehicleCount() {
  int n = 0;
  ForEachBaseAndTdm([&](sBaseRecord& b) { n += CountList(b.vehicles); });
  return n;
}

int RespawnPointCount() {
  int n = CountList(cBase::TdmRespawnPoints);
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) n += CountList(b->respawnPoints);
  return n;
}

bool AnyVehicleWithId(int id) {
  bool found = false;
  ForEachBaseAndTdm([&](sBaseRecord& b) {
    // Once an id matches, the loop stops, and the bases still to be visited end at their first
    // test, so found is not overwritten.
    for (sVehicleRecord* v = b.vehicles; v && !found; v = v->next) found = v->id == id;
  });
  return found;
}

// True means refuse: with a limit of 10, a count of 9 still lets one more in and a count of 10
// does not.
bool ListFull(int count, int limit, const char* who) {
  if (count < limit) return false;
  logWrite("***\t%s: list full (%d), record refused", who, limit);
  return true;
}

bool TeamValid(int team, const char* who) {
  if (team >= 0 && team < TEAM_COUNT) return true;
  logWrite("***\t%s: team %d refused", who, team);
  return false;
}

// Without a HUD the result is null, so users of a record's minimap have to test it first, as
// ChangeMap does.
sMinimapObject* MakeMinimap(int kind, int team, bool shown, const cVector& position) {
  return cBase::Hud ? cBase::Hud->AddMinimapObject(kind, false, team, shown, position) : nullptr;
}

// Shared by both kinds of station; the list and the announce member pointer select the kind. Ids
// are compared within the given list only, so an energy and a weapon station may have the same id.
int AddStation(sUploadStation*& list, int id, int team, float x, float y, float z, float radius, const char* who,
               void (cAIPlugin::*announce)(sUploadStation*)) {
  if (!TeamValid(team, who)) return -1;
  for (sUploadStation* s = list; s; s = s->next)
    if (s->id == id) return -1;
  if (ListFull(CountList(list), MAX_UPLOAD_STATIONS, who)) return -1;
  sUploadStation* s = new sUploadStation();
  s->id = id;
  s->team = team;
  s->position = cVector(x, y, z);
  s->radius = radius;
  // The plug-in hears of the station before it is linked, so a walk of the list during this call
  // does not meet it yet.
  if (AiPlugin) (AiPlugin->*announce)(s);
  s->next = list;
  list = s;
  return id;
}

// Checks the team only. Duplicate ids and the limit are the caller's job, because the two callers
// search different lists.
int AddPoint(sRespawnPoint*& list, int id, float x, float y, float z, float dx, float dy, float dz, int team,
             const char* who) {
  if (!TeamValid(team, who)) return -1;
  sRespawnPoint* p = new sRespawnPoint();
  p->id = id;
  p->team = team;
  p->position = cVector(x, y, z);
  p->direction = cVector(dx, dy, dz);
  p->createdAt = cGameEngine::GetSimulatedTime();
  p->next = list;
  list = p;
  return id;
}

// The limit is one budget for the whole game: points of all bases and the TDM points are added
// together.
bool PointLimitReached(const char* who) { return ListFull(RespawnPointCount(), MAX_RESPAWN_POINTS, who); }

struct sCastClass {
  const char* name;
  int castClass;
};
// Several names may share a class, as HeavyHunter and HeavyHunter_Present do with 1. A cast that
// is not listed, such as Hunter, gets class 0.
constexpr sCastClass CastClasses[] = {
    {"Fk", 8},    {"Gorran", 9}, {"VarkonS", 4},     {"VarkonHeavy", 5},         {"Infiltrator", 6},
    {"Scout", 3}, {"Supply", 2}, {"HeavyHunter", 1}, {"HeavyHunter_Present", 1}, {"Brannoc", 7},
};
}  // namespace

// The comparison ignores case, and a null name ends in class 0 like an unknown one.
int CastClassOf(const char* name) {
  for (const sCastClass& c : CastClasses)
    if (platform::EqualNoCase(c.name, name ? name : "")) return c.castClass;
  return 0;
}

int cBase::AddBase(int id, const char* name, int capturable, int team, float x, float y, float z, float size) {
  if (!CheckGameName(name, GAME_NAME_OBJECT, "AddBase") || !TeamValid(team, "AddBase")) return -1;
  // Bases are unique by name, since respawn points and vehicles find their base by it; the id is
  // not compared.
  if (FindBaseByName(name)) return -1;
  if (ListFull(CountList(Bases), MAX_BASES, "AddBase")) return -1;
  sBaseRecord* b = new sBaseRecord();
  if (AiPlugin) AiPlugin->OnBaseAdded(b);
  // In TDM the bases still exist, but start inactive and with their minimap object not shown.
  const bool tdm = CurrentGameMode == GAME_MODE_TDM;
  b->id = id;
  b->team = team;
  b->capturable = capturable;
  b->position = cVector(x, y, z);
  b->size = size;
  b->createdAt = cGameEngine::GetSimulatedTime();
  b->minimap = MakeMinimap(capturable ? 0 : 15, team, !tdm, b->position);
  b->active = tdm ? 0 : 1;
  b->name = CopyOwnedText(name);
  b->next = Bases;
  Bases = b;
  // The event carries the record itself, not a copy, so the record has to outlive it; cBase::Done
  // clears queued ones before it releases the records.
  cGameEngine::AddEvent(EV_GAME_CREATE_BASE, b);
  return id;
}

int cBase::AddRespawnPoint(int id, const char* base, float x, float y, float z, float dx, float dy, float dz,
                           int team) {
  sBaseRecord* b = FindBaseByName(base);
  if (!b) return -1;
  // The id must be new among the points of every base, not just this one. TDM points are not
  // searched, as AddTdmRespawnPoint keeps its own list unique.
  for (sBaseRecord* other = Bases; other; other = other->next)
    for (sRespawnPoint* p = other->respawnPoints; p; p = p->next)
      if (p->id == id) return -1;
  if (PointLimitReached("AddRespawnPoint")) return -1;
  return AddPoint(b->respawnPoints, id, x, y, z, dx, dy, dz, team, "AddRespawnPoint");
}

int cBase::AddTdmRespawnPoint(int id, float x, float y, float z, float dx, float dy, float dz, int team) {
  for (sRespawnPoint* p = TdmRespawnPoints; p; p = p->next)
    if (p->id == id) return -1;
  if (PointLimitReached("AddTdmRespawnPoint")) return -1;
  return AddPoint(TdmRespawnPoints, id, x, y, z, dx, dy, dz, team, "AddTdmRespawnPoint");
}

int cBase::AddEnergyUpload(int id, int team, float x, float y, float z, float radius) {
  return AddStation(EnergyUploads, id, team, x, y, z, radius, "AddEnergyUpload", &cAIPlugin::OnEnergyUploadAdded);
}

int cBase::AddWeaponUpload(int id, int team, float x, float y, float z, float radius) {
  return AddStation(WeaponUploads, id, team, x, y, z, radius, "AddWeaponUpload", &cAIPlugin::OnWeaponUploadAdded);
}

int cBase::AddHk(int id, float x, float y, float z, float dx, float dy, float dz, int objectNumber) {
  // Id 0 marks "no request pending" in the world-object requests.
  if (id == 0) {
    logWrite("***\tAddHk: id 0 refused");
    return -1;
  }
  if (FindHkById(id)) return -1;
  if (ListFull(CountList(Hks), MAX_HKS, "AddHk")) return -1;
  sHkRecord* h = new sHkRecord();
  h->state = RECORD_WAITING;
  h->id = id;
  h->alive = 1;
  h->objectNumber = objectNumber;
  h->spawnPosition = cVector(x, y, z);
  h->spawnDirection = cVector(dx, dy, dz);
  h->createdAt = cGameEngine::GetSimulatedTime() + 1;
  h->respawnDelay = 60000;
  // The newest base is the fallback when none is near enough, and with no bases at all this is
  // null. Only bases added before the HK are considered, so the order of the calls matters.
  h->patrolBase = Bases;
  // Distances are compared squared, which spares the root. A base 100 units away gives 10000 and
  // is accepted; one beyond about 3162 units exceeds 1e7 and cannot replace the fallback.
  float nearest = 1e7f;
  for (sBaseRecord* b = Bases; b; b = b->next) {
    const cVector d = b->position - h->spawnPosition;
    const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
    if (distance < nearest) {
      nearest = distance;
      h->patrolBase = b;
    }
  }
  h->next = Hks;
  Hks = h;
  if (AiPlugin) AiPlugin->OnHkAdded(h);
  ++HksWaiting;
  return id;
}

// Checks and fills a vehicle for both add functions but links it nowhere. The caller must put it
// in a list, or it is lost and later id and limit checks do not see it.
sVehicleRecord* cBase::NewVehicle(int id, const char* name, const cVector& position, const cVector& direction,
                                  int seatMask, int team, int objectNumber, float maxDamage, float armor,
                                  int protectedSeats, int respawnTime, const char* weapon, int alive) {
  if (id == 0) {
    logWrite("***\tAddVehicle: id 0 refused");
    return nullptr;
  }
  if (!CheckGameName(name, GAME_NAME_PLAIN, "AddVehicle")) return nullptr;
  // Vehicle ids are unique across all bases and TdmBase together.
  if (AnyVehicleWithId(id)) return nullptr;
  if (ListFull(VehicleCount(), MAX_VEHICLES, "AddVehicle")) return nullptr;
  sVehicleRecord* v = new sVehicleRecord();
  v->state = RECORD_WAITING;
  v->id = id;
  // The owner starts as spectator whatever team the vehicle was given; that one is kept in team.
  v->ownerTeam = TEAM_SPECTATOR;
  v->alive = alive;
  v->name = CopyOwnedText(name);
  v->objectNumber = objectNumber;
  v->maxDamage = maxDamage;
  v->armor = armor;
  v->seatMask = seatMask;
  v->protectedSeats = protectedSeats;
  v->team = team;
  v->createdAt = cGameEngine::GetSimulatedTime() + 1;
  v->respawnTime = respawnTime;
  v->spawnPosition = position;
  v->spawnDirection = direction;
  v->cameraDistance = 6.25f;
  v->weapon = GetWeapon(weapon);
  return v;
}

// Returns 0 on refusal, which cannot be mistaken for a vehicle because NewVehicle refuses id 0.
int cBase::AddVehicle(int id, const char* base, const char* name, const cVector& position, const cVector& direction,
                      int seatMask, int team, int objectNumber, float maxDamage, float armor, int protectedSeats,
                      int respawnTime, const char* weapon, int alive) {
  sBaseRecord* b = FindBaseByName(base);
  if (!b) return 0;
  sVehicleRecord* v = NewVehicle(id, name, position, direction, seatMask, team, objectNumber, maxDamage, armor,
                                 protectedSeats, respawnTime, weapon, alive);
  if (!v) return 0;
  v->next = b->vehicles;
  b->vehicles = v;
  // The vehicle is linked and counted before the creation queue runs, so it is already in its
  // base's list by then.
  ++VehiclesWaiting;
  ProcessCreationQueue();
  if (AiPlugin) AiPlugin->OnVehicleAdded(v);
  return id;
}

int cBase::AddTdmVehicle(int id, const char* name, const cVector& position, const cVector& direction, int seatMask,
                         int team, int objectNumber, float maxDamage, float armor, int protectedSeats, int respawnTime,
                         const char* weapon, int alive) {
  sVehicleRecord* v = NewVehicle(id, name, position, direction, seatMask, team, objectNumber, maxDamage, armor,
                                 protectedSeats, respawnTime, weapon, alive);
  if (!v) return 0;
  // The first TDM vehicle sets up TdmBase and announces it once. The reset has to come before
  // linking and must not be repeated, since it would drop the vehicles already in the list.
  if (!TdmBaseAnnounced) {
    TdmBase = sBaseRecord{};
    TdmBase.team = TEAM_SPECTATOR;
    TdmBase.position = cVector(10000, 10000, 10000);
    TdmBaseAnnounced = 1;
    if (AiPlugin) AiPlugin->OnBaseAdded(&TdmBase);
  }
  v->next = TdmBase.vehicles;
  TdmBase.vehicles = v;
  ++VehiclesWaiting;
  ProcessCreationQueue();
  if (AiPlugin) AiPlugin->OnVehicleAdded(v);
  return id;
}

// Every check comes before a record is taken, so a refusal leaves the pool, the team list and *out
// as they were.
int AddSoldier(int id, const char* name, int team, int castId, sSoldierRecord** out, int respawnPointId, bool remote,
               int objectNumber, const sWeaponIdPair* weapons) {
  if (cBase::FindSoldierById(id)) {
    logWrite("***\tAddSoldier: Soldier with identical GUID found.");
    return -1;
  }
  if (team < 0 || team >= TEAM_COUNT || !cBase::FreeSoldiers || !out) {
    logWrite("***\tAddSoldier: Soldier init error. %d 0x%x 0x%x", team, Low32(cBase::FreeSoldiers), Low32(out));
    return -1;
  }
  // The cast id comes from the network: an unknown one refuses this soldier, before any record is taken.
  sCastRecord* cast = cBase::FindCastById(castId);
  if (!cast) {
    logWrite("***\tFATALERROR: Soldier cast GUID wrong: %d", castId);
    return -1;
  }
  if (id == 0) {
    logWrite("***\tAddSoldier: id 0 refused");
    return -1;
  }
  sSoldierRecord* s = cBase::FreeSoldiers;
  // The pool moves on first, because blanking the record below overwrites its next link.
  cBase::FreeSoldiers = s->next;
  *s = sSoldierRecord{};
  s->next = cBase::Teams[team].soldiers;
  cBase::Teams[team].soldiers = s;
  *out = s;
  // LocalPlayerSlot can be -1, as after a map change, so it is tested before it is used as an
  // index. Only a local player of the same team sees the line.
  const sPlayerSlot* local =
      LocalPlayerSlot >= 0 && LocalPlayerSlot < MAX_PLAYERS ? &cBase::PlayerSlots[LocalPlayerSlot] : nullptr;
  if (local && local->team == team && cBase::Hud) {
    char line[512];
    std::snprintf(line, sizeof(line),
                  "%s:\xA7"
                  "0xFF7FFF7F\xA7 %s %s",
                  cBase::Teams[team].name, name ? name : "", cBase::LanguageText("u103a"));
    cBase::Hud->PrintMessage(line);
  }
  s->castClass = CastClassOf(cast->name);
  s->cast = cast;
  s->state = RECORD_WAITING;
  s->team = team;
  s->id = id;
  s->stance = 1;
  s->viewState = 1;
  s->pendingWeapon = -1;
  s->secondWeapon = -1;
  s->factor = 1.0f;
  s->respawnPointId = respawnPointId;
  s->remote = remote ? 1 : 0;
  s->objectNumber = objectNumber;
  // The player is found by address: out must point at the soldier field of a player slot itself.
  // With a pointer to some other variable no slot matches, and TakesPartInBases asks for one.
  for (int i = 0; i < MAX_PLAYERS; ++i)
    if (out == &cBase::PlayerSlots[i].soldier) s->playerSlot = &cBase::PlayerSlots[i];
  // A given weapons array must hold WEAPON_PAIRS entries; with null each pair gets slot -1 and no
  // weapon.
  for (int i = 0; i < WEAPON_PAIRS; ++i) {
    s->weapons[i].slot = weapons ? weapons[i].slot : -1;
    s->weapons[i].weapon = weapons ? cBase::FindWeaponById(weapons[i].weaponId) : nullptr;
  }
  ++cBase::SoldiersWaiting;
  return 0;
}
