// The HUD's clicks on the equipment, wait and scoreboard screens, the chat commit and the cast choice.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/ClientMessages.h"
#include "gui/ImageGrid.h"
#include "gui/InputBox.h"
#include "gui/MenuUtils.h"
#include "gui/PopUpMenu.h"
#include "platform/input/DirectInput.h"
#include "tests/game/MessageTestSupport.h"
#include "tests/menus/HudFixture.h"
#include "world/Gamma.h"

namespace {

// The HUD with a cast table of the test's own, a pop-up menu on the play HUD and a recorder of the chat sends.
class cHudEventsTest : public cHudTest {
 protected:
  void SetUp() override {
    cHudTest::SetUp();
    // The team-command menus by side, told apart by their first title.
    WriteFile("MenuDatas/PopUp_English_green.mnu", "BEGIN GreenMenu\nItem\nEND\n");
    WriteFile("MenuDatas/PopUp_English_red.mnu", "BEGIN RedMenu\nItem\nEND\n");
    std::string dat = ReadFile("MenuDatas/hud.dat");
    const size_t end = dat.find("END\n");
    ASSERT_NE(end, std::string::npos);
    dat.insert(end,
               "  { popupmenu popup1 text_layer HudText frame_layer HudLayer "
               "fontattrib_file_name \"Graphics\\MenuTextures\\font7s.fa\" x_pos -13 y_pos 5 visible 0 }\n");
    WriteFile("MenuDatas/hud.dat", dat);
    ClientMessageBuffer.buffer.Clean();
    cBase::SceneCastSet = 0;
    LeaderPlayerId = -1;
    Start();
    StartHud();
    for (sCastEntry& c : hud->CastTable) c = sCastEntry{};
  }
  void TearDown() override {
    ClearGameMessageHandlers();
    ClientMessageBuffer.buffer.Clean();
    cBase::ViewedSoldier = nullptr;
    for (sPlayerSlot& s : cBase::PlayerSlots) s.team = 0;
    LeaderPlayerId = -1;
    cBase::SceneCastSet = 0;
    cHudTest::TearDown();
  }
  void Click(const char* name) { hud->OnControlEvent(name, MENU_EVENT_CLICK, Element(HUD_PAGE_MINIMAP, name)); }
  // The messages of the client's open run.
  std::vector<test::sReceived> Sent() {
    test::RecordAllMessages();
    if (ClientMessageBuffer.buffer.GetSizeBits() > 0) test::ReadRun(ClientMessageBuffer.buffer, GAME_TO_SERVER, 0);
    return test::Received();
  }
  void CommitChat(const std::string& text, int toTeam) {
    hud->SetMode(0);
    if (toTeam)
      hud->OpenChatToTeam();
    else
      hud->OpenChatToAll();
    auto* box = dynamic_cast<cInputBox*>(Element(HUD_PAGE_HUD, "MsgBox"));
    ASSERT_NE(box, nullptr);
    box->SetLengthLimit(LABEL_MAX_LENGTH);  // the box's widest text, one past the chat's 255 characters
    box->SetCaption(text.c_str());
    hud->OnControlEvent("MsgBox", MENU_EVENT_CHANGED, box);
  }
};

TEST_F(cHudEventsTest, TheRespawnButtonByGameModeAndSpawn) {
  struct sCase {
    int gameMode;
    u8 deployed;
    int mode;
    u8 respawn;
    const char* chosen;
  } cases[] = {
      {GAME_MODE_DOMINATION, 0, 2, 1, ""},
      {GAME_MODE_TDM, 1, 0, 0, ""},
      {GAME_MODE_TDM, 0, 2, 1, "Scout"},
  };
  Cast(1, 0, "Scout", 2);
  for (const sCase& c : cases) {
    SetGameMode(c.gameMode);
    LocalPlayerDeployed = c.deployed;
    RespawnChoiceActive = c.deployed;
    ChosenCast[0] = 0;
    hud->SetMode(5);
    hud->OnControlEvent("txtToRespawn", MENU_EVENT_CLICK, nullptr);
    EXPECT_EQ(HudMode, c.mode) << c.gameMode << " " << int(c.deployed);
    EXPECT_EQ(RespawnChoiceActive, c.respawn) << c.gameMode << " " << int(c.deployed);
    EXPECT_STREQ(ChosenCast, c.chosen);
  }
  hud->OnControlEvent("txtToProfileManager", MENU_EVENT_CLICK, nullptr);
  EXPECT_EQ(HudMode, 1);
  hud->OnControlEvent("txtToRespawn", MENU_EVENT_FOCUS, nullptr);
  EXPECT_EQ(HudMode, 1) << "only clicks act";
}

TEST_F(cHudEventsTest, FactionButtonsLockUntilTheChangeTimeHasPassed) {
  hud->CastChangeTime = 2000;
  cGameEngine::SimulatedTime = 5000;
  hud->SetMode(1);
  Click("txtSynthar");
  EXPECT_EQ(hud->Side, 0);
  EXPECT_EQ(ChosenTeam, 0);
  EXPECT_EQ(Element(HUD_PAGE_MINIMAP, "imgSyntharBck")->opacity, 200);
  EXPECT_EQ(Element(HUD_PAGE_MINIMAP, "imgKessarkBck")->opacity, 0);
  EXPECT_FALSE(Element(HUD_PAGE_MINIMAP, "txtKessark")->IsEnabled());
  EXPECT_EQ(hud->SideButtonsLocked, 1);
  cGameEngine::SimulatedTime = 6999;
  hud->Update();
  EXPECT_FALSE(Element(HUD_PAGE_MINIMAP, "txtKessark")->IsEnabled());
  cGameEngine::SimulatedTime = 7000;
  hud->Update();
  EXPECT_TRUE(Element(HUD_PAGE_MINIMAP, "txtKessark")->IsEnabled());
  EXPECT_EQ(hud->SideButtonsLocked, 0);

  Click("txtKessark");
  EXPECT_EQ(hud->Side, 1);
  EXPECT_EQ(ChosenTeam, 1);
  EXPECT_EQ(Element(HUD_PAGE_MINIMAP, "imgSyntharBck")->opacity, 0);
  EXPECT_EQ(Element(HUD_PAGE_MINIMAP, "imgKessarkBck")->opacity, 200);
  EXPECT_FALSE(Element(HUD_PAGE_MINIMAP, "txtSynthar")->IsEnabled());
}

// Side 1's entries: 0 "A" class 2, 1 empty, 2 "Lead" class 3, 3 "Set" class 5, 4 "Odd" class 7, the rest empty.
TEST_F(cHudEventsTest, ClassSteppingWrapsAndOffersOnlyAllowedCasts) {
  struct sCase {
    const char* what;
    bool leader;
    int sceneSet, from, direction, to;
  } cases[] = {
      {"forward over an empty entry and the leader's cast", false, 0, 0, 1, 0},
      {"the leader reaches his cast", true, 0, 0, 1, 2},
      {"the scene's cast set is offered", false, 5, 0, 1, 3},
      {"forward from the last filled entry wraps to the first", true, 5, 3, 1, 0},
      {"backward from the first wraps to the last allowed", true, 5, 0, -1, 3},
      {"backward passes the leader's cast by", false, 0, 3, -1, 0},
      {"an entry out of the table starts from the first", false, 0, 77, 1, 0},
  };
  Cast(1, 0, "A", 2);
  Cast(1, 2, "Lead", 3);
  Cast(1, 3, "Set", 5);
  Cast(1, 4, "Odd", 7);
  hud->Side = 1;
  LocalPlayerSlot = 4;
  for (const sCase& c : cases) {
    LeaderPlayerId = c.leader ? 4 : 9;
    cBase::SceneCastSet = c.sceneSet;
    hud->CurrentCast[1] = c.from;
    Click(c.direction > 0 ? "btnClassRight" : "btnClassLeft");
    EXPECT_EQ(hud->CurrentCast[1], c.to) << c.what;
  }

  // A side without an allowed cast keeps its current entry.
  for (int n = 0; n < HUD_CASTS_A_SIDE; ++n) Cast(0, n, n % 2 ? "" : "Odd", 7);
  hud->Side = 0;
  hud->CurrentCast[0] = 4;
  Click("btnClassRight");
  Click("btnClassLeft");
  EXPECT_EQ(hud->CurrentCast[0], 4);
}

TEST_F(cHudEventsTest, WeaponArrowsWrapAndDoNothingWithoutWeapons) {
  sCastEntry& c = Cast(1, 0, "A", 2);
  c.primaryCount = 3;
  hud->Side = 1;
  hud->CurrentCast[1] = 0;
  Click("btnPrimaryLeft");
  EXPECT_EQ(c.currentPrimary, 2);
  Click("btnPrimaryRight");
  EXPECT_EQ(c.currentPrimary, 0);
  Click("btnPrimaryRight");
  EXPECT_EQ(c.currentPrimary, 1);
  Click("btnSecondaryRight");
  Click("btnSecondaryLeft");
  EXPECT_EQ(c.currentSecondary, 0) << "no secondary weapons";
  c.secondaryCount = 2;
  Click("btnSecondaryRight");
  Click("btnSecondaryRight");
  EXPECT_EQ(c.currentSecondary, 0);
  c.secondaryCount = 1000;  // a damaged count is no list
  Click("btnSecondaryRight");
  EXPECT_EQ(c.currentSecondary, 0);
}

// A label takes a click only once the mouse has given it the focus: the screens' text buttons must be tab stops.
TEST_F(cHudEventsTest, TheScreensTextButtonsTakeTheMouse) {
  const struct {
    int page;
    const char* name;
  } buttons[] = {{HUD_PAGE_MINIMAP, "txtSynthar"},         {HUD_PAGE_MINIMAP, "txtKessark"},
                 {HUD_PAGE_MINIMAP, "txtApply"},           {HUD_PAGE_MINIMAP, "txtEquipDisconnect"},
                 {HUD_PAGE_MINIMAP, "txtEquipOptions"},    {HUD_PAGE_TDM_OVER, "txtToProfileManager"},
                 {HUD_PAGE_SCORE_BOARD, "txtNextMap"},     {HUD_PAGE_SCORE_BOARD, "txtScoreBoardDisconnect"},
                 {HUD_PAGE_MISSION_END, "txtClickToContinue"}};
  for (const auto& b : buttons) {
    cMenuObject* e = Element(b.page, b.name);
    ASSERT_NE(e, nullptr) << b.name;
    EXPECT_TRUE(e->tabStop) << b.name;
  }
}

TEST_F(cHudEventsTest, DisconnectOptionsAndContinue) {
  ReturnToMenuRequest = 0;
  Click("txtEquipDisconnect");
  EXPECT_EQ(ReturnToMenuRequest, 1);
  ReturnToMenuRequest = 0;
  hud->OnControlEvent("txtScoreBoardDisconnect", MENU_EVENT_CLICK, nullptr);
  EXPECT_EQ(ReturnToMenuRequest, 1);
  ReturnToMenuRequest = 0;
  MenuPageRequest = -1;
  MenuActive = 0;
  Click("txtEquipOptions");
  EXPECT_EQ(MenuPageRequest, 17);
  EXPECT_EQ(MenuActive, 1);
  hud->OnControlEvent("txtClickToContinue", MENU_EVENT_CLICK, nullptr);
  EXPECT_EQ(HudMode, 4);
  MenuPageRequest = -1;
  MenuActive = 0;
}

TEST_F(cHudEventsTest, ApplyNeedsAPickedBaseOnlyWhileBasesAreShown) {
  Cast(1, 0, "Scout", 2);
  hud->Side = 1;
  hud->SetMode(1);
  sMinimapObject* base = hud->AddMinimapObject(0, false, 1, true, cVector(0, 0, 0));
  Click("txtApply");
  EXPECT_EQ(HudMode, 1) << "a base to pick first";
  EXPECT_EQ(RespawnChoiceActive, 0);
  EXPECT_STREQ(ChosenCast, "");

  hud->SelectedSpawnBase = hud->MinimapHead;
  Click("txtApply");
  EXPECT_EQ(HudMode, 2);
  EXPECT_EQ(RespawnChoiceActive, 1);
  EXPECT_EQ(hud->PendingSpawnBase, hud->MinimapHead);
  EXPECT_STREQ(ChosenCast, "Scout");

  // No base shown: the spawn goes ahead without one.
  RespawnChoiceActive = 0;
  hud->SetMode(1);
  hud->SelectedSpawnBase = nullptr;
  base->shown = 0;
  Click("txtApply");
  EXPECT_EQ(HudMode, 2);
  EXPECT_EQ(RespawnChoiceActive, 1);
  EXPECT_EQ(hud->PendingSpawnBase, nullptr);

  // Once spawned, Apply goes back to play and asks for nothing.
  RespawnChoiceActive = 0;
  LocalPlayerDeployed = 1;
  GammaEnabled = 0;
  hud->SetMode(1);
  Click("txtApply");
  EXPECT_EQ(HudMode, 0);
  EXPECT_EQ(GammaEnabled, 1);
  EXPECT_EQ(RespawnChoiceActive, 0);
  hud->RemoveMinimapObject(base);
}

// The Apply button's caption covers only its middle: a click anywhere on the button asks for the spawn, once, and
// not while the caption is disabled.
TEST_F(cHudEventsTest, AClickAnywhereOnTheApplyButtonApplies) {
  Cast(1, 0, "Scout", 2);
  hud->Side = 1;
  hud->SetMode(1);
  sMinimapObject* base = hud->AddMinimapObject(0, false, 1, true, cVector(0, 0, 0));
  cMenuPage* page = Page(HUD_PAGE_MINIMAP);
  const cMenuObject* button = Element(HUD_PAGE_MINIMAP, "btnApply");
  auto* caption = dynamic_cast<cLabel*>(Element(HUD_PAGE_MINIMAP, "txtApply"));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(caption, nullptr);
  caption->LoadFont("Graphics\\MenuTextures\\small.fa2");  // the fixture's font gives the caption its width
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  const cVector middle = button->GetPosition() + button->GetPageOffset();
  const float rimY = middle.y - button->GetHeight() * sy / 2 + 0.05f;  // inside the button's lower edge
  // The pointer moves there, then a press and release; the frame hands each of the page's events to the HUD.
  int applies = 0;
  auto clickAt = [&](float x, float y) {
    MenuMouseX = page->mouseX = x;
    MenuMouseY = page->mouseY = y;
    page->OnMouse(x, y);
    for (int buttons : {1, 3, 0}) page->OnMouseButton(x, y, buttons, 0, 0);
    char name[MENU_NAME_SIZE];
    int code = 0;
    cMenuObject* element = nullptr;
    while (page->PollEvent(name, &code, &element)) {
      if (code == MENU_EVENT_CLICK && (!std::strcmp(name, "btnApply") || !std::strcmp(name, "txtApply"))) ++applies;
      hud->OnControlEvent(name, code, element);
    }
    MenuMouseX = MenuMouseY = 0;
  };
  auto textPoint = [&] {
    // The caption's text lies about its base point; search its band for a point it answers.
    for (float dy = -1; dy <= 1; dy += 0.05f)
      for (float dx = -2; dx <= 2; dx += 0.05f)
        if (caption->HitTest(middle.x + dx, middle.y + dy)) return cVector(middle.x + dx, middle.y + dy, 0);
    return cVector(1e9f, 1e9f, 0);
  };
  const cVector text = textPoint();
  ASSERT_LT(text.x, 1e8f) << "the caption answers no point on its button";
  ASSERT_FALSE(caption->HitTest(middle.x, rimY)) << "the rim point lies on the caption";

  const struct {
    const char* where;
    float x, y;
  } points[] = {{"the button's rim", middle.x, rimY}, {"the caption", text.x, text.y}};
  for (const auto& p : points) {
    RespawnChoiceActive = 0;
    applies = 0;
    hud->SetMode(1);
    hud->SelectedSpawnBase = hud->MinimapHead;
    clickAt(p.x, p.y);
    EXPECT_EQ(applies, 1) << p.where;
    EXPECT_EQ(HudMode, 2) << p.where;
    EXPECT_EQ(RespawnChoiceActive, 1) << p.where;
    EXPECT_EQ(hud->PendingSpawnBase, hud->MinimapHead) << p.where;
  }

  RespawnChoiceActive = 0;
  hud->SetMode(1);
  hud->SetEnabled(HUD_PAGE_MINIMAP, "txtApply", false);
  clickAt(middle.x, rimY);
  EXPECT_EQ(HudMode, 1) << "a disabled Apply";
  EXPECT_EQ(RespawnChoiceActive, 0);
  hud->SetEnabled(HUD_PAGE_MINIMAP, "txtApply", true);
  hud->RemoveMinimapObject(base);
}

TEST_F(cHudEventsTest, TheChatCommitSendsOnceWithTheSlotAndTheSide) {
  struct sCase {
    const char* what;
    std::string text;
    int toTeam, slot;
    bool soldier;
    int id;  // 0: nothing sent
    int team;
    std::string sent;
  } cases[] = {
      {"an empty text", "", 0, 3, true, 0, 0, ""},
      {"to all", "hello", 0, 3, true, MSG_CL_CHAT_ALL, -1, "hello"},
      {"to the team, with the soldier's side", "go", 1, 3, true, MSG_CL_CHAT_TEAM, 1, "go"},
      {"to the team without a soldier: the slot's team", "go", 1, 3, false, MSG_CL_CHAT_TEAM, 0, "go"},
      {"without a local slot", "go", 1, -1, false, 0, 0, ""},
      {"a long text is cut", std::string(300, 'x'), 0, 3, true, MSG_CL_CHAT_ALL, -1, std::string(255, 'x')},
  };
  std::strcpy(cBase::PlayerSlots[3].name, "Me");
  cBase::PlayerSlots[3].team = 0;
  sFakeSoldier me({nullptr});
  me.record.team = 1;
  for (const sCase& c : cases) {
    ClientMessageBuffer.buffer.Clean();
    LocalPlayerSlot = c.slot;
    cBase::ViewedSoldier = c.soldier ? &me.record : nullptr;
    CommitChat(c.text, c.toTeam);
    EXPECT_FALSE(Shown(HUD_PAGE_HUD, "MsgBox")) << c.what;
    EXPECT_FALSE(Shown(HUD_PAGE_HUD, "txtMessage")) << c.what;
    EXPECT_EQ(ChatInputActive, 0) << c.what;
    for (int frame = 0; frame < 3; ++frame) hud->Update();  // the end of the editing sends nothing again
    const auto sent = Sent();
    if (c.id == 0) {
      EXPECT_TRUE(sent.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.what;
    const sGameMessage& m = sent[0].message;
    EXPECT_EQ(m.id, c.id) << c.what;
    EXPECT_EQ(m.GetU(0), 3u) << c.what;
    if (c.id == MSG_CL_CHAT_TEAM) {
      EXPECT_EQ(int(m.GetU(1)), c.team) << c.what;
    }
    EXPECT_EQ(m.GetText(0), c.sent) << c.what;
  }
  std::memset(cBase::PlayerSlots[3].name, 0, sizeof cBase::PlayerSlots[3].name);
}

// Enter ends the box's editing with a changed event; the commit ends it again, which must not raise a second one.
TEST_F(cHudEventsTest, AChatLineTypedAndEnteredGoesOutOnce) {
  std::strcpy(cBase::PlayerSlots[3].name, "Me");
  LocalPlayerSlot = 3;
  hud->SetMode(0);
  hud->OpenChatToAll();
  auto* box = dynamic_cast<cInputBox*>(Element(HUD_PAGE_HUD, "MsgBox"));
  ASSERT_NE(box, nullptr);
  box->SetFocus(true);
  for (int key : {DIK_H, DIK_I}) box->OnKey(key, 1, 0);
  box->OnKey(DIK_RETURN, 2, 0);
  // A frame hands on one event; the pages' focus events from the start come first.
  for (int frame = 0; frame < 64; ++frame) hud->Update();
  EXPECT_EQ(ChatInputActive, 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_STREQ(sent[0].message.GetText(0), "hi");
  std::memset(cBase::PlayerSlots[3].name, 0, sizeof cBase::PlayerSlots[3].name);
}

// The cast's kind, the team-command menus by side, the chosen weapons and the play HUD's layers; the team scores
// stay on their panel whatever the cast (once moved off it, to either side and below it).
TEST_F(cHudEventsTest, SelectCastByCastName) {
  struct sCase {
    const char* cast;
    int side, kind;
    const char* menu;
    const char* primary;
    const char* secondary;
    bool fkLayers, rce, scan, visorSides;
  } cases[] = {
      {"Fk", 0, 3, "RedMenu", "", "", true, true, true, false},
      {"VarkonS", 0, 1, "RedMenu", "Game_G3", "Game_Smaw", true, true, true, false},
      {"VarkonHeavy", 0, 1, "RedMenu", "Game_G3", "Game_Smaw", true, true, true, false},
      {"Gorran", 0, 4, "RedMenu", "", "", true, true, true, false},
      {"Infiltrator", 0, 2, "RedMenu", "Game_G3", "Game_Smaw", true, true, true, false},
      {"Scout", 1, 5, "GreenMenu", "Game_G3", "Game_Smaw", true, true, false, true},
      {"Brannoc", 1, 0, "GreenMenu", "Game_G3", "Game_Smaw", false, true, true, true},
      {"Marine", 1, 0, "GreenMenu", "Game_G3", "Game_Smaw", false, false, true, true},
      // The kind ignores the letter case; the weapons' exception for the two machines does not.
      {"fK", 0, 3, "RedMenu", "Game_G3", "Game_Smaw", true, true, true, false},
  };
  for (sHudWeapon& w : hud->WeaponNames) w = sHudWeapon{};
  std::strcpy(hud->WeaponNames[0].key, "First");
  std::strcpy(hud->WeaponNames[0].gameName, "Game_First");
  std::strcpy(hud->WeaponNames[4].key, "G3");
  std::strcpy(hud->WeaponNames[4].gameName, "Game_G3");
  std::strcpy(hud->WeaponNames[7].key, "SMAW");
  std::strcpy(hud->WeaponNames[7].gameName, "Game_Smaw");
  auto* popup = dynamic_cast<cPopUpMenu*>(Element(HUD_PAGE_HUD, "popup1"));
  ASSERT_NE(popup, nullptr);
  // The score panel's extent in menu units (its size is in pixels of the 800 x 600 page).
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  const cMenuObject* panel = Element(HUD_PAGE_HUD, "ScorePanel");
  ASSERT_NE(panel, nullptr);
  const cVector middle = panel->GetPosition();
  const float halfWidth = panel->GetWidth() * std::fabs(sx) / 2, halfHeight = panel->GetHeight() * std::fabs(sy) / 2;
  const auto onThePanel = [&](const char* name) {
    const cVector at = Element(HUD_PAGE_HUD, name)->GetPosition();
    return std::fabs(at.x - middle.x) < halfWidth && std::fabs(at.y - middle.y) < halfHeight;
  };
  for (const sCase& c : cases) {
    sCastEntry& e = Cast(c.side, 0, c.cast, 2);
    std::strcpy(e.primary[0], "G3");
    std::strcpy(e.secondary[0], "SMAW");
    e.primaryCount = e.secondaryCount = 1;
    hud->Side = c.side;
    hud->CurrentCast[c.side] = 0;
    hud->CastApplied = 0;
    Element(HUD_PAGE_HUD, "txtScan")->SetVisible(true);  // a soldier leaves the scan row as it was
    hud->SelectCast(c.cast);
    EXPECT_EQ(HudCastType, c.kind) << c.cast;
    EXPECT_EQ(hud->SideAtCastChoice, c.side) << c.cast;
    EXPECT_EQ(hud->CastApplied, 1) << c.cast;
    EXPECT_STREQ(ChosenCast, c.cast);
    EXPECT_STREQ(popup->GetList(0)->items[0].text, c.menu) << c.cast;
    EXPECT_STREQ(ChosenPrimaryWeapon, c.primary) << c.cast;
    EXPECT_STREQ(ChosenSecondaryWeapon, c.secondary) << c.cast;
    EXPECT_EQ(Shown(HUD_PAGE_HUD, "LayerFK_Hud"), c.fkLayers) << c.cast;
    EXPECT_EQ(Shown(HUD_PAGE_HUD, "LayerRCE"), c.rce) << c.cast;
    EXPECT_EQ(Shown(HUD_PAGE_HUD, "txtScan"), c.scan) << c.cast;
    EXPECT_FALSE(Shown(HUD_PAGE_HUD, "YRotateMeterFrame")) << c.cast;
    EXPECT_EQ(Shown(HUD_PAGE_HUD, "VS_Bal"), c.visorSides) << c.cast;
    EXPECT_EQ(Shown(HUD_PAGE_HUD, "LayerFK_XRotateMeter"), c.kind == 3) << c.cast;
    EXPECT_TRUE(onThePanel("Green_Team_Value")) << c.cast;
    EXPECT_TRUE(onThePanel("Red_Team_Value")) << c.cast;
    auto* grid = dynamic_cast<cImageGrid*>(Element(HUD_PAGE_HUD, "Bal_HUD_Bck"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColor() & 0xFFFFFF, 0x202020u) << c.cast;
    EXPECT_FALSE(GroupShown(HUD_PAGE_HUD, "Ravonix_Weapons")) << c.cast;
    Cast(c.side, 0, "", 0);
  }

  // A key the weapons table does not hold gets the table's first weapon.
  sCastEntry& e = Cast(1, 0, "Marine", 2);
  std::strcpy(e.primary[0], "Lost");
  e.primaryCount = 1;
  hud->Side = 1;
  hud->SelectCast("Marine");
  EXPECT_STREQ(ChosenPrimaryWeapon, "Game_First");
}

}  // namespace
