// Hostile datagrams against the listing kit and the master service: everything bounded, nothing applied in
// part, answers limited. Sockets only on 127.0.0.1, on ports the system picks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/listing/ListMaster.h"
#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSettings.h"
#include "platform/listing/ListingSocket.h"
#include "platform/listing/NatNegotiation.h"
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
    ReloadSettings();
    platform::UseManualClock(5000);
    // No look-up leaves the machine: one name stands for two masters, every other is unknown.
    previousResolver = platform::SetResolver([](const char* name, u32* addresses, int capacity) {
      if (std::string(name) != "masters.test" || capacity < 2) return 0;
      addresses[0] = winsock::inet_addr("127.0.0.5");
      addresses[1] = winsock::inet_addr("127.0.0.6");
      return 2;
    });
  }
  // The settings with the master at 127.0.0.1:port.
  void MasterAt(int port) {
    test::WriteFile(dir.File("Listing.txt"), "GameName=ravonix3\nMaster=127.0.0.1:" + std::to_string(port) +
                                                 "\nBroadcast=127.255.255.255\nMaxServers=20000\n");
    ReloadSettings();
  }
  void TearDown() override {
    platform::SetResolver(previousResolver);
    platform::UseSystemClock();
    settingsFile.reset();
    ReloadSettings();
  }
  test::cTempDir dir;
  platform::tResolver previousResolver = nullptr;
  std::optional<test::cEnvOverride> settingsFile{std::in_place, "RAVX_LISTING_SETTINGS", dir.File("Listing.txt")};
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
  // Several masters: a list, and a name that stands for several addresses; the first is the browsers'.
  const struct {
    const char* line;
    bool clean;
    std::vector<std::string> masters;
  } cases[] = {
      {"127.0.0.9:27900", true, {"127.0.0.9:27900"}},
      {"masters.test:27900", true, {"127.0.0.5:27900", "127.0.0.6:27900"}},
      {"127.0.0.9:1, masters.test:2", true, {"127.0.0.9:1", "127.0.0.5:2", "127.0.0.6:2"}},
      {"masters.test:1,masters.test:2,masters.test:3", true,
       {"127.0.0.5:1", "127.0.0.6:1", "127.0.0.5:2", "127.0.0.6:2"}},
      {"unknown.test:27900,127.0.0.9:5", false, {"127.0.0.9:5"}},
      {"127.0.0.9:0,127.0.0.9:70000,127.0.0.9:5x,127.0.0.9", false, {}},
  };
  for (const auto& c : cases) {
    test::WriteFile(dir.File("Listing.txt"), std::string("Master=") + c.line + "\n");
    EXPECT_EQ(LoadSettings(&s), c.clean) << c.line;
    std::vector<std::string> masters;
    for (int i = 0; i < s.masterCount; ++i)
      masters.push_back(std::string(winsock::inet_ntoa(s.masterAddresses[i])) + ":" +
                        std::to_string(winsock::ntohs(s.masterPorts[i])));
    EXPECT_EQ(masters, c.masters) << c.line;
    EXPECT_EQ(s.masterAddress, s.masterCount ? s.masterAddresses[0] : 0u) << c.line;
    for (int i = 0; i < s.masterCount; ++i) EXPECT_TRUE(IsMaster(s, s.masterAddresses[i], s.masterPorts[i]));
    EXPECT_FALSE(IsMaster(s, winsock::inet_addr("127.0.0.7"), winsock::htons(27900))) << c.line;
  }
}

int Reasons[8];
int LastPing = -1;
void CountReasons(cServerBrowser*, int reason, sListedServer* server, void*) {
  ++Reasons[reason & 7];
  if (server) LastPing = ServerGetPing(server);
}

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
      w.U16(9);  // the discard port: nothing answers the queries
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
      {"answer from a server never queried", answer(1, 1, 0), LOOPBACK, winsock::htons(9)},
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
  // Too many keys, cut short, or whole but with a guessed nonce (the first a counter would give).
  for (const std::vector<u8>& bad : {answer(200, 0, 0), answer(3, 1, 200), answer(1, 1, 0)})
    b->Handle(bad.data(), int(bad.size()), LOOPBACK, winsock::htons(9));
  EXPECT_EQ(Reasons[REASON_ADDED], 0);
  // Servers that never answer are reported gone, once; their handles stay with the browser.
  platform::AdvanceManualClock(cServerBrowser::QUERY_TIMEOUT_MS);
  b->Think();
  b->Think();
  EXPECT_EQ(Reasons[REASON_DELETED], 2);
  EXPECT_EQ(b->ServerCount(), 2);
  cServerBrowser::Free(b);
}

TEST(ListingValues, NumbersAreWholeOrTheDefault) {
  sListedServer server{};
  char values[MAX_KEY][MAX_TEXT + 1] = {};
  server.keys = values;
  server.hasKey[KEY_GAMEVER] = true;
  const struct {
    const char* text;
    int expected;
  } cases[] = {{"850", 850}, {"-3", -3}, {"850x", -1}, {"", -1}, {"0x352", -1}, {"99999999999", -1},
               {"-99999999999", -1}, {"2147483647", 2147483647}};
  for (const auto& c : cases) {
    std::snprintf(server.keys[KEY_GAMEVER], sizeof(server.keys[0]), "%s", c.text);
    EXPECT_EQ(ServerGetIntValue(&server, KEY_GAMEVER, -1), c.expected) << c.text;
  }
  EXPECT_EQ(ServerGetIntValue(&server, KEY_MAPNAME, 7), 7);
  EXPECT_EQ(ServerGetIntValue(&server, 400, 7), 7);
}

std::vector<u8> Answer(u32 nonce) {
  cPacketWriter w(PACKET_ANSWER);
  w.U32(nonce);
  w.U32(0);
  w.U16(0);
  w.U8(1);
  w.U8(KEY_HOSTNAME);
  w.Text("Host");
  return Bytes(w);
}

// A local-network search takes answers from any address, so its nonce is all that tells a real answer from a
// forged one: a fresh, unguessable one for every search.
TEST_F(ListingKit, LocalSearchTakesOnlyAnswersWithItsNonce) {
  std::fill(std::begin(Reasons), std::end(Reasons), 0);
  cServerBrowser* b = cServerBrowser::New("ravonix3", "ravonix3", "abcdef", 0, 30, 1, CountReasons, nullptr);
  b->LANUpdate(true, 9, 9);  // the discard port: nothing on this machine answers
  const u32 first = b->SearchNonce();
  const u16 port = winsock::htons(60005);
  for (const u32 guess : {0u, 5000u, first + 1, first ^ 0x80000000u}) {
    const std::vector<u8> forged = Answer(guess);
    b->Handle(forged.data(), int(forged.size()), LOOPBACK, port);
  }
  EXPECT_EQ(b->ServerCount(), 0);
  const std::vector<u8> real = Answer(first);
  b->Handle(real.data(), int(real.size()), LOOPBACK, port);
  EXPECT_EQ(Reasons[REASON_ADDED], 1);
  // The ping is the browser's own measure, whatever the answer carries.
  platform::AdvanceManualClock(30);
  b->LANUpdate(true, 9, 9);
  EXPECT_NE(b->SearchNonce(), first);
  b->Handle(real.data(), int(real.size()), LOOPBACK, port);  // an answer to the earlier search
  EXPECT_EQ(Reasons[REASON_UPDATED], 0);
  platform::AdvanceManualClock(12);
  const std::vector<u8> again = Answer(b->SearchNonce());
  b->Handle(again.data(), int(again.size()), LOOPBACK, port);
  EXPECT_EQ(Reasons[REASON_UPDATED], 1);
  EXPECT_EQ(LastPing, 12);
  EXPECT_EQ(b->ServerCount(), 1);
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

std::vector<u8> Reply(u32 challenge) {
  cPacketWriter w(PACKET_CHALLENGE_REPLY);
  w.U32(challenge);
  w.Text("ravonix3");
  return Bytes(w);
}

// The challenge is a keyed hash of address, port and time: a heartbeat leaves nothing behind, and only the
// answer from the address it was sent to lists a server.
TEST_F(ListingKit, MasterListsOnlyWhatAnsweredItsChallenge) {
  cListMaster master;
  master.maxListed = 3;
  ASSERT_TRUE(master.Open(LOOPBACK, 0, "ravonix3"));
  const u32 a = winsock::inet_addr("127.0.3.1"), b = winsock::inet_addr("127.0.3.2");
  const u32 now = timeGetTime();
  cPacketWriter beat(PACKET_HEARTBEAT);
  beat.Text("ravonix3");
  for (u32 i = 0; i < 2000; ++i) master.Handle(beat.Data(), beat.Length(), LOOPBACK + (i << 16), 5);
  const u32 right = master.Challenge(a, 7, now);
  const struct {
    const char* name;
    u32 challenge;
    u32 from;
    u16 port;
  } forged[] = {{"guessed", 12345, a, 7},
                {"another port's", master.Challenge(a, 8, now), a, 7},
                {"another address's", master.Challenge(b, 7, now), a, 7},
                {"sent from elsewhere", right, b, 7},
                {"an old one", master.Challenge(a, 7, now - 2 * cListMaster::CHALLENGE_PERIOD_MS), a, 7}};
  for (const auto& f : forged) {
    const std::vector<u8> reply = Reply(f.challenge);
    master.Handle(reply.data(), int(reply.size()), f.from, f.port);
    EXPECT_EQ(master.Listed(), 0) << f.name;
  }
  // The right answer holds into the next period; answered again it refreshes the entry, not a second one.
  platform::AdvanceManualClock(cListMaster::CHALLENGE_PERIOD_MS);
  for (int i = 0; i < 2; ++i) {
    const std::vector<u8> reply = Reply(right);
    master.Handle(reply.data(), int(reply.size()), a, 7);
  }
  EXPECT_EQ(master.Listed(), 1);
  // A full table keeps its servers.
  for (u16 port = 20; port < 25; ++port) {
    const std::vector<u8> reply = Reply(master.Challenge(b, port, timeGetTime()));
    master.Handle(reply.data(), int(reply.size()), b, port);
  }
  EXPECT_EQ(master.Listed(), 3);
  // Entries expire without answered heartbeats.
  platform::AdvanceManualClock(master.expiryMs + 1000);
  master.Think();
  EXPECT_EQ(master.Listed(), 0);
  master.Close();
}

// The lengths of the datagrams waiting on a socket.
std::vector<int> Drain(winsock::SOCKET s) {
  std::vector<int> lengths;
  u8 data[MAX_PACKET_BYTES];
  u32 address;
  u16 port;
  for (int idle = 0; idle < 5; ++idle, std::this_thread::sleep_for(std::chrono::milliseconds(1)))
    for (int got; (got = Receive(s, data, sizeof(data), &address, &port)) >= 0; idle = 0) lengths.push_back(got);
  return lengths;
}

u16 PortOf(winsock::SOCKET s) {
  winsock::SOCKADDR_IN local;
  int size = sizeof(local);
  return winsock::getsockname(s, &local, &size) == 0 ? local.sin_port : 0;
}

std::vector<u8> PageRequest(u32 offset, int length) {
  cPacketWriter w(PACKET_LIST_REQUEST);
  w.Text("ravonix3");
  w.U8(LIST_VERSION);
  w.U32(offset);
  w.PadTo(length);
  return Bytes(w);
}

// No answer of the master outweighs its request, and a source that floods is limited while the others are
// answered.
TEST_F(ListingKit, MasterAnswersAreBoundedBySizeAndSource) {
  cListMaster master;
  ASSERT_TRUE(master.Open(LOOPBACK, 0, "ravonix3"));
  for (u32 i = 0; i < 500; ++i) {
    const u32 address = winsock::htonl(0x7F010001u + i);
    const std::vector<u8> reply = Reply(master.Challenge(address, 9, timeGetTime()));
    master.Handle(reply.data(), int(reply.size()), address, 9);
  }
  ASSERT_EQ(master.Listed(), 500);
  const winsock::SOCKET own = OpenSocket(0, 0);  // on every address: the answers go to 127.x
  const u16 port = PortOf(own);
  for (const int length : {21, 24, 30, 100, 1000, LIST_REQUEST_BYTES, MAX_PACKET_BYTES}) {
    const std::vector<u8> request = PageRequest(400, length);
    master.Handle(request.data(), int(request.size()), LOOPBACK, port);
    const std::vector<int> got = Drain(own);
    EXPECT_LE(got.size(), 1u) << length;
    for (const int n : got) EXPECT_LE(n, length) << length;
    if (length >= LIST_REQUEST_BYTES) {
      EXPECT_EQ(got, std::vector<int>{LIST_HEAD_BYTES + LIST_TAIL_BYTES + 100 * 6});
    }
  }
  cPacketWriter beat(PACKET_HEARTBEAT);
  beat.Text("ravonix3");
  EXPECT_LE(HEADER_BYTES + 4, beat.Length());  // a challenge is shorter than a heartbeat
  const struct {
    const char* name;
    std::vector<u8> datagram;
    int burst;
  } floods[] = {{"pages", PageRequest(0, LIST_REQUEST_BYTES), cListMaster::PAGE_ADDRESS_BURST},
                {"heartbeats", Bytes(beat), cListMaster::HEARTBEAT_ADDRESS_BURST}};
  // Offered a few at a time, so the socket's buffer never overflows.
  auto offer = [&](const std::vector<u8>& datagram, u32 from, u32 step, int count) {
    size_t answers = 0;
    for (int i = 0; i < count; ++i) {
      master.Handle(datagram.data(), int(datagram.size()), winsock::htonl(from + u32(i) * step), port);
      if (i % 32 == 31 || i + 1 == count) answers += Drain(own).size();
    }
    return answers;
  };
  for (const auto& f : floods) {
    platform::AdvanceManualClock(60000);
    EXPECT_EQ(offer(f.datagram, 0x7F000701u, 0, 1000), size_t(f.burst)) << f.name;
    EXPECT_EQ(offer(f.datagram, 0x7F020001u, 1, 300), 300u) << f.name;
  }
  winsock::closesocket(own);
  master.Close();
}

// The heartbeat limits hold a steady refresh of 10,000 servers every 30 seconds, each from its own address.
TEST(ListingLimits, SteadyRefreshIsTakenAndBurstsAreBounded) {
  cRateLimiter limiter(cListMaster::HEARTBEATS_PER_ADDRESS, cListMaster::HEARTBEATS_PER_SECOND,
                       cListMaster::HEARTBEAT_ADDRESS_BURST, cListMaster::HEARTBEAT_BURST, 16384);
  int taken = 0;
  const int offered = 10000 * 2;
  for (int i = 0; i < offered; ++i)
    taken += limiter.Allow(0x0100007Fu + (u32(i % 10000) << 8), u32(i) * 3);  // 333 a second
  EXPECT_GE(taken, offered * 99 / 100);
  // 10,000 in half a second: the burst and half a second's refill, no more.
  cRateLimiter fresh(cListMaster::HEARTBEATS_PER_ADDRESS, cListMaster::HEARTBEATS_PER_SECOND,
                     cListMaster::HEARTBEAT_ADDRESS_BURST, cListMaster::HEARTBEAT_BURST, 16384);
  fresh.Reset(1000);
  taken = 0;
  for (int i = 0; i < 10000; ++i) taken += fresh.Allow(0x0100007Fu + (u32(i) << 8), 1000 + u32(i) / 20);
  EXPECT_GE(taken, cListMaster::HEARTBEAT_BURST);
  EXPECT_LE(taken, cListMaster::HEARTBEAT_BURST + cListMaster::HEARTBEATS_PER_SECOND / 2);
}

u32 ReceiveChallenge(winsock::SOCKET s) {
  u8 data[MAX_PACKET_BYTES];
  u32 address;
  u16 port;
  for (int i = 0; i < 200; ++i) {
    const int got = Receive(s, data, sizeof(data), &address, &port);
    if (got > 0) {
      cPacketReader r(data, got);
      const u32 challenge = r.U32();
      return r.Ok() && r.Type() == PACKET_CHALLENGE ? challenge : 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

// A sender that forges its source address never sees the challenge: it must not be able to work it out from
// the ones it got at its own address. And a short list request never brings a long list back more than a few
// times a second.
TEST_F(ListingKit, MasterChallengesAreUnguessableAndListsLimited) {
  cListMaster master;
  ASSERT_TRUE(master.Open(LOOPBACK, 0, "ravonix3"));
  const winsock::SOCKET own = OpenSocket(0, 0);  // on every address: the list answers go to 127.0.0.x
  winsock::SOCKADDR_IN local;
  int size = sizeof(local);
  ASSERT_EQ(winsock::getsockname(own, &local, &size), 0);
  cPacketWriter beat(PACKET_HEARTBEAT);
  beat.Text("ravonix3");
  master.Handle(beat.Data(), beat.Length(), LOOPBACK, local.sin_port);
  const u32 seen = ReceiveChallenge(own);
  ASSERT_NE(seen, 0u);
  // The victim's heartbeat, then replies with what a counter or a linear generator would have given next.
  const u32 victim = winsock::inet_addr("127.0.0.9");
  master.Handle(beat.Data(), beat.Length(), victim, 7);
  for (const u32 guess : {seen, seen + 1, seen * 1664525u + 1013904223u}) {
    cPacketWriter reply(PACKET_CHALLENGE_REPLY);
    reply.U32(guess);
    reply.Text("ravonix3");
    master.Handle(reply.Data(), reply.Length(), victim, 7);
  }
  EXPECT_EQ(master.Listed(), 0);
  cPacketWriter reply(PACKET_CHALLENGE_REPLY);
  reply.U32(seen);
  reply.Text("ravonix3");
  master.Handle(reply.Data(), reply.Length(), LOOPBACK, local.sin_port);
  EXPECT_EQ(master.Listed(), 1);

  // List requests: a few per source, a bounded number in all, each second.
  auto lists = [&](u32 from, int count) {
    cPacketWriter request(PACKET_LIST_REQUEST);
    request.Text("ravonix3");
    for (int i = 0; i < count; ++i) master.Handle(request.Data(), request.Length(), from, local.sin_port);
    int got = 0;
    u8 data[MAX_PACKET_BYTES];
    u32 address;
    u16 port;
    for (int i = 0; i < 5; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(1)))
      while (Receive(own, data, sizeof(data), &address, &port) > 0) ++got;
    return got;
  };
  EXPECT_EQ(lists(LOOPBACK, 20), cListMaster::LISTS_PER_ADDRESS);
  platform::AdvanceManualClock(1000);
  int total = 0;
  for (u32 i = 0; i < 100; ++i) total += lists(LOOPBACK + (i << 24), 1);
  EXPECT_EQ(total, cListMaster::LISTS_PER_SECOND);
  winsock::closesocket(own);
  master.Close();
}

// 10,000 servers are all listed, and a browser that walks the pages gets each of them once.
TEST_F(ListingKit, BrowserWalksEveryPageOfALongList) {
  cListMaster master;
  ASSERT_TRUE(master.Open(LOOPBACK, 0, "ravonix3"));
  MasterAt(master.Port());
  constexpr u32 SERVERS = 10000;
  for (u32 i = 0; i < SERVERS; ++i) {
    // Distinct addresses in 127/8, the discard port: nothing answers the browser's queries.
    const u32 address = winsock::htonl(0x7F000000u | (i + 256));
    const std::vector<u8> reply = Reply(master.Challenge(address, winsock::htons(9), timeGetTime()));
    master.Handle(reply.data(), int(reply.size()), address, winsock::htons(9));
  }
  ASSERT_EQ(master.Listed(), int(SERVERS));
  cServerBrowser* b = cServerBrowser::New("ravonix3", "ravonix3", "", 0, 10, 1, CountReasons, nullptr);
  b->Update(true, true, nullptr, 0, nullptr);
  int lastReceived = 0;
  bool steady = true;
  for (int i = 0; i < 2000 && !b->ListComplete(); ++i) {
    master.Think();
    b->Think();
    steady = steady && b->ListReceived() >= lastReceived;
    lastReceived = b->ListReceived();
    if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(b->ListComplete());
  EXPECT_TRUE(steady);
  EXPECT_EQ(b->ListTotal(), int(SERVERS));
  EXPECT_EQ(b->ListReceived(), int(SERVERS));
  EXPECT_EQ(b->ServerCount(), int(SERVERS));
  cServerBrowser::Free(b);

  // The cap of the settings holds.
  test::WriteFile(dir.File("Listing.txt"), "Master=127.0.0.1:" + std::to_string(master.Port()) + "\nMaxServers=450\n");
  ReloadSettings();
  b = cServerBrowser::New("ravonix3", "ravonix3", "", 0, 10, 1, CountReasons, nullptr);
  b->Update(true, true, nullptr, 0, nullptr);
  for (int i = 0; i < 500 && !b->ListComplete(); ++i) {
    master.Think();
    b->Think();
  }
  EXPECT_EQ(b->ServerCount(), 450);
  cServerBrowser::Free(b);
  master.Close();
}

struct sNatOutcome {
  int calls = 0;
  int result = -1;
  sNatAddress remote{0, 0};
};
void NatDone(int result, winsock::SOCKET, const sNatAddress* remote, void* user) {
  sNatOutcome* o = static_cast<sNatOutcome*>(user);
  ++o->calls;
  o->result = result;
  if (remote) o->remote = *remote;
}

// Two sockets on 127.0.0.1 introduced by the master: each learns the other's address and a shared cookie, and
// their datagrams meet. A cookie the master does not know, or a server that never takes part, ends it with the
// failure results.
TEST_F(ListingKit, NatNegotiationThroughTheMaster) {
  cListMaster master;
  ASSERT_TRUE(master.Open(LOOPBACK, 0, "ravonix3"));
  MasterAt(master.Port());
  const winsock::SOCKET client = OpenSocket(LOOPBACK, 0), server = OpenSocket(LOOPBACK, 0);
  const winsock::SOCKET browserSocket = OpenSocket(LOOPBACK, 0);
  const u16 serverPort = PortOf(server);
  const std::vector<u8> reply = Reply(master.Challenge(LOOPBACK, serverPort, timeGetTime()));
  master.Handle(reply.data(), int(reply.size()), LOOPBACK, serverPort);
  ASSERT_EQ(master.Listed(), 1);
  const struct {
    const char* name;
    u32 sent;        // the cookie sent through the master
    u32 registered;  // the one the client's negotiation carries
    bool serverTakesPart;
    int result;
  } cases[] = {{"introduced", 1001, 1001, true, NAT_SUCCESS},
               {"a cookie the master does not know", 1002, 7777, true, NAT_INIT_TIMEOUT},
               {"a server that does not take part", 1003, 1003, false, NAT_DEADBEAT_PARTNER}};
  for (const auto& c : cases) {
    cNatNegotiation clientSide, serverSide;
    sNatOutcome clientOutcome, serverOutcome;
    cPacketWriter cookie(PACKET_COOKIE);
    cookie.U32(LOOPBACK);
    cookie.U16(winsock::ntohs(serverPort));
    cookie.U32(c.sent);
    SendTo(browserSocket, LOOPBACK, winsock::htons(u16(master.Port())), cookie.Data(), cookie.Length());
    clientSide.Begin(client, int(c.registered), 0, nullptr, NatDone, &clientOutcome);
    auto pump = [&](winsock::SOCKET s, cNatNegotiation& side, bool serverSocket) {
      u8 data[MAX_PACKET_BYTES];
      u32 address;
      u16 port;
      for (int got; (got = Receive(s, data, sizeof(data), &address, &port)) >= 0;) {
        cPacketReader r(data, got);
        // The master's forwarded cookie starts the server's side, as the reporting callback does.
        if (serverSocket && r.Ok() && r.Type() == PACKET_COOKIE_FORWARD) {
          const u32 forwarded = r.U32();
          if (c.serverTakesPart) side.Begin(server, int(forwarded), 1, nullptr, NatDone, &serverOutcome);
        } else if (HasPrefix(data, got, NAT_MAGIC)) {
          side.ProcessData(data, got, address, port);
        }
      }
      side.Think();
    };
    for (int i = 0; i < 200 && !clientOutcome.calls; ++i) {
      platform::AdvanceManualClock(50);
      master.Think();
      pump(server, serverSide, true);
      pump(client, clientSide, false);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(clientOutcome.calls, 1) << c.name;
    EXPECT_EQ(clientOutcome.result, c.result) << c.name;
    if (c.result == NAT_SUCCESS) {
      EXPECT_EQ(clientOutcome.remote.address, LOOPBACK);
      EXPECT_EQ(clientOutcome.remote.port, serverPort);
      for (int i = 0; i < 5 && !serverOutcome.calls; ++i) pump(server, serverSide, true);
      EXPECT_EQ(serverOutcome.result, NAT_SUCCESS);
      EXPECT_EQ(serverOutcome.remote.port, PortOf(client));
    }
  }
  for (const winsock::SOCKET s : {client, server, browserSocket}) winsock::closesocket(s);
  master.Close();
}

// Several masters: a server heartbeats to each and answers each one's challenge, so every master lists it.
TEST_F(ListingKit, ServersHeartbeatToEveryMaster) {
  cListMaster first, second;
  ASSERT_TRUE(first.Open(winsock::inet_addr("127.0.0.5"), 0, "ravonix3"));
  ASSERT_TRUE(second.Open(winsock::inet_addr("127.0.0.6"), 0, "ravonix3"));
  test::WriteFile(dir.File("Listing.txt"), "Master=127.0.0.5:" + std::to_string(first.Port()) +
                                               ",127.0.0.6:" + std::to_string(second.Port()) + "\n");
  ReloadSettings();
  const winsock::SOCKET s = OpenSocket(LOOPBACK, 0);
  cQueryReport report;
  sQueryCallbacks cb{};
  cb.serverKey = [](int key, cKeyBuffer* b, void*) { b->AddInt(key); };
  cb.keyList = [](int, cKeyList* keys, void*) { keys->Add(1); };
  ASSERT_EQ(report.Start(s, 60005, "ravonix3", "abcdef", true, true, cb, nullptr), 0);
  for (int i = 0; i < 100 && (first.Listed() == 0 || second.Listed() == 0); ++i) {
    report.Think();
    first.Think();
    second.Think();
    u8 data[MAX_PACKET_BYTES];
    u32 address;
    u16 port;
    for (int got; (got = Receive(s, data, sizeof(data), &address, &port)) >= 0;)
      report.ParseQuery(data, got, address, port);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(first.Listed(), 1);
  EXPECT_EQ(second.Listed(), 1);
  report.Shutdown();
  winsock::closesocket(s);
}

}  // namespace
