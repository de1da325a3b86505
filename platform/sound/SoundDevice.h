// What the sound kit needs of an output: buffers, voices (one per kit channel), the listener and the reverb. The
// kit keeps channel allocation, handles, decoding and streams; a device only renders. The devices: OpenAL Soft
// (a real output, or its loopback device that renders into memory), a silent one for the no-sound output, and a
// recording device that the test programs register.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/Decoder.h"
#include "platform/sound/SoundKit.h"

namespace platform {

constexpr int SOUND_CHANNELS = 128;

// One voice's parameters in the kit's (left-handed) coordinates; the device converts.
struct sVoiceParams {
  float gain = 1.0f;   // channel volume / 255
  float pitch = 1.0f;  // frequency / the buffer's native rate
  bool is3D = false;   // 2D voices ignore position, velocity and distance
  float pan = 0.0f;    // -1 left .. 1 right, 2D voices only
  float pos[3] = {0, 0, 0};
  float vel[3] = {0, 0, 0};
  float minDistance = 1.0f;
  float maxDistance = 1000000000.0f;
  bool loop = false;
  bool paused = false;
  FSOUND_REVERB_CHANNELPROPERTIES reverb{};
};

struct sListenerParams {
  float pos[3] = {0, 0, 0};
  float vel[3] = {0, 0, 0};
  float forward[3] = {0, 0, 1};
  float up[3] = {0, 1, 0};
  float gain = 1.0f;  // the master volume of samples and streams
  float distanceFactor = 1.0f;
  float dopplerFactor = 1.0f;
  float rolloffFactor = 1.0f;
};

class cSoundDevice {
 public:
  virtual ~cSoundDevice() = default;
  virtual std::vector<std::string> Drivers() = 0;
  virtual bool Open(int driver, int mixRate, int voices) = 0;
  virtual void Close() = 0;
  virtual bool HasReverb() = 0;
  // A buffer id (> 0) or 0 when the device refuses the buffer for this kit mode.
  virtual int CreateBuffer(const sPcm& pcm, unsigned mode) = 0;
  virtual void DeleteBuffer(int buffer) = 0;
  // Starts a sample voice (set up but silent while params.paused).
  virtual void Play(int voice, int buffer, const sVoiceParams& params) = 0;
  virtual void Update(int voice, const sVoiceParams& params) = 0;
  virtual void Stop(int voice) = 0;
  // True while the voice sounds or waits paused; false once a sample ended or a stream ran dry.
  virtual bool Playing(int voice) = 0;
  // Streams: an empty queue is started, buffers are queued behind, finished buffers are counted and dropped.
  virtual void StreamStart(int voice, const sVoiceParams& params) = 0;
  virtual bool StreamQueue(int voice, const s16* pcm, int frames, int channels, int rate) = 0;
  virtual int StreamProcessed(int voice) = 0;
  virtual void Listener(const sListenerParams& params) = 0;
  virtual void Reverb(const FSOUND_REVERB_PROPERTIES& props) = 0;
  virtual void Commit() {}
  // Milliseconds of sound the output has mixed since it opened; -1 where the device keeps no such clock.
  virtual long long OutputMs() { return -1; }
};

// Which device the next FSOUND_Init opens.
enum class eSoundDevice { OpenAL, Loopback, Recording };
void SoundKitSelectDevice(eSoundDevice device);
// Opens the OpenAL device (its driver list too) on a thread of its own, so that it opens while the caller goes on
// with other start-up work; the next FSOUND_Init that asks for the same driver and rate at the OpenAL output
// waits for it and takes it, with its success or failure. Nothing while the kit runs or another device is selected.
void SoundKitOpenAhead(int driver, int mixRate);
// The maker of the Recording device, which the kit does not build itself; without one that choice stays silent.
void SoundKitRegisterDevice(eSoundDevice device, std::unique_ptr<cSoundDevice> (*make)());
// The device FSOUND_Init opened (null while the kit is closed).
cSoundDevice* SoundKitDevice();
// Renders mixed interleaved stereo from the loopback device; false when the loopback device is not open.
bool SoundKitRenderLoopback(s16* out, int frames);
// Where the mix stands, in milliseconds since the output opened (what a file-writing output has written); -1 while
// the kit is closed or its device keeps no clock.
long long SoundKitOutputMs();
// The hardware channel count the kit reports (only chooses menu defaults); 32 unless set.
void SoundKitSetHardwareChannels(int count);
// Why the last sample or stream image was refused ("" when none was).
const char* SoundKitLastRefusal();

}  // namespace platform
