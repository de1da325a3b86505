// The demo car meeting what it drives into at speed: a wall corner, a kerb and a ledge, another car, a soldier. A
// contact may stop the car or turn it back, but never throws it faster than it came.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhHuman.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/physics/SoldierFixtures.h"
#include "tools/CarReader.h"

namespace {
// Flat ground over x and z in [-100, 100] at y = 0, the scene's solids standing on it.
sHullMesh GroundWith(const std::vector<sHullMesh>& solids) {
  sHullMesh mesh = test::GridMesh(20, 20, 10, [](int, int) { return 0.0f; });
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

class CarContact : public test::cCarDataTest {
 protected:
  void SetUp() override {
    cCarDataTest::SetUp();
    test::CopyDemoVehicles();
    cPhCar description;
    ASSERT_TRUE(ReadCarDescription(std::string(RAVX_DATA_FOLDER) + "/Sources/Car/car.txt", description));
    blocks = description.WriteBlocks();
  }
  void TearDown() override {
    barracks.reset();
    cCarDataTest::TearDown();
  }
  // A fresh world of the ground and the solids (away from the fixture level's own shapes about the origin).
  void Scene(const std::vector<sHullMesh>& solids) {
    barracks = std::make_unique<test::sBarracks>(false, 110);
    test::AddLevel(barracks->world, GroundWith(solids), levelBlock);
  }
  cPhCar* Car(u32 number, const cVector& at, const cVector& direction) {
    const sCarData request =
        test::VehicleRequest(PH_TYPE_CAR | PH_ID_NETMAIN | number, blocks, test::kDemoCarText, at, direction);
    auto* info = static_cast<sCarInfo*>(barracks->world.CreateCar(&request));
    EXPECT_NE(info, nullptr);
    return info ? info->control->car : nullptr;
  }
  // Runs the steps and gives the largest gain of speed the car made in one step.
  float LargestGain(const cPhCar& car, int steps) {
    float largest = 0;
    for (int i = 0; i < steps; ++i) {
      const float before = car.velocity.Len();
      barracks->world.Run(PH_STEP);
      largest = std::fmax(largest, car.velocity.Len() - before);
    }
    return largest;
  }
  std::vector<u8> blocks, levelBlock;
  std::unique_ptr<test::sBarracks> barracks;
};
}  // namespace

// The car settles on its wheels, is given its speed along the way it faces (engine off) and meets the solid. What
// gravity gives in a step is a tenth of a metre a second: a contact that adds more than a metre a second in one
// step, or leaves the car faster than it came, has thrown it.
TEST_F(CarContact, NothingTheCarMeetsThrowsItFasterThanItCame) {
  const struct {
    const char* name;
    std::vector<sHullMesh> solids;
    cVector from, toward;
    float speed;
    bool otherCar;
    bool soldier;
  } cases[] = {
      {"wall corner", {test::SlabMesh({60, 0, -10}, {62, 4, 12}), test::SlabMesh({30, 0, 10}, {62, 4, 12})},
       {45, 0, -5}, ~cVector(1, 0, 1), 25, false, false},
      {"kerb", {test::SlabMesh({60, 0, -10}, {64, 0.4f, 10})}, {45, 0, 0}, {1, 0, 0}, 25, false, false},
      {"ledge at the body", {test::SlabMesh({60, 0, -10}, {64, 1.0f, 10})}, {45, 0, 0}, {1, 0, 0}, 25, false,
       false},
      {"standing car", {}, {45, 0, 0}, {1, 0, 0}, 25, true, false},
      {"soldier in the way", {}, {45, 0, 0}, {1, 0, 0}, 20, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene(c.solids);
    cPhCar* car = Car(4, c.from, c.toward);
    ASSERT_NE(car, nullptr);
    if (c.otherCar) ASSERT_NE(Car(5, cVector(60, 0, 0), cVector(0, 0, 1)), nullptr);
    if (c.soldier) barracks->Soldier(1, cVector(55, 0, 0));
    barracks->Steps(100);
    car->velocity = car->axis[2] * -c.speed;
    const float gain = LargestGain(*car, 300);
    EXPECT_LT(gain, 1.0f);
    EXPECT_LT(car->velocity.Len(), c.speed);
  }
}

// A soldier caught under the car: the car drops onto him and is driven off over him. He is pushed out from under
// it; the car is not launched.
TEST_F(CarContact, ASoldierUnderTheCarDoesNotLaunchIt) {
  for (const float speed : {0.0f, 10.0f}) {
    SCOPED_TRACE(speed);
    Scene({});
    barracks->Soldier(1, cVector(50, 0, 0));
    cPhCar* car = Car(4, cVector(50, 0.5f, 0), cVector(1, 0, 0));
    ASSERT_NE(car, nullptr);
    car->velocity = car->axis[2] * -speed;
    EXPECT_LT(LargestGain(*car, 300), 1.0f);
    EXPECT_LT(car->velocity.Len(), speed + 2.0f);
  }
}
