/*
 * Keeps fixed tables of samples and streams on top of the FMOD kit and hands out slot numbers for
 * them, while playing a slot yields a channel number for the per-channel calls. Init opens the kit
 * and builds the tables, and loading and playing come after it. A sample is decoded into the kit
 * and its file released at once, but a stream keeps its file image until it is unloaded. Close
 * saves copies of both tables so that ReInit can load the same sounds again, possibly at another
 * mix rate, whereas Done drops the copies too. Slot and channel methods check their number first
 * and report failure instead of passing a bad one on.
 */
#include "sound/SoundManager.h"

#include <cstring>
#include <iterator>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/ServerRole.h"
#include "kernel/TextField.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "platform/sound/SoundDevice.h"

int cSoundManager::MixRate = 44100;
int cSoundManager::MinHWChannel = 32;
int cSoundManager::MaxHWChannel = 128;
int cSoundManager::MaxSWChannel = 128;
int cSoundManager::DefaultDriver = 0;
bool cSoundManager::bClosed = true;
// True only after FSOUND_Init has succeeded; the tables exist even when it is false.
bool cSoundManager::bSound = false;
bool cSoundManager::bEAX = false;
bool cSoundManager::bHardware = false;
sSample* cSoundManager::Samples = nullptr;
sStream* cSoundManager::Streams = nullptr;
// Filled by Close, read and then freed by ReInit, and freed by Done. Init leaves the saved tables
// alone, which is what lets ReInit call it first.
sSample* cSoundManager::SavedSamples = nullptr;
sStream* cSoundManager::SavedStreams = nullptr;
int cSoundManager::SampleNum = 0;
int cSoundManager::StreamNum = 0;
int cSoundManager::SavedSampleNum = 0;
int cSoundManager::SavedStreamNum = 0;
// Bytes of the files behind the loaded samples, not the decoded size. Stream images are not added.
int cSoundManager::UsedMemory = 0;
u32 cSoundManager::OpenedAt = 0;

namespace {

// FSOUND_LOADMEMORY makes the kit take the name argument as a pointer to a file image. Loading
// starts with looping off; LoadSample sets the wanted loop mode afterwards.
constexpr unsigned SAMPLE_FX = FSOUND_LOOP_OFF | FSOUND_HW3D | FSOUND_LOADMEMORY | FSOUND_ENABLEFX;
constexpr unsigned SAMPLE_HW3D = FSOUND_LOOP_OFF | FSOUND_HW3D | FSOUND_LOADMEMORY;
constexpr unsigned SAMPLE_HW2D = FSOUND_LOOP_OFF | FSOUND_HW2D | FSOUND_LOADMEMORY;
constexpr unsigned SAMPLE_SW2D = FSOUND_LOOP_OFF | FSOUND_2D | FSOUND_LOADMEMORY;
// FSOUND_MPEGACCURATE has the kit scan an MPEG file for its exact length, at the cost of a slower
// open.
constexpr unsigned STREAM_MODE = FSOUND_LOOP_NORMAL | FSOUND_2D | FSOUND_LOADMEMORY | FSOUND_MPEGACCURATE;

// The kit's loop bits by loop mode (off, normal, ping-pong).
constexpr unsigned LOOP_BITS[] = {FSOUND_LOOP_OFF, FSOUND_LOOP_NORMAL, FSOUND_LOOP_BIDI};
constexpr unsigned long LOOP_MODES = sizeof LOOP_BITS / sizeof LOOP_BITS[0];

// A sample load tries these modes in turn; a failed attempt that has a fallback is logged by its kind.
struct sLoadAttempt {
  unsigned mode;
  // Null on the last attempt of a list, whose failure LoadImage reports with the file's size and
  // name instead.
  const char* kind;
};
constexpr sLoadAttempt LOAD_FX[] = {{SAMPLE_FX, nullptr}};
// From most to least demanding: hardware 3D, hardware 2D, then software mixing. The effects list
// above has a single entry, so an effects sample is never quietly loaded without effects support.
constexpr sLoadAttempt LOAD_HW3D[] = {{SAMPLE_HW3D, "HW3D"}, {SAMPLE_HW2D, "HW2D"}, {SAMPLE_SW2D, nullptr}};
constexpr sLoadAttempt LOAD_2D[] = {{SAMPLE_HW2D, "HW2D"}, {SAMPLE_SW2D, nullptr}};

// Sample folders by mix rate: ReInit moves "SoundNN..." names to the folder of the new rate.
struct sRateFolder {
  int rate;
  const char* prefix;
};
constexpr sRateFolder RATE_FOLDERS[] = {{11025, "Sound11"}, {22050, "Sound22"}, {44100, "Sound44"}};
constexpr size_t RATE_PREFIX = 7;  // "SoundNN"
constexpr size_t RATE_DIGITS = 5;  // the two digits of "SoundNN"

// One character is enough because both digits of a folder are equal: 22050 gives '2', from
// "Sound22". A rate outside the table, such as 48000, gives 0.
char RateDigit(int rate) {
  for (const sRateFolder& f : RATE_FOLDERS)
    if (f.rate == rate) return f.prefix[RATE_DIGITS];
  return 0;
}

// Rewrites the two digits in place, so with digit '2' the name "Sound44/a.wav" becomes
// "Sound22/a.wav". The length never changes, so the buffer cannot overflow. Names without one of
// the prefixes, the empty name included, stay as they are.
void MoveToRateFolder(char* name, char digit) {
  if (!digit) return;  // a rate without a folder of its own keeps the names as they are
  for (const sRateFolder& f : RATE_FOLDERS) {
    if (std::strncmp(name, f.prefix, RATE_PREFIX) == 0) {
      name[RATE_DIGITS] = digit;
      name[RATE_DIGITS + 1] = digit;
      return;
    }
  }
}

void LogRefusal(const char* name) {
  const char* why = platform::SoundKitLastRefusal();
  if (why && *why) logWrite("***\tcSoundManager: '%s' refused: %s", name, why);
}

// A slot of -1 marks a free entry. Zeroing alone would not do, since 0 is a valid slot number.
// This only clears the record: a kit sample still held in it must be freed beforehand.
void ResetSample(sSample& s) {
  s = sSample{};
  s.slot = -1;
  s.loopMode = s.frequency = s.volume = s.pan = -1;
}

void ResetStream(sStream& s) {
  s = sStream{};
  s.slot = -1;
}

bool Valid(int channel) { return channel >= 0; }  // the kit's negative "all channels" codes are not the game's

// With "Debug.LogSounds" on, every started sound is logged with where the mix stands, which is where it begins in
// what a file-writing output records (the mix may lag the clock on a busy machine); without a mix clock, the time
// since the kit opened.
void LogPlay(const char* kind, const char* name, int channel) {
  if (channel < 0 || cVariables::GetInt("Debug.LogSounds") <= 0) return;
  long long at = platform::SoundKitOutputMs();
  if (at < 0) at = cTimer::GetNewTime() - cSoundManager::GetOpenedAt();
  logWrite("---\t%s: %s at %lld ms", kind, name, at);
}

}  // namespace

// --- lifecycle

void cSoundManager::OpenAhead() { platform::SoundKitOpenAhead(DefaultDriver, SOUND_MANAGER_MIX_RATE); }

// Returns true whether or not the kit opened, and builds empty tables in either case; bSound tells
// whether there is sound. Output, driver and hardware channel limits are set between FSOUND_Close
// and FSOUND_Init because the kit takes them only while it is closed.
bool cSoundManager::Init(bool sound, int mixRate) {
  // A second Init without Close or Done: the kit and the tables of the first are released, not leaked.
  if (Samples || Streams) {
    Flush();
    FreeTables(false);
  }
  FSOUND_Close();

  MixRate = mixRate;
  bClosed = true;
  bSound = bEAX = bHardware = false;
  logWrite("---\tFMOD Version: %.2f", FSOUND_GetVersion());
  if (HeadlessProgram) {
    // Nobody listens: the kit stays closed (its calls are safe so) and no output device is opened or probed.
    logWrite("---\tFMOD no sound: dedicated server");
  } else if (sound) {
    FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
    const int drivers = FSOUND_GetNumDrivers();
    for (int i = 0; i < drivers; ++i) {
      const char* driverName = FSOUND_GetDriverName(i);
      logWrite("---\t%d - %s", i + 1, driverName ? driverName : "");
    }
    // Falls back to the first driver when the wanted one does not exist: with two drivers, a
    // DefaultDriver of 3 selects 0.
    FSOUND_SetDriver(DefaultDriver >= 0 && DefaultDriver < drivers ? DefaultDriver : 0);
  } else {
    FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND);
    logWrite("---\tFMOD no sound selected!");
  }
  FSOUND_SetMinHardwareChannels(MinHWChannel);
  FSOUND_SetMaxHardwareChannels(MaxHWChannel);

  if (HeadlessProgram) {
    bSound = false;
  } else if (FSOUND_Init(MixRate, MaxSWChannel, 0)) {
    // The capabilities of the device just opened: asked before the kit runs, they would open the device once more.
    unsigned caps = 0;
    // A failed query counts as no capabilities, so none of the tests below succeeds.
    if (!FSOUND_GetDriverCaps(0, &caps)) caps = 0;
    if (caps & FSOUND_CAPS_HARDWARE) logWrite("---\tDriver supports hardware 3D sound!");
    if (caps & FSOUND_CAPS_EAX2) {
      logWrite("---\tDriver supports EAX 2 reverb!");
      bEAX = true;
    }
    if (caps & FSOUND_CAPS_EAX3) {
      logWrite("---\tDriver supports EAX 3 reverb!");
      bEAX = true;
    }
    bSound = true;
    // Base for the time that LogPlay prints when the kit has no mix clock.
    OpenedAt = cTimer::GetNewTime();
    logWrite("---\tChannels allocated: %d", FSOUND_GetMaxChannels());
    logWrite("---\tHardware channels: %d", FSOUND_GetNumHWChannels(nullptr, nullptr, nullptr));
  } else {
    bSound = false;
    logWrite("---\tFMOD Init failed!");
  }

  Samples = new sSample[SOUND_MAX_SAMPLES]();
  Streams = new sStream[SOUND_MAX_STREAMS]();
  // Needed after the allocation, since a zeroed entry would have slot 0 and look occupied to the
  // searches for a free slot.
  for (int i = 0; i < SOUND_MAX_SAMPLES; ++i) ResetSample(Samples[i]);
  for (int i = 0; i < SOUND_MAX_STREAMS; ++i) ResetStream(Streams[i]);
  SampleNum = StreamNum = UsedMemory = 0;
  bClosed = false;
  return true;
}

// Meant to follow Close, whose saved tables list what to load again. Without them it only opens
// the kit with empty tables.
bool cSoundManager::ReInit(bool sound, int mixRate) {
  MixRate = mixRate;
  logWrite("---\tMixrate: %d", mixRate);
  Init(true, mixRate);
  const char digit = RateDigit(mixRate);
  if (SavedStreams) {
    for (int i = 0; i < SOUND_MAX_STREAMS; ++i)
      if (SavedStreams[i].name[0]) LoadStream(SavedStreams[i].name);
  }
  if (SavedSamples) {
    for (int i = 0; i < SOUND_MAX_SAMPLES; ++i) {
      sSample& saved = SavedSamples[i];
      // Done before loading, so that the file is opened from the folder of the new rate.
      MoveToRateFolder(saved.name, digit);
      if (!saved.name[0]) continue;
      const int slot = LoadSample(saved.name, saved.fx, saved.loopMode, saved.hw3d);
      // LoadSample gives a new entry default distances and the file's own volume, so the saved
      // settings are put back here. When the load failed, slot is -1 and both calls return false
      // without doing anything.
      SetSampleMinMaxDistance(slot, saved.minDistance, saved.maxDistance);
      SetSampleVolume(slot, saved.volume);
    }
  }
  // The copies are used up: another ReInit without a Close in between reloads nothing.
  FreeTables(true);
  return true;
}

bool cSoundManager::Close() {
  // Must come before Flush, which clears the names and settings that the copies need.
  SaveTables();
  Flush();
  FSOUND_Close();
  FreeTables(false);
  bSound = false;
  bClosed = true;
  return true;
}

bool cSoundManager::Done() {
  unsigned peak = 0;
  // Asked before the kit closes. The second result is the peak in bytes, so 3145728 is logged as
  // 3072Kb.
  FSOUND_GetMemoryStats(nullptr, &peak);
  logWrite("---\tUsed FMOD Memory: %dKb", int(peak / 1024));
  // The kit's samples and the streams' file images are released with the tables, not left behind them.
  Flush();
  FSOUND_Close();
  FreeTables(false);
  FreeTables(true);
  bSound = false;
  bClosed = true;
  return true;
}

// Empties the tables but keeps the arrays. It has to run before FreeTables, which knows nothing of
// kit handles or open files.
void cSoundManager::Flush() {
  if (Samples)
    for (int i = 0; i < SOUND_MAX_SAMPLES; ++i) UnLoadSample(i);
  if (Streams) {
    for (int i = 0; i < SOUND_MAX_STREAMS; ++i) {
      UnLoadStream(i);
      DeleteStream(i);  // also the names that failed opens left behind
    }
  }
  UsedMemory = 0;
}

void cSoundManager::SaveTables() {
  // The copies keep names, options and settings; the kit handles and file images die with the live tables.
  if (Samples) {
    delete[] SavedSamples;
    SavedSamples = new sSample[SOUND_MAX_SAMPLES];
    std::memcpy(SavedSamples, Samples, sizeof(sSample) * SOUND_MAX_SAMPLES);
    for (int i = 0; i < SOUND_MAX_SAMPLES; ++i) SavedSamples[i].handle = nullptr;
  }
  if (Streams) {
    delete[] SavedStreams;
    SavedStreams = new sStream[SOUND_MAX_STREAMS];
    std::memcpy(SavedStreams, Streams, sizeof(sStream) * SOUND_MAX_STREAMS);
    for (int i = 0; i < SOUND_MAX_STREAMS; ++i) {
      SavedStreams[i].handle = nullptr;
      SavedStreams[i].data = nullptr;
      SavedStreams[i].file = nullptr;
    }
  }
}

void cSoundManager::FreeTables(bool saved) {
  // References to the static pointers, so that setting them to null below changes the class's own
  // fields and a later call deletes nothing twice.
  sSample*& samples = saved ? SavedSamples : Samples;
  sStream*& streams = saved ? SavedStreams : Streams;
  delete[] samples;
  delete[] streams;
  samples = nullptr;
  streams = nullptr;
}

// --- state

bool cSoundManager::GetHardware() { return FSOUND_GetNumHWChannels(nullptr, nullptr, nullptr) >= 32; }

int cSoundManager::GetDriverNum() { return FSOUND_GetNumDrivers(); }

const char* cSoundManager::GetDriverName(int driver) {
  const char* name = FSOUND_GetDriverName(driver);
  return name ? name : "";
}

bool cSoundManager::SetMasterVolume(int volume) {
  FSOUND_SetSFXMasterVolume(volume);
  return true;
}

int cSoundManager::GetMasterVolume() { return FSOUND_GetSFXMasterVolume(); }
int cSoundManager::GetCPUUSage() { return int(FSOUND_GetCPUUsage()); }
int cSoundManager::GetChannelsPlaying() { return FSOUND_GetChannelsPlaying(); }

// Returns the peak the kit has allocated, in bytes, and not the amount in use now.
int cSoundManager::GetFmodUsedMemory() {
  unsigned peak = 0;
  FSOUND_GetMemoryStats(nullptr, &peak);
  return int(peak);
}

const char* cSoundManager::GetFMODError() { return FMOD_ErrorString(FSOUND_GetError()); }

// --- samples

sSample* cSoundManager::Loaded(int slot) {
  // The common gate of the sample methods: a null result covers missing tables, a number out of
  // range and an empty slot, so callers need only one test.
  if (!Samples || slot < 0 || slot >= SOUND_MAX_SAMPLES) return nullptr;
  sSample& s = Samples[slot];
  return s.handle && s.slot != -1 ? &s : nullptr;
}

// Clears the record without freeing the kit sample, so UnLoadSample frees the handle before
// calling it.
bool cSoundManager::DeleteSample(int slot) {
  if (!Samples || slot < 0 || slot >= SOUND_MAX_SAMPLES) return false;
  ResetSample(Samples[slot]);
  return true;
}

// Name, loop mode, 3D and effects flags together identify a sample, so one file loaded both looped
// and unlooped takes two slots. Frequency and volume are compared only when given. Expects the
// tables to exist; LoadSample checks that first.
int cSoundManager::FindSample(const char* name, int loopMode, bool hw3d, bool fx, const int* frequency,
                              const int* volume) {
  for (int i = 0; i < SOUND_MAX_SAMPLES; ++i) {
    const sSample& s = Samples[i];
    if (s.slot == -1 || std::strcmp(s.name, name) != 0) continue;
    if (s.loopMode != loopMode || s.hw3d != u8(hw3d) || s.fx != u8(fx)) continue;
    if (frequency && s.frequency != *frequency) continue;
    if (volume && s.volume != *volume) continue;
    return i;
  }
  return -1;
}

// Tries the modes of the matching list in order and returns the first sample the kit accepts, or
// null after the last. An fx request takes precedence over hw3d.
FSOUND_SAMPLE* cSoundManager::LoadImage(const char* name, const u8* image, int size, bool fx, bool hw3d) {
  const sLoadAttempt* attempts = fx ? LOAD_FX : hw3d ? LOAD_HW3D : LOAD_2D;
  const size_t count = fx ? std::size(LOAD_FX) : hw3d ? std::size(LOAD_HW3D) : std::size(LOAD_2D);
  for (size_t i = 0; i < count; ++i) {
    // FSOUND_FREE lets the kit choose its own sample index. The image is passed in place of a file
    // name, with its length as the last argument.
    FSOUND_SAMPLE* sample =
        FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(image), attempts[i].mode, 0, size);
    if (sample) return sample;
    if (attempts[i].kind)
      logWrite("cSoundManager::LoadSample - Error loading %s sound: %s", attempts[i].kind, GetFMODError());
  }
  logWrite("Samplefile size: %d", size);
  logWrite("cSoundManager::LoadSample error! '%s - %s'", name, GetFMODError());
  LogRefusal(name);
  return nullptr;
}

// Returns the slot, or -1. The name must be a writable buffer of at least SOUND_NAME_SIZE
// characters, because a missing or refused file replaces it with SOUND_DEFAULT_SAMPLE, and the
// caller sees the new name.
int cSoundManager::LoadSample(char* name, bool fx, int loopMode, bool hw3d) {
  if (!Samples || !name) return -1;
  // Asking again for a loaded sample returns its slot without opening the file. There is no use
  // count, so one UnLoadSample ends it for everyone holding that slot.
  const int known = FindSample(name, loopMode, hw3d, fx, nullptr, nullptr);
  if (known != -1) return known;

  cFile* file = cFileManager::Open(name, FILE_MODE_READ);
  if (!file) {
    logWrite("cSoundManager::LoadSample error - File not found! '%s'", name);
    CopyTextField(name, SOUND_NAME_SIZE, SOUND_DEFAULT_SAMPLE);
    logWrite("cSoundManager::LoadSample - Loading '%s'!", name);
    file = cFileManager::Open(name, FILE_MODE_READ);
    if (!file) {
      logWrite("cSoundManager::LoadSample error - File not found! '%s'", name);
      return -1;
    }
  }

  void* image = nullptr;
  const int read = file->GetData(&image);
  // A failed read becomes size 0, which keeps a negative count out of UsedMemory and the kit.
  const int size = read > 0 && image ? read : 0;
  UsedMemory += size;
  FSOUND_SAMPLE* sample = LoadImage(name, static_cast<const u8*>(image), size, fx, hw3d);
  // The image can go now, whether loading worked or not, because the kit keeps its own copy of
  // sample data. Streams differ: see LoadStream.
  file->FreeData();
  cFileManager::Close(file);
  if (!sample) {
    UsedMemory -= size;  // only loaded samples count
    // A file refused in every mode counts as missing: one damaged sample must not silence the rest of a level.
    if (std::strcmp(name, SOUND_DEFAULT_SAMPLE) == 0) return -1;
    CopyTextField(name, SOUND_NAME_SIZE, SOUND_DEFAULT_SAMPLE);
    logWrite("cSoundManager::LoadSample - Loading '%s'!", name);
    // Recurses at most once: the name is now the default, and a refusal of that returns -1 above.
    return LoadSample(name, fx, loopMode, hw3d);
  }

  int frequency = -1, volume = -1, pan = -1, priority = -1;
  FSOUND_Sample_GetDefaults(sample, &frequency, &volume, &pan, &priority);
  // A missing file that fell back to the default sample: the default may be loaded already.
  const int same = FindSample(name, loopMode, hw3d, fx, &frequency, &volume);
  if (same != -1) {
    FSOUND_Sample_Free(sample);
    UsedMemory -= size;
    return same;
  }

  int slot = 0;
  while (slot < SOUND_MAX_SAMPLES && Samples[slot].slot != -1) ++slot;
  if (slot == SOUND_MAX_SAMPLES) {
    logWrite("***\tToo much sample!");
    FSOUND_Sample_Free(sample);  // nothing would ever free it otherwise
    UsedMemory -= size;
    return -1;
  }

  sSample& s = Samples[slot];
  ++SampleNum;
  CopyTextField(s.name, name);
  s.handle = sample;
  s.frequency = frequency;
  s.volume = volume;
  s.pan = pan;
  s.priority = priority;
  s.loopMode = loopMode;
  // Marks the entry as taken. Together with the handle it is what Loaded tests, so both must be
  // set before the SetSampleLoopMode call below.
  s.slot = slot;
  // The kit's own default distances, recorded so that the table agrees with the sample until
  // SetSampleMinMaxDistance changes them.
  s.minDistance = 1.0f;
  s.maxDistance = 1000000000.0f;
  s.hw3d = hw3d;
  s.fx = fx;
  s.fileSize = size;
  SetSampleLoopMode(slot, static_cast<unsigned long>(loopMode));
  return slot;
}

bool cSoundManager::UnLoadSample(int slot) {
  sSample* s = Loaded(slot);
  if (!s) return false;
  FSOUND_Sample_Free(s->handle);
  // Read before DeleteSample, which resets fileSize to 0.
  UsedMemory -= s->fileSize;
  return DeleteSample(slot);
}

// The mode is also part of what FindSample compares, so changing it changes which later loads
// share this slot. A loopMode of -1 converts to the largest unsigned value and is therefore stored
// without reaching the kit.
bool cSoundManager::SetSampleLoopMode(int slot, unsigned long mode) {
  sSample* s = Loaded(slot);
  if (!s) return false;
  s->loopMode = static_cast<int>(mode);
  if (mode >= LOOP_MODES) return true;  // kept, but the kit knows no such mode
  return FSOUND_Sample_SetMode(s->handle, LOOP_BITS[mode]);
}

// The kit leaves a setting alone when it is given -1, which lets the one-value setters below share
// this method. It does not write to the table.
bool cSoundManager::SetSampleDefaults(int slot, int frequency, int volume, int pan, int priority) {
  const sSample* s = Loaded(slot);
  return s && FSOUND_Sample_SetDefaults(s->handle, frequency, volume, pan, priority);
}

bool cSoundManager::SetSampleFrequency(int slot, int frequency) {
  return SetSampleDefaults(slot, frequency, -1, -1, -1);
}

bool cSoundManager::SetSampleVolume(int slot, int volume) {
  sSample* s = Loaded(slot);
  if (!s) return false;
  // Kept in the table because ReInit restores it and FindSample may compare it.
  s->volume = volume;
  return SetSampleDefaults(slot, -1, volume, -1, -1);
}

bool cSoundManager::SetSamplePanning(int slot, int pan) { return SetSampleDefaults(slot, -1, -1, pan, -1); }
bool cSoundManager::SetSamplePriority(int slot, int priority) { return SetSampleDefaults(slot, -1, -1, -1, priority); }

bool cSoundManager::SetSampleMinMaxDistance(int slot, float min, float max) {
  sSample* s = Loaded(slot);
  if (!s) return false;
  // Recorded for ReInit, which applies the distances to the reloaded sample.
  s->minDistance = min;
  s->maxDistance = max;
  return FSOUND_Sample_SetMinMaxDistance(s->handle, min, max);
}

// --- streams

sStream* cSoundManager::Opened(int slot) {
  if (!Streams || slot < 0 || slot >= SOUND_MAX_STREAMS) return nullptr;
  // Tests the handle, so a slot that holds only the name of a failed open is refused.
  return Streams[slot].handle ? &Streams[slot] : nullptr;
}

bool cSoundManager::DeleteStream(int slot) {
  if (!Streams || slot < 0 || slot >= SOUND_MAX_STREAMS) return false;
  ResetStream(Streams[slot]);
  return true;
}

namespace {
// FreeData needs the file object, so it precedes Close. A second call finds no file and returns.
// The stream must be closed already if it was playing from this image.
void ReleaseImage(sStream& s) {
  if (!s.file) return;
  s.file->FreeData();
  cFileManager::Close(s.file);
  s.file = nullptr;
  s.data = nullptr;
}
}  // namespace

// Returns a slot or -1. Streams are matched by name alone, and unlike LoadSample there is no
// default file to fall back on.
int cSoundManager::LoadStream(const char* name) {
  if (!Streams || !name) return -1;
  // Unused slots have empty names, so an empty name would match the first of them.
  if (*name) {
    for (int i = 0; i < SOUND_MAX_STREAMS; ++i)
      if (std::strcmp(Streams[i].name, name) == 0) return i;
  }
  int slot = 0;
  while (slot < SOUND_MAX_STREAMS && Streams[slot].slot != -1) ++slot;
  if (slot == SOUND_MAX_STREAMS) return -1;

  sStream& s = Streams[slot];
  CopyTextField(s.name, name);
  cFile* file = cFileManager::Open(name, FILE_MODE_READ);
  if (!file) {
    logWrite("cSoundManager::LoadStream error - File not found! '%s'", name);
    return -1;
  }
  void* image = nullptr;
  const int read = file->GetData(&image);
  // The file stays open with its image because the kit reads a memory stream from the caller's
  // buffer for as long as the stream is open.
  s.file = file;
  s.data = static_cast<u8*>(image);
  s.handle = FSOUND_Stream_Open(static_cast<const char*>(image), STREAM_MODE, 0, read > 0 && image ? read : 0);
  if (!s.handle) {
    logWrite("cSoundManager::LoadStream error! '%s'", name);
    LogRefusal(name);
    FSOUND_Close();
    ReleaseImage(s);  // the slot keeps only the name, so a free slot holds no file
    return -1;
  }
  // Set only after a successful open; until then the slot still counts as free.
  s.slot = slot;
  ++StreamNum;
  return slot;
}

bool cSoundManager::UnLoadStream(int slot) {
  if (!Streams || slot < 0 || slot >= SOUND_MAX_STREAMS) return false;
  sStream& s = Streams[slot];
  // Nothing to release. A slot with only a name also ends here, which is why Flush calls
  // DeleteStream as well.
  if (!s.handle && !s.file) return false;
  if (s.handle) {
    FSOUND_Stream_Stop(s.handle);
    FSOUND_Stream_Close(s.handle);  // before the image it plays from goes
  }
  ReleaseImage(s);
  return DeleteStream(slot);
}

int cSoundManager::GetStreamSyncPointNum(int slot) {
  const sStream* s = Opened(slot);
  return s ? FSOUND_Stream_GetNumSyncPoints(s->handle) : 0;
}

int cSoundManager::PlayStream(int slot, bool paused) {
  const sStream* s = Opened(slot);
  if (!s) return -1;
  const int channel = FSOUND_Stream_PlayEx(FSOUND_FREE, s->handle, nullptr, paused);
  // A failed start gives a negative channel, which LogPlay ignores.
  LogPlay("Stream", s->name, channel);
  return channel;
}

bool cSoundManager::StopStream(int slot) {
  const sStream* s = Opened(slot);
  return s && s->slot != -1 && FSOUND_Stream_Stop(s->handle);
}

bool cSoundManager::SetStreamLoopMode(int slot, unsigned long mode) {
  const sStream* s = Opened(slot);
  // Unlike SetSampleLoopMode, a mode outside the table fails and is not stored: 2 sets ping-pong,
  // 3 returns false.
  return s && mode < LOOP_MODES && FSOUND_Stream_SetMode(s->handle, LOOP_BITS[mode]);
}

bool cSoundManager::SetStreamEndCallback(int slot, FSOUND_STREAMCALLBACK callback, int userData) {
  const sStream* s = Opened(slot);
  return s && FSOUND_Stream_SetEndCallback(s->handle, callback, userData);
}

bool cSoundManager::SetStreamSyncCallback(int slot, FSOUND_STREAMCALLBACK callback, int userData) {
  const sStream* s = Opened(slot);
  return s && FSOUND_Stream_SetSyncCallback(s->handle, callback, userData);
}

// --- channels

int cSoundManager::PlayOn(int slot, bool paused, FSOUND_DSPUNIT* dsp) {
  const sSample* s = Loaded(slot);
  if (!s) return -1;
  const int channel = FSOUND_PlaySoundEx(FSOUND_FREE, s->handle, dsp, paused);
  LogPlay("Sound", s->name, channel);
  // Reduces the kit's negative results to -1, which the channel methods below reject through
  // Valid.
  return channel >= 0 ? channel : -1;
}

int cSoundManager::PlaySample(int slot, bool) { return PlayOn(slot, false, nullptr); }
// Starts paused, so that volume, position and the like can be set before SetPaused(channel, false)
// lets it be heard.
int cSoundManager::PlaySampleEx(int slot, bool) { return PlayOn(slot, true, nullptr); }
int cSoundManager::PlaySampleDspEx(int slot, bool paused, FSOUND_DSPUNIT* dsp) { return PlayOn(slot, paused, dsp); }

// Valid comes first here and in the methods below, so the -1 of a failed play can be passed on
// without reaching the kit.
bool cSoundManager::StopSample(int channel) { return Valid(channel) && FSOUND_StopSound(channel); }
bool cSoundManager::SetFrequency(int channel, int frequency) {
  return Valid(channel) && FSOUND_SetFrequency(channel, frequency);
}
bool cSoundManager::SetVolume(int channel, int volume) { return Valid(channel) && FSOUND_SetVolume(channel, volume); }
bool cSoundManager::SetPanning(int channel, int pan) { return Valid(channel) && FSOUND_SetPan(channel, pan); }
bool cSoundManager::SetPriority(int channel, int priority) {
  return Valid(channel) && FSOUND_SetPriority(channel, priority);
}
bool cSoundManager::SetReserved(int channel, bool reserved) {
  return Valid(channel) && FSOUND_SetReserved(channel, reserved);
}
bool cSoundManager::SetPaused(int channel, bool paused) { return Valid(channel) && FSOUND_SetPaused(channel, paused); }
// False also for an invalid channel, so it does not prove that something is playing.
bool cSoundManager::GetPaused(int channel) { return Valid(channel) && FSOUND_GetPaused(channel) == 1; }
bool cSoundManager::IsPlaying(int channel) { return Valid(channel) && FSOUND_IsPlaying(channel) == 1; }

// The kit reuses channels, so the channel must still hold this slot's sample; a different sound on
// it gives false and is left running.
bool cSoundManager::IsSamplePlaying(int slot, int channel) {
  const sSample* s = Loaded(slot);
  if (!s || !Valid(channel) || FSOUND_GetCurrentSample(channel) != s->handle) return false;
  if (FSOUND_IsPlaying(channel) == 1) return true;
  FSOUND_StopSound(channel);  // holds the sample but has ended: free the channel
  return false;
}

bool cSoundManager::SetFx(int channel, int fxType) {
  // The kit returns an effect id, or -1 on failure, so 0 counts as success. Effects need a sample
  // loaded with fx set, which adds FSOUND_ENABLEFX.
  return Valid(channel) && FSOUND_FX_Enable(channel, static_cast<unsigned>(fxType)) >= 0;
}

bool cSoundManager::SetFxChorus(int fx, float wetDry, float depth, float feedback, float frequency, int waveform,
                                float delay, int phase) {
  return FSOUND_FX_SetChorus(fx, wetDry, depth, feedback, frequency, waveform, delay, phase);
}

bool cSoundManager::SetFxEcho(int fx, float wetDry, float feedback, float leftDelay, float rightDelay, int panDelay) {
  return FSOUND_FX_SetEcho(fx, wetDry, feedback, leftDelay, rightDelay, panDelay);
}

// --- 3D

bool cSoundManager::Sound3DUpdate() {
  // The kit applies new 3D positions of channels and listener in this call, so it belongs after
  // they are set, once a frame.
  FSOUND_Update();
  return true;
}

// A position of exactly (0, 0, 0) counts as not set: the call returns false and the channel keeps
// its former place. Without a velocity the source is treated as standing still, so its own
// movement adds no Doppler shift.
bool cSoundManager::Place(int channel, const cVector& position, const cVector* velocity) {
  if (!Valid(channel) || position.Len() == 0.0f) return false;
  const float pos[3] = {position.x, position.y, position.z};
  const float vel[3] = {velocity ? velocity->x : 0.0f, velocity ? velocity->y : 0.0f, velocity ? velocity->z : 0.0f};
  return FSOUND_3D_SetAttributes(channel, pos, vel);
}

bool cSoundManager::SetChannelAttributes(const sChannel* channel) {
  return channel && Place(channel->channel, cVector(channel->x, channel->y, channel->z), nullptr);
}

bool cSoundManager::SetChannelAttributesEx(int channel, cVector position) { return Place(channel, position, nullptr); }

bool cSoundManager::SetChannelAttributesEx2(int channel, cVector position, cVector velocity) {
  return Place(channel, position, &velocity);
}

bool cSoundManager::SetListenerAttributes(const sListener* l) {
  // An up vector of all zeros gives no orientation, so the listener keeps its previous attributes.
  if (!l || (l->up[0] == 0.0f && l->up[1] == 0.0f && l->up[2] == 0.0f)) return false;
  FSOUND_3D_Listener_SetAttributes(l->position, l->velocity, l->forward[0], l->forward[1], l->forward[2], l->up[0],
                                   l->up[1], l->up[2]);
  return true;
}

bool cSoundManager::SetListenerFactors(float distanceFactor, float dopplerFactor, float rolloffFactor) {
  FSOUND_3D_SetDistanceFactor(distanceFactor);
  FSOUND_3D_SetDopplerFactor(dopplerFactor);
  FSOUND_3D_SetRolloffFactor(rolloffFactor);
  return true;
}

// --- reverb

bool cSoundManager::SetReverbProperties(const FSOUND_REVERB_PROPERTIES* props) {
  return props && FSOUND_Reverb_SetProperties(props);
}

bool cSoundManager::SetChannelReverbProperties(int channel, const FSOUND_REVERB_CHANNELPROPERTIES* props) {
  // Both tests come before the kit call, so null properties or a failed channel simply return
  // false.
  return props && Valid(channel) && FSOUND_Reverb_SetChannelProperties(channel, props);
}
