// The mission objects' records (what a new one holds, its icon, its world object, and the names, placements, ids
// and counts that are refused) and the mission description a server sends, read back by the client reader.
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "game/Missions.h"
#include "game/RecordList.h"
#include "game/ServerRules.h"
#include "tests/game/ClientReaderFixture.h"
#include "world/WorldRequest.h"

namespace {

// Two fixtures work on the same global mission state. The MissionObjects tests call
// AddMissionObject directly and look at the list, the icon, the plug-in's notice and the waiting
// counter. The MissionData tests fill those globals as a server, take a text snapshot with
// MissionState, then let SendAndReadBack send the description, wipe the globals and feed the
// recorded runs to the client reader, after which a second snapshot must equal the first. The
// first snapshot has to come before the sending, because SendAndReadBack destroys what it sent.
// Placement gives both an unturned matrix with its position in cells 12 to 14.
cMatrix Placement(float x, float y, float z) {
  cMatrix m;
  m.Ident();
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

// The plug-in's notice of each new mission object.
class cObjectPlugin final : public cAIPlugin {
 public:
  // Nothing to free: the test holds the plug-in as a local variable, so deleting it here would hit
  // the stack.
  void Release() override {}
  void OnMissionObjectAdded(sMissionObjectRecord* o) override { added.push_back(o->name); }
  std::vector<std::string> added;
};

class MissionObjects : public test::GameRulesTest {};

TEST_F(MissionObjects, ARecordWithItsIconAndItsWorldObjectRequested) {
  cObjectPlugin plugin;
  AiPlugin = &plugin;
  cBase::SceneLoaded = cBase::SceneStateLoaded = 1;
  test::sEventRecorder events({EV_GAME_CREATE_MISSION_OBJECT});
  std::string name = "transporter_2";
  std::string file = "Objects\\Truck.sca";
  const struct {
    const char* name;
    int kind;
  } rows[] = {{"transporter_2", 7}, {"Terminal", 17}, {"Transporter", 17}};
  // The id also feeds the z position and picks the active flag (0 for 30, 1 for 31 and 32), so
  // values mixed up between records show.
  int id = 30;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    name = row.name;
    ASSERT_EQ(AddMissionObject(id, name.c_str(), file.c_str(), Placement(1, 2, float(id)), id == 30 ? 0 : 1, 40), id);
    name[0] = 'x';  // the record keeps its own copies
    sMissionObjectRecord* o = cBase::MissionObjects;
    ASSERT_EQ(o, FindMissionObjectById(id)) << "the newest heads the list";
    EXPECT_STREQ(o->name, row.name);
    EXPECT_STREQ(o->fileName, "Objects\\Truck.sca");
    EXPECT_EQ(o->state, RECORD_WAITING);
    EXPECT_EQ(o->active, id == 30 ? 0 : 1);
    EXPECT_EQ(o->health, 40.0f);
    EXPECT_EQ(o->downloadStartServer + o->downloadStartLocal, 0u);
    EXPECT_EQ(o->control, nullptr);
    ASSERT_NE(o->minimap, nullptr);
    EXPECT_EQ(o->minimap->kind, row.kind);
    EXPECT_EQ(o->minimap->team, TEAM_SPECTATOR);
    EXPECT_EQ(o->minimap->shown, 1);
    EXPECT_EQ(o->minimap->position, cVector(1, 2, float(id)));
    ++id;
  }
  EXPECT_EQ(plugin.added, (std::vector<std::string>{"transporter_2", "Terminal", "Transporter"}));
  // The first went to the world at once; the others wait for its answer.
  EXPECT_EQ(events.Posted().size(), 1u);
  // The request still names the first record, although 32 heads the list by now.
  EXPECT_EQ(cBase::MissionObjectRequest.id, 30);
  EXPECT_EQ(cBase::MissionObjectsWaiting, 2);
  cBase::OnMissionObjectCreated();
  EXPECT_EQ(FindMissionObjectById(30)->state, RECORD_BUILT);
  cBase::ProcessCreationQueue();
  // 31 was added before 32, yet 32 goes next: the newest record heads the list and is taken first.
  EXPECT_EQ(cBase::MissionObjectRequest.id, 32);
  // The flags are globals and the request for 32 is still unanswered, so both are put back before
  // the test ends.
  cBase::SceneLoaded = cBase::SceneStateLoaded = 0;
  cBase::ClearRequests();
}

// Nine records go in first, leaving one slot free, so a row is refused for its own fault and not
// for a full list. The tenth add then proves that no refused row took the slot.
TEST_F(MissionObjects, RefusedRecords) {
  // The count before the adds is the base line, since the HUD may already hold other icons.
  const size_t icons = hud.live.size();
  for (int i = 1; i <= 9; ++i)
    ASSERT_EQ(AddMissionObject(i, ("Object" + std::to_string(i)).c_str(), "Objects/Prop.sca", Placement(0, 0, 0), 1, 0),
              i);
  cMatrix nan = Placement(0, 0, 0);
  // Cell 5 lies in the turning part of the matrix and the infinity below in its position, so both
  // parts must be checked.
  nan.m[5] = std::numeric_limits<float>::quiet_NaN();
  cMatrix inf = Placement(0, std::numeric_limits<float>::infinity(), 0);
  const cMatrix at = Placement(0, 0, 0);
  const struct {
    const char* name;
    int id;
    std::string object, file;
    cMatrix matrix;
    const char* line;
  } rows[] = {
      {"no name", 50, "", "Objects/Prop.sca", at, "***\tAddMissionObject: bad name refused"},
      {"a name too long", 50, std::string(64, 'n'), "Objects/Prop.sca", at, "***\tAddMissionObject: bad name refused"},
      {"a file name that climbs out", 50, "Crate", "..\\..\\x.sca", at,
       "***\tAddMissionObject: bad name refused (..\\..\\x.sca)"},
      {"an absolute file name", 50, "Crate", "/etc/x.sca", at, "***\tAddMissionObject: bad name refused (/etc/x.sca)"},
      {"a NaN cell", 50, "Crate", "Objects/Prop.sca", nan,
       "***\tAddMissionObject: placement of Crate is not finite, record refused"},
      {"an infinite position", 50, "Crate", "Objects/Prop.sca", inf,
       "***\tAddMissionObject: placement of Crate is not finite, record refused"},
      {"an id in use", 3, "Crate", "Objects/Prop.sca", at, "***\tAddMissionObject: id 3 refused (in use)"},
      {"id 0", 0, "Crate", "Objects/Prop.sca", at, "***\tAddMissionObject: id 0 refused (not an object id)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AddMissionObject(row.id, row.object.c_str(), row.file.c_str(), row.matrix, 1, 0), -1);
    EXPECT_EQ(CountList(cBase::MissionObjects), 9);
    EXPECT_TRUE(test::Logged(row.line)) << row.line;
  }
  // All nine still wait, as this test raises no scene flag; a refused record must add neither to
  // this counter nor to the icons.
  EXPECT_EQ(cBase::MissionObjectsWaiting, 9);
  EXPECT_EQ(hud.live.size(), icons + 9);
  // The tenth fills the scene's slots; an eleventh is refused.
  EXPECT_EQ(AddMissionObject(10, "Object10", "Objects/Prop.sca", at, 1, 0), 10);
  EXPECT_EQ(AddMissionObject(11, "Object11", "Objects/Prop.sca", at, 1, 0), -1);
  EXPECT_TRUE(test::Logged("***\tAddMissionObject: list full (10), record refused"));
  EXPECT_EQ(CountList(cBase::MissionObjects), 10);
}

class MissionData : public test::cClientReaderTest {
 protected:
  // The mission as this machine holds it; objects by id, since a client's list comes out the other way round.
  static std::string MissionState() {
    std::vector<std::string> objects;
    for (const sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next) {
      std::string s = std::to_string(o->id) + " " + o->name + " " + o->fileName + " active " +
                      std::to_string(o->active) + " health " + std::to_string(o->health) + " icon " +
                      std::to_string(o->minimap ? o->minimap->kind : -1) + " at";
      for (const float cell : o->matrix.m) s += " " + std::to_string(cell);
      objects.push_back(s);
    }
    // Each string opens with the id, so both sides come out in one order. The order is that of
    // text (100 would precede 60), which does no harm because both snapshots are sorted alike.
    std::sort(objects.begin(), objects.end());
    // The mission's settings and objectives as the client reader's state shows them.
    std::string s;
    // rfind(x, 0) == 0 tests for a prefix. Lines that open with "mission object" are left out
    // because they follow the list's order; the sorted strings above stand in for them.
    std::istringstream lines(ClientState());
    for (std::string line; std::getline(lines, line);)
      if ((line.rfind("mission ", 0) == 0 && line.rfind("mission object", 0) != 0) || line.rfind("objective ", 0) == 0)
        s += line + "\n";
    for (const std::string& o : objects) s += "object " + o + "\n";
    return s;
  }
  // Sends the description to slot 2 as the full game state does, forgets the mission, and reads the runs as that
  // client; answers the number of runs.
  size_t SendAndReadBack() {
    sent.runs.clear();
    ServerBroadcastMode = 0;
    ServerTargetedMessage.target = 2;
    SendMissionData(&network, &ServerTargetedMessage);
    // Without the flush a last, partly filled run could stay in the message buffer and never reach
    // the recorder.
    FlushServerMessage(&network, &ServerTargetedMessage);
    ServerBroadcastMode = 1;
    const std::vector<test::sSentRun> runs = sent.runs;
    sent.runs.clear();
    while (cBase::MissionObjects) cBase::OnMissionObjectDeleted(cBase::MissionObjects->id);
    ResetMissionState();
    // Cleared so that the 1 a test set as server can come back only through the runs.
    cBase::ObjectivesInOrder = 0;
    // The change of role has to follow the sending and the deletions, which belong to the server's
    // side.
    IsServer = 0;
    for (const test::sSentRun& r : runs) {
      cNetBuffer b = test::FromBits(r.bits);
      // Takes the channel off the front first, as the hub does, so that Read starts at the first
      // message id.
      b.ReadUnsignedINT(MSG_CHANNEL_BITS);
      Read(b);
    }
    return runs.size();
  }
};

TEST_F(MissionData, AClientReadsBackTheWholeMission) {
  cMatrix turned = Placement(-20, 0.5f, -34);
  // A quarter turn about the y axis. Cells 2 and 8 differ in sign, so a matrix that arrives
  // transposed fails the comparison.
  turned.m[0] = turned.m[10] = 0.0f;
  turned.m[2] = 1.0f;
  turned.m[8] = -1.0f;
  ASSERT_EQ(AddMissionObject(60, "Terminal", "Objects/Prop.sca", turned, 1, 0), 60);
  ASSERT_EQ(AddMissionObject(61, "transporter", "Objects\\Truck.sca", Placement(5, 0, 6), 0, 75.5f), 61);
  StartMissionObjectives(3);
  cBase::MissionTeam = TEAM_GREEN;
  cBase::ObjectivesInOrder = 1;
  MissionTimeLimit = 900000;
  sMissionObjective* o = MissionObjectives;
  // Fields of one kind get different values (10000 and 4000, texts 1 to 4), so two that swap
  // places on the way are noticed.
  o[0].type = OBJECTIVE_BASE;
  o[0].base = cBase::FindBaseById(3);
  o[0].greyOccupationTime = 10000;
  o[0].enemyOccupationTime = 4000;
  o[0].oneTime = 1;
  o[0].redText = 1, o[0].greenText = 2, o[0].redOccupationText = 3, o[0].greenOccupationText = 4;
  o[0].done = 1;
  o[1].type = OBJECTIVE_DOWNLOAD;
  o[1].missionObjectId = 60;
  o[1].base = cBase::FindBaseById(2);
  o[1].downloadTime = 8000;
  o[1].timeLimit = 600000;
  o[1].greenText = 5;
  o[2].type = OBJECTIVE_TERMINATE;
  o[2].missionObjectId = 61;
  // Differs from the 75.5 that record 61 itself holds: the objective's health and the object's are
  // separate values.
  o[2].missionObjectHealth = 300.0f;
  const std::string server = MissionState();
  EXPECT_EQ(SendAndReadBack(), 1u);
  EXPECT_EQ(MissionState(), server);
  EXPECT_TRUE(test::Logged("---\tSend mission game description."));
  EXPECT_EQ(Dropped(DROP_RANGE), 0);
}

TEST_F(MissionData, TheLargestMissionCrossesInSeveralRuns) {
  for (int i = 0; i < MAX_MISSION_OBJECTS; ++i) {
    const std::string name = std::string(60, 'n') + std::to_string(i);
    const std::string file = std::string(120, 'f') + std::to_string(i) + ".sca";
    ASSERT_EQ(AddMissionObject(70 + i, name.c_str(), file.c_str(), Placement(float(i), 0, 0), 1, float(i)), 70 + i);
  }
  StartMissionObjectives(MAX_MISSION_OBJECTIVES);
  cBase::MissionTeam = TEAM_RED;
  for (int i = 0; i < MAX_MISSION_OBJECTIVES; ++i) {
    MissionObjectives[i].type = i % 4;
    // There are more objectives than objects, so the ids wrap round: with ten objects, objective
    // 12 names object 72.
    MissionObjectives[i].missionObjectId = 70 + i % MAX_MISSION_OBJECTS;
    MissionObjectives[i].timeLimit = 1000 * i;
    MissionObjectives[i].redText = i;
  }
  const std::string server = MissionState();
  EXPECT_GT(SendAndReadBack(), 1u);
  EXPECT_EQ(MissionState(), server);
  EXPECT_EQ(Dropped(DROP_RANGE), 0);
}

}  // namespace
