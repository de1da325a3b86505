// The demo car from its own blocks and files, driven on generated levels: the fixture of the car driving and car
// contact tests. Needs RAVX_DATA_FOLDER.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/physics/SoldierFixtures.h"
#include "tools/CarReader.h"

namespace test {

// Flat ground over x and z in [-100, 100] at y = 0, the solids standing on it.
inline sHullMesh GroundWith(const std::vector<sHullMesh>& solids = {}) {
  sHullMesh mesh = GridMesh(20, 20, 10, [](int, int) { return 0.0f; });
  for (auto& p : mesh.points) p = p + cVector(100, 0, 100);  // stored negated: the grid moves to -100..100
  for (const sHullMesh& s : solids) {
    const u16 base = u16(mesh.points.size());
    mesh.points.insert(mesh.points.end(), s.points.begin(), s.points.end());
    for (sHullTriangle t : s.triangles) {
      for (u16& i : t.index) i = u16(i + base);
      mesh.triangles.push_back(t);
    }
  }
  return mesh;
}

// The demo vehicles' files and curves in the test's folder, the demo car's blocks, and a soldier barracks whose
// world holds the level and the cars.
class cDemoCarTest : public cCarDataTest {
 protected:
  void SetUp() override {
    cCarDataTest::SetUp();
    CopyDemoVehicles();
    cPhCar description;
    ASSERT_TRUE(ReadCarDescription(std::string(RAVX_DATA_FOLDER) + "/Sources/Car/car.txt", description));
    blocks = description.WriteBlocks();
    barracks = std::make_unique<sBarracks>(false, 110);
  }
  void TearDown() override {
    barracks.reset();
    cCarDataTest::TearDown();
  }
  void AddLevel(const sHullMesh& mesh) { test::AddLevel(barracks->world, mesh, levelBlock); }
  // A fresh world of flat ground and the solids.
  void Scene(const std::vector<sHullMesh>& solids = {}) {
    barracks = std::make_unique<sBarracks>(false, 110);
    AddLevel(GroundWith(solids));
  }
  // A demo car simulated here, at `at` facing along `direction`.
  cPhCar* Car(const cVector& at, const cVector& direction, u32 number = 4) {
    const sCarData request = VehicleRequest(PH_TYPE_CAR | PH_ID_NETMAIN | number, blocks, kDemoCarText, at, direction);
    auto* info = static_cast<sCarInfo*>(barracks->world.CreateCar(&request));
    EXPECT_NE(info, nullptr);
    return info ? info->control->car : nullptr;
  }
  void Steps(int n) { barracks->Steps(n); }
  // The car's speed along the way it faces (its -z axis).
  static float Forward(const cPhCar& car) { return -car.velocity.Dotproduct(car.axis[2]); }
  // Runs the steps and gives the largest gain of speed the car made in one step.
  float LargestGain(const cPhCar& car, int steps) {
    float largest = 0;
    for (int i = 0; i < steps; ++i) {
      const float before = car.velocity.Len();
      Steps(1);
      largest = std::fmax(largest, car.velocity.Len() - before);
    }
    return largest;
  }

  std::vector<u8> blocks, levelBlock;
  std::unique_ptr<sBarracks> barracks;
};

}  // namespace test
