// Filling the Sound, Video and GameSettings pages from the edited records.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "gui/MenuPage.h"
#include "menus/GameMenu.h"
#include "menus/MenuControls.h"
#include "menus/MenuTexts.h"
#include "sound/SoundManager.h"

namespace {

// Shows the edited settings on the three option pages as bar positions, check marks and captions,
// without changing the edited records. Volume and gamma bars are scaled to the maximum the bar
// itself reports, while quality bars take the stored level directly. FillVideoPage must set its
// quality bars before it calls UpdateVideoMonitors, because that method reads the levels back from
// the bars.
int VolumePosition(int max, int volume) { return int(float(max) * float(volume + 1) * 0.01f); }
int GammaPosition(int max, float value) { return int(float(max) * (value - 0.5f)); }
}  // namespace

void cGameMenu::FillSoundPage() {
  constexpr int S = SLOT_SOUND;
  const sGameSettings& s = EditedSettings;
  struct sVolume {
    const char* bar;
    s32 value;
  };
  for (const sVolume& v : {sVolume{"MasterVolumeScroll", s.masterVolume}, sVolume{"MusicVolumeScroll", s.musicVolume},
                           sVolume{"EffectsVolumeScroll", s.effectVolume}}) {
    cMenuObject* bar = Find(S, v.bar);
    // The fraction is cut off: on a bar with maximum 20, volume 52 gives 20 * 53 * 0.01 = 10.6, so
    // position 10. The added 1 lets volume 99 reach the end of the bar.
    ScrollSetValue(bar, VolumePosition(ScrollGetMaxValue(bar), v.value), 0);
  }
  ScrollSetValue(Find(S, "SoundQualityScroll"), s.soundQuality, 0);
  SetChecked(S, "BtnUseEax", s.eax != 0);
  SetChecked(S, "BtnUseHardware", s.hardwareSound != 0);
  // The stored choice stays visible as a check mark even when the sound hardware cannot offer it;
  // just the button and its label are disabled.
  const bool eax = cSoundManager::GetHardware() && cSoundManager::GetEAX();
  SetEnabled(S, "BtnUseEax", eax);
  SetEnabled(S, "txtUseEax", eax);
  SetVolumeMonitor(S, "txtMasterVMonitor", s.masterVolume);
  SetVolumeMonitor(S, "txtMusicVMonitor", s.musicVolume);
  SetVolumeMonitor(S, "txtEffectsVMonitor", s.effectVolume);
  // The test guards the index into QUALITY_KEYS. A level outside 0-2 leaves the caption as it was.
  if (s.soundQuality >= 0 && s.soundQuality <= 2)
    SetCaption(S, "txtSoundQualityMonitor", Text(QUALITY_KEYS[s.soundQuality]));
}

void cGameMenu::FillVideoPage() {
  constexpr int V = SLOT_VIDEO;
  const sGameSettings& s = EditedSettings;
  ScrollSetValue(Find(V, "TextureQualityScroll"), s.textureQuality, 0);
  ScrollSetValue(Find(V, "EffectsQualityScroll"), s.effectQuality, 0);
  ScrollSetValue(Find(V, "GraphicsQualityScroll"), s.graphicsQuality, 0);
  UpdateVideoMonitors();
  struct sGamma {
    const char* bar;
    float value;
  };
  for (const sGamma& g : {sGamma{"BrightnessScroll", s.brightness}, sGamma{"ContrastScroll", s.contrast},
                          sGamma{"GammaScroll", s.gamma}}) {
    cMenuObject* bar = Find(V, g.bar);
    // Values from 0.5 to 1.5 span the whole bar: with maximum 100, 1.0 lands on 50 and 1.25 on 75.
    ScrollSetValue(bar, GammaPosition(ScrollGetMaxValue(bar), g.value), 1);
  }
  SetChecked(V, "BtnShadows", s.shadows != 0);
  SetChecked(V, "BtnRagdoll", EditedProfile.ragdolls != 0);
  SetChecked(V, "BtnDetailObjects", EditedProfile.detailObjects != 0);
  SetChecked(V, "BtnDetailTexture", EditedProfile.detailTextures != 0);
  SetChecked(V, "BtnEffects", EditedProfile.effects != 0);
}

// lastLevel is inclusive and must be a valid index into QUALITY_KEYS. A level out of range keeps
// the old caption.
void cGameMenu::SetQualityMonitor(int slot, const char* name, int level, int lastLevel) {
  if (level >= 0 && level <= lastLevel) SetCaption(slot, name, Text(QUALITY_KEYS[level]));
}

// Takes the levels from the bars, not from EditedSettings, so the captions follow a bar whose
// value is not stored yet. It also marks the settings as modified, even when called from
// FillVideoPage.
void cGameMenu::UpdateVideoMonitors() {
  constexpr int V = SLOT_VIDEO;
  SetQualityMonitor(V, "txtGraphicsVMonitor", ScrollGetValue(Find(V, "GraphicsQualityScroll")), 3);
  SetQualityMonitor(V, "txtEffectsVMonitor", ScrollGetValue(Find(V, "EffectsQualityScroll")), 3);
  SetQualityMonitor(V, "txtTextureVMonitor", ScrollGetValue(Find(V, "TextureQualityScroll")), 3);
  SettingsModified = 1;
}

void cGameMenu::FillGameSettingsPage() {
  constexpr int G = SLOT_GAME_SETTINGS;
  const sProfile& p = EditedProfile;
  cMenuObject* trans = Find(G, "MinimapTransScroll");
  ScrollSetValue(trans, int(float(ScrollGetMaxValue(trans)) * p.minimapTransparency), 0);
  ScrollSetValue(Find(G, "MessageDelayScroll"), p.messageDelay, 0);
  // One pass checks the chosen button and unchecks the other three. A bandwidth outside 0-3 leaves
  // all four untouched.
  if (p.bandwidth >= 0 && p.bandwidth <= 3)
    for (int i = 0; i < 4; ++i) SetChecked(G, BANDWIDTH_BUTTONS[i], i == p.bandwidth);
  // The selection mark is moved onto the chosen crosshair picture, so it follows the layout
  // without coordinates of its own.
  if (p.crosshairType >= 0 && p.crosshairType <= 3) {
    cMenuObject* selection = Find(G, "imgCrossSel");
    cMenuObject* target = Find(G, CROSSHAIR_IMAGES[p.crosshairType]);
    if (selection && target) {
      const cVector& at = target->GetPosition();
      selection->SetPosition(at.x, at.y, at.z);
    }
  }
  SetChecked(G, "btnForceCrossHair", p.forceCrosshair != 0);
  SetChecked(G, "btnRavonixScreen", p.colorGamma != 0);
  SetChecked(G, "btnWeapons", p.fpsWeapon != 0);
  ShowGameSettingsMonitors(p);
}

// Writes the captions from the record, not from the bars. A transparency of 0.346 reads "35%",
// while zero or less shows a text in place of a number.
void cGameMenu::ShowGameSettingsMonitors(const sProfile& p) {
  constexpr int G = SLOT_GAME_SETTINGS;
  char text[32];
  if (p.minimapTransparency > 0) {
    std::snprintf(text, sizeof text, "%.0f%%", p.minimapTransparency * 100);
    SetCaption(G, "txtMinimapTransMonitor", text);
  } else {
    SetCaption(G, "txtMinimapTransMonitor", Text("u120b"));
  }
  const std::string delay = std::to_string(p.messageDelay) + " " + Text("u153");
  SetCaption(G, "txtMessageDelayMonitor", delay.c_str());
}
