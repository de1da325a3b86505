// One rigid body of a ragdoll: the root sphere or a capsule along a bone, with eight box-corner collision points,
// a joint to its parent body with a cone limit, and the bone of the skeleton it turns.
#pragma once
#include "physics/PhObject.h"

class cBone;
class cPhRagdoll;

class cPhRagdollBone : public cPhObject {
 public:
  explicit cPhRagdollBone(cPhRagdoll* owner_) : owner(owner_) { id = 0; }
  // The base integration; then a body whose bone has both pose matrices writes the bone's local axes.
  void Integrate(float dt) override;

  cPhRagdoll* owner;
  cVector rootAnchor{0, 0, 0}, rootAnchorWorld{0, 0, 0};
  u8 sphere = 0;
  cVector jointImpulse{0, 0, 0};
  float collisionRadius = 0;
  cVector halfExtents{0, 0, 0};
  cBone* bone = nullptr;
  cVector boneAxis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  cVector boneScale{1, 1, 1};
  float angleLimit = -1;
  cVector referenceX{1, 0, 0}, referenceZ{0, 0, 1};
  cVector previousX{1, 0, 0};
  u8 enabled = 0;
};
