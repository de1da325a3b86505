// Server and client sessions in one process: the host's own client over the loopback queues, remote machines
// over a simulated network, all on the manual clock.
#include <algorithm>
#include <cstring>

#include "kernel/Events.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"
#include "tests/network/PacketBuilder.h"
#include "tests/network/SessionHarness.h"

namespace {
using test::cSessionTest;
using test::sMachine;
using test::sProbe;

class Session : public cSessionTest {};

int KilledTeam = -2;
int BotToKill = -1;
int KillBot(int team) {
  KilledTeam = team;
  return BotToKill;
}

TEST_F(Session, HostLoginAndPlayerInfos) {
  sMachine& host = Host();
  host.client().SetUserInfo("\"Host\"");
  ASSERT_TRUE(Join(host, "localhost"));
  const sLoginInfo& login = host.client().LoginRecord();
  EXPECT_EQ(Last(EV_NET_LOGIN_ACCEPTED)->data, &login);
  EXPECT_EQ(login.slot, 0);
  EXPECT_EQ(login.version, NET_PROTOCOL_VERSION);
  EXPECT_EQ(login.maxPlayers, 8);
  EXPECT_STREQ(login.hostName, "Ravonix host");
  EXPECT_STREQ(login.mapName, "Demo");
  EXPECT_EQ(login.gameType, 1);
  // Every place's record arrives, the own one with the text sent at connect.
  Run(200);
  EXPECT_EQ(Count(EV_NET_PLAYER_INFO), 8);
  EXPECT_STREQ(login.playerInfos[0].userInfo, "\"Host\"");
  EXPECT_STREQ(host.server().UserInfo(0), "\"Host\"");
  EXPECT_TRUE(Logged("---\tcNetClient: connected to 127.0.1.1"));

  sMachine& remote = Joiner("127.0.1.2");
  remote.client().SetUserInfo("\"Remote\"");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  EXPECT_EQ(remote.client().LoginRecord().slot, 1);
  Run(200);
  EXPECT_STREQ(remote.client().LoginRecord().playerInfos[0].userInfo, "\"Host\"");
  EXPECT_STREQ(host.client().LoginRecord().playerInfos[1].userInfo, "\"Remote\"");
  EXPECT_EQ(host.server().HumanPlayers(), 2);
}

// A name already on the board gets a number, whoever asks for it: a joining player, a bot or a renamed player, so
// nobody can pass for another. The board keeps the number when its holder sends the same name again.
TEST_F(Session, EveryPlaceShowsADistinctName) {
  sMachine& host = Host();
  host.client().SetUserInfo("Maren");
  ASSERT_TRUE(Join(host, "localhost"));
  EXPECT_EQ(host.server().BotLogin("Maren", 0), 1);
  sMachine& remote = Joiner("127.0.1.2");
  remote.client().SetUserInfo("Maren");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  Run(200);
  EXPECT_STREQ(host.server().UserInfo(0), "Maren");
  EXPECT_STREQ(host.server().UserInfo(1), "Maren-2");
  EXPECT_STREQ(host.server().UserInfo(2), "Maren-3");
  EXPECT_STREQ(remote.client().LoginRecord().playerInfos[2].userInfo, "Maren-3");

  remote.client().SetUserInfo("Maren");
  host.client().SetUserInfo("Maren-3");
  Run(2500);
  EXPECT_STREQ(host.server().UserInfo(2), "Maren-3");
  EXPECT_STREQ(host.server().UserInfo(0), "Maren-3-2");
  // A name taken by nobody else stays as it is.
  remote.client().SetUserInfo("Tobin");
  Run(2500);
  EXPECT_STREQ(host.server().UserInfo(2), "Tobin");
  EXPECT_STREQ(remote.client().LoginRecord().playerInfos[2].userInfo, "Tobin");
}

TEST_F(Session, HandshakeRejects) {
  sMachine& host = Host("127.0.1.1", 1);
  sProbe probe("127.0.2.1", NET_CLIENT_PORT);
  struct sCase {
    const char* request;
    const char* answer;
  };
  char version[64];
  std::snprintf(version, sizeof(version), "reject 1 Requested protocol version: %x", NET_PROTOCOL_VERSION);
  const std::string current = "connect " + std::to_string(NET_PROTOCOL_VERSION);
  const std::string guessed = current + " 5 x";
  const sCase cases[] = {
      {"connect 850 5 x", version},
      {"connect 849", version},
      {current.c_str(), "reject 2 No randomId!"},
      {guessed.c_str(), "reject 2 5 Wrong randomId!"},  // the number the asker sent, for its client to check
  };
  for (const sCase& c : cases) {
    probe.Say(c.request);
    Run(40);
    EXPECT_EQ(probe.Answers(), std::vector<std::string>{c.answer}) << c.request;
  }
  EXPECT_TRUE(Logged("---\tcNetServer: rejected connection from 127.0.2.1, client version: 352"));
  EXPECT_TRUE(Logged("---\tcNetServer: rejected connection from 127.0.2.1, no randomId!"));

  // "try" twice gives one number; a wrong one is refused.
  probe.Say("try");
  probe.Say("try");
  Run(40);
  const std::vector<std::string> tries = probe.Answers();
  ASSERT_EQ(tries.size(), 2u);
  EXPECT_EQ(tries[0], tries[1]);
  const std::string number = tries[0].substr(9);
  const std::string wrong = std::to_string(u32(std::stoul(number) + 1));
  probe.Say(ConnectText(wrong));
  Run(40);
  EXPECT_EQ(probe.Answers(), std::vector<std::string>{"reject 2 " + wrong + " Wrong randomId!"});

  // Nothing after the challenge: an empty user info.
  probe.Say(ConnectText(number, ""));
  Run(40);
  EXPECT_EQ(probe.Answers(), std::vector<std::string>{"connected " + number});
  ASSERT_EQ(host.server().Slot(0)->state, NET_SLOT_CONNECTED);
  EXPECT_STREQ(host.server().UserInfo(0), "");
  // Its first channel packet finishes the handshake.
  probe.channel.token = u32(std::stoul(number));
  probe.Element(cNetBuffer(), false);
  Run(40);

  // A full server without bots.
  sProbe other("127.0.2.2", NET_CLIENT_PORT);
  other.Say("try");
  Run(40);
  const std::string otherTry = other.Answers().at(0);
  other.Say(ConnectText(otherTry.substr(9), "y"));
  Run(40);
  EXPECT_EQ(other.Answers(), std::vector<std::string>{"reject 3 " + otherTry.substr(9) + " Server is full!"});
  EXPECT_TRUE(Logged("---\tcNetServer: connection rejected!"));
}

// Numbers are not kept per asker, so no flood of "try" from other sources pushes one out.
TEST_F(Session, TriesFromManySourcesPushNoNumberOut) {
  Host();
  sProbe first("127.0.3.0", NET_CLIENT_PORT);
  first.Say("try");
  Run(20);
  const std::string number = first.Answers().at(0).substr(9);
  for (int i = 1; i <= 64; ++i) {
    link.Inject(("127.0.3." + std::to_string(i)).c_str(), NET_CLIENT_PORT, "127.0.1.1", NET_SERVER_PORT,
                OutOfBand("try"));
    Run(20);
  }
  first.Say(ConnectText(number));
  Run(20);
  EXPECT_EQ(first.Answers(), std::vector<std::string>{"connected " + number});
}

TEST_F(Session, ReconnectZombieAndNewSlot) {
  sMachine& host = Host();
  sMachine& remote = Joiner("127.0.1.2");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  Run(200);
  // The same address and port connects again, its old channel having carried packets: the old slot is dropped.
  sProbe again("127.0.1.9", 1);
  remote.comm.CloseSession();
  sProbe twin("127.0.1.2", NET_CLIENT_PORT);
  twin.Say("try");
  Run(20);
  const std::string number = twin.Answers().at(0).substr(9);
  twin.Say(ConnectText(number));
  Run(20);
  EXPECT_TRUE(Logged("---\tcNetServer: 0 reconnected."));
  EXPECT_TRUE(twin.Answers().empty());
  EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_ZOMBIE);
  twin.Say(ConnectText(number));
  Run(20);
  EXPECT_EQ(twin.Answers(), std::vector<std::string>{"reject 2 " + number + " You are in zombie time!"});
  EXPECT_TRUE(Logged("---\tcNetServer: 0 zombied."));
  // Free 1500 ms after the zombie's last packet (it goes on sending until 31 are unacknowledged).
  Run(3000);
  EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_FREE);
  twin.Say(ConnectText(number));
  Run(20);
  EXPECT_EQ(twin.Answers(), std::vector<std::string>{"connected " + number});
}

// Two machines behind one router share an address and differ by port: each holds its own place.
TEST_F(Session, TwoClientsBehindOneAddressHoldTwoSlots) {
  sMachine& host = Host();
  sProbe first("127.0.2.1", NET_CLIENT_PORT), second("127.0.2.1", NET_CLIENT_PORT + 1);
  ASSERT_TRUE(ProbeJoin(first));
  ASSERT_TRUE(ProbeJoin(second));
  first.Element(cNetBuffer(), false);
  second.Element(cNetBuffer(), false);
  Run(40);
  for (int i : {0, 1}) {
    ASSERT_EQ(host.server().Slot(i)->state, NET_SLOT_CONNECTED) << i;
    EXPECT_GT(host.server().Slot(i)->channel->incomingSequence, 0u) << i;  // its own first packet arrived
  }
}

TEST_F(Session, FullServerRemovesABot) {
  sMachine& host = Host("127.0.1.1", 2);
  EXPECT_EQ(host.server().BotLogin("\"Bot1\"", 0), 0);
  EXPECT_EQ(host.server().BotLogin("\"Bot2\"", 0), 1);
  EXPECT_EQ(host.server().BotLogin("\"Bot3\"", 0), -1);
  EXPECT_TRUE(Logged("---\tcNetServer: BotLogin: server is full!"));
  EXPECT_EQ(host.server().HumanPlayers(), 0);
  EXPECT_EQ(host.server().GetPing(0), -1);

  sMachine& remote = Joiner("127.0.1.2");
  remote.client().Login("127.0.1.1:60005");
  Run(300);
  EXPECT_EQ(Reasons(EV_NET_DISCONNECTED), std::vector<intptr_t>{6});  // full, no callback
  EXPECT_EQ(remote.client().State(), NET_CLIENT_IDLE);
  EXPECT_TRUE(remote.client().IsStarted());

  remote.comm.CloseSession();
  remote.comm.StartSession(nullptr);
  cVariables::SetPtr("Network.KillBot", reinterpret_cast<void*>(&KillBot));
  BotToKill = 1;
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005", 4000));
  EXPECT_EQ(KilledTeam, -1);
  EXPECT_EQ(remote.client().LoginRecord().slot, 1);
  EXPECT_FALSE(host.server().Slot(1)->bot);

  // Slots from the callback and from callers are checked.
  BotToKill = 40;
  EXPECT_EQ(host.server().KillABot(-1), -1);
  BotToKill = 1;  // not a bot any more
  EXPECT_EQ(host.server().KillABot(0), -1);
  EXPECT_FALSE(host.server().KillABotByID(1));
  EXPECT_FALSE(host.server().KillABotByID(-1));
  EXPECT_FALSE(host.server().KillABotByID(99));
  EXPECT_TRUE(host.server().KillABotByID(0));
  EXPECT_EQ(host.server().GetPing(99), -1);
}

TEST_F(Session, DropsBeforeAndAfterTheServerInfo) {
  sMachine& host = Host();
  // Before the server info, a drop goes out of band with code 4 and the reason.
  sProbe probe("127.0.2.1", NET_CLIENT_PORT);
  probe.Say("try");
  Run(20);
  const std::string number = probe.Answers().at(0).substr(9);
  probe.Say(ConnectText(number));
  Run(20);
  EXPECT_EQ(probe.Answers(), std::vector<std::string>{"connected " + number});
  probe.silent = true;
  Run(31 * 2020 + 100);
  const std::vector<std::string> answers = probe.Answers();
  EXPECT_NE(std::find(answers.begin(), answers.end(), "reject 4 3 " + number + " Drop client."), answers.end());

  // After it, through the channel; a bot's user info change reaches the remote client, never the host's own.
  sMachine& remote = Joiner("127.0.1.2");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  ASSERT_TRUE(Join(host, "localhost"));
  Run(200);
  const int bot = host.server().BotLogin("\"Bot\"", 0);
  ASSERT_GE(bot, 0);
  Run(200);
  EXPECT_STREQ(host.server().UserInfo(bot), "\"Bot\"");
  EXPECT_STREQ(remote.client().LoginRecord().playerInfos[bot].userInfo, "\"Bot\"");
  EXPECT_STREQ(host.client().LoginRecord().playerInfos[bot].userInfo, "");

  posted.clear();
  host.server().ShutDown();
  Run(200);
  EXPECT_EQ(Count(EV_NET_SERVER_SHUTDOWN), 1);
  EXPECT_EQ(Reasons(EV_NET_CLIENT_LOST), (std::vector<intptr_t>{3, 3}));
  EXPECT_EQ(remote.client().State(), NET_CLIENT_IDLE);
}

TEST_F(Session, ClientTimesOutTryingAndServerSilent) {
  sMachine& remote = Joiner("127.0.1.2");
  remote.client().Login("127.0.1.77:60005");
  Run(50 * 1250 + 2000);
  EXPECT_EQ(remote.client().Tries(), 51);
  EXPECT_EQ(Reasons(EV_NET_DISCONNECTED), std::vector<intptr_t>{1});
  EXPECT_EQ(Reasons(EV_NET_CLIENT_LOST), std::vector<intptr_t>{1});
  EXPECT_EQ(link.Sent(), 50);
}

TEST_F(Session, SilentServerAndSilentClient) {
  sMachine& host = Host();
  sMachine& remote = Joiner("127.0.1.2");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  Run(200);
  posted.clear();
  link.copies = [](const test::cSimLink::sDatagram&) { return 0; };
  Run(31 * 1001 + 3000);
  EXPECT_EQ(Count(EV_NET_SERVER_SILENT), 30);
  EXPECT_TRUE(Logged("---\tcNetClient: server pinged (29)."));
  EXPECT_TRUE(Logged("---\tcNetClient: server timeout!"));
  EXPECT_EQ(Reasons(EV_NET_CLIENT_LOST), std::vector<intptr_t>{3});

  // The server pings 30 times every 2000 ms, never a 31st, then drops the client.
  Run(30 * 2001);
  EXPECT_TRUE(Logged("---\tcNetServer: 0 client pinged (29)."));
  EXPECT_FALSE(Logged("---\tcNetServer: 0 client pinged (30)."));
  EXPECT_TRUE(Logged("---\tcNetServer: 0 client timeout!"));
  EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_FREE);
}
}  // namespace

namespace {
using test::cSessionTest;
using test::sMachine;
using test::sProbe;

class SessionLink : public cSessionTest {};

int LogLines(const std::string& part) { return test::CountInFile("debug.log", part); }

// The game messages handed on from the client in `slot` since the record was cleared.
int MessagesFrom(s32 slot) {
  int n = 0;
  for (const test::sPosted& p : cSessionTest::posted)
    if (p.id == EV_NET_DATA)
      for (s32 s : p.senders) n += s == slot;
  return n;
}

void SetBandwidth(int level) { cVariables::FindAVar("Network.Bandwidth")->SetInt(level); }

// Both machines read the one variable of this process: each is pumped at its own level.
void RunAtLevels(sMachine& server, int serverLevel, sMachine& client, int clientLevel, u32 ms) {
  for (u32 t = 0; t < ms; t += 20) {
    platform::AdvanceManualClock(20);
    SetBandwidth(serverLevel);
    server.Pump();
    SetBandwidth(clientLevel);
    client.Pump();
  }
}

TEST_F(SessionLink, BandwidthRequestsAndPacketSizes) {
  SetBandwidth(1);
  sMachine& host = Host();
  sMachine& remote = Joiner("127.0.1.2");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  Run(200);
  const sNetChannel* client = remote.client().Channel();
  EXPECT_EQ(client->ownInterval, 30u);
  EXPECT_EQ(client->sendInterval, 30u);

  // The server asks for 200 ms (its level 0): the client sends at most every 200 ms.
  RunAtLevels(host, 0, remote, 1, 400);
  EXPECT_EQ(client->peerInterval, 200u);
  EXPECT_EQ(client->sendInterval, 200u);
  int fromRemote = 0;
  const u32 remoteAddress = winsock::inet_addr("127.0.1.2");
  link.copies = [&](const test::cSimLink::sDatagram& d) {
    fromRemote += d.fromAddress == remoteAddress;
    return 1;
  };
  for (int i = 0; i < 50; ++i) {
    sNetMessage m{NET_TARGET_SERVER, 0, 0, {}};
    m.buffer.WriteDword(u32(i));
    remote.client().Send(&m);
    RunAtLevels(host, 0, remote, 1, 20);
  }
  EXPECT_LE(fromRemote, 6);
  link.copies = nullptr;

  // 1 ms asked by the server leaves the client at its own 30 ms, packets of 520 bytes.
  RunAtLevels(host, 3, remote, 1, 400);
  EXPECT_EQ(client->peerInterval, 1u);
  EXPECT_EQ(client->sendInterval, 30u);
  EXPECT_EQ(client->maxPacketBits, 520u * 8);
  // Both at 1 ms: packets of 1520 bytes.
  SetBandwidth(3);
  Run(200);
  EXPECT_EQ(client->sendInterval, 1u);
  EXPECT_EQ(client->maxPacketBits, 1520u * 8);
  EXPECT_EQ(host.server().Slot(0)->channel->maxPacketBits, 1520u * 8);
}

TEST_F(SessionLink, DedicatedOwnClient) {
  sMachine& host = Machine("127.0.1.1");
  const sServerInfo info = test::ServerInfo(4, 1);
  host.comm.StartSession(&info);
  ASSERT_TRUE(host.server().isDedicated());
  host.client().DedicatedLogin();
  host.server().DedicatedLogin();
  const test::sPosted* accepted = Last(EV_NET_DEDICATED_ACCEPTED);
  ASSERT_NE(accepted, nullptr);
  const sLoginInfo* login = static_cast<const sLoginInfo*>(accepted->data);
  EXPECT_EQ(login->slot, 0xFFFF);
  EXPECT_EQ(login->maxPlayers, 4);
  EXPECT_EQ(host.client().LoginRecord().maxPlayers, 32);
  EXPECT_EQ(host.client().State(), NET_CLIENT_CONNECTED);

  // Configurations reach the own client, and it may ask for them.
  sMachine& remote = Joiner("127.0.1.2");
  remote.client().SetUserInfo("\"Remote\"");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  Run(100);
  EXPECT_STREQ(host.client().LoginRecord().playerInfos[0].userInfo, "\"Remote\"");
  posted.clear();
  host.client().GetFullConfig();
  Run(100);
  EXPECT_EQ(Count(EV_NET_PLAYER_INFO), 1);

  // Game messages both ways; the own client's arrive with target 0xFFFF.
  sNetMessage toServer{NET_TARGET_SERVER, 0, 0, {}};
  toServer.buffer.WriteDword(0xCAFE);
  host.client().Send(&toServer);
  EXPECT_EQ(toServer.buffer.GetSizeBits(), 0);
  sNetMessage toOwn{NET_TARGET_DEDICATED_OWN, 0, 0, {}};
  toOwn.buffer.WriteDword(0xBEEF);
  host.server().SendToDedicatedClient(&toOwn);
  Run(100);
  bool fromOwn = false, toOwnSeen = false;
  for (const test::sPosted& p : posted) {
    if (p.id != EV_NET_DATA) continue;
    fromOwn = fromOwn || (p.senders[0] == NET_TARGET_DEDICATED_OWN && p.message[0] == 0xFE);
    toOwnSeen = toOwnSeen || (p.senders[0] == NET_TARGET_SERVER && p.message[0] == 0xEF);
  }
  EXPECT_TRUE(fromOwn);
  EXPECT_TRUE(toOwnSeen);

  // Never timed out.
  Run(70000);
  EXPECT_EQ(host.client().State(), NET_CLIENT_CONNECTED);
  EXPECT_TRUE(host.server().DedicatedClientPresent());
  EXPECT_FALSE(Logged("---\tcNetClient: server timeout!"));
}

TEST_F(SessionLink, ClientCasesAgainstAHandMadeServer) {
  sMachine& remote = Joiner("127.0.1.2");
  sProbe server("127.0.1.1", NET_SERVER_PORT);
  server.Reopen("127.0.1.2", NET_CLIENT_PORT);
  remote.client().Login("127.0.1.1:60005");
  Run(40);
  EXPECT_EQ(server.Answers(), std::vector<std::string>{"try"});
  // A game message before the connection: dropped.
  cNetBuffer data;
  data.WriteUnsignedINT(NETCMD_DATA, 4);
  data.WriteDword(1);
  server.Element(data, false);
  Run(40);
  EXPECT_EQ(Count(EV_NET_DATA), 0);

  server.Say("try_this 77", "127.0.1.2", NET_CLIENT_PORT);
  Run(40);
  EXPECT_EQ(server.Answers(), std::vector<std::string>{ConnectText("77", "\"UNKNOWNPLAYER\"")});
  server.Say("connected 77", "127.0.1.2", NET_CLIENT_PORT);
  server.channel.token = 77;
  Run(40);
  EXPECT_EQ(remote.client().State(), NET_CLIENT_CONNECTED);
  // A second "connected" and a late "try_this" change nothing.
  const u32 queued = cNetwork::QueuedReliables(remote.client().Channel());
  server.Say("connected 77", "127.0.1.2", NET_CLIENT_PORT);
  server.Say("try_this 78", "127.0.1.2", NET_CLIENT_PORT);
  remote.Pump();
  EXPECT_EQ(cNetwork::QueuedReliables(remote.client().Channel()), queued);
  EXPECT_EQ(remote.client().State(), NET_CLIENT_CONNECTED);
  Run(40);
  EXPECT_TRUE(server.Answers().empty());

  // A server info of version 849: the client asks to disconnect with reason 4.
  cNetBuffer info;
  info.WriteUnsignedINT(NETCMD_S2C_SERVERINFO, 4);
  info.WriteWord(849);
  info.WriteWord(0);
  info.WriteWord(8);
  info.WriteString("h");
  info.WriteString("m");
  info.WriteWord(0);
  server.Element(info, true);
  Run(100);
  bool sawDisconnect = false;
  for (cNetBuffer& e : server.Elements()) {
    const u32 command = e.ReadUnsignedINT(4);
    if (command == NETCMD_C2S_DISCONNECT) sawDisconnect = e.ReadUnsignedINT(32) == 4;
  }
  EXPECT_TRUE(sawDisconnect);
  EXPECT_TRUE(Logged("---\tcNetClient: Server version 849 not " + std::to_string(NET_PROTOCOL_VERSION) + "!"));
  EXPECT_EQ(Reasons(EV_NET_CLIENT_LOST), std::vector<intptr_t>{4});
}

TEST_F(SessionLink, LoginTextsThatNameNoServer) {
  platform::SetResolver([](const char*, u32*, int) {
    winsock::WSASetLastError(winsock::WSAHOST_NOT_FOUND);
    return -1;
  });
  const char* texts[] = {"", "   ", "nosuchhost:60005", "1.2.3:60005", "255.255.255.255:60005",
                         "127.0.1.1:65536"};
  for (const char* text : texts) {
    sMachine& m = Joiner("127.0.1.2");
    posted.clear();
    m.client().Login(text);
    EXPECT_EQ(Reasons(EV_NET_DISCONNECTED), std::vector<intptr_t>{1}) << '"' << text << '"';
    EXPECT_EQ(Reasons(EV_NET_CLIENT_LOST), std::vector<intptr_t>{1}) << '"' << text << '"';
    EXPECT_EQ(m.client().State(), NET_CLIENT_IDLE);
    EXPECT_EQ(m.client().Channel(), nullptr);
    machines.clear();
  }
  platform::SetResolver(nullptr);
}

// The loopback name is no look-up: with a resolver that knows nothing (a machine without a hosts file), a name
// with a port still means the loopback address on that port, and a bare one the own server.
TEST_F(SessionLink, LocalhostNeedsNoResolver) {
  platform::SetResolver([](const char*, u32*, int) {
    winsock::WSASetLastError(winsock::WSAHOST_NOT_FOUND);
    return -1;
  });
  struct sCase {
    const char* text;
    u32 address;
    u16 port;
  };
  const sCase cases[] = {{"localhost:60005", winsock::htonl(0x7F000001u), winsock::htons(60005)},
                         {"LocalHost:2", winsock::htonl(0x7F000001u), winsock::htons(2)},
                         {"localhost", winsock::inet_addr("127.0.1.2"), 0}};
  for (const sCase& c : cases) {
    sMachine& m = Joiner("127.0.1.2");
    posted.clear();
    m.client().Login(c.text);
    EXPECT_EQ(m.client().State(), NET_CLIENT_TRYING) << c.text;
    EXPECT_EQ(m.client().ServerAddress().address, c.address) << c.text;
    EXPECT_EQ(m.client().ServerAddress().port, c.port) << c.text;
    EXPECT_TRUE(Reasons(EV_NET_DISCONNECTED).empty()) << c.text;
    machines.clear();
  }
  platform::SetResolver(nullptr);
}

TEST_F(SessionLink, HandshakeOverABadLink) {
  struct sCase {
    const char* name;
    u32 delay;
    std::function<int(const test::cSimLink::sDatagram&)> copies;
  };
  int connectedSeen = 0;
  const sCase cases[] = {
      {"try_this late", 1300, nullptr},
      {"everything twice", 0, [](const test::cSimLink::sDatagram&) { return 2; }},
      {"first connected lost", 0,
       [&](const test::cSimLink::sDatagram& d) {
         const std::vector<u8> prefix = OutOfBand("connected ");
         const bool connected = d.bytes.size() > prefix.size() &&
                                std::equal(prefix.begin(), prefix.end() - 1, d.bytes.begin());
         return connected && connectedSeen++ == 0 ? 0 : 1;
       }},
  };
  for (const sCase& c : cases) {
    sMachine& host = Host();
    sMachine& remote = Joiner("127.0.1.2");
    posted.clear();
    link.delay = c.delay;
    link.copies = c.copies;
    remote.client().Login("127.0.1.1:60005");
    Run(12000);
    EXPECT_EQ(Count(EV_NET_LOGIN_ACCEPTED), 1) << c.name;
    EXPECT_EQ(Count(EV_NET_CLIENT_LOST), 0) << c.name;
    int slots = 0;
    for (int i = 0; i < host.server().MaxPlayers(); ++i) slots += host.server().Slot(i)->state != NET_SLOT_FREE;
    EXPECT_EQ(slots, 1) << c.name;
    link.delay = 0;
    link.copies = nullptr;
    machines.clear();
  }
}

TEST_F(SessionLink, ListenHostsOwnClientDisconnects) {
  sMachine& host = Host();
  ASSERT_TRUE(Join(host, "localhost"));
  Run(100);
  posted.clear();
  host.client().Logout(0);
  Run(200);
  EXPECT_EQ(Reasons(EV_NET_CLIENT_LOST), std::vector<intptr_t>{0});
  EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_FREE);
  EXPECT_EQ(host.server().Slot(0)->channel, nullptr);
  EXPECT_TRUE(Logged("---\tcNetServer: 0 client disconnected."));
}

TEST_F(SessionLink, FloodFromOneClientIsLimited) {
  sMachine& host = Host();
  sMachine& remote = Joiner("127.0.1.2");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  sProbe flooder("127.0.2.1", NET_CLIENT_PORT);
  ASSERT_TRUE(ProbeJoin(flooder));
  posted.clear();
  for (int round = 0; round < 10; ++round) {
    // Twenty packets of 60 tiny messages each within one pump.
    for (int p = 0; p < 20; ++p) {
      for (int i = 0; i < 60; ++i) {
        cNetBuffer* e = flooder.net.AttachDatagram(&flooder.channel);
        e->WriteUnsignedINT(NETCMD_DATA, 4);
        e->WriteUnsignedINT(1, 1);
      }
      flooder.net.SendData(&flooder.channel);
      flooder.channel.lastSendTime = 0;
    }
    sNetMessage m{NET_TARGET_SERVER, 0, 0, {}};
    m.buffer.WriteDword(u32(round));
    remote.client().Send(&m);
    Run(40);
  }
  EXPECT_EQ(MessagesFrom(0), 10);
  EXPECT_LE(Count(EV_NET_DATA), 10 * 2 * cNetMessageBoxes::MAX_BATCHES_PER_PUMP);
  EXPECT_TRUE(Logged("----\tcNetServer: too many messages from 1 in one pump, dropped"));
  // Ten flooded pumps within half a second: one line, not one a pump.
  EXPECT_EQ(LogLines("in one pump"), 1);
  (void)host;
}

// A logged-in client resends, as fast as it likes and acknowledging as it goes, a reliable the server holds behind
// a gap. Even on the slot the admin chose for the extra lines the server logs about one line a second with the
// count, and hands the reliable on once when the gap closes.
TEST_F(SessionLink, ResentReliablesDoNotFloodTheLog) {
  sMachine& host = Host();
  cVariables::CreateAVar(NET_DEBUG_SLOT_VARIABLE, 1);
  sProbe flooder("127.0.2.1", NET_CLIENT_PORT);
  ASSERT_TRUE(ProbeJoin(flooder));
  const sNetChannel* held = host.server().Slot(0)->channel;
  ASSERT_NE(held, nullptr);
  const u32 first = held->nextReliableToDeliver;
  // Each copy in a packet of its own under a fresh sequence number, so the channel reads it.
  const auto sendReliable = [&flooder](u32 number) {
    sNetChannel& c = flooder.channel;
    ++c.outgoingSequence;
    cNetBuffer p;
    p.SetMaxSize(cNetBuffer::AREA_BYTES);
    test::WriteHeader(p, c.outgoingSequence & 511, c.incomingSequence & 511, NET_PACKET_DATA, 4, c.receivedMask,
                      c.token);
    p.WriteBit(true);
    p.WriteUnsignedINT(number & 255, 8);
    p.WriteUnsignedINT(4 + 32, 16);
    p.WriteUnsignedINT(NETCMD_DATA, 4);
    p.WriteDword(number);
    test::WriteEnd(p);
    flooder.Raw(p);
  };
  const u32 floodMs = 5000;
  for (u32 t = 0; t < floodMs; t += 20) {
    for (int i = 0; i < 10; ++i) sendReliable(first + 1);
    Run(20);
  }
  ASSERT_EQ(host.server().Slot(0)->channel, held);
  EXPECT_EQ(held->nextReliableToDeliver, first);
  EXPECT_LE(LogLines("PROBLEM incomming event"), int(floodMs / 1000) + 1);
  EXPECT_GE(LogLines("PROBLEM incomming event"), 1);
  EXPECT_TRUE(Log().find("more lines like the next not logged\n") != std::string::npos);

  posted.clear();
  sendReliable(first);
  Run(40);
  EXPECT_EQ(MessagesFrom(0), 2);
  EXPECT_EQ(held->nextReliableToDeliver, first + 2);
  cVariables::UnregisterAVar(NET_DEBUG_SLOT_VARIABLE);
}

TEST_F(SessionLink, SilentPeerCannotGrowTheReliableQueue) {
  sMachine& host = Host();
  sProbe silent("127.0.2.1", NET_CLIENT_PORT);
  ASSERT_TRUE(ProbeJoin(silent));
  silent.silent = true;
  u32 most = 0;
  for (int i = 0; i < 3000 && host.server().Slot(0)->state == NET_SLOT_CONNECTED; ++i) {
    for (int k = 0; k < 5; ++k) {
      sNetMessage m{0, 0, 0, {}};
      m.buffer.WriteDword(u32(i));
      host.server().Send(&m);
    }
    Run(20);
    if (const sNetChannel* c = host.server().Slot(0)->channel) most = std::max(most, cNetwork::QueuedReliables(c));
  }
  EXPECT_NE(host.server().Slot(0)->state, NET_SLOT_CONNECTED);
  EXPECT_LE(most, NET_MAX_QUEUED_RELIABLES + 5);
  EXPECT_TRUE(Logged("---\tcNetServer: 0 client acknowledges nothing!"));
}
}  // namespace

// A login that answers the challenge and then stays silent gives its place back within a few seconds.
TEST_F(SessionLink, ASilentLoginGivesItsPlaceBack) {
  sMachine& host = Host();
  sProbe silent("127.0.2.1", NET_CLIENT_PORT);
  ASSERT_TRUE(ProbeJoin(silent));
  ASSERT_EQ(host.server().Slot(0)->state, NET_SLOT_CONNECTED);
  Run(NET_PENDING_TIMEOUT_MS - 1000);
  EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_CONNECTED);
  Run(1200);
  EXPECT_TRUE(Logged("---\tcNetServer: 0 handshake given up."));
  EXPECT_EQ(host.server().Slot(0)->state, NET_SLOT_FREE);
  EXPECT_EQ(host.server().Slot(0)->channel, nullptr);
}

// A kick bars the address (not only the port) for the admin's time ("Network.KickBar" in seconds, 60 when unset,
// none with 0): its logins are told they were kicked, other addresses get in, and after the bar it is let in again.
TEST_F(Session, AKickBarsTheAddressForItsTime) {
  struct sCase {
    const char* name;
    int setting;  // -1: unset
    u32 barMs;
  };
  const sCase cases[] = {{"unset", -1, NET_KICK_BAR_S * 1000u}, {"ten seconds", 10, 10000}, {"no bar", 0, 0}};
  for (const sCase& c : cases) {
    if (c.setting >= 0) cVariables::CreateAVar(NET_KICK_BAR_VARIABLE, c.setting);
    sMachine& host = Host();
    sMachine& kicked = Joiner("127.0.2.1");
    ASSERT_TRUE(Join(kicked, "127.0.1.1:60005")) << c.name;
    ASSERT_TRUE(host.server().Kick(0)) << c.name;
    const u32 kickTime = timeGetTime();
    // Each login of the kicked player's program starts a new session, as its network task does.
    auto rejoin = [&](u32 ms) {
      kicked.comm.CloseSession();
      kicked.comm.StartSession(nullptr);
      return Join(kicked, "127.0.1.1:60005", ms);
    };
    Run(4000);  // the zombie time of its place
    posted.clear();
    if (c.barMs > 0) {
      EXPECT_FALSE(rejoin(1000)) << c.name;
      EXPECT_EQ(Reasons(EV_NET_DISCONNECTED), std::vector<intptr_t>{NET_REJECT_DROP}) << c.name;
      EXPECT_TRUE(Logged("---\tcNetServer: rejected connection from 127.0.2.1, kicked a while ago")) << c.name;
      sProbe otherPort("127.0.2.1", 3000);
      EXPECT_FALSE(ProbeJoin(otherPort)) << c.name;
      EXPECT_TRUE(Join(Joiner("127.0.1.3"), "127.0.1.1:60005")) << c.name;
      Run(kickTime + c.barMs - 1200 - timeGetTime());
      EXPECT_FALSE(rejoin(1000)) << c.name << ": still within the bar";
      Run(kickTime + c.barMs + 20 - timeGetTime());
    }
    EXPECT_TRUE(rejoin(3000)) << c.name;
    machines.clear();
    cVariables::UnregisterAVar(NET_KICK_BAR_VARIABLE);
  }
}
