// Per character per frame: the bone controller's update (two channels over the demo character's walk and reload)
// and processor skinning of a 2000-vertex mesh with up to four influences.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/AnimManager.h"
#include "Graphics_Engine/SkinController.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "tests/Graphics_Engine/TestSkeleton.h"

namespace {

void BM_AnimControllerUpdate(benchmark::State& state) {
  logOpen();
  cFileManager::Init(false);
  // The character's files are named relative to its folder, so the working directory moves there
  // for the loading and back before the timing.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(RAVX_DEMO_CHARACTER);
  cAnimManager::Init();
  test::cTestSkeleton model;
  test::BuildDemoCharacter(model);
  cAnimController c;
  test::AttachWithStates(c, model, {"IDLE", "WALK", "HAND_M4_RELOAD"}, "CA\\Casts\\Brannoc\\Tps\\anim.lib");
  std::filesystem::current_path(here);
  // The second number is a place in the state list above: 1 is WALK, 2 is HAND_M4_RELOAD.
  c.SetAnim(0, 1, ANIM_PLAY_LOOP);
  c.SetAnim(1, 2, ANIM_PLAY_LOOP);
  c.SetChannelMode(1, ANIM_PLAY_LOOP, 1.0f);
  c.SetLastUsedBone(0, "Brannoc|head");
  model.bones[2].angles = cVector(0.1f, 0.2f, 0.0f);
  u32 t = 0;
  for (auto _ : state) {
    // The clock is set by hand, 16 ms on each time, so the channels advance the same way however
    // fast the loop runs.
    cTimer::LastTime = t += 16;
    c.Update(&model);
    benchmark::DoNotOptimize(c.GetNotifies());
  }
  c.Done();
  cAnimManager::Done();
  cFileManager::Done();
}
BENCHMARK(BM_AnimControllerUpdate);

void BM_ProcessorSkinning(benchmark::State& state) {
  const u32 n = 2000;
  cMatrix bones[4];
  std::vector<std::vector<float>> columns(4, std::vector<float>(n));
  std::vector<sSkinWeightMap> maps;
  for (int b = 0; b < 4; ++b) {
    bones[b].Rotate(10.0f * b, 5.0f, 0.0f);
    bones[b].SetTranslate(cVector(float(b), 0, 0));
    // A vertex gets v % 3 + 1 influences of 0.25 each. For v = 5 the limit is 2 and (v + b) % 4
    // runs 1, 2, 3, 0, so bones 0, 1 and 3 take part.
    for (u32 v = 0; v < n; ++v) columns[b][v] = (v + b) % 4 <= v % 3 ? 0.25f : 0.0f;
    // The map holds pointers into columns and bones, so neither may be resized or moved while it
    // is in use.
    maps.push_back({columns[b].data(), n, b, &bones[b]});
  }
  std::vector<sSkinVertex> table(n);
  std::vector<float> weights(n * 3);
  std::vector<u32> packed(n);
  u32 perVertex = 0;
  // Built once, outside the timed loop, which then measures Skin alone.
  cSkinController::BuildBlendTable(maps.data(), 4, n, table.data(), weights.data(), packed.data(), perVertex);
  std::vector<cVector> pos(n, cVector(0.1f, 1.0f, 0.2f)), nrm(n, cVector(0, 1, 0)), outP(n), outN(n);
  for (auto _ : state) {
    cSkinController::Skin(table.data(), n, pos.data(), nrm.data(), outP.data(), outN.data());
    benchmark::DoNotOptimize(outP.data());
  }
}
BENCHMARK(BM_ProcessorSkinning);

}  // namespace
