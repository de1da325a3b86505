// The textures the build puts into the demo's pack load without a complaint.
#include <cstdlib>
#include <filesystem>

#include "Graphics_Engine/VideoTexture.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

// The tests run in build/testrun/<program>; the assembled run folder and the generated header are beside it.
const std::string BUILD = std::filesystem::absolute("../..").string();

TEST_F(RenderTest, EveryDemoTextureLoads) {
  const std::string run = BUILD + "/run";
  const std::string header = test::ReadFile(BUILD + "/generated/GameCodIntegrityValue.h");
  const size_t at = header.find("GAME_COD_INTEGRITY ");
  if (at == std::string::npos || !std::filesystem::exists(run + "/Game.Cod"))
    GTEST_SKIP() << "the run folder is not assembled in this build";
  const u32 value = static_cast<u32>(std::strtoul(header.c_str() + at + 19, nullptr, 16));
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
  EXPECT_TRUE(render->SearchTexture("Scene/Demo/screen.avi")->video->IsValid());
  const std::string lines = Log().substr(before);
  EXPECT_EQ(lines.find("@@@"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("***"), std::string::npos) << lines;
  render->DeleteAllTexture();
  std::filesystem::current_path(previous);
}

}  // namespace
