// A bone of a skinned model: its rest matrix as read, its children (named, linked to bone pointers), the matrices
// the animation computes for it, and the shape values ("Target", "Vectors", "Cylinder", "Sphere") that the physics
// reads for collision shapes and ragdolls.
#pragma once
#include <string>
#include <vector>

#include "kernel/Matrix.h"
#include "kernel/Quaternion.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cAnimController;
class cFileParser;
class cPrimitive;

class cBone {
 public:
  cBone();
  cBone(const cBone&) = default;
  cBone& operator=(const cBone&) = default;

  // 0 at the section's "}", -1 on an error or at the end of the text.
  int UpLoad(cFileParser* parser, const cPrimitive* model);
  void Link(const cPrimitive* model);
  cMatrix GetWorldMatrix() const { return worldMatrix; }
  void GetWorldMatrix(cMatrix& out) const { out = worldMatrix; }
  cMatrix GetPrevWorldMatrix() const { return prevWorldMatrix; }
  // The previous update's time minus the latest one.
  u32 GetTime() const { return previousTime - latestTime; }
  void SetLocalMatrix(const cMatrix* m);
  // The clone shares the names; its child pointers are linked against the cloned model.
  void Clone(cBone* out) const;
  int Save(void*) const { return 0; }
  // The physics gives this bone a hit shape, placed from its own and its parent's world matrices.
  bool CarriesHitShape() const { return target && (cylinder || sphere); }

  cMatrix* poseLocal = nullptr;  // the two pose matrices of a free-orientation bone, set by the animation
  cMatrix* poseFrame = nullptr;
  std::string name;
  cMatrix matrix;  // the rest matrix in model space as read; the animation replaces it with the local matrix
  std::vector<cBone*> childs;
  cBone* parent = nullptr;  // set by the ragdoll's build walk; cleared by cloning
  cMatrix worldMatrix, restMatrix, inverseBindMatrix, skinMatrix;
  u8 freeOrientation = 0;  // driven by a ragdoll body
  cMatrix prevWorldMatrix;
  u32 latestTime = 0, previousTime = 0;
  cQuaternion restRotation, parentRestRotation;
  cVector restTranslation{0, 0, 0}, parentRestTranslation{0, 0, 0};
  float aim[3] = {0, 0, 0};  // extra rotations about X, Y, Z for aiming
  cMatrix overrideMatrix;
  u8 overrideSet = 0;
  int id = 0;
  u8 target = 0;
  std::string targetType;
  float zoneFactor = 0.0f;  // the damage factor of the soldier's zones
  float vectors[6] = {0, 0, 0, 0, 0, 0};
  u8 cylinder = 0;
  float stretch = 0.0f, length = 0.0f;
  u8 sphere = 0;
  float spherePos = 0.0f, sphereSize = 0.0f;
  std::vector<std::string> childNames;
  int childCount = 0;  // from "ChildNumber"
  // Kept on a skeleton's root: counts the bone poses the animation writes to any bone of that model, so that whatever
  // was worked out from the skeleton's bones is still good while it stays the same.
  u32 posesWritten = 0;
  // Also on the root: the animation that may hold the skeleton's pose back (see cAnimController::HoldPose).
  cAnimController* poser = nullptr;
  // Whether the animation holds the skeleton's pose back; CatchUpPose brings it up to date (true when it wrote the
  // bones).
  bool IsPoseBehind() const;
  bool CatchUpPose();
};
