/*
 * Checks the stored byte form of the settings and profile records and the rule for profile names.
 * The default images are built here field by field and compared with the encoders' output; the
 * same images, patched at byte offsets or resized, are then fed to the decoders. Those offsets
 * follow from the order of the writes in the two image builders, so a change of layout has to be
 * made in both places. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "gui/ProfileName.h"
#include "menus/MenuRecords.h"

namespace {

// Little-endian writers for the expected images.
void PutInt(std::vector<u8>& out, s32 v) {
  // Going through u32 keeps the shift free of the sign: -4 gives FC FF FF FF.
  for (int i = 0; i < 4; ++i) out.push_back(u8(u32(v) >> (8 * i)));
}
// Stores the float's bit pattern, not its value: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
void PutFloat(std::vector<u8>& out, float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  PutInt(out, s32(v));
}
// Overwrites four bytes in place and leaves the length alone. There is no bounds check, so at + 4
// must not exceed the size; patch before cutting an image short.
void SetInt(std::vector<u8>& bytes, int at, s32 v) {
  for (int i = 0; i < 4; ++i) bytes[size_t(at + i)] = u8(u32(v) >> (8 * i));
}
void SetFloat(std::vector<u8>& bytes, int at, float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  SetInt(bytes, at, s32(v));
}

// Seven ints fill bytes 0 to 27, the zero block 28 to 283, four ints 284 to 299 and three floats
// 300 to 311, 312 bytes in all.
std::vector<u8> DefaultSettingsImage() {
  std::vector<u8> out;
  for (s32 v : {100, 100, 100, 0, 1, 1, 2}) PutInt(out, v);
  out.insert(out.end(), 256, 0);
  for (s32 v : {3, 3, 3, 1}) PutInt(out, v);
  for (float f : {1.0f, 1.0f, 1.0f}) PutFloat(out, f);
  return out;
}

// The name takes bytes 0 to 255, six ints 256 to 279, a float 280 to 283, nineteen ints 284 to
// 359, and the key pairs start at 360: 360 + 36 * 8 = 648 bytes.
std::vector<u8> DefaultProfileImage() {
  std::vector<u8> out(256, 0);
  std::memcpy(out.data(), "NONAME", 6);
  for (s32 v : {15, 5, 32, 24, 1, 0}) PutInt(out, v);
  PutFloat(out, 1.0f);
  // The colour gamma (the sides' tinted screens) is off in a new profile: the 0 after the two crosshair fields.
  for (s32 v : {1, 0, 0, 0, 0, 0, 7, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 10}) PutInt(out, v);
  const s32 keys[36][2] = {{17, 200}, {31, 208}, {30, 203}, {32, 205}, {57, 0},   {56, 0},  {42, 0},  {17, 200},
                           {31, 208}, {30, 203}, {32, 205}, {57, 0},   {56, 0},   {18, 0},  {17, 200}, {31, 208},
                           {30, 203}, {32, 205}, {57, 0},   {0, 0},    {47, 0},   {256, 0}, {257, 0}, {27, 0},
                           {26, 0},   {19, 0},   {18, 0},   {16, 0},   {46, 0},   {45, 0},  {20, 0},  {34, 0},
                           {15, 0},   {50, 0},   {59, 0},   {211, 0}};
  for (const auto& k : keys) {
    PutInt(out, k[0]);
    PutInt(out, k[1]);
  }
  return out;
}

TEST(MenuRecords, DefaultRecordsHaveTheStoredLayout) {
  u8 settings[GAME_SETTINGS_SIZE];
  EncodeGameSettings(DefaultGameSettings(), settings);
  EXPECT_EQ(std::vector<u8>(settings, settings + GAME_SETTINGS_SIZE), DefaultSettingsImage());
  u8 profile[PROFILE_SIZE];
  EncodeProfile(DefaultProfile(), profile);
  const std::vector<u8> want = DefaultProfileImage();
  // Stops at a wrong length, before the contents are compared.
  ASSERT_EQ(want.size(), size_t(PROFILE_SIZE));
  EXPECT_EQ(std::vector<u8>(profile, profile + PROFILE_SIZE), want);
}

TEST(MenuRecords, WriteThenReadGivesTheSameRecords) {
  sGameSettings s = DefaultGameSettings();
  s.masterVolume = 42;
  s.eax = 1;
  s.textureQuality = 1;
  s.gamma = 0.75f;
  s.reserved2[7] = 9;
  u8 settings[GAME_SETTINGS_SIZE];
  EncodeGameSettings(s, settings);
  const sGameSettings back = DecodeGameSettings(settings, GAME_SETTINGS_SIZE);
  // Compares whole structs bytewise, so the reserved fields must survive the round trip too.
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);

  sProfile p = DefaultProfile();
  std::strcpy(p.name, "Anna");
  p.gameMode = 2;
  p.minimapTransparency = 0.25f;
  p.keys[23] = {27, 5};
  u8 profile[PROFILE_SIZE];
  EncodeProfile(p, profile);
  const sProfile readBack = DecodeProfile(profile, PROFILE_SIZE);
  EXPECT_EQ(std::memcmp(&readBack, &p, sizeof p), 0);
}

// What a damaged file turns into: the field that is wrong comes out in range or at its default.
TEST(MenuRecords, DamagedFilesComeOutInRange) {
  struct sCase {
    const char* what;
    std::vector<u8> settings;
    std::vector<u8> profile;
  };
  std::vector<u8> shortSettings = DefaultSettingsImage();
  SetInt(shortSettings, 0, 55);
  shortSettings.resize(10);  // the master volume whole, the effect volume cut
  std::vector<u8> longSettings = DefaultSettingsImage();
  SetInt(longSettings, 4, 33);
  // The 88 bytes of 0xFF past the record's 312 must be ignored.
  longSettings.resize(400, 0xFF);
  std::vector<u8> nanGamma = DefaultSettingsImage();
  SetFloat(nanGamma, 300, std::numeric_limits<float>::quiet_NaN());
  SetFloat(nanGamma, 304, std::numeric_limits<float>::infinity());
  SetFloat(nanGamma, 308, 7.0f);
  std::vector<u8> level9 = DefaultSettingsImage();
  SetInt(level9, 288, 9);
  SetInt(level9, 292, -4);
  SetInt(level9, 0, 250);

  const sGameSettings s1 = DecodeGameSettings(shortSettings.data(), int(shortSettings.size()));
  EXPECT_EQ(s1.masterVolume, 55);
  EXPECT_EQ(s1.effectVolume, 100);
  EXPECT_FLOAT_EQ(s1.contrast, 1.0f);
  const sGameSettings s2 = DecodeGameSettings(longSettings.data(), int(longSettings.size()));
  EXPECT_EQ(s2.effectVolume, 33);
  EXPECT_FLOAT_EQ(s2.contrast, 1.0f);
  const sGameSettings s3 = DecodeGameSettings(nanGamma.data(), int(nanGamma.size()));
  // NaN and infinity fall back to the default 1, while the finite 7 is clamped to the upper limit
  // 1.5.
  EXPECT_FLOAT_EQ(s3.gamma, 1.0f);
  EXPECT_FLOAT_EQ(s3.brightness, 1.0f);
  EXPECT_FLOAT_EQ(s3.contrast, 1.5f);
  const sGameSettings s4 = DecodeGameSettings(level9.data(), int(level9.size()));
  EXPECT_EQ(s4.effectQuality, 3);
  EXPECT_EQ(s4.textureQuality, 0);
  EXPECT_EQ(s4.masterVolume, 100);

  std::vector<u8> keys = DefaultProfileImage();
  SetInt(keys, 360, 9999);
  SetInt(keys, 364, -1);
  std::vector<u8> players = DefaultProfileImage();
  SetInt(players, 264, 200);
  SetInt(players, 268, 99);
  SetInt(players, 288, 7);
  SetFloat(players, 280, -std::numeric_limits<float>::infinity());
  std::vector<u8> unterminated = DefaultProfileImage();
  std::memset(unterminated.data(), 'x', 256);
  std::vector<u8> shortProfile = DefaultProfileImage();
  SetInt(shortProfile, 256, 40);
  shortProfile.resize(262);

  const sProfile p1 = DecodeProfile(keys.data(), int(keys.size()));
  // A key code out of range becomes 0, not the default binding (17 and 200 here), and the next
  // pair is untouched.
  EXPECT_EQ(p1.keys[0].primary, 0);
  EXPECT_EQ(p1.keys[0].secondary, 0);
  EXPECT_EQ(p1.keys[1].primary, 31);
  const sProfile p2 = DecodeProfile(players.data(), int(players.size()));
  EXPECT_EQ(p2.maxPlayers, 32);
  EXPECT_EQ(p2.minPlayers, 24);
  EXPECT_EQ(p2.gameMode, 2);
  EXPECT_FLOAT_EQ(p2.minimapTransparency, 1.0f);
  const sProfile p3 = DecodeProfile(unterminated.data(), int(unterminated.size()));
  // With no terminator in the 256 bytes, the last one is given up for it.
  EXPECT_EQ(std::strlen(p3.name), 255u);
  const sProfile p4 = DecodeProfile(shortProfile.data(), int(shortProfile.size()));
  EXPECT_EQ(p4.respawnTime, 40);
  EXPECT_EQ(p4.teamBalancing, 5);
  // Bindings beyond the cut at byte 262 take their defaults.
  EXPECT_EQ(p4.keys[35].primary, 211);
}

TEST(MenuRecords, ProfileNamesArePlainFileNamesOnly) {
  for (const char* name : {"Anna", "a.b", "Player One", "..x"}) EXPECT_TRUE(IsProfileFileName(name)) << name;
  // A named string, so that its c_str() stays valid while the loop runs.
  const std::string tooLong(PROFILE_NAME_MAX + 1, 'a');
  for (const char* name : {"", ".", "..", "../x", "a/b", "a\\b", "c:x", "tab\tname", tooLong.c_str()})
    EXPECT_FALSE(IsProfileFileName(name)) << name;
  EXPECT_FALSE(IsProfileFileName(nullptr));
  // The limit itself is still accepted; one character more is refused above.
  EXPECT_TRUE(IsProfileFileName(std::string(PROFILE_NAME_MAX, 'a').c_str()));
}

}  // namespace
