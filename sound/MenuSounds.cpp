/*
 * Opens the sound kit at the quality the settings ask for, loads the menu's samples and music
 * streams from that rate's folder, and plays them. Init fills the fixed arrays, Unload empties
 * them and CloseKit also shuts the kit, so a change of quality runs CloseKit and then Init again.
 * All state is static, and the Active and Released flags decide which calls do anything. The
 * volumes in Volumes are multiplied into a sound's own volume when it starts.
 */
#include "sound/MenuSounds.h"

#include <string>

#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"

cSoundDefParser cMenuSounds::VolumesReader, cMenuSounds::MenuReader;
sMenuSound cMenuSounds::Sounds[MENU_SOUNDS] = {};
sMenuMusic cMenuSounds::Music[MENU_MUSIC] = {};
int cMenuSounds::SoundCount = 0, cMenuSounds::MusicCount = 0;
sSoundVolumes cMenuSounds::Volumes = {};
int cMenuSounds::CurrentMusic = -1, cMenuSounds::PreviousMusic = -1;
// Active is 1 once Init has found a working kit, Released is 1 while nothing is loaded: 1/0 means
// playable, 1/1 unloaded with the kit left open, 0/1 closed or never opened.
u8 cMenuSounds::Active = 0;
u8 cMenuSounds::Released = 1;

namespace {
const char* RateFolderOf(int rate) { return rate <= 11025 ? "Sound11/" : rate <= 22050 ? "Sound22/" : "Sound44/"; }

// Integer division rounds down: 50 gives 12750 / 100 = 127, while 130 is held at 100 and gives
// 255.
int SettingVolume(const char* name) {
  const s32 percent = cVariables::GetInt(name);
  return (percent < 0 ? 0 : percent > 100 ? 100 : percent) * 255 / 100;
}

// The rate and hardware the settings ask for; a quality outside 0..2 is held at the nearest end.
int WantedRate() { return SoundQualityRate(cVariables::GetInt("Sound.Quality")); }
bool WantedHardware() { return cVariables::GetInt("Sound.Hardware") != 0; }
bool KitMatches() {
  return WantedRate() == cSoundManager::GetMixRate() && WantedHardware() == cSoundManager::GetHardware();
}
}  // namespace

void cMenuSounds::Init() {
  // 1.
  logWrite("---\tcMenuSounds::Init()");
  Active = 0;
  Released = 1;
  // 2., 3.
  const int rate = WantedRate();
  if (!KitMatches()) {
    cSoundManager::SetMixRate(rate);
    cSoundManager::SetHardware(WantedHardware());
  }
  // With a master volume of 0 a closed kit is not opened. If GetSound then gives false, Init
  // returns with the flags still saying that nothing is loaded.
  if (cSoundManager::GetClosed() && cVariables::GetInt("Sound.MasterVolume") != 0) cSoundManager::Init(true, rate);
  // 4., 5.
  if (!cSoundManager::GetSound()) return;
  Active = 1;
  Released = 0;
  cSoundManager::SetMasterVolume(0);
  // 6.
  const std::string folder = RateFolderOf(cSoundManager::GetMixRate());
  Volumes = sSoundVolumes{};
  VolumesReader.SetBinMode(false);
  VolumesReader.Open((folder + "Sound/volumes.dat").c_str());
  VolumesReader.LoadVolumes(&Volumes);
  VolumesReader.Close();
  // The settings replace what volumes.dat gave for these three; its default distance stays and is
  // handed to SoundLoader below.
  Volumes.master = SettingVolume("Sound.MasterVolume");
  Volumes.music = SettingVolume("Sound.MusicVolume");
  Volumes.sfx = SettingVolume("Sound.EffectVolume");
  cSoundManager::SetMasterVolume(Volumes.master);
  // 7.
  const std::string path = folder + "Sound/menu.dat";
  SoundCount = 0;
  sSoundDef def;
  MenuReader.SetBinMode(false);
  if (MenuReader.Open(path.c_str())) {
    // The file is read twice, this pass skipping music and the next one skipping everything else,
    // so each array keeps the file's order.
    while (MenuReader.SoundLoader(&def, folder.c_str(), &Volumes)) {
      if (def.type == SOUND_TYPE_MUSIC) continue;
      if (SoundCount >= MENU_SOUNDS) {
        logWrite("***\tToo many menu sounds in %s, one dropped!", path.c_str());
        continue;
      }
      sMenuSound& s = Sounds[SoundCount];
      s.def = def;
      s.sample = cSoundManager::LoadSample(s.def.filename, false, def.loop, false);
      // SoundCount has not moved yet, so the next definition reuses this slot.
      if (s.sample < 0) continue;
      cSoundManager::SetSampleMinMaxDistance(s.sample, def.distance[0], def.distance[1]);
      cSoundManager::SetSampleLoopMode(s.sample, def.loop);
      cSoundManager::SetSampleVolume(s.sample, def.volume);
      ++SoundCount;
    }
  }
  MenuReader.Close();
  // 8.
  MusicCount = 0;
  if (MenuReader.Open(path.c_str())) {
    while (MenuReader.SoundLoader(&def, folder.c_str(), &Volumes)) {
      if (def.type != SOUND_TYPE_MUSIC) continue;
      if (MusicCount >= MENU_MUSIC) {
        logWrite("***\tToo many menu music streams in %s, one dropped!", path.c_str());
        continue;
      }
      Music[MusicCount++] = {def, OpenMusicStream(def.filename, -1), -1, 0};
    }
  }
  MenuReader.Close();
  logWrite("---\tMenu sounds: %d sounds, %d music streams", SoundCount, MusicCount);
}

// A stream that still plays is stopped before it is unloaded. The kit stays open and Active is
// kept; the zero counts make later lookups find nothing.
void cMenuSounds::Unload() {
  for (int i = 0; i < MusicCount; ++i) {
    if (Music[i].playing) cSoundManager::StopStream(Music[i].stream);
    Music[i].playing = 0;
    cSoundManager::UnLoadStream(Music[i].stream);
  }
  for (int i = 0; i < SoundCount; ++i) cSoundManager::UnLoadSample(Sounds[i].sample);
  MusicCount = SoundCount = 0;
  CurrentMusic = -1;
  Released = 1;
}

void cMenuSounds::Done() {
  if (!Active || Released) return;
  Unload();
}

void cMenuSounds::CloseKit() {
  if (!Released && Active) Unload();
  cSoundManager::Close();
  Active = 0;
  Released = 1;
}

void cMenuSounds::SetMuted(bool deactivated) { cSoundManager::SetMasterVolume(deactivated ? 0 : Volumes.master); }

// Returns at once only when the sounds are loaded and the kit matches. On a mismatch the loaded
// samples and streams go first, through CloseKit, before the new rate is set.
void cMenuSounds::ApplyQuality() {
  const bool same = KitMatches();
  if (!Released && same) return;
  if (!same) {
    if (!Released) CloseKit();
    cSoundManager::SetMixRate(WantedRate());
    cSoundManager::SetHardware(WantedHardware());
  }
  Init();
}

void cMenuSounds::ApplySoundSettings() {
  const s32 percent = cVariables::GetInt("Sound.MasterVolume");
  if (percent == 0) {
    if (!Released) CloseKit();
    return;
  }
  ApplyQuality();
  if (Active && !Released) PlayMusic(0);
  Volumes.master = PercentToVolume(percent);
  cSoundManager::SetMasterVolume(Volumes.master);
}

void cMenuSounds::StopAndClose() {
  if (!Released) CloseKit();
}

void cMenuSounds::SetMasterVolume(int percent) {
  Volumes.master = PercentToVolume(percent);
  cSoundManager::SetMasterVolume(Volumes.master);
}

void cMenuSounds::SetMusicVolume(int percent) {
  Volumes.music = PercentToVolume(percent);
  // Only entry 0 is adjusted at once; the others take the new value at their next PlayMusic. A
  // music volume of 127 and a definition volume of 200 give 25400 / 255 = 99.
  if (MusicCount > 0) cSoundManager::SetVolume(Music[0].channel, Volumes.music * Music[0].def.volume / 255);
}

// PlaySound reads this value at each start, so a stored number is enough.
void cMenuSounds::SetEffectVolume(int percent) { Volumes.sfx = PercentToVolume(percent); }

void cMenuSounds::PlayMusic(int entry) {
  if (!Active || Released || entry < 0 || entry >= MusicCount) return;
  sMenuMusic& m = Music[entry];
  // The stream is held paused until its volume is set, so it is not heard at another level first.
  // A failed start leaves CurrentMusic and PreviousMusic as they were.
  const int channel = cSoundManager::PlayStream(m.stream, true);
  if (channel < 0) return;
  cSoundManager::SetVolume(channel, m.def.volume * Volumes.music / 255);
  cSoundManager::SetPaused(channel, false);
  m.channel = channel;
  m.playing = 1;
  PreviousMusic = CurrentMusic;
  CurrentMusic = entry;
}

void cMenuSounds::StopMusic(int entry) {
  if (!Active || entry < 0 || entry >= MusicCount || !Music[entry].playing) return;
  cSoundManager::StopStream(Music[entry].stream);
  Music[entry].playing = 0;
}

void cMenuSounds::StopAllMusic() {
  if (!Active) return;
  for (int i = 0; i < MusicCount; ++i) StopMusic(i);
  CurrentMusic = -1;
}

int cMenuSounds::FindSound(int type) {
  for (int i = 0; i < SoundCount; ++i)
    if (Sounds[i].def.type == type) return i;
  return -1;
}

void cMenuSounds::PlaySound(int type) {
  if (!Active || Released) return;
  const int found = FindSound(type);
  if (found < 0) return;
  const sMenuSound& s = Sounds[found];
  const int channel = cSoundManager::PlaySampleEx(s.sample, true);
  cSoundManager::SetVolume(channel, s.def.volume * Volumes.sfx / 255);
  cSoundManager::SetPaused(channel, false);
}

void cMenuSounds::PlayClick() { PlaySound(SOUND_TYPE_MENUCLICK); }
void cMenuSounds::PlayFocus() { PlaySound(SOUND_TYPE_MENUFOCUS); }
