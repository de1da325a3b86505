// The mission steps on the mode rules' small match, red attacking: the ordered mission's current objective and its
// clock, captures of neutral and enemy bases, deliveries, downloads, targets, the objective markers over the
// mission objects and the dropped data pickups.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/Missions.h"
#include "game/OwnedText.h"
#include "tests/game/IconHud.h"
#include "tests/game/ModeRulesFixture.h"

namespace test {
namespace {

using Lines = std::vector<std::string>;

std::string Num(float f) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", double(f));
  return text;
}
std::string Vec(const cVector& v) { return Num(v.x) + "," + Num(v.y) + "," + Num(v.z); }
// A sent message as the fixture reads it back: "id: values".
std::string Msg(int id, const std::string& values) { return std::to_string(id) + ": " + values; }

// Forwards the icons to the fixture's HUD and records the marker and download calls of the mission rules.
class cMissionHud final : public cIconHud {
 public:
  explicit cMissionHud(cGameHud& icons) : cIconHud(icons) {}
  void CreateObjectiveMarker(sMinimapObject* o) override { Mark(o->objectiveMarker, o, "create objective marker"); }
  void ReleaseObjectiveMarker(sMinimapObject* o) override {
    Mark(o->objectiveMarker, nullptr, "release objective marker");
  }
  void SetObjectiveMarkerPosition(sMinimapObject*, const cVector& at) override {
    calls.push_back("objective marker at " + Vec(at));
  }
  void SetObjectiveMarkerScale(sMinimapObject*, const cVector& scale) override {
    calls.push_back("objective marker scale " + Vec(scale));
  }
  void ShowObjectiveMarker(sMinimapObject*, bool on) override {
    calls.push_back("show objective marker " + std::to_string(on));
  }
  void CreatePickupMarker(sMinimapObject* o) override { Mark(o->pickupMarker, o, "create pickup marker"); }
  void ReleasePickupMarker(sMinimapObject* o) override { Mark(o->pickupMarker, nullptr, "release pickup marker"); }
  void SetPickupMarkerPosition(sMinimapObject*, const cVector& at) override {
    calls.push_back("pickup marker at " + Vec(at));
  }
  void ShowPickupMarker(sMinimapObject*, bool on) override {
    calls.push_back("show pickup marker " + std::to_string(on));
  }
  // Every client step starts with 0; only the downloads' progress is kept.
  void SetDataLoadProgress(float fraction) override {
    if (fraction != 0.0f) calls.push_back("progress " + Num(fraction));
  }
  Lines Take() {
    Lines out;
    out.swap(calls);
    return out;
  }
  Lines calls;

 private:
  // The markers are only tested for presence: the icon stands for its own marker.
  void Mark(cGameImage*& marker, sMinimapObject* image, const char* call) {
    marker = reinterpret_cast<cGameImage*>(image);
    calls.push_back(call);
  }
};

// Red (slots 0, 1 and the bot 3) attacks, green (slot 2) defends. The Hill is neutral and capturable at (20, 0, 0);
// the green base is moved into the physics world at (-20, 0, 0) and made capturable. Mission objects take a body of
// a damage capacity given by their objectives.
class MissionSteps : public cModeRulesTest {
 protected:
  static constexpr int RED_BASE = 1, GREEN_BASE = 2;
  void SetUp() override {
    cModeRulesTest::SetUp();
    cBase::CurrentGameMode = GAME_MODE_MISSION;
    cBase::MissionTeam = TEAM_RED;
    savedOrder = cBase::ObjectivesInOrder;
    cBase::ObjectivesInOrder = 1;
    green = cBase::FindBaseById(GREEN_BASE);
    green->position = cVector(-20, 0, 0);
    green->capturable = 1;
    cBase::AttachHud(&missionHud);
    // Everyone away from the bases and the objects unless a test places them.
    for (int slot : {0, 1, 2, 3}) Place(slot, cVector(0, 0, 15.0f + float(slot) * 3));
  }
  void TearDown() override {
    ResetMissionState();
    cBase::ObjectivesInOrder = savedOrder;
    cBase::AttachHud(&hud);
    cModeRulesTest::TearDown();
  }

  sMissionObjectRecord* Object(int id, const char* name, const cVector& at) {
    sMissionObjectRecord* o = new sMissionObjectRecord{};
    o->id = id;
    o->name = CopyOwnedText(name);
    o->matrix.Ident();
    o->matrix.SetTranslate(at);
    o->active = 1;
    o->state = RECORD_BUILT;
    o->minimap = hud.AddMinimapObject(17, false, TEAM_SPECTATOR, true, at);
    cObjectControl* c = new cObjectControl();
    controls.emplace_back(c);
    c->Set(Body(at));
    o->control = c;
    o->next = cBase::MissionObjects;
    cBase::MissionObjects = o;
    return o;
  }
  // The objectives: type, base (null none), mission object id (-1 none); the rest zero.
  struct sObjective {
    int type;
    sBaseRecord* base;
    int object;
  };
  static void Mission(const std::vector<sObjective>& objectives) {
    StartMissionObjectives(int(objectives.size()));
    for (size_t i = 0; i < objectives.size(); ++i) {
      MissionObjectives[i].type = objectives[i].type;
      MissionObjectives[i].base = objectives[i].base;
      MissionObjectives[i].missionObjectId = objectives[i].object;
    }
  }
  static std::string Done() {
    std::string s;
    for (int i = 0; i < MissionObjectiveNumber; ++i) s += MissionObjectives[i].done ? '1' : '0';
    return s;
  }
  // The server's steps of every object, the pickups and every base, once, as MissionServerRules runs them.
  static void ServerSteps() {
    for (sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next) MissionObjectStep(o, false);
    PickupRules();
    for (sBaseRecord* b = cBase::Bases; b; b = b->next) MissionBaseStep(b, false);
  }
  static void ClientSteps() {
    for (sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next) MissionObjectStep(o, true);
    for (sBaseRecord* b = cBase::Bases; b; b = b->next) MissionBaseStep(b, true);
  }
  static std::string Scores() {
    std::string s = std::to_string(cBase::Teams[TEAM_RED].score) + " " + std::to_string(cBase::Teams[TEAM_GREEN].score);
    for (int slot = 0; slot < 4; ++slot) s += " " + std::to_string(cBase::PlayerSlots[slot].score);
    return s;
  }

  cMissionHud missionHud{hud};
  sBaseRecord* green = nullptr;
  int savedOrder = 0;
};

const std::string ATTACKERS_WIN = Msg(MSG_SV_GAME_OVER, "0 0 25");
const std::string DEFENDERS_WIN = Msg(MSG_SV_GAME_OVER, "0 1 25");

// An ordered mission: the HUD's clock is the current objective's limit; the server ends the match for the
// attackers when the last objective is done, once.
TEST_F(MissionSteps, TheOrderedMissionsClockAndEndFollowTheCurrentObjective) {
  Mission({{OBJECTIVE_BASE, hill, -1}, {OBJECTIVE_BASE, green, -1}, {OBJECTIVE_BASE, hill, -1}});
  const int limits[] = {60000, 120000, 0};
  for (int i = 0; i < 3; ++i) MissionObjectives[i].timeLimit = limits[i];
  const struct {
    const char* done;
    u32 hudLimit;
    Lines sent;
  } rows[] = {
      {"000", 60000, {}},
      {"100", 120000, {}},
      {"110", 0, {}},  // no limit on the last one
      {"111", 0, {ATTACKERS_WIN}},
      {"111", 0, {}},  // the end comes once
  };
  cBase::TimeLimit = 777;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.done);
    for (int i = 0; i < 3; ++i) MissionObjectives[i].done = u8(r.done[i] - '0');
    ClientSteps();
    EXPECT_EQ(cBase::TimeLimit, r.hudLimit);
    EXPECT_EQ(Tick(ServerSteps, T0), r.sent);
    EXPECT_EQ(cBase::GameOverFlag, r.done == std::string("111") ? 1 : 0);
  }
  EXPECT_EQ(GameOverReason, 0);
  EXPECT_EQ(GameOverWinner, TEAM_RED);
}

// The current objective's limit counts from the match start, however late it became current; the defenders win.
TEST_F(MissionSteps, AnObjectivesTimeLimitCountsFromTheMatchStart) {
  const struct {
    int attackers;
    u32 elapsed;
    Lines sent;
  } rows[] = {
      {TEAM_RED, 89999, {}},
      {TEAM_RED, 90000, {DEFENDERS_WIN}},
      {TEAM_GREEN, 90000, {ATTACKERS_WIN}},  // green attacks: red defends
  };
  for (const auto& r : rows) {
    Mission({{OBJECTIVE_BASE, hill, -1}, {OBJECTIVE_BASE, green, -1}});
    MissionObjectives[0].timeLimit = 30000;
    MissionObjectives[1].timeLimit = 90000;
    cBase::GameOverFlag = 0;
    cBase::MissionTeam = r.attackers;
    // The first objective is done only now: the second is current from this tick.
    MissionObjectives[0].done = 1;
    platform::UseManualClock(START + r.elapsed);
    const int logged = LogCount("---\tEnd of game: Mission timelimit.");
    EXPECT_EQ(Tick(ServerSteps, T0), r.sent) << r.elapsed;
    EXPECT_EQ(LogCount("---\tEnd of game: Mission timelimit.") - logged, r.sent.empty() ? 0 : 1);
  }
}

// Only the current target can be damaged in an ordered mission; in any order every open target can. Destroyed, the
// target's objective is done and the object leaves the game.
TEST_F(MissionSteps, OnlyTheCurrentTargetTakesDamage) {
  const struct {
    const char* name;
    int order;
    bool firstDone;
    float health;  // after a hit of half its capacity
  } rows[] = {
      {"ordered, not yet current", 1, false, 1.0f},
      {"ordered, current", 1, true, 0.5f},
      {"any order", 0, false, 0.5f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    cBase::ObjectivesInOrder = r.order;
    sMissionObjectRecord* target = Object(41 + int(&r - rows), "Target", cVector(10, 0, 10));
    Mission({{OBJECTIVE_BASE, hill, -1}, {OBJECTIVE_TERMINATE, nullptr, target->id}});
    MissionObjectives[1].missionObjectHealth = 100;
    MissionObjectives[0].done = r.firstDone;
    Tick(ServerSteps, T0);
    cPhObject* body = target->control->GetBody();
    body->Damage(50, 1, 5, false, nullptr, nullptr);
    EXPECT_FLOAT_EQ(target->control->GetHealth(), r.health);
    target->active = 0;  // out of the next rows
  }
  // The current target shot down.
  sMissionObjectRecord* target = FindMissionObjectById(42);
  ASSERT_NE(target, nullptr);
  target->active = 1;
  cBase::ObjectivesInOrder = 1;
  Mission({{OBJECTIVE_BASE, hill, -1}, {OBJECTIVE_TERMINATE, nullptr, 42}});
  MissionObjectives[0].done = 1;
  MissionObjectives[1].missionObjectHealth = 100;
  Tick(ServerSteps, T0);
  target->control->GetBody()->Damage(100, 1, 5, false, nullptr, nullptr);
  EXPECT_EQ(Tick(ServerSteps, T0 + 10), (Lines{Msg(MSG_SV_MISSION_OBJECT_DESTROYED, "42"),
                                               Msg(MSG_SV_OBJECTIVE_DONE, "1"), ATTACKERS_WIN}));
  EXPECT_EQ(Done(), "11");
  EXPECT_EQ(target->active, 0);
}

// A carrier delivers in its own base; killed there, it drops the data where it fell instead.
TEST_F(MissionSteps, ACarrierKilledAtTheObjectiveBaseDropsTheData) {
  // Slot 1 carries (slot 0's body doubles as the HK machine's in this match); a death without a killer costs a
  // point.
  const struct {
    bool killed;
    Lines second;  // what the second tick sends (the first one enters the base)
    std::string done, scores;
    int marker;  // the pickup marker's owner, -1 none
  } rows[] = {
      {false, {Msg(MSG_SV_OBJECTIVE_DONE, "0")}, "1", "5 0 0 5 0 0", -1},
      {true, {Msg(MSG_SV_PICKUP_DROPPED, "11"), Msg(MSG_SV_KILL, "11 0")}, "0", "-1 0 0 -1 0 0", 11},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.killed ? "killed" : "alive");
    Mission({{OBJECTIVE_DOWNLOAD, cBase::FindBaseById(RED_BASE), 41}});
    for (sTeamRecord& t : cBase::Teams) t.score = 0;
    for (sPlayerSlot& p : cBase::PlayerSlots) p.score = 0;
    Of(1)->pickupCarried = 1;
    Of(1)->inBase = nullptr;
    Place(1, cVector(3, 0, 4));  // 5 m from the base
    EXPECT_EQ(Tick(MissionServerRules, T0), Lines{});
    missionHud.Take();
    if (r.killed) Kill(1);
    EXPECT_EQ(Tick(MissionServerRules, T0 + 100), r.second);
    EXPECT_EQ(Done(), r.done);
    EXPECT_EQ(Scores(), r.scores);
    EXPECT_EQ(cBase::PickupMarkers[0].id, r.marker);
    if (r.killed) {
      EXPECT_EQ(cBase::PickupMarkers[0].droppedAt, T0 + 100);
      EXPECT_EQ(missionHud.Take(),
                (Lines{"create pickup marker", "show pickup marker 1", "pickup marker at 3,0,4"}));
    }
  }
}

// A delivery spends the carrier's data: he carries no more and the marker over him goes, so a second download to
// the same base needs data of its own, and his death afterwards drops nothing.
TEST_F(MissionSteps, ADeliverySpendsTheCarriersData) {
  sBaseRecord* red = cBase::FindBaseById(RED_BASE);
  Mission({{OBJECTIVE_DOWNLOAD, red, 41}, {OBJECTIVE_DOWNLOAD, red, 41}});
  sSoldierRecord* carrier = Of(1);
  if (!carrier->minimap) carrier->minimap = hud.AddMinimapObject(0, false, TEAM_RED, true, cVector(0, 0, 0));
  carrier->pickupCarried = 1;
  missionHud.CreatePickupMarker(carrier->minimap);  // as the client's side of the pickup shows it
  Place(1, cVector(3, 0, 4));
  EXPECT_EQ(Tick(MissionServerRules, T0), Lines{});  // enters the base
  missionHud.Take();
  EXPECT_EQ(Tick(MissionServerRules, T0 + 100), Lines{Msg(MSG_SV_OBJECTIVE_DONE, "0")});
  EXPECT_EQ(carrier->pickupCarried, 0);
  EXPECT_EQ(missionHud.Take(), Lines{"release pickup marker"});
  EXPECT_EQ(Tick(MissionServerRules, T0 + 200), Lines{});
  EXPECT_EQ(Done(), "10") << "the second download wants new data";
  EXPECT_EQ(Scores(), "5 0 0 5 0 0");
  Kill(1);
  EXPECT_EQ(Tick(MissionServerRules, T0 + 300), Lines{Msg(MSG_SV_KILL, "11 0")});
  EXPECT_EQ(cBase::PickupMarkers[0].id, -1);
}

// A marker dropped by the bot (soldier 13) at (10, 0, 10): the first soldier that reaches it without data takes it.
struct sPickupRow {
  const char* name;
  int slot;          // who comes, -1 nobody
  float distance;    // from the marker
  int castClass;     // -1 keeps the soldier's
  bool carrying;     // already carries data
  u32 wait;          // ms after the drop
  Lines sent;
  bool carries;      // the comer carries data afterwards
  bool gone;         // the marker is freed
};
void PrintTo(const sPickupRow& r, std::ostream* out) { *out << r.name; }

class MissionPickups : public MissionSteps, public testing::WithParamInterface<sPickupRow> {};

TEST_P(MissionPickups, TakenRemovedOrGone) {
  const sPickupRow& r = GetParam();
  Mission({{OBJECTIVE_DOWNLOAD, hill, 41}});
  const cVector at(10, 0, 10);
  Place(3, at);
  DropPickup(Of(3));
  Place(3, cVector(-10, 0, -10));
  missionHud.Take();
  if (r.slot >= 0) {
    Place(r.slot, at + cVector(r.distance, 0, 0));
    if (r.castClass >= 0) Of(r.slot)->castClass = r.castClass;
    Of(r.slot)->pickupCarried = r.carrying;
  }
  EXPECT_EQ(Tick(PickupRules, T0 + r.wait), r.sent);
  if (r.slot >= 0) EXPECT_EQ(Of(r.slot)->pickupCarried, r.carries ? 1 : 0);
  EXPECT_EQ(cBase::PickupMarkers[0].id, r.gone ? -1 : 13);
  EXPECT_EQ(missionHud.Take(), r.gone ? Lines{"release pickup marker"} : Lines{});
}

const std::string TAKEN_BY_0 = Msg(MSG_SV_PICKUP_TAKEN, "10");
const std::string REMOVED = Msg(MSG_SV_PICKUP_REMOVED, "13");
const sPickupRow PICKUP_ROWS[] = {
    {"AnAttackerPicksItUp", 0, 1.0f, -1, false, 1000, {TAKEN_BY_0, REMOVED}, true, true},
    {"AtTwoAndAHalfMetres", 0, 2.5f, -1, false, 1000, {TAKEN_BY_0, REMOVED}, true, true},
    {"NotBeyond", 0, 2.6f, -1, false, 1000, {}, false, false},
    {"ADefenderOnlyRemovesIt", 2, 0.0f, -1, false, 1000, {REMOVED}, false, true},
    {"ACarrierLeavesIt", 0, 0.0f, -1, true, 1000, {}, true, false},
    {"TheFkClassLeavesIt", 0, 0.0f, 8, false, 1000, {}, false, false},
    {"UntouchedItStaysFor15Seconds", -1, 0.0f, -1, false, 15000, {}, false, false},
    {"ThenItVanishes", -1, 0.0f, -1, false, 15001, {REMOVED}, false, true},
    {"EvenUnderAnAttacker", 0, 0.0f, -1, false, 15001, {REMOVED}, false, true},
};
INSTANTIATE_TEST_SUITE_P(Rows, MissionPickups, testing::ValuesIn(PICKUP_ROWS),
                         [](const testing::TestParamInfo<sPickupRow>& i) { return std::string(i.param.name); });

TEST_F(MissionSteps, ADropWithEveryMarkerInUseIsLost) {
  for (sPickupMarker& m : cBase::PickupMarkers) m.id = 99;
  DropPickup(Of(0));
  for (const sPickupMarker& m : cBase::PickupMarkers) EXPECT_EQ(m.id, 99);
  EXPECT_EQ(missionHud.Take(), Lines{});
  cBase::PickupMarkers[PICKUP_MARKERS - 1].id = -1;  // the last one free
  DropPickup(Of(0));
  EXPECT_EQ(cBase::PickupMarkers[PICKUP_MARKERS - 1].id, 10);
}

// Standing in a base of a mission, in any order: the objectives done, the messages and the points.
struct sBaseRow {
  const char* name;
  int slot;        // who stands in the base
  int base;        // HILL (neutral) or GREEN_BASE (enemy to red)
  u32 wait;        // ms to the second tick
  bool client;     // the steps in client mode
  Lines sent;      // by the second tick
  std::string done;  // objectives: two BASE on the base (grey 10 s / enemy 4 s, then grey 5 s, one time), a BASE on
                     // the other base, a BLOWUP
  std::string scores;  // red green, slots 0..3
  int capturable;      // the base's afterwards
};
void PrintTo(const sBaseRow& r, std::ostream* out) { *out << r.name; }

class MissionBases : public MissionSteps, public testing::WithParamInterface<sBaseRow> {};

TEST_P(MissionBases, CapturesCompleteTheBasesObjectives) {
  const sBaseRow& r = GetParam();
  cBase::ObjectivesInOrder = 0;
  sBaseRecord* base = cBase::FindBaseById(r.base);
  sBaseRecord* other = base == hill ? green : hill;
  Mission({{OBJECTIVE_BASE, base, -1}, {OBJECTIVE_BASE, base, -1}, {OBJECTIVE_BASE, other, -1},
           {OBJECTIVE_BLOWUP, nullptr, 41}});
  MissionObjectives[0].greyOccupationTime = 10000;
  MissionObjectives[0].enemyOccupationTime = 4000;
  MissionObjectives[1].greyOccupationTime = 5000;
  MissionObjectives[1].enemyOccupationTime = 5000;
  MissionObjectives[1].oneTime = 1;
  Place(r.slot, base->position + cVector(1, 0, 1));
  void (*steps)() = r.client ? ClientSteps : ServerSteps;
  EXPECT_EQ(Tick(steps, T0), Lines{});
  EXPECT_EQ(Of(r.slot)->inBase, base);
  EXPECT_EQ(Tick(steps, T0 + r.wait), r.sent);
  EXPECT_EQ(Done(), r.done);
  EXPECT_EQ(Scores(), r.scores);
  EXPECT_EQ(base->capturable, r.capturable);
  // Nothing more comes of standing on: each objective and the capture count once.
  EXPECT_EQ(Tick(steps, T0 + r.wait + 1), Lines{});
  EXPECT_EQ(Scores(), r.scores);
  EXPECT_EQ(cBase::GameOverFlag, 0);  // in any order the objectives end nothing
}

const std::string CAPTURED_BY_RED = Msg(MSG_SV_BASE_CAPTURED, "0 3 0");
const sBaseRow BASE_ROWS[] = {
    {"TheAttackersCaptureANeutralBaseForEveryObjectiveAtOnce", 0, 3, 10001, false,
     {Msg(MSG_SV_OBJECTIVE_DONE, "0"), Msg(MSG_SV_OBJECTIVE_DONE, "1"), CAPTURED_BY_RED}, "1100", "1 0 1 0 0 0", 0},
    {"TheFirstOpenObjectivesGreyTimeCounts", 0, 3, 9000, false, {}, "0000", "0 0 0 0 0 0", 1},
    {"TheDefendersCaptureWithoutObjectives", 2, 3, 10001, false, {Msg(MSG_SV_BASE_CAPTURED, "2 3 1")}, "0000",
     "0 1 0 0 1 0", 1},
    {"InClientModeNothingIsCapturedScoredOrSent", 0, 3, 10001, true, {}, "0000", "0 0 0 0 0 0", 1},
    {"FourSecondsInAnEnemyBaseTurnItNeutralFor2And2", 0, 2, 4001, false, {Msg(MSG_SV_BASE_CAPTURED, "0 2 2")},
     "0000", "2 0 2 0 0 0", 1},
    {"NotInClientMode", 0, 2, 4001, true, {}, "0000", "0 0 0 0 0 0", 1},
};
INSTANTIATE_TEST_SUITE_P(Rows, MissionBases, testing::ValuesIn(BASE_ROWS),
                         [](const testing::TestParamInfo<sBaseRow>& i) { return std::string(i.param.name); });

// No rule completes a BLOWUP objective: in an ordered mission the objectives after it stay out of reach, and the
// match never ends for the attackers.
TEST_F(MissionSteps, ABlowupObjectiveBlocksTheObjectivesAfterIt) {
  for (int order : {1, 0}) {
    SCOPED_TRACE(order);
    cBase::ObjectivesInOrder = order;
    cBase::GameOverFlag = 0;
    hill->capturable = 1;
    sMissionObjectRecord* object = FindMissionObjectById(41) ? FindMissionObjectById(41)
                                                              : Object(41, "Target", cVector(10, 0, 10));
    Mission({{OBJECTIVE_BLOWUP, nullptr, 41}, {OBJECTIVE_BASE, hill, -1}});
    MissionObjectives[0].missionObjectHealth = 100;
    MissionObjectives[1].greyOccupationTime = 1000;
    Place(0, hill->position);
    Place(1, object->matrix.GetTranslate());  // an attacker at the object
    object->control->GetBody()->Damage(1000, 1, 5, true, nullptr, nullptr);
    Lines sent;
    for (u32 t = 0; t <= 20000; t += 500)
      for (const std::string& m : Tick(ServerSteps, T0 + t)) sent.push_back(m);
    EXPECT_EQ(Done(), order == 1 ? "00" : "01");
    EXPECT_EQ(sent, order == 1 ? Lines{} : (Lines{Msg(MSG_SV_OBJECTIVE_DONE, "1"), CAPTURED_BY_RED}));
    EXPECT_EQ(cBase::GameOverFlag, 0);
    EXPECT_EQ(object->active, 1);
  }
}

// Downloads: attackers on foot within 8 m of the object take the data once the download time has run.
TEST_F(MissionSteps, ADownloadGivesTheDataAfterItsTime) {
  sMissionObjectRecord* terminal = Object(41, "Terminal", cVector(10, 0, 10));
  const struct {
    const char* name;
    int slot;
    float distance;
    bool inVehicle;
    bool gets;
  } rows[] = {
      {"an attacker within 8 m", 0, 8.0f, false, true},
      {"not beyond", 0, 8.1f, false, false},
      {"not in a vehicle", 0, 1.0f, true, false},
      {"not a defender", 2, 1.0f, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Mission({{OBJECTIVE_DOWNLOAD, cBase::FindBaseById(RED_BASE), 41}});
    MissionObjectives[0].downloadTime = 4000;
    Of(r.slot)->pickupCarried = 0;
    Of(r.slot)->inVehicle = r.inVehicle;
    Place(r.slot, terminal->matrix.GetTranslate() + cVector(0, 0, r.distance));
    EXPECT_EQ(Tick(ServerSteps, T0), Lines{});
    EXPECT_EQ(terminal->downloadStartServer, r.gets ? T0 : 0u);
    EXPECT_EQ(Tick(ServerSteps, T0 + 3999), Lines{});
    EXPECT_EQ(Tick(ServerSteps, T0 + 4000), r.gets ? Lines{Msg(MSG_SV_PICKUP_TAKEN, "10")} : Lines{});
    EXPECT_EQ(Of(r.slot)->pickupCarried, r.gets ? 1 : 0);
    EXPECT_EQ(terminal->downloadStartServer, 0u);
    Of(r.slot)->inVehicle = 0;
    Place(r.slot, cVector(0, 0, 15));
  }
}

// In client mode the download runs on this machine's clock: the local downloader's progress, and the marker over
// the object growing with it until the data is taken.
TEST_F(MissionSteps, TheLocalDownloadShowsItsProgressAndMarker) {
  sMissionObjectRecord* terminal = Object(41, "notebook_station_1", cVector(10, 0, 10));
  Mission({{OBJECTIVE_DOWNLOAD, cBase::FindBaseById(RED_BASE), 41}});
  MissionObjectives[0].downloadTime = 4000;
  cBase::LocalSoldier = Of(0);
  Place(0, cVector(10, 0, 12));
  cGameEngine::SimulatedTime = T0;
  ClientSteps();
  EXPECT_EQ(terminal->downloadStartLocal, T0);
  EXPECT_EQ(missionHud.Take(), (Lines{"create objective marker", "objective marker at 9.824,0.521,10",
                                      "objective marker scale 0,1,1", "show objective marker 1"}));
  cGameEngine::SimulatedTime = T0 + 1000;
  ClientSteps();
  EXPECT_EQ(missionHud.Take(), (Lines{"progress 0.25", "objective marker at 9.824,0.521,10",
                                      "objective marker scale 0.25,1,1", "show objective marker 1"}));
  cGameEngine::SimulatedTime = T0 + 4000;
  ClientSteps();
  EXPECT_EQ(missionHud.Take(), (Lines{"progress 1", "release objective marker"}));
  EXPECT_EQ(terminal->downloadStartLocal, 0u);
  EXPECT_EQ(Of(0)->pickupCarried, 0);  // the data comes from the server
  cBase::LocalSoldier = nullptr;
}

// The marker over a damaged target: placed and sized by the object's name, its width the health left.
TEST_F(MissionSteps, TheObjectiveMarkerByName) {
  const struct {
    const char* name;
    const char* at;
    const char* scale;
  } rows[] = {
      {"transporter_2", "10,3.395,10", "1.25,2,1"},
      {"notebook_station", "9.824,0.521,10", "0.5,1,1"},
      {"notebook7", "9.822,0.479,10", "0.5,1,1"},
      {"Target", "10,0,10", "0.5,1,1"},
      {"Transporter", "10,0,10", "0.5,1,1"},  // the names' case counts
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const int id = 41 + int(&r - rows);
    sMissionObjectRecord* target = Object(id, r.name, cVector(10, 0, 10));
    Mission({{OBJECTIVE_TERMINATE, nullptr, id}});
    target->control->SetDamageMode(100, 0);
    ClientSteps();
    EXPECT_EQ(missionHud.Take(), Lines{});  // whole: no marker
    target->control->SetDamage(50);
    ClientSteps();
    EXPECT_EQ(missionHud.Take(), (Lines{"create objective marker", std::string("objective marker at ") + r.at,
                                        std::string("objective marker scale ") + r.scale,
                                        "show objective marker 1"}));
    target->control->SetDamage(100);
    ClientSteps();
    EXPECT_EQ(missionHud.Take(), Lines{"release objective marker"});
  }
}

}  // namespace
}  // namespace test
