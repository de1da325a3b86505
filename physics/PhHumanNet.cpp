// The soldier's replication record: what changed since the last record, written into the body's own bit stream and
// handed to its network record; and a received record applied to the soldier, whole or not at all.
#include <cmath>

#include "kernel/Log.h"
#include "network/NetClient.h"
#include "network/NetRecord.h"
#include "physics/PhHuman.h"

namespace {
// The vehicle bit tells the receiver to decide by whether its own copy of the soldier is seated,
// without comparing weapon subtypes.
constexpr u16 SEATED_FIRING = NET_WEAPON_VEHICLE | NET_WEAPON_NONE;  // 0x43E7
constexpr float PITCH_BOUND = 3.1415927f;
constexpr float DIRECTION_BOUND = 1000.0f;

// The weapon word and its attachments for one weapon of the soldier.
sNetWeaponState WeaponWord(const cHumanControl& c, int k, bool seated) {
  // The shot bit has two meanings. On a firing word it says a direction and an origin follow; on
  // an idle word it says the ammunition counts follow. UnpackState has to branch on firing before
  // it reads the bit.
  sNetWeaponState out{};
  const cWeapon* w = k ? c.GetSecondary() : c.GetPrimary();
  out.firing = c.FiringFlag(k);
  // Cut to 15 bits, the same mask UnpackState applies before it compares the word with its own
  // weapon.
  const u16 subtype = w ? u16(w->subtype & 0x7FFF) : NET_WEAPON_NONE;
  if (out.firing) {
    if (seated) {
      out.word = SEATED_FIRING;
    } else {
      out.word = subtype;
      // A delayed weapon's direction and origin travel in the separate shot fields, once
      // shotPending is set.
      if (w && !w->continuous && !w->delayed) {
        out.word |= NET_WEAPON_SHOT;
        out.shotDirection = c.shotDirection[k];
        out.shotOrigin = c.shotOrigin[k];
      }
    }
  } else if (seated) {
    out.word = k ? NET_WEAPON_VEHICLE : NET_WEAPON_NONE;
  } else {
    out.word = subtype;
    if (w && w->continuous) {
      out.word |= NET_WEAPON_SHOT;
      out.bullets = u16(w->bullets);
      out.spare = u16(w->spare);
    }
  }
  return out;
}

// Written as "within" so that a NaN length fails the comparison and is refused; the pitch test in
// UnpackState is negated for the same reason.
bool DirectionInBounds(const cVector& d) { return d.Len() <= DIRECTION_BOUND; }
}  // namespace

// Builds a mask of the fields that differ from their last-sent copies, takes a snapshot of the
// state, brings the copies of the masked fields up to date, then writes the record. A field left
// out keeps its old copy, so its difference is found again on the next call.
void cPhHuman::PackState() {
  cHumanControl* c = Human();
  if (!c || !(id & PH_ID_NETMAIN)) return;
  if (engine && !engine->netHeard) {
    // Nobody receives the records. A delayed shot is not held for a client that joins later, which would see it
    // thrown long after; the refresh that client asks for brings the whole state.
    c->shotPending[0] = c->shotPending[1] = 0;
    return;
  }
  if (!netRegistered) {
    netClient = RegisterWithActiveClient(&network, id);
    netRegistered = netClient != nullptr;
  }
  // Taken only after the early returns, so a refresh asked for earlier is still waiting when the
  // records are heard again.
  const bool force = c->TakeNetRefresh();
  const bool seated = parent != nullptr;
  const u8 flags[3] = {u8(awake != 0), u8(inAir != 0), u8(onGround != 0)};
  u32 mask = 0;
  // A seated soldier sends flags, position and stance only when forced. Their last-sent copies
  // stay as they were before the ride, so whatever differs after it goes out then.
  if ((!seated && (flags[0] != sentFlags[0] || flags[1] != sentFlags[1] || flags[2] != sentFlags[2])) || force)
    mask |= cNetwork_Human::FLAGS;
  if ((!seated && position != sentPosition) || force) mask |= cNetwork_Human::POSITION;
  if (c->GetPitch() != sentPitch || force) mask |= cNetwork_Human::PITCH;
  if (c->GetYaw() != sentYaw || force) mask |= cNetwork_Human::YAW;
  for (int k = 0; k < 2; ++k) {
    const bool firing = c->FiringFlag(k);
    if (firing == (c->lastSentFiring[k] != 0)) continue;
    const cWeapon* w = k ? c->GetSecondary() : c->GetPrimary();
    // A single shot that was not ready waits for a record that can carry it.
    if (!seated && firing && w && !w->continuous && w->lastState == WEAPON_NOT_READY) continue;
    // The secondary weapon's bit must directly follow the primary's, as k shifts it; the shot bits
    // follow the same rule.
    mask |= cNetwork_Human::PRIMARY_WEAPON << k;
  }
  if ((!seated && c->GetMoveMode() != sentStance) || force) mask |= cNetwork_Human::STANCE;
  if (damage != sentDamage || force) mask |= cNetwork_Human::DAMAGE;
  for (int k = 0; k < 2; ++k)
    if (c->shotPending[k]) mask |= cNetwork_Human::PRIMARY_SHOT << k;
  if (!mask) return;  // the targets flag alone starts no record
  // A changed target search waits for a record started by another field; lastSentTargets keeps the
  // difference until then.
  if (c->TargetSearch() != (c->lastSentTargets != 0)) mask |= cNetwork_Human::TARGET_SEARCH;

  sNetHumanState s{};
  for (int k = 0; k < 3; ++k) s.flags[k] = flags[k] != 0;
  s.position = position;
  s.velocity = velocity;
  s.pitch = c->GetPitch();
  s.yaw = c->GetYaw();
  for (int k = 0; k < 2; ++k) s.weapon[k] = WeaponWord(*c, k, seated);
  s.stance = c->GetMoveMode();
  s.damage = damage;
  s.lastAttacker = s32(lastAttacker);
  s.targetSearch = c->TargetSearch();
  for (int k = 0; k < 2; ++k) {
    s.shotDirection[k] = c->shotDirection[k];
    s.shotOrigin[k] = c->shotOrigin[k];
  }

  if (mask & cNetwork_Human::FLAGS)
    for (int k = 0; k < 3; ++k) sentFlags[k] = flags[k];
  if (mask & cNetwork_Human::POSITION) sentPosition = position;
  if (mask & cNetwork_Human::PITCH) sentPitch = s.pitch;
  if (mask & cNetwork_Human::YAW) sentYaw = s.yaw;
  for (int k = 0; k < 2; ++k) {
    if (mask & (cNetwork_Human::PRIMARY_WEAPON << k)) c->lastSentFiring[k] = s.weapon[k].firing ? 1 : 0;
    if (mask & (cNetwork_Human::PRIMARY_SHOT << k)) c->shotPending[k] = 0;
  }
  if (mask & cNetwork_Human::TARGET_SEARCH) c->lastSentTargets = s.targetSearch ? 1 : 0;
  if (mask & cNetwork_Human::STANCE) sentStance = s.stance;
  if (mask & cNetwork_Human::DAMAGE) sentDamage = damage;

  // The buffer is emptied, filled, then turned to reading before the network record parses it;
  // each step depends on the one before.
  netBuffer.Clean();
  cNetwork_Human::WriteFields(&netBuffer, s, mask);
  netBuffer.BeginRead();
  network.UnPack(&netBuffer);
}

// Everything is read into a local state and checked before the first write to the soldier, which
// is what lets a refusal leave it untouched. New checks belong above the refusal.
bool cPhHuman::UnpackState(cNetBuffer* buffer) {
  cHumanControl* c = Human();
  if (!buffer || !c) return false;
  sNetHumanState s{};
  u32 present = 0;
  bool valid = cNetwork_Human::ReadFields(buffer, s, present);
  // Beyond the reader's bounds: a pitch no soldier or gun can take, a shot direction far from a direction.
  if (valid && (present & cNetwork_Human::PITCH) && !(std::fabs(s.pitch) <= PITCH_BOUND)) valid = false;
  for (int k = 0; k < 2 && valid; ++k) {
    if ((present & (cNetwork_Human::PRIMARY_SHOT << k)) && !DirectionInBounds(s.shotDirection[k])) valid = false;
    // Only a firing word with the shot bit carries a direction to check.
    const sNetWeaponState& w = s.weapon[k];
    if ((present & (cNetwork_Human::PRIMARY_WEAPON << k)) && w.firing && (w.word & NET_WEAPON_SHOT) &&
        !DirectionInBounds(w.shotDirection))
      valid = false;
  }
  if (!valid) {
    u32 unlogged = 0;
    if (AllowRecordRefusalLine("PHYSICS soldier", &unlogged))
      logWrite("***\tPHYSICS: soldier record for %x refused: cut short or with a bad value (%u more)", id, unlogged);
    return false;
  }

  if (present & cNetwork_Human::FLAGS) {
    awake = s.flags[0] ? 1 : 0;
    inAir = s.flags[1] ? 1 : 0;
    onGround = s.flags[2] ? 1 : 0;
  }
  // The received place goes to the interpolator together with its velocity; the body's position is
  // not set here.
  if (present & cNetwork_Human::POSITION) motionInterpolator.Recive(s.position, s.velocity);
  if (present & cNetwork_Human::PITCH) {
    // The last-sent copy follows the received angle, so PackState would compare against what the
    // network last carried.
    sentPitch = s.pitch;
    pitchInterpolator.Recive(s.pitch);
  }
  if (present & cNetwork_Human::YAW) {
    sentYaw = s.yaw;
    yawInterpolator.Recive(s.yaw);
  }
  for (int k = 0; k < 2; ++k) {
    if (!(present & (cNetwork_Human::PRIMARY_WEAPON << k))) continue;
    const sNetWeaponState& in = s.weapon[k];
    cWeapon* w = k ? c->GetSecondary() : c->GetPrimary();
    // True only when w is set, which the uses of w below rely on. A different weapon in hand is
    // neither started nor given the sender's ammunition.
    const bool matches = w && w->subtype == (in.word & 0x7FFF);
    if (in.firing) {
      if (in.word & NET_WEAPON_SHOT) {
        c->shotDirection[k] = in.shotDirection;
        c->shotOrigin[k] = in.shotOrigin;
      }
      bool start = false;
      if (!(in.word & NET_WEAPON_VEHICLE)) {
        if (matches) {
          if (!w->continuous) {
            // The sender has already fired, so a cooldown still running here must not hold the
            // shot back.
            w->cooldown = 0;
            if (!w->delayed) c->useReceivedShot[k] = 1;
          }
          start = true;
        }
      } else {
        // A vehicle word starts the trigger only if the soldier is seated on this machine too.
        start = parent != nullptr;
      }
      if (start) k ? c->StartShootSecondary() : c->StartShootPrimary();
    } else {
      k ? c->StopShootSecondary() : c->StopShootPrimary();
      if ((in.word & NET_WEAPON_SHOT) && matches) {
        w->bullets = in.bullets;
        w->spare = in.spare;
      }
    }
  }
  if (present & cNetwork_Human::STANCE) c->SetStance(s.stance);
  if (present & cNetwork_Human::DAMAGE) {
    const cVector zero(0, 0, 0);
    // The record carries the total, and only the difference is applied: with 10 here and 30
    // received, Damage gets 20. A later total thus also covers hits from a record that never
    // arrived.
    Damage(s.damage - damage, 1.0f, u32(s.lastAttacker), true, &zero, &zero);
  }
  if (present & cNetwork_Human::TARGET_SEARCH) c->FindTargets(s.targetSearch);
  for (int k = 0; k < 2; ++k) {
    if (!(present & (cNetwork_Human::PRIMARY_SHOT << k))) continue;
    // Direction and origin are stored before the delayed shot is started, and replace any that the
    // weapon word set above.
    c->shotDirection[k] = s.shotDirection[k];
    c->shotOrigin[k] = s.shotOrigin[k];
    c->useReceivedShot[k] = 1;
    if (k) {
      c->StartShootDelayedSecondary(this, WEAPON_FIRED);
    } else {
      c->StartShootDelayedPrimary(this, WEAPON_FIRED);
    }
  }
  // Each accepted record restarts all three timers, even for fields it did not carry; a refused
  // one returns earlier and leaves them running.
  motionInterpolator.ClearTimer();
  pitchInterpolator.ClearTimer();
  yawInterpolator.ClearTimer();
  return true;
}
