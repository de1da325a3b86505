// The HUD's modes, its frame and its keys.
#include <cmath>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Image.h"
#include "gui/Layer.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/Log.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "platform/win/Path.h"
#include "world/Gamma.h"

namespace {
// Switches the HUD between its modes and runs its frame. SetMode hides all pages and then shows
// the set that belongs to the new mode, with the small or the large minimap where one is needed.
// Update takes one time stamp, feeds mouse input to the pages, handles a control event, refreshes
// the readouts and then processes the pages in a fixed order. Keys pass through the HUD's own
// handling before the pages see them. The chosen spawn base, the respawn wait and the scoreboard's
// opening state are shared between these paths.
constexpr int SPACE_KEY = 57;
constexpr const char* EQUIPMENT_PREVIEWS[] = {"3D_Class", "3D_Primary", "3D_Secondary"};

// A page can be visible without being active, as the minimap is during play. A page that was not
// created is skipped.
void Show(cMenuPage* page, bool shown, bool active) {
  if (!page) return;
  page->SetVisible(shown);
  page->SetActive(active);
}
// States 1 and 3 count as down; OnKeyUp treats 0 and 2 as up.
bool Held(int state) { return state == 1 || state == 3; }
}  // namespace

void cHud::CursorOn(bool on) {
  CursorShown = on;
  // Each switch-on puts the cursor back to 0.5, 0.5, while switching it off leaves the position
  // alone.
  if (on) HudCursorX = HudCursorY = 0.5f;
  if (Pages[HUD_PAGE_CURSOR]) Pages[HUD_PAGE_CURSOR]->SetVisible(on);
}

void cHud::SmallMinimapLayout() {
  MinimapPosition.Set(10.65f + EdgeShift, 7.19f, 0);
  MinimapHeight = MinimapWidth = 189;
  // With this at 0 Update lets the map follow the local player's record.
  MinimapWholeMap = 0;
  if (cMenuObject* map = Find(HUD_PAGE_MINIMAP, "Minimap01")) {
    map->SetHeight(MinimapHeight);
    map->SetWidth(MinimapWidth);
    map->SetPosition(MinimapPosition.x, MinimapPosition.y, MinimapPosition.z);
    if (auto* image = dynamic_cast<cImage*>(map)) image->SetClipRect(-50, 50, 50, -50);
  }
  if (cMenuObject* grid = Find(HUD_PAGE_MINIMAP, "Grid1")) {
    grid->SetHeight(MinimapHeight);
    grid->SetWidth(MinimapWidth);
  }
}

void cHud::LargeMinimapLayout() {
  MinimapPosition.Set(4.81f, -1.06f, 0);
  MinimapHeight = 469;
  MinimapWidth = 485;
  // Makes Update hold the zoom at 1 and the map centre at 0.5, 0.5 instead of following the
  // player.
  MinimapWholeMap = 1;
  sSoldierRecord* soldier = *cBase::GetLocalSoldier();
  // For a soldier of class 7 on side 1 the selection moves to the cast named Brannoc. CurrentCast
  // holds an index within the side, so n is stored without the table's offset.
  if (soldier && soldier->castClass == 7 && Side == 1) {
    for (int n = 0; n < HUD_CASTS_A_SIDE; ++n)
      if (platform::EqualNoCase(CastTable[HUD_CASTS_A_SIDE + n].castName, "Brannoc")) CurrentCast[1] = n;
    ShowEquipmentPreviews();
  }
  MinimapOffset = SceneMapOffset;
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  if (cMenuObject* map = Find(HUD_PAGE_MINIMAP, "Minimap01")) {
    map->SetHeight(MinimapHeight);
    map->SetWidth(MinimapWidth);
    // The scene's offset shifts the picture, but the clip rectangle below stays around the
    // unshifted position, so a shifted map does not spill out of its frame. At a scale of 1 the
    // rectangle runs from 4.81 - 242.5 = -237.69 to 247.31 across.
    const cVector at = MinimapOffset + MinimapPosition;
    map->SetPosition(at.x, at.y, at.z);
    const float w = MinimapWidth * sx, h = MinimapHeight * sy;
    if (auto* image = dynamic_cast<cImage*>(map))
      image->SetClipRect(MinimapPosition.x - w / 2, MinimapPosition.y + h / 2, MinimapPosition.x + w / 2,
                         MinimapPosition.y - h / 2);
  }
  if (cMenuObject* grid = Find(HUD_PAGE_MINIMAP, "Grid1")) {
    grid->SetHeight(MinimapHeight);
    grid->SetWidth(MinimapWidth);
  }
}

// Puts the HUD page into its on-foot state: vehicle groups off, personal groups on. SetMode calls
// it for mode 0 while the player is not deployed.
void cHud::SoldierSetUp() {
  SetGroupVisible(HUD_PAGE_HUD, "Car_Hud", false);
  SetGroupVisible(HUD_PAGE_HUD, "Car_Weapon_Hud", false);
  SetGroupVisible(HUD_PAGE_HUD, "Ammo_Info", true);
  // These two casts get no second ammunition readout.
  const bool second = !platform::EqualNoCase(ChosenCast, "Gorran") && !platform::EqualNoCase(ChosenCast, "Fk");
  SetGroupVisible(HUD_PAGE_HUD, "2ndAmmo_Info", second);
  ShowWeaponPanel(HumanPanelIndex, "Human_Weapons");
  SetGroupVisible(HUD_PAGE_HUD, "PersonalInfo", true);
  SetGroupVisible(HUD_PAGE_HUD, "VornHud", true);
  // The machines scan for targets (the scout too, but without the text); a soldier's scan line stays empty.
  SetVisible(HUD_PAGE_HUD, "ScanPanel", HudCastType >= 1 && HudCastType <= 4);
  if (HudCastType == 5) {
    SetVisible(HUD_PAGE_HUD, "txtScan", false);
    SetVisible(HUD_PAGE_HUD, "RCE1", false);
  }
}

// Moves the selection off a class 3 cast unless the local player is the leader, by sending the
// right class button's event as if it had been pressed.
void cHud::ClassCheck() {
  // The test for -1 keeps an unassigned slot from matching a leader id that is also -1.
  if (LocalPlayerSlot != -1 && LocalPlayerSlot == LeaderPlayerId) return;
  const int side = Side ? 1 : 0;
  const int current = CurrentCast[side];
  if (current < 0 || current >= HUD_CASTS_A_SIDE) return;
  // The table holds side 0's casts first, then side 1's, so the side's offset is added to the
  // index.
  if (CastTable[side * HUD_CASTS_A_SIDE + current].castClass != 3) return;
  cMenuObject* right = Find(HUD_PAGE_MINIMAP, "btnClassRight");
  OnControlEvent("btnClassRight", 1, right);
}

int cHud::GetMode() { return HudMode; }

// The mode number is stored even outside 0 to 6, but the pages then stay as they were.
void cHud::SetMode(int mode) {
  ModeShown = mode;
  HudMode = mode;
  if (mode < 0 || mode > 6) return;
  // Everything goes off first, so each case below names only the pages it wants, and a scoreboard
  // held open over the old mode goes too.
  for (cMenuPage* page : Pages) Show(page, false, false);
  const int mp = HUD_PAGE_MINIMAP;
  // Only the HUD page is active in play; the others are just shown.
  auto playPages = [this] {
    Show(Pages[HUD_PAGE_HUD], true, true);
    Show(Pages[HUD_PAGE_MINIMAP], true, false);
    for (int p : {HUD_PAGE_FOREGROUND, HUD_PAGE_BACKGROUND, HUD_PAGE_PLAYER_NAMES, HUD_PAGE_IN_GAME_OBJECTS})
      Show(Pages[p], true, false);
  };
  auto screenElements = [&] {
    for (const char* name : {"txtTimeToJoin2", "TimeLeft2", "txtFrag", "ClockPanel"}) SetVisible(mp, name, false);
  };
  switch (mode) {
    case 0: {
      playPages();
      for (const char* name : {"Menu", "MenuFelirat", "txtTimeToJoin2", "txtBRANNOC"}) SetVisible(mp, name, false);
      for (const char* name : {"TimeLeft2", "txtFrag", "ClockPanel"}) SetVisible(mp, name, true);
      for (const char* group : {"Menu", "MenuSect1", "MenuSect2", "MenuSpace"}) SetGroupVisible(mp, group, false);
      SmallMinimapLayout();
      CursorOn(false);
      if (!LocalPlayerDeployed) SoldierSetUp();
      // HudOpacity is a fraction: 0.5 gives 127 of 255. The grid has an opacity of its own, which
      // is scaled by the same fraction.
      SetOpacity(mp, "Minimap01", int(HudOpacity * 255));
      SetOpacity(mp, "Grid1", int(GridOpacity * HudOpacity));
      SetOpacity(HUD_PAGE_HUD, "Minimap_Keret", int(HudOpacity * 255));
      // A missing game mode variable counts as mode 0.
      const int game = GameModeVar ? *GameModeVar : 0;
      if (game == GAME_MODE_DOMINATION || game == GAME_MODE_TDM) SetVisible(HUD_PAGE_HUD, "Pack", false);
      break;
    }
    case 1: {
      const bool tdm = GameModeVar && *GameModeVar == GAME_MODE_TDM;
      Show(Pages[mp], true, true);
      for (const char* name : {"Menu", "MenuFelirat"}) SetVisible(mp, name, true);
      for (const char* name : {"txtTimeToJoin2", "txtBRANNOC", "TimeLeft2", "txtFrag", "ClockPanel"})
        SetVisible(mp, name, false);
      SetGroupVisible(mp, "Menu", true);
      SetGroupVisible(mp, "MenuSect1", true);
      // Team deathmatch has no respawn waves: Apply enters at once, and the wave's countdown under it would say
      // otherwise.
      SetVisible(mp, "TimeJoin", !tdm);
      // The weapon arrows, names and previews: without them every cast keeps the first entry of each list.
      SetGroupVisible(mp, "MenuSect2", true);
      SetGroupVisible(mp, "MenuSpace", false);
      // The focus is set only if the button exists on the page.
      if (Pages[mp] && Find(mp, "txtApply")) Pages[mp]->SetFocusByName("txtApply");
      LargeMinimapLayout();
      CursorOn(true);
      // In team deathmatch the map is dimmed to 64 of 255 and the grid to three tenths of its
      // usual opacity.
      SetOpacity(mp, "Minimap01", tdm ? 64 : 255);
      SetOpacity(mp, "Grid1", int(tdm ? GridOpacity * 0.3f : GridOpacity));
      SetOpacity(HUD_PAGE_HUD, "Minimap_Keret", 255);
      // Comes after LargeMinimapLayout, which may itself change the selected cast.
      ClassCheck();
      break;
    }
    case 2: {
      playPages();
      for (const char* name : {"Menu", "MenuFelirat", "txtBRANNOC"}) SetVisible(mp, name, false);
      for (const char* name : {"txtTimeToJoin2", "TimeLeft2", "txtFrag", "ClockPanel"}) SetVisible(mp, name, true);
      for (const char* group : {"Menu", "MenuSect1", "MenuSect2"}) SetGroupVisible(mp, group, false);
      SetGroupVisible(mp, "MenuSpace", true);
      SmallMinimapLayout();
      CursorOn(false);
      for (const char* group : {"Car_Hud", "Car_Weapon_Hud", "Ammo_Info", "2ndAmmo_Info", "PersonalInfo", "VornHud"})
        SetGroupVisible(HUD_PAGE_HUD, group, false);
      // Hiding the groups leaves the crosshair and the weapon panel, which are switched off by
      // their own calls.
      UpdateCrosshair(0);
      ShowWeaponPanel(-1, "Human_Weapons");
      SetOpacity(mp, "Minimap01", 255);
      SetOpacity(mp, "Grid1", int(GridOpacity));
      SetOpacity(HUD_PAGE_HUD, "Minimap_Keret", 255);
      break;
    }
    case 3:
      Show(Pages[HUD_PAGE_SINGLE_MENU], true, true);
      screenElements();
      CursorOn(true);
      break;
    case 4:
      Show(Pages[HUD_PAGE_SCORE_BOARD], true, true);
      screenElements();
      if (VisionModeOn) ToggleVisionMode();
      // StartNextMap returns early while this is 1 unless forced, so the end of a match has to
      // clear it before the cycle can move on.
      NextMapFlag = 0;
      UpdateScoreBoard(2);
      // With the value 2 OnKeyUp leaves the board open; only 0 and 1 close with the info-table
      // key.
      if (Pages[HUD_PAGE_SCORE_BOARD]) Pages[HUD_PAGE_SCORE_BOARD]->OpenedInGame = 2;
      CursorOn(true);
      break;
    case 5:
      Show(Pages[HUD_PAGE_TDM_OVER], true, true);
      if (Pages[HUD_PAGE_TDM_OVER] && Find(HUD_PAGE_TDM_OVER, "txtToRespawn"))
        Pages[HUD_PAGE_TDM_OVER]->SetFocusByName("txtToRespawn");
      screenElements();
      CursorOn(true);
      break;
    case 6:
      Show(Pages[HUD_PAGE_MISSION_END], true, true);
      screenElements();
      UpdateScoreBoard(2);
      if (Pages[HUD_PAGE_SCORE_BOARD]) Pages[HUD_PAGE_SCORE_BOARD]->OpenedInGame = 2;
      CursorOn(true);
      break;
  }
}

// Key 0 is refused first, so a binding that holds 0 matches nothing.
bool cHud::IsInfoTableKey(int key) const {
  return key != 0 && (key == InfoKey(InfoTablePriVar) || key == InfoKey(InfoTableSecVar));
}

// Called again for as long as the key is held, so each step must be repeatable. Whatever is
// switched off here has to be switched on again in OnKeyUp.
void cHud::OpenScoreBoardOverMode() {
  cMenuPage* board = Pages[HUD_PAGE_SCORE_BOARD];
  if (HudMode == 1) {
    for (const char* name : EQUIPMENT_PREVIEWS) SetVisible(HUD_PAGE_MINIMAP, name, false);
    // The page under the board stays visible but becomes inactive.
    if (Pages[HUD_PAGE_MINIMAP]) Pages[HUD_PAGE_MINIMAP]->SetActive(false);
  }
  if (HudMode == 3 && Pages[HUD_PAGE_SINGLE_MENU]) Pages[HUD_PAGE_SINGLE_MENU]->SetActive(false);
  if (HudMode == 5 && Pages[HUD_PAGE_TDM_OVER]) Pages[HUD_PAGE_TDM_OVER]->SetActive(false);
  const bool over = HudMode == 1 || HudMode == 3 || HudMode == 5;
  UpdateScoreBoard(over ? 1 : 0);
  if (!board) return;
  // 1 means the board lies over a menu mode, 0 over another mode; both let the key's release close
  // it.
  board->OpenedInGame = over ? 1 : 0;
  board->SetVisible(true);
}

// The HUD's own keys: Space ends the respawn wait, an info-table key opens the scoreboard. With the keyboard's
// ordered stream each press acts from the queue, so a tap that came and went before its key event was handled still
// counts; the key table keeps the scoreboard up while its key is held.
void cHud::TakeHudKeys() {
  // While the respawn waits the chat line takes no keys, so the info-table key works even with the chat open.
  const bool respawnKeys = RespawnChoiceActive != 0;
  const auto press = [&](int key) {
    if (IsInfoTableKey(key) && HudMode != 4 && (respawnKeys || !ChatInputActive)) OpenScoreBoardOverMode();
    if (key == SPACE_KEY && RespawnChoiceActive) {
      // Cleared before the mode changes, so a second Space in the batch does nothing.
      RespawnChoiceActive = 0;
      if (PendingSpawnBase) {
        // The pending base becomes the selected one and gets its click mark, just as if it had
        // been clicked on the map.
        if (PendingSpawnBase->object) PendingSpawnBase->object->clickMark = 1;
        SelectedSpawnBase = PendingSpawnBase;
      }
      SetMode(1);
    }
  };
  if (cInput::OrderedTyping) {
    cInput::NextTypedBatch();
    // The serial number marks a batch as taken, so a repeated call does not replay its presses.
    if (PressSerial != cInput::TypedSerial) {
      PressSerial = cInput::TypedSerial;
      for (int i = 0; i < cInput::TypedCount && i < cInput::TYPED_QUEUE_MAX; ++i) press(cInput::Typed[i].dik);
    }
  }
  for (int key = 0; key < 256; ++key) {
    const int state = cInput::GetKeyState(key);
    if (!Held(state)) continue;
    // With the ordered stream the presses were already handled above, and only a held info-table
    // key still acts here. Without it every key that is down acts.
    if (!cInput::OrderedTyping || (state == KEY_STATE_HELD && IsInfoTableKey(key))) press(key);
  }
}

void cHud::OnKeyDown() {
  // While the respawn waits the keys are the HUD's alone.
  const bool waiting = RespawnChoiceActive != 0;
  TakeHudKeys();
  if (waiting) return;
  // Swallows one key event after the chat opens, so the pages do not receive it.
  if (ChatJustOpened) {
    ChatJustOpened = 0;
    return;
  }
  for (int page : {HUD_PAGE_PLAYER_NAMES, HUD_PAGE_IN_GAME_OBJECTS, HUD_PAGE_HUD, HUD_PAGE_MINIMAP,
                   HUD_PAGE_MISSION_INFO, HUD_PAGE_SCORE_BOARD, HUD_PAGE_TDM_OVER, HUD_PAGE_MISSION_END,
                   HUD_PAGE_SINGLE_MENU})
    if (Pages[page]) Pages[page]->OnKeyDown();
}

void cHud::OnKeyUp() {
  cMenuPage* board = Pages[HUD_PAGE_SCORE_BOARD];
  auto released = [](int key) {
    // Key 0 is no key at all, so its state must not close the board.
    if (key == 0) return false;
    const int state = cInput::GetKeyState(key);
    return state == 2 || state == 0;
  };
  if (board && board->IsVisible() && (board->OpenedInGame == 0 || board->OpenedInGame == 1) &&
      (released(InfoKey(InfoTablePriVar)) || released(InfoKey(InfoTableSecVar)))) {
    // Undoes what OpenScoreBoardOverMode switched off for the same mode.
    if (HudMode == 1) {
      for (const char* name : EQUIPMENT_PREVIEWS) SetVisible(HUD_PAGE_MINIMAP, name, true);
      if (Pages[HUD_PAGE_MINIMAP]) Pages[HUD_PAGE_MINIMAP]->SetActive(true);
    }
    if (HudMode == 3 && Pages[HUD_PAGE_SINGLE_MENU]) Pages[HUD_PAGE_SINGLE_MENU]->SetActive(true);
    if (HudMode == 5 && Pages[HUD_PAGE_TDM_OVER]) Pages[HUD_PAGE_TDM_OVER]->SetActive(true);
    board->SetVisible(false);
  }
  for (int page : {HUD_PAGE_HUD, HUD_PAGE_MINIMAP, HUD_PAGE_PLAYER_NAMES, HUD_PAGE_IN_GAME_OBJECTS,
                   HUD_PAGE_MISSION_INFO, HUD_PAGE_SCORE_BOARD, HUD_PAGE_TDM_OVER, HUD_PAGE_MISSION_END,
                   HUD_PAGE_SINGLE_MENU})
    if (Pages[page]) Pages[page]->OnKeyUp();
}

// Selects one of the player's own side's bases with the mouse. It works while the button is down,
// not just at the press, and only with the cursor shown.
void cHud::ClickSpawnBase(bool pressedSinceLastFrame) {
  // A click that began and ended between two frames shows only as the frame's press: the button is up again.
  if ((MouseButtonState == KEY_STATE_UP && !pressedSinceLastFrame) || !CursorShown) return;
  // Clicks outside the map's frame are ignored, even over an icon that reaches past it. If the
  // frame element is missing this limit does not apply.
  if (auto* frame = dynamic_cast<cImage*>(Find(HUD_PAGE_MINIMAP, "mapkeret")))
    if (!frame->HitTest(MenuMouseX, MenuMouseY)) return;
  for (sMinimapNode* n = MinimapHead; n; n = n->next) {
    if (!IconUnderMouse(n)) continue;
    sMinimapObject* o = n->object;
    if (o && (o->kind == 0 || o->kind == 15) && o->team == Side) {
      // All marks are cleared first, so at most one base is marked.
      for (sMinimapNode* m = MinimapHead; m; m = m->next)
        if (m->object) m->object->clickMark = 0;
      o->clickMark = 1;
      SelectedSpawnBase = n;
    }
    // The first icon under the mouse in list order settles the click, even if it is not a base
    // that can be chosen.
    return;
  }
}

// Finds the icon on the page whose record is the player's own and takes the map centre and heading
// from it. Without such an icon the previous values stay.
void cHud::FollowLocalPlayer() {
  if (!Pages[HUD_PAGE_MINIMAP]) return;
  for (sMenuNode* node = Pages[HUD_PAGE_MINIMAP]->head; node; node = node->next) {
    if (!node->element || node->element->GetType() != MENU_TYPE_MINIMAP_ICON) continue;
    for (sMinimapNode* n = MinimapHead; n; n = n->next) {
      if (n->icon != node || !n->object || !n->object->own) continue;
      const cVector& p = n->object->position;
      MinimapPictureUV(p, &MinimapPlayerU, &MinimapPlayerV);
      // The world's x and z become the map's two axes; height plays no part.
      MinimapHeading.Set(n->object->direction.x, n->object->direction.z, 0);
      return;
    }
  }
}

void cHud::Update() {
  const u32 t = cGameEngine::SimulatedTime;
  // Unsigned subtraction stays right when the clock wraps. LastUpdateTime is set to t at the end,
  // so the span runs from the start of one update to the start of the next.
  const u32 dt = t - LastUpdateTime;
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  UpdateScreenEffects();
  UpdateObjectiveBlinks();
  UpdateMapChangeTime();
  if (Render) Render->SetViewport(&MenuViewport, 1.0f, nullptr);
  // 0 means the weapon selection is not showing.
  if (WeaponSelectTime != 0 && t - WeaponSelectTime > WEAPON_SELECT_SHOW_MS) {
    WeaponSelectTime = 0;
    SetVisible(HUD_PAGE_HUD, "WeaponSelect", false);
    SetVisible(HUD_PAGE_HUD, "WeaponMarker", false);
  }
  if (!LocalPlayerDeployed) {
    bool baseShown = false;
    for (sMinimapNode* n = MinimapHead; n; n = n->next)
      if (n->object && (n->object->kind == 0 || n->object->kind == 15) && n->object->shown == 1) baseShown = true;
    // Apply pulses once a base is selected, or when no base is shown that could be selected.
    SetPulse(HUD_PAGE_MINIMAP, "txtApply", !(SelectedSpawnBase == nullptr && baseShown));
  }
  UpdatePlayerNameLabels();
  if (HudCastType >= 1 && HudCastType <= 5) UpdateTargetLock();
  // These two compare with the last value shown, so the elements are touched only on a change.
  if (ZoomMode != ZoomScopeShown) UpdateZoomScope();
  if (HudNoise != NoiseShown) {
    NoiseShown = HudNoise;
    SetVisible(HUD_PAGE_FOREGROUND, "Noise", NoiseShown != 0);
  }
  if (SideButtonsLocked == 1 && t - SideClickTime >= u32(CastChangeTime)) EnableFactionButtons();
  // The selected base now belongs to another side. A running respawn wait is cancelled and mode 1
  // comes back, then the marks and both base pointers are cleared so the player has to choose
  // again.
  if (HudMode != 0 && SelectedSpawnBase && SelectedSpawnBase->object && SelectedSpawnBase->object->team != Side) {
    if (RespawnChoiceActive) {
      RespawnChoiceActive = 0;
      SetMode(1);
    }
    for (sMinimapNode* n = MinimapHead; n; n = n->next)
      if (n->object) n->object->clickMark = 0;
    SelectedSpawnBase = PendingSpawnBase = nullptr;
  }
  int states[2];
  // One frame can carry several button states. Each is passed on in turn, so a quick press and
  // release both reach the pages.
  const int n = FrameButtonStates(&pressSerialSeen, states);
  bool pressed = false;
  for (int i = 0; i < n; ++i) {
    // Remembers a press anywhere in the frame for ClickSpawnBase, which would otherwise see only
    // the final state.
    pressed = pressed || states[i] == KEY_STATE_PRESSED;
    for (int page : {HUD_PAGE_HUD, HUD_PAGE_TDM_OVER, HUD_PAGE_MENU, HUD_PAGE_MINIMAP, HUD_PAGE_MISSION_END,
                     HUD_PAGE_SINGLE_MENU, HUD_PAGE_SCORE_BOARD})
      if (Pages[page]) Pages[page]->OnMouseButton(MenuMouseX, MenuMouseY, states[i], 0, MouseButtonIndex);
  }
  // The first page in this order that has an event is served and the loop stops, so at most one
  // control event is handled in a frame.
  for (int page : {HUD_PAGE_TDM_OVER, HUD_PAGE_MENU, HUD_PAGE_HUD, HUD_PAGE_MINIMAP, HUD_PAGE_MISSION_END,
                   HUD_PAGE_SINGLE_MENU, HUD_PAGE_SCORE_BOARD}) {
    char name[MENU_NAME_SIZE] = {};
    int code = 0;
    cMenuObject* element = nullptr;
    if (Pages[page] && Pages[page]->PollEvent(name, &code, &element)) {
      OnControlEvent(name, code, element);
      break;
    }
  }
  ClickSpawnBase(pressed);
  if (MinimapWholeMap) {
    MinimapZoom = 1.0f;
    MinimapPlayerU = MinimapPlayerV = 0.5f;
    MinimapHeading.Set(-1, 0, 0);
  }
  UpdateStanceIcon();
  UpdateWeaponLock();
  UpdateWeaponPanels();
  UpdateMinimapHeading();
  UpdateReadouts();
  // Skipped for the whole map, or it would overwrite the fixed centre and heading set above.
  if (!MinimapWholeMap) FollowLocalPlayer();
  UpdateSeatDiagram();
  // Milliseconds are cut down to whole seconds: 61999 shows as 61.
  SetTimeLeft(int(cBase::GetTimeLeft() / 1000u));
  FollowUpWeaponPanel();
  for (const char* name : {"Hit_Felso", "Hit_Jobb", "Hit_Also", "Hit_Bal"}) {
    cMenuObject* hit = Find(HUD_PAGE_HUD, name);
    if (!hit || hit->opacity <= 0) continue;
    // The hit marks fade by 2 for each millisecond: after a 16 ms frame 200 becomes 168, and 255
    // is gone in 128 ms. The wider type keeps a long pause from overflowing the product.
    const long long left = (long long)hit->opacity - 2LL * dt;
    hit->SetOpacity(left < 0 ? 0 : left > 255 ? 255 : int(left));
  }
  // -1 means the message is not showing, so it is faded out once and then left alone.
  if (CantUseVehicleTime != -1 && t - u32(CantUseVehicleTime) > u32(CantUseVehicleDuration)) {
    SetOpacity(HUD_PAGE_HUD, "txtYouCantUseVehicle", 0);
    CantUseVehicleTime = -1;
  }
  // The order matters: the background comes first and the cursor last.
  for (int page : {HUD_PAGE_BACKGROUND, HUD_PAGE_HUD, HUD_PAGE_MINIMAP, HUD_PAGE_MENU, HUD_PAGE_FOREGROUND,
                   HUD_PAGE_PLAYER_NAMES, HUD_PAGE_MISSION_INFO, HUD_PAGE_TDM_OVER, HUD_PAGE_MISSION_END,
                   HUD_PAGE_SINGLE_MENU, HUD_PAGE_SCORE_BOARD, HUD_PAGE_CURSOR}) {
    // Runs at the first page of the list, so the edge elements are in place before any page is
    // processed.
    if (page == HUD_PAGE_BACKGROUND) AnchorEdgeElements();
    if (Pages[page]) Pages[page]->Process(float(t), MenuMouseX, MenuMouseY);
  }
  // A negative number means there is no such shader. The pass is bound and ended without drawing
  // anything here.
  if (Render && ResetShader >= 0) {
    Render->StartShader(ResetShader);
    Render->BindPass(0);
    Render->EndShader();
  }
  LastUpdateTime = t;
}
