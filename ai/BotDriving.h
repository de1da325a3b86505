// A bot and the vehicles: walking to a usable vehicle near it when its goal is far, entering within 4 m, driving
// along its path through the soldier control's move inputs, taking the gunner seat when another bot drives a
// vehicle with a gun, and leaving near its goal, when the vehicle is wrecked or when it is stuck.
#pragma once
#include <vector>

#include "ai/BotStats.h"
#include "ai/BotWorld.h"

class cWaypointGraph;

constexpr float VEHICLE_GOAL_DISTANCE = 60.0f;  // goals farther than this are worth a vehicle
constexpr float VEHICLE_SEARCH_RADIUS = 30.0f;  // vehicles this near are worth walking to
constexpr float VEHICLE_ENTER_DISTANCE = 4.0f;
constexpr float VEHICLE_LEAVE_DISTANCE = 15.0f;  // out of the vehicle this near the goal

class cBotDriving {
 public:
  // On foot: a usable vehicle worth walking to for a goal at `goal`, or null.
  sVehicleRecord* ChooseVehicle(const sBotWorld& w, const sSoldierRecord& s, const cVector& goal) const;
  // One tick in a vehicle: drives (driver) toward `goal` along `path`, fires from the gunner seat at `target`,
  // and leaves when it should. Updates the stats' distance. True while the bot stays in the vehicle.
  bool Drive(sBotWorld& w, sPlayerSlot& slot, const cVector& goal, const cVector* target, float seconds,
             sBotStats& stats);
  void Reset();

 private:
  cVector lastPosition{0, 0, 0};
  bool havePosition = false;
  u32 stuckSince = 0;
  int unstuckStep = 0;
  u32 unstuckUntil = 0;
};
