/*
 * Stands in for a real output: it turns device calls into state that a test can read back and into
 * text lines in `calls`. Open copies RecordingConfig() and sizes the voice table; from then on the
 * kit's calls change the buffers, voices and listener. Nothing advances by itself, so a test plays
 * the part of time: Finish ends a one-shot sample, and ConsumeStream uses up queued stream
 * buffers, which the kit then learns of through StreamProcessed and refills.
 */
#include "platform/sound/RecordingSoundDevice.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

sRecordingConfig& RecordingConfig() {
  static sRecordingConfig config;
  return config;
}

namespace {
// FSOUND_Init opens recording devices in every program that links the tests' doubles.
const bool registered = [] {
  // Runs during static initialisation, before main. The kit's state is a function-local static
  // built on first use, so registering works in whatever order the program's files are
  // initialised.
  SoundKitRegisterDevice(eSoundDevice::Recording,
                         []() -> std::unique_ptr<cSoundDevice> { return std::make_unique<cRecordingSoundDevice>(); });
  return true;
}();
}  // namespace

cRecordingSoundDevice* SoundKitRecording() { return dynamic_cast<cRecordingSoundDevice*>(SoundKitDevice()); }

void cRecordingSoundDevice::Record(const char* format, ...) {
  // Longer lines are cut to 255 characters, since vsnprintf keeps the last byte for the
  // terminator.
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  calls.emplace_back(line);
}

cRecordingSoundDevice::sVoice* cRecordingSoundDevice::Voice(int voice) {
  // Before Open the table is empty, so a call for voice 0 also gets null and its caller does
  // nothing.
  return voice >= 0 && voice < int(voices.size()) ? &voices[voice] : nullptr;
}

void cRecordingSoundDevice::Finish(int voice) {
  if (sVoice* v = Voice(voice)) v->sounding = false;
}

void cRecordingSoundDevice::ConsumeStream(int voice, int count) {
  sVoice* v = Voice(voice);
  if (!v) return;
  // No more than what is queued can be played: with 4 queued and a count of 6, 4 are processed,
  // the queue is empty and the voice falls silent.
  const int n = std::min(count, v->queued);
  v->queued -= n;
  processed[voice] += n;
  if (v->queued == 0) v->sounding = false;
}

std::vector<std::string> cRecordingSoundDevice::Drivers() { return RecordingConfig().drivers; }

bool cRecordingSoundDevice::Open(int driver, int rate, int voiceCount) {
  // The copy is fixed at this point: changing RecordingConfig() afterwards affects Drivers(),
  // which reads the shared one, but not this device's reverb answer or refused modes.
  config = RecordingConfig();
  Record("Open %d %d %d", driver, rate, voiceCount);
  if (config.openFails) return false;
  mixRate = rate;
  voices.assign(size_t(voiceCount), sVoice{});
  return true;
}

void cRecordingSoundDevice::Close() { Record("Close"); }

bool cRecordingSoundDevice::HasReverb() { return config.reverb; }

int cRecordingSoundDevice::CreateBuffer(const sPcm& pcm, unsigned mode) {
  if (mode & config.refuseModeBits) {
    Record("CreateBuffer refused mode=0x%X", mode);
    return 0;
  }
  const int id = nextBuffer++;
  buffers[id] = sBuffer{int(pcm.Frames()), pcm.channels, pcm.rate, mode};
  Record("CreateBuffer %d frames=%zu channels=%d rate=%d mode=0x%X", id, pcm.Frames(), pcm.channels, pcm.rate, mode);
  return id;
}

void cRecordingSoundDevice::DeleteBuffer(int buffer) {
  buffers.erase(buffer);
  Record("DeleteBuffer %d", buffer);
}

void cRecordingSoundDevice::Play(int voice, int buffer, const sVoiceParams& p) {
  sVoice* v = Voice(voice);
  if (!v) return;
  *v = sVoice{buffer, true, 0, 0, p};
  Record("Play %d buffer=%d gain=%.3f pitch=%.3f 3d=%d loop=%d paused=%d", voice, buffer, p.gain, p.pitch, p.is3D,
         p.loop, p.paused);
}

void cRecordingSoundDevice::Update(int voice, const sVoiceParams& p) {
  sVoice* v = Voice(voice);
  if (!v) return;
  v->params = p;
  Record("Update %d gain=%.3f pitch=%.3f pos=%.2f,%.2f,%.2f paused=%d", voice, p.gain, p.pitch, p.pos[0], p.pos[1],
         p.pos[2], p.paused);
}

void cRecordingSoundDevice::Stop(int voice) {
  sVoice* v = Voice(voice);
  if (!v) return;
  v->sounding = false;
  v->queued = v->queuedFrames = 0;
  processed.erase(voice);
  Record("Stop %d", voice);
}

bool cRecordingSoundDevice::Playing(int voice) {
  const sVoice* v = Voice(voice);
  return v && v->sounding;
}

void cRecordingSoundDevice::StreamStart(int voice, const sVoiceParams& p) {
  sVoice* v = Voice(voice);
  if (!v) return;
  *v = sVoice{0, true, 0, 0, p};
  processed.erase(voice);
  Record("StreamStart %d", voice);
}

bool cRecordingSoundDevice::StreamQueue(int voice, const s16* pcm, int frames, int channels, int rate) {
  sVoice* v = Voice(voice);
  if (!v) return false;
  ++v->queued;
  v->queuedFrames += frames;
  v->sounding = true;
  Record("StreamQueue %d frames=%d channels=%d rate=%d", voice, frames, channels, rate);
  return true;
}

int cRecordingSoundDevice::StreamProcessed(int voice) {
  // Read and cleared together, so a buffer is reported once; reporting it twice would make the kit
  // queue two buffers for one played.
  const int n = processed[voice];
  processed[voice] = 0;
  return n;
}

void cRecordingSoundDevice::Listener(const sListenerParams& p) {
  listener = p;
  Record("Listener pos=%.2f,%.2f,%.2f gain=%.3f factors=%.2f,%.2f,%.2f", p.pos[0], p.pos[1], p.pos[2], p.gain,
         p.distanceFactor, p.dopplerFactor, p.rolloffFactor);
}

void cRecordingSoundDevice::Reverb(const FSOUND_REVERB_PROPERTIES& props) {
  reverb = props;
  Record("Reverb environment=%u room=%d", props.Environment, props.Room);
}

}  // namespace platform
