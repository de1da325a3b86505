// The kit's reverb presets. The EFX preset list of OpenAL Soft holds the same rooms in EFX units; the kit's
// units are recovered from it (gains back to millibels) with the room sizes, which EFX folds into the density.
#include <AL/efx-presets.h>

#include <cmath>

#include "platform/sound/SoundKit.h"

namespace {

// One room: its EFX values plus the size in the kit's units, which the EFX structure has no field
// for.
struct sPresetSource {
  const char* name;
  EFXEAXREVERBPROPERTIES efx;
  float envSize;
};

// Indexed by preset number minus one, because number 0 is OFF and has its own constant below. The
// position also becomes the Environment value, so moving a row changes both which room a number
// means and what Environment it reports.
const sPresetSource PRESETS[FSOUND_PRESET_COUNT - 1] = {
    {"GENERIC", EFX_REVERB_PRESET_GENERIC, 7.5f},
    {"PADDEDCELL", EFX_REVERB_PRESET_PADDEDCELL, 1.4f},
    {"ROOM", EFX_REVERB_PRESET_ROOM, 1.9f},
    {"BATHROOM", EFX_REVERB_PRESET_BATHROOM, 1.4f},
    {"LIVINGROOM", EFX_REVERB_PRESET_LIVINGROOM, 2.5f},
    {"STONEROOM", EFX_REVERB_PRESET_STONEROOM, 11.6f},
    {"AUDITORIUM", EFX_REVERB_PRESET_AUDITORIUM, 21.6f},
    {"CONCERTHALL", EFX_REVERB_PRESET_CONCERTHALL, 19.6f},
    {"CAVE", EFX_REVERB_PRESET_CAVE, 14.6f},
    {"ARENA", EFX_REVERB_PRESET_ARENA, 36.2f},
    {"HANGAR", EFX_REVERB_PRESET_HANGAR, 50.3f},
    {"CARPETTEDHALLWAY", EFX_REVERB_PRESET_CARPETEDHALLWAY, 1.9f},
    {"HALLWAY", EFX_REVERB_PRESET_HALLWAY, 1.8f},
    {"STONECORRIDOR", EFX_REVERB_PRESET_STONECORRIDOR, 13.5f},
    {"ALLEY", EFX_REVERB_PRESET_ALLEY, 7.5f},
    {"FOREST", EFX_REVERB_PRESET_FOREST, 38.0f},
    {"CITY", EFX_REVERB_PRESET_CITY, 7.5f},
    {"MOUNTAINS", EFX_REVERB_PRESET_MOUNTAINS, 100.0f},
    {"QUARRY", EFX_REVERB_PRESET_QUARRY, 17.5f},
    {"PLAIN", EFX_REVERB_PRESET_PLAIN, 42.5f},
    {"PARKINGLOT", EFX_REVERB_PRESET_PARKINGLOT, 8.3f},
    {"SEWERPIPE", EFX_REVERB_PRESET_SEWERPIPE, 1.7f},
    {"UNDERWATER", EFX_REVERB_PRESET_UNDERWATER, 1.8f},
};

// Reverb switched off: the room and its high frequencies at silence.
const FSOUND_REVERB_PROPERTIES OFF = {
    .Environment = 0,
    .EnvSize = 7.5f,
    .EnvDiffusion = 1.0f,
    .Room = -10000,
    .RoomHF = -10000,
    .RoomLF = 0,
    .DecayTime = 1.0f,
    .DecayHFRatio = 1.0f,
    .DecayLFRatio = 1.0f,
    .Reflections = -2602,
    .ReflectionsDelay = 0.007f,
    .ReflectionsPan = {0, 0, 0},
    .Reverb = 200,
    .ReverbDelay = 0.011f,
    .ReverbPan = {0, 0, 0},
    .EchoTime = 0.25f,
    .EchoDepth = 0.0f,
    .ModulationTime = 0.25f,
    .ModulationDepth = 0.0f,
    .AirAbsorptionHF = -5.0f,
    .HFReference = 5000.0f,
    .LFReference = 250.0f,
    .RoomRolloffFactor = 0.0f,
    .Diffusion = 0.0f,
    .Density = 0.0f,
    .Flags = 0x33F,
};

// Converts a linear gain to hundredths of a decibel, 2000 * log10(gain), rounded to the nearest:
// 1.0 gives 0 and 0.5 gives -602. Zero has no finite logarithm, so it has to be caught first.
int Millibels(float gain) {
  if (gain <= 0.0001f) return -10000;  // a gain of 0.0000 in the list is silence
  return int(std::lround(2000.0 * std::log10(double(gain))));
}

}  // namespace

// Valid numbers run from 0 to FSOUND_PRESET_COUNT - 1; anything else gives null, so a caller can
// walk the names until null.
const char* FSOUND_Reverb_GetPresetName(int index) {
  if (index == 0) return "OFF";
  if (index < 1 || index >= FSOUND_PRESET_COUNT) return nullptr;
  return PRESETS[index - 1].name;
}

bool FSOUND_Reverb_GetPreset(int index, FSOUND_REVERB_PROPERTIES* props) {
  // A refused call leaves *props untouched.
  if (!props || index < 0 || index >= FSOUND_PRESET_COUNT) return false;
  if (index == 0) {
    *props = OFF;
    return true;
  }
  const sPresetSource& s = PRESETS[index - 1];
  const EFXEAXREVERBPROPERTIES& e = s.efx;
  FSOUND_REVERB_PROPERTIES p{};
  // GENERIC is preset 1 and gets Environment 0, the same value OFF carries, so Environment alone
  // does not tell the two apart.
  p.Environment = unsigned(index - 1);
  p.EnvSize = s.envSize;
  p.EnvDiffusion = e.flDiffusion;
  p.Room = Millibels(e.flGain);
  p.RoomHF = Millibels(e.flGainHF);
  p.RoomLF = Millibels(e.flGainLF);
  p.DecayTime = e.flDecayTime;
  p.DecayHFRatio = e.flDecayHFRatio;
  p.DecayLFRatio = e.flDecayLFRatio;
  p.Reflections = Millibels(e.flReflectionsGain);
  p.ReflectionsDelay = e.flReflectionsDelay;
  p.Reverb = Millibels(e.flLateReverbGain);
  p.ReverbDelay = e.flLateReverbDelay;
  for (int i = 0; i < 3; ++i) {
    p.ReflectionsPan[i] = e.flReflectionsPan[i];
    p.ReverbPan[i] = e.flLateReverbPan[i];
  }
  p.EchoTime = e.flEchoTime;
  p.EchoDepth = e.flEchoDepth;
  p.ModulationTime = e.flModulationTime;
  p.ModulationDepth = e.flModulationDepth;
  // EFX gives the loss as a gain, the kit wants millibels in a float: 0.9943 becomes -5, the value
  // OFF has too.
  p.AirAbsorptionHF = float(Millibels(e.flAirAbsorptionGainHF));
  p.HFReference = e.flHFReference;
  p.LFReference = e.flLFReference;
  p.RoomRolloffFactor = e.flRoomRolloffFactor;
  // These two are the same for all rooms in the table; the room's own EFX diffusion went into
  // EnvDiffusion above, and its size into EnvSize.
  p.Diffusion = 100.0f;
  p.Density = 100.0f;
  // Bit 0x20 follows the room's high-frequency decay limit; the lower five bits are set for each
  // room.
  p.Flags = e.iDecayHFLimit ? 0x3F : 0x1F;
  *props = p;
  return true;
}
