// An attacker who never sees the traffic: single datagrams with a forged source address (another loopback address
// or port), sent to a real server session and a real client session. None may disconnect, replace or speak for a
// player, nor keep new players out or grow the log without bound.
#include <filesystem>
#include <map>
#include <string>

#include "kernel/Events.h"
#include "kernel/Random.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"
#include "tests/network/PacketBuilder.h"
#include "tests/network/SessionHarness.h"

namespace {
using test::cSessionTest;
using test::sMachine;
using test::sProbe;

constexpr const char* HOST = "127.0.1.1";
constexpr const char* PLAYER = "127.0.1.2";

class BlindAttack : public cSessionTest {
 protected:
  // A host with one remote player logged in as slot 0.
  sMachine& HostWithPlayer(int maxPlayers = 8) {
    sMachine& host = Host(HOST, maxPlayers);
    EXPECT_TRUE(Join(Joiner(PLAYER), "127.0.1.1:60005"));
    Run(200);
    posted.clear();
    return host;
  }
  sMachine& Player() { return *machines[1]; }
  void ToServer(const char* from, u16 port, const std::vector<u8>& bytes) {
    link.Inject(from, port, HOST, NET_SERVER_PORT, bytes);
  }
  void ToPlayer(const std::vector<u8>& bytes) { link.Inject(HOST, NET_SERVER_PORT, PLAYER, NET_CLIENT_PORT, bytes); }
  static std::string Version() { return std::to_string(NET_PROTOCOL_VERSION); }
  // The player is still logged in, its slot held by the same channel, and nobody was told otherwise.
  void ExpectPlayerUntouched(sMachine& host, const sNetChannel* channel, const std::string& name) {
    EXPECT_EQ(Player().client().State(), NET_CLIENT_LOGGED_IN) << name;
    EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_CONNECTED) << name;
    EXPECT_EQ(host.server().Slot(0)->channel, channel) << name;
    EXPECT_EQ(Count(EV_NET_DISCONNECTED), 0) << name;
    EXPECT_EQ(Count(EV_NET_CLIENT_LOST), 0) << name;
  }
};

TEST_F(BlindAttack, ForgedHandshakeDatagramsLeaveThePlayerAlone) {
  struct sCase {
    const char* name;
    bool toServer;  // else sent to the player "from" the server
    std::vector<std::string> texts;
  };
  const sCase cases[] = {
      {"connect of an old version from the player's address", true, {"connect 850 41 x"}},
      {"connect with a guessed number from the player's address", true, {"try", "connect " + Version() + " 41 x"}},
      {"connect without a number from the player's address", true, {"connect " + Version()}},
      {"reject of every code to the player", false,
       {"reject 1 Requested protocol version", "reject 2 Wrong randomId!", "reject 3 Server is full!",
        "reject 4 7 Drop client."}},
      {"handshake answers to the player", false, {"try_this 41", "connected 41", "connected"}},
  };
  sMachine& host = HostWithPlayer();
  const sNetChannel* channel = host.server().Slot(0)->channel;
  for (const sCase& c : cases) {
    for (const std::string& text : c.texts) {
      if (c.toServer)
        ToServer(PLAYER, NET_CLIENT_PORT, OutOfBand(text));
      else
        ToPlayer(OutOfBand(text));
      Run(40);
    }
    Run(500);
    ExpectPlayerUntouched(host, channel, c.name);
  }
  // The player's session still carries messages.
  sNetMessage m{NET_TARGET_SERVER, 0, 0, {}};
  m.buffer.WriteDword(0x600D);
  Player().client().Send(&m);
  Run(200);
  ASSERT_NE(Last(EV_NET_DATA), nullptr);
  EXPECT_EQ(Last(EV_NET_DATA)->senders, std::vector<s32>{0});
}

// Two servers started alike (a fresh generator each) hand out different numbers to the same asker, and the
// number a fresh server would give is no key to another.
TEST_F(BlindAttack, HandshakeNumbersCannotBePredicted) {
  std::string first[2];
  for (std::string& number : first) {
    CrtSrand(1);
    Host();
    sProbe probe("127.0.2.1", NET_CLIENT_PORT);
    probe.Say("try");
    Run(20);
    number = probe.Answers().at(0);
    machines.clear();
  }
  EXPECT_NE(first[0], first[1]);

  CrtSrand(1);
  sMachine& host = Host();
  // The attacker asks "from" a victim's address and answers with what a fresh server gave it.
  ToServer("127.0.2.9", NET_CLIENT_PORT, OutOfBand("try"));
  Run(20);
  ToServer("127.0.2.9", NET_CLIENT_PORT, OutOfBand("connect " + Version() + " " + first[0].substr(9) + " x"));
  Run(20);
  EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_FREE);
}

// A number is good only from the address and port it was given to, and for 15 to 30 s.
TEST_F(BlindAttack, NumbersAreBoundToTheAskerAndExpire) {
  sMachine& host = Host();
  sProbe probe("127.0.2.1", NET_CLIENT_PORT);
  probe.Say("try");
  Run(20);
  const std::string number = probe.Answers().at(0).substr(9);
  ToServer("127.0.2.1", NET_CLIENT_PORT + 1, OutOfBand(ConnectText(number)));
  ToServer("127.0.2.2", NET_CLIENT_PORT, OutOfBand(ConnectText(number)));
  Run(20);
  EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_FREE);
  Run(2 * cNetChallenge::STEP_MS);
  probe.Say(ConnectText(number));
  Run(20);
  EXPECT_EQ(probe.Answers(), std::vector<std::string>{"reject 2 " + number + " Wrong randomId!"});
  EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_FREE);
}

TEST_F(BlindAttack, SilentHandshakesDoNotKeepPlayersOut) {
  struct sCase {
    const char* name;
    bool oneAddress;
  };
  for (const sCase& c : {sCase{"from one address", true}, sCase{"from many addresses", false}}) {
    sMachine& host = Host(HOST, 4);
    ASSERT_TRUE(Join(Joiner(PLAYER), "127.0.1.1:60005")) << c.name;
    const sNetChannel* channel = host.server().Slot(0)->channel;
    std::vector<std::unique_ptr<sProbe>> silent;
    for (int i = 0; i < 8; ++i) {
      const std::string address = c.oneAddress ? "127.0.2.1" : "127.0.2." + std::to_string(i + 1);
      silent.push_back(std::make_unique<sProbe>(address.c_str(), c.oneAddress ? 2000 + i : NET_CLIENT_PORT));
      silent.back()->silent = true;
      EXPECT_TRUE(ProbeJoin(*silent.back())) << c.name << " " << i;
    }
    // A new player gets in at once, and the player already in keeps its place.
    sMachine& late = Joiner("127.0.1.3");
    EXPECT_TRUE(Join(late, "127.0.1.1:60005", 1000)) << c.name;
    EXPECT_EQ(host.server().Slot(0)->channel, channel) << c.name;
    EXPECT_EQ(Player().client().State(), NET_CLIENT_LOGGED_IN) << c.name;
    int pendingHere = 0;
    for (int i = 0; i < 4; ++i) {
      const sNetClientSlot* s = host.server().Slot(i);
      pendingHere += s->state == NET_SLOT_CONNECTED && s->channel->incomingSequence == 0 &&
                     s->channel->address.address == winsock::inet_addr("127.0.2.1");
    }
    EXPECT_LE(pendingHere, NET_PENDING_PER_ADDRESS) << c.name;
    silent.clear();
    machines.clear();
  }
}

// A hundred logins that answer the challenge and go silent, from 25 addresses with 4 ports each, arriving 20 a
// pump at a server of 32 places: the player in keeps its place and its messages flowing, a late player gets in within a few seconds, and the
// unfinished handshakes held at any moment stay within their bounds (in all and per address).
TEST_F(BlindAttack, AHundredSilentLoginsKeepNoPlayerOut) {
  sMachine& host = HostWithPlayer(NET_MAX_PLAYERS);
  const sNetChannel* channel = host.server().Slot(0)->channel;
  sMachine& late = Joiner("127.0.1.3");
  late.client().Login("127.0.1.1:60005");
  std::vector<std::unique_ptr<sProbe>> silent;
  int mostPending = 0, mostPendingHere = 0, answered = 0;
  auto step = [&] {
    Run(20);
    int pending = 0;
    std::map<u32, int> here;
    for (int i = 0; i < host.server().MaxPlayers(); ++i) {
      const sNetClientSlot* s = host.server().Slot(i);
      if (s->state != NET_SLOT_CONNECTED || !s->channel || s->channel->incomingSequence != 0) continue;
      ++pending;
      mostPendingHere = std::max(mostPendingHere, ++here[s->channel->address.address]);
    }
    mostPending = std::max(mostPending, pending);
    sNetMessage m{NET_TARGET_SERVER, 0, 0, {}};
    m.buffer.WriteDword(0x600D);
    Player().client().Send(&m);
  };
  for (int batch = 0; batch < 5; ++batch) {
    const size_t first = silent.size();
    for (int i = 0; i < 20; ++i) {
      const int n = batch * 20 + i;
      const std::string address = "127.0.2." + std::to_string(n / 4 + 1);
      silent.push_back(std::make_unique<sProbe>(address.c_str(), 2000 + n % 4));
      silent.back()->silent = true;
      silent.back()->Say("try");
    }
    step();
    for (size_t i = first; i < silent.size(); ++i) {
      const std::vector<std::string> answers = silent[i]->Answers();
      ASSERT_FALSE(answers.empty());
      silent[i]->Say(ConnectText(answers[0].substr(9)));
    }
    step();
    for (size_t i = first; i < silent.size(); ++i) {
      const std::vector<std::string> answers = silent[i]->Answers();
      answered += !answers.empty() && answers[0].rfind("connected ", 0) == 0;
    }
  }
  for (int i = 0; i < 150 && late.client().State() != NET_CLIENT_LOGGED_IN; ++i) step();
  EXPECT_EQ(late.client().State(), NET_CLIENT_LOGGED_IN);
  EXPECT_GT(answered, 50);  // the flood did take places, and gave them up to the next one
  EXPECT_LE(mostPending, NET_PENDING_IN_ALL);
  EXPECT_LE(mostPendingHere, NET_PENDING_PER_ADDRESS);
  ExpectPlayerUntouched(host, channel, "after the silent logins");
  int fromPlayer = 0;
  for (const test::sPosted& p : posted)
    if (p.id == EV_NET_DATA)
      for (s32 s : p.senders) fromPlayer += s == 0;
  EXPECT_GT(fromPlayer, 5);
}

// One address holds at most the admin's number of places ("Network.PlacesPerAddress", 4 when unset, none with
// 0); the one beyond is told the server is full. Each place here has carried a packet (no unfinished handshake).
TEST_F(BlindAttack, OneAddressHoldsAFewPlaces) {
  struct sCase {
    const char* name;
    int setting;  // -1: unset
    int placesIn;
  };
  const sCase cases[] = {{"unset", -1, NET_PLACES_PER_ADDRESS}, {"two", 2, 2}, {"no limit", 0, 6}};
  for (const sCase& c : cases) {
    if (c.setting >= 0) cVariables::CreateAVar(NET_PLACES_PER_ADDRESS_VARIABLE, c.setting);
    sMachine& host = Host(HOST, 8);
    std::vector<std::unique_ptr<sProbe>> probes;
    int in = 0;
    for (int i = 0; i < 6; ++i) {
      probes.push_back(std::make_unique<sProbe>("127.0.2.1", 2000 + i));
      const bool joined = ProbeJoin(*probes.back());
      EXPECT_EQ(joined, i < c.placesIn) << c.name << " " << i;
      if (!joined) continue;
      ++in;
      cNetBuffer nop;
      nop.WriteUnsignedINT(NETCMD_NOP, 4);
      probes.back()->Element(nop, false);
      Run(20);
    }
    EXPECT_EQ(in, c.placesIn) << c.name;
    // Another address still gets in.
    EXPECT_TRUE(Join(Joiner(PLAYER), "127.0.1.1:60005")) << c.name;
    EXPECT_EQ(host.server().HumanPlayers(), c.placesIn + 1) << c.name;
    probes.clear();
    machines.clear();
    cVariables::UnregisterAVar(NET_PLACES_PER_ADDRESS_VARIABLE);
  }
}

// Rejects "from" the server while a player logs in, 50 a second, of every code in the old form and in the new form
// with a guessed number: none ends any of ten logins. The server's own reject still ends one at once.
TEST_F(BlindAttack, ForgedRejectsDuringALoginAreIgnored) {
  const std::vector<u8> forged[] = {
      OutOfBand("reject 1 Requested protocol version: 352"), OutOfBand("reject 2 Wrong randomId!"),
      OutOfBand("reject 3 Server is full!"),                 OutOfBand("reject 4 7 Drop client."),
      OutOfBand("reject 2 41 You are in zombie time!"),       OutOfBand("reject 3 41 Server is full!"),
      OutOfBand("reject 4 7 41 Drop client."),
  };
  sMachine& host = Host(HOST, 2);
  sMachine& player = Joiner(PLAYER);
  int loggedIn = 0, sent = 0;
  for (int login = 0; login < 10; ++login) {
    player.comm.CloseSession();
    player.comm.StartSession(nullptr);
    player.client().Login("127.0.1.1:60005");
    for (int t = 0; t < 150 && player.client().State() != NET_CLIENT_LOGGED_IN; ++t) {
      ToPlayer(forged[sent++ % std::size(forged)]);
      Run(20);
    }
    loggedIn += player.client().State() == NET_CLIENT_LOGGED_IN;
    player.client().Logout(0);
    Run(4000);  // the place's zombie time
  }
  EXPECT_EQ(loggedIn, 10);
  for (const intptr_t reason : Reasons(EV_NET_DISCONNECTED)) EXPECT_EQ(reason, 0);  // only the logouts'
  EXPECT_NE(Log().find("without this login's number ignored"), std::string::npos);

  // A full server (a bot in each place) answers with the login's number: the login ends at once, as full.
  ASSERT_GE(host.server().BotLogin("\"Bot1\"", 0), 0);
  ASSERT_GE(host.server().BotLogin("\"Bot2\"", 0), 0);
  posted.clear();
  player.comm.CloseSession();
  player.comm.StartSession(nullptr);
  player.client().Login("127.0.1.1:60005");
  Run(200);
  EXPECT_EQ(Reasons(EV_NET_DISCONNECTED), std::vector<intptr_t>{6});
  EXPECT_EQ(player.client().State(), NET_CLIENT_IDLE);
}

// A server of an older build rejects without the number: the login goes on trying, and when its tries run out the
// reason of that reject is the one reported.
TEST_F(BlindAttack, AnOldFormRejectIsReportedWhenTheTriesRunOut) {
  sMachine& player = Joiner(PLAYER);
  sProbe server(HOST, NET_SERVER_PORT);
  player.client().Login("127.0.1.1:60005");
  for (int t = 0; t < 4000 && player.client().IsStarted(); ++t) {
    for (const std::string& text : server.Answers())
      if (text == "try") server.Say("reject 1 Requested protocol version: 353", PLAYER, NET_CLIENT_PORT);
    Run(20);
  }
  EXPECT_EQ(Reasons(EV_NET_DISCONNECTED), std::vector<intptr_t>{4});
  EXPECT_GT(player.client().Tries(), 50);
}

// A million datagrams that are all refused (bad handshakes from forged sources, channel packets from strangers,
// empty ones, forged rejects to the player) leave "debug.log" small.
TEST_F(BlindAttack, RefusedDatagramsDoNotFloodTheLog) {
  sMachine& host = HostWithPlayer();
  const sNetChannel* channel = host.server().Slot(0)->channel;
  cNetBuffer stranger;
  stranger.SetMaxSize(NET_RECEIVE_BYTES);
  test::WriteHeader(stranger, 1, 0, NET_PACKET_DATA, 0, 0);
  test::WriteEnd(stranger);
  const std::vector<u8> kinds[] = {
      OutOfBand("connect " + Version() + " 41 x"),
      OutOfBand("connect 850 41 x"),
      std::vector<u8>(stranger.GetBuffer(), stranger.GetBuffer() + stranger.GetSize()),
      std::vector<u8>{},
      std::vector<u8>{0xFF, 0xFF},
  };
  const std::vector<u8> reject = OutOfBand("reject 4 7 Drop client.");
  // Enough that a log line for each would pass the cap many times over; fewer when instrumented, where each one
  // costs several times as much.
  constexpr int TOTAL = test::SANITIZED ? 250000 : 1000000;
  constexpr int PER_STEP = 2500;
  u32 spoof = 1;
  for (int sent = 0; sent < TOTAL;) {
    for (int i = 0; i < PER_STEP; ++i, ++sent) {
      spoof = spoof * 1664525u + 1013904223u;
      const std::string from = "127.3." + std::to_string((spoof >> 8) & 255) + "." + std::to_string(spoof >> 24);
      if (i % 8 == 7)
        ToPlayer(reject);
      else
        ToServer(from.c_str(), u16(1024 + (spoof & 0x3FFF)), kinds[i % 5]);
    }
    Run(20);
  }
  EXPECT_LT(std::filesystem::file_size("debug.log"), 1u << 20);
  ExpectPlayerUntouched(host, channel, "after the flood");
  EXPECT_GT(host.comm.transport.Refused(NET_REFUSED_UNKNOWN_PEER), u32(TOTAL / 10));
  EXPECT_GT(host.comm.transport.Refused(NET_REFUSED_SIZE), u32(TOTAL / 10));
  EXPECT_GT(host.comm.transport.Refused(NET_REFUSED_MALFORMED), 0u);
}

// Forged channel packets "from" one end to the other, sweeping every sequence and acknowledgement number and
// carrying a disconnect with reason 7 and a game message: the session token keeps every one of them out.
TEST_F(BlindAttack, BlindSequenceSweepLandsNothing) {
  for (const bool toServer : {true, false}) {
    SCOPED_TRACE(toServer ? "to the server" : "to the player");
    sMachine& host = HostWithPlayer();
    const sNetChannel* channel = host.server().Slot(0)->channel;
    const u32 token = channel->token;
    ASSERT_EQ(token, Player().client().Channel()->token);
    u32 guess = 12345;
    for (u32 n = 0; n < 65536; ++n) {
      guess = guess * 1664525u + 1013904223u;
      cNetBuffer forged;
      forged.SetMaxSize(NET_RECEIVE_BYTES);
      // The attacker cannot know the token; any of its guesses but the one right value.
      test::WriteHeader(forged, n & 511, (n >> 9) & 511, NET_PACKET_DATA, 4, 0xFFFFFFFFu,
                        guess == token ? guess + 1 : guess);
      forged.WriteBit(true);
      forged.WriteUnsignedINT(n & 255, 8);
      forged.WriteUnsignedINT(36, 16);
      forged.WriteUnsignedINT(toServer ? NETCMD_C2S_DISCONNECT : NETCMD_S2C_DISCONNECT, 4);
      forged.WriteDword(7);
      forged.WriteBit(false);
      forged.WriteUnsignedINT(36, 16);
      forged.WriteUnsignedINT(NETCMD_DATA, 4);
      forged.WriteDword(0xBAD0000 + n);
      test::WriteEnd(forged);
      const std::vector<u8> bytes(forged.GetBuffer(), forged.GetBuffer() + forged.GetSize());
      if (toServer)
        ToServer(PLAYER, NET_CLIENT_PORT, bytes);
      else
        ToPlayer(bytes);
      if (n % 1024 == 1023) Run(20);
    }
    Run(1000);
    ExpectPlayerUntouched(host, channel, "after the sweep");
    EXPECT_EQ(Count(EV_NET_DATA), 0);
    EXPECT_GE((toServer ? host.comm.transport : Player().comm.transport).Refused(NET_REFUSED_TOKEN), 65536u);
    // The channel is still in step: a message each way gets through.
    sNetMessage up{NET_TARGET_SERVER, 0, 0, {}};
    up.buffer.WriteDword(1);
    Player().client().Send(&up);
    sNetMessage down{0, 0, 0, {}};
    down.buffer.WriteDword(2);
    host.server().Send(&down);
    Run(300);
    EXPECT_EQ(Count(EV_NET_DATA), 2);
    machines.clear();
    posted.clear();
  }
}

}  // namespace
