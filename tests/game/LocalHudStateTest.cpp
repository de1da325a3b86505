#include <cmath>
#include <string>
#include <vector>

#include "kernel/Matrix.h"
#include "tests/game/LocalRulesFixture.h"

namespace {

constexpr float PI_F = 3.14159265358979f;

class LocalHudStateTest : public test::cLocalRulesTest {
 protected:
  // The soldier stands at `at` with the view axes given as rows (a control takes its body's axes each step).
  static void Pose(sSoldierRecord* s, const cVector& at, const cVector& x, const cVector& y, const cVector& z) {
    cPhObject* body = s->control->GetBody();
    body->position = at;
    body->axis[0] = x;
    body->axis[1] = y;
    body->axis[2] = z;
    s->control->PostEvent(0);
  }
  // The slot's soldier with a minimap icon.
  sSoldierRecord* Placed(int slot, int id, int team, const cVector& at, const cVector& x, const cVector& y,
                         const cVector& z) {
    sSoldierRecord* s = Soldier(slot, id, team, at);
    Pose(s, at, x, y, z);
    s->minimap = hud.AddMinimapObject(1, false, team, false, cVector(0, 0, 0));
    return s;
  }
  static cMatrix Yaw(float degrees, const cVector& at) {
    cMatrix m;
    m.Yrotate(degrees);
    m.SetTranslate(at);
    return m;
  }
  // The icon's direction as "x z" rounded to 3 places, and whether it is shown.
  static std::string Icon(const sMinimapObject* o) {
    char text[64];
    const auto r = [](float v) { return std::round(v * 1000) / 1000 + 0.0f; };
    std::snprintf(text, sizeof text, "%g %g y%g %s", r(o->direction.x), r(o->direction.z), o->direction.y,
                  o->shown ? "shown" : "hidden");
    return text;
  }
};

// The icon's heading comes from the soldier's X axis turned by -90 degrees about Y (a gunner's by the vehicle's
// weapon angle); a nearly vertical axis hands over to the Z axis turned a quarter. Soldiers in a vehicle are hidden.
TEST_F(LocalHudStateTest, SoldierIconsFollowTheBodyOrTheGunnersWeapon) {
  const cVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  const float c30 = std::cos(PI_F / 6), s30 = std::sin(PI_F / 6);
  const struct {
    const char* what;
    cVector x, y, z;
    int stance;
    float heading;  // radians, of the vehicle the soldier sits in; < 0 on foot
    const char* icon;
  } rows[] = {
      {"facing +z", X, Y, Z, 1, -1, "0 -1 y0 shown"},
      {"turned 90", cVector(0, 0, -1), Y, X, 1, -1, "1 0 y0 shown"},
      {"turned 30", cVector(c30, 0, -s30), Y, cVector(s30, 0, c30), 0, -1, "0.5 -0.866 y0 shown"},
      {"gunner at 90", X, Y, Z, 6, PI_F / 2, "1 0 y0 hidden"},
      {"gunner at 180", X, Y, Z, 6, PI_F, "0 1 y0 hidden"},
      {"passenger", X, Y, Z, 5, PI_F / 2, "0 -1 y0 hidden"},
      {"looking up", cVector(0, 0, 1), X, cVector(0.3f, 0.954f, 0), 1, -1, "-1 0 y0 shown"},
      {"nearly up", cVector(0, 0, 1), X, cVector(0.34f, 0.94f, 0), 1, -1, "1 0 y0 shown"},
      {"no axes", cVector(0, 0, 0), cVector(0, 0, 0), cVector(0, 0, 0), 1, -1, "0 0 y0 shown"},
  };
  sVehicleRecord* car = cBase::FindVehicleById(5);
  sSoldierRecord* s = Placed(LOCAL, 40, TEAM_GREEN, cVector(0, 0, 0), X, Y, Z);
  for (const auto& row : rows) {
    Pose(s, cVector(5, 1, 7), row.x, row.y, row.z);
    s->stance = row.stance;
    car->weaponHeading = row.heading;
    s->vehicle = row.heading >= 0 ? car : nullptr;
    s->inVehicle = row.heading >= 0 ? 1 : 0;
    localHud.markers.clear();
    UpdateLocalHudState();
    EXPECT_EQ(Icon(s->minimap), row.icon) << row.what;
    EXPECT_EQ(s->minimap->position, cVector(5, 1, 7)) << row.what;
    ASSERT_EQ(localHud.markers.size(), 1u) << row.what;
    EXPECT_EQ(localHud.markers[0].first, s->minimap);
    EXPECT_EQ(localHud.markers[0].second, cVector(5, 1, 7));
  }
  // A soldier still being built, or one without an icon, is left alone.
  s->minimap->shown = 0;
  s->state = RECORD_WAITING;
  sSoldierRecord* bare = Soldier(5, 42, TEAM_RED, cVector(2, 0, 2));
  localHud.markers.clear();
  UpdateLocalHudState();
  EXPECT_EQ(s->minimap->shown, 0);
  EXPECT_EQ(bare->minimap, nullptr);
  EXPECT_TRUE(localHud.markers.empty());
}

// Vehicle icons turn by -180 degrees and keep the sign of the Z part (soldiers flip it); a wrecked vehicle is
// hidden; bases show their team. Team deathmatch turns only its own vehicle list and moves no pickup markers.
TEST_F(LocalHudStateTest, VehicleAndBaseIconsInEveryMode) {
  const cVector at(3, 0, 4);
  cMatrix placed = Yaw(30, at);
  sVehicleRecord* car = cBase::FindVehicleById(5);
  car->matrix = &placed;
  car->minimap = hud.AddMinimapObject(3, false, TEAM_RED, false, cVector(0, 0, 0));
  sSoldierRecord* s = Placed(LOCAL, 40, TEAM_GREEN, at, placed.Row(0), placed.Row(1), placed.Row(2));
  sBaseRecord* hill = cBase::FindBaseById(3);
  hill->team = TEAM_GREEN;
  UpdateLocalHudState();
  EXPECT_EQ(Icon(car->minimap), "-0.866 0.5 y0 shown");
  EXPECT_EQ(Icon(s->minimap), "0.5 -0.866 y0 shown");  // the same body as a soldier
  EXPECT_EQ(car->minimap->position, at);
  EXPECT_EQ(hill->minimap->team, TEAM_GREEN);
  car->alive = 0;
  UpdateLocalHudState();
  EXPECT_EQ(car->minimap->shown, 0);
  // A vehicle whose world object is gone keeps its icon as it was.
  car->matrix = nullptr;
  car->minimap->direction = cVector(9, 9, 9);
  UpdateLocalHudState();
  EXPECT_EQ(car->minimap->direction, cVector(9, 9, 9));

  cBase::CurrentGameMode = GAME_MODE_TDM;
  sVehicleRecord* tdm = Vehicle(8, "Car", cVector(9, 0, 9));
  cMatrix tdmPlaced = Yaw(90, cVector(9, 0, 9));
  tdm->matrix = &tdmPlaced;
  tdm->minimap = hud.AddMinimapObject(3, false, TEAM_SPECTATOR, false, cVector(0, 0, 0));
  hill->team = TEAM_RED;
  localHud.markers.clear();
  TdmLocalRules();
  EXPECT_EQ(Icon(tdm->minimap), "0 1 y0 shown");
  EXPECT_EQ(car->minimap->direction, cVector(9, 9, 9));
  EXPECT_EQ(Icon(s->minimap), "0.5 -0.866 y0 shown");
  EXPECT_EQ(hill->minimap->team, TEAM_RED);
  EXPECT_TRUE(localHud.markers.empty());
}

// The local soldier's indicators: data carried, standing in a base it may take, at a health station of its team
// while wounded (the first station in reach decides), at an ammo station of its team.
TEST_F(LocalHudStateTest, StationAndInBaseIndicators) {
  // Hill: capturable at (100, 0, 0). Energy stations, newest first: green at (300, 0, 6), red at (300, 0, 0).
  cBase::AddEnergyUpload(80, TEAM_RED, 300, 0, 0, 5);
  cBase::AddEnergyUpload(81, TEAM_GREEN, 300, 0, 6, 5);
  cBase::AddWeaponUpload(82, TEAM_GREEN, 400, 0, 0, 5);
  cBase::AddWeaponUpload(83, TEAM_RED, 400, 0, 0, 5);
  const struct {
    const char* what;
    int team;
    cVector at;
    float health;
    int hillTeam;
    bool carries;
    const char* shown;  // pack, in base, health, ammo
  } rows[] = {
      {"in the neutral hill", TEAM_RED, cVector(105, 0, 0), 1, TEAM_SPECTATOR, false, "0 1 0 0"},
      {"at its edge", TEAM_RED, cVector(100, 0, 8), 1, TEAM_SPECTATOR, false, "0 1 0 0"},
      {"just outside", TEAM_RED, cVector(100, 0, 8.01f), 1, TEAM_SPECTATOR, false, "0 0 0 0"},
      {"in an own base", TEAM_RED, cVector(101, 0, 0), 1, TEAM_RED, true, "1 0 0 0"},
      {"in a base not to take", TEAM_RED, cVector(201, 0, 0), 1, TEAM_SPECTATOR, false, "0 0 0 0"},
      {"wounded at the red station", TEAM_RED, cVector(300, 0, 1), 0.5f, TEAM_SPECTATOR, false, "0 0 1 0"},
      {"healthy at the red station", TEAM_RED, cVector(300, 0, 1), 1, TEAM_SPECTATOR, false, "0 0 0 0"},
      {"green station first in reach", TEAM_RED, cVector(300, 0, 3), 0.5f, TEAM_SPECTATOR, false, "0 0 0 0"},
      {"green wounded between both", TEAM_GREEN, cVector(300, 0, 3), 0.5f, TEAM_SPECTATOR, false, "0 0 1 0"},
      {"red at both ammo stations", TEAM_RED, cVector(400, 0, 4.9f), 1, TEAM_SPECTATOR, false, "0 0 0 1"},
      {"red at their rim", TEAM_RED, cVector(400, 0, 5), 1, TEAM_SPECTATOR, false, "0 0 0 0"},
  };
  sBaseRecord* hill = cBase::FindBaseById(3);
  sSoldierRecord* s = Soldier(LOCAL, 40, TEAM_RED, cVector(0, 0, 0));
  s->control->SetDamageMode(100, 0);
  cBase::LocalSoldier = s;
  const auto shown = [this] {
    return std::to_string(localHud.shown["pack"]) + " " + std::to_string(localHud.shown["in base"]) + " " +
           std::to_string(localHud.shown["health"]) + " " + std::to_string(localHud.shown["ammo"]);
  };
  for (const auto& row : rows) {
    s->team = row.team;
    s->control->GetBody()->position = row.at;
    s->control->SetDamage(100 * (1 - row.health));
    s->pickupCarried = row.carries;
    hill->team = row.hillTeam;
    localHud.shown.clear();
    UpdateLocalHudState();
    EXPECT_EQ(shown(), row.shown) << row.what;
    // Team deathmatch: no pack indicator, never in a base, the stations all the same.
    localHud.shown.clear();
    cBase::CurrentGameMode = GAME_MODE_TDM;
    TdmLocalRules();
    cBase::CurrentGameMode = GAME_MODE_DOMINATION;
    EXPECT_EQ(localHud.shown.count("pack"), 0u) << row.what;
    EXPECT_EQ(shown(), "0 0" + std::string(row.shown).substr(3)) << row.what;
  }
  // A soldier not yet built shows nothing.
  s->state = RECORD_WAITING;
  localHud.shown.clear();
  UpdateLocalHudState();
  EXPECT_EQ(localHud.shown.count("in base"), 0u);
  cBase::LocalSoldier = nullptr;
}

// The HK can be called only by a VarkonHeavy (class 5) within 120 m of a built, live HK with a control, measured
// over the ground; the HK's height and team do not matter.
TEST_F(LocalHudStateTest, CallHkIndicatorNeedsAHeavyNearALiveHk) {
  sHkRecord* hk = cBase::FindHkById(7);
  test::cArmedControl* hkControl = new test::cArmedControl();
  controls.emplace_back(hkControl);
  hkControl->Set(Body(cVector(0, 0, 0)));
  hk->control = hkControl;
  const struct {
    const char* what;
    int castClass;
    cVector hkAt;
    int alive;
    int state;
    bool control;
    int on;
  } rows[] = {
      {"near", 5, cVector(119.9f, 500, 0), 1, RECORD_BUILT, true, 1},
      {"diagonal near", 5, cVector(84, 0, 84), 1, RECORD_BUILT, true, 1},
      {"at 120 m", 5, cVector(120, 0, 0), 1, RECORD_BUILT, true, 0},
      {"other class", 4, cVector(10, 0, 0), 1, RECORD_BUILT, true, 0},
      {"dead", 5, cVector(10, 0, 0), 0, RECORD_BUILT, true, 0},
      {"not built", 5, cVector(10, 0, 0), 1, RECORD_WAITING, true, 0},
      {"no control", 5, cVector(10, 0, 0), 1, RECORD_BUILT, false, 0},
  };
  sSoldierRecord* s = Soldier(LOCAL, 40, TEAM_RED, cVector(0, 0, 0));
  cBase::LocalSoldier = s;
  for (const auto& row : rows) {
    s->castClass = row.castClass;
    hkControl->GetBody()->position = row.hkAt;
    hk->alive = row.alive;
    hk->state = row.state;
    hk->control = row.control ? hkControl : nullptr;
    localHud.shown.clear();
    UpdateCallHkIndicator();
    EXPECT_EQ(localHud.shown["call hk"], row.on) << row.what;
  }
  cBase::LocalSoldier = nullptr;
  hk->control = nullptr;
  localHud.shown.clear();
  UpdateCallHkIndicator();
  EXPECT_EQ(localHud.shown.count("call hk"), 1u);
  EXPECT_EQ(localHud.shown["call hk"], 0);
}

// One title per objective that points at a mission object or a base, in objective order, with the chosen side's
// text; done objectives are marked at once; beyond ten titles the objective gets slot -1.
TEST_F(LocalHudStateTest, TitlesRebuiltFromTheObjectives) {
  test::WriteFile(dir.File("MenuDatas/Missions.dat"),
                  "11 \"Take the green base\"\n12 \"Fetch\"\n13 \"Hold the hill\"\n12 \"Fetch the data\"\n"
                  "21 \"Keep the green base\"\n");
  auto* terminal = new sMissionObjectRecord{};
  terminal->id = 5;
  terminal->minimap = hud.AddMinimapObject(14, false, TEAM_SPECTATOR, true, cVector(0, 0, 0));
  cBase::MissionObjects = terminal;
  sBaseRecord* green = cBase::FindBaseById(2);
  sBaseRecord* hill = cBase::FindBaseById(3);
  StartMissionObjectives(4);
  const struct {
    sBaseRecord* base;
    int object;
    int red, green;
    u8 done;
  } objectives[] = {{green, -1, 21, 11, 1}, {hill, 5, 22, 12, 0}, {nullptr, -1, 23, 19, 0}, {hill, -1, 24, 13, 1}};
  for (int i = 0; i < 4; ++i) {
    sMissionObjective& o = MissionObjectives[i];
    o.base = objectives[i].base;
    o.missionObjectId = objectives[i].object;
    o.redText = objectives[i].red;
    o.greenText = objectives[i].green;
    o.done = objectives[i].done;
    o.titleSlot = 7;
  }
  cBase::MissionTitles[5].id = 99;  // left from an earlier mission
  const auto titles = [] {
    std::vector<std::string> out;
    for (const sMissionTitle& t : cBase::MissionTitles)
      if (t.id != -1 || t.text[0] || t.minimap || t.done)
        out.push_back(std::to_string(t.id) + " " + t.text + (t.done ? " done" : ""));
    return out;
  };
  ChosenTeam = TEAM_GREEN;
  RebuildMissionTitles();
  EXPECT_EQ(titles(), (std::vector<std::string>{"11 Take the green base done", "12 Fetch the data",
                                                "13 Hold the hill done"}));
  EXPECT_EQ(cBase::MissionTitleCount, 3);
  EXPECT_EQ(cBase::MissionTitles[0].minimap, green->minimap);
  EXPECT_EQ(cBase::MissionTitles[1].minimap, terminal->minimap);  // the mission object before the base
  EXPECT_EQ(cBase::MissionTitles[2].minimap, hill->minimap);
  std::vector<int> slots;
  for (int i = 0; i < 4; ++i) slots.push_back(MissionObjectives[i].titleSlot);
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 7, 2}));  // nothing to point at: no title, slot kept
  EXPECT_EQ(LogCount("Mission Added...\n"), 3);

  ChosenTeam = TEAM_RED;
  RebuildMissionTitles();
  EXPECT_EQ(titles(), (std::vector<std::string>{"21 Keep the green base done", "22 ", "24  done"}));

  // Twelve objectives on bases: ten titles, the last two none.
  StartMissionObjectives(12);
  for (int i = 0; i < 12; ++i) {
    MissionObjectives[i].base = green;
    MissionObjectives[i].greenText = 100 + i;
    MissionObjectives[i].done = i == 11;
  }
  ChosenTeam = TEAM_GREEN;
  RebuildMissionTitles();
  EXPECT_EQ(cBase::MissionTitleCount, 10);
  EXPECT_EQ(MissionObjectives[9].titleSlot, 9);
  EXPECT_EQ(MissionObjectives[10].titleSlot, -1);
  EXPECT_EQ(MissionObjectives[11].titleSlot, -1);
  for (const sMissionTitle& t : cBase::MissionTitles) EXPECT_EQ(t.done, 0) << t.id;
  EXPECT_EQ(cBase::MissionTitles[9].id, 109);
  EXPECT_EQ(LogCount("Mission Added...\n"), 3 + 3 + 12);
}

}  // namespace
