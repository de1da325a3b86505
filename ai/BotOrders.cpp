#include "ai/BotOrders.h"

#include "ai/BotBody.h"
#include "ai/BotBrain.h"
#include "ai/BotGeometry.h"

namespace {
constexpr int COMMAND_ITEMS = 9;  // entries with a key in each menu

// By menu, then item: the orders among the entries. Orders: attack the enemy base, defend our base, cover me,
// (enemy spotted, enemy vehicle spotted), take that base, carry the data, destroy the objective, (clear the area).
// Movement: follow me, (hold position), fall back, (in and out of the vehicle, spread out), regroup, move out.
constexpr int MOVEMENT_ORDERS[COMMAND_ITEMS] = {ORDER_FOLLOW, ORDER_NONE, ORDER_DEFEND, ORDER_NONE, ORDER_NONE,
                                                ORDER_NONE,   ORDER_FOLLOW, ORDER_ATTACK, ORDER_NONE};
constexpr int ORDERS_ORDERS[COMMAND_ITEMS] = {ORDER_ATTACK, ORDER_DEFEND, ORDER_FOLLOW, ORDER_NONE, ORDER_NONE,
                                              ORDER_ATTACK, ORDER_ATTACK, ORDER_ATTACK, ORDER_NONE};

bool Playing(int team) { return team == TEAM_RED || team == TEAM_GREEN; }

// The nearest base to `near` (never the pseudo-base) whose team passes `wanted`.
template <class Wanted>
const sBaseRecord* NearestBase(const sBotWorld& w, const cVector& near, Wanted wanted) {
  const sBaseRecord* best = nullptr;
  float bestDistance = 0;
  for (const sBaseRecord* b : w.bases) {
    if (!b || IsTdmPseudoBase(b) || !wanted(b->team) || !Finite(b->position)) continue;
    const float d = FlatDistance(near, b->position);
    if (!best || d < bestDistance) {
      best = b;
      bestDistance = d;
    }
  }
  return best;
}

const sPlayerSlot* SlotOf(const sBotWorld& w, int id) {
  for (const sPlayerSlot* p : w.players)
    if (p && p->id == id) return p;
  return nullptr;
}

// The objective of a mission the team works (attacking) or guards, as the mode would send it there.
bool MissionPlace(const sBotWorld& w, int team, bool attacking, const cVector& from, cVector& at, float& radius) {
  if (w.gameMode != GAME_MODE_MISSION && w.gameMode != GAME_MODE_SINGLEPLAYER) return false;
  const bool attacker = w.missionTeam == team || w.missionTeam == TEAM_SPECTATOR;
  if (attacker != attacking) return false;
  const sMissionObjective* o = CurrentObjective(w, from);
  if (!o || !ObjectivePlace(w, *o, false, at)) return false;
  radius = attacking ? CAPTURE_RADIUS : GUARD_RADIUS;
  return true;
}
}  // namespace

int OrderOfCommand(int menu, int item) {
  if (item < 0 || item >= COMMAND_ITEMS) return ORDER_NONE;
  if (menu == COMMAND_MENU_MOVEMENT) return MOVEMENT_ORDERS[item];
  if (menu == COMMAND_MENU_ORDERS) return ORDERS_ORDERS[item];
  return ORDER_NONE;
}

bool OrderGoal(const sBotWorld& w, const sBotOrder& order, int team, const cVector& from, cVector& at, float& radius) {
  if (!Playing(team)) return false;
  const sBaseRecord* base = nullptr;
  switch (order.kind) {
    case ORDER_FOLLOW: {
      const sPlayerSlot* leader = SlotOf(w, order.sender);
      cVector there(0, 0, 0);
      if (!leader || leader->team != team || !leader->soldier || !BotPosition(leader->soldier, there) ||
          !Finite(there))
        return false;
      at = there;
      radius = FOLLOW_RADIUS;
      return true;
    }
    case ORDER_ATTACK:
      if (MissionPlace(w, team, true, from, at, radius)) return true;
      base = NearestBase(w, from, [&](int t) { return Playing(t) && t != team; });
      if (!base) base = NearestBase(w, from, [&](int t) { return t != team; });
      radius = CAPTURE_RADIUS;
      break;
    case ORDER_DEFEND:
      if (MissionPlace(w, team, false, from, at, radius)) return true;
      base = NearestBase(w, order.haveAt ? order.at : from, [&](int t) { return t == team; });
      radius = GUARD_RADIUS;
      if (!base && order.haveAt) {
        at = order.at;
        return true;
      }
      break;
    default:
      return false;
  }
  if (!base) return false;
  at = base->position;
  return true;
}
