// The car body: a rigid body with wheels, an engine, a gearbox and the drivetrain links between them, made by the
// physics world from a car request (the binary car block with its wheel blocks, and the car's text files).
#pragma once
#include <vector>

#include "kernel/Function.h"
#include "physics/DriveLink.h"
#include "physics/Engine.h"
#include "physics/GearBox.h"
#include "physics/PhObject.h"
#include "network/Interpolator.h"
#include "network/NetBuffer.h"
#include "network/Network_Car.h"

class cCarControl;
class cDataBlock;
class cNetClient;
class cPhWheel;
struct sCarData;

constexpr int CAR_MAX_WHEELS = 10;
constexpr u32 CAR_COLLIDE_MASK = 0x1D40000;
constexpr u32 CAR_BLOCK_VERSION = 1;
// The level polygons a car keeps while it stays in its loose world box, and the copies its hull test makes of them.
constexpr int CAR_SCRATCH_POLYGONS = 1500;

// A level polygon copied for the car's hull test, with its normal as it was before the copy was transformed.
struct sCarScratchPolygon {
  cPPoly polygon;
  cVector normal{0, 0, 0};
};

enum CarBodyCurves {
  CAR_FRONT_STABILIZER,
  CAR_REAR_STABILIZER,
  CAR_REAR_DOWNFORCE,
  CAR_FRONT_DOWNFORCE,
  CAR_BODY_CURVES
};

// What the car's users (its control, the scene) read of it: pointers into the car, filled by SetupControl.
struct sCarInfo : cPhBase {
  cCarControl* control = nullptr;
  int pointCount = 0;
  const cVector* position = nullptr;
  const float* averageSpeed = nullptr;
  float maxSpeed = 0;
  const s32* gear = nullptr;
  const float* damage = nullptr;
  const cVector* localPoints = nullptr;
  const cVector* axisX = nullptr;
  const cVector* axisY = nullptr;
  const cVector* axisZ = nullptr;
  const float* wheelCount = nullptr;
  const cVector* contactPoint[CAR_MAX_WHEELS] = {};
  const cVector* contactNormal[CAR_MAX_WHEELS] = {};
  const float* load[CAR_MAX_WHEELS] = {};
  const cVector* patch[CAR_MAX_WHEELS] = {};
  const float* loadedRadius[CAR_MAX_WHEELS] = {};
  const cVector* wheelPosition[CAR_MAX_WHEELS] = {};
  const float* effectiveRadius[CAR_MAX_WHEELS] = {};
  const u32* surfaceFlags[CAR_MAX_WHEELS] = {};
  // The sound's wheel values: the wheel's spin (radians per second) and the car's velocity at its tyre's contact.
  const float* rollSpeed[CAR_MAX_WHEELS] = {};
  const cVector* slideVelocity[CAR_MAX_WHEELS] = {};
  const cVector* locators = nullptr;
  const cVector* locatorDirections = nullptr;
  const float* steeringFeedback = nullptr;
  const float* engineOmega = nullptr;
  const float* engineMaxOmega = nullptr;
  const float* engineTorque = nullptr;
  const float* engineLoad = nullptr;
  const float* engineTemperature = nullptr;
  const double* engineHeat = nullptr;
  const double* engineFuel = nullptr;
};

class cPhCar : public cPhObject {
 public:
  cPhCar() = default;
  // A car of the physics world: its id, collision mask and control.
  explicit cPhCar(u32 number);
  ~cPhCar() override;
  // Builds the car of a request in the world: the creation order the car's data relies on. Null when the request
  // has no block.
  static cPhCar* Create(cPhEngine& world, const sCarData& request);

  void UpdateMass() override;
  void ResetMotion() override;
  // The binary car block (version 1); a damaged block is fatal.
  bool Serialize(cFileInfo* stream) override;
  void Place(const cVector* position_, const cVector* direction) override;
  void SetPosition(const cVector* p) override;
  void Move(const cVector* d) override;
  void SetWeightPoint(const cVector* w) override;
  // The mean ground speed of the rear wheels; a missing wheel counts as standing.
  float GetSpeedLength() override;
  // The step: body motion (a replicated car follows its interpolators); then, unless wrecked, axles and
  // stabilizers, steering smoothing, drivetrain, wheels, down force and steering feedback; then the loose world box.
  void Integrate(float dt) override;
  // The level polygons about the car, gathered again only when it has left its loose world box; a replicated car
  // that is not wrecked takes none.
  int CollideWithLevel(cPPoly** out, int maximum) override;
  // Forces, engine and gearbox, the control, the wheel speed and the acceleration measure; the replication pack
  // and the wreck timer's countdown.
  void ApplyForces(float dt) override;
  // Point contacts and the box ellipsoid against the level as one batch; then (unless wrecked) the wheels' own
  // level contacts. 2 when the ellipsoid touched.
  int ResolveCollisions(cPPoly** polygons, int count) override;
  // A soldier, a projectile or a turret car handles the pair from its side.
  int CollideWithObject(cPhObject* other) override;
  // The body, the tilt and steering matrices, the wheels and the axles.
  void UpdateGraphics() override;
  sCarInfo* SetupControl();
  // The car block followed by each wheel's block, as a car request carries them (the content tools and tests).
  std::vector<u8> WriteBlocks();

  // Builds count wheels bound to this car (any earlier ones are freed).
  void CreateWheels(int count);
  int WheelCount() const { return wheels ? int(wheelCount) : 0; }
  // Null for an absent wheel.
  cPhWheel* Wheel(int i) const;
  void ReadCarData(const char* file);
  void ReadDrivetrain(const char* file);
  void LoadCurves();
  bool HasDrivetrain() const { return centreLink != nullptr; }
  cCarControl* Control() const;
  // Wrecks the car for 5 s: throws it (when simulated here), damages and pushes the bodies within 15 m and posts
  // the blast. Nothing happens while it is already wrecked.
  virtual void Explode();
  // A wrecked car becomes a normal car again; returns the new id.
  virtual u32 Revive();
  // Applies a received car state (the message after its channel and id) to a car replicated here: the values go to
  // the interpolators, the damage at once. A car simulated here ignores it; a cut-short record, or one whose axes are
  // not unit length, is refused whole (false).
  bool UnpackNetState(cNetBuffer& buffer);
  // For a car simulated here: the groups that changed since the last pack (all when the control asks for a resend)
  // go to the replication record; the first pack registers the record with the running client.
  void PackNetState();

  sCarInfo info;
  cEngine carEngine;  // the base's engine is the physics world
  float wheelCount = 0;
  cPhWheel* wheels = nullptr;
  cMatrix** axleMatrices = nullptr;
  cMatrix* steeringMatrix = nullptr;
  cMatrix* tiltMatrix = nullptr;
  float averageSpeed = 0;
  // The steering value the car control sets each step (-1..1).
  float steering = 0;
  cFunction curves[CAR_BODY_CURVES];
  // The extra steering angle of the outer wheels by |steering| ("steerAssym").
  cFunction steerAssym;
  float explosionTimer = 0;
  cGearBox gearbox;
  float steeringFeedback = 0;
  // The control's steering of the step before, and its smoothed value (the steering feedback's lag).
  float lastSteering = 0, smoothedSteering = 0;
  sAxleLink* rearLink = nullptr;
  sAxleLink* frontLink = nullptr;
  sCentreLink* centreLink = nullptr;
  // Locator 5 in the world: now, the step before and the one before that; the acceleration measured from them.
  cVector locator5History[3];
  cVector filteredAcceleration{0, 0, 0};
  // Allocated once with the car: the hull test's copies of the level polygons.
  std::vector<sCarScratchPolygon> polygonScratch = std::vector<sCarScratchPolygon>(CAR_SCRATCH_POLYGONS);
  // The level polygons gathered when the loose world box was last made; valid only while that box holds.
  cPPoly* polygonCache[CAR_SCRATCH_POLYGONS] = {};
  int cachedPolygons = 0;
  bool polygonCacheValid = false;

  // Replication: the received state is spread over the steps by these; the record and bit stream carry the state
  // of a car simulated here.
  cVector2Interpolator positionInterpolator;
  cVectorInterpolator xAxisInterpolator, yAxisInterpolator, angularVelocityInterpolator;
  cFloatInterpolator wheelInterpolators[4];
  cFloatInterpolator engineSpeedInterpolator, engineLoadInterpolator, steeringInterpolator;
  cNetwork_Car network;
  cNetBuffer bitStream;
  bool netRegistered = false;
  cNetClient* netClient = nullptr;
  // The values last handed to the record.
  sNetCarState netSent{};

 protected:
  // What a car block and a gun base block share: version, shape, the body's vector, the 16 locators (stored
  // mirrored in x) and the wheel count. Reading checks every value (a bad one is fatal) and makes no wheels.
  bool SerializeBlock(cFileInfo* stream, float& count);

 private:
  void ReadAxle(cDataBlock& block, int first, CarBodyCurves stabilizer, CarBodyCurves downForce);
  void FreeDrivetrain();
  void PlaceWheels();
  // Every interpolator to the present state, as if that state had just been received and reached.
  void ForceInterpolators();
  void UpdateAxles();
  void RunDrivetrain(float dt);
  void UpdateSteeringFeedback(const cCarControl& control);
  // The box ellipsoid against the level polygons, in the space where it is a sphere; ring records after the
  // point contacts (at most room). Returns the number taken.
  int EllipsoidContacts(cPPoly** polygons, int count, int room, cPhBase*& owner);
  char curveNames[CAR_BODY_CURVES][FUNCTION_NAME_SIZE] = {};
  char steerAssymName[FUNCTION_NAME_SIZE] = {};
};
