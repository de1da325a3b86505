// The ragdoll that takes a dying soldier's place for five seconds: it takes over the soldier's control and skeleton,
// builds a chain of bodies along the bones, reads the cast's bone set-up file, gives the last blow, and steps its
// bodies (joints, cone limits, contacts with each other and the level) while they turn the bones.
#pragma once
#include "kernel/Matrix.h"
#include "physics/PhHuman.h"

class cBone;
class cObjectControl;
class cPhRagdollBone;

constexpr int RAGDOLL_BODIES = 100;
constexpr float RAGDOLL_LIFETIME = 5.0f;

class cPhRagdoll : public cPhHuman {
 public:
  cPhRagdoll();
  ~cPhRagdoll() override;

  void Integrate(float dt) override;
  void ApplyForces(float dt) override;
  int CollideWithLevel(cPPoly**, int) override { return 0; }
  int ResolveCollisions(cPPoly** polygons, int count) override;
  void Draw(int) override {}

  // Makes the control the ragdoll's own and binds it to the ragdoll.
  void SetControl(cObjectControl* c);
  // False (the ragdoll dead) when the bone set-up file is missing.
  bool TakeOver(cPhHuman* soldier);
  void SetupBodies();
  void BuildBodies(const cVector& start, cBone* bone, cPhRagdollBone* parentBody);
  cPhRagdollBone* AddBody(const cVector& start, const cVector& end, const cVector& direction, float r,
                          const cVector& jointPoint, cPhRagdollBone* parentBody);
  static cBone* FindBoneByNumber(cBone* bone, int number, int depth = 0);
  // Reads a bone set-up file; false when it cannot be opened. Entries naming no body or bone are skipped, logged.
  bool ReadBoneSetup(const char* path);
  void ApplyBlow();
  void SolveJoints();

  int GetBodyCount() const { return bodyCount; }
  cPhRagdollBone* GetBody(int i) const { return i >= 0 && i < bodyCount ? bodies[i] : nullptr; }
  cPhRagdollBone* GetHitBody() const { return hitBody; }
  const cMatrix& GetFrame() const { return frame; }
  const cMatrix& GetInverseFrame() const { return inverseFrame; }

  float hitMin = 6000.0f, hitMax = 25000.0f, scale = 0.3f, angleDamp = 50.0f;
  float lifetime = 0;

 private:
  cBone* root = nullptr;
  u32 visits = 0;
  cPhRagdollBone* hitBody = nullptr;
  cPhRagdollBone* bodies[RAGDOLL_BODIES] = {};
  int bodyCount = 0;
  cMatrix frame, inverseFrame;
  int depth = 0;
};

// The soldier's hand-off at its end: a ragdoll takes its control when ragdolls are on, the control allows one and
// the soldier has a skeleton. Returns the ragdoll added to the world, or null.
cPhRagdoll* MakeRagdoll(cPhHuman& soldier);
