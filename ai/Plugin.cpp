// The bot plug-in library's two entries.
#include "ai/BotPlugin.h"

extern "C" __attribute__((visibility("default"))) int GetPlugin(cAIPlugin** plugin) {
  if (!plugin) return 0;
  *plugin = new cBotPlugin;
  return 1;
}

extern "C" __attribute__((visibility("default"))) int GetPluginVersion() { return AI_PLUGIN_INTERFACE_VERSION; }
