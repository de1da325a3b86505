// The option pages' openers and their OK, Default and Back buttons: the pages edit copies of the applied records;
// OK sets the variables, copies the edit over the applied record, writes its file and says so with an event; Back
// drops the edit and undoes the live previews.
#include <initializer_list>

#include "Graphics_Engine/Render.h"
#include "game/GameGlobals.h"
#include "gui/LayerManager.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "menus/GameMenu.h"
#include "menus/MenuControls.h"
#include "menus/MenuFiles.h"
#include "menus/MenuTexts.h"
#include "world/Gamma.h"

// Each page works on edited copies of the profile, the settings or both, and its opener refreshes
// those copies and clears their modified flags before filling the controls. Default rewrites the
// edited copy, refills the page and raises the flag. OK acts on raised flags: it copies edited
// over applied before saving, because the save writes the applied record. The flags are shared
// between pages, so an opener that skipped the reset would let one page's OK apply another page's
// abandoned edit. Gamma and volumes are previewed live, so their Back buttons send the applied
// values out again.
void cGameMenu::OpenOptionsPage(int slot) {
  SwitchPage(slot == SLOT_VIDEO || slot == SLOT_SOUND || slot == SLOT_NETWORK ? nullptr : Pages[SLOT_OPTIONS_MAIN],
             slot);
  switch (slot) {
    case SLOT_CONTROLLS:
      EditedProfile = AppliedProfile;
      ProfileModified = 0;
      FillControlsPage();
      break;
    case SLOT_VIDEO:
      EditedProfile = AppliedProfile;
      EditedSettings = AppliedSettings;
      ProfileModified = 0;
      SettingsModified = 0;
      FillVideoPage();  // sets SettingsModified again: an OK on this page always saves the settings
      break;
    case SLOT_SOUND:
      EditedSettings = AppliedSettings;
      SettingsModified = 0;
      FillSoundPage();
      break;
    case SLOT_GAME_SETTINGS:
      EditedProfile = AppliedProfile;
      ProfileModified = 0;
      FillGameSettingsPage();
      // Switched off on each opening, after the fill; the delay itself stays in the record and is
      // saved with it.
      for (const char* name : {"txtMessageDelay", "txtMessageDelayMonitor", "MessageDelayScroll"})
        SetEnabled(SLOT_GAME_SETTINGS, name, false);
      break;
    default:
      break;
  }
}

// The page's own OpenedInGame picks the way out: 0 leads to the main menu, anything else, or a
// missing page, back to the game.
void cGameMenu::OptionsMainBack() {
  if (Pages[SLOT_OPTIONS_MAIN] && Pages[SLOT_OPTIONS_MAIN]->OpenedInGame == 0)
    SwitchPage(Pages[SLOT_OPTIONS_MAIN], SLOT_MENU);
  else
    ReturnToGame();
}

// The Controls page's OpenedInGame decides for whichever option page is being left. No record is
// touched here, so an unsaved edit simply stays in the edited copy until the next opening
// overwrites it.
void cGameMenu::LeaveOptions() {
  if (Pages[SLOT_CONTROLLS] && Pages[SLOT_CONTROLLS]->OpenedInGame == 0)
    SwitchPage(nullptr, SLOT_OPTIONS_MAIN);
  else
    ReturnToGame();
}

// ---- Controls ----------------------------------------------------------------------------------------------------

void cGameMenu::ControlsDefault() {
  SetDefaultKeys(&EditedProfile);
  FillControlsPage();
  // Raised after the fill, so that a following OK applies and saves the defaults.
  ProfileModified = 1;
}

void cGameMenu::ControlsOk() {
  // Read once, because the same answer decides both the apply step and the event sent after the
  // page has been left.
  const bool changed = ProfileModified != 0;
  if (changed) {
    ApplyKeyBindings(EditedProfile);
    cVariables::CreateAVar("Controls.MouseSensitivity", EditedProfile.mouseSensitivity);
    cVariables::CreateAVar("Controls.InvertMouse", EditedProfile.invertMouse);
    cVariables::CreateAVar("Controls.AutoRun", EditedProfile.autoRun);
    AppliedProfile = EditedProfile;
    SaveAppliedProfile();
  }
  LeaveOptions();
  if (changed) cGameEngine::AddEvent(EV_MENU_CONTROLS_APPLIED, nullptr);
}

// ---- Sound -------------------------------------------------------------------------------------------------------

void cGameMenu::PostVolumes(sGameSettings& s) {
  // The events carry pointers into the record, not values, so the caller must pass one that
  // outlives the call; both callers pass a record held by the menu.
  cGameEngine::AddEvent(EV_SFX_MASTER_VOLUME, &s.masterVolume);
  cGameEngine::AddEvent(EV_SFX_MUSIC_VOLUME, &s.musicVolume);
  cGameEngine::AddEvent(EV_SFX_EFFECT_VOLUME, &s.effectVolume);
  cGameEngine::AddEvent(EV_SFX_EAX, &s.eax);
}

void cGameMenu::SoundDefault() {
  sGameSettings& s = EditedSettings;
  s.masterVolume = s.effectVolume = s.musicVolume = 100;
  s.eax = 0;
  s.hardwareSound = 1;
  s.soundQuality = 2;
  // Detection comes first, and its result is applied after the fixed values above, so it can
  // overrule them.
  HardwareDefaults.Detect(Render);
  HardwareDefaults.ApplySound(&s);
  FillSoundPage();  // the monitors too
  SettingsModified = 1;
  // Makes the defaults audible before OK; SoundBack reverses this by posting the applied record.
  PostVolumes(s);
}

void cGameMenu::SoundOk() {
  const bool changed = SettingsModified != 0;
  if (changed) {
    const sGameSettings& s = EditedSettings;
    cVariables::CreateAVar("Sound.MasterVolume", s.masterVolume);
    cVariables::CreateAVar("Sound.MusicVolume", s.musicVolume);
    cVariables::CreateAVar("Sound.EffectVolume", s.effectVolume);
    cVariables::CreateAVar("Sound.Quality", s.soundQuality);
    cVariables::CreateAVar("Sound.EAX", s.eax);
    cVariables::CreateAVar("Sound.Hardware", s.hardwareSound);
    // No volume events are needed here: the bars and SoundDefault have already posted the edited
    // values.
    AppliedSettings = EditedSettings;
    SaveSettingsFile(AppliedSettings);
  }
  LeaveOptions();
  if (changed) cGameEngine::AddEvent(EV_MENU_SOUND_APPLIED, nullptr);
}

void cGameMenu::SoundBack() {
  LeaveOptions();
  PostVolumes(AppliedSettings);
}

// ---- Game settings -----------------------------------------------------------------------------------------------

void cGameMenu::GameSettingsDefault() {
  // Resets just the fields this page edits; key bindings and mouse settings in the same profile
  // keep their values.
  sProfile& p = EditedProfile;
  p.minimapTransparency = 1.0f;
  p.messageDelay = 1;
  p.colorGamma = 0;
  p.fpsWeapon = 1;
  p.crosshairType = 0;
  p.forceCrosshair = 0;
  p.bandwidth = 0;
  FillGameSettingsPage();
  ProfileModified = 1;
  ShowGameSettingsMonitors(p);
}

void cGameMenu::GameSettingsOk() {
  const bool changed = ProfileModified != 0;
  if (changed) {
    const sProfile& p = EditedProfile;
    HudOpacity = p.minimapTransparency;
    // A local-network session holds the bandwidth at its class until it ends.
    cMenuObject* modem = Find(SLOT_GAME_SETTINGS, "BtnModem");
    // Only the variable is held back while the button is disabled; the chosen bandwidth still goes
    // into the profile and its file.
    if (modem && modem->IsEnabled()) cVariables::CreateAVar("Network.Bandwidth", p.bandwidth);
    SetHudVariables(p);
    AppliedProfile = EditedProfile;
    SaveAppliedProfile();
  }
  LeaveOptions();
  if (changed) cGameEngine::AddEvent(EV_MENU_OPTIONS_APPLIED, nullptr);
}

// ---- Video -------------------------------------------------------------------------------------------------------

void cGameMenu::VideoDefault() {
  sProfile& p = EditedProfile;
  sGameSettings& s = EditedSettings;
  p.ragdolls = p.detailObjects = p.detailTextures = p.effects = 1;
  // 1.0 is the middle of the gamma bars, which run from 0.5 to 1.5.
  s.gamma = s.brightness = s.contrast = 1.0f;
  s.graphicsQuality = s.effectQuality = s.textureQuality = 3;
  s.shadows = 1;
  HardwareDefaults.Detect(Render);
  HardwareDefaults.ApplyQuality(&s);
  HardwareDefaults.ApplyDetail(&p);
  FillVideoPage();
  ProfileModified = 1;
  SettingsModified = 1;
  // The ramp builder takes no arguments, so the variables have to be set before it runs.
  SetGammaVariables(s);
  BuildGammaRamp();
}

// The notice elements sit on the cursor page, which VideoOk draws last; a missing element is
// skipped.
void cGameMenu::ShowResizeNotice(bool on) {
  for (const char* name : {"ResizeAlap", "txtResize"})
    if (cMenuObject* e = Find(CursorPage, name)) e->SetVisible(on);
}

void cGameMenu::VideoOk() {
  constexpr int V = SLOT_VIDEO;
  // The three quality bars are read only now, since moving them just updates their monitors. They
  // are compared with the applied record, so an unchanged bar costs nothing.
  const int texture = ScrollGetValue(Find(V, "TextureQualityScroll"));
  // The range test also protects the TEXTURE_SIZES index below.
  if (texture != AppliedSettings.textureQuality && texture >= 0 && texture <= 3) {
    // Reloading every texture takes a while: a notice is drawn first.
    ShowResizeNotice(true);
    if (Render) {
      cLayerManager::BeginFrame();
      // EndFrame and ShowFrame run only for a frame that was really begun.
      if (Render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 0}, 1.0f, 0) == CR_OK) {
        if (CurrentMenuPage) CurrentMenuPage->Process(float(cGameEngine::GetSimulatedTime()), MenuMouseX, MenuMouseY);
        if (CursorPage) CursorPage->Process(float(cGameEngine::GetSimulatedTime()), MenuMouseX, MenuMouseY);
        Render->EndFrame();
        Render->ShowFrame();
      }
    }
    ShowResizeNotice(false);
    EditedSettings.textureQuality = texture;
    if (Render) Render->GetTextureManager().SetTextureSize(TEXTURE_SIZES[texture]);
    cVariables::CreateAVar("Graphics.TextureQuality", texture);
  }
  const int effects = ScrollGetValue(Find(V, "EffectsQualityScroll"));
  if (effects != AppliedSettings.effectQuality) {
    EditedSettings.effectQuality = effects;
    // The variable counts the other way from the bar: bar 3 gives 0, bar 2 gives 1, bar 0 gives 3.
    // The record keeps the bar's own value.
    cVariables::CreateAVar("Graphics.EffectQuality", 3 - effects);
  }
  const int graphics = ScrollGetValue(Find(V, "GraphicsQualityScroll"));
  if (graphics != AppliedSettings.graphicsQuality) {
    EditedSettings.graphicsQuality = graphics;
    cVariables::CreateAVar("Graphics.GraphicsQuality", 3 - graphics);
  }
  // The quality changes above raise no flag themselves; they rely on SettingsModified being left
  // set when the page was opened.
  const bool profileChanged = ProfileModified != 0, settingsChanged = SettingsModified != 0;
  if (profileChanged) {
    SetDetailVariables(EditedProfile);
    AppliedProfile = EditedProfile;
    SaveAppliedProfile();
  }
  if (settingsChanged) {
    cVariables::CreateAVar("Graphics.Shadow", EditedSettings.shadows);
    AppliedSettings = EditedSettings;
    SaveSettingsFile(AppliedSettings);
  }
  LeaveOptions();
  if (profileChanged || settingsChanged) cGameEngine::AddEvent(EV_MENU_VIDEO_APPLIED, nullptr);
}

// Only gamma needs undoing, since qualities, shadows and detail switches take effect in VideoOk
// alone.
void cGameMenu::VideoBack() {
  LeaveOptions();
  SetGammaVariables(AppliedSettings);
  BuildGammaRamp();
}
