// The sounds of the front-end menus: clicks, focus changes and the menu music from "Sound/menu.dat", played while
// no level runs (the sound-effects task hands them the menu's events). One object in static storage; it can re-open
// the sound kit at another quality and reload from that rate's folder.
#pragma once
#include "sound/SoundDef.h"
#include "sound/SoundDefParser.h"

constexpr int MENU_SOUNDS = 8;
constexpr int MENU_MUSIC = 16;

struct sMenuSound {
  sSoundDef def;
  int sample;
  int spare[2];
};

struct sMenuMusic {
  sSoundDef def;
  int stream;
  int channel;
  u8 playing;
};

class cMenuSounds {
 public:
  static void Init();
  static void Done();
  static void SetMuted(bool deactivated);
  static void ApplyQuality();
  static void ApplySoundSettings();
  static void StopAndClose();
  static void SetMasterVolume(int percent);
  static void SetMusicVolume(int percent);
  static void SetEffectVolume(int percent);
  static void PlayMusic(int entry);
  static void StopMusic(int entry);
  static void StopAllMusic();
  static void PlayClick();
  static void PlayFocus();
  static int FindSound(int type);

  static cSoundDefParser VolumesReader, MenuReader;
  static sMenuSound Sounds[MENU_SOUNDS];
  static sMenuMusic Music[MENU_MUSIC];
  static int SoundCount, MusicCount;
  static sSoundVolumes Volumes;
  static int CurrentMusic, PreviousMusic;
  static u8 Active;
  static u8 Released;

 private:
  static void Unload();
  static void CloseKit();
  static void PlaySound(int type);
};
