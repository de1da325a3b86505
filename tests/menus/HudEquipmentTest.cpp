// The team and equipment screen between lives: how a death opens it, what it resets, its preparation for a scene
// and the double click on the chosen base.
#include <cstring>
#include <string>

#include "game/GameGlobals.h"
#include "game/Missions.h"
#include "gui/Image.h"
#include "gui/LayerManager.h"
#include "gui/MenuMouse.h"
#include "menus/MinimapIcon.h"
#include "tests/menus/HudFixture.h"
#include "world/Gamma.h"
#include "world/HudFrameData.h"

namespace {

class cHudEquipmentTest : public cHudTest {
 protected:
  void TearDown() override {
    TeamChoicePending = 0;
    SessionStarted = 0;
    cBase::SceneCastSet = 0;
    CurrentSceneName[0] = 0;
    for (sSceneData& s : SceneTable) s = sSceneData{};
    MenuMouseX = MenuMouseY = 0;
    cHudTest::TearDown();
  }
  sMinimapNode* NodeOf(const sMinimapObject* o) const {
    for (sMinimapNode* n = hud->MinimapHead; n; n = n->next)
      if (n->object == o) return n;
    return nullptr;
  }
  // The menu mouse on the middle of the object's map icon, placed as a frame draws it.
  void PointAt(sMinimapObject* o) {
    cLayerManager::BeginFrame();
    cMinimapIcon* icon = hud->IconOf(o);
    ASSERT_NE(icon, nullptr);
    icon->Render();
    const float* b = icon->GetBounds();
    MenuMouseX = (b[0] + b[1]) / 2;
    MenuMouseY = (b[2] + b[3]) / 2;
  }
};

TEST_F(cHudEquipmentTest, ADeathStartsTheFadeOfTheSideOrChoosesTheMode) {
  struct sCase {
    const char* what;
    int newLife;
    u8 castApplied;
    int sideAtChoice;
    const char* cast;
    int modeShown, gameMode;
    u8 teamChoicePending;
    bool whiteOut, blackOut;
    int mode;
    u8 castAppliedAfter;
  } cases[] = {
      {"a machine dies: white-out", 1, 1, 0, "VarkonS", 0, GAME_MODE_DOMINATION, 0, true, false, 0, 0},
      {"a Brannoc of the human side: white-out", 1, 1, 1, "brannoc", 0, GAME_MODE_DOMINATION, 0, true, false, 0, 0},
      {"a human dies: black-out", 1, 1, 1, "Marine", 0, GAME_MODE_DOMINATION, 0, false, true, 0, 0},
      {"no cast yet, single player", 1, 0, 1, "", 0, GAME_MODE_SINGLEPLAYER, 0, false, false, 3, 0},
      {"no cast yet, team deathmatch", 1, 0, 1, "", 0, GAME_MODE_TDM, 0, false, false, 5, 0},
      {"team deathmatch with a team choice pending", 1, 0, 1, "", 0, GAME_MODE_TDM, 1, false, false, 1, 0},
      {"opened from play", 0, 1, 1, "Marine", 0, GAME_MODE_DOMINATION, 0, false, false, 1, 1},
      {"a death under the scoreboard keeps it", 1, 1, 1, "Marine", 4, GAME_MODE_DOMINATION, 0, false, false, 4, 1},
  };
  Start();
  StartHud();
  for (const sCase& c : cases) {
    hud->WhiteOut = hud->BlackOut = 0;
    hud->SetMode(c.modeShown);
    SetGameMode(c.gameMode);
    TeamChoicePending = c.teamChoicePending;
    hud->CastApplied = c.castApplied;
    hud->SideAtCastChoice = c.sideAtChoice;
    std::strcpy(ChosenCast, c.cast);
    GammaEnabled = 1;
    hud->ShowEquipmentScreen(c.newLife);
    EXPECT_EQ(GammaEnabled, 0) << c.what;
    EXPECT_EQ(hud->WhiteOut > 0, c.whiteOut) << c.what;
    EXPECT_EQ(hud->BlackOut > 0, c.blackOut) << c.what;
    EXPECT_EQ(HudMode, c.mode) << c.what;
    EXPECT_EQ(hud->CastApplied, c.castAppliedAfter) << c.what;
    if (c.blackOut) {
      EXPECT_FALSE(Page(HUD_PAGE_HUD)->IsVisible()) << c.what;
    }
  }

  // The fade ends in the same mode choice.
  hud->SetMode(0);
  SetGameMode(GAME_MODE_TDM);
  hud->CastApplied = 1;
  hud->SideAtCastChoice = 1;
  std::strcpy(ChosenCast, "Marine");
  hud->ShowEquipmentScreen(1);
  cGameEngine::SimulatedTime += 2000;
  hud->Update();
  EXPECT_EQ(hud->BlackOut, 0);
  EXPECT_EQ(HudMode, 5);
}

// A new life resets the screen even under the scoreboard: names, target health, faction buttons, the zoom, the
// chat box and the mission information.
TEST_F(cHudEquipmentTest, ANewLifeResetsTheScreensState) {
  Start();
  StartHud();
  hud->SetMode(0);
  hud->OpenChatToAll();
  cBase::CurrentGameMode = GAME_MODE_MISSION;
  hud->ShowMissionInfo(1);
  hud->SetMode(4);
  HudNameTags[5].state = 1;
  HudTargets[3].health = 0.5f;
  hud->SideButtonsLocked = 1;
  hud->SetEnabled(HUD_PAGE_MINIMAP, "txtKessark", false);
  hud->SetEnabled(HUD_PAGE_MINIMAP, "txtApply", false);
  ZoomMode = 2;
  hud->ShowEquipmentScreen(1);
  EXPECT_EQ(HudMode, 4);
  EXPECT_EQ(HudNameTags[5].state, 0);
  EXPECT_EQ(HudTargets[3].health, 0);
  EXPECT_EQ(hud->SideButtonsLocked, 0);
  EXPECT_TRUE(Element(HUD_PAGE_MINIMAP, "txtKessark")->IsEnabled());
  EXPECT_TRUE(Element(HUD_PAGE_MINIMAP, "txtApply")->IsEnabled());
  EXPECT_EQ(ZoomMode, 0);
  EXPECT_FALSE(Shown(HUD_PAGE_HUD, "MsgBox"));
  EXPECT_FALSE(Shown(HUD_PAGE_HUD, "txtMessage"));
  EXPECT_EQ(ChatInputActive, 0);
  EXPECT_FALSE(Page(HUD_PAGE_MISSION_INFO)->IsVisible());
  EXPECT_EQ(hud->MissionInfoByKey, 0);

  // Spawned, the zoom stays and only the disconnect button is touched.
  LocalPlayerDeployed = 1;
  ZoomMode = 2;
  hud->SetEnabled(HUD_PAGE_MINIMAP, "txtApply", false);
  hud->ShowEquipmentScreen(0);
  EXPECT_EQ(ZoomMode, 2);
  EXPECT_FALSE(Element(HUD_PAGE_MINIMAP, "txtApply")->IsEnabled());
}

// A new life opens the screen on the player's own side (in single player, before the first spawn, the human side),
// without locking the side buttons; without a side of its own the last choice stays.
TEST_F(cHudEquipmentTest, TheScreenOpensOnThePlayersSide) {
  const struct {
    const char* what;
    int slotTeam, gameMode, policyTeam, sideBefore, side;
  } cases[] = {
      {"a red player", TEAM_RED, GAME_MODE_DOMINATION, TEAM_GREEN, 1, 0},
      {"a green player", TEAM_GREEN, GAME_MODE_TDM, TEAM_RED, 0, 1},
      {"single player before the first spawn", TEAM_SPECTATOR, GAME_MODE_SINGLEPLAYER, TEAM_GREEN, 0, 1},
      {"a spectator keeps the last choice", TEAM_SPECTATOR, GAME_MODE_DOMINATION, TEAM_GREEN, 0, 0},
      {"single player without a side", TEAM_SPECTATOR, GAME_MODE_SINGLEPLAYER, TEAM_SPECTATOR, 1, 1},
  };
  Start();
  StartHud();
  LocalPlayerSlot = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cBase::PlayerSlots[3].team = c.slotTeam;
    SetGameMode(c.gameMode);
    RespawnPolicyTeam = c.policyTeam;
    hud->Side = c.sideBefore;
    hud->ShowEquipmentScreen(1);
    EXPECT_EQ(hud->GetSide(), c.side);
    EXPECT_EQ(hud->SideButtonsLocked, 0);
    EXPECT_TRUE(Element(HUD_PAGE_MINIMAP, "txtKessark")->IsEnabled());
    EXPECT_TRUE(Element(HUD_PAGE_MINIMAP, "txtSynthar")->IsEnabled());
  }
  // The preselected side's bases answer a click at once.
  cBase::PlayerSlots[3].team = TEAM_RED;
  hud->ShowEquipmentScreen(1);
  EXPECT_EQ(ChosenTeam, TEAM_RED);
  LocalPlayerSlot = -1;
  cBase::PlayerSlots[3].team = TEAM_SPECTATOR;
  RespawnPolicyTeam = 0;
}

// The HUD is made again for every map: after a map change the side chosen before is still chosen; a new game
// starts from the data's default.
TEST_F(cHudEquipmentTest, AMapChangeKeepsTheChosenSide) {
  Start();
  StartHud();
  const int defaultSide = hud->GetSide();
  const int other = defaultSide == 0 ? 1 : 0;
  for (const int pending : {1, 0}) {
    SCOPED_TRACE(pending ? "map change" : "new game");
    hud->Side = other;
    ChosenTeam = other;
    MapChangePending = pending;
    hud->Init("MenuDatas\\hud.dat");
    EXPECT_EQ(hud->GetSide(), pending ? other : defaultSide);
    EXPECT_EQ(ChosenTeam, pending ? other : 1);
  }
  MapChangePending = 0;
}

TEST_F(cHudEquipmentTest, TheLastBaseIsChosenAgainUnlessTheFactionChanged) {
  Start();
  StartHud();
  sMinimapObject* base = hud->AddMinimapObject(0, false, 1, true, cVector(0, 0, 0));
  sMinimapObject* other = hud->AddMinimapObject(0, false, 1, true, cVector(0, 0, 0));
  other->clickMark = 1;
  hud->PendingSpawnBase = NodeOf(base);
  hud->Side = 1;
  hud->ShowEquipmentScreen(1);
  EXPECT_EQ(hud->SelectedSpawnBase, NodeOf(base));
  EXPECT_EQ(base->clickMark, 1);
  EXPECT_EQ(other->clickMark, 0);

  hud->Side = 0;
  hud->ShowEquipmentScreen(1);
  EXPECT_EQ(hud->SelectedSpawnBase, nullptr);
  EXPECT_EQ(hud->PendingSpawnBase, nullptr);
  EXPECT_EQ(base->clickMark, 0);
  hud->RemoveMinimapObject(base);
  hud->RemoveMinimapObject(other);
}

// A base chosen for the player (not by a click) holds as the clicked one does: through the screen's opening after a
// death and the HUD's frames on the other side's screen, while a record that is no base of a side is refused.
TEST_F(cHudEquipmentTest, AChosenSpawnBaseOutlastsTheScreenAndTheFrames) {
  Start();
  StartHud();
  sMinimapObject* red = hud->AddMinimapObject(0, false, 0, true, cVector(0, 0, 0));
  sMinimapObject* green = hud->AddMinimapObject(15, false, 1, true, cVector(0, 0, 0));
  sMinimapObject* neutral = hud->AddMinimapObject(0, false, 2, true, cVector(0, 0, 0));
  sMinimapObject* soldier = hud->AddMinimapObject(2, false, 0, true, cVector(0, 0, 0));
  hud->Side = 1;
  green->clickMark = 1;
  hud->ChooseSpawnBase(red);
  EXPECT_EQ(hud->Side, 0);
  EXPECT_EQ(green->clickMark, 0);
  hud->ShowEquipmentScreen(1);
  hud->SetMode(2);
  hud->Update();
  EXPECT_EQ(red->clickMark, 1);
  EXPECT_EQ(hud->SelectedSpawnBase, NodeOf(red));
  EXPECT_EQ(hud->PendingSpawnBase, NodeOf(red));

  for (sMinimapObject* refused : {neutral, soldier, static_cast<sMinimapObject*>(nullptr)}) {
    hud->ChooseSpawnBase(refused);
    EXPECT_EQ(hud->SelectedSpawnBase, NodeOf(red));
    EXPECT_EQ(hud->Side, 0);
  }
  for (sMinimapObject* o : {red, green, neutral, soldier}) hud->RemoveMinimapObject(o);
}

TEST_F(cHudEquipmentTest, PreparingChoosesTheFirstOfferedCastsAndTheScenesMinimap) {
  Start();
  StartRender();
  StartHud();
  for (sCastEntry& c : hud->CastTable) c = sCastEntry{};
  Cast(0, 0, "Lead", 3);
  Cast(0, 1, "Set", 5);
  Cast(0, 2, "A", 2);
  Cast(1, 0, "", 2);
  Cast(1, 1, "B", 2);
  cBase::SceneCastSet = 5;
  hud->CurrentCast[0] = hud->CurrentCast[1] = 7;
  std::strcpy(SceneTable[0].displayName, "Demo");
  std::strcpy(SceneTable[0].minimapPicture, "Scene\\Demo\\minimap.tga");
  std::strcpy(CurrentSceneName, "Demo");
  hud->PrepareEquipmentScreen();
  EXPECT_EQ(hud->CurrentCast[0], 1);
  EXPECT_EQ(hud->CurrentCast[1], 1);
  EXPECT_EQ(MinimapWholeMap, 1);
  EXPECT_FLOAT_EQ(MinimapWidth, 485);
  auto* layer = dynamic_cast<cLayer*>(Element(HUD_PAGE_MINIMAP, "Minimap01")->GetLayer());
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(layer->GetTextureName(), "Scene\\Demo\\minimap.tga");

  // Another cast set, a side without an offered cast, a scene the table does not hold.
  cBase::SceneCastSet = 0;
  Cast(1, 1, "B", 7);
  std::strcpy(CurrentSceneName, "Elsewhere");
  hud->PrepareEquipmentScreen();
  EXPECT_EQ(hud->CurrentCast[0], 2);
  EXPECT_EQ(hud->CurrentCast[1], 1);
  // The other level's picture is not shown on this one's map: it is dark until a picture comes.
  auto* map = dynamic_cast<cImage*>(Element(HUD_PAGE_MINIMAP, "Minimap01"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetColor(), 0u);
  std::strcpy(CurrentSceneName, "Demo");
  hud->PrepareEquipmentScreen();
  EXPECT_EQ(map->GetColor(), 0xFFFFFFu);
}

// The start key opens the screen for the first life over the large whole-map minimap; a player already deployed
// while the level waited for the key stays in play with the small minimap and no screen.
TEST_F(cHudEquipmentTest, TheStartKeyOpensTheScreenUnlessThePlayerIsDeployed) {
  Start();
  StartHud();
  for (const u8 deployed : {0, 1}) {
    SCOPED_TRACE(deployed ? "deployed" : "waiting");
    hud->SetMode(0);
    LocalPlayerDeployed = deployed;
    hud->UpdateFactionTexts();
    hud->PrepareEquipmentScreen();
    EXPECT_EQ(hud->GetMode(), deployed ? 0 : 1);
    EXPECT_EQ(Shown(HUD_PAGE_MINIMAP, "MenuFelirat"), !deployed);
    EXPECT_EQ(GroupShown(HUD_PAGE_MINIMAP, "MenuSect1"), !deployed);
    EXPECT_EQ(MinimapWholeMap, deployed ? 0 : 1);
    EXPECT_FLOAT_EQ(MinimapWidth, deployed ? 189 : 485);
  }
  LocalPlayerDeployed = 0;
}

TEST_F(cHudEquipmentTest, ADoubleClickOnTheChosenBaseSpawns) {
  Start();
  StartHud();
  hud->Side = 1;
  SessionStarted = 1;
  sMinimapObject* chosen = hud->AddMinimapObject(0, false, 1, true, cVector(243, 0, 300));
  sMinimapObject* other = hud->AddMinimapObject(0, false, 1, true, cVector(100, 0, 100));
  hud->SetMode(1);
  hud->Update();
  hud->SelectedSpawnBase = NodeOf(chosen);
  PointAt(other);
  hud->OnMapFrameClick();
  EXPECT_EQ(HudMode, 1) << "another base";
  EXPECT_EQ(RespawnChoiceActive, 0);

  PointAt(chosen);
  SessionStarted = 0;
  hud->OnMapFrameClick();
  EXPECT_EQ(HudMode, 1) << "no session";
  SessionStarted = 1;
  hud->OnMapFrameClick();
  EXPECT_EQ(HudMode, 2);
  EXPECT_EQ(RespawnChoiceActive, 1);
  EXPECT_EQ(hud->PendingSpawnBase, NodeOf(chosen));
  hud->RemoveMinimapObject(chosen);
  hud->RemoveMinimapObject(other);
}

// A click on a base of the side picks it, also one whose press and release both fell between two frames (the frame
// sees the button up again and only the reads' count of presses tells of it); the pointer alone picks nothing.
TEST_F(cHudEquipmentTest, AClickOnABasePicksItThoughItCameAndWentBetweenFrames) {
  Start();
  StartHud();
  hud->Side = 1;
  SessionStarted = 1;
  sMinimapObject* base = hud->AddMinimapObject(0, false, 1, true, cVector(243, 0, 300));
  hud->SetMode(1);
  hud->Update();
  PointAt(base);
  const struct {
    const char* what;
    int button;     // the button's state as the frame reads it
    bool pressed;   // a press was counted since the last frame
    bool picked;
  } clicks[] = {{"the pointer alone", KEY_STATE_UP, false, false},
                {"a press still held", KEY_STATE_PRESSED, true, true},
                {"a click between frames", KEY_STATE_UP, true, true}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.what);
    hud->ClearSpawnSelection();
    MouseButtonState = c.button;
    if (c.pressed) ++MousePressSerial;
    hud->Update();
    EXPECT_EQ(hud->SelectedSpawnBase, c.picked ? NodeOf(base) : nullptr);
    EXPECT_EQ(base->clickMark, c.picked ? 1 : 0);
    MouseButtonState = KEY_STATE_UP;
    hud->Update();  // the release
  }
  hud->RemoveMinimapObject(base);
}

}  // namespace
