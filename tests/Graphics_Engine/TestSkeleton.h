// A small boned model for the animation tests and the fuzz target: bones with names, children and own matrices,
// recording what the controllers write back.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/AnimSkeleton.h"
#include "Graphics_Engine/Object.h"

namespace test {

class cTestSkeleton final : public cObject, public cAnimSkeleton {
 public:
  struct sBone {
    std::string name;
    std::vector<int> childs;
    cMatrix own;
    sAnimBindPose bind;
    cVector angles{0.0f, 0.0f, 0.0f};
    bool free = false;
    cMatrix local, world, prevWorld, skinning;
    cMatrix* poseLocal = nullptr;
    cMatrix* poseOrientation = nullptr;
    u32 time = 0, prevTime = 0;
    u32 GetTime() const { return prevTime - time; }
  };

  // Bones named in order; each bone's own matrix starts as a translation along y by its index.
  int Add(const std::string& name, int parent) {
    sBone b;
    b.name = name;
    b.own.Ident();
    b.own.SetTranslate(cVector(0.0f, float(bones.size()), 0.0f));
    b.bind.parentRelRest.Ident();
    b.bind.inverseBind.Ident();
    b.local.Ident();
    b.world.Ident();
    b.skinning.Ident();
    bones.push_back(b);
    if (parent >= 0) bones[parent].childs.push_back(int(bones.size()) - 1);
    return int(bones.size()) - 1;
  }

  const char* GetSkeletonName() const override { return "TestModel"; }
  const cMatrix& GetSkeletonMatrix() const override { return model; }
  u32 GetSkeletonBoneNum() const override { return u32(bones.size()); }
  int GetSkeletonRoot() const override { return root; }
  int FindSkeletonBone(const char* name) const override {
    for (size_t i = 0; i < bones.size(); ++i)
      if (bones[i].name == name) return int(i);
    return -1;
  }
  const char* GetSkeletonBoneName(u32 bone) const override { return bones[bone].name.c_str(); }
  u32 GetSkeletonChildNum(u32 bone) const override { return u32(bones[bone].childs.size()); }
  int GetSkeletonChild(u32 bone, u32 n) const override { return bones[bone].childs[n]; }
  const cMatrix& GetBoneOwnMatrix(u32 bone) const override { return bones[bone].own; }
  const cMatrix& GetBoneWorldMatrix(u32 bone) const override { return bones[bone].world; }
  void SetBoneBindPose(u32 bone, const sAnimBindPose& bind) override { bones[bone].bind = bind; }
  sAnimBindPose GetBoneBindPose(u32 bone) const override { return bones[bone].bind; }
  cVector GetBoneExtraAngles(u32 bone) const override { return bones[bone].angles; }
  bool IsBoneFreeOrientation(u32 bone) const override { return bones[bone].free; }
  void SetBoneAnimated(u32 bone, const sAnimBoneResult& r) override {
    sBone& b = bones[bone];
    b.local = *r.local;
    b.own = *r.local;
    b.prevWorld = b.world;
    b.world = *r.world;
    b.skinning = *r.skinning;
    b.poseLocal = r.poseLocal;
    b.poseOrientation = r.poseOrientation;
    b.prevTime = b.time;
    b.time = r.time;
  }

  std::vector<sBone> bones;
  int root = 0;
  cMatrix model = Identity();

  static cMatrix Identity() {
    cMatrix m;
    m.Ident();
    return m;
  }
};

// A four-bone chain: root -> spine -> hands -> finger, the shape the channel masks are cut by.
inline void BuildChain(cTestSkeleton& s) {
  s.Add("root", -1);
  s.Add("spine", 0);
  s.Add("hands", 1);
  s.Add("finger", 2);
}

// The demo character's bones in its order, at their rest places in model space (as its model file has them).
inline void BuildDemoCharacter(cTestSkeleton& s) {
  const struct {
    const char* name;
    int parent;
    float y;
  } bones[] = {{"Brannoc|Hips", -1, 1.0f}, {"Brannoc|Spine", 0, 1.5f}, {"Brannoc|head", 1, 2.0f}};
  for (const auto& b : bones) s.bones[s.Add(b.name, b.parent)].own.SetTranslate(cVector(0, b.y, 0));
}

// Attaches the controller to the model, registers the states (ids 0, 1, ... in order, then "END") and reads the
// library, as the world's controllers do.
inline void AttachWithStates(cAnimController& c, cTestSkeleton& model, std::initializer_list<const char*> states,
                             const char* lib) {
  c.Init(&model);
  int id = 0;
  for (const char* s : states) c.AddAnimState(id++, s);
  c.AddAnimState(-1, "END");
  c.LoadAnimationLib(lib);
}

}  // namespace test
