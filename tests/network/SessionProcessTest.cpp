// A session across two processes on 127.0.0.1: this one the client (own address 127.0.1.1), a peer program the
// server on port 60005. A local-network search finds it, then login, configurations, a game message each way, a
// logout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <optional>
#include <vector>

#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "network/Comm.h"
#include "network/NetHooks.h"
#include "network/NetInteligentObject.h"
#include "network/Network.h"
#include "platform/listing/ListingSettings.h"
#include "platform/win/Clock.h"
#include "platform/win/Module.h"
#include "tests/common/TestCommon.h"
#include "tests/network/helpers/DemoServerInfo.h"

namespace {

std::vector<u32> Events;
std::vector<std::string> Infos;
std::vector<u32> Echoes;
std::vector<std::string> Found;

void Record(u32 id, void* data) {
  Events.push_back(id);
  if (id == EV_NET_PLAYER_INFO) Infos.push_back(static_cast<sPlayerInfo*>(data)->userInfo);
  if (id == EV_NET_SERVER_FOUND) Found.push_back(static_cast<const char*>(data));
  if (id != EV_NET_DATA) return;
  sNetDatas* datas = static_cast<sNetDatas*>(data);
  for (u32 i = 0; i < datas->count; ++i) {
    sNetMessage& m = datas->first[i];
    if (m.inUse) Echoes.push_back(m.buffer.ReadUnsignedINT(32));
    m.inUse = 0;
  }
  delete datas;
}

bool Seen(u32 id) {
  for (u32 e : Events)
    if (e == id) return true;
  return false;
}

// The process-wide settings of a session test, put back however the test ends: a failed ASSERT returns early.
class cSessionSettings {
 public:
  explicit cSessionSettings(NetOwnAddressHook ownAddress) {
    SetNetOwnAddressHook(ownAddress);
    SetNetPostEventHook(Record);
    cVariables::CreateAVar("Network.Bandwidth", 2);
  }
  ~cSessionSettings() {
    SetNetPostEventHook(nullptr);
    SetNetOwnAddressHook(nullptr);
    cVariables::UnregisterAVar("Network.Bandwidth");
  }
};

// The whole session against the peer program; the log stays open for the caller's checks.
void PlaySession(const test::cTempDir& dir) {
  Events.clear();
  Infos.clear();
  Echoes.clear();
  Found.clear();
  // The peer writes its own log in a folder of its own: two writers of one "debug.log" overwrite each other's lines.
  const std::string peerFolder = dir.File("peer");
  std::filesystem::create_directory(peerFolder);
  const long peer = platform::StartProcess(platform::ProgramFolder() + "/SessionPeer", {}, peerFolder);
  ASSERT_GT(peer, 0);

  test::WriteFile(dir.File("Listing.txt"), "GameName=ravonix3\nBroadcast=127.255.255.255\n");
  std::optional<test::cEnvOverride> settingsFile{std::in_place, "RAVX_LISTING_SETTINGS", dir.File("Listing.txt")};
  listing::ReloadSettings();
  {
    const cSessionSettings settings([] { return "127.0.1.1"; });
    cComm comm;
    comm.Init();
    ASSERT_TRUE(comm.StartSession(nullptr));
    comm.client.SetUserInfo("\"Net\"");
    auto pumpUntil = [&](auto done, u32 ms) {
      const u32 start = timeGetTime();
      while (!done() && timeGetTime() - start < ms) {
        comm.client.ProcessMessages();
        comm.client.SendOutMessages();
        Sleep(5);
      }
      return done();
    };
    // The peer may still be starting on a busy machine: search again until it answers.
    for (int tries = 0; tries < 20 && Found.empty(); ++tries) {
      comm.client.SearchServer(false);
      pumpUntil([&] { return !Found.empty(); }, 500);
    }
    ASSERT_FALSE(Found.empty());
    EXPECT_EQ(Found[0].rfind("127.0.0.1:60005 \"            Peer\" 1/4 \"Demo\" ", 0), 0u) << Found[0];
    comm.client.Login(Found[0].c_str());
    ASSERT_TRUE(pumpUntil([&] { return comm.client.State() == NET_CLIENT_LOGGED_IN; }, 8000));
    EXPECT_TRUE(pumpUntil([&] { return Infos.size() >= 4; }, 3000));
    EXPECT_EQ(comm.client.LoginRecord().slot, 1);
    EXPECT_STREQ(comm.client.LoginRecord().playerInfos[0].userInfo, "\"PeerBot\"");
    EXPECT_STREQ(comm.client.LoginRecord().playerInfos[1].userInfo, "\"Net\"");

    sNetMessage m{NET_TARGET_SERVER, 0, 0, {}};
    m.buffer.WriteDword(0xABCD1234);
    comm.client.Send(&m);
    EXPECT_TRUE(pumpUntil([&] { return !Echoes.empty(); }, 3000));
    EXPECT_EQ(Echoes, std::vector<u32>{0xABCD1234});

    comm.client.Logout(0);
    EXPECT_TRUE(pumpUntil([&] { return Seen(EV_NET_CLIENT_LOST); }, 3000));
    comm.Done();
  }
  DWORD code = 99;
  EXPECT_TRUE(platform::WaitProcess(peer, &code, 10000));
  EXPECT_EQ(code, 0u);
  settingsFile.reset();
  listing::ReloadSettings();
}

TEST(SessionProcesses, LoginConfigurationsMessagesAndLogout) {
  test::cTempDir dir;
  logOpen();
  PlaySession(dir);
  logClose();
}

// Another game on this machine holds the client's port: the client takes another and still plays.
TEST(SessionProcesses, AClientWhosePortIsTakenPlaysFromAnother) {
  test::cTempDir dir;
  logOpen();
  cNetwork holder;
  // The address the session takes too: the machine's own name need not resolve (a root without /etc/hosts).
  SetNetOwnAddressHook([] { return "127.0.1.1"; });
  holder.Init();
  SetNetOwnAddressHook(nullptr);
  ASSERT_TRUE(holder.IsInited());
  const sSocketAddr held = holder.OpenSocket(NET_CLIENT_PORT);
  ASSERT_NE(held.socket, winsock::INVALID_SOCKET);
  PlaySession(dir);
  EXPECT_NE(test::ReadFile("debug.log").find("---\tcNetClient: port 60006 is taken, the client uses another."),
            std::string::npos);
  holder.CloseSocket(held);
  holder.Done();
  logClose();
}

// A listen server (a server and its own client in one program) and a second program joining it, both on a machine
// whose only address is 127.0.0.1 (a namespace with the loopback device alone): the own client reaches its server
// through the loopback queues, the second program through the sockets, by address with or without the port; and
// the second program hears of the host's end.
class ListenJoin : public testing::TestWithParam<const char*> {};

TEST_P(ListenJoin, BothClientsOfASharedAddressLogIn) {
  test::cTempDir dir;
  logOpen();
  {
    const cSessionSettings settings([] { return "127.0.0.1"; });
    cComm host, guest;
    host.Init();
    guest.Init();
    const sServerInfo info = DemoServerInfo("Host");
    ASSERT_TRUE(host.StartSession(&info));
    ASSERT_TRUE(guest.StartSession(nullptr));
    host.client.SetUserInfo("\"Host\"");
    guest.client.SetUserInfo("\"Guest\"");
    host.client.Login("localhost");
    guest.client.Login(GetParam());
    const u32 start = timeGetTime();
    auto loggedIn = [&] {
      return host.client.State() == NET_CLIENT_LOGGED_IN && guest.client.State() == NET_CLIENT_LOGGED_IN;
    };
    while (!loggedIn() && timeGetTime() - start < 8000) {
      for (cComm* c : {&host, &guest}) {
        c->client.ProcessMessages();
        c->client.SendOutMessages();
      }
      host.server.ProcessMessages();
      host.server.SendOutMessages();
      Sleep(5);
    }
    ASSERT_TRUE(loggedIn()) << "host " << host.client.State() << ", guest " << guest.client.State();
    int remote = 0, own = 0;
    for (int i = 0; i < 4; ++i) {
      const sNetClientSlot* slot = host.server.Slot(i);
      if (!slot || slot->state != NET_SLOT_CONNECTED || slot->bot || !slot->channel) continue;
      (host.transport.IsOwnPeer(slot->channel->address) ? own : remote) += 1;
    }
    EXPECT_EQ(own, 1);
    EXPECT_EQ(remote, 1);
    EXPECT_EQ(host.transport.Refused(NET_REFUSED_UNKNOWN_PEER), 0u);
    // A host that closes without a shutdown (its program ends) still tells the guest, which need not time out; the
    // guest's replicated objects leave its channel then, as their owners may go before the session closes.
    auto object = std::make_unique<cNetInteligentObject>();
    ASSERT_NE(guest.client.Channel(), nullptr);
    guest.client.AddInteligentObject(object.get());
    ASSERT_EQ(guest.client.Channel()->objects, object.get());
    Events.clear();
    host.Done();
    const u32 closed = timeGetTime();
    while (!Seen(EV_NET_CLIENT_LOST) && timeGetTime() - closed < 3000) {
      guest.client.ProcessMessages();
      guest.client.SendOutMessages();
      Sleep(5);
    }
    EXPECT_TRUE(Seen(EV_NET_CLIENT_LOST));
    ASSERT_NE(guest.client.Channel(), nullptr);
    EXPECT_EQ(guest.client.Channel()->objects, nullptr);
    object.reset();
    guest.Done();
  }
  logClose();
}

INSTANTIATE_TEST_SUITE_P(Addresses, ListenJoin, testing::Values("127.0.0.1", "localhost:60005"),
                         [](const auto& info) { return info.index == 0 ? "Address" : "NameAndPort"; });

}  // namespace
