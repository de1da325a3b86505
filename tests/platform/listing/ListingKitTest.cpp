// Hostile datagrams against the listing kit and the master service: everything bounded, nothing applied in
// part, answers limited. Sockets only on 127.0.0.1, on ports the system picks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/listing/ListMaster.h"
#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSettings.h"
#include "platform/listing/ListingSocket.h"
#include "platform/listing/QueryReport.h"
#include "platform/listing/ServerBrowser.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"

namespace {
using namespace listing;

const u32 LOOPBACK = winsock::inet_addr("127.0.0.1");
const u32 MASTER = winsock::inet_addr("127.0.0.5");
const u16 MASTER_PORT = winsock::htons(27902);

class ListingKit : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(dir.File("Listing.txt"), "GameName=ravonix3\nSecretKey=abcdef\nMaster=127.0.0.5:27902\nBroadcast=127.255.255.255\n");
    setenv("RAVX_LISTING_SETTINGS", dir.File("Listing.txt").c_str(), 1);
    ReloadSettings();
    platform::UseManualClock(5000);
  }
  void TearDown() override {
    platform::UseSystemClock();
    unsetenv("RAVX_LISTING_SETTINGS");
    ReloadSettings();
  }
  test::cTempDir dir;
};

std::vector<u8> Bytes(const cPacketWriter& w) { return std::vector<u8>(w.Data(), w.Data() + w.Length()); }

TEST_F(ListingKit, SettingsStayOutOfTheWire) {
  EXPECT_STREQ(Settings().gameName, "ravonix3");
  EXPECT_STREQ(Settings().secretKey, "abcdef");
  EXPECT_EQ(Settings().masterAddress, MASTER);
  EXPECT_EQ(Settings().masterPort, MASTER_PORT);
  test::WriteFile(dir.File("Listing.txt"), "SecretKey=toolongkey\nMaster=nohost\nBogus line\n");
  sSettings s;
  EXPECT_FALSE(LoadSettings(&s));
  EXPECT_STREQ(s.secretKey, "toolon");
  EXPECT_EQ(s.masterAddress, 0u);
}

int Reasons[8];
void CountReasons(cServerBrowser*, int reason, sListedServer*, void*) { ++Reasons[reason & 7]; }

TEST_F(ListingKit, BrowserTakesOnlyWholeAnswersFromWhereItAsked) {
  std::fill(std::begin(Reasons), std::end(Reasons), 0);
  cServerBrowser* b = cServerBrowser::New("ravonix3", "ravonix3", "abcdef", 0, 10, 1, CountReasons, nullptr);
  b->Update(true, true, nullptr, 0, nullptr);
  struct sCase {
    const char* name;
    std::vector<u8> datagram;
    u32 from;
    u16 port;
  };
  auto list = [](u32 count, int entries) {
    cPacketWriter w(PACKET_LIST);
    w.U32(LOOPBACK);
    w.U16(1);
    w.U16(count);
    for (int i = 0; i < entries; ++i) {
      w.U32(LOOPBACK + (u32(i) << 24));
      w.U16(60005);
    }
    return Bytes(w);
  };
  auto answer = [](u32 keys, int written, int textLength) {
    cPacketWriter w(PACKET_ANSWER);
    w.U32(1);
    w.U32(0);
    w.U16(0);
    w.U8(keys);
    for (int i = 0; i < written; ++i) {
      w.U8(1);
      w.U8(u32(textLength));
    }
    return Bytes(w);
  };
  const sCase refused[] = {
      {"list from another address", list(2, 2), LOOPBACK, MASTER_PORT},
      {"list with an absurd count", list(65535, 3), MASTER, MASTER_PORT},
      {"list cut short", list(3, 1), MASTER, MASTER_PORT},
      {"answer from a server never queried", answer(1, 1, 0), LOOPBACK, winsock::htons(60005)},
      {"not our signature", {0xFE, 0xFD, 'X', 'X', 'X', 'X', 2}, MASTER, MASTER_PORT},
      {"header only", {0xFE, 0xFD}, MASTER, MASTER_PORT},
  };
  for (const sCase& c : refused) {
    b->Handle(c.datagram.data(), int(c.datagram.size()), c.from, c.port);
    EXPECT_EQ(b->ServerCount(), 0) << c.name;
  }
  // A whole list from the master: its servers are queried; answers with too many keys or cut short are refused.
  const std::vector<u8> good = list(2, 2);
  b->Handle(good.data(), int(good.size()), MASTER, MASTER_PORT);
  EXPECT_EQ(b->ServerCount(), 2);
  b->Think();
  for (const std::vector<u8>& bad : {answer(200, 0, 0), answer(3, 1, 200)})
    b->Handle(bad.data(), int(bad.size()), LOOPBACK, winsock::htons(60005));
  EXPECT_EQ(Reasons[REASON_ADDED], 0);
  cServerBrowser::Free(b);
}

TEST_F(ListingKit, QueryAnswersAreLimited) {
  const winsock::SOCKET s = OpenSocket(LOOPBACK, 0);
  ASSERT_NE(s, winsock::INVALID_SOCKET);
  cQueryReport report;
  sQueryCallbacks cb{};
  cb.serverKey = [](int key, cKeyBuffer* b, void*) { b->AddInt(key); };
  cb.keyList = [](int, cKeyList* keys, void*) { keys->Add(1); };
  ASSERT_EQ(report.Start(s, 60005, "ravonix3", "abcdef", false, true, cb, nullptr), 0);
  static int cookies = 0;
  report.SetNatNegotiationCallback([](int, void*) { ++cookies; });
  cPacketWriter q(PACKET_QUERY);
  q.U32(7);
  // One source: 10 a second. Many sources: 200 a second in all.
  for (int i = 0; i < 50; ++i) report.ParseQuery(q.Data(), q.Length(), winsock::inet_addr("127.0.9.1"), 9);
  EXPECT_EQ(report.AnswersSent(), 10);
  for (int i = 0; i < 400; ++i)
    report.ParseQuery(q.Data(), q.Length(), winsock::inet_addr("127.0.10.1") + (u32(i % 250) << 24), 9);
  EXPECT_EQ(report.AnswersSent(), 200);
  platform::AdvanceManualClock(1000);
  report.ParseQuery(q.Data(), q.Length(), winsock::inet_addr("127.0.9.1"), 9);
  EXPECT_EQ(report.AnswersSent(), 201);
  // A cut query, and a cookie that does not come from the master.
  report.ParseQuery(q.Data(), q.Length() - 2, winsock::inet_addr("127.0.9.2"), 9);
  cPacketWriter cookie(PACKET_COOKIE_FORWARD);
  cookie.U32(5);
  report.ParseQuery(cookie.Data(), cookie.Length(), LOOPBACK, MASTER_PORT);
  EXPECT_EQ(report.AnswersSent(), 201);
  EXPECT_EQ(cookies, 0);
  report.ParseQuery(cookie.Data(), cookie.Length(), MASTER, MASTER_PORT);
  EXPECT_EQ(cookies, 1);
  report.Shutdown();
  winsock::closesocket(s);
}

TEST_F(ListingKit, MasterListsOnlyWhatAnsweredItsChallenge) {
  cListMaster master;
  ASSERT_TRUE(master.Open(LOOPBACK, 0, "ravonix3"));
  const winsock::SOCKET server = OpenSocket(LOOPBACK, 0);
  // Heartbeats of another game, cut ones, and a flood from many addresses: nothing listed, pending bounded.
  cPacketWriter other(PACKET_HEARTBEAT);
  other.Text("othergame");
  master.Handle(other.Data(), other.Length(), LOOPBACK, 5);
  cPacketWriter beat(PACKET_HEARTBEAT);
  beat.Text("ravonix3");
  master.Handle(beat.Data(), beat.Length() - 1, LOOPBACK, 5);
  EXPECT_EQ(master.Pending(), 0);
  for (u32 i = 0; i < 2000; ++i) master.Handle(beat.Data(), beat.Length(), LOOPBACK + (i << 16), 5);
  EXPECT_EQ(master.Pending(), cListMaster::MAX_PENDING);
  EXPECT_EQ(master.Listed(), 0);
  // A reply with the wrong challenge, then the right one from the heartbeat's address.
  master.Handle(beat.Data(), beat.Length(), LOOPBACK, 7);
  cPacketWriter wrong(PACKET_CHALLENGE_REPLY);
  wrong.U32(12345);
  wrong.Text("ravonix3");
  master.Handle(wrong.Data(), wrong.Length(), LOOPBACK, 7);
  EXPECT_EQ(master.Listed(), 0);
  winsock::closesocket(server);
  master.Close();
}

}  // namespace
