#include "ai/BotDriving.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/BotBody.h"
#include "ai/BotGiveWay.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"

namespace {
constexpr float DRIVE_FORWARD = 10.0f;     // a full throttle input, re-applied each tick as the player's key is
constexpr float STEER_GAIN = 1.5f;         // full lock at about 40 degrees off the heading
constexpr float MAX_DRIVE_STEP = 30.0f;    // a larger jump between ticks is a respawned vehicle, not a drive
constexpr int STEER_DOUBTS = 6;            // ticks of the vehicle turning against the steering before it flips
// A tick tells the steering's sign only with this much lock, speed (m/s) and turn (radians).
constexpr float STEER_TELLS = 0.3f, SPEED_TELLS = 2.0f, TURN_TELLS = 0.005f;

}  // namespace

bool VehiclePosition(const sVehicleRecord& v, cVector& at) {
  if (v.physObject) {
    at = v.physObject->position;
  } else if (v.matrix) {
    at = v.matrix->GetTranslate();
  } else {
    return false;
  }
  return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
}

int SeatOrdinal(int seatMask, int seat) {
  if (seat < 0 || seat >= CAR_SEATS || !(seatMask & CarSeatBit(seat))) return -1;
  int n = 0;
  for (int k = 0; k < seat; ++k)
    if (seatMask & CarSeatBit(k)) ++n;
  return n;
}

bool SeatTaken(const sBotWorld& w, const sVehicleRecord& v, int seat, const sPlayerSlot* except) {
  if (seat < 0 || seat >= CAR_SEATS) return true;
  for (const sPlayerSlot* p : w.players) {
    if (!p || p == except || !p->soldier) continue;
    const sSoldierRecord& o = *p->soldier;
    if (o.inVehicle && o.vehicle == &v && o.seat == seat) return true;
  }
  // The mask also counts the bot's own seat: only a seat other than the asker's own is asked about.
  return (v.occupiedSeats & CarSeatBit(seat)) != 0;
}

bool BotDrives(const sBotWorld& w, const sVehicleRecord& v, const sPlayerSlot* except) {
  for (const sPlayerSlot* p : w.players) {
    if (!p || p == except || !p->bot || !p->soldier) continue;
    const sSoldierRecord& o = *p->soldier;
    if (o.inVehicle && o.vehicle == &v && o.seat == CAR_DRIVER) return true;
  }
  return false;
}

sVehicleRecord* cBotDriving::ChooseVehicle(const sBotWorld& w, const sSoldierRecord& s, const cVector& from,
                                           const cVector& goal, tVehicleUsable usable) const {
  const float goalDistance = FlatDistance(from, goal);
  if (!usable || goalDistance <= VEHICLE_GOAL_DISTANCE) return nullptr;
  sVehicleRecord* best = nullptr;
  float bestDistance = VEHICLE_SEARCH_RADIUS;
  ForEachVehicle(w, [&](sVehicleRecord& v) {
    cVector at(0, 0, 0);
    if (!usable(v, s) || SeatTaken(w, v, CAR_DRIVER, s.playerSlot) || !VehiclePosition(v, at)) return;
    // A gun base stays where it stands: it takes no one anywhere.
    if (v.name && std::strstr(v.name, "Gunbase")) return;
    const float d = (at - from).Len();
    if (d <= bestDistance) {
      best = &v;
      bestDistance = d;
    }
  });
  return best;
}

sVehicleRecord* cBotDriving::VehicleToUse(const sBotWorld& w, const sSoldierRecord& s, const cVector& from,
                                          const cVector& goal, tVehicleUsable usable) {
  if (approachId >= 0) {
    sVehicleRecord* kept = nullptr;
    ForEachVehicle(w, [&](sVehicleRecord& v) {
      if (!kept && v.id == approachId) kept = &v;
    });
    cVector at(0, 0, 0);
    const bool worth = kept && usable && usable(*kept, s) && !SeatTaken(w, *kept, CAR_DRIVER, s.playerSlot) &&
                       VehiclePosition(*kept, at) && FlatDistance(at, goal) > VEHICLE_KEEP_GOAL_DISTANCE &&
                       (at - from).Len() <= 2 * VEHICLE_SEARCH_RADIUS;
    if (worth && w.now - approachSince < VEHICLE_APPROACH_MS) return kept;
    if (worth) noVehicleUntil = w.now + VEHICLE_APPROACH_MS;  // not reached in time: something is in the way
    approachId = -1;
  }
  if (w.now < noVehicleUntil) return nullptr;
  sVehicleRecord* v = ChooseVehicle(w, s, from, goal, usable);
  if (v) {
    approachId = v->id;
    approachSince = w.now;
  }
  return v;
}

bool cBotDriving::Request(sBotWorld& w, tAiVehicle call, sPlayerSlot& slot) {
  if (!call || (requested && w.now - lastRequest < VEHICLE_REQUEST_MS)) return false;
  requested = true;
  lastRequest = w.now;
  call(&slot);
  return true;
}

bool cBotDriving::TryEnter(sBotWorld& w, sPlayerSlot& slot, const cVector& from, const sVehicleRecord& v) {
  cVector at(0, 0, 0);
  if (!VehiclePosition(v, at) || (at - from).Len() > VEHICLE_ENTER_DISTANCE) return false;
  return Request(w, w.callbacks.enterVehicle, slot);
}

void cBotDriving::Steer(const sBotWorld& w, const sPlayerSlot& slot, sSoldierRecord& s, const sVehicleRecord& v,
                        const cVector& at, const cVector& steerAt, u32 stuckMs) {
  cHumanControl* h = BotControl(&s);
  if (!h) return;
  cVector forward = v.physObject ? v.physObject->axis[2] * -1.0f : BotFacing(s);  // a car runs along its -Z
  forward.y = 0;
  cVector to = steerAt - at;
  to.y = 0;
  if (forward.SqrLen() < 1e-6f) return;
  const float heading = HeadingOf(forward);
  const float error = to.SqrLen() > 1e-6f ? WrapAngle(HeadingOf(to) - heading) : 0.0f;
  const float speed = v.physObject ? -v.physObject->velocity.Dotproduct(v.physObject->axis[2]) : 0.0f;
  sense.Observe(heading, speed);
  const bool reversing = stuckMs >= DRIVE_REVERSE_MS;
  // The wanted turn as a fraction of full lock, in the yaw convention (positive turns as a positive yaw does).
  sDriveCommand want;
  want.steer = std::clamp(error * STEER_GAIN, -1.0f, 1.0f);
  if (reversing) want.steer = error > 0 ? -1.0f : 1.0f;  // backing out, the nose swings the other way
  want.throttle = reversing ? -1.0f : 1.0f;
  const cVector velocity = v.physObject ? v.physObject->velocity : forward * speed;
  const sDriveCommand command = GiveWay(w, slot, at, forward, velocity, want);
  sense.Steered(command.steer);
  // The driver's yaw moves the steering (relative: it subtracts): bring it to the wanted lock in one step.
  if (cCarControl* car = h->GetVehicleControl()) {
    const float target = -sense.Sign() * command.steer * std::fabs(car->steeringLimit);
    h->Turn(car->steering - target, 0);
  }
  h->MoveForward(command.throttle * DRIVE_FORWARD);
}

bool cBotDriving::Drive(sBotWorld& w, sPlayerSlot& slot, const cVector& goal, const cVector& steerAt, u32 stuckMs,
                        float, sBotStats& stats) {
  sSoldierRecord* s = slot.soldier;
  if (!s || !s->inVehicle || !s->vehicle) {
    Reset();
    return false;
  }
  const sVehicleRecord& v = *s->vehicle;
  cVector at(0, 0, 0);
  if (!VehiclePosition(v, at) && !BotPosition(s, at)) return true;
  const bool driver = s->seat == CAR_DRIVER;
  if (driver && havePosition) {
    const float step = (at - lastPosition).Len();
    if (step < MAX_DRIVE_STEP) stats.drivenMetres += step;
  }
  lastPosition = at;
  havePosition = true;

  const bool wrecked = !v.alive || v.state != RECORD_BUILT;
  const bool arrived = FlatDistance(at, goal) <= VEHICLE_LEAVE_DISTANCE;
  const bool stuck = driver && stuckMs >= DRIVE_GIVE_UP_MS;
  if (wrecked || arrived || stuck) {
    if (cHumanControl* h = driver ? BotControl(s) : nullptr) h->MoveForward(-DRIVE_FORWARD);  // brakes
    // A vehicle that would not come free is not walked back to at once.
    if (stuck) {
      noVehicleUntil = w.now + VEHICLE_APPROACH_MS;
      approachId = -1;  // the walk that led here is over: out of it, the bot would get straight back in
    }
    Request(w, w.callbacks.exitVehicle, slot);
    return false;
  }
  if (driver) {
    Steer(w, slot, *s, v, at, steerAt, stuckMs);
    return true;
  }
  // A passenger: nobody drives, so it drives; another bot drives a vehicle with a gun, so it mans the gun.
  int seat = -1;
  if (!SeatTaken(w, v, CAR_DRIVER, &slot)) {
    seat = CAR_DRIVER;
  } else if (s->seat != CAR_GUNNER && v.weapon && BotDrives(w, v, &slot) && !SeatTaken(w, v, CAR_GUNNER, &slot)) {
    seat = CAR_GUNNER;
  }
  const int n = seat < 0 ? -1 : SeatOrdinal(v.seatMask, seat);
  if (n >= 0 && w.callbacks.changeSeat && (!requested || w.now - lastRequest >= VEHICLE_REQUEST_MS)) {
    requested = true;
    lastRequest = w.now;
    w.callbacks.changeSeat(&slot, n);
  }
  return true;
}

void cBotDriving::Reset() {
  havePosition = false;
  sense.Reset();
}

void cSteerSense::Observe(float heading, float speed) {
  if (!std::isfinite(heading) || !std::isfinite(speed)) return;
  const float turned = haveHeading ? WrapAngle(heading - lastHeading) : 0.0f;
  lastHeading = heading;
  haveHeading = true;
  if (std::fabs(lastSteer) < STEER_TELLS || std::fabs(speed) < SPEED_TELLS || std::fabs(turned) < TURN_TELLS) return;
  const bool follows = turned * lastSteer * (speed > 0 ? 1.0f : -1.0f) > 0;
  doubts = follows ? 0 : doubts + 1;
  if (doubts >= STEER_DOUBTS) {
    sign = -sign;
    doubts = 0;
  }
}
