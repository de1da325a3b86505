#include "platform/sound/EfxReverb.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

float Clamp(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;  // NaN too
  return v > hi ? hi : v;
}

// Gain of a level in millibels, within [0, hi].
float Gain(float millibels, float hi) { return Clamp(MillibelsToGain(millibels), 0.0f, hi); }

}  // namespace

float MillibelsToGain(float millibels) {
  if (!(millibels > -10000.0f)) return 0.0f;  // -10000 mB is silence, and NaN is treated as it
  return std::pow(10.0f, std::min(millibels, 2000.0f) / 2000.0f);
}

sEfxReverb EfxFromReverb(const FSOUND_REVERB_PROPERTIES& p) {
  sEfxReverb e{};
  const float size = Clamp(p.EnvSize, 1.0f, 100.0f);
  e.density = std::min(1.0f, size * size * size / 16.0f);
  e.diffusion = Clamp(p.EnvDiffusion, 0.0f, 1.0f);
  e.gain = Gain(float(p.Room), 1.0f);
  e.gainHF = Gain(float(p.RoomHF), 1.0f);
  e.gainLF = Gain(float(p.RoomLF), 1.0f);
  e.decayTime = Clamp(p.DecayTime, 0.1f, 20.0f);
  e.decayHFRatio = Clamp(p.DecayHFRatio, 0.1f, 2.0f);
  e.decayLFRatio = Clamp(p.DecayLFRatio, 0.1f, 2.0f);
  e.reflectionsGain = Gain(float(p.Reflections), 3.16f);
  e.reflectionsDelay = Clamp(p.ReflectionsDelay, 0.0f, 0.3f);
  e.lateReverbGain = Gain(float(p.Reverb), 10.0f);
  e.lateReverbDelay = Clamp(p.ReverbDelay, 0.0f, 0.1f);
  for (int i = 0; i < 3; ++i) {
    e.reflectionsPan[i] = Clamp(p.ReflectionsPan[i], -1.0f, 1.0f);
    e.lateReverbPan[i] = Clamp(p.ReverbPan[i], -1.0f, 1.0f);
  }
  e.echoTime = Clamp(p.EchoTime, 0.075f, 0.25f);
  e.echoDepth = Clamp(p.EchoDepth, 0.0f, 1.0f);
  e.modulationTime = Clamp(p.ModulationTime, 0.04f, 4.0f);
  e.modulationDepth = Clamp(p.ModulationDepth, 0.0f, 1.0f);
  e.airAbsorptionGainHF = Clamp(MillibelsToGain(p.AirAbsorptionHF), 0.892f, 1.0f);
  e.hfReference = Clamp(p.HFReference, 1000.0f, 20000.0f);
  e.lfReference = Clamp(p.LFReference, 20.0f, 1000.0f);
  e.roomRolloffFactor = Clamp(p.RoomRolloffFactor, 0.0f, 10.0f);
  e.decayHFLimit = (p.Flags & FSOUND_REVERB_FLAGS_DECAYHFLIMIT) != 0;
  return e;
}

// Obstruction muffles the dry path only; occlusion muffles it (scaled by the direct ratio) and the reverb send
// (scaled by the room ratio). The LF ratios say how much of the high-frequency level reaches the low end. An EFX
// lowpass has an overall gain and a high-frequency gain relative to it.
sEfxChannel EfxFromChannel(const FSOUND_REVERB_CHANNELPROPERTIES& p) {
  const float obstruction = Clamp(float(p.Obstruction), -10000.0f, 0.0f);
  const float occlusion = Clamp(float(p.Occlusion), -10000.0f, 0.0f);
  const float obstructionLF = Clamp(p.ObstructionLFRatio, 0.0f, 1.0f);
  const float occlusionLF = Clamp(p.OcclusionLFRatio, 0.0f, 1.0f);
  const float directRatio = Clamp(p.OcclusionDirectRatio, 0.0f, 10.0f);
  const float roomRatio = Clamp(p.OcclusionRoomRatio, 0.0f, 10.0f);
  const float direct = Clamp(float(p.Direct), -10000.0f, 0.0f);
  const float directHF = Clamp(float(p.DirectHF), -10000.0f, 0.0f);
  const float room = Clamp(float(p.Room), -10000.0f, 0.0f);
  const float roomHF = Clamp(float(p.RoomHF), -10000.0f, 0.0f);

  const float dryHF = direct + directHF + obstruction + occlusion * directRatio;
  const float dryLF = direct + obstruction * obstructionLF + occlusion * directRatio * occlusionLF;
  const float sendHF = room + roomHF + occlusion * roomRatio;
  const float sendLF = room + occlusion * roomRatio * occlusionLF;
  auto split = [](float lfMb, float hfMb, float& gain, float& gainHF) {
    gain = Gain(lfMb, 1.0f);
    gainHF = gain > 0.0f ? Clamp(MillibelsToGain(hfMb) / gain, 0.0f, 1.0f) : 0.0f;
  };
  sEfxChannel e{};
  split(dryLF, dryHF, e.directGain, e.directGainHF);
  split(sendLF, sendHF, e.sendGain, e.sendGainHF);
  return e;
}

}  // namespace platform
