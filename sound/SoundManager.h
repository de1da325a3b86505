// The engine's one door to the sound kit: starts and stops it, owns the tables of loaded samples (512) and opened
// streams (32), and turns slot numbers into kit handles. Everything else plays, places and stops sounds through
// it, by slot number (samples, streams) or by kit channel number (a playing sound). -1 means none for all three and
// is refused by every operation. Files come through the file manager as memory images; the kit never opens files.
//
// Close keeps copies of both tables so that ReInit can reopen the kit at another mix rate and reload everything,
// taking samples from the rate folder ("Sound11/", "Sound22/", "Sound44/") that matches the new rate.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "platform/sound/SoundKit.h"

class cFile;

constexpr int SOUND_MAX_SAMPLES = 512;
constexpr int SOUND_MAX_STREAMS = 32;
constexpr int SOUND_NAME_SIZE = 128;
constexpr const char* SOUND_DEFAULT_SAMPLE = "Sound/default.wav";
constexpr int SOUND_MANAGER_MIX_RATE = 44100;  // the rate the sound manager task opens the kit at

// Loop modes of samples and streams.
enum eSoundLoop { SOUND_LOOP_OFF = 0, SOUND_LOOP_NORMAL = 1, SOUND_LOOP_BIDI = 2 };

struct sSample {
  FSOUND_SAMPLE* handle;  // null while the slot is free
  char name[SOUND_NAME_SIZE];
  int slot;  // the slot's own index while loaded, -1 when free
  int loopMode;
  int frequency, volume, priority, pan;  // the kit's defaults, read back after the load
  int fileSize;
  u8 hw3d, fx;  // the load options
  float minDistance, maxDistance;
};

struct sStream {
  FSOUND_STREAM* handle;
  char name[SOUND_NAME_SIZE];
  int slot;  // -1 when free
  u8* data;  // the whole file image; the kit plays from it, so it lives as long as the stream
  cFile* file;
};

struct sChannel {
  int channel;
  int unused;
  float x, y, z;
};

struct sListener {
  float position[3];
  float velocity[3];
  float forward[3];
  float up[3];
};

class cSoundManager {
 public:
  cSoundManager& operator=(const cSoundManager&) { return *this; }

  // Lifecycle.
  // Starts opening the output the task's Init will ask for (default driver, the task's rate) on a thread, while
  // the program makes its window; Init waits for it.
  static void OpenAhead();
  static bool Init(bool sound, int mixRate);
  static bool ReInit(bool sound, int mixRate);
  static bool Close();
  static bool Done();
  static void Flush();

  // Configuration (taking effect at the next Init) and state.
  static int GetMixRate() { return MixRate; }
  static void SetMixRate(int rate) { MixRate = rate; }
  static void SetHwChannel(int count) { MinHWChannel = count; }
  static void SetHardware(bool hardware) { MinHWChannel = hardware ? 32 : 128; }
  static bool GetHardware();
  static int GetDriverNum();
  static const char* GetDriverName(int driver);
  static bool GetSound() { return bSound; }
  static bool GetEAX() { return bEAX; }
  static bool GetClosed() { return bClosed; }
  // When the kit last opened, on the engine's millisecond clock.
  static u32 GetOpenedAt() { return OpenedAt; }
  static bool SetMasterVolume(int volume);
  static int GetMasterVolume();
  static int GetCPUUSage();
  static int GetChannelsPlaying();
  static int GetUsedMemory() { return UsedMemory; }
  static int GetFmodUsedMemory();
  static const char* GetFMODError();

  // Samples. `name` is a buffer of SOUND_NAME_SIZE characters: when the file is missing it is overwritten with
  // SOUND_DEFAULT_SAMPLE, the file loaded in its place.
  static int LoadSample(char* name, bool fx, int loopMode, bool hw3d);
  static bool UnLoadSample(int slot);
  static bool SetSampleLoopMode(int slot, unsigned long mode);
  static bool SetSampleDefaults(int slot, int frequency, int volume, int pan, int priority);
  static bool SetSampleFrequency(int slot, int frequency);
  static bool SetSampleVolume(int slot, int volume);
  static bool SetSamplePanning(int slot, int pan);
  static bool SetSamplePriority(int slot, int priority);
  static bool SetSampleMinMaxDistance(int slot, float min, float max);

  // Streams.
  static int LoadStream(const char* name);
  static bool UnLoadStream(int slot);
  static int GetStreamSyncPointNum(int slot);
  static int PlayStream(int slot, bool paused);
  static bool StopStream(int slot);
  static bool SetStreamLoopMode(int slot, unsigned long mode);
  static bool SetStreamEndCallback(int slot, FSOUND_STREAMCALLBACK callback, int userData);
  static bool SetStreamSyncCallback(int slot, FSOUND_STREAMCALLBACK callback, int userData);

  // Playing sounds: the play calls give a kit channel, or -1 when nothing plays. The second argument of
  // PlaySample and PlaySampleEx is not read; PlaySampleEx starts paused so that the caller can set volume and
  // position before SetPaused(channel, false).
  static int PlaySample(int slot, bool flag);
  static int PlaySampleEx(int slot, bool flag);
  static int PlaySampleDspEx(int slot, bool paused, FSOUND_DSPUNIT* dsp);
  static bool StopSample(int channel);
  static bool SetFrequency(int channel, int frequency);
  static bool SetVolume(int channel, int volume);
  static bool SetPanning(int channel, int pan);
  static bool SetPriority(int channel, int priority);
  static bool SetReserved(int channel, bool reserved);
  static bool SetPaused(int channel, bool paused);
  static bool GetPaused(int channel);
  static bool IsPlaying(int channel);
  static bool IsSamplePlaying(int slot, int channel);
  static bool SetFx(int channel, int fxType);
  static bool SetFxChorus(int fx, float wetDry, float depth, float feedback, float frequency, int waveform, float delay,
                          int phase);
  static bool SetFxEcho(int fx, float wetDry, float feedback, float leftDelay, float rightDelay, int panDelay);

  // 3D. A position of length exactly 0 is not sent (the channel stays where it was), nor a listener whose up
  // vector is (0, 0, 0).
  static bool Sound3DUpdate();
  static bool SetChannelAttributes(const sChannel* channel);
  static bool SetChannelAttributesEx(int channel, cVector position);
  static bool SetChannelAttributesEx2(int channel, cVector position, cVector velocity);
  static bool SetListenerAttributes(const sListener* listener);
  static bool SetListenerFactors(float distanceFactor, float dopplerFactor, float rolloffFactor);

  // Reverb: the global environment and one channel's obstruction and occlusion.
  static bool SetReverbProperties(const FSOUND_REVERB_PROPERTIES* props);
  static bool SetChannelReverbProperties(int channel, const FSOUND_REVERB_CHANNELPROPERTIES* props);

  static int MixRate;
  static int MinHWChannel;
  static int MaxHWChannel;
  static int MaxSWChannel;
  static int DefaultDriver;
  static bool bClosed;
  static bool bSound;
  static bool bEAX;
  static bool bHardware;
  static sSample* Samples;
  static sStream* Streams;
  static sSample* SavedSamples;
  static sStream* SavedStreams;
  static int SampleNum;
  static int StreamNum;
  static int SavedSampleNum;
  static int SavedStreamNum;

 private:
  static bool DeleteSample(int slot);
  static bool DeleteStream(int slot);
  static sSample* Loaded(int slot);
  static sStream* Opened(int slot);
  static int FindSample(const char* name, int loopMode, bool hw3d, bool fx, const int* frequency, const int* volume);
  static FSOUND_SAMPLE* LoadImage(const char* name, const u8* image, int size, bool fx, bool hw3d);
  static void FreeTables(bool saved);
  static void SaveTables();
  static int PlayOn(int slot, bool paused, FSOUND_DSPUNIT* dsp);
  static bool Place(int channel, const cVector& position, const cVector* velocity);

  static int UsedMemory;
  static u32 OpenedAt;
};
