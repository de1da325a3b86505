// Demo cars driven over the 9,800-triangle hill field, stepped as the physics task steps the world (one Run of 10 ms
// at a time), 1,000 steps, at 1, 8 and 32 cars: the time of one car step (every car's wheels, tyres, drivetrain,
// hull and level contacts) and the car steps per second, with the cars that ended below the ground or off the field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/FileManager.h"
#include "physics/CarControl.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/DemoData.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tools/CarReader.h"

namespace {
constexpr int kSteps = 1000;
constexpr float kSpacing = 12.0f;

void Ignore(u32, void*) {}

// A folder of its own with the demo's vehicle files, for the run's lifetime.
struct sDemoFolder {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("ravx_car_bench_" + std::to_string(std::time(nullptr)));
  bool ready = false;
  sDemoFolder() {
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    cFileManager::Init(false);
    ready = test::CopyDemoData().empty();
  }
  ~sDemoFolder() {
    cFileManager::Done();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(path);
  }
};

void CarsOnAHillField(benchmark::State& state) {
  const int count = int(state.range(0));
  sDemoFolder folder;
  cPhCar description;
  if (!folder.ready || !ReadCarDescription(std::string(RAVX_DATA_FOLDER) + "/Sources/Car/car.txt", description)) {
    state.SkipWithError("demo car data missing");
    return;
  }
  const std::vector<u8> blocks = description.WriteBlocks();
  const test::sHillField hills;
  SetPhysicsEventSink(Ignore);
  double stepMicroseconds = 0;
  int below = 0, off = 0;
  for (auto _ : state) {
    cPhEngine world;
    const float size = hills.Size();
    world.Init(cBox3d(cVector(-1, -10, -1), cVector(size + 1, 40, size + 1)), 300000, 700000);
    std::vector<u8> level;
    test::AddLevel(world, hills.Mesh(), level);
    std::vector<cPhCar*> cars;
    const int side = int(std::ceil(std::sqrt(float(count))));
    for (int i = 0; i < count; ++i) {
      const float x = size / 2 + (i % side - (side - 1) * 0.5f) * kSpacing;
      const float z = size / 2 + (i / side - (side - 1) * 0.5f) * kSpacing;
      sCarData request{};
      request.id = PH_TYPE_CAR | PH_ID_NETMAIN | u32(i);
      request.position.Set(x, hills.Height(x, z) + 1, z);
      request.direction.Set(0, 0, 1);
      request.carBlock = blocks.data();
      request.carBlockSize = int(blocks.size());
      std::snprintf(request.text, sizeof request.text, "%s", test::kDemoCarText);
      auto* info = static_cast<sCarInfo*>(world.CreateCar(&request));
      if (!info) continue;
      cCarControl& drive = *info->control;
      drive.StartEngine();
      drive.SetGearboxMode(false);
      drive.ShiftGear(1);
      // Half throttle on full lock: the cars circle on the hills instead of leaving them.
      drive.throttleDirect = 1;
      drive.throttle = 0.5f;
      drive.steeringDirect = 1;
      drive.steering = i % 2 ? 0.8f : -0.8f;
      drive.brakeDirect = 1;
      drive.brake = 0;
      cars.push_back(info->control->car);
    }
    const std::clock_t start = std::clock();
    for (int i = 0; i < kSteps; ++i) world.Run(PH_STEP);
    const std::clock_t end = std::clock();
    const double seconds = double(end - start) / CLOCKS_PER_SEC;
    stepMicroseconds = seconds * 1e6 / kSteps;
    state.SetIterationTime(seconds);
    below = off = 0;
    for (const cPhCar* car : cars) {
      if (!(car->position.y >= hills.Height(car->position.x, car->position.z))) ++below;
      if (!(car->position.x >= 0 && car->position.x <= size && car->position.z >= 0 && car->position.z <= size)) ++off;
    }
  }
  SetPhysicsEventSink(nullptr);
  state.counters["step_us"] = stepMicroseconds;
  state.counters["car_steps_per_s"] = stepMicroseconds > 0 ? count * 1e6 / stepMicroseconds : 0;
  state.counters["below"] = below;
  state.counters["off_field"] = off;
}
}  // namespace

BENCHMARK(CarsOnAHillField)->Arg(1)->Arg(8)->Arg(32)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
