// A small boned model for the animation tests: bones with names, children and
// own matrices, recording what the controllers write back; the simulated clock
// is cTimer::LastTime.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Graphics_Engine/AnimManager.h"
#include "Graphics_Engine/AnimSkeleton.h"
#include "Graphics_Engine/Object.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "tests/common/TestCommon.h"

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

  // Bones named in order; each bone's own matrix starts as a translation along
  // y by its index.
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
  const sAnimBindPose& GetBoneBindPose(u32 bone) const override { return bones[bone].bind; }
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

// A four-bone chain: root -> spine -> hands -> finger, the shape the channel
// masks are cut by.
inline void BuildChain(cTestSkeleton& s) {
  s.Add("root", -1);
  s.Add("spine", 0);
  s.Add("hands", 1);
  s.Add("finger", 2);
}

class AnimTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(false);
    cAnimManager::Init();
    cTimer::LastTime = 1000;
  }
  void TearDown() override {
    cAnimManager::Done();
    cFileManager::Done();
  }
  static std::string Log() { return ReadFile("debug.log"); }
  static bool Logged(const std::string& line) { return Log().find(line + "\n") != std::string::npos; }
  static size_t Count(const std::string& line) {
    const std::string log = Log();
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }

  cTempDir dir;
};

// An ANM text: `frames` Time blocks; each joint's matrix is a translation of
// (frame, bone index, 0) unless `rotate` turns frame f by f x 90 degrees about
// Z.
inline std::string AnmText(int maxTime, int frames, const std::vector<std::string>& joints, bool rotate = false,
                           const std::string& notifies = "") {
  std::string t = "Animation {\n MaxTimeValue " + std::to_string(maxTime) + "\n Fps 10\n";
  for (int f = 0; f < frames; ++f) {
    t += " Time " + std::to_string(f * 160) + " {\n";
    for (size_t j = 0; j < joints.size(); ++j) {
      cMatrix m;
      if (rotate) {
        m.Zrotate(90.0f * f);
      } else {
        m.Ident();
      }
      m.SetTranslate(cVector(float(f), float(j), 0.0f));
      t += "  Joint { Name " + joints[j] + " TransformationMatrix {";
      for (float v : m.m) {
        char buf[32];
        snprintf(buf, sizeof buf, " %.6f", v);
        t += buf;
      }
      t += " } }\n";
    }
    t += " }\n";
  }
  t += "}\n";
  if (!notifies.empty()) t += "AnimationNotify {\n" + notifies + "}\n";
  return t;
}

}  // namespace test
