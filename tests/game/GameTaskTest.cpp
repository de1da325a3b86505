#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/GameTask.h"
#include "game/Server.h"
#include "game/ServerDrops.h"
#include "kernel/TaskRegistry.h"
#include "network/Comm.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "physics/Collision.h"
#include "physics/PhBase.h"
#include "platform/win/Clock.h"
#include "tests/game/GameFixture.h"
#include "world/Gamma.h"

// The stand-in for the bot plug-in's own code: a separate shared library that calls the line function it was given.
extern "C" void CallDebugLine(void* address, float x, int colour);

namespace {

using Calls = std::vector<std::string>;

std::vector<u32> TickTimes;  // simulated times of the network game ticks

// What calls through the debug-line address reach: "x0 y0 x1 y1 colour".
std::vector<std::string> LinesDrawn;
void RecordLine(const cVector* from, const cVector* to, int colour) {
  LinesDrawn.push_back(std::to_string(int(from->x)) + " " + std::to_string(int(from->y)) + " " +
                       std::to_string(int(to->x)) + " " + std::to_string(int(to->y)) + " " + std::to_string(colour));
}

class GameTaskTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    platform::UseManualClock(100000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    Start();
  }
  void TearDown() override {
    Stop();
    cVariables::SetPtr("Network.Send", nullptr);
    cVariables::SetPtr("System.Physics", nullptr);
    cGameEngine::Done();
    platform::UseSystemClock();
  }
  void Start() {
    test::InstallPlugin(nullptr);
    test::PendingCalls().clear();
    TickTimes.clear();
    PendingRulesProbe = [](const char* op, intptr_t value) {
      if (std::string(op) == "NetTick") {
        TickTimes.push_back(cGameEngine::GetSimulatedTime());
        return;
      }
      if (std::string(op) == "Update") return;  // every frame
      test::PendingCalls().push_back(std::string(op) + " " + std::to_string(value));
    };
    IsServer = IsDedicatedServer = 0;
    MapChangePending = 0;
    MenuActive = 0;
    LocalPlayerSlot = -1;
    network = {};
    cVariables::SetPtr("Network.Send", nullptr);
    const sGameTaskType& type = GameTaskType(GAME_TASK_GAME);
    object = type.Create();
    cGameEngine::GenerateNewMailbox(type.handler, 500);
    test::PendingCalls().clear();
  }
  void Stop() {
    cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
    cGameEngine::TickUntilDelivered(EV_SYS_DONE);
    GameTaskType(GAME_TASK_GAME).Free(object);
    AiPlugin = nullptr;
    PendingRulesProbe = nullptr;
  }
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      platform::AdvanceManualClock(1);
      cGameEngine::Tick();
    }
  }
  // Posts the event and runs engine steps until the task has handled it.
  void Post(u32 id, const void* data = nullptr) {
    cGameEngine::AddEvent(id, const_cast<void*>(data));
    cGameEngine::TickUntilDelivered(id);
  }
  void Post(u32 id, intptr_t value) { Post(id, reinterpret_cast<const void*>(value)); }
  void Activate(bool client) {
    network.ClientActive = client;
    cVariables::SetPtr("Network.Send", &network);
  }
  sLoginInfo Login(u16 slot, u16 players = 0, sPlayerInfo* infos = nullptr) {
    sLoginInfo info{};
    info.slot = slot;
    std::snprintf(info.hostName, sizeof(info.hostName), "Host");
    info.maxPlayers = players;
    info.playerInfos = infos;
    return info;
  }
  // This machine hosts: its server starts and its own login to the map is accepted.
  void HostDemo() {
    network.ServerActive = true;
    Activate(true);
    Post(EV_NET_SERVER_STARTED);
    hostLogin = Login(0);
    std::snprintf(hostLogin.mapName, sizeof(hostLogin.mapName), "Demo");
    Post(EV_NET_LOGIN_ACCEPTED, &hostLogin);
  }

  void* object = nullptr;
  cNetworkSend network{};
  sLoginInfo hostLogin{};
  test::cTempDir dir;
};

TEST_F(GameTaskTest, TickRunsTwoStepsAfterALoginThenEvery11Ms) {
  Activate(true);
  sLoginInfo info = Login(0);
  cGameEngine::AddEvent(EV_NET_LOGIN_ACCEPTED, &info);
  const u32 login = cGameEngine::GetSimulatedTime() + 1;  // handled in the next step
  Step(40);
  ASSERT_GE(TickTimes.size(), 3u);
  EXPECT_EQ(TickTimes[0], login + 2);
  EXPECT_EQ(TickTimes[1], login + 13);
  EXPECT_EQ(TickTimes[2], login + 24);
  // Without a session the tick stops and stays stopped until the next login.
  network.ClientActive = false;
  Step(30);
  const size_t ticks = TickTimes.size();
  network.ClientActive = true;
  Step(30);
  EXPECT_EQ(TickTimes.size(), ticks);
  EXPECT_FALSE(cGameEngine::RunningTimer(GAME_TICK_TIMER));
  cGameEngine::AddEvent(EV_NET_LOGIN_ACCEPTED, &info);
  const u32 again = cGameEngine::GetSimulatedTime() + 1;
  Step(5);
  ASSERT_EQ(TickTimes.size(), ticks + 1);
  EXPECT_EQ(TickTimes.back(), again + 2);
}

TEST_F(GameTaskTest, SubscribesToItsThirtyIdsAndBindsItsTimer) {
  std::vector<u32> ids;
  for (u32 i = 0; i < cGameEngine::Event2MailboxNum; ++i)
    if (cGameEngine::Event2Mailbox[i].Task == 0) ids.push_back(cGameEngine::Event2Mailbox[i].Id);
  // Thirty distinct ids; the ones added for the game task among them.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids.size(), 30u);
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  for (const u32 id : {EV_INPUT_KEY_DOWN, EV_INPUT_KEY_UP, EV_OBJ_PHYSICS_ENGINE, EV_SESSION_CLIENT_READY})
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), id)) << std::hex << id;
  EXPECT_EQ(cGameEngine::Timer.Slots[GAME_TICK_TIMER].Id, EV_GAME_TICK);
  EXPECT_FALSE(cGameEngine::RunningTimer(GAME_TICK_TIMER));               // idle until a login
  EXPECT_EQ(cBase::FreeSoldiers, &cBase::SoldierPool[MAX_SOLDIERS - 1]);  // the game state is up
}

// The debug-lines task publishes its line function in the pointer slot of "Debug.Line"; once the scene is loaded the
// plug-in must get that address whole, one it can call from its own library, and nothing while no address is held.
TEST_F(GameTaskTest, SceneLoadedHandsThePluginTheDebugLineAddress) {
  const struct {
    const char* what;
    std::function<void()> publish;
    tAiDebugLine expected;
  } cases[] = {
      {"the address in the pointer slot", [] { cVariables::SetPtr("Debug.Line", reinterpret_cast<void*>(&RecordLine)); },
       &RecordLine},
      {"no debug-lines task", [] { cVariables::SetPtr("Debug.Line", nullptr); }, nullptr},
      {"an integer value is not an address",
       [] {
         cVariables::SetPtr("Debug.Line", nullptr);
         cVariables::CreateAVar("Debug.Line", 1234);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::cRecordingPlugin plugin;
    plugin.debugLine = [](const cVector*, const cVector*, int) {};  // must be overwritten
    c.publish();
    AiPlugin = &plugin;
    Post(EV_SESSION_SCENE_LOADED);
    ASSERT_EQ(plugin.calls, Calls{"SetDebugLines"});
    EXPECT_EQ(plugin.debugLine, c.expected);
    if (plugin.debugLine) {
      LinesDrawn.clear();
      CallDebugLine(reinterpret_cast<void*>(plugin.debugLine), 7.0f, int(0xFF00FF00));
      EXPECT_EQ(LinesDrawn, Calls{"7 0 7 1 " + std::to_string(int(0xFF00FF00))});
    }
    AiPlugin = nullptr;
    Stop();
    Start();
  }
  cVariables::SetPtr("Debug.Line", nullptr);
}

TEST_F(GameTaskTest, EventCases) {
  test::cRecordingPlugin plugin;
  sPlayerInfo infos[60] = {};
  for (int i = 0; i < 60; ++i) {
    infos[i].slot = u16(i < 40 ? i : 5);
    std::snprintf(infos[i].userInfo, sizeof(infos[i].userInfo), "P%d", i);
  }
  cComm session;
  cCollision hitHuman, hitCar, emp;
  hitHuman.id = PH_TYPE_HUMAN | 3;
  hitCar.id = PH_TYPE_CAR | 3;
  emp.id = PH_TYPE_CAR | 3;
  emp.kind = 7;
  const struct {
    const char* what;
    std::function<void()> run;
    Calls pending;
    Calls plugin;
    std::function<void()> check;
  } cases[] = {
      {"a null packet batch does nothing", [&] { Post(EV_NET_DATA, nullptr); }, {}, {}, nullptr},
      {"a packet batch goes to the hub and its boxes back to the session layer",
       [&] {
         static sNetMessage boxes[2];
         boxes[0].inUse = boxes[1].inUse = 1;
         // A soldier record from the server; an empty box is passed over.
         boxes[0].target = NET_TARGET_SERVER;
         boxes[0].buffer.Clean();
         boxes[0].buffer.WriteUnsignedINT(1, 2);
         sNetDatas* datas = new sNetDatas;
         datas->count = 2;
         datas->first = boxes;
         Post(EV_NET_DATA, datas);
         EXPECT_EQ(boxes[0].inUse + boxes[1].inUse, 0);
       },
       {},
       {},
       nullptr},
      {"keys reach the plug-in only while no menu is active",
       [&] {
         AiPlugin = &plugin;
         MenuActive = 1;
         Post(EV_INPUT_KEY_DOWN, intptr_t(30));
         Post(EV_INPUT_KEY_UP, intptr_t(30));
         MenuActive = 0;
         Post(EV_INPUT_KEY_DOWN, intptr_t(31));
         Post(EV_INPUT_KEY_UP, intptr_t(31));
       },
       {},
       {"OnKeyDown 31", "OnKeyUp 31"},
       nullptr},
      {"a hit on a client reaches only the plug-in",
       [&] {
         AiPlugin = &plugin;
         hitHuman.kind = 5;
         Post(EV_OBJ_HIT, &hitHuman);
         Post(EV_OBJ_HIT, &emp);
       },
       {},
       {"OnHit", "OnHit"},
       nullptr},
      {"the server's hit kinds",
       [&] {
         Post(EV_NET_SERVER_STARTED);
         // A built soldier of object number 3 that supplies itself.
         sSoldierRecord* s = cBase::FreeSoldiers;
         cBase::FreeSoldiers = s->next;
         *s = sSoldierRecord{};
         s->state = RECORD_BUILT;
         s->objectNumber = 3;
         cBase::Teams[TEAM_RED].soldiers = s;
         hitHuman.otherId = PH_TYPE_HUMAN | 3;  // the pack came back onto its thrower
         hitCar.otherId = PH_TYPE_CAR | 3;
         hitHuman.kind = 5;
         Post(EV_OBJ_HIT, &hitHuman);
         hitCar.kind = 6;
         Post(EV_OBJ_HIT, &hitCar);  // supplies count on soldiers only
         hitHuman.kind = 6;
         Post(EV_OBJ_HIT, &hitHuman);
         Post(EV_OBJ_HIT, &emp);
         EXPECT_EQ(s->pendingRefill, 0.25f);
         EXPECT_EQ(s->pendingDamage, -0.25f);
       },
       {},
       {},
       [] { EXPECT_EQ(IsServer, 1); }},
      {"a map-change restart keeps the server flag and defers the game-play load",
       [&] {
         Post(EV_NET_SERVER_STARTED);
         Post(EV_NET_RESTART, intptr_t(-1));
         EXPECT_EQ(GameTask->ServerFlag, 1);
         EXPECT_EQ(MapChangePending, 1);
         sLoginInfo info = Login(0);
         Post(EV_NET_LOGIN_ACCEPTED, &info);  // no load while the map change is pending
         EXPECT_EQ(cBase::LoginInfo, &info);
         EXPECT_EQ(cBase::GameplayLoaded, 0);
         Post(EV_GAME_LOAD_GAMEPLAY);
         EXPECT_EQ(cBase::GameplayLoaded, 1);
         cBase::GameplayLoaded = 0;
         Post(EV_GAME_LOAD_GAMEPLAY);  // loaded once only
         EXPECT_EQ(cBase::GameplayLoaded, 0);
         EXPECT_EQ(MapChangePending, 0);
         EXPECT_TRUE(test::Logged("---\tcBase::Done()\n---\tcBase::Init()\n"));
         cBase::LoginInfo = nullptr;
       },
       {"cServer::Done", "cServer::Init"},
       {},
       nullptr},
      {"any other restart reason clears the server flag",
       [&] {
         Post(EV_NET_SERVER_STARTED);
         Post(EV_NET_SERVER_SHUTDOWN, intptr_t(0));
         EXPECT_EQ(GameTask->ServerFlag, 0);
         EXPECT_EQ(MapChangePending, 0);
         Post(EV_GAME_LOAD_GAMEPLAY);
         EXPECT_EQ(cBase::GameplayLoaded, 0);
       },
       {"cServer::Done", "cServer::Init"},
       {},
       nullptr},
      {"a restart of either kind returns the view to the normal gamma",
       [&] {
         const int enabled = GammaEnabled;
         GammaEnabled = 0;  // only recorded: no renderer here
         for (const intptr_t reason : {intptr_t(-1), intptr_t(0)}) {
           GammaMode = GAMMA_MODE_SYNTHAR;  // the local soldier was looking through a scope
           Post(EV_NET_RESTART, reason);
           EXPECT_EQ(GammaMode, GAMMA_MODE_NORMAL) << reason;
         }
         GammaEnabled = enabled;
       },
       {"cServer::Done", "cServer::Init", "cServer::Done", "cServer::Init"},
       {},
       nullptr},
      {"player-info ids outside the player slots are dropped",
       [&] {
         for (const int id : {32, 47, 0xFFFF, -5, 3}) {
           sPlayerInfo info{};
           info.slot = u16(id);
           std::snprintf(info.userInfo, sizeof(info.userInfo), "Ann");
           Post(EV_NET_PLAYER_INFO, &info);
         }
         EXPECT_STREQ(GameTask->PlayerInfo[3].userInfo, "Ann");
         EXPECT_EQ(GameTask->PlayerInfo[32].slot, PLAYER_INFO_FREE);
         for (const char* line : {"***\tPlayer info with id 32 dropped.", "***\tPlayer info with id 47 dropped.",
                                  "***\tPlayer info with id -1 dropped.", "***\tPlayer info with id -5 dropped."})
           EXPECT_TRUE(test::Logged(line)) << line;
         EXPECT_STREQ(cBase::PlayerSlots[3].name, "Ann");
       },
       {},
       {},
       nullptr},
      {"a login announces at most 48 records and only player slots",
       [&] {
         sLoginInfo info = Login(2, 60, infos);
         Post(EV_NET_LOGIN_ACCEPTED, &info);
         EXPECT_EQ(LocalPlayerSlot, 2);
         EXPECT_TRUE(test::Logged("---\tLogin accepted. Host"));
         // Slot 5 is renamed by each of the records 40 to 47; the records beyond 47 are never read.
         EXPECT_STREQ(cBase::PlayerSlots[0].name, "P0");
         EXPECT_STREQ(cBase::PlayerSlots[31].name, "P31");
         EXPECT_STREQ(cBase::PlayerSlots[5].name, "P47");
         EXPECT_TRUE(test::Logged("---\t..rename ID:5 - P46 -> P47"));
         EXPECT_EQ(cBase::GameplayLoaded, 1);
         cBase::LoginInfo = nullptr;
       },
       {},
       {},
       nullptr},
      {"a login with a slot beyond the player slots is not acted on",
       [&] {
         sLoginInfo info = Login(40);
         Post(EV_NET_LOGIN_ACCEPTED, &info);
         EXPECT_EQ(LocalPlayerSlot, -1);
         EXPECT_FALSE(cGameEngine::RunningTimer(GAME_TICK_TIMER));
       },
       {},
       {},
       nullptr},
      {"a dedicated start on an active server changes the map and has no local slot",
       [&] {
         network.ServerActive = true;
         network.Session = &session;
         cVariables::SetPtr("Network.Send", &network);
         Post(EV_NET_SERVER_STARTED);
         sLoginInfo info = Login(0xFFFF);
         Post(EV_NET_DEDICATED_ACCEPTED, &info);
         EXPECT_EQ(LocalPlayerSlot, -1);
         EXPECT_EQ(IsDedicatedServer, 1);
         EXPECT_TRUE(test::Logged("---\tDedicated server started. Host"));
         EXPECT_EQ(cBase::GameplayLoaded, 1);
         EXPECT_NE(cBase::FindWeaponByName("DESERTEAGLE"), nullptr);  // the server's own registrations
         // Joins and list reports wait until the first level is loaded.
         EXPECT_TRUE(session.server.MapChanging());
         network.Session = nullptr;
         cBase::LoginInfo = nullptr;
       },
       {"NetServerChangeMap"},
       {},
       nullptr},
      {"the physics world goes through the variable's pointer slot",
       [&] {
         static int world;
         Post(EV_OBJ_PHYSICS_ENGINE, &world);
         EXPECT_EQ(static_cast<void*>(PhysicsEngine), &world);
         EXPECT_EQ(cVariables::GetPtr("System.Physics"), &world);
         EXPECT_EQ(cVariables::GetInt("System.Physics"), 0);
       },
       {},
       {},
       nullptr},
      {"scene loaded and client ready",
       [&] {
         AiPlugin = &plugin;
         Post(EV_SESSION_SCENE_LOADED);
         Post(EV_SESSION_CLIENT_READY, intptr_t(4));
         Post(EV_OBJ_PROJECTILE_LAUNCHED, &hitCar);
         EXPECT_TRUE(test::Logged("---\tScene loaded.\n---\tgetstate\n"));
       },
       {"EnableClient 4"},
       {"SetDebugLines", "OnProjectileLaunched"},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plugin.calls.clear();
    c.run();
    // Pointer values vary: compare the operation names, and the values where the case gives them.
    Calls seen = test::PendingCalls();
    for (size_t i = 0; i < seen.size() && i < c.pending.size(); ++i)
      if (c.pending[i].find(' ') == std::string::npos) seen[i] = seen[i].substr(0, seen[i].find(' '));
    EXPECT_EQ(seen, c.pending);
    EXPECT_EQ(plugin.calls, c.plugin);
    if (c.check) c.check();
    Stop();
    Start();
  }
}

}  // namespace

namespace {

// A listen server's game from the login to a map change and a clean end, on the real task engine; the test stands
// in for the scene task's replies.
TEST_F(GameTaskTest, AListenServerGameLoadsStartsChangesMapAndEnds) {
  test::cRecordingPlugin plugin;
  test::InstallPlugin(&plugin);
  Post(EV_NET_RESTART, intptr_t(0));  // the next game start takes the plug-in
  Post(EV_NET_SERVER_STARTED);
  sPlayerInfo infos[3] = {};
  infos[2].slot = 2;  // free: the bot below takes it
  infos[0].slot = 0;
  std::snprintf(infos[0].userInfo, sizeof(infos[0].userInfo), "Host");
  infos[1].slot = 1;
  std::snprintf(infos[1].userInfo, sizeof(infos[1].userInfo), "Guest");
  sLoginInfo info = Login(0, 3, infos);
  std::snprintf(info.mapName, sizeof(info.mapName), "Demo");
  Post(EV_NET_LOGIN_ACCEPTED, &info);
  cBase::SetPlayerInfo(2, "RVX-01", true, TEAM_RED);
  EXPECT_EQ(cBase::GameplayLoaded, 1);
  Post(EV_SESSION_SCENE_LOADED);
  EXPECT_EQ(cBase::SceneStateLoaded, 1);
  EXPECT_NE(cBase::MatchStartTime, 0u);

  plugin.calls.clear();
  cBase::ChangeMap("Other");
  cGameEngine::TickUntilDelivered(EV_NET_LOGIN_ACCEPTED);
  EXPECT_EQ(MapChangePending, 1);
  EXPECT_EQ(cBase::GameplayLoaded, 0);
  ASSERT_NE(cBase::LoginInfo, nullptr);
  EXPECT_STREQ(cBase::LoginInfo->mapName, "Other");
  EXPECT_EQ(LocalPlayerSlot, 0);
  EXPECT_STREQ(cBase::PlayerSlots[0].name, "Host");
  // The joined player keeps its slot: its packets of the change (its request for the new state) are read.
  EXPECT_STREQ(cBase::PlayerSlots[1].name, "Guest");
  EXPECT_TRUE(SenderAccepted(1));
  EXPECT_EQ(cBase::PlayerSlots[2].name[0], 0);  // bots are logged out
  EXPECT_EQ(plugin.calls.front(), "OnBotRemoved 2");
  Post(EV_GAME_LOAD_GAMEPLAY);
  EXPECT_EQ(cBase::GameplayLoaded, 1);
  Post(EV_SESSION_SCENE_LOADED);
  EXPECT_EQ(plugin.calls.back(), "SetSceneName Other");
  Stop();
  Start();

  const std::string log = test::ReadFile("debug.log");
  size_t at = 0;
  for (const char* line :
       {"---\tcBase::Init()\n", "---\tLogin accepted. Host", "---\tScene loaded.\n", "---\tgetstate\n",
        "---\tbSceneStateLoaded\n", "---\tcBase::Done()\n", "---\tcBase::Init()\n", "---\tLogin accepted. Host",
        "---\tScene loaded.\n", "---\tgetstate\n", "---\tbSceneStateLoaded\n", "---\tcGameTask:: done.\n",
        "---\tcBase::Done()\n"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << log;
    at = found + std::strlen(line);
  }
}

// The first tick after the game-play load names the scene to the scene task, once per load; with the debug
// setting, a running server turns its map rotation once after that many ticks and never again.
TEST_F(GameTaskTest, TheTickNamesTheSceneOnceAndTheDebugRotationChangesTheMapOnce) {
  static std::vector<std::string> seen;
  seen.clear();
  cGameEngine::GenerateNewMailbox(
      [](sEvent* e) {
        if (e->id == EV_SYS_INIT) {
          cGameEngine::SubscribeToEvent(EV_GAME_LEVEL_NAME);
          cGameEngine::SubscribeToEvent(EV_NET_RESTART);
        } else if (e->id == EV_GAME_LEVEL_NAME) {
          seen.push_back(std::string("level ") + static_cast<const char*>(e->data));
        } else if (e->id == EV_NET_RESTART) {
          seen.push_back("restart " + std::to_string(reinterpret_cast<intptr_t>(e->data)));
        }
      },
      50);
  cVariables::CreateAVar("Debug.NextMapAfterTicks", 5);
  HostDemo();
  Step(200);
  cVariables::UnregisterAVar("Debug.NextMapAfterTicks");
  EXPECT_EQ(seen, (std::vector<std::string>{"level Demo", "restart -1"})) << test::ReadFile("debug.log");
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find("---\tNext Level: Demo\n"), std::string::npos);
  EXPECT_EQ(log.find("Next Level"), log.rfind("Next Level"));
  // The restart's login waits for the scene task; the load that follows names the scene again.
  ASSERT_NE(cBase::LoginInfo, nullptr);
  EXPECT_STREQ(cBase::LoginInfo->mapName, "Demo");
  Post(EV_GAME_LOAD_GAMEPLAY);
  Step(30);
  EXPECT_EQ(seen.back(), "level Demo");
  EXPECT_EQ(seen.size(), 3u);
}

// A map change frees the game's records while notices naming them may still be queued for the tasks after the
// game task (the sound effects, the scene): the change drops them, so no later task reads a freed record.
TEST_F(GameTaskTest, AMapChangeDropsTheQueuedNoticesThatNameItsRecords) {
  static std::vector<std::string> seen;
  seen.clear();
  cGameEngine::GenerateNewMailbox(
      [](sEvent* e) {
        constexpr u32 ids[] = {EV_GAME_VEHICLE_CREATED, EV_GAME_HK_CREATED, EV_OBJ_CREATED, EV_NET_RESTART};
        if (e->id == EV_SYS_INIT) {
          for (const u32 id : ids) cGameEngine::SubscribeToEvent(id);
        } else if (e->id == EV_GAME_VEHICLE_CREATED) {
          seen.push_back("vehicle " + std::to_string(static_cast<const sVehicleRecord*>(e->data)->objectNumber));
        } else if (e->id == EV_GAME_HK_CREATED) {
          seen.push_back("hk " + std::to_string(static_cast<const sHkRecord*>(e->data)->objectNumber));
        } else if (e->id == EV_OBJ_CREATED || e->id == EV_NET_RESTART) {
          seen.push_back(e->id == EV_OBJ_CREATED ? "answer" : "restart");
        }
      },
      50);
  HostDemo();
  ASSERT_EQ(cBase::AddTdmVehicle(40, "Car", cVector(0, 0, 0), cVector(0, 0, 1), 0xFF, TEAM_RED, 7, 100, 0, 0, 1000,
                                 "", 1),
            40);
  ASSERT_EQ(cBase::AddHk(41, 0, 10, 0, 0, 0, 1, 8), 41);
  // Queued for the next step, where the game task handles its restart before the later task runs.
  cGameEngine::AddEvent(EV_GAME_VEHICLE_CREATED, cBase::FindVehicleById(40));
  cGameEngine::AddEvent(EV_GAME_HK_CREATED, cBase::FindHkById(41));
  cGameEngine::AddEvent(EV_OBJ_CREATED, nullptr);
  cBase::ChangeMap("Other");
  cGameEngine::TickUntilDelivered(EV_NET_RESTART);
  EXPECT_EQ(seen, std::vector<std::string>{"restart"});
  EXPECT_EQ(cBase::FindVehicleById(40), nullptr);

  // Outside a restart the notices go through.
  seen.clear();
  Post(EV_GAME_LOAD_GAMEPLAY);
  ASSERT_EQ(cBase::AddHk(42, 0, 10, 0, 0, 0, 1, 9), 42);
  Post(EV_GAME_HK_CREATED, cBase::FindHkById(42));
  EXPECT_EQ(seen, std::vector<std::string>{"hk 9"});
}

// The bot plug-in's tick rides on every fifth network tick, 55 ms apart, while the match runs; after its end it has
// one more at once, for its figures, and then none.
TEST_F(GameTaskTest, ThePluginTicksOnEveryFifthNetworkTick) {
  struct cTickTimes final : cAIPlugin {
    void Release() override {}
    void Tick() override { times.push_back(cGameEngine::GetSimulatedTime()); }
    std::vector<u32> times;
  } plugin;
  test::InstallPlugin(&plugin);
  Post(EV_NET_RESTART, intptr_t(0));
  HostDemo();
  Post(EV_SESSION_SCENE_LOADED);
  ASSERT_EQ(cBase::SceneStateLoaded, 1);
  TickTimes.clear();
  Step(300);
  ASSERT_GE(plugin.times.size(), 4u);
  size_t at = std::find(TickTimes.begin(), TickTimes.end(), plugin.times[0]) - TickTimes.begin();
  for (u32 t : plugin.times) {
    ASSERT_LT(at, TickTimes.size());
    EXPECT_EQ(TickTimes[at], t);
    at += 5;
  }
  EXPECT_EQ(plugin.times[1] - plugin.times[0], 55u);
  cBase::GameOverFlag = 1;
  const size_t ticks = plugin.times.size();
  Step(100);
  EXPECT_EQ(plugin.times.size(), ticks + 1);
  cBase::GameOverFlag = 0;
  Stop();  // the game's end still talks to the plug-in
  Start();
}

}  // namespace
