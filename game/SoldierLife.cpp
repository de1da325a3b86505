// A soldier's life in the game rules: the respawn request, the death (or the player leaving), the release of its
// record, and the queue that runs its reloads and weapon changes one at a time.
#include <cstdio>

#include "game/BaseWalk.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/PendingRules.h"
#include "game/RecordList.h"
#include "game/RecordRouting.h"
#include "game/Server.h"
#include "kernel/Log.h"
#include "physics/HumanControl.h"
#include "physics/ObjectControl.h"
#include "world/Gamma.h"

namespace {
constexpr int ACTION_RELOAD = 0;
constexpr int ACTION_CHANGE_WEAPON = 1;
// A flood of relayed actions must not flood the log as well: the first drop of each kind and every 100th after it
// are written.
constexpr int DROP_LOG_EVERY = 100;
int DroppedActions = 0;
int RefusedEntries = 0;

void HudKillLine(const char* format, const char* team, const char* victim, const char* text, const char* killer) {
  char line[512];
  std::snprintf(line, sizeof(line), format, team, victim, text, killer);
  cBase::Hud->PrintMessage(line);
}

// "team: victim <text> [killer]." as the HUD shows a death.
void KillLine(const sSoldierRecord* s, const sPlayerSlot& victim, int killer, bool quiet) {
  if (!cBase::Hud) return;
  const int t = s->team;
  const char* team = t >= 0 && t < TEAM_COUNT && cBase::Teams[t].name ? cBase::Teams[t].name : "";
  constexpr const char* WITH_KILLER = "%s:\xA7" "0xFFFF7F7F\xA7 %s %s %s.";
  constexpr const char* WITHOUT_KILLER = "%s:\xA7" "0xFFFF7F7F\xA7 %s %s%s";
  if (quiet || killer == 0 || killer == victim.id + 1) {
    HudKillLine(WITHOUT_KILLER, team, victim.name, cBase::LanguageText("u108"), "");
    return;
  }
  if (const sPlayerSlot* k = killer > 0 ? cBase::FindPlayerSlotById(killer - 1) : nullptr) {
    HudKillLine(WITH_KILLER, team, victim.name, cBase::LanguageText("u111a"), k->name);
    return;
  }
  HudKillLine(WITHOUT_KILLER, team, victim.name, cBase::LanguageText(killer == -1 ? "u111b" : "u110"), "");
}

bool DropLogged(int& count) { return count++ % DROP_LOG_EVERY == 0; }

bool AppendAction(sSoldierRecord* s, int kind, int value) {
  sSoldierAction** tail = &s->actions;
  int count = 0;
  for (; *tail; tail = &(*tail)->next) ++count;
  if (count >= MAX_SOLDIER_ACTIONS) {
    if (DropLogged(DroppedActions))
      logWrite("***\tSoldier %d: action queue full (%d), action %d dropped.", s->id, MAX_SOLDIER_ACTIONS, kind);
    return false;
  }
  *tail = new sSoldierAction{kind, value, nullptr};
  return true;
}
}  // namespace

namespace {
constexpr int RELEASED_KEPT = 64;  // the soldiers of two lives of every slot
int Released[RELEASED_KEPT];
int ReleasedNext = 0;
}  // namespace

bool SoldierRecentlyReleased(int id) {
  if (id <= 0) return false;
  for (const int r : Released)
    if (r == id) return true;
  return false;
}

void ForgetReleasedSoldiers() {
  for (int& r : Released) r = 0;
  ReleasedNext = 0;
}

void RememberReleasedSoldier(int id) {
  if (id <= 0) return;
  Released[ReleasedNext] = id;
  ReleasedNext = (ReleasedNext + 1) % RELEASED_KEPT;
}

void ReleaseSoldierRecord(sSoldierRecord* s) {
  RememberReleasedSoldier(s->id);
  const int team = s->team;
  if (team >= 0 && team < TEAM_COUNT) UnlinkFromList(cBase::Teams[team].soldiers, s);
  s->state = RECORD_RELEASED;
  s->id = 0;
  cBase::ClearWeaponSlots(s);
  // The record is taken again by a later soldier: nothing it owned may stay with it, and a control still bound to
  // it must not write into the next soldier's record when it goes.
  FreeList(s->actions);
  DropMinimap(s->minimap);
  if (s->control) s->control->DetachPointer(reinterpret_cast<void**>(&s->control));
  s->control = nullptr;
  s->next = cBase::FreeSoldiers;
  cBase::FreeSoldiers = s;
}

void cBase::ClearWeaponSlots(sSoldierRecord* s) {
  if (!s) return;
  for (sWeaponPair& w : s->weapons) w = {-1, nullptr};
  s->currentWeapon = 0;
}

void cBase::Respawn(sPlayerSlot* slot, sBaseRecord* base, int castId, int team, const sWeaponIdPair* weapons) {
  if (!slot) {
    logWrite("***\tcBase::Respawn: player: 0x%x or base: 0x%x not found.", Low32(slot), Low32(base));
    return;
  }
  const sCastRecord* cast = FindCastById(castId);
  if (!cast) {
    logWrite("***\tcBase::Respawn: cast not found: %d", castId);
    return;
  }
  sWeaponIdPair pairs[WEAPON_PAIRS];
  for (int i = 0; i < WEAPON_PAIRS; ++i) {
    if (weapons) {
      pairs[i] = weapons[i];
      continue;
    }
    pairs[i] = {-1, 0};
    if (i < cast->weaponCount)
      pairs[i] = {cast->weapons[i].slot, cast->weapons[i].weapon ? cast->weapons[i].weapon->id : 0};
  }
  SendRespawnRequest(slot->id, team < 0 ? slot->team : team, castId, base ? base->id : 0, pairs);
}

int cBase::KillSoldier(int soldierId, int killer, bool quiet) {
  // Released records (id 0, or a release waiting for its build reply) and removals under way are no soldiers.
  sSoldierRecord* s = nullptr;
  for (sSoldierRecord& r : SoldierPool)
    if (soldierId != 0 && r.id == soldierId && r.state != RECORD_TO_REMOVE && r.state != RECORD_RELEASED) {
      s = &r;
      break;
    }
  if (!s) return -1;
  if (s->vehicle && s->vehicle->physObject && s->control)
    if (cHumanControl* human = dynamic_cast<cHumanControl*>(s->control)) human->ExitVehicle(IsServer != 0);
  s->stationTimers[0] = s->stationTimers[1] = 0;
  if (s == LocalSoldier) {
    SetGammaMode(GAMMA_MODE_NORMAL);
    if (ViewedSoldier == s) ViewedSoldier = nullptr;
    LocalSoldier = nullptr;
    LocalKiller = quiet || killer < 0 ? 0 : killer;
  }
  for (sPlayerSlot& slot : PlayerSlots) {
    if (slot.soldier != s) continue;
    KillLine(s, slot, killer, quiet);
    // After the end no death counts: the end counted those announced before it (StopMatch).
    if (IsServer && !GameOverFlag) {
      ++slot.deaths;
      if (ServerHub) ServerHub->SetPlayerDeaths(slot.id, slot.deaths);
    }
    NoteSlotSoldierGone(slot.id, s->objectNumber);
    slot.soldier = nullptr;
  }
  DropMinimap(s->minimap);
  if (s->state == RECORD_WAITING) {
    if (SoldierRequest.id == s->id) {
      s->state = RECORD_RELEASED;  // the build reply turns it into a removal
    } else {
      ReleaseSoldierRecord(s);
      --SoldiersWaiting;
    }
    return 0;
  }
  if (IsServer && ServerHub) ServerHub->RemoveSoldierFromManagers(s->objectNumber);
  s->state = RECORD_TO_REMOVE;
  ++SoldiersToRemove;
  return 0;
}

// The scene's animation tests follow the actions that the animation queues through the probe.
void cBase::QueueReload(sSoldierRecord* s) {
  ReportPendingRule("QueueReload", intptr_t(s));
  if (!s || !AppendAction(s, ACTION_RELOAD, s->currentWeapon)) return;
  RunSoldierActions(s);
}

void cBase::QueueWeaponSelect(sSoldierRecord* s, int entry) {
  ReportPendingRule("QueueWeaponSelect", entry);
  if (!s) return;
  if (entry < 0 || entry >= WEAPON_PAIRS) {
    if (DropLogged(RefusedEntries)) logWrite("***\tSoldier %d: weapon entry %d refused.", s->id, entry);
    return;
  }
  if (AppendAction(s, ACTION_CHANGE_WEAPON, entry)) RunSoldierActions(s);
}
