// HK machines for the physics tests: their four curves written into a folder of the test's own (slow cruise at
// 2 m/s and 45 m, an approach run of 20 s, a fall of 5 s), a world with or without a tall wall at x = -12, and HKs
// made through the world's own creation request.
#pragma once
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/Function.h"
#include "physics/HKControl.h"
#include "physics/PhHK.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/SoldierFixtures.h"

namespace test {

constexpr float HK_TEST_SPEED = 2.0f, HK_TEST_HEIGHT = 45.0f, HK_TEST_RUN = 20.0f, HK_TEST_FALL = 5.0f;

inline bool WriteHKCurve(const std::string& name, float xMax, float yMax, std::vector<float> samples) {
  std::filesystem::create_directories("fv/HK");
  cFunction curve;
  return curve.Set(samples.data(), s32(samples.size()), 0, xMax, 0, yMax) && curve.Save(("fv/HK/" + name).c_str());
}

inline bool WriteHKTestCurves() {
  return WriteHKCurve("HKspeed.fv", HK_TEST_RUN, 40, {HK_TEST_SPEED / 40, HK_TEST_SPEED / 40}) &&
         WriteHKCurve("HKheight.fv", HK_TEST_RUN, 60, {HK_TEST_HEIGHT / 60, HK_TEST_HEIGHT / 60}) &&
         WriteHKCurve("HKdieSpeed.fv", HK_TEST_FALL, 20, {0.5f, 0.5f}) &&
         WriteHKCurve("HKdieLateral.fv", HK_TEST_FALL, 10, {0, 0});
}

// A wall facing +x at x = -12, 100 high and 100 wide.
inline sHullMesh TallWall() {
  std::vector<cVector> p;
  std::vector<sHullTriangle> t;
  AddQuad(p, t, {-12, 0, -50}, {-12, 100, -50}, {-12, 100, 50}, {-12, 0, 50}, cVector(1, 0, 0));
  sHullMesh mesh;
  mesh.points = p;
  for (auto& q : mesh.points) q = cVector(-q.x, q.y, -q.z);  // the hull reader negates x and z
  mesh.triangles = t;
  return mesh;
}

struct sHangar {
  cTempDir dir;
  bool curves;
  cPhEngine world;
  std::vector<u8> block;
  explicit sHangar(bool wall = false) : curves(WriteHKTestCurves()) {
    posts.clear();
    SetPhysicsEventSink(Record);
    if (wall) {
      world.Init(cBox3d(cVector(-60, -10, -60), cVector(60, 110, 60)), 1000, 10000);
      AddLevel(world, TallWall(), block);
    }
  }
  ~sHangar() { SetPhysicsEventSink(nullptr); }
  sHangar(const sHangar&) = delete;
  sHangar& operator=(const sHangar&) = delete;
  // An HK through the world's request (simulated here unless a copy), flying from `at` along `heading`.
  cPhHK* HK(u32 number, const cVector& at, const cVector& heading = cVector(1, 0, 0), bool copy = false,
            const char* text = "") {
    sHKData request;
    std::memset(&request, 0, sizeof request);
    request.id = number | PH_TYPE_HK | (copy ? 0 : PH_ID_NETMAIN);
    request.gameId = 0x30000000 + number;
    request.position = at;
    std::strncpy(request.text, text, sizeof request.text - 1);
    auto* control = static_cast<cHKControl*>(world.CreateHK(&request));
    cPhHK* hk = control->GetHK();
    hk->Place(&at, &heading);
    return hk;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Run(PH_STEP);
  }
};

inline float Degrees(const cVector& a, const cVector& b) {
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, (~a).Dotproduct(~b)))) * 57.29578f;
}

}  // namespace test
