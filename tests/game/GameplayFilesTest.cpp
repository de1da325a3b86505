/*
 * Writes small cast, weapon and vehicle gameplay files, runs them through the game's readers and
 * compares the resulting records and log lines with what each file should give. The helpers build
 * the text, write it and hand back the record. Records stay in cBase's shared tables, so what one
 * load registers is still there for later steps of the same test, and several checks rely on that.
 */
#include <cmath>
#include <string>

#include "game/GameplayFiles.h"
#include "tests/game/GameFixture.h"

namespace {

using test::GameRulesTest;

const std::string INF = "1" + std::string(40, '0');  // read as an infinite float

// Weapons(12, -3) gives slots -3 to 8 with names W0 to W11; a negative firstSlot is how a case
// gets slots below the valid range.
std::string Weapons(int n, int firstSlot = 0) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "cWeapon { Slot " + std::to_string(firstSlot + i) + " Name W" + std::to_string(i) + " }\n";
  return s;
}

// Gives null when no cast of that name was registered. The lookup uses the file name, so it finds
// the record only if the text's Name key is the same word.
const sCastRecord* Precache(const std::string& name, const std::string& text, int side = 1) {
  test::WriteFile("CA/Casts/" + name + ".dat", text);
  cBase::PrecacheACast(name.c_str(), side);
  return cBase::FindCastByName(name.c_str());
}

// An unused entry has a negative slot, so this can be lower than weaponCount, which also counts
// blocks whose slot was refused.
int Filled(const sCastRecord* c) {
  int n = 0;
  for (const sWeaponPair& w : c->weapons) n += w.slot >= 0;
  return n;
}

// The base comes first because the vehicle is added to it by name. The returned record doesn't
// hold the file's values yet; the tests call LoadVehicleGamepaly for that.
sVehicleRecord* VehicleWithFile(const std::string& text) {
  test::WriteFile("Vehicles/Car/Gameplay.dat", text);
  cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 8);
  cBase::AddVehicle(2, "RedBase", "Car", cVector(0, 0, 0), cVector(1, 0, 0), 0, TEAM_SPECTATOR, 1, 0, 0, 0, 0, nullptr,
                    1);
  return cBase::FindVehicleById(2);
}

}  // namespace

TEST_F(GameRulesTest, CastFileWeaponCountsSlotsAndUnknownKeys) {
  const struct {
    const char* name;
    std::string body;
    int weaponCount, filled;
    std::vector<std::string> lines;
  } cases[] = {
      {"Two",
       "WeaponNumber 2\n" + Weapons(3),
       2,
       2,
       {"***\tcBase::PrecacheACast: wrong WeaponNumber: 2 (CA\\Casts\\Two.dat)"}},
      // Nine blocks are taken, with slots -3..5: three of them out of range.
      {"Twelve",
       "WeaponNumber 12\n" + Weapons(12, -3),
       9,
       6,
       {"***\tcBase::PrecacheACast: WeaponNumber 12 held to 9 in CA\\Casts\\Twelve.dat file",
        "***\tcBase::PrecacheACast: wrong WeaponNumber: 9 (CA\\Casts\\Twelve.dat)",
        "***\tcBase::PrecacheACast: cWeapon{} Slot -3 out of range in CA\\Casts\\Twelve.dat file"}},
      {"SlotNine",
       "WeaponNumber 2\ncWeapon { Slot 9 Name W0 }\ncWeapon { Slot 1 Name W1 }",
       2,
       1,
       {"***\tcBase::PrecacheACast: cWeapon{} Slot 9 out of range in CA\\Casts\\SlotNine.dat file"}},
      {"Unknown",
       "Bar 1\nWeaponNumber 1\ncWeapon { Slot 0 Baz Name W0 }\nZonesNumber 2 cZones { cZone { a } b }",
       1,
       1,
       {"***\tcBase::PrecacheACast: cCast{} unknown command (Bar) in CA\\Casts\\Unknown.dat file",
        "***\tcBase::PrecacheACast: cCast{} unknown command (1) in CA\\Casts\\Unknown.dat file",
        "***\tcBase::PrecacheACast: cWeapon{} unknown command (Baz) in CA\\Casts\\Unknown.dat file",
        "***\tcBase::PrecacheACast: unknown command (Foo) in CA\\Casts\\Unknown.dat file"}},
  };
  for (const auto& c : cases) {
    // Foo has to stand before the cCast block to reach the outer reader's message; inside it would
    // be reported as a cCast{} command, as Bar is. The 1 after Bar is reported too, because an
    // unknown key doesn't take its value along.
    const std::string prefix = std::string(c.name) == "Unknown" ? "Foo\n" : "";
    const sCastRecord* cast =
        Precache(c.name, prefix + "cCast {\nName " + c.name + "\nFpsView Casts\\" + c.name + "\\Fps TpsView Casts\\" +
                             c.name + "\\Tps\nMaxDamage 150 Armor 0.5\n" + c.body + "\n}\n");
    ASSERT_NE(cast, nullptr) << c.name;
    EXPECT_EQ(cast->weaponCount, c.weaponCount) << c.name;
    EXPECT_EQ(Filled(cast), c.filled) << c.name;
    for (const std::string& line : c.lines) EXPECT_TRUE(test::Logged(line)) << c.name << ": " << line;
  }
  const sCastRecord* two = cBase::FindCastByName("Two");
  EXPECT_STREQ(two->fpsFolder, "CA\\Casts\\Two\\Fps\\");
  EXPECT_STREQ(two->tpsFolder, "CA\\Casts\\Two\\Tps\\");
  EXPECT_EQ(two->maxDamage, 150);
  EXPECT_EQ(two->armor, 0.5f);
  EXPECT_EQ(two->side, 1);
  EXPECT_EQ(two->weapons[1].slot, 1);
  ASSERT_NE(two->weapons[1].weapon, nullptr);  // the server registered W1 by name
  EXPECT_STREQ(two->weapons[1].weapon->name, "W1");
  EXPECT_TRUE(test::Logged("---\tCast 'Two' added."));
}

TEST_F(GameRulesTest, CastFilesThatCannotRegister) {
  cBase::PrecacheACast("Missing", 1);
  EXPECT_TRUE(test::Logged("***\tPrecacheACast: CA\\Casts\\Missing.dat not found!"));
  const u32 ids = cBase::IdCounter;
  Precache("Cut", "cCast { Name Cut WeaponNumber 1 cWeapon { Slot 0 Name W0 } ");  // no closing brace
  Precache("Long", "cCast { Name " + std::string(300, 'L') + " }");
  Precache("Climb", "cCast { Name Climb FpsView ..\\..\\x }");
  // One bad number costs only that field, so Huge is still registered, while an unclosed block, an
  // overlong name or a climbing folder drops the whole cast.
  Precache("Huge", "cCast { Name Huge MaxDamage " + INF + " Armor 1e30 }");
  EXPECT_EQ(cBase::FindCastByName("Cut"), nullptr);
  EXPECT_EQ(cBase::FindCastByName("Climb"), nullptr);
  const sCastRecord* huge = cBase::FindCastByName("Huge");
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->maxDamage, 0);  // the bad value keeps the default
  EXPECT_TRUE(test::Logged("***\tcBase::PrecacheACast: bad MaxDamage value in CA\\Casts\\Huge.dat"));
  EXPECT_TRUE(test::Logged("***\tAddCast: bad name refused (LLLL"));
  EXPECT_TRUE(test::Logged("***\tAddCast: bad name refused (CA\\..\\..\\x\\)"));
  cBase::PrecacheACast("..\\x", 1);
  EXPECT_TRUE(test::Logged("***\tPrecacheACast: bad name refused (..\\x)"));
  EXPECT_EQ(cBase::Casts->next, nullptr);  // only "Huge"
  EXPECT_GE(cBase::IdCounter, ids);
}

TEST_F(GameRulesTest, WeaponFileDefaultsAndKeys) {
  // The rows show which defaults survive: MaxRotate 0, MaxRotateY 30, Convergence pi / 4, type
  // automate. Convergence is in degrees in the file and radians in the record, so 90 becomes pi /
  // 2. An unknown key (Other) or type (Laser) doesn't stop the load.
  const struct {
    const char* name;
    std::string body;
    int type;
    float maxRotate, maxRotateY, convergence;
  } cases[] = {
      {"A", "cWeapon { Type HalfAutomate MaxRotate 20 Convergence 90 }", WEAPON_TYPE_HALFAUTOMATE, 20, 30,
       3.14159265f / 2},
      {"B", "cWeapon { Type Grenade MaxRotateY 10 Other 5 }", WEAPON_TYPE_GRENADE, 0, 10, 3.14159265f / 4},
      {"C", "cWeapon { Type Laser }", WEAPON_TYPE_AUTOMATE, 0, 30, 3.14159265f / 4},
      {"D", "cWeapon { MaxRotate " + INF + " Convergence " + INF + " }", WEAPON_TYPE_AUTOMATE, 0, 30, 3.14159265f / 4},
  };
  int id = 50;
  for (const auto& c : cases) {
    test::WriteFile(std::string("Weapons/") + c.name + "/Gameplay.dat", c.body);
    AddWeapon(id, c.name);
    // The id moves on only after AddWeapon has used it, so A to D get 50 to 53 and A is found
    // under 50 again below.
    const sWeaponRecord* w = cBase::FindWeaponById(id++);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(w->type, c.type) << c.name;
    EXPECT_EQ(w->maxRotate, c.maxRotate) << c.name;
    EXPECT_EQ(w->maxRotateY, c.maxRotateY) << c.name;
    EXPECT_NEAR(w->convergence, c.convergence, 1e-6) << c.name;
  }
  EXPECT_EQ(cBase::FindWeaponByName("D")->index, 3);  // registration order
  EXPECT_TRUE(test::Logged("***\tLoadWeaponGamepaly: bad MaxRotate value in WEAPONS\\D\\Gameplay.dat"));
  AddWeapon(60, "Absent");
  EXPECT_TRUE(test::Logged("***\tLoadWeaponGamepaly: WEAPONS\\Absent\\Gameplay.dat not found!"));
  LoadWeaponGamepaly(61, "A");
  EXPECT_TRUE(test::Logged("***\tLoadWeaponGamepaly: weapon with 61 GUID not found!"));
  // A client never registers a weapon on its own.
  IsServer = 0;
  EXPECT_EQ(cBase::GetWeapon("Unheard"), nullptr);
  EXPECT_EQ(cBase::GetWeapon(""), nullptr);
  EXPECT_EQ(cBase::GetWeapon("A"), cBase::FindWeaponById(50));
}

TEST_F(GameRulesTest, VehicleFileOnFullAndClientLoads) {
  test::WriteFile("Weapons/M2_360/Gameplay.dat", "cWeapon { }");
  sVehicleRecord* v = VehicleWithFile(
      "cVehicle {\nRespawnTime 30 WheelNumber 6 Weapon M2_360 MaxDamage 400 Armor 0.25\n"
      "Protect CAR_DRIVER Protect CAR_PASSANGER2 Protect NOSEAT\nRotateWeapon 180 Camera_Distance 9 Camera_Up 2 }");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->wheelCount, 0);
  // With true the whole file is taken. WheelNumber 6 is held to 4, RespawnTime goes from seconds
  // to milliseconds (30 to 30000) and RotateWeapon from degrees to radians (180 to pi).
  LoadVehicleGamepaly(2, "Car", true);
  EXPECT_EQ(v->wheelCount, 4);
  EXPECT_EQ(v->respawnTime, 30000);
  ASSERT_NE(v->weapon, nullptr);
  EXPECT_STREQ(v->weapon->name, "M2_360");
  EXPECT_EQ(v->maxDamage, 400);
  EXPECT_EQ(v->armor, 0.25f);
  // Each Protect key adds its seat's bit to the earlier ones, and NOSEAT adds none.
  EXPECT_EQ(v->protectedSeats, CarSeatBit(CAR_DRIVER) | CarSeatBit(CAR_PASSANGER2));
  EXPECT_NEAR(v->weaponHeading, 3.14159265f, 1e-6);
  EXPECT_EQ(v->cameraDistance, 9);
  EXPECT_EQ(v->cameraUp, 2);
  // A client keeps what the server sent and takes only the view values.
  v->maxDamage = 77;
  // Both fields now differ from the file's 400 and 9, so the next load shows which one it writes:
  // 77 stays, 1 goes back to 9.
  v->cameraDistance = 1;
  LoadVehicleGamepaly(2, "Car", false);
  EXPECT_EQ(v->maxDamage, 77);
  EXPECT_EQ(v->cameraDistance, 9);
  EXPECT_EQ(v->respawnTime, 30000);
}

TEST_F(GameRulesTest, VehicleFileHostileValuesKeepTheirDefaults) {
  // Two treatments meet here: a RespawnTime out of range is moved to the nearest limit, while an
  // unusable number is dropped and the field keeps its default, such as 6.25 for Camera_Distance.
  sVehicleRecord* v = VehicleWithFile("cVehicle { RespawnTime -5 MaxDamage " + INF +
                                      " Camera_Distance 1000000000000000000000000000000 Camera_Up 999999"
                                      " Armor 1000100 }");
  LoadVehicleGamepaly(2, "Car", true);
  EXPECT_EQ(v->respawnTime, 0);
  EXPECT_EQ(v->maxDamage, 0);
  EXPECT_EQ(v->cameraDistance, 6.25f);
  EXPECT_EQ(v->cameraUp, 999999);  // just inside the bound; Armor just outside it
  EXPECT_TRUE(test::Logged("***\tLoadVehicleGamepaly: bad Armor value in Vehicles\\Car\\Gameplay.dat"));
  EXPECT_TRUE(test::Logged("***\tLoadVehicleGamepaly: RespawnTime -5 held to 0 in Vehicles\\Car\\Gameplay.dat"));
  EXPECT_TRUE(test::Logged("***\tLoadVehicleGamepaly: bad MaxDamage value in Vehicles\\Car\\Gameplay.dat"));
  EXPECT_TRUE(test::Logged("***\tLoadVehicleGamepaly: bad Camera_Distance value in Vehicles\\Car\\Gameplay.dat"));
  test::WriteFile("Vehicles/Car/Gameplay.dat", "cVehicle { RespawnTime 99999 }");
  cFileManager::Done();
  cFileManager::Init(true);
  LoadVehicleGamepaly(2, "Car", true);
  // 99999 seconds is held to one hour, which the record keeps as 3600000 milliseconds.
  EXPECT_EQ(v->respawnTime, 3600 * 1000);
  LoadVehicleGamepaly(9, "Car", true);
  EXPECT_TRUE(test::Logged("***\tLoadVehicleGamepaly: vehicle with 9 GUID not found!"));
}
