#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Layer.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "gui/ColorLabel.h"
#include "gui/InputBox.h"
#include "gui/MenuUtils.h"
#include "gui/TextManager.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/Variables.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "physics/ObjectControl.h"
#include "physics/Weapon.h"
#include "tests/menus/FrontEndFixture.h"
#include "tests/menus/HudFixture.h"
#include "tests/menus/NamesList.h"

namespace {

// The chat line opened for typing, as a player leaves it open over the respawn wait.
cInputBox* EditingChatLine(cMenuObject* element) {
  // A missing element and an element of another class both come back as null, so callers assert on
  // the result before reading the text.
  auto* box = dynamic_cast<cInputBox*>(element);
  if (!box) return nullptr;
  box->SetVisible(true);
  box->SetEditMode(1, 0);
  return box;
}

TEST_F(cHudTest, InitSetsPlayModeAndASecondInitReleasesTheFirst) {
  Start();
  StartHud();
  EXPECT_EQ(HudMode, 0);
  EXPECT_EQ(hud->ModeShown, 0);
  EXPECT_FLOAT_EQ(HudHealth, 1.0f);
  EXPECT_FLOAT_EQ(HudSpread, 0.3f);
  EXPECT_FLOAT_EQ(MinimapGridSpacingX, 25.0f);
  EXPECT_FLOAT_EQ(MinimapZoom, 4.0f);
  EXPECT_EQ(hud->VehiclePanelCode, -100);
  // No soldier is viewed yet, so the three weapon groups have to start hidden.
  for (const char* group : {"Human_Weapons", "Ravonix_Weapons", "Installed_Weapons"})
    EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, group)) << group;
  EXPECT_TRUE(Page(HUD_PAGE_MINIMAP)->IsVisible());
  EXPECT_EQ(hud->WeaponPanelCount, 13);
  const int meshes = hud->MeshCount;
  EXPECT_EQ(meshes, 22);  // thirteen weapons and nine casts

  // The icons' records stay with their owners, who free them through RemoveMinimapObject even after the HUD let
  // go of its list.
  sMinimapObject* base = hud->AddMinimapObject(0, false, 1, true, cVector(1, 2, 3));
  // Two records are added so that the list has more than one entry when the second Init lets go of
  // it.
  sMinimapObject* own = hud->AddMinimapObject(15, true, 0, true, cVector(4, 5, 6));
  cMenuPage* firstHud = Page(HUD_PAGE_HUD);
  // There is no Done before this call: Init itself has to drop the first set of pages and empty
  // the list. The removals below then run on records the list no longer holds, and must not depend
  // on finding them there.
  hud->Init("MenuDatas\\hud.dat");
  EXPECT_EQ(hud->MinimapHead, nullptr);
  EXPECT_EQ(hud->MinimapTail, nullptr);
  hud->RemoveMinimapObject(base);
  hud->RemoveMinimapObject(own);
  // Equal counts show that the tables are refilled and not appended to; a second pass that kept
  // the old entries would give 44 meshes and 26 panels.
  EXPECT_EQ(hud->MeshCount, meshes);
  EXPECT_EQ(hud->WeaponPanelCount, 13);
  EXPECT_NE(Page(HUD_PAGE_HUD), nullptr);
  (void)firstHud;
  EXPECT_NE(ReadFile("debug.log").find("---\tcHudManager Done..."), std::string::npos);
}

// Every page, group and element the HUD looks up by name is in the shipped description.
TEST_F(cHudTest, TheHudDescriptionHoldsEveryNameTheHudUses) {
  Start();
  StartHud();
  // Slots without a page are skipped, and an unknown name gives null.
  auto pageNamed = [this](const std::string& name) -> cMenuPage* {
    for (cMenuPage* page : hud->Pages)
      if (page && name == page->GetName()) return page;
    return nullptr;
  };
  const int checked = test::CheckNamesList(std::string(RAVX_DATA_DIR) + "/Sources/hud_names.txt", pageNamed,
                                           [](const std::string&, const std::string&, const std::string&) {
                                             return false;
                                           });
  // A lower bound on the count keeps the test from passing on an empty or truncated list, where
  // nothing would have been compared.
  EXPECT_GT(checked, 60);
  // The HUD logs each failed lookup under this text, so its absence covers the lookups made during
  // start-up as well.
  EXPECT_EQ(ReadFile("debug.log").find("cHud: no element"), std::string::npos);
}

// One row of expectations. Pages left out of a list must be hidden or inactive, so a row describes
// the whole page set. The lists refer to arrays that live as long as the table they initialise, so
// a row must not be copied out of that scope.
struct sModeCase {
  int mode;
  std::initializer_list<int> shown;   // pages shown
  std::initializer_list<int> active;  // pages active
  bool cursor;
};

TEST_F(cHudTest, SetModeShowsThePagesOfEachMode) {
  Start();
  StartHud();
  // In each row the active pages are a subset of the shown ones, and the cursor page is listed
  // exactly where the cursor flag is true.
  const sModeCase cases[] = {
      {0,
       {HUD_PAGE_HUD, HUD_PAGE_MINIMAP, HUD_PAGE_FOREGROUND, HUD_PAGE_BACKGROUND, HUD_PAGE_PLAYER_NAMES,
        HUD_PAGE_IN_GAME_OBJECTS},
       {HUD_PAGE_HUD},
       false},
      {1, {HUD_PAGE_MINIMAP, HUD_PAGE_CURSOR}, {HUD_PAGE_MINIMAP}, true},
      {2,
       {HUD_PAGE_HUD, HUD_PAGE_MINIMAP, HUD_PAGE_FOREGROUND, HUD_PAGE_BACKGROUND, HUD_PAGE_PLAYER_NAMES,
        HUD_PAGE_IN_GAME_OBJECTS},
       {HUD_PAGE_HUD},
       false},
      {3, {HUD_PAGE_SINGLE_MENU, HUD_PAGE_CURSOR}, {HUD_PAGE_SINGLE_MENU}, true},
      {4, {HUD_PAGE_SCORE_BOARD, HUD_PAGE_CURSOR}, {HUD_PAGE_SCORE_BOARD}, true},
      {5, {HUD_PAGE_TDM_OVER, HUD_PAGE_CURSOR}, {HUD_PAGE_TDM_OVER}, true},
      {6, {HUD_PAGE_MISSION_END, HUD_PAGE_CURSOR}, {HUD_PAGE_MISSION_END}, true},
  };
  // One HUD runs through the rows in order, so each mode starts from the pages of the one before.
  // A SetMode that forgot to hide an old page would fail on the next row.
  for (const sModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    hud->SetMode(c.mode);
    EXPECT_EQ(HudMode, c.mode);
    for (int p = 0; p < HUD_PAGES; ++p) {
      const bool shown = std::find(c.shown.begin(), c.shown.end(), p) != c.shown.end();
      const bool active = std::find(c.active.begin(), c.active.end(), p) != c.active.end();
      EXPECT_EQ(Page(p)->IsVisible(), shown) << HudPageNames[p];
      EXPECT_EQ(Page(p)->IsActive(), active) << HudPageNames[p];
    }
    EXPECT_EQ(hud->CursorShown != 0, c.cursor);
    // Modes with a cursor put it back to the middle, 0.5 on both axes, on entry.
    if (c.cursor) {
      EXPECT_FLOAT_EQ(HudCursorX, 0.5f);
      EXPECT_FLOAT_EQ(HudCursorY, 0.5f);
    }
    if (c.mode >= 3) {
      for (const char* name : {"txtTimeToJoin2", "TimeLeft2", "txtFrag"}) EXPECT_FALSE(Shown(HUD_PAGE_MINIMAP, name));
    }
  }
  // Modes 4 and 6 mark the scoreboard as theirs.
  EXPECT_EQ(Page(HUD_PAGE_SCORE_BOARD)->OpenedInGame, 2);
  // Another value is only stored.
  hud->SetMode(9);
  // Mode 9 has no page set: HudMode takes the value while the pages of mode 6, the last row of the
  // table, stay up.
  EXPECT_EQ(HudMode, 9);
  EXPECT_TRUE(Page(HUD_PAGE_MISSION_END)->IsVisible());
}

TEST_F(cHudTest, SetModeLaysOutTheMinimapAndItsOpacities) {
  Start();
  StartHud();
  cMenuObject* map = Element(HUD_PAGE_MINIMAP, "Minimap01");
  cMenuObject* grid = Element(HUD_PAGE_MINIMAP, "Grid1");
  // The opacity read here is the base that the grid values below are scaled from: 96 * 0.5 gives
  // 48 and 96 * 0.3 gives 28.
  const float gridOpacity = hud->GridOpacity;
  EXPECT_FLOAT_EQ(gridOpacity, 96);

  HudOpacity = 0.5f;
  hud->SetMode(0);
  EXPECT_EQ(MinimapWholeMap, 0);
  EXPECT_FLOAT_EQ(MinimapWidth, 189);
  EXPECT_FLOAT_EQ(map->GetWidth(), 189);
  EXPECT_FLOAT_EQ(grid->GetHeight(), 189);
  EXPECT_FLOAT_EQ(map->GetPosition().x, 10.65f);
  // The pointer is kept and read again after SetMode(1), so this relies on GetClipRect returning
  // the image's own array and not a copy.
  const float* clip = dynamic_cast<cImage*>(map)->GetClipRect();
  EXPECT_FLOAT_EQ(clip[0], -50);
  EXPECT_FLOAT_EQ(clip[3], -50);
  // Opacities are scaled and cut to whole numbers: 255 * 0.5 is 127.5, which becomes 127.
  EXPECT_EQ(map->opacity, 127);
  EXPECT_EQ(grid->opacity, 48);
  EXPECT_EQ(Element(HUD_PAGE_HUD, "Minimap_Keret")->opacity, 127);
  EXPECT_FALSE(Shown(HUD_PAGE_MINIMAP, "Menu"));
  EXPECT_TRUE(Shown(HUD_PAGE_MINIMAP, "txtFrag"));
  EXPECT_TRUE(Shown(HUD_PAGE_MINIMAP, "ClockPanel")) << "the clock's backdrop";

  hud->SetMode(1);
  EXPECT_EQ(MinimapWholeMap, 1);
  EXPECT_FLOAT_EQ(map->GetWidth(), 485);
  EXPECT_FLOAT_EQ(map->GetHeight(), 469);
  EXPECT_FLOAT_EQ(map->GetPosition().x, SceneMapOffset.x + 4.81f);
  float sx = 1, sy = 1;
  // The whole map's clip rectangle is its centre, 4.81 and -1.06, plus and minus half the scaled
  // size, in the order left, top, right, bottom. The top edge is the larger y, so y grows upwards.
  GetMenuScreenScale(800, 600, &sx, &sy);
  EXPECT_FLOAT_EQ(clip[0], 4.81f - 485 * sx / 2);
  EXPECT_FLOAT_EQ(clip[1], -1.06f + 469 * sy / 2);
  EXPECT_FLOAT_EQ(clip[2], 4.81f + 485 * sx / 2);
  EXPECT_FLOAT_EQ(clip[3], -1.06f - 469 * sy / 2);
  // HudOpacity is still 0.5 here; the whole map ignores it and is drawn at full strength, with the
  // grid at its base value.
  EXPECT_EQ(map->opacity, 255);
  EXPECT_EQ(grid->opacity, 96);
  EXPECT_TRUE(Shown(HUD_PAGE_MINIMAP, "Menu"));
  EXPECT_FALSE(Shown(HUD_PAGE_MINIMAP, "txtFrag"));
  EXPECT_FALSE(Shown(HUD_PAGE_MINIMAP, "ClockPanel"));
  EXPECT_TRUE(Shown(HUD_PAGE_MINIMAP, "TimeJoin")) << "the next wave";
  EXPECT_TRUE(GroupShown(HUD_PAGE_MINIMAP, "MenuSect1"));
  EXPECT_TRUE(GroupShown(HUD_PAGE_MINIMAP, "MenuSect2")) << "the weapon choice";
  EXPECT_TRUE(Shown(HUD_PAGE_MINIMAP, "btnPrimaryRight"));

  // Team deathmatch has no waves to count down to: Apply enters at once.
  SetGameMode(GAME_MODE_TDM);
  // The HUD is already in mode 1. Setting the same mode again must still lay the page out anew,
  // because the result also depends on the game mode.
  hud->SetMode(1);
  EXPECT_EQ(map->opacity, 64);
  EXPECT_EQ(grid->opacity, int(96 * 0.3f));
  EXPECT_FALSE(Shown(HUD_PAGE_MINIMAP, "TimeJoin"));

  SetGameMode(GAME_MODE_DOMINATION);
  hud->SetMode(1);
  EXPECT_TRUE(Shown(HUD_PAGE_MINIMAP, "TimeJoin"));

  // Mode 2 goes back to the small map and brings the clock panel with it, but hides the ammunition
  // readout that belongs to a living soldier.
  hud->SetMode(2);
  EXPECT_EQ(MinimapWholeMap, 0);
  EXPECT_TRUE(GroupShown(HUD_PAGE_MINIMAP, "MenuSpace"));
  EXPECT_TRUE(Shown(HUD_PAGE_MINIMAP, "ClockPanel"));
  EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "Ammo_Info"));
}

TEST_F(cHudTest, ModeZeroSetsUpTheSoldierHudOnlyBeforeTheSpawn) {
  Start();
  StartHud();
  // The cast has to be chosen before mode 0 is set, since the second readout depends on it.
  std::strcpy(ChosenCast, "fk");
  hud->SetMode(2);
  // Mode 0 needs a panel index to have something to show in the Human_Weapons group.
  hud->HumanPanelIndex = 1;
  hud->SetMode(0);
  EXPECT_TRUE(GroupShown(HUD_PAGE_HUD, "Ammo_Info"));
  EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "2ndAmmo_Info"));  // Fk has no second weapon readout
  EXPECT_TRUE(GroupShown(HUD_PAGE_HUD, "Human_Weapons"));

  hud->SetMode(2);
  // Once the player is deployed, mode 0 leaves the soldier groups alone. Mode 2 has just hidden
  // Ammo_Info, so it stays hidden, where the same call before the spawn showed it.
  LocalPlayerDeployed = 1;
  hud->SetMode(0);
  EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "Ammo_Info"));  // kept as it was
  // ChosenCast is a global buffer that outlives this test, so the choice is cleared again.
  ChosenCast[0] = 0;
}

TEST_F(cHudTest, AnInfoTableKeyShowsTheScoreBoardWhileHeld) {
  Start();
  StartHud();
  cMenuPage* board = Page(HUD_PAGE_SCORE_BOARD);
  // The two flags are the key's state at the previous read and at the current one: false, true is
  // a fresh press and true, false a release.
  SetKey(TAB, false, true);
  hud->OnKeyDown();
  EXPECT_TRUE(board->IsVisible());
  // OpenedInGame records how the board came up: 0 over play, 1 over the equipment screen, 2 when a
  // mode opened it at the end of a game. The key's release has to act on this value.
  EXPECT_EQ(board->OpenedInGame, 0);
  SetKey(TAB, true, false);
  hud->OnKeyUp();
  EXPECT_FALSE(board->IsVisible());

  // Over the equipment screen: the previews hide and the page pauses, then both come back.
  hud->SetMode(1);
  // Here the key counts as down in both reads, so the board must open on the held state and not
  // just on the change from up to down.
  SetKey(TAB, true, true);
  hud->OnKeyDown();
  EXPECT_TRUE(board->IsVisible());
  EXPECT_EQ(board->OpenedInGame, 1);
  EXPECT_FALSE(Page(HUD_PAGE_MINIMAP)->IsActive());
  EXPECT_FALSE(Shown(HUD_PAGE_MINIMAP, "3D_Class"));
  SetKey(TAB, true, false);
  hud->OnKeyUp();
  EXPECT_FALSE(board->IsVisible());
  EXPECT_TRUE(Page(HUD_PAGE_MINIMAP)->IsActive());
  EXPECT_TRUE(Shown(HUD_PAGE_MINIMAP, "3D_Class"));

  // The single menu and the team deathmatch end page are paused under the board in the same way,
  // so that clicks and keys do not reach them until the key is released.
  for (int mode : {3, 5}) {
    const int page = mode == 3 ? HUD_PAGE_SINGLE_MENU : HUD_PAGE_TDM_OVER;
    hud->SetMode(mode);
    SetKey(TAB, false, true);
    hud->OnKeyDown();
    EXPECT_FALSE(Page(page)->IsActive());
    SetKey(TAB, true, false);
    hud->OnKeyUp();
    EXPECT_TRUE(Page(page)->IsActive());
  }

  // A scoreboard of the game's end stays.
  hud->SetMode(4);
  SetKey(TAB, false, true);
  hud->OnKeyDown();
  SetKey(TAB, true, false);
  hud->OnKeyUp();
  EXPECT_TRUE(board->IsVisible());
  // Still 2: pressing the key over the board of mode 4 must not overwrite the mark, or the release
  // would close it.
  EXPECT_EQ(board->OpenedInGame, 2);
}

TEST_F(cHudTest, SpaceDuringAPendingRespawnReturnsToTheEquipmentScreen) {
  Start();
  StartHud();
  hud->SetMode(2);
  sMinimapObject* base = hud->AddMinimapObject(0, false, 1, true, cVector(0, 0, 0));
  // With a single object on the list the head is its entry. The spawn pointers hold list entries,
  // so they are compared with the head and not with the returned record.
  hud->PendingSpawnBase = hud->MinimapHead;
  RespawnChoiceActive = 1;
  // An open chat line on a page would take the keys; while the respawn waits none reach it.
  cInputBox* box = EditingChatLine(Element(HUD_PAGE_HUD, "MsgBox"));
  ASSERT_NE(box, nullptr);
  const std::string before = box->GetEditText();
  SetKey(30, false, true);  // A
  hud->OnKeyDown();
  EXPECT_EQ(std::string(box->GetEditText()), before);
  EXPECT_EQ(RespawnChoiceActive, 1);
  // A is released first, so that Space is the one new press in the next event.
  SetKey(30, false, false);
  SetKey(SPACE, false, true);
  hud->OnKeyDown();
  EXPECT_EQ(RespawnChoiceActive, 0);
  EXPECT_EQ(HudMode, 1);
  // Cancelling the wait turns the pending base back into the selected one, mark included, so the
  // player does not have to pick it again.
  EXPECT_EQ(hud->SelectedSpawnBase, hud->MinimapHead);
  EXPECT_EQ(base->clickMark, 1);
  hud->RemoveMinimapObject(base);
  // Removing the object must also clear the selection, which would otherwise point at an entry
  // that is gone.
  EXPECT_EQ(hud->SelectedSpawnBase, nullptr);
}

// With the keyboard's ordered stream the HUD's keys act on the queued presses: a tap that a later read overtook
// before its key event was handled still acts, once, while a held info-table key keeps the scoreboard up.
TEST_F(cHudTest, TheHudKeysActOnQueuedTaps) {
  Start();
  StartHud();
  // This switches key handling from comparing the two key tables to the queue of presses, so the
  // steps below have to feed both.
  cInput::OrderedTyping = true;
  // A read that queues `presses` and shows `down` in the key table.
  const auto read = [](std::initializer_list<platform::sTypedKey> presses, std::initializer_list<int> down) {
    // The presses go in as one batch, in the order given; an empty list stands for a read in which
    // nothing was pressed.
    const std::vector<platform::sTypedKey> keys(presses);
    cInput::QueueTyped(keys.data(), int(keys.size()));
    // The old table is saved before the new one is built. The other way round, PreKeys would lose
    // the keys that were down and a release could not be seen.
    std::memcpy(cInput::PreKeys, cInput::Keys, sizeof cInput::Keys);
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    for (int key : down) cInput::Keys[key] = 0x80;
    // The read counter advances with each simulated read, as the tables alone look the same for
    // two identical reads.
    ++cInput::KeyReads;
  };
  cMenuPage* board = Page(HUD_PAGE_SCORE_BOARD);

  // Tab tapped: the board opens from the press, though the table already shows the key up.
  read({{TAB, 0}}, {TAB});
  read({}, {});
  // At this point Keys shows Tab up and PreKeys shows it down, which on its own looks like a
  // release. The press survives in the queue alone.
  hud->OnKeyDown();
  EXPECT_TRUE(board->IsVisible());
  hud->OnKeyUp();
  EXPECT_FALSE(board->IsVisible());
  hud->OnKeyDown();  // the same batch again: taken once
  EXPECT_FALSE(board->IsVisible());
  // Tab held over several reads without new presses: the table keeps the board up until the release.
  read({{TAB, 0}}, {TAB});
  hud->OnKeyDown();
  // Several rounds, so that a board kept up for just one read after the press would be caught.
  for (int i = 0; i < 3; ++i) {
    read({}, {TAB});
    hud->OnKeyDown();
    EXPECT_TRUE(board->IsVisible());
  }
  // Now PreKeys has Tab and Keys does not, and no press is queued: a plain release.
  read({}, {});
  hud->OnKeyUp();
  EXPECT_FALSE(board->IsVisible());

  // Space tapped while the respawn waits, handled after a later read: back to the equipment screen.
  hud->SetMode(2);
  RespawnChoiceActive = 1;
  cInputBox* box = EditingChatLine(Element(HUD_PAGE_HUD, "MsgBox"));
  ASSERT_NE(box, nullptr);
  const std::string before = box->GetEditText();
  // A comes before Space in the same batch, so it was typed while the respawn still waited.
  // Leaving the wait on Space must not hand the earlier A to the open chat line.
  read({{30, 'a'}, {SPACE, ' '}}, {});
  read({}, {});
  hud->OnKeyDown();
  EXPECT_EQ(RespawnChoiceActive, 0);
  EXPECT_EQ(HudMode, 1);
  // The presses made while the respawn waited type nothing, on this key event of the batch or the next.
  hud->OnKeyDown();
  EXPECT_EQ(std::string(box->GetEditText()), before);
}

TEST_F(cHudTest, TheChatOpensOnlyInPlayAndItsKeyReachesNoPage) {
  Start();
  StartHud();
  cMenuObject* box = Element(HUD_PAGE_HUD, "MsgBox");
  // Two refusals come first: the equipment screen, and then play with the scoreboard up. In both
  // the chat line has to stay hidden.
  hud->SetMode(1);
  hud->OpenChatToAll();
  EXPECT_FALSE(box->IsVisible());
  hud->SetMode(0);
  Page(HUD_PAGE_SCORE_BOARD)->SetVisible(true);
  hud->OpenChatToAll();
  EXPECT_FALSE(box->IsVisible());
  Page(HUD_PAGE_SCORE_BOARD)->SetVisible(false);

  hud->OpenChatToTeam();
  EXPECT_TRUE(box->IsVisible());
  // Opening sets both globals and puts the line into edit mode; ChatToTeam tells this call from
  // OpenChatToAll.
  EXPECT_EQ(ChatInputActive, 1);
  EXPECT_EQ(ChatToTeam, 1);
  auto* input = dynamic_cast<cInputBox*>(box);
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->IsEditing());
  // The key that opened the chat is swallowed; the next one types.
  const std::string before = input->GetEditText();
  SetKey(30, false, true);  // A
  hud->OnKeyDown();
  EXPECT_EQ(std::string(input->GetEditText()), before);
  // The flag covers a single key event. It is cleared by the swallowed A, and B, pressed after A
  // is released, goes through to the line.
  EXPECT_EQ(hud->ChatJustOpened, 0);
  SetKey(30, false, false);
  SetKey(48, false, true);  // B
  hud->OnKeyDown();
  EXPECT_NE(std::string(input->GetEditText()), before);
  // While the chat is open the info-table key does nothing.
  SetKey(TAB, false, true);
  hud->OnKeyDown();
  EXPECT_FALSE(Page(HUD_PAGE_SCORE_BOARD)->IsVisible());
}

TEST_F(cHudTest, TheMissionInformationKeyWorksInMissionGamesDuringPlay) {
  Start();
  StartHud();
  cMenuPage* info = Page(HUD_PAGE_MISSION_INFO);
  // The key needs both a mission or single player game and HUD mode 0; the last row has the right
  // game but the wrong mode.
  const struct {
    int game, mode;
    bool opens;
  } cases[] = {{GAME_MODE_MISSION, 0, true}, {GAME_MODE_SINGLEPLAYER, 0, true}, {GAME_MODE_TDM, 0, false},
               {GAME_MODE_DOMINATION, 0, false}, {GAME_MODE_MISSION, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game * 10 + c.mode);
    // The page is closed by hand after the mode change, so each toggle starts from hidden and the
    // result shows whether it was allowed.
    hud->SetMode(c.mode);
    hud->ShowMissionInfo(0);
    cBase::CurrentGameMode = c.game;
    hud->ToggleMissionInfo();
    EXPECT_EQ(info->IsVisible(), c.opens);
  }
  hud->ToggleMissionInfo();  // the last open one closes again
  cBase::CurrentGameMode = GAME_MODE_MISSION;
  // In mode 0 of a mission game both toggles act: the first opens the page and the second closes
  // it.
  hud->SetMode(0);
  hud->ToggleMissionInfo();
  hud->ToggleMissionInfo();
  EXPECT_FALSE(info->IsVisible());
}

TEST_F(cHudTest, TheFrameCentresTheWholeMapDropsAnotherSidesBaseAndTimesOutTheVehicleText) {
  Start();
  StartHud();
  hud->SetMode(1);
  // The whole map is not centred on the player: one frame takes the zoom from its starting 4 to 1
  // and puts the centre at 0.5, 0.5.
  hud->Update();
  EXPECT_FLOAT_EQ(MinimapZoom, 1.0f);
  EXPECT_FLOAT_EQ(MinimapPlayerU, 0.5f);
  EXPECT_FLOAT_EQ(MinimapPlayerV, 0.5f);
  EXPECT_FLOAT_EQ(MinimapHeading.x, -1);

  // A selected base that now belongs to the other side is dropped, and a pending respawn with it.
  hud->Side = 1;
  sMinimapObject* base = hud->AddMinimapObject(0, false, 0, true, cVector(0, 0, 0));
  base->clickMark = 1;
  // The selected and the pending pointer share one entry, so a single frame has to clear both
  // along with the click mark. The HUD's side is 1 and the base was added for side 0.
  hud->SelectedSpawnBase = hud->PendingSpawnBase = hud->MinimapHead;
  RespawnChoiceActive = 1;
  hud->SetMode(2);
  hud->Update();
  EXPECT_EQ(RespawnChoiceActive, 0);
  EXPECT_EQ(HudMode, 1);
  EXPECT_EQ(base->clickMark, 0);
  EXPECT_EQ(hud->SelectedSpawnBase, nullptr);
  EXPECT_EQ(hud->PendingSpawnBase, nullptr);
  hud->RemoveMinimapObject(base);

  cMenuObject* text = Element(HUD_PAGE_HUD, "txtYouCantUseVehicle");
  cGameEngine::SimulatedTime = 10000;
  // The cast is needed because these calls belong to cGameHud while the fixture's pointer has the
  // base type; it holds as long as the fixture creates a cGameHud.
  static_cast<cGameHud*>(hud.get())->ShowCantUseVehicle(1, 1500);
  EXPECT_EQ(text->opacity, 255);
  // Shown at 10000 for 1500, the text is still up at exactly 11500 and goes one millisecond later.
  // It is hidden through its opacity, and a time of -1 means that none is running.
  cGameEngine::SimulatedTime = 11500;
  hud->Update();
  EXPECT_EQ(text->opacity, 255);
  cGameEngine::SimulatedTime = 11501;
  hud->Update();
  EXPECT_EQ(text->opacity, 0);
  EXPECT_EQ(hud->CantUseVehicleTime, -1);
  // The text says why, by the reason the game rules give; a reason out of range gets the plain refusal.
  auto* label = dynamic_cast<cLabel*>(text);
  ASSERT_NE(label, nullptr);
  for (const auto& [reason, key] : {std::pair<int, const char*>{VEHICLE_REFUSED_FULL, "m312"},
                                    {VEHICLE_REFUSED_SIDE, "m310"},
                                    {VEHICLE_REFUSED_BLOCKED, "m311"},
                                    {VEHICLE_REFUSED_LYING, "m313"},
                                    {VEHICLE_REFUSED_CLASS, "m314"},
                                    {99, "m301"},
                                    {-1, "m301"}}) {
    static_cast<cGameHud*>(hud.get())->SetCantUseVehicleReason(reason);
    // An empty text must fail by itself: if the language file lacked the key, the comparison below
    // could pass with two empty strings.
    EXPECT_FALSE(Lang(key).empty()) << key;
    EXPECT_EQ(std::string(label->GetCaption()), Lang(key)) << key;
  }
}

// The join timers pulse from Init; the apply button stops pulsing while the player has a base to pick and has not
// picked one, and only until he is spawned.
TEST_F(cHudTest, TheJoinTimersAndTheApplyButtonPulse) {
  Start();
  StartHud();
  // A missing or different element gives -1, so it cannot be mistaken for a label that does not
  // pulse, which gives 0.
  auto pulsing = [&](const char* name) {
    auto* label = dynamic_cast<cLabel*>(Element(HUD_PAGE_MINIMAP, name));
    return label ? int(label->pulsing) : -1;
  };
  EXPECT_EQ(pulsing("TimeJoin"), 1);
  EXPECT_EQ(pulsing("txtTimeToJoin2"), 1);
  hud->SetMode(1);
  hud->Update();
  EXPECT_EQ(pulsing("txtApply"), 1) << "no base on the map";
  // Neither of these counts as a base to pick: the first is of type 15 and not shown, the second
  // is shown but of type 3. A base has type 0.
  sMinimapObject* hidden = hud->AddMinimapObject(15, false, 1, false, cVector(0, 0, 0));
  sMinimapObject* other = hud->AddMinimapObject(3, false, 1, true, cVector(0, 0, 0));
  hud->Update();
  EXPECT_EQ(pulsing("txtApply"), 1) << "no base shown";
  sMinimapObject* base = hud->AddMinimapObject(0, false, 1, true, cVector(0, 0, 0));
  hud->Update();
  EXPECT_EQ(pulsing("txtApply"), 0) << "a base to pick, none picked";
  // New objects join the list at its tail, so the tail is the entry of the base added last.
  hud->SelectedSpawnBase = hud->MinimapTail;
  hud->Update();
  EXPECT_EQ(pulsing("txtApply"), 1) << "a base picked";
  hud->SelectedSpawnBase = nullptr;
  // With a base shown and none selected the button would stop pulsing, as it did above. The
  // deployed flag is what keeps the earlier 1 in place.
  LocalPlayerDeployed = 1;
  hud->Update();
  EXPECT_EQ(pulsing("txtApply"), 1) << "left as it was once spawned";
  for (sMinimapObject* o : {hidden, other, base}) hud->RemoveMinimapObject(o);
}

// The weapons table from a file written here.
class cHudWeaponsTest : public cHudTest {
 protected:
  // The file has to be written before StartHud, which reads it while the HUD is set up, and after
  // Start, which prepares the test's surroundings.
  void Load(const std::string& text) {
    WriteFile("MenuDatas/Weapons.dat", text);
    StartHud();
  }
};

TEST_F(cHudWeaponsTest, PanelSectionsInAnyOrderGiveDistinctNames) {
  Start();
  // A human row gives name, rectangle, panel number, mesh name, mesh file and scale; the other two
  // sections hold bare rectangles. Human panels are named by the number in the row, 7 and 3, and
  // the others by their position, so two installed rectangles become _0 and _1.
  Load("[INSTALLED_WEAPONS] 0 0 8 8 8 8 16 16 [END]\n"
       "[RAVONIX_WEPONS] 0 0 4 4 [END]\n"
       "[HUMAN_WEPONS] M4 0 0 96 32 7 M4 none.sca 1 DESERTEAGLE 0 0 64 32 3 DE none.sca 1 [END]\n");
  for (const char* name : {"Installed_Weapons_0", "Installed_Weapons_1", "Ravonix_Weapons_0", "Human_Weapons_7",
                           "Human_Weapons_3"})
    EXPECT_NE(Element(HUD_PAGE_HUD, name), nullptr) << name;
  // Just the human rows enter this table, though five panel elements were made. M4 comes first as
  // in the file, and its width is 96 - 0.
  EXPECT_EQ(hud->WeaponPanelCount, 2);
  EXPECT_STREQ(hud->WeaponPanels[0].weaponName, "M4");
  EXPECT_EQ(hud->WeaponPanels[0].panelId, 7);
  EXPECT_FLOAT_EQ(hud->WeaponPanels[0].corner2.x, 96);
  EXPECT_FLOAT_EQ(Element(HUD_PAGE_HUD, "Human_Weapons_7")->GetWidth(), 96);
  EXPECT_FLOAT_EQ(Element(HUD_PAGE_HUD, "Installed_Weapons_0")->GetPosition().x, -12.26f);
}

TEST_F(cHudWeaponsTest, CastsDefaultsAndKeys) {
  Start();
  // A cast row gives key, display name, side, class, mesh file and scale, then primary weapons up
  // to a # word, and secondary ones after #SecondaryWeapons. Side 1 starts at entry 10, so A, B
  // and the second A land in 10, 11 and 12 and C in 0. CurrentCast counts within a side, hence 12
  // - 10 = 2. The words after #DefaultWeapons add to neither count.
  Load("[CASTS_AND_WEAPONS]\n"
       "A \"Cast A\" 1 2 none.sca 1 M4 GRENADE #SecondaryWeapons DESERTEAGLE #DefaultWeapons x y end\n"
       "B B 1 3 none.sca 1 #SecondaryWeapons S1 S2 end\n"
       "A again 1 2 none.sca 1 end\n"
       "C C 0 2 none.sca 1 end\n"
       "default_selection C A default_cast 0 cast_change_time 2500 [END]\n"
       "[WEAPONS] M4 \"M4 carbine\" M4_GAME [END]\n");
  EXPECT_STREQ(hud->CastTable[10].displayName, "Cast A");
  EXPECT_EQ(hud->CastTable[10].primaryCount, 2);
  EXPECT_EQ(hud->CastTable[10].secondaryCount, 1);
  EXPECT_EQ(hud->CastTable[11].primaryCount, 0);
  EXPECT_EQ(hud->CastTable[11].secondaryCount, 2);
  EXPECT_EQ(hud->CastTable[11].castClass, 3);
  EXPECT_STREQ(hud->CastTable[0].castName, "C");
  EXPECT_EQ(hud->CurrentCast[0], 0);
  EXPECT_EQ(hud->CurrentCast[1], 2);  // the last equal entry
  EXPECT_EQ(hud->Side, 1);            // default_cast 0 is the human side
  EXPECT_EQ(hud->CastChangeTime, 2500);
  EXPECT_STREQ(hud->WeaponNames[0].displayName, "M4 carbine");
  EXPECT_STREQ(hud->WeaponNames[0].gameName, "M4_GAME");
  // One mesh for each of the four cast rows; the rows of the weapons section add none.
  EXPECT_EQ(hud->MeshCount, 4);
}

TEST_F(cHudWeaponsTest, TheFortyFirstMeshIsLoggedAndDropped) {
  Start();
  std::string text = "[HUMAN_WEPONS]\n";
  // Thirty weapons and twelve casts ask for 42 meshes. The weapons take entries 0 to 29 and C0 to
  // C9 take 30 to 39, so C10 and C11 find the table full and give the two log lines counted below.
  for (int i = 0; i < 30; ++i) text += "W" + std::to_string(i) + " 0 0 1 1 " + std::to_string(i) + " m none 1\n";
  text += "[END]\n[CASTS_AND_WEAPONS]\n";
  for (int i = 0; i < 12; ++i) text += "C" + std::to_string(i) + " C 0 2 none 1 end\n";
  text += "[END]\n";
  Load(text);
  EXPECT_EQ(hud->MeshCount, HUD_MESHES);
  EXPECT_STREQ(hud->MeshTable[39].name, "C9");
  const std::string log = ReadFile("debug.log");
  // The search position moves one past each match; without that step the same line would be found
  // again without end.
  size_t at = 0;
  int count = 0;
  while ((at = log.find("TUL SOK MESH!!!", at)) != std::string::npos) ++count, ++at;
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(hud->CastTable[9].castName, "C9");  // the eleventh and twelfth casts are dropped
}

TEST_F(cHudWeaponsTest, HostileFilesReadWithinTheTables) {
  Start();
  // Longer than any name field, so each copy has to be cut with room left for the terminating
  // zero: 127 characters for a panel name and 63 for a cast name.
  const std::string longToken(3000, 'x');
  std::string panels = "[HUMAN_WEPONS]\n";
  for (int i = 0; i < 35; ++i)
    panels += longToken + " 0 0 nan inf " + std::to_string(i) + " m none 1000000000000000000000000000000\n";
  panels += "[END]\n";
  std::string casts = "[CASTS_AND_WEAPONS]\n";
  for (int i = 0; i < 12; ++i) {
    casts += longToken + " " + longToken + " 1 2 none 1 ";
    // Fourteen weapons in each list are more than HUD_CAST_KEYS; the surplus has to be read past
    // without being stored, or the words that follow would be taken for the wrong fields.
    for (int k = 0; k < 14; ++k) casts += longToken + " ";
    casts += "#SecondaryWeapons ";
    for (int k = 0; k < 14; ++k) casts += "S ";
    casts += "end\n";
  }
  casts += "Odd Odd 5 2 none 1 end\n[END]\n";
  const std::string cars = "[CAR_DATAS] Car 99 1 2 3 4 5 6 [END] [WEAPONS] " + longToken + " " + longToken + " " +
                           longToken + " [END]\n";
  // After the full file come an empty one, two that break off in the middle of a row without their
  // closing word, and one with the car section alone. For these the counts just have to stay
  // within the tables.
  for (const std::string& text : {panels + casts + cars, std::string(""), std::string("[HUMAN_WEPONS] M4 0 0"),
                                  std::string("[CASTS_AND_WEAPONS] A A 1 2 m 1 M4"), cars}) {
    // The previous HUD is shut down and destroyed before the next file is loaded; in the first
    // round there is none yet.
    if (hud) hud->Done();
    hud.reset();
    Load(text);
    EXPECT_LE(hud->WeaponPanelCount, HUD_PANELS);
    EXPECT_LE(hud->MeshCount, HUD_MESHES);
    for (const sCastEntry& c : hud->CastTable) {
      EXPECT_LE(c.primaryCount, HUD_CAST_KEYS);
      EXPECT_LE(c.secondaryCount, HUD_CAST_KEYS);
    }
  }
  // The last file of the loop held no panels or casts, so the full one is loaded again for the
  // exact values below.
  Load(panels + casts + cars);
  EXPECT_EQ(hud->WeaponPanelCount, HUD_PANELS);
  EXPECT_EQ(std::strlen(hud->WeaponPanels[0].weaponName), 127u);
  EXPECT_FLOAT_EQ(hud->WeaponPanels[0].corner2.x, 0);  // "nan" counts as 0
  EXPECT_FLOAT_EQ(hud->MeshTable[0].scale, 0);          // and so does an absurd scale
  EXPECT_EQ(hud->CastTable[HUD_CASTS_A_SIDE].primaryCount, HUD_CAST_KEYS);
  EXPECT_EQ(std::strlen(hud->CastTable[HUD_CASTS_A_SIDE].castName), 63u);
  EXPECT_EQ(hud->CastTable[0].castName[0], 0);  // the side-5 cast went nowhere
  EXPECT_EQ(HudCarData[0].name[0], 0);          // the car with 99 seats ended its section
  EXPECT_EQ(hud->WeaponNames[0].key[0], 'x');   // the next section was still read
  EXPECT_NE(ReadFile("debug.log").find("has 99 seats"), std::string::npos);
}

TEST_F(cHudTest, WeaponPanelsShowAloneAndFollowTheSoldier) {
  Start();
  StartHud();
  // Showing one panel hides the others of its group, and -1 hides the whole group and clears the
  // active flag.
  hud->ShowWeaponPanel(2, "Human_Weapons");
  EXPECT_TRUE(Shown(HUD_PAGE_HUD, "Human_Weapons_2"));
  EXPECT_FALSE(Shown(HUD_PAGE_HUD, "Human_Weapons_1"));
  EXPECT_EQ(hud->HumanPanelIndex, 2);
  hud->ShowWeaponPanel(-1, "Human_Weapons");
  EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "Human_Weapons"));
  EXPECT_EQ(hud->HumanPanelActive, 0);

  // In a gunner seat the mounted gun's panel shows by the gun's name up to "_".
  sFakeSoldier soldier({"M4", "DESERTEAGLE"});
  // currentWeapon is an index into the names given to the fake soldier, so 0 is M4.
  soldier.record.currentWeapon = 0;
  soldier.record.inVehicle = 1;
  soldier.record.vehicle = &soldier.vehicle;
  soldier.vehicle.weapon = &soldier.gun;
  // The record's name pointer is not const, hence the cast. The text is a literal and must not be
  // written through it.
  soldier.gun.name = const_cast<char*>("M60_360");
  cBase::ViewedSoldier = &soldier.record;
  hud->ShowVehicleWeaponPanel(6);
  // M60_360 is cut to M60, which selects the third installed panel. XYZ has no panel, so the whole
  // group goes away instead of the last one staying up.
  EXPECT_TRUE(Shown(HUD_PAGE_HUD, "Installed_Weapons_2"));
  EXPECT_TRUE(GroupShown(HUD_PAGE_HUD, "Car_Weapon_Hud"));
  soldier.gun.name = const_cast<char*>("XYZ_1");
  hud->ShowVehicleWeaponPanel(6);
  EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "Installed_Weapons"));
  hud->ShowVehicleWeaponPanel(4);
  EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "Car_Weapon_Hud"));

  hud->UpdateVehicleHud();
  // The car group and the ammunition readout take turns: entering a vehicle swaps one for the
  // other, and leaving swaps them back.
  EXPECT_EQ(hud->VehicleHudShown, 1);
  EXPECT_TRUE(GroupShown(HUD_PAGE_HUD, "Car_Hud"));
  EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "Ammo_Info"));
  soldier.record.inVehicle = 0;
  hud->UpdateVehicleHud();
  EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "Car_Hud"));
  EXPECT_TRUE(GroupShown(HUD_PAGE_HUD, "Ammo_Info"));

  // The second readout: a secondary weapon of its own, fired apart from the first, by a soldier who is not of the
  // two kinds without one.
  struct sSecondCase {
    bool secondary, dual;
    int kind;
    bool shown;
  };
  // A row gives secondary, dual, kind and the expected result. The readout needs the first true,
  // the second false and a kind other than 8 and 9; the last two rows differ from the first in the
  // kind alone.
  for (const sSecondCase& c : {sSecondCase{true, false, 2, true}, {false, false, 2, false}, {true, true, 2, false},
                               {true, false, 8, false}, {true, false, 9, false}}) {
    soldier.control.SetSecondary(c.secondary);
    soldier.control.SetDualFire(c.dual);
    soldier.record.castClass = c.kind;
    // The readout is brought up to date as part of showing a panel, so this call is what applies
    // the row's settings.
    hud->ShowWeaponPanel(1, "Human_Weapons");
    EXPECT_EQ(GroupShown(HUD_PAGE_HUD, "2ndAmmo_Info"), c.shown) << c.secondary << c.dual << c.kind;
  }
  soldier.control.SetSecondary(false);

  // Right after a spawn the current weapon's panel is set once, whatever the panel state says.
  hud->ShowWeaponPanel(-1, "Human_Weapons");
  // Index 1 is DESERTEAGLE, whose panel number is 2. The group was hidden just before, so its
  // return comes from the follow-up call.
  soldier.record.currentWeapon = 1;
  hud->FollowUpWeaponPanel();
  EXPECT_TRUE(Shown(HUD_PAGE_HUD, "Human_Weapons_2"));
  EXPECT_STREQ(hud->CurrentWeaponName, "DESERTEAGLE");
  // Hidden again for the same soldier, the panel stays hidden: the one-time set-up is tied to the
  // remembered soldier and does not repeat each frame.
  hud->ShowWeaponPanel(-1, "Human_Weapons");
  hud->FollowUpWeaponPanel();
  EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "Human_Weapons"));
  // The viewed soldier is a local of this test, so the global has to let go of it before the test
  // ends; the follow-up call then forgets it too.
  cBase::ViewedSoldier = nullptr;
  hud->FollowUpWeaponPanel();
  EXPECT_EQ(hud->PanelSoldier, nullptr);
}

TEST_F(cHudTest, TheWinnerTextByGameModeReasonAndTeam) {
  Start();
  StartHud();
  // The side the player chose. The mission text depends on it: a win by team 1 gives s101 and one
  // by team 0 gives s102.
  hud->SideAtCastChoice = 1;
  SetGameMode(GAME_MODE_MISSION);
  hud->ShowWinner(2, 1);
  EXPECT_EQ(WinnerText(), Lang("s101"));
  hud->ShowWinner(0, 0);
  EXPECT_EQ(WinnerText(), Lang("s102"));
  SetGameMode(GAME_MODE_DOMINATION);
  // In domination the reason and the team pick the text together, and team 2 gives s116 whatever
  // the reason.
  const struct {
    int reason, team;
    const char* key;
  } cases[] = {{0, 0, "s112"}, {0, 1, "s113"}, {1, 0, "s110"}, {1, 1, "s111"},
               {2, 0, "s114"}, {2, 1, "s115"}, {0, 2, "s116"}, {1, 2, "s116"}, {2, 2, "s116"}};
  for (const auto& c : cases) {
    hud->ShowWinner(c.reason, c.team);
    EXPECT_EQ(WinnerText(), Lang(c.key)) << c.reason << " " << c.team;
  }
  // A reason beyond the known three falls back to the same text as team 2.
  hud->ShowWinner(3, 0);
  EXPECT_EQ(WinnerText(), Lang("s116"));
  // Without this check a missing language text could match an empty winner line.
  EXPECT_NE(Lang("s116"), "");
}

TEST_F(cHudTest, TheWeaponStripLaysOutKnownWeaponsAndHidesAfterItsTime) {
  Start();
  StartHud();
  auto* grid = dynamic_cast<cImageGrid*>(Element(HUD_PAGE_HUD, "WeaponSelect"));
  cMenuObject* marker = Element(HUD_PAGE_HUD, "WeaponMarker");
  ASSERT_NE(grid, nullptr);
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  auto markerSlot = [&] {
    // Turns the marker's position back into a picture number counted from 1. Pictures stand 60 *
    // sx apart, starting 5 * sx outside the grid's left edge, so a marker 60 * sx from the start
    // is round(1) + 1 = 2. Rounding takes up the float error.
    const float left = grid->GetPosition().x - (grid->GetWidth() / 2 + 5 * sx);
    return int(std::lround((marker->GetPosition().x - left) / (60 * sx))) + 1;
  };
  // Fetched once and passed to the later calls, while the soldier itself is changed through
  // cBase::ViewedSoldier.
  sSoldierRecord** local = cBase::GetLocalSoldier();

  // DESERTEAGLE swaps the first two pictures; the marker stays under the chosen weapon.
  sFakeSoldier swapped({"M4", "DESERTEAGLE", "GRENADE"});
  // The pending choice is slot 0, M4. After the swap M4 is the second picture, which is why the
  // marker is expected at 2.
  swapped.record.pendingWeapon = 0;
  cBase::ViewedSoldier = &swapped.record;
  cGameEngine::SimulatedTime = 5000;
  hud->UpdateWeaponSelector(local);
  EXPECT_EQ(grid->GetColumns(), 3);
  sImageGridCell cell{};
  ASSERT_TRUE(grid->GetCell(&cell, 0, 0));
  ASSERT_STREQ(hud->WeaponPanels[1].weaponName, "DESERTEAGLE");
  EXPECT_FLOAT_EQ(cell.left, hud->WeaponPanels[1].corner1.x);  // DESERTEAGLE first
  ASSERT_TRUE(grid->GetCell(&cell, 1, 0));
  EXPECT_FLOAT_EQ(cell.left, hud->WeaponPanels[0].corner1.x);  // then M4
  EXPECT_EQ(markerSlot(), 2);
  EXPECT_TRUE(grid->IsVisible());
  EXPECT_TRUE(marker->IsVisible());
  EXPECT_EQ(hud->WeaponSelectTime, 5000u);

  // Slots 0, 3 and 5 only: three pictures, the marker counted over the pictures, not the slots: the pending choice,
  // else the change target. Only the name exactly "DESERTEAGLE" swaps.
  struct sMarkerCase {
    // Entries a row leaves out are null, which stands for an empty weapon slot.
    const char* names[6];
    int pending, target, slot;
    int firstPanel;  // the panel of the strip's first picture
  };
  // Slots 0, 3 and 5 become pictures 1, 2 and 3. With no pending choice the target 5 gives picture
  // 3; with 3 pending that wins over the target and gives picture 2. In the last row M4 stays
  // first, since the other name differs in case.
  const sMarkerCase markers[] = {{{"M4", nullptr, nullptr, "GRENADE", nullptr, "EMP"}, -1, 5, 3, 0},
                                 {{"M4", nullptr, nullptr, "GRENADE", nullptr, "EMP"}, 3, 5, 2, 0},
                                 {{"M4", "DesertEagle"}, 0, -1, 1, 0}};
  // The picture checks compare left edges, so they could not tell a swap from none if these two
  // panels started at the same x.
  ASSERT_NE(hud->WeaponPanels[0].corner1.x, hud->WeaponPanels[1].corner1.x);
  for (const sMarkerCase& c : markers) {
    const char* const* n = c.names;
    sFakeSoldier soldier({n[0], n[1], n[2], n[3], n[4], n[5]});
    soldier.record.pendingWeapon = c.pending;
    soldier.record.secondWeapon = c.target;
    cBase::ViewedSoldier = &soldier.record;
    hud->UpdateWeaponSelector(local);
    EXPECT_EQ(markerSlot(), c.slot) << c.pending << " " << c.target;
    ASSERT_TRUE(grid->GetCell(&cell, 0, 0));
    EXPECT_FLOAT_EQ(cell.left, hud->WeaponPanels[c.firstPanel].corner1.x) << c.pending << " " << c.target;
  }
  // DesertEagle still gets its picture in the last row; its spelling just keeps it from moving to
  // the front.
  EXPECT_EQ(grid->GetColumns(), 2);

  // The frame's panel step rebuilds the strip while either choice is under way, and only then.
  sFakeSoldier choosing({"M4", nullptr, nullptr, "GRENADE"});
  choosing.record.currentWeapon = 0;
  cBase::ViewedSoldier = &choosing.record;
  struct sStepCase {
    int pending, target;
    bool rebuilt;
  } steps[] = {{-1, -1, false}, {3, -1, true}, {-1, 3, true}};
  for (const sStepCase& c : steps) {
    choosing.record.pendingWeapon = c.pending;
    choosing.record.secondWeapon = c.target;
    // Zeroed as a tell-tale: a rebuild stamps the simulated time, 5000 at this point, so any other
    // value than 0 means that the strip was rebuilt.
    hud->WeaponSelectTime = 0;
    hud->UpdateWeaponPanels();
    EXPECT_EQ(hud->WeaponSelectTime != 0, c.rebuilt) << c.pending << " " << c.target;
  }

  // A weapon the table lacks is logged and left out.
  sFakeSoldier unknown({"M4", "LASER"});
  cBase::ViewedSoldier = &unknown.record;
  hud->UpdateWeaponSelector(local);
  EXPECT_EQ(grid->GetColumns(), 1);
  EXPECT_NE(ReadFile("debug.log").find("Not found: LASER"), std::string::npos);

  // A null pointer is accepted and leaves the strip that is already up alone, as the frame below
  // still shows it.
  hud->UpdateWeaponSelector(nullptr);
  cBase::ViewedSoldier = nullptr;
  // The strip was stamped at 5000 and is still visible when exactly its show time has passed; one
  // millisecond more hides grid and marker and puts the stamp back to 0.
  cGameEngine::SimulatedTime = 5000 + WEAPON_SELECT_SHOW_MS;
  hud->Update();
  EXPECT_TRUE(grid->IsVisible());
  cGameEngine::SimulatedTime += 1;
  hud->Update();
  EXPECT_FALSE(grid->IsVisible());
  EXPECT_FALSE(marker->IsVisible());
  EXPECT_EQ(hud->WeaponSelectTime, 0u);
}

TEST_F(cHudTest, PrintMessageCutsLongTextsAndTakesNoFormatFromTheText) {
  Start();
  StartHud();
  auto* texts = dynamic_cast<cTextManager*>(Element(HUD_PAGE_HUD, "tl1"));
  ASSERT_NE(texts, nullptr);
  // Joins the rows without a separator, so a message broken over several lines can still be found
  // as one text. Rows without a label are skipped.
  auto shown = [texts] {
    std::string all;
    for (int i = 0; i < texts->GetRows(); ++i)
      if (cColorLabel* line = texts->GetLine(i)) {
        // Larger than the 2000 characters printed below, so a message that was not cut would show
        // at its full length and not be shortened by this buffer.
        char text[2048];
        line->GetText(text, sizeof text);
        all += text;
      }
    return all;
  };
  const std::string longText(2000, 'y');
  // The 2000 characters pass through a format and have to end at 1023 or fewer, not run past the
  // message buffer.
  hud->PrintMessage("%s", longText.c_str());
  EXPECT_LE(shown().size(), 1023u);
  // The game rules' line is a plain text, never a format.
  static_cast<cGameHud*>(hud.get())->PrintMessage("50% %s %n");
  // Read as a format, %s and %n would fetch arguments that were never passed, and %n would write
  // through one. The line coming back unchanged shows that it was taken as plain text.
  EXPECT_NE(shown().find("50% %s %n"), std::string::npos);
}

}  // namespace
