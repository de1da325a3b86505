// The kit's reverb properties (EAX units: millibels, seconds) mapped onto OpenAL EFX: the EAX reverb effect of
// the one auxiliary slot, and the two lowpass filters of a source (direct path and reverb send). A level of m
// millibels is the gain 10^(m/2000). Values are clamped to the EFX ranges; NaN takes the range's low end.
#pragma once
#include "platform/sound/SoundKit.h"

namespace platform {

struct sEfxReverb {
  float density, diffusion, gain, gainHF, gainLF, decayTime, decayHFRatio, decayLFRatio;
  float reflectionsGain, reflectionsDelay, reflectionsPan[3];
  float lateReverbGain, lateReverbDelay, lateReverbPan[3];
  float echoTime, echoDepth, modulationTime, modulationDepth;
  float airAbsorptionGainHF, hfReference, lfReference, roomRolloffFactor;
  bool decayHFLimit;
};

struct sEfxChannel {
  float directGain, directGainHF;  // lowpass on the dry path
  float sendGain, sendGainHF;      // lowpass on the send to the reverb slot
};

float MillibelsToGain(float millibels);
sEfxReverb EfxFromReverb(const FSOUND_REVERB_PROPERTIES& props);
sEfxChannel EfxFromChannel(const FSOUND_REVERB_CHANNELPROPERTIES& props);

}  // namespace platform
