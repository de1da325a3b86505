/*
 * Checks both checksums against fixed values, and the name hash also against a slow bitwise model.
 * The model covers folding on varied names, while the literal constants keep model and code from
 * sharing one mistake.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/Crc32.h"

namespace {
// Bit-by-bit reflected CRC over 0xEDB88320 with start value 0 and no final inversion, folding a-z only.
u32 ReferenceNameHash(const std::string& text) {
  u32 crc = 0;
  for (unsigned char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0u);
  }
  return crc;
}
}  // namespace

TEST(Crc32, StandardCrc) {
  EXPECT_EQ(Crc32("abc", 3), 0x352441C2u);
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 3), 0u);
  EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(Crc32, NameHashStartsAtZeroFoldsAtoZAndIsNotInverted) {
  for (const char* name : {"", "a", "abc", "Sound.EffectVolume", "System.Render", "menu/slide.fv", "\xE9t\xE9", "~{}"})
    EXPECT_EQ(NameHash(name), ReferenceNameHash(name)) << name;
  EXPECT_EQ(NameHash(""), 0u);
  EXPECT_EQ(NameHash("abc"), 0x5CC2DA5Au);
  EXPECT_EQ(NameHash("abc"), NameHash("ABC"));
  EXPECT_EQ(NameHash("Sound.EffectVolume"), NameHash("SOUND.EFFECTVOLUME"));
  EXPECT_NE(NameHash("\xE9"), NameHash("\xC9"));  // bytes above 0x7F are not folded
  // '[' is 0x5B and '{' is 0x7B, 32 apart like a letter pair, so a fold reaching one past 'z'
  // would make them collide.
  EXPECT_NE(NameHash("["), NameHash("{"));
  EXPECT_NE(NameHash("ABC"), Crc32("ABC", 3));
}
