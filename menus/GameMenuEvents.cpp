// The front end's reaction to element events: three tables by event code, each mapping an element name to its
// handler, and the small handlers themselves. The larger flows live in GameMenuSession, GameMenuProfiles and
// GameMenuApply.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "gui/Button.h"
#include "gui/InputBox.h"
#include "gui/Label.h"
#include "gui/MenuEditor.h"
#include "gui/MenuObject.h"
#include "gui/MenuPage.h"
#include "gui/ValueBar.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/GameTasks.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "menus/GameMenu.h"
#include "menus/MenuControls.h"
#include "menus/MenuFiles.h"
#include "menus/MenuTexts.h"
#include "sound/SoundManager.h"
#include "world/Gamma.h"

namespace {

using tHandler = void (*)(cGameMenu& m, cMenuObject* e);
// One row of an event table. The handlers are lambdas without captures, so they convert to plain
// function pointers and the tables can be constexpr. The element argument may be null, because
// handlers also trigger each other by name through OnControlEvent.
struct sHandler {
  const char* name;
  tHandler handler;
};

constexpr int MENU_TIMER_SLOT = 7;
// Buttons and captions that SetNetworkTypeEnabled switches as one group, which is why
// GameSettingsOk can test BtnModem alone.
constexpr const char* NETWORK_TYPE_ELEMENTS[] = {"BtnModem", "BtnISDN", "BtnCableDsl", "BtnLAN", "txtNetworkType",
                                                 "txtModem", "txtISDN", "txtCable",    "txtLAN"};

// value / largest; 0 for a bar whose largest value is 0, so no NaN reaches a record or a conversion.
float Fraction(cMenuObject* bar) {
  const int max = ScrollGetMaxValue(bar);
  return max > 0 ? float(ScrollGetValue(bar)) / float(max) : 0.0f;
}

// The key-box twins: the walking keys also drive the flying ones; entering a vehicle and using share one key.
struct sKeyTwin {
  // The box that was changed; its key is copied to the twin, not the other way round.
  const char* box;
  const char* twin;
};
// The eight walking rows work in one direction: a new key in FKForwardPri leaves KeyForwardPri
// alone. The enter and use boxes are listed both ways, so changing either one updates the other.
constexpr sKeyTwin KEY_TWINS[] = {
    {"KeyForwardPri", "FKForwardPri"},
    {"KeyBackwardPri", "FKBackwardPri"},
    {"KeyStrafeLeftPri", "FKStrafeLeftPri"},
    {"KeyStrafeRightPri", "FKStrafeRightPri"},
    {"KeyForwardSec", "FKForwardSec"},
    {"KeyBackwardSec", "FKBackwardSec"},
    {"KeyStrafeLeftSec", "FKStrafeLeftSec"},
    {"KeyStrafeRightSec", "FKStrafeRightSec"},
    {"EnterOrExitPri", "UsePri"},
    {"UsePri", "EnterOrExitPri"},
    {"EnterOrExitSec", "UseSec"},
    {"UseSec", "EnterOrExitSec"},
};

// Profile check buttons: the field of EditedProfile each one sets.
struct sProfileCheck {
  const char* name;
  // A pointer to member lets one loop in OnControlEvent serve every row, so a new check button of
  // this kind needs only a new row.
  s32 sProfile::*field;
};
// These names are looked up after CLICKS and the controls tabs; a name that also appeared there
// would never reach this table.
constexpr sProfileCheck PROFILE_CHECKS[] = {
    {"btnInvertMouse", &sProfile::invertMouse},
    {"btnAutoRun", &sProfile::autoRun},
    {"BtnRagdoll", &sProfile::ragdolls},
    {"BtnDetailObjects", &sProfile::detailObjects},
    {"BtnDetailTexture", &sProfile::detailTextures},
    {"BtnEffects", &sProfile::effects},
    {"btnForceCrossHair", &sProfile::forceCrosshair},
    {"btnRavonixScreen", &sProfile::colorGamma},
    {"btnWeapons", &sProfile::fpsWeapon},
};

// The live gamma bars: stored value = fraction + 0.5; the variable takes it as is or as 2 - it.
struct sGammaBar {
  const char* name;
  float sGameSettings::*field;
  const char* variable;
  // True for values that the variable holds mirrored around 1: a stored 1.3 is passed as 0.7,
  // while 1.0 stays 1.0.
  bool inverted;
};
constexpr sGammaBar GAMMA_BARS[] = {
    {"BrightnessScroll", &sGameSettings::brightness, "Graphics.Brightness", true},
    {"ContrastScroll", &sGameSettings::contrast, "Graphics.Contrast", false},
    {"GammaScroll", &sGameSettings::gamma, "Graphics.Gamma", true},
};

// Each volume has a scroll bar for the mouse and a level bar beside its monitor for the arrow keys.
struct sVolumeBar {
  const char* name;
  // Volume in percent, 0 to 100 when it comes from the scroll bar.
  s32 sGameSettings::*field;
  // Event that carries the address of the field, so a change is heard at once.
  u32 event;
  const char* monitor;
  // Name of the level bar that AddVolumeLevels creates; until then a lookup by this name may find
  // nothing.
  const char* level;
};
constexpr sVolumeBar VOLUME_BARS[] = {
    {"MasterVolumeScroll", &sGameSettings::masterVolume, EV_SFX_MASTER_VOLUME, "txtMasterVMonitor",
     "MasterVolumeLevel"},
    {"MusicVolumeScroll", &sGameSettings::musicVolume, EV_SFX_MUSIC_VOLUME, "txtMusicVMonitor", "MusicVolumeLevel"},
    {"EffectsVolumeScroll", &sGameSettings::effectVolume, EV_SFX_EFFECT_VOLUME, "txtEffectsVMonitor",
     "EffectsVolumeLevel"},
};
// The level bar: right of its monitor, on the monitor's line.
constexpr float LEVEL_X = 8.4f, LEVEL_Y = 0.3f, LEVEL_WIDTH = 3.0f, LEVEL_HEIGHT = 0.4f;

// Hides the named page rather than the current one; if that slot has no page, SwitchPage falls
// back to the current page.
void Switch(cGameMenu& m, int from, int to) { m.SwitchPage(m.Pages[from], to); }

// A double click in a list replays the click of the matching button, so both take the same path
// through CLICKS. The replay passes no element.
constexpr sHandler DOUBLE_CLICKS[] = {
    {"ProfilesList", [](cGameMenu& m, cMenuObject*) { m.OnControlEvent("UseProfile", MENU_EVENT_CLICK, nullptr); }},
    {"ServersList", [](cGameMenu& m, cMenuObject*) { m.OnControlEvent("txtJoin", MENU_EVENT_CLICK, nullptr); }},
    {"AvaiableScenesList", [](cGameMenu& m, cMenuObject*) { m.OnControlEvent("Add", MENU_EVENT_CLICK, nullptr); }},
    {"SelectedScenesList", [](cGameMenu& m, cMenuObject*) { m.OnControlEvent("Sub", MENU_EVENT_CLICK, nullptr); }},
};

// Searched before the tabs, check buttons, filters and bandwidth buttons, and a match here ends
// the search. Rows with an empty body therefore swallow their click. Buttons of one radio group
// share the same code, since the checked index read from the page tells which one is on.
constexpr sHandler CLICKS[] = {
    {"Multiplayer", [](cGameMenu& m, cMenuObject*) { Switch(m, SLOT_MENU, SLOT_MULTIPLAYER); }},
    {"SinglePlayer", [](cGameMenu& m, cMenuObject*) { Switch(m, SLOT_MENU, SLOT_SINGLE_PLAYER); }},
    {"Options", [](cGameMenu& m, cMenuObject*) { Switch(m, SLOT_MENU, SLOT_OPTIONS_MAIN); }},
    {"Profiles", [](cGameMenu& m, cMenuObject*) { Switch(m, SLOT_MENU, SLOT_PROFILE_MANAGER); }},
    {"Credits",
     [](cGameMenu& m, cMenuObject*) {
       // Puts the text back at its starting height, so the credits begin from the same place each
       // time they are opened.
       if (cMenuObject* label = m.Find(SLOT_CREDITS, "txtCredits1")) label->SetPosition(0, -14, 0);
       Switch(m, SLOT_MENU, SLOT_CREDITS);
       if (m.CursorPage) m.CursorPage->SetVisible(false);
       m.CreditsRunning = 1;
       cVariables::CreateAVar("Menu.CreditsVisible", 1);
     }},
    {"Quit",
     [](cGameMenu& m, cMenuObject*) {
       // The menu is only deactivated, not hidden, and CurrentMenuPage stays as it is: the
       // question is shown on top of it and AreNo just hands control back.
       if (m.Pages[SLOT_MENU]) m.Pages[SLOT_MENU]->SetActive(false);
       cGameMenu::Show(m.AreYouSurePage, true);
       m.AreYouSureReturnPage = m.Pages[SLOT_MENU];
     }},
    {"AreYes", [](cGameMenu& m, cMenuObject*) { m.Quit(); }},
    {"AreNo",
     [](cGameMenu& m, cMenuObject*) {
       // Reacts only when the question was raised from the main menu. As the remembered page is
       // not null here, the equality also proves that the menu page used below exists.
       if (!m.AreYouSureReturnPage || m.AreYouSureReturnPage != m.Pages[SLOT_MENU]) return;
       cGameMenu::Show(m.AreYouSurePage, false);
       m.Pages[SLOT_MENU]->SetActive(true);
     }},
    {"ErrorOk",
     [](cGameMenu& m, cMenuObject*) {
       cGameMenu::Show(m.ErrorPage, false);
       // Wakes the page that ShowError put to sleep; there is none if the error was shown without
       // a page.
       if (m.ErrorReturnPage) m.ErrorReturnPage->SetActive(true);
     }},
    {"txtBack", [](cGameMenu& m, cMenuObject*) { m.SwitchPage(nullptr, SLOT_MENU); }},
    {"txtCreate",
     [](cGameMenu& m, cMenuObject*) {
       // -1 is the role for which Quit and LeaveGame have no session to stop.
       m.Role = -1;
       m.SwitchPage(nullptr, SLOT_CREATE_SERVER_S1);
       m.SelectFirstHostMap();
     }},
    {"txtMapList", [](cGameMenu& m, cMenuObject*) { Switch(m, SLOT_CREATE_SERVER_S1, SLOT_CREATE_SERVER_S2); }},
    // Hosting.
    {"DedicatedServer",
     [](cGameMenu& m, cMenuObject*) {
       // Hosting choices go straight into the applied profile and are saved at once; they do not
       // pass through the edited copy or wait for an options OK.
       m.AppliedProfile.dedicatedServer = IsCheckedElement(m.Find(SLOT_CREATE_SERVER_S1, "DedicatedServer")) ? 1 : 0;
       m.SaveAppliedProfile();
     }},
    {"btnDOM", [](cGameMenu& m, cMenuObject*) { m.OnGameModeClick(); }},
    {"btnTDM", [](cGameMenu& m, cMenuObject*) { m.OnGameModeClick(); }},
    {"btnMIS", [](cGameMenu& m, cMenuObject*) { m.OnGameModeClick(); }},
    {"btnLocalc",
     [](cGameMenu& m, cMenuObject*) {
       cMenuPage* page = m.Pages[SLOT_CREATE_SERVER_S1];
       // A missing page is stored as -1, whereas the browser's own pair of buttons falls back to
       // 0.
       m.AppliedProfile.hostingNetwork = page ? page->GetCheckedIndex(1) : -1;
       m.OnControlEvent("JoinServer_Refresh", MENU_EVENT_CLICK, nullptr);
       m.SaveAppliedProfile();
     }},
    {"btnInternetc",
     [](cGameMenu& m, cMenuObject*) {
       cMenuPage* page = m.Pages[SLOT_CREATE_SERVER_S1];
       m.AppliedProfile.hostingNetwork = page ? page->GetCheckedIndex(1) : -1;
       m.OnControlEvent("JoinServer_Refresh", MENU_EVENT_CLICK, nullptr);
       m.SaveAppliedProfile();
     }},
    {"EnableBots", [](cGameMenu& m, cMenuObject*) { m.OnBotsClick(); }},
    {"Add", [](cGameMenu& m, cMenuObject*) { m.AddSceneToCycle(); }},
    {"Sub", [](cGameMenu& m, cMenuObject*) { m.RemoveSceneFromCycle(); }},
    {"txtStartServerLocal", [](cGameMenu& m, cMenuObject*) { m.StartServer(false); }},
    {"txtStartServerInternet", [](cGameMenu& m, cMenuObject*) { m.StartServer(true); }},
    {"txtStartSingle", [](cGameMenu& m, cMenuObject*) { m.StartSinglePlayer(); }},
    // Server browser and joining.
    {"txtBrowser", [](cGameMenu& m, cMenuObject*) { m.OpenBrowser(-1, true); }},
    {"txtJoinLAN", [](cGameMenu& m, cMenuObject*) { m.OpenBrowser(0, false); }},
    {"txtJoinInternet", [](cGameMenu& m, cMenuObject*) { m.OpenBrowser(1, false); }},
    {"txtJoinBack", [](cGameMenu& m, cMenuObject*) { m.CloseBrowser(); }},
    {"txtName", [](cGameMenu& m, cMenuObject*) { ListSortByColumn(m.Find(SLOT_JOIN_LAN, "ServersList"), 0); }},
    {"txtHpT", [](cGameMenu& m, cMenuObject*) { ListSortByColumn(m.Find(SLOT_JOIN_LAN, "ServersList"), 1); }},
    {"txtMode", [](cGameMenu& m, cMenuObject*) { ListSortByColumn(m.Find(SLOT_JOIN_LAN, "ServersList"), 2); }},
    {"txtMap", [](cGameMenu& m, cMenuObject*) { ListSortByColumn(m.Find(SLOT_JOIN_LAN, "ServersList"), 3); }},
    {"txtSize", [](cGameMenu& m, cMenuObject*) { ListSortByColumn(m.Find(SLOT_JOIN_LAN, "ServersList"), 4); }},
    {"txtPing", [](cGameMenu& m, cMenuObject*) { ListSortByColumn(m.Find(SLOT_JOIN_LAN, "ServersList"), 5); }},
    {"btnLocal",
     [](cGameMenu& m, cMenuObject*) {
       cMenuPage* page = m.Pages[SLOT_JOIN_LAN];
       m.SetServerListSource(page ? page->GetCheckedIndex(1) : 0);
     }},
    {"btnInternet",
     [](cGameMenu& m, cMenuObject*) {
       cMenuPage* page = m.Pages[SLOT_JOIN_LAN];
       m.SetServerListSource(page ? page->GetCheckedIndex(1) : 0);
     }},
    {"JoinServer_Refresh", [](cGameMenu& m, cMenuObject*) { m.RefreshBrowser(); }},
    {"txtJoin", [](cGameMenu& m, cMenuObject*) { m.JoinSelectedServer(); }},
    {"ServersList_Item", [](cGameMenu& m, cMenuObject*) { m.JoinFromServerList(); }},
    {"txtJoinAddress", [](cGameMenu& m, cMenuObject*) { m.OpenAddressJoin(); }},
    {"Join", [](cGameMenu&, cMenuObject*) {}},
    {"JoinServer", [](cGameMenu&, cMenuObject*) {}},
    {"JoinServer_Back", [](cGameMenu&, cMenuObject*) {}},
    {"txtOptionsBack", [](cGameMenu&, cMenuObject*) {}},
    // Profiles.
    {"NewProfile", [](cGameMenu& m, cMenuObject*) { m.NewProfile(); }},
    {"RenameProfile", [](cGameMenu& m, cMenuObject*) { m.RenameProfile(); }},
    {"RemoveProfile", [](cGameMenu& m, cMenuObject*) { m.RemoveProfile(); }},
    {"UseProfile", [](cGameMenu& m, cMenuObject*) { m.UseProfile(); }},
    {"InputOk", [](cGameMenu& m, cMenuObject*) { m.InputOk(); }},
    {"InputCancel", [](cGameMenu& m, cMenuObject*) { m.InputCancel(); }},
    // Options.
    {"txtControlls", [](cGameMenu& m, cMenuObject*) { m.OpenOptionsPage(SLOT_CONTROLLS); }},
    {"txtVideo", [](cGameMenu& m, cMenuObject*) { m.OpenOptionsPage(SLOT_VIDEO); }},
    {"txtSound", [](cGameMenu& m, cMenuObject*) { m.OpenOptionsPage(SLOT_SOUND); }},
    {"txtNetwork", [](cGameMenu& m, cMenuObject*) { m.OpenOptionsPage(SLOT_NETWORK); }},
    {"txtGameSettings", [](cGameMenu& m, cMenuObject*) { m.OpenOptionsPage(SLOT_GAME_SETTINGS); }},
    {"txtOptionsMainBack", [](cGameMenu& m, cMenuObject*) { m.OptionsMainBack(); }},
    {"txtNetworkBack", [](cGameMenu& m, cMenuObject*) { m.LeaveOptions(); }},
    {"txtControlsOk", [](cGameMenu& m, cMenuObject*) { m.ControlsOk(); }},
    {"txtControlsDefault", [](cGameMenu& m, cMenuObject*) { m.ControlsDefault(); }},
    {"txtControlsBack", [](cGameMenu& m, cMenuObject*) { m.LeaveOptions(); }},
    {"txtSoundOptionsOk", [](cGameMenu& m, cMenuObject*) { m.SoundOk(); }},
    {"txtSoundOptionsDefault", [](cGameMenu& m, cMenuObject*) { m.SoundDefault(); }},
    {"txtSoundOptionsBack", [](cGameMenu& m, cMenuObject*) { m.SoundBack(); }},
    {"txtGameSettingsOk", [](cGameMenu& m, cMenuObject*) { m.GameSettingsOk(); }},
    {"txtGameSettingsDefault", [](cGameMenu& m, cMenuObject*) { m.GameSettingsDefault(); }},
    {"txtGameSettingsBack", [](cGameMenu& m, cMenuObject*) { m.LeaveOptions(); }},
    {"txtVideoOptionsOk", [](cGameMenu& m, cMenuObject*) { m.VideoOk(); }},
    {"txtVideoOptionsDefault", [](cGameMenu& m, cMenuObject*) { m.VideoDefault(); }},
    {"txtVideoOptionsBack", [](cGameMenu& m, cMenuObject*) { m.VideoBack(); }},
    // Live option buttons.
    {"BtnShadows",
     [](cGameMenu& m, cMenuObject* e) {
       m.EditedSettings.shadows = IsCheckedElement(e) ? 1 : 0;
       m.SettingsModified = 1;
     }},
    {"BtnUseEax",
     [](cGameMenu& m, cMenuObject*) {
       m.EditedSettings.eax = IsCheckedElement(m.Find(SLOT_SOUND, "BtnUseEax")) ? 1 : 0;
       // Sent immediately as a preview; SoundBack posts the applied value again.
       cGameEngine::AddEvent(EV_SFX_EAX, &m.EditedSettings.eax);
       m.SettingsModified = 1;
     }},
    {"BtnUseHardware",
     [](cGameMenu& m, cMenuObject*) {
       const bool on = IsCheckedElement(m.Find(SLOT_SOUND, "BtnUseHardware"));
       m.EditedSettings.hardwareSound = on ? 1 : 0;
       // EAX depends on hardware sound: switching hardware off clears it and locks its button and
       // caption. Switching hardware on turns EAX on only if the sound manager reports it;
       // otherwise the EAX field and its controls are left alone.
       if (!on) {
         m.EditedSettings.eax = 0;
         m.SetEnabled(SLOT_SOUND, "BtnUseEax", false);
         m.SetEnabled(SLOT_SOUND, "txtUseEax", false);
       } else if (cSoundManager::GetEAX()) {
         m.EditedSettings.eax = 1;
         m.SetEnabled(SLOT_SOUND, "BtnUseEax", true);
         m.SetEnabled(SLOT_SOUND, "txtUseEax", true);
       }
       m.SettingsModified = 1;
     }},
    {"imgCross1", [](cGameMenu& m, cMenuObject*) { m.SelectCrosshair(0); }},
    {"imgCross2", [](cGameMenu& m, cMenuObject*) { m.SelectCrosshair(1); }},
    {"imgCross3", [](cGameMenu& m, cMenuObject*) { m.SelectCrosshair(2); }},
    {"imgCross4", [](cGameMenu& m, cMenuObject*) { m.SelectCrosshair(3); }},
    {"imgLeft", [](cGameMenu& m, cMenuObject*) { m.StepCrosshair(-1); }},
    {"imgRight", [](cGameMenu& m, cMenuObject*) { m.StepCrosshair(1); }},
    {"Resume", [](cGameMenu& m, cMenuObject*) { m.ReturnToGame(); }},
    {"txtEquipBack", [](cGameMenu& m, cMenuObject*) { m.LeaveGame(); }},
    {"txtDedicatedDisconnect",
     [](cGameMenu& m, cMenuObject*) {
       // Pages are shown and hidden directly here, without SwitchPage, so CurrentMenuPage is not
       // changed by these two calls.
       cGameMenu::Show(m.Pages[SLOT_MENU], true);
       cGameMenu::Show(m.Pages[SLOT_DEDICATED_SERVER], false);
       if (m.CursorPage) m.CursorPage->SetVisible(true);
       m.OpenPage(-1);
     }},
};

// Exact, case-sensitive comparison from the top, so the first row with a name wins. The name must
// not be null, which OnControlEvent checks before calling.
const sHandler* FindHandler(const sHandler* table, size_t count, const char* name) {
  for (size_t i = 0; i < count; ++i)
    if (!std::strcmp(table[i].name, name)) return &table[i];
  return nullptr;
}

// Takes the row count from the array type, so adding a row to a table needs no change at the call.
template <size_t N>
const sHandler* FindHandler(const sHandler (&table)[N], const char* name) {
  return FindHandler(table, N, name);
}

}  // namespace

// Entry point for element events, and also called by handlers to replay a click by name. A null
// name and unknown event codes are ignored. For a click, the handler table is tried first, then
// the controls tabs, and last the small tables of check, filter and bandwidth buttons.
void cGameMenu::OnControlEvent(const char* name, int code, cMenuObject* element) {
  if (!name) return;
  if (code == MENU_EVENT_DOUBLE_CLICK) {
    if (const sHandler* h = FindHandler(DOUBLE_CLICKS, name)) h->handler(*this, element);
    return;
  }
  if (code == MENU_EVENT_CHANGED) {
    // Key boxes are recognised by type because they all need the same treatment; everything else
    // is told apart by name.
    if (element && element->GetType() == MENU_TYPE_KEYNAMEBOX)
      OnKeyBoxChanged(element);
    else
      OnChanged(name, element);
    return;
  }
  if (code == MENU_EVENT_CHEAT) {
    if (!std::strcmp(name, "MenuCheat")) SetVisible(SLOT_MENU, "txtCheat", true);
    return;
  }
  if (code != MENU_EVENT_CLICK) return;
  // Remembered so that the end of the function can tell whether the click changed the page; only
  // then are the editor's element lists rebuilt.
  cMenuPage* before = CurrentMenuPage;
  if (const sHandler* h = FindHandler(CLICKS, name)) {
    h->handler(*this, element);
  } else if (const int tab = ControlsTabIndex(name); tab >= 0) {
    // Tab 0 is a valid match; a negative index means the name is no tab.
    ShowControlsGroup(tab);
  } else {
    for (const sProfileCheck& c : PROFILE_CHECKS) {
      if (std::strcmp(c.name, name)) continue;
      // A replayed click has no element, so the button is then looked up on the current page. The
      // new state goes to the edited profile and waits for OK.
      EditedProfile.*c.field = IsCheckedElement(element ? element : Find(CurrentMenuPage, name)) ? 1 : 0;
      ProfileModified = 1;
    }
    for (const sFilterButton& f : FILTER_BUTTONS)
      if (!std::strcmp(f.name, name))
        ListSetFilter(Find(SLOT_JOIN_LAN, "ServersList"), f.bit, IsCheckedElement(element));
    for (int i = 0; i < 4; ++i) {
      if (std::strcmp(BANDWIDTH_BUTTONS[i], name)) continue;
      // The button's position in the table is the stored value: the first button gives 0, the
      // fourth 3.
      EditedProfile.bandwidth = i;
      ProfileModified = 1;
    }
  }
  if (CurrentMenuPage != before) FillEditorElementLists();
}

void cGameMenu::OnKeyBoxChanged(cMenuObject* box) {
  // Twins are set before the boxes are read back, so the profile receives both keys in one pass.
  // In the other order the twin's old key would be stored until the next change.
  for (const sKeyTwin& t : KEY_TWINS)
    if (!std::strcmp(box->GetName(), t.box)) KeyBoxSetKey(Find(SLOT_CONTROLLS, t.twin), KeyBoxGetKey(box));
  ReadBindingControls(&EditedProfile);
  ProfileModified = 1;
}

// Handles changed values by element name. Option pages write to the edited records and raise a
// flag, while the hosting page's team balance is saved directly. Some branches return the result
// of a void call, which is just a short way to call and leave.
void cGameMenu::OnChanged(const char* name, cMenuObject* e) {
  constexpr int C = SLOT_CREATE_SERVER_S1;
  char text[64];
  auto is = [name](const char* n) { return !std::strcmp(name, n); };
  if (is("Input")) {
    // A change of the input box counts as a click on its OK button.
    OnControlEvent("InputOk", MENU_EVENT_CLICK, nullptr);
    if (Pages[SLOT_MENU]) Pages[SLOT_MENU]->SetAllEvents(MENU_EVENT_NONE);
    return;
  }
  if (is("InputAddress")) {
    // The cast gives null for a missing element or one of another type, and then no address is
    // added.
    if (auto* box = dynamic_cast<cInputBox*>(e)) AddJoinAddress(box->GetEditText());
    return;
  }
  if (is("RespawnTimeScroll") || is("MinPlayerScroll")) return ShowHostingValues();
  // Selecting in one scene list clears the selection in the other, so Add and Sub do not both have
  // a selected scene.
  if (is("AvaiableScenesList")) return ListSetSelected(Find(C, "SelectedScenesList"), -1);
  if (is("SelectedScenesList")) return ListSetSelected(Find(C, "AvaiableScenesList"), -1);
  if (is("MinimapTransScroll")) {
    // Stored as a fraction of the bar: 30 of 100 becomes 0.3. The message delay below keeps the
    // bar's raw value instead.
    const float t = Fraction(e);
    EditedProfile.minimapTransparency = t;
    ShowGameSettingsMonitors(EditedProfile);
    ProfileModified = 1;
    return;
  }
  if (is("MessageDelayScroll")) {
    EditedProfile.messageDelay = ScrollGetValue(e);
    ShowGameSettingsMonitors(EditedProfile);
    ProfileModified = 1;
    return;
  }
  if (is("TeamBalancingScroll")) {
    const int v = ScrollGetValue(e);
    // The two shares add up to 10: a bar value of 4 reads "6/4", and 4 is what gets stored.
    std::snprintf(text, sizeof text, "%i/%i", 10 - v, v);
    SetCaption(C, "txtTeamBalance", text);
    AppliedProfile.teamBalancing = v;
    SaveAppliedProfile();
    return;
  }
  if (is("MouseSensitivityScroll")) {
    EditedProfile.mouseSensitivity = ScrollGetValue(e);
    ProfileModified = 1;
    return;
  }
  for (const sGammaBar& g : GAMMA_BARS) {
    if (!is(g.name)) continue;
    // Moves the fraction into 0.5 to 1.5. A bar at 80 of 100 gives 1.3; contrast passes 1.3 on,
    // brightness and gamma pass 0.7.
    const float v = Fraction(e) + 0.5f;
    EditedSettings.*g.field = v;
    cVariables::CreateAVar(g.variable, g.inverted ? 2.0f - v : v);
    // Rebuilt after the variable is set, so the picture follows the bar while it is being dragged.
    BuildGammaRamp();
    SettingsModified = 1;
    return;
  }
  for (const sVolumeBar& v : VOLUME_BARS) {
    // Either bar of a volume lands here. The one that was moved supplies the percent, and the
    // other is then set to match.
    if (!is(v.name) && !is(v.level)) continue;
    sMenuNode* node = Pages[SLOT_SOUND] ? Pages[SLOT_SOUND]->FindByName(v.level) : nullptr;
    auto* level = node ? dynamic_cast<cValueBar*>(node->element) : nullptr;
    const bool byKeys = is(v.level);
    // Without a level bar there is no value to read, so nothing is changed.
    if (byKeys && !level) return;
    // The level bar already holds a percent. The scroll bar's fraction is cut down to a whole
    // percent: 1 of 3 gives 33.
    const int p = byKeys ? level->GetValue() : int(Fraction(e) * 100);
    EditedSettings.*v.field = p;
    // Passes the address of the field in the edited record, so the field must be written first.
    cGameEngine::AddEvent(v.event, &(EditedSettings.*v.field));
    std::snprintf(text, sizeof text, "%i%%", p);
    // At zero a text from the table replaces the "0%".
    SetCaption(SLOT_SOUND, v.monitor, p > 0 ? text : Text("u120b"));
    if (byKeys) {
      // With a largest value of 255 and 50 percent, 127.5 goes up to 128, which reads back as 50;
      // 127 would read back as 49.
      cMenuObject* scroll = Find(SLOT_SOUND, v.name);
      // Rounded up, so the scroll bar reads back the same percent.
      ScrollSetValue(scroll, int(std::ceil(float(ScrollGetMaxValue(scroll)) * float(p) * 0.01f)), 0);
    } else if (level) {
      level->SetValue(p);
    }
    SettingsModified = 1;
    return;
  }
  if (is("SoundQualityScroll")) {
    const int q = ScrollGetValue(e);
    EditedSettings.soundQuality = q;
    // The test keeps the index inside the key table; for other values the caption stays as it was.
    if (q >= 0 && q <= 2) SetCaption(SLOT_SOUND, "txtSoundQualityMonitor", Text(SOUND_QUALITY_KEYS[q]));
    SettingsModified = 1;
    return;
  }
  if (is("MaxPlayerScroll")) {
    // The bar counts from 0, so position 0 means 1 and position 24 means 25, which is also the
    // ceiling.
    int m = ScrollGetValue(e) + 1;
    if (m > 25) m = 25;
    // The upper end of the minimum bar follows the new maximum. It is set before the hosting
    // values are shown, so they reflect the new range.
    ScrollSetMaxValue(Find(C, "MinPlayerScroll"), m, 1);
    ShowHostingValues();
    return;
  }
  if (is("BotSkills")) {
    const int s = ScrollGetValue(e);
    // Only the caption follows the bar; the skill is not stored here.
    if (s >= 0 && s <= 2) SetCaption(C, "LabelBotSkillsFok", Text(BOT_SKILL_KEYS[s]));
    return;
  }
  // No record is written and no flag raised: VideoOk reads these three bars itself.
  if (is("GraphicsQualityScroll") || is("EffectsQualityScroll") || is("TextureQualityScroll")) UpdateVideoMonitors();
}

// Puts the given page to sleep under the error box and remembers it for ErrorOk. A null page is
// allowed and means there is nothing to wake afterwards. A null text shows an empty caption.
void cGameMenu::ShowError(const char* text, cMenuPage* page) {
  if (page) page->SetActive(false);
  ErrorReturnPage = page;
  Show(ErrorPage, true);
  if (auto* label = dynamic_cast<cLabel*>(Find(ErrorPage, "ERROR"))) label->SetCaption(text ? text : "");
}

// The path is built from the applied profile's name, so the name must be current before the call.
// The result tells whether the file was written.
bool cGameMenu::SaveAppliedProfile() {
  return SaveProfileFile(ProfilePath(AppliedProfile.name).c_str(), AppliedProfile);
}

void cGameMenu::SwitchPage(cMenuPage* from, int slot) {
  // A slot outside the table changes nothing, so the current page stays visible.
  if (slot < 0 || slot >= MENU_SLOTS) return;
  // Hiding comes before showing, so switching to the page that is already open leaves it visible.
  // A null page stands for the current one.
  Show(from ? from : CurrentMenuPage, false);
  Show(Pages[slot], true);
  // May become null if the slot has no page.
  CurrentMenuPage = Pages[slot];
}

void cGameMenu::Quit() {
  // A page switch still waiting for its timer must not reopen a page after the quit.
  if (cGameEngine::ActiveTask) cGameEngine::ActiveTask->DeleteEvent(EV_MENU_TIMER);
  cGameEngine::StopTimer(MENU_TIMER_SLOT);
  // Without a session the quit flag is set directly. Otherwise QuitPending is set and the session
  // is ended first: role 0 stops the server, any other role logs out.
  if (Role == -1) {
    QuitFlag = 1;
    return;
  }
  QuitPending = 1;
  cGameEngine::AddEvent(Role == 0 ? EV_NET_STOP : EV_NET_LOGOUT, nullptr);
}

void cGameMenu::LeaveGame() {
  if (Role == -1) {
    QuitFlag = 1;
    return;
  }
  // Same route as Quit, but with QuitPending cleared, so ending the session is not marked as part
  // of a quit.
  QuitPending = 0;
  cGameEngine::AddEvent(Role == 0 ? EV_NET_STOP : EV_NET_LOGOUT, nullptr);
}

// Moves the selection frame onto the chosen image and records the choice. The record changes even
// if one of the two elements is missing, and the game sees it only after OK.
void cGameMenu::SelectCrosshair(int type) {
  // Also keeps the index into CROSSHAIR_IMAGES valid.
  if (type < 0 || type > 3) return;
  cMenuObject* selection = Find(SLOT_GAME_SETTINGS, "imgCrossSel");
  cMenuObject* target = Find(SLOT_GAME_SETTINGS, CROSSHAIR_IMAGES[type]);
  if (selection && target) {
    const cVector& at = target->GetPosition();
    selection->SetPosition(at.x, at.y, at.z);
  }
  EditedProfile.crosshairType = type;
  ProfileModified = 1;
}

void cGameMenu::StepCrosshair(int step) {
  const int type = EditedProfile.crosshairType + step;
  // The arrows stop at the ends instead of wrapping: a step of 1 from type 3 does nothing.
  if (type < 0 || type > 3) return;
  SelectCrosshair(type);
}

void cGameMenu::SetNetworkTypeEnabled(bool on) {
  for (const char* name : NETWORK_TYPE_ELEMENTS) SetEnabled(SLOT_GAME_SETTINGS, name, on);
}

// Creates the level bars in code, each placed from its monitor's position.
void cGameMenu::AddVolumeLevels() {
  cMenuPage* page = Pages[SLOT_SOUND];
  if (!page) return;
  for (const sVolumeBar& v : VOLUME_BARS) {
    const cMenuObject* monitor = Find(page, v.monitor);
    // Skips a volume whose monitor is missing or whose level bar already exists, so a repeated
    // call adds no duplicates.
    if (!monitor || page->FindByName(v.level)) continue;
    // Only height and depth come from the monitor: one at y 5 gets its bar at 5.3, while x is the
    // same for each bar.
    const cVector at = monitor->GetPosition();
    page->AddValueBar(v.level, "Graphics\\MenuTextures\\ValueBar.tga", "Graphics\\MenuTextures\\ValueBarKnob.tga",
                      LEVEL_X, at.y + LEVEL_Y, at.z, LEVEL_WIDTH, LEVEL_HEIGHT);
  }
}

void cGameMenu::SetVolumeLevel(const char* monitor, int volume) {
  // Quiet lookups: a server without the front end's pages has no level bars.
  sMenuNode* node = nullptr;
  // The volume is identified by its monitor's name; an unknown name leaves the node null and
  // nothing happens.
  for (const sVolumeBar& v : VOLUME_BARS)
    if (!std::strcmp(v.monitor, monitor) && Pages[SLOT_SOUND]) node = Pages[SLOT_SOUND]->FindByName(v.level);
  // Moves the bar only: neither the edited settings nor the modified flag is touched here.
  if (auto* level = node ? dynamic_cast<cValueBar*>(node->element) : nullptr) level->SetValue(volume);
}
