/*
 * Builds the in-game HUD, resets its state for each game and takes it down again. Init first calls
 * Done, then creates the pages, loads the menu file and brings elements, counters and flags to
 * their starting values, so it can run again for the next map. Later calls reach elements by page
 * index and name through Find, which logs a missing one and returns null. Chat and mission info
 * share ModeShown, ChatInputActive and page visibility, and use them to keep out of each other's
 * way.
 */
#include "menus/Hud.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/Render.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Image.h"
#include "gui/InputBox.h"
#include "gui/Label.h"
#include "gui/LanguageTable.h"
#include "gui/Layer.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "menus/HudGlobals.h"
#include "menus/MenuPlane.h"

// Indexed by the HUD_PAGE_ constants, like Pages, so the order must match them. These names serve
// for creating pages and for the log.
const char* const HudPageNames[HUD_PAGES] = {"Menu",        "Hud",        "Minimap",    "Cursor",   "Foreground",
                                              "Background",  "PlayerNames", "MissionInfo", "MissionEnd", "SingleMenu",
                                              "ScoreBoard",  "TDMOver",    "InGameObjects"};
// Same order as HudPageNames, but the first three are in lower case. SelectPage compares with
// case, so "Hud" would not find the page that "hud" does.
const char* const HudPageKeywords[HUD_PAGES] = {"menu",       "hud",        "minimap",    "Cursor",   "Foreground",
                                                 "Background", "PlayerNames", "MissionInfo", "MissionEnd", "SingleMenu",
                                                 "ScoreBoard", "TDMOver",    "InGameObjects"};

namespace {
// Loaded in this order into Curves[0] to Curves[2] by Init.
constexpr const char* CURVES[3] = {"HudEffect\\Villan.fv", "HudEffect\\Hangya.fv", "HudEffect\\Sotet.fv"};
}  // namespace

cHud::cHud() = default;

// Done copes with a HUD that was never initialised, so no check is needed here.
cHud::~cHud() { Done(); }

// An unknown keyword leaves the current page unchanged and is not logged. The name must not be
// null, since strcmp reads it.
void cHud::SelectPage(const char* pageName) {
  for (int i = 0; i < HUD_PAGES; ++i)
    if (!std::strcmp(pageName, HudPageKeywords[i])) {
      SetPage(Pages[i]);
      return;
    }
}

// The page index is not checked and must be a valid HUD_PAGE_ value. A null result covers a page
// not created as well as an unknown name, so callers have to test it.
cMenuObject* cHud::Find(int page, const char* name) const {
  sMenuNode* node = Pages[page] ? Pages[page]->FindByName(name) : nullptr;
  if (!node) {
    logWrite("***\tcHud: no element %s on the %s page", name, HudPageNames[page]);
    return nullptr;
  }
  return node->element;
}

// Looks for one element of the group first, purely so that a misspelt or absent group reaches the
// log. The first match switches the whole group, and the search ends there.
void cHud::SetGroupVisible(int page, const char* group, bool on) const {
  if (!Pages[page]) return;
  for (sMenuNode* node = Pages[page]->head; node; node = node->next)
    if (node->element && !std::strcmp(node->element->GetGroup(), group)) {
      Pages[page]->SetGroupVisible(group, on);
      return;
    }
  logWrite("***\tcHud: no group %s on the %s page", group, HudPageNames[page]);
}


// Overwrites the page pointers without freeing what they held, so it relies on Done having run
// before, as it does in Init.
void cHud::CreatePages() {
  Pages[HUD_PAGE_HUD] = NewMenuPage("Hud", false, false);
  Pages[HUD_PAGE_MINIMAP] = NewMenuPage("Minimap", false, true);
  Pages[HUD_PAGE_CURSOR] = NewMenuPage("Cursor", false, false);
  CursorShown = 0;
  for (int page : {HUD_PAGE_MENU, HUD_PAGE_FOREGROUND, HUD_PAGE_BACKGROUND, HUD_PAGE_PLAYER_NAMES,
                   HUD_PAGE_IN_GAME_OBJECTS, HUD_PAGE_MISSION_INFO, HUD_PAGE_SCORE_BOARD, HUD_PAGE_TDM_OVER,
                   HUD_PAGE_MISSION_END, HUD_PAGE_SINGLE_MENU})
    Pages[page] = NewMenuPage(HudPageNames[page], false, false);
  for (sHudWeapon& w : WeaponNames) w = sHudWeapon{};
  WeaponNameCount = 0;
}

void cHud::Init(const char* fileName) {
  logWrite("---\tBegin cHud init.");
  // A map change keeps the player's side: the equipment screen of the next map offers it again.
  const bool keepSide = MapChangePending != 0;
  // Copied before the reset, because ChosenTeam is set back to 1 further down. Both values return
  // near the end of Init if a map change is pending.
  const int keptSide = Side, keptTeam = ChosenTeam;
  Done();
  // OwnLanguage is the holder that Done resets; LanguageTexts is the pointer used for reading and
  // is cleared along with it.
  LanguageTexts = ReadOnlyLanguageTable("MenuDatas\\English.lng", OwnLanguage);
  for (sHudMesh& m : MeshTable) m = sHudMesh{{}, nullptr, 1.0f, nullptr};
  MeshCount = 0;
  cBase::MissionTitleCount = 0;
  Render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (Render) ResetShader = Render->LoadShader("Shaders\\MenuShaders\\Reset.shd");
  SetUpMenuViewport(MenuViewport);
  if (Render) Render->SetViewport(&MenuViewport, 1.0f, nullptr);
  SideClickTime = 0;
  MapChangeKnown = 0;
  ZoomMode = 0;
  ZoomScopeShown = 0;
  RedFlash = NoiseAmount = Darkening = 0;
  // A new HUD starts with the chat closed: a box left open by the last game would block its keys and pop-ups.
  ChatInputActive = 0;
  ChatJustOpened = 0;
  // The pages have to exist before anything below looks up an element, since Find searches them by
  // name.
  CreatePages();
  LoadMenu(fileName, nullptr);
  if (cMenuObject* grid = Find(HUD_PAGE_MINIMAP, "Grid1")) GridOpacity = float(grid->opacity);
  for (sHudCarData& car : HudCarData) car = sHudCarData{};
  LoadWeapons("MenuDatas\\Weapons.dat");
  ShowWeaponPanel(0, "Human_Weapons");
  ShowWeaponPanel(-1, "Ravonix_Weapons");
  ShowWeaponPanel(-1, "Installed_Weapons");
  FindEdgeElements();
  if (cMenuObject* bar = Find(HUD_PAGE_HUD, "HealthBar")) {
    // The health bar empties towards its left end: it is placed by that end, where the full bar has it.
    const cVector at = bar->GetPosition();
    const cVector anchor = bar->GetAnchor();
    // Anchor 2 moves the position back by the full width and any other nonzero anchor by half.
    // With x at 100 and a width of 40, anchor 2 gives 60 and anchor 1 gives 80, so the full bar
    // stays where it was on screen.
    if (anchor.x != 0) bar->SetPosition(at.x - bar->GetDrawWidth() * (anchor.x == 2 ? 1.0f : 0.5f), at.y, at.z);
    bar->SetAnchor(0, anchor.y, anchor.z);
  }
  HumanPanelActive = 1;
  VehiclePanelCode = -100;
  VehicleHudShown = 0;
  CurrentWeaponName[0] = 0;
  SetMode(0);
  HudHealth = HudCarDamage = 1.0f;
  HudAmmo = HudClips = HudMagazineSize = HudWeaponHeat = 0;
  HudSpread = 0.3f;
  MinimapScaleX = MinimapScaleY = 1.0f;
  SetMinimapWorld(0, 0, 487, 600);
  MinimapGridSpacingX = MinimapGridSpacingZ = 25.0f;
  // A zoom chosen by the player survives only in whole-map view; otherwise each new HUD starts at
  // 4.
  if (!MinimapWholeMap) MinimapZoom = 4.0f;
  OwnPlayerIconExists = 0;
  SetTimeLeft(0);
  char text[32];
  // Gives "00:00", as each number is padded to two digits.
  std::snprintf(text, sizeof text, "%.2i:%.2i", 0, 0);
  for (const char* name : {"TimeJoin", "txtTimeToJoin2"}) {
    SetCaption(HUD_PAGE_MINIMAP, name, text);
    SetPulse(HUD_PAGE_MINIMAP, name, true);
  }
  std::snprintf(text, sizeof text, "%i", 1000);
  SetCaption(HUD_PAGE_HUD, "Green_Team_Value", text);
  SetCaption(HUD_PAGE_HUD, "Red_Team_Value", text);
  ShowInBase(false);
  std::snprintf(text, sizeof text, "%i", 0);
  SetCaption(HUD_PAGE_MINIMAP, "txtFrag", text);
  SetGroupVisible(HUD_PAGE_MINIMAP, "MenuSect1", true);
  SetGroupVisible(HUD_PAGE_MINIMAP, "MenuSect2", false);
  SetGroupVisible(HUD_PAGE_MINIMAP, "MenuSpace", false);
  SelectedSpawnBase = PendingSpawnBase = nullptr;
  ChosenCast[0] = ChosenPrimaryWeapon[0] = ChosenSecondaryWeapon[0] = 0;
  ChosenTeam = 1;
  NoiseShown = 0;
  CreatePlayerNameLabels();
  for (sMissionTitle& o : cBase::MissionTitles) o = sMissionTitle{-1, {}, 0, nullptr};
  CreateMissionInfo();
  ShowMissionInfo(0);
  for (int i = 0; i < 3; ++i) {
    Curves[i] = std::make_unique<cFunction>();
    Curves[i]->Load(CURVES[i]);
  }
  cVariables::GetIntPointer("GamePlay.GameMode", &GameModeVar);
  cVariables::GetIntPointer("Controls.InfoTable_Pri", &InfoTablePriVar);
  cVariables::GetIntPointer("Controls.InfoTable_Sec", &InfoTableSecVar);
  cVariables::GetIntPointer("Graphics.ForceCrossHair", &ForceCrossHairVar);
  cVariables::GetIntPointer("Graphics.CrossHairType", &CrossHairTypeVar);
  WeaponSelectTime = 0;
  for (const char* group : {"ZoomM82", "ZoomG3", "ZoomSMAW", "ScopeSides"}) SetGroupVisible(HUD_PAGE_HUD, group, false);
  WeaponLock = 0;
  PickupWord = 0;
  SetVisible(HUD_PAGE_HUD, "Pack", false);
  SetOpacity(HUD_PAGE_HUD, "CallHK", 0);
  CallHKShown = 0;
  SetDataLoadProgress(0);
  WhiteOut = 0;
  WeaponLockShown = 0;
  InAmmoStationShown = InHealthStationShown = 0;
  SetOpacity(HUD_PAGE_HUD, "NetDisconnect", 0);
  NetDisconnectShown = 0;
  CantUseVehicleTime = -1;
  SetOpacity(HUD_PAGE_HUD, "txtYouCantUseVehicle", 0);
  NextMapStart = -1;
  // Has to come after the resets above, which would otherwise undo it.
  if (keepSide) {
    Side = keptSide;
    ChosenTeam = keptTeam;
  }
  logWrite("---\tcHud inited.");
  ChatJustOpened = 0;
  CastApplied = 0;
}

// Can be called repeatedly and before any Init, since it clears the pointers it has dealt with.
// Minimap objects go first because their icons are removed from the minimap page, which must still
// exist then.
void cHud::Done() {
  ReleasePreviewMeshes();
  RemoveAllMinimapObjects();
  SelectedSpawnBase = PendingSpawnBase = nullptr;
  EdgeElements.clear();
  ScreenCovers.clear();
  // Noted before the pages and the language table are released, so the closing log line appears
  // only if there was something to take down.
  const bool built = LanguageTexts || Pages[HUD_PAGE_HUD];
  for (int page : {HUD_PAGE_HUD, HUD_PAGE_MINIMAP, HUD_PAGE_MENU, HUD_PAGE_FOREGROUND, HUD_PAGE_BACKGROUND,
                   HUD_PAGE_PLAYER_NAMES, HUD_PAGE_IN_GAME_OBJECTS, HUD_PAGE_MISSION_INFO, HUD_PAGE_SCORE_BOARD,
                   HUD_PAGE_TDM_OVER, HUD_PAGE_MISSION_END, HUD_PAGE_SINGLE_MENU})
    FreeMenuPage(Pages[page]);
  for (auto& curve : Curves) curve.reset();
  FreeMenuPage(Pages[HUD_PAGE_CURSOR]);
  OwnLanguage.reset();
  LanguageTexts = nullptr;
  // The label pointers are cleared here, not deleted, so that nothing follows them after the pages
  // are gone.
  for (auto*& label : NameLabels) label = nullptr;
  for (auto*& label : MissionInfoLabels) label = nullptr;
  // SelectPage may have made one of the freed pages current, so the current page is reset as well.
  SetPage(nullptr);
  if (built) logWrite("---\tcHudManager Done...");
}

// The first icon under the mouse in list order decides. If its object is neither kind 0 nor kind
// 15 the result is null, even if a base icon lies beneath it.
sMinimapNode* cHud::GetBaseIconUnderMouse() {
  for (sMinimapNode* n = MinimapHead; n; n = n->next)
    if (IconUnderMouse(n)) return n->object && (n->object->kind == 0 || n->object->kind == 15) ? n : nullptr;
  return nullptr;
}

void cHud::RemoveAllMinimapObjects() {
  // Takes nodes off the head until the list is empty. The head moves on before the node is
  // deleted, so the list never starts at freed memory.
  while (sMinimapNode* n = MinimapHead) {
    MinimapHead = n->next;
    if (MinimapHead) MinimapHead->previous = nullptr;
    if (n->object) {
      // The markers are released while the node still leads to its object; the object itself is
      // not deleted here.
      ReleasePickupMarker(n->object);
      ReleaseObjectiveMarker(n->object);
    }
    if (n->icon && Pages[HUD_PAGE_MINIMAP]) Pages[HUD_PAGE_MINIMAP]->Remove(n->icon);
    delete n;
  }
  MinimapTail = nullptr;
  SelectedSpawnBase = PendingSpawnBase = nullptr;
}

// Text longer than 1023 characters is cut, and a null format prints an empty line.
void cHud::PrintMessage(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  if (Pages[HUD_PAGE_HUD]) Pages[HUD_PAGE_HUD]->SetTextManagerText("tl1", text);
}

// A call with a single argument picks this overload. The text is passed as data for "%s", so a
// percent sign in it, as in "50%", is shown and not read as a format.
void cHud::PrintMessage(const char* text) { PrintMessage("%s", text ? text : ""); }

void cHud::AddTextLine(const char* list, const char* text) {
  if (Pages[HUD_PAGE_HUD] && list) Pages[HUD_PAGE_HUD]->SetTextManagerText(list, text ? text : "");
}

void cHud::ToggleVisionMode() {
  VisionModeOn = !VisionModeOn;
  HudVisionFlag = VisionModeOn;
}

// Works only in the mission and single-player modes, and not while the chat is open or another
// mode is shown. The page's present visibility decides the new state, so the key also closes a
// page that something else opened.
void cHud::ToggleMissionInfo() {
  const int mode = cBase::CurrentGameMode;
  if ((mode != GAME_MODE_MISSION && mode != GAME_MODE_SINGLEPLAYER) || ChatInputActive || ModeShown != 0) return;
  MissionInfoByKey = 1;
  ShowMissionInfo(Pages[HUD_PAGE_MISSION_INFO] && !Pages[HUD_PAGE_MISSION_INFO]->IsVisible());
  MissionInfoAutoShowTime = 0;
}

// The requests that are refused come first, so nothing has changed when the method returns early.
// toTeam is stored for the message about to be typed.
void cHud::OpenChat(int toTeam) {
  if (ModeShown != 0) return;
  if (Pages[HUD_PAGE_SCORE_BOARD] && Pages[HUD_PAGE_SCORE_BOARD]->IsVisible()) return;
  cMenuObject* box = Find(HUD_PAGE_HUD, "MsgBox");
  // A visible box means the chat is already open; a second request must not change ChatToTeam in
  // the middle of a message.
  if (!box || box->IsVisible()) return;
  // Mission info gives way to the chat, and ToggleMissionInfo in turn refuses to open it while
  // ChatInputActive is set.
  if (Pages[HUD_PAGE_MISSION_INFO] && Pages[HUD_PAGE_MISSION_INFO]->IsVisible()) {
    MissionInfoByKey = 0;
    ShowMissionInfo(0);
  }
  ChatToTeam = toTeam;
  SetVisible(HUD_PAGE_HUD, "txtMessage", true);
  box->SetVisible(true);
  // Only a real input box can enter edit mode; an element of another type under this name is still
  // shown.
  if (auto* input = dynamic_cast<cInputBox*>(box)) input->SetEditMode(1, 0);
  ChatInputActive = 1;
  ChatJustOpened = 1;
}
