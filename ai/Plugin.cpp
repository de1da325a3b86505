// The bot plug-in library. This first version hands out an interface that the game can load, check and release;
// the bots' behaviour comes with the game rules.
#include "kernel/AiPlugin.h"

namespace {

class cBotPlugin final : public cAIPlugin {
 public:
  void Release() override { delete this; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int GetPlugin(cAIPlugin** plugin) {
  if (!plugin) return 0;
  *plugin = new cBotPlugin;
  return 1;
}

extern "C" __attribute__((visibility("default"))) int GetPluginVersion() { return AI_PLUGIN_INTERFACE_VERSION; }
