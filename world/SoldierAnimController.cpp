/*
 * Turns a soldier's record and movement input into poses on three animation channels: the body on
 * 0, the aim pitch on 1 and the hands on 2. `AttachTemplate` and `LoadCast` prepare a cast's
 * shared model, and `AttachModel` copies its animations to a clone. On each frame `Animate`
 * smooths the movement and updates the three channels; `SpawnShot` then turns the hand state and
 * the animation notifies into weapon calls and sound events. `StartReload` and `StartWeaponChange`
 * just leave requests, which `UpdateHands` takes up once firing has ended. The `authoritative`
 * flag decides whether a finished action also changes the record and the weapons.
 */
#include "world/SoldierAnimController.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Graphics_Engine/Bone.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/SoundNotify.h"
#include "game/Base.h"
#include "game/GameRecords.h"
#include "game/ScopeView.h"
#include "kernel/Events.h"
#include "kernel/FileParser.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/ServerRole.h"
#include "kernel/TextField.h"
#include "physics/ObjectControl.h"
#include "physics/PhObject.h"
#include "physics/Weapon.h"
#include "world/ControlCalls.h"
#include "world/SoldierAnimStates.h"

namespace {

constexpr float TURN_THRESHOLD = 0.034906585f;  // 2 degrees
// Below this smoothed speed the body and the hands both count as standing, so the two channels
// change together.
constexpr float MOVE_THRESHOLD = 0.1f;
constexpr int ZONES_MAX = 256;
constexpr int ZONE_NAME_SIZE = 64;

// Notify kinds of the animation files.
constexpr int NOTIFY_FOOTSTEP_RIGHT = 1;
constexpr int NOTIFY_FOOTSTEP_LEFT = 2;
// Kinds 4 to 8 belong to a reload; `SpawnShot` posts them as 0 to 4.
constexpr int NOTIFY_RELOAD_FIRST = 4;
constexpr int NOTIFY_RELOAD_LAST = 8;
constexpr int NOTIFY_THROW = 10;
constexpr int NOTIFY_WEAPON_READY = 11;

struct sZone {
  char name[ZONE_NAME_SIZE];
  float factor;
};

cVector Normalised(const cVector& v) {
  const float len = v.Len();
  return len < 1e-10f ? cVector(0, 0, 0) : v * (1.0f / len);
}

// NaN passes through, since both comparisons are false for it; callers that can get one test for
// it themselves.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

bool IsGrenade(const sWeaponRecord* w) { return w && w->type == WEAPON_TYPE_GRENADE; }

const sWeaponRecord* EntryWeapon(const sSoldierRecord* record, int entry) {
  if (!record || entry < 0 || entry >= WEAPON_PAIRS) return nullptr;
  return record->weapons[entry].weapon;
}

const sWeaponRecord* CurrentWeapon(const sSoldierRecord* record) {
  return record ? EntryWeapon(record, record->currentWeapon) : nullptr;
}

cWeapon* PrimaryOf(const cObjectControl* c) { return c ? c->GetPrimary() : nullptr; }
cWeapon* SecondaryOf(const cObjectControl* c) { return c ? c->GetSecondary() : nullptr; }

bool HasSpare(const cWeapon* w) { return w && w->spare > 0; }

cObjectControl* VehicleControl(const sSoldierRecord* record) {
  if (!record || !record->vehicle || !record->vehicle->physObject) return nullptr;
  return record->vehicle->physObject->GetControl();
}

// The hand base of the weapon a change heads for, or of `w` when no change runs.
int PendingBase(const sSoldierRecord* record, const sWeaponRecord* w) {
  // While a change runs this looks at the target, not at the weapon in hand; a target entry
  // without a weapon gives base 0.
  if (record->secondWeapon != -1) {
    const sWeaponRecord* target = EntryWeapon(record, record->secondWeapon);
    return target ? HandStateBaseOf(target->name) : 0;
  }
  return w ? HandStateBaseOf(w->name) : 0;
}

void PostNotify(u32 event, int owner, const cVector& at, int kind) {
  auto* notify = new cSoundNotify;
  notify->owner = owner;
  notify->x = at.x;
  notify->y = at.y;
  notify->z = at.z;
  notify->subKind = kind;
  cGameEngine::AddEvent(event, notify);
}

// A weapon point through a matrix: the direction by its rotation, the position with its translation.
void Transform(const sWeaponPoint& point, const cMatrix& m, cVector& position, cVector& direction) {
  direction = point.direction;
  direction.Rotate_w0(m);
  position = point.position;
  position.Rotate(m);
}

}  // namespace

cSoldierAnimController::cSoldierAnimController() {
  bodyMatrix.Ident();
  Reset();
}

// This copy is what moves the model: `Animate` changes the pose and leaves `model->matrix` alone.
bool cSoldierAnimController::Update(cObject*) {
  if (model) model->matrix = bodyMatrix;
  return true;
}

// Clears movement, requests and firing, but leaves the model, the channels, `bodyState`,
// `handState` and `prevStance` as they are; `SetupChannels` resets the body and hand states.
void cSoldierAnimController::Reset() {
  bodyMatrix.Ident();
  prevBodyMatrix = bodyMatrix;
  moveDirection = cVector(0, 0, 0);
  velocity = cVector(0, 0, 0);
  aimPitch = speed = yaw = referenceYaw = 0;
  moving = 0;
  reloadRequested = reloadRunning = changeRequested = holsterRunning = drawRunning = actionQueued = 0;
  fireFinishing = shotStarted = 0;
  fireState = 0;
}

void cSoldierAnimController::AttachTemplate(cPrimitive* m) {
  model = m;
  weaponBone = nullptr;
  if (!m) return;
  // `AttachModel` finds this controller on the original of a clone and copies its animations from
  // it.
  m->AttachController(&animation);
  m->AttachSkinController(&skin);
  weaponBone = m->SearchBoneLocalName("right_wrist");
}

void cSoldierAnimController::LoadCast(const char* animLib, const char* cast) {
  for (const auto& [id, name] : SoldierAnimStateList()) animation.AddAnimState(id, name.c_str());
  LoadZones(cast);
  animation.LoadAnimationLib(animLib);
  // Comes last because it starts states 0, 31 and 82, which have to be registered and loaded by
  // then.
  SetupChannels();
}

// The damage factors of the cast's zones go to the typed bones; a bone of a zone the file does not name keeps 1.0.
void cSoldierAnimController::LoadZones(const char* cast) {
  const std::string path = std::string("Ca/Casts/") + (cast ? cast : "") + ".dat";
  std::vector<sZone> zones;
  // `room` starts at 0, so zones listed before a valid ZonesNumber are skipped. With ZonesNumber 2
  // and three zones in the block, the third is skipped and logged once.
  size_t room = 0;
  cFileParser parser;
  parser.Init(2048);
  if (!parser.ParseFile(path.c_str())) {
    logWrite("***\tCast file not found! %s", path.c_str());
  } else {
    auto is = [&parser](const char* w) { return std::strcmp(parser.Token(), w) == 0; };
    while (parser.GetToken(true)) {
      if (is("ZonesNumber")) {
        if (!parser.GetToken(true)) break;
        const s32 n = parser.GetTokenAsInt();
        if (n < 0 || n > ZONES_MAX) {
          logWrite("***\tZonesNumber out of range: %d %s", n, path.c_str());
          room = 0;
        } else {
          room = size_t(n);
        }
        zones.clear();
        continue;
      }
      if (!is("cZones")) continue;
      if (!parser.GetToken(true)) break;  // the opening brace
      bool overflowLogged = false;
      while (parser.GetToken(true) && !is("}")) {
        sZone zone{};
        CopyTextField(zone.name, parser.Token());
        // A closing brace or the end of the file in place of the factor drops the half-read zone
        // and ends the block.
        if (!parser.GetToken(true) || is("}")) break;
        zone.factor = parser.GetTokenAsFloat();
        // Tested after both tokens have been read, so skipping a zone leaves the parser at the
        // next name.
        if (zones.size() >= room) {
          if (!overflowLogged) logWrite("***\tZones beyond ZonesNumber skipped: %s", path.c_str());
          overflowLogged = true;
          continue;
        }
        if (!std::isfinite(zone.factor)) {
          logWrite("***\tZone factor not finite: %s %s", zone.name, path.c_str());
          continue;
        }
        zones.push_back(zone);
      }
    }
  }
  parser.Done();
  if (!model) return;
  for (cBone& bone : model->bones) {
    // Bones without a target type keep the factor they had. On a repeated name the first zone kept
    // from the file wins.
    if (bone.targetType.empty()) continue;
    bone.zoneFactor = 1.0f;
    for (const sZone& zone : zones)
      if (bone.targetType == zone.name) {
        bone.zoneFactor = zone.factor;
        break;
      }
  }
}

void cSoldierAnimController::SetupChannels() {
  animation.SetAnim(0, 0, ANIM_PLAY_LOOP);  // IDLE
  animation.SetLastUsedBone(0, "spinebone2");
  aimState = 31;  // UPDOWN
  animation.SetAnim(1, aimState, ANIM_PLAY_LOOP);
  animation.SetChannelMode(1, ANIM_PLAY_LOOP, 1.0f);
  animation.SetLastUsedBone(1, "hands");
  animation.SetAnim(2, 82, ANIM_PLAY_LOOP);  // HAND_M4_IDLE
  animation.SetChannelMode(2, ANIM_PLAY_LOOP, 1.0f);
  animation.SetChannelMode(3, ANIM_PLAY_ONCE, 0.0f);
  // No real state is -1, so the next `Animate` sees body and hands as changed and starts what the
  // stance needs. `aimState` already matches channel 1 and isn't reset.
  bodyState = handState = fireSlot = -1;
}

void cSoldierAnimController::AttachModel(cPrimitive* m) {
  model = m;
  animation.HoldPose(false);
  posedStance = -1;
  heldFrames = 0;
  weaponBone = nullptr;
  if (!m) return;
  // The cast's template is the animation controller attached first to the model this one was cloned from.
  cAnimController* source = nullptr;
  if (const cObject* original = m->GetCloned())
    for (u32 i = 0; i < original->GetControllerNumber() && !source; ++i)
      source = dynamic_cast<cAnimController*>(original->GetControllers()[i]);
  m->AttachController(this);
  m->AttachController(&animation);
  m->AttachSkinController(&skin);
  weaponBone = m->SearchBoneLocalName("right_wrist");
  // The animations have to be copied before `SetupChannels` starts some of them; a clone whose
  // original has no animation controller gets none.
  if (source) source->CopyAnimsTo(&animation);
  SetupChannels();
  if (NoViewer) PoseForPlayOnly();
  // Play on a dedicated server holds its soldiers' poses back (HoldPoseForPlay) whether or not it does the viewer's
  // work, which must not change the match.
  if (IsDedicatedServer && m->rootBone) m->rootBone->poser = &animation;
}

// Of a soldier nobody sees, play reads only the bones of its hit shapes (and the bones they hang from) and the hand
// that holds the weapon: the other bones (fingers, face, feet) need no pose.
void cSoldierAnimController::PoseForPlayOnly() {
  std::vector<int> used;
  for (size_t b = 0; b < model->bones.size(); ++b)
    if (model->bones[b].CarriesHitShape() || &model->bones[b] == weaponBone) used.push_back(int(b));
  animation.PoseForPlay(used);
}

// The model is still there: its owner releases it after this.
void cSoldierAnimController::Detach() {
  // Cleared only when it is this controller's own `animation`, so a poser set by someone else
  // stays. Left in place, the bone would point at a member of this controller even after the
  // controller is gone.
  if (model && model->rootBone && model->rootBone->poser == &animation) model->rootBone->poser = nullptr;
  animation.HoldPose(false);
  posedStance = -1;
  heldFrames = 0;
  bodyMatrix.Ident();
  prevBodyMatrix = bodyMatrix;
  aimPitch = 0;
  moving = 0;
  velocity = cVector(0, 0, 0);
  animation.Done();
  skin.Done();
}

void cSoldierAnimController::SetAimPitch(float pitch) {
  // `Clamp` would let NaN through, and the pitch sets the phase of the aim and gun channels.
  aimPitch = std::isnan(pitch) ? 0.0f : Clamp(pitch, -1.0f, 1.0f);
}

// Lasts until the next `Animate` with a record, which unfreezes the channels.
void cSoldierAnimController::Freeze() { animation.SetFrozen(true); }

void cSoldierAnimController::HoldPoseForPlay(const sSoldierRecord* record) {
  constexpr u8 POSE_HELD_FRAMES = 4;  // the movement box follows the pose at least this often (50 passes a second)
  const bool firing = fireState != 0 || (record && (record->primaryFire || record->secondaryFire));
  // After a fresh pose `heldFrames` is 0, so the next three calls hold and the fourth, at 3 + 1 >=
  // 4, poses again. Firing, a new stance or a null record poses at once.
  const bool needed = !record || firing || record->stance != posedStance || heldFrames + 1 >= POSE_HELD_FRAMES;
  animation.HoldPose(!needed);
  if (!needed) {
    ++heldFrames;
    return;
  }
  heldFrames = 0;
  posedStance = record ? record->stance : -1;
}

void cSoldierAnimController::Animate(sSoldierRecord* record, bool authoritative, bool, bool instant) {
  if (!record) return;
  const int stance = record->stance;
  // Relies on the order of the stance constants: on foot from SOLDIER_WALK to SOLDIER_LIE, seated
  // from SOLDIER_DRIVER to SOLDIER_GUNNER. Getting out of a seat switches without a blend.
  const bool leftSeat = stance >= SOLDIER_WALK && stance <= SOLDIER_LIE && prevStance >= SOLDIER_DRIVER &&
                        prevStance <= SOLDIER_GUNNER;
  longBlend = instant || leftSeat ? 0 : 150;
  shortBlend = instant || leftSeat ? 0 : 145;

  // A remote soldier's triggers follow its weapons.
  if (record->remote && record->control) {
    cWeapon* primary;
    cWeapon* secondary = nullptr;
    if (record->inVehicle && stance == SOLDIER_GUNNER) {
      primary = PrimaryOf(VehicleControl(record));
    } else {
      primary = record->control->GetPrimary();
      // With dual fire the secondary weapon isn't reported as a trigger of its own. A remote
      // gunner is judged by the vehicle's primary weapon instead.
      if (!record->control->GetDualFire()) secondary = record->control->GetSecondary();
    }
    record->primaryFire = primary && primary->IsActive() ? 1 : 0;
    record->secondaryFire = secondary && secondary->IsActive() ? 1 : 0;
  }

  animation.SetFrozen(false);

  if (!moving) {
    // Fades by nine tenths a frame: a speed of 5 goes to 0.5 and then 0.05, so the soldier counts
    // as standing after two frames.
    moveDirection *= 0.1f;
  } else {
    const float f = Clamp(input.forward, -1.0f, 1.0f), s = Clamp(input.sideways, -1.0f, 1.0f);
    const float len2 = f * f + s * s;
    // The input gives the direction and the velocity the length: forward 1 and sideways 1 have
    // len2 = 2, and dividing by its root keeps a diagonal from counting as faster. From rest at
    // velocity 5, the smoothed speed goes 0.5, 0.95 and so on. A target that isn't finite is
    // skipped, or it would stay in the average for good.
    const cVector target = len2 != 0.0f ? cVector(s, 0, -f) * (velocity.Len() / std::sqrt(len2)) : cVector(0, 0, 0);
    if (std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z))
      moveDirection = moveDirection * 0.9f + target * 0.1f;
  }
  speed = moveDirection.Len();
  // `BestMatch` gets the unit direction while `speed` carries the length. The unnormalised vector
  // is put back at the end, because the smoothing of the next frame needs its length.
  const cVector kept = moveDirection;
  moveDirection = Normalised(moveDirection);
  prevBodyMatrix = bodyMatrix;

  UpdateBody(stance, record);
  UpdateAim(stance, record);
  UpdateHands(stance, record, authoritative);

  // Written after `UpdateHands`, which compares it with the new stance to spot a change.
  prevStance = stance;
  moveDirection = kept;
}

void cSoldierAnimController::BlendBody(int state, u32 ms) {
  // Asking again for the running state must not restart its clip.
  if (state == bodyState) return;
  animation.BlendToAnim(0, state, ANIM_PLAY_LOOP, ms);
  bodyState = state;
}

void cSoldierAnimController::UpdateBody(int stance, const sSoldierRecord* record) {
  // A speed of 0 becomes 1, so that idle clips play at normal rate instead of standing still.
  const float moveSpeed = speed == 0.0f ? 1.0f : speed;
  switch (stance) {
    case SOLDIER_WALK:
    case SOLDIER_RUN: {
      const bool run = stance == SOLDIER_RUN;
      // States 14 to 21 are the running ones: going from another state into a run takes the long
      // blend, changes between running directions the short one. Walking uses the short blend.
      const u32 blend = !run || (bodyState >= 14 && bodyState <= 21) ? shortBlend : longBlend;
      if (input.jump) {
        if (!run) referenceYaw = yaw;
        // Asks the channel, so holding the jump input doesn't restart the clip on each frame while
        // it plays.
        if (animation.GetAnim(0) != 38) {
          animation.BlendToAnim(0, 38, ANIM_PLAY_ONCE, shortBlend);  // JUMP
          bodyState = 38;
          animation.SetMoveSpeed(0, 1.0f);
        }
        return;
      }
      if (speed < MOVE_THRESHOLD) {
        const int playing = animation.GetAnim(0);
        // Turning during a step is absorbed: `referenceYaw` follows, so a new step needs a further
        // turn after this one has ended.
        if (playing == 4 || playing == 5) {  // a turn step plays out
          referenceYaw = yaw;
          return;
        }
        if (playing != 0 && playing != -1) {
          referenceYaw = yaw;
          BlendBody(0, blend);
        } else {
          const float turn = yaw - referenceYaw;
          // With reference 0, yaw 0.05 is past the threshold of about 0.035 and plays 5, yaw -0.05
          // plays 4, and yaw 0.02 stays idle.
          const int step = turn < -TURN_THRESHOLD ? 4 : turn > TURN_THRESHOLD ? 5 : -1;  // RIGHT_STEP, LEFT_STEP
          if (step >= 0) {
            animation.BlendToAnim(0, step, ANIM_PLAY_ONCE, shortBlend);
            // Recorded so that, once the step has ended, `BlendBody` sees a difference from 0 and
            // starts the idle again.
            bodyState = step;
            referenceYaw = yaw;
            animation.SetMoveSpeed(0, 1.0f);
            return;
          }
          BlendBody(0, blend);
        }
      } else {
        referenceYaw = yaw;
        BlendBody(BestMatch(run ? RunningDirections : WalkingDirections, moveDirection), blend);
      }
      animation.SetMoveSpeed(0, run ? moveSpeed : speed >= MOVE_THRESHOLD ? speed : 1.0f);
      return;
    }
    case SOLDIER_CROUCH:
    case SOLDIER_LIE: {
      const bool lie = stance == SOLDIER_LIE;
      const int idle = lie ? 33 : 22;  // LAY_IDLE, CROUCH_IDLE
      const int state = speed < MOVE_THRESHOLD ? idle : BestMatch(lie ? LyingDirections : CrouchingDirections,
                                                                  moveDirection);
      // The lying range includes its idle 33, the crouching range leaves out its idle 22: a crawl
      // started from lying still uses the short blend, a crouched walk started from the idle uses
      // the long one.
      const bool wasMoving = lie ? bodyState >= 33 && bodyState <= 37 : bodyState >= 23 && bodyState <= 30;
      BlendBody(state, wasMoving ? shortBlend : longBlend);
      animation.SetMoveSpeed(0, moveSpeed);
      return;
    }
    case SOLDIER_DRIVER:
      if (bodyState != 39) {
        animation.SetAnim(0, 39, ANIM_PLAY_LOOP);  // SIT
        bodyState = 39;
      }
      animation.SetMoveSpeed(0, moveSpeed);
      return;
    case SOLDIER_PASSENGER:
      // Every soldier's cast and seat arrive over the network: a cast without the animation must not end the game.
      if (bodyState != 41 && !animation.SetAnim(0, 41, ANIM_PLAY_LOOP)) logWrite("***\tNO PASSENGER ANIMATION FILE.");
      // Set even when the animation couldn't start, so the log gets one line rather than one a
      // frame.
      bodyState = 41;
      animation.SetMoveSpeed(0, moveSpeed);
      return;
    case SOLDIER_GUNNER: {
      const int gun = GunStateBaseOf(record);
      const int playing = animation.GetAnim(0);
      const bool gunState = playing >= 42 && playing <= 81;
      int target = -1;
      if (playing != -1 && !gunState) {
        target = gun;
        referenceYaw = yaw;
      } else if (gunState) {
        // Gun states 42 to 81 come in groups of five, so the remainder tells the kind: 53 gives 11
        // % 5 = 1.
        const int kind = (playing - 42) % 5;
        if (kind == GUN_LEFT || kind == GUN_RIGHT) referenceYaw = yaw;
      } else {
        // Reached when nothing plays any more: the gun clips play once, so their end is the moment
        // to choose a turn step or the base state.
        const float turn = yaw - referenceYaw;
        if (turn < -TURN_THRESHOLD) {
          target = gun + GUN_LEFT;
          referenceYaw = yaw;
        } else if (turn > TURN_THRESHOLD) {
          target = gun + GUN_RIGHT;
          referenceYaw = yaw;
        } else {
          target = gun;
        }
      }
      if (target >= 0 && !(target == bodyState && playing != -1 && (bodyState - 42) % 5 != 0)) {
        animation.BlendToAnim(0, target, ANIM_PLAY_ONCE, shortBlend);
        bodyState = target;
      }
      animation.SetMoveSpeed(0, 1.0f);
      return;
    }
    default:
      return;
  }
}

void cSoldierAnimController::UpdateAim(int stance, const sSoldierRecord* record) {
  const int state = stance == SOLDIER_LIE ? 32 : stance == SOLDIER_GUNNER ? GunStateBaseOf(record) + GUN_UPDOWN : 31;
  if (state != aimState) {
    aimState = state;
    // Entering a crouch or lying down blends; the other stances take the new aim state at once.
    if (stance == SOLDIER_CROUCH || stance == SOLDIER_LIE) {
      animation.BlendToAnim(1, state, ANIM_PLAY_LOOP, longBlend);
    } else {
      animation.SetAnim(1, state, ANIM_PLAY_LOOP);
    }
  }
  const bool seated = stance == SOLDIER_DRIVER || stance == SOLDIER_PASSENGER;
  // Pitch 1, 0 and -1 give phase 0, 0.5 and 1; a driver or passenger holds the middle.
  animation.SetPhase(1, seated ? 0.5f : (1.0f - aimPitch) / 2.0f);
}

// The control selects the weapon the change heads for and sets up its firing mode.
void cSoldierAnimController::SwitchSlot(sSoldierRecord* record) {
  ResetScopeView(record->id);
  if (record->secondWeapon < 0 || record->secondWeapon >= WEAPON_PAIRS) return;
  // `secondWeapon` stays set here. Callers clear it once the change is over, because `PendingBase`
  // still needs it for the draw that follows a holster.
  record->currentWeapon = record->secondWeapon;
  cObjectControl* control = record->control;
  if (!control) return;
  const sWeaponPair& entry = record->weapons[record->currentWeapon];
  control->SelectWeapon(entry.slot);
  const bool automatic = entry.weapon && entry.weapon->type == WEAPON_TYPE_AUTOMATE;
  control->SetContinousWeapon(automatic, automatic && control->GetDualFire());
  control->SetDelayedWeapon(IsGrenade(entry.weapon), false);
  const cWeapon* primary = control->GetPrimary();
  if (IsGrenade(entry.weapon) && primary && primary->bullets == 0) ReloadPrimaryOf(control);
}

// A reload that ended (or could not start) refills the weapons holding spare bullets.
void cSoldierAnimController::Refill(sSoldierRecord* record) const {
  record->reloading = 0;
  if (HasSpare(PrimaryOf(record->control))) ReloadPrimaryOf(record->control);
  if (HasSpare(SecondaryOf(record->control))) ReloadSecondaryOf(record->control);
  EndScopeView(record->id);
}

void cSoldierAnimController::ReadyRule(sSoldierRecord* record, const sWeaponRecord* w) const {
  const cWeapon* primary = PrimaryOf(record->control);
  // A grenade counts as ready when the primary weapon exists and holds bullets; other weapons are
  // ready outright.
  record->weaponReady = IsGrenade(w) && (!primary || primary->bullets == 0) ? 0 : 1;
}

// Seats end running reloads and weapon changes at once.
void cSoldierAnimController::EndSeatedActions(int stance, sSoldierRecord* record, bool authoritative,
                                              const sWeaponRecord* w) {
  if (stance < SOLDIER_DRIVER || stance > SOLDIER_GUNNER) return;
  if (reloadRunning || reloadRequested) {
    reloadRequested = reloadRunning = actionQueued = 0;
    if (authoritative) {
      record->reloading = 0;
      for (cWeapon* weapon : {PrimaryOf(record->control), SecondaryOf(record->control)})
        if (HasSpare(weapon)) weapon->Reload(0);
      EndScopeView(record->id);
      ReadyRule(record, w);
    }
  }
  if (drawRunning) {
    drawRunning = 0;
    if (authoritative) record->secondWeapon = -1;
  }
  // A running draw has already switched the slot, a holster or a pending request hasn't, so the
  // authoritative side makes the switch here before it clears `secondWeapon`.
  if (holsterRunning || changeRequested) {
    holsterRunning = changeRequested = actionQueued = 0;
    if (authoritative) {
      SwitchSlot(record);
      record->secondWeapon = -1;
    }
  }
  // A gunner's triggers stay, since `SpawnShot` goes by them when it fires from a vehicle.
  if (stance != SOLDIER_GUNNER) {
    fireState = 0;
    record->primaryFire = record->secondaryFire = 0;
  }
}

// A stance change between crouching and lying carries the running hand action over to the other variant.
void cSoldierAnimController::CarryToLying(int stance, const sSoldierRecord* record, int base) {
  const bool down = prevStance == SOLDIER_CROUCH && stance == SOLDIER_LIE;
  const bool up = prevStance == SOLDIER_LIE && stance == SOLDIER_CROUCH;
  if (!down && !up) return;
  auto carry = [this](int state) {
    // In phase: a reload half done when the soldier lies down goes on from half way in the lying
    // clip.
    animation.BlendToAnimInPhase(2, state, longBlend);
    handState = state;
  };
  if (reloadRunning) carry(base + (down ? HAND_LAY_RELOAD : HAND_RELOAD));
  if (holsterRunning) carry(base + (down ? HAND_LAY_CHANGE_BACK : HAND_CHANGE_BACK));
  if (drawRunning) carry(PendingBase(record, CurrentWeapon(record)) + (down ? HAND_LAY_CHANGE_GO : HAND_CHANGE_GO));
  const int fire = base + (down ? HAND_FIRE : HAND_LAY_FIRE);
  if (handState == fire) carry(base + (down ? HAND_LAY_FIRE : HAND_FIRE));
  const int secondary = base + (down ? HAND_SECOUNDARY_FIRE : HAND_LAY_SECOUNDARY_FIRE);
  if (handState == secondary) carry(base + (down ? HAND_LAY_SECOUNDARY_FIRE : HAND_SECOUNDARY_FIRE));
}

// The ends of one-shot actions; true while one still plays (the frame's hand work is done then).
bool cSoldierAnimController::EndActions(int stance, sSoldierRecord* record, bool authoritative,
                                        const sWeaponRecord* w) {
  const bool playing = animation.GetAnim(2) != -1;
  if (reloadRunning) {
    if (playing) return true;
    reloadRunning = 0;
    if (authoritative) {
      Refill(record);
      ReadyRule(record, w);
    }
  }
  if (drawRunning) {
    if (playing) return true;
    drawRunning = 0;
    if (authoritative) record->secondWeapon = -1;
  }
  if (holsterRunning) {
    if (playing) return true;
    holsterRunning = 0;
    if (authoritative) SwitchSlot(record);
    // The pending base works on both sides: where the call isn't authoritative the slot hasn't
    // been switched here, yet the draw of the target weapon is shown.
    const int state = PendingBase(record, CurrentWeapon(record)) +
                      (stance == SOLDIER_LIE ? HAND_LAY_CHANGE_GO : HAND_CHANGE_GO);
    handState = state;
    if (animation.SetAnim(2, state, ANIM_PLAY_KEEP)) {
      drawRunning = 1;
      return true;
    }
    if (authoritative) record->secondWeapon = -1;
  }
  return false;
}

void cSoldierAnimController::FireEnd(int stance, sSoldierRecord* record) {
  if (fireState == 0) return;
  if (animation.GetAnim(2) == -1) {
    fireState = 0;
    record->primaryFire = record->secondaryFire = 0;
    fireFinishing = 0;
    return;
  }
  const cWeapon* primary = PrimaryOf(record->control);
  const bool onFoot = stance >= SOLDIER_WALK && stance <= SOLDIER_LIE;
  const bool empty = onFoot && primary && primary->bullets == 0 && record->primaryFire == 1;
  const bool released = !record->primaryFire && !record->secondaryFire;
  // Firing isn't cut off: `fireState` stays set until the channel reports -1, and a reload or
  // change waits for that in `UpdateHands`.
  if (empty || released || reloadRequested || changeRequested || actionQueued) {
    animation.SetChannelMode(2, ANIM_PLAY_KEEP, 1.0f);  // the fire loop plays to its end, then stops
    fireFinishing = 1;
  }
}

void cSoldierAnimController::FireStart(int stance, sSoldierRecord* record, bool authoritative,
                                       const sWeaponRecord* w, int base) {
  if (!(record->primaryFire || record->secondaryFire) || reloadRequested) return;
  if (changeRequested || actionQueued || reloadRunning) return;
  // 1 stands for the primary trigger and 2 for the secondary. A loop already running for the same
  // trigger, weapon and stance isn't started again.
  const bool restart = fireState == 0 || fireSlot != record->currentWeapon || prevStance != stance ||
                       (fireState == 1 && record->secondaryFire) || (fireState == 2 && record->primaryFire);
  if (!restart) return;
  const bool lie = stance == SOLDIER_LIE;
  cObjectControl* control = record->control;
  // Local: the weapon must be able to fire now; remote: the shooter's machine said whether it did.
  auto blocked = [&](const cWeapon* weapon, int& recorded) {
    if (!authoritative) return recorded != 0;
    // With a `coolTime` of 8, a local weapon is blocked while its overheat countdown is above 2.
    // The verdict is stored in the record, which a non-authoritative call reads instead of testing
    // the weapon.
    const bool b = record->remote ? weapon->lastState != WEAPON_FIRED
                                  : weapon->IsActive() || weapon->cooldown != 0 || weapon->bullets == 0 ||
                                        weapon->overheatCountdown > weapon->coolTime / 4.0f;
    recorded = b ? 1 : 0;
    return b;
  };
  // The primary trigger wins over the secondary one.
  const bool first = record->primaryFire != 0;
  int& trigger = first ? record->primaryFire : record->secondaryFire;
  int& recorded = first ? record->primaryBlocked : record->secondaryBlocked;
  cWeapon* weapon = first ? PrimaryOf(control) : SecondaryOf(control);
  const int state =
      base + (first ? (lie ? HAND_LAY_FIRE : HAND_FIRE) : (lie ? HAND_LAY_SECOUNDARY_FIRE : HAND_SECOUNDARY_FIRE));
  if (!weapon || blocked(weapon, recorded)) {
    trigger = 0;
  } else {
    animation.SetAnim(2, state, ANIM_PLAY_LOOP);
    if (first && authoritative && IsGrenade(w) && !actionQueued) {
      // The throw queues what follows it: another grenade, or back to the first weapon.
      if (HasSpare(weapon)) {
        cBase::QueueReload(record);
      } else {
        cBase::QueueWeaponSelect(record, 0);
      }
      // Makes `FireEnd` finish the throw after one pass and makes `UpdateHands` wait, until
      // `StartReload` or `StartWeaponChange` takes up the queued action and clears the flag.
      actionQueued = 1;
    }
    handState = state;
    fireSlot = record->currentWeapon;
    fireState = first ? 1 : 2;
    shotStarted = 1;
  }
  fireFinishing = 0;
}

void cSoldierAnimController::MoveHands(int stance, int base) {
  // The fire loop owns channel 2 until it has ended.
  if (fireState != 0) return;
  int offset;
  if (stance >= SOLDIER_WALK && stance <= SOLDIER_CROUCH) {
    offset = speed < MOVE_THRESHOLD ? HAND_IDLE : stance == SOLDIER_RUN ? HAND_RUNNING : HAND_WALK;
  } else if (stance == SOLDIER_LIE) {
    offset = speed < MOVE_THRESHOLD ? HAND_LAY_IDLE : BestMatch(LyingHandDirections, moveDirection);
  } else {
    return;
  }
  const int state = base + offset;
  if (state != handState) {
    animation.BlendToAnim(2, state, ANIM_PLAY_LOOP, longBlend);
    handState = state;
  }
  animation.SetMoveSpeed(2, speed == 0.0f ? 1.0f : speed);
}

void cSoldierAnimController::UpdateHands(int stance, sSoldierRecord* record, bool authoritative) {
  const sWeaponRecord* w = CurrentWeapon(record);
  int base = CurrentHandStateBase(record);
  cObjectControl* control = record->control;
  const cWeapon* primary = PrimaryOf(control);

  // Refreshed while the hands have no action; during one, `ReadyRule` and the notifies in
  // `SpawnShot` decide.
  if (fireState == 0 && !reloadRequested && !reloadRunning && !changeRequested && !actionQueued) {
    if (control && IsGrenade(w)) {
      if (primary && !(record->remote && primary->IsActive())) record->weaponReady = primary->bullets != 0;
    } else {
      record->weaponReady = 1;
    }
  }

  EndSeatedActions(stance, record, authoritative, w);
  // A new stance drops the firing, except when the soldier comes from the gunner's seat.
  if (prevStance != SOLDIER_GUNNER && prevStance != stance) {
    fireState = 0;
    record->primaryFire = record->secondaryFire = 0;
  }

  switch (stance) {
    case SOLDIER_DRIVER: {
      if (handState != 39) {
        animation.SetAnim(2, 39, ANIM_PLAY_LOOP);  // SIT: hands on the wheel
        animation.SetMoveSpeed(2, 1.0f);
        handState = 39;
      }
      // Hands on the wheel: the steering picks the frame.
      animation.SetPhase(2, (SteeringOf(VehicleControl(record), 0.0f) + 1.0f) / 2.0f);
      return;
    }
    case SOLDIER_PASSENGER:
      if (handState != 41) {
        animation.SetAnim(2, 41, ANIM_PLAY_LOOP);  // PASSENGER
        animation.SetMoveSpeed(2, 1.0f);
        handState = 41;
      }
      return;
    case SOLDIER_GUNNER: {
      const int state = GunStateBaseOf(record) + GUN_HANDS;
      if (state != handState) {
        animation.SetAnim(2, state, ANIM_PLAY_LOOP);
        animation.SetMoveSpeed(2, 1.0f);
        handState = state;
      }
      animation.SetPhase(2, (1.0f - aimPitch) / 2.0f);
      return;
    }
    default:
      break;
  }

  // Runs before `EndActions`, which may switch the weapon and so make `base` stale.
  CarryToLying(stance, record, base);
  if (EndActions(stance, record, authoritative, w)) return;
  // A holster that ended switched the weapon: what follows works with the new one.
  w = CurrentWeapon(record);
  base = CurrentHandStateBase(record);

  FireEnd(stance, record);
  FireStart(stance, record, authoritative, w, base);

  // The request waits until firing has ended. If the holster clip can't play, the authoritative
  // side switches the weapon at once and the change ends without a draw.
  if (changeRequested && fireState == 0) {
    changeRequested = 0;
    const int state = base + (prevStance == SOLDIER_LIE ? HAND_LAY_CHANGE_BACK : HAND_CHANGE_BACK);
    handState = state;
    if (animation.BlendToAnim(2, state, ANIM_PLAY_KEEP, longBlend)) {
      holsterRunning = 1;
      if (control) {
        control->StopShootPrimary();
        control->StopShootSecondary();
        record->primaryFire = record->secondaryFire = 0;
        fireState = 0;
      }
    } else if (authoritative) {
      SwitchSlot(record);
      record->secondWeapon = -1;
    }
    return;
  }
  // Nothing new starts on the hands after a throw until the queued reload or weapon change
  // arrives.
  if (actionQueued && fireState == 0) return;
  if (reloadRequested) {
    if (fireState != 0) return;
    reloadRequested = 0;
    const int state = base + (stance == SOLDIER_LIE ? HAND_LAY_RELOAD : HAND_RELOAD);
    handState = state;
    if (animation.BlendToAnim(2, state, ANIM_PLAY_KEEP, shortBlend)) {
      reloadRunning = 1;
      if (authoritative) {
        record->reloading = 1;
        BeginScopeView(record->id);
      }
    } else {
      reloadRunning = 0;
      if (authoritative) Refill(record);
    }
    return;
  }
  MoveHands(stance, base);
}

// Meant to follow `Animate`: it uses up `shotStarted` and reads the notifies of the frame. Remote
// soldiers get their shot points and notify events too, but the plain trigger calls are for local
// ones.
void cSoldierAnimController::SpawnShot(sSoldierRecord* record) {
  if (!model || !record) return;
  cObjectControl* control = record->control;
  if (record->inVehicle) {
    if (control && !record->remote) {
      if (record->primaryFire) {
        control->StartShootPrimary();
      } else {
        control->StopShootPrimary();
      }
    }
    return;
  }
  const sWeaponRecord* w = CurrentWeapon(record);
  if (weaponBone && control) {
    float angle = 0;
    // Turns the two shot directions about y in opposite senses when both weapons fire, for
    // negative pitch: pitch -0.5 with convergence 0.1 gives the primary 0.05 and the secondary
    // -0.05. A pitch of 0 or more gives no turn.
    if (w && control->GetDualFire()) angle = w->convergence * std::fmin(std::fmax(aimPitch, -1.0f), 0.0f);
    // Taken without `bodyMatrix`, unlike in `WeaponWorld`, since the locators are set in the
    // body's own frame.
    const cMatrix m = weaponBone->GetWorldMatrix();
    const bool lie = record->stance == SOLDIER_LIE;
    const sWeaponPoint* pairs[2] = {lie ? &primaryLie : &primaryStand, lie ? &secondaryLie : &secondaryStand};
    for (int i = 0; i < 2; ++i) {
      cVector p, d;
      Transform(*pairs[i], m, p, d);
      const float t = i == 0 ? -angle : angle;
      const float c = std::cos(t), s = std::sin(t);
      d = cVector(d.x * c + d.z * s, d.y, d.z * c - d.x * s);
      // The physics object's frame is the model's turned about y.
      control->SetLocator(i, cVector(-p.z, p.y, p.x), cVector(-d.z, d.y, d.x));
    }
  }
  // `shotStarted` lets a single shot through when a fire loop starts, although the loop itself
  // goes on for more frames.
  if (!record->remote && shotStarted && control) {
    if (record->primaryFire && w && (w->type == WEAPON_TYPE_HALFAUTOMATE || w->type == WEAPON_TYPE_GRENADE)) {
      control->StartShootPrimary();
      if (w->type == WEAPON_TYPE_HALFAUTOMATE) record->primaryFire = 0;  // one shot per press
    }
    if (record->secondaryFire) {
      control->StartShootSecondary();
      record->secondaryFire = 0;
    }
  }
  modelPosition = model->matrix.GetTranslate();
  shotStarted = 0;
  for (const sNotifyHit* hit = animation.GetNotifies(); hit; hit = hit->next) {
    const int n = hit->kind;
    if (n == NOTIFY_WEAPON_READY) {
      record->weaponReady = 1;
    } else if (n == NOTIFY_THROW) {
      if (fireState != 0 && IsGrenade(w) && control) {
        cWeapon* primary = control->GetPrimary();
        control->StartShootDelayedPrimary(control->GetBody(), primary ? primary->lastState : WEAPON_FIRED);
        record->weaponReady = 0;
      }
    } else if (n == NOTIFY_FOOTSTEP_RIGHT || n == NOTIFY_FOOTSTEP_LEFT) {
      PostNotify(EV_SFX_ANIM_NOTIFY, ownerId, modelPosition, 0);
    } else if (n >= NOTIFY_RELOAD_FIRST && n <= NOTIFY_RELOAD_LAST) {
      PostNotify(EV_SFX_ANIM_NOTIFY_EX, ownerId, modelPosition, n - NOTIFY_RELOAD_FIRST);
    }
  }
  if (!record->remote && control) {
    if (fireState == 0) {
      control->StopShootPrimary();
      control->StopShootSecondary();
    } else if (w && w->type == WEAPON_TYPE_AUTOMATE && !record->secondaryFire && record->primaryFire) {
      control->StartShootPrimary();  // automatic weapons fire every frame while their loop plays
    }
  }
}

cMatrix cSoldierAnimController::WeaponWorld() const {
  cMatrix w = weaponBone->GetWorldMatrix();
  w.Concat(bodyMatrix);
  return w;
}

void cSoldierAnimController::GetMuzzlePoint(cVector& position, cVector& direction) {
  if (!weaponBone) return;
  // `prevStance` is the stance of the last `Animate`. Without a weapon bone the outputs stay
  // untouched.
  const sWeaponPoint& pair = fireState == 2 ? (prevStance == SOLDIER_LIE ? secondaryLie : secondaryStand) : muzzle;
  lastMuzzle = pair;
  Transform(pair, WeaponWorld(), position, direction);
}

void cSoldierAnimController::GetCaseEjectPoint(cVector& position, cVector& direction) const {
  if (!weaponBone) return;
  Transform(caseEject, WeaponWorld(), position, direction);
}

cMatrix cSoldierAnimController::GetWeaponMatrix() const {
  cMatrix m;
  m.Ident();
  if (!weaponBone) return m;
  // The weapon model's x runs against the soldier's, as its shot points are read (x negated): drawn through the same
  // mirror, its muzzle lies where the shots and the flash leave, ahead of the hand.
  m = weaponBone->GetWorldMatrix();
  // Negated before the body matrix is applied, so the mirror acts on the weapon's own x and not on
  // the world's.
  m.SetRow(0, -m.Row(0));
  m.Concat(bodyMatrix);
  return m;
}

cBone* cSoldierAnimController::FindBone(const char* name) const {
  return model ? model->SearchBoneLocalName(name) : nullptr;
}

// Marks the record as reloading at once, but the clip starts in a later `UpdateHands`, after any
// firing has ended. A reload queued by a throw also arrives here, hence the cleared
// `actionQueued`. A call during a running reload does nothing.
void cSoldierAnimController::StartReload(sSoldierRecord* record, bool) {
  if (reloadRunning || !record) return;
  record->reloading = 1;
  actionQueued = 0;
  reloadRequested = 1;
}

void cSoldierAnimController::StartWeaponChange(sSoldierRecord* record) {
  // Refused while another hand action runs, with `secondWeapon` left as it was.
  if (!record || changeRequested || reloadRunning || holsterRunning || drawRunning || record->secondWeapon == -1)
    return;
  // Changing to the weapon already in hand ends here without a holster or draw.
  if (record->secondWeapon == record->currentWeapon) {
    record->secondWeapon = -1;
    return;
  }
  actionQueued = 0;
  changeRequested = 1;
}
