// What a bot reads of its own soldier and how it turns it: the body's place and facing from the soldier's control,
// and turns through the control's inputs, as the local player's mouse does.
#pragma once
#include "game/GameRecords.h"
#include "kernel/Vector.h"

class cHumanControl;

// The soldier's control as a soldier's, or null (no soldier, not built, not a soldier's control).
cHumanControl* BotControl(const sSoldierRecord* s);
// Where the soldier's body stands (its matrix's translation); false without a control.
bool BotPosition(const sSoldierRecord* s, cVector& at);
// The eye: the body's place raised to the stance's eye height.
cVector BotEye(const sSoldierRecord& s, const cVector& at);
// The horizontal unit direction the body faces.
cVector BotFacing(const sSoldierRecord& s);
// The heading (radians) of a horizontal direction in the control's yaw convention, and the signed shortest turn
// (radians, -pi..pi) from the body's heading to it.
float HeadingOf(const cVector& direction);
float TurnNeeded(const sSoldierRecord& s, const cVector& direction);
// Turns the body toward `direction` by at most `maxTurn` radians (yaw), and the view's pitch toward it by at most
// `maxTurn` as well; returns the yaw left to turn after this step (radians, signed).
float TurnToward(sSoldierRecord& s, const cVector& direction, float maxTurn);
// A point on the soldier body of another slot to aim at (chest height), from its control; false without one.
bool BodyAimPoint(const sSoldierRecord* target, cVector& at);
