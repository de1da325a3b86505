#include "ai/BotArms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/BotAim.h"
#include "ai/BotBody.h"
#include "ai/BotGeometry.h"
#include "ai/BotLineOfFire.h"
#include "game/CastClasses.h"
#include "game/GameIds.h"
#include "physics/FKControl.h"
#include "physics/HumanControl.h"
#include "physics/Weapon.h"

namespace {
struct sRoleName {
  const char* name;
  eWeaponRole role;
};
// The record's type tells guns from thrown weapons only; these entries of the content are known by name, as the
// equipment screen knows them.
constexpr sRoleName ROLE_NAMES[] = {
    {"MEDKIT", ROLE_HEAL}, {"AMMOPACK", ROLE_REARM}, {"T_AMMO", ROLE_REARM}, {"EMP", ROLE_EMP}, {"FK1", ROLE_MISSILE},
};
constexpr int SUPPLY_AIM_ID = 0x100;  // above every slot: a team mate is another target than an enemy
constexpr float SUPPLY_STOP = 0.5f;   // the walk stops this much inside the throwing reach

constexpr float FEET_AIM_LIFT = 0.1f;  // an HK caller's aim point over the enemy's feet: the ground there

bool Due(u32 now, u32 at, bool happened, u32 ms) { return !happened || s32(now - at) >= s32(ms); }

const sWeaponRecord* EntryWeapon(const sSoldierRecord& s, int entry) {
  if (entry < 0 || entry >= WEAPON_PAIRS) return nullptr;
  const sWeaponPair& p = s.weapons[entry];
  return p.slot >= 0 ? p.weapon : nullptr;
}

int EntryOfRole(const sSoldierRecord& s, eWeaponRole role) {
  for (int i = 0; i < WEAPON_PAIRS; ++i)
    if (WeaponRole(EntryWeapon(s, i)) == role) return i;
  return -1;
}

bool MissileKind(int kind) { return kind == WEAPON_MISSILE || kind == WEAPON_HOMING_MISSILE; }
bool BlastKind(int kind) { return MissileKind(kind) || kind == WEAPON_GRANADE; }
int Rounds(const cWeapon* w) { return w ? w->bullets + w->spare : 0; }

// A team mate on foot of `self` with a living soldier, or null.
const sSoldierRecord* Mate(const sPlayerSlot* p, const sPlayerSlot& self) {
  if (!p || p == &self || !p->name[0] || p->team != self.team || !p->soldier || p->soldier->dead) return nullptr;
  return BotControl(p->soldier) && !p->soldier->inVehicle ? p->soldier : nullptr;
}

// Whether the missile would leave clear of the level and of every body for as far as its blast would reach back to
// the shooter: one stopped sooner bursts by him. (Team mates are the friendly-fire check's: a round may burst
// anywhere on its way, where a body or a bullet meets it, so none may stand within its blast of the path.)
bool LaunchClear(const sBotWorld& w, const sSoldierRecord& s, const cVector& target, const cWeapon& launcher) {
  sShotLine shot;
  if (!ShotOf(w, s, target, shot, true)) return false;
  // Bodies' running over the time the round takes through that stretch, and the tick before it leaves.
  const float reach = MissileNearest(launcher);
  const float through = shot.length > 0 ? shot.fuse * std::fmin(reach / shot.length, 1.0f) : 0.0f;
  return ClearLaunch(w, s, shot, reach, MOVE_LEAD_SECONDS + through);
}

// Whether a grenade thrown at `target` now would burst among the group there, within BLAST_RADIUS of it, and leave
// clear of the level and of every body for its first metres: one that meets a body there (an enemy's too) bounces
// back by the thrower. A throw whose arc found no way to the group bursts metres off it, where teammates running up
// to the fight arrive as it goes off.
bool ThrowClear(const sBotWorld& w, const sSoldierRecord& s, const cVector& target) {
  sShotLine shot;
  if (!ShotOf(w, s, target, shot) || !shot.thrown || FlatDistance(shot.impact, target) > BLAST_RADIUS) return false;
  return ClearLaunch(w, s, shot, std::min(shot.length, THROW_CLEAR_REACH), THROW_MOVE_SECONDS + MOVE_LEAD_SECONDS);
}

// What the team mate needs of `role`: heal a hurt one, rearm one low on rounds for the weapon in hand.
bool Needs(const sSoldierRecord& mate, eWeaponRole role) {
  const cHumanControl* c = BotControl(&mate);
  if (!c) return false;
  if (role == ROLE_HEAL) return c->GetHealth() < HEAL_BELOW;
  const cWeapon* w = c->GetPrimary();
  return role == ROLE_REARM && w && w->maximum > 0 && Rounds(w) < REARM_BELOW * float(w->maximum);
}

bool FlyingEnemy(const sBotWorld& w, const sKnownEnemy& e) {
  for (const sPlayerSlot* p : w.players)
    if (p && p->id == e.slot && p->soldier && !p->soldier->dead) return p->soldier->castClass == CAST_CLASS_FK;
  return false;
}

// Where an enemy in sight stands: its soldier's feet.
bool EnemyFeet(const sBotWorld& w, const sKnownEnemy& e, cVector& feet) {
  for (const sPlayerSlot* p : w.players)
    if (p && p->id == e.slot && p->soldier && !p->soldier->dead) return BotPosition(p->soldier, feet) && Finite(feet);
  return false;
}

bool HkWithinReach(const sBotWorld& w, const cVector& at) {
  for (const sHkRecord* h : w.hks) {
    if (!h || h->state != RECORD_BUILT || !h->alive || !h->control) continue;
    const cVector hk = h->control->GetLocation();
    if (Finite(hk) && FlatDistance(hk, at) < HK_CALL_REACH) return true;
  }
  return false;
}
}  // namespace

eWeaponRole WeaponRole(const sWeaponRecord* w) {
  if (!w) return ROLE_NONE;
  for (const sRoleName& r : ROLE_NAMES)
    if (w->name && std::strcmp(w->name, r.name) == 0) return r.role;
  return w->type == WEAPON_TYPE_GRENADE ? ROLE_BLAST : ROLE_GUN;
}

int EnemiesNear(const sBotWorld& w, const cBotPerception& p, const cVector& at) {
  int n = 0;
  for (const sKnownEnemy& k : p.Known()) {
    if (!k.inSight) continue;
    for (const sPlayerSlot* slot : w.players) {
      cVector there;
      if (slot && slot->id == k.slot && BotPosition(slot->soldier, there) &&
          (there - at).SqrLen() <= GROUP_RADIUS * GROUP_RADIUS)
        ++n;
    }
  }
  return n;
}

float MissileNearest(const cWeapon& weapon) {
  return std::fmax(weapon.range[0], std::fmin(std::fmax(weapon.range[1], 0.0f), MAX_BLAST_RADIUS)) + OWN_BLAST_MARGIN;
}

void cBotArms::Reset() { *this = cBotArms{}; }

bool cBotArms::Select(sBotWorld& w, sPlayerSlot& slot, int entry) {
  const sSoldierRecord* s = slot.soldier;
  if (!w.callbacks.selectWeapon || !EntryWeapon(*s, entry) || s->secondWeapon != -1 || s->reloading ||
      !Due(w.now, lastRequest, requested, ARMS_REQUEST_MS))
    return false;
  w.callbacks.selectWeapon(&slot, s->weapons[entry].slot);
  lastRequest = w.now;
  requested = true;
  return true;
}

sArmsPlan cBotArms::Plan(sBotWorld& w, sPlayerSlot& slot, const cBotPerception& p, const cVector& at,
                         const cVector* target, int targetId, const sKnownEnemy* enemy, sBotStats& stats) {
  sArmsPlan plan;
  if (target) {
    plan.aim = true;
    plan.aimAt = *target;
    plan.aimId = targetId;
  }
  sSoldierRecord* s = slot.soldier;
  const cHumanControl* c = BotControl(s);
  if (!c || s->inVehicle || c->GetVehicleControl()) return plan;
  if (s->id != soldierId) {
    // A new soldier: its cast counts as chosen, its tools are full again.
    Reset();
    soldierId = s->id;
    for (size_t i = 0; i < w.casts.size() && i < size_t(MAX_CASTS); ++i)
      if (w.casts[i] && w.casts[i] == s->cast) ++stats.castSpawns[i];
  }
  const u32 tag = u32(targetId) & GAME_ID_TAG_MASK;
  // The FK machine is a soldier's cast, but armoured like a machine: launcher rounds go at it as at vehicles.
  plan.machineTarget = target && (enemy ? FlyingEnemy(w, *enemy) : tag == GAME_ID_VEHICLE || tag == GAME_ID_HK);
  // The HK strikes where the caller's line meets the level: the caller aims at the ground at the feet of the enemy
  // it calls on, as a player points the strike there, while no teammate (itself included) stands in that strike's
  // reach.
  cVector feet;
  if (target && enemy && enemy->inSight && s->castClass == HK_CALLER_CLASS && w.callbacks.callHk &&
      Due(w.now, lastHkCall, hkCalled, HK_CALL_PAUSE_MS) && HkWithinReach(w, at) && EnemyFeet(w, *enemy, feet) &&
      !MateNear(w, slot, feet, HK_STRIKE_REACH + HK_CALL_ON_TARGET)) {
    plan.hkCall = true;
    plan.hkAt = feet;
    plan.aimAt = feet + cVector(0, FEET_AIM_LIFT, 0);
  }
  if (target && enemy)
    plan.grenadeFits = EnemiesNear(w, p, *target) >= GROUP_SIZE &&
                       !MateNear(w, slot, *target, BLAST_RADIUS + ROLL_REACH) &&
                       ThrowLooksSafe(w, slot, *target, BLAST_RADIUS, GRENADE_FUSE);

  // A reload fills the launcher's one-round magazine too: out of the fight or at a machine, where it is the weapon
  // that counts, and as the reload key goes, with the gun's magazine short of full and rounds to spare for it.
  const cWeapon* gun = c->GetPrimary();
  const cWeapon* launcher = c->GetSecondary();
  if ((!target || plan.machineTarget) && launcher && MissileKind(launcher->type) && launcher->bullets <= 0 &&
      launcher->spare > 0 && gun && gun->spare > 0 && gun->bullets != gun->magazineSize && !s->reloading &&
      s->secondWeapon == -1 && w.callbacks.reload && Due(w.now, lastRequest, requested, ARMS_REQUEST_MS)) {
    w.callbacks.reload(&slot);
    lastRequest = w.now;
    requested = true;
  }

  if (plan.machineTarget && !emptyRole[ROLE_MISSILE]) {
    // Rockets of their own (the FK's) for a machine; the rifles' launchers fire from the aim's weapon.
    const int rockets = EntryOfRole(*s, ROLE_MISSILE);
    if (rockets >= 0) {
      plan.ownsWeapons = true;
      if (s->currentWeapon != rockets) Select(w, slot, rockets);
      else if (Rounds(c->GetPrimary()) == 0) emptyRole[ROLE_MISSILE] = true;
    }
  }

  if (!target) {
    // A team mate to supply: the nearest in need within SUPPLY_RANGE that had no pack lately.
    float best = SUPPLY_RANGE * SUPPLY_RANGE;
    for (const eWeaponRole role : {ROLE_HEAL, ROLE_REARM}) {
      if (emptyRole[role] || EntryOfRole(*s, role) < 0) continue;
      for (const sPlayerSlot* other : w.players) {
        const sSoldierRecord* mate = Mate(other, slot);
        cVector there;
        if (!mate || other->id < 0 || other->id >= MAX_PLAYERS || !BotPosition(mate, there) || !Needs(*mate, role) ||
            !Due(w.now, suppliedAt[other->id], supplied[other->id], SUPPLY_PAUSE_MS))
          continue;
        const float d = (there - at).SqrLen();
        if (d >= best) continue;
        best = d;
        plan.supplyMate = other->id;
        plan.supplyRole = role;
        plan.goAt = there;
      }
    }
    if (plan.supplyMate >= 0) {
      plan.goTo = true;
      plan.goRadius = SUPPLY_REACH - SUPPLY_STOP;
      const float distance = FlatDistance(plan.goAt, at);
      if (distance > SUPPLY_READY) {
        plan.supplyMate = -1;  // on its way: the weapons stay the aim's
        plan.supplyRole = ROLE_NONE;
      } else {
        // The pack comes to hand on the last metres, so that it is there on arrival.
        plan.ownsWeapons = true;
        const int entry = EntryOfRole(*s, plan.supplyRole);
        if (s->currentWeapon != entry) {
          Select(w, slot, entry);
        } else if (Rounds(c->GetPrimary()) == 0) {
          emptyRole[plan.supplyRole] = true;
        } else if (distance <= SUPPLY_REACH) {
          for (const sPlayerSlot* other : w.players)
            if (other && other->id == plan.supplyMate && BodyAimPoint(other->soldier, plan.aimAt)) {
              plan.aim = true;
              plan.aimId = SUPPLY_AIM_ID + plan.supplyMate;
            }
        }
      }
    }
  }

  // A tool in hand with nothing to supply (a variant order, or a gun run dry): back to a gun.
  const eWeaponRole held = WeaponRole(HeldWeapon(*s));
  const bool tool = held == ROLE_HEAL || held == ROLE_REARM || held == ROLE_EMP;
  if (!plan.ownsWeapons && tool) {
    const int gun = EntryOfRole(*s, ROLE_GUN);
    if (gun >= 0) {
      plan.ownsWeapons = true;
      Select(w, slot, gun);
    }
  }
  return plan;
}

void cBotArms::Act(sBotWorld& w, sPlayerSlot& slot, const sArmsPlan& plan, bool onTarget, const sKnownEnemy* enemy,
                   sBotStats& stats) {
  sSoldierRecord* s = slot.soldier;
  const cHumanControl* c = BotControl(s);
  if (!c || s->inVehicle || c->GetVehicleControl()) return;
  s->secondaryFire = 0;  // pulled only below, for this tick's machine
  const cWeapon* primary = c->GetPrimary();
  const cWeapon* secondary = c->GetSecondary();
  const int kind = primary ? primary->type : -1;
  const bool tool = kind == WEAPON_AMMO || kind == WEAPON_HP || kind == WEAPON_EMP;
  const bool rightTool = plan.supplyMate >= 0 && ((plan.supplyRole == ROLE_HEAL && kind == WEAPON_HP) ||
                                                  (plan.supplyRole == ROLE_REARM && kind == WEAPON_AMMO));
  // Packs go to team mates only, guns never at them; the EMP charge is never thrown.
  if (tool != rightTool || (plan.supplyMate >= 0 && !rightTool)) s->primaryFire = 0;

  cVector at;
  const bool placed = BotPosition(s, at);
  if (placed && s->castClass == CAST_CLASS_FK) onTarget = FlyLowAndFire(w, slot, plan, at) || onTarget;
  if (onTarget && placed && plan.machineTarget && !BlastKind(kind) && secondary && MissileKind(secondary->type) &&
      secondary->IsReady() == WEAPON_FIRED && (plan.aimAt - at).Len() >= MissileNearest(*secondary) &&
      LaunchClear(w, *s, plan.aimAt, *secondary) && SafeToFire(w, slot, plan.aimAt, true)) {
    // The trigger pulled at a machine launches the missile instead (the primary trigger would win).
    s->primaryFire = 0;
    s->secondaryFire = 1;
  }

  if (s->primaryFire && kind == WEAPON_GRANADE && !(plan.aim && ThrowClear(w, *s, plan.aimAt))) s->primaryFire = 0;
  // Rockets in hand (the FK's, once its cannon ran dry) leave a muzzle that its wobble swings about: they may strike
  // or burst anywhere near the machine, so none go with a teammate within their blast of it, in sight or not.
  if (s->primaryFire && placed && s->castClass == CAST_CLASS_FK && MissileKind(kind) &&
      MateNear(w, slot, at, MissileNearest(*primary), false))
    s->primaryFire = 0;
  // Every trigger still pulled, a pack's excepted, holds while a team mate is in the shot's way or its blast.
  for (int* trigger : {&s->primaryFire, &s->secondaryFire})
    if (*trigger && plan.supplyMate < 0 && !(plan.aim && SafeToFire(w, slot, plan.aimAt, trigger == &s->secondaryFire)))
      *trigger = 0;

  cVector strike;
  if (onTarget && placed && plan.hkCall && HkCallPoint(w, slot, strike) &&
      FlatDistance(strike, plan.hkAt) <= HK_CALL_ON_TARGET && HkStrikeSpares(w, slot)) {
    lastHkCall = w.now;
    hkCalled = true;
    if (w.callbacks.callHk(&slot)) ++stats.hkCalls;
  }
  Count(*s, plan, w.now, stats);
}

// The FK machine fires along its own axes, which its turns tilt: it keeps low over the level and fires when its
// heading is on the target, as a player flying it would.
bool cBotArms::FlyLowAndFire(sBotWorld& w, sPlayerSlot& slot, const sArmsPlan& plan, const cVector& at) {
  sSoldierRecord* s = slot.soldier;
  auto* fk = dynamic_cast<cFKControl*>(BotControl(s));
  if (!fk) return false;
  const float* height = fk->GetHeightAboveGround();
  if (height && *height > FK_FIGHT_HEIGHT) fk->Jump(false);
  const cVector eye = BotEye(*s, at);
  const cVector d = plan.aimAt - eye;
  const float tolerance = (BotSkillOf(w.botSkill).aimErrorDegrees + AIM_MARGIN_DEGREES) * 0.017453292f;
  const bool lined = plan.aim && plan.supplyMate < 0 && std::fabs(TurnNeeded(*s, d)) <= tolerance &&
                     d.SqrLen() <= GUN_RANGE * GUN_RANGE;
  if (!lined || plan.aimId != fkTarget) fkLinedSince = w.now;
  fkTarget = plan.aimId;
  const bool fire = lined && s32(w.now - fkLinedSince) >= s32(BotSkillOf(w.botSkill).reactionMs);
  s->primaryFire = fire ? 1 : 0;
  return fire;
}

// What left since the last tick, by the fall of each held weapon's rounds.
void cBotArms::Count(const sSoldierRecord& s, const sArmsPlan& plan, u32 now, sBotStats& stats) {
  const cHumanControl* c = BotControl(&s);
  const cWeapon* held[2] = {c ? c->GetPrimary() : nullptr, c ? c->GetSecondary() : nullptr};
  for (int k = 0; k < 2; ++k) {
    const int left = Rounds(held[k]);
    const int shots = held[k] && held[k] == watched[k] && left < rounds[k] ? rounds[k] - left : 0;
    watched[k] = held[k];
    rounds[k] = left;
    if (shots == 0) continue;
    const int kind = held[k]->type;
    if (MissileKind(kind)) stats.secondaryShots += shots;
    if (k == 1) continue;
    if (kind == WEAPON_GRANADE) stats.grenades += shots;
    if (kind == WEAPON_HP) stats.heals += shots;
    if (kind == WEAPON_AMMO) stats.rearms += shots;
    if ((kind == WEAPON_HP || kind == WEAPON_AMMO) && plan.supplyMate >= 0 && plan.supplyMate < MAX_PLAYERS) {
      suppliedAt[plan.supplyMate] = now;
      supplied[plan.supplyMate] = true;
    }
  }
}
