/*
 * Feeds small scene.gpm texts through LoadSceneGameplay and checks which records end up in the
 * cBase lists. The loader picks the blocks that suit the current mode, reads their values and
 * registers them, so a text can fail in the parsing or in the registration. One table covers
 * words, defaults, braces and refusals; two more tests follow the id and object-number counters.
 * Those counters outlive the records of a map, so the tests set or save them before a load and
 * release and reset the records between counted loads.
 */
#include <functional>
#include <string>

#include "game/GameplayFiles.h"
#include "game/RecordList.h"
#include "tests/game/GameFixture.h"

namespace {

using test::GameRulesTest;

class SceneGameplayTest : public GameRulesTest {
 protected:
  void SetUp() override {
    GameRulesTest::SetUp();
    // Registering a vehicle of type Car reads this file. The block is empty, so the wheelCount of
    // 4 expected further down is not a value taken from it.
    test::WriteFile("Vehicles/Car/Gameplay.dat", "cVehicle { }");
  }
  // Each load reads its own map folder.
  void Load(int mode, const std::string& text, int castSet = 1) {
    const std::string map = "Map" + std::to_string(maps++);
    test::WriteFile("Scene/" + map + "/scene.gpm", text);
    cBase::CurrentGameMode = mode;
    cBase::SceneCastSet = castSet;
    LoadSceneGameplay(map.c_str());
  }
  // GoogleTest makes a new fixture object for each test, so the numbering starts again at Map0
  // each time.
  int maps = 0;
};

// Holds blocks for both families of modes, so that one text can show what each mode takes and what
// it skips. The second team-deathmatch point is spelled with a small p, and both spellings must be
// read. RedBase comes before the blocks that name it.
const std::string EVERY_KIND =
    "cGameplay {\n"
    "  cBase { Name RedBase Type MAINBASE Team RED Position { 1 2 3 } Size 10 }\n"
    "  cRespawnPoint { Base RedBase Team RED Position { 1 0 1 } Direction { 0 0 1 } }\n"
    "  cTDMRespawnPoint { Team RED Position { 5 0 5 } }\n"
    "  cTDMRespawnpoint { Team GREEN Position { 6 0 6 } }\n"
    "  cVehicle { Base RedBase Type Car Team RED Position { 2 0 2 } AvailableSeats 3 }\n"
    "  cTDMVehicle { Type Car Position { 7 0 7 } }\n"
    "  cMissionObject { Name Terminal FileName Objects/Prop.sca Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } }\n"
    "  cEnergyUpload { Team RED Position { 0 0 0 } Radius 4 }\n"
    "  cWeaponUpload { Team GREEN Position { 0 0 0 } Radius 4 }\n"
    "}\n";

}  // namespace

TEST_F(SceneGameplayTest, EdgeCaseTable) {
  const struct {
    const char* what;
    int mode;
    std::string text;
    // An ASSERT inside a check only returns from that lambda, so the loop still goes on to the
    // next row.
    std::function<void()> check;
  } cases[] = {
      {"team deathmatch takes only its own blocks and the stations", GAME_MODE_TDM, EVERY_KIND,
       [] {
         // RedBase is in the text, but its block does not belong to this mode, and neither do the
         // mission objects.
         EXPECT_EQ(cBase::Bases, nullptr);
         EXPECT_EQ(CountList(cBase::TdmRespawnPoints), 2);
         ASSERT_EQ(CountList(cBase::TdmBase.vehicles), 1);
         EXPECT_EQ(cBase::TdmBase.vehicles->alive, 1) << "the level's vehicles stand ready";
         EXPECT_EQ(CountList(cBase::EnergyUploads), 1);
         EXPECT_EQ(CountList(cBase::WeaponUploads), 1);
         EXPECT_EQ(CountList(cBase::MissionObjects), 0);
       }},
      {"domination takes the bases' blocks", GAME_MODE_DOMINATION, EVERY_KIND,
       [] {
         ASSERT_NE(cBase::Bases, nullptr);
         EXPECT_EQ(cBase::Bases->position, cVector(1, 2, 3));
         EXPECT_EQ(cBase::Bases->size, 10);
         EXPECT_EQ(CountList(cBase::Bases->respawnPoints), 1);
         ASSERT_EQ(CountList(cBase::Bases->vehicles), 1);
         EXPECT_EQ(cBase::Bases->vehicles->seatMask, 3);
         EXPECT_EQ(cBase::Bases->vehicles->team, TEAM_SPECTATOR);  // whatever the block's word
         EXPECT_EQ(cBase::Bases->vehicles->alive, 1) << "the level's vehicles stand ready";
         EXPECT_EQ(cBase::TdmRespawnPoints, nullptr);
         EXPECT_EQ(cBase::TdmBase.vehicles, nullptr);
         ASSERT_EQ(CountList(cBase::MissionObjects), 1);
         EXPECT_STREQ(cBase::MissionObjects->name, "Terminal");
         EXPECT_STREQ(cBase::MissionObjects->fileName, "Objects/Prop.sca");
       }},
      {"game-mode words", GAME_MODE_DOMINATION,
       "cGameplay { cBase { Name A } cBase { Name B GameMode Mission } cBase { Name C GameMode SinglePlayer }"
       " cBase { Name D GameMode Mission GameMode Bogus } cBase { Name E GameMode Bogus }"
       " cBase { Name F GameMode Domination } }",
       [] {
         // An unknown word leaves the earlier value in place: E keeps the default and is loaded,
         // while D keeps Mission and is skipped.
         for (const char* name : {"A", "E", "F"}) EXPECT_NE(cBase::FindBaseByName(name), nullptr) << name;
         for (const char* name : {"B", "C", "D"}) EXPECT_EQ(cBase::FindBaseByName(name), nullptr) << name;
       }},
      {"team words", GAME_MODE_DOMINATION,
       "cGameplay { cBase { Name R1 Team RED } cBase { Name R2 Team Red } cBase { Name R3 Team green }"
       " cBase { Name G Team GREEN } cBase { Name N Team NONE } cBase { Name X } }",
       [] {
         // The case of the letters counts: "green" is not GREEN and lands on team 0, while a block
         // without a Team gets 2.
         const struct {
           const char* name;
           int team;
         } teams[] = {{"R1", 0}, {"R2", 0}, {"R3", 0}, {"G", 1}, {"N", 2}, {"X", 2}};
         for (const auto& t : teams) EXPECT_EQ(cBase::FindBaseByName(t.name)->team, t.team) << t.name;
       }},
      {"base types", GAME_MODE_DOMINATION,
       "cGameplay { cBase { Name M Type MAINBASE } cBase { Name S Type MAINBSE } cBase { Name O Type OUTPOST }"
       " cBase { Name T } }",
       [] {
         // Only the exact word MAINBASE gives a fixed base with icon kind 15; any other word, such
         // as MAINBSE, makes it capturable. With no Type at all the base is not capturable either.
         EXPECT_EQ(cBase::FindBaseByName("M")->capturable, 0);
         EXPECT_EQ(cBase::FindBaseByName("M")->minimap->kind, 15);
         EXPECT_EQ(cBase::FindBaseByName("S")->capturable, 1);
         EXPECT_EQ(cBase::FindBaseByName("S")->minimap->kind, 0);
         EXPECT_EQ(cBase::FindBaseByName("O")->capturable, 1);
         EXPECT_EQ(cBase::FindBaseByName("T")->capturable, 0);
         EXPECT_EQ(cBase::FindBaseByName("T")->size, 8.0f);  // no "Size": the capture radius
       }},
      {"position forms", GAME_MODE_DOMINATION,
       "cGameplay { cBase { Name P Position { 5 } } cBase { Name Q Position 5 0 5 } }",
       [] {
         // Values that are not given keep their defaults of 10000, 0, 10000, so { 5 } replaces x
         // alone. Without braces the numbers are not taken as a list, and the whole default stays.
         EXPECT_EQ(cBase::FindBaseByName("P")->position, cVector(5, 0, 10000));
         EXPECT_EQ(cBase::FindBaseByName("Q")->position, cVector(10000, 0, 10000));
       }},
      {"a list overrun closes the block with its own brace", GAME_MODE_DOMINATION,
       "cGameplay { cBase { Name O Position { 1 2 3 4 } } cBase { Name Lost } } cGameplay { cBase { Name Next } }",
       [] {
         // The fourth number ends the list early, with 1 2 3 already stored. The brace meant for
         // Position then closes cBase, and the one meant for cBase closes cGameplay. That leaves
         // Lost outside any main block, until the next cGameplay opens one for Next.
         EXPECT_TRUE(test::Logged("***\tFloatLoader: buffer overrun!"));
         EXPECT_EQ(cBase::FindBaseByName("O")->position, cVector(1, 2, 3));
         EXPECT_EQ(cBase::FindBaseByName("Lost"), nullptr);  // the main block had ended
         EXPECT_NE(cBase::FindBaseByName("Next"), nullptr);
       }},
      {"version and name of the main block", GAME_MODE_DOMINATION,
       "Loose tokens cGameplay { Version 7 Name cBase cBase { Name Real } }",
       [] {
         // Tokens before the main block are skipped. The word after Name is taken as its value, so
         // the first cBase does not open a block.
         EXPECT_EQ(CountList(cBase::Bases), 1);
         EXPECT_NE(cBase::FindBaseByName("Real"), nullptr);
       }},
      {"hostile and incomplete blocks are refused", GAME_MODE_DOMINATION,
       "cGameplay { cBase { Name Far Position { 1000000000000000000000000000000 0 0 } }"
       " cBase { Name " +
           std::string(300, 'x') +
           " } cBase { Type MAINBASE }"
           " cBase { Name Ok } cRespawnPoint { Team RED } cVehicle { Type Car } cVehicle { Base Ok }"
           " cVehicle { Base Ok Type ..\\x } cMissionObject { Name T FileName x.sca }"
           " cMissionObject { Name T FileName ..\\..\\x Matrix { 1 } }"
           " cEnergyUpload { Team RED } cWeaponUpload { Radius 3 } }",
       [] {
         // Only Ok gets through. It is registered before the vehicle blocks that name it, so those
         // fail for their missing or bad Type and not for the base.
         EXPECT_EQ(CountList(cBase::Bases), 1);
         EXPECT_EQ(cBase::Bases->respawnPoints, nullptr);
         EXPECT_EQ(cBase::Bases->vehicles, nullptr);
         EXPECT_EQ(cBase::EnergyUploads, nullptr);
         EXPECT_EQ(cBase::WeaponUploads, nullptr);
         EXPECT_EQ(CountList(cBase::MissionObjects), 0);
         // The lines show where each block was stopped. The vehicle's type passes the loader and
         // is refused in AddVehicle, while the mission object's file name is refused by the loader
         // itself.
         for (const char* line :
              {"***\tLoadSceneGameplay: bad Position value in cBase",
               "***\tLoadSceneGameplay: cBase block refused (bad value)",
               "***\tLoadSceneGameplay: cBase block refused (no Name)",
               "***\tLoadSceneGameplay: cRespawnPoint block refused (no Base)",
               "***\tLoadSceneGameplay: cVehicle block refused (no Base)",
               "***\tLoadSceneGameplay: cVehicle block refused (no Type)", "***\tAddVehicle: bad name refused (..\\x)",
               "***\tLoadSceneGameplay: cMissionObject block refused (no Matrix)",
               "***\tLoadSceneGameplay: bad name refused (..\\..\\x)",
               "***\tLoadSceneGameplay: cEnergyUpload block refused (no Radius)",
               "***\tLoadSceneGameplay: cWeaponUpload block refused (no Team)"})
           EXPECT_TRUE(test::Logged(line)) << line;
       }},
      {"a file cut off inside a block registers nothing of it", GAME_MODE_DOMINATION,
       "cGameplay { cBase { Name Whole } cBase { Name Cut Position { 1 2",
       [] {
         // A block is registered at its closing brace, so Whole is kept although the file breaks
         // off later.
         EXPECT_NE(cBase::FindBaseByName("Whole"), nullptr);
         EXPECT_EQ(cBase::FindBaseByName("Cut"), nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share the static state of cBase, so each one releases the old records, resets the
    // lists and drops pending calls before it loads.
    cBase::ReleaseRecords();
    cBase::ResetRecords();
    test::PendingCalls().clear();
    Load(c.mode, c.text);
    c.check();
  }
}

TEST_F(SceneGameplayTest, IdCounterRunsOverFailedRegistrations) {
  // Fixes the start so that the ids can be followed: A gets 100, the second A uses up 101, the
  // point without a base 102 and the point of A 103. The first vehicle is refused and takes none,
  // the second gets 104, the mission object without a Matrix uses up 105 and the station gets 106.
  // The team-deathmatch point is not of this mode and takes none, which leaves 107.
  cBase::IdCounter = 100;
  Load(GAME_MODE_DOMINATION,
       "cGameplay { cBase { Name A } cBase { Name A } cRespawnPoint { Base None } cRespawnPoint { Base A }"
       " cVehicle { Base None Type Car } cVehicle { Base A Type Car } cMissionObject { Name M }"
       " cEnergyUpload { Team RED Radius 1 } cTDMRespawnPoint { } }");
  // Bases, points, mission objects and stations use an id whatever the answer; vehicles only when they register.
  EXPECT_EQ(cBase::FindBaseByName("A")->id, 100);
  EXPECT_EQ(cBase::FindBaseByName("A")->respawnPoints->id, 103);
  EXPECT_EQ(cBase::FindBaseByName("A")->vehicles->id, 104);
  EXPECT_EQ(cBase::EnergyUploads->id, 106);
  EXPECT_EQ(cBase::IdCounter, 107u);
}

TEST_F(SceneGameplayTest, VehicleNumbersRunOnAcrossMapsAndTheDefaultHk) {
  // This counter holds the next number to give out, unlike the one for soldiers. The vehicles here
  // get 253 and 254, and those of the next two maps 1 and 2.
  cBase::VehicleObjectCounter = 253;
  // Saved rather than assumed, since a reset of the records does not bring this counter back to a
  // fixed value.
  const int hkNumber = cBase::HkObjectCounter;
  Load(GAME_MODE_DOMINATION, "cGameplay { cBase { Name A } cVehicle { Base A Type Car } cVehicle { Base A Type Car } }",
       0);
  ASSERT_EQ(CountList(cBase::Bases->vehicles), 2);
  // New records go to the head of the list, so the vehicle registered first is the second one.
  EXPECT_EQ(cBase::Bases->vehicles->next->objectNumber, 253);
  EXPECT_EQ(cBase::Bases->vehicles->objectNumber, 254);
  EXPECT_EQ(cBase::Bases->vehicles->wheelCount, 4);  // its game-play file was read
  ASSERT_EQ(CountList(cBase::Hks), 1);
  EXPECT_EQ(cBase::Hks->spawnPosition, cVector(300, 50, 300));
  EXPECT_EQ(cBase::Hks->objectNumber, hkNumber);
  EXPECT_EQ(cBase::Hks->patrolBase, cBase::Bases);
  EXPECT_EQ(cBase::HkObjectCounter, NextObjectNumber(hkNumber));
  // The next map: the counters are not reset with the records.
  cBase::ReleaseRecords();
  cBase::ResetRecords();
  Load(GAME_MODE_DOMINATION, "cGameplay { cBase { Name B } cVehicle { Base B Type Car } }", 1);
  EXPECT_EQ(cBase::Bases->vehicles->objectNumber, 1);
  EXPECT_EQ(cBase::Hks, nullptr);  // another cast set: no HK
  cBase::ReleaseRecords();
  cBase::ResetRecords();
  Load(GAME_MODE_TDM, "cGameplay { cTDMVehicle { Type Car } }", 0);
  EXPECT_EQ(cBase::TdmBase.vehicles->objectNumber, 2);
  EXPECT_EQ(cBase::Hks, nullptr);  // no base: no HK
  // Called directly because Load would write the file. Cast set 0 is still in force from the load
  // before, and a map that cannot be read must not bring in an HK.
  LoadSceneGameplay("NoSuchMap");
  EXPECT_EQ(cBase::Hks, nullptr);
}
