// The physics world stepped as the physics task steps it (one Run of 10 ms at a time): boxes of 1 m and 10 kg dropped
// from a 3 m grid on a 9,800-triangle hill field, 1,000 steps, at 25, 100 and 400 bodies. Besides the time of one
// step it reports the bodies that ended below the ground, the mean speed at the end, the bodies at rest (under
// 0.01 m/s) and the closest centres of two boxes at the end, and the events posted per step.
// A second benchmark keeps some 250 bullets in flight over the same scene and its boxes. Where the reference
// rigid-body library is installed, a third runs the same boxes on the same triangles in it and reports its step
// cost beside ours (ravx_share: our step's cost over its).
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <map>

#include "physics/PhBullet.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhysicsEvents.h"
#include "physics/Weapon.h"
#include "tests/physics/PhysicsFixtures.h"
#ifdef RAVX_REFERENCE_BENCH
#include "tests/physics/bench/ReferenceHillField.h"
#endif

namespace {
constexpr int kSteps = 1000;
constexpr float kSpacing = 3.0f;
long postedEvents = 0;
// Our step cost by body count, for the reference run to compare with.
std::map<int, double> ownStepMicroseconds;

void CountEvent(u32, void*) { ++postedEvents; }

void BoxesOnAHillField(benchmark::State& state) {
  const int count = int(state.range(0));
  const test::sHillField hills;
  const auto ground = [&](float x, float z) { return hills.Height(x, z); };
  double stepMicroseconds = 0, meanSpeed = 0, closest = 0;
  int below = 0, resting = 0;
  for (auto _ : state) {
    cPhEngine world;
    const float size = hills.Size();
    world.Init(cBox3d(cVector(-1, -10, -1), cVector(size + 1, 40, size + 1)), 300000, 700000);
    std::vector<u8> block;
    test::AddLevel(world, hills.Mesh(), block);
    const auto boxes = test::DropBoxes(world, count, kSpacing, size / 2, size / 2, 12345u, ground);
    postedEvents = 0;
    SetPhysicsEventSink(CountEvent);
    // Processor time: the machine the figures are taken on is shared, and wall time mostly measures the others.
    const std::clock_t start = std::clock();
    for (int i = 0; i < kSteps; ++i) world.Run(PH_STEP);
    const std::clock_t end = std::clock();
    SetPhysicsEventSink(nullptr);
    const double seconds = double(end - start) / CLOCKS_PER_SEC;
    stepMicroseconds = seconds * 1e6 / kSteps;
    state.SetIterationTime(seconds);
    below = 0;
    meanSpeed = 0;
    resting = 0;
    closest = 1e9;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const cPhObject* b = boxes[i];
      if (!(b->position.y >= hills.Height(b->position.x, b->position.z))) ++below;
      meanSpeed += b->velocity.Len();
      resting += b->velocity.Len() < 0.01f;
      for (size_t j = i + 1; j < boxes.size(); ++j) closest = std::fmin(closest, (b->position - boxes[j]->position).Len());
    }
    meanSpeed /= count;
  }
  ownStepMicroseconds[count] = stepMicroseconds;
  state.counters["at_rest"] = resting;
  state.counters["closest_centres"] = closest;
  state.counters["step_us"] = stepMicroseconds;
  state.counters["below"] = below;
  state.counters["mean_speed"] = meanSpeed;
  state.counters["events_per_step"] = double(postedEvents) / kSteps;
}
// Bullets in flight over the same level and 100 boxes: three launched every step from 3 m above the ground in
// random directions, each living until its first contact or 2 s; reports the step time and the bullets in flight.
void BulletsOverAHillField(benchmark::State& state) {
  const test::sHillField hills;
  const auto ground = [&](float x, float z) { return hills.Height(x, z); };
  double stepMicroseconds = 0, inFlight = 0;
  for (auto _ : state) {
    cPhEngine world;
    const float size = hills.Size();
    world.Init(cBox3d(cVector(-1, -10, -1), cVector(size + 1, 40, size + 1)), 300000, 700000);
    std::vector<u8> block;
    test::AddLevel(world, hills.Mesh(), block);
    test::DropBoxes(world, 100, kSpacing, size / 2, size / 2, 12345u, ground);
    cWeapon rifle;
    rifle.speed = 60;
    rifle.damage[0] = rifle.damage[1] = 0.01f;
    u32 seed = 7;
    SetPhysicsEventSink(CountEvent);
    long flying = 0;
    const std::clock_t start = std::clock();
    for (int i = 0; i < kSteps; ++i) {
      for (int k = 0; k < 3; ++k) {
        const float x = 20 + RandomStep(seed) * (size - 40) / RANDOM_MAX;
        const float z = 20 + RandomStep(seed) * (size - 40) / RANDOM_MAX;
        const float a = RandomStep(seed) * (6.2831853f / RANDOM_MAX);
        auto* bullet = new cPhBullet;
        bullet->Launch(&world, nullptr, nullptr, cVector(x, hills.Height(x, z) + 3, z),
                       cVector(std::cos(a), -0.05f, std::sin(a)), rifle, nullptr);
        world.AddObject(bullet, true);
      }
      world.Run(PH_STEP);
      for (cPhObject* b = world.GetObjectA(); b; b = b->next) flying += (b->id & PH_TYPE_PROJECTILE) != 0;
    }
    const std::clock_t end = std::clock();
    SetPhysicsEventSink(nullptr);
    const double seconds = double(end - start) / CLOCKS_PER_SEC;
    stepMicroseconds = seconds * 1e6 / kSteps;
    inFlight = double(flying) / kSteps;
    state.SetIterationTime(seconds);
  }
  state.counters["step_us"] = stepMicroseconds;
  state.counters["steps_per_s"] = 1e6 / stepMicroseconds;
  state.counters["bullets_in_flight"] = inFlight;
}

#ifdef RAVX_REFERENCE_BENCH
// The same scene in the reference library: the boxes start where ours start, turned alike.
void ReferenceBoxesOnAHillField(benchmark::State& state) {
  const int count = int(state.range(0));
  const test::sHillField hills;
  const auto ground = [&](float x, float z) { return hills.Height(x, z); };
  std::vector<bench::sDroppedBox> dropped;
  {
    cPhEngine placing;
    for (const cPhObject* b : test::DropBoxes(placing, count, kSpacing, hills.Size() / 2, hills.Size() / 2, 12345u,
                                              ground)) {
      dropped.push_back({b->position, {b->axis[0], b->axis[1], b->axis[2]}});
    }
  }
  bench::sReferenceRun run;
  for (auto _ : state) {
    run = bench::RunReferenceHillField(hills, dropped, kSteps, PH_STEP);
    state.SetIterationTime(run.seconds);
  }
  const double stepMicroseconds = run.seconds * 1e6 / kSteps;
  state.counters["at_rest"] = run.resting;
  state.counters["closest_centres"] = run.closest;
  state.counters["step_us"] = stepMicroseconds;
  state.counters["below"] = run.below;
  const auto own = ownStepMicroseconds.find(count);
  if (own != ownStepMicroseconds.end()) state.counters["ravx_share"] = own->second / stepMicroseconds;
}
#endif
}  // namespace

BENCHMARK(BulletsOverAHillField)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BoxesOnAHillField)
    ->Arg(25)
    ->Arg(100)
    ->Arg(400)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#ifdef RAVX_REFERENCE_BENCH
// After ours, so that the share can be given.
BENCHMARK(ReferenceBoxesOnAHillField)
    ->Arg(25)
    ->Arg(100)
    ->Arg(400)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif
