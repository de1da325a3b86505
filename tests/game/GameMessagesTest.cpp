// The game channel's framing: golden bit strings, the room rules of both directions and the run reader under
// garbled, cut and oversized input.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/Server.h"
#include "game/ServerDrops.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"

#include "tests/game/GameFixture.h"
#include "tests/game/MessageTestSupport.h"

namespace {

using test::Bits;
using test::cRawRun;
using test::Raw;
using test::Received;

// Checks that game messages are packed into exact bit runs and that the readers cope with damaged
// ones. On the way out, a message is written into a global buffer, a flush closes the run, and the
// recording sender captures it for comparison with a bit string. On the way in, a run is built bit
// by bit and handed to the reader, and what reaches the handlers is collected in Received(), while
// refusals show up as log lines or drop counts. Buffers, handlers, player slots and simulated time
// are global, so the fixture resets several of them around each test.
class GameChannel : public test::GameRulesTest {
 protected:
  void SetUp() override {
    test::GameRulesTest::SetUp();
    cGameEngine::SimulatedTime = 100000;
    // These buffers outlive a test. Bits left by an earlier one would shift the free room and add
    // messages to the first flushed run.
    ClientMessageBuffer.buffer.Clean();
    ServerBroadcastMessage.buffer.Clean();
    ServerTargetedMessage.buffer.Clean();
    ServerBroadcastMode = 1;
    network = {true, true, nullptr};
    cVariables::SetPtr("Network.Send", &network);
    test::RecordAllMessages();
  }
  void TearDown() override {
    // The variable holds the address of a fixture member, which dies with the fixture, so it must
    // be cleared before then.
    cVariables::SetPtr("Network.Send", nullptr);
    // Handlers are registered globally; the recorders set in SetUp() would otherwise stay in place
    // for later tests.
    ClearGameMessageHandlers();
    ClientMessageBuffer.buffer.Clean();
    test::GameRulesTest::TearDown();
  }
  // The run's bits after the channel, as written by WriteMessageFields.
  static std::string Fields(eGameDirection d, const sGameMessage& m) {
    // The result starts with the 6-bit id. Neither the channel nor MSG_END is in it, so a
    // comparison with a whole run has to add Bits(3, 2) in front and Bits(0, 6) behind.
    cNetBuffer b;
    WriteMessageFields(b, d, m);
    return test::Stream(b);
  }
  // Leaves exactly the given number of bits free by setting the fill level directly. Free(m, 106)
  // puts it at GAME_RUN_MAX_BITS - 106, so a room rule can be tried to the bit without queuing
  // real messages.
  static void Free(sNetMessage& m, int bits) {
    m.buffer.Clean();
    m.buffer.SetSizeBits(GAME_RUN_MAX_BITS - bits);
  }
  // Passed directly to the flush calls and also published as "Network.Send", for code that is not
  // handed a network.
  cNetworkSend network{};
  test::cRecordingSender sent;
};

std::string Chars(int n, char c) { return std::string(size_t(n), c); }

// A text is 8 bits per character plus a zero byte, so "Ann" takes 3 * 8 + 8 = 32 bits. The loop
// uses unsigned char so that a character above 127 is not sign-extended when it is widened.
std::string TextBits(const std::string& t) {
  std::string s;
  for (unsigned char c : t) s += Bits(c, 8);
  return s + Bits(0, 8);
}

TEST_F(GameChannel, GoldenBitStrings) {
  const std::string ten = "0123456789", long255 = Chars(255, 'x'), long300 = Chars(300, 'x');
  sWeaponIdPair weapons[WEAPON_PAIRS];
  std::string entries;
  for (int i = 0; i < WEAPON_PAIRS; ++i) {
    // Three used pairs, the rest empty with slot -1. Four bits of -1 are 15, which is why the
    // table row below spells the empty pairs as U(15).U(0) and still expects the same bits.
    weapons[i] = {i < 3 ? i : -1, i < 3 ? 200 + i : 0};
    entries += Bits(u32(weapons[i].slot), 4) + Bits(u32(weapons[i].weaponId), 16);
  }
  // The size is counted by hand, separately from the bit string, so MessageBits() is checked on
  // its own. The chat row is 6 (id) + 6 (slot) + 11 * 8 (ten characters and the zero) = 100.
  const struct {
    const char* what;
    eGameDirection d;
    sGameMessage m;
    std::string bits;
    int size;
  } table[] = {
      {"chat of 10 characters", GAME_TO_SERVER, sGameMessage(MSG_CL_CHAT_ALL).U(4).Text(ten.c_str()),
       Bits(12, 6) + Bits(4, 6) + TextBits(ten), 100},
      {"respawn request", GAME_TO_SERVER,
       sGameMessage(MSG_CL_RESPAWN_REQUEST).U(2).U(1).U(300).U(0)
           .U(0).U(200).U(1).U(201).U(2).U(202).U(15).U(0).U(15).U(0).U(15).U(0).U(15).U(0).U(15).U(0).U(15).U(0)
           .Text("Ann"),
       Bits(1, 6) + Bits(2, 6) + Bits(1, 2) + Bits(300, 16) + Bits(0, 16) + entries + TextBits("Ann"), 6 + 228 + 24},
      {"sN: -5 as sign bit and magnitude 5", GAME_TO_CLIENT, sGameMessage(MSG_SV_TEAM_SCORE).U(1).S(-5),
       Bits(10, 6) + Bits(1, 2) + "1" + Bits(5, 15), 24},
      {"sN: a magnitude too large is held", GAME_TO_CLIENT, sGameMessage(MSG_SV_TEAM_SCORE).U(0).S(40000),
       Bits(10, 6) + Bits(0, 2) + "0" + Bits(32767, 15), 24},
      {"f32", GAME_TO_CLIENT, sGameMessage(MSG_SV_AMMO_REFILL).U(7).F(0.25f), Bits(36, 6) + Bits(7, 16) + Raw(0.25f),
       54},
      {"u32", GAME_TO_CLIENT, sGameMessage(MSG_SV_FRAG_LIMIT).U(0xDEADBEEF), Bits(51, 6) + Bits(0xDEADBEEF, 32), 38},
      {"uN keeps the low bits", GAME_TO_CLIENT, sGameMessage(MSG_SV_RESPAWN_WAVE).U(u32(-1)), Bits(13, 6) + Bits(0xFFFF, 16),
       22},
      {"an empty str", GAME_TO_CLIENT, sGameMessage(MSG_SV_CHANGE_MAP).Text(""), Bits(50, 6) + Bits(0, 8), 14},
      {"a 255-character str", GAME_TO_CLIENT, sGameMessage(MSG_SV_CHANGE_MAP).Text(long255.c_str()),
       Bits(50, 6) + TextBits(long255), 14 + 8 * 255},
      {"a longer str is cut to 255", GAME_TO_CLIENT, sGameMessage(MSG_SV_CHANGE_MAP).Text(long300.c_str()),
       Bits(50, 6) + TextBits(long255), 14 + 8 * 255},
  };
  // Both checks matter: senders decide on room from a size known before writing, so a count that
  // differs from the bits written would flush at the wrong moment or overrun the run.
  for (const auto& row : table) {
    EXPECT_EQ(Fields(row.d, row.m), row.bits) << row.what;
    EXPECT_EQ(MessageBits(row.d, row.m), row.size) << row.what;
  }
  // The respawn request through its packer: the same bits behind the channel, then MSG_END.
  std::strcpy(cBase::PlayerSlots[2].name, "Ann");
  // Here the pairs go in with slot -1 rather than 15, so the packer has to arrive at the same bits
  // as the hand-built row.
  ASSERT_EQ(SendRespawnRequest(2, 1, 300, 0, weapons), 0);
  FlushClientMessages(&network, &ClientMessageBuffer);
  ASSERT_EQ(sent.runs.size(), 1u);
  EXPECT_EQ(sent.runs[0].bits, Bits(3, 2) + table[1].bits + Bits(0, 6));
  // The scene-ready run for slot 5 goes at once: channel 3, id 10, slot 5, id 0.
  LocalPlayerSlot = 5;
  // No flush call follows: the second recorded run must come from SendSceneReady() itself.
  SendSceneReady();
  ASSERT_EQ(sent.runs.size(), 2u);
  EXPECT_EQ(sent.runs[1].bits, Bits(3, 2) + Bits(10, 6) + Bits(5, 6) + Bits(0, 6));
  EXPECT_EQ(sent.runs[1].via, "client");
  EXPECT_EQ(sent.runs[1].target, NET_TARGET_SERVER);
  EXPECT_EQ(sent.runs[1].kind, 0u);
}

// A message joins the open run when the free room is greater than its size plus the 6 bits of
// MSG_END; an exact fit flushes first. The 100-bit chat therefore flushes at 106 free bits and is
// appended at 107. The relayed team chat is 6 + 6 + 2 + 21 * 8 = 182 bits, giving 188 and 189.
TEST_F(GameChannel, RoomRules) {
  const std::string twenty = Chars(20, 't');
  const auto chat = [] { SendChatToAll(1, "0123456789"); };
  const auto command = [] { SendTeamCommand(1, 2, 3); };
  const auto teamChat = [&] {
    ServerSendMessage(&network, &ServerBroadcastMessage, sGameMessage(MSG_SV_CHAT_TEAM).U(1).U(0).Text(twenty.c_str()));
  };
  // With one receiver, a flushed broadcast is recorded as one run, so client and server rows can
  // share the same expected count.
  cBase::PlayerSlots[3].receivesBroadcasts = 1;
  const struct {
    const char* what;
    sNetMessage& message;
    int free;
    std::function<void()> append;
    bool flushedFirst;
  } table[] = {
      {"a chat of 10 characters at 106 bits free", ClientMessageBuffer, 106, chat, true},
      {"... at 107 bits free", ClientMessageBuffer, 107, chat, false},
      {"a team command at exactly 60 bits free", ClientMessageBuffer, 60, command, true},
      {"... at 61 bits free", ClientMessageBuffer, 61, command, false},
      {"a relayed team chat of 20 characters at 188 bits free", ServerBroadcastMessage, 188, teamChat, true},
      {"... at 189 bits free", ServerBroadcastMessage, 189, teamChat, false},
  };
  for (const auto& row : table) {
    sent.runs.clear();
    // The fill level has to be set again for each row, because the previous append changed it.
    Free(row.message, row.free);
    row.append();
    EXPECT_EQ(sent.runs.size(), row.flushedFirst ? 1u : 0u) << row.what;
    if (row.flushedFirst) {
      // After the flush the buffer may hold just a new channel and the one message. The bound is
      // the largest of the rows: 2 + 182 = 184 bits.
      EXPECT_LE(row.message.buffer.GetSizeBits(), 2 + 6 + 6 + 2 + 8 * 21) << row.what;
    }
    EXPECT_FALSE(row.message.buffer.Owerflowed()) << row.what;
    // Also needed after the last row: a run still open here would be sent by the flushes below,
    // which expect nothing to go out.
    row.message.buffer.Clean();
  }
  // A run that was never started flushes to nothing.
  sent.runs.clear();
  FlushClientMessages(&network, &ClientMessageBuffer);
  FlushServerMessage(&network, &ServerBroadcastMessage);
  EXPECT_TRUE(sent.runs.empty());
  // A message that outgrows even an empty buffer writes nothing.
  const std::string long255 = Chars(255, 'n');
  // The two texts alone take 2 * 256 * 8 = 4096 bits, before the floats are counted. Flushing
  // cannot help with such a message, so it has to be refused before its first bit is written.
  sGameMessage big(MSG_SV_CREATE_MISSION_OBJECT);
  big.U(1).Text(long255.c_str()).Text(long255.c_str());
  for (int i = 0; i < 16; ++i) big.F(0);
  ServerSendMessage(&network, &ServerBroadcastMessage, big.U(1).F(1));
  EXPECT_EQ(ServerBroadcastMessage.buffer.GetSizeBits(), 0);
  EXPECT_TRUE(test::Logged("game message 42 does not fit a run, not sent"));
  // The refusal also holds when a caller announces the size itself; no channel or id may be left
  // behind in the buffer.
  EXPECT_FALSE(BeginServerMessage(&network, &ServerBroadcastMessage, MSG_SV_PING, 4000));
  EXPECT_EQ(ServerBroadcastMessage.buffer.GetSizeBits(), 0);
  // The longest client message, a respawn request with a 255-character name, fits.
  sGameMessage respawn(MSG_CL_RESPAWN_REQUEST);
  // The size is 6 (id) + 40 (head) + 9 * 20 (weapon pairs) + 256 * 8 (name) = 2274 bits. The 18
  // zeros below are the nine pairs.
  respawn.U(0).U(0).U(0).U(0);
  for (int i = 0; i < 18; ++i) respawn.U(0);
  EXPECT_EQ(RunRoom(ClientMessageBuffer.buffer, GAME_TO_SERVER, respawn.Text(long255.c_str())), RUN_FITS);
}

TEST_F(GameChannel, RunReaderPassesUnknownIdsAndLogsClampedRuns) {
  // Unknown ids are passed over 6 bits at a time; a known message behind them is read.
  test::ReadRun(cRawRun().Channel().Id(63).Id(0x3F).Id(MSG_CL_SCENE_READY).Put(5, 6).Id(60).Put(3, 5).Buffer(),
                GAME_TO_SERVER, 7);
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].message.id, MSG_CL_SCENE_READY);
  EXPECT_EQ(Received()[0].message.GetU(0), 5u);
  EXPECT_EQ(Received()[0].sender, 7);
  // Without MSG_END: the clamped line with the id before the last (10 before 60), position, size and bytes.
  EXPECT_TRUE(test::Logged("***\tClamped server message! last messageid: 10, 32-37 (4byte)")) << test::ReadFile("debug.log");
  // The client's reader, with no id before the last: -1.
  test::ReadRun(cRawRun().Channel().Id(MSG_SV_FORCE_REFRESH).Buffer(), GAME_TO_CLIENT, NET_TARGET_SERVER);
  EXPECT_TRUE(test::Logged("***\tClamped client message! last messageid: -1"));
  EXPECT_EQ(Received().size(), 2u);
  // A proper run logs nothing.
  const size_t lines = test::ErrorLines().size();
  // The 5 bits behind MSG_END must be ignored; the same leftover without MSG_END was logged as
  // clamped above.
  test::ReadRun(cRawRun().Channel().Id(MSG_SV_FORCE_REFRESH).End().Put(0x1F, 5).Buffer(), GAME_TO_CLIENT, -1);
  EXPECT_EQ(test::ErrorLines().size(), lines);
  EXPECT_EQ(Received().size(), 3u);
}

// The run itself is complete, so the overflow line can come only from the flag set before the
// reader was called. The message must still be read correctly afterwards.
TEST_F(GameChannel, RunReaderClearsAnOverflowOnEntry) {
  cNetBuffer b = cRawRun().Channel().Id(MSG_CL_SUICIDE).Put(77, 16).End().Buffer();
  b.BeginRead();
  b.ReadUnsignedINT(MSG_CHANNEL_BITS);
  b.SetReadPosBits(b.GetSizeBits());
  b.ReadUnsignedINT(8);  // past the end: the flag is set
  ASSERT_TRUE(b.Owerflowed());
  // Back to just behind the channel, where ReadMessageRun() expects to start.
  b.SetReadPosBits(MSG_CHANNEL_BITS);
  ReadMessageRun(b, GAME_TO_SERVER, 3);
  EXPECT_TRUE(test::Logged("***\tOWERFLOWED server message!"));
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].message.GetU(0), 77u);
}

TEST_F(GameChannel, FieldsPastTheEndReadAsOnesAndTheMessageIsDropped) {
  // The second field needs 16 bits and finds 8. It reads as 0xFFFF as a whole; the 0x55 that is
  // present is not mixed in.
  const cRawRun run = cRawRun().Channel().Id(MSG_SV_KILL).Put(12, 16).Put(0x55, 8);
  cNetBuffer b = run.Buffer();
  b.ReadUnsignedINT(MSG_CHANNEL_BITS + MSG_ID_BITS);
  sGameMessage m;
  EXPECT_EQ(ReadMessageFields(b, GAME_TO_CLIENT, MSG_SV_KILL, m), MESSAGE_READ_CUT);
  EXPECT_EQ(m.GetU(0), 12u);
  EXPECT_EQ(m.GetU(1), 0xFFFFu);
  // A cut sN reads as its sign and magnitude all ones.
  cNetBuffer s = cRawRun().Put(1, 2).Buffer();
  EXPECT_EQ(ReadMessageFields(s, GAME_TO_CLIENT, MSG_SV_TEAM_SCORE, m), MESSAGE_READ_CUT);
  EXPECT_EQ(m.GetS(1), -32767);
  // The run reader hands none of it on.
  test::ReadRun(run.Buffer(), GAME_TO_CLIENT, -1);
  EXPECT_TRUE(Received().empty());
  EXPECT_TRUE(test::Logged("***\tgame message 2 from -1 cut short, dropped"));
}

TEST_F(GameChannel, LongTextsKeep255CharactersAndTheNextMessageIsRead) {
  // The reader must consume a long text up to its zero even though it keeps 255 characters. If it
  // stopped at the limit, the next id would be taken from the middle of the letters.
  test::ReadRun(cRawRun()
                    .Channel()
                    .Id(MSG_CL_CHAT_ALL)
                    .Put(1, 6)
                    .Text(Chars(300, 'a'))
                    .Id(MSG_CL_CHAT_TEAM)
                    .Put(2, 6)
                    .Put(1, 2)
                    .Text(Chars(1000, 'b'))
                    .Id(MSG_CL_SCENE_READY)
                    .Put(3, 6)
                    .End()
                    .Buffer(),
                GAME_TO_SERVER, 1);
  ASSERT_EQ(Received().size(), 3u);
  EXPECT_EQ(std::string(Received()[0].message.GetText(0)), Chars(255, 'a'));
  EXPECT_EQ(std::string(Received()[1].message.GetText(0)), Chars(255, 'b'));
  EXPECT_EQ(Received()[1].message.GetU(1), 1u);
  EXPECT_EQ(Received()[2].message.GetU(0), 3u);
  // A text without its zero at the end of the run is cut, and the message dropped.
  Received().clear();
  test::ReadRun(cRawRun().Channel().Id(MSG_CL_CHAT_ALL).Put(1, 6).Text("open", false).Buffer(), GAME_TO_SERVER, 1);
  EXPECT_TRUE(Received().empty());
}

TEST_F(GameChannel, BadFloatsAndCountsAreDropped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A bad float has a known width, so the reader can finish the message, drop it and go on with
  // the next id. A bad count leaves the length of the entries unknown, so the next id cannot be
  // found and the rest of the run is given up.
  const struct {
    const char* what;
    cRawRun run;
    eGameDirection d;
    std::vector<int> handed;
  } table[] = {
      {"a NaN point: the message alone is dropped",
       cRawRun().Channel().Id(MSG_CL_CALL_HK).Put(1, 16).F(nan).F(0).F(0).Id(MSG_CL_SUICIDE).Put(1, 16).End(),
       GAME_TO_SERVER, {MSG_CL_SUICIDE}},
      {"an infinite and an absurd float",
       cRawRun().Channel().Id(MSG_SV_AMMO_REFILL).Put(1, 16).F(INFINITY).Id(MSG_SV_HEALTH_CHANGE).Put(1, 16).F(3e9f)
           .Id(MSG_SV_HEALTH_CHANGE).Put(1, 16).F(-0.5f).End(),
       GAME_TO_CLIENT, {MSG_SV_HEALTH_CHANGE}},
      {"a weapon count above nine ends the run",
       cRawRun().Channel().Id(MSG_SV_CREATE_CAST).Put(1, 16).Text("c").Text("").Text("").Put(12, 4)
           .Id(MSG_SV_FORCE_REFRESH).End(),
       GAME_TO_CLIENT, {}},
  };
  for (const auto& row : table) {
    Received().clear();
    test::ReadRun(row.run.Buffer(), row.d, 2);
    std::vector<int> ids;
    // Comparing the ids in order shows both which messages were dropped and that reading resumed
    // at the right bit. In the second row infinity and 3e9 are dropped, and -0.5 passes.
    for (const test::sReceived& r : Received()) ids.push_back(r.message.id);
    EXPECT_EQ(ids, row.handed) << row.what;
  }
  EXPECT_TRUE(test::Logged("***\tgame message 9 from 2 with a bad float, dropped"));
  EXPECT_TRUE(test::Logged("***\tgame message 19 from 2 with a bad weapon count, dropped"));
}

// The limit is counted per sender and over simulated time. Fifty bad runs leave at most 8 lines;
// once the clock has moved on by 1000, the next bad run also reports that lines were held back.
TEST_F(GameChannel, LogLinesOfOneSenderAreLimited) {
  for (int i = 0; i < 50; ++i) test::ReadRun(cRawRun().Channel().Id(MSG_CL_SUICIDE).Buffer(), GAME_TO_SERVER, 9);
  EXPECT_LE(test::ErrorLines().size(), 8u);
  cGameEngine::SimulatedTime += 1000;
  test::ReadRun(cRawRun().Channel().Id(MSG_CL_SUICIDE).Buffer(), GAME_TO_SERVER, 9);
  EXPECT_TRUE(test::Logged("lines held back"));
  // Another sender has its own budget.
  test::ReadRun(cRawRun().Channel().Id(63).Buffer(), GAME_TO_SERVER, 10);
  EXPECT_TRUE(test::Logged("***\tClamped server message! last messageid: -1, 8-8"));
}

TEST_F(GameChannel, HubRoutesGameRunsByDirection) {
  ResetServerDrops();
  std::strcpy(cBase::PlayerSlots[4].name, "P4");
  sNetMessage boxes[4];
  // Fills one box as if it had arrived from the given sender. The sender, not the content, decides
  // which reader gets the run.
  const auto fill = [&](int i, s32 sender, const cRawRun& run) {
    boxes[i].target = sender;
    boxes[i].inUse = 1;
    boxes[i].buffer = run.Buffer();
  };
  fill(0, 4, cRawRun().Channel().Id(MSG_CL_SUICIDE).Put(40, 16).End());
  fill(1, 5, cRawRun().Channel().Id(MSG_CL_SUICIDE).Put(50, 16).End());  // a slot without a player
  fill(2, NET_TARGET_SERVER, cRawRun().Channel().Id(MSG_SV_RELOAD).Put(60, 8));  // cut short
  fill(3, NET_TARGET_DEDICATED_OWN, cRawRun().Channel(0).Put(1, 8));
  sNetDatas datas;
  datas.count = 4;
  datas.first = boxes;
  auto hub = std::make_unique<cServer>();  // the per-client managers make it large for a stack
  // A client's run goes to the server's reader, which refuses the unknown soldier; the server's run to the client's
  // reader, which drops the cut message.
  cBase::SceneStateLoaded = 1;
  ResetServerDrops();
  hub->DispatchPackets(&datas);
  cBase::SceneStateLoaded = 0;
  // The drop counters tell which reader took each run: the server's counts per sender, the
  // client's has a single count per reason.
  EXPECT_EQ(ServerDropCount(4, DROP_SOLDIER), 1);
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(ClientDropCount(DROP_RANGE), 1);
  // Neither a slot without a player nor, on a listen server, the dedicated server's own client is read.
  EXPECT_EQ(ServerDropCount(5, DROP_SENDER), 1);
  EXPECT_EQ(ServerDropCount(NET_TARGET_DEDICATED_OWN, DROP_SENDER), 1);
}

// A tick without the server role sends the client's run and leaves the broadcast open. The second
// tick, as a server with the scene loaded, sends the broadcast; the client's buffer has nothing
// new by then, so the total rises from one run to two.
TEST_F(GameChannel, NetworkTickSendsTheOpenRuns) {
  // Slot 0 is the broadcast's receiver, which is why the second run is expected with target 0.
  cBase::PlayerSlots[0].receivesBroadcasts = 1;
  SendTeamCommand(0, 1, 2);
  ServerSendPickupTaken(&network, &ServerBroadcastMessage, 9);
  IsServer = 0;
  cBase::NetTick();
  EXPECT_EQ(test::PendingCalls(), std::vector<std::string>{"NetTick 0"});
  ASSERT_EQ(sent.runs.size(), 1u);
  EXPECT_EQ(sent.runs[0].via, "client");
  // The server's broadcast waits for the server's tick, which ends with it once the scene and its state are in.
  EXPECT_GT(ServerBroadcastMessage.buffer.GetSizeBits(), 0);
  IsServer = 1;
  cBase::SceneLoaded = cBase::SceneStateLoaded = 1;
  cBase::NetTick();
  cBase::SceneLoaded = cBase::SceneStateLoaded = 0;
  ASSERT_EQ(sent.runs.size(), 2u);
  EXPECT_EQ(sent.runs[1].target, 0);
  EXPECT_EQ(sent.runs[1].bits, Bits(3, 2) + Bits(MSG_SV_PICKUP_TAKEN, 6) + Bits(9, 16) + Bits(0, 6));
}

}  // namespace
