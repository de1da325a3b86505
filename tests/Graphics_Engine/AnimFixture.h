// What the animation tests share: a fresh folder with the log, the file manager and the animation manager; the
// simulated clock is cTimer::LastTime.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Graphics_Engine/AnimManager.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "tests/Graphics_Engine/TestSkeleton.h"
#include "tests/common/TestCommon.h"

namespace test {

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

// An ANM text: `frames` Time blocks; each joint's matrix is a translation of (frame, bone index, 0) unless `rotate`
// turns frame f by f x 90 degrees about Z.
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
