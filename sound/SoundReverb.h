// The reverb side of the level sound, between the reverb library (platform/eax) and the sound manager: the kit's
// global reverb made from the environment the listener stands in, and a channel's obstruction and occlusion from
// the library's source query. The library's positions are ten times the game's.
#pragma once
#include "kernel/Vector.h"
#include "platform/eax/EaxManager.h"
#include "platform/sound/SoundKit.h"

// The level's preset table: 0..23 the kit's built-in presets, the rest from the level's files. Environment ids
// of the data set select the preset of the same number.
constexpr int SOUND_REVERB_PRESETS = 32;
constexpr float EAX_POSITION_SCALE = 10.0f;

typedef FSOUND_REVERB_PROPERTIES tReverbPresets[SOUND_REVERB_PRESETS];

// The preset an environment id selects, or -1 when the id lies outside the table (also for "no environment").
int ReverbPresetOf(long environment);
// The global reverb with EAX off or outside every environment.
FSOUND_REVERB_PROPERTIES ReverbOffPreset();
// The kit's reverb properties made from an environment's EAX 2 listener properties.
FSOUND_REVERB_PROPERTIES ReverbFromEnvironment(const sEaxListenerProperties& environment);
// Fills the preset that environment `id` selects; an id outside the table is logged and stores nothing.
bool StoreEnvironmentPreset(tReverbPresets& presets, long id, const sEaxListenerProperties& environment);
// Sets the kit's global reverb to the environment's preset, or to OFF for none or an id outside the table.
bool ApplyEnvironmentReverb(const tReverbPresets& presets, long environment);

// A channel's reverb properties from a source query: the five values, direct ratio and air absorption 1, the rest 0.
FSOUND_REVERB_CHANNELPROPERTIES ChannelReverbFromQuery(long obstruction, float obstructionLF, long occlusion,
                                                       float occlusionLF, float occlusionRoom);
// Asks the library about a source at `position` (game units) and sets the channel's occlusion from the answer;
// nothing without a library or when the query fails. With `log` the five values are logged.
bool SetEaxChannelOcclusion(cEaxManager* eax, int channel, const cVector& position, bool log);
// How freely sound passes from `source` to `listener`: 1 free, 0 fully blocked (also without a library or when
// the query fails). The library's listener is moved back to `soundListener` afterwards.
float EaxOcclusion(cEaxManager* eax, const cVector& listener, const cVector& source, const cVector& soundListener);
// The factor of a query's answer: the obstruction when it is not 0, else the occlusion (millibels).
float OcclusionFactor(long obstruction, long occlusion);
