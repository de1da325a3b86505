// A bot driver gives way to its own side: friendly fire is on, so a car that runs over a teammate kills it. The car
// looks along the way it travels, as far as it needs to stop and a margin, for soldiers of its side on foot, steers
// away from the nearest in its way and brakes once it is within its stopping distance. Where its side's soldiers
// appear, it keeps a pace it can stop from short of one that appears ahead of it.
#pragma once
#include "ai/BotWorld.h"

constexpr float GIVE_WAY_DECELERATION = 4.0f;  // m/s^2 the car is taken to brake at: below what it can
constexpr float GIVE_WAY_CAR_REACH = 2.5f;     // from the car's middle to its bumpers
constexpr float GIVE_WAY_CORRIDOR = 3.0f;      // half the strip ahead kept clear: the car, a body, a margin
constexpr float GIVE_WAY_MARGIN = 4.0f;        // metres kept between the bumper and a teammate when it stops
constexpr float GIVE_WAY_CREEP = 0.5f;         // m/s below which the car counts as standing
constexpr float GIVE_WAY_SPAWN_REACH = 12.0f;  // metres around a respawn point of the car's side
constexpr float GIVE_WAY_SPAWN_PACE = 3.0f;    // m/s the car keeps to there: it stops within a body's length

// What the driver asks of the car this tick: throttle -1..1 (along the car's forward; against the travel it brakes)
// and the turn as a fraction of full lock (positive: going forward, the car turns as a positive yaw turns a soldier;
// backing up, the other way).
struct sDriveCommand {
  float throttle = 0;
  float steer = 0;
};

// The command that keeps the car off teammates of `self` on foot: `wanted` unchanged when none stands in its way
// and the car is away from its side's respawn points (those of the bases of `self`'s team). `at` is the car's
// middle, `forward` its horizontal unit forward, `velocity` its body's (m/s): the car travels where it moves, which
// is not where it points once it skids or is knocked aside. Riders of any vehicle are no pedestrians here.
sDriveCommand GiveWay(const sBotWorld& w, const sPlayerSlot& self, const cVector& at, const cVector& forward,
                      const cVector& velocity, const sDriveCommand& wanted);
