// A bot and the vehicles: walking to a usable vehicle near it when its goal is far, entering within 4 m, driving
// along its path through the soldier control's move inputs, taking the gunner seat when another bot drives a
// vehicle with a gun, and leaving near its goal, when the vehicle is wrecked or when it is stuck.
#pragma once
#include <vector>

#include "ai/BotStats.h"
#include "ai/BotWorld.h"

class cWaypointGraph;

constexpr float VEHICLE_GOAL_DISTANCE = 40.0f;  // goals farther than this are worth a vehicle
constexpr float VEHICLE_SEARCH_RADIUS = 30.0f;  // vehicles this near are worth walking to
// A vehicle walked to stays worth it while the goal lies this far from the vehicle: the walk brings the bot nearer its
// goal, and with the goal measured from the bot the choice fell away metres short of a car 37 m from the goal.
constexpr float VEHICLE_KEEP_GOAL_DISTANCE = 30.0f;
constexpr float VEHICLE_ENTER_DISTANCE = 4.0f;
constexpr float VEHICLE_LEAVE_DISTANCE = 15.0f;  // out of the vehicle this near the goal
constexpr u32 VEHICLE_REQUEST_MS = 1000;         // enter, leave and seat requests at most once a second
constexpr u32 VEHICLE_APPROACH_MS = 20000;       // a vehicle not reached in this time is given up for a while
constexpr u32 DRIVE_REVERSE_MS = 3000;           // stuck this long: reverse and turn
constexpr u32 DRIVE_GIVE_UP_MS = 6000;           // still stuck: get out

typedef bool (*tVehicleUsable)(const sVehicleRecord& v, const sSoldierRecord& s);

// Where a vehicle is: its body's place, else its matrix's translation; false when it has neither.
bool VehiclePosition(const sVehicleRecord& v, cVector& at);
// The index the seat request takes for `seat`: the n-th existing seat of the vehicle's seat mask; -1 when the
// vehicle has no such seat.
int SeatOrdinal(int seatMask, int seat);
// A player's soldier holds the seat (the players' records first; the vehicle's occupied mask as well).
bool SeatTaken(const sBotWorld& w, const sVehicleRecord& v, int seat, const sPlayerSlot* except);
// Another bot drives the vehicle.
bool BotDrives(const sBotWorld& w, const sVehicleRecord& v, const sPlayerSlot* except);

// Which way the steering turns a vehicle (the seat's yaw sign is not the same for every vehicle model): learned from
// the heading's change while the vehicle moves, which should follow the last steer (backwards the other way round).
class cSteerSense {
 public:
  // One tick: the vehicle's heading (radians, yaw convention) and its forward speed (m/s, negative backwards).
  void Observe(float heading, float speed);
  // The turn asked this tick, as a fraction of full lock (positive as a positive yaw turns).
  void Steered(float want) { lastSteer = want; }
  // +1: a positive yaw turns the vehicle as it turns a soldier; -1 the other way.
  float Sign() const { return sign; }
  void Reset() {
    lastSteer = 0;
    doubts = 0;
    haveHeading = false;
  }

 private:
  float sign = 1.0f;
  int doubts = 0;
  float lastHeading = 0;
  bool haveHeading = false;
  float lastSteer = 0;
};

class cBotDriving {
 public:
  // On foot at `from`: the nearest usable vehicle within VEHICLE_SEARCH_RADIUS worth walking to for a goal at
  // `goal` (farther than VEHICLE_GOAL_DISTANCE), its driver seat free; null when none. `usable` is the game's
  // rule (VehicleUsable).
  sVehicleRecord* ChooseVehicle(const sBotWorld& w, const sSoldierRecord& s, const cVector& from, const cVector& goal,
                                tVehicleUsable usable) const;
  // The vehicle to walk to this tick: the one chosen before (by id) while it stays usable and the goal far, else a
  // new choice; null when none. A vehicle not reached within VEHICLE_APPROACH_MS is given up for a while.
  sVehicleRecord* VehicleToUse(const sBotWorld& w, const sSoldierRecord& s, const cVector& from, const cVector& goal,
                               tVehicleUsable usable);
  // Within VEHICLE_ENTER_DISTANCE of the vehicle: asks to enter, at most once per VEHICLE_REQUEST_MS. True when it
  // asked.
  bool TryEnter(sBotWorld& w, sPlayerSlot& slot, const cVector& from, const sVehicleRecord& v);
  // One tick in a vehicle: drives (driver) toward `steerAt` (the next path point or the goal), reversing and turning
  // once stuck for DRIVE_REVERSE_MS (`stuckMs`: how long the bot has stayed within 1 m while wanting to move); a
  // passenger takes the gunner seat when another bot drives a vehicle with a gun, or the free driver seat. Leaves
  // near `goal`, when the vehicle is wrecked, or stuck past DRIVE_GIVE_UP_MS. Adds the driver's distance to
  // the stats. True while the bot stays in the vehicle.
  bool Drive(sBotWorld& w, sPlayerSlot& slot, const cVector& goal, const cVector& steerAt, u32 stuckMs, float seconds,
             sBotStats& stats);
  // On foot again (or without a soldier): forgets the vehicle's last place.
  void Reset();
  int ApproachId() const { return approachId; }

 private:
  void Steer(const sBotWorld& w, const sPlayerSlot& slot, sSoldierRecord& s, const sVehicleRecord& v, const cVector& at,
             const cVector& steerAt, u32 stuckMs);
  bool Request(sBotWorld& w, tAiVehicle call, sPlayerSlot& slot);

  cVector lastPosition{0, 0, 0};
  bool havePosition = false;
  u32 lastRequest = 0;
  bool requested = false;
  // The vehicle walked to, by id (records can be freed: never a pointer across ticks).
  int approachId = -1;
  u32 approachSince = 0;
  u32 noVehicleUntil = 0;
  cSteerSense sense;
};
