// Crafted datagrams and commands against both session layers: everything is bounded, nothing is applied in part,
// and each refusal is logged.
#include <cstring>
#include <string>

#include "kernel/Events.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"
#include "tests/network/SessionHarness.h"

namespace {
using test::cSessionTest;
using test::sMachine;
using test::sProbe;

class SessionHostile : public cSessionTest {
 protected:
  // A probe joined as slot 0 of a host, its channel allowed full-sized packets.
  sMachine& HostWithProbe(sProbe& probe) {
    sMachine& host = Host();
    EXPECT_TRUE(ProbeJoin(probe));
    probe.net.SetSendBufferSize(&probe.channel, NET_MAX_PACKET_BYTES);
    return host;
  }
  // A client logged in to a hand-made server; returns the client's machine.
  sMachine& ClientOfProbe(sProbe& server, u16 places = 8, u16 slot = 0, const std::string& host = "h",
                          const std::string& map = "m") {
    sMachine& remote = Joiner("127.0.1.2");
    server.Reopen("127.0.1.2", NET_CLIENT_PORT);
    server.net.SetSendBufferSize(&server.channel, NET_MAX_PACKET_BYTES);
    remote.client().Login("127.0.1.1:60005");
    Run(40);
    server.Say("try_this 1", "127.0.1.2", NET_CLIENT_PORT);
    Run(40);
    server.Say("connected 1", "127.0.1.2", NET_CLIENT_PORT);
    server.channel.token = 1;
    Run(40);
    server.Answers();
    cNetBuffer info;
    info.SetMaxSize(cNetBuffer::AREA_BYTES);
    info.WriteUnsignedINT(NETCMD_S2C_SERVERINFO, 4);
    info.WriteWord(NET_PROTOCOL_VERSION);
    info.WriteWord(slot);
    info.WriteWord(places);
    info.WriteString(host.c_str());
    info.WriteString(map.c_str());
    info.WriteWord(3);
    server.Element(info, true);
    Run(60);
    return remote;
  }
  static cNetBuffer Command(u32 command) {
    cNetBuffer b;
    b.SetMaxSize(cNetBuffer::AREA_BYTES);
    b.WriteUnsignedINT(command, 4);
    return b;
  }
  static int CountCommands(std::vector<cNetBuffer> elements, u32 command) {
    int n = 0;
    for (cNetBuffer& e : elements) n += e.ReadUnsignedINT(4) == command;
    return n;
  }
};

TEST_F(SessionHostile, ServerSideRequests) {
  sProbe probe("127.0.2.1", NET_CLIENT_PORT);
  sMachine& host = HostWithProbe(probe);
  probe.Elements();

  // An over-long user info is cut to 490 characters.
  cNetBuffer set = Command(NETCMD_C2S_SET_CONFIG);
  set.WriteString(std::string(800, 'u').c_str());
  probe.Element(set, true);
  Run(40);
  EXPECT_EQ(std::string(host.server().UserInfo(0)), std::string(490, 'u'));

  // A game message above 4000 bits is dropped whole.
  cNetBuffer big = Command(NETCMD_DATA);
  for (int i = 0; i < 130; ++i) big.WriteDword(u32(i));
  posted.clear();
  probe.Element(big, false);
  Run(40);
  EXPECT_EQ(Count(EV_NET_DATA), 0);
  EXPECT_TRUE(Logged("***\tcNetServer: bufferlen 4160, clientid: 0"));

  // A burst of requests: one answer each kind, the repeats logged.
  probe.Elements();
  cNetBuffer get = Command(NETCMD_C2S_GET_CONFIG);
  get.WriteWord(0);
  get.WriteWord(65535);
  for (int i = 0; i < 5; ++i) probe.Element(get, true);
  for (int i = 0; i < 3; ++i) probe.Element(Command(NETCMD_C2S_GET_SERVERINFO), true);
  Run(100);
  const std::vector<cNetBuffer> answers = probe.Elements();
  EXPECT_EQ(CountCommands(answers, NETCMD_S2C_SERVERINFO), 1);
  EXPECT_EQ(CountCommands(answers, NETCMD_S2C_CONFIGS), 1 + 8);  // the one request, then the full configuration
  EXPECT_TRUE(Logged("---\tcNetServer: configuration request from 0 repeated within a second, dropped"));
  EXPECT_TRUE(Logged("---\tcNetServer: server info request from 0 repeated within a second, dropped"));

  // User info changes: the same text changes nothing, changes go out once a second, the latest winning.
  cNetBuffer same = Command(NETCMD_C2S_SET_CONFIG);
  same.WriteString(std::string(490, 'u').c_str());
  probe.Element(same, true);
  Run(40);
  EXPECT_EQ(CountCommands(probe.Elements(), NETCMD_S2C_CONFIGS), 0);
  Run(1000);
  for (const char* text : {"a", "b", "c"}) {
    cNetBuffer change = Command(NETCMD_C2S_SET_CONFIG);
    change.WriteString(text);
    probe.Element(change, true);
    Run(40);
  }
  EXPECT_STREQ(host.server().UserInfo(0), "a");
  Run(1000);
  EXPECT_STREQ(host.server().UserInfo(0), "c");
  EXPECT_EQ(CountCommands(probe.Elements(), NETCMD_S2C_CONFIGS), 2);

  // A requested interval of -1 is held to a second.
  cNetBuffer slow = Command(NETCMD_REMOTE_BANDWIDTH);
  slow.WriteDword(0xFFFFFFFF);
  probe.Element(slow, true);
  Run(40);
  EXPECT_EQ(host.server().Slot(0)->channel->peerInterval, NET_MAX_PEER_INTERVAL_MS);

  // A command outside the table drops the client with reason 4.
  probe.Element(Command(9), true);
  Run(1200);
  EXPECT_TRUE(Logged("---\tcNetServer: unknown command (9) from 127.0.2.1"));
  EXPECT_NE(host.server().Slot(0)->state, NET_SLOT_CONNECTED);
  bool dropped = false;
  for (cNetBuffer& e : probe.Elements())
    if (e.ReadUnsignedINT(4) == NETCMD_S2C_DISCONNECT) dropped = e.ReadUnsignedINT(32) == 4;
  EXPECT_TRUE(dropped);
}

TEST_F(SessionHostile, OverLongOutOfBandTexts) {
  Host();
  sProbe probe("127.0.2.1", NET_CLIENT_PORT);
  probe.Say("try");
  Run(20);
  const std::string number = probe.Answers().at(0).substr(9);
  // A 1400-character text: cut at 1023, its user info at 490.
  probe.net.SetSendBufferSize(&probe.channel, NET_MAX_PACKET_BYTES);
  probe.Say(ConnectText(number, std::string(1400, 'q')));
  Run(20);
  EXPECT_EQ(probe.Answers(), std::vector<std::string>{"connected " + number});
  EXPECT_EQ(std::string(machines[0]->server().UserInfo(0)), std::string(490, 'q'));
  // Texts without a closing zero, or only two header bits.
  link.Inject("127.0.2.2", NET_CLIENT_PORT, "127.0.1.1", NET_SERVER_PORT, {0x00});
  link.Inject("127.0.2.2", NET_CLIENT_PORT, "127.0.1.1", NET_SERVER_PORT, {0xD0, 0xC9, 0x1D});
  // A 3-byte datagram that starts like NAT negotiation is not compared past its end.
  link.Inject("127.0.2.2", NET_CLIENT_PORT, "127.0.1.1", NET_SERVER_PORT, {0xFD, 0xFC, 0x1E});
  Run(40);
  EXPECT_EQ(machines[0]->server().Slot(1)->state, NET_SLOT_FREE);
}

TEST_F(SessionHostile, DedicatedOwnClientUnknownCommandEndsThePacket) {
  sMachine& host = Machine("127.0.1.1");
  const sServerInfo info = test::ServerInfo(4, 1);
  host.comm.StartSession(&info);
  host.client().DedicatedLogin();
  host.server().DedicatedLogin();
  Run(100);
  posted.clear();
  sNetChannel* own = const_cast<sNetChannel*>(host.client().Channel());
  host.comm.transport.AttachReliable(own)->WriteUnsignedINT(11, 4);
  cNetBuffer* get = host.comm.transport.AttachReliable(own);
  get->WriteUnsignedINT(NETCMD_C2S_GET_CONFIG, 4);
  get->WriteWord(0);
  get->WriteWord(4);
  host.server().BotLogin("\"Bot\"", 0);  // a user info to answer with
  Run(100);
  EXPECT_TRUE(Logged("---\tcNetServer: unknown command (11) from 127.0.1.1"));
  EXPECT_EQ(Count(EV_NET_PLAYER_INFO), 0);  // the request behind it was not read; bots never reach it
  EXPECT_TRUE(host.server().DedicatedClientPresent());
}

TEST_F(SessionHostile, ServerInfosTheClientRefuses) {
  struct sCase {
    const char* name;
    u16 places;
    u16 slot;
    bool accepted;
    u16 keptPlaces;
  };
  const sCase cases[] = {
      {"no place", 0, 0, false, 0},
      {"65535 places", 65535, 0, true, 32},
      {"own slot past the places", 8, 8, false, 0},
      {"own slot past the clamp", 65535, 40, false, 0},
  };
  for (const sCase& c : cases) {
    sProbe server("127.0.1.1", NET_SERVER_PORT);
    posted.clear();
    sMachine& remote = ClientOfProbe(server, c.places, c.slot);
    EXPECT_EQ(remote.client().State() == NET_CLIENT_LOGGED_IN, c.accepted) << c.name;
    EXPECT_EQ(Count(EV_NET_LOGIN_ACCEPTED), c.accepted ? 1 : 0) << c.name;
    if (c.accepted) EXPECT_EQ(remote.client().LoginRecord().maxPlayers, c.keptPlaces) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(Reasons(EV_NET_CLIENT_LOST), std::vector<intptr_t>{4}) << c.name;
      EXPECT_EQ(remote.client().LoginRecord().playerInfos, nullptr) << c.name;
    }
    machines.clear();
  }
}

TEST_F(SessionHostile, ClientSideCommands) {
  sProbe server("127.0.1.1", NET_SERVER_PORT);
  sMachine& remote = ClientOfProbe(server, 8, 1, std::string(600, 'h'), std::string(700, 'm'));
  ASSERT_EQ(remote.client().State(), NET_CLIENT_LOGGED_IN);
  const sLoginInfo& login = remote.client().LoginRecord();
  EXPECT_EQ(std::string(login.hostName), std::string(249, 'h'));
  EXPECT_EQ(std::string(login.mapName), std::string(249, 'm'));
  posted.clear();

  // A configuration for slot 40000: logged, nothing written.
  cNetBuffer far;
  far.SetMaxSize(cNetBuffer::AREA_BYTES);
  far.WriteUnsignedINT(NETCMD_S2C_CONFIGS, 4);
  far.WriteWord(40000);
  far.WriteString("evil");
  server.Element(far, true);
  // An over-long user info and printed text are cut.
  cNetBuffer longInfo = Command(NETCMD_S2C_CONFIGS);
  longInfo.WriteWord(2);
  longInfo.WriteString(std::string(900, 'i').c_str());
  server.Element(longInfo, true);
  cNetBuffer print = Command(NETCMD_S2C_PRINT);
  print.WriteString(std::string(900, 'p').c_str());
  server.Element(print, true);
  // A game message above 4000 bits is dropped whole; a cut remote command is dropped.
  cNetBuffer big = Command(NETCMD_DATA);
  for (int i = 0; i < 130; ++i) big.WriteDword(u32(i));
  server.Element(big, false);
  cNetBuffer cut = Command(NETCMD_S2C_RCOMMAND);
  cut.WriteUnsignedINT(200, 8);
  cut.WriteDword(1);
  server.Element(cut, true);
  Run(100);

  EXPECT_TRUE(Logged("---\tcNetClient: configuration for slot 40000 of 8 dropped!"));
  EXPECT_EQ(Count(EV_NET_PLAYER_INFO), 1);
  EXPECT_EQ(std::string(login.playerInfos[2].userInfo), std::string(499, 'i'));
  ASSERT_NE(Last(EV_NET_PRINT), nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(Last(EV_NET_PRINT)->data)), std::string(499, 'p'));
  EXPECT_EQ(Count(EV_NET_DATA), 0);
  EXPECT_TRUE(Logged("***\tcNetClient: bufferlen 4160"));
  EXPECT_TRUE(Logged("---\tcNetClient: remote command of 200 bits cut short, dropped"));
  EXPECT_EQ(remote.client().State(), NET_CLIENT_LOGGED_IN);
}

TEST_F(SessionHostile, ClientTakesAnswersOnlyFromItsServer) {
  sMachine& remote = Joiner("127.0.1.2");
  remote.client().Login("127.0.1.1:60005");
  Run(40);
  // The right address with another port, another address, and "info" while no search runs.
  link.Inject("127.0.1.1", 5555, "127.0.1.2", NET_CLIENT_PORT, OutOfBand("try_this 3"));
  link.Inject("127.0.9.9", NET_SERVER_PORT, "127.0.1.2", NET_CLIENT_PORT, OutOfBand("reject 3 Server is full!"));
  link.Inject("127.0.9.9", NET_SERVER_PORT, "127.0.1.2", NET_CLIENT_PORT, OutOfBand("info 1.2.3.4:5 \"x\""));
  Run(40);
  EXPECT_EQ(remote.client().State(), NET_CLIENT_TRYING);
  EXPECT_EQ(Count(EV_NET_SERVER_FOUND), 0);
  EXPECT_EQ(Count(EV_NET_DISCONNECTED), 0);
  // During a search "info" is taken from anyone, at most 49 texts, each cut to 499 characters.
  remote.client().SearchServer(false);
  for (int i = 0; i < 60; ++i)
    link.Inject("127.0.9.9", NET_SERVER_PORT, "127.0.1.2", NET_CLIENT_PORT, OutOfBand("info " + std::string(800, 'n')));
  Run(40);
  EXPECT_EQ(Count(EV_NET_SERVER_FOUND), 49);
  EXPECT_EQ(std::string(static_cast<const char*>(Last(EV_NET_SERVER_FOUND)->data)), std::string(499, 'n'));
}
// A channel packet whose header happens to begin FE FD (sequence 383, acknowledgement 31) is not taken for a
// server-list query while the server reports.
TEST_F(SessionHostile, ChannelPacketThatLooksLikeAQuery) {
  sProbe probe("127.0.2.1", NET_CLIENT_PORT);
  sMachine& host = HostWithProbe(probe);
  ASSERT_TRUE(host.server().ReportingActive());
  Run(100);
  probe.Elements();
  sNetChannel* server = const_cast<sNetChannel*>(host.server().Slot(0)->channel);
  server->incomingSequence = server->maskBase = 382;
  server->outgoingSequence = server->acknowledgedSequence = 31;
  probe.channel.outgoingSequence = probe.channel.acknowledgedSequence = 382;
  probe.channel.incomingSequence = probe.channel.maskBase = 31;
  std::vector<u8> first;
  const u32 probeAddress = winsock::inet_addr("127.0.2.1");
  link.copies = [&](const test::cSimLink::sDatagram& d) {
    if (d.fromAddress == probeAddress && first.empty()) first = d.bytes;
    return 1;
  };
  probe.Element(Command(NETCMD_C2S_GET_SERVERINFO), true);
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first[0], 0xFE);
  EXPECT_EQ(first[1], 0xFD);
  Run(100);
  EXPECT_EQ(CountCommands(probe.Elements(), NETCMD_S2C_SERVERINFO), 1);
  link.copies = nullptr;
}
}  // namespace
