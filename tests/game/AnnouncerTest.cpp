// The announcer: the messages of each side, the pick between two recordings on the shared generator.
#include <gtest/gtest.h>

#include <iterator>

#include "game/ServerRules.h"
#include "kernel/Random.h"
#include "tests/game/ModeRulesFixture.h"

namespace {

using Shown = std::vector<std::string>;

// The tests overwrite the shared generator's seed, so the fixture saves it and puts it back for
// whatever runs afterwards.
class Announcer : public test::GameRulesTest {
 protected:
  void SetUp() override {
    GameRulesTest::SetUp();
    savedSeed = RandomSeed;
  }
  void TearDown() override {
    RandomSeed = savedSeed;
    GameRulesTest::TearDown();
  }
  // A generator state whose next draw is above half (or not).
  static u32 SeedDrawingHigh(bool high) {
    // Tries seeds upwards from 0 on a copy, leaving the shared generator untouched. The seed
    // returned is the state before the draw.
    for (u32 seed = 0;; ++seed) {
      u32 state = seed;
      if ((RandomStep(state) > RANDOM_MAX / 2) == high) return seed;
    }
  }
  // Runs one announcement from a given seed and returns the HUD calls without their prefix, as
  // "message team". RandomSeed is left as the announcement left it, so callers can check how many
  // draws it took.
  Shown Show(int team, int announcement, u32 seed) {
    hud.matchCalls.clear();
    RandomSeed = seed;
    Announce(team, announcement);
    Shown shown;
    for (const std::string& call : hud.matchCalls) shown.push_back(call.substr(std::string("announce ").size()));
    return shown;
  }

  u32 savedSeed = 0;
};

TEST_F(Announcer, EachSideHasItsMessagesAndPairsPickOneDraw) {
  constexpr int NONE = -1;
  // By announcement: team 0's message A and B, team 1's (B NONE: no pair; A NONE: nothing for that side).
  const struct {
    // Indexed by team, then by message A or B, so the team constants must stay 0 and 1.
    int messages[2][2];
  } rows[] = {
      {{{4, 5}, {0, 1}}},      {{{6, 7}, {2, 3}}},       {{{26, NONE}, {14, NONE}}}, {{{27, NONE}, {NONE, NONE}}},
      {{{8, 9}, {4, 5}}},      {{{10, 11}, {6, 7}}},     {{{12, 13}, {8, 9}}},       {{{14, 15}, {10, 11}}},
      {{{40, NONE}, {12, NONE}}}, {{{0, NONE}, {NONE, NONE}}}, {{{1, NONE}, {NONE, NONE}}}, {{{28, NONE}, {15, NONE}}},
      {{{29, NONE}, {16, NONE}}}, {{{31, NONE}, {17, NONE}}}, {{{32, NONE}, {18, NONE}}},
  };
  const u32 low = SeedDrawingHigh(false), high = SeedDrawingHigh(true);
  for (int n = 0; n < int(std::size(rows)); ++n)
    for (int team : {TEAM_RED, TEAM_GREEN}) {
      const int a = rows[n].messages[team][0], b = rows[n].messages[team][1];
      const std::string side = " " + std::to_string(team);
      const Shown first = a == NONE ? Shown{} : Shown{std::to_string(a) + side};
      // Without a pair both seeds must show the same message. For announcement 0 and team 0, the
      // low seed gives "4 0" and the high one "5 0".
      const Shown second = b == NONE ? first : Shown{std::to_string(b) + side};
      EXPECT_EQ(Show(team, n, low), first) << n << side;
      // A pair takes exactly one draw; a single message none.
      u32 after = low;
      if (b != NONE) RandomStep(after);
      EXPECT_EQ(RandomSeed, after) << n << side;
      EXPECT_EQ(Show(team, n, high), second) << n << side;
    }
}

TEST_F(Announcer, OtherTeamsAndAnnouncementsShowNothing) {
  // The rows cover teams outside the two sides, announcements 3 and 9, which have no message for
  // team 1, and numbers just outside 0 to 14 or far beyond.
  const struct {
    int team, announcement;
  } rows[] = {{2, 0}, {1, 3}, {1, 9}, {-1, 0}, {3, 0}, {0, -1}, {0, 15}, {1, 1 << 30}};
  for (const auto& r : rows) {
    EXPECT_EQ(Show(r.team, r.announcement, 0), Shown{}) << r.team << " " << r.announcement;
    // Show started from seed 0, so a seed still at 0 means nothing was drawn.
    EXPECT_EQ(RandomSeed, 0u);
  }
}

TEST_F(Announcer, TheGeneratorAtZeroDraws38AndShowsThePairsFirstMessage) {
  RandomSeed = 0;
  EXPECT_EQ(RandomDraw(), 38);
  // Show sets the seed back to 0, so the announcement repeats the draw of 38, a low one, and picks
  // message 0 for team 1.
  EXPECT_EQ(Show(TEAM_GREEN, 0, 0), Shown{"0 1"});
}

TEST_F(Announcer, WithoutAHudThePairStillDraws) {
  // The draw must not depend on a HUD, or the shared generator's later numbers would differ
  // between runs with and without one.
  cBase::AttachHud(nullptr);
  RandomSeed = 0;
  ShowAnnouncementVariant(TEAM_RED, 4, 5);
  u32 after = 0;
  RandomStep(after);
  EXPECT_EQ(RandomSeed, after);
}

}  // namespace
