// A frame of 64 soldiers: each one's Animate (walking with the M4 in its hands) and its model's update (the
// controllers: the body matrix and the three channels over the demo soldier's bones).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "Graphics_Engine/AnimManager.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "game/GameRecords.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "tests/common/TestCommon.h"
#include "tools/SoldierWriter.h"
#include "world/SoldierAnimController.h"

namespace {

void BM_SoldierAnimate64(benchmark::State& state) {
  test::cTempDir dir;
  logOpen();
  cFileManager::Init(false);
  cObjectFactory::Init();
  cAnimManager::Init();
  std::filesystem::create_directories("CA/Casts/Test/Tps");
  // The demo cast is written to disk first, since Precache and LoadCast below read it back by its
  // backslash name.
  soldier::WriteView("CA/Casts/Test/Tps", "CA\\Casts\\Test\\Tps", true, false, "Test", soldier::DemoStates({"M4"}));
  const char* model = "CA\\Casts\\Test\\Tps\\model.sca";
  auto* source = static_cast<cPrimitive*>(cObjectFactory::Precache(model));
  cSoldierAnimController tpl;
  // The cast is loaded once, on the template's controller; the 64 soldiers' controllers only
  // attach their models.
  tpl.AttachTemplate(source);
  tpl.LoadCast("CA\\Casts\\Test\\Tps\\anim.lib", "Test");
  sWeaponRecord m4{1, const_cast<char*>("M4"), WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr};
  constexpr int N = 64;
  // Held by pointer, so a controller keeps its address after AttachModel while the vector grows.
  std::vector<std::unique_ptr<cSoldierAnimController>> controllers;
  std::vector<cPrimitive*> models;
  std::vector<sSoldierRecord> records(N);
  for (int i = 0; i < N; ++i) {
    controllers.push_back(std::make_unique<cSoldierAnimController>());
    models.push_back(static_cast<cPrimitive*>(cObjectFactory::CreateObject(model)));
    controllers.back()->AttachModel(models.back());
    records[i] = sSoldierRecord{};
    // Every third soldier takes stance 1, which makes 22 of the 64, so both stances are in the
    // measured mix.
    records[i].stance = i % 3 == 0 ? 1 : 0;
    records[i].secondWeapon = -1;
    records[i].weapons[0] = {0, &m4};
    controllers.back()->SetMoving(true);
    controllers.back()->SetVelocity(cVector(1.4f, 0, 0));
    // The second input runs through -1, 0 and 1 from one soldier to the next.
    controllers.back()->SetInput({1.0f, float(i % 3) - 1.0f, 0});
  }
  u32 t = 1000;
  for (auto _ : state) {
    // The clock is set by hand, 16 ms a frame, so the animation advances alike on a fast and a
    // slow machine.
    cTimer::LastTime = t += 16;
    for (int i = 0; i < N; ++i) {
      // The yaw climbs from 0 to just under 1 and drops back each 1000 ms: at t = 1016 it is
      // 0.016.
      controllers[i]->SetYaw(float(t % 1000) * 0.001f);
      controllers[i]->Animate(&records[i], true, false, false);
      models[i]->Update();
    }
  }
  for (int i = 0; i < N; ++i) {
    // The controller and its model let go of each other before the model is deleted.
    controllers[i]->Detach();
    models[i]->SetSkinController(nullptr);
    models[i]->Release();
    delete models[i];
  }
  tpl.Detach();
  // The source came from Precache, so it is not deleted here; it only loses its controller before
  // the cache is cleared.
  source->SetSkinController(nullptr);
  cObjectFactory::ClearCache();
  cAnimManager::Done();
  cObjectFactory::Done();
  cFileManager::Done();
}
BENCHMARK(BM_SoldierAnimate64)->Unit(benchmark::kMicrosecond);

}  // namespace
