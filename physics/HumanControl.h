// The control of a soldier: turns movement, turning, stance, jump and seat commands into the motion of its body on
// foot and into the car control's keys when it drives; keeps the view angles and axes; enters, changes seats in and
// leaves vehicles; forwards a gunner's shots to the vehicle; answers the bots' visibility queries.
#pragma once
#include "kernel/Matrix.h"
#include "kernel/Vector.h"
#include "physics/CarControl.h"
#include "physics/ObjectControl.h"
#include "physics/PhObject.h"

class cNetBuffer;
class cPhHuman;

// v turned about the unit axis k by the angle (right-handed).
cVector TurnAbout(const cVector& v, const cVector& k, float angle);

enum eHumanStance { STANCE_WALK = 0, STANCE_RUN = 1, STANCE_CROUCH = 2, STANCE_LIE = 3 };

// A bot's view cone; the call fills the squared range and the signed squared cosine of the angle.
struct sViewCone {
  float range;
  float angle;  // degrees
  float range2;
  float cos2;
};

struct sVisibleProjectile {
  int weaponType;
  int subtype;
  cVector position;
};

class cHumanControl : public cObjectControl {
 public:
  cHumanControl() = default;
  // Leaves the seat it holds, so that no vehicle keeps a pointer to it.
  ~cHumanControl() override;

  bool SetActive(bool active) override;
  cHumanControl* AsHuman() override { return this; }
  using cObjectControl::StartShootPrimary;
  using cObjectControl::StartShootSecondary;
  WeaponStates StartShootPrimary() override;
  WeaponStates StartShootSecondary() override;
  void StopShootPrimary() override;
  void StopShootSecondary() override;
  float GetTarget(unsigned long& targetId, cVector& targetPosition) override;
  float GetAccuracy() override;
  // Reads the "humandata" block of the file.
  void LoadFromText(const char* file) override;
  void PostEvent(float dt) override;
  virtual void UpdateMotion(float dt);
  virtual void Turn(float yaw, float pitch);
  virtual bool Jump(bool requested);

  void SetHuman(cPhHuman* human_) { human = human_; }
  cPhHuman* GetHuman() const { return human; }

  // Movement and view.
  void MoveForward(float f);
  void MoveSideways(float s);
  int SetMoveMode(int stance);
  int GetMoveMode() const { return stance; }
  // A received stance: no headroom test, the owner made it.
  void SetStance(int s) {
    if (s >= STANCE_WALK && s <= STANCE_LIE) stance = s;
  }
  float GetYaw() const { return yaw; }
  float GetPitch() const { return pitch; }
  void SetYaw(float y) { yaw = y; }
  void SetPitch(float p) { pitch = p; }
  float* GetAimAngles() { return &pitch; }
  float GetPitchRatio() const;
  void GetMatrix(cMatrix& out) const;
  // GetMatrix's translation, without the matrix: the bots ask for it for every soldier many times a tick (inline,
  // so that the plug-in reads it without a call into the program).
  cVector GetPosition() const { return body ? body->position : cVector(0, 0, 0); }
  void Place(cVector& position, cVector& direction);
  cVector GetVelocity() const;
  cVector GetLocalVelocity() const;
  bool IsMoving() const;
  bool IsInAir() const;
  u32 GetGroundMaterial() const;
  // Move inputs of a soldier replicated from another machine, from its velocity.
  void UpdateInputs();
  // A received soldier record (after its channel and id) for the body; false when refused.
  bool UpdateNetHuman(cNetBuffer& buffer);
  float GetForwardInput() const { return forwardInput; }
  float GetSidewaysInput() const { return sidewaysInput; }
  bool IsJumping() const { return jumping != 0; }
  float GetStanceSpeed() const;
  float GetStanceHeight(int s) const { return stanceHeight[StanceHeightIndex(s)]; }
  void SetStanceHeight(int s, float h) { stanceHeight[StanceHeightIndex(s)] = h; }
  const cVector& GetViewUp() const { return viewUp; }

  // Vehicles.
  bool CanEnterVehicle(cCarControl* vehicle_) const;
  bool EnterVehicle(cCarControl* vehicle_, int seat_);
  bool ChangeSeat(int seat_, bool keepMaster);
  void ExitVehicle(bool keepMaster);
  cCarControl* GetVehicleControl() const { return Car(); }
  cPhObject* GetVehicle() const;
  int GetSeat() const { return seat; }
  // The car control's seat operations call this: the body rides in the vehicle (null: leaves it). False when the
  // vehicle cannot watch the body's reference to it (then the body stays where it is).
  bool SetVehicle(cPhObject* vehicleBody) override;
  void ReloadPrimary(int n);
  void ReloadSecondary(int n);
  int GetDriveDirection() const { return driveDirection; }
  int GetStandstill() const { return standstill; }

  // Bot perception.
  // Bodies of a type in `typeMask` in sight through any cone, their game ids in `ids`; a body whose game id n is
  // below 64 with bit n of `passOver` set is not looked at.
  int FindVisibleObjects(u32* ids, int maximum, int coneCount, sViewCone* cones, u32 typeMask, u64 passOver = 0);
  int FindVisibleProjectiles(sVisibleProjectile* out, int maximum, int coneCount, sViewCone* cones);

  // Replication state of the shots: the origin and direction of the last shot of each weapon, whether it waits to
  // be sent, and whether the next launch takes a received one. Index 0 primary, 1 secondary.
  u8 lastSentFiring[2] = {0, 0};
  u8 lastSentTargets = 1;
  bool TargetSearch() const { return findTargets != 0; }
  bool FiringFlag(int k) const { return (k ? secondaryFiring : primaryFiring) != 0; }

  // "humandata" values.
  float walkSpeed = 1.3888889f, runSpeed = 5.0f, crouchSpeed = 1.0f, lieSpeed = 0.5f;
  float jumpRise = 0.4517540f;  // sqrt(2 x 1 / 9.8): a jump of 1 m
  float maxSlope = 0.70710677f;
  float groundStep = 0.2f;
  float height = 1.8f;
  float minDamageSpeed = 6.0f, damageScale = 0.1f, minDamageDepth = 0.2f, staticDamageScale = 2.0f;

 private:
  static int StanceHeightIndex(int s) { return s <= STANCE_RUN ? 0 : s == STANCE_CROUCH ? 1 : 2; }
  cCarControl* Car() const;
  bool IsDriver() const { return Car() && seat == CAR_DRIVER; }
  bool IsGunner() const { return Car() && seat == CAR_GUNNER; }
  void TakeSeatAngles();
  void UpdateDriveCounts();
  void SeatBody();
  void TurnViewUp(float dt);
  bool ExitBlocked(const cVector& from, const cVector& to) const;
  bool Visible(const cVector& eye, const cVector& e, const cVector& d, int coneCount, const sViewCone* cones) const;

  friend class cFKControl;  // steers through the same inputs, angles and view axes

  cPhHuman* human = nullptr;
  float forwardInput = 0, sidewaysInput = 0;
  s32 stance = STANCE_WALK;
  u8 jumping = 0;
  float stanceHeight[3] = {0, 0, 0};
  cVector viewUp{0, 1, 0};
  cVector view[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float pitch = 0, yaw = 0;
  float entryYaw = 0;
  cVector entryPosition{0, 0, 0}, entryCentre{0, 0, 0};
  mutable cCarControl* vehicle = nullptr;
  s32 seat = 0;
  s32 driveDirection = 0, standstill = 0;
  s32 jumpTimer = 0;
};
