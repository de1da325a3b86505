// One wheel of a car: a suspension strut, a tyre and a spinning wheel. The car owns its wheels as one array and
// runs them inside its own step; a wheel is never in the physics world's object list.
#pragma once
#include "kernel/Function.h"
#include "physics/Collision.h"
#include "physics/PhObject.h"
#include "physics/TyreModel.h"

class cPhCar;

constexpr int WHEEL_BLOCK_SIZE = 60;
constexpr float WHEEL_BRAKE_MAX = 5000.0f;

class cPhWheel : public cPhObject {
 public:
  cPhWheel();
  void UpdateMass() override;
  void ResetMotion() override;
  // The 60-byte wheel block, version 1, in both directions.
  bool Serialize(cFileInfo* stream) override;
  void UpdateGraphics() override;
  cMatrix* GetMatrix() override;
  // The strut extends, the wheel takes its place on it and spins on.
  void Integrate(float dt) override;
  // The sphere probe against the level faces: suspension travel, bottoming, wear and the tyre patch; 2 in contact.
  int ResolveCollisions(cPPoly** polygons, int count) override;
  // Suspension, patch and friction forces (handed to the car at the tyre's contact point) and the wheel's spin.
  void ApplyForces(float dt) override;

  // Reads the "wheeldata" file, then the suspension curves; false (logged) when the file can't be read.
  bool LoadData(const char* file);
  void ReloadCurves();
  void UpdatePlacement();
  void SetCurveNames(const char* spring, const char* in, const char* out);
  // The upper end of the spring curve's travel.
  float SpringEnd() const { return spring.xMax; }

  // Ownership.
  cPhCar* car = nullptr;
  s32 index = 0;
  // Strut geometry, car-local, from the wheel block.
  cVector attach{0, 0, 0};
  s32 side = 0;
  cVector hubOffset{0, 0, 1};
  cVector localY{0, 1, 0};
  // The wheel's local X: (1, 0, 0), or along its axle when the axle is rigid (set by the car each step).
  cVector localX{1, 0, 0};
  float steeringFactor = 0;
  cVector suspensionAxis{0, 1, 0};
  // Strut, derived each step.
  cVector worldAttach{0, 0, 0}, worldSuspensionAxis{0, 1, 0};
  cVector steeredHub{0, 0, 1}, worldHub{0, 0, 1};
  cVector steeredX{1, 0, 0}, steeredY{0, 1, 0}, steeredZ{0, 0, 1};
  // Suspension.
  cFunction spring, dampIn, dampOut;
  float travel = 0, previousTravel = 0, travelSpeed = 0, previousTravelSpeed = 0;
  float suspensionForce = 0, extraForce = 0;
  cTyreModel tyre;
  float sideForce[3] = {0, 0, 0};  // patch stiffness, damping and displacement limit
  float patchLateral = 0, patchLongitudinal = 0, previousPatchLateral = 0, previousPatchLongitudinal = 0;
  // Spin.
  float spinAngle = 0, spin = 0, targetSpin = 0, driveTargetSpin = 0;
  float driveTorque = 0, roadTorque = 0, previousDriveTorque = 0, previousRoadTorque = 0;
  // Brakes.
  float brake = 0, handbrake = 0, brakeShare = 0, brakeMax = WHEEL_BRAKE_MAX;
  // Contact.
  u16 contact = 0;
  cVector tyreContact{0, 0, 0};
  cVector contactNormal{0, 1, 0};
  cVector patch{0, 0, 0};  // the patch displacement, cleared when the wheel leaves the ground
  u32 surfaceFlags = 0;    // face flags of the surface under the wheel
  cVector rollingDirection{0, 0, 1};
  // The car's velocity at the tyre's contact point, zero without contact.
  cVector contactVelocity{0, 0, 0};
  float surfaceSpeed = 0;
  float load = 0;
  float slipRatio = 0;
  float aligningTorque = 0;
  // The contact found by the last probe: its point (p0) and normal; null without contact.
  cPoly contactRecord;
  const cPoly* contactPointer = nullptr;
  cPhBase* contactBody = nullptr;
  u32 contactId = 0;
  cVector pushedCentre{0, 0, 0};
  // Friction state: the averaged slip velocity and the patch's sliding velocity.
  cVector slipVelocity{0, 0, 0}, patchSliding{0, 0, 0};
  // The force the wheel hands the car in this step.
  cVector forceSum{0, 0, 0};
  // Posted with EV_WHEEL_STATE when the strut bottoms out: the car's id, the wheel index and the excess ratio.
  cCollision stateRecord;
  // Outputs the driving aids read, and the flag they set (cleared by ResetMotion and by the car control each step).
  u8 driveApplied = 0, brakeApplied = 0, brakeReleased = 0;
  // Condition.
  u8 wheelActive = 1;
  u8 fixed = 0;
  // Graphics: the car-local matrix the scene gave the car request.
  cMatrix* localMatrix = nullptr;

 private:
  // Counts one contact of the probe (depth d, normal m, point p) into the sums; the probe moves out by d along m.
  struct sProbeSums;
  void CountContact(sProbeSums& sums, float d, const cVector& m, const cVector& p, const cPPoly& face);
  // The spin settled against the drive and road torques and the brake budget, in one pass.
  void SettleSpin(float dt, float budget, float brakeTorque);
  char springName[FUNCTION_NAME_SIZE] = {};
  char dampInName[FUNCTION_NAME_SIZE] = {};
  char dampOutName[FUNCTION_NAME_SIZE] = {};
};
