// The server list for real on the loopback interface: the local-network search (broadcast to 127.255.255.255),
// the internet search through the master service, and the three ways a login to a listed server takes.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "network/Comm.h"
#include "network/NetHooks.h"
#include "platform/listing/ListMaster.h"
#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSettings.h"
#include "platform/listing/ListingSocket.h"
#include "platform/win/Clock.h"
#include "platform/win/Module.h"
#include "tests/common/TestCommon.h"

namespace {

struct sSeen {
  u32 id;
  std::string text;
  intptr_t value;
};
std::vector<sSeen> Seen;

void Record(u32 id, void* data) {
  if (id == EV_NET_DATA) {
    sNetDatas* datas = static_cast<sNetDatas*>(data);
    for (u32 i = 0; i < datas->count; ++i) datas->first[i].inUse = 0;
    delete datas;
    return;
  }
  Seen.push_back({id, id == EV_NET_SERVER_FOUND ? static_cast<const char*>(data) : "", reinterpret_cast<intptr_t>(data)});
}

class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.emplace();
    logOpen();
    Settings("127.0.0.5:27901");
    platform::UseManualClock(100000);
    previous = SetNetOwnAddressHook([] { return "127.0.1.1"; });
    SetNetPostEventHook(Record);
    cVariables::CreateAVar("Network.Bandwidth", 2);
    Seen.clear();
  }
  void TearDown() override {
    comm.reset();
    master.Close();
    listing::cServerBrowser::ForceNat = false;
    SetNetPostEventHook(nullptr);
    SetNetOwnAddressHook(previous);
    cVariables::UnregisterAVar("Network.Bandwidth");
    platform::UseSystemClock();
    settingsFile.reset();
    listing::ReloadSettings();
    logClose();
    dir.reset();
  }
  void Settings(const std::string& masterAddress) {
    test::WriteFile(dir->File("Listing.txt"), "GameName=ravonix3\nSecretKey=tstKey\nMaster=" + masterAddress +
                                                   "\nBroadcast=127.255.255.255\n");
    if (!settingsFile) settingsFile.emplace("RAVX_LISTING_SETTINGS", dir->File("Listing.txt"));
    listing::ReloadSettings();
  }
  cComm& Host(const char* hostName = "Ravonix host", int publicList = 1) {
    comm.emplace();
    comm->Init();
    sServerInfo info{};
    info.publicList = publicList;
    CopyTextField(info.hostName, hostName);
    info.maxPlayers = 8;
    CopyTextField(info.mapName, "Demo");
    info.gameType = 1;
    comm->StartSession(&info);
    return *comm;
  }
  void Pump(int steps = 10) {
    for (int i = 0; i < steps; ++i) {
      platform::AdvanceManualClock(20);
      comm->client.ProcessMessages();
      comm->server.ProcessMessages();
      comm->client.SendOutMessages();
      comm->server.SendOutMessages();
      master.Think();
    }
  }
  // The texts of the servers of this test (the address, port and host name it gave them): any other program on
  // this machine that serves the port answers a broadcast too.
  std::vector<std::string> Found(const std::string& prefix = "127.0.0.1:60005 \"    Ravonix host\"") const {
    std::vector<std::string> out;
    for (const sSeen& s : Seen)
      if (s.id == EV_NET_SERVER_FOUND && s.text.rfind(prefix, 0) == 0) out.push_back(s.text);
    return out;
  }
  std::vector<intptr_t> Values(u32 id) const {
    std::vector<intptr_t> out;
    for (const sSeen& s : Seen)
      if (s.id == id) out.push_back(s.value);
    return out;
  }
  static bool Logged(const std::string& text) { return test::ReadFile("debug.log").find(text) != std::string::npos; }
  // On a port the system picks; the settings point at it.
  void OpenMaster() {
    ASSERT_TRUE(master.Open(winsock::inet_addr("127.0.0.5"), 0, "ravonix3"));
    Settings("127.0.0.5:" + std::to_string(master.Port()));
  }

  std::optional<test::cTempDir> dir;
  std::optional<cComm> comm;
  std::optional<test::cEnvOverride> settingsFile;
  listing::cListMaster master;
  NetOwnAddressHook previous = nullptr;
};

TEST_F(Listing, LocalNetworkSearchFindsTheHostedServer) {
  cComm& host = Host();
  ASSERT_TRUE(host.server.ReportingActive());
  const int bot = host.server.BotLogin("\"Bot\"", 0);
  host.client.Login("localhost");
  Pump(20);
  ASSERT_EQ(host.client.State(), NET_CLIENT_LOGGED_IN);
  host.client.SearchServer(false);
  Pump(5);
  // Byte for byte: address, port, host name padded to 16, players with the bots, map, ping, game type.
  EXPECT_EQ(Found(), std::vector<std::string>{"127.0.0.1:60005 \"    Ravonix host\" 2/8 \"Demo\" 40 1"});

  // A bot that leaves leaves the count.
  Seen.clear();
  ASSERT_TRUE(host.server.KillABotByID(bot));
  host.client.Browser()->LANUpdate(true, NET_SERVER_PORT, NET_SERVER_PORT);
  Pump(5);
  EXPECT_EQ(Found(), std::vector<std::string>{"127.0.0.1:60005 \"    Ravonix host\" 1/8 \"Demo\" 40 1"});

  // Reported again: a new text, the older node replaced.
  host.client.Browser()->LANUpdate(true, NET_SERVER_PORT, NET_SERVER_PORT);
  Pump(5);
  EXPECT_EQ(Found().size(), 2u);

  // Locked, or in a map change: not listed.
  for (int round = 0; round < 2; ++round) {
    Seen.clear();
    if (round == 0) host.server.ChangeMap("Other");
    if (round == 1) {
      host.server.MapLoadingDone();
      host.server.Lock();
    }
    host.client.SearchServer(false);
    Pump(5);
    EXPECT_TRUE(Found().empty()) << round;
  }
}

TEST_F(Listing, ServersThatAreNotListedAndTheLimitOf49) {
  cComm& host = Host("");  // an empty host name is not listed
  host.client.SearchServer(false);
  Pump(5);
  EXPECT_TRUE(Found("127.0.0.1:60005 ").empty());

  // Stand-in responders on other ports answer the search's socket: another version, a quoted name, 60 more.
  const u16 browserPort = host.client.Browser()->LocalPort();
  const u32 loopback = winsock::inet_addr("127.0.0.1");
  auto answer = [&](const char* version, const char* name, const char* players = "3", const char* most = "16") {
    const winsock::SOCKET s = listing::OpenSocket(loopback, 0);
    listing::cPacketWriter w(listing::PACKET_ANSWER);
    w.U32(host.client.Browser()->SearchNonce());
    w.U32(0);
    w.U16(0);
    w.U8(6);
    for (const auto& [key, value] : std::vector<std::pair<int, const char*>>{
             {1, name}, {3, version}, {5, "Map \"x\""}, {6, "2"}, {8, players}, {10, most}}) {
      w.U8(u32(key));
      w.Text(value);
    }
    listing::SendTo(s, loopback, browserPort, w.Data(), w.Length());
    winsock::closesocket(s);
  };
  const std::string current = std::to_string(NET_PROTOCOL_VERSION);
  const std::string other = std::to_string(NET_PROTOCOL_VERSION - 1);
  answer(other.c_str(), "Old one");
  answer(current.c_str(), "A \"quoted\"\tname that is long");
  Pump(2);
  const std::vector<std::string> found = Found("127.0.0.1:");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find(" \" A  quoted  name\" 3/16 \"Map  x \" "), std::string::npos) << found[0];
  // Counts beyond what a server can hold are shown within its 32 places.
  const std::vector<std::array<const char*, 3>> counts = {
      {"-7", "16", "Counts\" 0/16 "}, {"999999", "-1", "Counts\" 32/0 "}, {"40", "4000000000", "Counts\" 32/0 "}};
  // Only the stand-in's texts: a game server elsewhere on this machine may answer the search too.
  auto counted = [&] {
    std::vector<std::string> out;
    for (const std::string& text : Found("127.0.0.1:"))
      if (text.find("Counts\"") != std::string::npos) out.push_back(text);
    return out;
  };
  for (const auto& [players, most, shown] : counts) {
    const size_t before = counted().size();
    answer(current.c_str(), "Counts", players, most);
    Pump(2);
    ASSERT_EQ(counted().size(), before + 1) << players;
    EXPECT_NE(counted().back().find(shown), std::string::npos) << counted().back();
  }
  for (int i = 0; i < 60; ++i) answer(current.c_str(), "Many");
  Pump(2);
  EXPECT_EQ(Found("127.0.0.1:").size(), 49u);
}

TEST_F(Listing, InternetSearchThroughTheMaster) {
  OpenMaster();
  master.expiryMs = 5000;
  cComm& host = Host();
  Pump(5);  // heartbeat, challenge, answer
  EXPECT_EQ(master.Listed(), 1);

  // A forged heartbeat (nobody answers the challenge at that address) lists nothing.
  const winsock::SOCKET forger = listing::OpenSocket(winsock::inet_addr("127.0.0.1"), 0);
  listing::cPacketWriter beat(listing::PACKET_HEARTBEAT);
  beat.Text("ravonix3");
  listing::SendTo(forger, winsock::inet_addr("127.0.0.5"), winsock::htons(27901), beat.Data(), beat.Length());
  Pump(5);
  winsock::closesocket(forger);
  EXPECT_EQ(master.Listed(), 1);

  host.client.SearchServer(true);
  Pump(10);
  // On the browser's own network the server is queried at its private address too: a second, updated text.
  ASSERT_EQ(Found().size(), 2u);
  EXPECT_EQ(Found()[0], "127.0.0.1:60005 \"    Ravonix host\" 0/8 \"Demo\" 20 1");
  EXPECT_EQ(host.client.Browser()->OwnPublicAddress(), winsock::inet_addr("127.0.0.1"));
  EXPECT_TRUE(Logged("---\tcNetClient: server list: 1 of 1"));

  // Same public address as the browser: the login takes the server's own (private) address and port. That address
  // is a stand-in here that no socket answers from, so the login goes no further than its tries.
  host.client.Login(Found()[0].c_str());
  Pump(20);
  EXPECT_TRUE(Logged("---\tcNetClient: same nat."));
  EXPECT_EQ(host.client.ServerAddress().address, winsock::inet_addr("127.0.1.1"));
  EXPECT_EQ(host.client.ServerAddress().port, winsock::htons(NET_SERVER_PORT));

  // Without heartbeats the entry expires.
  host.server.Lock();
  Pump(300);
  EXPECT_EQ(master.Listed(), 0);
}

// A single-player game unlists a public server: the master lets it expire, the local network still finds it.
TEST_F(Listing, AnUnlistedServerLeavesTheMasterButNotTheLocalNetwork) {
  OpenMaster();
  master.expiryMs = 5000;
  cComm& host = Host();
  Pump(5);
  ASSERT_EQ(master.Listed(), 1);
  host.server.Unlist();
  host.server.Unlist();
  EXPECT_TRUE(host.server.ReportingActive());
  Pump(300);
  EXPECT_EQ(master.Listed(), 0);
  host.client.SearchServer(false);
  Pump(5);
  EXPECT_EQ(Found().size(), 1u);
}

TEST_F(Listing, DirectAndNatLogins) {
  OpenMaster();
  cComm& host = Host();
  Pump(5);
  host.client.SearchServer(false);  // no public address of its own: the server is reached directly
  Pump(5);
  ASSERT_EQ(Found().size(), 1u);
  host.client.Login(Found()[0].c_str());
  Pump(20);
  EXPECT_TRUE(Logged("---\tcNetClient: DirectConnect"));
  EXPECT_EQ(host.client.State(), NET_CLIENT_LOGGED_IN);

  // Neither on its network nor reachable: the cookie goes through the master to the server, the master
  // introduces the two game sockets to each other, and the handshake runs over the path they opened.
  host.CloseSession();
  const sServerInfo info = [] {
    sServerInfo i{};
    i.publicList = 1;
    CopyTextField(i.hostName, "Ravonix host");
    i.maxPlayers = 8;
    CopyTextField(i.mapName, "Demo");
    return i;
  }();
  host.StartSession(&info);
  Pump(5);
  listing::cServerBrowser::ForceNat = true;
  host.client.SearchServer(true);
  Pump(10);
  ASSERT_FALSE(Found().empty());
  const std::string text = Found().back();
  Seen.clear();
  host.client.Login(text.c_str());
  EXPECT_TRUE(host.client.NatUnderway());
  for (int i = 0; i < 100 && host.client.State() != NET_CLIENT_LOGGED_IN; ++i) Pump(1);
  EXPECT_FALSE(host.client.NatUnderway());
  EXPECT_TRUE(Logged("---\tcNetClient: Nat negotative cookie send."));
  EXPECT_TRUE(Logged("---\tcNetServer: Got natneg cookie: "));
  EXPECT_TRUE(Logged("---\tcNetClient: Nat connected: result: 0, remoteaddr: 127.0.0.1, remoteport: 60005"));
  EXPECT_EQ(host.client.State(), NET_CLIENT_LOGGED_IN);
  Pump(10);
  EXPECT_TRUE(Logged("---\tNatNagotiate: got completed update: 0"));

}

// A server that does not take part (locked after it was found, so the master's cookie goes unheard): the master
// acknowledges the client, no partner shows, and the client is logged out with reason 2.
TEST_F(Listing, NatWithAServerThatDoesNotTakePart) {
  OpenMaster();
  cComm& host = Host();
  Pump(5);
  listing::cServerBrowser::ForceNat = true;
  host.client.SearchServer(true);
  Pump(10);
  ASSERT_FALSE(Found().empty());
  host.server.Lock();
  const std::string text = Found().back();
  Seen.clear();
  host.client.Login(text.c_str());
  for (int i = 0; i < 600 && host.client.NatUnderway(); ++i) Pump(1);
  EXPECT_FALSE(host.client.NatUnderway());
  EXPECT_TRUE(Logged("--- cNetClient: Nat deadbeatpartner"));
  EXPECT_FALSE(Logged("---\tcNetServer: Got natneg cookie: "));
  EXPECT_EQ(Values(EV_NET_DISCONNECTED), (std::vector<intptr_t>{0, 2}));
  EXPECT_EQ(Values(EV_NET_CLIENT_LOST), std::vector<intptr_t>{2});
}

TEST_F(Listing, NoMasterAndASilentMaster) {
  Settings("");
  cComm& host = Host();
  host.client.SearchServer(true);
  Pump(2);
  EXPECT_TRUE(Logged("Query Error: no master server"));
  Settings("127.0.0.6:27999");
  host.client.SearchServer(true);
  Pump(200);
  EXPECT_TRUE(Logged("Query Error: the master server did not answer"));
}

// The same through the listmaster program of the run folder, in a process of its own. It serves for 15 s: under a
// sanitizer on a loaded machine the host's start and the searches take several seconds.
TEST_F(Listing, InternetSearchThroughTheListmasterProgram) {
  Settings("127.0.0.5:27904");
  const long pid = platform::StartProcess(std::string(RAVX_RUN_FOLDER) + "/listmaster", {"127.0.0.5:27904", "15"},
                                          dir->Path());
  ASSERT_GT(pid, 0);
  // The host registers once at its start: the program must be serving by then, which on a busy machine takes a
  // while. Its port, taken, tells.
  const u32 masterAddress = winsock::inet_addr("127.0.0.5");
  bool serving = false;
  for (int i = 0; i < 400 && !serving; ++i) {
    const winsock::SOCKET probe = listing::OpenSocket(masterAddress, 27904);
    serving = probe == winsock::INVALID_SOCKET;
    if (!serving) {
      winsock::closesocket(probe);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_TRUE(serving);
  cComm& host = Host();
  auto pumpReal = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      Pump(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  pumpReal(30);
  // A search that went out before the registration was through finds nothing: ask again.
  for (int search = 0; search < 10 && Found().empty(); ++search) {
    host.client.SearchServer(true);
    for (int i = 0; i < 100 && Found().empty(); ++i) pumpReal(1);
  }
  ASSERT_EQ(Found().size(), 1u);
  EXPECT_EQ(Found()[0].rfind("127.0.0.1:60005 \"    Ravonix host\" 0/8 \"Demo\" ", 0), 0u) << Found()[0];
  DWORD code = 99;
  EXPECT_TRUE(platform::WaitProcess(pid, &code, 30000));
  EXPECT_EQ(code, 0u);
}

}  // namespace
