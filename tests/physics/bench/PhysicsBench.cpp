// Steps per second of the physics world: 100 box bodies on a 10,000-triangle level, a base line for comparing
// other physics engines on the same scene.
#include <benchmark/benchmark.h>

#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
constexpr int kGridX = 50, kGridZ = 100;  // quads: 2 triangles each
constexpr float kCell = 2.0f;

void StepsOnABumpyLevel(benchmark::State& state) {
  cPhEngine world;
  world.Init(cBox3d(cVector(-1, -10, -1), cVector(kGridX * kCell + 1, 40, kGridZ * kCell + 1)), 300000, 700000);
  std::vector<u8> block;
  test::AddLevel(world, test::BumpyGrid(kGridX, kGridZ, kCell), block);
  for (int i = 0; i < 100; ++i) {
    cPhObject* body = test::MakeBoxBody(cVector(0.6f, 0.4f, 0.9f), 50);
    body->position.Set(10 + (i % 10) * 8.0f, 1.5f + (i % 3), 20 + (i / 10) * 16.0f);
    body->angularVelocity.Set(0.1f * (i % 4), 0.2f, 0.05f * (i % 5));
    world.AddObject(body, true);
  }
  for (int i = 0; i < 100; ++i) world.Step();  // let them land
  for (auto _ : state) world.Step();
  state.SetItemsProcessed(state.iterations());
  state.counters["triangles"] = world.triangleCount;
}
}  // namespace

BENCHMARK(StepsOnABumpyLevel)->Unit(benchmark::kMicrosecond);
