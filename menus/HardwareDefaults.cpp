/*
 * Measures the machine and turns the result into default settings. Detect reduces processor,
 * memory, shader and adapter facts to a few stored numbers, and the Apply methods compare these
 * with fixed thresholds, so Detect must run before them. Each choice is written both to the
 * caller's record and to the matching variable, which keeps the two in step. ApplySkinning stands
 * apart: it is static, uses none of the stored numbers and asks the device itself.
 */
#include "menus/HardwareDefaults.h"

#include "Graphics_Engine/Render.h"
#include "kernel/Log.h"
#include "kernel/SystemInfo.h"
#include "kernel/Variables.h"
#include "sound/SoundManager.h"

namespace {

struct sAdapterLevel {
  u32 vendor;
  u32 device;
  s32 level;  // effect and graphics level of that adapter
};

// Exact vendor and device pairs whose level replaces the one derived from video memory, for
// effects and graphics but not for textures. The search stops at the first match, so a second row
// for the same pair would have no effect.
constexpr sAdapterLevel ADAPTER_LEVELS[] = {
    {0x1002, 0x4144, 3}, {0x1002, 0x4150, 3}, {0x1002, 0x4152, 3}, {0x1002, 0x4164, 3}, {0x1002, 0x4170, 3},
    {0x1002, 0x4172, 3}, {0x1002, 0x4E44, 3}, {0x1002, 0x4E45, 3}, {0x1002, 0x4E48, 3}, {0x1002, 0x4E64, 3},
    {0x1002, 0x4E65, 3}, {0x1002, 0x4E68, 3}, {0x1002, 0x4966, 2}, {0x1002, 0x514C, 2}, {0x1002, 0x5940, 2},
    {0x1002, 0x5941, 2}, {0x1002, 0x5960, 2}, {0x1002, 0x5961, 2}, {0x10DE, 0x0100, 0}, {0x10DE, 0x0101, 0},
    {0x10DE, 0x0102, 0}, {0x10DE, 0x0103, 0}, {0x10DE, 0x0110, 0}, {0x10DE, 0x0111, 0}, {0x10DE, 0x0112, 0},
    {0x10DE, 0x0113, 0}, {0x10DE, 0x0150, 0}, {0x10DE, 0x0171, 0}, {0x10DE, 0x0172, 0}, {0x10DE, 0x0200, 1},
    {0x10DE, 0x0201, 1}, {0x10DE, 0x0202, 1}, {0x10DE, 0x0322, 1}, {0x10DE, 0x0250, 3}, {0x10DE, 0x0253, 2}};

constexpr u32 PS_1_4 = 0x0104;
constexpr u32 PS_1_1 = 0x0101;
constexpr u32 VS_1_1 = 0x0101;

void SetInt(const char* name, int value) { cVariables::CreateAVar(name, value); }

}  // namespace

void cHardwareDefaults::Detect(const cRender* render) {
  sHardwareFacts facts;
  facts.cpuMHz = cSystemInfo::GetFreq();
  if (render) {
    facts.videoMemoryBytes = render->GetVideoMemory();
    facts.hardwareVertexProcessing = render->GetDevice() && !render->InSoftwareVPMode();
    // Zeroed so that no random version is used. Direct3D puts a marker in the upper half of the
    // version word, hence the mask below: 0xFFFF0104 becomes 0x0104 and can be compared with
    // PS_1_4.
    D3DCAPS8 caps{};
    if (render->GetDevice() && SUCCEEDED(render->GetDevice()->GetDeviceCaps(&caps)))
      facts.pixelShaderVersion = caps.PixelShaderVersion & 0xFFFF;
    facts.vendorId = render->GetVendorId();
    facts.deviceId = render->GetDeviceId();
  }
  Detect(facts);
}

void cHardwareDefaults::Detect(const sHardwareFacts& facts) {
  // Clamped to 800 to 2400, so CpuMHz / 800 lies between 1 and 3, and a test for 2 or more means
  // at least 1600 MHz.
  CpuMHz = facts.cpuMHz < 800 ? 800 : facts.cpuMHz > 2400 ? 2400 : s32(facts.cpuMHz);
  VideoMemoryMB = s32(facts.videoMemoryBytes / 1024 / 1024);
  // Hardware vertex processing with pixel shader 1.1 scores 1250, and with 1.4 or later 1500.
  // Without it the score is at most 500, so the limit of 1000 in ApplyDetail can be reached only
  // with hardware vertex processing.
  s32 score = facts.hardwareVertexProcessing ? 1000 : 0;
  if (facts.pixelShaderVersion >= PS_1_4)
    score += 500;
  else if (facts.pixelShaderVersion >= PS_1_1)
    score += 250;
  ShaderScore = score < 0 ? 0 : score > 1500 ? 1500 : score;
  VendorId = facts.vendorId;
  DeviceId = facts.deviceId;
}

void cHardwareDefaults::ApplySettingsDefaults(sGameSettings* settings) {
  ApplySound(settings);
  ApplyQuality(settings);
}

void cHardwareDefaults::ApplySound(sGameSettings* s) {
  if (cSoundManager::GetHardware()) {
    s->hardwareSound = 1;
    s->eax = cSoundManager::GetEAX() ? 1 : 0;
  } else {
    s->hardwareSound = 0;
    s->eax = 0;
  }
  SetInt("Sound.EAX", s->eax);
  SetInt("Sound.Hardware", s->hardwareSound);
  // Integer division: 1600 MHz gives 2 and quality 1, while 1599 gives 1 and quality 0.
  s->soundQuality = CpuMHz / 800 >= 2 ? 1 : 0;
  SetInt("Sound.Quality", s->soundQuality);
}

void cHardwareDefaults::ApplyQuality(sGameSettings* s) {
  // The limits lie a little under 128, 64 and 32 MB, so a card that reports 121 MB still gets
  // level 3. Exactly 120 MB gets level 2.
  const s32 level = VideoMemoryMB > 120 ? 3 : VideoMemoryMB > 60 ? 2 : VideoMemoryMB > 30 ? 1 : 0;
  s->textureQuality = s->effectQuality = s->graphicsQuality = level;
  s->shadows = CpuMHz / 800 >= 2 ? 1 : 0;
  SetInt("Graphics.Shadow", s->shadows);
  for (const sAdapterLevel& a : ADAPTER_LEVELS)
    if (a.vendor == VendorId && a.device == DeviceId) {
      s->effectQuality = s->graphicsQuality = a.level;
      break;
    }
  SetInt("Graphics.TextureQuality", s->textureQuality);
  // Reversed as in cGameMenu::ApplySettings: level 3 is published as 0.
  SetInt("Graphics.EffectQuality", 3 - s->effectQuality);
  SetInt("Graphics.GraphicsQuality", 3 - s->graphicsQuality);
}

void cHardwareDefaults::ApplyDetail(sProfile* p) {
  p->ragdolls = CpuMHz > 1800 ? 1 : 0;
  // Both options share one result and need a score of at least 1000 and more than 1500 MHz; the
  // effects below are content with more than 1000 MHz.
  p->detailObjects = p->detailTextures = ShaderScore >= 1000 && CpuMHz > 1500 ? 1 : 0;
  p->effects = ShaderScore >= 1000 && CpuMHz > 1000 ? 1 : 0;
  SetInt("Graphics.Ragdoll", p->ragdolls);
  SetInt("Graphics.DetailObjects", p->detailObjects);
  SetInt("Graphics.DetailTexture", p->detailTextures);
  SetInt("Graphics.Effects", p->effects);
}

void cHardwareDefaults::ApplySkinning(const cRender* render) {
  D3DCAPS8 caps{};
  const bool device = render && render->GetDevice() && SUCCEEDED(render->GetDevice()->GetDeviceCaps(&caps));
  // Without a renderer, a device or readable capabilities, both arguments come out as false and 0,
  // which turns skinning off.
  ApplySkinning(device && !render->InSoftwareVPMode(), device ? caps.VertexShaderVersion & 0xFFFF : 0);
}

void cHardwareDefaults::ApplySkinning(bool hardwareVertexProcessing, u32 vertexShaderVersion) {
  if (cVariables::FindAVar("Graphics.UseVSSkinning")) return;
  const int on = hardwareVertexProcessing && vertexShaderVersion >= VS_1_1 ? 1 : 0;
  SetInt("Graphics.UseVSSkinning", on);
  logWrite("---\tVertex shader skinning: %s", on ? "on" : "off");
}
