// The effect families on the recording renderer, with their definition files written into the test's folder.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/EffectFamilies.h"
#include "kernel/GameEngine.h"
#include "kernel/Random.h"
#include "platform/d3d8/ShaderAssembler.h"
#include "tests/Graphics_Engine/RenderFixture.h"

// A shipped shader source of the game, assembled as the build does; empty with the reason in `error`.
inline std::vector<DWORD> AssembleGameShader(const std::string& name, std::string* error) {
  const std::string source = test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/Game/Shaders/" + name + ".vsh");
  std::vector<DWORD> tokens;
  if (!platform::d3d8::AssembleShader(source.data(), source.size(), &tokens, error)) tokens.clear();
  return tokens;
}

// One entry of a definition file.
inline std::string DefinitionEntry(const std::string& name, const std::string& body) {
  return name + "\n{\n" + body + "\n}\n";
}

// The records of a pool's active list.
inline int LiveEmitters(const sEmitterList& list) {
  int n = 0;
  for (const sEmitter* e = list.active; e; e = e->next) ++n;
  return n;
}

class EffectsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartRenderer();
    cVariables::SetPtr("System.Render", render.get());
    cVariables::CreateAVar("Graphics.Effects", 1);
    cVariables::CreateAVar("Graphics.EffectQuality", 0);
    cVariables::CreateAVar("Camera.FovMUL", 1.0f);
    // Every distance in the nearest band, where the near ladder keeps the quality's own level.
    for (auto [name, value] : {std::pair{"Effects.LodLevel1", 1000}, {"Effects.LodLevel2", 2000},
                               {"Effects.LodLevel3", 3000}})
      cVariables::CreateAVar(name, value);
    cGameEngine::SimulatedTime = 0;
    CrtSrand(1);
    for (const char* name : {"Glow", "Explosion", "CarSmoke", "Case", "EMPExplosion", "Dust"}) InstallShader(name);
  }
  // A shipped shader assembled into the test's "Shaders/" folder.
  static void InstallShader(const char* name) {
    std::filesystem::create_directories("Shaders");
    std::string error;
    const std::vector<DWORD> tokens = AssembleGameShader(name, &error);
    ASSERT_FALSE(tokens.empty()) << error;
    WriteFile(std::string("Shaders/") + name + ".vso",
              std::string(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4));
  }
  void TearDown() override {
    glow.Done();
    explosion.Done();
    EffectsProbe = nullptr;
    RenderTest::TearDown();
  }
  virtual void StartRenderer() { StartDisplay(); }

  static void WriteFile(const std::string& name, const std::string& text) {
    if (std::filesystem::path(name).has_parent_path())
      std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
  }
  static void SetSeconds(double seconds) { cGameEngine::SimulatedTime = u32(seconds * 1000.0 + 0.5); }
  // Runs a family's draw inside a scene, with the recording emptied first.
  template <class Draw>
  void DrawInScene(const Draw& draw) {
    rec->ClearRecording();
    rec->BeginScene();
    draw();
    rec->EndScene();
  }

  cGlow glow;
  cExplosion explosion;
};
