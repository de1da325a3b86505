// The simulated network's bad-network model: its rates of loss and duplication, the delay and jitter every copy
// keeps to, the reordering that jitter brings, and the same fates again from the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win/Clock.h"
#include "tests/network/SimNetwork.h"

namespace test {
namespace {

struct sArrival {
  u32 index;
  u32 late;  // ms after it was sent
};

// Sends `count` numbered datagrams from one transport to another, one a millisecond, and collects what arrives.
std::vector<sArrival> Deliver(cSimLink& link, u32 count) {
  platform::UseManualClock(1000);
  cNetwork from, to;
  InitWithAddress(from, "127.0.1.1");
  InitWithAddress(to, "127.0.1.2");
  const int out = link.Open(&from, 5000);
  const int in = link.Open(&to, 5001);
  std::vector<u32> sentAt;
  std::vector<sArrival> arrived;
  const auto receive = [&] {
    u8 data[8];
    int bytes = 0;
    u32 address = 0;
    u16 port = 0;
    while (link.Receive(in, data, int(sizeof data), &bytes, &address, &port)) {
      u32 index = 0;
      std::memcpy(&index, data, sizeof index);
      arrived.push_back({index, timeGetTime() - sentAt[index]});
    }
  };
  for (u32 i = 0; i < count; ++i) {
    sentAt.push_back(timeGetTime());
    link.Send(out, winsock::inet_addr("127.0.1.2"), winsock::htons(5001), reinterpret_cast<const u8*>(&i), 4);
    platform::AdvanceManualClock(1);
    receive();
  }
  for (int ms = 0; ms < 1000; ++ms) {
    platform::AdvanceManualClock(1);
    receive();
  }
  link.Close(out);
  link.Close(in);
  platform::UseSystemClock();
  return arrived;
}

TEST(SimLink, LosesDuplicatesDelaysAndReordersAtItsRatesAndRepeatsFromItsSeed) {
  constexpr u32 COUNT = 4000;
  const struct {
    u32 loss, duplicate, delay, jitter;
  } cases[] = {{0, 0, 0, 0}, {0, 0, 200, 0}, {20, 5, 200, 40}, {50, 0, 10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("loss " + std::to_string(c.loss) + " duplicates " + std::to_string(c.duplicate) + " delay " +
                 std::to_string(c.delay) + " jitter " + std::to_string(c.jitter));
    const auto rates = [&](cSimLink& link) {
      link.lossPercent = c.loss;
      link.duplicatePercent = c.duplicate;
      link.delay = c.delay;
      link.jitter = c.jitter;
      link.seed = 78;
    };
    cSimLink link;
    rates(link);
    const std::vector<sArrival> arrived = Deliver(link, COUNT);
    // Each rate within four standard deviations of its draws.
    const auto near = [](int n, u32 percent) {
      const double expected = COUNT * percent / 100.0;
      const double spread = 4.0 * std::sqrt(COUNT * percent / 100.0 * (1.0 - percent / 100.0)) + 1.0;
      return std::abs(n - expected) <= spread;
    };
    EXPECT_TRUE(near(link.Lost(), c.loss)) << link.Lost();
    EXPECT_TRUE(near(link.Doubled(), c.duplicate)) << link.Doubled();
    EXPECT_EQ(arrived.size(), size_t(COUNT - link.Lost() + link.Doubled()));
    bool reordered = false;
    for (size_t i = 0; i < arrived.size(); ++i) {
      EXPECT_GE(arrived[i].late, c.delay);
      EXPECT_LE(arrived[i].late, c.delay + c.jitter + 1);
      if (i > 0 && arrived[i].index < arrived[i - 1].index) reordered = true;
    }
    EXPECT_EQ(reordered, c.jitter > 0);

    // The same seed, the same fates.
    cSimLink again;
    rates(again);
    const std::vector<sArrival> repeated = Deliver(again, COUNT);
    ASSERT_EQ(repeated.size(), arrived.size());
    for (size_t i = 0; i < arrived.size(); ++i) {
      EXPECT_EQ(repeated[i].index, arrived[i].index);
      EXPECT_EQ(repeated[i].late, arrived[i].late);
    }
  }
}

}  // namespace
}  // namespace test
