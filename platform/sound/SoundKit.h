// The sound kit the game's sound code was written against: the calls it uses, with the kit's numbers (mode bits,
// output types, capability bits, error codes), over OpenAL Soft. Every call is safe before FSOUND_Init and after
// FSOUND_Close: it fails quietly (false, 0 or -1) and sets the error code.
//
// Channel handles are generation-tagged: low 12 bits the channel index, the bits above a generation that changes
// each time the channel is reused, so a handle the game kept from an older sound controls nothing.
//
// Coordinates are the game's left-handed ones (+x right, +y up, +z forward); the kit flips z for OpenAL.
#pragma once

// Sample and stream mode bits.
constexpr unsigned FSOUND_LOOP_OFF = 0x00000001;
constexpr unsigned FSOUND_LOOP_NORMAL = 0x00000002;
constexpr unsigned FSOUND_LOOP_BIDI = 0x00000004;
constexpr unsigned FSOUND_8BITS = 0x00000008;
constexpr unsigned FSOUND_16BITS = 0x00000010;
constexpr unsigned FSOUND_MONO = 0x00000020;
constexpr unsigned FSOUND_STEREO = 0x00000040;
constexpr unsigned FSOUND_UNSIGNED = 0x00000080;
constexpr unsigned FSOUND_SIGNED = 0x00000100;
constexpr unsigned FSOUND_HW3D = 0x00001000;
constexpr unsigned FSOUND_2D = 0x00002000;
constexpr unsigned FSOUND_STREAMABLE = 0x00004000;
constexpr unsigned FSOUND_LOADMEMORY = 0x00008000;
constexpr unsigned FSOUND_LOADRAW = 0x00010000;
constexpr unsigned FSOUND_MPEGACCURATE = 0x00020000;
constexpr unsigned FSOUND_FORCEMONO = 0x00040000;
constexpr unsigned FSOUND_HW2D = 0x00080000;
constexpr unsigned FSOUND_ENABLEFX = 0x00100000;
constexpr unsigned FSOUND_NORMAL = FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO;

// Special channel and sample indexes.
constexpr int FSOUND_FREE = -1;
constexpr int FSOUND_UNMANAGED = -2;
constexpr int FSOUND_ALL = -3;
constexpr int FSOUND_STEREOPAN = -1;

// Output types (FSOUND_SetOutput).
enum FSOUND_OUTPUTTYPES {
  FSOUND_OUTPUT_NOSOUND = 0,
  FSOUND_OUTPUT_WINMM = 1,
  FSOUND_OUTPUT_DSOUND = 2,
  FSOUND_OUTPUT_A3D = 3,
  FSOUND_OUTPUT_OSS = 4,
  FSOUND_OUTPUT_ESD = 5,
  FSOUND_OUTPUT_ALSA = 6,
};

// Driver capability bits (FSOUND_GetDriverCaps).
constexpr unsigned FSOUND_CAPS_HARDWARE = 0x1;
constexpr unsigned FSOUND_CAPS_EAX2 = 0x2;
constexpr unsigned FSOUND_CAPS_EAX3 = 0x10;

// Error codes (FSOUND_GetError); FMOD_ErrorString gives their texts.
enum FMOD_ERRORS {
  FMOD_ERR_NONE = 0,
  FMOD_ERR_BUSY,
  FMOD_ERR_UNINITIALIZED,
  FMOD_ERR_INIT,
  FMOD_ERR_ALLOCATED,
  FMOD_ERR_PLAY,
  FMOD_ERR_OUTPUT_FORMAT,
  FMOD_ERR_COOPERATIVELEVEL,
  FMOD_ERR_CREATEBUFFER,
  FMOD_ERR_FILE_NOTFOUND,
  FMOD_ERR_FILE_FORMAT,
  FMOD_ERR_FILE_BAD,
  FMOD_ERR_MEMORY,
  FMOD_ERR_VERSION,
  FMOD_ERR_INVALID_PARAM,
  FMOD_ERR_NO_EAX,
  FMOD_ERR_CHANNEL_ALLOC,
  FMOD_ERR_RECORD,
  FMOD_ERR_MEDIAPLAYER,
};
const char* FMOD_ErrorString(int code);

// Global reverb (EAX 2/3 listener properties in the kit's units: millibels, seconds, ratios).
struct FSOUND_REVERB_PROPERTIES {
  unsigned Environment;
  float EnvSize;
  float EnvDiffusion;
  int Room;
  int RoomHF;
  int RoomLF;
  float DecayTime;
  float DecayHFRatio;
  float DecayLFRatio;
  int Reflections;
  float ReflectionsDelay;
  float ReflectionsPan[3];
  int Reverb;
  float ReverbDelay;
  float ReverbPan[3];
  float EchoTime;
  float EchoDepth;
  float ModulationTime;
  float ModulationDepth;
  float AirAbsorptionHF;
  float HFReference;
  float LFReference;
  float RoomRolloffFactor;
  float Diffusion;
  float Density;
  unsigned Flags;
};
constexpr unsigned FSOUND_REVERB_FLAGS_DECAYHFLIMIT = 0x20;

// Per-channel reverb (EAX source properties).
struct FSOUND_REVERB_CHANNELPROPERTIES {
  int Direct;
  int DirectHF;
  int Room;
  int RoomHF;
  int Obstruction;
  float ObstructionLFRatio;
  int Occlusion;
  float OcclusionLFRatio;
  float OcclusionRoomRatio;
  float OcclusionDirectRatio;
  int Exclusion;
  float ExclusionLFRatio;
  int OutsideVolumeHF;
  float DopplerFactor;
  float RolloffFactor;
  float RoomRolloffFactor;
  float AirAbsorptionFactor;
  unsigned Flags;
};

// The kit's published reverb presets, in the kit's order: OFF, GENERIC, PADDEDCELL, ROOM, BATHROOM, LIVINGROOM,
// STONEROOM, AUDITORIUM, CONCERTHALL, CAVE, ARENA, HANGAR, CARPETTEDHALLWAY, HALLWAY, STONECORRIDOR, ALLEY,
// FOREST, CITY, MOUNTAINS, QUARRY, PLAIN, PARKINGLOT, SEWERPIPE, UNDERWATER.
constexpr int FSOUND_PRESET_COUNT = 24;
bool FSOUND_Reverb_GetPreset(int index, FSOUND_REVERB_PROPERTIES* props);
const char* FSOUND_Reverb_GetPresetName(int index);  // null outside 0..23

struct FSOUND_SAMPLE;
struct FSOUND_STREAM;
struct FSOUND_DSPUNIT;
typedef signed char (*FSOUND_STREAMCALLBACK)(FSOUND_STREAM* stream, void* buff, int len, int param);

// Start-up and configuration.
float FSOUND_GetVersion();
bool FSOUND_SetOutput(int outputType);
int FSOUND_GetOutput();
int FSOUND_GetNumDrivers();
const char* FSOUND_GetDriverName(int id);
bool FSOUND_SetDriver(int driver);
int FSOUND_GetDriver();
bool FSOUND_GetDriverCaps(int id, unsigned* caps);
bool FSOUND_SetMinHardwareChannels(int min);
bool FSOUND_SetMaxHardwareChannels(int max);
bool FSOUND_SetMixer(int mixer);
bool FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned flags);
void FSOUND_Close();
void FSOUND_Update();
int FSOUND_GetError();
int FSOUND_GetMixer();
int FSOUND_GetOutputRate();
int FSOUND_GetMaxChannels();
int FSOUND_GetNumHWChannels(int* num2d, int* num3d, int* total);
int FSOUND_GetChannelsPlaying();
float FSOUND_GetCPUUsage();
bool FSOUND_GetMemoryStats(unsigned* currentAlloced, unsigned* maxAlloced);
void FSOUND_SetSFXMasterVolume(int volume);
int FSOUND_GetSFXMasterVolume();

// Samples.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* nameOrData, unsigned mode, int offset, int length);
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);
bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned mode);
unsigned FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample);
bool FSOUND_Sample_SetDefaults(FSOUND_SAMPLE* sample, int freq, int vol, int pan, int pri);
bool FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* freq, int* vol, int* pan, int* pri);
bool FSOUND_Sample_SetMinMaxDistance(FSOUND_SAMPLE* sample, float min, float max);
unsigned FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample);  // in sample frames

// Channels.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, FSOUND_DSPUNIT* dsp, bool startPaused);
bool FSOUND_StopSound(int channel);
bool FSOUND_SetFrequency(int channel, int freq);
bool FSOUND_SetVolume(int channel, int vol);
bool FSOUND_SetVolumeAbsolute(int channel, int vol);
bool FSOUND_SetPan(int channel, int pan);
bool FSOUND_SetPriority(int channel, int priority);
bool FSOUND_SetReserved(int channel, bool reserved);
bool FSOUND_SetPaused(int channel, bool paused);
bool FSOUND_SetLoopMode(int channel, unsigned loopMode);
signed char FSOUND_GetPaused(int channel);
signed char FSOUND_IsPlaying(int channel);
int FSOUND_GetFrequency(int channel);
int FSOUND_GetVolume(int channel);
int FSOUND_GetPan(int channel);
int FSOUND_GetPriority(int channel);
signed char FSOUND_GetReserved(int channel);
FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel);

// Effects: the calls exist for the game's exported wrappers; the kit has no effect units.
int FSOUND_FX_Enable(int channel, unsigned fx);
bool FSOUND_FX_SetChorus(int fxId, float wetDry, float depth, float feedback, float frequency, int waveform,
                         float delay, int phase);
bool FSOUND_FX_SetEcho(int fxId, float wetDry, float feedback, float leftDelay, float rightDelay, int panDelay);

// 3D.
bool FSOUND_3D_SetAttributes(int channel, const float* pos, const float* vel);
bool FSOUND_3D_GetAttributes(int channel, float* pos, float* vel);
bool FSOUND_3D_SetMinMaxDistance(int channel, float min, float max);
void FSOUND_3D_Listener_SetAttributes(const float* pos, const float* vel, float fx, float fy, float fz, float tx,
                                      float ty, float tz);
void FSOUND_3D_SetDistanceFactor(float scale);
void FSOUND_3D_SetDopplerFactor(float scale);
void FSOUND_3D_SetRolloffFactor(float scale);

// Streams (from memory images that the caller keeps alive while the stream is open).
FSOUND_STREAM* FSOUND_Stream_Open(const char* nameOrData, unsigned mode, int offset, int length);
bool FSOUND_Stream_Close(FSOUND_STREAM* stream);
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
int FSOUND_Stream_PlayEx(int channel, FSOUND_STREAM* stream, FSOUND_DSPUNIT* dsp, bool startPaused);
bool FSOUND_Stream_Stop(FSOUND_STREAM* stream);
bool FSOUND_Stream_SetMode(FSOUND_STREAM* stream, unsigned mode);
bool FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, int userdata);
bool FSOUND_Stream_SetSyncCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, int userdata);
int FSOUND_Stream_GetNumSyncPoints(FSOUND_STREAM* stream);

// Reverb.
bool FSOUND_Reverb_SetProperties(const FSOUND_REVERB_PROPERTIES* props);
bool FSOUND_Reverb_GetProperties(FSOUND_REVERB_PROPERTIES* props);
bool FSOUND_Reverb_SetChannelProperties(int channel, const FSOUND_REVERB_CHANNELPROPERTIES* props);
bool FSOUND_Reverb_GetChannelProperties(int channel, FSOUND_REVERB_CHANNELPROPERTIES* props);
