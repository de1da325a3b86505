/*
 * Turns the settings and profile records into fixed-size byte images and back. Encoding walks a
 * copy of the struct and writes it as it stands. Decoding starts from the defaults, lays the bytes
 * it was given over them and then clamps the result. Both directions share one walk per record, so
 * the order of the fields in that walk is the file format, and moving a field there makes stored
 * files unreadable.
 */
#include "menus/MenuRecords.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// A pair is known only by its index, which is also its place in the profile image, so entries must
// not be reordered. The same codes may stand in several pairs: 17 with 200 is at indices 0, 7 and
// 14.
const sKeyPair DefaultKeys[KEY_PAIRS] = {
    {17, 200}, {31, 208}, {30, 203}, {32, 205}, {57, 0},  {56, 0},  {42, 0},  {17, 200}, {31, 208},
    {30, 203}, {32, 205}, {57, 0},   {56, 0},   {18, 0},  {17, 200}, {31, 208}, {30, 203}, {32, 205},
    {57, 0},   {0, 0},    {47, 0},   {256, 0},  {257, 0}, {27, 0},  {26, 0},  {19, 0},  {18, 0},
    {16, 0},   {46, 0},   {45, 0},   {20, 0},   {34, 0},  {15, 0},  {50, 0},  {59, 0},  {211, 0}};

sGameSettings DefaultGameSettings() {
  // The braces zero the whole record first, so reserved2 is written to the file as zeros.
  sGameSettings s{};
  s.masterVolume = s.effectVolume = s.musicVolume = 100;
  s.eax = 0;
  s.hardwareSound = 1;
  s.reserved1 = 1;
  s.soundQuality = 2;
  s.graphicsQuality = s.effectQuality = s.textureQuality = 3;
  s.shadows = 1;
  s.gamma = s.brightness = s.contrast = 1.0f;
  return s;
}

sProfile DefaultProfile() {
  // Fields not set below stay 0, among them botsEnabled, gameMode and fragLimit, and so does the
  // rest of the name after its text.
  sProfile p{};
  std::strcpy(p.name, "NONAME");
  p.respawnTime = 15;
  p.teamBalancing = 5;
  p.maxPlayers = 32;
  p.minPlayers = 24;
  p.botSkill = 1;
  p.minimapTransparency = 1.0f;
  p.messageDelay = 1;
  p.mouseSensitivity = 7;
  p.autoRun = 1;
  p.ragdolls = p.detailObjects = p.detailTextures = p.effects = 1;
  p.colorGamma = 0;  // the sides' tinted screens are a choice: a new profile sees the neutral picture
  p.fpsWeapon = 1;
  p.timeLimit = 10;
  for (int i = 0; i < KEY_PAIRS; ++i) p.keys[i] = DefaultKeys[i];
  return p;
}

namespace {

// One walk over a record's fields in file order serves writing and reading, so the two can never disagree.
class cRecordIo {
 public:
  // The size bounds reading and the byte runs. Written words are not checked against it, so a walk
  // must add up to exactly its record's size constant.
  cRecordIo(u8* bytes, int size, bool writing) : bytes(bytes), size(size), writing(writing) {}
  void Int(s32& v) { Word(reinterpret_cast<u8*>(&v)); }
  void Float(float& v) { Word(reinterpret_cast<u8*>(&v)); }
  void Bytes(void* field, int n) {
    for (int i = 0; i < n; ++i, ++at) {
      // The position still advances past the end, so fields after a cut stay at their own offsets.
      if (at >= size) continue;
      u8& b = static_cast<u8*>(field)[i];
      if (writing)
        bytes[at] = b;
      else
        b = bytes[at];
    }
  }

 private:
  // Four bytes, least significant first; a word the data does not reach whole keeps its value.
  void Word(u8* field) {
    u32 v;
    std::memcpy(&v, field, 4);
    if (writing) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = u8(v >> (8 * i));
    } else if (at + 4 <= size) {
      // Built up byte by byte, so the result does not depend on the machine's byte order: 2C 01 00
      // 00 gives 300.
      v = 0;
      for (int i = 0; i < 4; ++i) v |= u32(bytes[at + i]) << (8 * i);
      std::memcpy(field, &v, 4);
    }
    // Advances even when the word was skipped. With 10 bytes of data two words are read, and the
    // third and later ones keep their defaults.
    at += 4;
  }
  u8* bytes;
  int size;
  bool writing;
  int at = 0;
};

// Adds up to 28 + 256 + 16 + 12 = 312 bytes.
void WalkSettings(cRecordIo& io, sGameSettings& s) {
  for (s32* v : {&s.masterVolume, &s.effectVolume, &s.musicVolume, &s.eax, &s.hardwareSound, &s.reserved1,
                 &s.soundQuality})
    io.Int(*v);
  io.Bytes(s.reserved2, sizeof s.reserved2);
  for (s32* v : {&s.graphicsQuality, &s.effectQuality, &s.textureQuality, &s.shadows}) io.Int(*v);
  for (float* v : {&s.gamma, &s.brightness, &s.contrast}) io.Float(*v);
}

// Adds up to 256 + 24 + 4 + 76 + 288 = 648 bytes.
void WalkProfile(cRecordIo& io, sProfile& p) {
  io.Bytes(p.name, PROFILE_NAME_SIZE);
  for (s32* v : {&p.respawnTime, &p.teamBalancing, &p.maxPlayers, &p.minPlayers, &p.botSkill, &p.botsEnabled})
    io.Int(*v);
  io.Float(p.minimapTransparency);
  for (s32* v : {&p.messageDelay, &p.gameMode, &p.bandwidth, &p.serverListSource, &p.hostingNetwork,
                 &p.invertMouse, &p.mouseSensitivity, &p.autoRun, &p.dedicatedServer, &p.ragdolls,
                 &p.detailObjects, &p.detailTextures, &p.effects, &p.crosshairType, &p.forceCrosshair,
                 &p.colorGamma, &p.fpsWeapon, &p.fragLimit, &p.timeLimit})
    io.Int(*v);
  for (sKeyPair& k : p.keys) {
    io.Int(k.primary);
    io.Int(k.secondary);
  }
}

s32 Clamp(s32 v, s32 lo, s32 hi) { return v < lo ? lo : v > hi ? hi : v; }
float ClampFloat(float v, float lo, float hi, float fallback) {
  // Tested first because a NaN fails both comparisons below and would pass through unchanged.
  if (!std::isfinite(v)) return fallback;
  return v < lo ? lo : v > hi ? hi : v;
}
// A bad code becomes 0 and not the nearest limit, which would be a different valid code: 300 gives
// 0, not 257.
s32 KeyCode(s32 v) { return v < 0 || v > 257 ? 0 : v; }

}  // namespace

void EncodeGameSettings(const sGameSettings& s, u8 (&out)[GAME_SETTINGS_SIZE]) {
  // The walk takes a record it may change, so it gets a copy of the const one.
  sGameSettings copy = s;
  cRecordIo io(out, GAME_SETTINGS_SIZE, true);
  WalkSettings(io, copy);
}

void EncodeProfile(const sProfile& p, u8 (&out)[PROFILE_SIZE]) {
  sProfile copy = p;
  cRecordIo io(out, PROFILE_SIZE, true);
  WalkProfile(io, copy);
}

sGameSettings DecodeGameSettings(const u8* bytes, int size) {
  sGameSettings s = DefaultGameSettings();
  // The cast is sound because a reading walk never stores through the pointer. Null data counts as
  // size 0 and yields the defaults.
  cRecordIo io(const_cast<u8*>(bytes), bytes ? (size < GAME_SETTINGS_SIZE ? size : GAME_SETTINGS_SIZE) : 0, false);
  WalkSettings(io, s);
  ClampGameSettings(&s);
  return s;
}

sProfile DecodeProfile(const u8* bytes, int size) {
  sProfile p = DefaultProfile();
  cRecordIo io(const_cast<u8*>(bytes), bytes ? (size < PROFILE_SIZE ? size : PROFILE_SIZE) : 0, false);
  WalkProfile(io, p);
  ClampProfile(&p);
  return p;
}

void ClampGameSettings(sGameSettings* s) {
  for (s32* v : {&s->masterVolume, &s->effectVolume, &s->musicVolume}) *v = Clamp(*v, 0, 100);
  s->soundQuality = Clamp(s->soundQuality, 0, 2);
  for (s32* v : {&s->graphicsQuality, &s->effectQuality, &s->textureQuality}) *v = Clamp(*v, 0, 3);
  for (float* v : {&s->gamma, &s->brightness, &s->contrast}) *v = ClampFloat(*v, 0.5f, 1.5f, 1.0f);
}

void ClampProfile(sProfile* p) {
  // A file can fill all 256 bytes of the name, so the end is forced before anything reads it as a
  // string.
  p->name[PROFILE_NAME_SIZE - 1] = 0;
  p->respawnTime = Clamp(p->respawnTime, 1, 500);
  p->teamBalancing = Clamp(p->teamBalancing, 0, 10);
  p->maxPlayers = Clamp(p->maxPlayers, 1, 32);
  p->minPlayers = Clamp(p->minPlayers, 0, 24);
  p->botSkill = Clamp(p->botSkill, 0, 2);
  p->minimapTransparency = ClampFloat(p->minimapTransparency, 0.0f, 1.0f, 1.0f);
  p->gameMode = Clamp(p->gameMode, 0, 2);
  p->bandwidth = Clamp(p->bandwidth, 0, 3);
  p->crosshairType = Clamp(p->crosshairType, 0, 3);
  for (sKeyPair& k : p->keys) {
    k.primary = KeyCode(k.primary);
    k.secondary = KeyCode(k.secondary);
  }
}
