// The bot population on a server session whose datagrams go nowhere: bots join one per team and tick up to the
// teams' targets within the server's capacity, take their names from the teams' lists, and leave when a player
// takes a team's place.
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/AiCallbacks.h"
#include "game/GameGlobals.h"
#include "game/NameList.h"
#include "game/ServerReader.h"
#include "game/ServerRules.h"
#include "game/ServerTick.h"
#include "game/ServerValidation.h"
#include "kernel/NetworkSend.h"
#include "kernel/Variables.h"
#include "network/Comm.h"
#include "network/NetHooks.h"
#include "network/NetServer.h"
#include "platform/win/Clock.h"
#include "tests/game/GameFixture.h"

namespace {

// Sockets that send nowhere and receive nothing (negative handles never reach the system).
class cNowhereLink final : public cNetLink {
 public:
  int Open(cNetwork*, int) override { return -100 - opened++; }
  void Close(int) override {}
  void Send(int, u32, u16, const u8*, int) override {}
  bool Receive(int, u8*, int, int*, u32*, u16*) override { return false; }
  int opened = 0;
};

class BotPopulation : public test::GameRulesTest {
 protected:
  void SetUp() override {
    GameRulesTest::SetUp();
    SetNetLink(&link);
    previousPost = SetNetPostEventHook([](u32, void*) {});
    UsePlugin();
    cBase::RedBotNumber = &redTarget;
    cBase::GreenBotNumber = &greenTarget;
    cBase::LoginInfo = &login;
    cVariables::SetPtr(NET_KILLBOT_VARIABLE, reinterpret_cast<void*>(&KillBotVarCallback));
    plugin.killAnswer = &botToKill;
    StartServer(8);
  }
  void TearDown() override {
    StopServer();
    cVariables::SetPtr(NET_KILLBOT_VARIABLE, nullptr);
    cVariables::SetPtr("Network.Send", nullptr);
    cBase::RedBotNumber = cBase::GreenBotNumber = nullptr;
    cBase::LoginInfo = nullptr;
    cBase::HumanNames.Free();
    cBase::MachineNames.Free();
    SetNetPostEventHook(previousPost);
    SetNetLink(nullptr);
    GameRulesTest::TearDown();
  }
  // A listen server of this many network places; the login info tells the rules the same unless a test says
  // otherwise. Place 0 is the host's, a red human.
  void StartServer(int places) {
    StopServer();
    comm = std::make_unique<cComm>();
    comm->Init();
    sServerInfo info{};
    std::snprintf(info.hostName, sizeof(info.hostName), "Host");
    std::snprintf(info.mapName, sizeof(info.mapName), "Demo");
    info.maxPlayers = u16(places);
    info.gameType = 1;
    comm->StartSession(&info);
    network = {true, true, comm.get()};
    cVariables::SetPtr("Network.Send", &network);
    login.maxPlayers = u16(places);
    ASSERT_EQ(comm->server.BotLogin("Host", 0), 0);
    cBase::SetPlayerInfo(0, "Host", false, TEAM_RED);
  }
  void StopServer() {
    if (!comm) return;
    cVariables::SetPtr("Network.Send", nullptr);
    comm->Done();
    comm.reset();
  }
  void Names(const char* humans, const char* machines) {
    test::WriteFile(dir.File("MenuDatas/HumanNames.dat"), humans);
    test::WriteFile(dir.File("MenuDatas/RavonixNames.dat"), machines);
    cBase::HumanNames.Load("MenuDatas\\HumanNames.dat");
    cBase::MachineNames.Load("MenuDatas\\RavonixNames.dat");
  }
  static void Tick() { PopulateBots(true, TEAM_RED, -1); }
  // The slots in use as "slot name team bot|human".
  static std::vector<std::string> Slots() {
    std::vector<std::string> out;
    for (int i = 0; i < MAX_PLAYERS; ++i) {
      const sPlayerSlot& p = cBase::PlayerSlots[i];
      if (p.name[0])
        out.push_back(std::to_string(i) + " " + p.name + " " + std::to_string(p.team) + (p.bot ? " bot" : " human"));
    }
    return out;
  }

  cNowhereLink link;
  NetPostEventHook previousPost = nullptr;
  std::unique_ptr<cComm> comm;
  cNetworkSend network{};
  sLoginInfo login{};
  s32 redTarget = 3;
  s32 greenTarget = 2;
  int botToKill = -1;
};

using Lines = std::vector<std::string>;

TEST_F(BotPopulation, EachTickAddsAtMostOneBotPerTeamUpToTheTargets) {
  Names("Ann Bea", "Rex");
  const Lines expected[] = {
      {"0 Host 0 human", "1 Ann 1 bot", "2 Rex 0 bot"},
      {"0 Host 0 human", "1 Ann 1 bot", "2 Rex 0 bot", "3 Bea 1 bot", "4 Rex-2 0 bot"},
      {"0 Host 0 human", "1 Ann 1 bot", "2 Rex 0 bot", "3 Bea 1 bot", "4 Rex-2 0 bot"},
  };
  for (size_t tick = 0; tick < 3; ++tick) {
    SCOPED_TRACE(tick);
    Tick();
    EXPECT_EQ(Slots(), expected[tick]);
  }
  EXPECT_EQ(cBase::BotCount, 4);
}

// A full board from short lists that share a name with each other and with the host: every name stays distinct,
// a name freed by a leaving bot is taken again first, and the same lists give the same board.
TEST_F(BotPopulation, EveryPlayerOnAFullBoardHasADistinctName) {
  auto fill = [&] {
    StartServer(32);
    Names("Ann Bea Host Cy", "Rex Ann Max");
    redTarget = greenTarget = 16;
    for (int tick = 0; tick < 40; ++tick) Tick();
  };
  fill();
  const Lines board = Slots();
  ASSERT_EQ(board.size(), 32u);
  std::set<std::string> names;
  for (const sPlayerSlot& p : cBase::PlayerSlots) names.insert(p.name);
  EXPECT_EQ(names.size(), 32u);
  EXPECT_EQ(board[1], "1 Ann 1 bot");
  EXPECT_EQ(board[2], "2 Rex 0 bot");
  EXPECT_EQ(board[4], "4 Max 0 bot");  // the red list's "Ann" is green's already
  EXPECT_EQ(board[6], "6 Rex-2 0 bot");
  botToKill = 2;
  PopulateBots(false, TEAM_RED, -1);
  ASSERT_FALSE(cBase::PlayerSlots[2].name[0]);
  Tick();
  EXPECT_STREQ(cBase::PlayerSlots[2].name, "Rex");

  for (int slot = 0; slot < MAX_PLAYERS; ++slot) cBase::SetPlayerInfo(slot, nullptr, false, TEAM_SPECTATOR);
  fill();
  EXPECT_EQ(Slots(), board);
}

TEST_F(BotPopulation, EmptyNameListsGiveTheFallbackNames) {
  Names("", "");
  Tick();
  EXPECT_EQ(Slots(), (Lines{"0 Host 0 human", "1 Human AI 1 bot", "2 Ravonix AI 0 bot"}));
}

TEST_F(BotPopulation, ARefusedLoginSetsNothingButUsesUpTheName) {
  Names("Ann Bea Cy", "Rex Max Ola");
  StartServer(1);       // the network places are all taken by the host
  login.maxPlayers = 8;  // while the rules see room
  Tick();
  Tick();
  EXPECT_EQ(Slots(), Lines{"0 Host 0 human"});
  EXPECT_TRUE(test::Logged("---\tcNetServer: BotLogin: server is full!"));
  EXPECT_STREQ(cBase::HumanNames.Next("-"), "Cy");
  EXPECT_STREQ(cBase::MachineNames.Next("-"), "Ola");
}

TEST_F(BotPopulation, NothingWithoutAPlugIn) {
  Names("Ann", "Rex");
  AiPlugin = nullptr;
  Tick();
  PopulateBots(false, TEAM_RED, -1);
  EXPECT_EQ(Slots(), Lines{"0 Host 0 human"});
  EXPECT_STREQ(cBase::HumanNames.Next("-"), "Ann");
}

// A listen server's bots wait for the host's first spawn; a dedicated server has no player of its own to spawn,
// so without its bots joining at once nobody would ever play there. The match clock waits for a spawn in both.
TEST_F(BotPopulation, TheServerTickAddsBotsBeforeTheFirstSpawnOnADedicatedServerOnly) {
  const struct {
    const char* name;
    u8 dedicated, matchStarted;
    size_t slots;  // in use after one tick, the host's place included
  } rows[] = {
      {"listen server before the first spawn", 0, 0, 1},
      {"listen server after it", 0, 1, 3},
      {"dedicated server before the first spawn", 1, 0, 3},
      {"dedicated server after it", 1, 1, 3},
  };
  // The tick reads the clock: a manual one, so that the test's own reading sees the same millisecond.
  platform::UseManualClock(5000);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StartServer(8);
    Names("Ann", "Rex");
    IsDedicatedServer = row.dedicated;
    cBase::MatchStarted = row.matchStarted;
    cBase::SceneLoaded = cBase::SceneStateLoaded = 1;
    cBase::MatchStartTime = 7;
    ServerTick();
    EXPECT_EQ(Slots().size(), row.slots);
    EXPECT_EQ(cBase::MatchStartTime, row.matchStarted ? 7u : timeGetTime());
    for (int slot = 1; slot < MAX_PLAYERS; ++slot) cBase::SetPlayerInfo(slot, nullptr, false, TEAM_SPECTATOR);
  }
  platform::UseSystemClock();
  IsDedicatedServer = 0;
  cBase::MatchStarted = cBase::SceneLoaded = cBase::SceneStateLoaded = 0;
}

TEST_F(BotPopulation, TheCapacityCountsEveryTeamAndIsHeldToThePlayerSlots) {
  const struct {
    const char* name;
    int places;   // the login info's count
    int players;  // in use before the tick, the host included
    int added;
  } rows[] = {
      {"no room", 1, 1, 0},
      {"room for the green bot only", 2, 1, 1},
      {"room for both", 3, 1, 2},
      {"a spectator takes room", 3, 2, 1},
      {"the last place", 32, 31, 1},
      {"more places than player slots", 40, 31, 1},
      {"all player slots in use", 40, 32, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StartServer(row.places > 32 ? 32 : row.places);
    login.maxPlayers = u16(row.places);
    redTarget = greenTarget = 40;
    for (int slot = 1; slot < row.players; ++slot) {
      ASSERT_EQ(comm->server.BotLogin("Watcher", 0), slot);
      cBase::SetPlayerInfo(slot, ("W" + std::to_string(slot)).c_str(), false, TEAM_SPECTATOR);
    }
    Tick();
    EXPECT_EQ(int(Slots().size()), row.players + row.added);
    EXPECT_STREQ(cBase::PlayerSlots[0].name, "Host");
    for (int slot = 0; slot < MAX_PLAYERS; ++slot) cBase::SetPlayerInfo(slot, nullptr, false, TEAM_SPECTATOR);
    cBase::SetPlayerInfo(0, "Host", false, TEAM_RED);
  }
}

// The server has made the host a green soldier; its slot turns green only when its client hears of it. Meanwhile
// the bots must count the host as green already, or red gets one bot too many that a later spawn takes out again.
TEST_F(BotPopulation, APlayerCountsInTheTeamOfTheSoldierJustMadeForIt) {
  redTarget = greenTarget = 2;
  ServerSlots[0].soldierTeam = u8(TEAM_GREEN + 1);
  for (int tick = 0; tick < 3; ++tick) Tick();
  int bots[TEAM_COUNT] = {};
  for (const sPlayerSlot& p : cBase::PlayerSlots)
    if (p.name[0] && p.bot) ++bots[p.team];
  EXPECT_EQ(bots[TEAM_RED], 2);
  EXPECT_EQ(bots[TEAM_GREEN], 1);
  ResetServerReaderSlot(0);
}

TEST_F(BotPopulation, ABotLeavesOnlyWhenItsTeamIsFullWithoutTheExcludedSlot) {
  Names("Ann Bea", "Rex");
  Tick();
  Tick();  // red: Host, 2, 4; green: 1, 3
  const struct {
    const char* name;
    int team, excluded, answer;
    bool left;
  } rows[] = {
      {"green without the requesting slot is short", TEAM_GREEN, 3, 1, false},
      {"spectators", TEAM_SPECTATOR, -1, 1, false},
      {"the plug-in names a human", TEAM_RED, -1, 0, false},
      {"the plug-in names no slot", TEAM_RED, -1, 77, false},
      {"red is full", TEAM_RED, -1, 4, true},
      {"red is short now", TEAM_RED, -1, 2, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    botToKill = row.answer;
    const size_t before = Slots().size();
    PopulateBots(false, row.team, row.excluded);
    EXPECT_EQ(Slots().size(), before - (row.left ? 1 : 0));
    if (row.left) EXPECT_FALSE(cBase::PlayerSlots[row.answer].name[0]);
  }
  // Green (1, 3) is over a target of 1 even without the spawning slot, but that slot is a bot: its own spawn takes
  // no bot out, where a human's would.
  greenTarget = 1;
  botToKill = 3;
  const size_t before = Slots().size();
  PopulateBots(false, TEAM_GREEN, 1);
  EXPECT_EQ(Slots().size(), before);
  const int guest = comm->server.BotLogin("Guest", 0);  // the place red's bot left
  ASSERT_EQ(guest, 4);
  cBase::SetPlayerInfo(guest, "Guest", false, TEAM_GREEN);
  PopulateBots(false, TEAM_GREEN, guest);
  EXPECT_FALSE(cBase::PlayerSlots[3].name[0]);
  EXPECT_STREQ(cBase::PlayerSlots[0].name, "Host");
}

}  // namespace
