/*
 * Drives the whole game menu as a player or the engine would and checks the widgets, variables,
 * files, log text and posted events that result. Most cases write the files they need, then call
 * Start, StartRender where drawing matters, and StartMenu, in that order, because starting the
 * menu reads settings, profiles, scenes and texts from disk. Posted hands out the events gathered
 * so far and forgets them, so a bare call to it discards what came before the step under test.
 * Flags such as MenuActive, SwallowNextKeyUp, MouseWheel and SimulatedTime are globals outside the
 * menu object, so a case that changes them generally puts them back at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "gui/Button.h"
#include "gui/ColorLabel.h"
#include "gui/KeyNameBox.h"
#include "gui/ListBox.h"
#include "gui/MenuMouse.h"
#include "gui/Layer.h"
#include "gui/MenuFlags.h"
#include "gui/MenuUtils.h"
#include "gui/ProgressBar.h"
#include "gui/PropertiesPanel.h"
#include "gui/TextManager.h"
#include "kernel/CommandLine.h"
#include "kernel/Variables.h"
#include "menus/MenuFiles.h"
#include "menus/MenuSceneDriver.h"
#include "menus/MenuTexts.h"
#include "network/NetMessage.h"
#include "tests/menus/PointOverList.h"
#include "tests/menus/FrontEndFixture.h"

namespace {

using test::cFrontEndTest;
using test::ReadFile;
using test::WriteFile;

// Builds the bytes of a stored profile from the defaults with three fields replaced. The mode is
// not range-checked, so a case can store a value such as 7. The name copy stops one byte short of
// the field, leaving the final byte as DefaultProfile set it. The string is built with an explicit
// length because the encoded bytes may contain zeros.
std::string ProfileFile(const char* storedName, int gameMode = 0, int bots = 0) {
  sProfile p = DefaultProfile();
  std::strncpy(p.name, storedName, sizeof p.name - 1);
  p.gameMode = gameMode;
  p.botsEnabled = bots;
  u8 bytes[PROFILE_SIZE];
  EncodeProfile(p, bytes);
  return std::string(reinterpret_cast<char*>(bytes), PROFILE_SIZE);
}

// The cast gives null both for a null pointer and for an element that is no button, so either one
// reads as unchecked.
bool Checked(cMenuObject* e) {
  if (auto* b = dynamic_cast<cButton*>(e)) return b->IsChecked() != 0;
  return false;
}

// ---- Start-up: the settings file and the sound devices -----------------------------------------------------------

TEST_F(cFrontEndTest, AFirstStartWritesTheDefaultSettingsAndShowsTheProfileManager) {
  Start();
  StartMenu();
  int shown = 0;
  // Counts every visible page instead of testing only the expected one, so a second page left open
  // would show as 2.
  for (int slot = 0; slot < MENU_SLOTS; ++slot) shown += menu->Pages[slot]->IsVisible() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(menu->Pages[SLOT_PROFILE_MANAGER]->IsActive());
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_PROFILE_MANAGER]);
  EXPECT_STREQ(menu->Pages[SLOT_PROFILE_MANAGER]->GetName(), "ProfileManager");
  // The file holds the plain defaults; the hardware defaults change only the record in memory.
  u8 defaults[GAME_SETTINGS_SIZE];
  EncodeGameSettings(DefaultGameSettings(), defaults);
  EXPECT_EQ(ReadFile("GameSettings.dat"), std::string(reinterpret_cast<char*>(defaults), GAME_SETTINGS_SIZE));
  EXPECT_EQ(menu->SettingsFileMissing, 1);
  EXPECT_EQ(menu->AppliedSettings.textureQuality, 0) << "no renderer: no video memory, the lowest level";
  EXPECT_EQ(cVariables::GetInt("Graphics.EffectQuality"), 3);
  EXPECT_EQ(menu->AppliedSettings.eax, 1);
  EXPECT_EQ(menu->AppliedSettings.hardwareSound, 1);
  const auto events = Posted();
  // The pairs hold addresses as well as event codes: each settings event must point into
  // menu->AppliedSettings itself, not at a copy, and the order of the events counts too.
  const std::pair<u32, void*> want[] = {{EV_SFX_MASTER_VOLUME, &menu->AppliedSettings.masterVolume},
                                        {EV_SFX_MUSIC_VOLUME, &menu->AppliedSettings.musicVolume},
                                        {EV_SFX_EFFECT_VOLUME, &menu->AppliedSettings.effectVolume},
                                        {EV_MENU_ENTER, nullptr},
                                        {EV_SFX_EAX, &menu->AppliedSettings.eax}};
  // Must stop the test on a mismatch, since the loop below indexes want by the number of events
  // received.
  ASSERT_EQ(events.size(), std::size(want));
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], want[i]) << i;
  EXPECT_EQ(Caption(SLOT_SOUND, "txtMasterVMonitor"), "100%");
  EXPECT_EQ(Caption(SLOT_SOUND, "txtSoundQualityMonitor"), Text(menu->AppliedSettings.soundQuality ? "a55" : "a54"));
  EXPECT_FLOAT_EQ(cVariables::GetFloat("Graphics.Gamma"), 1.0f);
  EXPECT_EQ(Caption(SLOT_CREATE_SERVER_S1, "InputServerName"), menu->UserName) << "the host's name starts as the user's";
}

TEST_F(cFrontEndTest, StoredSoundDevicesGiveWayToWhatTheMachineOffers) {
  sGameSettings stored = DefaultGameSettings();
  // Both stored values differ from what a start picks by itself. The 0 for eax has to turn into
  // the 1 the sound device offers, while texture quality 2 has to survive, although a first start
  // without a renderer would choose 0.
  stored.eax = 0;
  stored.textureQuality = 2;
  ASSERT_TRUE(SaveSettingsFile(stored));
  Start();
  StartMenu();
  EXPECT_EQ(menu->SettingsFileMissing, 0);
  EXPECT_EQ(menu->AppliedSettings.eax, 1);
  EXPECT_EQ(menu->AppliedSettings.textureQuality, 2) << "a read file gets no hardware defaults";
  EXPECT_TRUE(Enabled(SLOT_OPTIONS_MAIN, "txtSound"));
  EXPECT_TRUE(Enabled(SLOT_SOUND, "BtnUseEax"));
}

// The textures the menu loaded are made once: they are made again at start only when the stored texture quality asks
// for another size than the one in use.
TEST_F(cFrontEndTest, StartRemakesTexturesOnlyForAnotherTextureSize) {
  // Quality 2 asks for a factor of 0.5. With 1.0 in use the textures are made again, with 0.5 in
  // use they stay, and quality 3 matches the 1.0 already there.
  const struct {
    float inUse;
    int quality;
    bool remade;
  } cases[] = {{1.0f, 3, false}, {1.0f, 2, true}, {0.5f, 2, false}};
  Start();
  StartRender();
  for (const auto& c : cases) {
    sGameSettings stored = DefaultGameSettings();
    stored.textureQuality = c.quality;
    ASSERT_TRUE(SaveSettingsFile(stored));
    render->GetTextureManager().SetTextureSize(c.inUse);
    // Remembers where the log ends now, so the search below sees only this round's lines.
    // Otherwise the resize logged in the second round would be found again in the third.
    const size_t logged = Log().size();
    StartMenu();
    EXPECT_FLOAT_EQ(render->GetTextureManager().GetSizeFactor(), TEXTURE_SIZES[c.quality]) << c.quality;
    EXPECT_EQ(Log().find("TextureManager: Resize texture", logged) != std::string::npos, c.remade) << c.quality;
    menu->Done();
    menu.reset();
  }
}

TEST_F(cFrontEndTest, MissingSoundAndMixingDisableTheirControls) {
  // First half: the device cannot be opened at all, which has to disable the entry to the sound
  // page. Sound is initialised directly here, without Start, and is closed again before the second
  // half calls Start.
  platform::RecordingConfig().openFails = true;
  cSoundManager::Init(true, 44100);
  StartMenu();
  EXPECT_FALSE(Enabled(SLOT_OPTIONS_MAIN, "txtSound"));
  menu->Done();
  cSoundManager::Done();

  // The recording configuration is shared state. Left alone, openFails would also spoil the second
  // half, which needs a device that opens but has no hardware channels: the sound page stays
  // reachable and only the hardware and EAX controls go dark.
  platform::RecordingConfig() = platform::sRecordingConfig{};
  platform::SoundKitSetHardwareChannels(0);
  Start();
  StartMenu();
  EXPECT_TRUE(Enabled(SLOT_OPTIONS_MAIN, "txtSound"));
  for (const char* name : {"BtnUseHardware", "txtUseHardware", "BtnUseEax", "txtUseEax"})
    EXPECT_FALSE(Enabled(SLOT_SOUND, name)) << name;
  EXPECT_EQ(menu->AppliedSettings.eax, 0);
  EXPECT_EQ(menu->AppliedSettings.hardwareSound, 0);
}

// ---- Profiles --------------------------------------------------------------------------------------------------

TEST_F(cFrontEndTest, TheProfileListShowsStoredNamesInFileOrderWithTheirFiles) {
  WriteFile("profiles/b.pro", ProfileFile("Zed"));
  WriteFile("profiles/A.PRO", ProfileFile("Anna"));
  WriteFile("profiles/c.pro", ProfileFile("anna"));  // the same name as A.PRO's without regard to case
  WriteFile("profiles/d.pro", "");                   // unreadable as a profile
  WriteFile("profiles/notes.txt", ProfileFile("Nobody"));
  WriteFile("x.pro", ProfileFile("Outside"));
  Start();
  StartMenu();
  cMenuObject* list = Element(SLOT_PROFILE_MANAGER, "ProfilesList");
  ASSERT_NE(list, nullptr);
  // Six files leave three rows: c.pro repeats a listed name, notes.txt has another extension and
  // x.pro lies outside the folder. The empty d.pro still gets a row, under the name NONAME. b.pro
  // was written before A.PRO yet comes after it, so the order does not follow creation.
  ASSERT_EQ(ListGetItemCount(list), 3);
  const char* names[] = {"Anna", "Zed", "NONAME"};
  const char* files[] = {"profiles\\A.PRO", "profiles\\b.pro", "profiles\\d.pro"};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(ListGetItemText(list, row, 0), names[row]);
    // The tag keeps the path with a backslash and the file's own letter case, the same form of
    // path that LoadProfile is given elsewhere in these tests.
    EXPECT_EQ(ListGetItemTag(list, row), files[row]);
  }
  EXPECT_EQ(ListGetSelected(list), 0);
  EXPECT_EQ(menu->NoProfileLoaded, 0);
}

TEST_F(cFrontEndTest, ApplyingAProfileSetsThePagesForItsModeAndBots) {
  Start();
  StartMenu();
  struct sCase {
    int mode, bots;
    const char* fragKey;  // null: the caption stays
    bool limits, respawn;
  };
  // All rows run on one menu, so each starts from the state the one before it left. Mode 1
  // switches the limits off and mode 2 switches them on again, while mode 2 switches the respawn
  // controls off. The final return to mode 0 shows that those come back as well.
  const sCase cases[] = {{0, 1, "a20", true, true},  {1, 0, nullptr, false, true}, {2, 1, "a24", true, false},
                         {7, 0, "a24", true, false},  // out of range: read as the highest mode
                         {0, 0, "a20", true, true}};
  constexpr int S = SLOT_CREATE_SERVER_S1;
  ScrollSetValue(Element(S, "MaxPlayerScroll"), 30, 0);
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " bots " << c.bots);
    // Plants a known text before each load. Mode 1 must leave the caption alone, and without the
    // marker that could not be told from a caption carried over from the row before.
    if (auto* label = dynamic_cast<cLabel*>(Element(S, "txtFragLimit"))) label->SetCaption("before");
    WriteFile("profiles/p.pro", ProfileFile("Player", c.mode, c.bots));
    sProfile out;
    menu->LoadProfile(&out, "profiles\\p.pro", 1);
    EXPECT_EQ(Caption(SLOT_PROFILE_MANAGER, "txtActProfile"), "Player");
    EXPECT_EQ(Caption(SLOT_MENU, "txtActProfile"), "Player");
    EXPECT_EQ(Caption(S, "txtFragLimit"), c.fragKey ? Text(c.fragKey) : "before");
    EXPECT_EQ(Checked(Element(S, "btnDOM")), out.gameMode == 0);
    EXPECT_EQ(Checked(Element(S, "btnMIS")), out.gameMode == 1);
    EXPECT_EQ(Checked(Element(S, "btnTDM")), out.gameMode == 2);
    EXPECT_EQ(Enabled(S, "InputFragLimit"), c.limits);
    for (const char* name : {"txtRespawnTime", "LabelRespawnTime", "LabelRespawnSec", "RespawnTimeScroll"})
      EXPECT_EQ(Enabled(S, name), c.respawn) << name;
    for (const char* name : {"MinPlayerScroll", "BotSkills", "LabelBotSkillsFok", "txtTeamBalance"})
      EXPECT_EQ(Enabled(S, name), c.bots == 1) << name;
    // The logo is not disabled like the scroll bars but dimmed: 255 is fully opaque, 128 about
    // half.
    EXPECT_EQ(Element(S, "VornLogo")->opacity, c.bots ? 255 : 128);
    EXPECT_EQ(Checked(Element(S, "EnableBots")), c.bots == 1);
    EXPECT_EQ(ScrollGetMaxValue(Element(S, "MinPlayerScroll")), 24);
    EXPECT_EQ(Caption(S, "LabelBotSkillsFok"), Text("u127"));
    EXPECT_EQ(Caption(S, "txtTeamBalance"), "5/5");
    EXPECT_EQ(cVariables::GetInt("Controls.Forward_Pri"), 17);
  }
}

TEST_F(cFrontEndTest, ReadingWithoutApplyChangesNothing) {
  Start();
  StartMenu();
  WriteFile("profiles/p.pro", ProfileFile("Quiet", 2, 1));
  // 99 is a marker: any write to these variables during the read would replace it. The file holds
  // mode 2, which on a real apply would also put the a24 text into txtFragLimit, as the mode table
  // of the previous test shows.
  cVariables::CreateAVar("Controls.MouseSensitivity", 99);
  cVariables::CreateAVar("Graphics.Ragdoll", 99);
  const std::string caption = Caption(SLOT_CREATE_SERVER_S1, "txtFragLimit");
  sProfile out;
  menu->LoadProfile(&out, "profiles\\p.pro", 0);
  EXPECT_STREQ(out.name, "Quiet");
  EXPECT_EQ(cVariables::GetInt("Controls.MouseSensitivity"), 99);
  EXPECT_EQ(cVariables::GetInt("Graphics.Ragdoll"), 99);
  EXPECT_EQ(Caption(SLOT_CREATE_SERVER_S1, "txtFragLimit"), caption);
  EXPECT_NE(Caption(SLOT_PROFILE_MANAGER, "txtActProfile"), "Quiet");
}

TEST_F(cFrontEndTest, AMissingProfileBeforeAnyReadGetsTheHardwareDetail) {
  Start();
  StartMenu();
  // The behaviour under test depends on this flag: the detail variables are filled from the
  // hardware when the file cannot be read and no profile has been read before.
  ASSERT_EQ(menu->NoProfileLoaded, 1);
  for (const char* name : {"Graphics.Ragdoll", "Graphics.DetailObjects", "Graphics.DetailTexture", "Graphics.Effects"})
    cVariables::CreateAVar(name, 99);
  sProfile out;
  menu->LoadProfile(&out, "profiles\\Nobody.pro", 0);
  EXPECT_STREQ(out.name, "NONAME");
  // The exact levels depend on the machine, so the check is only that the marker is gone. The
  // values are written although the last argument of LoadProfile is 0, unlike after a successful
  // read, which leaves Graphics.Ragdoll alone.
  for (const char* name : {"Graphics.Ragdoll", "Graphics.DetailObjects", "Graphics.DetailTexture", "Graphics.Effects"})
    EXPECT_NE(cVariables::GetInt(name), 99) << name;
  // The log uses a single-byte character set, so the accented letters are given as hex escapes;
  // the same word in UTF-8 would not match. Such an escape swallows every hex digit after it, so
  // the letter that follows must not be one of a to f.
  EXPECT_NE(ReadFile("debug.log").find("profiles\\Nobody.pro profile bet\xF6lt\xE9se"), std::string::npos);
}

TEST_F(cFrontEndTest, HostileProfileNamesAreNeverOpenedOrWritten) {
  Start();
  StartMenu();
  WriteFile("x.pro", ProfileFile("Outside"));
  WriteFile("a/b.pro", ProfileFile("Nested"));
  // Each path breaks the rule in its own way: a step to the parent folder with either kind of
  // slash, a nested folder, nothing before the extension, a name of two dots, and no profiles
  // folder in front. Since x.pro really exists, opening it would give the name Outside instead of
  // NONAME.
  for (const char* path : {"profiles\\..\\x.pro", "profiles/../x.pro", "profiles\\a/b.pro", "profiles\\.pro",
                           "profiles\\...pro", "x.pro"}) {
    SCOPED_TRACE(path);
    sProfile out;
    menu->LoadProfile(&out, path, 0);
    EXPECT_STREQ(out.name, "NONAME");
    EXPECT_FALSE(SaveProfileFile(path, DefaultProfile()));
  }
  // Comparing the whole content shows that the refused saves did not touch the existing files, not
  // even to truncate them.
  EXPECT_EQ(ReadFile("x.pro"), ProfileFile("Outside"));
  EXPECT_EQ(ReadFile("a/b.pro"), ProfileFile("Nested"));
  EXPECT_NE(ReadFile("debug.log").find("profiles\\..\\x.pro profile ment\xE9se"), std::string::npos);
  // A plain name has to pass through the same function, which shows that the refusals above come
  // from the paths and not from saving failing altogether.
  EXPECT_TRUE(SaveProfileFile("profiles\\Fresh.pro", DefaultProfile()));
  EXPECT_EQ(ReadFile("profiles/Fresh.pro").size(), size_t(PROFILE_SIZE));
}

// ---- Key bindings ------------------------------------------------------------------------------------------------

TEST_F(cFrontEndTest, KeyBindingsFeedTheControlVariables) {
  Start();
  StartMenu();
  sProfile p = DefaultProfile();
  // Planted so that a write would show. ApplyKeyBindings has to leave this variable at 77 even
  // though the profile now carries a secondary code for pair 23.
  cVariables::CreateAVar("Controls.NextWeapon_Sec", 77);
  p.keys[23].secondary = 5;
  menu->ApplyKeyBindings(p);
  EXPECT_EQ(cVariables::GetInt("Controls.Forward_Pri"), 17);
  EXPECT_EQ(cVariables::GetInt("Controls.Forward_Sec"), 200);
  EXPECT_EQ(cVariables::GetInt("Controls.Fire_Pri"), 256);
  EXPECT_EQ(cVariables::GetInt("Controls.MissionInfo_Pri"), 23);
  EXPECT_EQ(cVariables::GetInt("Controls.MissionInfo_Sec"), 0);
  EXPECT_EQ(cVariables::GetInt("Controls.InfoTable_Pri"), 15);
  EXPECT_EQ(cVariables::GetInt("Controls.PreviousWeapon_Pri"), 26);
  EXPECT_EQ(cVariables::GetInt("Controls.NextWeapon_Sec"), 77);
  // These names must not exist at all, which is stricter than being zero: a variable created by
  // mistake with the value 0 would fail here.
  for (const char* name : {"Controls.FKForward_Pri", "Controls.FKBackward_Sec", "Controls.FKStrafeLeft_Pri",
                           "Controls.FKStrafeRight_Pri", "Controls.EnterOrExit_Pri", "Controls.PreviousWeapon_Sec"})
    EXPECT_EQ(cVariables::FindAVar(name), nullptr) << name;

  // The boxes give back what they were filled with, for the codes that have boxes.
  menu->EditedProfile = DefaultProfile();
  // Gives every pair its own codes, so a box wired to the wrong pair shows up: pair 5 gets 6 and
  // 105, pair 6 gets 7 and 106.
  for (int pair = 0; pair < KEY_PAIRS; ++pair) menu->EditedProfile.keys[pair] = {pair + 1, pair + 100};
  menu->FillControlsPage();
  sProfile read = DefaultProfile();
  read.keys[19] = {0, 0};
  menu->ReadBindingControls(&read);
  for (int pair = 0; pair < KEY_PAIRS; ++pair) {
    // Pairs 19, 32, 34 and 35 have no boxes and come out with the default codes, while 23 and 24
    // have a primary box only. So pair 5 reads back as 6 and 105, but pair 23 as 24 and its
    // default secondary code.
    const bool boxes = pair != 19 && pair != 32 && pair != 34 && pair != 35;
    EXPECT_EQ(read.keys[pair].primary, boxes ? pair + 1 : DefaultProfile().keys[pair].primary) << pair;
    const bool secondary = boxes && pair != 23 && pair != 24;
    EXPECT_EQ(read.keys[pair].secondary, secondary ? pair + 100 : DefaultProfile().keys[pair].secondary) << pair;
  }
  // Filled again with other codes: the codes of the first fill are no longer held as in use.
  for (int pair = 0; pair < KEY_PAIRS; ++pair) menu->EditedProfile.keys[pair] = {pair + 150, 0};
  menu->FillControlsPage();
  // The second fill starts at code 150, so an entry below that could only be left over from the
  // first fill. Any of the three maps still holding one would treat a free key as taken.
  for (int code = 1; code < 150; ++code) {
    EXPECT_EQ(cKeyNameBox::KeyMapGeneral[code], 0) << code;
    EXPECT_EQ(cKeyNameBox::KeyMapVehicle[code], 0) << code;
    EXPECT_EQ(cKeyNameBox::KeyMapHandbrake[code], 0) << code;
  }
  EXPECT_EQ(ScrollGetValue(Element(SLOT_CONTROLLS, "MouseSensitivityScroll")), 7);
  EXPECT_TRUE(Checked(Element(SLOT_CONTROLLS, "btnAutoRun")));
}

// The shipped configuration binds every key the menu writes from a new profile, to the same code: a session that
// starts before any profile is applied (or a configuration read after it) still has the scoreboard key and the rest.
TEST_F(cFrontEndTest, TheShippedConfigurationBindsWhatANewProfileBinds) {
  Start();
  StartMenu();
  sProfile p = DefaultProfile();
  cGameMenu::SetDefaultKeys(&p);
  menu->ApplyKeyBindings(p);

  std::map<std::string, int> configured;
  std::istringstream lines(ReadFile(std::string(RAVX_DATA_DIR) + "/Autoexec/Autoexec.cfg"));
  // Reads the file as blank-separated tokens. A token that starts with Controls. takes the next
  // token as its value; others are passed over one at a time. A name given twice keeps its last
  // value, and a value that is not a number becomes 0.
  for (std::string name, value; lines >> name;) {
    if (name.rfind("Controls.", 0) != 0) continue;
    lines >> value;
    configured[name] = std::atoi(value.c_str());
  }
  int written = 0;
  // Walks the live variable list instead of a fixed list of names, so a binding added to the menu
  // is checked without a change here. The suffix separates bindings from other control variables
  // such as Controls.MouseSensitivity.
  for (const cVar* v = cVariables::First; v; v = v->next) {
    const std::string name = v->name ? v->name : "";
    const bool binding = name.rfind("Controls.", 0) == 0 && (name.size() > 4) &&
                         (name.compare(name.size() - 4, 4, "_Pri") == 0 || name.compare(name.size() - 4, 4, "_Sec") == 0);
    if (!binding) continue;
    ++written;
    // Has to come before the lookup below, because operator[] on the map would insert a missing
    // name with the value 0.
    ASSERT_EQ(configured.count(name), 1u) << name << " is not in the configuration";
    EXPECT_EQ(configured[name], v->ivalue) << name;
  }
  // Guards against an empty pass: if ApplyKeyBindings wrote next to nothing, the loop above would
  // find nothing to compare and still succeed.
  EXPECT_GT(written, 50);
}

TEST_F(cFrontEndTest, TheKeyErrorShowsForHalfASecond) {
  Start();
  StartMenu();
  cMenuObject* text = Element(SLOT_CONTROLLS, "txtBindError");
  const u32 refusedAt = 0xFFFFFF00u;  // the difference must survive the clock's wrap
  KeyConflictTime = refusedAt;
  // Only the first time lies before the wrap. 0xFFFFFF00 + 300 is 44 in 32 bits, and 44 -
  // 0xFFFFFF00 gives 300 again, so the elapsed time must be an unsigned difference; comparing the
  // two times directly would go wrong. At 500 the text still shows.
  for (const u32 now : {refusedAt + 1, refusedAt + 300, refusedAt + 500}) {
    cGameEngine::SimulatedTime = now;
    menu->UpdateKeyConflictError();
    EXPECT_TRUE(text->IsVisible()) << now - refusedAt;
    EXPECT_EQ(KeyConflictTime, refusedAt);
  }
  EXPECT_EQ(Caption(SLOT_CONTROLLS, "txtBindError"), Text("h110"));
  // One millisecond past the limit hides the text and also sets the time back to 0, the value that
  // stands for no error.
  cGameEngine::SimulatedTime = refusedAt + 501;
  menu->UpdateKeyConflictError();
  EXPECT_FALSE(text->IsVisible());
  EXPECT_EQ(KeyConflictTime, 0u);
  // Equal to the current simulated time, so no time has passed and the text is due. Both errors
  // use the same label, and only the text key differs.
  KeyReservedTime = refusedAt + 501;
  menu->UpdateReservedKeyError();
  EXPECT_EQ(Caption(SLOT_CONTROLLS, "txtBindError"), Text("h111"));
  KeyReservedTime = 0;
  cGameEngine::SimulatedTime = 0;
}

// ---- Option pages ------------------------------------------------------------------------------------------------

TEST_F(cFrontEndTest, OptionPagesShowTheEditedRecords) {
  Start();
  StartMenu();
  // The volume bars stand one above the record: 0 shows as 1 and 49 as 50, while the default
  // master volume would give 101 and is cut to 100. The monitors print the record's own value, so
  // 49 reads 49%, except that 0 shows the text of key u120b.
  menu->EditedSettings = DefaultGameSettings();
  menu->EditedSettings.musicVolume = 0;
  menu->EditedSettings.effectVolume = 49;
  menu->EditedSettings.soundQuality = 0;
  menu->FillSoundPage();
  EXPECT_EQ(ScrollGetValue(Element(SLOT_SOUND, "MasterVolumeScroll")), 100) << "101 clamps to the largest value";
  EXPECT_EQ(ScrollGetValue(Element(SLOT_SOUND, "MusicVolumeScroll")), 1);
  EXPECT_EQ(ScrollGetValue(Element(SLOT_SOUND, "EffectsVolumeScroll")), 50);
  EXPECT_EQ(Caption(SLOT_SOUND, "txtMusicVMonitor"), Text("u120b"));
  EXPECT_EQ(Caption(SLOT_SOUND, "txtEffectsVMonitor"), "49%");
  EXPECT_EQ(Caption(SLOT_SOUND, "txtSoundQualityMonitor"), Text("a54"));

  menu->SettingsModified = 0;
  menu->EditedSettings.gamma = 0.75f;
  menu->EditedSettings.effectQuality = 1;
  // Old events are cleared so that whatever is found afterwards comes from FillVideoPage. Filling
  // raises a change event on the gamma bar but none on the effects bar, and it sets
  // SettingsModified, which was zeroed for the same reason.
  for (const char* name : {"GammaScroll", "EffectsQualityScroll"}) Element(SLOT_VIDEO, name)->SetEvent(0);
  menu->FillVideoPage();
  EXPECT_EQ(ScrollGetValue(Element(SLOT_VIDEO, "GammaScroll")), 25);
  EXPECT_EQ(Element(SLOT_VIDEO, "GammaScroll")->GetEvent(), MENU_EVENT_CHANGED);
  EXPECT_EQ(Element(SLOT_VIDEO, "EffectsQualityScroll")->GetEvent(), 0);
  EXPECT_EQ(Caption(SLOT_VIDEO, "txtEffectsVMonitor"), Text("a55"));
  EXPECT_EQ(menu->SettingsModified, 1);

  menu->EditedProfile = DefaultProfile();
  menu->EditedProfile.bandwidth = 2;
  menu->EditedProfile.crosshairType = 2;
  menu->FillGameSettingsPage();
  EXPECT_TRUE(Checked(Element(SLOT_GAME_SETTINGS, "BtnCableDsl")));
  EXPECT_FALSE(Checked(Element(SLOT_GAME_SETTINGS, "BtnModem")));
  // The stored type counts from 0 and the pictures from 1, so type 2 puts the selection marker at
  // the x of imgCross3.
  EXPECT_FLOAT_EQ(Element(SLOT_GAME_SETTINGS, "imgCrossSel")->GetPosition().x,
                  Element(SLOT_GAME_SETTINGS, "imgCross3")->GetPosition().x);
  EXPECT_EQ(Caption(SLOT_GAME_SETTINGS, "txtMinimapTransMonitor"), "100%");
  EXPECT_EQ(Caption(SLOT_GAME_SETTINGS, "txtMessageDelayMonitor"), "1 " + Text("u153"));
  menu->EditedProfile.bandwidth = 4;
  menu->EditedProfile.minimapTransparency = 0;
  menu->FillGameSettingsPage();
  EXPECT_TRUE(Checked(Element(SLOT_GAME_SETTINGS, "BtnCableDsl"))) << "an unknown bandwidth leaves the buttons";
  EXPECT_EQ(Caption(SLOT_GAME_SETTINGS, "txtMinimapTransMonitor"), Text("u120b"));
}

// ---- Lists ---------------------------------------------------------------------------------------------------------

// Every list of the front end has its scroll bar: longer than its rows, it scrolls with the wheel over it.
TEST_F(cFrontEndTest, EveryListScrollsWithTheWheel) {
  Start();
  StartRender();
  StartMenu();
  const std::pair<int, const char*> lists[] = {{SLOT_CREATE_SERVER_S1, "AvaiableScenesList"},
                                               {SLOT_CREATE_SERVER_S1, "SelectedScenesList"},
                                               {SLOT_JOIN_LAN, "ServersList"},
                                               {SLOT_SINGLE_PLAYER, "SinglePlayerScenesList"},
                                               {SLOT_PROFILE_MANAGER, "ProfilesList"}};
  for (const auto& [slot, name] : lists) {
    auto* list = dynamic_cast<cListBox*>(Element(slot, name));
    ASSERT_NE(list, nullptr) << name;
    ASSERT_NE(list->GetScrollBar(), nullptr) << name;
    cGameMenu::Show(menu->Pages[slot], true);
    // GetRowCount is the number of rows that fit, not the number of items; if it grew with each
    // added item, this loop would not end. Five items more than fit leave room to scroll whatever
    // the list held before.
    for (int i = 0; i < list->GetRowCount() + 5; ++i) ListAddItem(list, ("\"row" + std::to_string(i) + "\"").c_str(), "", -1, 1);
    // A point over the list: its rows are wherever the page put them.
    ASSERT_TRUE(test::PointOverList(list)) << name;
    const int top = list->GetTopRow();
    // 120 is one notch of the wheel, and downwards is negative. Process runs twice after each
    // notch while the list may move only one row, so a notch must not be counted again on the next
    // frame. The opposite notch has to bring the old top row back.
    MouseWheel -= 120;
    list->Process(0, 0);
    list->Process(0, 0);
    EXPECT_EQ(list->GetTopRow(), top + 1) << name;
    MouseWheel += 120;
    list->Process(0, 0);
    list->Process(0, 0);
    EXPECT_EQ(list->GetTopRow(), top) << name;
    cGameMenu::Show(menu->Pages[slot], false);
  }
  MouseWheel = 0;
}

// Each list's rows lie on the back drawn for them, and the host page's pictures inside its panel: a list laid half a
// row high shows its first row across the back's upper edge, a picture over the panel's edge touches the border.
TEST_F(cFrontEndTest, ListsLieOnTheirBacksAndTheHostPagesPicturesInsideItsPanel) {
  Start();
  StartRender();
  StartMenu();
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // A rectangle with y pointing up, so top is the larger value. The defaults are turned inside out
  // on purpose: the first point merged through min and max replaces all four edges. A positive
  // margin in Holds demands a gap on each side, and a negative one tolerates an overhang of that
  // size.
  struct sBox {
    float left = 1e9f, top = -1e9f, right = -1e9f, bottom = 1e9f;
    bool Holds(const sBox& in, float margin) const {
      return in.left >= left + margin && in.right <= right - margin && in.top <= top - margin &&
             in.bottom >= bottom + margin;
    }
  };
  const auto boxOf = [&](int slot, const char* name) {
    const cMenuObject* e = Element(slot, name);
    EXPECT_NE(e, nullptr) << name;
    if (!e) return sBox{};
    // The position is the element's centre, and its size is in pixels of the 800 x 600 layout, so
    // the size is scaled to screen units and half of it laid off to each side.
    const cVector& p = e->GetPosition();
    const float hw = e->GetWidth() * sx / 2, hh = e->GetHeight() * sy / 2;
    return sBox{p.x - hw, p.y + hh, p.x + hw, p.y - hh};
  };
  constexpr float STEP = 0.05f;
  const std::tuple<int, const char*, const char*> lists[] = {
      {SLOT_CREATE_SERVER_S1, "AvaiableScenesList", "AvaiableScenesBack"},
      {SLOT_CREATE_SERVER_S1, "SelectedScenesList", "SelectedScenesBack"},
      {SLOT_JOIN_LAN, "ServersList", "ServerListBack"},
      {SLOT_SINGLE_PLAYER, "SinglePlayerScenesList", "SinglePlayerScenesBack"},
      {SLOT_PROFILE_MANAGER, "ProfilesList", "ProfileListBack"}};
  for (const auto& [slot, name, back] : lists) {
    const auto* list = dynamic_cast<const cListBox*>(Element(slot, name));
    ASSERT_NE(list, nullptr) << name;
    sBox rows;  // where a press picks a row
    // The area of the rows is measured, not calculated: a grid of points 0.05 apart, about 600 by
    // 440 of them, is tried against HitTest and the hits are merged into one box. The edges are
    // therefore known only to within one step, which is why the comparison below allows an
    // overhang of STEP.
    for (float y = 11; y > -11; y -= STEP)
      for (float x = -15; x < 15; x += STEP)
        if (list->HitTest(x, y)) rows = sBox{std::min(rows.left, x), std::max(rows.top, y), std::max(rows.right, x),
                                             std::min(rows.bottom, y)};
    const sBox drawn = boxOf(slot, back);
    EXPECT_TRUE(drawn.Holds(rows, -STEP)) << name << ": rows " << rows.left << " " << rows.top << " " << rows.right
                                          << " " << rows.bottom << ", back " << drawn.left << " " << drawn.top << " "
                                          << drawn.right << " " << drawn.bottom;
  }
  // At least four pixels of 800 x 600 between a picture and the panel's edge.
  const sBox panel = boxOf(SLOT_CREATE_SERVER_S1, "HostPanel");
  for (const char* name : {"VornLogo", "HumanLogo", "LittlePicture", "AvaiableScenesBack", "SelectedScenesBack"})
    EXPECT_TRUE(panel.Holds(boxOf(SLOT_CREATE_SERVER_S1, name), 4 * sx)) << name;
}

// ---- Scene table and loading page -------------------------------------------------------------------------------

TEST_F(cFrontEndTest, TheSceneTableFillsBothListsInFileOrder) {
  Start();
  StartRender();
  StartMenu();
  cMenuObject* host = Element(SLOT_CREATE_SERVER_S1, "AvaiableScenesList");
  cMenuObject* single = Element(SLOT_SINGLE_PLAYER, "SinglePlayerScenesList");
  // Both lists hold all three scenes, including one that is not on offer there. The highlight flag
  // tells them apart: it is 0 for Alpha on the host page and 0 for Beta on the single-player page.
  ASSERT_EQ(ListGetItemCount(host), 3);
  ASSERT_EQ(ListGetItemCount(single), 3);
  const char* names[] = {"Alpha", "Beta", "Gamma"};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(ListGetItemText(host, row, 0), names[row]);
    EXPECT_EQ(ListGetItemText(single, row, 0), names[row]);
    EXPECT_EQ(ListGetItemHighlight(host, row), row == 0 ? 0 : 1) << "the first map is on the cycle already";
  }
  // The host page's map cycle starts with the first map, so a first "Start local game" has one.
  cMenuObject* cycle = Element(SLOT_CREATE_SERVER_S1, "SelectedScenesList");
  ASSERT_EQ(ListGetItemCount(cycle), 1);
  EXPECT_EQ(ListGetItemText(cycle, 0, 0), "Alpha");
  EXPECT_EQ(ListGetItemHighlight(single, 1), 0) << "Beta is not offered for single player";
  EXPECT_EQ(ListGetSelected(single), 0);
  // An empty display name marks an unused record. That is why a search for an empty text needs its
  // own check below: a plain comparison would match the first unused record.
  for (int i = 3; i < SCENE_RECORDS; ++i) EXPECT_EQ(SceneTable[i].displayName[0], 0);
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // The scene file gives the offset in pixels of the 800 x 600 layout, and loading converts it to
  // screen units, each axis with its own factor.
  EXPECT_FLOAT_EQ(SceneTable[0].mapOffset.x, 100 * sx);
  EXPECT_FLOAT_EQ(SceneTable[0].mapOffset.y, 50 * sy);
  EXPECT_EQ(SceneTable[1].greenBots, 2);
  EXPECT_STREQ(SceneTable[2].modeKeys[3], "f4");
  EXPECT_EQ(FindSceneByName(""), nullptr) << "an empty text finds no unused record";
  EXPECT_EQ(FindSceneByFolder(""), nullptr);

  // The single-player page shows the selected scene's preview.
  cGameMenu::Show(menu->Pages[SLOT_SINGLE_PLAYER], true);
  menu->Update();
  sMenuNode* layer = menu->Pages[SLOT_SINGLE_PLAYER]->FindByName("LayerLittle");
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(dynamic_cast<cLayer*>(layer->element)->GetTextureName(), "Little\\a.tga");
}

TEST_F(cFrontEndTest, DamagedSceneTablesKeepTheGoodRecords) {
  // Everything on a scene line after the display name. It begins with the folder, here x, and ends
  // with three numbers, the part the case with nan and 1e39 replaces.
  const std::string record = " x S m l p 1 1 1 1 d a b c e 0 0 0\n";
  std::string many;
  for (int i = 0; i < 22; ++i) many += "S" + std::to_string(i) + record;
  const std::string longFolder(250, 'f');
  struct sCase {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  };
  // An empty list of names selects the overflow checks: 22 lines, S0 to S21, must fill 20 records
  // and end with S19. Where a bad line comes first, the Good line after it shows that reading
  // picks up again at the next record. 1e39 is above the largest float, about 3.4e38, so stored
  // unchecked it would become infinite.
  const sCase cases[] = {
      {"more than twenty", many, {}},
      {"a display name with a blank", "\"Two Words\"" + record + "Good" + record, {"Good"}},
      {"a display name too long", std::string(64, 'n') + record + "Good" + record, {"Good"}},
      {"a folder name too long", "Long " + longFolder + " S m l p 1 1 1 1 d a b c e 0 0 0\nGood" + record, {"Good"}},
      {"a short last record", "Good" + record + "Cut x S m l", {"Good"}},
      {"numbers that are not finite", "Good x S m l p 1 1 1 1 d a b c e 0 nan 1e39\n", {"Good"}},
  };
  Start();
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("MenuDatas/SceneDatas.dat", c.text);
    StartMenu();
    int used = 0;
    // SceneTable is global and the first case fills all of it, so finding a single used record in
    // the next case also proves that starting the menu empties the table.
    for (const sSceneData& s : SceneTable) used += s.displayName[0] ? 1 : 0;
    if (c.names.empty()) {
      EXPECT_EQ(used, SCENE_RECORDS);
      EXPECT_STREQ(SceneTable[19].displayName, "S19");
    } else {
      ASSERT_EQ(used, int(c.names.size()));
      EXPECT_EQ(SceneTable[0].displayName, c.names[0]);
      EXPECT_TRUE(std::isfinite(SceneTable[0].mapOffset.x));
      EXPECT_TRUE(std::isfinite(SceneTable[0].mapOffset.y));
    }
    menu->Done();
    menu.reset();
  }
  // The log keeps growing over all the rounds, so the messages of the individual cases can be
  // looked up once at the end.
  EXPECT_NE(ReadFile("debug.log").find("holds more than 20 scenes"), std::string::npos);
  EXPECT_NE(ReadFile("debug.log").find("Scene record Cut skipped"), std::string::npos);
}

TEST_F(cFrontEndTest, TheLoadingPageRunsThroughItsStates) {
  std::string lng = ReadFile("MenuDatas/English.lng");
  // Renames the file's own u133 entry so that the one put in front is the only u133. Its text
  // holds %s and %n: used as a printf format it would reach for arguments that are not there, so
  // it must appear on the page unchanged. The d keys at the end supply texts for the scene
  // description.
  lng.replace(lng.find("u133 "), 5, "u133_ ");
  WriteFile("MenuDatas/English.lng", "u133 \"100%s%n\"\n" + lng + "dA \"Alpha text\"\nd3 \"Deathmatch text\"\n");
  Start();
  StartRender();
  StartMenu();
  // Throws away the events of the start, so that the checks below see only those raised by the
  // loading page.
  Posted();
  constexpr int L = SLOT_LOADING;
  menu->ClearLoadingPage();
  EXPECT_EQ(LoadingScreenUp, 1);
  EXPECT_FALSE(menu->CursorPage->IsVisible());
  EXPECT_TRUE(Element(L, "txtConnecting")->IsVisible());
  EXPECT_FALSE(Element(L, "Frame0")->IsVisible());

  sLoginInfo login{};
  // The login names the scene by its folder. PrepareSceneLoading looks that up in SceneTable and
  // shows the display name, Alpha, with that record's picture and map offset.
  std::strcpy(login.mapName, "alpha");
  menu->PrepareSceneLoading(&login);
  EXPECT_STREQ(CurrentSceneName, "Alpha");
  EXPECT_EQ(cBase::SceneCastSet, 1);
  EXPECT_FLOAT_EQ(SceneMapOffset.x, SceneTable[0].mapOffset.x);
  EXPECT_FALSE(Element(L, "txtConnecting")->IsVisible());
  EXPECT_TRUE(Element(L, "Frame0")->IsVisible());
  EXPECT_EQ(Caption(L, "txtSceneName"), "Alpha");
  EXPECT_STREQ(dynamic_cast<cLayer*>(Element(L, "bck")->GetLayer())->GetTextureName(), "Load\\a.tga");
  EXPECT_TRUE(Has(Posted(), EV_MENU_LOADING_SCREEN));

  cVariables::CreateAVar("GamePlay.GameMode", 2);
  menu->ShowSceneDescription();
  auto* texts = dynamic_cast<cTextManager*>(Element(L, "TextDowner"));
  ASSERT_NE(texts, nullptr);
  const int withMode = texts->GetLineCount();
  // Cleared by hand so that the second count holds only the lines of the second call. The scene's
  // own text comes both times, and the difference is the text for mode 2.
  texts->Clear();
  cVariables::CreateAVar("GamePlay.GameMode", 5);
  menu->ShowSceneDescription();
  EXPECT_LT(texts->GetLineCount(), withMode) << "mode 5 adds no mode text";

  // The progress cells: one per step, the last kept for the end, all lit at the start key, none on a new page.
  auto* progress = dynamic_cast<cProgressBar*>(Element(L, "LoadingProgress"));
  ASSERT_NE(progress, nullptr);
  // With only two cells the cap of one below the total would already stop at 1, and the check for
  // two steps below could not hold.
  ASSERT_GT(progress->GetCellCount(), 2);
  EXPECT_EQ(progress->GetFilled(), 0);
  menu->ShowLoadingText("%s", "step");
  menu->ShowLoadingText("%s", "step");
  EXPECT_EQ(progress->GetFilled(), 2);
  for (int i = 0; i < 100; ++i) menu->ShowLoadingText("%s", "step");
  EXPECT_EQ(progress->GetFilled(), progress->GetCellCount() - 1);

  MenuActive = 1;
  menu->WaitForStartKey();
  EXPECT_EQ(progress->GetFilled(), progress->GetCellCount());
  EXPECT_EQ(WaitingForStartKey, 1);
  EXPECT_EQ(Caption(L, "txtLoadingInformation"), "100%s%n") << "a language text is never a format";
  EXPECT_EQ(dynamic_cast<cLabel*>(Element(L, "txtLoadingInformation"))->pulsing, 1);
  SwallowNextKeyUp = 0;
  // The press starts the game, but the release of the same key is still to come. OnKeyDown
  // therefore sets SwallowNextKeyUp, and the scene driver drops that one release instead of acting
  // on it. The flag is zeroed just before so that the change is visible.
  menu->OnKeyDown();
  EXPECT_TRUE(Has(Posted(), EV_MENU_START_GAME));
  EXPECT_EQ(WaitingForStartKey, 0);
  EXPECT_EQ(MenuActive, 0);
  EXPECT_EQ(LoadingScreenUp, 0);
  EXPECT_EQ(SwallowNextKeyUp, 1);
  EXPECT_EQ(Caption(L, "txtLoadingInformation"), "");
  SwallowNextKeyUp = 0;

  // A level change brings the loading page back; world-ready data other than 0 closes it without a key.
  menu->OnLevelChange();
  EXPECT_EQ(progress->GetFilled(), 0);
  EXPECT_EQ(MenuActive, 1);
  EXPECT_EQ(CurrentMenuPage, menu->Pages[L]);
  menu->CloseLoadingScreen();
  EXPECT_EQ(MenuActive, 0);
  // The start event from the key press was already taken by the earlier call to Posted, so finding
  // one here would mean that CloseLoadingScreen had posted it.
  EXPECT_FALSE(Has(Posted(), EV_MENU_START_GAME));

  // A dedicated server has nobody to press a key, so WaitForStartKey goes straight to the server
  // page and leaves WaitingForStartKey at 0. The flag is global and is taken back right after the
  // call.
  IsDedicatedServer = 1;
  menu->WaitForStartKey();
  IsDedicatedServer = 0;
  EXPECT_TRUE(menu->Pages[SLOT_DEDICATED_SERVER]->IsVisible());
  EXPECT_FALSE(menu->Pages[L]->IsVisible());
  EXPECT_EQ(WaitingForStartKey, 0);
}

TEST_F(cFrontEndTest, AnUnknownOrUnterminatedSceneFolderIsShownAsItCame) {
  Start();
  StartMenu();
  sLoginInfo login{};
  // Fills the field to its last byte, so reading it as an ordinary C string would run on into
  // whatever follows. The menu has to limit the copy by the size of the field.
  std::memset(login.mapName, 'z', sizeof login.mapName);  // no closing zero
  login.gameType = 0x4141;
  menu->PrepareSceneLoading(&login);
  // The copy is cut to leave room for a closing zero, which building this string from
  // CurrentSceneName relies on. With no matching record the offset stays 0 and the background gets
  // no texture.
  EXPECT_EQ(std::string(CurrentSceneName), std::string(SCENE_NAME_SIZE - 1, 'z'));
  EXPECT_EQ(cBase::SceneCastSet, 0);
  EXPECT_FLOAT_EQ(SceneMapOffset.x, 0);
  EXPECT_NE(ReadFile("debug.log").find("Scene Not Found: " + std::string(249, 'z') + "\n"), std::string::npos);
  EXPECT_EQ(dynamic_cast<cLayer*>(Element(SLOT_LOADING, "bck")->GetLayer())->GetTextureName()[0], 0);
}

// ---- The controller -------------------------------------------------------------------------------------------------

class cRecordingMenu : public cGameMenu {
 public:
  // Pointer movements raise focus events too; the clicks are what the test posts.
  void OnControlEvent(const char* name, int code, cMenuObject* element) override {
    // The base handler is deliberately not called, so a recorded click has no further effect: Quit
    // does not quit and UseProfile loads nothing, and the pages stay as the test arranged them.
    if (code == MENU_EVENT_CLICK) events.push_back(name);
  }
  std::vector<std::string> events;
};

TEST_F(cFrontEndTest, OneControlEventAFrameLowerSlotFirst) {
  Start();
  // The fixture's pointer takes ownership and knows only the base type. This second pointer gives
  // access to the recorded names and is valid as long as menu holds the object. Init is called
  // directly because StartMenu would create a menu of its own.
  auto* recording = new cRecordingMenu;
  menu.reset(recording);
  menu->Init("MenuDatas\\menu.dat");
  cGameMenu::Show(menu->Pages[SLOT_MENU], true);
  // Removes events left over from loading and showing the pages, which would otherwise use up the
  // single delivery per frame.
  for (cMenuPage* page : menu->Pages) page->SetAllEvents(0);
  // Posted in the reverse of the expected order. Quit still comes out first, so the page's slot
  // decides and not the time of posting. UseProfile waits for the next Update, and the third
  // Update shows that a delivered event is not repeated.
  Element(SLOT_PROFILE_MANAGER, "UseProfile")->SetEvent(MENU_EVENT_CLICK);
  Element(SLOT_MENU, "Quit")->SetEvent(MENU_EVENT_CLICK);
  menu->Update();
  EXPECT_EQ(recording->events, std::vector<std::string>{"Quit"});
  menu->Update();
  EXPECT_EQ(recording->events, (std::vector<std::string>{"Quit", "UseProfile"}));
  menu->Update();
  EXPECT_EQ(recording->events.size(), 2u);
}

// The menu editor works on the page the menu shows: from the start, after a handler changed it, and after the scene
// task opened one; its selection does not outlive the pages.
TEST_F(cFrontEndTest, TheMenuEditorFollowsThePageShown) {
  Start();
  // Removes the variable so that starting the menu has to create it, and the 0 checked below is
  // the menu's own starting value.
  cVariables::UnregisterAVar("Menu.Editor");
  StartMenu();
  EXPECT_EQ(EditedMenuPage, menu->Pages[SLOT_PROFILE_MANAGER]);
  EXPECT_EQ(cVariables::GetInt("Menu.Editor"), 0) << "created closed";
  EXPECT_EQ(MenuEditorPage->GetName(), std::string("Editor"));
  EXPECT_EQ(ActiveGameMenu, menu.get());

  menu->ShowPage(SLOT_OPTIONS_MAIN);
  EXPECT_EQ(EditedMenuPage, menu->Pages[SLOT_PROFILE_MANAGER]) << "refilled once a frame";
  menu->Update();
  EXPECT_EQ(EditedMenuPage, menu->Pages[SLOT_OPTIONS_MAIN]);
  menu->OpenPage(SLOT_VIDEO);
  menu->Update();
  EXPECT_EQ(EditedMenuPage, menu->Pages[SLOT_VIDEO]);

  // A selection has to be planted first, since a pointer that was null all along would say nothing
  // about Done clearing it.
  EditorSelectedElement = Element(SLOT_VIDEO, "GammaScroll");
  menu->Done();
  EXPECT_EQ(EditedMenuPage, nullptr);
  EXPECT_EQ(EditorSelectedElement, nullptr);
  EXPECT_EQ(ActiveGameMenu, nullptr);
}

TEST_F(cFrontEndTest, CreditsStopOnAnyKeyAndWrapAround) {
  Start();
  StartMenu();
  cMenuObject* credits = Element(SLOT_CREDITS, "txtCredits1");
  menu->CreditsRunning = 1;
  // Together with the time of 1000 this makes the first step one second long, which moves the text
  // by 1.25. From 199 it reaches 200.25, past the limit of 200, and starts again at -14.
  menu->LastUpdateTime = 0;
  cGameEngine::SimulatedTime = 1000;
  credits->SetPosition(0, 199, 0);
  menu->Update();
  EXPECT_FLOAT_EQ(credits->GetPosition().y, -14) << "199 + 1.25 passes 200 and restarts in the same frame";
  // The clock has not moved since the last call, so the step is zero and the text stays put. This
  // holds only if Update stored the time it last ran.
  menu->Update();
  EXPECT_FLOAT_EQ(credits->GetPosition().y, -14);
  cGameEngine::SimulatedTime = 0;

  Element(SLOT_MENU, "Quit")->SetEvent(0);
  menu->OnKeyDown();
  EXPECT_EQ(menu->CreditsRunning, 0);
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_MENU]);
  EXPECT_TRUE(menu->Pages[SLOT_MENU]->IsActive());
  EXPECT_FALSE(menu->Pages[SLOT_CREDITS]->IsVisible());
}

TEST_F(cFrontEndTest, ReturningToTheMainMenuEndsOnlyARunningRole) {
  Start();
  StartMenu();
  Posted();
  // -1 stands for the main menu. No role has been set at this point, so neither a stop nor a
  // logout may be posted, while the event for entering the menu comes regardless.
  menu->OpenPage(-1);
  auto events = Posted();
  EXPECT_FALSE(Has(events, EV_NET_STOP));
  EXPECT_FALSE(Has(events, EV_NET_LOGOUT));
  EXPECT_TRUE(Has(events, EV_MENU_ENTER));
  EXPECT_EQ(CurrentMenuPage, menu->Pages[SLOT_MENU]);
  // With a role running, the same call has to log out and then set the role back to -1, so that a
  // later return to the main menu does not log out a second time.
  menu->Role = 1;
  menu->OpenPage(-1);
  EXPECT_TRUE(Has(Posted(), EV_NET_LOGOUT));
  EXPECT_EQ(menu->Role, -1);
  menu->OpenPage(SLOT_VIDEO);
  EXPECT_EQ(menu->Pages[SLOT_VIDEO]->OpenedInGame, 1);
  EXPECT_EQ(MenuPageRequest, -1);
  EXPECT_FALSE(menu->Pages[SLOT_MENU]->IsVisible());
}

TEST_F(cFrontEndTest, EscapeReturnsToARunningSessionOnly) {
  Start();
  cMenuSceneDriver driver;
  // The driver creates its menu on EV_SYS_INIT and gives it up on EV_SYS_DONE, so the pointer m
  // taken below may be used only between these two events.
  driver.HandleEvent(sEvent{EV_SYS_INIT, 0, nullptr});
  ASSERT_NE(driver.GetMenu(), nullptr);
  EXPECT_EQ(MenuActive, 1);
  cGameMenu* m = driver.GetMenu();
  m->OpenPage(SLOT_OPTIONS_MAIN);
  SessionStarted = 0;
  // The key code travels in the event's data pointer, and 1 is the scan code of Escape. The
  // integer is widened to intptr_t first so that it has the size of a pointer before the cast.
  driver.HandleEvent(sEvent{EV_INPUT_KEY_UP, 0, reinterpret_cast<void*>(intptr_t(1))});
  EXPECT_EQ(MenuActive, 1);
  EXPECT_EQ(CurrentMenuPage, m->Pages[SLOT_OPTIONS_MAIN]);
  SessionStarted = 1;
  driver.HandleEvent(sEvent{EV_INPUT_KEY_UP, 0, reinterpret_cast<void*>(intptr_t(1))});
  EXPECT_EQ(MenuActive, 0);
  EXPECT_EQ(CurrentMenuPage, m->Pages[SLOT_LOADING]);
  SessionStarted = 0;
  // Uses another key than Escape to show that the flag drops whichever release comes next. The
  // driver clears it after that one release, so later ones are handled again.
  SwallowNextKeyUp = 1;
  MenuActive = 1;
  driver.HandleEvent(sEvent{EV_INPUT_KEY_UP, 0, reinterpret_cast<void*>(intptr_t(30))});
  EXPECT_EQ(SwallowNextKeyUp, 0) << "the swallowed release goes nowhere";
  // World-ready data other than 0 closes the loading page through EV_MENU_RETURN, without a key.
  Posted();
  MenuActive = 1;
  // The menu is closed in two steps: this event only posts EV_MENU_RETURN, and MenuActive falls to
  // 0 once that event is handled. Here the test delivers the second event itself.
  driver.HandleEvent(sEvent{EV_SESSION_WORLD_READY, 0, reinterpret_cast<void*>(intptr_t(1))});
  EXPECT_EQ(WaitingForStartKey, 0);
  EXPECT_TRUE(Has(Posted(), EV_MENU_RETURN));
  driver.HandleEvent(sEvent{EV_MENU_RETURN, 0, nullptr});
  EXPECT_EQ(MenuActive, 0);
  driver.HandleEvent(sEvent{EV_SYS_DONE, 0, nullptr});
  EXPECT_EQ(driver.GetMenu(), nullptr);
  MenuActive = 0;
}

TEST_F(cFrontEndTest, ADescriptionWithoutTheNamedElementsIsLoggedNotFollowed) {
  // Describes just two pages, both without elements. The calls that follow go through the loading,
  // option and profile code in turn, each of which asks for elements by name, so simply reaching
  // the end is part of the check.
  WriteFile("MenuDatas/menu.dat", "BEGIN ProfileManager\nEND\nBEGIN loading\nEND\n");
  Start();
  StartMenu();
  menu->Update();
  menu->ClearLoadingPage();
  sLoginInfo login{};
  std::strcpy(login.mapName, "alpha");
  menu->PrepareSceneLoading(&login);
  menu->ShowSceneDescription();
  menu->WaitForStartKey();
  menu->OnKeyDown();
  menu->FillSoundPage();
  menu->FillVideoPage();
  menu->FillGameSettingsPage();
  menu->FillControlsPage();
  sProfile p;
  menu->LoadProfile(&p, "profiles\\none.pro", 1);
  const std::string log = ReadFile("debug.log");
  // The two messages differ in how they name the page. The sound page is absent from the
  // description and is given by its number, while the loading page exists and is given by its
  // name.
  EXPECT_NE(log.find("Missing menu element: txtMasterVMonitor on page 11"), std::string::npos);
  EXPECT_NE(log.find("Missing menu element: TextDowner on page loading"), std::string::npos);
  SwallowNextKeyUp = 0;
  MenuActive = 0;
}

}  // namespace
