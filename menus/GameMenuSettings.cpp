// The settings file and the player profiles: reading, applying and writing them, and the profile list.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Graphics_Engine/Render.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "gui/ProfileName.h"
#include "kernel/Events.h"
#include "kernel/File.h"
#include "kernel/FileManager.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "menus/GameMenu.h"
#include "menus/MenuControls.h"
#include "menus/MenuFiles.h"
#include "menus/MenuTexts.h"
#include "platform/win/Files.h"
#include "platform/win/Path.h"
#include "sound/SoundManager.h"

namespace {
constexpr const char* SETTINGS_FILE = "GameSettings.dat";
constexpr const char* SETTINGS_SAVE_FAILED = "!!!\t(cGameMenu) Nem siker\xFClt az options ment\xE9se!!!";
constexpr const char* PROFILE_SAVE_FAILED = "!!!\t(cGameMenu) Nem siker\xFClt a %s profile ment\xE9se!!!";
constexpr const char* SAVE_FAILED_TEXT = "h112";
constexpr const char* PROFILE_LOAD_FAILED = "!!!\t(cGameMenu) Nem siker\xFClt a %s profile bet\xF6lt\xE9se!!!";
constexpr const char* BOT_ELEMENTS[] = {"MinPlayerScroll", "TeamBalancingScroll", "txtTeamBalancing",
                                        "txtTeamBalance",  "txtMinPlayer",        "LabelMinPlayer",
                                        "txtBotSkills",    "BotSkills",           "LabelBotSkillsFok"};
constexpr const char* RESPAWN_ELEMENTS[] = {"txtRespawnTime", "LabelRespawnTime", "LabelRespawnSec",
                                            "RespawnTimeScroll"};

// Up to `capacity` bytes of a file; -1 when it cannot be opened.
int ReadWhole(const char* path, u8* out, int capacity) {
  // Nothing tells the caller that a file is longer than capacity: the bytes beyond it are simply
  // not read.
  cFile* file = cFileManager::Open(path, FILE_MODE_READ);
  if (!file) return -1;
  const int n = file->Read(out, capacity);
  cFileManager::Close(file);
  // A failed read counts as an empty file, not a missing one: callers take -1 alone as "could not
  // be opened", so LoadSettings will not replace a file that opened but could not be read.
  return n < 0 ? 0 : n;
}

// The old file stays whole unless the new one reached the disk; the reason of a failure goes to the log.
bool WriteWhole(const char* path, const u8* bytes, int size) {
  // Cleared first so that the log below does not report a stale error from some earlier call; if
  // it is still 0 after a failure, the reason given is "short write".
  errno = 0;
  cFile* file = cFileManager::Open(path, FILE_MODE_WRITE);
  bool good = file != nullptr;
  if (file) {
    // The result of the write is kept aside and the file closed before the two are combined, so
    // the close runs after a short write as well. Success needs both the full byte count and a
    // good close.
    const bool written = file->Write(bytes, size) == size;
    good = cFileManager::CloseWritten(file) && written;
  }
  if (!good) logWrite("***	The file '%s' cannot be written: %s.", path, errno ? std::strerror(errno) : "short write");
  return good;
}

// The player learns of a save that failed on the menu's error page.
void TellSaveFailed() {
  // The cast yields null when there is no active menu or it is of another type. Without a
  // cGameMenu or its error page the failure is found only in the log, so a save may fail before
  // the pages exist.
  auto* menu = dynamic_cast<cGameMenu*>(ActiveGameMenu);
  if (menu && menu->ErrorPage) menu->ShowError(menu->Text(SAVE_FAILED_TEXT), CurrentMenuPage);
}

// The profile name of a "profiles\<name>.pro" path, or null when the path is not of that form.
bool ProfilePathNameUsable(const char* path) {
  // Both separators are accepted, but the prefix itself is compared with its case. For
  // "profiles\Bob.pro" the prefix is cut off, then the extension, and "Bob" goes to
  // IsProfileFileName, which has the last word.
  const char* prefixes[] = {"profiles\\", "profiles/"};
  for (const char* prefix : prefixes) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(path, prefix, n) != 0) continue;
    std::string name = path + n;
    // The length test must come first: with fewer than four characters the subtraction would wrap
    // round and substr would throw. The extension matches in either case, so "Bob.PRO" passes too.
    if (name.size() < 4 || !platform::EqualNoCase(name.substr(name.size() - 4), ".pro")) return false;
    name.resize(name.size() - 4);
    return IsProfileFileName(name.c_str());
  }
  return false;
}
}  // namespace

// Builds the form that ProfilePathNameUsable expects, but does not check the name. A null name
// gives "profiles\.pro".
std::string ProfilePath(const char* name) { return std::string("profiles\\") + (name ? name : "") + ".pro"; }

// Encodes the record into a buffer of exactly GAME_SETTINGS_SIZE bytes and writes it in one go. A
// failure is logged, shown to the player where possible and returned as false.
bool SaveSettingsFile(const sGameSettings& settings) {
  u8 bytes[GAME_SETTINGS_SIZE];
  EncodeGameSettings(settings, bytes);
  if (WriteWhole(SETTINGS_FILE, bytes, GAME_SETTINGS_SIZE)) return true;
  logWrite("%s", SETTINGS_SAVE_FAILED);
  TellSaveFailed();
  return false;
}

// One byte is requested merely to learn whether the file opens. An empty file yields 0 and so
// exists; a null path or one outside the profile form counts as absent.
bool ProfileFileExists(const char* path) {
  u8 byte;
  return path && ProfilePathNameUsable(path) && ReadWhole(path, &byte, 1) >= 0;
}

// The path must pass the same check as for loading, so a profile that was saved can be found again
// by LoadProfile.
bool SaveProfileFile(const char* path, const sProfile& profile) {
  u8 bytes[PROFILE_SIZE];
  EncodeProfile(profile, bytes);
  const bool usable = path && ProfilePathNameUsable(path);
  if (usable) {
    // The result is ignored because the call also fails when the directory is already there. If it
    // really could not be made, WriteWhole fails and reports it.
    CreateDirectoryA("profiles", nullptr);
    if (WriteWhole(path, bytes, PROFILE_SIZE)) return true;
  }
  logWrite(PROFILE_SAVE_FAILED, path ? path : "");
  // An unusable path is only logged; the error page is kept for writes that were tried and failed.
  if (usable) TellSaveFailed();
  return false;
}

// Starts from the defaults, so the caller gets a complete record whether or not the file opens.
// SettingsFileMissing is cleared only when it does, and ApplySettings reads that flag to decide
// whether to choose values for this machine.
sGameSettings* cGameMenu::LoadSettings(sGameSettings* out) {
  sGameSettings record = DefaultGameSettings();
  u8 bytes[GAME_SETTINGS_SIZE];
  const int n = ReadWhole(SETTINGS_FILE, bytes, GAME_SETTINGS_SIZE);
  if (n >= 0) {
    // The decoder is given the number of bytes read, since after a short read the rest of the
    // buffer is uninitialised.
    record = DecodeGameSettings(bytes, n);
    logWrite("---\tGame Options Loaded...");
    SettingsFileMissing = 0;
  } else {
    // The plain defaults go to disk here, and the flag is left as it was so that ApplySettings can
    // still fit the values to the hardware.
    SaveSettingsFile(record);
  }
  *out = record;
  return out;
}

// Works on AppliedSettings by reference, so each correction made here stays in the record. The
// sound device is checked first, then missing settings are chosen, and only then are the values
// published, so the variables carry the final ones.
void cGameMenu::ApplySettings() {
  sGameSettings& s = AppliedSettings;
  if (!cSoundManager::GetSound()) SetEnabled(SLOT_OPTIONS_MAIN, "txtSound", false);
  if (cSoundManager::GetEAX()) {
    s.eax = 1;
  } else {
    SetEnabled(SLOT_SOUND, "BtnUseEax", false);
    SetEnabled(SLOT_SOUND, "txtUseEax", false);
    s.eax = 0;
  }
  // This check comes after the EAX one because it overrules it: without hardware sound, eax goes
  // back to 0 and its button is disabled even if EAX was reported.
  if (cSoundManager::GetHardware()) {
    s.hardwareSound = 1;
  } else {
    for (const char* name : {"BtnUseHardware", "txtUseHardware", "BtnUseEax", "txtUseEax"})
      SetEnabled(SLOT_SOUND, name, false);
    s.eax = 0;
    s.hardwareSound = 0;
  }
  // Detect has to run first, since the defaults are worked out from the clock, memory and adapter
  // it stores. With a settings file present the player's own quality choices are left alone.
  if (SettingsFileMissing) {
    HardwareDefaults.Detect(Render);
    HardwareDefaults.ApplySettingsDefaults(&s);
  }
  cHardwareDefaults::ApplySkinning(Render);
  ApplySoundSettings();
  // The textures loaded so far are made again only for another size: at start they are all the menu's.
  if (s.textureQuality >= 0 && s.textureQuality <= 3 && Render &&
      Render->GetTextureManager().GetSizeFactor() != TEXTURE_SIZES[s.textureQuality])
    Render->GetTextureManager().SetTextureSize(TEXTURE_SIZES[s.textureQuality]);
  cVariables::CreateAVar("Graphics.TextureQuality", s.textureQuality);
  // Effect and graphics quality are published reversed: a stored 3 becomes 0 and a stored 0
  // becomes 3. Texture quality is published as stored. cHardwareDefaults::ApplyQuality follows the
  // same rule, so change both together.
  cVariables::CreateAVar("Graphics.EffectQuality", 3 - s.effectQuality);
  cVariables::CreateAVar("Graphics.GraphicsQuality", 3 - s.graphicsQuality);
  cVariables::CreateAVar("Graphics.Shadow", s.shadows);
}

// A volume of 45 shows as "45%", while anything below 1 shows the text u120b instead of a
// percentage. The level display is updated for the sound page alone.
void cGameMenu::SetVolumeMonitor(int slot, const char* name, int volume) {
  char text[32];
  std::snprintf(text, sizeof text, "%i%%", volume);
  SetCaption(slot, name, volume >= 1 ? text : Text("u120b"));
  if (slot == SLOT_SOUND) SetVolumeLevel(name, volume);
}

// The events are handed pointers to fields of AppliedSettings, not to locals, so the addresses
// remain good after this method returns.
void cGameMenu::ApplySoundSettings() {
  sGameSettings& s = AppliedSettings;
  cGameEngine::AddEvent(EV_SFX_MASTER_VOLUME, &s.masterVolume);
  cVariables::CreateAVar("Sound.MasterVolume", s.masterVolume);
  SetVolumeMonitor(SLOT_SOUND, "txtMasterVMonitor", s.masterVolume);
  cGameEngine::AddEvent(EV_SFX_MUSIC_VOLUME, &s.musicVolume);
  cVariables::CreateAVar("Sound.MusicVolume", s.musicVolume);
  SetVolumeMonitor(SLOT_SOUND, "txtMusicVMonitor", s.musicVolume);
  cGameEngine::AddEvent(EV_SFX_EFFECT_VOLUME, &s.effectVolume);
  cVariables::CreateAVar("Sound.EffectVolume", s.effectVolume);
  cGameEngine::AddEvent(EV_MENU_ENTER, nullptr);
  SetVolumeMonitor(SLOT_SOUND, "txtEffectsVMonitor", s.effectVolume);
  // The range check protects the index into SOUND_QUALITY_KEYS. A value outside 0 to 2 leaves the
  // old caption in place, though the variable below still receives it.
  if (s.soundQuality >= 0 && s.soundQuality <= 2)
    SetCaption(SLOT_SOUND, "txtSoundQualityMonitor", Text(SOUND_QUALITY_KEYS[s.soundQuality]));
  cVariables::CreateAVar("Sound.Quality", s.soundQuality);
  cGameEngine::AddEvent(EV_SFX_EAX, &s.eax);
  cVariables::CreateAVar("Sound.EAX", s.eax);
  cVariables::CreateAVar("Sound.Hardware", s.hardwareSound);
}

void cGameMenu::ApplyGamma() { SetGammaVariables(AppliedSettings); }

// Gamma and brightness variables count the other way from the stored values; contrast is as stored.
void cGameMenu::SetGammaVariables(const sGameSettings& s) {
  // The result is mirrored around 1: a stored 0.5 is published as 1.5, while 1.0 stays 1.0.
  cVariables::CreateAVar("Graphics.Brightness", 2.0f - s.brightness);
  cVariables::CreateAVar("Graphics.Contrast", s.contrast);
  cVariables::CreateAVar("Graphics.Gamma", 2.0f - s.gamma);
}

// cHardwareDefaults::ApplyDetail writes these same four variables, so whichever of the two runs
// last decides their values.
void cGameMenu::SetDetailVariables(const sProfile& p) {
  cVariables::CreateAVar("Graphics.Ragdoll", p.ragdolls);
  cVariables::CreateAVar("Graphics.DetailObjects", p.detailObjects);
  cVariables::CreateAVar("Graphics.DetailTexture", p.detailTextures);
  cVariables::CreateAVar("Graphics.Effects", p.effects);
}

void cGameMenu::SetHudVariables(const sProfile& p) {
  cVariables::CreateAVar("Graphics.ColorGamma", p.colorGamma);
  cVariables::CreateAVar("Graphics.ShowFpsView", p.fpsWeapon);
  cVariables::CreateAVar("Graphics.ForceCrossHair", p.forceCrosshair);
  cVariables::CreateAVar("Graphics.CrossHairType", p.crosshairType);
}

// Rebuilds the list from the files on disk, reading each profile for the name to show. Without the
// page or its list element nothing happens.
void cGameMenu::FillProfileList() {
  sMenuNode* node = Pages[SLOT_PROFILE_MANAGER] ? Pages[SLOT_PROFILE_MANAGER]->FindByName("ProfilesList") : nullptr;
  cMenuObject* list = node ? node->element : nullptr;
  if (!list) return;
  ListClear(list);
  for (const std::string& file : platform::FindFilesByExtension("profiles", ".pro")) {
    // Drops the four characters of ".pro", so "Bob.pro" is tested as "Bob".
    const std::string name = file.substr(0, file.size() - 4);
    // LoadProfile would refuse such a file and return the defaults, which would put a row with the
    // default name into the list.
    if (!IsProfileFileName(name.c_str())) continue;
    const std::string path = "profiles\\" + file;
    sProfile scratch;
    // With apply 0 the pages and variables are not set from the profile read. A file that opens
    // does clear NoProfileLoaded, however.
    LoadProfile(&scratch, path.c_str(), 0);
    // The row keeps the file it came from, so the profile manager acts on that file, never on the stored name.
    // Quoted, so a name with blanks stays one column.
    ListAddItem(list, ("\"" + std::string(scratch.name) + "\"").c_str(), path.c_str(), 0, 1);
  }
  if (ListGetItemCount(list) > 0) ListSetSelected(list, 0);
}

// Fills out with the decoded profile, or with defaults when the path is null, not of the profile
// form or cannot be opened. The pages and variables follow the record only when apply is exactly
// 1.
sProfile* cGameMenu::LoadProfile(sProfile* out, const char* path, int apply) {
  sProfile record = DefaultProfile();
  u8 bytes[PROFILE_SIZE];
  const int n = path && ProfilePathNameUsable(path) ? ReadWhole(path, bytes, PROFILE_SIZE) : -1;
  if (n >= 0) {
    logWrite("---\tLoading Profile: %s", path);
    record = DecodeProfile(bytes, n);
    NoProfileLoaded = 0;
  } else {
    logWrite(PROFILE_LOAD_FAILED, path ? path : "");
  }
  if (apply == 1) ApplyProfile(record);
  // NoProfileLoaded stays set until a first profile opens, and until then the detail options are
  // chosen for the machine. This changes the record and the variables, replacing the detail values
  // ApplyProfile may just have published. After one good load, a later failure returns the plain
  // defaults.
  if (NoProfileLoaded) HardwareDefaults.ApplyProfileDefaults(&record);
  *out = record;
  return out;
}

// Mode 0 checks btnDOM, 1 btnMIS and 2 btnTDM; any other value leaves the page as it was.
void cGameMenu::ApplyProfileGameMode(int mode) {
  constexpr int S = SLOT_CREATE_SERVER_S1;
  if (mode < 0 || mode > 2) return;
  SetChecked(S, "btnDOM", mode == 0);
  SetChecked(S, "btnMIS", mode == 1);
  SetChecked(S, "btnTDM", mode == 2);
  if (mode == 0) SetCaption(S, "txtFragLimit", Text("a20"));
  if (mode == 2) SetCaption(S, "txtFragLimit", Text("a24"));
  // Mode 1 disables the whole group of limits, which is why the limit caption above is set for
  // modes 0 and 2 alone.
  if (Pages[S]) Pages[S]->SetGroupEnabled("Limits", mode != 1);
  for (const char* name : RESPAWN_ELEMENTS) SetEnabled(S, name, mode != 2);
}

void cGameMenu::SetBotElementsEnabled(bool on) {
  constexpr int S = SLOT_CREATE_SERVER_S1;
  for (const char* name : BOT_ELEMENTS) SetEnabled(S, name, on);
  // The logos are dimmed to about half opacity instead of being disabled.
  for (const char* name : {"VornLogo", "HumanLogo"})
    if (cMenuObject* logo = Find(S, name)) logo->SetOpacity(on ? 255 : 128);
}

// The labels are taken from the scroll bars, not from the profile, so they show what the bars
// really hold. Call this after the bars have been set.
void cGameMenu::ShowHostingValues() {
  constexpr int S = SLOT_CREATE_SERVER_S1;
  constexpr struct {
    const char* bar;
    const char* label;
  } VALUES[] = {{"RespawnTimeScroll", "LabelRespawnTime"},
                {"MaxPlayerScroll", "LabelMaxPlayer"},
                {"MinPlayerScroll", "LabelMinPlayer"}};
  for (const auto& v : VALUES) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", ScrollGetValue(Find(S, v.bar)));
    SetCaption(S, v.label, text);
  }
}

void cGameMenu::ApplyProfile(const sProfile& p) {
  constexpr int S = SLOT_CREATE_SERVER_S1;
  SetCaption(SLOT_PROFILE_MANAGER, "txtActProfile", p.name);
  SetCaption(SLOT_MENU, "txtActProfile", p.name);
  ScrollSetValue(Find(S, "RespawnTimeScroll"), p.respawnTime, 0);
  ScrollSetValue(Find(S, "TeamBalancingScroll"), p.teamBalancing, 0);
  ScrollSetValue(Find(S, "MaxPlayerScroll"), p.maxPlayers, 0);
  SetChecked(S, "EnableBots", p.botsEnabled == 1);
  // Read back from the bar, so the limit for the minimum follows the value the bar holds, which
  // need not be p.maxPlayers.
  int limit = ScrollGetValue(Find(S, "MaxPlayerScroll"));
  limit = limit > 24 ? 24 : limit;
  // A bar value of 10 gives a maximum of 11; 32 is first cut to 24 and gives 25. The range is set
  // before the value so that minPlayers meets the new range and not that of the previous profile.
  ScrollSetMaxValue(Find(S, "MinPlayerScroll"), limit + 1, 1);
  ScrollSetValue(Find(S, "MinPlayerScroll"), p.minPlayers, 0);
  ScrollSetValue(Find(S, "BotSkills"), p.botSkill, 0);
  // The caption is changed only for skills that have an entry in BOT_SKILL_KEYS.
  if (p.botSkill >= 0 && p.botSkill <= 2) SetCaption(S, "LabelBotSkillsFok", Text(BOT_SKILL_KEYS[p.botSkill]));
  ShowHostingValues();
  ApplyProfileGameMode(p.gameMode);
  cVariables::CreateAVar("Network.Bandwidth", p.bandwidth);
  HudOpacity = p.minimapTransparency;
  cVariables::CreateAVar("Controls.MouseSensitivity", p.mouseSensitivity);
  cVariables::CreateAVar("Controls.InvertMouse", p.invertMouse);
  cVariables::CreateAVar("Controls.AutoRun", p.autoRun);
  SetBotElementsEnabled(p.botsEnabled == 1);
  SetChecked(S, "DedicatedServer", p.dedicatedServer != 0);
  // The local/internet pairs of the host page and the browser show the profile's choices.
  SetChecked(S, "btnLocalc", p.hostingNetwork == 0);
  // Each pair compares the same field with 0 and 1, so at most one button of a pair is checked,
  // and any other stored value leaves both unchecked.
  SetChecked(S, "btnInternetc", p.hostingNetwork == 1);
  SetChecked(SLOT_JOIN_LAN, "btnLocal", p.serverListSource == 0);
  SetChecked(SLOT_JOIN_LAN, "btnInternet", p.serverListSource == 1);
  char text[64];
  // The two parts add up to 10: a teamBalancing of 3 shows as "7/3".
  std::snprintf(text, sizeof text, "%i/%i", 10 - p.teamBalancing, p.teamBalancing);
  SetCaption(S, "txtTeamBalance", text);
  SetDetailVariables(p);
  SetHudVariables(p);
  std::snprintf(text, sizeof text, "%i", p.fragLimit);
  SetCaption(S, "InputFragLimit", text);
  std::snprintf(text, sizeof text, "%i", p.timeLimit);
  SetCaption(S, "InputTimeLimit", text);
  ShowGameSettingsMonitors(p);
  ApplyKeyBindings(p);
}
