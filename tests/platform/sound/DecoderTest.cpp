/*
 * Feeds WAV and Ogg images built in memory to the decoders and checks the samples that come out.
 * DecodeAll turns a whole image into an sPcm of interleaved 16-bit samples, while OpenDecoder
 * gives a decoder that is read piece by piece and can be rewound. WAV results are compared exactly
 * and Ogg results by pitch and level, as that codec is lossy. Damaged and truncated images go
 * through the same entry points.
 */
#include <gtest/gtest.h>

#include "platform/sound/Decoder.h"
#include "tests/platform/sound/SoundFixtures.h"

using namespace platform;

namespace {

const u8* Bytes(const std::string& s) { return reinterpret_cast<const u8*>(s.data()); }

TEST(WavReader, DecodesPcm16And8BitExactly) {
  const std::vector<s16> frames = {0, 1000, -1000, 32767, -32768, 256};
  sPcm pcm;
  const std::string wav16 = test::MakeWav(22050, 2, 16, frames);
  ASSERT_TRUE(DecodeAll(Bytes(wav16), wav16.size(), pcm, nullptr));
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.rate, 22050);
  EXPECT_EQ(pcm.data, frames);

  const std::string wav8 = test::MakeWav(11025, 1, 8, frames);
  ASSERT_TRUE(DecodeAll(Bytes(wav8), wav8.size(), pcm, nullptr));
  EXPECT_EQ(pcm.channels, 1);
  EXPECT_EQ(pcm.Frames(), frames.size());
  // Eight bits keep just the high byte of each sample, so the low byte comes back as zero: 1000
  // (0x03E8) becomes 768 (0x0300), and -1000 becomes -1024.
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(pcm.data[i], s16(frames[i] & ~0xFF)) << i;
}

TEST(WavReader, SkipsUnknownChunksAndOddPadding) {
  std::string wav = test::MakeWav(8000, 1, 16, {5, 6, 7});
  // A three-byte "LIST" chunk (padded to four) between the format and the data.
  wav.insert(36, std::string("LIST\x03\0\0\0abc\0", 12));
  // The inserted chunk's body starts at 44 and its three bytes end at 47, so the data chunk begins
  // at 48. A reader that trusted the length of 3 without rounding up to even would look for it one
  // byte early.
  sPcm pcm;
  ASSERT_TRUE(DecodeAll(Bytes(wav), wav.size(), pcm, nullptr));
  EXPECT_EQ(pcm.data, (std::vector<s16>{5, 6, 7}));
}

TEST(WavReader, RefusesHostileImages) {
  const std::string good = test::MakeWav(8000, 1, 16, {1, 2, 3, 4});
  // Overwrites bytes in place and keeps the image's length, so each patched case differs from a
  // good file in one header field.
  auto patched = [&good](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const struct {
    const char* what;
    std::string image;
  } cases[] = {
      {"empty", ""},
      {"not RIFF", patched(0, "RIFX")},
      {"format chunk longer than the file", patched(16, std::string("\xff\xff\xff\x7f", 4))},
      {"data chunk longer than the file", patched(40, std::string("\x00\x00\x01\x00", 4))},
      {"data length near 4 GB", patched(40, std::string("\xff\xff\xff\xff", 4))},
      {"no channels", patched(22, std::string("\0\0", 2))},
      {"nine channels", patched(22, std::string("\x09\0", 2))},
      {"zero rate", patched(24, std::string("\0\0\0\0", 4))},
      {"12-bit samples", patched(34, std::string("\x0c\0", 2))},
      {"compressed format", patched(20, std::string("\x11\0", 2))},
      {"block alignment lies", patched(32, std::string("\x08\0", 2))},
      {"no data chunk", good.substr(0, 36)},
      {"data before format", std::string("RIFF\x10\0\0\0WAVEdata\x02\0\0\0\x01\0", 22)},
  };
  for (const auto& c : cases) {
    sPcm pcm;
    std::string why;
    EXPECT_FALSE(DecodeAll(Bytes(c.image), c.image.size(), pcm, &why)) << c.what;
    // A refusal must also give its reason.
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // Every truncation either is refused or yields no more than the image holds.
  for (size_t n = 0; n < good.size(); ++n) {
    sPcm pcm;
    if (DecodeAll(Bytes(good), n, pcm, nullptr)) {
      // The header takes 44 bytes and a sample two. With n at 47, three bytes of data are present,
      // so at most one sample may come out.
      EXPECT_LE(pcm.data.size() * 2, n - 44);
    }
  }
}

TEST(OggReader, DecodesAnEncodedSine) {
  const std::vector<s16> frames = test::Sine(44100, 2, 44100, 440.0f);
  const std::string ogg = test::MakeOgg(44100, 2, frames);
  ASSERT_FALSE(ogg.empty());
  sPcm pcm;
  ASSERT_TRUE(DecodeAll(Bytes(ogg), ogg.size(), pcm, nullptr));
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.rate, 44100);
  EXPECT_EQ(pcm.Frames(), 44100u);
  // A lossy codec: the tone survives at its pitch and roughly its level.
  EXPECT_NEAR(test::Crossings(pcm.data, 0, 44100), 880.0, 10.0);
  // A sine's RMS is its peak divided by the square root of 2. Half of full scale gives about
  // 11585, and the margin of 1500 leaves room for the codec's loss.
  EXPECT_NEAR(test::Rms(pcm.data, 1), 32767 * 0.5 / std::sqrt(2.0), 1500.0);
}

TEST(OggReader, StreamsAndRewinds) {
  const std::string ogg = test::MakeOgg(22050, 1, test::Sine(22050, 1, 5000, 300.0f));
  std::unique_ptr<cDecoder> d = OpenDecoder(Bytes(ogg), ogg.size(), nullptr);
  ASSERT_TRUE(d);
  std::vector<s16> first(100), again(100);
  ASSERT_EQ(d->Read(first.data(), 100), 100);
  // Reading to the end first makes the rewind start from a finished stream, not just from one a
  // few samples in.
  s16 rest[1024];
  while (d->Read(rest, 1024) > 0) {
  }
  ASSERT_TRUE(d->Rewind());
  ASSERT_EQ(d->Read(again.data(), 100), 100);
  // Exact equality is fair even for a lossy codec, since the same bytes are decoded twice. State
  // left over from the first pass would show up here.
  EXPECT_EQ(first, again);
}

TEST(OggReader, SurvivesDamagedImages) {
  const std::string ogg = test::MakeOgg(22050, 1, test::Sine(22050, 1, 22050, 300.0f));
  for (size_t n = 0; n < ogg.size(); n += 97) {
    sPcm pcm;
    DecodeAll(Bytes(ogg), n, pcm, nullptr);
    // A cut image may decode in part or not at all, but never to more frames than were encoded.
    EXPECT_LE(pcm.Frames(), 22050u);
  }
  for (size_t at = 0; at < ogg.size(); at += 31) {
    std::string bad = ogg;
    // XOR with a non-zero value changes the byte whatever it held. The result is not checked,
    // because damage in some places may still decode; the call only has to return.
    bad[at] = char(bad[at] ^ 0x5A);
    sPcm pcm;
    DecodeAll(Bytes(bad), bad.size(), pcm, nullptr);
  }
  sPcm pcm;
  EXPECT_FALSE(DecodeAll(Bytes(ogg), 4, pcm, nullptr));
  // The right capture pattern with junk behind it gets past a check of the first four bytes, so
  // the refusal has to come from parsing the page.
  const std::string junk = "OggS" + std::string(200, '\x7f');
  EXPECT_FALSE(DecodeAll(Bytes(junk), junk.size(), pcm, nullptr));
}

TEST(Decoder, DownmixAveragesChannels) {
  sPcm pcm;
  pcm.channels = 2;
  pcm.rate = 8000;
  // The pairs average to 200, -32768 and 0. The second pair adds up to -65536, which does not fit
  // in 16 bits, so the sum needs a wider type.
  pcm.data = {100, 300, -32768, -32768, 32767, -32767};
  DownmixToMono(pcm);
  EXPECT_EQ(pcm.channels, 1);
  EXPECT_EQ(pcm.data, (std::vector<s16>{200, -32768, 0}));
}

}  // namespace
