#include "ai/BotChoices.h"

#include <algorithm>
#include <climits>

#include "ai/BotArms.h"
#include "game/CastClasses.h"

namespace {
// A respawn point list comes from the game's files and messages; the walk stops at the game's own limit.
template <class F>
bool AnyPoint(const sBaseRecord& b, F match) {
  int n = 0;
  for (const sRespawnPoint* p = b.respawnPoints; p && n < MAX_RESPAWN_POINTS; p = p->next, ++n)
    if (match(*p)) return true;
  return false;
}

bool PlayingTeam(int team) { return team == TEAM_RED || team == TEAM_GREEN; }

// The cast's own weapon entries in its order, empty pairs after them; how many were filled.
int CastWeapons(const sCastRecord& cast, int out[WEAPON_PAIRS][2]) {
  for (int i = 0; i < WEAPON_PAIRS; ++i) out[i][0] = -1, out[i][1] = 0;
  const int entries = cast.weaponCount < 0 ? 0 : cast.weaponCount > WEAPON_PAIRS ? WEAPON_PAIRS : cast.weaponCount;
  int n = 0;
  for (int i = 0; i < entries; ++i) {
    const sWeaponPair& p = cast.weapons[i];
    if (p.slot < 0 || !p.weapon) continue;
    out[n][0] = p.slot;
    out[n][1] = p.weapon->id;
    ++n;
  }
  return n;
}

bool IsGun(const sCastRecord& cast, int weaponId) {
  for (const sWeaponPair& p : cast.weapons)
    if (p.weapon && p.weapon->id == weaponId) return WeaponRole(p.weapon) == ROLE_GUN;
  return false;
}

// One weapon request in four carries a variant of the cast's weapons.
constexpr int WEAPON_VARIANT_ONE_IN = 4;

// The flying machine outlives any soldier on foot: once up it holds for the rest of a short match, so it comes up
// only as the answer of a team that trails by this many points.
constexpr int FLY_WHEN_TRAILING_BY = 4;
}  // namespace

int SideOfTeam(int team) { return team == TEAM_GREEN ? 1 : 0; }

bool FlyingCast(const sCastRecord& c) {
  const int cls = CastClassOf(c.name);
  return cls == CAST_CLASS_FK || cls == CAST_CLASS_GORRAN;
}

int TeamCastCount(const sBotWorld& w, int team, const sCastRecord* cast, int skipSlot) {
  int n = 0;
  for (const sPlayerSlot* p : w.players) {
    if (!p || !p->name[0] || p->team != team || p->id == skipSlot) continue;
    const sSoldierRecord* s = p->soldier;
    if (s && !s->dead && s->cast && (cast ? s->cast == cast : !FlyingCast(*s->cast))) ++n;
    // A bot's soldier on its way counts as the cast it asked for: a wave's requests spread too.
    const bool coming = cast && !s && p->bot && p->respawnRequested && p->id >= 0 && p->id < MAX_PLAYERS;
    if (coming && w.askedCast[p->id] == cast->id) ++n;
  }
  return n;
}

namespace {
// A vehicle the team may take (its own or neutral) standing built, alive and without a driver.
bool FreeVehicle(const sVehicleRecord& v, int team) {
  const int driver = CarSeatBit(CAR_DRIVER);
  return v.state == RECORD_BUILT && v.alive && v.physObject && (v.team == team || v.team == TEAM_SPECTATOR) &&
         (v.seatMask & driver) && !(v.occupiedSeats & driver);
}

// Whether a soldier of `cast` could drive a free vehicle of the team that none of the team's other soldiers on foot
// (nor those on their way) may drive: the class rule leaves some vehicles to a few casts.
bool DrivesWhatNoMateMay(const sBotWorld& w, int team, const sCastRecord& cast, int self) {
  const auto mayDrive = [](const sCastRecord* c, const sVehicleRecord& v) {
    return c && !FlyingCast(*c) && CastMayEnterVehicle(CastClassOf(c->name), v.name);
  };
  bool found = false;
  ForEachVehicle(w, [&](const sVehicleRecord& v) {
    if (found || !v.name || !FreeVehicle(v, team) || !mayDrive(&cast, v)) return;
    for (const sPlayerSlot* p : w.players) {
      if (!p || !p->name[0] || p->team != team || p->id == self) continue;
      const sSoldierRecord* s = p->soldier;
      if (s && !s->dead && !s->inVehicle && mayDrive(s->cast, v)) return;
      const bool coming = !s && p->bot && p->respawnRequested && p->id >= 0 && p->id < MAX_PLAYERS;
      if (coming)
        for (const sCastRecord* c : w.casts)
          if (c && c->id == w.askedCast[p->id] && mayDrive(c, v)) return;
    }
    found = true;
  });
  return found;
}
}  // namespace

int TeamLead(const sBotWorld& w, int team) {
  if (!PlayingTeam(team)) return 0;
  long long lead = 0;
  for (const sPlayerSlot* p : w.players)
    if (p && p->name[0] && PlayingTeam(p->team)) lead += p->team == team ? p->score : -(long long)p->score;
  // Scores come from the game's messages: a sum past an int's reach is held to it.
  return int(std::clamp(lead, (long long)INT_MIN, (long long)INT_MAX));
}

const sCastRecord* PickCast(sBotWorld& w, int team, int self) {
  if (!PlayingTeam(team)) return nullptr;
  const int side = SideOfTeam(team);
  bool anyWalks = false;
  for (const sCastRecord* c : w.casts)
    if (c && c->side == side && !FlyingCast(*c)) anyWalks = true;
  // The flying machines take no bases and carry no data: a bot flies one only in team deathmatch, while its team
  // trails on the board, and never a second one.
  bool flying = false;
  for (const sCastRecord* c : w.casts)
    if (c && c->side == side && FlyingCast(*c) && TeamCastCount(w, team, c, self) > 0) flying = true;
  const bool mayFly = !anyWalks || (w.gameMode == GAME_MODE_TDM && !flying && TeamLead(w, team) <= -FLY_WHEN_TRAILING_BY);
  // A vehicle of the team that no team mate may drive wants a driver: the casts that may drive it go first.
  bool drivers = false;
  for (const sCastRecord* c : w.casts)
    if (c && c->side == side && DrivesWhatNoMateMay(w, team, *c, self)) drivers = true;
  const auto candidate = [&](const sCastRecord* c) {
    return c && c->side == side && (!FlyingCast(*c) || mayFly) && (!drivers || DrivesWhatNoMateMay(w, team, *c, self));
  };
  // Spread over the classes: the ones the team fields least, drawn among them.
  int least = -1, count = 0;
  for (const sCastRecord* c : w.casts) {
    if (!candidate(c)) continue;
    const int held = TeamCastCount(w, team, c, self);
    if (least < 0 || held < least) least = held, count = 0;
    if (held == least) ++count;
  }
  if (count == 0) return nullptr;
  int pick = w.Below(count);
  for (const sCastRecord* c : w.casts) {
    if (!candidate(c)) continue;
    if (TeamCastCount(w, team, c, self) == least && pick-- == 0) return c;
  }
  return nullptr;
}

bool BaseHasPointsFor(const sBaseRecord& b, int team) {
  return AnyPoint(b, [team](const sRespawnPoint& p) { return p.team == team || p.team == TEAM_SPECTATOR; });
}

sBaseRecord* PickBase(sBotWorld& w, int team, const cVector* objective) {
  if (w.gameMode == GAME_MODE_TDM || !PlayingTeam(team)) return nullptr;
  const auto fits = [team](const sBaseRecord* b) {
    return b && !IsTdmPseudoBase(b) && b->team == team && BaseHasPointsFor(*b, team);
  };
  sBaseRecord* best = nullptr;
  int count = 0;
  float bestDistance = 0;
  for (sBaseRecord* b : w.bases) {
    if (!fits(b)) continue;
    ++count;
    if (!objective) continue;
    const float d = (b->position - *objective).SqrLen();
    if (!best || d < bestDistance) {
      best = b;
      bestDistance = d;
    }
  }
  if (objective || count == 0) return best;
  int pick = w.Below(count);
  for (sBaseRecord* b : w.bases)
    if (fits(b) && pick-- == 0) return b;
  return nullptr;
}

bool PickWeapons(sBotWorld& w, const sCastRecord& cast, int out[WEAPON_PAIRS][2]) {
  const int n = CastWeapons(cast, out);
  if (n == 0) return false;
  // The variant: another of the cast's own guns comes first, the one the soldier holds at its respawn (a pack or a
  // charge in hand would leave the soldier unarmed until it changes weapons).
  int guns = 0;
  for (int i = 0; i < n; ++i) guns += IsGun(cast, out[i][1]) ? 1 : 0;
  int first = 0;
  for (int pick = w.Below(guns); first < n; ++first)
    if (IsGun(cast, out[first][1]) && pick-- == 0) break;
  if (first >= n) first = 0;
  for (int k = 0; k < 2; ++k) {
    const int t = out[0][k];
    out[0][k] = out[first][k];
    out[first][k] = t;
  }
  return true;
}

void AskRespawn(sBotWorld& w, sPlayerSlot& slot, const cVector* objective) {
  if (!slot.bot || !slot.name[0]) return;
  const sCastRecord* cast = PickCast(w, slot.team, slot.id);
  if (!cast) return;
  if (slot.id >= 0 && slot.id < MAX_PLAYERS) w.askedCast[slot.id] = cast->id;
  sBaseRecord* base = nullptr;
  if (w.gameMode != GAME_MODE_TDM) {
    base = PickBase(w, slot.team, objective);
    if (!base) return;  // the server refuses a respawn without a base outside team deathmatch
  }
  const tAiRespawn plain = w.callbacks.respawn;
  const tAiRespawnWithWeapons armed = w.callbacks.respawnWithWeapons;
  int weapons[WEAPON_PAIRS][2];
  const bool variant = armed && (!plain || w.Below(WEAPON_VARIANT_ONE_IN) == 0);
  if (variant && PickWeapons(w, *cast, weapons)) {
    armed(&slot, base, cast->id, &weapons[0][0]);
  } else if (plain) {
    plain(&slot, base, cast->id);
  } else if (armed) {
    // Only the armed request was handed over: the cast's own weapons, in its order.
    CastWeapons(*cast, weapons);
    armed(&slot, base, cast->id, &weapons[0][0]);
  }
}

bool VehicleUsable(const sVehicleRecord& v, const sSoldierRecord& s) {
  return FreeVehicle(v, s.team) && CastMayEnterVehicle(s.castClass, v.name);
}

int BotToKill(const sBotWorld& w, int team) {
  const sPlayerSlot* best = nullptr;
  const auto before = [](const sPlayerSlot& a, const sPlayerSlot& b) {
    const bool aDead = !a.soldier, bDead = !b.soldier;
    if (aDead != bDead) return aDead;
    if (a.score != b.score) return a.score < b.score;
    return a.id < b.id;
  };
  for (const sPlayerSlot* p : w.players) {
    if (!p || !p->bot || !p->name[0] || p->team != team || p->id < 0 || p->id >= MAX_PLAYERS) continue;
    if (!best || before(*p, *best)) best = p;
  }
  return best ? best->id : -1;
}
