// 64 soldiers on the physics base's hill field, stepped as the physics task steps the world (one Run of 10 ms at a
// time), 1,000 steps: each walks along its heading and turns a little every step, the run stance for half of them.
// Besides the time of one step it reports the soldiers that ended below the ground and the mean speed at the end.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "physics/PhEngine.h"
#include "physics/PhHuman.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/physics/SoldierFixtures.h"

namespace {
constexpr int kSteps = 1000;
constexpr int kSide = 8;

void SoldiersOnAHillField(benchmark::State& state) {
  const test::sHillField hills;
  double stepMicroseconds = 0, meanSpeed = 0;
  int below = 0;
  for (auto _ : state) {
    cPhEngine world;
    const float size = hills.Size();
    world.Init(cBox3d(cVector(-1, -10, -1), cVector(size + 1, 40, size + 1)), 300000, 700000);
    std::vector<u8> block;
    test::AddLevel(world, hills.Mesh(), block);
    std::vector<std::unique_ptr<test::sSkeleton>> skeletons;
    std::vector<cPhHuman*> soldiers;
    for (int i = 0; i < kSide * kSide; ++i) {
      skeletons.push_back(std::make_unique<test::sSkeleton>());
      sHumanData request;
      request.id = u32(i + 1) | PH_ID_NETMAIN;
      request.gameId = u32(i + 1);
      const float x = size / 2 + 4.0f * float(i % kSide - kSide / 2), z = size / 2 + 4.0f * float(i / kSide - kSide / 2);
      request.start = cVector(x, hills.Height(x, z) + 0.5f, z);
      request.fired = nullptr;
      request.freed = nullptr;
      request.boneSet = &skeletons.back()->root;
      std::memset(request.text, 0, sizeof request.text);
      request.fkBlock = nullptr;
      request.fkBlockSize = 0;
      auto* control = static_cast<cHumanControl*>(world.CreateHuman(&request));
      cPhHuman* s = control->GetHuman();
      s->maxDamage = 100;
      s->PlaceAt(request.start, cVector(1, 0, float(i % 3)), true);
      control->SetStance(i % 2 ? STANCE_RUN : STANCE_WALK);
      soldiers.push_back(s);
    }
    const std::clock_t start = std::clock();
    for (int i = 0; i < kSteps; ++i) {
      for (cPhHuman* s : soldiers) {
        s->Human()->MoveForward(1);
        s->Human()->Turn(0.01f, 0);
      }
      world.Run(PH_STEP);
    }
    const std::clock_t end = std::clock();
    const double seconds = double(end - start) / CLOCKS_PER_SEC;
    stepMicroseconds = seconds * 1e6 / kSteps;
    state.SetIterationTime(seconds);
    below = 0;
    meanSpeed = 0;
    for (const cPhHuman* s : soldiers) {
      if (s->position.y < hills.Height(s->position.x, s->position.z) - 0.1f) ++below;
      meanSpeed += s->velocity.Len();
    }
    meanSpeed /= double(soldiers.size());
  }
  state.counters["step_us"] = stepMicroseconds;
  state.counters["below"] = below;
  state.counters["mean_speed"] = meanSpeed;
}
}  // namespace

BENCHMARK(SoldiersOnAHillField)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
