// What a bot reads of its own soldier and how it turns it: the body's place and facing from the soldier's control,
// and turns through the control's inputs, as the local player's mouse does.
//
// The control's angles: the body faces (-sin yaw, 0, cos yaw), so a growing yaw turns it from +z toward -x (to the
// left seen from above with +y up); Turn(yaw, pitch) adds yaw and subtracts pitch, and a positive pitch looks up
// (held to +-72 degrees on foot). A gunner's Turn pushes the vehicle gun's angular speed instead (the same signs,
// relative to the vehicle); a driver's yaw steers, so bots drive through the move inputs.
#pragma once
#include "game/GameRecords.h"
#include "kernel/Vector.h"

class cHumanControl;

// The soldier's control as a soldier's, or null (no soldier, not built, not a soldier's control).
cHumanControl* BotControl(const sSoldierRecord* s);
// Where the soldier's body stands (its matrix's translation, the feet on foot); false without a control.
bool BotPosition(const sSoldierRecord* s, cVector& at);
// The eye: the body's place raised to the stance's eye height.
cVector BotEye(const sSoldierRecord& s, const cVector& at);
// The horizontal unit direction the body faces (on foot from the yaw, so it follows a Turn at once; seated from
// the view of the seat, or of the gun for a gunner).
cVector BotFacing(const sSoldierRecord& s);
// The heading (radians) of a horizontal direction in the control's yaw convention, and the signed shortest turn
// (radians, -pi..pi; positive: Turn with a positive yaw) from the body's heading to it.
float HeadingOf(const cVector& direction);
float TurnNeeded(const sSoldierRecord& s, const cVector& direction);
// The signed pitch (radians; positive: up) still to turn for the view to point along `direction`.
float PitchNeeded(const sSoldierRecord& s, const cVector& direction);
// Turns toward `direction` by at most `maxTurn` radians in yaw and in pitch; returns the yaw left to turn after this
// step (radians, signed). On foot the turn is exact. A gunner aims the vehicle's gun: the gun answers to the pushes
// over the next physics steps, so call it every tick; it returns the yaw error before the push. A driver or a
// passenger is not turned (the driver steers with MoveSideways); it returns the yaw error from the seat's facing.
float TurnToward(sSoldierRecord& s, const cVector& direction, float maxTurn);
// A point on the soldier body of another slot to aim at (the chest by its stance, lower seated), from its control;
// false without one.
bool BodyAimPoint(const sSoldierRecord* target, cVector& at);
