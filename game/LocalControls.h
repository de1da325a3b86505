// The local player's controls: 28 actions, each bound to two inputs through "Controls.<Action>_Pri" and "_Sec"
// (0 unbound, 1..255 a key code, 256..258 mouse buttons 0..2), turned into the local soldier's turning, movement,
// stance, firing, vehicle, reload, weapon and HUD actions. The player-control task drives them twice over: the mouse
// step every 2 ms and the key step after every keyboard reading.
#pragma once
#include "kernel/Input.h"
#include "kernel/Types.h"

enum eLocalAction {
  BIND_FORWARD,
  BIND_BACKWARD,
  BIND_STRAFE_LEFT,
  BIND_STRAFE_RIGHT,
  BIND_CROUCH,
  BIND_JUMP,
  BIND_WALK,
  BIND_FK_UP,
  BIND_FK_DOWN,
  BIND_ACCELERATE,
  BIND_BRAKE,
  BIND_TURN_LEFT,
  BIND_TURN_RIGHT,
  BIND_HAND_BRAKE,
  BIND_CHANGE_CAMERA,
  BIND_FIRE,
  BIND_ALT_FIRE,
  BIND_PREVIOUS_WEAPON,
  BIND_NEXT_WEAPON,
  BIND_RELOAD,
  BIND_USE,
  BIND_BINOCULAR,
  BIND_ZOOM_IN,
  BIND_ZOOM_OUT,
  BIND_TALK_TO_TEAM,
  BIND_TALK_TO_ALL,
  BIND_MAP_ZOOM,
  BIND_MISSION_INFO,
  BIND_COUNT
};

// Binding values 256..258 are mouse buttons 0..2; anything outside 0..258 reads as unbound.
constexpr int BINDING_MOUSE_FIRST = 256;
constexpr int BINDING_LAST = 258;

enum eOperationMode { OPERATION_MODE_WEAPONS = 0, OPERATION_MODE_CALL_HK = 1 };

// The live binding variables, bound by InitLocalControls: [action][0 primary, 1 secondary].
extern s32* Bindings[BIND_COUNT][2];
// The device states of the running step: the mouse step sets the buttons and marks the keyboard unread, the key step
// the other way round.
extern int BindingMouseState[3];
extern int BindingKeyboardState;
// Edge flags: an edge action acts once per press, whichever step sees the press first.
extern u8 FireArmed, AltFireArmed, JumpArmed, UseArmed, ChangeCameraArmed, CrouchArmed, ReloadArmed, BinocularArmed;
extern int VehicleCameraMode;
extern int KeyStepsSinceMouse;  // key steps since the mouse step last ran the actions
extern int AutoReloadSent;
extern u8 CrouchFromProne;

// The combined state of a binding pair (KEY_STATE_*): a release of the primary shows only when the secondary is
// unbound or not read in this step.
int GetBindingState(const s32* primary, const s32* secondary);
// The state of one action's pair.
int ActionState(int action);
// Binds again and re-arms; run each time the local player's soldier is built.
void InitLocalControls();
void LocalMouseStep(float x, float y, float wheel, int left, int right, int middle);
void ApplyMouseLook(float x, float y, float wheel);
void LocalKeyStep();
void RunLocalActions();
// Once per frame: the pending weapon choice and the view's vehicle flag.
void UpdateLocalControls();
// The frame's share for the weapon choice: a choice sends itself once it is more than 400 ms old.
void SendDuePendingWeapon();
// The vehicle view of the local controls: on (non-zero) or off.
void SetVehicleCamera(int on);
void NextWeaponOrMode();
void PreviousWeaponOrMode();
