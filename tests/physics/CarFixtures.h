// Shared by the car tests: a fixture in a fresh folder with the file manager on, the log open and the physics events
// recorded, and the curves the car's data files name, written in code.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/FileManager.h"
#include "kernel/Function.h"
#include "kernel/Log.h"
#include "physics/CarControl.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhysicsEvents.h"
#include "tests/common/TestCommon.h"
#ifdef RAVX_DATA_FOLDER
#include "tests/physics/DemoData.h"
#endif

namespace test {

using PostedEvents = std::vector<std::pair<u32, intptr_t>>;
inline PostedEvents posted;

// A curve under "fv/" over x in [0, 1].
inline void WriteCurve(const std::string& name, float yMin, float yMax, std::vector<float> samples) {
  std::filesystem::create_directories(std::filesystem::path("fv/" + name).parent_path());
  cFunction curve;
  ASSERT_TRUE(curve.Set(samples.data(), s32(samples.size()), 0, 1, yMin, yMax));
  ASSERT_TRUE(curve.Save(("fv/" + name).c_str()));
}

// The eight curves every car control loads, all with the given samples.
inline void WriteCarControlCurves(const std::vector<float>& samples = {0, 1}) {
  for (const char* key : {"kormany_szog.fv", "kormany_sebesseg.fv", "kormany_limit.fv", "kormany_visszahuzas.fv",
                          "fek_sebesseg.fv", "gaz_bill.fv", "fek_bill.fv", "kezifek_bill.fv"})
    WriteCurve(key, 0, 1, samples);
}

#ifdef RAVX_DATA_FOLDER
inline void CopyDemoVehicles() { ASSERT_EQ(CopyDemoData(), ""); }
#endif

// A vehicle request of the given id for blocks held by the caller, placed at `at` facing along `direction`.
inline sCarData VehicleRequest(u32 id, const std::vector<u8>& blocks, const char* text, const cVector& at,
                               const cVector& direction) {
  sCarData request;
  std::memset(&request, 0, sizeof request);
  request.id = id;
  request.gameId = 0x20000000 + (id & 0xFF);
  request.position = at;
  request.direction = direction;
  request.carBlock = blocks.data();
  request.carBlockSize = int(blocks.size());
  std::strncpy(request.text, text, sizeof request.text - 1);
  return request;
}

// A car of 2 x 1 x 4 about (0, 1, 0) with five gears and a reverse, simulated here but in no world (the world does
// not own it), and a new control bound to it that the caller frees; the control curves must be on disk.
inline cCarControl* LooseCar(cPhCar& car) {
  car.id = PH_TYPE_CAR | PH_ID_NETMAIN | 5;
  car.boxCentre.Set(0, 1, 0);
  car.boxSize.Set(2, 1, 4);
  car.radius = 2.5f;
  car.gearbox.count = 5;
  car.gearbox.reverse = 1;
  car.position.Set(0, 1, 0);
  auto* control = new cCarControl;
  control->Set(&car.gearbox, &car.carEngine, &car);
  return control;
}

class cCarDataTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(false);
    posted.clear();
    SetPhysicsEventSink([](u32 id, void* data) { posted.push_back({id, reinterpret_cast<intptr_t>(data)}); });
  }
  void TearDown() override {
    SetPhysicsEventSink(nullptr);
    cFileManager::Done();
  }
  static std::string Log() { return ReadFile("debug.log"); }
  cTempDir dir;
};

// A replicated car of no wheels (number 3) alone in an empty world, its eight control curves on disk.
class cCarInWorld : public cCarDataTest {
 protected:
  void SetUp() override {
    cCarDataTest::SetUp();
    WriteCarControlCurves();
    car = new cPhCar(3);
    car->maxDamage = 1;
    world.AddObject(car, true);
  }
  void TearDown() override {
    world.DeleteObject(car->id);
    cCarDataTest::TearDown();
  }
  cPhEngine world;
  cPhCar* car = nullptr;
};

}  // namespace test
