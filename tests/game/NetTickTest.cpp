#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/ClientMessages.h"
#include "game/GameIds.h"
#include "game/GameMessageSender.h"
#include "game/GameplayFiles.h"
#include "game/Missions.h"
#include "game/NetTick.h"
#include "game/ServerReader.h"
#include "game/ServerRules.h"
#include "game/SightTables.h"
#include "kernel/Function.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "physics/HKControl.h"
#include "physics/PhEngine.h"
#include "physics/PhHK.h"
#include "platform/win/Clock.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LocalHud.h"

namespace {

// The plug-in's ticks and wave notices, with what the tick found done before it.
class cTickPlugin final : public cAIPlugin {
 public:
  void Release() override {}
  void Tick() override {
    ++ticks;
    sightAtTick = cBase::LocalSight[1];
    botSightAtTick = cBase::PlayerSlots[5].seenSoldiers[1];
  }
  void OnRespawnWave() override { ++waves; }
  int ticks = 0, waves = 0;
  u8 sightAtTick = 0, botSightAtTick = 0;
};

// What the client layer was handed, with the local sight table and the plug-in's ticks at that moment.
class cSnapshotSender final : public cGameMessageSender {
 public:
  void ClientSend(cNetworkSend*, sNetMessage*) override { sends.push_back({cBase::LocalSight[1], plugin->ticks}); }
  struct sSnapshot {
    u8 sight;
    int ticks;
  };
  std::vector<sSnapshot> sends;
  const cTickPlugin* plugin = nullptr;
};

// Soldiers with soldier controls on bare bodies in a physics world without a level, every body in it carrying the
// game id the scene task would give it.
class NetTickTest : public test::GameRulesTest {
 protected:
  void SetUp() override {
    test::GameRulesTest::SetUp();
    IsServer = 0;  // the tick's own steps; the server's share has tests of its own
    LocalPlayerSlot = -1;
    cBase::GameOverFlag = 0;
    cBase::SceneStateLoaded = 1;
    NetTickCount = 0;
    SightSlotIndex = MAX_PLAYERS - 1;
    ClientMessageBuffer.buffer.Clean();
    ASSERT_EQ(cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 10), 1);
  }
  void TearDown() override {
    HkCall = {};
    controls.clear();
    cBase::SceneStateLoaded = 0;
    cBase::GameOverFlag = 0;
    cBase::MatchStartTime = cBase::TimeLimit = 0;
    ClientMessageBuffer.buffer.Clean();
    test::GameRulesTest::TearDown();
  }
  cPhObject* Body(u32 id, u32 gameId, const cVector& at) {
    bodies.push_back(std::make_unique<cPhObject>());
    cPhObject* b = bodies.back().get();
    b->id = id;
    b->gameId = gameId;
    b->position = at;
    b->axis[0].Set(1, 0, 0);
    b->axis[1].Set(0, 1, 0);
    b->axis[2].Set(0, 0, 1);
    b->locatorPoint[0].Set(0, 0, 0);
    b->locatorDirection[0].Set(0, 0, 1);  // looking along +z
    world.AddObject(b, false);
    return b;
  }
  // The slot's soldier at `at`, looking along +z; its body carries the slot's game id.
  sSoldierRecord* Soldier(int slot, int team, bool bot, const cVector& at) {
    sSoldierRecord* s = test::ListSoldier(slot, 200 + slot, team, bot);
    auto* c = new cHumanControl();
    controls.emplace_back(c);
    c->Set(Body(PH_TYPE_HUMAN | u32(slot + 1), SoldierGameId(slot), at));
    c->AttachPointer(reinterpret_cast<void**>(&s->control));
    return s;
  }
  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) cBase::NetTick();
  }
  static std::vector<int> Flags(const u8* table) {
    std::vector<int> on;
    for (int i = 0; i < MAX_PLAYERS; ++i)
      if (table[i]) on.push_back(i);
    return on;
  }

  std::vector<std::unique_ptr<cPhObject>> bodies;
  cPhEngine world;  // lets go of the bodies before they are freed
  std::vector<std::unique_ptr<cObjectControl>> controls;
};

// Only soldiers within 80 m and 3 degrees of the local player's view count, and only game ids of player slots.
TEST_F(NetTickTest, LocalSightTableTakesTheNarrowConeAndSlotGameIdsOnly) {
  LocalPlayerSlot = 0;
  Soldier(0, TEAM_RED, false, cVector(0, 0, 0));
  Body(PH_TYPE_HUMAN | 2, SoldierGameId(1), cVector(0, 0, 79));   // slot 1: in reach
  Body(PH_TYPE_HUMAN | 3, SoldierGameId(2), cVector(0, 0, 81));   // slot 2: too far
  Body(PH_TYPE_HUMAN | 4, SoldierGameId(3), cVector(3, 0, 40));   // slot 3: 4.3 degrees off
  Body(PH_TYPE_HUMAN | 5, SoldierGameId(31), cVector(1, 0, 40));  // slot 31: 1.4 degrees off
  Body(PH_TYPE_HUMAN | 6, 0, cVector(0, 0, 20));                  // no game id
  Body(PH_TYPE_HUMAN | 7, 33, cVector(0, 0, 21));                 // beyond the slots
  Body(PH_TYPE_HUMAN | 8, GAME_ID_HK + 1, cVector(0, 0, 22));     // a tagged id
  Body(PH_TYPE_CAR | 9, SoldierGameId(4), cVector(0, 0, 23));     // not a soldier body
  cBase::NetTick();
  EXPECT_EQ(Flags(cBase::LocalSight), (std::vector<int>{1, 31}));
  EXPECT_TRUE(cBase::IsPlayerInSight(31));
  EXPECT_FALSE(cBase::IsPlayerInSight(32));

  // No local player, or one whose soldier has no soldier control: the table is cleared and stays clear.
  LocalPlayerSlot = -1;
  cBase::NetTick();
  EXPECT_TRUE(Flags(cBase::LocalSight).empty());
  LocalPlayerSlot = 0;
  cBase::NetTick();
  ASSERT_FALSE(Flags(cBase::LocalSight).empty());
  controls.clear();
  cBase::NetTick();
  EXPECT_TRUE(Flags(cBase::LocalSight).empty());
}

// One slot a tick in turn: a bot's tables every 32 ticks, a human's never; vehicles found by their tagged object
// number, HK machines by theirs for green bots only, ten at most.
TEST_F(NetTickTest, BotSightTablesOneSlotATick) {
  Soldier(5, TEAM_RED, true, cVector(0, 0, 0));
  Soldier(6, TEAM_RED, false, cVector(0, 0, 0));
  Soldier(7, TEAM_GREEN, true, cVector(0, 0, 0));
  Body(PH_TYPE_HUMAN | 20, SoldierGameId(1), cVector(0, 0, 50));   // in the 60 m, 40 degree cone
  Body(PH_TYPE_HUMAN | 21, SoldierGameId(2), cVector(-3, 0, -3));  // near, behind
  Body(PH_TYPE_HUMAN | 22, SoldierGameId(3), cVector(40, 0, 40));  // 45 degrees off at 56 m
  cBase::AddVehicle(30, "RedBase", "Car", cVector(0, 0, 10), cVector(0, 0, 1), 0xFF, TEAM_RED, 9, 100, 0, 0, 1000,
                    "", 1);
  sVehicleRecord* car = cBase::FindVehicleById(30);
  ASSERT_NE(car, nullptr);
  car->physObject = Body(PH_TYPE_CAR | 9, GAME_ID_VEHICLE + 9, cVector(0, 0, 10));
  Body(PH_TYPE_CAR | 10, GAME_ID_VEHICLE + 10, cVector(0, 0, 11));  // no record
  // Twelve HK machines in sight, two with records whose ids differ from their object numbers.
  ASSERT_EQ(cBase::AddHk(101, 0, 50, 200, 0, 0, 1, 24), 101);
  ASSERT_EQ(cBase::AddHk(102, 0, 50, 200, 0, 0, 1, 30), 102);
  for (int n = 21; n <= 32; ++n) Body(PH_TYPE_HK | u32(n), GAME_ID_HK + u32(n), cVector(float(n), 50, 200));
  for (int slot : {5, 6, 7}) {
    sPlayerSlot& p = cBase::PlayerSlots[slot];
    p.seenSoldiers[9] = 1;  // a stale flag
    p.seenVehicleCount = p.seenHkCount = p.seenProjectileCount = -1;
  }

  SightSlotIndex = 4;
  cBase::NetTick();  // slot 5
  const sPlayerSlot& red = cBase::PlayerSlots[5];
  // Slots 1, 2 and the green bot beside it; its red team mate (slot 6) beside it is not looked at.
  EXPECT_EQ(Flags(red.seenSoldiers), (std::vector<int>{1, 2, 7}));
  ASSERT_EQ(red.seenVehicleCount, 2);
  EXPECT_TRUE((red.seenVehicles[0] == car && red.seenVehicles[1] == nullptr) ||
              (red.seenVehicles[1] == car && red.seenVehicles[0] == nullptr));
  EXPECT_EQ(red.seenHkCount, -1);  // red bots do not look for HK machines
  EXPECT_EQ(red.seenProjectileCount, 0);
  EXPECT_EQ(cBase::PlayerSlots[7].seenVehicleCount, -1);  // not yet its turn

  cBase::NetTick();  // slot 6: a human
  EXPECT_EQ(cBase::PlayerSlots[6].seenSoldiers[9], 1);
  EXPECT_EQ(cBase::PlayerSlots[6].seenVehicleCount, -1);

  cBase::NetTick();  // slot 7
  const sPlayerSlot& green = cBase::PlayerSlots[7];
  ASSERT_EQ(green.seenHkCount, 10);  // of twelve in sight
  std::vector<int> numbers;
  for (int i = 0; i < 10; ++i)
    if (green.seenHks[i]) numbers.push_back(green.seenHks[i]->objectNumber);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{24, 30}));  // the newest ten bodies come first; the rest have no record

  // The red bot's turn comes again after 32 ticks, and only then.
  std::vector<int> refreshed;
  for (int t = 1; t <= 70; ++t) {
    cBase::PlayerSlots[5].seenVehicleCount = -1;
    cBase::NetTick();
    if (red.seenVehicleCount != -1) refreshed.push_back(t);
  }
  EXPECT_EQ(refreshed, (std::vector<int>{30, 62}));
  EXPECT_EQ(cBase::PlayerSlots[6].seenVehicleCount, -1);
}

// On the server every fifth tick is the plug-in's while the scene state is in and the match runs; otherwise the
// bots' triggers are let go on those ticks. After the end the plug-in has one tick at once, for the figures of the
// match's last ticks, and its bots' triggers are let go. A joined client drives no bot: the plug-in never ticks
// there (its first tick would build the map's waypoint graph) and the triggers stay as the server sent them.
TEST_F(NetTickTest, FifthTicksDriveOrStopTheBots) {
  struct {
    u8 server;
    bool plugin;
    u8 sceneState, gameOver;
    int ticks;  // plug-in ticks in 12 network ticks
    std::vector<int> stopped;  // the ticks that let the bots' triggers go
  } rows[] = {{1, true, 1, 0, 2, {}}, {1, true, 0, 0, 0, {5, 10}}, {1, true, 1, 1, 1, {1, 5, 10}},
              {1, false, 1, 0, 0, {5, 10}}, {0, true, 1, 0, 0, {}}, {0, false, 1, 0, 0, {}}};
  Soldier(3, TEAM_RED, true, cVector(0, 0, 0));
  Soldier(4, TEAM_RED, false, cVector(5, 0, 0));
  for (const auto& row : rows) {
    cTickPlugin plugin;
    AiPlugin = row.plugin ? &plugin : nullptr;
    IsServer = row.server;
    cBase::SceneStateLoaded = row.sceneState;
    cBase::GameOverFlag = row.gameOver;
    NetTickCount = 0;
    std::vector<int> cleared;
    for (int t = 1; t <= 12; ++t) {
      for (int slot : {3, 4}) cBase::PlayerSlots[slot].soldier->primaryFire = 1;
      cBase::PlayerSlots[3].soldier->secondaryFire = 1;
      cBase::NetTick();
      const sSoldierRecord* bot = cBase::PlayerSlots[3].soldier;
      if (!bot->primaryFire && !bot->secondaryFire) cleared.push_back(t);
      EXPECT_EQ(cBase::PlayerSlots[4].soldier->primaryFire, 1);  // a human's trigger is its own
    }
    EXPECT_EQ(plugin.ticks, row.ticks) << int(row.server) << row.plugin << int(row.sceneState) << int(row.gameOver);
    EXPECT_EQ(cleared, row.stopped);
  }
  AiPlugin = nullptr;
  IsServer = 0;
}

TEST_F(NetTickTest, TheStepsRunInOrder) {
  LocalPlayerSlot = 0;
  Soldier(0, TEAM_RED, false, cVector(0, 0, 0));
  Soldier(5, TEAM_RED, true, cVector(0, 0, 0));
  Soldier(1, TEAM_GREEN, false, cVector(0, 0, 10));
  cTickPlugin plugin;
  UsePlugin();
  AiPlugin = &plugin;
  cSnapshotSender sender;
  sender.plugin = &plugin;
  SetGameMessageSender(&sender);
  cNetworkSend network{false, true, nullptr};
  cVariables::SetPtr("Network.Send", &network);
  SightSlotIndex = 4;
  NetTickCount = 4;
  ClientMessageBuffer.buffer.WriteUnsignedINT(1, 8);  // something the client has to say
  IsServer = 1;  // only the server drives bots
  cBase::NetTick();
  IsServer = 0;
  cVariables::SetPtr("Network.Send", nullptr);
  SetGameMessageSender(nullptr);
  ASSERT_EQ(sender.sends.size(), 1u);
  EXPECT_EQ(sender.sends[0].sight, 1);  // the sight table first
  EXPECT_EQ(sender.sends[0].ticks, 0);  // the client's run before the plug-in's tick
  EXPECT_EQ(plugin.ticks, 1);
  EXPECT_EQ(plugin.sightAtTick, 1);
  EXPECT_EQ(plugin.botSightAtTick, 1);
  EXPECT_EQ(ClientMessageBuffer.buffer.GetSizeBits(), 0);
}

// --- the frame update

// HK machines with their own controls, standing at `at` with the destination given.
class HkPatrolTest : public NetTickTest {
 protected:
  void SetUp() override {
    NetTickTest::SetUp();
    IsServer = 1;
    std::filesystem::create_directories("fv/HK");
    for (const char* name : {"HKspeed.fv", "HKheight.fv", "HKdieSpeed.fv", "HKdieLateral.fv"}) {
      cFunction curve;
      const float samples[] = {0.5f, 0.5f};
      ASSERT_TRUE(curve.Set(samples, 2, 0, 10, 0, 10) && curve.Save((std::string("fv/HK/") + name).c_str()));
    }
  }
  cPhHK* Hk(int id, const cVector& at, const cVector& destination) {
    EXPECT_EQ(cBase::AddHk(id, at.x, at.y, at.z, 0, 0, 1, id), id);
    hks.push_back(std::make_unique<cPhHK>(0));
    cPhHK* body = hks.back().get();
    body->position = at;
    body->destination = destination;
    cBase::FindHkById(id)->control = body->GetControl();
    return body;
  }
  std::vector<std::unique_ptr<cPhHK>> hks;
};

TEST_F(HkPatrolTest, ACallGoesToOneHkThatReachedItsTarget) {
  cPhHK* first = Hk(1, cVector(0, 30, 0), cVector(7, 30, 5));   // 8.6 m: there
  cPhHK* second = Hk(2, cVector(90, 30, 0), cVector(90, 30, 9));  // there as well
  HkCall.caller = 4;
  cBase::SetHkTarget(70, 2, 70);
  cBase::Update();
  // The list is newest first: the HK added last answers; with one base the other stays on its target.
  EXPECT_EQ(HkCall.pending, 0);
  EXPECT_EQ(second->destination.x, 70);
  EXPECT_EQ(second->attack, 1);
  EXPECT_EQ(second->GetOwner(), 4);
  EXPECT_EQ(first->destination.x, 7);
  EXPECT_EQ(first->attack, 0);

  // Still on their way (the second) or 10.3 m off (the first): the next call waits.
  first->destination.Set(10, 30, 2.5f);
  cBase::SetHkTarget(-5, 0, -5);
  cBase::Update();
  EXPECT_EQ(HkCall.pending, 1);
  EXPECT_EQ(first->destination.x, 10);
  EXPECT_EQ(second->destination.x, 70);

  // Only the server steers them.
  IsServer = 0;
  first->destination = first->position;
  cBase::Update();
  EXPECT_EQ(HkCall.pending, 1);
  EXPECT_EQ(first->destination.x, 0);
}

TEST_F(HkPatrolTest, PatrolsTheBasesInListOrder) {
  // Bases newest first: Dip (green, capturable, below ground), Hill (green, not capturable), RedBase.
  ASSERT_EQ(cBase::AddBase(2, "Hill", 0, TEAM_GREEN, 100, 10, 0, 10), 2);
  ASSERT_EQ(cBase::AddBase(3, "Dip", 1, TEAM_GREEN, -100, -5, 0, 10), 3);
  cPhHK* hk = Hk(1, cVector(0, 30, 0), cVector(0, 30, 0));
  struct {
    float x, y;
    int attack;
  } expected[] = {{-100, 0, 1}, {100, 10, 0}, {0, 0, 0}, {-100, 0, 1}};
  for (const auto& e : expected) {
    hk->position = hk->destination;
    cBase::Update();
    EXPECT_EQ(hk->destination.x, e.x);
    EXPECT_EQ(hk->destination.y, e.y);
    EXPECT_EQ(hk->attack, e.attack);
    EXPECT_EQ(hk->GetOwner(), -1);
  }
  EXPECT_EQ(cBase::FindHkById(1)->patrolBase, cBase::FindBaseById(3));
}

TEST_F(NetTickTest, RespawnWaveNoticeReachesThePluginOnTheServerOnce) {
  cTickPlugin plugin;
  AiPlugin = &plugin;
  IsServer = 1;
  RespawnWaveNotice = 1;
  cBase::Update();
  cBase::Update();
  EXPECT_EQ(plugin.waves, 1);
  EXPECT_EQ(RespawnWaveNotice, 0);
  for (int server : {0, 1}) {
    IsServer = u8(server);
    cBase::GameOverFlag = u8(server);  // a client never tells; a server not after the end
    RespawnWaveNotice = 1;
    cBase::Update();
  }
  EXPECT_EQ(plugin.waves, 1);
  AiPlugin = nullptr;
}

// Each mode's frame rules, told apart by what they make of a confirmed choice in a respawn-wave frame with a base
// clicked: Domination asks for the base, Mission also stops the objective blinks, team deathmatch asks at once and
// keeps the in-base indicator off, single player takes no choice and respawns as Brannoc (not a cast here).
TEST_F(NetTickTest, FrameRulesFollowTheGameMode) {
  test::cLocalHud local(hud);
  cBase::AttachHud(&local);
  ASSERT_EQ(AddCast(30, "Hunter", "F\\", "T\\", 0, nullptr, 100, 0, 0), 30);
  RespawnPolicyTeam = TEAM_RED;
  RespawnHierarchy[0] = 1;
  RespawnHierarchyNumber = 1;
  LocalPlayerSlot = 2;
  sPlayerSlot& slot = cBase::PlayerSlots[2];
  std::snprintf(slot.name, sizeof slot.name, "P2");
  slot.id = 2;
  ChosenTeam = TEAM_RED;
  CopyTextField(ChosenCast, "Hunter");
  const struct {
    int mode;
    std::vector<std::string> calls;
    bool inBaseShown, requested;
  } rows[] = {
      {GAME_MODE_DOMINATION, {"mode 1", "mode 0"}, false, true},
      {GAME_MODE_MISSION, {"mode 1", "mode 0", "stop blinks"}, false, true},
      {GAME_MODE_TDM, {"mode 1", "mode 0"}, true, true},
      {GAME_MODE_SINGLEPLAYER, {"cast Infiltrator", "stop blinks"}, false, false},
      {7, {}, false, false},
  };
  for (const auto& row : rows) {
    cBase::CurrentGameMode = row.mode;
    slot.respawnRequested = 0;
    RespawnChoiceActive = 1;
    LocalPlayerDeployed = 0;
    RespawnWaveNotice = 1;
    cBase::FindBaseById(1)->minimap->clickMark = 1;
    local.mode = 0;
    local.calls.clear();
    local.shown.clear();
    test::PendingCalls().clear();
    cBase::Update();
    EXPECT_EQ(local.calls, row.calls) << row.mode;
    EXPECT_EQ(local.shown.count("in base"), row.inBaseShown ? 1u : 0u) << row.mode;
    EXPECT_EQ(slot.respawnRequested, row.requested ? 1 : 0) << row.mode;
    EXPECT_EQ(test::PendingCalls().front(), "Update 0");
  }
  RespawnChoiceActive = LocalPlayerDeployed = 0;
  CopyTextField(ChosenCast, "");
  cBase::AttachHud(&hud);
}

// The countdown announces each mark once, the nearest one due, with the local player's team.
TEST_F(NetTickTest, CountdownAnnouncesEachMarkOnce) {
  constexpr u32 START = 1000000;
  struct {
    u32 limit;
    std::vector<u32> elapsed;  // s into the match at each frame
    std::vector<int> announced;
  } rows[] = {
      {600, {0, 299, 300, 301, 420, 421, 540, 570, 599, 600, 700}, {11, 12, 13, 14}},
      {400, {300, 340, 370, 380}, {12, 13, 14}},  // joining with 100 s left
      {400, {380, 390, 399}, {14}},               // joining with 20 s left
      {400, {401, 500}, {}},                      // run over: far away
      {0, {0, 10}, {}},                           // no limit
  };
  LocalPlayerSlot = 2;
  cBase::PlayerSlots[2].team = TEAM_GREEN;
  // The green side's countdown messages are 15..18 for announcements 11..14.
  const auto announced = [this] {
    std::vector<int> got;
    for (const std::string& call : hud.matchCalls) {
      int message = 0, side = 0;
      EXPECT_EQ(std::sscanf(call.c_str(), "announce %d %d", &message, &side), 2) << call;
      EXPECT_EQ(side, TEAM_GREEN);
      got.push_back(message - 4);
    }
    return got;
  };
  for (const auto& row : rows) {
    for (u8& f : cBase::CountdownFlags) f = 0;
    hud.matchCalls.clear();
    cBase::TimeLimit = row.limit * 1000;
    cBase::MatchStartTime = START;
    for (u32 s : row.elapsed) {
      platform::UseManualClock(START + s * 1000);
      cBase::Update();
    }
    EXPECT_EQ(announced(), row.announced) << row.limit << " " << row.elapsed.front();
  }
  // No local player, or no match: nothing.
  for (u8& f : cBase::CountdownFlags) f = 0;
  hud.matchCalls.clear();
  cBase::TimeLimit = 400000;
  platform::UseManualClock(START + 390000);
  LocalPlayerSlot = -1;
  cBase::Update();
  LocalPlayerSlot = 2;
  cBase::MatchStartTime = 0;
  cBase::Update();
  EXPECT_TRUE(announced().empty());
  platform::UseSystemClock();
}

TEST_F(NetTickTest, TimeLeftCountsDownToZero) {
  constexpr u32 START = 0xFFFFF000;  // the clock wraps during the match
  platform::UseManualClock(START + 1500);
  cBase::MatchStartTime = START;
  struct {
    u32 limit, now;
    u32 left;
  } rows[] = {{0, START + 1500, 0}, {10000, START + 1500, 8500}, {10000, START + 10000, 0},
              {10000, START + 20000, 0}, {10000, START, 10000}};
  for (const auto& row : rows) {
    cBase::TimeLimit = row.limit;
    platform::UseManualClock(row.now);
    EXPECT_EQ(cBase::GetTimeLeft(), row.left) << row.limit << " " << row.now - START;
  }
  platform::UseSystemClock();
}

}  // namespace
