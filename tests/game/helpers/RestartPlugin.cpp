// A bot plug-in library for the game's restart tests: it answers the bot-removal question with the last bot it
// was told of, and keeps nothing else.
#include "kernel/AiPlugin.h"
#include "game/GameRecords.h"

namespace {
class cRestartPlugin : public cAIPlugin {
 public:
  void Release() override { delete this; }
  void OnBotAdded(sPlayerSlot* slot) override { lastBot = slot ? slot->id : -1; }
  int* PickBotToKill(int) override { return lastBot < 0 ? nullptr : &lastBot; }

 private:
  int lastBot = -1;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int GetPlugin(cAIPlugin** plugin) {
  if (!plugin) return 0;
  *plugin = new cRestartPlugin;
  return 1;
}

extern "C" __attribute__((visibility("default"))) int GetPluginVersion() { return AI_PLUGIN_INTERFACE_VERSION; }
