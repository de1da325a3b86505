/*
 * Translates between the reverb library and the sound kit. Level environments are converted and
 * stored in a preset table by id, then applied from that table as the kit's global reverb. For
 * single sounds, game positions are scaled and sent to the library's source query, whose answer
 * becomes either a channel's reverb properties or a plain loudness factor between 0 and 1.
 */
#include "sound/SoundReverb.h"

#include "kernel/Log.h"
#include "sound/SoundManager.h"

namespace {
sEaxPoint EaxPoint(const cVector& v) {
  return {v.x * EAX_POSITION_SCALE, v.y * EAX_POSITION_SCALE, v.z * EAX_POSITION_SCALE};
}

void MoveListener(cEaxManager* eax, const cVector& position) {
  const sEaxPoint point = EaxPoint(position);
  // The environment that comes back is dropped; the call is made to move the library's listener.
  long environment = EMFLAG_NOENVIRONMENT;
  eax->GetListenerDynamicAttributes(0, &point, &environment, 1);
}
}  // namespace

int ReverbPresetOf(long environment) {
  // With 32 presets, 31 gives 31, while 32 and -1 both give -1. The test runs on the long, before
  // the narrowing cast.
  return environment >= 0 && environment < SOUND_REVERB_PRESETS ? int(environment) : -1;
}

FSOUND_REVERB_PROPERTIES ReverbOffPreset() {
  FSOUND_REVERB_PROPERTIES off{};
  FSOUND_Reverb_GetPreset(0, &off);
  return off;
}

FSOUND_REVERB_PROPERTIES ReverbFromEnvironment(const sEaxListenerProperties& e) {
  FSOUND_REVERB_PROPERTIES p{};
  p.Environment = e.Environment;
  p.EnvSize = e.EnvironmentSize;
  p.EnvDiffusion = e.EnvironmentDiffusion;
  p.Room = e.Room;
  p.RoomHF = e.RoomHF;
  // EAX 2 listener properties have no low-frequency, echo, modulation, reference, diffusion or
  // density values, so those fields get constants here and below.
  p.RoomLF = 0;
  p.DecayTime = e.DecayTime;
  p.DecayHFRatio = e.DecayHFRatio;
  p.DecayLFRatio = 1.0f;
  p.Reflections = e.Reflections;
  p.ReflectionsDelay = e.ReflectionsDelay;
  p.Reverb = e.Reverb;
  p.ReverbDelay = e.ReverbDelay;
  p.EchoTime = 0.25f;
  p.EchoDepth = 0.0f;
  p.ModulationTime = 0.25f;
  p.ModulationDepth = 0.0f;
  p.AirAbsorptionHF = e.AirAbsorptionHF;
  p.HFReference = 5000.0f;
  p.LFReference = 250.0f;
  p.RoomRolloffFactor = e.RoomRolloffFactor;
  p.Diffusion = 100.0f;
  p.Density = 100.0f;
  p.Flags = e.Flags;
  return p;
}

bool StoreEnvironmentPreset(tReverbPresets& presets, long id, const sEaxListenerProperties& environment) {
  const int preset = ReverbPresetOf(id);
  // Without this return, -1 would index in front of the table.
  if (preset < 0) {
    logWrite("***\tEaxManager environment id %ld out of range", id);
    return false;
  }
  presets[preset] = ReverbFromEnvironment(environment);
  return true;
}

bool ApplyEnvironmentReverb(const tReverbPresets& presets, long environment) {
  const int preset = ReverbPresetOf(environment);
  if (preset >= 0) return cSoundManager::SetReverbProperties(&presets[preset]);
  const FSOUND_REVERB_PROPERTIES off = ReverbOffPreset();
  return cSoundManager::SetReverbProperties(&off);
}

FSOUND_REVERB_CHANNELPROPERTIES ChannelReverbFromQuery(long obstruction, float obstructionLF, long occlusion,
                                                       float occlusionLF, float occlusionRoom) {
  FSOUND_REVERB_CHANNELPROPERTIES p{};
  p.Obstruction = int(obstruction);
  p.ObstructionLFRatio = obstructionLF;
  p.Occlusion = int(occlusion);
  p.OcclusionLFRatio = occlusionLF;
  p.OcclusionRoomRatio = occlusionRoom;
  p.OcclusionDirectRatio = 1.0f;
  p.AirAbsorptionFactor = 1.0f;
  return p;
}

bool SetEaxChannelOcclusion(cEaxManager* eax, int channel, const cVector& position, bool log) {
  if (!eax) return false;
  const sEaxPoint source = EaxPoint(position);
  long obstruction = 0, occlusion = 0;
  float obstructionLF = 0, occlusionLF = 0, occlusionRoom = 0;
  sEaxPoint point{};
  // On a failed query the channel keeps the reverb properties it had.
  if (eax->GetSourceDynamicAttributes(0, &source, &obstruction, &obstructionLF, &occlusion, &occlusionLF,
                                      &occlusionRoom, &point, 0) != EM_OK)
    return false;
  const FSOUND_REVERB_CHANNELPROPERTIES props =
      ChannelReverbFromQuery(obstruction, obstructionLF, occlusion, occlusionLF, occlusionRoom);
  cSoundManager::SetChannelReverbProperties(channel, &props);
  if (log) logWrite("%d, %f, %d, %f, %f", int(obstruction), obstructionLF, int(occlusion), occlusionLF, occlusionRoom);
  return true;
}

float OcclusionFactor(long obstruction, long occlusion) {
  const long level = obstruction != 0 ? obstruction : occlusion;
  // Maps -10000..0 millibels linearly to 0..1: -2500 gives 7500 * 0.0001 = 0.75. Values outside
  // that range are clamped.
  const float factor = float(level + 10000) * 0.0001f;
  return factor < 0.0f ? 0.0f : factor > 1.0f ? 1.0f : factor;
}

float EaxOcclusion(cEaxManager* eax, const cVector& listener, const cVector& source, const cVector& soundListener) {
  if (!eax) return 0.0f;
  // The query measures against the library's current listener, so the listener has to move first.
  MoveListener(eax, listener);
  const sEaxPoint at = EaxPoint(source);
  long obstruction = 0, occlusion = 0;
  const long result =
      eax->GetSourceDynamicAttributes(0, &at, &obstruction, nullptr, &occlusion, nullptr, nullptr, nullptr, 0);
  // Moved back before the result is looked at, so a failed query restores the listener too.
  MoveListener(eax, soundListener);
  return result == EM_OK ? OcclusionFactor(obstruction, occlusion) : 0.0f;
}
