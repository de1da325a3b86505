// The effect families on the OpenGL device for a benchmark: this build's assembled pack, the effect settings play
// starts with, and the folder and variables given back at the end. A build without its run folder, or a pack that
// does not open, skips the benchmark rather than timing frames drawn without their shaders and textures.
#pragma once
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "effects/EffectFamilies.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/Graphics_Engine/bench/BenchRenderer.h"

class cGlEffectsBench {
 public:
  explicit cGlEffectsBench(benchmark::State& state) : previous(std::filesystem::current_path().string()) {
    const std::string build = std::filesystem::absolute(RAVX_BINARY_DIR).string();
    u32 value = 0;
    if (!test::PackValue(build, &value)) {
      state.SkipWithError("the run folder is not assembled in this build");
      return;
    }
    std::filesystem::current_path(build + "/run");
    r = std::make_unique<cBenchRenderer>(platform::eD3D8Backend::OpenGL);
    // The renderer works in a folder of its own: the pack is named by its whole path.
    if (!cFileManager::AddPack((build + "/run/Game.Cod").c_str(), value)) {
      state.SkipWithError("the pack did not open");
      return;
    }
    cVariables::SetPtr("System.Render", r->render);
    cVariables::CreateAVar("Graphics.Effects", 1);
    cVariables::CreateAVar("Graphics.EffectQuality", 0);
    cVariables::CreateAVar("Camera.FovMUL", 1.0f);
    for (auto [name, v] : {std::pair{"Effects.LodLevel1", 1000}, {"Effects.LodLevel2", 2000}, {"Effects.LodLevel3", 3000}})
      cVariables::CreateAVar(name, v);
    ready = true;
  }
  ~cGlEffectsBench() {
    if (r) {
      r->render->DeleteAllTexture();
      cVariables::SetPtr("System.Render", nullptr);
      r.reset();
    }
    std::filesystem::current_path(previous);
  }
  bool Ready() const { return ready; }
  cRender* Render() const { return r->render; }
  // The loose files of the data folder (definitions beside the pack) copied into the renderer's folder.
  void CopyData(std::initializer_list<const char*> names) const {
    for (const char* name : names) {
      const std::filesystem::path to = r->dir.File(name);
      std::filesystem::create_directories(to.parent_path());
      test::WriteFile(to.string(), test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/" + name));
    }
  }

 private:
  std::string previous;
  std::unique_ptr<cBenchRenderer> r;
  bool ready = false;
};
