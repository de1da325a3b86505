/*
 * Turns interleaved 16-bit samples into complete sound files held in memory as byte strings. The
 * WAV path writes a 44-byte header and then the samples through one little-endian helper. The Ogg
 * path feeds floats to the libvorbis analysis, packs the resulting packets into Ogg pages and
 * appends each finished page.
 */
#include "tools/SoundEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace {
// Shifting makes the byte order independent of the host: 0x1234 in 2 bytes gives 34 12.
void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}
}  // namespace

std::string EncodeWav16(int rate, int channels, const std::vector<int16_t>& frames) {
  const uint32_t dataSize = uint32_t(frames.size() * 2);
  std::string wav = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 + 24 + 8 = 36 of header, plus the samples.
  Put(wav, 36 + dataSize, 4);
  wav += "WAVEfmt ";
  Put(wav, 16, 4);
  Put(wav, 1, 2);  // PCM
  Put(wav, uint32_t(channels), 2);
  Put(wav, uint32_t(rate), 4);
  Put(wav, uint32_t(rate * channels * 2), 4);  // bytes per second
  Put(wav, uint32_t(channels * 2), 2);         // bytes per frame
  Put(wav, 16, 2);                             // bits per sample
  wav += "data";
  Put(wav, dataSize, 4);
  for (const int16_t s : frames) Put(wav, uint16_t(s), 2);
  return wav;
}

std::string EncodeOgg(int rate, int channels, const std::vector<int16_t>& frames) {
  std::string out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Testing the channels first also keeps the division by them below from being by zero.
  if (channels < 1 || vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  auto append = [&out](const ogg_page& p) {
    out.append(reinterpret_cast<const char*>(p.header), size_t(p.header_len));
    out.append(reinterpret_cast<const char*>(p.body), size_t(p.body_len));
  };
  while (ogg_stream_flush(&os, &page)) append(page);
  const size_t total = frames.size() / size_t(channels);
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    const size_t n = std::min<size_t>(1024, total - at);
    if (n == 0) {
      // Zero samples mark the end of input, so the last packet carries the end-of-stream flag that
      // stops the outer loop; empty input comes straight here.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = frames[(at + i) * size_t(channels) + size_t(c)] / 32768.0f;
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          append(page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // The info goes last because the analysis state points to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}
