// The shadow pass of a frame on the recording device: 16 soldiers and 4 vehicles sorted by distance, the nearest
// within the budgets drawn into the atlas and projected, the camera walking past them.
#include <benchmark/benchmark.h>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/Primitive.h"
#include "game/GameRecords.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "tests/Graphics_Engine/bench/BenchRenderer.h"
#include "world/ObjectShadows.h"
#include "world/SceneTask.h"
#include "world/WorldRender.h"

namespace {

constexpr int SOLDIERS = 16;
constexpr int VEHICLES = 4;

void ShadowPass(benchmark::State& state) {
  cBenchRenderer r;
  SetWorldRenderForTests(r.render);
  // The benchmark library may call this function several times, and these static arrays outlive
  // each call. The records are therefore reset below, and the controls let go of their bodies at
  // the end.
  static cPhObject bodies[SOLDIERS];
  static cHumanControl controls[SOLDIERS];
  static sSoldierRecord records[SOLDIERS];
  static cPrimitive models[SOLDIERS + VEHICLES];
  auto* players = new sScenePlayer[SCENE_PLAYERS];
  auto* vehicles = new sSceneVehicle[SCENE_VEHICLES];
  for (int i = 0; i < SOLDIERS; ++i) {
    // Four rows of four, 5 m apart: soldier 6 stands at x = 10, z = 5.
    bodies[i].position = cVector(float(i % 4) * 5.0f, 0, float(i / 4) * 5.0f);
    bodies[i].boxSize = cVector(0.8f, 1.8f, 0.8f);
    controls[i].Set(&bodies[i]);
    records[i] = sSoldierRecord{};
    records[i].control = &controls[i];
    records[i].currentWeapon = -1;
    players[i].record = &records[i];
    players[i].model = &models[i];
  }
  // The sort is handed the whole array, so the slots without a vehicle get a valid matrix as well.
  for (int i = 0; i < SCENE_VEHICLES; ++i) vehicles[i].matrix.Ident();
  for (int i = 0; i < VEHICLES; ++i) {
    vehicles[i].matrix.SetTranslate(cVector(float(i) * 8.0f, 0, 30));
    // The vehicles' models follow the soldiers' in the shared array: vehicle 0 uses models[16].
    vehicles[i].body = &models[SOLDIERS + i];
  }
  cObjectShadows objects;
  cVehicleShadows cars;
  objects.Init(SCENE_PLAYERS, SHADOW_PROJECTORS, nullptr);
  cars.Init(SCENE_VEHICLES, SHADOW_PROJECTORS, nullptr);
  objects.SetShadowColour(40, 40, 50, 15, 60);
  cars.SetShadowColour(40, 40, 50, 15, 60);
  cCamera camera;
  camera.direction = cVector(0, 0, 1);
  size_t draws = 0, frames = 0;
  float walk = 0;
  for (auto _ : state) {
    camera.position = cVector(walk, 2, -10);
    // The camera moves 0.1 a frame along x and starts again once past 20, so about 200 frames make
    // one walk.
    walk = walk > 20 ? 0 : walk + 0.1f;
    // Cleared at the start of the frame, so the count taken at its end covers the atlas and the
    // projection draws of this frame alone.
    r.rec->ClearRecording();
    cars.SortCasters(vehicles, camera.position);
    cars.BeginRender();
    // The vehicles go first because the soldiers' sort takes the number of them drawn.
    objects.SortCasters(players, camera.position, cars.GetDrawnCount());
    // The casters are taken in sorted order until four are drawn or the list ends; one that does
    // not raise the count does not use up the budget.
    for (int j = 0; j < SCENE_PLAYERS && objects.GetDrawnCount() < 4; ++j)
      objects.RenderCaster(players, objects.GetCaster(j), &camera);
    cars.EndRender();
    // Projection is asked for all 16 soldiers, including those left out of the atlas this frame.
    for (int i = 0; i < SOLDIERS; ++i)
      objects.ProjectShadow(players, i, bodies[i].position, nullptr, cVector(1.2f, 8, 1.2f));
    draws += r.rec->draws.size();
    ++frames;
  }
  state.counters["draws/frame"] = frames ? double(draws) / double(frames) : 0.0;
  objects.Done();
  cars.Done();
  for (int i = 0; i < SOLDIERS; ++i) controls[i].Set(nullptr);
  // The models are static, not heap objects, so the slots drop them before the arrays are deleted.
  for (int i = 0; i < SCENE_PLAYERS; ++i) players[i].model = nullptr;
  for (int i = 0; i < SCENE_VEHICLES; ++i) vehicles[i].body = nullptr;
  delete[] players;
  delete[] vehicles;
  SetWorldRenderForTests(nullptr);
}

}  // namespace

BENCHMARK(ShadowPass)->Unit(benchmark::kMicrosecond);
