// The sounds of the front-end menus: clicks, focus changes and the menu music, played while no level runs. The
// sound-effects task hands them the menu's events; they stay silent until the menu sounds are built.
#pragma once

class cMenuSounds {
 public:
  static void Init() {}
  static void Done() {}
  static void PlayClick() {}
  static void PlayFocus() {}
  static void PlayMusic(int index) {}
  static void StopAllMusic() {}
  static void SetMuted(bool muted) {}
  static void ApplySoundSettings() {}
  static void SetMasterVolume(int percent) {}
  static void SetMusicVolume(int percent) {}
  static void SetEffectVolume(int percent) {}
};
