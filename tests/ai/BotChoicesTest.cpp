// The bots' choices within the game's rules: casts of the bot's side, own bases with points, the cast's weapons,
// usable vehicles and the bot to drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ai/BotChoices.h"
#include "tests/ai/BotFakeGame.h"

namespace {

using botfake::Calls;
using botfake::cFakeGame;

// Before any soldier stands in team deathmatch, every cast of the side comes up, the FK machine (Fk) too while red
// trails on the board.
TEST(BotChoices, CastIsAlwaysOfTheBotsSideAndEveryOneOfItComesUp) {
  cFakeGame game;
  game.AddDemoCasts();
  // The 4 points go to green and red has no slot at all, so red stands at 0 - 4 = -4, the gap at
  // which the flying cast joins its choice.
  game.AddBot(0, TEAM_GREEN, 4);
  sBotWorld w;
  game.Fill(w);
  // Mode and seed are set after Fill, so nothing it writes can replace them.
  w.gameMode = GAME_MODE_TDM;
  w.random = 12345;
  for (const int team : {TEAM_RED, TEAM_GREEN}) {
    SCOPED_TRACE(team);
    std::set<int> seen;
    // The draws check two things: the side assertion stops at the first cast of the wrong side,
    // and the set afterwards shows whether some cast of the right side never came up.
    for (int i = 0; i < 300; ++i) {
      const sCastRecord* c = PickCast(w, team);
      ASSERT_NE(c, nullptr);
      ASSERT_EQ(c->side, team == TEAM_GREEN ? 1 : 0) << c->name;
      seen.insert(c->id);
    }
    EXPECT_EQ(seen, team == TEAM_GREEN ? (std::set<int>{1, 2}) : (std::set<int>{3, 4, 5}));
  }
  // A team that is neither red nor green has no side, so the answer is null rather than a cast of
  // some default side.
  EXPECT_EQ(PickCast(w, TEAM_SPECTATOR), nullptr);
  EXPECT_EQ(PickCast(w, 7), nullptr);
}

// The team's other slots field soldiers of some casts, or have asked for them: the bot takes one the team fields
// least, and the FK machine only in team deathmatch while the team trails by 4 and no team mate flies one. Dead
// soldiers, the enemy's and the asking bot's own count for nothing.
TEST(BotChoices, CastSpreadsOverWhatTheTeamLacks) {
  // These ids have to match the ones AddDemoCasts hands out. The soldiers below find their cast by
  // id, and an id that matches nothing would leave the cast as GiveSoldier set it, without an
  // error here.
  constexpr int INF = 3, VAR = 4, FK = 5, BRA = 1, HUN = 2;
  // ON_FOOT and DEAD both give the slot a soldier record and differ in its dead flag; COMING gives
  // it no soldier, only a pending request.
  enum eState { ON_FOOT, DEAD, COMING };
  struct sFielded {
    int slot, team, cast;
    eState state;
  };
  constexpr int TDM = GAME_MODE_TDM, DOM = GAME_MODE_DOMINATION;
  const struct {
    const char* name;
    int mode, team;
    std::vector<sFielded> fielded;
    // The exact set drawn over all the calls: an allowed cast that never comes up fails the row
    // just as a forbidden one does.
    std::set<int> picks;
    int enemyScore = 0;  // the other team's board, held by a slot of its own
  } cases[] = {
      {"green lacks the Hunter", TDM, TEAM_GREEN, {{1, TEAM_GREEN, BRA, ON_FOOT}}, {HUN}},
      {"green fields one of each", TDM, TEAM_GREEN, {{1, TEAM_GREEN, BRA, ON_FOOT}, {2, TEAM_GREEN, HUN, ON_FOOT}},
       {BRA, HUN}},
      {"a dead team mate counts for nothing", TDM, TEAM_GREEN, {{1, TEAM_GREEN, BRA, DEAD}}, {BRA, HUN}},
      {"a team mate's soldier on its way counts", DOM, TEAM_GREEN, {{1, TEAM_GREEN, BRA, COMING}}, {HUN}},
      {"the enemy's soldiers count for nothing", TDM, TEAM_GREEN, {{1, TEAM_RED, INF, ON_FOOT}}, {BRA, HUN}},
      {"the bot's own soldier counts for nothing", TDM, TEAM_GREEN, {{0, TEAM_GREEN, BRA, ON_FOOT}}, {BRA, HUN}},
      {"level on the board: no FK", TDM, TEAM_RED, {}, {INF, VAR}},
      {"trailing by three: no FK", TDM, TEAM_RED, {}, {INF, VAR}, 3},
      {"trailing by four: the FK too", TDM, TEAM_RED, {}, {INF, VAR, FK}, 4},
      {"a team mate on foot, trailing: the FK among the least held", TDM, TEAM_RED, {{1, TEAM_RED, INF, ON_FOOT}},
       {VAR, FK}, 5},
      {"team mates on foot, each class held", TDM, TEAM_RED,
       {{1, TEAM_RED, INF, ON_FOOT}, {2, TEAM_RED, VAR, ON_FOOT}}, {INF, VAR}},
      {"only a flying team mate: no second FK", TDM, TEAM_RED, {{1, TEAM_RED, FK, ON_FOOT}}, {INF, VAR}, 4},
      {"an FK on its way: no second", TDM, TEAM_RED, {{1, TEAM_RED, FK, COMING}}, {INF, VAR}, 4},
      {"the flying team mate is dead: the FK again", TDM, TEAM_RED, {{1, TEAM_RED, FK, DEAD}}, {INF, VAR, FK}, 4},
      {"no FK outside team deathmatch", DOM, TEAM_RED, {}, {INF, VAR}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cFakeGame game;
    game.AddDemoCasts();
    // No row gives the bot's own side a score, so enemyScore alone sets the gap: 3 means a lead of
    // -3 and no FK, 4 means -4 and the FK joins.
    game.AddBot(0, c.team);
    // Slot 9 appears in no row's list, so the score holder replaces no fielded slot. It has
    // neither a soldier nor a request and so adds nothing to the casts in the field.
    if (c.enemyScore) game.AddBot(9, c.team == TEAM_RED ? TEAM_GREEN : TEAM_RED, c.enemyScore);
    sBotWorld w;
    for (const sFielded& f : c.fielded) {
      // Slot 0 is the asking bot, already added above with its team.
      if (f.slot != 0) game.AddBot(f.slot, f.team);
      // A soldier on its way has no record yet; its cast is known only from what the slot asked
      // for, kept in askedCast and counted while respawnRequested is set. Hence no GiveSoldier for
      // it.
      if (f.state == COMING) {
        game.slots[f.slot].respawnRequested = 1;
        w.askedCast[f.slot] = f.cast;
        continue;
      }
      sSoldierRecord& s = game.GiveSoldier(f.slot);
      s.dead = f.state == DEAD ? 1 : 0;
      for (sCastRecord& cast : game.casts)
        if (cast.id == f.cast) s.cast = &cast;
    }
    game.Fill(w);
    w.gameMode = c.mode;
    w.random = 777;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
      // The last argument is the asking bot's slot, which keeps its own soldier out of the count.
      // With BRA in slot 0 both BRA and HUN may come up; with BRA in slot 1 only HUN may.
      const sCastRecord* cast = PickCast(w, c.team, 0);
      ASSERT_NE(cast, nullptr);
      seen.insert(cast->id);
    }
    // The least held casts win, ties included. Trailing by 5 with INF on foot, the counts are INF
    // 1, VAR 0, FK 0, which gives {VAR, FK}. With INF and VAR held once each and the board level,
    // the FK is out and the two tie at 1, so both may come up.
    EXPECT_EQ(seen, c.picks);
  }
}

// A vehicle of the team that no team mate may drive (the class rule leaves the car to the Infiltrator on the machine
// side) makes the bot take a cast that may; a driven, wrecked or enemy car or one a mate may drive does not.
TEST(BotChoices, ACarNoMateMayDriveCallsForACastThatMay) {
  constexpr int INF = 3, VAR = 4, BRA = 1, HUN = 2;
  // The mate sits in slot 1 and is of cast INF in each state but NONE, where the slot stays empty.
  enum eMate { NONE, INF_ON_FOOT, INF_COMING, INF_DEAD };
  const struct {
    const char* name;
    int team;
    const char* vehicle;
    int vehicleTeam;
    eMate mate;
    // Once a living or coming mate may drive, the vehicle no longer matters and the spread rule
    // decides: INF is held once and VAR not at all, so {VAR}. A dead mate settles nothing, and the
    // car still asks for {INF}.
    std::set<int> picks;
    bool driven = false, wrecked = false;
  } cases[] = {
      {"the team's free car: its driver's cast", TEAM_RED, "Car", TEAM_RED, NONE, {INF}},
      {"a neutral car too", TEAM_RED, "Car", TEAM_SPECTATOR, NONE, {INF}},
      {"a mate who may drive stands", TEAM_RED, "Car", TEAM_RED, INF_ON_FOOT, {VAR}},
      {"a mate who may drive is on the way", TEAM_RED, "Car", TEAM_RED, INF_COMING, {VAR}},
      {"the mate who could drive is dead", TEAM_RED, "Car", TEAM_RED, INF_DEAD, {INF}},
      {"the car has a driver", TEAM_RED, "Car", TEAM_RED, NONE, {INF, VAR}, true},
      {"the car is wrecked", TEAM_RED, "Car", TEAM_RED, NONE, {INF, VAR}, false, true},
      {"the enemy's car", TEAM_RED, "Car", TEAM_GREEN, NONE, {INF, VAR}},
      {"a gun base no cast of the side may man", TEAM_RED, "Gunbase", TEAM_SPECTATOR, NONE, {INF, VAR}},
      {"every cast of the side may drive", TEAM_GREEN, "Car", TEAM_GREEN, NONE, {BRA, HUN}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cFakeGame game;
    game.AddDemoCasts();
    game.AddBot(0, c.team);
    // As added, the vehicle is whole and its driver's seat is free, which the first row relies on;
    // the two flags below each take away one of these.
    sVehicleRecord& v = game.AddVehicle(game.AddBase(1, c.vehicleTeam, cVector(0, 0, 0)), c.vehicle, c.vehicleTeam);
    if (c.driven) v.occupiedSeats = CarSeatBit(CAR_DRIVER);
    if (c.wrecked) v.alive = 0;
    sBotWorld w;
    if (c.mate != NONE) {
      game.AddBot(1, c.team);
      if (c.mate == INF_COMING) {
        game.slots[1].respawnRequested = 1;
        w.askedCast[1] = INF;
      } else {
        // The class is what the driving rule goes by, while the spread rule counts casts, so the
        // loop below also points the soldier at the listed cast INF.
        sSoldierRecord& s = game.GiveSoldier(1, botfake::CLASS_INFILTRATOR);
        s.dead = c.mate == INF_DEAD ? 1 : 0;
        for (sCastRecord& cast : game.casts)
          if (cast.id == INF) s.cast = &cast;
      }
    }
    game.Fill(w);
    // Outside team deathmatch the FK stays out, so {INF, VAR} is red's full choice and means that
    // the vehicle had no influence.
    w.gameMode = GAME_MODE_DOMINATION;
    w.random = 99;
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) seen.insert(PickCast(w, c.team, 0)->id);
    EXPECT_EQ(seen, c.picks);
  }
}

// The board: each playing team's slots, named ones only; spectators count for neither side.
TEST(BotChoices, TeamLeadSumsThePlayingSlotsScores) {
  cFakeGame game;
  game.AddBot(0, TEAM_RED, 4);
  game.AddPlayer(1, TEAM_RED, false, 2);
  game.AddBot(2, TEAM_GREEN, 9);
  game.AddBot(3, TEAM_SPECTATOR, 50);
  game.AddBot(4, TEAM_GREEN, 40);
  sBotWorld w;
  game.Fill(w);
  // Only the name is cleared, after Fill, and the score of 40 stays in the slot: the empty name
  // alone has to take it out of the sum.
  game.slots[4].name[0] = 0;  // a slot freed since
  // Red has 4 + 2 = 6, the human counted like the bot, and green has 9, so red's lead is 6 - 9 =
  // -3. With the freed slot counted it would be 6 - 49 = -43.
  EXPECT_EQ(TeamLead(w, TEAM_RED), -3);
  EXPECT_EQ(TeamLead(w, TEAM_GREEN), 3);
  EXPECT_EQ(TeamLead(w, TEAM_SPECTATOR), 0);
}

// With no scores on the board the rule on trailing would leave the flying cast out. It gives way
// when nothing else of the side remains, and the other side's walking cast is still not taken
// instead.
TEST(BotChoices, AFlyingCastIsTakenWhenTheSideHasNoOther) {
  cFakeGame game;
  game.AddCast(5, "Fk", 0);
  game.AddCast(1, "Brannoc", 1);
  sBotWorld w;
  game.Fill(w);
  const sCastRecord* c = PickCast(w, TEAM_RED);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->id, 5);
}

TEST(BotChoices, NoCastOfTheSideMeansNoneEvenWhenTheOtherSideHasOne) {
  cFakeGame game;
  game.AddCast(1, "Brannoc", 1);
  sBotWorld w;
  game.Fill(w);
  EXPECT_EQ(PickCast(w, TEAM_RED), nullptr);
  // Shows that the world does hold a cast, so the null above comes from the side and not from an
  // empty list.
  EXPECT_NE(PickCast(w, TEAM_GREEN), nullptr);
}

// One base of a row, placed on the x axis; pointTeams gives one respawn point per entry, and an
// empty list a base without points.
struct sBaseSpec {
  int id;
  int team;
  float x;
  std::vector<int> pointTeams;
};

TEST(BotChoices, BaseIsAnOwnBaseWithPointsTheTeamMayUse) {
  // NONE is -1 and not 0, because 0 is the id of the pseudo-base: a pseudo-base picked by mistake
  // must not look like no base.
  constexpr int R = TEAM_RED, G = TEAM_GREEN, N = TEAM_SPECTATOR, NONE = -1;
  const struct {
    const char* name;
    int mode;
    int team;
    std::vector<sBaseSpec> bases;
    bool objective;
    // Read only when objective is set; otherwise PickBase gets a null pointer and draws among the
    // bases that qualify.
    float objectiveX;
    int expected;  // base id, NONE for no base
  } rows[] = {
      {"own base with own points", GAME_MODE_DOMINATION, G, {{1, G, 0, {G}}}, false, 0, 1},
      {"own base with neutral points only", GAME_MODE_DOMINATION, G, {{1, G, 0, {N}}}, false, 0, 1},
      {"own base with enemy points only", GAME_MODE_DOMINATION, G, {{1, G, 0, {R}}}, false, 0, NONE},
      {"own base without points", GAME_MODE_DOMINATION, G, {{1, G, 0, {}}}, false, 0, NONE},
      {"enemy base with points of both", GAME_MODE_DOMINATION, G, {{1, R, 0, {G, R}}}, false, 0, NONE},
      {"neutral base", GAME_MODE_DOMINATION, G, {{1, N, 0, {G, N}}}, false, 0, NONE},
      {"the pseudo-base, id 0", GAME_MODE_DOMINATION, G, {{0, G, 0, {G}}}, false, 0, NONE},
      {"the one qualifying among others", GAME_MODE_MISSION, R,
       {{1, G, 0, {R}}, {2, R, 0, {}}, {3, R, 0, {G}}, {4, R, 0, {G, R}}, {0, R, 0, {R}}}, false, 0, 4},
      {"team deathmatch: none", GAME_MODE_TDM, G, {{1, G, 0, {G}}}, false, 0, NONE},
      {"single player", GAME_MODE_SINGLEPLAYER, G, {{1, G, 0, {G}}}, false, 0, 1},
      {"nearest the objective: the far one", GAME_MODE_DOMINATION, G, {{1, G, 0, {G}}, {2, G, 100, {G}}}, true, 90, 2},
      {"nearest the objective: the near one", GAME_MODE_DOMINATION, G, {{1, G, 0, {G}}, {2, G, 100, {G}}}, true, 10, 1},
      {"an enemy base at the objective is passed over", GAME_MODE_DOMINATION, G,
       {{1, R, 90, {G, R}}, {2, G, 0, {G}}}, true, 90, 2},
      {"a spectator has no base", GAME_MODE_DOMINATION, N, {{1, N, 0, {N}}}, false, 0, NONE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cFakeGame game;
    for (const sBaseSpec& b : row.bases) {
      sBaseRecord& base = game.AddBase(b.id, b.team, cVector(b.x, 0, 0));
      for (const int t : b.pointTeams) {
        // The base and the points themselves keep pointers to these elements, so game.points must
        // not move them as it grows. Each point goes in at the head, so the chain runs in the
        // reverse order of pointTeams, which does not matter to the choice.
        sRespawnPoint& p = game.points.emplace_back();
        p.team = t;
        p.next = base.respawnPoints;
        base.respawnPoints = &p;
      }
    }
    sBotWorld w;
    game.Fill(w);
    w.gameMode = row.mode;
    const cVector objective(row.objectiveX, 0, 0);
    // Without an objective the choice is a draw, so a base that should not qualify might turn up
    // only now and then; each of the repeated calls has to give the same answer. With bases at 0
    // and 100, an objective at 90 is 90 and 10 away from them and gives base 2; at 10 the
    // distances swap and give base 1.
    for (int draw = 0; draw < 20; ++draw) {
      const sBaseRecord* b = PickBase(w, row.team, row.objective ? &objective : nullptr);
      ASSERT_EQ(b ? b->id : NONE, row.expected);
    }
  }
}

TEST(BotChoices, WithoutObjectiveEveryQualifyingBaseIsDrawn) {
  cFakeGame game;
  game.AddBase(1, TEAM_GREEN, cVector(0, 0, 0), {TEAM_GREEN});
  // A green respawn point does not make a red base usable by green: the base's own team has to
  // match too.
  game.AddBase(2, TEAM_RED, cVector(10, 0, 0), {TEAM_GREEN});
  game.AddBase(3, TEAM_GREEN, cVector(20, 0, 0), {TEAM_SPECTATOR});
  sBotWorld w;
  game.Fill(w);
  w.gameMode = GAME_MODE_DOMINATION;
  std::set<int> seen;
  for (int i = 0; i < 100; ++i) seen.insert(PickBase(w, TEAM_GREEN, nullptr)->id);
  EXPECT_EQ(seen, (std::set<int>{1, 3}));
}

// The weapons as a set of {slot, id}, empty pairs left out.
std::multiset<std::pair<int, int>> PairsOf(const int weapons[WEAPON_PAIRS][2]) {
  // A multiset keeps repeats, so a pair handed out twice shows up in the comparison, where a set
  // would hide it.
  std::multiset<std::pair<int, int>> s;
  // Goes through the whole table instead of stopping at the first empty pair, so a weapon placed
  // behind a gap is still counted.
  for (int i = 0; i < WEAPON_PAIRS; ++i)
    if (weapons[i][0] >= 0) s.insert({weapons[i][0], weapons[i][1]});
  return s;
}

TEST(BotChoices, WeaponsAreTheCastsOwnInSomeOrder) {
  cFakeGame game;
  // The reference is used again after another AddCast further down, so the fake game must keep its
  // casts in place as more are added.
  sCastRecord& cast = game.AddCast(1, "Brannoc", 1, {{0, 11}, {1, 12}, {2, 13}});
  // Never filled from the game: PickWeapons gets the cast directly and uses the world here only
  // for its draws.
  sBotWorld w;
  w.random = 99;
  const std::multiset<std::pair<int, int>> own{{0, 11}, {1, 12}, {2, 13}};
  std::set<int> held;
  for (int i = 0; i < 60; ++i) {
    int out[WEAPON_PAIRS][2];
    ASSERT_TRUE(PickWeapons(w, cast, out));
    ASSERT_EQ(PairsOf(out), own);
    // The array starts uninitialised, so the -1 in each pair behind the three weapons has to be
    // written by PickWeapons itself.
    for (int k = 3; k < WEAPON_PAIRS; ++k) ASSERT_EQ(out[k][0], -1);
    held.insert(out[0][1]);
  }
  // Each of the three weapons has to come first at least once; a fixed order would leave a single
  // id here.
  EXPECT_EQ(held, (std::set<int>{11, 12, 13}));

  // Packs and charges never come first: a soldier holding one at its respawn would stand unarmed.
  sCastRecord& supply = game.AddCast(3, "Supply", 1, {{0, 21}, {3, 22}, {4, 23}, {5, 24}});
  // Packs and charges are told apart by the weapon's name. The name field is a pointer to
  // non-const, so the cast is needed to point it at a literal, which must never be written to.
  supply.weapons[1].weapon->name = const_cast<char*>("MEDKIT");
  supply.weapons[2].weapon->name = const_cast<char*>("AMMOPACK");
  supply.weapons[3].weapon->name = const_cast<char*>("EMP");
  for (int i = 0; i < 40; ++i) {
    int out[WEAPON_PAIRS][2];
    ASSERT_TRUE(PickWeapons(w, supply, out));
    // Only weapon 21 is neither a pack nor a charge, so the draw has no freedom in the first
    // place, whatever the order behind it.
    ASSERT_EQ(out[0][1], 21);
  }

  // Entries without a weapon or a slot are no weapons; a count past the table is held to it.
  cast.weapons[1].weapon = nullptr;
  cast.weapons[2].slot = -1;
  // Entry 0 is the only one left with both a weapon and a slot, so {0, 11} is all that may come
  // out, even though the count claims far more entries than the table holds.
  cast.weaponCount = 1000;
  int out[WEAPON_PAIRS][2];
  ASSERT_TRUE(PickWeapons(w, cast, out));
  EXPECT_EQ(PairsOf(out), (std::multiset<std::pair<int, int>>{{0, 11}}));
  // A negative count means no weapons: PickWeapons returns false, as it does below for a cast
  // added without any.
  cast.weaponCount = -4;
  EXPECT_FALSE(PickWeapons(w, cast, out));
  EXPECT_FALSE(PickWeapons(w, game.AddCast(2, "Fk", 0), out));
}

// Sets up one green bot (slot 0), one red bot (slot 1) and a green human (slot 2), with one red
// base and two green ones. AskRespawn reaches the game through the world's callbacks, and the fake
// ones note each request in the shared Calls, which the tests read back.
class AskRespawnTest : public ::testing::Test {
 protected:
  cFakeGame game;
  sBotWorld w;

  void SetUp() override {
    game.AddDemoCasts();
    game.AddBase(1, TEAM_RED, cVector(0, 0, 0), {TEAM_RED});
    game.AddBase(2, TEAM_GREEN, cVector(50, 0, 0), {TEAM_GREEN});
    game.AddBase(3, TEAM_GREEN, cVector(-50, 0, 0), {TEAM_GREEN});
    game.AddBot(0, TEAM_GREEN);
    game.AddBot(1, TEAM_RED);
    game.AddPlayer(2, TEAM_GREEN, false);
    // Fill comes after the casts, bases and slots, so the world has them all. Later changes to a
    // base record are still seen, since the world points at the records.
    game.Fill(w);
    w.random = 4;
  }
  // Searches the world's list and not the game's, so an id the world never offered gives null and
  // fails the caller's assertion.
  const sCastRecord* Cast(int id) const {
    for (const sCastRecord* c : w.casts)
      if (c->id == id) return c;
    return nullptr;
  }
};

TEST_F(AskRespawnTest, OneRequestPerCallWithACastOfTheSideAndAnOwnBase) {
  const struct {
    const char* name;
    int mode;
    int slot;
    bool objective;
    // 0 can stand for no base here, because the pseudo-base with that id is never picked.
    int base;  // expected base id, 0 for none
  } rows[] = {
      {"team deathmatch, green", GAME_MODE_TDM, 0, false, 0},
      {"team deathmatch, red", GAME_MODE_TDM, 1, false, 0},
      {"domination, red", GAME_MODE_DOMINATION, 1, false, 1},
      {"mission, green toward its objective", GAME_MODE_MISSION, 0, true, 3},
  };
  // Green's bases lie at 50 and -50, so from -40 they are 90 and 10 away, and base 3 has to be
  // chosen in each call.
  const cVector objective(-40, 0, 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    w.gameMode = row.mode;
    for (int i = 0; i < 40; ++i) {
      // Cleared before each call, so the count of 1 belongs to this call alone and the slot, cast
      // and base read below cannot be left over from an earlier one.
      Calls = botfake::sCalls{};
      AskRespawn(w, game.slots[row.slot], row.objective ? &objective : nullptr);
      // A request may go out plain or with weapons, and either form counts here.
      ASSERT_EQ(Calls.Respawns(), 1);
      ASSERT_EQ(Calls.slot, &game.slots[row.slot]);
      const sCastRecord* cast = Cast(Calls.cast);
      ASSERT_NE(cast, nullptr);
      ASSERT_EQ(cast->side, SideOfTeam(game.slots[row.slot].team));
      if (row.base == 0) {
        // In team deathmatch the request names no base, although the team owns some.
        ASSERT_EQ(Calls.base, nullptr);
      } else {
        ASSERT_NE(Calls.base, nullptr);
        ASSERT_EQ(Calls.base->id, row.base);
      }
    }
  }
}

TEST_F(AskRespawnTest, SometimesAsksWithAVariantOfTheCastsOwnWeapons) {
  w.gameMode = GAME_MODE_TDM;
  int armed = 0;
  for (int i = 0; i < 200; ++i) {
    // Compared after the call to tell which form went out. After a plain request Calls.weapons
    // does not belong to it, so the loop skips the weapon check.
    const int before = Calls.respawnWithWeapons;
    AskRespawn(w, game.slots[0], nullptr);
    if (Calls.respawnWithWeapons == before) continue;
    ++armed;
    std::multiset<std::pair<int, int>> own;
    const sCastRecord* cast = Cast(Calls.cast);
    for (int k = 0; k < cast->weaponCount; ++k) own.insert({cast->weapons[k].slot, cast->weapons[k].weapon->id});
    ASSERT_EQ(PairsOf(Calls.weapons), own);
  }
  EXPECT_GT(armed, 0);
  // Armed requests are the smaller part: if 60 of the 200 carry weapons, 140 are plain.
  EXPECT_GT(Calls.respawn, armed);

  // With only the armed request handed over, every request carries the cast's weapons.
  w.callbacks.respawn = nullptr;
  Calls = botfake::sCalls{};
  for (int i = 0; i < 20; ++i) AskRespawn(w, game.slots[1], nullptr);
  EXPECT_EQ(Calls.respawnWithWeapons, 20);
  EXPECT_EQ(Calls.respawn, 0);
}

TEST_F(AskRespawnTest, AsksNothingWhenTheGameWouldRefuse) {
  w.gameMode = GAME_MODE_DOMINATION;
  AskRespawn(w, game.slots[2], nullptr);  // a human player's slot
  game.AddBot(5, TEAM_SPECTATOR);
  AskRespawn(w, game.slots[5], nullptr);
  // No base of the team left: no request outside team deathmatch.
  for (sBaseRecord& b : game.bases) b.team = TEAM_RED;
  // Green's casts are all still there, so the missing base alone holds this request back.
  AskRespawn(w, game.slots[0], nullptr);
  // The count runs on from the start, so zero covers the human's, the spectator's and the baseless
  // request together.
  EXPECT_EQ(Calls.Total(), 0);
  // No cast of the side.
  w.gameMode = GAME_MODE_TDM;
  // Takes the green casts out of the world's pointer list only; the records stay in the game. Team
  // deathmatch is set first, so that the lack of a base cannot be the reason for the silence.
  w.casts.erase(std::remove_if(w.casts.begin(), w.casts.end(), [](const sCastRecord* c) { return c->side == 1; }),
                w.casts.end());
  AskRespawn(w, game.slots[0], nullptr);
  EXPECT_EQ(Calls.Total(), 0);
  // No callbacks handed over yet.
  w.callbacks = sBotCallbacks{};
  // The red bot still has casts and needs no base in this mode, so only the absent callbacks keep
  // it from asking.
  AskRespawn(w, game.slots[1], nullptr);
  EXPECT_EQ(Calls.Total(), 0);
}

TEST(BotChoices, VehicleUsableByTeamSeatStateAndClassRule) {
  constexpr int R = TEAM_RED, G = TEAM_GREEN, N = TEAM_SPECTATOR;
  // Seats are bit masks: seats says which ones the vehicle has, occupied which are taken. The
  // driver's bit must be in the first and not in the second. A taken gunner's seat leaves the car
  // usable, while a car with a gunner's seat only is not.
  constexpr int DRIVER = CarSeatBit(CAR_DRIVER), GUNNER = CarSeatBit(CAR_GUNNER);
  const struct {
    const char* name;
    const char* vehicle;
    int vehicleTeam;
    int soldierTeam;
    // The class rule depends on the vehicle: supply may drive a car or man a gun base but not the
    // transporter, while VarkonS may take the transporter but not the car.
    int castClass;
    int state;
    int alive;
    bool body;
    int occupied;
    int seats;
    bool usable;
  } rows[] = {
      {"own car, supply", "Car", G, G, botfake::CLASS_SUPPLY, RECORD_BUILT, 1, true, 0, DRIVER | GUNNER, true},
      {"neutral car", "Car", N, R, botfake::CLASS_SUPPLY, RECORD_BUILT, 1, true, 0, DRIVER | GUNNER, true},
      {"enemy car", "Car", R, G, botfake::CLASS_SUPPLY, RECORD_BUILT, 1, true, 0, DRIVER | GUNNER, false},
      {"car for Brannoc", "Car", G, G, botfake::CLASS_BRANNOC, RECORD_BUILT, 1, true, 0, DRIVER, true},
      {"car for VarkonS", "Car", R, R, botfake::CLASS_VARKON_S, RECORD_BUILT, 1, true, 0, DRIVER, false},
      {"car for VarkonHeavy", "Car", R, R, botfake::CLASS_VARKON_HEAVY, RECORD_BUILT, 1, true, 0, DRIVER, false},
      {"car for Fk", "Car", R, R, botfake::CLASS_FK, RECORD_BUILT, 1, true, 0, DRIVER, false},
      {"car for Gorran", "Car", R, R, botfake::CLASS_GORRAN, RECORD_BUILT, 1, true, 0, DRIVER, false},
      {"transporter for VarkonS", "T_Transporter", R, R, botfake::CLASS_VARKON_S, RECORD_BUILT, 1, true, 0, DRIVER,
       true},
      {"transporter for supply", "T_Transporter", R, R, botfake::CLASS_SUPPLY, RECORD_BUILT, 1, true, 0, DRIVER,
       false},
      {"gunbase for Infiltrator", "Gunbase", R, R, botfake::CLASS_INFILTRATOR, RECORD_BUILT, 1, true, 0, DRIVER,
       false},
      {"car for Infiltrator", "Car", R, R, botfake::CLASS_INFILTRATOR, RECORD_BUILT, 1, true, 0, DRIVER, true},
      {"gunbase for supply", "Gunbase", G, G, botfake::CLASS_SUPPLY, RECORD_BUILT, 1, true, 0, DRIVER, true},
      {"driver seat taken", "Car", G, G, botfake::CLASS_SUPPLY, RECORD_BUILT, 1, true, DRIVER, DRIVER | GUNNER, false},
      {"gunner seat taken", "Car", G, G, botfake::CLASS_SUPPLY, RECORD_BUILT, 1, true, GUNNER, DRIVER | GUNNER, true},
      {"no driver seat", "Car", G, G, botfake::CLASS_SUPPLY, RECORD_BUILT, 1, true, 0, GUNNER, false},
      {"wrecked", "Car", G, G, botfake::CLASS_SUPPLY, RECORD_BUILT, 0, true, 0, DRIVER, false},
      {"not built yet", "Car", G, G, botfake::CLASS_SUPPLY, RECORD_WAITING, 1, true, 0, DRIVER, false},
      {"going away", "Car", G, G, botfake::CLASS_SUPPLY, RECORD_TO_REMOVE, 1, true, 0, DRIVER, false},
      {"without its world object", "Car", G, G, botfake::CLASS_SUPPLY, RECORD_BUILT, 1, false, 0, DRIVER, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cFakeGame game;
    sVehicleRecord& v = game.AddVehicle(game.AddBase(1, row.vehicleTeam, cVector(0, 0, 0)), row.vehicle,
                                        row.vehicleTeam);
    // Overwrites the state AddVehicle gave, so each row alone decides the condition of the
    // vehicle.
    v.state = row.state;
    v.alive = row.alive;
    if (!row.body) v.physObject = nullptr;
    v.occupiedSeats = row.occupied;
    v.seatMask = row.seats;
    game.AddBot(0, row.soldierTeam);
    // GiveSoldier is told the class but not the team, which it can only get from the slot, so the
    // bot has to be added first.
    const sSoldierRecord& s = game.GiveSoldier(0, row.castClass);
    EXPECT_EQ(VehicleUsable(v, s), row.usable);
  }
}

TEST(BotChoices, BotToKillIsADeadBotFirstThenTheLowestScore) {
  // One slot of a row. With alive false the slot gets no soldier at all, which BotToKill treats as
  // dead.
  struct sSlotSpec {
    int slot;
    int team;
    bool bot;
    int score;
    bool alive;
  };
  constexpr int R = TEAM_RED, G = TEAM_GREEN;
  const struct {
    const char* name;
    std::vector<sSlotSpec> slots;
    int team;
    // A slot number, or -1 when the team has no bot to drop.
    int expected;
  } rows[] = {
      {"the dead bot though it scores more", {{0, R, true, 1, true}, {3, R, true, 9, false}}, R, 3},
      {"the lowest score among the living", {{0, R, true, 5, true}, {1, R, true, -2, true}, {2, R, true, 0, true}}, R,
       1},
      {"the lowest score among the dead", {{0, G, true, 5, false}, {4, G, true, 2, false}, {6, G, true, -9, true}}, G,
       4},
      {"a tie goes to the lowest slot", {{7, G, true, 3, true}, {2, G, true, 3, true}, {5, G, true, 3, true}}, G, 2},
      {"humans and the other team are never picked",
       {{0, R, false, -5, false}, {1, G, true, -5, false}, {2, R, true, 4, true}}, R, 2},
      {"a team without bots", {{0, R, false, 0, false}, {1, G, true, 0, false}}, R, -1},
      {"no players at all", {}, G, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cFakeGame game;
    for (const sSlotSpec& s : row.slots) {
      game.AddPlayer(s.slot, s.team, s.bot, s.score);
      if (s.alive) game.GiveSoldier(s.slot);
    }
    sBotWorld w;
    game.Fill(w);
    // Being dead counts before the score: with dead bots at 5 and 2 and a living one at -9, the
    // dead one at 2 goes, slot 4. Equal scores are settled by slot number and not by the order of
    // joining: slots 7, 2 and 5, added in that order, give 2.
    EXPECT_EQ(BotToKill(w, row.team), row.expected);
  }
}

}  // namespace
