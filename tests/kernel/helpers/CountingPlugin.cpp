// A bot plug-in for the loader's tests. The library counts the interfaces it handed out in a global of its own:
// the count goes on only while the library stays loaded, and starts again at every fresh load.
#include "kernel/AiPlugin.h"

namespace {
int HandedOut = 0;
int Released = 0;

class cCountingPlugin : public cAIPlugin {
 public:
  explicit cCountingPlugin(int serial) : serial(serial) {}
  void Release() override {
    ++Released;
    delete this;
  }
  // Answers the interface's serial: 1 for the first the library handed out.
  int* PickBotToKill(int) override { return &serial; }

 private:
  int serial;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int GetPlugin(cAIPlugin** plugin) {
  if (!plugin) return 0;
  *plugin = new cCountingPlugin(++HandedOut);
  return 1;
}

extern "C" __attribute__((visibility("default"))) int GetPluginVersion() { return AI_PLUGIN_INTERFACE_VERSION; }

// Read by the test through the library's own entry, never by the game.
extern "C" __attribute__((visibility("default"))) int PluginsReleased() { return Released; }
