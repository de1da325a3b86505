// The plug-in object as the game drives it through its interface: what it keeps of the game, when it asks for
// soldiers, which bot it gives up, the match figures, and that it does nothing where no slot is a bot's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "ai/BotPlugin.h"
#include "game/GameIds.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "physics/Collision.h"
#include "physics/PhEngine.h"
#include "physics/Weapon.h"
#include "platform/win/Clock.h"
#include "tests/ai/BotFakeGame.h"
#include "tests/common/TestCommon.h"

namespace {

using botfake::Calls;
using botfake::cFakeGame;

constexpr u32 START = 500000;

class BotPluginTest : public ::testing::Test {
 protected:
  std::unique_ptr<cFakeGame> game = std::make_unique<cFakeGame>();
  cBotPlugin* plugin = nullptr;

  void SetUp() override { platform::UseManualClock(START); }
  void TearDown() override {
    if (plugin) plugin->Release();
    cVariables::UnregisterAVar("GamePlay.BotSeed");
    cVariables::UnregisterAVar("GamePlay.BotStats");
    platform::UseSystemClock();
  }
  cBotPlugin& Start(int gameMode) {
    plugin = new cBotPlugin;
    game->Announce(*plugin, gameMode);
    return *plugin;
  }
  void Advance(u32 ms) { platform::AdvanceManualClock(ms); }
  // A weapon hit as the physics world reports it: the shooter's game id, then the body hit.
  static cCollision Hit(int shooterSlot, u32 bodyGameId, int kind = WEAPON_BULLET) {
    cCollision c;
    c.kind = kind;
    c.gameId = SoldierGameId(shooterSlot);
    c.otherGameId = bodyGameId;
    return c;
  }
};

TEST_F(BotPluginTest, RegistriesHoldEachRecordOnceAndBrainsFollowTheBotSlots) {
  game->AddDemoCasts();
  game->AddBase(1, TEAM_RED, cVector(0, 0, 0), {TEAM_RED});
  game->AddBot(0, TEAM_RED);
  game->AddPlayer(1, TEAM_GREEN, false);
  game->AddBot(31, TEAM_GREEN);
  cBotPlugin& p = Start(GAME_MODE_DOMINATION);
  game->Announce(p, GAME_MODE_DOMINATION);  // everything a second time
  sUploadStation station{};
  sHkRecord hk{};
  sMissionObjectRecord object{};
  for (int twice = 0; twice < 2; ++twice) {
    p.OnEnergyUploadAdded(&station);
    p.OnWeaponUploadAdded(&station);
    p.OnHkAdded(&hk);
    p.OnMissionObjectAdded(&object);
  }
  p.OnBaseAdded(nullptr);
  p.OnCastAdded(nullptr);
  const sBotWorld& w = p.World();
  EXPECT_EQ(w.players.size(), 3u);
  EXPECT_EQ(w.casts.size(), game->casts.size());
  EXPECT_EQ(w.weapons.size(), game->weapons.size());
  EXPECT_EQ(w.bases.size(), 1u);
  EXPECT_EQ(w.energyStations.size(), 1u);
  EXPECT_EQ(w.weaponStations.size(), 1u);
  EXPECT_EQ(w.hks.size(), 1u);
  EXPECT_EQ(w.missionObjects.size(), 1u);
  EXPECT_NE(p.BrainOf(0), nullptr);
  EXPECT_EQ(p.BrainOf(1), nullptr);
  EXPECT_NE(p.BrainOf(31), nullptr);

  // Slot numbers outside the table are no bots.
  sPlayerSlot stray{};
  for (const int id : {-1, MAX_PLAYERS, 1000}) {
    stray.id = id;
    p.OnPlayerAdded(&stray);
    p.OnBotAdded(&stray);
  }
  p.OnBotAdded(nullptr);
  p.OnPlayerAdded(nullptr);
  EXPECT_EQ(w.players.size(), 3u);
  EXPECT_EQ(p.BrainOf(-1), nullptr);
  EXPECT_EQ(p.BrainOf(MAX_PLAYERS), nullptr);

  // A bot leaves as the game tells it: bot first, then player.
  p.OnBotRemoved(&game->slots[0]);
  EXPECT_EQ(p.BrainOf(0), nullptr);
  p.OnPlayerRemoved(&game->slots[0]);
  p.OnPlayerRemoved(&game->slots[1]);
  EXPECT_EQ(w.players, (std::vector<sPlayerSlot*>{&game->slots[31]}));
  // Leaving as a player alone takes the brain too.
  p.OnPlayerRemoved(&game->slots[31]);
  EXPECT_EQ(p.BrainOf(31), nullptr);
  EXPECT_TRUE(w.players.empty());
}

TEST_F(BotPluginTest, GameSettingsAreHeldToTheirRanges) {
  cBotPlugin& p = Start(GAME_MODE_TDM);
  const sBotWorld& w = p.World();
  EXPECT_EQ(w.gameMode, GAME_MODE_TDM);
  const struct {
    int mode, skill;
    int heldMode, heldSkill;
  } rules[] = {{0, 0, 0, 0}, {3, 2, 3, 2}, {1, 7, 1, 2}, {2, -3, 2, 0}, {9, 1, -1, 1}, {-1, 1, -1, 1}};
  for (const auto& r : rules) {
    p.SetGameRules(r.mode, r.skill);
    EXPECT_EQ(w.gameMode, r.heldMode);
    EXPECT_EQ(w.botSkill, r.heldSkill);
  }
  sMissionObjective objectives[3] = {};
  const struct {
    sMissionObjective* table;
    int count;
    int held;
  } counts[] = {{objectives, 3, 3}, {objectives, MAX_MISSION_OBJECTIVES + 5, MAX_MISSION_OBJECTIVES},
                {objectives, -2, 0}, {nullptr, 4, 0}};
  for (const auto& c : counts) {
    p.SetMissionObjectives(c.table, c.count);
    EXPECT_EQ(w.objectives, c.table);
    EXPECT_EQ(w.objectiveCount, c.held);
  }
  p.SetMissionTeam(TEAM_GREEN);
  p.SetMissionOrder(1);
  EXPECT_EQ(w.missionTeam, TEAM_GREEN);
  EXPECT_EQ(w.missionOrder, 1);

  char name[] = "Yard";
  p.SetSceneName(name);
  std::strcpy(name, "Gone");
  EXPECT_EQ(w.sceneName, "Yard");
  p.SetSceneName(nullptr);
  EXPECT_EQ(w.sceneName, "");
}

TEST_F(BotPluginTest, TheGeneratorIsSeededFromTheSettingAndAgainAtEachGameStart) {
  {
    cBotPlugin& p = Start(GAME_MODE_TDM);
    EXPECT_EQ(p.World().random, 0u);
    p.Release();
    plugin = nullptr;
  }
  cVariables::CreateAVar("GamePlay.BotSeed", 77);
  cBotPlugin& p = Start(GAME_MODE_TDM);
  EXPECT_EQ(p.World().random, 77u);
  const int first = p.World().Draw();
  p.World().Draw();
  p.SetGameRules(GAME_MODE_DOMINATION, 1);
  EXPECT_EQ(p.World().random, 77u);
  EXPECT_EQ(p.World().Draw(), first);
}

TEST_F(BotPluginTest, PickBotToKillAnswersThroughStorageThatStaysValid) {
  game->AddBot(2, TEAM_RED, 5);
  game->AddBot(4, TEAM_RED, 1);
  game->AddBot(6, TEAM_RED, 9);
  game->AddBot(8, TEAM_GREEN, 0);
  game->AddPlayer(9, TEAM_GREEN, false, -4);
  for (const int s : {2, 4, 6}) game->GiveSoldier(s);
  cBotPlugin& p = Start(GAME_MODE_TDM);
  cAIPlugin& asGame = p;
  const int* red = asGame.PickBotToKill(TEAM_RED);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(*red, 4);
  game->TakeSoldier(6);
  // The game reads the answer after the call; it holds until the next one.
  const int* again = asGame.PickBotToKill(TEAM_RED);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*again, 6);
  EXPECT_EQ(*asGame.PickBotToKill(TEAM_GREEN), 8);
  p.OnBotRemoved(&game->slots[8]);
  p.OnPlayerRemoved(&game->slots[8]);
  EXPECT_EQ(asGame.PickBotToKill(TEAM_GREEN), nullptr);
  EXPECT_EQ(asGame.PickBotToKill(TEAM_SPECTATOR), nullptr);
}

// Every respawn request must come from inside a wave call, at most one per bot in any second.
struct sAskLog {
  static inline bool inWave = false;
  static inline int outsideWave = 0;
  static inline std::map<int, std::vector<u32>> times;
  static void Record(const sPlayerSlot* slot) {
    if (!inWave) ++outsideWave;
    if (slot) times[slot->id].push_back(timeGetTime());
  }
};

TEST_F(BotPluginTest, ADeadBotAsksOnlyOnWavesAndAtMostOnceASecond) {
  game->AddDemoCasts();
  game->AddBot(0, TEAM_RED);
  game->AddBot(1, TEAM_GREEN);
  game->AddBot(2, TEAM_GREEN);
  game->GiveSoldier(2);  // alive: it never asks
  cBotPlugin& p = Start(GAME_MODE_TDM);
  sAskLog::inWave = false;
  sAskLog::outsideWave = 0;
  sAskLog::times.clear();
  botfake::OnRespawnRequest = sAskLog::Record;
  // Team deathmatch calls a wave every server tick (about 11 ms) and the plug-in's tick every fifth; a pause in
  // the waves follows, then waves once in three seconds as in the other modes.
  for (int step = 0; step < 400; ++step) {
    Advance(11);
    sAskLog::inWave = true;
    p.OnRespawnWave();
    sAskLog::inWave = false;
    if (step % 5 == 0) p.Tick();
  }
  for (int step = 0; step < 60; ++step) {
    Advance(55);
    p.Tick();
  }
  for (int wave = 0; wave < 4; ++wave) {
    Advance(3000);
    sAskLog::inWave = true;
    p.OnRespawnWave();
    sAskLog::inWave = false;
    p.Tick();
  }
  EXPECT_EQ(sAskLog::outsideWave, 0);
  EXPECT_EQ(Calls.respawnsOf[2], 0);
  for (const auto& [slot, times] : sAskLog::times)
    for (size_t i = 1; i < times.size(); ++i)
      EXPECT_GE(times[i] - times[i - 1], RESPAWN_ASK_MS) << "slot " << slot << " ask " << i;
  // Forty-four wave seconds in all: no bot asks more often than that; and a dead bot does ask (the fake game
  // answers no request, so each keeps asking).
  EXPECT_LE(Calls.respawnsOf[0], 5 + 4);
  EXPECT_LE(Calls.respawnsOf[1], 5 + 4);
  EXPECT_GE(Calls.respawnsOf[0], 5);
  EXPECT_GE(Calls.respawnsOf[1], 5);
}

TEST_F(BotPluginTest, APureClientCallsNoCallbackAndHasNoBotToDrop) {
  game->AddDemoCasts();
  game->AddBase(1, TEAM_GREEN, cVector(0, 0, 0), {TEAM_GREEN});
  game->AddPlayer(0, TEAM_GREEN, false);
  game->AddPlayer(1, TEAM_RED, false);
  game->GiveSoldier(1);
  cBotPlugin& p = Start(GAME_MODE_DOMINATION);
  static int lines = 0;
  lines = 0;
  p.SetDebugLines([](const cVector*, const cVector*, int) { ++lines; });
  for (int step = 0; step < 100; ++step) {
    Advance(55);
    p.Tick();
    p.OnRespawnWave();
    cCollision hit = Hit(1, SoldierGameId(0));
    p.OnProjectileLaunched(&hit);
    p.OnHit(&hit);
    p.Draw();
    p.OnKeyDown(30);
    p.OnKeyUp(30);
    p.OnTeamCommand(1, 2, 3);
  }
  EXPECT_EQ(Calls.Total(), 0);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(p.PickBotToKill(TEAM_RED), nullptr);
  EXPECT_EQ(p.PickBotToKill(TEAM_GREEN), nullptr);
}

TEST_F(BotPluginTest, HitsAndShotsWithAnyIdsAreSafe) {
  game->AddBot(0, TEAM_GREEN);
  game->GiveSoldier(0);
  cBotPlugin& p = Start(GAME_MODE_DOMINATION);
  const u32 ids[] = {0, 1, 32, 33, 0x7FFFFFFF, 0xFFFFFFFF, GAME_ID_VEHICLE + 5, GAME_ID_HK + 1};
  for (const u32 a : ids)
    for (const u32 b : ids) {
      cCollision c;
      c.kind = WEAPON_BULLET;
      c.gameId = a;
      c.otherGameId = b;
      p.OnHit(&c);
      p.OnProjectileLaunched(&c);
    }
  p.OnHit(nullptr);
  p.OnProjectileLaunched(nullptr);
  p.Tick();
  EXPECT_EQ(p.StatsOf(0)->kills, 0);
}

TEST_F(BotPluginTest, KillsCountTheServersCreditInTeamDeathmatchAndTheLastHitElsewhere) {
  constexpr int BOT = 0, MATE = 1, ENEMY = 2, HUMAN = 3;
  const struct {
    const char* name;
    int mode;
    int hitter;  // slot whose shot hits the victim (-1: none)
    int victim;
    int kind;
    u32 hitToDeathMs;
    int scoreRise;  // of the bot's slot
    int kills;
  } rows[] = {
      {"team deathmatch: each score point", GAME_MODE_TDM, -1, ENEMY, WEAPON_BULLET, 0, 2, 2},
      {"team deathmatch: a suicide's minus is no kill", GAME_MODE_TDM, -1, ENEMY, WEAPON_BULLET, 0, -1, 0},
      {"team deathmatch: a hit alone is no kill", GAME_MODE_TDM, BOT, ENEMY, WEAPON_BULLET, 100, 0, 0},
      {"domination: the bot's hit on an enemy", GAME_MODE_DOMINATION, BOT, ENEMY, WEAPON_BULLET, 100, 0, 1},
      {"mission: a grenade", GAME_MODE_MISSION, BOT, ENEMY, WEAPON_GRANADE, 100, 0, 1},
      {"domination: score from bases is no kill", GAME_MODE_DOMINATION, -1, ENEMY, WEAPON_BULLET, 0, 3, 0},
      {"domination: a team mate is no kill", GAME_MODE_DOMINATION, BOT, MATE, WEAPON_BULLET, 100, 0, 0},
      {"domination: a human's hit", GAME_MODE_DOMINATION, HUMAN, ENEMY, WEAPON_BULLET, 100, 0, 0},
      {"domination: a supply shot", GAME_MODE_DOMINATION, BOT, ENEMY, WEAPON_HP, 100, 0, 0},
      {"domination: a hit long before", GAME_MODE_DOMINATION, BOT, ENEMY, WEAPON_BULLET, KILL_CREDIT_MS + 500, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    game = std::make_unique<cFakeGame>();
    game->AddBot(BOT, TEAM_GREEN);
    game->AddBot(MATE, TEAM_GREEN);
    game->AddBot(ENEMY, TEAM_RED);
    game->AddPlayer(HUMAN, TEAM_GREEN, false);
    for (const int s : {BOT, MATE, ENEMY, HUMAN}) game->GiveSoldier(s);
    cBotPlugin& p = Start(row.mode);
    p.Tick();
    if (row.hitter >= 0) {
      cCollision c = Hit(row.hitter, SoldierGameId(row.victim), row.kind);
      p.OnHit(&c);
    }
    Advance(row.hitToDeathMs);
    game->TakeSoldier(row.victim);
    game->slots[BOT].score += row.scoreRise;
    p.Tick();
    EXPECT_EQ(p.StatsOf(BOT)->kills, row.kills);
    EXPECT_EQ(p.StatsOf(row.victim)->deaths, 1);
    // One death, one credit.
    Advance(55);
    p.Tick();
    EXPECT_EQ(p.StatsOf(BOT)->kills, row.kills);
    p.Release();
    plugin = nullptr;
  }
}

TEST_F(BotPluginTest, TheRespawnWaitRunsFromTheFirstWaveAfterADeath) {
  game->AddBot(0, TEAM_GREEN);
  game->GiveSoldier(0);
  cBotPlugin& p = Start(GAME_MODE_DOMINATION);
  p.Tick();
  game->TakeSoldier(0);
  Advance(2000);  // no wave yet: not counted
  p.Tick();
  p.OnRespawnWave();
  Advance(300);
  p.OnRespawnWave();
  Advance(400);
  game->GiveSoldier(0);
  p.Tick();
  EXPECT_EQ(p.StatsOf(0)->worstRespawnMs, 700u);
  EXPECT_EQ(p.StatsOf(0)->deaths, 1);
  // A quicker one leaves the worst.
  game->TakeSoldier(0);
  p.Tick();
  p.OnRespawnWave();
  Advance(100);
  game->GiveSoldier(0);
  p.Tick();
  EXPECT_EQ(p.StatsOf(0)->worstRespawnMs, 700u);
  EXPECT_EQ(p.StatsOf(0)->deaths, 2);
}

TEST_F(BotPluginTest, TheWaypointGraphIsBuiltOnceAtTheFirstTickThatFindsTheLevel) {
  test::cTempDir dir;
  logOpen();  // the log of this folder, whatever an earlier test opened
  cPhEngine physics;
  cBotPlugin& p = Start(GAME_MODE_TDM);
  const auto builds = [] {
    const std::string log = test::ReadFile("debug.log");
    int n = 0;
    const std::string line = "---\tBot waypoints: ";
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size())) ++n;
    return n;
  };
  p.Tick();  // no physics world published yet
  cVariables::SetPtr("System.Physics", &physics);
  p.Tick();  // a world without its level
  EXPECT_EQ(builds(), 0);
  physics.levelBox = cBox3d(cVector(-4, -1, -4), cVector(4, 2, 4));
  for (int i = 0; i < 3; ++i) {
    Advance(55);
    p.Tick();
  }
  EXPECT_EQ(builds(), 1) << test::ReadFile("debug.log");
  EXPECT_EQ(p.World().physics, &physics);
  cVariables::SetPtr("System.Physics", nullptr);
  p.Tick();
  EXPECT_EQ(p.World().physics, nullptr);
}

TEST_F(BotPluginTest, ReleaseWritesTheFiguresWhenAskedWithoutTouchingTheGamesRecords) {
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    test::cTempDir dir;
    logOpen();
    if (asked) cVariables::CreateAVar("GamePlay.BotStats", 1);
    game = std::make_unique<cFakeGame>();
    game->AddDemoCasts();
    game->AddBase(1, TEAM_GREEN, cVector(0, 0, 0), {TEAM_GREEN});
    game->AddBot(0, TEAM_GREEN);
    game->AddBot(5, TEAM_RED);
    game->GiveSoldier(0);
    cBotPlugin& p = Start(GAME_MODE_TDM);
    p.Tick();
    game->slots[0].score = 3;
    Advance(60000);
    p.Tick();
    // The game releases its records before the plug-in.
    game.reset();
    p.Release();
    plugin = nullptr;
    const std::string log = test::ReadFile("debug.log");
    EXPECT_EQ(log.find("---\tBot Bot0 team 1: kills 3 deaths 0 captures 0 vehicles ") != std::string::npos, asked)
        << log;
    EXPECT_EQ(log.find("---\tBot Bot5 team 0: kills 0 deaths 0") != std::string::npos, asked) << log;
    EXPECT_EQ(log.find("---\tBots: 2 bots, kills 3, seconds 60.0, graph ") != std::string::npos, asked) << log;
  }
}

// At a map change the game removes every player before it releases the plug-in: the bots' figures stay in.
TEST_F(BotPluginTest, TheFiguresKeepTheBotsTheGameRemovedBeforeTheRelease) {
  test::cTempDir dir;
  logOpen();
  cVariables::CreateAVar("GamePlay.BotStats", 1);
  game = std::make_unique<cFakeGame>();
  game->AddDemoCasts();
  game->AddBot(0, TEAM_GREEN);
  game->AddBot(5, TEAM_RED);
  cBotPlugin& p = Start(GAME_MODE_TDM);
  p.Tick();
  game->slots[5].score = 2;
  Advance(1000);
  p.Tick();
  for (const int i : {0, 5}) p.OnPlayerRemoved(&game->slots[i]);
  game.reset();
  p.Release();
  plugin = nullptr;
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find("---\tBot Bot0 team 1: kills 0 deaths 0"), std::string::npos) << log;
  EXPECT_NE(log.find("---\tBot Bot5 team 0: kills 2 deaths 0"), std::string::npos) << log;
  EXPECT_NE(log.find("---\tBots: 2 bots, kills 2, "), std::string::npos) << log;
}

// Domination: a green player (slot 0) and two green bots at the middle, a red bot and a red player; a neutral base
// nearest, the green base and the red base farther off.
TEST_F(BotPluginTest, ATeamCommandSetsTheGoalOfTheSendersBotsForAWhileAndOneOfThemAnswers) {
  game->AddDemoCasts();
  game->AddBase(1, TEAM_SPECTATOR, cVector(5, 0, 0));
  game->AddBase(2, TEAM_GREEN, cVector(-10, 0, 0), {TEAM_GREEN});
  game->AddBase(3, TEAM_RED, cVector(-40, 0, 0), {TEAM_RED});
  game->AddPlayer(0, TEAM_GREEN, false);
  game->AddBot(1, TEAM_GREEN);
  game->AddBot(2, TEAM_GREEN);
  game->AddBot(3, TEAM_RED);
  game->AddPlayer(4, TEAM_RED, false);
  game->AddPlayer(5, TEAM_SPECTATOR, false);
  for (const int slot : {0, 1, 2, 3, 4}) game->GiveSoldier(slot);
  cBotPlugin& p = Start(GAME_MODE_DOMINATION);
  const auto goalOf = [&](int slot, bool carrying = false) {
    cBotBrain* b = p.BrainOf(slot);
    b->ChooseGoal(p.World(), p.Graph(), cVector(0, 0, 0), nullptr, carrying);
    return b->Goal();
  };
  const auto at = [](const cVector& v, float x) { return std::fabs(v.x - x) < 1e-3f && v.z == 0; };
  const auto settle = [&] {
    for (int i = 0; i < 30; ++i) {
      Advance(55);
      p.Tick();
    }
  };
  ASSERT_TRUE(at(goalOf(1), 5));  // the mode's goal: the neutral base

  // None of these is an order of a player to its team: a bot's, a reply, a spectator's, slots out of range or
  // held by no one.
  const int ignored[][3] = {{1, 3, 0}, {0, 0, 4}, {5, 3, 0}, {-1, 3, 0}, {MAX_PLAYERS, 3, 0}, {1000, 3, 0},
                            {9, 3, 0}, {0, 3, 9}, {0, 70000, 0}};
  for (const auto& c : ignored) p.OnTeamCommand(c[0], c[1], c[2]);
  settle();
  EXPECT_EQ(Calls.teamCommand, 0);
  EXPECT_TRUE(at(goalOf(1), 5));
  EXPECT_TRUE(at(goalOf(3), 5));

  // "Attack the enemy base": both green bots go for the red base; the red bot plays on.
  p.OnTeamCommand(0, COMMAND_MENU_ORDERS, 0);
  EXPECT_TRUE(at(goalOf(1), -40));
  EXPECT_TRUE(at(goalOf(2), -40));
  EXPECT_TRUE(at(goalOf(3), 5));
  EXPECT_EQ(Calls.teamCommand, 0);  // the answer comes a moment later, through the players' own request
  settle();
  EXPECT_EQ(Calls.teamCommand, 1);
  ASSERT_NE(Calls.slot, nullptr);
  EXPECT_TRUE(Calls.slot->bot);
  EXPECT_EQ(Calls.slot->team, TEAM_GREEN);
  EXPECT_EQ(Calls.menu, COMMAND_MENU_REPLY);
  EXPECT_EQ(Calls.item, REPLY_ROGER);

  // "Defend our base" replaces it; the red player's order reaches only the red bot.
  p.OnTeamCommand(0, COMMAND_MENU_ORDERS, 1);
  p.OnTeamCommand(4, COMMAND_MENU_ORDERS, 0);
  EXPECT_TRUE(at(goalOf(1), -10));
  EXPECT_TRUE(at(goalOf(3), -10));
  // A bot carrying data takes it home whatever it was told.
  EXPECT_TRUE(at(goalOf(1, true), 5));
  // The order lapses.
  for (u32 t = 0; t < ORDER_MS; t += 1000) Advance(1000), p.Tick();
  EXPECT_TRUE(at(goalOf(1), 5));
  EXPECT_TRUE(at(goalOf(3), 5));

  // A flood of orders: every one is taken, but the answers come no oftener than ANSWER_GAP_MS.
  Calls = botfake::sCalls{};
  constexpr u32 FLOOD_MS = 10000;
  for (u32 t = 0; t < FLOOD_MS; t += 50) {
    p.OnTeamCommand(0, COMMAND_MENU_MOVEMENT, 7);
    Advance(50);
    p.Tick();
  }
  EXPECT_GE(Calls.teamCommand, 3);
  EXPECT_LE(Calls.teamCommand, int(FLOOD_MS / ANSWER_GAP_MS) + 1);
  EXPECT_TRUE(at(goalOf(2), -40));
}

}  // namespace
