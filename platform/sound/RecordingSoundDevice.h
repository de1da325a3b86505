// The recording device: renders nothing, keeps every buffer, voice and listener setting for tests to read, and
// writes one line per device call. Select it with SoundKitSelectDevice(eSoundDevice::Recording) before
// FSOUND_Init; RecordingConfig() shapes the next one opened, SoundKitRecording() returns the open one. Built
// into the test programs only.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/sound/SoundDevice.h"

namespace platform {

struct sRecordingConfig {
  std::vector<std::string> drivers = {"Recording device"};
  bool reverb = true;
  bool openFails = false;
  unsigned refuseModeBits = 0;  // buffers for modes with any of these bits are refused (HW3D, HW2D ...)
};
sRecordingConfig& RecordingConfig();

class cRecordingSoundDevice : public cSoundDevice {
 public:
  struct sBuffer {
    int frames, channels, rate;
    unsigned mode;
  };
  struct sVoice {
    int buffer = 0;
    bool sounding = false;  // started (or paused) and not yet ended
    int queued = 0;         // stream buffers queued and not yet consumed
    int queuedFrames = 0;
    sVoiceParams params;
  };

  std::vector<std::string> calls;
  std::map<int, sBuffer> buffers;
  std::vector<sVoice> voices;
  sListenerParams listener;
  FSOUND_REVERB_PROPERTIES reverb{};
  int mixRate = 0;

  // Ends the sound of a voice (a one-shot sample reached its end).
  void Finish(int voice);
  // Marks `count` queued stream buffers of a voice as played.
  void ConsumeStream(int voice, int count);

  std::vector<std::string> Drivers() override;
  bool Open(int driver, int mixRate, int voiceCount) override;
  void Close() override;
  bool HasReverb() override;
  int CreateBuffer(const sPcm& pcm, unsigned mode) override;
  void DeleteBuffer(int buffer) override;
  void Play(int voice, int buffer, const sVoiceParams& params) override;
  void Update(int voice, const sVoiceParams& params) override;
  void Stop(int voice) override;
  bool Playing(int voice) override;
  void StreamStart(int voice, const sVoiceParams& params) override;
  bool StreamQueue(int voice, const s16* pcm, int frames, int channels, int rate) override;
  int StreamProcessed(int voice) override;
  void Listener(const sListenerParams& params) override;
  void Reverb(const FSOUND_REVERB_PROPERTIES& props) override;

 private:
  sVoice* Voice(int voice);
  void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
  sRecordingConfig config;
  int nextBuffer = 1;
  std::map<int, int> processed;
};

// The open recording device, or null when the kit runs another device or is closed.
cRecordingSoundDevice* SoundKitRecording();

}  // namespace platform
