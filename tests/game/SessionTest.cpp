/*
 * Drives the game rules through whole sessions: cBase::Init and cBase::Done, players joining and
 * leaving, the loading of gameplay, and map changes. The tests share the static state of cBase and
 * globals such as ServerHub, IsServer and AiPlugin, so what one of them changes has to be put back
 * before the next runs. Results are read from recorders: the plugin object notes calls to the
 * plug-in, hud.lines the HUD texts, test::PendingCalls further calls of the rules, and the log the
 * rest. A recorder also notes what the setup causes, so it is cleared between the setup and the
 * step under test.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/AiCallbacks.h"
#include "game/ClientMessages.h"
#include "game/Missions.h"
#include "game/NameList.h"
#include "game/Server.h"
#include "gui/Language.h"
#include "kernel/DiskFile.h"
#include "kernel/GameEngine.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "network/NetMessage.h"
#include "network/NetServer.h"
#include "physics/ObjectControl.h"
#include "platform/win/Clock.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LibraryFence.h"

namespace {

using Calls = std::vector<std::string>;

// Fixture for tests that start and end games themselves. SetUp installs the recording plug-in but
// starts no game; a test that needs one calls cBase::Init, and sets IsServer after it, because a
// new session begins as a client.
class SessionTest : public test::GameRulesTest {
 protected:
  void SetUp() override {
    GameRulesTest::SetUp();
    test::InstallPlugin(&plugin);
  }
  // Also has to clean up after a test that stopped halfway: a failed ASSERT returns from the test
  // body at once, skipping its own cBase::Done and its resets of LoginInfo.
  void TearDown() override {
    cBase::FreeLoginCopies();
    // Tests point LoginInfo at structures on their own stack, which are gone by the time this
    // runs, so the pointer must not survive into the next test.
    cBase::LoginInfo = nullptr;
    if (ServerHub) {
      delete ServerHub;
      ServerHub = nullptr;
    }
    cBase::Language = nullptr;
    cBase::HumanNames.Free();
    cBase::MachineNames.Free();
    // Uninstalled while the plugin object still exists, so that the game holds no pointer to it
    // once the fixture goes.
    test::InstallPlugin(nullptr);
    GameRulesTest::TearDown();
  }
  // Slot 3 a bot, slot 4 a human.
  void TwoPlayers() {
    cBase::SetPlayerInfo(3, "Bot3", true, TEAM_RED);
    cBase::SetPlayerInfo(4, "Human4", false, TEAM_GREEN);
    plugin.calls.clear();
    hud.lines.clear();
    test::PendingCalls().clear();
  }
  // Counts by walking the list, so it shows whether the records are really linked: MAX_SOLDIERS
  // while a fresh game has handed none out, 0 once Done has taken the pool away.
  int FreeSoldierCount() {
    int n = 0;
    for (sSoldierRecord* s = cBase::FreeSoldiers; s; s = s->next) ++n;
    return n;
  }
};

TEST_F(SessionTest, InitHandsTheCallbacksOverInOrderAndDoneReleasesEverything) {
  test::WriteFile(dir.File("MenuDatas/English.lng"), "a07a \"Humans\"\na08a \"Ravonix\"\nu101 \"joined\"\n");
  std::string many;
  for (int i = 0; i < 300; ++i) many += "N" + std::to_string(i) + " ";
  // Writes 301 names, more than the list takes, and makes the first one 80 characters long, so one
  // file exercises both limits.
  test::WriteFile(dir.File("MenuDatas/HumanNames.dat"), std::string(80, 'h') + " " + many);
  cBase::Init();
  // The plug-in gets the game's functions one by one, and this order is part of what is checked: a
  // callback added or moved in Init has to be entered here at the same place.
  EXPECT_EQ(plugin.calls, (Calls{"respawn", "respawn with weapons", "reload", "weapon select", "enter vehicle",
                                  "change seat", "exit vehicle", "occlusion", "call hk", "team command", "file open",
                                  "file close"}));
  EXPECT_EQ(cVariables::GetPtr(NET_KILLBOT_VARIABLE), reinterpret_cast<void*>(&KillBotVarCallback));
  EXPECT_STREQ(cBase::Teams[TEAM_RED].name, "Ravonix");
  EXPECT_STREQ(cBase::Teams[TEAM_GREEN].name, "Humans");
  EXPECT_STREQ(cBase::LanguageText("u101"), "joined");
  EXPECT_STREQ(cBase::LanguageText("u999"), "");
  // At most 256 names of at most 63 characters; a missing list falls back.
  EXPECT_EQ(cBase::HumanNames.Count(), cNameList::MAX_NAMES);
  EXPECT_EQ(std::string(cBase::HumanNames.Next("Human AI")), std::string(63, 'h'));
  // The 17 characters cut off the first name are dropped; they do not turn up as a name of their
  // own before N0.
  EXPECT_STREQ(cBase::HumanNames.Next("Human AI"), "N0");
  EXPECT_STREQ(cBase::MachineNames.Next("Ravonix AI"), "Ravonix AI");
  ASSERT_NE(ServerHub, nullptr);
  EXPECT_EQ(LeaderPlayerId, -1);
  EXPECT_EQ(IsServer, 0);

  // Puts a name into slot 2 so that the check after the second Init has something that must have
  // been cleared.
  cBase::SetPlayerInfo(2, "Bot", true, TEAM_RED);
  cBase::Done();
  // Release has to be the last call: after it the plug-in's interface may no longer be used, so
  // Done must finish its other business with the plug-in first.
  EXPECT_EQ(plugin.calls.back(), "Release");
  EXPECT_EQ(AiPlugin, nullptr);
  EXPECT_EQ(ServerHub, nullptr);
  EXPECT_EQ(cBase::Language, nullptr);
  EXPECT_EQ(cBase::HumanNames.Count(), 0);
  // The server reaches the callback without a plug-in too; it then answers -1.
  test::InstallPlugin(nullptr);
  cBase::Init();
  EXPECT_EQ(cVariables::GetPtr(NET_KILLBOT_VARIABLE), reinterpret_cast<void*>(&KillBotVarCallback));
  EXPECT_EQ(KillBotVarCallback(-1), -1);
  // All soldier records are back in the free list, although the first game's pool was given up by
  // Done in between.
  EXPECT_EQ(FreeSoldierCount(), MAX_SOLDIERS);
  EXPECT_EQ(cBase::Bases, nullptr);
  EXPECT_EQ(cBase::Casts, nullptr);
  EXPECT_EQ(cBase::Weapons, nullptr);
  EXPECT_EQ(cBase::PlayerSlots[2].name[0], 0);
  // Every cycle gives back what it took (the sanitizer build checks it).
  test::InstallPlugin(&plugin);
  // Done comes first in the loop because the Init above left a game running. The loop in turn
  // leaves one running, which the Done after it ends.
  for (int i = 0; i < 100; ++i) {
    cBase::Done();
    cBase::Init();
  }
  cBase::Done();
  EXPECT_EQ(FreeSoldierCount(), 0);
}

// The plug-in's library is freed at the end of every game and loaded again at the next. With the freed library's
// addresses fenced off, the next load lands elsewhere and any call through something the game kept from an
// earlier load (an interface, its table, a function) faults at once instead of running the new copy by chance.
TEST_F(SessionTest, NothingTheGameKeepsLeadsIntoTheLibraryOfAnEarlierGame) {
  // Switches from the plug-in object that SetUp installed to one loaded from a library, since only
  // a real library can be unmapped and mapped again.
  SetAiPluginSource(nullptr);
  SetAiPluginLibrary("RestartPlugin.Dll");
  std::vector<test::sLibraryRange> fences;
  for (int game = 0; game < 3; ++game) {
    cBase::Init();
    ASSERT_NE(AiPlugin, nullptr);
    // The range has to be read while the game runs; after Done the library is no longer mapped and
    // its addresses could not be found.
    const test::sLibraryRange loaded = test::LibraryRange("RestartPlugin.so");
    ASSERT_FALSE(loaded.Empty());
    // Confirms that the fences work: if a load overlapped an earlier range, a stale pointer could
    // hit valid code again and the test would prove nothing.
    for (const test::sLibraryRange& f : fences) EXPECT_FALSE(loaded.Meets(f));
    cBase::SetPlayerInfo(3, "Bot3", true, TEAM_RED);
    // The network server's way to the plug-in, through the variable the game keeps.
    const auto killBot = reinterpret_cast<int (*)(int)>(cVariables::GetPtr(NET_KILLBOT_VARIABLE));
    ASSERT_NE(killBot, nullptr);
    EXPECT_EQ(killBot(TEAM_RED), 3) << "game " << game;
    cBase::Done();
    EXPECT_EQ(AiPlugin, nullptr);
    // Doubles as the check that Done unloaded the library, because the range can be fenced only
    // when nothing is mapped there any more.
    ASSERT_TRUE(test::FenceOff(loaded)) << "the library stayed loaded after its game";
    fences.push_back(loaded);
  }
  // The fences stay up until the last game is over, since that game could still call into the
  // first one's library. Then the addresses are given back for the tests that follow.
  for (const test::sLibraryRange& f : fences) test::RemoveFence(f);
  SetAiPluginLibrary(nullptr);
}

// The start-up checks the plug-in and gives its interface back at once; the library stays where it was mapped for
// the first game instead of being unloaded and loaded again, and that game's end frees it.
TEST_F(SessionTest, TheStartUpsCheckedLibraryServesTheFirstGame) {
  SetAiPluginSource(nullptr);
  SetAiPluginLibrary("RestartPlugin.Dll");
  // Plays the start-up's part outside any game: load, look at the interface, release it. Releasing
  // clears AiPlugin, but the mapping must remain, which the range read afterwards shows.
  LoadAiPlugin();
  ASSERT_NE(AiPlugin, nullptr);
  ReleaseAiPlugin();
  EXPECT_EQ(AiPlugin, nullptr);
  const test::sLibraryRange checked = test::LibraryRange("RestartPlugin.so");
  ASSERT_FALSE(checked.Empty()) << "the checked library was unloaded";
  cBase::Init();
  ASSERT_NE(AiPlugin, nullptr);
  const test::sLibraryRange loaded = test::LibraryRange("RestartPlugin.so");
  EXPECT_EQ(loaded.first, checked.first);
  EXPECT_EQ(loaded.end, checked.end);
  cBase::Done();
  EXPECT_TRUE(test::LibraryRange("RestartPlugin.so").Empty()) << "the library stayed loaded after its game";
  SetAiPluginLibrary(nullptr);
}

// A control that outlives the game lets go of its pool record at Done: it neither falls as a ragdoll nor, when it
// goes later, clears the control of the soldier that the next game keeps in that record.
TEST_F(SessionTest, DoneDetachesTheControlsOfThePool) {
  cBase::Init();
  // Only the address of marker is used, as a control pointer that cannot equal a real one. Nothing
  // may dereference it.
  int marker = 0;
  {
    // The block sets the order that matters: the control lives through Done and the second Init,
    // and is destroyed at the closing brace. Were it still attached to record 5, its destructor
    // would clear the pointer stored there in the meantime.
    cObjectControl control;
    control.AttachPointer(reinterpret_cast<void**>(&cBase::SoldierPool[5].control));
    ASSERT_EQ(cBase::SoldierPool[5].control, &control);
    // Sets the ragdoll flag beforehand, so that the check after Done sees it actually being
    // cleared and not merely a flag that was never set.
    control.SetRagDoll(true);
    cBase::Done();
    EXPECT_FALSE(control.GetRagDoll());
    cBase::Init();
    cBase::SoldierPool[5].control = reinterpret_cast<cObjectControl*>(&marker);
  }
  EXPECT_EQ(cBase::SoldierPool[5].control, reinterpret_cast<cObjectControl*>(&marker));
  // Done detaches the controls it finds in the pool, so the address of marker has to be gone
  // before it runs.
  cBase::SoldierPool[5].control = nullptr;
  cBase::Done();
}

TEST_F(SessionTest, DoneRemovesTheQueuedWorldRequests) {
  // Static because the mailbox handler below captures nothing and can reach only variables of
  // static storage. It is cleared on entry, as it would keep its content if the test ran again in
  // the same process.
  static std::vector<u32> delivered;
  delivered.clear();
  // The manual clock has to be in place before the timer restarts and the engine takes its start
  // time; otherwise delivery would depend on how fast the machine runs.
  platform::UseManualClock(100000);
  cTimer::Restart();
  cGameEngine::Init();
  cGameEngine::InitTime();
  cGameEngine::GenerateNewMailbox(
      [](sEvent* e) {
        // A mailbox makes its subscriptions when it receives EV_SYS_INIT. That event is not
        // recorded, so only game events reach the list.
        if (e->id == EV_SYS_INIT) {
          for (const u32 id : {EV_GAME_CREATE_SOLDIER, EV_GAME_DELETE_BASE, EV_GAME_CHANGE_WEAPON, EV_GAME_TICK})
            cGameEngine::SubscribeToEvent(id);
          return;
        }
        if (e->id >= EV_GAME_TICK && e->id <= EV_GAME_LOAD_GAMEPLAY) delivered.push_back(e->id);
      },
      50);
  // Queues three world requests and, last, a tick. The tick is no world request and must survive
  // Done; waiting for it also shows that the requests queued ahead of it are not merely late.
  for (const u32 id : {EV_GAME_CREATE_SOLDIER, EV_GAME_DELETE_BASE, EV_GAME_CHANGE_WEAPON, EV_GAME_TICK})
    cGameEngine::AddEvent(id, nullptr);
  cBase::Init();
  cBase::Done();
  cGameEngine::TickUntilDelivered(EV_GAME_TICK);
  EXPECT_EQ(delivered, std::vector<u32>{EV_GAME_TICK});
  // The engine is shut down while the manual clock is still in use, and only then does the system
  // clock return.
  cGameEngine::Done();
  platform::UseSystemClock();
}

TEST_F(SessionTest, KillBotAnswersOnlyABotsSlotAndAlternatesTeams) {
  TwoPlayers();
  static int answer = 0;
  // Without a plug-in nobody is dropped.
  EXPECT_EQ(KillBotVarCallback(TEAM_RED), -1);
  UsePlugin();
  // The only requests for either team in this program: red, green, red, even when no bot is found.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(KillBotVarCallback(-1), -1);
  // The number is the team asked for: 0 red, 1 green. The turn passes to the other team even
  // though the answer was -1, so a team without bots cannot block the other one.
  EXPECT_EQ(plugin.calls, (Calls{"PickBotToKill 0", "PickBotToKill 1", "PickBotToKill 0"}));
  // The plug-in reads its answer through this pointer, so the loop changes the reply by assigning
  // to answer.
  plugin.killAnswer = &answer;
  const struct {
    int answer;
    int expected;
  } cases[] = {{3, 3}, {4, -1}, {40, -1}, {-7, -1}, {5, -1}};
  for (const auto& c : cases) {
    answer = c.answer;
    EXPECT_EQ(KillBotVarCallback(TEAM_GREEN), c.expected) << c.answer;
  }
}

TEST_F(SessionTest, CallbacksActOnlyForBots) {
  cBase::Init();
  IsServer = 1;
  TwoPlayers();
  // Has the same content as the bot's slot but another address. It must be turned away, so a
  // callback has to recognise a slot by its place in cBase::PlayerSlots and not by what it
  // contains.
  sPlayerSlot outside = cBase::PlayerSlots[3];
  const struct {
    const char* what;
    sPlayerSlot* slot;
    bool reaches;
  } cases[] = {{"null", nullptr, false},
               {"a human's slot", &cBase::PlayerSlots[4], false},
               {"a copy of a bot's slot", &outside, false},
               {"a free slot", &cBase::PlayerSlots[9], false},
               {"a bot's slot", &cBase::PlayerSlots[3], true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClientMessageBuffer.buffer.Clean();
    test::PendingCalls().clear();
    // The bot has no soldier yet: the packers it reaches refuse with -1.
    const int refused = c.reaches ? -1 : 0;
    EXPECT_EQ(plugin.enterVehicle(c.slot), refused);
    EXPECT_EQ(plugin.exitVehicle(c.slot), refused);
    EXPECT_EQ(plugin.changeSeat(c.slot, 1), refused);
    EXPECT_EQ(plugin.selectWeapon(c.slot, 1), refused);
    EXPECT_EQ(plugin.callHk(c.slot), 0);  // no soldier to call with, and never in a human's name
    plugin.reload(c.slot);
    plugin.teamCommand(c.slot, 1, 2);
    EXPECT_EQ(ClientMessageBuffer.buffer.GetSizeBits() > 0, c.reaches);
    const int weapons[18] = {};
    ClientMessageBuffer.buffer.Clean();
    plugin.respawn(c.slot, nullptr, 1);
    plugin.respawnWithWeapons(c.slot, nullptr, 1, weapons);
    // Cast 1 is not registered: a slot that reaches the respawn logs the missing cast and sends nothing.
    EXPECT_EQ(ClientMessageBuffer.buffer.GetSizeBits(), 0);
    // Nothing in the loop clears the log, so the one case that writes this line has to stay last
    // in the table.
    EXPECT_EQ(test::Logged("***\tcBase::Respawn: cast not found: 1"), c.reaches);
  }
  EXPECT_TRUE(test::Logged("***\tcBase::Respawn: player: 0x0 or base: 0x0 not found."));
  EXPECT_EQ(plugin.occlusion(0, 0, 0, 1, 1, 1), 0.0f);
  test::WriteFile(dir.File("bot.txt"), "x");
  cFile* f = plugin.openFile("bot.txt", FILE_MODE_READ);
  EXPECT_NE(f, nullptr);
  plugin.closeFile(f);
  plugin.closeFile(nullptr);
  ClientMessageBuffer.buffer.Clean();
  cBase::Done();
}

// Changing a slot's name is a leave followed by a join, and the table shows the order. For a bot,
// OnBotRemoved comes before OnPlayerRemoved, but OnPlayerAdded before OnBotAdded. Only a joining
// human causes AddClient, while RemoveClient follows the leave of either. The same name again, or
// clearing a free slot, causes nothing.
TEST_F(SessionTest, SetPlayerInfo) {
  test::WriteFile(dir.File("MenuDatas/English.lng"),
                  "u100 \"left\"\nu101 \"joined\"\nu108 \"is out\"\na08a \"Red\"\n");
  const std::string longName(499, 'L');
  const struct {
    const char* what;
    std::function<void()> run;
    Calls hud;
    Calls plugin;
    Calls pending;
  } cases[] = {
      {"the same name", [] { cBase::SetPlayerInfo(4, "Human4", false, TEAM_GREEN); }, {}, {}, {}},
      {"a rename",
       [] { cBase::SetPlayerInfo(3, "Bot3b", true, TEAM_RED); },
       {"Bot3 left",
        "Red:\xA7"
        "0xFFFF7F7F\xA7 Bot3 is out",
        "Bot3b joined"},
       {"OnBotRemoved 3", "OnPlayerRemoved 3", "OnPlayerAdded 3", "OnBotAdded 3"},
       {"SetPlayerDeaths 3", "RemoveSoldierFromManagers 9", "RemoveClient 3"}},
      {"a leave",
       [] { cBase::SetPlayerInfo(4, nullptr, false, TEAM_SPECTATOR); },
       {"Human4 left"},
       {"OnPlayerRemoved 4"},
       {"RemoveClient 4"}},
      {"clearing a free slot", [] { cBase::SetPlayerInfo(9, "", false, TEAM_SPECTATOR); }, {}, {}, {}},
      {"a bot and a human join",
       [] {
         cBase::SetPlayerInfo(10, "Bot10", true, TEAM_RED);
         cBase::SetPlayerInfo(11, "Human11", false, TEAM_GREEN);
       },
       {"Bot10 joined", "Human11 joined"},
       {"OnPlayerAdded 10", "OnBotAdded 10", "OnPlayerAdded 11"},
       {"AddClient 11"}},
      {"slots -1 and 32", [] {
         cBase::SetPlayerInfo(-1, "X", false, 0);
         cBase::SetPlayerInfo(32, "X", false, 0);
       }, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cBase::Init();
    IsServer = 1;
    cBase::AttachHud(&hud);
    UsePlugin();
    // Comes after UsePlugin and AttachHud, so that the joins it makes are recorded and then
    // cleared together with everything else from the setup.
    TwoPlayers();
    // The bot's soldier, built: leaving kills it quietly and asks for its removal.
    sSoldierRecord* soldier = cBase::FreeSoldiers;
    // Takes the record off the free list before filling it; otherwise it would be free and in use
    // at once and could be handed out a second time.
    cBase::FreeSoldiers = soldier->next;
    *soldier = sSoldierRecord{};
    soldier->id = 77;
    soldier->state = RECORD_BUILT;
    soldier->team = TEAM_RED;
    // The object number, not the id 77, is what reappears in RemoveSoldierFromManagers 9.
    soldier->objectNumber = 9;
    cBase::Teams[TEAM_RED].soldiers = soldier;
    cBase::PlayerSlots[3].soldier = soldier;
    c.run();
    EXPECT_EQ(hud.lines, c.hud);
    EXPECT_EQ(plugin.calls, c.plugin);
    EXPECT_EQ(test::PendingCalls(), c.pending);
    cBase::PlayerSlots[3].soldier = nullptr;
    cBase::Done();
  }
  EXPECT_TRUE(test::Logged("---\t..rename ID:3 - Bot3 -> Bot3b\n"));
  EXPECT_TRUE(test::Logged("***\tcBase::SetPlayerInfo: slot 32 is no player slot, ignored."));
  // This join happens with no game running. The name of 499 characters is cut to 63.
  cBase::SetPlayerInfo(5, longName.c_str(), false, TEAM_RED);
  EXPECT_EQ(std::string(cBase::PlayerSlots[5].name), std::string(63, 'L'));
}

// A line finds its title by id, whatever its position in the file. A line without a number is
// skipped and reading goes on, as id 2 after it shows. For a repeated id the later line wins, a
// title of 300 characters is cut to 254, and the file may end in the middle of an entry. Id 0 has
// no line and stays empty.
TEST_F(SessionTest, MissionTitlesTakeTheirTexts) {
  test::WriteFile(dir.File("MenuDatas/Missions.dat"),
                  "1 \"First\"\nx \"No number\"\n2 \"Second\"\n1 \"First again\"\n3 \"" + std::string(300, 'T') +
                      "\"\n4");
  for (int i = 0; i < 4; ++i) cBase::MissionTitles[i].id = i;
  ReadMissionTitles();
  EXPECT_STREQ(cBase::MissionTitles[0].text, "");
  EXPECT_STREQ(cBase::MissionTitles[1].text, "First again");
  EXPECT_STREQ(cBase::MissionTitles[2].text, "Second");
  EXPECT_EQ(std::string(cBase::MissionTitles[3].text).size(), 254u);
}

TEST_F(SessionTest, LoadGameplayRegistersTheWeaponsThenTheCastsOfTheSet) {
  // The cast files do not exist here, so a cast that is asked for leaves an error line with its
  // path, and the order of these lines is the order of loading. The 9 is the length of the folder
  // part: from CA\Casts\Hunter.dat it keeps Hunter.
  const auto castsAsked = [] {
    std::vector<std::string> names;
    for (const std::string& line : test::ErrorLines()) {
      const size_t at = line.find("CA\\Casts\\");
      if (at != std::string::npos) names.push_back(line.substr(at + 9, line.find(".dat") - at - 9));
    }
    return names;
  };
  const struct {
    int castSet;
    std::vector<std::string> casts;
  } cases[] = {
      {0, {"Brannoc", "VarkonS", "VarkonHeavy", "Hunter", "HeavyHunter", "Scout", "Supply", "Infiltrator", "Fk"}},
      {1, {"Brannoc", "Gorran", "Fk", "Hunter_Present", "HeavyHunter_Present"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.castSet);
    // Starts the log afresh, as castsAsked reads the whole of it and would otherwise return the
    // first case's casts along with the second's.
    logOpen();
    cBase::Init();
    IsServer = 1;
    cBase::SceneCastSet = c.castSet;
    cBase::LoadGameplay();
    std::vector<std::string> weapons;
    // The list has the weapon registered last at its head, so inserting at the front restores the
    // order of registration.
    for (sWeaponRecord* w = cBase::Weapons; w; w = w->next) weapons.insert(weapons.begin(), w->name);
    EXPECT_EQ(weapons, (std::vector<std::string>{"DESERTEAGLE", "VORNCANNON", "PROXY", "EMP", "GRENADE", "PLASTIC",
                                                 "MEDKIT", "AMMOPACK", "T_AMMO", "T_RSB80"}));
    EXPECT_EQ(castsAsked(), c.casts);
    EXPECT_EQ(cBase::GameplayLoaded, 1);
    cBase::Done();
  }
  // A client registers nothing but is loaded all the same.
  cBase::Init();
  cBase::LoadGameplay();
  EXPECT_EQ(cBase::Weapons, nullptr);
  EXPECT_EQ(cBase::GameplayLoaded, 1);
  cBase::Done();
}

TEST_F(SessionTest, GetState) {
  sLoginInfo info{};
  // Five bytes: the four letters and the terminating zero.
  std::memcpy(info.mapName, "Demo", 5);
  cVariables::CreateAVar("GamePlay.GameMode", GAME_MODE_TDM);
  cVariables::CreateAVar("GamePlay.BotSkills", 3);
  cVariables::CreateAVar("GamePlay.TimeLimit", 600);
  const struct {
    const char* what;
    sLoginInfo* login;
    u8 server;
    Calls plugin;
    Calls pending;
    bool asksForState;
  } cases[] = {
      {"without login info", nullptr, 1, {}, {}, false},
      {"on a server", &info, 1, {"SetGameRules 2 3", "SetSceneName Demo"}, {}, false},
      {"on a client", &info, 0, {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Two of the checks below expect a line to be absent, so lines from the case before must not
    // be left in the log.
    logOpen();
    cBase::Init();
    UsePlugin();
    plugin.calls.clear();
    test::PendingCalls().clear();
    IsServer = c.server;
    cBase::LoginInfo = c.login;
    ClientMessageBuffer.buffer.Clean();
    cBase::GetState();
    EXPECT_EQ(plugin.calls, c.plugin);
    Calls pending;
    for (const std::string& p : test::PendingCalls()) pending.push_back(p.substr(0, p.find(' ')));
    EXPECT_EQ(pending, c.pending);
    // Only a client with login info asks for the state over the network. A server sets the
    // plug-in's rules and scene name itself and marks the scene state as loaded at once.
    EXPECT_EQ(test::Logged("---\tGet full gamestate."), c.asksForState);
    EXPECT_EQ(cBase::SceneStateLoaded, c.login && c.server ? 1 : 0);
    EXPECT_EQ(test::Logged("---\tbSceneStateLoaded"), c.login && c.server);
    EXPECT_TRUE(test::Logged("---\tgetstate\n"));
    if (c.login) {
      // The variable's 600 is stored a thousand times larger, as 600000, and on a client as well
      // as on a server.
      EXPECT_EQ(cBase::TimeLimit, 600000u);
    }
    ClientMessageBuffer.buffer.Clean();
    cBase::LoginInfo = nullptr;
    cBase::Done();
  }
  // The variables outlive a game: they were set before Init and still counted after it. The mode
  // is therefore put back for the tests that follow.
  cVariables::CreateAVar("GamePlay.GameMode", GAME_MODE_DOMINATION);
}

TEST_F(SessionTest, ChangeMapRefusesNamesThatAreNoMapName) {
  sLoginInfo info{};
  std::memcpy(info.mapName, "Demo", 5);
  cBase::Init();
  cBase::LoginInfo = &info;
  TwoPlayers();
  for (const std::string& name : {std::string("../Demo"), std::string("a/b"), std::string("C:x"), std::string(""),
                                 std::string(300, 'm')}) {
    cBase::ChangeMap(name.c_str());
    // A map change that goes ahead empties the player slots, so a name still in slot 4 shows that
    // the request was refused before anything was touched.
    EXPECT_STREQ(cBase::PlayerSlots[4].name, "Human4") << name;
  }
  cBase::ChangeMap(nullptr);
  EXPECT_EQ(cBase::LoginInfo, &info);
  cBase::LoginInfo = nullptr;
  cBase::Done();
}

TEST_F(SessionTest, ChangeMapLogsTheBotsOutResetsTheSlotsAndFreesOldCopies) {
  // Has as many entries as maxPlayers claims below, so reading up to that number stays inside the
  // array.
  sPlayerInfo infos[40] = {};
  for (int i = 0; i < 40; ++i) {
    infos[i].slot = u16(i);
    std::snprintf(infos[i].userInfo, sizeof(infos[i].userInfo), "P%d", i);
  }
  sLoginInfo info{};
  std::memcpy(info.mapName, "Demo", 5);
  info.maxPlayers = 40;  // more than the player slots
  info.playerInfos = infos;
  cBase::Init();
  UsePlugin();
  IsServer = 1;
  cBase::SetLoginInfo(&info);
  TwoPlayers();
  LocalPlayerSlot = 4;
  cBase::GameOverFlag = 1;
  sLoginInfo* previous = nullptr;
  // The map name alternates, Other for even rounds and Demo for odd ones, so a copy left over from
  // the round before would show the wrong name.
  for (int i = 0; i < 20; ++i) {
    cBase::ChangeMap(i % 2 ? "Demo" : "Other");
    // The game task's restart and login, as the posted events would run them.
    sLoginInfo* copy = cBase::NewestLoginCopy();
    ASSERT_NE(copy, nullptr);
    // The copy from the last round is the login info in use while ChangeMap makes the next one, so
    // the new copy must not be written over it.
    EXPECT_NE(copy, previous);
    EXPECT_STREQ(copy->mapName, i % 2 ? "Demo" : "Other");
    EXPECT_EQ(copy->maxPlayers, MAX_PLAYERS);
    // Only the first round has the players from TwoPlayers; the change removes them. The plug-in
    // hears of the bot leaving but not of the human in slot 4, whose user info is carried over in
    // the copy, while slot 5, which TwoPlayers did not fill, comes out blank.
    if (i == 0) {
      EXPECT_EQ(plugin.calls, (Calls{"OnBotRemoved 3", "OnPlayerRemoved 3"}));
      EXPECT_STREQ(copy->playerInfos[4].userInfo, "P4");
      EXPECT_STREQ(copy->playerInfos[5].userInfo, "");
      EXPECT_EQ(LocalPlayerSlot, -1);
      EXPECT_EQ(cBase::GameOverFlag, 0);
      EXPECT_EQ(cVariables::GetInt("EnableRender"), 0);
      for (const sPlayerSlot& s : cBase::PlayerSlots) EXPECT_EQ(s.name[0], 0);
    }
    cBase::Done();
    cBase::Init();
    IsServer = 1;
    // Makes this copy the source of the next change, so twenty copies are chained and the older
    // ones have to be freed along the way.
    cBase::SetLoginInfo(copy);
    previous = copy;
  }
  // ChangeMap turned rendering off through this variable, which survives Done, so it is switched
  // on again for later tests.
  cVariables::CreateAVar("EnableRender", 1);
  cBase::Done();
}

}  // namespace

// A player who takes a slot must not inherit the previous occupant's score and deaths on the clients' scoreboards.
TEST_F(SessionTest, ANewOccupantsScoreboardRowStartsAtZero) {
  cBase::Init();
  IsServer = 1;
  TwoPlayers();
  ASSERT_NE(ServerHub, nullptr);
  const struct {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"a rename", [] { cBase::SetPlayerInfo(4, "Human4b", false, TEAM_GREEN); }},
      {"a leave and a join", [] {
         cBase::SetPlayerInfo(4, "", false, TEAM_SPECTATOR);
         cBase::SetPlayerInfo(4, "Other", false, TEAM_RED);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set anew for each way of changing the occupant, since the case before has reset them. Slot 3
    // gets a score too, so that a reset reaching beyond slot 4 would be noticed.
    ServerHub->SetPlayerScore(4, 7);
    ServerHub->SetPlayerDeaths(4, 3);
    ServerHub->SetPlayerScore(3, 5);
    c.run();
    // The hub keeps a table of scores and deaths for each client. Looked at are the first client,
    // the occupant's own and the last slot, so a reset of just one table would not pass.
    for (int client : {0, 4, 31}) {
      EXPECT_EQ(ServerHub->PlayerScores(client).Get(4), 0);
      EXPECT_EQ(ServerHub->PlayerDeaths(client).Get(4), 0);
    }
    // The other rows keep their values.
    EXPECT_EQ(ServerHub->PlayerScores(0).Get(3), 5);
  }
  cBase::Done();
}
