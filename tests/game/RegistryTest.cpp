/*
 * Checks the registration rules of the game's global record lists: which names, ids and teams are
 * refused, how many records a list takes, and how soldier records leave the free list and come
 * back. The tests drive the static state of cBase through its Add functions, then read lists,
 * counters and log lines back. Those on the GameRulesTest fixture expect absolute counts, so they
 * rely on starting with empty lists. A refusal shows in the return value, which is 0 for vehicles
 * and -1 for the other Add calls checked that way, and mostly also in an unchanged list or a
 * logged line.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "game/GameNames.h"
#include "game/GameplayFiles.h"
#include "game/RecordList.h"
#include "tests/game/GameFixture.h"

namespace {

using test::GameRulesTest;

// Follows the links to the null end, so it counts the records that are free now and not the size
// of the pool. A full count after a refused AddSoldier shows that no record was lost on the way.
int FreeCount() {
  int n = 0;
  for (sSoldierRecord* s = cBase::FreeSoldiers; s; s = s->next) ++n;
  return n;
}

// Each pair is written out because an omitted one would be zero-initialised to {0, 0}, whose first
// value is 0 and not -1. A larger WEAPON_PAIRS needs more entries here.
sWeaponIdPair NoWeapons[WEAPON_PAIRS] = {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
                                         {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};

// Fixes everything but the id and the name, so that two calls differ only in the keys the
// duplicate and limit tests are about.
int AddCastNamed(int id, const char* name) {
  return AddCast(id, name, "CA\\Casts\\X\\Fps\\", "CA\\Casts\\X\\Tps\\", 0, NoWeapons, 100, 0, 1);
}

// Gives back the id when the vehicle is registered and 0 when it is refused. The named base has to
// be registered first.
int AddVehicleAt(int id, const char* base = "RedBase") {
  return cBase::AddVehicle(id, base, "Car", cVector(0, 0, 0), cVector(1, 0, 0), 0, TEAM_SPECTATOR, 1, 0, 0, 0, 0,
                           nullptr, 1);
}

}  // namespace

// Has no fixture, so it opens the log itself; the last check reads a refusal back from it.
TEST(GameNames, RuleTable) {
  logOpen();
  // The kinds differ in what they allow. An empty text passes as a path but not as an object name.
  // Plain names take no separator, no colon, and neither "." nor ".." as the whole name. Paths may
  // hold separators but may not start with one or with a drive, and no component may be "..":
  // "a..b/c" passes because its dots are only part of a component.
  const struct {
    const char* text;
    eGameNameKind kind;
    bool ok;
  } cases[] = {
      {"RedBase", GAME_NAME_OBJECT, true},
      {"Red Base", GAME_NAME_OBJECT, true},
      {"", GAME_NAME_OBJECT, false},
      {nullptr, GAME_NAME_PLAIN, false},
      {"a\x01"
       "b",
       GAME_NAME_OBJECT, false},
      {"Car", GAME_NAME_PLAIN, true},
      {"..\\x", GAME_NAME_PLAIN, false},
      {"a/b", GAME_NAME_PLAIN, false},
      {"C:x", GAME_NAME_PLAIN, false},
      {".", GAME_NAME_PLAIN, false},
      {"..", GAME_NAME_PLAIN, false},
      {"a.b", GAME_NAME_PLAIN, true},
      {"Objects/Prop.sca", GAME_NAME_PATH, true},
      {"CA\\Casts\\Brannoc\\Fps\\", GAME_NAME_PATH, true},
      {"", GAME_NAME_PATH, true},
      {"CA\\..\\..\\etc", GAME_NAME_PATH, false},
      {"..", GAME_NAME_PATH, false},
      {"\\abs", GAME_NAME_PATH, false},
      {"/abs", GAME_NAME_PATH, false},
      {"C:\\x", GAME_NAME_PATH, false},
      {"a..b/c", GAME_NAME_PATH, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckGameName(c.text, c.kind, "test"), c.ok) << (c.text ? c.text : "(null)") << " kind " << c.kind;
  // Both sides of the length limits: 63 characters pass and 64 do not for a name, 127 pass and 128
  // do not for a path.
  const std::string n63(63, 'n'), n64(64, 'n'), p127(127, 'p'), p128(128, 'p');
  EXPECT_TRUE(CheckGameName(n63.c_str(), GAME_NAME_OBJECT, "test"));
  EXPECT_FALSE(CheckGameName(n64.c_str(), GAME_NAME_PLAIN, "test"));
  EXPECT_TRUE(CheckGameName(p127.c_str(), GAME_NAME_PATH, "test"));
  EXPECT_FALSE(CheckGameName(p128.c_str(), GAME_NAME_PATH, "test"));
  // The third argument of CheckGameName comes back as the prefix of the line, so the log tells
  // which caller refused the name.
  EXPECT_TRUE(test::Logged("***\ttest: bad name refused (..\\x)"));
}

// The first checks see the state as the fixture leaves it; the second half then fills, releases
// and resets the records itself.
TEST_F(GameRulesTest, ResetLeavesEveryRecordInTheFreeListAndTheTeamsNamed) {
  EXPECT_EQ(FreeCount(), MAX_SOLDIERS);
  EXPECT_EQ(cBase::FreeSoldiers, &cBase::SoldierPool[MAX_SOLDIERS - 1]);  // the last record ends at the head
  EXPECT_STREQ(cBase::Teams[TEAM_SPECTATOR].name, "SPECTRATOR");
  // The literal is split because a hex escape swallows every hex digit after it: joined up, the 0
  // of 0xFF would be read as part of \xA7. The "a\x01" "b" row of the name table is split for the
  // same reason, b being a hex digit.
  EXPECT_STREQ(cBase::Teams[TEAM_RED].colour,
               "\xA7"
               "0xFFFF0F0F\xA7");
  EXPECT_STREQ(cBase::Teams[TEAM_GREEN].colour,
               "\xA7"
               "0xFF0FFF0F\xA7");
  EXPECT_EQ(cBase::PickupMarkers[0].id, -1);
  EXPECT_EQ(hud.live.size(), size_t(PICKUP_MARKERS));  // the attached HUD gave each marker its icon
  // A reset cuts the counter down to its low digits instead of zeroing it: 0x12345 comes back as
  // 0x345. AddBase is given its id here and does not move the counter.
  cBase::IdCounter = 0x12345;
  cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 8);
  // Release comes first: it takes the HUD icons away, which is checked before the reset sets up
  // the empty lists and the full pool again.
  cBase::ReleaseRecords();
  EXPECT_TRUE(hud.live.empty());
  cBase::ResetRecords();
  EXPECT_EQ(cBase::IdCounter, 0x345u);
  EXPECT_EQ(cBase::Bases, nullptr);
  EXPECT_EQ(FreeCount(), MAX_SOLDIERS);
}

// RedBase has to exist before the table runs, as the point and vehicle rows register into it. The
// rows also depend on their order: the first one creates GreenBase, which later rows look up
// without a null check.
TEST_F(GameRulesTest, DuplicateKeysAreRefusedAndLeaveTheListsAsTheyWere) {
  ASSERT_EQ(cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 8), 1);
  // The second call repeats the key but changes other values, so only the key can be the cause of
  // the refusal. The count is taken on the list the second call would have grown. Respawn point
  // 10, for example, goes to RedBase and is then tried on GreenBase, which shows that the id must
  // be unique over all bases and not just within one.
  const struct {
    const char* what;
    std::function<int()> add;
    std::function<int()> again;  // the same key once more
    int refused;
    std::function<int()> count;
  } cases[] = {
      {"base name", [] { return cBase::AddBase(2, "GreenBase", 0, TEAM_GREEN, 0, 0, 0, 8); },
       [] { return cBase::AddBase(3, "GreenBase", 1, TEAM_RED, 0, 0, 0, 8); }, -1,
       [] { return CountList(cBase::Bases); }},
      {"respawn point id", [] { return cBase::AddRespawnPoint(10, "RedBase", 0, 0, 0, 0, 0, 1, 0); },
       [] { return cBase::AddRespawnPoint(10, "GreenBase", 0, 0, 0, 0, 0, 1, 1); }, -1,
       [] { return CountList(cBase::FindBaseByName("GreenBase")->respawnPoints); }},
      {"team-deathmatch point id", [] { return cBase::AddTdmRespawnPoint(11, 0, 0, 0, 0, 0, 1, 0); },
       [] { return cBase::AddTdmRespawnPoint(11, 1, 0, 0, 0, 0, 1, 1); }, -1,
       [] { return CountList(cBase::TdmRespawnPoints); }},
      {"energy station id", [] { return cBase::AddEnergyUpload(12, 0, 0, 0, 0, 5); },
       [] { return cBase::AddEnergyUpload(12, 1, 0, 0, 0, 5); }, -1, [] { return CountList(cBase::EnergyUploads); }},
      {"weapon station id", [] { return cBase::AddWeaponUpload(13, 0, 0, 0, 0, 5); },
       [] { return cBase::AddWeaponUpload(13, 1, 0, 0, 0, 5); }, -1, [] { return CountList(cBase::WeaponUploads); }},
      {"HK id", [] { return cBase::AddHk(14, 0, 0, 0, 1, 0, 0, 1); },
       [] { return cBase::AddHk(14, 0, 0, 0, 1, 0, 0, 2); }, -1, [] { return CountList(cBase::Hks); }},
      {"vehicle id", [] { return AddVehicleAt(15); }, [] { return AddVehicleAt(15, "GreenBase"); }, 0,
       [] { return CountList(cBase::FindBaseByName("GreenBase")->vehicles); }},
      {"cast name", [] { return AddCastNamed(16, "Brannoc"); }, [] { return AddCastNamed(17, "Brannoc"); }, -1,
       [] { return CountList(cBase::Casts); }},
      {"cast id", [] { return AddCastNamed(18, "Fk"); }, [] { return AddCastNamed(18, "Other"); }, -1,
       [] { return CountList(cBase::Casts); }},
  };
  for (const auto& c : cases) {
    EXPECT_NE(c.add(), c.refused) << c.what;
    // Taken between the two calls, so that the first, successful registration is not mistaken for
    // a change.
    const int before = c.count();
    EXPECT_EQ(c.again(), c.refused) << c.what;
    EXPECT_EQ(c.count(), before) << c.what;
  }
  EXPECT_TRUE(test::Logged("***\tAddCast: have an other cast with this name or guid! (Brannoc)"));
  // The second call repeats the id and the third the name, and either is enough for a refusal. No
  // result is looked at here, so the list length and the log have to show it.
  AddWeapon(20, "M4");
  AddWeapon(20, "M5");
  AddWeapon(21, "M4");
  EXPECT_EQ(CountList(cBase::Weapons), 1);
  EXPECT_TRUE(test::Logged("***\tAddWeapon: have an other weapon with this name or guid! (M5)"));
}

TEST_F(GameRulesTest, SoldiersComeFromThePoolOf64) {
  ASSERT_EQ(AddCastNamed(1, "Brannoc"), 1);
  // One entry more than the pool holds. All start as null, so the refused call can be seen to
  // leave its pointer alone.
  sSoldierRecord* out[MAX_SOLDIERS + 1] = {};
  for (int i = 0; i < MAX_SOLDIERS; ++i)
    ASSERT_EQ(AddSoldier(1000 + i, "x", i % 3, 1, &out[i], 0, false, i + 1, NoWeapons), 0) << i;
  EXPECT_EQ(FreeCount(), 0);
  EXPECT_EQ(cBase::SoldiersWaiting, MAX_SOLDIERS);
  EXPECT_EQ(AddSoldier(2000, "x", 0, 1, &out[MAX_SOLDIERS], 0, false, 99, NoWeapons), -1);
  EXPECT_EQ(out[MAX_SOLDIERS], nullptr);
  EXPECT_TRUE(test::Logged("***\tAddSoldier: Soldier init error. 0 0x0 0x"));
  // The pool is already empty here, and still the log names the identical GUID: that check is
  // reached before the lack of a free record ends the call.
  EXPECT_EQ(AddSoldier(1000, "x", 0, 1, &out[MAX_SOLDIERS], 0, false, 99, NoWeapons), -1);
  EXPECT_TRUE(test::Logged("***\tAddSoldier: Soldier with identical GUID found."));
  // Entry 7 was added with id 1000 + 7 and object id 7 + 1, so the two finders below must reach
  // the same record through 1007 and 8.
  const sSoldierRecord* s = out[7];
  EXPECT_EQ(s->state, RECORD_WAITING);
  EXPECT_EQ(s->castClass, 7);  // Brannoc
  EXPECT_EQ(s->stance, 1);
  EXPECT_EQ(s->pendingWeapon, -1);
  EXPECT_EQ(s->factor, 1.0f);
  EXPECT_EQ(cBase::FindSoldierById(1007), s);
  EXPECT_EQ(cBase::FindSoldierByObjectId(8), s);
}

TEST_F(GameRulesTest, SoldierWithUnknownCastIsRefusedWithoutEndingTheProgram) {
  test::cBoxRecorder boxes;
  ASSERT_EQ(AddCastNamed(1, "Brannoc"), 1);
  // Puts the local player on the team Bob tries to join. A successful registration would now add a
  // HUD line, which gives the unchanged line count after the refusal its meaning.
  LocalPlayerSlot = 0;
  cBase::PlayerSlots[0].team = TEAM_RED;
  const size_t lines = hud.lines.size();
  EXPECT_EQ(AddSoldier(500, "Bob", TEAM_RED, 99, &cBase::PlayerSlots[0].soldier, 0, true, 1, NoWeapons), -1);
  EXPECT_TRUE(test::Logged("***\tFATALERROR: Soldier cast GUID wrong: 99"));
  EXPECT_TRUE(boxes.boxes.empty());
  // The refused soldier must leave nothing behind: its record is back in the pool, and neither the
  // team nor the slot points to it. The second call reuses id 500, which would count as a
  // duplicate if the record were still listed.
  EXPECT_EQ(FreeCount(), MAX_SOLDIERS);
  EXPECT_EQ(cBase::Teams[TEAM_RED].soldiers, nullptr);
  EXPECT_EQ(cBase::PlayerSlots[0].soldier, nullptr);
  EXPECT_EQ(hud.lines.size(), lines);
  // The same soldier with its cast: the local team hears of it, and the record knows its slot.
  EXPECT_EQ(AddSoldier(500, "Bob", TEAM_RED, 1, &cBase::PlayerSlots[0].soldier, 0, true, 1, NoWeapons), 0);
  ASSERT_EQ(hud.lines.size(), lines + 1);
  EXPECT_EQ(hud.lines.back(),
            "a08a:\xA7"
            "0xFF7FFF7F\xA7 Bob u103a");
  EXPECT_EQ(cBase::PlayerSlots[0].soldier->playerSlot, &cBase::PlayerSlots[0]);
}

TEST_F(GameRulesTest, TeamScoreOnlyForTheThreeTeamsAndNonZeroPoints) {
  const struct {
    int team, points;
    bool changes;
  } cases[] = {{-1, 5, false}, {3, 5, false}, {4, 5, false}, {0, 0, false}, {0, 5, true}, {2, -3, true}};
  for (const auto& c : cases) {
    int before[TEAM_COUNT];
    for (int t = 0; t < TEAM_COUNT; ++t) {
      // The flags are cleared for each row but the scores run on, so the expected score is counted
      // from the value saved here. For {2, -3}, team 2 must end 3 below it with its flag at 1, and
      // the other teams must keep score and flag.
      cBase::Teams[t].scoreChanged = 0;
      before[t] = cBase::Teams[t].score;
    }
    cBase::AddTeamScore(c.team, c.points);
    for (int t = 0; t < TEAM_COUNT; ++t) {
      const bool hit = c.changes && t == c.team;
      EXPECT_EQ(cBase::Teams[t].score, before[t] + (hit ? c.points : 0)) << c.team << " " << c.points;
      EXPECT_EQ(cBase::Teams[t].scoreChanged, hit ? 1 : 0) << c.team << " " << c.points;
    }
  }
  // Reading a team out of range answers 0, just as adding to one changes nothing.
  EXPECT_EQ(cBase::GetTeamScore(3), 0);
  // A null player and zero points are both accepted and do nothing; the flag is raised only by the
  // call with 4 points.
  cBase::AddPlayerScore(nullptr, 4);
  cBase::AddPlayerScore(&cBase::PlayerSlots[3], 0);
  EXPECT_EQ(cBase::PlayerSlots[3].scoreChanged, 0);
  cBase::AddPlayerScore(&cBase::PlayerSlots[3], 4);
  EXPECT_EQ(cBase::PlayerSlots[3].score, 4);
  EXPECT_EQ(cBase::PlayerSlots[3].scoreChanged, 1);
}

TEST_F(GameRulesTest, FindersLookInTheListsOfTheMode) {
  // Has to come before the registrations, because the OnBaseAdded calls are counted further down.
  UsePlugin();
  ASSERT_EQ(cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 8), 1);
  ASSERT_EQ(cBase::AddRespawnPoint(2, "RedBase", 0, 0, 0, 0, 0, 1, TEAM_RED), 2);
  ASSERT_EQ(AddVehicleAt(3), 3);
  ASSERT_EQ(cBase::AddTdmRespawnPoint(4, 0, 0, 0, 0, 0, 1, TEAM_RED), 4);
  ASSERT_EQ(cBase::AddTdmVehicle(5, "Car", cVector(0, 0, 0), cVector(1, 0, 0), 0, 2, 2, 0, 0, 0, 0, nullptr, 1), 5);
  // The pseudo-base is announced once, before the first team-deathmatch vehicle, and holds their list.
  EXPECT_EQ(cBase::TdmBase.vehicles->id, 5);
  EXPECT_EQ(cBase::TdmBase.position, cVector(10000, 10000, 10000));
  EXPECT_EQ(cBase::TdmBase.team, TEAM_SPECTATOR);
  ASSERT_EQ(cBase::AddTdmVehicle(6, "Car", cVector(0, 0, 0), cVector(1, 0, 0), 0, 2, 3, 0, 0, 0, 0, nullptr, 1), 6);
  EXPECT_EQ(cBase::TdmBase.vehicles->id, 6);
  // One call is for RedBase and one for the pseudo-base. Vehicle 6 came after the pseudo-base was
  // announced and must not add a third.
  EXPECT_EQ(std::count(plugin.calls.begin(), plugin.calls.end(), "OnBaseAdded"), 2);
  // The records stay the same for all rows and only CurrentGameMode changes. Ids 2 and 3 hang on
  // RedBase, 4 and 5 in the team-deathmatch lists. A mode outside the known ones finds neither.
  const struct {
    int mode;
    bool basePoint, tdmPoint, baseVehicle, tdmVehicle;
  } cases[] = {
      {GAME_MODE_DOMINATION, true, false, true, false},
      {GAME_MODE_MISSION, true, false, true, false},
      {GAME_MODE_TDM, false, true, false, true},
      {GAME_MODE_SINGLEPLAYER, true, false, true, false},
      {4, false, false, false, false},
      {-1, false, false, false, false},
  };
  for (const auto& c : cases) {
    cBase::CurrentGameMode = c.mode;
    EXPECT_EQ(cBase::FindRespawnPointById(2) != nullptr, c.basePoint) << c.mode;
    EXPECT_EQ(cBase::FindRespawnPointById(4) != nullptr, c.tdmPoint) << c.mode;
    EXPECT_EQ(cBase::FindVehicleById(3) != nullptr, c.baseVehicle) << c.mode;
    EXPECT_EQ(cBase::FindVehicleById(5) != nullptr, c.tdmVehicle) << c.mode;
  }
}

TEST_F(GameRulesTest, SoldierObjectNumbersSkipUsedOnesAndWrap) {
  ASSERT_EQ(AddCastNamed(1, "Brannoc"), 1);
  sSoldierRecord* a = nullptr;
  sSoldierRecord* b = nullptr;
  ASSERT_EQ(AddSoldier(10, "a", 0, 1, &a, 0, false, 254, NoWeapons), 0);
  ASSERT_EQ(AddSoldier(11, "b", 1, 1, &b, 0, false, 2, NoWeapons), 0);
  // The counter holds the last number given out, so the search starts at 254, wraps past 0 and
  // ends at 1.
  cBase::SoldierObjectCounter = 253;
  EXPECT_EQ(cBase::NextSoldierObjectNumber(), 1);  // 254 is used, 0 is never a number
  EXPECT_EQ(cBase::NextSoldierObjectNumber(), 3);  // 2 is used
  EXPECT_EQ(cBase::SoldierObjectCounter, 3);
  // The bare step only wraps from 254 to 1 and does not look at who uses a number: 1 gives 2,
  // although soldier b has it.
  EXPECT_EQ(NextObjectNumber(254), 1);
  EXPECT_EQ(NextObjectNumber(1), 2);
}

TEST_F(GameRulesTest, NextViewedSoldierWalksItsTeamAndWraps) {
  ASSERT_EQ(AddCastNamed(1, "Brannoc"), 1);
  sSoldierRecord* s[3] = {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(AddSoldier(10 + i, "a", TEAM_GREEN, 1, &s[i], 0, false, i + 1, NoWeapons), 0);
  cBase::ViewedSoldier = s[1];  // the list is newest first: s2, s1, s0
  // From s1 the walk goes to s0, the tail of the team's list, and from there back to the head, s2.
  cBase::NextViewedSoldier();
  EXPECT_EQ(cBase::ViewedSoldier, s[0]);
  cBase::NextViewedSoldier();
  EXPECT_EQ(cBase::ViewedSoldier, s[2]);
}

TEST_F(GameRulesTest, EveryListHasItsLimit) {
  char name[32];
  for (int i = 0; i < MAX_BASES; ++i) {
    std::snprintf(name, sizeof(name), "Base%d", i);
    ASSERT_EQ(cBase::AddBase(1 + i, name, 1, TEAM_SPECTATOR, 0, 0, 0, 8), 1 + i);
  }
  EXPECT_EQ(cBase::AddBase(500, "OneTooMany", 1, TEAM_SPECTATOR, 0, 0, 0, 8), -1);
  // The limit is spelled out in the expected line, so a change of MAX_BASES has to be made here
  // too. The same goes for MAX_WEAPONS and the 128 at the end.
  EXPECT_TRUE(test::Logged("***\tAddBase: list full (64), record refused"));
  // Points of the bases and of team deathmatch share one limit, so the loop fills both in turn.
  // Afterwards both kinds are refused, even for Base4, which has no point of its own.
  for (int i = 0; i < MAX_RESPAWN_POINTS; ++i)
    ASSERT_NE(i % 2 ? cBase::AddTdmRespawnPoint(1000 + i, 0, 0, 0, 0, 0, 1, 0)
                    : cBase::AddRespawnPoint(1000 + i, "Base3", 0, 0, 0, 0, 0, 1, 0),
              -1)
        << i;
  EXPECT_EQ(cBase::AddTdmRespawnPoint(2000, 0, 0, 0, 0, 0, 1, 0), -1);
  EXPECT_EQ(cBase::AddRespawnPoint(2001, "Base4", 0, 0, 0, 0, 0, 1, 0), -1);
  // Vehicles are counted the same way over all bases and the pseudo-base: Base6 is empty and still
  // gets none.
  for (int i = 0; i < MAX_VEHICLES; ++i)
    ASSERT_EQ(i % 2 ? AddVehicleAt(3000 + i, "Base5")
                    : cBase::AddTdmVehicle(3000 + i, "Car", cVector(0, 0, 0), cVector(1, 0, 0), 0, 2, 1, 0, 0, 0, 0,
                                           nullptr, 1),
              3000 + i);
  EXPECT_EQ(AddVehicleAt(4000, "Base6"), 0);
  for (int i = 0; i < MAX_HKS; ++i) ASSERT_EQ(cBase::AddHk(5000 + i, 0, 0, 0, 1, 0, 0, 1 + i), 5000 + i);
  EXPECT_EQ(cBase::AddHk(5100, 0, 0, 0, 1, 0, 0, 9), -1);
  // Both kinds of station use the same ids, which must be unique only within their own list.
  for (int i = 0; i < MAX_UPLOAD_STATIONS; ++i) {
    ASSERT_EQ(cBase::AddEnergyUpload(6000 + i, 0, 0, 0, 0, 1), 6000 + i);
    ASSERT_EQ(cBase::AddWeaponUpload(6000 + i, 0, 0, 0, 0, 1), 6000 + i);
  }
  EXPECT_EQ(cBase::AddEnergyUpload(6100, 0, 0, 0, 0, 1), -1);
  EXPECT_EQ(cBase::AddWeaponUpload(6100, 0, 0, 0, 0, 1), -1);
  for (int i = 0; i < MAX_CASTS; ++i) {
    std::snprintf(name, sizeof(name), "Cast%d", i);
    ASSERT_EQ(AddCastNamed(7000 + i, name), 7000 + i);
  }
  EXPECT_EQ(AddCastNamed(7100, "OneTooMany"), -1);
  for (int i = 0; i < MAX_WEAPONS; ++i) {
    std::snprintf(name, sizeof(name), "W%d", i);
    AddWeapon(8000 + i, name);
  }
  AddWeapon(8200, "OneTooMany");
  // AddWeapon is judged by its effects: the list has not grown and the refused name cannot be
  // found.
  EXPECT_EQ(CountList(cBase::Weapons), MAX_WEAPONS);
  EXPECT_EQ(cBase::FindWeaponByName("OneTooMany"), nullptr);
  EXPECT_TRUE(test::Logged("***\tAddWeapon: list full (128), record refused"));
}

TEST_F(GameRulesTest, RegistrationsRefuseBadNamesTeamsAndIdZero) {
  EXPECT_EQ(cBase::AddBase(1, std::string(300, 'b').c_str(), 1, TEAM_RED, 0, 0, 0, 8), -1);
  EXPECT_EQ(cBase::AddBase(1, "Base", 1, 5, 0, 0, 0, 8), -1);
  // Id 1 is still free, since the two refused calls above did not use it up.
  ASSERT_EQ(cBase::AddBase(1, "Base", 1, TEAM_RED, 0, 0, 0, 8), 1);
  EXPECT_EQ(cBase::AddVehicle(2, "Base", "..\\x", cVector(0, 0, 0), cVector(1, 0, 0), 0, 2, 1, 0, 0, 0, 0, nullptr, 1),
            0);
  // Id 0 is refused for vehicles and HKs; for a vehicle it could not be told apart from the
  // refusal value.
  EXPECT_EQ(AddVehicleAt(0, "Base"), 0);
  EXPECT_EQ(cBase::AddHk(0, 0, 0, 0, 1, 0, 0, 1), -1);
  // The empty paths are valid, so the separator in the name is the only reason for this refusal;
  // in the next call it is the ".." in the path.
  EXPECT_EQ(AddCast(3, "a/b", "", "", 0, NoWeapons, 0, 0, 1), -1);
  EXPECT_EQ(AddCast(3, "Cast", "CA\\..\\..\\x\\", "", 0, NoWeapons, 0, 0, 1), -1);
  EXPECT_EQ(cBase::Casts, nullptr);
  EXPECT_EQ(cBase::Bases->vehicles, nullptr);
  EXPECT_TRUE(test::Logged("***\tAddVehicle: bad name refused (..\\x)"));
}
