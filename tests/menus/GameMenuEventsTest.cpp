// The front end's control events: the dispatch tables, the live option bars, the session starts with their event
// orders, the server browser, the profile manager, the option pages' OK/Default/Back and the session end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "gui/Button.h"
#include "gui/Cheat.h"
#include "gui/Counter.h"
#include "gui/InputBox.h"
#include "gui/KeyNameBox.h"
#include "gui/Label.h"
#include "gui/ValueBar.h"
#include "gui/ListBox.h"
#include "gui/MenuFlags.h"
#include "gui/MenuMouse.h"
#include "gui/TextList.h"
#include "kernel/CommandLine.h"
#include "kernel/GameTasks.h"
#include "kernel/Variables.h"
#include "game/LocalControls.h"
#include "menus/MenuFiles.h"
#include "menus/MenuSceneDriver.h"
#include "network/NetMessage.h"
#include "platform/input/DirectInput.h"
#include "platform/sound/SoundDevice.h"
#include "platform/win/Module.h"
#include "tests/common/DiskFaults.h"
#include "tests/menus/FrontEndFixture.h"

namespace {

using test::ReadFile;
using test::WriteFile;
using tEvents = std::vector<std::pair<u32, void*>>;

// Calls OnControlEvent with a control's name and an event code, as if the player had used that
// control, then looks at the pages, the variables, the files and the posted events. Begin has to
// come first, because menu is null until StartMenu has run and the helpers below use it without a
// check. The tests that put the controller inside a cMenuSceneDriver call Start alone and work on
// the driver's own menu.
class cControlEventTest : public test::cFrontEndTest {
 protected:
  void SetUp() override {
    cFrontEndTest::SetUp();
    ResetGlobals();
  }
  void TearDown() override {
    ResetGlobals();
    cFrontEndTest::TearDown();
  }
  // These are globals of the whole program, so a value one test leaves behind would steer the
  // next: a CommandLineSession still at 1, for example, turns an ordinary session end into a quit.
  // That is why they are cleared both before and after a test, and between the command lines that
  // one test runs in turn.
  static void ResetGlobals() {
    QuitFlag = 0;
    SessionStarted = 0;
    MissionInfoPending = 0;
    TeamChoicePending = 0;
    CommandLineSession = 0;
    CommandLineOptions = sCommandLineOptions{};
    MenuActive = 0;
  }
  // The last call throws away whatever was posted while the menu started, so a test that reads
  // Posted afterwards sees only what its own steps caused.
  void Begin() {
    Start();
    StartMenu();
    Posted();
  }
  // The element of that name on any page (the slot pages first, then the dialogs).
  cMenuObject* Any(const char* name) const {
    // A slot may hold no page, hence the null check. The first page that knows the name wins, so
    // for a name used on several pages this gives the one in the lowest slot; use Element with a
    // slot to reach a particular one. Visibility plays no part.
    for (cMenuPage* page : menu->Pages)
      if (sMenuNode* node = page ? page->FindByName(name) : nullptr) return node->element;
    for (cMenuPage* page : {menu->ErrorPage, menu->InputFieldPage, menu->AreYouSurePage, menu->CursorPage})
      if (sMenuNode* node = page ? page->FindByName(name) : nullptr) return node->element;
    return nullptr;
  }
  // Goes straight to the controller and not through the pointer, so a control can be clicked while
  // its page is hidden. A name found nowhere is passed on with a null element.
  void Click(const char* name) { menu->OnControlEvent(name, MENU_EVENT_CLICK, Any(name)); }
  void Changed(const char* name) { menu->OnControlEvent(name, MENU_EVENT_CHANGED, Any(name)); }
  // Moves the bar without telling the controller. A test that wants the live reaction, such as a
  // monitor caption or a preview, has to call Changed as well.
  void SetBar(int slot, const char* name, int value) { ScrollSetValue(Element(slot, name), value, 0); }
  void Check(int slot, const char* name, bool on) { menu->SetChecked(slot, name, on); }
  cMenuObject* List(int slot, const char* name) const { return Element(slot, name); }
  // Reads the caption whether or not the error page is showing, so an old message can still be
  // read here. Where it matters that the player sees it, check the page's visibility too.
  std::string ErrorText() const {
    auto* label = dynamic_cast<cLabel*>(menu->ErrorPage->FindByName("ERROR")->element);
    return label->GetCaption();
  }
  // Leaves out the click events, so that the expected lists hold only the events with
  // consequences, in the order they were posted.
  static std::vector<u32> Ids(const tEvents& events) {
    std::vector<u32> ids;
    for (const auto& e : events)
      if (e.first != EV_MENU_CLICK) ids.push_back(e.first);
    return ids;
  }
  // A box still in edit mode is taken out of it first; then the whole caption is replaced at once,
  // without going through single keys. Tests about the typing itself use OnKey on the box.
  void Type(const char* text) {
    auto* box = dynamic_cast<cInputBox*>(menu->InputFieldPage->FindByName("Input")->element);
    if (box->IsEditing()) box->SetEditMode(0, 1);
    box->SetCaption(text);
  }
  void AddToCycle(const char* scene) {
    // A failed ASSERT in a helper only returns from the helper, so the test goes on and its own
    // checks have to notice the missing map.
    ASSERT_TRUE(ListGetItemCount(List(SLOT_CREATE_SERVER_S1, "AvaiableScenesList")) > 0);
    dynamic_cast<cListBox*>(List(SLOT_CREATE_SERVER_S1, "AvaiableScenesList"))->SelectByText(scene, 0);
    Click("Add");
  }
  // Takes the first map, which the page starts with, off the map cycle.
  void EmptyCycle() {
    // Works only while the cycle holds exactly one map, as it does after Begin: one row is taken
    // off and the list must then be empty. The events this causes are dropped, so they do not
    // appear in the caller's next Posted.
    ListSetSelected(List(SLOT_CREATE_SERVER_S1, "SelectedScenesList"), 0);
    Click("Sub");
    ASSERT_EQ(ListGetItemCount(List(SLOT_CREATE_SERVER_S1, "SelectedScenesList")), 0);
    Posted();
  }
  // Writes a default profile under this name and loads it back as the applied one, so the profile
  // has a file on disk that later saves can replace. Calling it again with the same name puts the
  // defaults back into both the file and the applied profile.
  void UseNamedProfile(const char* name) {
    sProfile p = DefaultProfile();
    std::strncpy(p.name, name, sizeof p.name - 1);
    ASSERT_TRUE(SaveProfileFile(ProfilePath(name).c_str(), p));
    menu->LoadProfile(&menu->AppliedProfile, ProfilePath(name).c_str(), 1);
  }
  // Decodes the file itself and not the profile in memory, so a check through this proves that the
  // value was really written.
  sProfile StoredProfile(const char* file) const {
    const std::string bytes = ReadFile(file);
    return DecodeProfile(reinterpret_cast<const u8*>(bytes.data()), int(bytes.size()));
  }
};

// ---- Dispatch ----------------------------------------------------------------------------------------------------

TEST_F(cControlEventTest, NamesAreExactAndTheCodePicksTheTable) {
  Begin();
  // Besides the working names, the rows try a different letter case, a trailing blank, other event
  // codes with a valid name, a code of 99 and an unknown name. All of these must leave the main
  // menu current.
  struct sCase {
    const char* name;
    int code;
    int pageAfter;  // the slot that is current afterwards
  } cases[] = {
      {"Options", MENU_EVENT_CLICK, SLOT_OPTIONS_MAIN},
      {"options", MENU_EVENT_CLICK, SLOT_MENU},
      {"Options ", MENU_EVENT_CLICK, SLOT_MENU},
      {"Options", MENU_EVENT_CHANGED, SLOT_MENU},
      {"Options", MENU_EVENT_DOUBLE_CLICK, SLOT_MENU},
      {"Options", MENU_EVENT_FOCUS, SLOT_MENU},
      {"Options", 99, SLOT_MENU},
      {"NoSuchButton", MENU_EVENT_CLICK, SLOT_MENU},
      {"Multiplayer", MENU_EVENT_CLICK, SLOT_MULTIPLAYER},
      {"SinglePlayer", MENU_EVENT_CLICK, SLOT_SINGLE_PLAYER},
      {"Profiles", MENU_EVENT_CLICK, SLOT_PROFILE_MANAGER},
  };
  for (const sCase& c : cases) {
    // Starting each row from the main menu makes "nothing happened" visible: the expected page of
    // a refused event is then the page set here, not one left over from the row before.
    menu->ShowPage(SLOT_MENU);
    // The element is null on purpose: opening a page depends on the name and the code alone.
    menu->OnControlEvent(c.name, c.code, nullptr);
    EXPECT_EQ(CurrentMenuPage, menu->Pages[c.pageAfter]) << c.name << " " << c.code;
    EXPECT_TRUE(menu->Pages[c.pageAfter]->IsActive()) << c.name;
    if (c.pageAfter != SLOT_MENU) {
      EXPECT_EQ(EditedMenuPage, CurrentMenuPage) << "the editor follows a click's page";
    }
  }
}

// The host page opens on a row the player can use: the cycle's first map, else the first map still free.
TEST_F(cControlEventTest, TheHostPageOpensWithAUsableMapSelected) {
  Begin();
  cMenuObject* available = List(SLOT_CREATE_SERVER_S1, "AvaiableScenesList");
  cMenuObject* cycle = List(SLOT_CREATE_SERVER_S1, "SelectedScenesList");
  Click("txtCreate");
  // Only one of the two lists holds a selection at a time. The cycle already has its first map, so
  // row 0 is selected there and the available list reports -1, which means no row.
  EXPECT_EQ(ListGetSelected(cycle), 0);
  EXPECT_EQ(ListGetSelected(available), -1);
  // The preview follows the selected row in Update and not in the click, so it can only be checked
  // after this call.
  menu->Update();
  EXPECT_STREQ(menu->PreviewSceneName, "Alpha") << "its picture is shown";
  EXPECT_TRUE(Element(SLOT_CREATE_SERVER_S1, "LittlePicture")->IsVisible());
  Click("Sub");
  ASSERT_EQ(ListGetItemCount(cycle), 0) << "the selected row acts at once";

  // An empty cycle: the first map that can be added.
  Click("txtBack");
  Click("txtCreate");
  // With nothing left in the cycle the selection moves to the other list, so that Add has a row to
  // work on straight away, as the next step shows.
  EXPECT_EQ(ListGetSelected(available), 0);
  Click("Add");
  EXPECT_EQ(ListGetItemCount(cycle), 1);

  // A row the player chose stays chosen.
  dynamic_cast<cListBox*>(available)->SelectByText("Gamma", 0);
  Click("txtBack");
  Click("txtCreate");
  // The cycle holds a map again by now. If the page did not keep the player's choice, it would
  // select row 0 of the cycle, as it did on the first opening, and Gamma would lose its selection.
  EXPECT_EQ(ListGetItemText(available, ListGetSelected(available), 0), "Gamma");
  EXPECT_EQ(ListGetSelected(cycle), -1);
}

TEST_F(cControlEventTest, DoubleClicksActAsTheirButtons) {
  Begin();
  // Alpha is the map the page starts with and a scene is taken into the cycle once, so these two
  // calls give two rows and not three.
  AddToCycle("Alpha");
  AddToCycle("Beta");
  cMenuObject* cycle = List(SLOT_CREATE_SERVER_S1, "SelectedScenesList");
  ASSERT_EQ(ListGetItemCount(cycle), 2);
  ListSetSelected(cycle, 0);
  // Acts like the Sub button on the selected row: Alpha leaves the cycle and Beta moves up to row
  // 0.
  menu->OnControlEvent("SelectedScenesList", MENU_EVENT_DOUBLE_CLICK, cycle);
  EXPECT_EQ(ListGetItemCount(cycle), 1);
  EXPECT_EQ(ListGetItemText(cycle, 0, 0), "Beta");
  EXPECT_EQ(ListGetItemHighlight(List(SLOT_CREATE_SERVER_S1, "AvaiableScenesList"), 0), 1) << "Alpha is free again";
  menu->OnControlEvent("AvaiableScenesList", MENU_EVENT_DOUBLE_CLICK, nullptr);  // nothing selected: no row
  EXPECT_EQ(ListGetItemCount(cycle), 1);

  UseNamedProfile("Dora");
  menu->FillProfileList();
  menu->OnControlEvent("ProfilesList", MENU_EVENT_DOUBLE_CLICK, nullptr);
  // Using a profile does not change the page at once but starts timer 7, so the running timer is
  // the sign that the double click did what the button does.
  EXPECT_TRUE(cGameEngine::RunningTimer(7)) << "a double click on a profile uses it";
}

// ---- Changed events ----------------------------------------------------------------------------------------------

// Each volume's level bar follows its scroll bar, and the arrow keys on the level bar set the volume, the monitor and
// the scroll bar (which reads back the same percent).
TEST_F(cControlEventTest, VolumeLevelBarsAndScrollBarsFollowEachOther) {
  Begin();
  auto* level = dynamic_cast<cValueBar*>(Element(SLOT_SOUND, "MasterVolumeLevel"));
  ASSERT_NE(level, nullptr);
  cMenuObject* master = Element(SLOT_SOUND, "MasterVolumeScroll");
  ScrollSetValue(master, ScrollGetMaxValue(master) / 2, 0);
  Changed("MasterVolumeScroll");
  EXPECT_EQ(level->GetValue(), 50);
  level->SetFocus(true);
  // One step of the bar is one percent, so 13 presses to the left take it from 50 to 37.
  for (int i = 0; i < 13; ++i) level->OnKey(DIK_LEFT, 1, 0);
  // The bar only records the event in itself. Nothing hands it to the controller here, so the test
  // does so two lines further down.
  ASSERT_EQ(level->event, MENU_EVENT_CHANGED);
  Posted();
  menu->OnControlEvent("MasterVolumeLevel", MENU_EVENT_CHANGED, level);
  EXPECT_EQ(menu->EditedSettings.masterVolume, 37);
  // The event carries a pointer into the edited settings, not a copy of the number, so the
  // receiver reads the value that stands there at the time it looks.
  EXPECT_EQ(Posted(), (tEvents{{EV_SFX_MASTER_VOLUME, &menu->EditedSettings.masterVolume}}));
  EXPECT_EQ(Caption(SLOT_SOUND, "txtMasterVMonitor"), "37%");
  // Sends the value the other way round: the scroll bar was set from 37 percent and must give 37
  // again. A rounding loss between the two scales would show here as a neighbouring number.
  Changed("MasterVolumeScroll");
  EXPECT_EQ(menu->EditedSettings.masterVolume, 37);
  EXPECT_EQ(level->GetValue(), 37);
}

TEST_F(cControlEventTest, LiveBarsWriteTheEditedRecordsAndTheirMonitors) {
  Begin();
  // MaxPlayerScroll bounds the minimum players.
  for (auto [value, largest] : {std::pair{30, 24}, std::pair{24, 24}, std::pair{10, 10}}) {
    // The minimum can go as high as the maximum but not above 24: 30 gives 24, 24 gives 24 and 10
    // gives 10.
    SetBar(SLOT_CREATE_SERVER_S1, "MaxPlayerScroll", value);
    Changed("MaxPlayerScroll");
    EXPECT_EQ(ScrollGetMaxValue(Element(SLOT_CREATE_SERVER_S1, "MinPlayerScroll")), largest) << value;
  }
  // Volumes point into the edited settings and show a percentage, or "Off" at 0.
  cMenuObject* master = Element(SLOT_SOUND, "MasterVolumeScroll");
  ScrollSetValue(master, ScrollGetMaxValue(master) / 2, 0);
  Changed("MasterVolumeScroll");
  const tEvents events = Posted();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (std::pair<u32, void*>{EV_SFX_MASTER_VOLUME, &menu->EditedSettings.masterVolume}));
  EXPECT_EQ(menu->EditedSettings.masterVolume, 50);
  EXPECT_EQ(Caption(SLOT_SOUND, "txtMasterVMonitor"), "50%");
  // A live change marks the settings as modified. The OK button of the sound page depends on this
  // mark, as it leaves without saving when nothing was changed.
  EXPECT_EQ(menu->SettingsModified, 1);
  ScrollSetValue(Element(SLOT_SOUND, "MusicVolumeScroll"), 0, 0);
  Changed("MusicVolumeScroll");
  EXPECT_EQ(Caption(SLOT_SOUND, "txtMusicVMonitor"), Text("u120b"));
  // Brightness previews at once; the variable counts the other way.
  cMenuObject* brightness = Element(SLOT_VIDEO, "BrightnessScroll");
  ScrollSetValue(brightness, ScrollGetMaxValue(brightness), 0);
  Changed("BrightnessScroll");
  // At the right end the setting is 1.5 while the variable is 0.5, so a brighter setting means a
  // smaller variable. Code that reads the variable must not take it for the setting.
  EXPECT_FLOAT_EQ(menu->EditedSettings.brightness, 1.5f);
  EXPECT_FLOAT_EQ(cVariables::GetFloat("Graphics.Brightness"), 0.5f);
  // A bar whose largest value is 0 gives 0, never NaN.
  for (const char* name : {"MinimapTransScroll"}) {
    // The number passed is one more than the largest value, so 1 leaves 0 as the only position.
    // The share of the way along the bar would then be 0 divided by 0, which has to come out as 0.
    ScrollSetMaxValue(Element(SLOT_GAME_SETTINGS, name), 1, 0);
    Changed(name);
    EXPECT_EQ(menu->EditedProfile.minimapTransparency, 0.0f);
    EXPECT_EQ(Caption(SLOT_GAME_SETTINGS, "txtMinimapTransMonitor"), Text("u120b"));
  }
  ScrollSetMaxValue(Element(SLOT_SOUND, "EffectsVolumeScroll"), 1, 0);
  Changed("EffectsVolumeScroll");
  EXPECT_EQ(menu->EditedSettings.effectVolume, 0);
  ScrollSetMaxValue(Element(SLOT_VIDEO, "GammaScroll"), 1, 0);
  Changed("GammaScroll");
  // Gamma does not start at zero: the left end of its bar stands for 0.5, so that is what a bar
  // with a single position gives.
  EXPECT_FLOAT_EQ(menu->EditedSettings.gamma, 0.5f);
  // Bot skills name their level; other values leave the caption.
  for (auto [skill, key] : {std::pair{0, "u126"}, std::pair{2, "u128"}}) {
    SetBar(SLOT_CREATE_SERVER_S1, "BotSkills", skill);
    Changed("BotSkills");
    EXPECT_EQ(Caption(SLOT_CREATE_SERVER_S1, "LabelBotSkillsFok"), Text(key));
  }
}

TEST_F(cControlEventTest, KeyBoxesMoveTheirTwins) {
  Begin();
  menu->OpenOptionsPage(SLOT_CONTROLLS);
  struct sCase {
    const char* box;
    const char* twin;
  } cases[] = {{"KeyStrafeLeftSec", "FKStrafeLeftSec"}, {"UsePri", "EnterOrExitPri"}, {"EnterOrExitSec", "UseSec"}};
  // The key goes up before each use, giving 31, 32 and 33. With a key of its own for each row, a
  // twin that still holds an earlier key cannot pass by chance.
  int key = 30;
  for (const sCase& c : cases) {
    KeyBoxSetKey(Element(SLOT_CONTROLLS, c.box), ++key);
    // Cleared for each row, because the mark would otherwise still be set from the row before and
    // the check below would prove nothing.
    menu->ProfileModified = 0;
    Changed(c.box);
    EXPECT_EQ(KeyBoxGetKey(Element(SLOT_CONTROLLS, c.twin)), key) << c.box;
    EXPECT_EQ(menu->ProfileModified, 1);
  }
  menu->ProfileModified = 0;
  Changed("KeyJumpPri");
  EXPECT_EQ(menu->ProfileModified, 1) << "a box without a twin still updates the profile";
}

// Every action the player controls read, but the mission information on its reserved key, is rebound on the
// Controlls page: its tab shows its box (and hides the other groups), the box takes a fresh key, OK applies it, and
// the player controls then act on the new key. Entering a vehicle shares its key with Use, checked there.
TEST_F(cControlEventTest, EveryActionIsReboundFromItsTab) {
  Begin();
  Click("txtControlls");
  struct sCase {
    const char* tab;
    const char* box;
    int action;  // -1: a box with no action of its own
  };
  // Rows with an action of -1 are rebound through their tab like the others, but the second loop
  // passes over them since they have no action to ask for.
  constexpr sCase cases[] = {
      {"tabMovement", "KeyForwardPri", BIND_FORWARD},       {"tabMovement", "KeyBackwardSec", BIND_BACKWARD},
      {"tabMovement", "KeyStrafeLeftPri", BIND_STRAFE_LEFT}, {"tabMovement", "KeyStrafeRightSec", BIND_STRAFE_RIGHT},
      {"tabMovement", "KeyJumpPri", BIND_JUMP},             {"tabMovement", "KeyCrouchSec", BIND_CROUCH},
      {"tabMovement", "KeyWalkPri", BIND_WALK},             {"tabFK", "FKForwardPri", -1},
      {"tabFK", "FKStrafeRightSec", -1},                    {"tabFK", "FKUpPri", BIND_FK_UP},
      {"tabFK", "FKDownSec", BIND_FK_DOWN},                 {"tabFK", "EnterOrExitPri", -1},
      {"tabVehicles", "AcceleratePri", BIND_ACCELERATE},    {"tabVehicles", "BrakeSec", BIND_BRAKE},
      {"tabVehicles", "TurnLeftPri", BIND_TURN_LEFT},       {"tabVehicles", "TurnRightPri", BIND_TURN_RIGHT},
      {"tabVehicles", "HandBrakeSec", BIND_HAND_BRAKE},     {"tabVehicles", "ChangeViewPri", BIND_CHANGE_CAMERA},
      {"tabAction", "FirePri", BIND_FIRE},                  {"tabAction", "AltFireSec", BIND_ALT_FIRE},
      {"tabAction", "NextWeaponPri", BIND_NEXT_WEAPON},     {"tabAction", "PrevWeaponPri", BIND_PREVIOUS_WEAPON},
      {"tabAction", "ReloadSec", BIND_RELOAD},              {"tabAction", "UsePri", BIND_USE},
      {"tabAction", "BinocularPri", BIND_BINOCULAR},        {"tabAction", "ZoomInSec", BIND_ZOOM_IN},
      {"tabAction", "ZoomOutPri", BIND_ZOOM_OUT},           {"tabOther", "TalkToTeamPri", BIND_TALK_TO_TEAM},
      {"tabOther", "TalkToAllSec", BIND_TALK_TO_ALL},       {"tabOther", "MapZoomPri", BIND_MAP_ZOOM},
  };
  // Keys no default binding uses, one per case.
  constexpr int FRESH[] = {DIK_U, DIK_O, DIK_P, DIK_H, DIK_J, DIK_K, DIK_L, DIK_Z, DIK_B, DIK_N, DIK_Y,
                           DIK_F, 12,    13,    39,    40,    41,    43,    51,    52,    53,    71,
                           72,    73,    74,    75,    76,    77,    78,    79};
  // Both loops walk the keys in step with the rows, so key n belongs to row n and a shorter key
  // list would be read past its end. The keys also have to differ from each other and from the
  // defaults, or an action could answer to another row's binding.
  static_assert(std::size(FRESH) >= std::size(cases));
  cMenuPage* page = menu->Pages[SLOT_CONTROLLS];
  int n = 0;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.box);
    Click(c.tab);
    auto* box = dynamic_cast<cKeyNameBox*>(Element(SLOT_CONTROLLS, c.box));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShown());
    // One box from each tab stands for its group. Those in the same group as the tested box are
    // passed over; the rest must be hidden, which shows that the tab really switched the groups
    // and did not just add one.
    for (const char* other : {"KeyJumpPri", "FKUpPri", "BrakePri", "ReloadPri", "MapZoomPri"})
      if (sMenuNode* node = page->FindByName(other); node && std::strcmp(node->element->GetGroup(), box->GetGroup())) {
        EXPECT_FALSE(node->element->IsShown()) << other;
      }
    const int key = FRESH[n++];
    page->SetFocusByName(c.box);
    // Return makes the focused box wait for a key, and the next key it receives becomes the
    // binding. Without the first press the fresh key would not be taken as a new binding.
    box->OnKey(DIK_RETURN, 1, 0);
    box->OnKey(key, 1, 0);
    ASSERT_EQ(box->GetKey(), key);
    char name[MENU_NAME_SIZE];
    int code = 0;
    cMenuObject* element = nullptr;
    bool changed = false;
    // Empties the page's own event queue into the controller by hand, as no Update runs in this
    // loop. Other events may come along with the one expected, so they are all passed on, and the
    // flag is set only by a change from this very box.
    while (page->PollEvent(name, &code, &element)) {
      changed |= element == box && code == MENU_EVENT_CHANGED;
      menu->OnControlEvent(name, code, element);
    }
    EXPECT_TRUE(changed);
  }
  // Pressed once after all rows, so the new bindings have to stand side by side in the edited
  // profile and not just work one at a time.
  Click("txtControlsOk");

  // Has to come after OK, because the player controls are to act on the bindings that OK applied
  // and not on the earlier ones.
  InitLocalControls();
  BindingKeyboardState = KEY_STATE_PRESSED;
  n = 0;
  for (const sCase& c : cases) {
    const int key = FRESH[n++];
    if (c.action < 0) continue;
    SCOPED_TRACE(c.box);
    // The high bit is how DirectInput marks a key that is down. The key is let go again before the
    // next row, so that each action is tested with its own key alone.
    cInput::Keys[key] = 0x80;
    EXPECT_EQ(ActionState(c.action), KEY_STATE_PRESSED);
    cInput::Keys[key] = 0;
  }
  BindingKeyboardState = KEY_STATE_NONE;
  // The player controls made the two secondaries the front end never writes; later tests compare the variables.
  for (const char* name : {"Controls.NextWeapon_Sec", "Controls.PreviousWeapon_Sec"}) cVariables::UnregisterAVar(name);
}

// The pointer sprite is drawn with its tip, its centre, on the point a click acts on.
TEST_F(cControlEventTest, ThePointersTipIsWhereAClickActs) {
  Begin();
  MenuMouseX = 3.5f;
  MenuMouseY = -2.25f;
  // The sprite takes over the pointer's position in Update, so both axes are set first. The two
  // values differ in size and sign, which would expose swapped or mirrored axes.
  menu->Update();
  cMenuObject* pointer = menu->CursorPage->FindByName("Cursor")->element;
  EXPECT_FLOAT_EQ(pointer->GetPosition().x, 3.5f);
  EXPECT_FLOAT_EQ(pointer->GetPosition().y, -2.25f);
  MenuMouseX = MenuMouseY = 0;
}

// ---- Clicks ------------------------------------------------------------------------------------------------------

TEST_F(cControlEventTest, CrosshairStepsStopAtTheEnds) {
  Begin();
  for (const char* arrow : {"imgLeft", "imgRight"}) ASSERT_NE(Element(SLOT_GAME_SETTINGS, arrow), nullptr) << arrow;
  for (auto [type, button] : {std::pair{0, "imgLeft"}, std::pair{3, "imgRight"}}) {
    // Types run from 0 to 3. Left at 0 and right at 3 must do nothing at all: neither wrap round
    // to the other end nor mark the profile as modified.
    menu->EditedProfile.crosshairType = type;
    menu->ProfileModified = 0;
    Click(button);
    EXPECT_EQ(menu->EditedProfile.crosshairType, type);
    EXPECT_EQ(menu->ProfileModified, 0);
  }
  Click("imgLeft");
  // The loop above ended with type 3, so one step to the left gives 2. Types count from 0 and the
  // pictures from 1, which is why the marker now has to stand at imgCross3.
  EXPECT_EQ(menu->EditedProfile.crosshairType, 2);
  EXPECT_EQ(Element(SLOT_GAME_SETTINGS, "imgCrossSel")->GetPosition().x,
            Element(SLOT_GAME_SETTINGS, "imgCross3")->GetPosition().x);
  // The state of the button is set before the click is sent, because the handler reads it: an
  // unchecked button gives 0 in the profile.
  Check(SLOT_GAME_SETTINGS, "btnWeapons", false);
  Click("btnWeapons");
  EXPECT_EQ(menu->EditedProfile.fpsWeapon, 0);
  Click("BtnLAN");
  EXPECT_EQ(menu->EditedProfile.bandwidth, 3);
}

TEST_F(cControlEventTest, HardwareSoundOffClearsEaxAndOnRestoresItOnlyWithSupport) {
  // Runs twice: first with the sound device as the fixture sets it up, then with no hardware
  // channels at all.
  for (int channels : {-1, 0}) {
    if (channels == 0) {
      // The menu goes down before the sound manager it works with, and the number of channels
      // changes while the manager is stopped. Begin then starts both again, so the second round
      // sees a device without hardware channels from the start.
      menu->Done();
      cSoundManager::Done();
      platform::SoundKitSetHardwareChannels(0);
    }
    Begin();
    // What the manager reports right after the start decides what is expected below. Switching
    // hardware sound back on may bring EAX back only if it was there to begin with.
    const bool eax = cSoundManager::GetEAX();
    Check(SLOT_SOUND, "BtnUseHardware", false);
    Click("BtnUseHardware");
    EXPECT_EQ(menu->EditedSettings.eax, 0);
    EXPECT_FALSE(Enabled(SLOT_SOUND, "BtnUseEax"));
    Check(SLOT_SOUND, "BtnUseHardware", true);
    Click("BtnUseHardware");
    EXPECT_EQ(menu->EditedSettings.hardwareSound, 1);
    EXPECT_EQ(menu->EditedSettings.eax, eax ? 1 : 0) << channels;
    EXPECT_EQ(Enabled(SLOT_SOUND, "BtnUseEax"), eax) << channels;
  }
}

TEST_F(cControlEventTest, QuitAsksAndLeavesBySession) {
  Begin();
  menu->ShowPage(SLOT_MENU);
  Click("AreNo");  // not opened by Quit: nothing
  EXPECT_TRUE(menu->Pages[SLOT_MENU]->IsActive());
  // The page below stays in place but stops being active, so it takes no input while the question
  // is open; No gives the activity back and hides the question.
  Click("Quit");
  EXPECT_FALSE(menu->Pages[SLOT_MENU]->IsActive());
  EXPECT_TRUE(menu->AreYouSurePage->IsVisible());
  Click("AreNo");
  EXPECT_TRUE(menu->Pages[SLOT_MENU]->IsActive());
  EXPECT_FALSE(menu->AreYouSurePage->IsVisible());

  // A pending page switch dies with the quit: its timer is idle afterwards.
  cGameEngine::InitTimer(7, EV_MENU_TIMER);
  cGameEngine::StartTimer(7, 150);
  Click("AreYes");
  // With no session running there is nothing to wait for, so the program may end at once and no
  // network event is posted.
  EXPECT_EQ(QuitFlag, 1);
  EXPECT_FALSE(cGameEngine::RunningTimer(7));
  EXPECT_TRUE(Posted().empty());

  QuitFlag = 0;
  // Role 0 is the hosting side. A quit now only marks itself as pending and asks the network to
  // stop; the program ends later, when the end of the session is reported. Setting QuitFlag here
  // would cut the session off before it had closed.
  menu->Role = 0;
  Click("AreYes");
  EXPECT_EQ(QuitFlag, 0);
  EXPECT_EQ(menu->QuitPending, 1);
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_NET_STOP});
  // Role 1 is a client, which logs out where a host stops the server. Leaving the game this way
  // also takes back the pending quit from the step above, so the end of this session leads to the
  // menu and not out of the program.
  menu->Role = 1;
  Click("txtEquipBack");
  EXPECT_EQ(menu->QuitPending, 0);
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_NET_LOGOUT});
}

TEST_F(cControlEventTest, CreditsStartFromTheTop) {
  Begin();
  menu->ShowPage(SLOT_MENU);
  // Puts the first line where an earlier run of the credits might have left it, so the check below
  // proves that the click sets the start position and does not merely find it unchanged.
  Element(SLOT_CREDITS, "txtCredits1")->SetPosition(0, 50, 0);
  Click("Credits");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_CREDITS]);
  EXPECT_FLOAT_EQ(Element(SLOT_CREDITS, "txtCredits1")->GetPosition().y, -14);
  EXPECT_EQ(menu->CreditsRunning, 1);
  EXPECT_FALSE(menu->CursorPage->IsVisible());
  EXPECT_EQ(cVariables::GetInt("Menu.CreditsVisible"), 1);
}

// ---- Session starts ----------------------------------------------------------------------------------------------

TEST_F(cControlEventTest, SinglePlayerStartsFromTheSceneRecord) {
  Begin();
  menu->ShowPage(SLOT_SINGLE_PLAYER);
  // A marker value: the refused starts below must leave it at 77, which shows that the scene is
  // checked before any variable of the game is written.
  cVariables::CreateAVar("GamePlay.GreenBotNumber", 77);
  ListSetSelected(List(SLOT_SINGLE_PLAYER, "SinglePlayerScenesList"), -1);
  // Done twice because closing the error must leave everything ready for it to appear again, with
  // the same page to return to.
  for (int i = 0; i < 2; ++i) {
    Click("txtStartSingle");
    EXPECT_EQ(ErrorText(), "Please Select Scene!");
    EXPECT_TRUE(menu->ErrorPage->IsVisible());
    EXPECT_EQ(menu->ErrorReturnPage, menu->Pages[SLOT_SINGLE_PLAYER]);
    Click("ErrorOk");
  }
  EXPECT_EQ(cVariables::GetInt("GamePlay.GreenBotNumber"), 77);
  EXPECT_EQ(SessionStarted, 0);
  EXPECT_TRUE(Posted().empty());

  // The profile's respawn time is brought into the range 1 to 500 when it is saved: 0 becomes 1
  // and 600 becomes 500.
  for (auto [respawn, saved] : {std::pair{0, 1}, std::pair{600, 500}}) {
    UseNamedProfile("Solo");
    menu->AppliedProfile.respawnTime = respawn;
    // A limit that must not reach the game: a single-player start sets the frag limit to 0
    // whatever the profile says, as checked further down.
    menu->AppliedProfile.fragLimit = 9;
    menu->ShowPage(SLOT_SINGLE_PLAYER);
    dynamic_cast<cListBox*>(List(SLOT_SINGLE_PLAYER, "SinglePlayerScenesList"))->SelectByText("Alpha", 0);
    Click("txtStartSingle");
    EXPECT_EQ(StoredProfile("profiles/Solo.pro").respawnTime, saved);
    const tEvents events = Posted();
    // The order matters to the receivers: the menu is left first, the session exists before
    // anybody logs in to it, and the player's name is known before the login.
    ASSERT_EQ(Ids(events), (std::vector<u32>{EV_MENU_LEAVE, EV_NET_START_SESSION, EV_NET_SET_USER_INFO, EV_NET_LOGIN}));
    // The event points at the menu's own record, so that record has to stay alive and unchanged
    // until the session has read it.
    EXPECT_EQ(events[1].second, &menu->ServerInfo);
    EXPECT_STREQ(static_cast<const char*>(events[2].second), "Solo");
    // The player's program runs the server itself, so the login goes to the same machine.
    EXPECT_STREQ(static_cast<const char*>(events[3].second), "localhost");
  }
  const sServerInfo& info = menu->ServerInfo;
  EXPECT_STREQ(info.hostName, "Single");
  EXPECT_STREQ(info.mapName, "alpha");
  EXPECT_EQ(info.maxPlayers, 32);
  EXPECT_EQ(info.locked, 1);
  EXPECT_EQ(info.dedicated, 0);
  EXPECT_EQ(info.publicList, 0);
  // These come from Alpha's line in SCENES, which holds 4, 5 and 15: 4 red bots, 5 green ones and
  // a respawn time of 15. The profile's 600 from the last round plays no part in the running game.
  EXPECT_EQ(cVariables::GetInt("GamePlay.GreenBotNumber"), 5);
  EXPECT_EQ(cVariables::GetInt("GamePlay.RedBotNumber"), 4);
  EXPECT_EQ(cVariables::GetInt("GamePlay.RespawnWaveTime"), 15);
  EXPECT_EQ(cVariables::GetInt("GamePlay.TimeLimit"), 1200);
  EXPECT_EQ(cVariables::GetInt("GamePlay.FragLimit"), 0);
  EXPECT_EQ(cVariables::GetInt("GamePlay.Single"), 1);
  EXPECT_EQ(cVariables::GetInt("GamePlay.BotSkills"), 1);
  EXPECT_EQ(SessionStarted, 1);
  EXPECT_EQ(TeamChoicePending, 1);
  EXPECT_EQ(MissionInfoPending, 0);
  EXPECT_EQ(cBase::SceneCastSet, 1);
  EXPECT_EQ(menu->Role, 0);
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_LOADING]);
  EXPECT_FALSE(menu->CursorPage->IsVisible());
}

TEST_F(cControlEventTest, HostingFillsTheVariablesAndTheServerDescription) {
  // Green gets balance tenths of the minimum players, rounded down, and red the rest: 24 with a
  // balance of 3 gives 7 and 17, and with 5 gives 12 and 12. Without bots both are 0. The time
  // limit is typed in minutes and stored in seconds, so "15" becomes 900 and a text that is no
  // number becomes 0. In mode 1, the mission, both limits are 0 and the mission information is
  // marked as pending.
  struct sCase {
    const char* start;
    int mode, minPlayers, balance;
    bool bots, dedicated;
    const char* timeLimit;
    int green, red, timeVar, fragVar;
    u8 mission;
  } cases[] = {
      {"txtStartServerLocal", 0, 24, 5, true, false, "15", 12, 12, 900, 7, 0},
      {"txtStartServerLocal", 2, 24, 3, true, false, "15", 7, 17, 900, 7, 0},
      {"txtStartServerInternet", 0, 24, 3, false, false, "x", 0, 0, 0, 7, 0},
      {"txtStartServerInternet", 1, 10, 5, true, false, "15", 5, 5, 0, 0, 1},
  };
  Begin();
  EmptyCycle();
  UseNamedProfile("Host");
  AddToCycle("Beta");
  AddToCycle("Beta");  // the list takes a scene once
  AddToCycle("Gamma");
  EXPECT_EQ(ListGetItemCount(List(SLOT_CREATE_SERVER_S1, "SelectedScenesList")), 2);
  Posted();
  for (const sCase& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " mode " + std::to_string(c.mode));
    // A local start leaves the bandwidth at 3 and the network type buttons disabled, so both are
    // put back before the next row; otherwise an internet row would inherit them.
    cVariables::CreateAVar("Network.Bandwidth", 0);
    menu->SetNetworkTypeEnabled(true);
    menu->ShowPage(SLOT_CREATE_SERVER_S1);
    menu->AppliedProfile.gameMode = c.mode;
    menu->AppliedProfile.dedicatedServer = c.dedicated;
    cMenuObject* balance = Element(SLOT_CREATE_SERVER_S1, "TeamBalancingScroll");
    ASSERT_EQ(ScrollGetMaxValue(balance), 10);
    SetBar(SLOT_CREATE_SERVER_S1, "MaxPlayerScroll", 32);
    // SetBar sends no changed event, so the bound that MaxPlayerScroll normally puts on this bar
    // has to be set by hand. The number is one more than the largest value: 25 allows 24.
    ScrollSetMaxValue(Element(SLOT_CREATE_SERVER_S1, "MinPlayerScroll"), 25, 0);
    SetBar(SLOT_CREATE_SERVER_S1, "MinPlayerScroll", c.minPlayers);
    ScrollSetValue(balance, c.balance, 0);
    Check(SLOT_CREATE_SERVER_S1, "EnableBots", c.bots);
    // A respawn time of 0 is set on purpose: the game gets at least 1, as the check of
    // RespawnWaveTime shows.
    SetBar(SLOT_CREATE_SERVER_S1, "RespawnTimeScroll", 0);
    menu->SetCaption(SLOT_CREATE_SERVER_S1, "InputFragLimit", "7");
    menu->SetCaption(SLOT_CREATE_SERVER_S1, "InputTimeLimit", c.timeLimit);
    menu->SetCaption(SLOT_CREATE_SERVER_S1, "InputServerName", "A server name longer than fifteen");
    Click(c.start);
    const tEvents events = Posted();
    const u32 login = c.dedicated ? EV_NET_DEDICATED_LOGIN : EV_NET_LOGIN;
    ASSERT_EQ(Ids(events), (std::vector<u32>{EV_MENU_LEAVE, EV_NET_START_SESSION, EV_NET_SET_USER_INFO, login}));
    EXPECT_STREQ(static_cast<const char*>(events[2].second), "Host");
    EXPECT_EQ(cVariables::GetInt("GamePlay.GreenBotNumber"), c.green);
    EXPECT_EQ(cVariables::GetInt("GamePlay.RedBotNumber"), c.red);
    EXPECT_EQ(cVariables::GetInt("GamePlay.TimeLimit"), c.timeVar);
    EXPECT_EQ(cVariables::GetInt("GamePlay.FragLimit"), c.fragVar);
    EXPECT_EQ(cVariables::GetInt("GamePlay.RespawnWaveTime"), 1);
    EXPECT_EQ(cVariables::GetInt("GamePlay.GameMode"), c.mode);
    EXPECT_EQ(MissionInfoPending, c.mission);
    EXPECT_EQ(StoredProfile("profiles/Host.pro").fragLimit, 7) << "the numbers are kept even for a mission";
    const sServerInfo& info = menu->ServerInfo;
    // Names are cut to 15 characters, which here ends just after the first letter of "longer".
    EXPECT_STREQ(info.hostName, "A server name l");
    // The session starts on the first map of the cycle, so the description names Beta; the list
    // checked below keeps Beta and Gamma in the order they were added.
    EXPECT_STREQ(info.mapName, "beta");
    EXPECT_EQ(info.maxPlayers, 32);
    EXPECT_EQ(info.gameType, c.mode);
    EXPECT_EQ(info.dedicated, c.dedicated ? 1 : 0);
    EXPECT_EQ(info.publicList, std::strcmp(c.start, "txtStartServerInternet") == 0 ? 1 : 0);
    EXPECT_EQ(info.locked, 0);
    EXPECT_STREQ(MapCycleList[0], "Beta");
    EXPECT_STREQ(MapCycleList[1], "Gamma");
    const bool local = std::strcmp(c.start, "txtStartServerLocal") == 0;
    // A local game runs at class 3 and locks the choice of connection type, while an internet game
    // leaves the bandwidth and the buttons alone.
    EXPECT_EQ(cVariables::GetInt("Network.Bandwidth"), local ? 3 : 0);
    EXPECT_EQ(Enabled(SLOT_GAME_SETTINGS, "BtnModem"), !local);
  }
}

// A dedicated server is started as the command line starts one, a program of its own with the page's settings (so
// it opens no window, GL device or sound); this program then ends. A start that fails keeps the page with an error.
TEST_F(cControlEventTest, HostingADedicatedServerStartsItAsItsOwnProgramAndQuits) {
  // Static, so that the replacement below can reach both without capturing anything.
  static std::vector<std::string> started;
  static long answer = 0;
  const auto previous = cGameMenu::StartProgram;
  // Takes the place of the real start of a program: it notes the program and its arguments in one
  // list and gives back the answer the round has chosen, so no process is created.
  cGameMenu::StartProgram = [](const std::string& program, const std::vector<std::string>& args) {
    started = args;
    started.insert(started.begin(), program);
    return answer;
  };
  Begin();
  EmptyCycle();
  UseNamedProfile("Host");
  AddToCycle("Gamma");
  AddToCycle("Beta");
  // The command line names maps by their place in the scene table, and the subtraction gives that
  // place. Gamma comes first because it was added first.
  const std::string maps = std::to_string(FindSceneByName("Gamma") - SceneTable) + " " +
                           std::to_string(FindSceneByName("Beta") - SceneTable);
  // A negative answer stands for a start that failed, a positive one for the number of the new
  // process. The failure comes first, as this round must leave the page usable for the next.
  for (const long pid : {-1L, 4321L}) {
    SCOPED_TRACE(pid);
    answer = pid;
    // Emptied for each round, or the arguments of the failed start could still satisfy the
    // comparison of the second.
    started.clear();
    menu->ShowPage(SLOT_CREATE_SERVER_S1);
    menu->AppliedProfile.gameMode = 2;
    menu->AppliedProfile.dedicatedServer = 1;
    SetBar(SLOT_CREATE_SERVER_S1, "MaxPlayerScroll", 32);
    ScrollSetMaxValue(Element(SLOT_CREATE_SERVER_S1, "MinPlayerScroll"), 25, 0);
    SetBar(SLOT_CREATE_SERVER_S1, "MinPlayerScroll", 12);
    ScrollSetValue(Element(SLOT_CREATE_SERVER_S1, "TeamBalancingScroll"), 3, 0);
    Check(SLOT_CREATE_SERVER_S1, "EnableBots", true);
    SetBar(SLOT_CREATE_SERVER_S1, "RespawnTimeScroll", 20);
    menu->SetCaption(SLOT_CREATE_SERVER_S1, "InputFragLimit", "7");
    menu->SetCaption(SLOT_CREATE_SERVER_S1, "InputTimeLimit", "15");
    menu->SetCaption(SLOT_CREATE_SERVER_S1, "InputServerName", "A server name longer than fifteen");
    Posted();
    // A local game stays off the internet list as the page's own server would.
    const bool local = pid < 0;
    Click(local ? "txtStartServerLocal" : "txtStartServerInternet");
    // Compared as a whole list, so the order of the options counts too. The name is cut to 15
    // characters as for a game hosted in this program, and the respawn time and bot skill are read
    // from the applied profile after the click, which by then holds the page's values.
    std::vector<std::string> expected = {
        platform::ProgramPath(), "-profile", "Host", "-server", "A server name l", "-maps", maps, "-dedicated",
        "-gamemode", "2", "-maxplayers", "32", "-respawntime", std::to_string(menu->AppliedProfile.respawnTime),
        "-botskills", std::to_string(menu->AppliedProfile.botSkill), "-teambalancing", "3", "-minplayers", "12",
        "-timelimit", "15", "-fraglimit", "7", "-bots"};
    if (local) expected.push_back("-local");
    expected.insert(expected.end(), {"-log", "dedicated.log"});
    EXPECT_EQ(started, expected);
    for (const auto& e : Posted()) EXPECT_NE(e.first, u32(EV_NET_DEDICATED_LOGIN)) << "no server in this program";
    // This program may only end once the other one runs. After a failed start the flag stays 0 and
    // the player gets the error.
    EXPECT_EQ(QuitFlag, pid > 0 ? 1 : 0);
    if (pid < 0) {
      EXPECT_EQ(ErrorText(), "The dedicated server did not start.");
      Click("ErrorOk");
    }
  }
  QuitFlag = 0;
  cGameMenu::StartProgram = previous;
}

TEST_F(cControlEventTest, HostingWithoutMapsShowsTheError) {
  Begin();
  EmptyCycle();
  menu->ShowPage(SLOT_CREATE_SERVER_S1);
  Click("txtStartServerLocal");
  EXPECT_EQ(ErrorText(), Text("h100"));
  // The host page is held inactive behind the error, and nothing is posted: the missing maps are
  // noticed before any session is opened, so there is nothing to undo when the player closes the
  // message.
  EXPECT_FALSE(menu->Pages[SLOT_CREATE_SERVER_S1]->IsActive());
  EXPECT_TRUE(Posted().empty());
  Click("ErrorOk");
  EXPECT_TRUE(menu->Pages[SLOT_CREATE_SERVER_S1]->IsActive());
}

// ---- Server browser ----------------------------------------------------------------------------------------------

TEST_F(cControlEventTest, ServerRowsGetNumberedNames) {
  Begin();
  cMenuObject* list = List(SLOT_JOIN_LAN, "ServersList");
  auto row = [&](int i) { return ListGetItemText(list, i, 0); };
  // A server's answer holds its address, name, players, scene, ping and game mode. In the row,
  // column 0 is the name, 1 the players, 2 the mode, 3 the scene's title, 4 its size letter and 5
  // the ping.
  menu->AddServerRow("10.0.0.1:60005 \"N\" 1/8 \"alpha\" 30 0");
  ASSERT_EQ(ListGetItemCount(list), 1);
  EXPECT_EQ(row(0), "N");
  // A second server of the same name gives the first one a number too: the row shown as "N" turns
  // into "N(1)" and the new one becomes "N(2)".
  menu->AddServerRow("10.0.0.2:60005 \"N\" 2/8 \"alpha\" 40 1");
  ASSERT_EQ(ListGetItemCount(list), 2);
  EXPECT_EQ(row(0), "N(1)");
  EXPECT_EQ(row(1), "N(2)");
  menu->AddServerRow("10.0.0.3:60005 \"n\" 3/8 \"beta\" 50 7");
  ASSERT_EQ(ListGetItemCount(list), 3);
  EXPECT_EQ(row(2), "N(3)") << "names are shown in capitals";
  // Game mode 7 has no short name, so a dash is shown; the mode 2 further down appears as "TDM".
  EXPECT_EQ(ListGetItemText(list, 2, 2), "-");
  EXPECT_EQ(ListGetItemText(list, 2, 3), "Beta");
  EXPECT_EQ(ListGetItemText(list, 2, 4), "M");
  // The address tells servers apart, not the name. The row is found again although its shown name
  // is "N(1)" by now, and its players, ping and stored answer are replaced.
  menu->AddServerRow("10.0.0.1:60005 \"N\" 5/8 \"alpha\" 31 0");
  ASSERT_EQ(ListGetItemCount(list), 3) << "the first server found again updates N(1)";
  EXPECT_EQ(ListGetItemText(list, 0, 1), "5/8");
  EXPECT_EQ(ListGetItemText(list, 0, 5), "31");
  // The row keeps the whole answer as its tag, so the address can be found again although no
  // column shows it.
  EXPECT_EQ(ListGetItemTag(list, 0), "10.0.0.1:60005 \"N\" 5/8 \"alpha\" 31 0");
  menu->AddServerRow("10.0.0.9:60005 \"Other\" 1/8 \"nowhere\" 30 0");
  EXPECT_EQ(ListGetItemCount(list), 3) << "a scene not in the table gives no row";

  ListClear(list);
  menu->AddServerRow("10.0.0.1:60005 \"Solo\" 1/8 \"alpha\" 30 2");
  menu->AddServerRow("10.0.0.1:60005 \"Solo\" 2/8 \"alpha\" 20 2");
  // Found again under the same address, a server must not be counted as a second one of its name,
  // so the row gets no number.
  ASSERT_EQ(ListGetItemCount(list), 1) << "the same server twice keeps one row";
  EXPECT_EQ(ListGetItemText(list, 0, 1), "2/8");
  EXPECT_EQ(ListGetItemText(list, 0, 2), "TDM");
}

// The main menu's code: typing it shows the team's greeting; a wrong letter on the way starts it over.
TEST_F(cControlEventTest, TypingTheTeamsCodeOnTheMainMenuShowsItsGreeting) {
  Begin();
  menu->ShowPage(SLOT_MENU);
  cMenuObject* greeting = Element(SLOT_MENU, "txtCheat");
  auto* code = dynamic_cast<cCheat*>(Element(SLOT_MENU, "MenuCheat"));
  ASSERT_NE(greeting, nullptr);
  ASSERT_NE(code, nullptr);
  // Update runs after each key, because the controller looks at the typed code there and not in
  // OnKey.
  auto type = [&](std::initializer_list<int> keys) {
    for (int key : keys) {
      code->OnKey(key, 1, 0);
      code->OnKey(key, 2, 0);
      menu->Update();
    }
  };
  // The second A is the wrong letter. What follows must not complete the code, and the full code
  // typed afterwards has to work without anything being reset in between.
  type({DIK_R, DIK_A, DIK_A, DIK_V, DIK_X});
  EXPECT_FALSE(greeting->IsVisible());
  type({DIK_R, DIK_A, DIK_V, DIK_X});
  EXPECT_TRUE(greeting->IsVisible());
  EXPECT_EQ(dynamic_cast<cLabel*>(greeting)->GetCaption(), std::string(menu->Text("cr101")));
}

// Offline the local search finds nothing: after a while the browser says so instead of showing an empty list.
TEST_F(cControlEventTest, AnEmptySearchSaysThatNoServerAnswered) {
  Begin();
  cMenuObject* notice = Element(SLOT_JOIN_LAN, "txtNoServer");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(dynamic_cast<cLabel*>(notice)->GetCaption(), std::string(menu->Text("jl113")));
  menu->OpenBrowser(0, false);
  // Page changes wait for the menu timer. This call completes the change at once, which the notice
  // needs since it belongs to the open browser page.
  menu->FinishPageTransition();
  u32 start = menu->SearchStartTime;
  // The time is handed in, so no real waiting is needed. One unit before the limit the notice is
  // still hidden; exactly at the limit it appears.
  menu->UpdateSearchNotice(start + SERVER_SEARCH_PATIENCE - 1);
  EXPECT_FALSE(notice->IsVisible()) << "still waiting";
  menu->UpdateSearchNotice(start + SERVER_SEARCH_PATIENCE);
  EXPECT_TRUE(notice->IsVisible());
  auto* found = dynamic_cast<cCounter*>(Element(SLOT_JOIN_LAN, "ServersFound"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetValue(), 0);
  // A late answer replaces the notice and is counted; a refresh waits again.
  menu->AddServerRow("10.0.0.1:60005 \"N\" 1/8 \"alpha\" 30 0");
  menu->UpdateSearchNotice(start + 2 * SERVER_SEARCH_PATIENCE);
  EXPECT_FALSE(notice->IsVisible());
  EXPECT_EQ(found->GetValue(), 1);
  menu->RefreshBrowser();
  // A refresh sets a new start time, so it has to be read again; the old one would make the wait
  // look long over.
  start = menu->SearchStartTime;
  menu->UpdateSearchNotice(start + 1);
  EXPECT_FALSE(notice->IsVisible());
  menu->UpdateSearchNotice(start + SERVER_SEARCH_PATIENCE);
  EXPECT_TRUE(notice->IsVisible());
  // Only on the browser.
  menu->CloseBrowser();
  menu->FinishPageTransition();
  menu->UpdateSearchNotice(start + 3 * SERVER_SEARCH_PATIENCE);
  EXPECT_FALSE(notice->IsVisible());
}

TEST_F(cControlEventTest, HostileServerTextsStayInBounds) {
  Begin();
  cMenuObject* list = List(SLOT_JOIN_LAN, "ServersList");
  const std::string longName(1000, 'x');
  const std::string tokens20 = [] {
    std::string t;
    for (int i = 0; i < 20; ++i) t += "1.2.3.4:5 ";
    return t;
  }();
  // The number of rows is the running total, as the list is not cleared between the cases: a text
  // that is refused repeats the number before it.
  struct sCase {
    std::string text;
    int rows;  // rows afterwards
  } cases[] = {
      {std::string(1000, 'a'), 0},
      {"1.2.3.4:5 \"two\"", 0},
      {"1.2.3.4:5 \"" + longName + "\" 1/2 \"alpha\" 3 0", 0},  // cut to 255 characters: the fields are gone
      {"1.2.3.4:5 \"" + std::string(80, 'y') + "\" 1/2 \"alpha\" 3 0", 1},
      {"1.2.3.4:6 \"A\" 1/2 \"alpha\" 3 0 " + tokens20, 2},
      {"1.2.3.4:7 \"unbalanced 1/2 alpha 3 0", 2},
      {"1.2.3.4:8 \"B(1)\" 1/2 \"alpha\" 3 0", 3},
      {"1.2.3.4:9 \"B\" 1/2 \"alpha\" 3 0", 4},
      {"1.2.3.4:10 \"B\" 1/2 \"alpha\" 3 0", 5},
  };
  for (const sCase& c : cases) {
    menu->AddServerRow(c.text.c_str());
    EXPECT_EQ(ListGetItemCount(list), c.rows) << c.text.substr(0, 40);
  }
  // A name of 80 characters is kept to 63 and shown in capitals.
  EXPECT_EQ(ListGetItemText(list, 0, 0), std::string(63, 'Y'));
  // A server that itself calls itself "B(1)" takes part in the numbering, so the two plain "B"
  // servers after it must not be given that name again; the last one ends up as "B(3)".
  EXPECT_EQ(ListGetItemText(list, 4, 0), "B(3)");
  // No answer at all is simply passed over; the test only asks that the call returns.
  menu->AddServerRow(nullptr);
}

TEST_F(cControlEventTest, TheBrowserOpensSortsAndJoins) {
  Begin();
  UseNamedProfile("Guest");
  menu->ShowPage(SLOT_MULTIPLAYER);
  Click("txtJoinLAN");
  // Searching needs an open session, so it is started before the search is posted. Only the login
  // is left for the moment of joining.
  EXPECT_EQ(Ids(Posted()), (std::vector<u32>{EV_NET_START_SESSION, EV_NET_SEARCH_LAN}));
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_JOIN_LAN]);
  EXPECT_EQ(menu->Role, 1);
  EXPECT_EQ(Caption(SLOT_JOIN_LAN, "txtTitle"), Text("309"));
  auto checked = [&](int slot, const char* name) { return IsCheckedElement(menu->Find(slot, name)); };
  EXPECT_TRUE(checked(SLOT_JOIN_LAN, "btnLocal"));
  EXPECT_FALSE(checked(SLOT_JOIN_LAN, "btnInternet"));
  ASSERT_NE(Element(SLOT_JOIN_TO_SERVER_S1, "txtBrowser"), nullptr) << "the join-by-address page links the browser";
  Click("txtBrowser");
  // The page is already open and its session running, so the link only has to show it.
  EXPECT_TRUE(Posted().empty()) << "no second session or search while the browser is shown";

  cMenuObject* list = List(SLOT_JOIN_LAN, "ServersList");
  menu->AddServerRow("10.0.0.1:60005 \"B\" 1/8 \"alpha\" 30 0");
  menu->AddServerRow("10.0.0.2:60005 \"A\" 1/8 \"beta\" 20 0");
  menu->AddServerRow("10.0.0.3:60005 \"C\" 1/8 \"gamma\" 10 0");
  Click("txtName");
  // The first click on a heading sorts upwards, giving A, B, C. The second turns that round, so C,
  // the server whose address ends in .3, stands in the first row when it is joined later.
  EXPECT_EQ(ListGetItemText(list, 0, 0), "A");
  Click("txtName");
  EXPECT_EQ(ListGetItemText(list, 0, 0), "C") << "the same column again reverses";

  Click("txtJoin");
  // Nothing is selected yet, so joining has no target and the player is told so.
  EXPECT_EQ(ErrorText(), Text("h102"));
  Click("ErrorOk");
  // A press on the first row, through the page as the pointer gives it, selects that row.
  {
    auto* box = dynamic_cast<cListBox*>(list);
    ASSERT_NE(box, nullptr);
    // The position in the list box is relative to the page, so the page's offset is added. The
    // height is left at the box's own position, which lies on the first row.
    const cVector at = box->GetPosition() + box->GetPageOffset();
    cMenuPage* page = menu->Pages[SLOT_JOIN_LAN];
    // Both the global pointer and the page's own copy are set, because the page is driven directly
    // here and nothing copies the one to the other. The globals go back to 0 afterwards.
    MenuMouseX = page->mouseX = at.x + box->GetWidth() / 2;
    MenuMouseY = page->mouseY = at.y;
    for (int buttons : {1, 3, 0}) page->OnMouseButton(MenuMouseX, MenuMouseY, buttons, 0, 0);
    MenuMouseX = MenuMouseY = 0;
    EXPECT_EQ(ListGetSelected(list), 0);
  }
  Click("txtJoin");
  const tEvents events = Posted();
  // No session start this time: the one opened with the browser is still running and is used for
  // the login.
  ASSERT_EQ(Ids(events), (std::vector<u32>{EV_MENU_LEAVE, EV_NET_SET_USER_INFO, EV_NET_LOGIN}));
  EXPECT_STREQ(static_cast<const char*>(events[1].second), "Guest");
  EXPECT_STREQ(static_cast<const char*>(events[2].second), "10.0.0.3:60005");
  // The server came from the local search, so the game runs at the local class and the connection
  // buttons are locked, just as for a local game hosted here.
  EXPECT_EQ(cVariables::GetInt("Network.Bandwidth"), 3);
  EXPECT_FALSE(Enabled(SLOT_GAME_SETTINGS, "BtnLAN"));
  EXPECT_EQ(SessionStarted, 1);
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_LOADING]);

  menu->ShowPage(SLOT_JOIN_LAN);
  Click("txtJoinBack");
  // Leaving the browser without joining has to close the session that was opened for the search,
  // and the role goes back to -1, meaning none.
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_NET_CLOSE_SESSION});
  EXPECT_EQ(menu->Role, -1);
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_MULTIPLAYER]);
  Click("txtJoinInternet");
  EXPECT_EQ(Ids(Posted()), (std::vector<u32>{EV_NET_START_SESSION, EV_NET_SEARCH_INTERNET}));
  EXPECT_EQ(Caption(SLOT_JOIN_LAN, "txtTitle"), Text("310"));
  EXPECT_FALSE(checked(SLOT_JOIN_LAN, "btnLocal"));
  EXPECT_TRUE(checked(SLOT_JOIN_LAN, "btnInternet"));

  // A profile brings its choices onto both local/internet pairs.
  for (int choice : {1, 0}) {
    sProfile p = menu->AppliedProfile;
    // One choice goes into both fields, so the hosting pair and the browsing pair can be checked
    // together: 0 is local, 1 is the internet.
    p.hostingNetwork = p.serverListSource = choice;
    ASSERT_TRUE(SaveProfileFile("profiles\\Guest.pro", p));
    sProfile loaded;
    // The profile is read into a local record, yet the buttons on the pages follow it. The applied
    // profile stays as it was.
    menu->LoadProfile(&loaded, "profiles\\Guest.pro", 1);
    EXPECT_EQ(checked(SLOT_CREATE_SERVER_S1, "btnLocalc"), choice == 0) << choice;
    EXPECT_EQ(checked(SLOT_CREATE_SERVER_S1, "btnInternetc"), choice == 1) << choice;
    EXPECT_EQ(checked(SLOT_JOIN_LAN, "btnLocal"), choice == 0) << choice;
    EXPECT_EQ(checked(SLOT_JOIN_LAN, "btnInternet"), choice == 1) << choice;
  }
}

TEST_F(cControlEventTest, TheAddressJoinListsServersAndJoinsTheChosenOne) {
  Begin();
  UseNamedProfile("Guest");
  menu->ShowPage(SLOT_MULTIPLAYER);
  Click("txtJoinAddress");
  // This page searches the local network as well, so found servers appear beside the addresses the
  // player types.
  EXPECT_EQ(Ids(Posted()), (std::vector<u32>{EV_NET_START_SESSION, EV_NET_SEARCH_LAN}));
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_JOIN_TO_SERVER_S1]);
  EXPECT_FALSE(menu->Pages[SLOT_MULTIPLAYER]->IsVisible());
  EXPECT_EQ(menu->Role, 1);
  EXPECT_EQ(Caption(SLOT_JOIN_TO_SERVER_S1, "ClientPlayerName"), "Guest");
  auto* servers = dynamic_cast<cTextList*>(Element(SLOT_JOIN_TO_SERVER_S1, "ServersList"));
  ASSERT_NE(servers, nullptr);

  // A found server is listed once, even when found again; one whose scene is unknown is not; a typed address joins.
  menu->AddServerRow("10.0.0.1:60005 \"B\" 1/8 \"alpha\" 30 0");
  menu->AddServerRow("10.0.0.1:60005 \"B\" 2/8 \"alpha\" 20 0");
  menu->AddServerRow("10.0.0.9:60005 \"X\" 1/8 \"nowhere\" 30 0");
  auto* address = dynamic_cast<cInputBox*>(Element(SLOT_JOIN_TO_SERVER_S1, "InputAddress"));
  ASSERT_NE(address, nullptr);
  address->SetCaption("192.168.1.7");
  // Sent twice: an address already in the list must not be added again. Together with this
  // machine's own entry and the one found server that makes three items.
  Changed("InputAddress");
  Changed("InputAddress");
  ASSERT_EQ(servers->GetItemCount(), 3);
  EXPECT_STREQ(servers->GetItem(0)->GetCaption(), "localhost:60005");
  EXPECT_STREQ(servers->GetItem(1)->GetCaption(), "10.0.0.1:60005");
  EXPECT_STREQ(servers->GetItem(2)->GetCaption(), "192.168.1.7");
  EXPECT_TRUE(Posted().empty());

  Click("ServersList_Item");
  EXPECT_TRUE(Posted().empty()) << "no item chosen";
  // The name on the page was taken from the profile, but the player may change it there. It is the
  // page's text that goes out with the login, so "Rider" is expected and not "Guest".
  dynamic_cast<cLabel*>(Element(SLOT_JOIN_TO_SERVER_S1, "ClientPlayerName"))->SetCaption("Rider");
  // The focused item is the chosen one, so without this line the click finds no address to join.
  servers->GetItem(2)->SetFocus(true);
  Click("ServersList_Item");
  const tEvents events = Posted();
  ASSERT_EQ(Ids(events), (std::vector<u32>{EV_MENU_LEAVE, EV_NET_SET_USER_INFO, EV_NET_LOGIN}));
  EXPECT_STREQ(static_cast<const char*>(events[1].second), "Rider");
  // An address typed without a port is given the standard one before the login, although the list
  // shows it as it was typed.
  EXPECT_STREQ(static_cast<const char*>(events[2].second), "192.168.1.7:60005");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_LOADING]);
  EXPECT_FALSE(menu->Pages[SLOT_JOIN_TO_SERVER_S1]->IsVisible());
  EXPECT_EQ(SessionStarted, 1);

  // Back closes the session; opening again starts from this machine alone, and the list stops at eight items.
  menu->ShowPage(SLOT_JOIN_TO_SERVER_S1);
  Click("txtJoinBack");
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_NET_CLOSE_SESSION});
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_MULTIPLAYER]);
  Click("txtJoinAddress");
  EXPECT_EQ(servers->GetItemCount(), 1);
  for (int i = 0; i < 12; ++i) menu->AddJoinAddress(("10.1.0." + std::to_string(i)).c_str());
  EXPECT_EQ(servers->GetItemCount(), 8);
  // The list already holds this machine, so only seven of the twelve addresses fit. They are
  // numbered from 0, which makes the last one end in 6.
  EXPECT_STREQ(servers->GetItem(7)->GetCaption(), "10.1.0.6");
}

TEST_F(cControlEventTest, TheNetworkAndMapCyclePagesOpenAndReturn) {
  Begin();
  menu->ShowPage(SLOT_OPTIONS_MAIN);
  Click("txtNetwork");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_NETWORK]);
  EXPECT_FALSE(menu->Pages[SLOT_OPTIONS_MAIN]->IsVisible());
  Click("txtNetworkBack");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_OPTIONS_MAIN]);
  EXPECT_FALSE(menu->Pages[SLOT_NETWORK]->IsVisible());
  EXPECT_TRUE(Ids(Posted()).empty());

  menu->ShowPage(SLOT_CREATE_SERVER_S1);
  Click("txtMapList");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_CREATE_SERVER_S2]);
  Click("txtCreate");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_CREATE_SERVER_S1]);
  EXPECT_FALSE(menu->Pages[SLOT_CREATE_SERVER_S2]->IsVisible());
  // Looking through the pages opens no session, so there is still no role.
  EXPECT_EQ(menu->Role, -1);

  // The hosting bars show their numbers as they move.
  SetBar(SLOT_CREATE_SERVER_S1, "RespawnTimeScroll", 30);
  Changed("RespawnTimeScroll");
  EXPECT_EQ(Caption(SLOT_CREATE_SERVER_S1, "LabelRespawnTime"), "30");
  SetBar(SLOT_CREATE_SERVER_S1, "MaxPlayerScroll", 10);
  Changed("MaxPlayerScroll");
  // The label of the minimum is checked too, because lowering the maximum can push the other bar
  // down and its label then has to follow.
  EXPECT_EQ(Caption(SLOT_CREATE_SERVER_S1, "LabelMaxPlayer"), "10");
  EXPECT_EQ(Caption(SLOT_CREATE_SERVER_S1, "LabelMinPlayer"),
            std::to_string(ScrollGetValue(Element(SLOT_CREATE_SERVER_S1, "MinPlayerScroll"))));
}

// ---- Profiles ----------------------------------------------------------------------------------------------------

TEST_F(cControlEventTest, NewProfilesRefuseTakenAndUnusableNames) {
  Begin();
  UseNamedProfile("Anna");
  menu->FillProfileList();
  cMenuObject* list = List(SLOT_PROFILE_MANAGER, "ProfilesList");
  // "ANNA" differs from the existing profile only in letter case and counts as taken. The others
  // are empty or hold characters that could lead to another folder or do not belong in a file
  // name.
  for (const char* name : {"ANNA", "", "../x", "a/b", "a\\b", "..", "a\"b", "c:d"}) {
    SCOPED_TRACE(name);
    menu->ShowPage(SLOT_PROFILE_MANAGER);
    Click("NewProfile");
    EXPECT_EQ(CurrentMenuPage, menu->InputFieldPage);
    Type(name);
    Click("InputOk");
    EXPECT_TRUE(menu->ErrorPage->IsVisible());
    EXPECT_EQ(ErrorText(), Text("h103"));
    // The error leads back to the input box and not to the profile list, so the player can correct
    // the name; that is why the box is cancelled separately afterwards.
    EXPECT_EQ(menu->ErrorReturnPage, menu->InputFieldPage);
    Click("ErrorOk");
    Click("InputCancel");
    EXPECT_EQ(ListGetItemCount(list), 1);
  }
  // From inside the profile folder "../x" would lead one level up, so that is where a file made by
  // mistake would be.
  EXPECT_FALSE(std::filesystem::exists("x.pro"));
  EXPECT_FALSE(std::filesystem::exists("profiles/a"));
  // Counts the entries in the folder: Anna's file must be the only one, whatever name a refused
  // profile might have been saved under.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("profiles"), {}), 1);

  menu->ShowPage(SLOT_PROFILE_MANAGER);
  Click("NewProfile");
  Type("Bert");
  Changed("Input");  // the box's commit acts as OK
  EXPECT_EQ(ListGetItemCount(list), 2);
  EXPECT_EQ(ListGetItemText(list, -1, 0), "Bert");
  EXPECT_EQ(StoredProfile("profiles/Bert.pro").name, std::string("Bert"));
  EXPECT_FALSE(menu->InputFieldPage->IsVisible());
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_PROFILE_MANAGER]);
}

// The new profile's box suggests a name; the keys the player types replace it rather than add to it.
TEST_F(cControlEventTest, ANewProfileTakesTheNameTypedOverTheSuggestion) {
  Begin();
  menu->FillProfileList();
  menu->ShowPage(SLOT_PROFILE_MANAGER);
  Click("NewProfile");
  auto* box = dynamic_cast<cInputBox*>(menu->InputFieldPage->FindByName("Input")->element);
  ASSERT_NE(box, nullptr);
  // The underscore at the end is the cursor the box shows while it is being edited; it is not part
  // of the name.
  EXPECT_EQ(std::string(box->GetCaption()), Text("017") + "_");
  for (int key : {DIK_E, DIK_V, DIK_A}) box->OnKey(key, 1, 0);
  // The first key replaces the whole suggestion and the next two are added to it. Return then ends
  // the edit, so the stored name is "eva" without the cursor.
  EXPECT_STREQ(box->GetCaption(), "eva_");
  box->OnKey(DIK_RETURN, 2, 0);
  Changed("Input");
  EXPECT_EQ(ListGetItemText(List(SLOT_PROFILE_MANAGER, "ProfilesList"), -1, 0), "eva");
}

TEST_F(cControlEventTest, RenameWritesTheNewFileBeforeDeletingTheOld) {
  Begin();
  UseNamedProfile("Anna");
  UseNamedProfile("Carl");
  menu->FillProfileList();
  cMenuObject* list = List(SLOT_PROFILE_MANAGER, "ProfilesList");
  // Selects the row by its shown name each time, because the order of the rows can change when the
  // list is filled again.
  auto rename = [&](const char* from, const char* to) {
    menu->ShowPage(SLOT_PROFILE_MANAGER);
    dynamic_cast<cListBox*>(list)->SelectByText(from, 0);
    Click("RenameProfile");
    Type(to);
    Click("InputOk");
  };
  rename("Anna", "anna");  // letter case only: refused without a word
  EXPECT_FALSE(menu->ErrorPage->IsVisible());
  EXPECT_TRUE(std::filesystem::exists("profiles/Anna.pro"));

  // A folder where the new file would go: refused or failed, the old file stays either way.
  std::filesystem::create_directories("profiles/Dora.pro");
  // A folder with the name of the new file blocks the write. The old file is deleted only after
  // the new one has been written, so Anna must still be there.
  rename("Anna", "Dora");
  EXPECT_TRUE(std::filesystem::exists("profiles/Anna.pro"));
  EXPECT_STRNE(menu->AppliedProfile.name, "Dora");
  if (menu->ErrorPage->IsVisible()) Click("ErrorOk");
  // Leaves the input page that the refused name keeps open, so that the next rename starts from
  // the profile list.
  Click("InputCancel");
  std::filesystem::remove("profiles/Dora.pro");

  UseNamedProfile("Ann Lee");
  menu->FillProfileList();
  EXPECT_EQ(dynamic_cast<cListBox*>(list)->SelectByText("Ann Lee", 0), 1) << "a name with a blank stays whole";
  std::filesystem::remove("profiles/Ann Lee.pro");
  // The file was removed behind the menu's back, so the list is read again; only Anna and Carl are
  // left, which gives the count of 2 after the rename.
  menu->FillProfileList();
  rename("Anna", "Edda");
  EXPECT_FALSE(std::filesystem::exists("profiles/Anna.pro"));
  EXPECT_EQ(StoredProfile("profiles/Edda.pro").name, std::string("Edda"));
  EXPECT_STREQ(menu->AppliedProfile.name, "Edda") << "the renamed profile is the one in use";
  EXPECT_EQ(ListGetItemText(list, -1, 0), "Edda");
  EXPECT_EQ(ListGetItemCount(list), 2);

  // The rename edit starts from the shown name; the next edit of the box starts empty again.
  menu->ShowPage(SLOT_PROFILE_MANAGER);
  Click("RenameProfile");
  auto* box = dynamic_cast<cInputBox*>(menu->Find(menu->InputFieldPage, "Input"));
  ASSERT_NE(box, nullptr);
  // Renaming offers the present name for editing, where a new profile has a suggestion that is
  // typed over. This must not stick to the box: the edit started directly below begins with an
  // empty text.
  EXPECT_STREQ(box->GetEditText(), "Edda");
  Click("InputCancel");
  box->SetEditMode(1, 0);
  EXPECT_STREQ(box->GetEditText(), "");
  box->SetEditMode(0, 1);
}

TEST_F(cControlEventTest, AFailedRenameWriteKeepsTheOldFile) {
  Begin();
  UseNamedProfile("Anna");
  menu->FillProfileList();
  cMenuObject* list = List(SLOT_PROFILE_MANAGER, "ProfilesList");
  // The write fails on a path the check cannot see: "profiles" itself replaced by a file after listing.
  menu->ShowPage(SLOT_PROFILE_MANAGER);
  ListSetSelected(list, 0);
  Click("RenameProfile");
  Type("Fritz");
  // Done after the name has been typed and just before OK, so the list and the box were filled
  // from a working folder and only the write itself fails. The folder goes back before the checks.
  std::filesystem::rename("profiles", "kept");
  WriteFile("profiles", "not a folder");
  Click("InputOk");
  std::filesystem::remove("profiles");
  std::filesystem::rename("kept", "profiles");
  EXPECT_TRUE(std::filesystem::exists("profiles/Anna.pro"));
  EXPECT_FALSE(std::filesystem::exists("profiles/Fritz.pro"));
  // The profile in memory takes the new name only once the file is written, or it would name a
  // file that does not exist.
  EXPECT_STREQ(menu->AppliedProfile.name, "Anna");
}

TEST_F(cControlEventTest, RemoveAndUseActOnTheRowsFile) {
  Begin();
  // The stored name differs from the file name: the file is what counts.
  sProfile p = DefaultProfile();
  std::strcpy(p.name, "Shown");
  // The row shows the stored name "Shown" while the file is called file1, so using this row only
  // works if the row remembers its file and does not build the path from the name.
  ASSERT_TRUE(SaveProfileFile("profiles\\file1.pro", p));
  UseNamedProfile("Shown2");
  menu->FillProfileList();
  cMenuObject* list = List(SLOT_PROFILE_MANAGER, "ProfilesList");
  menu->ShowPage(SLOT_PROFILE_MANAGER);
  dynamic_cast<cListBox*>(list)->SelectByText("Shown2", 0);
  Click("RemoveProfile");
  EXPECT_FALSE(std::filesystem::exists("profiles/Shown2.pro"));
  EXPECT_STREQ(menu->AppliedProfile.name, "Shown2") << "the profile in use stays in memory";
  // Saving the applied profile creates its file again, so removing the profile in use loses
  // nothing that the player still works with.
  EXPECT_TRUE(menu->SaveAppliedProfile());
  EXPECT_TRUE(std::filesystem::exists("profiles/Shown2.pro"));

  // Use: the switch waits for the menu timer.
  dynamic_cast<cListBox*>(list)->SelectByText("Shown", 0);
  Click("UseProfile");
  // The profile is taken over at once; only the change of page waits. FinishPageTransition then
  // stands in for the timer.
  EXPECT_STREQ(menu->AppliedProfile.name, "Shown");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_PROFILE_MANAGER]);
  EXPECT_TRUE(cGameEngine::RunningTimer(7));
  menu->FinishPageTransition();
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_MENU]);
  EXPECT_TRUE(menu->Pages[SLOT_MENU]->IsVisible());
  EXPECT_FALSE(menu->Pages[SLOT_PROFILE_MANAGER]->IsVisible());
}

// The engine's task is a plain function without a context of its own, so the driver it should
// serve is handed over through this pointer.
cMenuSceneDriver* TaskDriver = nullptr;
void DriverTask(sEvent* event) {
  // The driver's owner binds the menu's page-transition timer, as the scene task does.
  if (event->id == EV_SYS_INIT) cGameEngine::InitTimer(7, EV_MENU_TIMER);
  // The pointer is null before a driver is set and after the test has let it go; events that
  // arrive then are dropped.
  if (TaskDriver) TaskDriver->HandleEvent(*event);
}

// The menu runs in a task here, so that its timer slot is bound to it as in the program.
TEST_F(cControlEventTest, UseShowsTheMainMenuWhenTheTimerFires) {
  Start();
  cMenuSceneDriver driver;
  // Set before the task is created, so that the task's first event already reaches the driver,
  // which builds its menu on it.
  TaskDriver = &driver;
  cGameEngine::GenerateNewMailbox(DriverTask, 64);
  cGameMenu* m = driver.GetMenu();
  ASSERT_NE(m, nullptr);
  sProfile p = DefaultProfile();
  std::strcpy(p.name, "Tim");
  ASSERT_TRUE(SaveProfileFile("profiles\\Tim.pro", p));
  m->FillProfileList();
  cGameEngine::Tick();  // simulated time catches up with the clock first
  m->OnControlEvent("UseProfile", MENU_EVENT_CLICK, nullptr);
  EXPECT_EQ(CurrentMenuPage, m->Pages[SLOT_PROFILE_MANAGER]);
  // 140 is still too early and 160 in total is enough, so the pair encloses the moment of the
  // change without fixing it to a single tick.
  platform::AdvanceManualClock(140);
  cGameEngine::Tick();
  EXPECT_EQ(CurrentMenuPage, m->Pages[SLOT_PROFILE_MANAGER]) << (CurrentMenuPage ? CurrentMenuPage->GetName() : "-");
  platform::AdvanceManualClock(20);
  cGameEngine::Tick();
  EXPECT_EQ(CurrentMenuPage, m->Pages[SLOT_MENU]);
  driver.HandleEvent(sEvent{EV_SYS_DONE, 0, nullptr});
  // The driver is a local object while the task stays registered until TearDown, so the pointer
  // has to be cleared or later events would go to an object that no longer exists.
  TaskDriver = nullptr;
}

// The profile and the settings file: a full disk keeps the old file and tells the player; a kill at any moment leaves
// the old or the new file whole.
struct sUserFile {
  const char* what;
  const char* file;
  // The variant chooses the contents: save and bytes given the same number belong together, and
  // two different numbers give two different files.
  std::function<bool(int variant)> save;  // false when the save failed
  std::function<std::string(int variant)> bytes;
};
// Describes both files in the same form, so that the tests below can put them through the same
// steps. The expected bytes come from the encoder that belongs to the file and are compared as a
// whole.
std::vector<sUserFile> UserFiles() {
  const auto profile = [](int variant) {
    sProfile p = DefaultProfile();
    std::snprintf(p.name, sizeof p.name, "Tim%d", variant);
    p.gameMode = variant;
    return p;
  };
  const auto settings = [](int variant) {
    sGameSettings s = DefaultGameSettings();
    s.masterVolume = variant;
    return s;
  };
  // The inner helpers are captured by value, since the returned functions live on after this call
  // and its local variables have ended.
  return {{"profile", "profiles/Tim.pro",
           [=](int v) { return SaveProfileFile("profiles\\Tim.pro", profile(v)); },
           [=](int v) {
             u8 bytes[PROFILE_SIZE];
             EncodeProfile(profile(v), bytes);
             return std::string(reinterpret_cast<char*>(bytes), PROFILE_SIZE);
           }},
          {"settings", "GameSettings.dat", [=](int v) { return SaveSettingsFile(settings(v)); },
           [=](int v) {
             u8 bytes[GAME_SETTINGS_SIZE];
             EncodeGameSettings(settings(v), bytes);
             return std::string(reinterpret_cast<char*>(bytes), GAME_SETTINGS_SIZE);
           }}};
}

TEST_F(cControlEventTest, AFullDiskKeepsTheUserFilesAndTellsThePlayer) {
  Begin();
  for (const sUserFile& f : UserFiles()) {
    SCOPED_TRACE(f.what);
    // The steps report by text: the first thing that goes wrong is returned as a sentence and an
    // empty text means success, so the outcome is judged outside by a single comparison.
    const std::string result = test::OnSmallDisk(dir->File("disk"), 64 * 1024, [&] {
      // The first save still has room and gives the old file that the second must not harm.
      if (!f.save(1)) return std::string("the first save failed");
      test::FillDisk();
      // A write to a full disk has to be reported as failed. After that the old contents are
      // compared byte by byte, as a shortened or mixed file would be as bad as a lost one.
      if (f.save(2)) return std::string("the save was reported as done");
      if (ReadFile(f.file) != f.bytes(1)) return std::string("the old file was changed");
      if (!menu->ErrorPage->IsVisible() || ErrorText() != Text("h112")) return "the player saw: " + ErrorText();
      return std::string();
    });
    // Not every system lets the test make a small file system, and that says nothing about the
    // saving itself, so the test is skipped and does not fail.
    if (result == test::SMALL_DISK_UNAVAILABLE) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, "");
  }
}

TEST_F(cControlEventTest, AKillDuringASaveLeavesTheOldOrTheNewUserFile) {
  Begin();
  for (const sUserFile& f : UserFiles()) {
    SCOPED_TRACE(f.what);
    // There has to be a whole file before the first interrupted save, otherwise a missing file
    // could not be told from a damaged one.
    ASSERT_TRUE(f.save(0));
    // The rounds alternate between the two contents, so almost any save that is cut off would
    // replace something different. A file that equals neither of them is a mixture or a fragment,
    // and its size is reported.
    const std::string failure = test::KillWhileSaving([&](int round) { f.save(round % 2); },
                                                      [&] {
                                                        const std::string found = ReadFile(f.file);
                                                        return found == f.bytes(0) || found == f.bytes(1)
                                                                   ? std::string()
                                                                   : "a file of " + std::to_string(found.size());
                                                      },
                                                      8);
    EXPECT_EQ(failure, "");
  }
}

// ---- Options -----------------------------------------------------------------------------------------------------

TEST_F(cControlEventTest, OptionPagesApplyOrDropTheirEdits) {
  Begin();
  UseNamedProfile("Opal");
  auto settingsFile = [] { return ReadFile("GameSettings.dat"); };

  // Sound: OK without a change leaves without a word.
  menu->ShowPage(SLOT_OPTIONS_MAIN);
  Click("txtSound");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_SOUND]);
  Posted();
  // A marker that no volume can have. It must survive an OK without changes, which shows that the
  // variables are not even written again.
  cVariables::CreateAVar("Sound.MasterVolume", 12345);
  Click("txtSoundOptionsOk");
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(cVariables::GetInt("Sound.MasterVolume"), 12345);
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_OPTIONS_MAIN]);

  // Sound: Back after a live change re-posts the applied volumes.
  Click("txtSound");
  ScrollSetValue(Element(SLOT_SOUND, "MasterVolumeScroll"), 10, 0);
  Changed("MasterVolumeScroll");
  Posted();
  Click("txtSoundOptionsBack");
  const tEvents back = Posted();
  // The three volumes and EAX are sent again, now pointing into the applied settings. The live
  // change had sent pointers into the edited record, so without this the sound would keep the
  // volume that was just dropped.
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0], (std::pair<u32, void*>{EV_SFX_MASTER_VOLUME, &menu->AppliedSettings.masterVolume}));
  EXPECT_EQ(back[3], (std::pair<u32, void*>{EV_SFX_EAX, &menu->AppliedSettings.eax}));

  // Sound: OK with a change sets the variables, writes the file and says so.
  Click("txtSound");
  ScrollSetValue(Element(SLOT_SOUND, "MasterVolumeScroll"), 10, 0);
  Changed("MasterVolumeScroll");
  Posted();
  Click("txtSoundOptionsOk");
  // The volume was already heard while the bar moved, so OK only has to announce that the settings
  // were applied.
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_MENU_SOUND_APPLIED});
  EXPECT_EQ(cVariables::GetInt("Sound.MasterVolume"), menu->AppliedSettings.masterVolume);
  u8 bytes[GAME_SETTINGS_SIZE];
  EncodeGameSettings(menu->AppliedSettings, bytes);
  EXPECT_EQ(settingsFile(), std::string(reinterpret_cast<char*>(bytes), GAME_SETTINGS_SIZE));

  // Video: OK right after opening still writes the settings and posts.
  std::filesystem::remove("GameSettings.dat");
  Click("txtVideo");
  Posted();
  Click("txtVideoOptionsOk");
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_MENU_VIDEO_APPLIED});
  EXPECT_EQ(settingsFile().size(), size_t(GAME_SETTINGS_SIZE));

  // Controls: Default then OK writes the profile and posts.
  Click("txtControlls");
  // A key that differs from the default, so that the Default button has something to put right
  // before OK stores the profile.
  menu->EditedProfile.keys[0].primary = 99;
  Click("txtControlsDefault");
  Posted();
  Click("txtControlsOk");
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_MENU_CONTROLS_APPLIED});
  EXPECT_EQ(StoredProfile("profiles/Opal.pro").keys[0].primary, DefaultKeys[0].primary);

  // Game settings during a local-network game: the bandwidth stays at the local class, the profile keeps the choice.
  Click("txtGameSettings");
  // The state a local game leaves: the connection type is locked and the class is 3. The player's
  // choice of 0 may go into the profile for later games but must not slow down the running one.
  menu->SetNetworkTypeEnabled(false);
  cVariables::CreateAVar("Network.Bandwidth", 3);
  Click("BtnModem");
  Posted();
  Click("txtGameSettingsOk");
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_MENU_OPTIONS_APPLIED});
  EXPECT_EQ(cVariables::GetInt("Network.Bandwidth"), 3);
  EXPECT_EQ(StoredProfile("profiles/Opal.pro").bandwidth, 0);

  // Back from the options: to the menu, or to the game when they were opened from it.
  menu->ShowPage(SLOT_OPTIONS_MAIN);
  EXPECT_FALSE(Any("Resume")->IsVisible());
  Click("txtOptionsMainBack");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_MENU]);
  // The same Back button now has a game behind it, so it closes the menu instead of opening the
  // main page, and MenuActive goes back to 0.
  MenuActive = 1;
  menu->OpenPage(SLOT_OPTIONS_MAIN);
  Click("txtOptionsMainBack");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_LOADING]);
  EXPECT_EQ(MenuActive, 0);

  // Over a game the option menu also offers Resume and Disconnect; the front end's does not.
  MenuActive = 1;
  menu->OpenPage(SLOT_OPTIONS_MAIN);
  // The two buttons are decided when the page is opened, so OpenPage is used here and not
  // ShowPage.
  ASSERT_TRUE(Any("Resume")->IsVisible());
  ASSERT_TRUE(Any("txtEquipBack")->IsVisible());
  Click("Resume");
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_LOADING]);
  EXPECT_EQ(MenuActive, 0);
  menu->OpenPage(SLOT_OPTIONS_MAIN);
  menu->Role = 0;
  Posted();
  // The role was set to the hosting side, so Disconnect stops the server; a client would log out.
  Click("txtEquipBack");
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_NET_STOP});
  menu->OpenPage(-1);
  EXPECT_FALSE(Any("Resume")->IsVisible());
  EXPECT_FALSE(Any("txtEquipBack")->IsVisible());
}

TEST_F(cControlEventTest, VideoOkWithAnotherTextureQualityDrawsTheNotice) {
  Start();
  // The renderer is started before the menu so that the texture manager is there when the video
  // settings are applied.
  StartRender();
  StartMenu();
  menu->AppliedSettings.textureQuality = 3;
  menu->ShowPage(SLOT_OPTIONS_MAIN);
  Click("txtVideo");
  // No changed event is sent: OK reads the bar itself, so the new quality must arrive all the
  // same.
  SetBar(SLOT_VIDEO, "TextureQualityScroll", 1);
  Click("txtVideoOptionsOk");
  EXPECT_FLOAT_EQ(render->GetTextureManager().GetSizeFactor(), 0.25f);
  EXPECT_EQ(cVariables::GetInt("Graphics.TextureQuality"), 1);
  // By the time the click returns, the notice has been drawn and hidden again, so only its being
  // gone can be checked here.
  EXPECT_FALSE(menu->CursorPage->FindByName("ResizeAlap")->element->IsVisible()) << "shown for one frame only";
}

// ---- Session end -------------------------------------------------------------------------------------------------

TEST_F(cControlEventTest, SessionEndsReturnToTheMenuOrQuit) {
  Start();
  cMenuSceneDriver driver;
  // The driver gets its events straight from the test and not from a mailbox, so it has to be
  // given the start event, on which it builds its menu, and the matching end event at the bottom.
  driver.HandleEvent(sEvent{EV_SYS_INIT, 0, nullptr});
  cGameMenu* m = driver.GetMenu();
  auto shown = [&](const char* name) { return m->Pages[SLOT_MENU]->FindByName(name)->element->IsVisible(); };
  // The reason for an end travels as a number in the event's data pointer; there is no object
  // behind it.
  auto event = [&](u32 id, intptr_t data) { driver.HandleEvent(sEvent{id, 0, reinterpret_cast<void*>(data)}); };

  // Reason 0: the group without a text; a second disconnect changes nothing.
  m->Role = 1;
  SessionStarted = 1;
  event(EV_NET_DISCONNECTED, 0);
  EXPECT_TRUE(shown("txtDisconnect"));
  EXPECT_FALSE(shown("txtDisconnectError"));
  EXPECT_EQ(CurrentMenuPage, m->Pages[SLOT_MENU]);
  // Another page is opened so that a second disconnect, if it were acted on, would be noticed by
  // the jump back to the main menu.
  m->ShowPage(SLOT_OPTIONS_MAIN);
  event(EV_NET_DISCONNECTED, 3);
  EXPECT_EQ(CurrentMenuPage, m->Pages[SLOT_OPTIONS_MAIN]);
  EXPECT_FALSE(shown("txtDisconnectError"));
  // The session end restores the network options and hides the message.
  cVariables::CreateAVar("Network.Bandwidth", 3);
  m->SetNetworkTypeEnabled(false);
  m->Role = 1;
  // This is where a session really ends: role and session mark are cleared, the message is hidden,
  // the connection buttons work again and the bandwidth goes from the local 3 back to the
  // profile's own value.
  event(EV_NET_RESTART, 2);
  EXPECT_EQ(QuitFlag, 0);
  EXPECT_EQ(m->Role, -1);
  EXPECT_EQ(SessionStarted, 0);
  EXPECT_EQ(CurrentMenuPage, m->Pages[SLOT_MENU]);
  EXPECT_FALSE(shown("txtDisconnect"));
  EXPECT_EQ(cVariables::GetInt("Network.Bandwidth"), m->AppliedProfile.bandwidth);
  EXPECT_TRUE(m->Pages[SLOT_GAME_SETTINGS]->FindByName("BtnModem")->element->IsEnabled());
  // A named reason shows its text.
  SessionStarted = 1;
  event(EV_NET_DISCONNECTED, 6);
  EXPECT_TRUE(shown("txtDisconnectError"));
  EXPECT_EQ(dynamic_cast<cLabel*>(m->Pages[SLOT_MENU]->FindByName("txtDisconnectError")->element)->GetCaption(),
            std::string(m->Text("h105")));
  event(EV_NET_SERVER_SHUTDOWN, 0);

  // A change of map neither restores nor returns.
  m->ShowPage(SLOT_LOADING);
  cVariables::CreateAVar("Network.Bandwidth", 3);
  // A reason of -1 means that the game only moves to another map. The session goes on, so the
  // bandwidth must stay at 3 and the loading page must not give way to the menu.
  event(EV_NET_RESTART, -1);
  EXPECT_EQ(cVariables::GetInt("Network.Bandwidth"), 3);
  EXPECT_NE(CurrentMenuPage, m->Pages[SLOT_MENU]);

  // A pending quit ends the program on the matching end.
  m->Role = 1;
  m->QuitPending = 1;
  event(EV_NET_SERVER_SHUTDOWN, 0);
  EXPECT_EQ(QuitFlag, 0) << "a client waits for its own end";
  // Set again because the event before may have changed them; the case is to start from a client
  // with a pending quit.
  m->Role = 1;
  m->QuitPending = 1;
  event(EV_NET_RESTART, 0);
  EXPECT_EQ(QuitFlag, 1);
  QuitFlag = 0;
  // For a host it is the shutdown of its own server that ends the wait, where a client waits for
  // the restart event.
  m->Role = 0;
  m->QuitPending = 1;
  event(EV_NET_SERVER_SHUTDOWN, 0);
  EXPECT_EQ(QuitFlag, 1);

  // A command-line game quits whenever it ends.
  QuitFlag = 0;
  // With no quit pending, the command-line mark alone has to be enough to end the program: whoever
  // started the game that way has no menu to return to.
  m->QuitPending = 0;
  CommandLineSession = 1;
  event(EV_NET_RESTART, 4);
  EXPECT_EQ(QuitFlag, 1);
  CommandLineSession = 0;
  driver.HandleEvent(sEvent{EV_SYS_DONE, 0, nullptr});
}

// ---- Command line ------------------------------------------------------------------------------------------------

TEST_F(cControlEventTest, TheCommandLineHostsOrJoins) {
  Start();
  // In the first line "x", 25 and -1 name no scene and are passed over, so 1, which is Beta, is
  // the first map; 60 players are cut to 32, and 24 bots split into 12 and 12. The second line has
  // no bots, and 30 players when none are given. In the third no usable map is left, so the
  // program quits without a session. The join line opens its session before the menu is left, as
  // the browser does.
  struct sCase {
    const char* line;
    std::vector<u32> events;
    int green, red;
    const char* map;
    u16 maxPlayers;
    u8 quit;
  } cases[] = {
      {"-profile Neo -server Srv -maps \"1 x 25 -1 2\" -bots -minplayers 24 -maxplayers 60",
       {EV_MENU_LEAVE, EV_NET_START_SESSION, EV_NET_SET_USER_INFO, EV_NET_LOGIN},
       12,
       12,
       "beta",
       32,
       0},
      {"-profile Neo -server Ded -dedicated -local -maps 2 -minplayers 24",
       {EV_MENU_LEAVE, EV_NET_START_SESSION, EV_NET_SET_USER_INFO, EV_NET_DEDICATED_LOGIN},
       0,
       0,
       "gamma",
       30,
       0},
      {"-profile Neo -server S -maps \"7 x 19\"", {}, 0, 0, "", 0, 1},
      {"-profile Neo -join 10.1.2.3",
       {EV_NET_START_SESSION, EV_MENU_LEAVE, EV_NET_SET_USER_INFO, EV_NET_LOGIN},
       0,
       0,
       "",
       0,
       0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Removed for each line, so that the check for a newly created profile does not find the file
    // of the line before.
    std::filesystem::remove_all("profiles");
    // Also clears the options, as an option that the next line leaves out would otherwise keep its
    // earlier value.
    ResetGlobals();
    cVariables::CreateAVar("Network.Bandwidth", 0);
    // The driver acts on the command line when it gets its start event, so the line has to be
    // parsed before that.
    ASSERT_TRUE(ParseCommandLine(c.line));
    ASSERT_EQ(CommandLineSession, 1);
    cMenuSceneDriver driver;
    driver.HandleEvent(sEvent{EV_SYS_INIT, 0, nullptr});
    cGameMenu* m = driver.GetMenu();
    const tEvents events = Posted();
    // Starting the menu posts events of its own for entering the menu and for the sound settings.
    // They are left out here, so that the list holds only what the command line caused.
    std::vector<u32> ids;
    for (const auto& e : events)
      if (e.first != EV_MENU_ENTER && (e.first < EV_SFX_MASTER_VOLUME || e.first > EV_SFX_EAX) &&
          e.first != EV_MENU_CLICK)
        ids.push_back(e.first);
    EXPECT_EQ(ids, c.events);
    EXPECT_EQ(QuitFlag, c.quit);
    EXPECT_EQ(StoredProfile("profiles/Neo.pro").name, std::string("Neo")) << "a missing profile is created";
    EXPECT_STREQ(m->AppliedProfile.name, "Neo");
    // Only the hosting lines that found a map have these values; the join line and the one that
    // quits are left out.
    if (!c.quit && c.map[0]) {
      EXPECT_EQ(cVariables::GetInt("GamePlay.GreenBotNumber"), c.green);
      EXPECT_EQ(cVariables::GetInt("GamePlay.RedBotNumber"), c.red);
      EXPECT_STREQ(m->ServerInfo.mapName, c.map);
      EXPECT_EQ(m->ServerInfo.maxPlayers, c.maxPlayers);
      // Listed on the internet unless kept to the local network, where it plays at the local network's rate.
      const bool local = std::strstr(c.line, "-local") != nullptr;
      EXPECT_EQ(m->ServerInfo.publicList, local ? 0 : 1);
      EXPECT_EQ(cVariables::GetInt("Network.Bandwidth"), local ? 3 : 0);
      EXPECT_STREQ(static_cast<const char*>(events.back().second), "localhost");
    }
    if (!c.map[0] && !c.quit) {
      // The address was given without a port, so the standard one is added as on the address page.
      EXPECT_STREQ(static_cast<const char*>(events.back().second), "10.1.2.3:60005");
    }
    driver.HandleEvent(sEvent{EV_SYS_DONE, 0, nullptr});
  }
}

TEST_F(cControlEventTest, ACommandLineProfileNameThatIsNoFileNameUsesTheDefaults) {
  Start();
  // The name would lead out of the profile folder. It must not be used for a file, but it does not
  // stop the join either: the player goes in with the default profile.
  ASSERT_TRUE(ParseCommandLine("-profile ../evil -join 10.0.0.1:7"));
  cMenuSceneDriver driver;
  driver.HandleEvent(sEvent{EV_SYS_INIT, 0, nullptr});
  EXPECT_FALSE(std::filesystem::exists("evil.pro"));
  // Not even the folder may appear, which shows that nothing was saved under some other name
  // instead.
  EXPECT_FALSE(std::filesystem::exists("profiles"));
  EXPECT_EQ(SessionStarted, 1);
  driver.HandleEvent(sEvent{EV_SYS_DONE, 0, nullptr});
}

}  // namespace
