// The sound kit: channel table, samples, streams, listener and reverb over a cSoundDevice. The game calls it from
// its one thread; streams keep about a second of audio queued and are refilled by FSOUND_Update and, on a real
// output, by a refill thread as well (menu music plays while nothing calls FSOUND_Update). One lock guards the
// kit's state for both. The loopback and recording devices have no refill thread, so tests decide when it runs.
#include "platform/sound/SoundKit.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/sound/SoundDevice.h"

// A loaded sample. Its address is the handle the game holds, and the kit's samples map owns it.
// The defaults here are copied into a channel at play time, so changing them does not touch sounds
// already playing.
struct FSOUND_SAMPLE {
  platform::sPcm pcm;
  int buffer = 0;      // device buffer, 0 once the kit closed under it
  int bidiBuffer = 0;  // forward then backward, made on the first ping-pong play
  unsigned mode = 0;
  int freq = 44100, vol = 255, pan = 128, pri = 128;
  float minDistance = 1.0f, maxDistance = 1000000000.0f;
};

// An open stream plays on one channel at most, since starting it again stops the earlier play
// first.
struct FSOUND_STREAM {
  std::unique_ptr<platform::cDecoder> decoder;
  unsigned mode = 0;
  int channel = -1;  // handle while playing
  // The decoder has nothing more to give; buffers already queued may still be sounding.
  bool drained = false;
  FSOUND_STREAMCALLBACK endCallback = nullptr;
  int endUser = 0;
};

namespace platform {

std::unique_ptr<cSoundDevice> MakeOpenALDevice(bool loopback);
std::unique_ptr<cSoundDevice> MakeSilentDevice();
bool RenderOpenALLoopback(cSoundDevice* device, s16* out, int frames);

namespace {

constexpr float KIT_VERSION = 3.70f;
// A handle is the channel index in the low 12 bits and the channel's generation above them, so an
// old handle stops matching once its channel is reused.
constexpr int HANDLE_INDEX_BITS = 12;
constexpr int HANDLE_INDEX_MASK = (1 << HANDLE_INDEX_BITS) - 1;
constexpr u32 GENERATION_LIMIT = 1u << 19;  // keeps handles positive
constexpr int STREAM_BUFFERS = 4;
constexpr int STREAM_BUFFER_MS = 250;
constexpr unsigned LOOP_BITS = FSOUND_LOOP_OFF | FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI;

// One row of the channel table; its index is also the device's voice number. freq, volume and pan
// hold what the game set, while params holds the same settings converted for the device, so a
// change has to update both.
struct sChannel {
  u32 generation = 0;
  bool used = false;  // holds a sound (it may have ended since)
  bool reserved = false;
  FSOUND_SAMPLE* sample = nullptr;
  FSOUND_STREAM* stream = nullptr;
  int priority = 128;
  int freq = 44100, volume = 255, pan = 128;
  int nativeRate = 44100;
  u64 started = 0;
  sVoiceParams params;
};

// A device opened on a thread of its own while the program goes on starting (its display device); FSOUND_Init takes
// it when it asks for the same device, driver and rate. Only the thread writes it until it is joined.
struct sAhead {
  std::thread thread;
  std::unique_ptr<cSoundDevice> device;
  std::vector<std::string> drivers;
  bool driversRead = false;  // the list above, until the kit takes it
  bool opened = false;
  int driver = 0, mixRate = 0;
};

// The kit's shared state. A channel with used set implies an open device, which is why StopChannel
// and Sounding call the device without a null check; FSOUND_Close keeps this true by stopping the
// channels before it drops the device.
struct sKit {
  bool running = false;
  eSoundDevice selected = eSoundDevice::OpenAL;
  std::unique_ptr<cSoundDevice> device;
  std::vector<std::string> drivers;
  bool driversRead = false;
  std::unique_ptr<cSoundDevice> (*makers[3])() = {};  // devices the program registers (the tests' recording one)
  int output = FSOUND_OUTPUT_DSOUND;
  int driver = 0;
  int minHardware = 0, maxHardware = 0;
  int hardwareChannels = 32;
  int mixRate = 44100;
  int error = FMOD_ERR_NONE;
  int master = 255;
  u64 playSerial = 0;
  sChannel channels[SOUND_CHANNELS];
  std::unordered_map<FSOUND_SAMPLE*, std::unique_ptr<FSOUND_SAMPLE>> samples;
  std::unordered_map<FSOUND_STREAM*, std::unique_ptr<FSOUND_STREAM>> streams;
  sListenerParams listener;
  FSOUND_REVERB_PROPERTIES reverb{};
  size_t memoryNow = 0, memoryPeak = 0;
  std::string refusal;
  double busySeconds = 0.0;
  std::chrono::steady_clock::time_point windowStart = std::chrono::steady_clock::now();
  float cpuUsage = 0.0f;
  // Recursive because public calls use one another under the lock (FSOUND_PlaySound calls
  // FSOUND_PlaySoundEx), and a stream's end callback runs with it held and may call back into the
  // kit.
  std::recursive_mutex mutex;
  std::thread pump;
  std::mutex pumpMutex;
  std::condition_variable pumpWake;
  bool stopPump = false;
  sAhead ahead;
  // Both threads must be finished before the members go: destroying a std::thread that is still
  // joinable ends the program.
  ~sKit() {
    StopPump();
    JoinAhead();
  }
  // Waits for the device opened ahead; its driver list becomes the kit's (the same enumeration a probe makes).
  void JoinAhead() {
    if (ahead.thread.joinable()) ahead.thread.join();
    if (!ahead.driversRead) return;
    ahead.driversRead = false;
    if (selected != eSoundDevice::OpenAL || driversRead) return;
    drivers = std::move(ahead.drivers);
    driversRead = true;
  }
  void StopPump() {
    if (!pump.joinable()) return;
    {
      // Set under pumpMutex so that the thread cannot miss it between testing stopPump and
      // starting to wait.
      const std::lock_guard<std::mutex> guard(pumpMutex);
      stopPump = true;
    }
    if (pump.get_id() == std::this_thread::get_id()) {
      pump.detach();  // closed from a stream callback on the refill thread: it ends after the callback
      return;
    }
    pumpWake.notify_all();
    pump.join();
  }
};

sKit& Kit() {
  static sKit kit;
  return kit;
}

std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock<std::recursive_mutex>(Kit().mutex); }

// Returns false so that a caller can record the error and leave in one expression; `Fail(code),
// nullptr` and `Fail(code), -1` do the same for other return types.
bool Fail(int code) {
  Kit().error = code;
  return false;
}

bool Running() {
  sKit& k = Kit();
  if (k.running) return true;
  k.error = FMOD_ERR_UNINITIALIZED;
  return false;
}

void CountMemory(long delta) {
  sKit& k = Kit();
  k.memoryNow = delta < 0 && size_t(-delta) > k.memoryNow ? 0 : k.memoryNow + delta;
  if (k.memoryNow > k.memoryPeak) k.memoryPeak = k.memoryNow;
}

// Looks the pointer up by value and does not dereference it, so a handle that was already freed is
// turned down rather than read.
FSOUND_SAMPLE* FindSample(FSOUND_SAMPLE* s) {
  if (!s) return nullptr;
  return Kit().samples.count(s) ? s : nullptr;
}

FSOUND_STREAM* FindStream(FSOUND_STREAM* s) {
  if (!s) return nullptr;
  return Kit().streams.count(s) ? s : nullptr;
}

// Index 5 at generation 3 gives 3 * 4096 + 5 = 12293. The largest generation is 524287, which
// shifted by 12 and with the index added still fits a positive int.
int HandleOf(int index) { return index | int(Kit().channels[index].generation << HANDLE_INDEX_BITS); }

// The channel a handle names, or null when the handle is stale, out of range or the kit is closed.
sChannel* Channel(int handle) {
  if (!Running()) return nullptr;
  if (handle < 0) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  const int index = handle & HANDLE_INDEX_MASK;
  if (index >= SOUND_CHANNELS) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  sChannel& c = Kit().channels[index];
  // A handle of 12293 is good until channel 5 is taken again and moves to generation 4. Stopping
  // does not change the generation, so a stopped sound's handle still resolves here.
  if (u32(handle >> HANDLE_INDEX_BITS) != c.generation) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  return &c;
}

int IndexOf(const sChannel* c) { return int(c - Kit().channels); }

// Tells whether a channel is still busy. The device is asked last, because a paused channel or a
// stream with data left counts as busy whatever the device says.
bool Sounding(int index) {
  const sChannel& c = Kit().channels[index];
  if (!c.used) return false;
  // A stream that ran dry between refills still holds its channel.
  return c.params.paused || (c.stream && !c.stream->drained) || Kit().device->Playing(index);
}

void ApplyListener() {
  sKit& k = Kit();
  k.listener.gain = float(k.master) / 255.0f;
  k.device->Listener(k.listener);
}

// The ids go back to 0 so that a sample kept past FSOUND_Close is seen as dead and its buffers are
// not deleted twice.
void ReleaseBuffers(FSOUND_SAMPLE& s) {
  sKit& k = Kit();
  if (k.device) {
    if (s.buffer) k.device->DeleteBuffer(s.buffer);
    if (s.bidiBuffer) k.device->DeleteBuffer(s.bidiBuffer);
  }
  s.buffer = s.bidiBuffer = 0;
}

void StopChannel(int index) {
  sKit& k = Kit();
  sChannel& c = k.channels[index];
  if (!c.used) return;
  k.device->Stop(index);
  if (c.stream && c.stream->channel == HandleOf(index)) c.stream->channel = -1;
  c.used = false;
  c.sample = nullptr;
  c.stream = nullptr;
}

// A free channel for a sound of `priority`: an idle unreserved one, else the lowest-priority playing one that
// is not above it (oldest first). Priority 255 sounds are never taken.
int AllocateChannel(int priority) {
  sKit& k = Kit();
  int victim = -1;
  for (int i = 0; i < SOUND_CHANNELS; ++i) {
    const sChannel& c = k.channels[i];
    if (c.reserved) continue;
    // An idle channel ends the search at once, even when a victim was already noted. That includes
    // a channel whose sound has ended but which still has used set; TakeChannel clears it.
    if (!Sounding(i)) return i;
    if (c.priority >= 255 || c.priority > priority) continue;
    const sChannel* v = victim < 0 ? nullptr : &k.channels[victim];
    // Lowest priority first, then age. For a new sound of priority 100 against playing ones of 50
    // (started 9), 50 (started 4) and 200, the one with started 4 is chosen.
    if (!v || c.priority < v->priority || (c.priority == v->priority && c.started < v->started)) victim = i;
  }
  return victim;
}

// Takes channel `requested` (FSOUND_FREE: any) for a new sound and gives it a new generation.
sChannel* TakeChannel(int requested, int priority) {
  sKit& k = Kit();
  int index = requested;
  // `requested` is a plain table index here, not a handle.
  if (requested == FSOUND_FREE) {
    index = AllocateChannel(priority);
    if (index < 0) return Fail(FMOD_ERR_CHANNEL_ALLOC), nullptr;
  } else if (requested < 0 || requested >= SOUND_CHANNELS) {
    return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  }
  // Stopped before the generation moves on: StopChannel compares the old handle with the stream's,
  // and would otherwise leave the stream pointing here.
  StopChannel(index);
  sChannel& c = k.channels[index];
  // Wraps to 1, so generation 0 marks a channel that has not been taken yet.
  c.generation = c.generation + 1 >= GENERATION_LIMIT ? 1 : c.generation + 1;
  c.used = true;
  c.started = ++k.playSerial;
  // Clears what the last sound left, such as position, pause and channel reverb; priority, rate,
  // volume and pan are for the caller to fill in.
  c.params = sVoiceParams{};
  return &c;
}

// A sound of 44100 Hz set to 22050 gets pitch 0.5. A frequency of 0 ends at the floor of 0.001, so
// the pitch handed to the device stays above zero.
void SetPitch(sChannel& c) {
  c.params.pitch = c.nativeRate > 0 ? float(c.freq) / float(c.nativeRate) : 1.0f;
  if (!(c.params.pitch > 0.001f)) c.params.pitch = 0.001f;
}

void SetPan(sChannel& c, int pan) {
  c.pan = pan;
  // 128 is the centre (0.0) and 255 full right (1.0). 0 works out as -128/127, about -1.008, which
  // the clamp brings to -1.
  c.params.pan = pan == FSOUND_STEREOPAN ? 0.0f : std::fmax(-1.0f, std::fmin(1.0f, (float(pan) - 128.0f) / 127.0f));
}

// Ping-pong looping is done with data: the buffer holds the sound forward and then backward, so an
// ordinary loop over it plays both ways. Frames A B C become A B C C B A. It is made once and
// kept; a failed creation leaves 0, so the next play tries again.
int MakeBidiBuffer(FSOUND_SAMPLE& s) {
  if (s.bidiBuffer) return s.bidiBuffer;
  sPcm both = s.pcm;
  const size_t frames = s.pcm.Frames();
  both.data.reserve(s.pcm.data.size() * 2);
  // Frames go in reverse, but the channels inside a frame keep their order; otherwise left and
  // right would swap on the way back.
  for (size_t f = frames; f-- > 0;)
    for (int ch = 0; ch < s.pcm.channels; ++ch) both.data.push_back(s.pcm.data[f * s.pcm.channels + ch]);
  s.bidiBuffer = Kit().device->CreateBuffer(both, s.mode);
  if (s.bidiBuffer) CountMemory(long(both.data.size() * sizeof(s16)));
  return s.bidiBuffer;
}

// --- streams

void QueueStream(int index, FSOUND_STREAM& s, int buffers) {
  sKit& k = Kit();
  cDecoder& d = *s.decoder;
  // A buffer at 44100 Hz is 11025 frames; at 22050 Hz it is 5512, the half frame being dropped.
  const int frames = d.Rate() * STREAM_BUFFER_MS / 1000;
  // One block of memory is refilled for each buffer, so the device has to be finished with the
  // pointer when StreamQueue returns.
  std::vector<s16> pcm(size_t(frames) * d.Channels());
  for (int b = 0; b < buffers && !s.drained; ++b) {
    int filled = 0;
    int rewinds = 0;
    while (filled < frames) {
      const int got = d.Read(pcm.data() + size_t(filled) * d.Channels(), frames - filled);
      if (got > 0) {
        filled += got;
        continue;
      }
      // At the end (or a damaged tail): loop from the start, or end the stream once the queue has played.
      const bool loop = (s.mode & (FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI)) != 0;
      if (got < 0 || !loop || ++rewinds > 1 || !d.Rewind()) {
        s.drained = true;
        break;
      }
    }
    if (filled > 0) k.device->StreamQueue(index, pcm.data(), filled, d.Channels(), d.Rate());
  }
}

// Tops up the playing streams and ends those that have run out. Runs with the kit's lock held,
// from FSOUND_Update or the refill thread.
void PumpStreams() {
  sKit& k = Kit();
  if (!k.running) return;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < SOUND_CHANNELS; ++i) {
    sChannel& c = k.channels[i];
    if (!c.used || !c.stream) continue;
    FSOUND_STREAM& s = *c.stream;
    const int done = k.device->StreamProcessed(i);
    // As many buffers go in as came out, which keeps the queue at its starting length. Once the
    // stream is drained QueueStream adds nothing and the queue runs down.
    if (done > 0) QueueStream(i, s, done);
    // Drained alone is not the end, because up to a second may still be queued; the stream is over
    // when the device has also stopped playing it.
    if (s.drained && !k.device->Playing(i) && !c.params.paused) {
      StopChannel(i);
      // The channel is freed first, so the callback can start a new sound on it. It may also close
      // this stream, so `s` must not be used after the call.
      if (s.endCallback) s.endCallback(&s, nullptr, 0, s.endUser);
    }
  }
  const auto end = std::chrono::steady_clock::now();
  // Time spent here, callbacks included, is set against the wall clock over at least a second:
  // 0.02 s of work in a 1.0 s window reads as 2 percent.
  k.busySeconds += std::chrono::duration<double>(end - start).count();
  const double window = std::chrono::duration<double>(end - k.windowStart).count();
  if (window >= 1.0) {
    k.cpuUsage = float(100.0 * k.busySeconds / window);
    k.busySeconds = 0.0;
    k.windowStart = end;
  }
}

// A 250 ms buffer spans about twelve of these periods, so a played buffer is normally replaced
// long before the other three run out.
constexpr int PUMP_PERIOD_MS = 20;

void PumpThread() {
  sKit& k = Kit();
  std::unique_lock<std::mutex> wait(k.pumpMutex);
  while (!k.stopPump) {
    k.pumpWake.wait_for(wait, std::chrono::milliseconds(PUMP_PERIOD_MS));
    if (k.stopPump) break;
    // pumpMutex is let go during the work: a callback may call FSOUND_Close on this thread, and
    // StopPump would then lock a mutex the thread already holds.
    wait.unlock();
    {
      const auto lock = Lock();
      PumpStreams();
    }
    wait.lock();
  }
}

// Applies fn to one handle's channel or, for FSOUND_ALL, to the channels that hold a sound. For
// FSOUND_ALL the results of fn are ignored and the answer is true even when nothing was playing;
// for a handle fn's own result is returned.
template <typename Fn>
bool ForChannels(int handle, Fn fn) {
  if (handle == FSOUND_ALL) {
    if (!Running()) return false;
    for (int i = 0; i < SOUND_CHANNELS; ++i)
      if (Kit().channels[i].used) fn(Kit().channels[i]);
    return true;
  }
  sChannel* c = Channel(handle);
  if (!c) return false;
  return fn(*c);
}

void UpdateVoice(sChannel& c) { Kit().device->Update(IndexOf(&c), c.params); }

// Indexed by the FMOD_ERR_ code, so the order has to follow those constants.
const char* const ERROR_TEXTS[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

std::unique_ptr<cSoundDevice> MakeDevice(eSoundDevice which) {
  switch (which) {
    case eSoundDevice::Recording:
      // Without a registered maker (the game program) the kit stays silent rather than failing.
      return Kit().makers[int(which)] ? Kit().makers[int(which)]() : MakeSilentDevice();
    case eSoundDevice::Loopback:
      return MakeOpenALDevice(true);
    case eSoundDevice::OpenAL:
      break;
  }
  return MakeOpenALDevice(false);
}

// Reading the list makes a device just to ask for its names and then discards it. Callers get a
// reference to the kit's own list, which a later read replaces.
const std::vector<std::string>& Drivers() {
  sKit& k = Kit();
  k.JoinAhead();
  // Real outputs are listed once (enumeration is slow); the recording device's list is a test's to change.
  if (!k.driversRead || k.selected == eSoundDevice::Recording) {
    k.drivers = MakeDevice(k.selected)->Drivers();
    k.driversRead = true;
  }
  return k.drivers;
}

// Null counts as invalid too, so callers for whom null means "leave as it is" test the pointer
// first.
bool ValidVector(const float* v) { return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

void SoundKitRegisterDevice(eSoundDevice device, std::unique_ptr<cSoundDevice> (*make)()) {
  const auto lock = Lock();
  if (device == eSoundDevice::Recording) Kit().makers[int(device)] = make;
}

void SoundKitOpenAhead(int driver, int mixRate) {
  const auto lock = Lock();
  sKit& k = Kit();
  // ahead.device may be looked at here because a thread that is not joinable has not been started
  // or has been joined.
  if (k.running || k.selected != eSoundDevice::OpenAL || k.ahead.thread.joinable() || k.ahead.device) return;
  k.ahead.driver = driver;
  k.ahead.mixRate = mixRate;
  // The thread works on `ahead` alone and must not take the kit's lock, since JoinAhead waits for
  // it with that lock held.
  k.ahead.thread = std::thread([&a = k.ahead] {
    a.drivers = MakeOpenALDevice(false)->Drivers();
    a.driversRead = true;
    a.device = MakeOpenALDevice(false);
    a.opened = a.device->Open(a.driver, a.mixRate, SOUND_CHANNELS);
  });
}

void SoundKitSelectDevice(eSoundDevice device) {
  const auto lock = Lock();
  sKit& k = Kit();
  k.selected = device;
  k.driversRead = false;
}

cSoundDevice* SoundKitDevice() {
  const auto lock = Lock();
  return Kit().running ? Kit().device.get() : nullptr;
}

bool SoundKitRenderLoopback(s16* out, int frames) {
  const auto lock = Lock();
  sKit& k = Kit();
  if (!k.running || k.selected != eSoundDevice::Loopback || k.output == FSOUND_OUTPUT_NOSOUND) return false;
  return RenderOpenALLoopback(k.device.get(), out, frames);
}

long long SoundKitOutputMs() {
  const auto lock = Lock();
  return Kit().running ? Kit().device->OutputMs() : -1;
}

void SoundKitSetHardwareChannels(int count) {
  const auto lock = Lock();
  Kit().hardwareChannels = count < 0 ? 0 : count;
}

// Points into the kit's string, which the next FSOUND_Sample_Load or FSOUND_Stream_Open clears.
const char* SoundKitLastRefusal() { return Kit().refusal.c_str(); }

}  // namespace platform

using namespace platform;

const char* FMOD_ErrorString(int code) {
  if (code < 0 || code >= int(sizeof ERROR_TEXTS / sizeof ERROR_TEXTS[0])) return "Unknown error";
  return ERROR_TEXTS[code];
}

// --- start-up

float FSOUND_GetVersion() { return KIT_VERSION; }

bool FSOUND_SetOutput(int outputType) {
  const auto lock = Lock();
  sKit& k = Kit();
  if (k.running) return Fail(FMOD_ERR_BUSY);
  if (outputType < FSOUND_OUTPUT_NOSOUND || outputType > FSOUND_OUTPUT_ALSA) return Fail(FMOD_ERR_INVALID_PARAM);
  k.output = outputType;
  return true;
}

int FSOUND_GetOutput() {
  const auto lock = Lock();
  return Kit().output;
}

int FSOUND_GetNumDrivers() {
  const auto lock = Lock();
  return int(Drivers().size());
}

const char* FSOUND_GetDriverName(int id) {
  const auto lock = Lock();
  const std::vector<std::string>& d = Drivers();
  if (id < 0 || id >= int(d.size())) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  // The pointer belongs to the kit's list and lasts until that is read again.
  return d[id].c_str();
}

bool FSOUND_SetDriver(int driver) {
  const auto lock = Lock();
  sKit& k = Kit();
  if (k.running) return Fail(FMOD_ERR_BUSY);
  k.driver = driver >= 0 && driver < FSOUND_GetNumDrivers() ? driver : 0;
  return true;
}

int FSOUND_GetDriver() {
  const auto lock = Lock();
  return Kit().driver;
}

bool FSOUND_GetDriverCaps(int id, unsigned* caps) {
  const auto lock = Lock();
  if (!caps) return Fail(FMOD_ERR_INVALID_PARAM);
  if (id < 0 || id >= FSOUND_GetNumDrivers()) return Fail(FMOD_ERR_INVALID_PARAM);
  sKit& k = Kit();
  // OpenAL mixes 3D in software; "hardware" stands for the reported channel count. EFX stands for EAX.
  bool reverb;
  // A running kit answers from its open device whatever valid id is given; otherwise a throwaway
  // device with one voice is opened on that driver and closed again.
  if (k.running) {
    reverb = k.device->HasReverb();
  } else {
    std::unique_ptr<cSoundDevice> probe = MakeDevice(k.selected);
    reverb = probe->Open(id, k.mixRate, 1) && probe->HasReverb();
    probe->Close();
  }
  *caps = (k.hardwareChannels > 0 ? FSOUND_CAPS_HARDWARE : 0) | (reverb ? FSOUND_CAPS_EAX2 : 0);
  return true;
}

bool FSOUND_SetMinHardwareChannels(int min) {
  const auto lock = Lock();
  if (Kit().running) return Fail(FMOD_ERR_BUSY);
  Kit().minHardware = min;
  return true;
}

bool FSOUND_SetMaxHardwareChannels(int max) {
  const auto lock = Lock();
  if (Kit().running) return Fail(FMOD_ERR_BUSY);
  Kit().maxHardware = max;
  return true;
}

bool FSOUND_SetMixer(int mixer) {
  const auto lock = Lock();
  return !Kit().running || Fail(FMOD_ERR_BUSY);
}

// Opens the device and starts a fresh session, with SOUND_CHANNELS voices whatever
// maxSoftwareChannels asks for. Master volume and channel generations carry over from the session
// before, so a handle from then does not match a new sound on the same channel.
bool FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned flags) {
  const auto lock = Lock();
  sKit& k = Kit();
  if (k.running) return Fail(FMOD_ERR_BUSY);
  if (mixRate < 4000 || mixRate > 65535) return Fail(FMOD_ERR_INVALID_PARAM);
  k.mixRate = mixRate;
  k.JoinAhead();
  // Moved out, so the device opened ahead serves one FSOUND_Init at most. After a failure below,
  // the next call opens a device itself.
  std::unique_ptr<cSoundDevice> ahead = std::move(k.ahead.device);
  if (ahead && k.selected == eSoundDevice::OpenAL && k.output != FSOUND_OUTPUT_NOSOUND &&
      k.ahead.driver == k.driver && k.ahead.mixRate == mixRate) {
    // Opened ahead as this call would have: a failure there is this call's failure.
    if (!k.ahead.opened) return Fail(FMOD_ERR_INIT);
    k.device = std::move(ahead);
  } else {
    ahead.reset();  // another device was asked for: the one opened ahead closes unused
    k.device = MakeDevice(k.selected);
    // The no-sound output still runs the kit's bookkeeping over a device that renders nothing.
    if (k.output == FSOUND_OUTPUT_NOSOUND && k.selected != eSoundDevice::Recording) k.device = MakeSilentDevice();
    if (!k.device->Open(k.driver, mixRate, SOUND_CHANNELS)) {
      k.device.reset();
      return Fail(FMOD_ERR_INIT);
    }
  }
  k.running = true;
  for (sChannel& c : k.channels) {
    c.used = c.reserved = false;
    c.sample = nullptr;
    c.stream = nullptr;
  }
  k.listener = sListenerParams{};
  ApplyListener();
  k.error = FMOD_ERR_NONE;
  // The no-sound output gets no refill thread either: its device reports no played buffers, so
  // there would be nothing to refill.
  if (k.selected == eSoundDevice::OpenAL && k.output != FSOUND_OUTPUT_NOSOUND) {
    k.stopPump = false;
    k.pump = std::thread(PumpThread);
  }
  return true;
}

void FSOUND_Close() {
  sKit& k = Kit();
  // Before the lock is taken: the refill thread needs that lock to finish its pass, so waiting for
  // it with the lock held would hang both.
  k.StopPump();
  const auto lock = Lock();
  if (!k.running) return;
  for (int i = 0; i < SOUND_CHANNELS; ++i) StopChannel(i);
  // Samples and streams the caller still holds stay valid handles (dead ones) until it frees them.
  for (auto& [ptr, s] : k.samples) ReleaseBuffers(*s);
  for (auto& [ptr, s] : k.streams) s->channel = -1;
  k.device->Close();
  k.device.reset();
  k.running = false;
  // The buffers are gone, and samples freed later have id 0 and so subtract nothing. The peak is
  // kept.
  k.memoryNow = 0;
}

void FSOUND_Update() {
  const auto lock = Lock();
  if (!Kit().running) return;
  PumpStreams();
  Kit().device->Commit();
}

int FSOUND_GetError() {
  const auto lock = Lock();
  return Kit().error;
}
int FSOUND_GetMixer() {
  const auto lock = Lock();
  return 0;
}
int FSOUND_GetOutputRate() {
  const auto lock = Lock();
  return Kit().running ? Kit().mixRate : 0;
}
int FSOUND_GetMaxChannels() {
  const auto lock = Lock();
  return Kit().running ? SOUND_CHANNELS : 0;
}

int FSOUND_GetNumHWChannels(int* num2d, int* num3d, int* total) {
  const auto lock = Lock();
  sKit& k = Kit();
  int count = 0;
  // With 32 channels reported, a minimum of 16 and a maximum of 24 give 24; a minimum of 40 gives
  // 0, as does the maximum's initial 0.
  if (k.running && k.hardwareChannels >= k.minHardware) count = std::min(k.hardwareChannels, k.maxHardware);
  if (num2d) *num2d = count;
  if (num3d) *num3d = count;
  if (total) *total = count;
  return count;
}

int FSOUND_GetChannelsPlaying() {
  const auto lock = Lock();
  if (!Kit().running) return 0;
  int n = 0;
  for (int i = 0; i < SOUND_CHANNELS; ++i) n += Sounding(i) && !Kit().channels[i].params.paused;
  return n;
}

float FSOUND_GetCPUUsage() {
  const auto lock = Lock();
  return Kit().running ? Kit().cpuUsage : 0.0f;
}

bool FSOUND_GetMemoryStats(unsigned* currentAlloced, unsigned* maxAlloced) {
  const auto lock = Lock();
  const sKit& k = Kit();
  if (currentAlloced) *currentAlloced = unsigned(std::min<size_t>(k.memoryNow, 0xFFFFFFFFu));
  if (maxAlloced) *maxAlloced = unsigned(std::min<size_t>(k.memoryPeak, 0xFFFFFFFFu));
  return true;
}

void FSOUND_SetSFXMasterVolume(int volume) {
  const auto lock = Lock();
  sKit& k = Kit();
  k.master = volume < 0 ? 0 : volume > 255 ? 255 : volume;
  // While closed the volume is just stored; FSOUND_Init hands it to the device.
  if (k.running) ApplyListener();
}

int FSOUND_GetSFXMasterVolume() {
  const auto lock = Lock();
  return Kit().master;
}

// --- samples

FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* data, unsigned mode, int offset, int length) {
  const auto lock = Lock();
  sKit& k = Kit();
  k.refusal.clear();
  if (!Running()) return nullptr;
  // The game hands over file images only; the kit never opens files itself.
  if (!(mode & FSOUND_LOADMEMORY) || !data || offset < 0 || length <= 0) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  auto s = std::make_unique<FSOUND_SAMPLE>();
  if (!DecodeAll(reinterpret_cast<const u8*>(data) + offset, size_t(length), s->pcm, &k.refusal))
    return Fail(FMOD_ERR_FILE_FORMAT), nullptr;
  const bool is3D = (mode & FSOUND_HW3D) && !(mode & (FSOUND_2D | FSOUND_HW2D));
  // OpenAL places mono buffers in space and plays stereo ones unpositioned, so a 3D sample has to
  // become one channel. FSOUND_PlaySoundEx repeats the same is3D test, and the two must agree.
  if (is3D || (mode & FSOUND_FORCEMONO)) DownmixToMono(s->pcm);
  s->mode = mode;
  s->buffer = k.device->CreateBuffer(s->pcm, mode);
  if (!s->buffer) return Fail(FMOD_ERR_CREATEBUFFER), nullptr;
  CountMemory(long(s->pcm.data.size() * sizeof(s16)));
  s->freq = s->pcm.rate;
  FSOUND_SAMPLE* handle = s.get();
  k.samples.emplace(handle, std::move(s));
  k.error = FMOD_ERR_NONE;
  return handle;
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) {
  const auto lock = Lock();
  sKit& k = Kit();
  if (!FindSample(sample)) return void(Fail(FMOD_ERR_INVALID_PARAM));
  if (k.running) {
    // Channels that use the sample stop before its buffers are deleted, so none is left with a
    // pointer to it.
    for (int i = 0; i < SOUND_CHANNELS; ++i)
      if (k.channels[i].used && k.channels[i].sample == sample) StopChannel(i);
    // A sample kept from an earlier session has buffer 0 and left the count when the kit closed.
    // The ping-pong buffer has twice the data, hence the 2 below.
    if (sample->buffer) CountMemory(-long(sample->pcm.data.size() * sizeof(s16)));
    if (sample->bidiBuffer) CountMemory(-long(sample->pcm.data.size() * 2 * sizeof(s16)));
  }
  ReleaseBuffers(*sample);
  k.samples.erase(sample);
}

// The next play reads the new loop bits; sounds already playing keep the loop they started with.
bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned mode) {
  const auto lock = Lock();
  if (!FindSample(sample)) return Fail(FMOD_ERR_INVALID_PARAM);
  // Only the loop bits change after a load; the first loop bit given wins.
  const unsigned loop = mode & FSOUND_LOOP_OFF      ? FSOUND_LOOP_OFF
                        : mode & FSOUND_LOOP_NORMAL ? FSOUND_LOOP_NORMAL
                        : mode & FSOUND_LOOP_BIDI   ? FSOUND_LOOP_BIDI
                                                    : 0;
  if (!loop) return Fail(FMOD_ERR_INVALID_PARAM);
  sample->mode = (sample->mode & ~LOOP_BITS) | loop;
  return true;
}

unsigned FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample) {
  const auto lock = Lock();
  return FindSample(sample) ? sample->mode : 0;
}

// Negative values leave a setting as it was and larger ones are capped. Used from the next play
// on.
bool FSOUND_Sample_SetDefaults(FSOUND_SAMPLE* sample, int freq, int vol, int pan, int pri) {
  const auto lock = Lock();
  if (!FindSample(sample)) return Fail(FMOD_ERR_INVALID_PARAM);
  if (freq >= 0) sample->freq = std::min(freq, 705600);
  if (vol >= 0) sample->vol = std::min(vol, 255);
  if (pan >= 0) sample->pan = std::min(pan, 255);
  if (pri >= 0) sample->pri = std::min(pri, 255);
  return true;
}

bool FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* freq, int* vol, int* pan, int* pri) {
  const auto lock = Lock();
  if (!FindSample(sample)) return Fail(FMOD_ERR_INVALID_PARAM);
  if (freq) *freq = sample->freq;
  if (vol) *vol = sample->vol;
  if (pan) *pan = sample->pan;
  if (pri) *pri = sample->pri;
  return true;
}

bool FSOUND_Sample_SetMinMaxDistance(FSOUND_SAMPLE* sample, float min, float max) {
  const auto lock = Lock();
  if (!FindSample(sample)) return Fail(FMOD_ERR_INVALID_PARAM);
  // Written as negations so that NaN fails too, as no ordered comparison with NaN is true.
  if (!(min > 0.0f) || !(max >= min) || !std::isfinite(max)) return Fail(FMOD_ERR_INVALID_PARAM);
  sample->minDistance = min;
  sample->maxDistance = max;
  return true;
}

unsigned FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample) {
  const auto lock = Lock();
  return FindSample(sample) ? unsigned(sample->pcm.Frames()) : 0;
}

// --- channels

int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, FSOUND_DSPUNIT* dsp, bool startPaused) {
  const auto lock = Lock();
  if (!Running()) return -1;
  // Buffer 0 means a sample kept from before FSOUND_Close: still a known handle, but with nothing
  // to play.
  if (!FindSample(sample) || !sample->buffer) return Fail(FMOD_ERR_INVALID_PARAM), -1;
  const unsigned loop = sample->mode & LOOP_BITS;
  // The buffer is settled before a channel is taken, so a failure here does not cut off another
  // sound.
  const int buffer = loop == FSOUND_LOOP_BIDI ? MakeBidiBuffer(*sample) : sample->buffer;
  if (!buffer) return Fail(FMOD_ERR_CREATEBUFFER), -1;
  sChannel* c = TakeChannel(channel, sample->pri);
  if (!c) return -1;
  c->sample = sample;
  c->priority = sample->pri;
  c->nativeRate = sample->pcm.rate;
  c->freq = sample->freq;
  c->volume = sample->vol;
  SetPan(*c, sample->pan);
  SetPitch(*c);
  c->params.gain = float(c->volume) / 255.0f;
  c->params.is3D = (sample->mode & FSOUND_HW3D) && !(sample->mode & (FSOUND_2D | FSOUND_HW2D));
  c->params.minDistance = sample->minDistance;
  c->params.maxDistance = sample->maxDistance;
  c->params.loop = loop == FSOUND_LOOP_NORMAL || loop == FSOUND_LOOP_BIDI;
  c->params.paused = startPaused;
  const int index = IndexOf(c);
  Kit().device->Play(index, buffer, c->params);
  Kit().error = FMOD_ERR_NONE;
  return HandleOf(index);
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) {
  const auto lock = Lock();
  return FSOUND_PlaySoundEx(channel, sample, nullptr, false);
}

bool FSOUND_StopSound(int channel) {
  const auto lock = Lock();
  return ForChannels(channel, [](sChannel& c) {
    StopChannel(IndexOf(&c));
    return true;
  });
}

bool FSOUND_SetFrequency(int channel, int freq) {
  const auto lock = Lock();
  if (freq < 0) return Fail(FMOD_ERR_INVALID_PARAM);
  return ForChannels(channel, [freq](sChannel& c) {
    c.freq = std::min(freq, 705600);
    SetPitch(c);
    UpdateVoice(c);
    return true;
  });
}

bool FSOUND_SetVolume(int channel, int vol) {
  const auto lock = Lock();
  const int v = vol < 0 ? 0 : vol > 255 ? 255 : vol;
  return ForChannels(channel, [v](sChannel& c) {
    c.volume = v;
    c.params.gain = float(v) / 255.0f;
    UpdateVoice(c);
    return true;
  });
}

bool FSOUND_SetVolumeAbsolute(int channel, int vol) {
  const auto lock = Lock();
  return FSOUND_SetVolume(channel, vol);
}

bool FSOUND_SetPan(int channel, int pan) {
  const auto lock = Lock();
  if (pan != FSOUND_STEREOPAN && (pan < 0 || pan > 255)) return Fail(FMOD_ERR_INVALID_PARAM);
  return ForChannels(channel, [pan](sChannel& c) {
    SetPan(c, pan);
    UpdateVoice(c);
    return true;
  });
}

bool FSOUND_SetPriority(int channel, int priority) {
  const auto lock = Lock();
  const int p = priority < 0 ? 0 : priority > 255 ? 255 : priority;
  return ForChannels(channel, [p](sChannel& c) { return c.priority = p, true; });
}

bool FSOUND_SetReserved(int channel, bool reserved) {
  const auto lock = Lock();
  // Stays on the channel through later sounds until changed here or reset by FSOUND_Init.
  return ForChannels(channel, [reserved](sChannel& c) { return c.reserved = reserved, true; });
}

bool FSOUND_SetPaused(int channel, bool paused) {
  const auto lock = Lock();
  return ForChannels(channel, [paused](sChannel& c) {
    // A stopped sound's handle still resolves until the channel is reused, so used is checked as
    // well.
    if (!c.used) return Fail(FMOD_ERR_INVALID_PARAM);
    c.params.paused = paused;
    UpdateVoice(c);
    return true;
  });
}

bool FSOUND_SetLoopMode(int channel, unsigned loopMode) {
  const auto lock = Lock();
  return ForChannels(channel, [loopMode](sChannel& c) {
    // Ping-pong needs its own buffer; a playing channel switches between looping and not only.
    c.params.loop = (loopMode & (FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI)) != 0;
    UpdateVoice(c);
    return true;
  });
}

signed char FSOUND_GetPaused(int channel) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  return c && c->used && c->params.paused ? 1 : 0;
}

signed char FSOUND_IsPlaying(int channel) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  return c && Sounding(IndexOf(c)) ? 1 : 0;
}

int FSOUND_GetFrequency(int channel) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  return c ? c->freq : 0;
}

int FSOUND_GetVolume(int channel) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  return c ? c->volume : 0;
}

int FSOUND_GetPan(int channel) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  return c ? c->pan : 0;
}

int FSOUND_GetPriority(int channel) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  return c ? c->priority : 0;
}

signed char FSOUND_GetReserved(int channel) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  return c && c->reserved ? 1 : 0;
}

// A channel keeps its sample after the sound ended, until it is stopped or reused.
FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  return c && c->used ? c->sample : nullptr;
}

int FSOUND_FX_Enable(int channel, unsigned fx) {
  const auto lock = Lock();
  Channel(channel);
  Kit().error = Kit().running ? FMOD_ERR_INVALID_PARAM : FMOD_ERR_UNINITIALIZED;
  return -1;
}

bool FSOUND_FX_SetChorus(int, float, float, float, float, int, float, int) {
  const auto lock = Lock();
  return Fail(FMOD_ERR_INVALID_PARAM);
}
bool FSOUND_FX_SetEcho(int, float, float, float, float, int) {
  const auto lock = Lock();
  return Fail(FMOD_ERR_INVALID_PARAM);
}

// --- 3D

bool FSOUND_3D_SetAttributes(int channel, const float* pos, const float* vel) {
  const auto lock = Lock();
  // Checked before any channel is touched, so with FSOUND_ALL a bad vector changes nothing. A null
  // pointer is allowed and leaves that value as it is.
  if ((pos && !ValidVector(pos)) || (vel && !ValidVector(vel))) return Fail(FMOD_ERR_INVALID_PARAM);
  return ForChannels(channel, [pos, vel](sChannel& c) {
    for (int i = 0; i < 3; ++i) {
      if (pos) c.params.pos[i] = pos[i];
      if (vel) c.params.vel[i] = vel[i];
    }
    UpdateVoice(c);
    return true;
  });
}

bool FSOUND_3D_GetAttributes(int channel, float* pos, float* vel) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  if (!c) return false;
  for (int i = 0; i < 3; ++i) {
    if (pos) pos[i] = c->params.pos[i];
    if (vel) vel[i] = c->params.vel[i];
  }
  return true;
}

bool FSOUND_3D_SetMinMaxDistance(int channel, float min, float max) {
  const auto lock = Lock();
  if (!(min > 0.0f) || !(max >= min) || !std::isfinite(max)) return Fail(FMOD_ERR_INVALID_PARAM);
  return ForChannels(channel, [min, max](sChannel& c) {
    c.params.minDistance = min;
    c.params.maxDistance = max;
    UpdateVoice(c);
    return true;
  });
}

void FSOUND_3D_Listener_SetAttributes(const float* pos, const float* vel, float fx, float fy, float fz, float tx,
                                      float ty, float tz) {
  const auto lock = Lock();
  if (!Running()) return;
  const float forward[3] = {fx, fy, fz}, up[3] = {tx, ty, tz};
  // All four are checked before the first write, so the listener is not left half updated. Forward
  // and up are required; position and velocity may be null.
  if ((pos && !ValidVector(pos)) || (vel && !ValidVector(vel)) || !ValidVector(forward) || !ValidVector(up))
    return void(Fail(FMOD_ERR_INVALID_PARAM));
  sListenerParams& l = Kit().listener;
  for (int i = 0; i < 3; ++i) {
    if (pos) l.pos[i] = pos[i];
    if (vel) l.vel[i] = vel[i];
    l.forward[i] = forward[i];
    l.up[i] = up[i];
  }
  ApplyListener();
}

namespace {
// Sets one listener factor, picked by member pointer, and sends the whole listener to the device.
// Zero passes; negative, infinite and NaN values are refused.
void SetFactor(float sListenerParams::*field, float value) {
  if (!Running()) return;
  if (!std::isfinite(value) || value < 0.0f) return void(Fail(FMOD_ERR_INVALID_PARAM));
  Kit().listener.*field = value;
  ApplyListener();
}
}  // namespace

void FSOUND_3D_SetDistanceFactor(float scale) {
  const auto lock = Lock();
  // Zero is kept out here as well, unlike the two factors below; such a scale is dropped without
  // setting an error.
  if (scale > 0.0f) SetFactor(&sListenerParams::distanceFactor, scale);
}
void FSOUND_3D_SetDopplerFactor(float scale) {
  const auto lock = Lock();
  SetFactor(&sListenerParams::dopplerFactor, scale);
}
void FSOUND_3D_SetRolloffFactor(float scale) {
  const auto lock = Lock();
  SetFactor(&sListenerParams::rolloffFactor, scale);
}

// --- streams

FSOUND_STREAM* FSOUND_Stream_Open(const char* data, unsigned mode, int offset, int length) {
  const auto lock = Lock();
  sKit& k = Kit();
  k.refusal.clear();
  if (!Running()) return nullptr;
  if (!(mode & FSOUND_LOADMEMORY) || !data || offset < 0 || length <= 0) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  auto s = std::make_unique<FSOUND_STREAM>();
  s->decoder = OpenDecoder(reinterpret_cast<const u8*>(data) + offset, size_t(length), &k.refusal);
  if (!s->decoder) return Fail(FMOD_ERR_FILE_FORMAT), nullptr;
  s->mode = mode;
  FSOUND_STREAM* handle = s.get();
  k.streams.emplace(handle, std::move(s));
  k.error = FMOD_ERR_NONE;
  return handle;
}

// Stops the play and puts the stream back at its start, so the next play begins from the
// beginning. The end callback is for streams that run out and is not called here.
bool FSOUND_Stream_Stop(FSOUND_STREAM* stream) {
  const auto lock = Lock();
  if (!FindStream(stream)) return Fail(FMOD_ERR_INVALID_PARAM);
  if (Kit().running && stream->channel >= 0) {
    if (sChannel* c = Channel(stream->channel); c && c->stream == stream) StopChannel(IndexOf(c));
  }
  stream->channel = -1;
  stream->decoder->Rewind();
  stream->drained = false;
  return true;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
  const auto lock = Lock();
  if (!FindStream(stream)) return Fail(FMOD_ERR_INVALID_PARAM);
  // Also takes the stream off its channel, which would otherwise keep a pointer to the erased
  // object.
  FSOUND_Stream_Stop(stream);
  Kit().streams.erase(stream);
  return true;
}

int FSOUND_Stream_PlayEx(int channel, FSOUND_STREAM* stream, FSOUND_DSPUNIT* dsp, bool startPaused) {
  const auto lock = Lock();
  if (!Running()) return -1;
  if (!FindStream(stream)) return Fail(FMOD_ERR_INVALID_PARAM), -1;
  // Rewinds the stream and frees any channel it holds. This has happened even if no channel can be
  // had below, so a failed replay leaves it stopped.
  FSOUND_Stream_Stop(stream);
  sChannel* c = TakeChannel(channel, 128);
  if (!c) return -1;
  c->stream = stream;
  c->priority = 128;
  c->nativeRate = stream->decoder->Rate();
  // Equal rates make the pitch 1.0, so a stream starts at its own speed.
  c->freq = c->nativeRate;
  c->volume = 255;
  SetPan(*c, 128);
  SetPitch(*c);
  c->params.paused = startPaused;
  const int index = IndexOf(c);
  stream->channel = HandleOf(index);
  Kit().device->StreamStart(index, c->params);
  QueueStream(index, *stream, STREAM_BUFFERS);
  Kit().device->Update(index, c->params);
  return stream->channel;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
  const auto lock = Lock();
  return FSOUND_Stream_PlayEx(channel, stream, nullptr, false);
}

bool FSOUND_Stream_SetMode(FSOUND_STREAM* stream, unsigned mode) {
  const auto lock = Lock();
  if (!FindStream(stream)) return Fail(FMOD_ERR_INVALID_PARAM);
  // Unlike FSOUND_Sample_SetMode this reaches a playing stream: QueueStream reads the bits when
  // the decoder gets to the end. Once the stream is drained it is too late for the current play.
  stream->mode = (stream->mode & ~LOOP_BITS) | (mode & LOOP_BITS);
  return true;
}

// The callback runs with the kit's lock held, on the thread that calls FSOUND_Update or on the
// refill thread. Passing null turns it off.
bool FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, int userdata) {
  const auto lock = Lock();
  if (!FindStream(stream)) return Fail(FMOD_ERR_INVALID_PARAM);
  stream->endCallback = callback;
  stream->endUser = userdata;
  return true;
}

// Our images carry no sync points, so a sync callback is accepted and never called.
bool FSOUND_Stream_SetSyncCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, int userdata) {
  const auto lock = Lock();
  return FindStream(stream) || Fail(FMOD_ERR_INVALID_PARAM);
}

int FSOUND_Stream_GetNumSyncPoints(FSOUND_STREAM* stream) {
  const auto lock = Lock();
  return 0;
}

// --- reverb

bool FSOUND_Reverb_SetProperties(const FSOUND_REVERB_PROPERTIES* props) {
  const auto lock = Lock();
  if (!Running()) return false;
  if (!props) return Fail(FMOD_ERR_INVALID_PARAM);
  if (!Kit().device->HasReverb()) return Fail(FMOD_ERR_NO_EAX);
  // Kept for FSOUND_Reverb_GetProperties, as the device interface has no call to read it back.
  Kit().reverb = *props;
  Kit().device->Reverb(*props);
  return true;
}

bool FSOUND_Reverb_GetProperties(FSOUND_REVERB_PROPERTIES* props) {
  const auto lock = Lock();
  if (!Running() || !props) return false;
  *props = Kit().reverb;
  return true;
}

bool FSOUND_Reverb_SetChannelProperties(int channel, const FSOUND_REVERB_CHANNELPROPERTIES* props) {
  const auto lock = Lock();
  if (!props) return Fail(FMOD_ERR_INVALID_PARAM);
  return ForChannels(channel, [props](sChannel& c) {
    // Belongs to the current sound: TakeChannel resets params, so it must be set again after the
    // channel is reused.
    c.params.reverb = *props;
    UpdateVoice(c);
    return true;
  });
}

bool FSOUND_Reverb_GetChannelProperties(int channel, FSOUND_REVERB_CHANNELPROPERTIES* props) {
  const auto lock = Lock();
  const sChannel* c = Channel(channel);
  if (!c || !props) return false;
  *props = c->params.reverb;
  return true;
}
