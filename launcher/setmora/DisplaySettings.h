// The seven display values of the options library under "software\morvane\ravxgame", with the library's own
// defaults (the game keeps fallbacks of its own for the six it reads).
#pragma once
#include "launcher/setmora/RegistryKey.h"

// The game's own picture size, which the dialog offers until the player stores another.
constexpr DWORD DefaultWidth = 800, DefaultHeight = 600;

struct sDisplaySettings {
  DWORD adapter = 0;
  DWORD width = DefaultWidth;
  DWORD height = DefaultHeight;
  DWORD bitDepth = 32;
  DWORD vsync = 1;
  DWORD trilinear = 0;
  DWORD circleDVA = 0;  // dynamic vertex buffers
};

constexpr const char* DisplaySettingsKey = "ravxgame";

// Each value missing or shorter than four bytes keeps its default.
sDisplaySettings ReadDisplaySettings(tRegistryKey& key);
// All seven, every time; false when any of them was not stored.
bool WriteDisplaySettings(tRegistryKey& key, const sDisplaySettings& settings);
