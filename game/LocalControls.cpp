/*
 * Turns mouse and keyboard readings into the local soldier's look, stance, movement, fire, weapon
 * and vehicle actions, and sends the requests that go with them. InitLocalControls has to run
 * first, because unbound actions read as KEY_STATE_NONE. After that LocalMouseStep and
 * LocalKeyStep each make one device readable, hide the other and call RunLocalActions, which reads
 * its actions through ActionState. The passes share the armed flags, which limit an action to once
 * per press, and the two movement sums, which LocalKeyStep hands to the human control and clears.
 */
#include "game/LocalControls.h"

#include <cstdint>
#include <cstdio>

#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/ScopeView.h"
#include "gui/MenuFlags.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "menus/HudGlobals.h"
#include "menus/HumanView.h"
#include "physics/CarControl.h"
#include "physics/HumanControl.h"
#include "sound/SoundRequests.h"

// Primary and secondary binding of each action, as pointers to the variables that hold the key
// codes. The code is read through the pointer each time, so a changed variable takes effect at the
// next reading.
s32* Bindings[BIND_COUNT][2] = {};
// Left, right and middle button; KEY_STATE_NONE during a key step, so that mouse bindings are then
// neither down nor up.
int BindingMouseState[3] = {KEY_STATE_NONE, KEY_STATE_NONE, KEY_STATE_NONE};
// Works as a switch: KEY_STATE_NONE hides the keyboard from BindingValue, and any other value lets
// it ask cInput for the real key state.
int BindingKeyboardState = KEY_STATE_NONE;
// A flag at 1 means the next press counts. It goes to 0 when a press is taken and back to 1 only
// on a reading of up, not on KEY_STATE_NONE.
u8 FireArmed = 1, AltFireArmed = 1, JumpArmed = 1, UseArmed = 1, ChangeCameraArmed = 1, CrouchArmed = 1,
   ReloadArmed = 1, BinocularArmed = 1;
int VehicleCameraMode = 0;
// Key steps run since the last mouse step that ran the actions; LocalMouseStep runs them only when
// this is at least 1.
int KeyStepsSinceMouse = 0;
// Keeps the automatic reload from being requested again on each pass while the magazine still
// reads empty.
int AutoReloadSent = 0;
// Set when the soldier rose from lying to crouching, so that the next crouch press stands him up
// and does not lay him down again.
u8 CrouchFromProne = 0;

namespace {
// The action names of the "Controls." variables, by eLocalAction.
constexpr const char* BIND_NAMES[BIND_COUNT] = {
    "Forward",    "Backward",     "StrafeLeft", "StrafeRight",    "Crouch",     "Jump",      "Walk",
    "FKUp",       "FKDown",       "Accelerate", "Brake",          "TurnLeft",   "TurnRight", "HandBrake",
    "ChangeCamera", "Fire",       "AltFire",    "PreviousWeapon", "NextWeapon", "Reload",    "Use",
    "Binocular",  "ZoomIn",       "ZoomOut",    "TalkToTeam",     "TalkToAll",  "MapZoom",   "MissionInfo"};

// The order the variables are bound in: runs of actions, all primaries of a run before its secondaries, except
// the first run and the last two, which bind primary and secondary of each action in turn.
struct sBindRun {
  int first, count;
  bool paired;
};
// The counts 9 + 6 + 7 + 2 + 4 make 28, the number of names in BIND_NAMES. An action left out of
// the runs would keep null pointers and never respond.
constexpr sBindRun BIND_ORDER[] = {{BIND_FORWARD, 9, true},
                                   {BIND_ACCELERATE, 6, false},
                                   {BIND_FIRE, 7, false},
                                   {BIND_ZOOM_IN, 2, true},
                                   {BIND_TALK_TO_TEAM, 4, true}};

// The cast classes of the stance rules.
constexpr int CLASS_HEAVY_HUNTER = 1, CLASS_SCOUT = 3, CLASS_VARKON_S = 4, CLASS_VARKON_HEAVY = 5,
              CLASS_INFILTRATOR = 6, CLASS_BRANNOC = 7, CLASS_FK = 8, CLASS_GORRAN = 9;

constexpr int KEY_1 = 2;  // key codes 2..10 are the digits 1..9
constexpr int KEY_DELETE = 211;
constexpr int SEAT_KEYS = 8;
constexpr int WEAPON_KEYS = 9;
constexpr float FORWARD_STEP = 10.0f;
constexpr float SIDE_STEP = 1.0f;
constexpr float PENDING_SELECT_MS = 400.0f;

// The jump event carries this record's address, so the record must outlive the call that posts it.
sPlayerActionSound JumpRecord;  // reused for every post

// KEY_STATE_NONE is neither down nor up. Code that tests both therefore leaves its state alone
// while the binding's device is hidden.
bool Down(int state) { return state == KEY_STATE_PRESSED || state == KEY_STATE_HELD; }
bool Up(int state) { return state == KEY_STATE_UP || state == KEY_STATE_RELEASED; }

// An edge action: true once per press; the flag re-arms on any reading of the binding as up.
bool Edge(int action, u8& armed) {
  // The state is read once, so the re-arming and the press test agree. A key held over three key
  // steps gives true, false, false, and the mouse steps between them read KEY_STATE_NONE and do
  // not re-arm it.
  const int state = ActionState(action);
  if (Up(state)) armed = 1;
  if (!Down(state) || !armed) return false;
  armed = 0;
  return true;
}

int BindingValue(const s32* binding) {
  if (!binding) return KEY_STATE_NONE;
  const s32 code = *binding;
  // Codes outside 1 to BINDING_LAST count as unbound; this also bounds the index into the three
  // mouse states below.
  if (code <= 0 || code > BINDING_LAST) return KEY_STATE_NONE;
  if (code >= BINDING_MOUSE_FIRST) return BindingMouseState[code - BINDING_MOUSE_FIRST];
  if (BindingKeyboardState == KEY_STATE_NONE) return KEY_STATE_NONE;
  return cInput::GetKeyState(code);
}

cHumanControl* HumanOf(const sSoldierRecord* s) { return s ? dynamic_cast<cHumanControl*>(s->control) : nullptr; }

sSoldierRecord* BuiltLocal() {
  sSoldierRecord* s = cBase::LocalSoldier;
  return s && s->state == RECORD_BUILT ? s : nullptr;
}

sSoldierRecord* LocalSlotSoldier() {
  // The slot number indexes PlayerSlots, so it is checked on both ends first.
  if (LocalPlayerSlot < 0 || LocalPlayerSlot >= MAX_PLAYERS) return nullptr;
  return cBase::PlayerSlots[LocalPlayerSlot].soldier;
}

bool InputBlocked() { return MenuActive || HudMode != 0 || ChatInputActive == 1; }

// True with no second weapon in hand (-1), no reload running and no action under way; use and
// reload requests wait for this.
bool FreeToAct(const sSoldierRecord* s) { return s->secondWeapon == -1 && !s->reloading && !s->actions; }

// A missing weapon is not empty, so no empty click is posted for it.
bool Empty(const cWeapon* w) { return w && w->bullets == 0 && w->spare == 0; }

void PostEmptyClick(const sSoldierRecord* s) {
  // The object number itself travels in the pointer argument, so there is no record to keep alive
  // and the value must not be dereferenced.
  cGameEngine::AddEvent(EV_SFX_EMPTY_WEAPON, reinterpret_cast<void*>(intptr_t(s->objectNumber)));
}

void StopShooting(sSoldierRecord* s, cHumanControl* h) {
  // Clears the fire requests on the record as well as stopping the control; with only one of the
  // two done, a held trigger could carry on into the HK call mode.
  s->primaryFire = s->secondaryFire = 0;
  h->StopShootPrimary();
  h->StopShootSecondary();
}

void SetOperationMode(sSoldierRecord* s, cHumanControl* h, int mode) {
  cGameEngine::AddEvent(EV_SFX_OPERATION_MODE, nullptr);
  s->operationMode = mode;
  if (mode == OPERATION_MODE_CALL_HK) StopShooting(s, h);
}

int StandingMode() { return cBase::AutoRun && *cBase::AutoRun ? STANCE_RUN : STANCE_WALK; }

void FireOnFoot(sSoldierRecord* s, cHumanControl* h) {
  const int fire = ActionState(BIND_FIRE);
  // A press is taken once, and primaryFire then stays 1 until the button reads up. A press made
  // during secondary fire is used up without effect, so the player must release and press again.
  if (Down(fire) && FireArmed) {
    FireArmed = 0;
    if (!s->secondaryFire) {
      // The click needs a fresh press; a trigger first seen as held goes on to set primaryFire
      // even with an empty weapon.
      if (Empty(h->GetPrimary()) && fire == KEY_STATE_PRESSED)
        PostEmptyClick(s);
      else
        s->primaryFire = 1;
    }
  } else if (Up(fire)) {
    FireArmed = 1;
    s->primaryFire = 0;
  }
  if (!Down(ActionState(BIND_ALT_FIRE))) return;
  // With a secondary weapon the alt-fire button shoots it, but not while the primary fires.
  // Without one, the button toggles the scope once per press.
  if (const cWeapon* secondary = h->GetSecondary()) {
    if (s->primaryFire) return;
    if (Empty(secondary) && AltFireArmed) {
      AltFireArmed = 0;
      PostEmptyClick(s);
    } else {
      s->secondaryFire = 1;
    }
    return;
  }
  if (!AltFireArmed) return;
  AltFireArmed = 0;
  // The index check admits only the regular weapon slots, and the scope stays as it is during a
  // reload or with a second weapon in hand.
  if (s->currentWeapon >= 0 && s->currentWeapon < WEAPON_PAIRS && s->secondWeapon == -1 && !s->reloading)
    ToggleScope(s);
}

void Fire(sSoldierRecord* s, cHumanControl* h) {
  if (s->inVehicle) {
    const int fire = ActionState(BIND_FIRE);
    // Seated fire simply follows the button and ignores FireArmed. When neither branch applies,
    // the button's device is hidden and the flags keep their values.
    if (Down(fire)) {
      s->primaryFire = 1;
      s->secondaryFire = 0;
    } else if (Up(fire)) {
      s->primaryFire = s->secondaryFire = 0;
    }
    return;
  }
  // In this mode each press sends one HK call, and both fire flags are held at 0 so that the same
  // button does not also shoot.
  if (s->castClass == CLASS_VARKON_HEAVY && s->operationMode == OPERATION_MODE_CALL_HK) {
    const int fire = ActionState(BIND_FIRE);
    if (Down(fire) && FireArmed) {
      SendCallHk(LocalPlayerSlot);
      FireArmed = 0;
    } else if (Up(fire)) {
      FireArmed = 1;
    }
    s->primaryFire = s->secondaryFire = 0;
  } else {
    FireOnFoot(s, h);
  }
  // FireOnFoot handles only the pressed side of alt fire; the release is handled here for both
  // modes.
  if (Up(ActionState(BIND_ALT_FIRE))) {
    s->secondaryFire = 0;
    AltFireArmed = 1;
  }
}

// The FK body climbs and descends; Walk switches its speed.
void FkActions(cHumanControl* h) {
  if (Down(ActionState(BIND_FK_UP))) h->Jump(true);
  if (Down(ActionState(BIND_FK_DOWN))) h->Jump(false);
  const int walk = ActionState(BIND_WALK);
  const bool autoRun = StandingMode() == STANCE_RUN;
  // Walk gives the opposite of the standing mode while held: with auto-run on it walks and returns
  // to running on release, with auto-run off the reverse.
  if (Down(walk)) h->SetMoveMode(autoRun ? STANCE_WALK : STANCE_RUN);
  if (Up(walk)) h->SetMoveMode(autoRun ? STANCE_RUN : STANCE_WALK);
}

void StandUp(cHumanControl* h) {
  h->SetMoveMode(StandingMode());
  CrouchFromProne = 0;
}

void ProneToCrouch(cHumanControl* h) {
  h->SetMoveMode(STANCE_CROUCH);
  CrouchFromProne = 1;
}

void Stance(const sSoldierRecord* s, cHumanControl* h) {
  if (s->inVehicle) return;
  // One press moves one step. A class 3 soldier goes from standing to crouch, lie, crouch and
  // standing again; classes 1, 6 and 7 go only between standing and crouch; classes 4, 5 and 9 do
  // not crouch from standing.
  if (Edge(BIND_CROUCH, CrouchArmed)) {
    const int c = s->castClass;
    if (s->stance == STANCE_WALK || s->stance == STANCE_RUN) {
      if (c != CLASS_VARKON_S && c != CLASS_VARKON_HEAVY && c != CLASS_GORRAN) {
        h->SetMoveMode(STANCE_CROUCH);
        CrouchFromProne = 0;
      }
    } else if (s->stance == STANCE_CROUCH) {
      // CrouchFromProne tells the way up from the way down: without it, a soldier who had just
      // risen from lying would lie down again.
      if (c == CLASS_HEAVY_HUNTER || c == CLASS_INFILTRATOR || c == CLASS_BRANNOC || CrouchFromProne)
        StandUp(h);
      else
        h->SetMoveMode(STANCE_LIE);
    } else if (s->stance == STANCE_LIE) {
      ProneToCrouch(h);
    }
  }
  if (s->stance != STANCE_WALK && s->stance != STANCE_RUN) return;
  const int walk = ActionState(BIND_WALK);
  const bool autoRun = StandingMode() == STANCE_RUN;
  // The current mode is compared first, so SetMoveMode is called only when Walk changes something
  // and not on every pass of a held or idle key.
  const int mode = h->GetMoveMode();
  if (Down(walk) && mode == (autoRun ? STANCE_RUN : STANCE_WALK)) h->SetMoveMode(autoRun ? STANCE_WALK : STANCE_RUN);
  if (Up(walk) && mode == (autoRun ? STANCE_WALK : STANCE_RUN)) h->SetMoveMode(autoRun ? STANCE_RUN : STANCE_WALK);
}

// Space and its like: the handbrake while seated, else jump or stand up.
void JumpOrHandBrake(const sSoldierRecord* s, cHumanControl* h) {
  if (h->HasParent()) {
    // Handbrake and jump share JumpArmed, so a key bound to both and still held after leaving the
    // seat does not also cause a jump.
    if (Edge(BIND_HAND_BRAKE, JumpArmed)) h->Jump(true);
    if (Up(ActionState(BIND_HAND_BRAKE))) h->Jump(false);
    return;
  }
  if (!Edge(BIND_JUMP, JumpArmed)) return;
  // Only a standing soldier jumps. From crouch the press stands him up, and from lying it takes
  // two presses to stand.
  if (s->stance == STANCE_WALK || s->stance == STANCE_RUN) {
    // The result of the jump goes into the event, which is posted whether or not the jump
    // succeeded.
    JumpRecord.ok = h->Jump(true) ? 1 : 0;
    JumpRecord.soldierId = s->objectNumber;
    cGameEngine::AddEvent(EV_SFX_PLAYER_ACTION, &JumpRecord);
  } else if (s->stance == STANCE_CROUCH) {
    StandUp(h);
  } else if (s->stance == STANCE_LIE) {
    ProneToCrouch(h);
  }
}

void Movement(const sSoldierRecord* s) {
  struct sMove {
    int action;
    float* input;
    float amount;
  };
  const sMove onFoot[] = {{BIND_FORWARD, &MoveForwardInput, FORWARD_STEP},
                          {BIND_BACKWARD, &MoveForwardInput, -FORWARD_STEP},
                          {BIND_STRAFE_LEFT, &MoveSideInput, SIDE_STEP},
                          {BIND_STRAFE_RIGHT, &MoveSideInput, -SIDE_STEP}};
  const sMove seated[] = {{BIND_ACCELERATE, &MoveForwardInput, FORWARD_STEP},
                          {BIND_BRAKE, &MoveForwardInput, -FORWARD_STEP},
                          {BIND_TURN_LEFT, &MoveSideInput, SIDE_STEP},
                          {BIND_TURN_RIGHT, &MoveSideInput, -SIDE_STEP}};
  // Amounts are added, not assigned, so opposite keys cancel out: forward and backward together
  // give 10 - 10 = 0. Mouse bindings add to the same sums, which wait for the next key step.
  for (const sMove& m : s->inVehicle ? seated : onFoot)
    if (Down(ActionState(m.action))) *m.input += m.amount;
}

void ChangeCamera(sSoldierRecord* s, const cHumanControl* h) {
  // Edge comes first so that the flag follows the key on foot too; a press made outside a vehicle
  // is used up and does not switch the camera later.
  if (!Edge(BIND_CHANGE_CAMERA, ChangeCameraArmed) || !h->GetVehicleControl()) return;
  VehicleCameraMode = VehicleCameraMode ? 0 : 1;
  s->viewState = VehicleCameraMode;
  if (CurrentHumanView) CurrentHumanView->vehicleCamera = VehicleCameraMode;
}

void Reloads(sSoldierRecord* s, const cHumanControl* h) {
  const cWeapon* primary = h->GetPrimary();
  // A reload by key needs spare ammunition and a magazine that is not full: 12 of 30 with 60 spare
  // is sent, 30 of 30 is not.
  if (Edge(BIND_RELOAD, ReloadArmed) && primary && primary->spare != 0 && primary->bullets != primary->magazineSize &&
      FreeToAct(s))
    SendReload(LocalPlayerSlot);
  // From here on the reload is automatic: it needs an empty magazine with ammunition to spare, and
  // grenades are left out.
  if (AutoReloadSent || !FreeToAct(s) || s->weaponBusy) return;
  if (s->currentWeapon < 0 || s->currentWeapon >= WEAPON_PAIRS) return;
  const sWeaponRecord* current = s->weapons[s->currentWeapon].weapon;
  if (!current || current->type == WEAPON_TYPE_GRENADE) return;
  if (!primary || primary->bullets != 0 || primary->spare == 0) return;
  SendReload(LocalPlayerSlot);
  AutoReloadSent = 1;
}

void HudKeys() {
  if (RespawnChoiceActive) return;
  // These actions have no armed flag and rely on the pressed state alone; a key that already reads
  // as held does nothing.
  const auto fresh = [](int action) { return ActionState(action) == KEY_STATE_PRESSED; };
  if (fresh(BIND_MISSION_INFO) && cBase::Hud) cBase::Hud->ToggleMissionInfo();
  if (fresh(BIND_TALK_TO_ALL) && cBase::Hud) cBase::Hud->OpenChatToAll();
  if (fresh(BIND_TALK_TO_TEAM) && cBase::Hud) cBase::Hud->OpenChatToTeam();
  if (fresh(BIND_MAP_ZOOM) && CurrentHumanView) CurrentHumanView->CycleMapZoom();
}

void FixedKeys(sSoldierRecord* s, cHumanControl* h) {
  // These keys are fixed codes read straight from cInput, so the player's bindings do not affect
  // them.
  const auto pressed = [](int key) { return cInput::GetKeyState(key) == KEY_STATE_PRESSED; };
  if (s->inVehicle) {
    // Seats count from 0: digit 1 asks for seat 0 and digit 8 for seat 7.
    for (int seat = 0; seat < SEAT_KEYS; ++seat)
      if (pressed(KEY_1 + seat)) SendChangeSeat(LocalPlayerSlot, seat);
  } else {
    if (s->castClass == CLASS_VARKON_HEAVY && h) {
      // The digit is not used up here: the loop below still sends the weapon selection for the
      // same key.
      if (pressed(KEY_1)) SetOperationMode(s, h, OPERATION_MODE_WEAPONS);
      if (pressed(KEY_1 + 1)) SetOperationMode(s, h, OPERATION_MODE_CALL_HK);
    }
    // The green side's first two weapon slots are the other way round outside single player.
    const bool swapped = cBase::CurrentGameMode != GAME_MODE_SINGLEPLAYER && s->team == 1;
    // When swapped, digit 1 sends slot 1 and digit 2 sends slot 0; digit 3 and up keep their own
    // slot, so digit 3 sends 2.
    for (int k = 0; k < WEAPON_KEYS; ++k)
      if (pressed(KEY_1 + k)) SendWeaponSelect(LocalPlayerSlot, swapped && k < 2 ? 1 - k : k);
  }
  if (pressed(KEY_DELETE)) SendSuicide(LocalPlayerSlot);
}
// Class 5 switches between its weapons and the HK call; every other class cycles its weapons.
void CycleWeaponOrMode(bool next) {
  sSoldierRecord* s = cBase::LocalSoldier;
  cHumanControl* h = HumanOf(s);
  // There are just two modes, so next and previous both mean the other one and `next` is not
  // looked at.
  if (h && s->castClass == CLASS_VARKON_HEAVY) {
    SetOperationMode(s, h, s->operationMode == OPERATION_MODE_CALL_HK ? OPERATION_MODE_WEAPONS : OPERATION_MODE_CALL_HK);
    return;
  }
  if (next)
    SelectNextWeapon(LocalPlayerSlot);
  else
    SelectPreviousWeapon(LocalPlayerSlot);
}
}  // namespace

int GetBindingState(const s32* primary, const s32* secondary) {
  const int p = BindingValue(primary);
  // A binding that is down wins, the primary before the secondary, so either key is enough to hold
  // an action.
  if (Down(p)) return p;
  const int q = BindingValue(secondary);
  if (q == KEY_STATE_NONE) return p;
  // With the primary unreadable, the secondary is reported only while down. A primary key held on
  // the keyboard is thus not taken for released when a mouse step finds the secondary's button up.
  if (p == KEY_STATE_NONE) return Down(q) ? q : KEY_STATE_NONE;
  return q;
}

int ActionState(int action) {
  if (action < 0 || action >= BIND_COUNT) return KEY_STATE_NONE;
  return GetBindingState(Bindings[action][0], Bindings[action][1]);
}

void InitLocalControls() {
  VehicleCameraMode = 0;
  if (CurrentHumanView) {
    CurrentHumanView->inVehicle = 0;
    CurrentHumanView->vehicleCamera = 0;
  }
  ReloadViewActive = 0;
  AutoReloadSent = 0;
  CrouchFromProne = 0;
  // All flags start armed, so that the first press of each action counts.
  FireArmed = AltFireArmed = JumpArmed = UseArmed = ChangeCameraArmed = CrouchArmed = ReloadArmed = BinocularArmed = 1;
  const auto bind = [](int action, int which) {
    char name[64];
    // Builds names such as "Controls.Forward_Pri" and "Controls.Forward_Sec".
    std::snprintf(name, sizeof name, "Controls.%s%s", BIND_NAMES[action], which ? "_Sec" : "_Pri");
    // Passes the address of the table entry, which receives the pointer to the variable and not
    // its present value.
    cVariables::GetIntPointer(name, &Bindings[action][which]);
  };
  for (const sBindRun& run : BIND_ORDER) {
    if (run.paired) {
      for (int a = run.first; a < run.first + run.count; ++a) bind(a, 0), bind(a, 1);
    } else {
      for (int which = 0; which < 2; ++which)
        for (int a = run.first; a < run.first + run.count; ++a) bind(a, which);
    }
  }
  MoveForwardInput = 0;
  MoveSideInput = 0;
}

void LocalMouseStep(float x, float y, float wheel, int left, int right, int middle) {
  if (IsDedicatedServer) return;
  const sSoldierRecord* s = BuiltLocal();
  // Checked before the button states are stored, so a blocked step leaves the earlier states and
  // the step counter untouched.
  if (!s || InputBlocked() || !s->control) return;
  BindingMouseState[0] = left;
  BindingMouseState[1] = right;
  BindingMouseState[2] = middle;
  // Hides the keyboard for this pass; otherwise a held movement key would be added here and again
  // in the key step.
  BindingKeyboardState = KEY_STATE_NONE;
  ApplyMouseLook(x, y, wheel);
  // Looking follows every mouse step, but the actions run at most once per key step, so frequent
  // mouse steps do not add mouse-bound movement several times over.
  if (KeyStepsSinceMouse >= 1) {
    RunLocalActions();
    KeyStepsSinceMouse = 0;
  }
}

void ApplyMouseLook(float x, float y, float wheel) {
  if (IsDedicatedServer) return;
  sSoldierRecord* s = BuiltLocal();
  cHumanControl* h = HumanOf(s);
  if (!h || InputBlocked()) return;
  // Without a sensitivity variable the factor is 0 and the view does not turn.
  const float sensitivity = cBase::MouseSensitivity ? *cBase::MouseSensitivity : 0.0f;
  const float k = sensitivity * UpdateLookZoom(s);
  // The mouse's y grows towards the player, the soldier's pitch grows upwards and Turn subtracts its pitch argument:
  // a pull lowers the view unless the player inverts it.
  const bool invert = cBase::InvertMouse && *cBase::InvertMouse;
  // With k at 0.5, a movement of x 10 and y 4 calls Turn(-5, 2), or Turn(-5, -2) when inverted.
  h->Turn(-k * x, invert ? -k * y : k * y);
  // The driver's mouse holds the wheel where it put it until a steering key takes over. Centred again every step as
  // the keys' steering is, a mouse's turn was gone within the frame and the mouse did not steer at all.
  cCarControl* car = h->GetVehicleControl();
  // Only the driver takes the wheel, and only by sideways movement; a passenger looking around
  // does not affect the steering.
  if (car && car->GetPassanger(CAR_DRIVER) == h && x != 0) car->steeringDirect = 1;
  if (s->inVehicle) return;
  if (wheel > 0) PreviousWeaponOrMode();
  if (wheel < 0) NextWeaponOrMode();
}

void LocalKeyStep() {
  sSoldierRecord* s = BuiltLocal();
  // The slot's soldier must exist as well as the local one, since the requests sent below name the
  // player by slot.
  if (!s || InputBlocked() || !LocalSlotSoldier()) return;
  cHumanControl* h = HumanOf(s);
  FixedKeys(s, h);
  // Hides the mouse for this pass. KEY_STATE_UP on the next line only opens the keyboard; it is
  // not taken as the state of a key.
  BindingMouseState[0] = BindingMouseState[1] = BindingMouseState[2] = KEY_STATE_NONE;
  BindingKeyboardState = KEY_STATE_UP;
  RunLocalActions();
  ++KeyStepsSinceMouse;
  if (h) {
    // Called with 0 as well, so that letting go of the keys reaches the control as a stop.
    h->MoveForward(MoveForwardInput);
    h->MoveSideways(MoveSideInput);
  }
  // The sums start afresh for the next step; left standing they would grow by 10 for each step a
  // key is held.
  MoveForwardInput = 0;
  MoveSideInput = 0;
}

void RunLocalActions() {
  // The record's state is not tested here; both step functions check that it is built before they
  // call.
  sSoldierRecord* s = cBase::LocalSoldier;
  cHumanControl* h = HumanOf(s);
  if (!h) return;
  Fire(s, h);
  // The FK class has its own climb and descent and takes no part in stances, jumping or entering
  // and leaving vehicles.
  if (s->castClass == CLASS_FK) {
    FkActions(h);
  } else {
    Stance(s, h);
    JumpOrHandBrake(s, h);
    // Edge is asked before FreeToAct, so a press made during a reload is used up and not carried
    // out afterwards.
    if (Edge(BIND_USE, UseArmed) && FreeToAct(s)) {
      if (s->inVehicle)
        SendExitVehicle(LocalPlayerSlot);
      else
        SendEnterVehicle(LocalPlayerSlot);
    }
  }
  Movement(s);
  ChangeCamera(s, h);
  StepZoom(ActionState(BIND_ZOOM_IN), ActionState(BIND_ZOOM_OUT), s->objectNumber);
  if (Edge(BIND_BINOCULAR, BinocularArmed)) ToggleVisionMode();
  Reloads(s, h);
  // In a vehicle these two bindings do nothing, as with the wheel in ApplyMouseLook.
  if (!s->inVehicle) {
    if (ActionState(BIND_NEXT_WEAPON) == KEY_STATE_PRESSED) NextWeaponOrMode();
    if (ActionState(BIND_PREVIOUS_WEAPON) == KEY_STATE_PRESSED) PreviousWeaponOrMode();
  }
  HudKeys();
}

void SendDuePendingWeapon() {
  const sSoldierRecord* own = LocalSlotSoldier();
  if (own && own->pendingWeapon != -1 &&
      float(cGameEngine::GetSimulatedTime()) - PENDING_SELECT_MS > own->pendingWeaponTime)
    SendPendingWeaponSelect(LocalPlayerSlot, own->pendingWeapon);
}

void UpdateLocalControls() {
  if (!CurrentHumanView || !cBase::Hud) return;
  const sSoldierRecord* s = BuiltLocal();
  const cHumanControl* h = HumanOf(s);
  if (!h) return;
  SendDuePendingWeapon();
  const bool seated = h->GetVehicleControl() != nullptr;
  CurrentHumanView->inVehicle = seated ? 1 : 0;
  // Leaving the vehicle puts the camera mode back to 0, so the second camera is not carried over
  // to the next ride.
  if (!seated && VehicleCameraMode == 1) VehicleCameraMode = 0;
}

void SetVehicleCamera(int on) {
  // An unchanged value ends here, before the soldier record and the view are written.
  if (on == VehicleCameraMode) return;
  VehicleCameraMode = on;
  if (sSoldierRecord* s = cBase::LocalSoldier) s->viewState = on ? 1 : 0;
  if (CurrentHumanView) CurrentHumanView->vehicleCamera = on;
}

void NextWeaponOrMode() { CycleWeaponOrMode(true); }
void PreviousWeaponOrMode() { CycleWeaponOrMode(false); }
