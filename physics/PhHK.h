// The HK machine: a kinematic gunship that steers horizontally to its destination at the speed and altitude of its
// curves, wobbles on attitude springs, aims its gun (locator 0) at an attack point and fires bursts with a clear
// line of sight, sweeps six search beams (locators 4 to 9) over the ground, falls along a dying course when shot
// down and crashes; replicated through its HK record.
#pragma once
#include "kernel/Function.h"
#include "network/NetBuffer.h"
#include "network/Network_Hk.h"
#include "physics/PhObject.h"

class cHKControl;
class cNetClient;

constexpr int HK_BEAMS = 6;
constexpr int HK_FIRST_BEAM_LOCATOR = 4;

struct sHKBeam {
  cVector point{0, 0, 0};     // aim point, world
  cVector velocity{0, 0, 0};  // of the aim point, per second
  float moveTime = 0;
  float waitTime = 0;
  u8 initialised = 0;
  u8 changed = 0;
};

class cPhHK : public cPhObject {
 public:
  explicit cPhHK(u32 flags);
  ~cPhHK() override;

  void Place(const cVector* position_, const cVector* direction) override;
  void Integrate(float dt) override;
  void ApplyForces(float dt) override;
  int CollideWithLevel(cPPoly**, int) override { return 0; }
  int ResolveCollisions(cPPoly**, int) override { return 0; }
  void Draw(int) override {}

  void SetTarget(const cVector& point, bool attack, s32 owner_);
  // Shot down: the dying course starts and kind 9 is posted; nothing while already dying.
  void Kill();
  void Revive();
  void SetOwner(s32 value) { owner = value; }
  s32 GetOwner() const { return owner; }
  cHKControl* HK() const;

  // The replication record: written on the simulating machine when due, read whole or refused whole.
  void PackState();
  bool UnpackState(cNetBuffer* buffer);
  bool IsRegistered() const { return netRegistered != 0; }
  cNetwork_Hk& GetNetRecord() { return network; }
  cNetBuffer& GetNetBuffer() { return netBuffer; }

  float dyingTime = 0;
  u8 flying = 0;
  sHKBeam beams[HK_BEAMS];
  float roll = 0, rollRate = 0, pitch = 0, pitchRate = 0;
  float pitchAccelGain = 500.0f, pitchLevelGain = 100.0f, pitchDamping = 30.0f;
  float rollAccelGain = 500.0f, rollLevelGain = 100.0f, rollDamping = 30.0f;
  cVector destination{0, 0, 0};
  cVector previousVelocity{0, 0, 0};
  u8 turningAround = 0;
  float turnSign = 1.0f;
  float turnBlend = 1.0f;
  u8 attack = 0;
  s32 owner = -1;
  float fireTime = 0;
  float curveTime = 0;
  cFunction speedCurve, heightCurve, dyingSpeedCurve, dyingLateralCurve;

  // Replication.
  u32 netSteps = 0;
  u32 netFullSteps = 1000;
  u8 destinationChanged = 0, beamsChanged = 0, stateChanged = 0;

 private:
  void Steer(float dt, float s0);
  void Attitude(float dt);
  void AimGun(float dt);
  void MoveBeams(float dt);
  // A kill or crash record with the HK's own ids, centre and damage threshold.
  void PostHit(int kind);

  u8 netRegistered = 0;
  cNetClient* netClient = nullptr;
  cNetBuffer netBuffer;
  cNetwork_Hk network;
};

struct sHKData;
// The HK of a creation request, placed and in the world; returns its control.
cPhBase* CreateHKBody(cPhEngine& world, const sHKData& request);
