// The textures the build puts into the demo's pack load without a complaint.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/VideoTexture.h"
#include "kernel/GameEngine.h"
#include "kernel/File.h"
#include "kernel/OneZipFile.h"
#include "platform/win/Path.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

// The tests run in build/testrun/<program>; the assembled run folder and the generated header are beside it.
const std::string BUILD = std::filesystem::absolute("../..").string();

// The compiled-in value of the assembled "Game.Cod"; false when the run folder is not assembled.
bool PackValue(u32* value) {
  const std::string header = test::ReadFile(BUILD + "/generated/GameCodIntegrityValue.h");
  const size_t at = header.find("GAME_COD_INTEGRITY ");
  if (at == std::string::npos || !std::filesystem::exists(BUILD + "/run/Game.Cod")) return false;
  *value = static_cast<u32>(std::strtoul(header.c_str() + at + 19, nullptr, 16));
  return true;
}

TEST_F(RenderTest, EveryDemoTextureLoads) {
  const std::string run = BUILD + "/run";
  u32 value = 0;
  if (!PackValue(&value)) GTEST_SKIP() << "the run folder is not assembled in this build";
  StartDisplay();
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(run);
  ASSERT_TRUE(cFileManager::AddPack("Game.Cod", value));
  const size_t before = Log().size();
  for (const char* name : {"Scene/Demo/base.tga", "Scene/Demo/lightmap.tga", "Textures/detail.tga",
                           "Textures/Particles/glow1.tga", "Scene/Demo/screen.avi"}) {
    sTexture* t = render->LoadTexture(name, 0);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_GT(t->width, 0u);
  }
  EXPECT_NE(render->SearchTexture("Scene/Demo/base.tga")->material, nullptr);
  // The particle asset, the camera, the prop, the character and the level load cleanly too.
  for (const char* asset : {"Test/Particles.sca", "Autoexec/Camera.dat", "Objects/Prop.sca",
                            "CA/Casts/Brannoc/Tps/model.sca", "Scene/Demo/scene.sca"}) {
    cObject* root = cObjectFactory::LoadStructure(asset, nullptr);
    ASSERT_NE(root, nullptr) << asset;
    auto* model = static_cast<cPrimitive*>(root->DynamicCast(&cPrimitive::myRTTI));
    if (model && !model->bones.empty()) {
      // The character's skeleton and weight maps are linked.
      EXPECT_EQ(model->rootBone, model->SearchBone("Soldier|Hips"));
      EXPECT_NE(model->SearchBoneLocalName("head"), nullptr);
      for (const cBoneWM& map : *model->meshes[0]->subMeshes[0]->weightMaps) EXPECT_NE(map.bone, nullptr);
    }
    if (model && std::string(asset) == "Objects/Prop.sca") {
      // The prop asks for the plate's hull once, through its first instance.
      EXPECT_EQ(model->meshes[0]->physicsSize, 240);
      cGameEngine::Init();
      EXPECT_TRUE(model->CreatePhysicsRepresentation());
      EXPECT_FALSE(model->CreatePhysicsRepresentation());
      cGameEngine::Done();
    }
    delete root;
  }
  EXPECT_TRUE(render->SearchTexture("Scene/Demo/screen.avi")->video->IsValid());
  const std::string lines = Log().substr(before);
  EXPECT_EQ(lines.find("@@@"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("***"), std::string::npos) << lines;
  render->DeleteAllTexture();
  std::filesystem::current_path(previous);
}

// Every effect of the demo loads on devices with and without pixel shaders, none of them through a fallback.
TEST_F(RenderTest, EveryDemoEffectLoads) {
  const std::string run = BUILD + "/run";
  u32 value = 0;
  if (!PackValue(&value)) GTEST_SKIP() << "the run folder is not assembled in this build";
  std::vector<std::string> effects;
  const std::string previous = std::filesystem::current_path().string();
  for (DWORD version : {DWORD(0), DWORD(D3DPS_VERSION(1, 4))}) {
    SCOPED_TRACE(version);
    platform::RecordingSetup().adapters[0].caps.PixelShaderVersion = version;
    StartDisplay();
    std::filesystem::current_path(run);
    ASSERT_TRUE(cFileManager::AddPack("Game.Cod", value));
    if (effects.empty()) {
      cOneZipFile* pack = cFileManager::BigFiles[cFileManager::BigFileNum - 1];
      for (int i = 0; i < pack->GetEntryNum(); ++i) {
        char name[FILE_NAME_SIZE] = {};
        pack->GetEntryName(i, name, sizeof name);
        const std::string entry = name;
        if (entry.size() > 4 && platform::EqualNoCase(entry.substr(entry.size() - 4), ".shd")) effects.push_back(entry);
      }
      ASSERT_GE(effects.size(), 3u);
    }
    const size_t before = Log().size();
    for (const std::string& name : effects) {
      const sOneShader* effect = cShaderManager::GetShader(cShaderManager::Load(name.c_str()));
      EXPECT_GE(effect->passCount, 1) << name;
    }
    const std::string lines = Log().substr(before);
    EXPECT_EQ(lines.find("@@@"), std::string::npos) << lines;
    render->Done();
    std::filesystem::current_path(previous);
    cFileManager::Done();
    cFileManager::Init(false);
  }
}

}  // namespace
