// A library with both entries, built against an interface version the game does not know.
struct cAIPlugin;
extern "C" __attribute__((visibility("default"))) int GetPlugin(cAIPlugin** plugin) {
  if (plugin) *plugin = nullptr;
  return 1;
}
extern "C" __attribute__((visibility("default"))) int GetPluginVersion() { return 0x7FFF; }
