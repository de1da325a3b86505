// The client's reader on the match messages: the game mode, the end of a match by kind of machine, team commands,
// chat, the announcer, map changes, the match clock, pings, deaths, the forced refresh and the mission
// description; and the hostile runs that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/ClientHandlers.h"
#include "game/Missions.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "tests/game/ClientReaderFixture.h"

namespace test {
namespace {

// Packs the values in list order as unsigned fields and appends the text last, so the list must
// follow the order in which the reader takes the fields. A message with a signed or float field
// chains S or F onto the result or is built by hand, as the deaths messages are with U(2).S(4).
sGameMessage Msg(int id, std::vector<u32> values, const char* text = nullptr) {
  sGameMessage m(id);
  for (const u32 v : values) m.U(v);
  if (text) m.Text(text);
  return m;
}

// A mission object message with the given names, placement cell 0, health and the identity elsewhere.
sGameMessage MissionObject(int id, const char* name, const char* file, float cell0 = 1, float health = 50) {
  sGameMessage m(MSG_SV_CREATE_MISSION_OBJECT);
  m.U(u32(id)).Text(name).Text(file);
  // Cells 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, hence the test for i % 5. Cell 0 comes
  // from the argument, so a caller can spoil exactly one number of an otherwise valid placement,
  // for example with NaN or 1e30.
  for (int i = 0; i < 16; ++i) m.F(i == 0 ? cell0 : (i % 5 == 0 ? 1.0f : 0.0f));
  return m.U(1).F(health);
}

// An objective: index, type, time limit, download, grey and enemy times, base, object, one time, four texts, done,
// health.
sGameMessage Objective(u32 index, u32 type = OBJECTIVE_BASE, u32 base = 3, float health = 0) {
  // The object is sent as 0xFFFFFFFF, which the client's state prints as -1; a base sent that way
  // reads back as -1 too. The health is appended with F because Msg packs unsigned values only.
  return Msg(MSG_SV_MISSION_OBJECTIVE, {index, type, 60000, 5000, 10000, 4000, base, 0xFFFFFFFF, 1, 1, 2, 3, 4, 0})
      .F(health);
}

// The events the match group may post, and the restart of a map change.
sEventRecorder MatchEvents() {
  return sEventRecorder({EV_SFX_MUSIC, EV_MENU_RETURN, EV_MENU_SCENE_STATE, EV_NET_LOGOUT, EV_NET_RESTART});
}

// The fixture feeds the client in two ways. Deliver goes through the server's own packing and
// sending, so writer and reader are tested against each other; Read is given the messages
// directly, which suits long runs and bad values. What the handlers did is then read from the
// recorded HUD and plug-in calls, the pending calls, the posted events and the text of
// ClientState.
class ClientMatch : public cClientReaderTest {
 protected:
  void SetUp() override {
    cClientReaderTest::SetUp();
    // The match settings and a map change's render switch live in the program's variables, which outlast a test.
    for (int i = 0; i < 3; ++i) savedSettings[i] = cVariables::GetInt(SETTINGS[i]);
    IsServer = 0;
    LoadingScreenUp = 0;
    UsePlugin();
  }
  void TearDown() override {
    // Writes back by index what SetUp saved. Without it the deathmatch mode and the frag limit of
    // 30 that EachMessageHasItsEffect leaves behind would be the starting values of the tests that
    // follow.
    for (int i = 0; i < 3; ++i) cVariables::CreateAVar(SETTINGS[i], savedSettings[i]);
    LoadingScreenUp = 0;
    IsDedicatedServer = 0;
    // A map change leaves a login copy behind, the one
    // MapChangeOnAClientAndItsSkipOnTheListenServer reads through NewestLoginCopy. It is freed
    // here so that no later test finds it.
    cBase::FreeLoginCopies();
    cClientReaderTest::TearDown();
  }
  // Packs the messages as the server does and reads the run that reached the host's slot.
  void Deliver(const std::vector<sGameMessage>& messages) {
    // The messages are gathered in the one broadcast message, and the flush after the loop sends
    // what it holds; ReadSent must come last, since it asserts that something was sent.
    for (const sGameMessage& m : messages) ServerSendMessage(&network, &ServerBroadcastMessage, m);
    FlushServerMessage(&network, &ServerBroadcastMessage);
    ReadSent();
  }
  // A broadcast reaches several targets, and each gets its own copy of the run. Only the runs of
  // the first target are read, in sending order, because reading the others too would apply every
  // message several times. The ASSERT leaves this function only, so a caller carries on after a
  // failure and its own checks fail as well.
  void ReadSent() {
    ASSERT_FALSE(sent.runs.empty());
    const s32 target = sent.runs.front().target;
    for (const sSentRun& r : sent.runs) {
      if (r.target != target) continue;
      cNetBuffer b = FromBits(r.bits);
      // The channel number stands ahead of the messages. It has to be taken off first, or all the
      // fields after it would be read shifted by MSG_CHANNEL_BITS.
      b.ReadUnsignedINT(MSG_CHANNEL_BITS);
      ReadServerMessages(b, NET_TARGET_SERVER);
    }
    // The next Deliver must find its own runs only; old ones left here would be applied a second
    // time.
    sent.runs.clear();
  }
  // The recorders keep adding to their lists, while the table tests compare whole lists, so each
  // row has to start with empty ones.
  void ClearCalls() {
    hud.matchCalls.clear();
    plugin.calls.clear();
    PendingCalls().clear();
  }
  // Lists the posted event ids in order, without EV_SLEEP. Posted hands over only what came since
  // it was last asked, so Ids and Values each use up the batch they look at: a second call in the
  // same test sees newer events only. RepeatedGameOverAnnouncesOnce and MapMessagesActOnceAStep
  // rely on that.
  static std::vector<u32> Ids(sEventRecorder& events) {
    std::vector<u32> ids;
    for (const auto& e : events.Posted())
      if (e.first != EV_SLEEP) ids.push_back(e.first);
    return ids;
  }
  // The values of one kind of event, in order. It uses up the whole batch, including the events of
  // other kinds that it passes over.
  static std::vector<intptr_t> Values(sEventRecorder& events, u32 id) {
    std::vector<intptr_t> out;
    for (const auto& e : events.Posted())
      if (e.first == id) out.push_back(e.second);
    return out;
  }
  // savedSettings runs parallel to this list, and both loops over it count to 3, so a setting
  // added here needs the array size and the two loops changed with it.
  static constexpr const char* SETTINGS[3] = {"GamePlay.GameMode", "GamePlay.FragLimit", "EnableRender"};
  s32 savedSettings[3] = {};
  // A plain substring search. The space that ends a line such as "ping 80 " is therefore part of
  // the check: without it a ping of 800 would pass as well.
  static bool Has(const std::string& state, const std::string& line) { return state.find(line) != std::string::npos; }
  // A scene of the map that this machine can open.
  static void WriteScene(const char* map) {
    // The path is relative to the working directory. The scene file is what separates a map the
    // client accepts from one it refuses: "Arena" is written here and leads to a restart, while
    // "Nowhere" has no file and leads to a logout.
    std::filesystem::create_directories(std::string("Scene/") + map);
    WriteFile(std::string("Scene/") + map + "/scene.gpm", "cScene { }\n");
  }
};

// The rows run in order on one client that is not reset between them, so their order matters. The
// deathmatch row leaves the mode checked at the end, and the mission description row creates the
// objectives that the "objective done" row marks. The elapsed time of 1000 is expected back as
// START - 1000, a starting point and not a duration.
TEST_F(ClientMatch, EachMessageHasItsEffect) {
  const struct {
    const char* name;
    std::vector<sGameMessage> messages;
    std::vector<std::string> hud;
    std::vector<std::string> plugin;
    std::vector<std::string> pending;
    std::vector<std::string> state;  // lines of the client's state afterwards
  } rows[] = {
      {"mission mode raises both round flags", {Msg(MSG_SV_GAME_MODE, {GAME_MODE_MISSION})},
       {"mission briefing", "match reset"}, {}, {}, {"mode 1"}},
      {"deathmatch raises the reset only", {Msg(MSG_SV_GAME_MODE, {GAME_MODE_TDM})}, {"match reset"}, {}, {},
       {"mode 2"}},
      {"a team mate's command", {Msg(MSG_SV_TEAM_COMMAND, {1, 2, 5})}, {"team command no icon P1 0 2 5 Hunter"},
       {"OnTeamCommand 1 2 5"}, {}, {}},
      {"the other team's command reaches the plug-in only", {Msg(MSG_SV_TEAM_COMMAND, {2, 2, 5})}, {},
       {"OnTeamCommand 2 2 5"}, {}, {}},
      {"menu and item beyond the tables go on as sent", {Msg(MSG_SV_TEAM_COMMAND, {1, 7, 65535})},
       {"team command no icon P1 0 7 65535 Hunter"}, {"OnTeamCommand 1 7 65535"}, {}, {}},
      {"chat to all from the other team", {Msg(MSG_SV_CHAT_ALL, {2}, "gg")}, {"text tl1 P2: \xA7" "0xFFFFDD00\xA7gg"},
       {}, {}, {}},
      {"team chat of the own team", {Msg(MSG_SV_CHAT_TEAM, {1, TEAM_RED}, "go")},
       {"text tl1 P1: \xA7" "0xFFFFDD00\xA7go"}, {}, {}, {}},
      {"team chat of the other team prints nothing", {Msg(MSG_SV_CHAT_TEAM, {2, TEAM_GREEN}, "psst")}, {}, {}, {},
       {}},
      {"announcement for the own team", {Msg(MSG_SV_ANNOUNCE, {TEAM_RED, 14})}, {"announce 32 0"}, {}, {}, {}},
      {"announcement for the other team", {Msg(MSG_SV_ANNOUNCE, {TEAM_GREEN, 2})}, {}, {}, {}, {}},
      {"frag limit", {Msg(MSG_SV_FRAG_LIMIT, {30})}, {}, {}, {}, {"clock frag 30 "}},
      {"time limit and elapsed time", {Msg(MSG_SV_TIME_LIMIT, {600000, 1000})}, {}, {}, {},
       {"time 600000", " match 1 " + std::to_string(START - 1000)}},
      {"ping", {Msg(MSG_SV_PING, {2, 80})}, {}, {}, {}, {"slot 2 score 0 deaths 0 ping 80 "}},
      {"deaths", {sGameMessage(MSG_SV_PLAYER_DEATHS).U(2).S(4)}, {}, {}, {}, {"slot 2 score 0 deaths 4 "}},
      {"mission description",
       {Msg(MSG_SV_MISSION_INFO, {2, TEAM_GREEN, 1, 900000}), Objective(0),
        Objective(1, OBJECTIVE_TERMINATE, 0xFFFFFFFF, 40)},
       {}, {}, {},
       {"mission 2 team 1 order 1 time 900000",
        "objective 0 type 0 times 60000 5000 10000 4000 base 3 object -1 once 1 texts 1 2 3 4 done 0 health 0.000000",
        "objective 1 type 2 times 60000 5000 10000 4000 base -1 object -1 once 1 texts 1 2 3 4 done 0 "
        "health 40.000000"}},
      // Objective 1 shows on the third title (the titles rebuilt it so): the mark follows its slot.
      {"objective done marks its line", {Msg(MSG_SV_OBJECTIVE_DONE, {1})}, {}, {}, {},
       {"done 1 health 40.000000", "titles done 0 0 1"}},
      {"mission object", {MissionObject(9, "notebook_station", "Objects\\Notebook.gpm")}, {}, {}, {},
       {"mission object 9 active 1 control 0"}},
  };
  // Slot 0 is the machine's own player, and he is on the red team. That is what makes slot 1 and
  // TEAM_RED "own" in the rows, and slot 2 and TEAM_GREEN "other".
  cBase::LocalSoldier = cBase::PlayerSlots[0].soldier;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCalls();
    // Has to happen after the mission description row, which fills the objectives, and before the
    // delivery, in which the handler reads the slot. Slot 2 must give "titles done 0 0 1"; a
    // handler that used the objective's index 1 would give "0 1 0".
    if (std::string(row.name) == "objective done marks its line") MissionObjectives[1].titleSlot = 2;
    Deliver(row.messages);
    EXPECT_EQ(hud.matchCalls, row.hud);
    EXPECT_EQ(plugin.calls, row.plugin);
    EXPECT_EQ(PendingCalls(), row.pending);
    // The three call lists must match exactly, so an unexpected call fails the row. The state is
    // only searched for the row's lines, as it also holds everything earlier rows left.
    const std::string state = ClientState();
    for (const std::string& line : row.state) EXPECT_TRUE(Has(state, line)) << line << "\n" << state;
  }
  // The mode and the frag limit must reach the program's variables as well as the client's own
  // state. No row after the deathmatch and frag limit rows changes them, so both values still
  // stand here.
  EXPECT_EQ(cVariables::GetInt("GamePlay.GameMode"), GAME_MODE_TDM);
  EXPECT_EQ(cVariables::GetInt("GamePlay.FragLimit"), 30);
  // None of the rows counts as a refusal, not even those without a visible effect, such as team
  // chat of the other team, or the command with menu 7 and item 65535.
  for (eServerDrop reason : {DROP_SLOT, DROP_RANGE, DROP_FLOOD}) EXPECT_EQ(Dropped(reason), 0);
}

// A download the server reports done spent the data of the carrier standing in the objective's base, his side's: a
// client clears his flag as the server's rules did on their records. A carrier elsewhere or in the enemy's base keeps
// his, another kind of objective spends nothing, and a listen server's records are the server's, cleared already.
TEST_F(ClientMatch, ADoneDownloadSpendsTheDeliverersData) {
  constexpr int RED_BASE = 1, GREEN_BASE = 2;
  const struct {
    const char* name;
    u32 type;
    bool server;
    int inBase[3];  // of the soldiers of slots 1 (red), 2 (green) and 3 (red), 0 none
    bool carries[3];  // afterwards; all three carry before
  } rows[] = {
      {"the red carrier in the red base delivered", OBJECTIVE_DOWNLOAD, false, {RED_BASE, 0, 0}, {false, true, true}},
      {"a green carrier in the red base delivered nothing", OBJECTIVE_DOWNLOAD, false, {0, RED_BASE, GREEN_BASE},
       {true, true, true}},
      {"a captured base spends no data", OBJECTIVE_BASE, false, {RED_BASE, 0, 0}, {true, true, true}},
      {"the listen server's rules cleared it", OBJECTIVE_DOWNLOAD, true, {RED_BASE, 0, 0}, {true, true, true}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The description is read as a client in every row, and the row's own role is set only just
    // before the done message, so the role can influence that message alone. The objective arrives
    // with done 0, which reopens it for each row.
    IsServer = 0;
    Deliver({Msg(MSG_SV_MISSION_INFO, {1, TEAM_RED, 1, 0}), Objective(0, r.type, RED_BASE)});
    for (int i = 0; i < 3; ++i) {
      sSoldierRecord* s = cBase::PlayerSlots[i + 1].soldier;
      // All three soldiers carry again in each row, since an earlier delivery may have cleared a
      // flag. In the first row only slot 1 stands in base 1 and belongs to its side, so the flags
      // go from 1 1 1 to 0 1 1.
      s->pickupCarried = 1;
      s->inBase = r.inBase[i] ? cBase::FindBaseById(r.inBase[i]) : nullptr;
    }
    IsServer = r.server;
    Deliver({Msg(MSG_SV_OBJECTIVE_DONE, {0})});
    // Checked in every row, also on the listen server, so that a flag that was kept cannot be put
    // down to a message that was refused.
    EXPECT_EQ(MissionObjectives[0].done, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cBase::PlayerSlots[i + 1].soldier->pickupCarried, r.carries[i]) << i + 1;
  }
  IsServer = 0;
  // Leaves no soldier pointing at a base when the fixture is taken down.
  for (int i = 1; i <= 3; ++i) cBase::PlayerSlots[i].soldier->inBase = nullptr;
}

TEST_F(ClientMatch, ASpectatorSeesChatToAllButNoTeamChat) {
  cBase::PlayerSlots[0].team = TEAM_SPECTATOR;
  Deliver({Msg(MSG_SV_CHAT_ALL, {1}, "hi"), Msg(MSG_SV_CHAT_TEAM, {1, TEAM_RED}, "go"),
           Msg(MSG_SV_CHAT_TEAM, {2, TEAM_GREEN}, "go")});
  // Of the three lines only the chat to all may appear. The literal is split after \xA7 because a
  // hex escape takes in every hex digit that follows: joined up, the 0 of "0xFF" would become part
  // of the character.
  EXPECT_EQ(hud.matchCalls, std::vector<std::string>{"text tl1 P1: \xA7" "0xFFFFDD00\xA7hi"});
}

TEST_F(ClientMatch, ADestroyedMissionObjectLetsGoOfItsWorldObject) {
  sMissionObjectRecord* object = new sMissionObjectRecord{};
  object->id = 9;
  object->active = 1;
  cBase::MissionObjects = object;
  controls.emplace_back(new cObjectControl());
  cObjectControl* control = controls.back().get();
  control->Set(Body(cVector(0, 0, 0)));
  control->SetActive(true);
  // Gives the control the address of the record's pointer, so that letting go of the control can
  // set that pointer to null. The record itself stays in the list and only becomes inactive, which
  // the checks below tell apart.
  control->AttachPointer(reinterpret_cast<void**>(&object->control));
  ServerSendMissionObjectDestroyed(&network, &ServerBroadcastMessage, object);
  FlushServerMessage(&network, &ServerBroadcastMessage);
  ReadSent();
  EXPECT_EQ(object->active, 0);
  EXPECT_EQ(object->control, nullptr);
  EXPECT_FALSE(control->GetActive());
  // An unknown object is no error: the server may name one this machine never heard of.
  Deliver({Msg(MSG_SV_MISSION_OBJECT_DESTROYED, {77})});
  EXPECT_EQ(Dropped(DROP_RANGE), 0);
}

TEST_F(ClientMatch, GameOverByKindOfMachine) {
  const struct {
    const char* name;
    int mode;
    u8 server;
    u8 dedicated;
    std::vector<std::string> hud;
    bool stopsFiring;
    std::vector<intptr_t> music;
  } rows[] = {
      {"single player", GAME_MODE_SINGLEPLAYER, 1, 0, {"winner 2 1", "mode 6"}, true, {}},
      {"dedicated server", GAME_MODE_DOMINATION, 1, 1, {"next map 10000"}, false, {}},
      {"listen server", GAME_MODE_DOMINATION, 1, 0, {"winner 2 1", "mode 4", "next map 25000"}, true, {1}},
      {"client", GAME_MODE_DOMINATION, 0, 0, {"winner 2 1", "mode 4"}, true, {1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sEventRecorder events = MatchEvents();
    // The end of a match is announced once, so each row needs a fresh reader and, further down, a
    // cleared GameOverFlag. Otherwise the rows after the first would be tested as repeats and miss
    // their music.
    ResetClientReader();
    ClearCalls();
    cBase::CurrentGameMode = row.mode;
    IsServer = row.server;
    IsDedicatedServer = row.dedicated;
    cBase::GameOverFlag = 0;
    sSoldierRecord* local = cBase::LocalSoldier = cBase::PlayerSlots[0].soldier;
    // Both triggers start pressed, so the sum below is 2 if the handler left them alone and 0 if
    // it released both. The dedicated server is the one row that expects 2.
    local->primaryFire = local->secondaryFire = 1;
    // Reason 2 and the green team come back as "winner 2 1", and the team is also the value of the
    // music event, hence {1} in the rows that play it. Only the two multiplayer servers schedule
    // the next map.
    ServerSendGameOver(&network, &ServerBroadcastMessage, 2, TEAM_GREEN);
    FlushServerMessage(&network, &ServerBroadcastMessage);
    ReadSent();
    EXPECT_EQ(cBase::GameOverFlag, 1);
    EXPECT_EQ(hud.matchCalls, row.hud);
    EXPECT_EQ(local->primaryFire + local->secondaryFire, row.stopsFiring ? 0 : 2);
    EXPECT_EQ(Values(events, EV_SFX_MUSIC), row.music);
  }
}

// The single player's end screen opens once: a repeated end leaves it, or the scoreboard the player went on to.
TEST_F(ClientMatch, TheSinglePlayersEndScreenStaysWhereThePlayerIs) {
  cBase::CurrentGameMode = GAME_MODE_SINGLEPLAYER;
  // Mode 6 is the end screen that the single player row of GameOverByKindOfMachine opens, and 4
  // the scoreboard. In both cases the winner is still passed on, but no "mode" call may follow.
  for (int shown : {6, 4}) {
    SCOPED_TRACE(shown);
    ClearCalls();
    hud.shownMode = shown;
    Read({Msg(MSG_SV_GAME_OVER, {0, TEAM_GREEN})});
    EXPECT_EQ(hud.matchCalls, std::vector<std::string>{"winner 0 1"});
  }
  hud.shownMode = 0;
}

// The server repeats the end to late comers; the music and the loading screen hear of it once.
TEST_F(ClientMatch, RepeatedGameOverAnnouncesOnce) {
  sEventRecorder events = MatchEvents();
  // With the loading screen up, the first end also posts EV_MENU_RETURN. The 20 messages must then
  // give exactly two events, the music before the return.
  LoadingScreenUp = 1;
  std::vector<sGameMessage> overs(20, Msg(MSG_SV_GAME_OVER, {1, TEAM_RED}));
  Read(overs);
  EXPECT_EQ(Ids(events), (std::vector<u32>{EV_SFX_MUSIC, EV_MENU_RETURN}));
  Read({Msg(MSG_SV_GAME_OVER, {1, TEAM_GREEN})});  // another winner is another tune
  EXPECT_EQ(Values(events, EV_SFX_MUSIC), std::vector<intptr_t>{TEAM_GREEN});
}

// Every machine logs the board it ends with: once for however many game-over messages, and again for a score that
// arrives after them, so that the last board in a log is the machine's final one.
TEST_F(ClientMatch, GameOverLogsTheFinalScoresAndLaterChanges) {
  // Reads the log afresh on each call and collects the "Game over" lines up to their line ends.
  // The ++at steps past the match just found; without it the search would find the same line
  // forever.
  auto boards = [] {
    std::vector<std::string> out;
    const std::string log = ReadFile("debug.log");
    for (size_t at = 0; (at = log.find("---\tGame over: ", at)) != std::string::npos; ++at)
      out.push_back(log.substr(at, log.find('\n', at) - at));
    return out;
  };
  // The log may already hold boards of earlier tests, so the counts below are compared with this
  // one and not with zero.
  const size_t before = boards().size();
  cBase::GameOverFlag = 0;
  cBase::Teams[TEAM_RED].score = 5;
  cBase::Teams[TEAM_GREEN].score = 3;
  cBase::PlayerSlots[2].score = 4;
  cBase::PlayerSlots[2].deaths = 1;
  Read({sGameMessage(MSG_SV_TEAM_SCORE).U(TEAM_GREEN).S(3)});  // before the end: nothing
  Read(std::vector<sGameMessage>(3, Msg(MSG_SV_GAME_OVER, {1, TEAM_RED})));
  ASSERT_EQ(boards().size(), before + 1);
  EXPECT_EQ(boards().back(), "---\tGame over: team 0 5, team 1 3");
  EXPECT_TRUE(Logged("---\tFinal score: slot 2 \"P2\" team " + std::to_string(cBase::PlayerSlots[2].team) +
                     ": score 4 deaths 1\n"));
  // The green score goes from 3 to 4 and is then sent again unchanged: two messages but one new
  // board, because only a change is logged.
  Read({sGameMessage(MSG_SV_TEAM_SCORE).U(TEAM_GREEN).S(4), sGameMessage(MSG_SV_TEAM_SCORE).U(TEAM_GREEN).S(4)});
  ASSERT_EQ(boards().size(), before + 2);
  EXPECT_EQ(boards().back(), "---\tGame over: team 0 5, team 1 4");
  // Deaths are part of the board too: going from 1 to 2 adds a third one.
  Read({sGameMessage(MSG_SV_PLAYER_DEATHS).U(2).S(2)});
  EXPECT_EQ(boards().size(), before + 3);
  EXPECT_TRUE(Logged("\" team " + std::to_string(cBase::PlayerSlots[2].team) + ": score 4 deaths 2\n"));
}

TEST_F(ClientMatch, GameOverBeforeTheSceneStateStillLoadsIt) {
  sEventRecorder events = MatchEvents();
  cBase::SceneStateLoaded = 0;
  // The first message has to load the scene state and the second must find it loaded, so a single
  // event is expected from the two.
  Read({Msg(MSG_SV_GAME_OVER, {0, TEAM_RED}), Msg(MSG_SV_GAME_OVER, {0, TEAM_RED})});
  EXPECT_EQ(cBase::SceneStateLoaded, 1);
  EXPECT_EQ(Values(events, EV_MENU_SCENE_STATE).size(), 1u);
  EXPECT_EQ(cBase::GameOverFlag, 1);
}

TEST_F(ClientMatch, ForcedRefreshOnAClientAndOnTheServer) {
  sSoldierRecord* local = cBase::LocalSoldier = cBase::PlayerSlots[0].soldier;
  sVehicleRecord* car = cBase::FindVehicleById(5);
  local->inVehicle = 1;
  local->vehicle = car;
  sVehicleRecord* other = cBase::FindVehicleById(6);
  sSoldierRecord* bot = cBase::PlayerSlots[3].soldier;
  sSoldierRecord* remote = cBase::PlayerSlots[2].soldier;
  // The order gives the digits of the strings below their meaning: own soldier, his vehicle,
  // another vehicle, a bot, another player's soldier. So "11000" means the first two were
  // refreshed. The last digit stays 0 on the server too.
  const std::vector<cObjectControl*> watched = {local->control, Car(car), Car(other), bot->control, remote->control};
  const auto refreshed = [&] {
    std::string s;
    for (cObjectControl* c : watched) s += c->TakeNetRefresh() ? "1" : "0";
    return s;
  };

  Read({sGameMessage(MSG_SV_FORCE_REFRESH)});
  EXPECT_EQ(refreshed(), "11000") << "a client refreshes its own soldier and the vehicle it sits in";

  IsServer = 1;
  // This vehicle has a record but nothing built yet. The refresh must pass it over and go on with
  // the others, leaving one "vh cant send" line in the log.
  cBase::AddVehicle(8, "GreenBase", "Car", cVector(9, 0, 9), cVector(0, 0, 1), 0xFF, TEAM_GREEN, 3, 100, 0, 0, 1000,
                    "", 1);  // not built yet
  sBaseRecord* hill = cBase::FindBaseById(3);
  // Only the record changes sides here. The minimap's entry is expected to follow through the
  // refresh, as the checks at the end show.
  hill->team = TEAM_GREEN;
  Read({sGameMessage(MSG_SV_FORCE_REFRESH)});
  EXPECT_EQ(refreshed(), "11110") << "the server also refreshes the bots and every built vehicle";
  ASSERT_NE(hill->minimap, nullptr);
  EXPECT_EQ(hill->minimap->team, TEAM_GREEN);
  EXPECT_EQ(LogCount("vh cant send"), 1);
}

TEST_F(ClientMatch, MapChangeOnAClientAndItsSkipOnTheListenServer) {
  WriteScene("Arena");
  {
    sEventRecorder events = MatchEvents();
    IsServer = 1;
    const std::string before = ClientState();
    // The state is compared as a whole, so the 9 deaths would show if the listen server applied
    // them. The map change would show as a restart event.
    Read({Msg(MSG_SV_CHANGE_MAP, {}, "Arena"), sGameMessage(MSG_SV_PLAYER_DEATHS).U(2).S(9)});
    EXPECT_EQ(ClientState(), before) << "the listen server applied both before it sent them";
    EXPECT_EQ(Ids(events), std::vector<u32>{});
  }
  {
    sEventRecorder events = MatchEvents();
    IsServer = 0;
    Read({Msg(MSG_SV_CHANGE_MAP, {}, "Arena")});
    // The client does not load the map in place: it posts a restart, leaves the new map's name in
    // the login copy and gives up its slot, which becomes -1.
    EXPECT_EQ(Ids(events), std::vector<u32>{EV_NET_RESTART});
    EXPECT_STREQ(cBase::NewestLoginCopy()->mapName, "Arena");
    EXPECT_EQ(LocalPlayerSlot, -1);
  }
}

TEST_F(ClientMatch, HostileRunsChangeNothing) {
  WriteScene("Arena");
  cBase::LocalSoldier = cBase::PlayerSlots[0].soldier;
  // A valid mission of two objectives comes first. It gives the bad messages something to damage,
  // and it makes index 2 the first one out of range in the "index == count" rows.
  Read({Msg(MSG_SV_MISSION_INFO, {2, TEAM_RED, 1, 0}), Objective(0), Objective(1)});
  const std::string thousand(1000, 'm');
  // Each row spoils one field and leaves the rest valid, so the refusal can only come from that
  // field. Several values sit right at a limit: 0x80000000 is one more than the largest 32-bit
  // int, 86400001 is one millisecond more than a day (24 * 60 * 60 * 1000), and 60001 is one past
  // its limit of 60000. Only a refused map also makes the client leave the game.
  const struct {
    const char* name;
    sGameMessage message;
    eServerDrop reason;
    bool logout;
  } rows[] = {
      {"mission count 0xFFFFFFFF", Msg(MSG_SV_MISSION_INFO, {0xFFFFFFFF, TEAM_RED, 1, 0}), DROP_RANGE, false},
      {"mission count 1,000,000", Msg(MSG_SV_MISSION_INFO, {1000000, TEAM_RED, 1, 0}), DROP_RANGE, false},
      {"mission count 65", Msg(MSG_SV_MISSION_INFO, {65, TEAM_RED, 1, 0}), DROP_RANGE, false},
      {"attacking team 3", Msg(MSG_SV_MISSION_INFO, {1, 3, 1, 0}), DROP_RANGE, false},
      {"mission time beyond int", Msg(MSG_SV_MISSION_INFO, {1, 0, 1, 0x80000000}), DROP_RANGE, false},
      {"objective index == count", Objective(2), DROP_RANGE, false},
      {"objective index 0xFFFFFFFF", Objective(0xFFFFFFFF), DROP_RANGE, false},
      {"objective type 4", Objective(0, 4), DROP_RANGE, false},
      {"objective health -1", Objective(0, OBJECTIVE_TERMINATE, 3, -1), DROP_RANGE, false},
      {"objective health NaN", Objective(0, OBJECTIVE_TERMINATE, 3, std::nanf("")), DROP_RANGE, false},
      {"objective health 1e30", Objective(0, OBJECTIVE_TERMINATE, 3, 1e30f), DROP_RANGE, false},
      {"objective done index == count", Msg(MSG_SV_OBJECTIVE_DONE, {2}), DROP_RANGE, false},
      {"mission object name of 1000 characters", MissionObject(9, thousand.c_str(), "a.gpm"), DROP_RANGE, false},
      {"mission object name with control bytes", MissionObject(9, "bo\x01x", "a.gpm"), DROP_RANGE, false},
      {"mission object file ..\\..\\x", MissionObject(9, "box", "..\\..\\x"), DROP_RANGE, false},
      {"mission object file C:x", MissionObject(9, "box", "C:x"), DROP_RANGE, false},
      {"mission object placement 1e30", MissionObject(9, "box", "a.gpm", 1e30f), DROP_RANGE, false},
      {"mission object placement NaN", MissionObject(9, "box", "a.gpm", std::nanf("")), DROP_RANGE, false},
      {"mission object placement inf", MissionObject(9, "box", "a.gpm", INFINITY), DROP_RANGE, false},
      {"mission object health -1", MissionObject(9, "box", "a.gpm", 1, -1), DROP_RANGE, false},
      {"mission object health inf", MissionObject(9, "box", "a.gpm", 1, INFINITY), DROP_RANGE, false},
      {"game over reason 3", Msg(MSG_SV_GAME_OVER, {3, TEAM_RED}), DROP_RANGE, false},
      {"game over team 3", Msg(MSG_SV_GAME_OVER, {0, 3}), DROP_RANGE, false},
      {"team command slot 63", Msg(MSG_SV_TEAM_COMMAND, {63, 1, 1}), DROP_SLOT, false},
      {"team command slot 0xFFFF", Msg(MSG_SV_TEAM_COMMAND, {0xFFFF, 1, 1}), DROP_SLOT, false},
      {"team command free slot", Msg(MSG_SV_TEAM_COMMAND, {9, 1, 1}), DROP_SLOT, false},
      {"chat slot 63", Msg(MSG_SV_CHAT_ALL, {63}, "x"), DROP_SLOT, false},
      {"chat free slot", Msg(MSG_SV_CHAT_ALL, {9}, "x"), DROP_SLOT, false},
      {"team chat slot 63", Msg(MSG_SV_CHAT_TEAM, {63, TEAM_RED}, "x"), DROP_SLOT, false},
      {"team chat team 3", Msg(MSG_SV_CHAT_TEAM, {1, 3}, "x"), DROP_RANGE, false},
      {"announce team 3", Msg(MSG_SV_ANNOUNCE, {3, 1}), DROP_RANGE, false},
      {"announcement 15", Msg(MSG_SV_ANNOUNCE, {TEAM_RED, 15}), DROP_RANGE, false},
      {"ping slot 63", Msg(MSG_SV_PING, {63, 10}), DROP_SLOT, false},
      {"deaths slot 63", sGameMessage(MSG_SV_PLAYER_DEATHS).U(63).S(1), DROP_SLOT, false},
      {"frag limit beyond int", Msg(MSG_SV_FRAG_LIMIT, {0x80000000}), DROP_RANGE, false},
      {"time limit over a day", Msg(MSG_SV_TIME_LIMIT, {86400001, 0}), DROP_RANGE, false},
      {"elapsed beyond the limit", Msg(MSG_SV_TIME_LIMIT, {60000, 60001}), DROP_RANGE, false},
      {"map that does not exist", Msg(MSG_SV_CHANGE_MAP, {}, "Nowhere"), DROP_RANGE, true},
      {"map name of 1000 characters", Msg(MSG_SV_CHANGE_MAP, {}, thousand.c_str()), DROP_RANGE, true},
      {"map ..\\..\\x", Msg(MSG_SV_CHANGE_MAP, {}, "..\\..\\x"), DROP_RANGE, true},
      {"map C:x", Msg(MSG_SV_CHANGE_MAP, {}, "C:x"), DROP_RANGE, true},
      {"map with control bytes", Msg(MSG_SV_CHANGE_MAP, {}, "Are\x07na"), DROP_RANGE, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sEventRecorder events = MatchEvents();
    // Map refusals act once a step, and further ones count as DROP_FLOOD. Each map row expects its
    // own DROP_RANGE and its own logout, so the reader starts afresh every time.
    ResetClientReader();
    ClearCalls();
    const std::string before = ClientState();
    // Counted against the value before the message, which also shows that it was refused once and
    // not twice.
    const int dropped = Dropped(row.reason);
    Read({row.message});
    EXPECT_EQ(ClientState(), before);
    EXPECT_EQ(Dropped(row.reason), dropped + 1);
    EXPECT_EQ(hud.matchCalls, std::vector<std::string>{});
    EXPECT_EQ(plugin.calls, std::vector<std::string>{});
    EXPECT_EQ(PendingCalls(), std::vector<std::string>{});
    EXPECT_EQ(Ids(events), row.logout ? std::vector<u32>{EV_NET_LOGOUT} : std::vector<u32>{});
  }
  // Left by the "objective done index == count" row: index 2 against a count of 2.
  EXPECT_TRUE(Logged("***\tMissionObjective Done error: id: 2 MissionObjectiveNumber: 2"));
}

// The ping or deaths of a player who has just left change nothing and are no refusal: they only came late.
TEST_F(ClientMatch, ValuesOfAFreeSlotArePassedOver) {
  const std::string before = ClientState();
  // Slot 9 is the same free slot whose chat and team command are refused with DROP_SLOT in
  // HostileRunsChangeNothing; for these two messages neither counter may move.
  Read({Msg(MSG_SV_PING, {9, 10}), sGameMessage(MSG_SV_PLAYER_DEATHS).U(9).S(1)});
  EXPECT_EQ(ClientState(), before);
  for (eServerDrop reason : {DROP_SLOT, DROP_RANGE}) EXPECT_EQ(Dropped(reason), 0);
}

// Repeated refusals, and repeated changes, leave the game once a step: the tasks' mailboxes never fill.
TEST_F(ClientMatch, MapMessagesActOnceAStep) {
  WriteScene("Arena");
  sEventRecorder events = MatchEvents();
  std::vector<sGameMessage> run(100, Msg(MSG_SV_CHANGE_MAP, {}, "Nowhere"));
  Read(run);
  EXPECT_EQ(Ids(events), std::vector<u32>{EV_NET_LOGOUT});
  // Of the 100 refusals the first causes the logout, and the other 99 are dropped as repeats
  // within the step.
  EXPECT_EQ(Dropped(DROP_FLOOD), 99);
  std::vector<sGameMessage> changes(100, Msg(MSG_SV_CHANGE_MAP, {}, "Arena"));
  // Starts a new step. Without it the map changes would still fall into the step of the refusals
  // and be dropped with them, and no restart would be posted.
  ++cGameEngine::FrameNumber;
  Read(changes);
  EXPECT_EQ(Ids(events), std::vector<u32>{EV_NET_RESTART});
}

}  // namespace
}  // namespace test
