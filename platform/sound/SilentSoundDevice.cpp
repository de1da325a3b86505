// The no-sound output's device: the kit keeps its channels, samples and streams as with a real output, and nothing
// is rendered or kept beyond which voice sounds (a game left running without sound must not grow).
#include <vector>

#include "platform/sound/SoundDevice.h"

namespace platform {
namespace {

class cSilentSoundDevice final : public cSoundDevice {
 public:
  std::vector<std::string> Drivers() override { return {"No sound"}; }
  bool Open(int, int, int voiceCount) override {
    sounding.assign(size_t(voiceCount > 0 ? voiceCount : 0), false);
    return true;
  }
  void Close() override {}
  bool HasReverb() override { return true; }
  int CreateBuffer(const sPcm&, unsigned) override { return nextBuffer < 0x7FFFFFFF ? nextBuffer++ : 1; }
  void DeleteBuffer(int) override {}
  // A started sound holds its voice until stopped: with no mix there is no end to wait for.
  void Play(int voice, int, const sVoiceParams&) override { Set(voice, true); }
  void Update(int, const sVoiceParams&) override {}
  void Stop(int voice) override { Set(voice, false); }
  bool Playing(int voice) override { return voice >= 0 && voice < int(sounding.size()) && sounding[size_t(voice)]; }
  void StreamStart(int voice, const sVoiceParams&) override { Set(voice, true); }
  bool StreamQueue(int voice, const s16*, int, int, int) override { return voice >= 0 && voice < int(sounding.size()); }
  int StreamProcessed(int) override { return 0; }
  void Listener(const sListenerParams&) override {}
  void Reverb(const FSOUND_REVERB_PROPERTIES&) override {}

 private:
  void Set(int voice, bool on) {
    if (voice >= 0 && voice < int(sounding.size())) sounding[size_t(voice)] = on;
  }
  std::vector<bool> sounding;
  int nextBuffer = 1;
};

}  // namespace

std::unique_ptr<cSoundDevice> MakeSilentDevice() { return std::make_unique<cSilentSoundDevice>(); }

}  // namespace platform
