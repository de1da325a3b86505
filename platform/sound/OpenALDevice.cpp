// The OpenAL Soft device: one source per kit channel, inverse-distance-clamped rolloff, EFX reverb (the EAX
// reverb effect in one auxiliary slot, two lowpass filters per source). Positions arrive left-handed and are
// mirrored in z. The loopback variant renders the mix into memory for tests.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cmath>
#include <cstring>

#include "platform/sound/EfxReverb.h"
#include "platform/sound/SoundDevice.h"

namespace platform {
namespace {

constexpr float SPEED_OF_SOUND = 343.3f;

// spareBuffers is a subset of streamBuffers: a stream buffer is either spare or queued on the
// source. params keeps the values last given to Apply, which StreamQueue and Listener read back.
struct sVoice {
  ALuint source = 0;
  ALuint directFilter = 0, sendFilter = 0;
  std::vector<ALuint> spareBuffers;   // stream buffers finished and ready for refill
  std::vector<ALuint> streamBuffers;  // every stream buffer this voice made
  sVoiceParams params;
};

// A voice is a source made by Open and addressed by its index. Play attaches one whole buffer;
// StreamStart, StreamQueue and StreamProcessed run a queue of buffers instead. Both ways begin
// with ResetSource, so a voice can change between them, and Apply writes the full parameter set
// each time. Voice calls on a closed device do nothing or report failure.
class cOpenALDevice : public cSoundDevice {
 public:
  explicit cOpenALDevice(bool loop) : loopback(loop) {}
  ~cOpenALDevice() override { Close(); }

  std::vector<std::string> Drivers() override {
    if (loopback) return {"Loopback"};
    std::vector<std::string> names;
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
    const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    // The list is a run of null-terminated names ended by an empty one; the cap of 64 bounds the
    // walk.
    for (int n = 0; list && *list && n < 64; ++n) {
      names.emplace_back(list);
      list += std::strlen(list) + 1;
    }
    return names;
  }

  bool Open(int driver, int mixRate, int voiceCount) override {
    Close();
    if (loopback) {
      device = alcLoopbackOpenDeviceSOFT(nullptr);
    } else {
      const std::vector<std::string> names = Drivers();
      // driver indexes the list from Drivers; a value outside it, such as -1, opens the default
      // device.
      device = alcOpenDevice(driver >= 0 && driver < int(names.size()) ? names[driver].c_str() : nullptr);
    }
    if (!device) return false;
    efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    clock = alcIsExtensionPresent(device, "ALC_SOFT_device_clock") == ALC_TRUE;
    const ALCint attrs[] = {ALC_FREQUENCY,
                            mixRate,
                            ALC_MONO_SOURCES,
                            voiceCount,
                            ALC_MAX_AUXILIARY_SENDS,
                            1,
                            ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_SHORT_SOFT,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            0};
    // The format keys belong to loopback devices only; a real device takes the first six.
    ALCint plain[7];
    std::memcpy(plain, attrs, sizeof(ALCint) * 6);
    plain[6] = 0;
    context = alcCreateContext(device, loopback ? attrs : plain);
    if (!context || !alcMakeContextCurrent(context)) {
      Close();
      return false;
    }
    // Gain at distance d is ref / (ref + rolloff * (d - ref)), with d held between the reference
    // and maximum distances: reference 2, rolloff 1 and d 10 give 2 / 10 = 0.2.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    voices.resize(size_t(voiceCount));
    for (sVoice& v : voices) {
      alGenSources(1, &v.source);
      if (alGetError() != AL_NO_ERROR) {
        Close();
        return false;
      }
    }
    if (efx) MakeEffects();
    return true;
  }

  void Close() override {
    // Reached without a context when Open failed early or nothing was opened; only the device may
    // need closing.
    if (!context) {
      if (device) alcCloseDevice(device);
      device = nullptr;
      return;
    }
    // The order matters: AL refuses to delete a buffer still attached to a source, or an effect
    // slot still fed by one, so the sources go first. The context goes before its device.
    for (sVoice& v : voices) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
      alDeleteSources(1, &v.source);
      if (!v.streamBuffers.empty()) alDeleteBuffers(ALsizei(v.streamBuffers.size()), v.streamBuffers.data());
      if (v.directFilter) alDeleteFilters(1, &v.directFilter);
      if (v.sendFilter) alDeleteFilters(1, &v.sendFilter);
    }
    voices.clear();
    if (slot) alDeleteAuxiliaryEffectSlots(1, &slot);
    if (effect) alDeleteEffects(1, &effect);
    slot = effect = 0;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
  }

  bool HasReverb() override { return slot != 0; }

  // The handle is the AL buffer name itself, with 0 for failure. alBufferData copies the samples,
  // so pcm may be freed afterwards.
  int CreateBuffer(const sPcm& pcm, unsigned mode) override {
    if (!context || pcm.data.empty()) return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data.data(),
                 ALsizei(pcm.data.size() * sizeof(s16)), pcm.rate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    return int(buffer);
  }

  void DeleteBuffer(int buffer) override {
    if (!context) return;
    const ALuint b = ALuint(buffer);
    alDeleteBuffers(1, &b);
  }

  void Play(int voice, int buffer, const sVoiceParams& params) override {
    sVoice* v = Voice(voice);
    if (!v) return;
    // The reset must come first: AL rejects a new buffer on a playing source. It also marks the
    // voice paused, which Apply then overwrites with the caller's value.
    ResetSource(*v);
    alSourcei(v->source, AL_BUFFER, ALint(buffer));
    Apply(*v, params);
    if (!params.paused) alSourcePlay(v->source);
  }

  void Update(int voice, const sVoiceParams& params) override {
    sVoice* v = Voice(voice);
    if (!v) return;
    Apply(*v, params);
    // A source that has run to its end is AL_STOPPED and stays so; only a paused one or one not
    // yet started is set going.
    const ALint state = State(*v);
    if (params.paused && state == AL_PLAYING) alSourcePause(v->source);
    if (!params.paused && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(v->source);
  }

  void Stop(int voice) override {
    if (sVoice* v = Voice(voice)) ResetSource(*v);
  }

  bool Playing(int voice) override {
    sVoice* v = Voice(voice);
    if (!v) return false;
    const ALint state = State(*v);
    return state == AL_PLAYING || state == AL_PAUSED;
  }

  // Leaves an empty queue in the initial state: buffers come from StreamQueue, and Update starts
  // the source. params.loop should be false, as AL reports no processed buffers on a looping
  // source.
  void StreamStart(int voice, const sVoiceParams& params) override {
    sVoice* v = Voice(voice);
    if (!v) return;
    ResetSource(*v);
    Apply(*v, params);
  }

  bool StreamQueue(int voice, const s16* pcm, int frames, int channels, int rate) override {
    sVoice* v = Voice(voice);
    if (!v || frames <= 0) return false;
    alGetError();
    ALuint buffer = 0;
    // Reuses finished buffers before making new ones, so the pool grows only to the largest number
    // queued at once.
    if (!v->spareBuffers.empty()) {
      buffer = v->spareBuffers.back();
      v->spareBuffers.pop_back();
    } else {
      alGenBuffers(1, &buffer);
      if (alGetError() != AL_NO_ERROR) return false;
      v->streamBuffers.push_back(buffer);
    }
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm,
                 ALsizei(size_t(frames) * channels * sizeof(s16)), rate);
    alSourceQueueBuffers(v->source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
      v->spareBuffers.push_back(buffer);
      return false;
    }
    // A stream that ran dry between refills starts again where the new audio begins.
    if (State(*v) == AL_STOPPED && !v->params.paused) alSourcePlay(v->source);
    return true;
  }

  int StreamProcessed(int voice) override {
    sVoice* v = Voice(voice);
    if (!v) return 0;
    ALint done = 0;
    // The count is read once; buffers that finish during the loop wait for the next call. Each
    // unqueue takes the oldest one.
    alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &done);
    for (ALint i = 0; i < done; ++i) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(v->source, 1, &buffer);
      v->spareBuffers.push_back(buffer);
    }
    return done;
  }

  void Listener(const sListenerParams& p) override {
    if (!context) return;
    // Kept for Apply, which gives voices that start later the same rolloff.
    listener = p;
    alListener3f(AL_POSITION, p.pos[0], p.pos[1], -p.pos[2]);
    alListener3f(AL_VELOCITY, p.vel[0], p.vel[1], -p.vel[2]);
    const ALfloat orientation[6] = {p.forward[0], p.forward[1], -p.forward[2], p.up[0], p.up[1], -p.up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, p.gain);
    // AL wants the speed in world units: a distanceFactor of 100 gives 34330 units per second.
    alSpeedOfSound(SPEED_OF_SOUND * p.distanceFactor);
    alDopplerFactor(p.dopplerFactor);
    // 2D voices keep the rolloff of 0 set by Apply.
    for (sVoice& v : voices)
      if (v.params.is3D) alSourcef(v.source, AL_ROLLOFF_FACTOR, p.rolloffFactor);
  }

  void Reverb(const FSOUND_REVERB_PROPERTIES& props) override {
    if (!slot) return;
    const sEfxReverb e = EfxFromReverb(props);
    alEffectf(effect, AL_EAXREVERB_DENSITY, e.density);
    alEffectf(effect, AL_EAXREVERB_DIFFUSION, e.diffusion);
    alEffectf(effect, AL_EAXREVERB_GAIN, e.gain);
    alEffectf(effect, AL_EAXREVERB_GAINHF, e.gainHF);
    alEffectf(effect, AL_EAXREVERB_GAINLF, e.gainLF);
    alEffectf(effect, AL_EAXREVERB_DECAY_TIME, e.decayTime);
    alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, e.decayHFRatio);
    alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, e.decayLFRatio);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, e.reflectionsGain);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, e.reflectionsDelay);
    alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, e.reflectionsPan);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, e.lateReverbGain);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, e.lateReverbDelay);
    alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, e.lateReverbPan);
    alEffectf(effect, AL_EAXREVERB_ECHO_TIME, e.echoTime);
    alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, e.echoDepth);
    alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, e.modulationTime);
    alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, e.modulationDepth);
    alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, e.airAbsorptionGainHF);
    alEffectf(effect, AL_EAXREVERB_HFREFERENCE, e.hfReference);
    alEffectf(effect, AL_EAXREVERB_LFREFERENCE, e.lfReference);
    alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, e.roomRolloffFactor);
    alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, e.decayHFLimit ? AL_TRUE : AL_FALSE);
    // The slot works on a copy of the effect's parameters, so the new values are heard only after
    // the effect is attached again.
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, ALint(effect));
  }

  long long OutputMs() override {
    if (!device || !clock) return -1;
    ALCint64SOFT ns = 0;
    alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
    // Whole milliseconds, rounded down: 2500000 ns gives 2.
    return ns / 1000000;
  }

  bool Render(s16* out, int frames) {
    if (!loopback || !device || !context) return false;
    // out must have room for frames * 2 samples, since Open asked for stereo shorts.
    alcRenderSamplesSOFT(device, out, frames);
    return true;
  }

 private:
  sVoice* Voice(int voice) {
    if (!context || voice < 0 || voice >= int(voices.size())) return nullptr;
    return &voices[voice];
  }

  ALint State(const sVoice& v) {
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state;
  }

  // Stops the source and detaches everything queued; stream buffers become spare again.
  void ResetSource(sVoice& v) {
    // AL lets the queue be emptied through AL_BUFFER only while the source is neither playing nor
    // paused, hence the stop first.
    alSourceStop(v.source);
    alSourceRewind(v.source);  // back to the initial state, so that a paused start can be resumed
    alSourcei(v.source, AL_BUFFER, 0);
    v.spareBuffers = v.streamBuffers;
    v.params.paused = true;
  }

  void MakeEffects() {
    alGetError();
    alGenEffects(1, &effect);
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    alGenAuxiliaryEffectSlots(1, &slot);
    // One check covers the effect and the slot. On failure both end as 0, which HasReverb, Reverb
    // and Apply take as no reverb, and the voices get no filters.
    if (alGetError() != AL_NO_ERROR) {
      if (slot) alDeleteAuxiliaryEffectSlots(1, &slot);
      if (effect) alDeleteEffects(1, &effect);
      slot = effect = 0;
      return;
    }
    for (sVoice& v : voices) {
      alGenFilters(1, &v.directFilter);
      alFilteri(v.directFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
      alGenFilters(1, &v.sendFilter);
      alFilteri(v.sendFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    }
    FSOUND_REVERB_PROPERTIES off{};
    // The slot starts with preset 0 rather than AL's default reverb settings.
    FSOUND_Reverb_GetPreset(0, &off);
    Reverb(off);
  }

  void Apply(sVoice& v, const sVoiceParams& p) {
    v.params = p;
    const ALuint s = v.source;
    alSourcef(s, AL_GAIN, p.gain);
    // AL needs a pitch above zero, so 0 becomes 0.001; fmax also turns NaN into 0.001.
    alSourcef(s, AL_PITCH, std::fmin(std::fmax(p.pitch, 0.001f), 16.0f));
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (p.is3D) {
      // Undoes the 2D settings, as the source may last have played a flat sound.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(s, AL_POSITION, p.pos[0], p.pos[1], -p.pos[2]);
      alSource3f(s, AL_VELOCITY, p.vel[0], p.vel[1], -p.vel[2]);
      alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance);
      alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
      alSourcef(s, AL_ROLLOFF_FACTOR, listener.rolloffFactor);
    } else {
      // 2D: at unit distance around the listener's head, panned, never attenuated or shifted.
      const float pan = std::fmin(1.0f, std::fmax(-1.0f, p.pan));
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      // The square root keeps the point at distance 1, and the clamp keeps its argument from going
      // negative: pan 0.6 gives (0.6, 0, -0.8). Negative z lies ahead of the listener.
      alSource3f(s, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
      alSource3f(s, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    }
    if (slot) {
      const sEfxChannel e = EfxFromChannel(p.reverb);
      alFilterf(v.directFilter, AL_LOWPASS_GAIN, e.directGain);
      alFilterf(v.directFilter, AL_LOWPASS_GAINHF, e.directGainHF);
      // A source copies the filter's values when it is attached, so each change needs attaching
      // again.
      alSourcei(s, AL_DIRECT_FILTER, ALint(v.directFilter));
      alFilterf(v.sendFilter, AL_LOWPASS_GAIN, e.sendGain);
      alFilterf(v.sendFilter, AL_LOWPASS_GAINHF, e.sendGainHF);
      // Only 3D voices feed the reverb; a 2D voice has its send switched off.
      alSource3i(s, AL_AUXILIARY_SEND_FILTER, p.is3D ? ALint(slot) : AL_EFFECTSLOT_NULL, 0, ALint(v.sendFilter));
    }
  }

  bool loopback;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool efx = false;
  bool clock = false;
  ALuint effect = 0, slot = 0;
  std::vector<sVoice> voices;
  sListenerParams listener;
};

}  // namespace

std::unique_ptr<cSoundDevice> MakeOpenALDevice(bool loopback) { return std::make_unique<cOpenALDevice>(loopback); }

bool RenderOpenALLoopback(cSoundDevice* device, s16* out, int frames) {
  // The cast gives null for a null device or one of another class, and the function then returns
  // false.
  auto* al = dynamic_cast<cOpenALDevice*>(device);
  return al && out && frames > 0 && al->Render(out, frames);
}

}  // namespace platform
