// One bot slot's mind: it asks for a soldier when the game allows it, picks its goal by game mode, plans over the
// waypoint graph and walks there (straight on when the goal is in line of sight), fights the enemies it perceives,
// uses vehicles, and gets itself unstuck.
#pragma once
#include <vector>

#include "ai/BotAim.h"
#include "ai/BotArms.h"
#include "ai/BotGeometry.h"
#include "ai/BotGrenades.h"
#include "ai/BotDriving.h"
#include "ai/BotOrders.h"
#include "ai/BotPerception.h"
#include "ai/BotRespawnAreas.h"
#include "ai/BotStats.h"
#include "ai/StraightWay.h"
#include "ai/BotWorld.h"

class cWaypointGraph;

constexpr u32 RESPAWN_ASK_MS = 1000;     // a dead bot asks at most once a second
constexpr float CAPTURE_RADIUS = 4.0f;   // well inside the 8 m that capture a base
constexpr float GUARD_RADIUS = 6.0f;     // defenders hold within about 10 m of their objective
constexpr float TARGET_RADIUS = 1.0f;    // a low target takes its damage at close quarters: attackers close in
constexpr float DROP_RADIUS = 1.0f;      // well inside the reach that takes dropped data
constexpr float DROP_CHASE_RANGE = 40.0f;  // defenders run for dropped data this near
constexpr float ENEMY_RADIUS = 5.0f;     // close enough to a remembered enemy
constexpr float ROAM_RADIUS = 2.0f;      // a roaming point is reached
constexpr float FLEE_REACH = 0.5f;       // the place out of a grenade's blast is reached
// A bot holding a place with no enemy in sight walks round it now and then: two sides standing in one base, each
// behind a crate from the other, otherwise hold it for the rest of the match, neither taking it.
constexpr u32 HOLD_LOOK_MS = 12000;      // held this long without a target: a walk round
constexpr float ROUND_RADIUS = 3.0f;     // the walk's distance from the place's middle at most
constexpr u32 ROUND_MS = 6000;           // a point of the walk not reached by then is given up
constexpr float ROAM_MIN_DISTANCE = 20.0f;
constexpr int ROAM_DRAWS = 8;
constexpr u32 ROAM_MS = 30000;          // a roaming point not reached by then is drawn again
constexpr float WAYPOINT_REACH = 1.2f;   // a path point is passed this near (horizontally)
constexpr float DRIVE_REACH = 4.0f;      // the same from a vehicle
constexpr float REPLAN_DISTANCE = 5.0f;  // the goal moved this far: plan again
constexpr u32 REPLAN_MS = 4000;
constexpr float STUCK_RADIUS = 1.0f;
constexpr u32 STUCK_MS = 3000;           // moved less than STUCK_RADIUS in this time: stuck
constexpr u32 UNSTUCK_STEP_MS = 1000;    // jump, then strafe, then plan again, one step a second

// Where the game mode sends a bot: the place, how near counts as there, and whether it stays there once arrived.
struct sBotGoal {
  cVector at{0, 0, 0};
  float radius = 0;
};

// Domination: the nearest capturable base (never the pseudo-base) not of `team`: neutral, enemy, or an own base
// that has turned neutral. False when every base is the team's.
bool DominationGoal(const sBotWorld& w, int team, const cVector& from, cVector& at);
// Domination: whether the bot `self` guards one of its team's capturable bases (`at`) rather than go for the next.
// A base left alone is soon lost again: while the team has a base to take and two bots alive or more, the living bot
// nearest a base of the team guards that base (every bot of a side reads the same records, so the side agrees on
// its guard); with nothing left to take, every bot holds the team's base nearest it.
bool DominationGuard(const sBotWorld& w, const sPlayerSlot& self, cVector& at);
// The mission objective being worked: the first not done (with an ordered mission), else the nearest not done
// that has a place. Null when none.
const sMissionObjective* CurrentObjective(const sBotWorld& w, const cVector& from);
// Where an objective is worked: its base, or its mission object (by id; its matrix's translation) for a download
// or a target; a download carried goes to the base. False when it has no such place.
bool ObjectivePlace(const sBotWorld& w, const sMissionObjective& o, bool carrying, cVector& at);
// The goal the game mode sets for a bot of `team` at `from`: the base to take in Domination, the objective to work
// (attackers) or guard (defenders) in a mission; while data is to be carried, dropped data nearer than the terminal
// (attackers take it up) or within DROP_CHASE_RANGE (defenders take it out); false in team deathmatch and when the
// mode gives none.
bool ModeGoal(const sBotWorld& w, int team, const cVector& from, bool carrying, sBotGoal& goal);

// Drops the leading path points within `reach` (horizontally) of `at`; `next` is the point to head for. False when
// the path is done.
template <class PointOf>
bool NextOnPath(std::vector<int>& path, const cVector& at, float reach, PointOf pointOf, cVector& next) {
  size_t passed = 0;
  while (passed < path.size() && FlatDistance(pointOf(path[passed]), at) <= reach) ++passed;
  path.erase(path.begin(), path.begin() + long(passed));
  if (path.empty()) return false;
  next = pointOf(path.front());
  return true;
}

// A roaming point among `count` graph points: drawn from the bot's generator, the first of a few draws at least
// ROAM_MIN_DISTANCE away (else the farthest drawn); -1 without points.
template <class PointOf>
int PickRoamPoint(sBotWorld& w, int count, PointOf pointOf, const cVector& from) {
  int best = -1;
  float bestDistance = -1;
  for (int k = 0; k < ROAM_DRAWS && count > 0; ++k) {
    const int i = w.Below(count);
    const float d = FlatDistance(pointOf(i), from);
    if (d >= ROAM_MIN_DISTANCE) return i;
    if (d > bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// The move inputs that carry a body facing `facing` along `direction` (both horizontal): walking it turns to face
// the way and steps forward once within 45 degrees; `strafe` (the body faces a target) steps forward, back and
// sideways as the direction falls. Sideways +1 moves along the body's X axis (up x facing).
struct sWalkInputs {
  float forward = 0;
  float sideways = 0;
};
sWalkInputs WalkInputs(const cVector& facing, const cVector& direction, bool strafe);

// A bot that wants to move and stays within STUCK_RADIUS: how long, with the unstuck step due this tick, and the
// time counted into the stats (the whole stretch once it passes STUCK_MS).
enum eUnstuckStep { UNSTUCK_NONE = 0, UNSTUCK_JUMP = 1, UNSTUCK_STRAFE = 2, UNSTUCK_REPLAN = 3 };
class cStuckWatch {
 public:
  // The stuck time of this tick (0 while moving or not wanting to).
  u32 Update(const cVector& at, bool wantsToMove, u32 now, sBotStats& stats);
  // The unstuck step of a stuck time: the three steps in turn, one a second from STUCK_MS on, round again.
  static eUnstuckStep StepOf(u32 stuckMs);
  void Reset() { anchored = false; }

 private:
  cVector anchor{0, 0, 0};
  u32 anchorSince = 0;
  u32 lastUpdate = 0;
  bool anchored = false;
  bool counting = false;
};

class cBotBrain {
 public:
  explicit cBotBrain(sPlayerSlot* slot) : slot(slot) {}
  sPlayerSlot* Slot() const { return slot; }

  // A respawn wave: a bot without a soldier asks for one (at most once per RESPAWN_ASK_MS). True when it asked.
  bool OnRespawnWave(sBotWorld& w);
  // One plug-in tick (about 55 ms): perception, goal, movement, aim and fire, vehicles, unstuck.
  void Tick(sBotWorld& w, cWaypointGraph& graph, float seconds);
  void OnHit(const sBotWorld& w, const cCollision& hit) { perception.OnHit(w, *slot, hit); }
  void OnShotHeard(const sBotWorld& w, const cCollision& shot) { perception.OnShotHeard(w, *slot, shot); }
  // The path the bot follows, as debug lines (nothing without a line function).
  void Draw(tAiDebugLine line, const cWaypointGraph& graph) const;

  sBotStats stats;
  sBotOrder order;  // the last team command taken; it sets the goal while active
  // What the plug-in's summary and the tests read.
  const std::vector<int>& Path() const { return path; }
  bool WantsToMove() const { return wantsToMove; }
  bool HasGoal() const { return hasGoal; }
  const cVector& Goal() const { return goal.at; }

  // The goal of this tick for a bot at `from`: an active order's (never while carrying data), the mode's goal, else the nearest known enemy, else a roaming point
  // of the graph (anywhere in the level's box without one), drawn again once reached or after ROAM_MS. False:
  // nowhere to go. A roaming point near an enemy respawn place (RESPAWN_KEEP_OFF) is no goal, nor an enemy there
  // within its first SPAWN_SHELTER_MS.
  bool ChooseGoal(sBotWorld& w, const cWaypointGraph& graph, const cVector& from, const sKnownEnemy* nearest,
                  bool carrying);

 private:
  // Notes a soldier's coming and going for the respawn figures.
  void NoteSoldier(const sBotWorld& w, bool present);
  void Plan(sBotWorld& w, const cWaypointGraph& graph, const cVector& from, const cVector& to);
  // A bot that held its place (an order's, a guard's or the mode's goal) HOLD_LOOK_MS without a `target` makes
  // the goal a point a third of a turn round the place, ROUND_RADIUS from its middle at most, till reached.
  void WalkRound(const sBotWorld& w, const cVector& at, bool target);
  // The point to head for toward `to`: straight on when in line of sight, else along the path (planned again
  // when `to` moved or now and then).
  cVector Steer(sBotWorld& w, const cWaypointGraph& graph, const cVector& from, const cVector& to, float reach);
  // At its goal: steps sideways while a teammate blocks its shot (`blocked`), else stops stepping.
  void StepAside(sBotWorld& w, sSoldierRecord& s, bool blocked);
  void Walk(sBotWorld& w, const cWaypointGraph& graph, sSoldierRecord& s, const cVector& from, const cVector& to,
            float radius, bool aiming, u32 stuckMs, float seconds);

  sPlayerSlot* slot;
  cBotPerception perception;
  cRespawnAreas respawnAreas;
  cBotAim aim;
  cBotArms arms;
  cBotDriving driving;
  cStuckWatch stuck;
  std::vector<int> path;  // waypoint indexes still to walk
  sBotGoal goal;
  bool hasGoal = false;
  bool wantsToMove = false;
  bool roaming = false;
  bool holdsPlace = false;  // the goal is a place to hold: an order's, a guard's or the mode's
  bool rounding = false;
  cVector roundAt{0, 0, 0};
  cVector roundCentre{0, 0, 0};
  u32 roundUntil = 0;
  bool holding = false;  // at the place to hold since holdingSince
  u32 holdingSince = 0;
  cVector roamAt{0, 0, 0};
  u32 roamDrawnAt = 0;
  cVector plannedFor{0, 0, 0};
  bool planned = false;
  u32 replanAt = 0;
  cVector lastPosition{0, 0, 0};
  bool havePosition = false;
  bool wasInVehicle = false;
  bool jumping = false;
  int lastUnstuckStep = UNSTUCK_NONE;
  u32 straightAgainAt = 0;  // the direct way is tried again from then on
  cStraightWay straightWay;
  float strafeSide = 1.0f;
  // Stepping aside for a clear shot: since when the side holds, and the side.
  bool clearingLine = false;
  u32 clearingSince = 0;
  float clearSide = 1.0f;
  // Respawn: the last ask, and the figures of the wait.
  u32 lastRespawnAsk = 0;
  bool askedOnce = false;
  bool hadSoldier = false;
  u32 diedAt = 0;          // world time the soldier went away
  u32 firstChanceAt = 0;   // the first respawn wave after that
  bool waiting = false;    // without a soldier since diedAt
  bool chanceSeen = false;
};
