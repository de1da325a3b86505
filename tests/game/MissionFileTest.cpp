// The mission file: the objectives with every key, the mission's settings, the respawn policy, and what a hostile
// file gives (counts beyond the arrays, absurd times, NaN health), each held with its log line.
#include <string>
#include <vector>

#include "game/Missions.h"
#include "physics/ObjectControl.h"
#include "physics/PhObject.h"
#include "tests/game/GameFixture.h"

namespace {

// Feeds short mission texts to LoadMissionFile and compares the globals it leaves and the error
// lines it logs. SetUp lays out three bases and the object Terminal, which the texts call by name
// and the expected states show by id. Load writes a text to a new map folder, spoils the mission
// globals, runs the loader and answers the lines logged since; State then prints the result, so it
// must be called after Load. A new case for the table is one more row. The last test skips Load
// and calls the loader itself, to compare the files of two game modes and to try a bad map name.
class MissionFileTest : public test::GameRulesTest {
 protected:
  void SetUp() override {
    GameRulesTest::SetUp();
    // The mode decides which file name the loader opens, and Load builds its path by the same
    // rule.
    cBase::CurrentGameMode = GAME_MODE_MISSION;
    // The ids are asserted because the expected states spell them out: "base 3" in a row is
    // MidBase.
    ASSERT_EQ(cBase::AddBase(1, "RedBase", 0, TEAM_RED, -30, 0, -30, 12), 1);
    ASSERT_EQ(cBase::AddBase(2, "GreenBase", 0, TEAM_GREEN, 30, 0, 30, 12), 2);
    ASSERT_EQ(cBase::AddBase(3, "MidBase", 1, TEAM_SPECTATOR, 0, 0, 0, 8), 3);
    cMatrix at;
    at.Ident();
    ASSERT_EQ(AddMissionObject(20, "Terminal", "Objects/Prop.sca", at, 1, 0), 20);
    // With a control and a body behind the record, a MissionObjectHealth must reach the body too:
    // health 250 shows as "terminal 250 250/0".
    terminal.Set(&body);
    FindMissionObjectById(20)->control = &terminal;
  }
  void TearDown() override {
    // The control is a member of this fixture, so the record lets go of it before the base class
    // clears up.
    FindMissionObjectById(20)->control = nullptr;
    GameRulesTest::TearDown();
  }
  // Writes the text as the map's mission file of the current mode (none for null) and loads it over a mission
  // left by an earlier load; answers the error lines it logged, the file's path shown as <file>.
  std::vector<std::string> Load(const char* text) {
    // A new folder for each call, Map0, Map1 and so on; otherwise the row without a file would
    // find the text of an earlier row.
    const std::string map = "Map" + std::to_string(maps++);
    const std::string path =
        "Scene/" + map + (cBase::CurrentGameMode == GAME_MODE_SINGLEPLAYER ? "/scene.singleplayer" : "/scene.mission");
    if (text) test::WriteFile(path, text);
    // None of these values is what the loader leaves when a file says nothing (no objectives,
    // attacker 2, order 1, limit 0, an empty hierarchy), so a field it forgets to reset shows in
    // State.
    StartMissionObjectives(5);
    cBase::MissionTeam = TEAM_RED;
    cBase::ObjectivesInOrder = 7;
    MissionTimeLimit = 99;
    RespawnHierarchyNumber = 3;
    const size_t before = test::ErrorLines().size();
    LoadMissionFile(map.c_str());
    std::vector<std::string> lines = test::ErrorLines();
    // ErrorLines still holds the lines of earlier loads; those are cut from the front.
    lines.erase(lines.begin(), lines.begin() + long(before));
    // The path changes with the map number, so it is replaced by a fixed word the rows can spell
    // out.
    for (std::string& line : lines)
      if (const size_t at = line.find(path); at != std::string::npos) line.replace(at, path.size(), "<file>");
    return lines;
  }
  // The mission state as text: the settings, the policy, the Terminal's health and damage mode, each objective.
  std::string State() const {
    std::string s = "objectives " + std::to_string(MissionObjectiveNumber) + " attacker " +
                    std::to_string(cBase::MissionTeam) + " order " + std::to_string(cBase::ObjectivesInOrder) +
                    " limit " + std::to_string(MissionTimeLimit) + "\npolicy " + std::to_string(RespawnPolicyTeam) +
                    " hierarchy " + Hierarchy() + "\nterminal " + Number(FindMissionObjectById(20)->health) + " " +
                    Number(body.maxDamage) + "/" + Number(body.damageThreshold);
    // Stops at the count the loader kept, so an objective cut off by the end of the file does not
    // appear.
    for (int i = 0; i < MissionObjectiveNumber; ++i) {
      const sMissionObjective& o = MissionObjectives[i];
      s += "\n" + std::to_string(o.index) + ": type " + std::to_string(o.type) + " base " +
           std::to_string(o.base ? o.base->id : -1) + " object " + std::to_string(o.missionObjectId) + " times " +
           std::to_string(o.timeLimit) + " " + std::to_string(o.downloadTime) + " " +
           std::to_string(o.greyOccupationTime) + " " + std::to_string(o.enemyOccupationTime) + " texts " +
           std::to_string(o.redText) + " " + std::to_string(o.greenText) + " " + std::to_string(o.redOccupationText) +
           " " + std::to_string(o.greenOccupationText) + " once " + std::to_string(o.oneTime) + " health " +
           Number(o.missionObjectHealth) + " slot " + std::to_string(o.titleSlot) + " done " + std::to_string(o.done);
    }
    return s;
  }
  // The count, then the base ids in order. A name that matches no base keeps its place as 0:
  // Nowhere, GreenBase, MidBase give "3: 0 2 3".
  static std::string Hierarchy() {
    std::string s = std::to_string(RespawnHierarchyNumber) + ":";
    for (int i = 0; i < RespawnHierarchyNumber; ++i) s += " " + std::to_string(RespawnHierarchy[i]);
    return s;
  }
  // %g prints whole values without decimals (250, not 250.000000). A NaN that got past the loader
  // would print as text and fail the comparison.
  static std::string Number(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
  }

  int maps = 0;
  cPhObject body;
  // Declared after body and so destroyed before it, since it was set to point there.
  cObjectControl terminal;
};

// An objective line of State() with nothing set but the index and the fields given.
std::string Empty(int index) {
  // Type starts at -1 because 0 is already a type, BASE.
  return std::to_string(index) +
         ": type -1 base -1 object -1 times 0 0 0 0 texts 0 0 0 0 once 0 health 0 slot -1 done 0";
}

TEST_F(MissionFileTest, FileTable) {
  // Names 1000 bases where 64 are kept, which leaves the 936 of the log line. The cMission block
  // behind them shows that the loader finds its place again: its attacker must come out as 1.
  std::string thousandNames = "cRespawnPolicy { Team GREEN RespawnHierarchyNumber 1000 RespawnHierarchy {";
  for (int i = 0; i < 1000; ++i) thousandNames += i % 2 ? " RedBase" : " GreenBase";
  thousandNames += " } } cMission { Attacker GREEN }";
  std::string sixtyFour = "64:";
  // The same alternation as above in ids: GreenBase is 2 and comes first, RedBase is 1.
  for (int i = 0; i < 64; ++i) sixtyFour += i % 2 ? " 1" : " 2";

  const struct {
    const char* name;
    // The nested braces test the skipping. If a skip ended at the first closing brace in "Type
    // BASE { x } }", the second would close cMission and MissionTimeLimit 5000 would be lost. The
    // long row points into thousandNames, which must stay unchanged while the table is in use.
    const char* text;  // null: no file
    // Objective times are written in seconds and kept in milliseconds (8.5 becomes 8500), while
    // MissionTimeLimit is already in milliseconds; so one day is 86400 in the first kind of log
    // line and 86400000 in the other. Keys act in file order: OccupationTime 10 sets both times to
    // 10000, then EnemyOccupationTime 4 changes its own to 4000.
    std::string state;
    // The whole list in order, so an empty one means that nothing may be logged. A refused count
    // gives two lines: the count becomes 0, and the objective after it is then beyond 0.
    // 4294967297 is 2^32 + 1 and would pass as 1 if it were cut to 32 bits.
    std::vector<std::string> log;
  } rows[] = {
      {"occupation time sets both times, the enemy time after it only its own",
       "cMission { MissionObjectiveNumber 1 cMissionObjective { Type BASE Base MidBase OccupationTime 10 "
       "EnemyOccupationTime 4 } }",
       "objectives 1 attacker 2 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0\n"
       "0: type 0 base 3 object -1 times 0 0 10000 4000 texts 0 0 0 0 once 0 health 0 slot -1 done 0",
       {}},
      {"every key of the mission and of an objective; another type word keeps the type",
       "// a comment\ncMission { MissionObjectiveNumber 2 MissionTimeLimit 900000 MissionOrder 0 Attacker GREEN\n"
       "  cMissionObjective { Type DOWNLOAD MissionObject Terminal Base GreenBase Red_Text 3 Green_Text 4\n"
       "    Red_Occupation_Text 5 Green_Occupation_Text 6 TimeLimit 600 DownloadTime 8.5 GreyOccupationTime 7\n"
       "    OneTime 1 Unknown }\n"
       "  cMissionObjective { Type TERMINATE MissionObject Terminal MissionObjectHealth 250 Type Bogus OneTime 2 } }",
       "objectives 2 attacker 1 order 0 limit 900000\npolicy 0 hierarchy 0:\nterminal 250 250/0\n"
       "0: type 1 base 2 object 20 times 600000 8500 7000 0 texts 3 4 5 6 once 1 health 0 slot -1 done 0\n"
       "1: type 2 base -1 object 20 times 0 0 0 0 texts 0 0 0 0 once 0 health 250 slot -1 done 0",
       {}},
      {"team words: GREEN, NONE", "cRespawnPolicy { Team GREEN } cMission { Attacker NONE }",
       "objectives 0 attacker 2 order 1 limit 0\npolicy 1 hierarchy 0:\nterminal 0 0/0", {}},
      {"team words: any other word is red", "cRespawnPolicy { Team green } cMission { Attacker BLUE }",
       "objectives 0 attacker 0 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0", {}},
      {"unknown base and object names leave the fields empty",
       "cRespawnPolicy { Team NONE RespawnHierarchyNumber 3 RespawnHierarchy { Nowhere GreenBase MidBase } }\n"
       "cMission { MissionObjectiveNumber 1 cMissionObjective { Base MidBase Base Nowhere MissionObject Terminal "
       "MissionObject Ghost } }",
       "objectives 1 attacker 2 order 1 limit 0\npolicy 2 hierarchy 3: 0 2 3\nterminal 0 0/0\n"
       "0: type -1 base -1 object 20 times 0 0 0 0 texts 0 0 0 0 once 0 health 0 slot -1 done 0",
       {}},
      {"an objective before the count is skipped to its brace",
       "cMission { cMissionObjective { Type BASE { Base MidBase } } MissionObjectiveNumber 1 "
       "cMissionObjective { Type DOWNLOAD } }",
       "objectives 1 attacker 2 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0\n"
       "0: type 1 base -1 object -1 times 0 0 0 0 texts 0 0 0 0 once 0 health 0 slot -1 done 0",
       {"***\tLoadMissionFile: cMissionObjective before MissionObjectiveNumber in <file>; skipped"}},
      {"an objective beyond the count is skipped and the block goes on",
       "cMission { MissionObjectiveNumber 1 cMissionObjective { } cMissionObjective { Type BASE { x } } "
       "MissionTimeLimit 5000 }",
       "objectives 1 attacker 2 order 1 limit 5000\npolicy 0 hierarchy 0:\nterminal 0 0/0\n" + Empty(0),
       {"***\tLoadMissionFile: cMissionObjective beyond MissionObjectiveNumber 1 in <file>; skipped"}},
      {"a count of 100000 refuses the mission",
       "cMission { MissionObjectiveNumber 100000 cMissionObjective { Type BASE } Attacker GREEN }",
       "objectives 0 attacker 1 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0",
       {"***\tLoadMissionFile: MissionObjectiveNumber 100000 outside 0..64 in <file>; the mission is refused",
        "***\tLoadMissionFile: cMissionObjective beyond MissionObjectiveNumber 0 in <file>; skipped"}},
      {"a count of -1 refuses the mission", "cMission { MissionObjectiveNumber -1 cMissionObjective { } }",
       "objectives 0 attacker 2 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0",
       {"***\tLoadMissionFile: MissionObjectiveNumber -1 outside 0..64 in <file>; the mission is refused",
        "***\tLoadMissionFile: cMissionObjective beyond MissionObjectiveNumber 0 in <file>; skipped"}},
      {"a count that wraps a 32-bit integer refuses the mission",
       "cMission { MissionObjectiveNumber 4294967297 cMissionObjective { } }",
       "objectives 0 attacker 2 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0",
       {"***\tLoadMissionFile: MissionObjectiveNumber 4294967297 outside 0..64 in <file>; the mission is refused",
        "***\tLoadMissionFile: cMissionObjective beyond MissionObjectiveNumber 0 in <file>; skipped"}},
      {"a repeated count is ignored",
       "cMission { MissionObjectiveNumber 1 MissionObjectiveNumber 64 cMissionObjective { } cMissionObjective { } }",
       "objectives 1 attacker 2 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0\n" + Empty(0),
       {"***\tLoadMissionFile: MissionObjectiveNumber given again (64) in <file>; ignored",
        "***\tLoadMissionFile: cMissionObjective beyond MissionObjectiveNumber 1 in <file>; skipped"}},
      {"a hierarchy of 1000 names keeps 64 and reads on after it", thousandNames.c_str(),
       "objectives 0 attacker 1 order 1 limit 0\npolicy 1 hierarchy " + sixtyFour + "\nterminal 0 0/0",
       {"***\tLoadMissionFile: RespawnHierarchyNumber 1000 held to 64 in <file>",
        "***\tLoadMissionFile: RespawnHierarchy names 936 more bases than RespawnHierarchyNumber 64 in <file>; "
        "skipped"}},
      {"times are held to a day, a bad one is 0",
       "cMission { MissionObjectiveNumber 1 MissionTimeLimit 1e12 cMissionObjective { TimeLimit 1e12 "
       "DownloadTime -5 GreyOccupationTime abc EnemyOccupationTime inf } }",
       "objectives 1 attacker 2 order 1 limit 86400000\npolicy 0 hierarchy 0:\nterminal 0 0/0\n"
       "0: type -1 base -1 object -1 times 86400000 0 0 86400000 texts 0 0 0 0 once 0 health 0 slot -1 done 0",
       {"***\tLoadMissionFile: MissionTimeLimit 1e12 held to 86400000 in <file>",
        "***\tLoadMissionFile: TimeLimit 1e12 held to 86400 in <file>",
        "***\tLoadMissionFile: DownloadTime -5 held to 0 in <file>",
        "***\tLoadMissionFile: bad GreyOccupationTime value (abc) in <file>; 0 taken",
        "***\tLoadMissionFile: EnemyOccupationTime inf held to 86400 in <file>"}},
      {"a NaN or negative health is 0, for the object too",
       "cMission { MissionObjectiveNumber 2 cMissionObjective { MissionObject Terminal MissionObjectHealth 80 "
       "MissionObjectHealth NaN } cMissionObjective { MissionObjectHealth -1 } }",
       "objectives 2 attacker 2 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0\n"
       "0: type -1 base -1 object 20 times 0 0 0 0 texts 0 0 0 0 once 0 health 0 slot -1 done 0\n" +
           Empty(1),
       {"***\tLoadMissionFile: bad MissionObjectHealth value (NaN) in <file>; 0 taken",
        "***\tLoadMissionFile: bad MissionObjectHealth value (-1) in <file>; 0 taken"}},
      {"a file cut off inside an objective keeps the whole ones",
       "cMission { MissionObjectiveNumber 2 Attacker GREEN cMissionObjective { } cMissionObjective { Type BASE",
       "objectives 1 attacker 1 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0\n" + Empty(0), {}},
      {"no file: no mission", nullptr,
       "objectives 0 attacker 2 order 1 limit 0\npolicy 0 hierarchy 0:\nterminal 0 0/0",
       {"***\tLoadMissionFile: <file> not found!"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one Terminal and Load does not reset it; the 250 of the second row would
    // otherwise show in the third.
    body.maxDamage = body.damageThreshold = 0;
    FindMissionObjectById(20)->health = 0;
    EXPECT_EQ(Load(row.text), row.log);
    EXPECT_EQ(State(), row.state);
  }
}

TEST_F(MissionFileTest, SinglePlayerReadsItsOwnFileAndTheMapNameFollowsTheNameRule) {
  // The two files set different things, the attacker here and the respawn policy in the other, so
  // the results tell which one was read.
  test::WriteFile("Scene/Both/scene.mission", "cMission { Attacker GREEN }");
  test::WriteFile("Scene/Both/scene.singleplayer",
                  "cRespawnPolicy { Team GREEN RespawnHierarchyNumber 1 RespawnHierarchy { GreenBase } }");
  cBase::CurrentGameMode = GAME_MODE_SINGLEPLAYER;
  LoadMissionFile("Both");
  // The single player file has no cMission block, so the attacker is the default.
  EXPECT_EQ(cBase::MissionTeam, TEAM_SPECTATOR);
  EXPECT_EQ(RespawnPolicyTeam, TEAM_GREEN);
  EXPECT_EQ(Hierarchy(), "1: 2");
  cBase::CurrentGameMode = GAME_MODE_MISSION;
  LoadMissionFile("Both");
  EXPECT_EQ(cBase::MissionTeam, TEAM_GREEN);
  // The mission file has no policy block; the hierarchy of the load before must not survive.
  EXPECT_EQ(Hierarchy(), "0:");
  LoadMissionFile("../Both");
  EXPECT_TRUE(test::Logged("***\tLoadMissionFile: bad name refused"));
  // A refused name still clears the old mission: the attacker was GREEN from the load before.
  EXPECT_EQ(cBase::MissionTeam, TEAM_SPECTATOR);
}

}  // namespace
