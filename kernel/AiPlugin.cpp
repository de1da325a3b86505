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
  // A library held from before (with or without an interface) is freed only once it is loaded again, so that it
  // stays mapped in between instead of being unloaded and loaded anew.
  if (AiPlugin) AiPlugin->Release();
  AiPlugin = nullptr;
  HMODULE held = AiPluginModule;
  AiPluginModule = nullptr;
  if (PluginSource) {
    if (held) FreeLibrary(held);
    PluginSource(&AiPlugin);
    return;
  }
  AiPluginModule = LoadLibrary(PluginLibrary);
  const DWORD error = GetLastError();
  if (held) FreeLibrary(held);
  // A library that is there but cannot be loaded (cut, not a library) is damaged, not missing.
  if (!AiPluginModule && error == DWORD(ERROR_BAD_FORMAT)) PluginMissing("AI.DLL DAMAGED.\nPLEASE REINSTALL THE GAME!");
  if (!AiPluginModule) PluginMissing("AI.DLL NOT FOUND.\nPLEASE REINSTALL THE GAME!");
  const auto getPlugin = reinterpret_cast<tGetPlugin>(GetProcAddress(AiPluginModule, "GetPlugin"));
  const auto getVersion = reinterpret_cast<tGetPluginVersion>(GetProcAddress(AiPluginModule, "GetPluginVersion"));
  if (!getPlugin || !getVersion || getVersion() != AI_PLUGIN_INTERFACE_VERSION)
    PluginMissing("AI.DLL DAMAGED.\nPLEASE REINSTALL THE GAME!");
  getPlugin(&AiPlugin);
}

void SetAiPluginSource(tGetPlugin source) { PluginSource = source; }

void SetAiPluginLibrary(const char* name) { PluginLibrary = name ? name : "Ai.Dll"; }

void ReleaseAiPlugin() {
  if (AiPlugin) AiPlugin->Release();
  AiPlugin = nullptr;
}

void UnloadAiPlugin() {
  ReleaseAiPlugin();
  if (AiPluginModule) FreeLibrary(AiPluginModule);
  AiPluginModule = nullptr;
}
