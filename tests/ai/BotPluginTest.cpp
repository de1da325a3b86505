// The plug-in object as the game sees it through its interface.
#include <gtest/gtest.h>

#include "ai/BotPlugin.h"

TEST(BotPlugin, HandsOutAnInterfaceThatReleasesItself) {
  cAIPlugin* plugin = new cBotPlugin;
  EXPECT_EQ(plugin->PickBotToKill(TEAM_RED), nullptr);
  plugin->Release();
}
