#include "kernel/AiPlugin.h"

#include <cstdlib>

#include "platform/win/MessageBox.h"
#include "platform/win/Module.h"

cAIPlugin* AiPlugin = nullptr;
HMODULE AiPluginModule = nullptr;

namespace {
tGetPlugin PluginSource = nullptr;
const char* PluginLibrary = "Ai.Dll";

[[noreturn]] void PluginMissing(const char* text) {
  MessageBox(nullptr, text, "Ravonix 3", MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
  std::exit(-1);
}
}  // namespace

void LoadAiPlugin() {
  if (AiPlugin) {
    AiPlugin->Release();
    FreeLibrary(AiPluginModule);
    AiPluginModule = nullptr;
  }
  AiPlugin = nullptr;
  if (PluginSource) {
    PluginSource(&AiPlugin);
    return;
  }
  // A library that stayed loaded without an interface is taken again, not loaded twice.
  if (AiPluginModule) FreeLibrary(AiPluginModule);
  AiPluginModule = LoadLibrary(PluginLibrary);
  // A library that is there but cannot be loaded (cut, not a library) is damaged, not missing.
  if (!AiPluginModule && GetLastError() == DWORD(ERROR_BAD_FORMAT))
    PluginMissing("AI.DLL DAMAGED.\nPLEASE REINSTALL THE GAME!");
  if (!AiPluginModule) PluginMissing("AI.DLL NOT FOUND.\nPLEASE REINSTALL THE GAME!");
  const auto getPlugin = reinterpret_cast<tGetPlugin>(GetProcAddress(AiPluginModule, "GetPlugin"));
  const auto getVersion = reinterpret_cast<tGetPluginVersion>(GetProcAddress(AiPluginModule, "GetPluginVersion"));
  if (!getPlugin || !getVersion || getVersion() != AI_PLUGIN_INTERFACE_VERSION)
    PluginMissing("AI.DLL DAMAGED.\nPLEASE REINSTALL THE GAME!");
  getPlugin(&AiPlugin);
}

void SetAiPluginSource(tGetPlugin source) { PluginSource = source; }

void SetAiPluginLibrary(const char* name) { PluginLibrary = name ? name : "Ai.Dll"; }

void UnloadAiPlugin() {
  if (!AiPlugin) return;
  AiPlugin->Release();
  if (AiPluginModule) FreeLibrary(AiPluginModule);
  AiPluginModule = nullptr;
  AiPlugin = nullptr;
}
