/*
 * Carries the display values between sDisplaySettings and the registry, both ways driven by one
 * table of names and member pointers. A new value therefore needs a field and a row, and no change
 * to either function.
 */
#include "launcher/setmora/DisplaySettings.h"

namespace {

struct sValue {
  const char* name;
  DWORD sDisplaySettings::*field;
};
// In the order they are read and written.
constexpr sValue Values[] = {
    {"D3D_Adapter", &sDisplaySettings::adapter}, {"D3D_Width", &sDisplaySettings::width},
    {"D3D_Height", &sDisplaySettings::height},   {"D3D_BitDepth", &sDisplaySettings::bitDepth},
    {"D3D_VSync", &sDisplaySettings::vsync},     {"D3D_Trilinear", &sDisplaySettings::trilinear},
    {"D3D_CircleDVA", &sDisplaySettings::circleDVA},
};

}  // namespace

sDisplaySettings ReadDisplaySettings(tRegistryKey& key) {
  sDisplaySettings settings;
  key.Open(DisplaySettingsKey);
  for (const sValue& v : Values) {
    DWORD type = 0, size = 0;
    // The type is not looked at: any value of four bytes or more gives its first four, little-endian.
    const std::unique_ptr<BYTE[]> data = key.QueryValue(v.name, &type, &size);
    if (!data || size < sizeof(DWORD)) continue;
    const BYTE* b = data.get();
    // The bytes 0x20, 0x03, 0, 0 give 0x320, a width of 800.
    settings.*v.field = DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
  }
  key.Close();
  return settings;
}

bool WriteDisplaySettings(tRegistryKey& key, const sDisplaySettings& settings) {
  bool stored = key.Open(DisplaySettingsKey);
  for (const sValue& v : Values) {
    const DWORD value = settings.*v.field;
    BYTE data[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    // SetValue stands before the &&, so one failure does not keep the remaining values from being
    // written.
    stored = key.SetValue(v.name, REG_DWORD, data, sizeof data) && stored;
  }
  // Close comes first for the same reason: the key is closed even after a failure.
  return key.Close() && stored;
}
