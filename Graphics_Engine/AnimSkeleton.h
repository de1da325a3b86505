// What the animation code asks of a boned model: its bones by index, their names and children, the rest pose it stores
// on them and the matrices each update writes back. The model object implements it for its bones, so the manager and
// the controllers never depend on how the model keeps them.
#pragma once
#include "Graphics_Engine/AnimKey.h"
#include "kernel/Matrix.h"
#include "kernel/Types.h"

// The matrices the bind-pose pass works out for one bone.
struct sAnimBindPose {
  cMatrix parentRelRest;  // own matrix x inverse(parent rest)
  cMatrix inverseBind;    // inverse(own matrix x Z)
  sAnimKey rest;          // rest local and parent rotation and translation (valid unused)
};

// The results of one hierarchy step for one bone.
struct sAnimBoneResult {
  const cMatrix* local;
  const cMatrix* world;
  const cMatrix* skinning;
  cMatrix* poseLocal;        // exposed for free-orientation bones, else null
  cMatrix* poseOrientation;  // likewise
  u32 time;
};

class cAnimSkeleton {
 public:
  virtual ~cAnimSkeleton() = default;
  virtual const char* GetSkeletonName() const = 0;  // the model's name, for log lines
  virtual const cMatrix& GetSkeletonMatrix() const = 0;
  virtual u32 GetSkeletonBoneNum() const = 0;
  virtual int GetSkeletonRoot() const = 0;                   // -1 when the model names none
  virtual int FindSkeletonBone(const char* name) const = 0;  // exact name; -1 when missing
  virtual const char* GetSkeletonBoneName(u32 bone) const = 0;
  virtual u32 GetSkeletonChildNum(u32 bone) const = 0;
  virtual int GetSkeletonChild(u32 bone,
                               u32 n) const = 0;  // -1 for a child that was not found at linking
  virtual const cMatrix& GetBoneOwnMatrix(u32 bone) const = 0;
  virtual const cMatrix& GetBoneWorldMatrix(u32 bone) const = 0;
  virtual void SetBoneBindPose(u32 bone, const sAnimBindPose& bind) = 0;
  virtual sAnimBindPose GetBoneBindPose(u32 bone) const = 0;
  virtual cVector GetBoneExtraAngles(u32 bone) const = 0;  // radians about X, Y, Z
  virtual bool IsBoneFreeOrientation(u32 bone) const = 0;
  virtual void SetBoneAnimated(u32 bone, const sAnimBoneResult& result) = 0;
};
