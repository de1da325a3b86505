// Hostile clients against the server's reader: every row is a crafted run from a remote client; none may crash, show
// a fatal box, or change the server's state or send anything, and each is dropped with its reason.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/BaseWalk.h"
#include "kernel/GameEngine.h"
#include "tests/game/ServerReaderFixture.h"

namespace {

using test::cRawRun;

class ServerReaderHostile : public test::cServerReaderTest {};

struct sHostileRow {
  std::string name;
  int sender;
  std::vector<sGameMessage> run;
  eServerDrop reason;
};

sGameMessage Msg(int id, std::vector<u32> values, const char* text = nullptr) {
  sGameMessage m(id);
  for (const u32 v : values) m.U(v);
  if (text) m.Text(text);
  return m;
}

sGameMessage CallHk(int soldier, float x, float y, float z) {
  return sGameMessage(MSG_CL_CALL_HK).U(u32(soldier)).F(x).F(y).F(z);
}

// Sender 1 is the red remote human of slot 1 (soldier 11), sender 2 the green one of slot 2 (soldier 12); slot 4 is
// a red human without a soldier.
std::vector<sHostileRow> Rows() {
  std::vector<sHostileRow> rows;
  // Every message that names a slot, for slot 63 and for another player's slot.
  for (const int slot : {63, 2, 3}) {
    const std::string at = " for slot " + std::to_string(slot);
    const std::string name = "P" + std::to_string(slot);
    rows.push_back({"respawn" + at, 4, {test::Respawn(slot, 0, 29, 1, name.c_str())}, DROP_SLOT});
    rows.push_back({"game state" + at, 1, {Msg(MSG_CL_GET_GAMESTATE, {u32(slot)})}, DROP_SLOT});
    rows.push_back({"scene ready" + at, 1, {Msg(MSG_CL_SCENE_READY, {u32(slot)})}, DROP_SLOT});
    rows.push_back({"team command" + at, 1, {Msg(MSG_CL_TEAM_COMMAND, {u32(slot), 1, 2})}, DROP_SLOT});
    rows.push_back({"chat" + at, 1, {Msg(MSG_CL_CHAT_ALL, {u32(slot)}, "hi")}, DROP_SLOT});
    rows.push_back({"team chat" + at, 1, {Msg(MSG_CL_CHAT_TEAM, {u32(slot), 0}, "hi")}, DROP_SLOT});
  }
  // Every message that names a soldier, for another player's soldier, the bot's, an unknown one and soldier 0.
  for (const u32 soldier : {12u, 13u, 999u, 0u}) {
    const std::string of = " of soldier " + std::to_string(soldier);
    rows.push_back({"enter" + of, 1, {Msg(MSG_CL_ENTER_VEHICLE, {soldier, 5})}, DROP_SOLDIER});
    rows.push_back({"exit" + of, 1, {Msg(MSG_CL_EXIT_VEHICLE, {soldier, 5})}, DROP_SOLDIER});
    rows.push_back({"seat" + of, 1, {Msg(MSG_CL_CHANGE_SEAT, {soldier, 1})}, DROP_SOLDIER});
    rows.push_back({"suicide" + of, 1, {Msg(MSG_CL_SUICIDE, {soldier})}, DROP_SOLDIER});
    rows.push_back({"weapon" + of, 1, {Msg(MSG_CL_WEAPON_SELECT, {soldier, 0})}, DROP_SOLDIER});
    rows.push_back({"reload" + of, 1, {Msg(MSG_CL_RELOAD, {soldier})}, DROP_SOLDIER});
    rows.push_back({"hk call" + of, 1, {CallHk(int(soldier), 5, 0, 5)}, DROP_SOLDIER});
  }
  // Respawn fields out of range.
  rows.push_back({"respawn team 3", 4, {test::Respawn(4, 3, 30, 1, "P4")}, DROP_RANGE});
  rows.push_back({"respawn unknown cast", 4, {test::Respawn(4, 0, 77, 1, "P4")}, DROP_RANGE});
  rows.push_back({"respawn base 0", 4, {test::Respawn(4, 0, 29, 0, "P4")}, DROP_RANGE});
  rows.push_back({"respawn unknown base", 4, {test::Respawn(4, 0, 29, 99, "P4")}, DROP_RANGE});
  rows.push_back({"respawn in the enemy's base", 4, {test::Respawn(4, 0, 29, 2, "P4")}, DROP_RANGE});
  for (const int weaponSlot : {9, 10, 11, 12, 13, 14})
    rows.push_back({"respawn weapon slot " + std::to_string(weaponSlot), 4,
                    {test::Respawn(4, 0, 29, 1, "P4", {{weaponSlot, 44}})}, DROP_RANGE});
  rows.push_back({"respawn unknown weapon", 4, {test::Respawn(4, 0, 29, 1, "P4", {{0, 555}})}, DROP_RANGE});
  rows.push_back({"respawn of a slot with a soldier", 1, {test::Respawn(1, 0, 29, 1, "P1")}, DROP_STATE});
  // A cast of the other side (cast 30 is the humans', 29 the machines'), a side for a spectator, and negative fields
  // (the wire's widths make them the largest values).
  rows.push_back({"respawn red with a human cast", 4, {test::Respawn(4, TEAM_RED, 30, 1, "P4")}, DROP_RANGE});
  rows.push_back({"respawn green with a machine cast", 4, {test::Respawn(4, TEAM_GREEN, 29, 2, "P4")}, DROP_RANGE});
  for (const int cast : {30, 29})
    rows.push_back({"respawn spectator with cast " + std::to_string(cast), 4,
                    {test::Respawn(4, TEAM_SPECTATOR, cast, 3, "P4")}, DROP_RANGE});
  rows.push_back({"respawn cast -1", 4, {test::Respawn(4, TEAM_RED, -1, 1, "P4")}, DROP_RANGE});
  rows.push_back({"respawn team -1", 4, {test::Respawn(4, -1, 29, 1, "P4")}, DROP_RANGE});
  // Weapons and vehicles.
  rows.push_back({"weapon entry 15", 1, {Msg(MSG_CL_WEAPON_SELECT, {11, 15})}, DROP_RANGE});
  rows.push_back({"weapon entry without a weapon", 1, {Msg(MSG_CL_WEAPON_SELECT, {11, 4})}, DROP_RANGE});
  rows.push_back({"enter an unknown vehicle", 1, {Msg(MSG_CL_ENTER_VEHICLE, {11, 99})}, DROP_RANGE});
  rows.push_back({"enter the enemy's vehicle", 1, {Msg(MSG_CL_ENTER_VEHICLE, {11, 6})}, DROP_STATE});
  rows.push_back({"exit an unknown vehicle", 1, {Msg(MSG_CL_EXIT_VEHICLE, {11, 99})}, DROP_RANGE});
  // HK calls: points that are no points, too far, and a caller of the wrong class.
  const float inf = std::numeric_limits<float>::infinity();
  rows.push_back({"hk call at NaN", 1, {CallHk(11, std::nanf(""), 0, 0)}, DROP_RANGE});
  rows.push_back({"hk call at infinity", 1, {CallHk(11, 0, inf, 0)}, DROP_RANGE});
  rows.push_back({"hk call at 1e30", 1, {CallHk(11, 0, 0, 1e30f)}, DROP_RANGE});
  rows.push_back({"hk call 5 km away", 1, {CallHk(11, 5000, 0, 0)}, DROP_RANGE});
  rows.push_back({"hk call by class 0", 2, {CallHk(12, 5, 0, 5)}, DROP_STATE});
  // Chat to the other team.
  rows.push_back({"team chat to the enemy", 1, {Msg(MSG_CL_CHAT_TEAM, {1, 1}, "attack")}, DROP_RANGE});
  rows.push_back({"team chat to team 3", 1, {Msg(MSG_CL_CHAT_TEAM, {1, 3}, "attack")}, DROP_RANGE});
  // Senders that are no player in use nor the server's own client.
  for (const int sender : {32, 47, -7, 5, int(NET_TARGET_DEDICATED_OWN)})
    rows.push_back({"sender " + std::to_string(sender), sender, {Msg(MSG_CL_SUICIDE, {11})}, DROP_SENDER});
  return rows;
}

TEST_F(ServerReaderHostile, EveryRowIsDroppedWithItsReasonAndChangesNothing) {
  for (const sHostileRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    // Each row in a second of its own: a sender's requests of a kind are limited per second.
    platform::AdvanceManualClock(10000);
    ResetServerDrops();
    test::PendingCalls().clear();
    const std::string before = State();
    const char* const reasons[] = {"sender", "slot", "soldier", "range", "state", "flood", "record", "owner"};
    const std::string what =
        row.reason == DROP_SENDER ? "game run" : MessageLayout(GAME_TO_SERVER, row.run[0].id)->name;
    const std::string line =
        "Server dropped " + what + " from " + std::to_string(row.sender) + ": " + reasons[row.reason];
    const int lines = LogCount("Server dropped"), rowLines = LogCount(line);
    Process(row.sender, row.run);
    EXPECT_EQ(ServerDropCount(row.sender, row.reason), 1);
    EXPECT_EQ(LogCount("Server dropped"), lines + 1);
    EXPECT_EQ(LogCount(line), rowLines + 1) << line;
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(test::PendingCalls().empty());
  }
}

// A sender's requests for its soldier that died a moment ago were on their way: passed over, no refusal.
TEST_F(ServerReaderHostile, RequestsForASoldierJustReleasedAreNoRefusal) {
  sSoldierRecord* s = cBase::FindSoldierById(11);
  ASSERT_NE(s, nullptr);
  cBase::PlayerSlots[1].soldier = nullptr;
  ReleaseSoldierRecord(s);
  ResetServerDrops();
  Process(1, {Msg(MSG_CL_WEAPON_SELECT, {11, 0}), Msg(MSG_CL_RELOAD, {11})});
  EXPECT_EQ(ServerDropCount(1, DROP_SOLDIER), 0);
  EXPECT_TRUE(Sent().empty());
  Process(1, {Msg(MSG_CL_RELOAD, {999})});
  EXPECT_EQ(ServerDropCount(1, DROP_SOLDIER), 1);
}

// The server put the soldier out (its death or the vehicle's, a human taking a bot's seat) while the exit the client
// asked for was on its way: the exit has nothing left to do and is no refusal. An exit from a vehicle the soldier
// does not sit in, while it sits in another, stays one.
TEST_F(ServerReaderHostile, AnExitAfterTheServerPutTheSoldierOutIsNoRefusal) {
  sSoldierRecord* s = cBase::FindSoldierById(11);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->inVehicle, 0);
  ResetServerDrops();
  const std::string before = State();
  Process(1, {Msg(MSG_CL_EXIT_VEHICLE, {11, 5})});
  s->dead = 1;  // killed in its seat: the stale flags still say seated elsewhere
  s->inVehicle = 1;
  s->vehicle = cBase::FindVehicleById(6);
  Process(1, {Msg(MSG_CL_EXIT_VEHICLE, {11, 5})});
  EXPECT_EQ(ServerDropCount(1, DROP_STATE), 0);
  EXPECT_TRUE(Sent().empty());
  s->dead = 0;
  Process(1, {Msg(MSG_CL_EXIT_VEHICLE, {11, 5})});
  EXPECT_EQ(ServerDropCount(1, DROP_STATE), 1);
  EXPECT_TRUE(Sent().empty());
  s->inVehicle = 0;
  s->vehicle = nullptr;
  EXPECT_EQ(State(), before);
}

// The team balance takes a bot out while the host's client still sends for its soldier: those messages were on their
// way, and act on nothing. Another's living soldier stays a refusal.
TEST_F(ServerReaderHostile, RequestsForTheSoldierOfAPlayerWhoJustLeftAreNoRefusal) {
  cBase::PlayerSlots[3].name[0] = 0;
  ResetServerDrops();
  const std::string before = State();
  Process(0, {Msg(MSG_CL_WEAPON_SELECT, {13, 0}), Msg(MSG_CL_RELOAD, {13})});
  EXPECT_EQ(ServerDropCount(0, DROP_SOLDIER), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(State(), before);
  Process(2, {Msg(MSG_CL_RELOAD, {11})});
  EXPECT_EQ(ServerDropCount(2, DROP_SOLDIER), 1);
}

// The team balance takes the bot of slot 3 out (and another bot takes the slot), and the player of slot 4 is renamed,
// while the host's client and that player still have requests for the slots on their way: for a moment those act on
// nothing and are no refusal. Another sender's, and any after the moment, stay refusals.
TEST_F(ServerReaderHostile, RequestsForASlotJustLeftOrRenamedAreNoRefusal) {
  cBase::SetPlayerInfo(3, nullptr, true, TEAM_SPECTATOR);
  cBase::SetPlayerInfo(4, "P4 renamed", false, TEAM_RED);
  ResetServerDrops();
  const sGameMessage oldBot = test::Respawn(3, TEAM_RED, 29, 1, "P3");
  Process(0, {oldBot, Msg(MSG_CL_CHAT_ALL, {3}, "hi")});
  cBase::SetPlayerInfo(3, "NewBot", true, TEAM_RED);
  Process(0, {oldBot});
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  for (int sender : {0, 4}) EXPECT_EQ(ServerDropCount(sender, DROP_SLOT), 0) << sender;
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(cBase::PlayerSlots[3].soldier, nullptr);

  Process(1, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  EXPECT_EQ(ServerDropCount(1, DROP_SLOT), 1) << "not the slot's speaker";
  platform::AdvanceManualClock(SLOT_CHANGE_GRACE_MS);
  Process(0, {oldBot});
  Process(4, {test::Respawn(4, TEAM_RED, 29, 1, "P4")});
  EXPECT_EQ(ServerDropCount(0, DROP_SLOT), 1);
  EXPECT_EQ(ServerDropCount(4, DROP_SLOT), 1);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ServerReaderHostile, BrokenRunsAreLoggedAndActOnNothingAfterTheBreak) {
  const std::string before = State();
  // A fresh window of the reader's log lines: the rows above used up the sender's.
  cGameEngine::SimulatedTime = 7777777;
  // A run without MSG_END: its whole messages are read, then the clamped line.
  Process(1, Run({Msg(MSG_CL_SUICIDE, {12})}, false));
  EXPECT_TRUE(test::Logged("***\tClamped server message! last messageid: -1"));
  // A message cut inside its fields is dropped whole, and the rest of the run with it.
  Process(1, Raw(cRawRun().Channel().Id(MSG_CL_CHAT_ALL).Put(1, 6).Text("half", false)));
  EXPECT_EQ(ServerDropCount(1, DROP_RANGE), 1);
  // A buffer that overflowed while it was received.
  cNetBuffer b = Run({Msg(MSG_CL_SUICIDE, {12})});
  b.SetReadPosBits(b.GetSizeBits());
  b.ReadUnsignedINT(8);  // past the end: the flag is set
  ASSERT_TRUE(b.Owerflowed());
  b.SetReadPosBits(MSG_CHANNEL_BITS);
  Process(1, b);
  EXPECT_EQ(ServerDropCount(1, DROP_SOLDIER), 2);
  EXPECT_TRUE(test::Logged("***\tOWERFLOWED server message!"));
  cGameEngine::SimulatedTime = 0;
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ServerReaderHostile, FloodsAreAnsweredOnce) {
  // Two respawn requests in one run: one soldier, the second passed over while it is on its way; beyond the
  // requests' rate, floods.
  Process(4, {test::Respawn(4, 0, 29, 1, "P4"), test::Respawn(4, 0, 29, 1, "P4")});
  std::vector<int> ids = Ids(SentTo(0));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), MSG_SV_CREATE_SOLDIER), 1);
  EXPECT_EQ(ServerDropCount(4, DROP_STATE), 0);
  Process(4, std::vector<sGameMessage>(5, test::Respawn(4, 0, 29, 1, "P4")));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ServerDropCount(4, DROP_FLOOD), 4);
  Soldier(4, 100, TEAM_RED, cVector(5, 0, 5));  // the server's own client has read it: no state waits for it
  // A thousand game-state requests: one full state; asking again inside 2 s waits for its end.
  for (int run = 0; run < 10; ++run) Process(1, std::vector<sGameMessage>(100, Msg(MSG_CL_GET_GAMESTATE, {1})));
  EXPECT_EQ(ServerDropCount(1, DROP_FLOOD), 999);
  SendDueFullGameStates();
  SendDueFullGameStates();
  ids = Ids(SentTo(1));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), MSG_SV_SCENE_STATE_DONE), 1);
  platform::AdvanceManualClock(1000);  // the flood used up the requests of this second
  Process(1, {Msg(MSG_CL_GET_GAMESTATE, {1})});
  platform::AdvanceManualClock(FULL_STATE_PERIOD_MS - 1001);
  SendDueFullGameStates();
  EXPECT_TRUE(Sent().empty());
  platform::AdvanceManualClock(1);
  SendDueFullGameStates();
  ids = Ids(SentTo(1));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), MSG_SV_SCENE_STATE_DONE), 1);
  // A thousand scene-ready messages: one forced refresh and one ready event.
  test::sEventRecorder events({EV_SESSION_CLIENT_READY});
  for (int run = 0; run < 10; ++run) Process(2, std::vector<sGameMessage>(100, Msg(MSG_CL_SCENE_READY, {2})));
  EXPECT_EQ(SentTo(0), std::vector<std::string>{"54:"});
  EXPECT_EQ(events.Posted(), (std::vector<std::pair<u32, intptr_t>>{{EV_SESSION_CLIENT_READY, 2}}));
  EXPECT_EQ(ServerDropCount(2, DROP_FLOOD), 999);
  // Drop lines: at most one a second per sender.
  EXPECT_EQ(LogCount("Server dropped MSG_CL_SCENE_READY from 2"), 1);
}

// A cast class's refusal of a vehicle is the rules' answer to a well-formed request, not a refused message: no drop is
// counted, and a line names the player and the reason, at most one a second for each player however often it comes,
// the next one telling how many were left out.
TEST_F(ServerReaderHostile, AClassRefusedEntryIsLoggedOnceASecondAPlayerAndCountsNoDrop) {
  cBase::FindSoldierById(13)->castClass = 8;  // the bot's, whose requests come from the server's own client
  const std::string bot = "Server refused vehicle 5 to slot 3 \"P3\": cast class 8 may not use Car";
  const std::string remote = "Server refused vehicle 5 to slot 1 \"P1\": cast class 5 may not use Car";
  const std::string before = State();
  for (int run = 0; run < 10; ++run) Process(0, std::vector<sGameMessage>(100, Msg(MSG_CL_ENTER_VEHICLE, {13, 5})));
  Process(1, {Msg(MSG_CL_ENTER_VEHICLE, {11, 5})});
  EXPECT_EQ(LogCount(bot), 1);
  EXPECT_EQ(LogCount(bot + " (0 more not logged)"), 1);
  EXPECT_EQ(LogCount(remote + " (0 more not logged)"), 1);
  platform::AdvanceManualClock(999);
  Process(0, {Msg(MSG_CL_ENTER_VEHICLE, {13, 5})});
  EXPECT_EQ(LogCount(bot), 1);
  platform::AdvanceManualClock(1);
  Process(0, {Msg(MSG_CL_ENTER_VEHICLE, {13, 5})});
  EXPECT_EQ(LogCount(bot + " (1000 more not logged)"), 1);
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(Sent().empty());
  for (const int sender : {0, 1})
    for (int reason = 0; reason < SERVER_DROP_REASONS; ++reason)
      EXPECT_EQ(ServerDropCount(sender, eServerDrop(reason)), 0) << sender << " " << reason;
}

TEST_F(ServerReaderHostile, ActionsOfOneSoldierStopAtTheQueueCap) {
  // Twenty weapon choices are within a second's rate of the mouse wheel; the queue takes fewer.
  Process(1, std::vector<sGameMessage>(20, Msg(MSG_CL_WEAPON_SELECT, {11, 1})));
  EXPECT_EQ(SentTo(0), std::vector<std::string>(MAX_SOLDIER_ACTIONS, "23: 11 1"));
  EXPECT_EQ(ServerDropCount(1, DROP_STATE), 20 - MAX_SOLDIER_ACTIONS);
  EXPECT_EQ(ServerDropCount(1, DROP_FLOOD), 0);
  // Actions still queued on the server's copy count as well.
  platform::AdvanceManualClock(SLOT_CHANGE_GRACE_MS);
  cBase::FindSoldierById(11)->actions = new sSoldierAction{1, 1, nullptr};
  Process(1, std::vector<sGameMessage>(MAX_SOLDIER_ACTIONS, Msg(MSG_CL_WEAPON_SELECT, {11, 1})));
  EXPECT_EQ(SentTo(0).size(), size_t(MAX_SOLDIER_ACTIONS - 1));
}

TEST_F(ServerReaderHostile, LongChatIsRelayedCut) {
  Process(1, Raw(cRawRun().Channel().Id(MSG_CL_CHAT_ALL).Put(1, 6).Text(std::string(1000, 'x')).End()));
  EXPECT_EQ(SentTo(0), std::vector<std::string>{"46: 1 '" + std::string(GAME_TEXT_MAX, 'x') + "'"});
}

}  // namespace
