// The front end's two stored records: the machine's settings ("GameSettings.dat", 312 bytes) and a player profile
// ("profiles\<name>.pro", 648 bytes). Both are kept in files as little-endian images without padding; they are
// written and read field by field, and whatever a file holds is brought into the fields' ranges.
#pragma once
#include "kernel/Types.h"

constexpr int GAME_SETTINGS_SIZE = 312;
constexpr int PROFILE_SIZE = 648;
constexpr int PROFILE_NAME_SIZE = 256;
constexpr int KEY_PAIRS = 36;

struct sGameSettings {
  s32 masterVolume, effectVolume, musicVolume;
  s32 eax, hardwareSound, reserved1, soundQuality;
  u8 reserved2[256];
  s32 graphicsQuality, effectQuality, textureQuality;  // levels 0 (lowest) to 3
  s32 shadows;
  float gamma, brightness, contrast;
};

struct sKeyPair {
  s32 primary, secondary;
};

struct sProfile {
  char name[PROFILE_NAME_SIZE];
  s32 respawnTime, teamBalancing, maxPlayers, minPlayers, botSkill, botsEnabled;
  float minimapTransparency;
  s32 messageDelay, gameMode, bandwidth, serverListSource, hostingNetwork;
  s32 invertMouse, mouseSensitivity, autoRun, dedicatedServer;
  s32 ragdolls, detailObjects, detailTextures, effects, crosshairType, forceCrosshair, colorGamma, fpsWeapon;
  s32 fragLimit, timeLimit;
  sKeyPair keys[KEY_PAIRS];
};

// The defaults of a new record.
sGameSettings DefaultGameSettings();
sProfile DefaultProfile();
// The default primary and secondary key of each pair.
extern const sKeyPair DefaultKeys[KEY_PAIRS];

void EncodeGameSettings(const sGameSettings& s, u8 (&out)[GAME_SETTINGS_SIZE]);
void EncodeProfile(const sProfile& p, u8 (&out)[PROFILE_SIZE]);
// Fields beyond `size` keep their defaults, bytes beyond the record are ignored; then every field is brought into
// its range.
sGameSettings DecodeGameSettings(const u8* bytes, int size);
sProfile DecodeProfile(const u8* bytes, int size);

// Ranges of the stored values: out-of-range numbers are clamped, a NaN or infinite float takes its default, a key
// code outside 0-257 becomes 0, and the name always ends with a zero byte.
void ClampGameSettings(sGameSettings* s);
void ClampProfile(sProfile* p);
