/*
 * Converts the sound kit's reverb presets to EAX 2 listener properties and finds a preset's index
 * by name.
 */
#include <cctype>

#include "platform/eax/EaxDataSet.h"
#include "platform/sound/SoundKit.h"

bool EaxPropsFromPreset(int preset, sEaxListenerProperties* props) {
  FSOUND_REVERB_PROPERTIES r;
  // The initialiser below is positional and must follow the field order of sEaxListenerProperties;
  // its mask keeps Flags within the 0xFF that EaxDataCheck allows.
  if (!props || !FSOUND_Reverb_GetPreset(preset, &r)) return false;
  *props = sEaxListenerProperties{
      r.Room,   r.RoomHF,      r.RoomRolloffFactor, r.DecayTime, r.DecayHFRatio, r.Reflections,     r.ReflectionsDelay,
      r.Reverb, r.ReverbDelay, r.Environment,       r.EnvSize,   r.EnvDiffusion, r.AirAbsorptionHF, r.Flags & 0xFF};
  return true;
}

int EaxPresetByName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < FSOUND_PRESET_COUNT; ++i) {
    const char* p = FSOUND_Reverb_GetPresetName(i);
    // Only the caller's name is upper-cased, so the match relies on capitals in the kit's names.
    // Both must end together: "HANG" does not match "HANGAR".
    size_t k = 0;
    while (p[k] && name[k] && std::toupper((unsigned char)name[k]) == p[k]) ++k;
    if (!p[k] && !name[k]) return i;
  }
  return -1;
}
