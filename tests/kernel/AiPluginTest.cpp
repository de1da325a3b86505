#include "kernel/AiPlugin.h"

#include <gtest/gtest.h>

#include "platform/win/Module.h"

namespace {
typedef int (*tPluginsReleased)();

class AiPluginTest : public testing::Test {
 protected:
  void SetUp() override {
    SetAiPluginSource(nullptr);
    SetAiPluginLibrary("CountingPlugin.Dll");
  }
  void TearDown() override {
    UnloadAiPlugin();
    SetAiPluginLibrary(nullptr);
  }
  static int Serial() { return AiPlugin ? *AiPlugin->PickBotToKill(0) : -1; }
};

// A game restart gives the interface back and takes a fresh one, while the library, and so every code address
// the game got from it, stays as it was; only the program's end frees the library.
TEST_F(AiPluginTest, RestartsTakeFreshInterfacesFromTheLibraryLoadedOnce) {
  LoadAiPlugin();
  ASSERT_NE(AiPlugin, nullptr);
  EXPECT_EQ(Serial(), 1);
  const HMODULE library = AiPluginModule;
  const auto released = reinterpret_cast<tPluginsReleased>(GetProcAddress(library, "PluginsReleased"));
  ASSERT_NE(released, nullptr);

  for (int restart = 1; restart <= 2; ++restart) {
    ReleaseAiPlugin();
    EXPECT_EQ(AiPlugin, nullptr);
    LoadAiPlugin();
    EXPECT_EQ(AiPluginModule, library);
    EXPECT_EQ(Serial(), restart + 1) << "the library was loaded again and counts from the start";
    EXPECT_EQ(released(), restart);
  }
  // A load over a held interface gives the held one back first.
  LoadAiPlugin();
  EXPECT_EQ(Serial(), 4);
  EXPECT_EQ(released(), 3);

  UnloadAiPlugin();
  EXPECT_EQ(AiPlugin, nullptr);
  EXPECT_EQ(AiPluginModule, nullptr);
  EXPECT_EQ(GetModuleHandle("CountingPlugin.dll"), nullptr);
  // The next load is a fresh library, counting from the start.
  LoadAiPlugin();
  EXPECT_EQ(Serial(), 1);
}
}  // namespace
