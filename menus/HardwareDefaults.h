// Sound and graphics settings that suit the machine, chosen from the processor clock, the video memory, the
// device's vertex processing and pixel shader version, and the adapter's vendor and device identifiers.
#pragma once
#include "kernel/Types.h"
#include "menus/MenuRecords.h"

class cRender;

// What Detect measures; tests fill it directly.
struct sHardwareFacts {
  u32 cpuMHz = 0;
  bool hardwareVertexProcessing = false;
  u32 pixelShaderVersion = 0;  // major << 8 | minor
  u32 videoMemoryBytes = 0;
  u32 vendorId = 0, deviceId = 0;
};

class cHardwareDefaults {
 public:
  // Reads the facts from the processor and the renderer (null: no device, no shader score, no memory).
  void Detect(const cRender* render);
  void Detect(const sHardwareFacts& facts);
  void ApplySettingsDefaults(sGameSettings* settings);
  void ApplyProfileDefaults(sProfile* profile) { ApplyDetail(profile); }
  void ApplySound(sGameSettings* settings);
  void ApplyQuality(sGameSettings* settings);
  void ApplyDetail(sProfile* profile);
  // Vertex-shader skinning ("Graphics.UseVSSkinning") where the device runs vertex shaders 1.1 or later in hardware,
  // chosen at every start before models load; a value the start-up settings gave is kept.
  static void ApplySkinning(const cRender* render);
  static void ApplySkinning(bool hardwareVertexProcessing, u32 vertexShaderVersion);

  s32 CpuMHz = 0;
  s32 ShaderScore = 0;
  s32 VideoMemoryMB = 0;
  u32 VendorId = 0;
  u32 DeviceId = 0;
};
