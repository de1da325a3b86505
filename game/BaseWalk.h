// What cBase's files share: walks over the game records in the orders the rules use (soldiers team by team:
// spectator, red, green, each list from its head; the vehicle lists of the current mode: the team-deathmatch list,
// or every base's) and the release of owned parts of records.
#pragma once
#include "game/Base.h"
#include "world/WorldRequest.h"

constexpr int TeamWalk[TEAM_COUNT] = {TEAM_SPECTATOR, TEAM_RED, TEAM_GREEN};

template <typename F>
void ForEachSoldier(F visit) {
  for (const int team : TeamWalk)
    for (sSoldierRecord* s = cBase::Teams[team].soldiers; s;) {
      sSoldierRecord* next = s->next;  // the visit may unlink the record
      visit(s);
      s = next;
    }
}

template <typename Match>
sSoldierRecord* FindSoldier(Match match) {
  for (const int team : TeamWalk)
    for (sSoldierRecord* s = cBase::Teams[team].soldiers; s; s = s->next)
      if (match(s)) return s;
  return nullptr;
}

// visit(vehicle list head, respawn point list head), both as references to the heads.
template <typename F>
void ForEachModeBase(F visit) {
  if (cBase::CurrentGameMode == GAME_MODE_TDM) {
    visit(cBase::TdmBase.vehicles, cBase::TdmRespawnPoints);
    return;
  }
  if (cBase::CurrentGameMode < 0 || cBase::CurrentGameMode > GAME_MODE_SINGLEPLAYER) return;
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) visit(b->vehicles, b->respawnPoints);
}

template <typename Match>
sVehicleRecord* FindModeVehicle(Match match) {
  sVehicleRecord* found = nullptr;
  ForEachModeBase([&](sVehicleRecord* vehicles, sRespawnPoint*) {
    for (sVehicleRecord* v = vehicles; v && !found; v = v->next)
      if (match(v)) found = v;
  });
  return found;
}

// Removes and frees a minimap icon (only a HUD that is attached has icons to free).
inline void DropMinimap(sMinimapObject*& object) {
  if (object && cBase::Hud) cBase::Hud->RemoveMinimapObject(object);
  object = nullptr;
}

template <typename T>
void FreeList(T*& head) {
  while (T* r = head) {
    head = r->next;
    delete r;
  }
}

// Takes a soldier record out of its team and puts it back on the free list, emptied.
void ReleaseSoldierRecord(sSoldierRecord* soldier);
// Whether the id is one of the last soldiers released: a message naming it was on its way when the soldier died,
// and is passed over without a refusal. Forgotten with the records.
bool SoldierRecentlyReleased(int id);
// Messages naming the id are then late, not wrong (a soldier whose creation was passed over as well).
void RememberReleasedSoldier(int id);
void ForgetReleasedSoldiers();
// Whether the soldier's player has left its slot (a bot the team balance took out, say): messages and records for it
// that were on their way then are late, not wrong.
inline bool SoldiersPlayerLeft(const sSoldierRecord* s) { return s && s->playerSlot && !s->playerSlot->name[0]; }
