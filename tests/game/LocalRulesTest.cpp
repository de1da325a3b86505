#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/GameplayFiles.h"
#include "game/ServerRules.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "tests/game/LocalRulesFixture.h"

namespace {

using Lines = std::vector<std::string>;

void (*const RULES[])() = {DominationLocalRules, MissionLocalRules, TdmLocalRules, SinglePlayerLocalRules};

// Casts of both sides with a rifle of their own, and the weapons the equipment screen names.
class LocalRulesTest : public test::cLocalRulesTest {
 protected:
  void SetUp() override {
    test::cLocalRulesTest::SetUp();
    int id = 50;
    for (const char* name : {"DESERTEAGLE", "PROXY", "MEDKIT", "AMMOPACK", "T_AMMO", "G36", "SMAW", "PLASMA", "ROCKET"})
      AddWeapon(id++, name);
    sWeaponIdPair own[WEAPON_PAIRS];
    for (sWeaponIdPair& p : own) p = {-1, 0};
    own[0] = {0, 44};
    id = 31;
    const struct {
      const char* name;
      int side;  // 1 human, 0 machine
    } casts[] = {{"Soldier", 1}, {"Scout", 1}, {"Supply", 1}, {"VarkonS", 0}, {"Varkon", 0}, {"Brannoc", 1},
                 {"Infiltrator", 0}};
    for (const auto& c : casts) {
      ASSERT_EQ(AddCast(id, c.name, "F\\", "T\\", 1, own, 100, 0, c.side), id);
      ++id;
    }
    ZoomMode = 2;
    ViewZoom = TargetZoom = 0.25f;
    VisionModeOn = HudVisionFlag = 1;
    ReloadViewActive = 1;
  }
  void TearDown() override {
    ZoomMode = ReloadViewActive = 0;
    VisionModeOn = HudVisionFlag = 0;
    ViewZoom = TargetZoom = 1.0f;
    test::cLocalRulesTest::TearDown();
  }
  static bool ViewReset() {
    return ZoomMode == 0 && !ReloadViewActive && !VisionModeOn && !HudVisionFlag && ViewZoom == 1.0f &&
           TargetZoom == 1.0f;
  }
  static void Frame(int mode, bool wave = false) {
    cBase::CurrentGameMode = mode;
    RespawnWaveNotice = wave ? 1 : 0;
    RULES[mode]();
    RespawnWaveNotice = 0;
  }
  // The HUD calls of one frame that concern the choice (the indicators are the HUD state's tests).
  Lines Calls() { return HudCalls(); }
  static cNetBuffer AfterChannel(const test::sSentRun& run) {
    cNetBuffer b = test::FromBits(run.bits);
    b.ReadUnsignedINT(MSG_CHANNEL_BITS);
    return b;
  }
};

// The choice waits for what the mode allows: in Domination and Mission a clicked base and a respawn wave, in team
// deathmatch only a screen other than the scoreboard; the click mark survives the frames in between.
TEST_F(LocalRulesTest, ChoiceBecomesARequestWhenTheModeAllows) {
  struct sStep {
    bool wave;
    int hudMode;  // before the frame
    Lines calls;
    Lines requests;
  };
  const struct {
    int mode;
    bool click;
    std::vector<sStep> steps;
  } rows[] = {
      {GAME_MODE_DOMINATION,
       true,
       {{false, 0, {"mode 1"}, {}},  // from play to the equipment screen, then no wave
        {false, 2, {}, {}},
        {true, 4, {}, {}},  // the scoreboard holds it back even in a wave frame
        {true, 1, {"mode 0"}, {"4 1 Hunter 2 | 0:Rifle 1:DESERTEAGLE"}}}},
      {GAME_MODE_MISSION,
       true,
       {{false, 2, {}, {}},
        {true, 4, {}, {}},
        {true, 2, {"mode 0", "stop blinks"}, {"4 1 Hunter 2 | 0:Rifle 1:DESERTEAGLE"}}}},
      {GAME_MODE_DOMINATION, false, {{true, 2, {}, {}}, {true, 1, {}, {}}}},  // no base clicked: no request
      {GAME_MODE_TDM,
       false,
       {{false, 4, {}, {}}, {false, 0, {"mode 1", "mode 0"}, {"4 1 Hunter 0 | 0:Rifle 1:DESERTEAGLE"}}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    RespawnChoiceActive = 1;
    LocalPlayerDeployed = 0;
    Local().respawnRequested = 0;
    sBaseRecord* green = cBase::FindBaseById(2);
    for (sBaseRecord* b = cBase::Bases; b; b = b->next) b->minimap->clickMark = 0;
    green->minimap->clickMark = row.click ? 1 : 0;
    for (size_t i = 0; i < row.steps.size(); ++i) {
      const sStep& step = row.steps[i];
      SCOPED_TRACE(i);
      localHud.mode = step.hudMode;
      Frame(row.mode, step.wave);
      EXPECT_EQ(Calls(), step.calls);
      EXPECT_EQ(Requests(), step.requests);
      EXPECT_TRUE(ViewReset());
      const bool requested = !step.requests.empty();
      EXPECT_EQ(RespawnChoiceActive, requested ? 0 : 1);
      EXPECT_EQ(LocalPlayerDeployed, requested ? 1 : 0);
      EXPECT_EQ(green->minimap->clickMark, row.click && !requested ? 1 : 0);
    }
  }
}

// In a mode with bases the automatic choice names the cast the setting asks for, on that cast's side even where the
// player stood in the other team (the red player asking for a green cast), and has the HUD choose that team's main
// base; the request waits for the respawn wave. Mission matches deploy as Domination ones do.
TEST_F(LocalRulesTest, AutoDeployWithBasesTakesTheNamedCastAtTheMainBase) {
  const struct {
    int mode;
    const char* cast;
    int team;
  } rows[] = {{GAME_MODE_DOMINATION, "Varkon", TEAM_RED},
              {GAME_MODE_MISSION, "Varkon", TEAM_RED},
              {GAME_MODE_MISSION, "Scout", TEAM_GREEN}};
  cVariables::CreateAVar("Debug.AutoDeploy", 1);
  cBase::WorldReady = 1;
  ASSERT_EQ(Local().team, TEAM_RED);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.cast) + " in mode " + std::to_string(row.mode));
    cVariables::CreateAVar("Debug.AutoDeployCast", row.cast);
    RespawnChoiceActive = 0;
    Local().respawnRequested = 0;
    localHud.mode = 0;
    localHud.chosenBase = nullptr;
    const sBaseRecord* main = nullptr;
    for (const sBaseRecord* b = cBase::Bases; b && !main; b = b->next)
      if (b->team == row.team && !b->capturable && b->minimap) main = b;
    ASSERT_NE(main, nullptr);
    Frame(row.mode);
    EXPECT_TRUE(Requests().empty());
    ASSERT_EQ(localHud.chosenBase, main->minimap);
    localHud.mode = 1;
    Frame(row.mode, true);
    const Lines requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    char cast[64] = "";
    int slot = -1, team = -1, base = -1;
    ASSERT_EQ(std::sscanf(requests[0].c_str(), "%d %d %63s %d", &slot, &team, cast, &base), 4) << requests[0];
    EXPECT_EQ(std::string(cast), row.cast);
    EXPECT_EQ(team, row.team);
    EXPECT_EQ(base, main->id);
    cVariables::UnregisterAVar("Debug.AutoDeployCast");
  }
  cVariables::UnregisterAVar("Debug.AutoDeploy");
  cBase::WorldReady = 0;
}

// Test matches deploy the waiting local player without the equipment screen: a walking cast of its team's side,
// only with the setting, once the world is ready (the loading page's request went unanswered), and never after the
// end of the match.
TEST_F(LocalRulesTest, AutoDeployRequestsACastOfTheTeamsSide) {
  const struct {
    int setting;
    u8 gameOver, worldReady;
    bool requests;
  } rows[] = {{0, 0, 1, false}, {1, 1, 1, false}, {1, 0, 0, false}, {1, 0, 1, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.setting * 100 + row.gameOver * 10 + row.worldReady);
    cVariables::CreateAVar("Debug.AutoDeploy", row.setting);
    cBase::GameOverFlag = row.gameOver;
    cBase::WorldReady = row.worldReady;
    RespawnChoiceActive = 0;
    Local().respawnRequested = 0;
    localHud.mode = 0;
    Frame(GAME_MODE_TDM);
    const Lines requests = Requests();
    ASSERT_EQ(requests.size(), row.requests ? 1u : 0u);
    if (!row.requests) continue;
    char cast[64] = "";
    int slot = -1, team = -1;
    ASSERT_EQ(std::sscanf(requests[0].c_str(), "%d %d %63s", &slot, &team, cast), 3) << requests[0];
    EXPECT_EQ(slot, LOCAL);
    EXPECT_EQ(team, Local().team);
    ASSERT_NE(cBase::FindCastByName(cast), nullptr);
    EXPECT_EQ(cBase::FindCastByName(cast)->side, Local().team == TEAM_GREEN ? 1 : 0) << cast;
  }
  cVariables::UnregisterAVar("Debug.AutoDeploy");
  cBase::GameOverFlag = 0;
  cBase::WorldReady = 0;
}

// A choice confirmed while the soldier lives only takes the HUD back to play (not from the scoreboard); nothing is
// requested and the view is left alone.
TEST_F(LocalRulesTest, ChoiceWhileTheSoldierLivesOnlyReturnsToPlay) {
  Soldier(LOCAL, 40, TEAM_RED, cVector(5, 0, 5));
  cBase::LocalSoldier = Local().soldier;
  cBase::FindBaseById(2)->minimap->clickMark = 1;
  for (int mode : {GAME_MODE_DOMINATION, GAME_MODE_MISSION, GAME_MODE_TDM})
    for (int hudMode : {0, 1, 2, 3, 4, 5}) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(hudMode));
      RespawnChoiceActive = 1;
      localHud.mode = hudMode;
      Frame(mode, true);
      EXPECT_EQ(Calls(), hudMode == 0 || hudMode == 4 ? Lines{} : Lines{"mode 0"});
      EXPECT_TRUE(Requests().empty());
      EXPECT_EQ(ZoomMode, 2);
    }
  EXPECT_EQ(cBase::FindBaseById(2)->minimap->clickMark, 1);
  cBase::LocalSoldier = nullptr;
}

// A cast name the game does not know consumes the choice with its log line; the next frame brings the screen back.
TEST_F(LocalRulesTest, IllegalCastLogsAndReopensTheScreenNextFrame) {
  for (int mode : {GAME_MODE_DOMINATION, GAME_MODE_MISSION, GAME_MODE_TDM}) {
    SCOPED_TRACE(mode);
    Choose(TEAM_RED, "Nobody", "PLASMA", "");
    Confirm();
    cBase::FindBaseById(1)->minimap->clickMark = 1;
    Frame(mode, true);
    EXPECT_EQ(Calls(), Lines{"mode 0"});  // a Mission neither stops the blinks nor rebuilds the titles
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(RespawnChoiceActive, 0);
    EXPECT_EQ(LocalPlayerDeployed, 1);
    Frame(mode);
    EXPECT_EQ(Calls(), Lines{"equipment 1"});
    EXPECT_EQ(LocalPlayerDeployed, 0);
    Frame(mode);
    EXPECT_TRUE(Calls().empty());
  }
  EXPECT_EQ(LogCount("***\tIllegal cast name: Nobody !\n"), 3);
}

// The weapons handed over follow the chosen team and cast; with neither of the two chosen weapons found the cast's
// own apply.
TEST_F(LocalRulesTest, WeaponListByTeamAndCast) {
  const struct {
    int team;
    const char* cast;
    const char* primary;
    const char* secondary;
    const char* request;
  } rows[] = {
      {TEAM_GREEN, "Soldier", "G36", "SMAW", "4 1 Soldier 0 | 0:G36 1:DESERTEAGLE 2:SMAW"},
      {TEAM_GREEN, "Scout", "G36", "SMAW", "4 1 Scout 0 | 0:G36 1:DESERTEAGLE 2:SMAW 3:PROXY"},
      {TEAM_GREEN, "Supply", "G36", "SMAW", "4 1 Supply 0 | 0:G36 1:DESERTEAGLE 2:SMAW 3:MEDKIT 4:AMMOPACK"},
      {TEAM_GREEN, "Soldier", "none", "SMAW", "4 1 Soldier 0 | 1:DESERTEAGLE 2:SMAW"},
      {TEAM_GREEN, "Scout", "none", "none", "4 1 Scout 0 | 0:Rifle"},  // the cast's own
      {TEAM_RED, "VarkonS", "PLASMA", "ROCKET", "4 0 VarkonS 0 | 0:PLASMA 1:T_AMMO"},
      {TEAM_RED, "VarkonS", "none", "ROCKET", "4 0 VarkonS 0 | 1:T_AMMO"},
      {TEAM_RED, "Varkon", "PLASMA", "ROCKET", "4 0 Varkon 0 | 0:PLASMA 1:ROCKET"},
      {TEAM_RED, "Varkon", "none", "none", "4 0 Varkon 0 | 0:Rifle"},
      {TEAM_RED, "Varkon", "DESERTEAGLE", "", "4 0 Varkon 0 | 0:DESERTEAGLE"},
  };
  for (const auto& row : rows) {
    Choose(row.team, row.cast, row.primary, row.secondary);
    Confirm();
    Local().respawnRequested = 0;
    Frame(GAME_MODE_TDM);
    EXPECT_EQ(Requests(), Lines{row.request}) << row.cast << " " << row.primary;
  }
}

// The server answers a request it cannot honour with silence: 5 s of simulated time later the request is given up
// and the equipment screen comes back (single player asks again by itself).
TEST_F(LocalRulesTest, UnansweredRequestIsGivenUpAfterFiveSeconds) {
  Choose(TEAM_RED, "Varkon", "PLASMA", "");
  Confirm();
  Frame(GAME_MODE_TDM);
  ASSERT_EQ(Requests().size(), 1u);
  HudCalls();
  ASSERT_EQ(Local().respawnRequested, 1);
  for (u32 t : {1u, 2500u, 4999u}) {
    cGameEngine::SimulatedTime = T0 + t;
    Frame(GAME_MODE_TDM);
    EXPECT_TRUE(Calls().empty()) << t;
  }
  cGameEngine::SimulatedTime = T0 + 5000;
  Frame(GAME_MODE_TDM);
  EXPECT_EQ(Local().respawnRequested, 0);
  EXPECT_EQ(Calls(), Lines{"equipment 1"});
  EXPECT_EQ(LocalPlayerDeployed, 0);
  // The next choice is a new request, watched from its own start.
  Confirm();
  Frame(GAME_MODE_TDM);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Calls(), Lines{"mode 0"});
  cGameEngine::SimulatedTime = T0 + 9999;
  Frame(GAME_MODE_TDM);
  EXPECT_EQ(Local().respawnRequested, 1);

  // A soldier that comes in time ends the watch: no give-up later.
  Soldier(LOCAL, 40, TEAM_RED, cVector(5, 0, 5));
  Local().respawnRequested = 0;
  cGameEngine::SimulatedTime = T0 + 20000;
  Frame(GAME_MODE_TDM);
  EXPECT_TRUE(Calls().empty());

  // Single player: the give-up lets the next frame ask again.
  cBase::KillSoldier(40, 0, true);
  RespawnPolicyTeam = TEAM_GREEN;
  RespawnHierarchy[0] = 2;
  RespawnHierarchyNumber = 1;
  Frame(GAME_MODE_SINGLEPLAYER);
  EXPECT_EQ(Requests().size(), 1u);
  cGameEngine::SimulatedTime = T0 + 24999;
  Frame(GAME_MODE_SINGLEPLAYER);
  EXPECT_TRUE(Requests().empty());
  cGameEngine::SimulatedTime = T0 + 25000;
  Frame(GAME_MODE_SINGLEPLAYER);
  EXPECT_EQ(Requests(), Lines{"4 1 Brannoc 2 | 0:Rifle"});
}

// Single player needs no screen, click or wave: the first hierarchy base that exists and belongs to the policy's
// team, as Brannoc; without one nothing is asked and every frame tries again.
TEST_F(LocalRulesTest, SinglePlayerRespawnsAtTheFirstHierarchyBaseOfItsTeam) {
  RespawnPolicyTeam = TEAM_GREEN;
  const int hierarchy[] = {99, 3, 1, 2};  // missing, neutral Hill, red base, green base
  for (int i = 0; i < 4; ++i) RespawnHierarchy[i] = hierarchy[i];
  cBase::FindBaseById(2)->team = TEAM_RED;
  RespawnHierarchyNumber = 4;
  localHud.mode = 1;
  for (int frame = 0; frame < 3; ++frame) {
    Frame(GAME_MODE_SINGLEPLAYER);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(ViewReset());
    ZoomMode = 2;
  }
  cBase::FindBaseById(3)->team = TEAM_GREEN;  // the Hill is taken
  ChosenTeam = TEAM_RED;
  Local().team = TEAM_RED;
  Frame(GAME_MODE_SINGLEPLAYER);
  EXPECT_EQ(Requests(), Lines{"4 1 Brannoc 3 | 0:Rifle"});  // no MINIGUN: the cast's own weapons
  EXPECT_EQ(Calls(), (Lines{"cast Infiltrator", "mode 0", "stop blinks"}));
  EXPECT_EQ(ChosenTeam, TEAM_GREEN);
  EXPECT_EQ(Local().team, TEAM_GREEN);
  EXPECT_EQ(LocalPlayerDeployed, 1);
  Frame(GAME_MODE_SINGLEPLAYER);  // the request is on its way
  EXPECT_TRUE(Requests().empty());

  // With a MINIGUN it is the only weapon; the scoreboard stays up.
  AddWeapon(70, "MINIGUN");
  Local().respawnRequested = 0;
  localHud.mode = 4;
  Frame(GAME_MODE_SINGLEPLAYER);
  EXPECT_EQ(Requests(), Lines{"4 1 Brannoc 3 | 0:MINIGUN"});
  EXPECT_EQ(Calls(), (Lines{"cast Infiltrator", "stop blinks"}));
}

// The loading page's "press any key" holds the first soldier back: his spawn would start the clock and the bots
// while the player still looks at the page.
TEST_F(LocalRulesTest, SinglePlayerWaitsForTheLoadingPageToClose) {
  RespawnPolicyTeam = TEAM_GREEN;
  RespawnHierarchy[0] = 2;
  RespawnHierarchyNumber = 1;
  LoadingScreenUp = 1;
  for (int frame = 0; frame < 3; ++frame) Frame(GAME_MODE_SINGLEPLAYER);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(LocalPlayerDeployed, 0);
  LoadingScreenUp = 0;
  Frame(GAME_MODE_SINGLEPLAYER);
  EXPECT_EQ(Requests(), Lines{"4 1 Brannoc 2 | 0:Rifle"});
}

TEST_F(LocalRulesTest, SinglePlayerWithoutBrannocLogsEveryTry) {
  RespawnPolicyTeam = TEAM_GREEN;
  RespawnHierarchy[0] = 2;
  RespawnHierarchyNumber = 1;
  for (sCastRecord* c = cBase::Casts; c; c = c->next)
    if (std::string(c->name) == "Brannoc") c->name[0] = 'b';
  Frame(GAME_MODE_SINGLEPLAYER);
  Frame(GAME_MODE_SINGLEPLAYER);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(LogCount("***\tIllegal cast name: Brannoc !\n"), 2);
  EXPECT_EQ(Calls(), (Lines{"cast Infiltrator", "stop blinks", "cast Infiltrator", "stop blinks"}));
}

// A single-player start with the server in this process: the frames ask for the hierarchy base, the server makes
// the soldier at that base's point, and this machine's client builds it for the local slot. The cast is of the
// respawn team's side, so that the server's side check takes it for either team.
class SinglePlayerStart : public LocalRulesTest {
 protected:
  void Start(int team, const char* cast, int base, std::vector<int> points) {
    LocalPlayerSlot = 0;  // the host's own slot
    cBase::KillSoldier(10, 0, true);
    cBase::CurrentGameMode = GAME_MODE_SINGLEPLAYER;
    RespawnPolicyTeam = team;
    RespawnHierarchy[0] = team == TEAM_GREEN ? 1 : 2;  // the other side's base: passed over
    RespawnHierarchy[1] = base;
    RespawnHierarchyNumber = 2;
    std::vector<std::string> requests;
    int frames = 0;
    for (; frames < 10 && requests.empty(); ++frames) {
      cBase::Update();
      FlushClientMessages(&network, &ClientMessageBuffer);
      const std::vector<test::sSentRun> runs = sent.runs;
      sent.runs.clear();
      for (const test::sSentRun& r : runs) {
        test::RecordAllMessages();
        test::ReadRun(test::FromBits(r.bits), GAME_TO_SERVER, 0);
        ClearGameMessageHandlers();
        for (const test::sReceived& m : test::Received())
          if (m.message.id == MSG_CL_RESPAWN_REQUEST) requests.push_back(std::to_string(m.message.GetU(3)));
        Process(0, AfterChannel(r));  // the host's server reads its own client's run
      }
    }
    ASSERT_EQ(requests, Lines{std::to_string(base)});
    EXPECT_EQ(frames, 1);
    // The server's answer reaches this machine's client.
    FlushServerMessage(cGameEngine::NetworkRecord(), &ServerBroadcastMessage);
    ASSERT_FALSE(sent.runs.empty()) << test::ReadFile("debug.log");
    for (const test::sSentRun& r : sent.runs)
      if (r.target == 0) Read(AfterChannel(r));
    sent.runs.clear();
    const sPlayerSlot& host = cBase::PlayerSlots[0];
    ASSERT_NE(host.soldier, nullptr) << test::ReadFile("debug.log");
    EXPECT_EQ(host.soldier->team, team);
    EXPECT_STREQ(host.soldier->cast->name, cast);
    EXPECT_NE(std::find(points.begin(), points.end(), host.soldier->respawnPointId), points.end())
        << host.soldier->respawnPointId;
    EXPECT_EQ(host.respawnRequested, 0);
    EXPECT_EQ(cBase::LocalSoldier, host.soldier);
    // No second request while the soldier lives.
    cBase::Update();
    FlushClientMessages(&network, &ClientMessageBuffer);
    EXPECT_TRUE(sent.runs.empty());
  }
};

TEST_F(SinglePlayerStart, GreenRespawnsAHumanAtTheGreenBase) { Start(TEAM_GREEN, "Brannoc", 2, {21}); }

TEST_F(SinglePlayerStart, RedRespawnsAMachineAtTheRedBase) { Start(TEAM_RED, "Infiltrator", 1, {11, 12}); }

}  // namespace
