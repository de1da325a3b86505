// The client's handlers of the server's record messages: soldiers and kills, bases, vehicles, respawn points, HK
// machines, casts and weapons, captures, scores and the respawn clock. Each handler checks every field it uses
// before it changes anything; the registrations then keep their own rules (names, duplicates, list limits).
#include <cstdio>
#include <cstring>

#include "game/Base.h"
#include "game/BaseWalk.h"
#include "game/ClientHandlers.h"
#include "game/FinalScores.h"
#include "game/GameGlobals.h"
#include "game/GameplayFiles.h"
#include "game/ServerReader.h"
#include "game/ServerRules.h"
#include "game/ServerValidation.h"
#include "kernel/Log.h"
#include "platform/win/Clock.h"

namespace {
constexpr float POSITION_LIMIT = 1000000.0f;  // positions and directions
constexpr float SIZE_LIMIT = 10000.0f;        // sizes and radii, never negative
constexpr u32 EMPTY_WEAPON_SLOT = 15;         // an empty weapon entry's slot on the wire
constexpr u32 MAX_RESPAWN_DELAY_MS = 3600000;
constexpr u32 KILLER_NONE = 0xFFFF;   // a death without a player: -1
constexpr u32 KILLER_WORLD = 0xFFFE;  // ... of the other kind: -2
constexpr int CAST_CLASS_BRANNOC = 7;
constexpr int ANNOUNCE_BASE_CAPTURED = 2;
constexpr int ANNOUNCE_BASE_LOST = 3;
constexpr float SCOPE_START_ZOOM = 0.5f;
constexpr u32 UNKNOWN_BASE_LOG_MS = 1000;  // a flood of captures of unknown bases must not flood the log

const char* Text(const char* s) { return s ? s : ""; }

bool Positions(int id, const sGameMessage& m, int first, int count) {
  return ClientFloats(id, m, first, count, POSITION_LIMIT);
}

bool Size(int id, float v) { return (v >= 0.0f && v <= SIZE_LIMIT) || ClientRefuse(id, DROP_RANGE); }

bool ObjectNumber(int id, u32 n) { return (n >= 1 && n <= 254) || ClientRefuse(id, DROP_RANGE); }

bool WeaponEntry(int id, u32 entry) { return entry < u32(WEAPON_PAIRS) || ClientRefuse(id, DROP_RANGE); }

// The first `count` weapon entries from value `first` on (weapon slot, weapon id), the rest empty. The count is
// checked before any entry is stored; a slot is 0..8 or empty, a weapon none (0) or one that is registered.
bool WeaponPairs(int id, const sGameMessage& m, int first, u32 count, sWeaponIdPair (&out)[WEAPON_PAIRS]) {
  if (count > u32(WEAPON_PAIRS)) return ClientRefuse(id, DROP_RANGE);
  for (sWeaponIdPair& p : out) p = {-1, 0};
  for (u32 i = 0; i < count; ++i) {
    const u32 slot = m.GetU(first + 2 * int(i)), weapon = m.GetU(first + 2 * int(i) + 1);
    if (slot >= u32(WEAPON_PAIRS) && slot != EMPTY_WEAPON_SLOT) return ClientRefuse(id, DROP_RANGE);
    if (weapon != 0 && !cBase::FindWeaponById(int(weapon))) return ClientRefuse(id, DROP_RANGE);
    out[i] = {slot == EMPTY_WEAPON_SLOT ? -1 : int(slot), int(weapon)};
  }
  return true;
}

sPlayerSlot* LocalSlot() {
  return LocalPlayerSlot >= 0 && LocalPlayerSlot < MAX_PLAYERS ? &cBase::PlayerSlots[LocalPlayerSlot] : nullptr;
}

void HudLine(const char* format, const char* a, const char* b, const char* c, const char* d, const char* e = "") {
  if (!cBase::Hud) return;
  char line[1024];
  std::snprintf(line, sizeof(line), format, a, b, c, d, e);
  cBase::Hud->PrintMessage(line);
}

// What AddSoldier would refuse, asked before the slot's team changes, so that a refused soldier changes nothing.
bool SoldierAcceptable(int id, u32 soldierId, u32 castId) {
  if (soldierId == 0 || cBase::FindSoldierById(int(soldierId)) || !cBase::FreeSoldiers)
    return ClientRefuse(id, DROP_SOLDIER);
  return cBase::FindCastById(int(castId)) || ClientRefuse(id, DROP_RANGE);
}

void CreateSoldier(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CREATE_SOLDIER;
  const u32 soldierId = m.GetU(0), slotIndex = m.GetU(1), team = m.GetU(2), castId = m.GetU(3);
  const u32 pointId = m.GetU(4), objectNumber = m.GetU(5), entry = m.GetU(6);
  const char* name = m.GetText(0);
  // The slot field reaches 63: it is checked before the slot's name is read.
  if (!ClientSlot(id, slotIndex)) return;
  if (IsServer) NoteSoldierCreationRead(int(slotIndex), int(soldierId));
  sPlayerSlot& slot = cBase::PlayerSlots[slotIndex];
  // The player left, or another took the slot, after the server made the soldier (a bot the team balance took
  // out at once): the message is late, not wrong.
  if (!slot.name[0] || std::strcmp(name, slot.name) != 0) {
    logWrite("---\tCreate Soldier 0x%x for slot %u passed over: the player left.", soldierId, slotIndex);
    RememberReleasedSoldier(int(soldierId));
    return;
  }
  logWrite("---\tCreate Soldier 0x%x", soldierId);
  sWeaponIdPair weapons[WEAPON_PAIRS];
  if (!ClientTeam(id, team) || !WeaponEntry(id, entry) || !ObjectNumber(id, objectNumber) ||
      !WeaponPairs(id, m, 7, WEAPON_PAIRS, weapons))
    return;
  // A second soldier would take the slot's pointer and leave the first one listed with nobody to remove it.
  if (slot.soldier) {
    ClientRefuse(id, DROP_STATE);
    return;
  }
  if (!SoldierAcceptable(id, soldierId, castId)) return;
  if (slot.team != int(team)) {
    slot.team = int(team);
    const sTeamRecord& t = cBase::Teams[team];
    HudLine("\xA7" "0xFF7F7F7F\xA7%s %s %s%s\xA7" "0xFF7F7F7F\xA7 %s", slot.name, cBase::LanguageText("u103"),
            Text(t.colour), Text(t.name), cBase::LanguageText("u104"));
  }
  const bool local = int(slotIndex) == LocalPlayerSlot;
  if (AddSoldier(int(soldierId), slot.name, int(team), int(castId), &slot.soldier, int(pointId), !local && !slot.bot,
                 int(objectNumber), weapons) != 0)
    return;
  sSoldierRecord* s = slot.soldier;
  s->currentWeapon = int(entry);
  s->playerSlot = &slot;
  slot.respawnRequested = 0;
  if (!local) return;
  cBase::LocalSoldier = s;
  cBase::ViewedSoldier = s;
  s->viewState = 0;
  if (s->team == TEAM_RED || s->castClass == CAST_CLASS_BRANNOC) TargetZoom = SCOPE_START_ZOOM;
}

void Kill(const sGameMessage& m, int) {
  const u32 killer = m.GetU(1);
  const int code = killer == KILLER_NONE ? -1 : killer == KILLER_WORLD ? -2 : int(killer);
  cBase::KillSoldier(int(m.GetU(0)), code, false);
}

void CreateBase(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CREATE_BASE;
  const char* name = m.GetText(0);
  const u32 baseId = m.GetU(0), mainBase = m.GetU(1), team = m.GetU(2);
  if (!ClientName(id, name, GAME_NAME_OBJECT) || !ClientTeam(id, team) || !Positions(id, m, 3, 3) ||
      !Size(id, m.GetF(6)))
    return;
  logWrite("---\tCreate Base '%s' 0x%x", name, baseId);
  // The message says "main base"; the record keeps whether the base can be taken.
  cBase::AddBase(int(baseId), name, 1 - int(mainBase), int(team), m.GetF(3), m.GetF(4), m.GetF(5), m.GetF(6));
}

void Leader(const sGameMessage& m, int) {
  const s32 leader = m.GetS(0);
  if (leader < -1 || leader >= MAX_PLAYERS) {
    ClientRefuse(MSG_SV_LEADER, DROP_SLOT);
    return;
  }
  LeaderPlayerId = leader;
}

// The fields both vehicle messages carry, the base name aside; the texts are the vehicle's and its weapon's names.
struct sVehicleFields {
  const char* name;
  const char* weapon;
  int protectedSeats;
};

bool VehicleFields(int id, const sGameMessage& m, int nameText, sVehicleFields& out) {
  out.name = m.GetText(nameText);
  out.weapon = m.GetText(nameText + 1);
  if (!ClientName(id, out.name, GAME_NAME_PLAIN)) return false;
  if (out.weapon[0] && !ClientName(id, out.weapon, GAME_NAME_PLAIN)) return false;
  if (!Positions(id, m, 1, 6) || !ClientTeam(id, m.GetU(8)) || !ObjectNumber(id, m.GetU(9))) return false;
  if (m.GetU(13) > MAX_RESPAWN_DELAY_MS) return ClientRefuse(id, DROP_RANGE);
  // Seats 0..7: no other bit of the mask is ever asked.
  out.protectedSeats = int(m.GetU(12) & 0xFFu);
  return true;
}

void LoadVehicleFile(int vehicleId, const char* name) { LoadVehicleGamepaly(vehicleId, name, false); }

void CreateVehicle(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CREATE_VEHICLE;
  const char* base = m.GetText(0);
  sVehicleFields v;
  if (!ClientName(id, base, GAME_NAME_OBJECT) || !VehicleFields(id, m, 1, v)) return;
  const int vehicleId = int(m.GetU(0));
  logWrite("---\tCreate Vehicle '%s' 0x%x", v.name, vehicleId);
  if (cBase::AddVehicle(vehicleId, base, v.name, m.GetV(1), m.GetV(4), int(m.GetU(7)), int(m.GetU(8)),
                        int(m.GetU(9)), m.GetF(10), m.GetF(11), v.protectedSeats, int(m.GetU(13)), v.weapon,
                        int(m.GetU(14))))
    LoadVehicleFile(vehicleId, v.name);
}

bool TdmVehicleExists(int vehicleId) {
  for (const sVehicleRecord* v = cBase::TdmBase.vehicles; v; v = v->next)
    if (v->id == vehicleId) return true;
  return false;
}

void CreateTdmVehicle(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CREATE_TDM_VEHICLE;
  sVehicleFields v;
  if (!VehicleFields(id, m, 0, v)) return;
  const int vehicleId = int(m.GetU(0));
  logWrite("---\tCreate TDM Vehicle '%s' 0x%x", v.name, vehicleId);
  // A team-deathmatch vehicle that is already there has its game-play file read again.
  const bool again = TdmVehicleExists(vehicleId);
  if (cBase::AddTdmVehicle(vehicleId, v.name, m.GetV(1), m.GetV(4), int(m.GetU(7)), int(m.GetU(8)), int(m.GetU(9)),
                           m.GetF(10), m.GetF(11), v.protectedSeats, int(m.GetU(13)), v.weapon, int(m.GetU(14))) ||
      again)
    LoadVehicleFile(vehicleId, v.name);
}

void CreateRespawnPoint(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CREATE_RESPAWN_POINT;
  const char* base = m.GetText(0);
  if (!ClientName(id, base, GAME_NAME_OBJECT) || !ClientTeam(id, m.GetU(1)) || !Positions(id, m, 2, 6)) return;
  logWrite("---\tCreate Respawnpoint 0x%x", m.GetU(0));
  cBase::AddRespawnPoint(int(m.GetU(0)), base, m.GetF(2), m.GetF(3), m.GetF(4), m.GetF(5), m.GetF(6), m.GetF(7),
                         int(m.GetU(1)));
}

void CreateTdmRespawnPoint(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CREATE_TDM_RESPAWN_POINT;
  if (!ClientTeam(id, m.GetU(1)) || !Positions(id, m, 2, 6)) return;
  cBase::AddTdmRespawnPoint(int(m.GetU(0)), m.GetF(2), m.GetF(3), m.GetF(4), m.GetF(5), m.GetF(6), m.GetF(7),
                            int(m.GetU(1)));
}

void SceneStateDone(const sGameMessage&, int) {
  if (!cBase::SceneStateLoaded) logWrite("---\tInit scene state");
  MarkSceneStateLoaded();
}

bool UnknownBaseLogged = false;
u32 UnknownBaseLoggedAt = 0;

void LogUnknownBase() {
  const u32 now = timeGetTime();
  if (UnknownBaseLogged && now - UnknownBaseLoggedAt < UNKNOWN_BASE_LOG_MS) return;
  UnknownBaseLogged = true;
  UnknownBaseLoggedAt = now;
  logWrite("***\tUnknown baseid (CCBT)");
}

void BaseCaptured(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_BASE_CAPTURED;
  const u32 slot = m.GetU(0), team = m.GetU(2);
  if (!ClientSlot(id, slot) || !ClientTeam(id, team)) return;
  sBaseRecord* b = cBase::FindBaseById(int(m.GetU(1)));
  if (!b) {
    LogUnknownBase();
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  const sPlayerSlot* local = LocalSlot();
  if (team == TEAM_SPECTATOR) {
    if (b->team != TEAM_SPECTATOR && local && local->team == TEAM_SPECTATOR) {
      const sTeamRecord& old = cBase::Teams[b->team];
      HudLine("%s%s\xA7" "0xFF7FFF7F\xA7: %s %s.", Text(old.colour), Text(old.name), cBase::LanguageText("u106"),
              Text(b->name));
      Announce(TEAM_SPECTATOR, ANNOUNCE_BASE_LOST);
    }
  } else {
    const sPlayerSlot& capturer = cBase::PlayerSlots[slot];
    if (capturer.name[0] && local && local->team == int(team)) {
      HudLine("%s%s\xA7" "0xFF7FFF7F\xA7: %s %s", Text(cBase::Teams[team].colour), capturer.name, Text(b->name),
              cBase::LanguageText("u105"));
      Announce(int(team), ANNOUNCE_BASE_CAPTURED);
    }
  }
  b->team = int(team);
}

void TeamScore(const sGameMessage& m, int) {
  if (!ClientTeam(MSG_SV_TEAM_SCORE, m.GetU(0))) return;
  cBase::Teams[m.GetU(0)].score = m.GetS(1);
  if (cBase::GameOverFlag) LogFinalScores(false);
}

void PlayerScore(const sGameMessage& m, int) {
  if (!ClientSlotListed(MSG_SV_PLAYER_SCORE, m.GetU(0))) return;
  cBase::PlayerSlots[m.GetU(0)].score = m.GetS(1);
  if (cBase::GameOverFlag) LogFinalScores(false);
}

void SetRespawnClock(u32 ms) { RespawnClock = {ms, timeGetTime()}; }

void RespawnClockMessage(const sGameMessage& m, int) { SetRespawnClock(m.GetU(0)); }

void RespawnWave(const sGameMessage& m, int) {
  RespawnWaveNotice = 1;
  SetRespawnClock(m.GetU(0));
}

void CreateHk(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CREATE_HK;
  if (!Positions(id, m, 1, 6) || !ObjectNumber(id, m.GetU(7))) return;
  logWrite("---\tCreate HK 0x%x", m.GetU(0));
  cBase::AddHk(int(m.GetU(0)), m.GetF(1), m.GetF(2), m.GetF(3), m.GetF(4), m.GetF(5), m.GetF(6), int(m.GetU(7)));
}

void CreateCast(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CREATE_CAST;
  const char *name = m.GetText(0), *fps = m.GetText(1), *tps = m.GetText(2);
  sWeaponIdPair weapons[WEAPON_PAIRS];
  const u32 count = m.GetU(1), side = m.GetU(22);
  if (!ClientName(id, name, GAME_NAME_PLAIN) || !ClientName(id, fps, GAME_NAME_PATH) ||
      !ClientName(id, tps, GAME_NAME_PATH) || !WeaponPairs(id, m, 2, count, weapons))
    return;
  if (side > 1) {
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  // The damage values come in the record's order: maximum damage, then armor.
  AddCast(int(m.GetU(0)), name, fps, tps, int(count), weapons, m.GetF(20), m.GetF(21), int(side));
}

void CreateWeapon(const sGameMessage& m, int) {
  if (!ClientName(MSG_SV_CREATE_WEAPON, m.GetText(0), GAME_NAME_PLAIN)) return;
  AddWeapon(int(m.GetU(0)), m.GetText(0));
}
}  // namespace

int cBase::GetRespawnTimeLeft() {
  if (RespawnWaveNotice) return 0;
  // The host's own client is sent no full state, so until the first wave no clock came: it reads the server's.
  if (IsServer) return RespawnWaveTime && *RespawnWaveTime > 0 ? int(TimeToNextWave()) : 0;
  const u32 elapsed = timeGetTime() - RespawnClock.receivedAt;
  return elapsed >= RespawnClock.ms ? 0 : int(RespawnClock.ms - elapsed);
}

void AddClientRecordHandlers(sGameMessageHandlers& table) {
  table.handlers[MSG_SV_CREATE_SOLDIER] = CreateSoldier;
  table.handlers[MSG_SV_KILL] = Kill;
  table.handlers[MSG_SV_CREATE_BASE] = CreateBase;
  table.handlers[MSG_SV_LEADER] = Leader;
  table.handlers[MSG_SV_CREATE_VEHICLE] = CreateVehicle;
  table.handlers[MSG_SV_CREATE_RESPAWN_POINT] = CreateRespawnPoint;
  table.handlers[MSG_SV_SCENE_STATE_DONE] = SceneStateDone;
  table.handlers[MSG_SV_BASE_CAPTURED] = BaseCaptured;
  table.handlers[MSG_SV_TEAM_SCORE] = TeamScore;
  table.handlers[MSG_SV_PLAYER_SCORE] = PlayerScore;
  table.handlers[MSG_SV_RESPAWN_CLOCK] = RespawnClockMessage;
  table.handlers[MSG_SV_RESPAWN_WAVE] = RespawnWave;
  table.handlers[MSG_SV_CREATE_HK] = CreateHk;
  table.handlers[MSG_SV_CREATE_CAST] = CreateCast;
  table.handlers[MSG_SV_CREATE_WEAPON] = CreateWeapon;
  table.handlers[MSG_SV_CREATE_TDM_RESPAWN_POINT] = CreateTdmRespawnPoint;
  table.handlers[MSG_SV_CREATE_TDM_VEHICLE] = CreateTdmVehicle;
}
