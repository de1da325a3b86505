// The soldier's animation states: the ids the animation libraries name, the weapons' hand-state bases, the mounted
// guns' state bases and the move-direction tables that pick a walking, running, crouching or lying animation.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "kernel/Vector.h"

struct sSoldierRecord;

struct sSoldierAnimState {
  int id;
  const char* name;
};

// Ids 0 to 99 in registration order, ended by {-1, "END"}.
extern const sSoldierAnimState SoldierAnimStates[];
// Each weapon's 18 hand states start at its base id (the "M4" rows 82 to 99 are the pattern of every weapon).
extern const sSoldierAnimState HandWeaponTable[];
// Each mounted gun's five states start at its base id.
extern const sSoldierAnimState GunTable[];

constexpr int SOLDIER_HAND_STATES = 18;
constexpr int SOLDIER_BASE_STATES = 100;
constexpr int SOLDIER_HAND_PREFIX = 7;  // "HAND_M4"

// Offsets of the hand states from a weapon's base.
enum eHandState {
  HAND_IDLE = 0, HAND_WALK = 1, HAND_RUNNING = 2, HAND_FIRE = 3, HAND_CHANGE_GO = 4, HAND_CHANGE_BACK = 5,
  HAND_RELOAD = 6, HAND_LAY_IDLE = 7, HAND_LAY_WALK = 8, HAND_LAY_BACKWALK = 9, HAND_LAY_LEFT = 10,
  HAND_LAY_RIGHT = 11, HAND_LAY_FIRE = 12, HAND_LAY_CHANGE_GO = 13, HAND_LAY_CHANGE_BACK = 14, HAND_LAY_RELOAD = 15,
  HAND_SECOUNDARY_FIRE = 16, HAND_LAY_SECOUNDARY_FIRE = 17
};

// Offsets of a mounted gun's states from its base.
enum eGunState { GUN_IDLE = 0, GUN_UPDOWN = 1, GUN_HANDS = 2, GUN_LEFT = 3, GUN_RIGHT = 4 };

// A move direction that selects a state: the model's forward is -z, its left +x.
struct sDirectionState {
  int state;
  float x, y, z;
};
struct sDirectionTable {
  const sDirectionState* rows;
  int count;
};
extern const sDirectionTable RunningDirections, WalkingDirections, CrouchingDirections, LyingDirections,
    LyingHandDirections;

// The base of the first weapon row whose name occurs in `name`; 0 for null or no match.
int HandStateBaseOf(const char* name);
// The hand base of the record's current weapon entry; 0 without one.
int CurrentHandStateBase(const sSoldierRecord* record);
// The state base of the gun mounted on the record's vehicle; 0 when any link is missing.
int GunStateBaseOf(const sSoldierRecord* record);
// The row whose direction is closest to `direction` (normalised, or zero); a later row wins a tie.
int BestMatch(const sDirectionTable& table, const cVector& direction);

// Every registered state in registration order: the 100 soldier states, the hand states of the weapons after "M4"
// ("HAND_" + weapon + the "M4" row's name after its first 7 characters, ids from 100 on), then {-1, "END"}.
std::vector<std::pair<int, std::string>> SoldierAnimStateList();
