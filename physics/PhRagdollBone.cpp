/*
 * Steps one ragdoll body, then writes its turned axes into its bone's local pose, so that physics
 * drives the skeleton.
 */
#include "physics/PhRagdollBone.h"

#include "Graphics_Engine/Bone.h"
#include "physics/PhRagdoll.h"

void cPhRagdollBone::Integrate(float dt) {
  cPhObject::Integrate(dt);
  // Without a bone, its matrices or an owner, the body still moves but turns nothing.
  if (!bone || !bone->poseLocal || !bone->poseFrame || !owner) return;
  // Body space -> world -> the skeleton's model space -> the bone's own frame.
  const cMatrix toFrame = bone->poseFrame->Invert();
  cVector axes[3];
  for (int k = 0; k < 3; ++k) {
    axes[k] = LocalToWorldDir(boneAxis[k]);
    axes[k].Rotate_w0(owner->GetInverseFrame());
    axes[k].Rotate_w0(toFrame);
  }
  bone->poseLocal->Construct(axes[0], axes[1], axes[2], boneScale);
}
