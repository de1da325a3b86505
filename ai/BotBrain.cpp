#include "ai/BotBrain.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotChoices.h"
#include "ai/BotLineOfFire.h"
#include "ai/WaypointGraph.h"
#include "physics/HumanControl.h"
#include "physics/PhEngine.h"

namespace {
constexpr float WALK_TURN_RATE = 6.2831853f;  // radians a second: a bot on foot turns a full circle in a second
constexpr float NO_TARGET_RANGE = -1.0f;      // the weapon choice's "no target"
constexpr float FORWARD_STEP = 10.0f;         // the local player's key steps: a full input, re-applied each tick
constexpr float SIDE_STEP = 1.0f;
constexpr float COS_45 = 0.70710677f;
constexpr float SIN_22 = 0.38268343f;  // strafing falls into eight directions
constexpr int PATH_COLOUR = int(0xFF00FF00u);
constexpr u32 CLEAR_LINE_SIDE_MS = 1500;  // a step aside for a clear shot keeps its side this long
constexpr u32 KEEP_TO_GRAPH_MS = 5000;  // after the direct way failed the bot, it keeps to the graph this long
constexpr float OBJECT_TARGET_RANGE = 100.0f;  // machines and mission targets are looked for this far


const sMissionObjectRecord* MissionObject(const sBotWorld& w, int id) {
  if (id < 0) return nullptr;
  for (const sMissionObjectRecord* o : w.missionObjects)
    if (o && o->id == id) return o;
  return nullptr;
}

// Where to aim at a perceived enemy: its body while in sight, else where it was last perceived (an enemy out of
// sight is never located by its record).
cVector AimPointOf(const sBotWorld& w, const sKnownEnemy& e) {
  if (!e.inSight) return e.lastPosition;
  for (const sPlayerSlot* p : w.players) {
    cVector at(0, 0, 0);
    if (p && p->id == e.slot && BodyAimPoint(p->soldier, at)) return at;
  }
  return e.lastPosition;
}

// Each trigger stays held only for a fair and safe shot: at an enemy soldier in sight over the level (one only heard
// or that hit the bot is turned toward, not fired at), and with no teammate in the shot's way or its blast.
void HoldUnsafeFire(const sBotWorld& w, const sPlayerSlot& self, sSoldierRecord& s, const cVector& aimAt,
                    const sKnownEnemy* enemy) {
  for (const bool secondary : {false, true}) {
    int& trigger = secondary ? s.secondaryFire : s.primaryFire;
    if (!trigger) continue;
    sShotLine shot;
    const bool known = ShotOf(w, s, aimAt, shot, secondary) &&
                       (!enemy || (enemy->inSight && ClearSight(w.physics, shot.from, aimAt)));
    if (!known || TeammateInTheWay(w, self, shot)) trigger = 0;
  }
}
}  // namespace

bool DominationGoal(const sBotWorld& w, int team, const cVector& from, cVector& at) {
  const sBaseRecord* best = nullptr;
  float bestDistance = 0;
  for (const sBaseRecord* b : w.bases) {
    if (!b || IsTdmPseudoBase(b) || !b->capturable || b->team == team || !Finite(b->position)) continue;
    const float d = FlatDistance(from, b->position);
    if (!best || d < bestDistance) {
      best = b;
      bestDistance = d;
    }
  }
  if (best) at = best->position;
  return best != nullptr;
}

bool DominationGuard(const sBotWorld& w, const sPlayerSlot& self, cVector& at) {
  cVector from;
  if (w.gameMode != GAME_MODE_DOMINATION || !self.bot || !self.soldier || !BotPosition(self.soldier, from) ||
      !Finite(from))
    return false;
  const auto held = [&](const sBaseRecord* b) {
    return b && !IsTdmPseudoBase(b) && b->capturable && b->team == self.team && Finite(b->position);
  };
  cVector ignored(0, 0, 0);
  if (!DominationGoal(w, self.team, from, ignored)) {
    // Nothing left to take: every bot holds the nearest of what the team has.
    const sBaseRecord* nearest = nullptr;
    for (const sBaseRecord* b : w.bases)
      if (held(b) && (!nearest || FlatDistance(from, b->position) < FlatDistance(from, nearest->position)))
        nearest = b;
    if (nearest) at = nearest->position;
    return nearest != nullptr;
  }
  const sPlayerSlot* guard = nullptr;
  const sBaseRecord* guarded = nullptr;
  float best = 0;
  int living = 0;
  for (const sPlayerSlot* p : w.players) {
    cVector there;
    if (!p || !p->name[0] || !p->bot || p->team != self.team || !p->soldier || p->soldier->dead ||
        !BotPosition(p->soldier, there) || !Finite(there))
      continue;
    ++living;
    for (const sBaseRecord* b : w.bases) {
      if (!held(b)) continue;
      const float d = FlatDistance(there, b->position);
      if (!guard || d < best) {
        guard = p;
        guarded = b;
        best = d;
      }
    }
  }
  if (living < 2 || guard != &self) return false;
  at = guarded->position;
  return true;
}

bool ObjectivePlace(const sBotWorld& w, const sMissionObjective& o, bool carrying, cVector& at) {
  const bool objectFirst = (o.type == OBJECTIVE_DOWNLOAD && !carrying) || o.type == OBJECTIVE_TERMINATE;
  const sMissionObjectRecord* object = MissionObject(w, o.missionObjectId);
  if (objectFirst && object) {
    at = object->matrix.GetTranslate();
  } else if (o.base) {
    at = o.base->position;
  } else if (object) {
    at = object->matrix.GetTranslate();
  } else {
    return false;
  }
  return Finite(at);
}

const sMissionObjective* CurrentObjective(const sBotWorld& w, const cVector& from) {
  if (!w.objectives) return nullptr;
  const int count = std::clamp(w.objectiveCount, 0, MAX_MISSION_OBJECTIVES);
  const sMissionObjective* best = nullptr;
  float bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    const sMissionObjective& o = w.objectives[i];
    if (o.done) continue;
    if (w.missionOrder) return &o;
    cVector at(0, 0, 0);
    if (!ObjectivePlace(w, o, false, at)) continue;
    const float d = FlatDistance(from, at);
    if (!best || d < bestDistance) {
      best = &o;
      bestDistance = d;
    }
  }
  return best;
}

namespace {
// Dropped data instead of the download's place, when it is worth the way.
void DropGoal(const sBotWorld& w, const cVector& from, bool attacker, sBotGoal& goal) {
  const sDataDrop* d = w.drops.Nearest(from);
  if (!d) return;
  const float distance = FlatDistance(from, d->at);
  if (attacker ? distance >= FlatDistance(from, goal.at) : distance > DROP_CHASE_RANGE) return;
  goal.at = d->at;
  goal.radius = DROP_RADIUS;
}
}  // namespace

bool ModeGoal(const sBotWorld& w, int team, const cVector& from, bool carrying, sBotGoal& goal) {
  if (w.gameMode == GAME_MODE_DOMINATION) {
    goal.radius = CAPTURE_RADIUS;
    return DominationGoal(w, team, from, goal.at);
  }
  if (w.gameMode != GAME_MODE_MISSION && w.gameMode != GAME_MODE_SINGLEPLAYER) return false;
  const sMissionObjective* o = CurrentObjective(w, from);
  // Without a mission team every side works the objectives.
  const bool attacker = w.missionTeam == team || w.missionTeam == TEAM_SPECTATOR;
  if (!o || !ObjectivePlace(w, *o, carrying && attacker, goal.at)) return false;
  goal.radius = attacker ? CAPTURE_RADIUS : GUARD_RADIUS;
  if (attacker && o->type == OBJECTIVE_TERMINATE) goal.radius = TARGET_RADIUS;
  if (o->type == OBJECTIVE_DOWNLOAD && !(carrying && attacker)) DropGoal(w, from, attacker, goal);
  return true;
}

sWalkInputs WalkInputs(const cVector& facing, const cVector& direction, bool strafe) {
  sWalkInputs in;
  const cVector f = ~cVector(facing.x, 0, facing.z);
  const cVector d = ~cVector(direction.x, 0, direction.z);
  if (f.SqrLen() == 0 || d.SqrLen() == 0) return in;
  const float ahead = f.Dotproduct(d);
  const float side = d.Dotproduct(cVector(f.z, 0, -f.x));  // along up x facing, the body's X axis
  if (!strafe) {
    if (ahead >= COS_45) in.forward = FORWARD_STEP;
    return in;
  }
  in.forward = ahead > SIN_22 ? FORWARD_STEP : ahead < -SIN_22 ? -FORWARD_STEP : 0.0f;
  in.sideways = side > SIN_22 ? SIDE_STEP : side < -SIN_22 ? -SIDE_STEP : 0.0f;
  return in;
}

u32 cStuckWatch::Update(const cVector& at, bool wantsToMove, u32 now, sBotStats& stats) {
  const u32 step = anchored ? now - lastUpdate : 0;
  lastUpdate = now;
  // Horizontal: a bot that only jumps in place is still stuck.
  if (!wantsToMove || !anchored || FlatDistance(at, anchor) >= STUCK_RADIUS) {
    anchor = at;
    anchorSince = now;
    anchored = true;
    counting = false;
    return 0;
  }
  const u32 held = now - anchorSince;
  if (held < STUCK_MS) return held;
  stats.stuckMs += counting ? step : held;
  counting = true;
  stats.longestStuckMs = std::max(stats.longestStuckMs, held);
  return held;
}

eUnstuckStep cStuckWatch::StepOf(u32 stuckMs) {
  if (stuckMs < STUCK_MS) return UNSTUCK_NONE;
  static constexpr eUnstuckStep steps[] = {UNSTUCK_JUMP, UNSTUCK_STRAFE, UNSTUCK_REPLAN};
  return steps[((stuckMs - STUCK_MS) / UNSTUCK_STEP_MS) % 3];
}

void cBotBrain::NoteSoldier(const sBotWorld& w, bool present) {
  if (present) {
    if (waiting && chanceSeen) stats.worstRespawnMs = std::max(stats.worstRespawnMs, w.now - firstChanceAt);
    waiting = false;
    chanceSeen = false;
    hadSoldier = true;
  } else if (!waiting) {
    waiting = true;
    chanceSeen = false;
    diedAt = w.now;
  }
}

bool cBotBrain::OnRespawnWave(sBotWorld& w) {
  if (!slot || !slot->bot) return false;
  NoteSoldier(w, slot->soldier != nullptr);
  if (slot->soldier) return false;
  if (!chanceSeen) {
    chanceSeen = true;
    firstChanceAt = w.now;
  }
  // A request the server refused leaves respawnRequested set until a soldier comes, so the flag does not hold the
  // bot back: it asks again a second later.
  if (askedOnce && w.now - lastRespawnAsk < RESPAWN_ASK_MS) return false;
  askedOnce = true;
  lastRespawnAsk = w.now;
  // Respawn toward the mode's goal from where the bot fell (the level's middle before its first life).
  sBotGoal g;
  const bool toward = ModeGoal(w, slot->team, lastPosition, false, g);
  AskRespawn(w, *slot, toward ? &g.at : nullptr);
  return true;
}

bool cBotBrain::ChooseGoal(sBotWorld& w, const cWaypointGraph& graph, const cVector& from,
                           const sKnownEnemy* nearest, bool carrying) {
  hasGoal = true;
  holdsPlace = true;
  const int team = slot ? slot->team : TEAM_SPECTATOR;
  // A carrier takes its data home whatever it was told.
  if (!carrying && order.Active(w.now) && OrderGoal(w, order, team, from, goal.at, goal.radius)) {
    roaming = false;
    return true;
  }
  if (slot && DominationGuard(w, *slot, goal.at)) {
    goal.radius = GUARD_RADIUS;
    roaming = false;
    return true;
  }
  if (ModeGoal(w, team, from, carrying, goal)) {
    roaming = false;
    return true;
  }
  holdsPlace = false;
  if (nearest && respawnAreas.MayChase(w, team, *nearest)) {
    goal.at = nearest->lastPosition;
    goal.radius = ENEMY_RADIUS;
    roaming = false;
    return true;
  }
  // Roaming: a point re-drawn once reached, or after a while (it may be out of reach).
  const bool due = !roaming || FlatDistance(roamAt, from) <= ROAM_RADIUS || int(w.now - roamDrawnAt) >= int(ROAM_MS);
  const int n = graph.Count();
  if (due && n > 0) {
    const auto pointOf = [&](int k) -> const cVector& { return graph.Point(k).position; };
    int i = PickRoamPoint(w, n, pointOf, from);
    for (int draw = 1; draw < ROAM_DRAWS && respawnAreas.NearEnemyRespawn(w, team, pointOf(i)); ++draw)
      i = PickRoamPoint(w, n, pointOf, from);
    roamAt = graph.Point(i).position;
    roaming = true;
    roamDrawnAt = w.now;
  } else if (due && n == 0 && w.physics && w.physics->levelBox.valid) {
    // No graph: anywhere in the level's box at the bot's height; the unstuck steps deal with what is in the way.
    const cBox3d& box = w.physics->levelBox;
    const float x = box.min.x + w.Fraction() * (box.max.x - box.min.x);
    const float z = box.min.z + w.Fraction() * (box.max.z - box.min.z);
    roaming = std::isfinite(x) && std::isfinite(z);
    roamAt = cVector(x, from.y, z);
    roamDrawnAt = w.now;
  } else if (due) {
    roaming = false;
  }
  hasGoal = roaming;
  goal.at = roamAt;
  goal.radius = ROAM_RADIUS;
  return hasGoal;
}

void cBotBrain::WalkRound(const sBotWorld& w, const cVector& at, bool target) {
  const bool holds = hasGoal && holdsPlace && !target && goal.radius >= CAPTURE_RADIUS &&
                     FlatDistance(at, goal.at) <= goal.radius + ROUND_RADIUS;
  if (!holds || (rounding && FlatDistance(roundCentre, goal.at) > ROUND_RADIUS)) {
    rounding = false;
    holding = false;
    return;
  }
  if (!holding) {
    holding = true;
    holdingSince = w.now;
  }
  if (rounding && (FlatDistance(at, roundAt) <= ROAM_RADIUS || int(w.now - roundUntil) >= 0)) {
    rounding = false;
    holdingSince = w.now;
  }
  if (!rounding && w.now - holdingSince >= HOLD_LOOK_MS) {
    // A third of a turn on from where it stands, so two bots held apart by one block meet within two walks; the
    // other way round where the straight way is blocked (a point inside a crate is never reached), else not yet.
    cVector off(at.x - goal.at.x, 0, at.z - goal.at.z);
    if (off.SqrLen() < 0.25f) off = cVector(1, 0, 0);
    off = ~off * std::min(goal.radius, ROUND_RADIUS);
    constexpr float c = -0.5f, s = 0.8660254f;  // cos and sin of a third of a turn
    for (const float side : {1.0f, -1.0f}) {
      const cVector to = goal.at + cVector(c * off.x - side * s * off.z, 0, side * s * off.x + c * off.z);
      if (w.physics && !cWaypointGraph::PathFree(*w.physics, at, to)) continue;
      roundAt = to;
      rounding = true;
      break;
    }
    roundCentre = goal.at;
    roundUntil = w.now + ROUND_MS;
    holdingSince = w.now;
  }
  if (!rounding) return;
  goal.at = roundAt;
  goal.radius = ROAM_RADIUS;
}

void cBotBrain::Plan(sBotWorld& w, const cWaypointGraph& graph, const cVector& from, const cVector& to) {
  path.clear();
  planned = true;
  plannedFor = to;
  replanAt = w.now + REPLAN_MS;
  if (graph.Empty() || !w.physics) return;
  const int a = graph.Nearest(*w.physics, from);
  const int b = graph.Nearest(*w.physics, to);
  if (a < 0 || b < 0 || !graph.FindPath(a, b, path)) path.clear();
  for (const int i : path)
    if (i < 0 || i >= graph.Count()) {
      path.clear();
      break;
    }
}

cVector cBotBrain::Steer(sBotWorld& w, const cWaypointGraph& graph, const cVector& from, const cVector& to,
                         float reach) {
  // Once the direct way has failed the bot (the third unstuck step), it keeps to the graph.
  const bool mayGoStraight = int(w.now - straightAgainAt) >= 0;
  if (mayGoStraight && w.physics && straightWay.Free(*w.physics, from, to)) {
    path.clear();
    planned = false;
    return to;
  }
  if (!planned || (to - plannedFor).Len() > REPLAN_DISTANCE || int(w.now - replanAt) >= 0) Plan(w, graph, from, to);
  const int n = graph.Count();
  cVector next(0, 0, 0);
  const auto pointOf = [&](int i) { return i >= 0 && i < n ? graph.Point(i).position : to; };
  return NextOnPath(path, from, reach, pointOf, next) ? next : to;
}

void cBotBrain::Walk(sBotWorld& w, const cWaypointGraph& graph, sSoldierRecord& s, const cVector& from,
                     const cVector& to, float radius, bool aiming, u32 stuckMs, float seconds) {
  cHumanControl* h = BotControl(&s);
  if (!h) return;
  if (jumping) {
    h->Jump(false);
    jumping = false;
  }
  const eUnstuckStep step = cStuckWatch::StepOf(stuckMs);
  if (step != lastUnstuckStep) {
    // One side per stuck stretch, so that strafes add up along an obstacle.
    if (lastUnstuckStep == UNSTUCK_NONE) strafeSide = w.Below(2) ? SIDE_STEP : -SIDE_STEP;
    lastUnstuckStep = step;
    if (step == UNSTUCK_JUMP) jumping = h->Jump(true);
    if (step == UNSTUCK_REPLAN) {
      Plan(w, graph, from, to);
      straightAgainAt = w.now + KEEP_TO_GRAPH_MS;
    }
  }
  if (FlatDistance(from, to) <= radius) return;
  const cVector next = Steer(w, graph, from, to, WAYPOINT_REACH);
  const cVector direction = ~cVector(next.x - from.x, 0, next.z - from.z);
  // Facing an enemy, the bot walks sideways and back; else it turns to face its way.
  if (!aiming && direction.SqrLen() > 0) TurnToward(s, direction, WALK_TURN_RATE * seconds);
  sWalkInputs in = WalkInputs(BotFacing(s), direction, aiming);
  if (step == UNSTUCK_STRAFE) in.sideways = strafeSide;
  if (h->GetMoveMode() != STANCE_RUN) h->SetMoveMode(STANCE_RUN);
  if (in.forward != 0) h->MoveForward(in.forward);
  if (in.sideways != 0) h->MoveSideways(in.sideways);
}

void cBotBrain::StepAside(sBotWorld& w, sSoldierRecord& s, bool blocked) {
  cHumanControl* h = BotControl(&s);
  if (!blocked || !h) {
    clearingLine = false;
    return;
  }
  // One side at a time, the other after a while: a wall may stand on the first.
  if (!clearingLine || w.now - clearingSince >= CLEAR_LINE_SIDE_MS) {
    clearSide = !clearingLine ? (w.Below(2) ? SIDE_STEP : -SIDE_STEP) : -clearSide;
    clearingLine = true;
    clearingSince = w.now;
  }
  if (h->GetMoveMode() != STANCE_RUN) h->SetMoveMode(STANCE_RUN);
  h->MoveSideways(clearSide);
}

void cBotBrain::Tick(sBotWorld& w, cWaypointGraph& graph, float seconds) {
  if (!slot || !slot->bot) return;
  sSoldierRecord* s = slot->soldier;
  NoteSoldier(w, s != nullptr);
  respawnAreas.Learn(w);
  cVector at(0, 0, 0);
  if (!s || s->dead || !BotControl(s) || !BotPosition(s, at) || !Finite(at)) {
    if (!s) perception.Clear();
    aim.Reset(s);
    if (s) s->secondaryFire = 0;
    path.clear();
    planned = false;
    driving.Reset();
    stuck.Reset();
    wantsToMove = false;
    wasInVehicle = false;
    jumping = false;
    lastUnstuckStep = UNSTUCK_NONE;
    return;
  }
  lastPosition = at;
  havePosition = true;

  perception.Update(w, *slot);
  const sKnownEnemy* enemy = perception.Target(at);
  // Soldiers first; else a manned enemy vehicle, an HK machine or a mission target in sight.
  sObjectTarget object;
  const bool fightsObject = !enemy && FindObjectTarget(w, *slot, BotEye(*s, at), OBJECT_TARGET_RANGE, object);
  const bool target = enemy || fightsObject;
  const cVector aimAt = enemy ? AimPointOf(w, *enemy) : fightsObject ? object.at : at;
  // An enemy first seen after it was heard is a new target: the reaction delay runs from the sight.
  const int targetId = enemy ? (enemy->inSight ? enemy->slot : -2 - enemy->slot) : fightsObject ? object.id : -1;
  ChooseGoal(w, graph, at, perception.Nearest(at), s->pickupCarried != 0);
  WalkRound(w, at, target);
  // The rest of the kit: a team mate to supply goes before the mode's goal.
  const sArmsPlan arming = arms.Plan(w, *slot, perception, at, target ? &aimAt : nullptr, targetId, enemy, stats);
  if (arming.goTo) {
    goal.at = arming.goAt;
    goal.radius = arming.goRadius;
    hasGoal = true;
  }
  // A live grenade near goes before everything: out of its blast first, fighting on the way.
  cVector runTo;
  const bool fleeing = GrenadeToFlee(w, *s, at, runTo);
  if (fleeing) {
    goal.at = runTo;
    goal.radius = FLEE_REACH;
    hasGoal = true;
  }
  wantsToMove = hasGoal && FlatDistance(at, goal.at) > goal.radius;
  const u32 stuckMs = stuck.Update(at, wantsToMove, w.now, stats);
  if (s->inVehicle && !wasInVehicle) ++stats.vehicleEntries;
  wasInVehicle = s->inVehicle != 0;

  if (s->inVehicle) {
    // The gunner fights from its seat; the driver and the passengers hold their fire.
    aim.Update(w, *s, target && s->seat == CAR_GUNNER ? &aimAt : nullptr, seconds, targetId);
    HoldUnsafeFire(w, *slot, *s, aimAt, enemy);
    const cVector to = hasGoal ? goal.at : at;  // nowhere to go: out
    driving.Drive(w, *slot, to, Steer(w, graph, at, to, DRIVE_REACH), stuckMs, seconds, stats);
    return;
  }
  driving.Reset();
  const bool onTarget = aim.Update(w, *s, arming.aim ? &arming.aimAt : nullptr, seconds, arming.aimId);
  arms.Act(w, *slot, arming, onTarget, enemy, stats);
  if (!arming.ownsWeapons) {
    HoldUnsafeFire(w, *slot, *s, aimAt, enemy);
    aim.ManageWeapons(w, *slot, target ? (aimAt - at).Len() : NO_TARGET_RANGE, arming.grenadeFits);
  }
  if (!wantsToMove) {
    path.clear();
    planned = false;
    // On target but a teammate is in the line: a step aside clears it. Standing still, two sides met in a base
    // stood shoulder to shoulder for the whole match, every trigger held by a teammate.
    sShotLine shot;
    const bool blocked = onTarget && enemy && enemy->inSight && !s->primaryFire && !s->secondaryFire &&
                         ShotOf(w, *s, aimAt, shot) && TeammateInTheWay(w, *slot, shot);
    StepAside(w, *s, blocked);
    return;
  }
  clearingLine = false;
  cVector to = goal.at;
  float radius = goal.radius;
  if (const sVehicleRecord* v = fleeing ? nullptr : driving.VehicleToUse(w, *s, at, goal.at, VehicleUsable)) {
    if (VehiclePosition(*v, to)) {
      radius = VEHICLE_ENTER_DISTANCE - 1.0f;  // its body keeps the bot off its middle
      driving.TryEnter(w, *slot, at, *v);
    } else {
      to = goal.at;
    }
  }
  Walk(w, graph, *s, at, to, radius, target, stuckMs, seconds);
}

void cBotBrain::Draw(tAiDebugLine line, const cWaypointGraph& graph) const {
  if (!line) return;
  const cVector lift(0, 0.2f, 0);  // above the floor it runs on
  cVector from(0, 0, 0);
  bool have = slot && BotPosition(slot->soldier, from);
  from += lift;
  if (path.empty()) {
    // Straight on to the goal.
    const cVector to = goal.at + lift;
    if (have && wantsToMove) line(&from, &to, PATH_COLOUR);
    return;
  }
  for (const int i : path) {
    if (i < 0 || i >= graph.Count()) return;
    const cVector to = graph.Point(i).position + lift;
    if (have) line(&from, &to, PATH_COLOUR);
    from = to;
    have = true;
  }
}
