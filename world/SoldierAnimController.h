// Animates a soldier's first- or third-person model from its game record on three layered channels (0 the body,
// 1 the up-down aim pose, 2 the hands and the weapon handling) and drives the soldier's weapon handling from the
// animations: fire starts, reloads and weapon changes are hand states whose ends and notifies act on the soldier's
// control. It also gives the held weapon's points to the physics object as shot origins and posts the sound notifies
// of the animations. A cast's template controllers hold its animation list; instances copy it.
#pragma once
#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/SkinController.h"
#include "kernel/Matrix.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cBone;
class cPrimitive;
class cWeapon;
struct sSoldierRecord;
struct sWeaponRecord;

// A point of the held weapon in the weapon bone's space.
struct sWeaponPoint {
  cVector direction{0, 0, 0};
  cVector position{0, 0, 0};
};

// The words of the soldier control's input that the controller reads.
struct sSoldierInput {
  float forward = 0;   // positive forward
  float sideways = 0;  // positive to the left
  u8 jump = 0;
};

// Stances of the soldier record.
enum eSoldierStance {
  SOLDIER_WALK = 0, SOLDIER_RUN = 1, SOLDIER_CROUCH = 2, SOLDIER_LIE = 3, SOLDIER_DRIVER = 4, SOLDIER_PASSENGER = 5,
  SOLDIER_GUNNER = 6
};

class cSoldierAnimController : public cController {
 public:
  cSoldierAnimController();
  ~cSoldierAnimController() override = default;
  cSoldierAnimController(const cSoldierAnimController&) = delete;
  cSoldierAnimController& operator=(const cSoldierAnimController&) = delete;
  // Copies the body matrix into the model's world matrix whenever the model updates its controllers.
  bool Update(cObject* object) override;

  // Binding.
  void Reset();
  void AttachTemplate(cPrimitive* model);
  void LoadCast(const char* animLib, const char* cast);
  void AttachModel(cPrimitive* model);
  void Detach();

  // Set by the owner every frame before Animate.
  void SetBodyMatrix(const cMatrix& m) { bodyMatrix = m; }
  void SetOwnerId(int id) { ownerId = id; }
  void SetAimPitch(float pitch);
  void SetYaw(float y) { yaw = y; }
  void SetVelocity(const cVector& v) { velocity = v; }
  void SetMoving(bool on) { moving = on ? 1 : 0; }
  void SetInput(const sSoldierInput& in) { input = in; }

  // The frame: `firstPerson` is accepted for the callers' sake and has no effect of its own.
  void Animate(sSoldierRecord* record, bool authoritative, bool firstPerson, bool instant);
  void Freeze();
  // On a dedicated server, between Animate and the model's update: the bones are posed this frame only where play
  // reads them soon (a shot he fires, a stance he takes) or their last pose is POSE_HELD_FRAMES frames old; a shot
  // that passes near the soldier poses them when it needs his hit zones (cBone::CatchUpPose). Each frame still moves
  // the animations' time, which the weapon handling reads.
  void HoldPoseForPlay(const sSoldierRecord* record);
  void SpawnShot(sSoldierRecord* record);

  // Queries.
  void GetMuzzlePoint(cVector& position, cVector& direction);
  void GetCaseEjectPoint(cVector& position, cVector& direction) const;
  cMatrix GetWeaponMatrix() const;
  cBone* FindBone(const char* name) const;
  cVector GetPosition() const { return bodyMatrix.GetTranslate(); }
  sNotifyHit* GetNotifies() { return animation.GetNotifies(); }

  // Requests; StartReload's flag is accepted for the callers' sake and not read.
  void StartReload(sSoldierRecord* record, bool flag = false);
  void StartWeaponChange(sSoldierRecord* record);

  cAnimController& GetAnimation() { return animation; }
  cPrimitive* GetModel() const { return model; }
  int GetFireState() const { return fireState; }
  bool IsReloadRunning() const { return reloadRunning != 0; }
  int GetBodyState() const { return bodyState; }
  int GetHandState() const { return handState; }
  int GetAimState() const { return aimState; }

  // Weapon points, set every frame by the owner from the held weapon's locators.
  sWeaponPoint caseEject, muzzle, lastMuzzle, primaryStand, secondaryStand, primaryLie, secondaryLie;

 private:
  void SetupChannels();
  void PoseForPlayOnly();
  void LoadZones(const char* cast);
  void UpdateBody(int stance, const sSoldierRecord* record);
  void UpdateAim(int stance, const sSoldierRecord* record);
  void UpdateHands(int stance, sSoldierRecord* record, bool authoritative);
  void EndSeatedActions(int stance, sSoldierRecord* record, bool authoritative, const sWeaponRecord* w);
  void CarryToLying(int stance, const sSoldierRecord* record, int base);
  bool EndActions(int stance, sSoldierRecord* record, bool authoritative, const sWeaponRecord* w);
  void FireEnd(int stance, sSoldierRecord* record);
  void FireStart(int stance, sSoldierRecord* record, bool authoritative, const sWeaponRecord* w, int base);
  void MoveHands(int stance, int base);
  void SwitchSlot(sSoldierRecord* record);
  void Refill(sSoldierRecord* record) const;
  void ReadyRule(sSoldierRecord* record, const sWeaponRecord* w) const;
  void BlendBody(int state, u32 ms);
  cMatrix WeaponWorld() const;

  cAnimController animation;
  cSkinController skin;
  int fireState = 0;
  float referenceYaw = 0, yaw = 0, aimPitch = 0;
  cMatrix bodyMatrix, prevBodyMatrix;
  cVector velocity{0, 0, 0};
  u8 moving = 0;
  int prevStance = 0;
  cBone* weaponBone = nullptr;
  int bodyState = -1, fireSlot = -1, handState = -1, aimState = -1;
  float speed = 0;
  cVector moveDirection{0, 0, 0};
  cVector modelPosition{0, 0, 0};
  int ownerId = 0;
  cPrimitive* model = nullptr;
  u8 reloadRequested = 0, reloadRunning = 0, changeRequested = 0, holsterRunning = 0, drawRunning = 0,
     actionQueued = 0;
  u8 fireFinishing = 0;
  sSoldierInput input;
  u8 shotStarted = 0;
  u32 longBlend = 150, shortBlend = 145;
  int posedStance = -1;  // the stance of the last pose HoldPoseForPlay let through
  u8 heldFrames = 0;     // frames since then
};
