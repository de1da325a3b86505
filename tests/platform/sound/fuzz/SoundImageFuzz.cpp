// Sample images (WAV and Ogg Vorbis) from outside: decoded whole and as a stream, never read past their end.
#include "platform/sound/Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  platform::sPcm pcm;
  platform::DecodeAll(data, size, pcm, nullptr);
  if (std::unique_ptr<platform::cDecoder> d = platform::OpenDecoder(data, size, nullptr)) {
    s16 out[512 * platform::SOUND_MAX_CHANNELS];
    for (int i = 0; i < 64 && d->Read(out, 512) > 0; ++i) {
    }
    d->Rewind();
    d->Read(out, 512);
  }
  return 0;
}
