// The client's packers: their preconditions, the vehicle and weapon rules behind the requests, the HK call and
// team commands.
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/PackerFixture.h"

namespace {

using test::Bits;
using test::cHintHud;
using test::Received;
using test::sEventRecorder;

// Calls the client's packers on soldiers and vehicles placed by the fixture's helpers, then checks
// three things: the return value, the fields changed in the records, and the messages or events
// that came out. The return value alone is not enough, since 0 covers a sent request as well as
// several cases that send nothing. SentIds and Posted hand over what has gathered since they were
// last called, so their place among the calls matters, and Received then holds the messages of
// that last SentIds. Tables that need a fresh match per row run TearDown and SetUp themselves.
class Packers : public test::cPackerTest {};

TEST_F(Packers, RespawnRequestRefusedWhileTheSoldierLivesUnrequested) {
  sWeaponIdPair weapons[WEAPON_PAIRS] = {};
  Soldier(1, 10, TEAM_RED, cVector(0, 0, 0));
  // A name without a soldier is enough for slot 2 to ask, whereas slot 1 has a living soldier and
  // must have its request flag set already.
  std::strcpy(cBase::PlayerSlots[2].name, "Free");
  EXPECT_EQ(SendRespawnRequest(1, TEAM_RED, 1, 0, weapons), -1);
  EXPECT_EQ(cBase::PlayerSlots[1].respawnRequested, 0);
  EXPECT_EQ(SendRespawnRequest(2, TEAM_RED, 1, 0, weapons), 0);
  EXPECT_EQ(cBase::PlayerSlots[2].respawnRequested, 1);
  cBase::PlayerSlots[1].respawnRequested = 1;
  EXPECT_EQ(SendRespawnRequest(1, TEAM_RED, 1, 0, weapons), 0);
  EXPECT_EQ(SendRespawnRequest(40, TEAM_RED, 1, 0, weapons), -1);
  // Four calls, two messages: slot 2, and slot 1 once its flag was set.
  EXPECT_EQ(SentIds(), (std::vector<int>{MSG_CL_RESPAWN_REQUEST, MSG_CL_RESPAWN_REQUEST}));
}

// Outside team deathmatch the distance ignores height, so a vehicle at (1, 10, 0) counts as 1 m
// away; in team deathmatch it is about 10.05 m away and out of reach. The last row, (0, 2, 2.2),
// is about 2.97 m with height included and is taken.
TEST_F(Packers, EnterVehiclePicksTheNearestInReach) {
  const struct {
    const char* what;
    int mode;
    std::vector<cVector> vehicles;  // ids 1, 2, ...
    int result;
    int entered;  // vehicle id in the message, 0 none
  } table[] = {
      {"the nearer of 3 m and 3.5 m", GAME_MODE_DOMINATION, {{3.5f, 0, 0}, {0, 0, 3}}, 0, 2},
      {"4 m is out of reach", GAME_MODE_DOMINATION, {{4, 0, 0}}, -1, 0},
      {"1 m across but 10 m above counts outside team deathmatch", GAME_MODE_DOMINATION, {{1, 10, 0}}, 0, 1},
      {"... and not in team deathmatch", GAME_MODE_TDM, {{1, 10, 0}}, -1, 0},
      {"3 m in team deathmatch", GAME_MODE_TDM, {{0, 2, 2.2f}}, 0, 1},
  };
  for (const auto& row : table) {
    // A vehicle left over from the row before could be the nearest, so the row gets a match of its
    // own.
    TearDown();
    SetUp();
    cBase::CurrentGameMode = row.mode;
    Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
    int id = 1;
    for (const cVector& at : row.vehicles) Vehicle(id++, "Car", at);
    EXPECT_EQ(SendEnterVehicle(0), row.result) << row.what;
    // The packer leaves its message in ClientMessageBuffer; sent.runs gets it through this flush.
    FlushClientMessages(&network, &ClientMessageBuffer);
    std::vector<std::string> expected;
    // Spelled out bit by bit, 2 + 6 + 16 + 16 + 6 = 46 bits, so a changed field width or order
    // shows. The first 16-bit field is the soldier's id 10, not its slot 0.
    if (row.entered)
      expected.push_back(Bits(3, 2) + Bits(MSG_CL_ENTER_VEHICLE, 6) + Bits(10, 16) + Bits(u32(row.entered), 16) +
                         Bits(0, 6));
    std::vector<std::string> bits;
    for (const test::sSentRun& r : sent.runs) bits.push_back(r.bits);
    EXPECT_EQ(bits, expected) << row.what;
  }
}

TEST_F(Packers, EnterVehicleRefusals) {
  cHintHud hints;
  cBase::AttachHud(&hints);
  sSoldierRecord* local = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
  cBase::LocalSoldier = local;
  // Seat mask 0x1 is a single seat, so one rider fills the vehicle further down.
  sVehicleRecord* green = Vehicle(1, "Car", cVector(1, 0, 0), TEAM_GREEN, 0x1);
  // The local player is told why; each refusal sends nothing.
  const auto refused = [&](const char* what, int result, int reason) {
    hints.calls.clear();
    // The result differs by reason: side and class give -1, lying down and a full vehicle give 0,
    // though none of the four sends a message.
    EXPECT_EQ(SendEnterVehicle(0), result) << what;
    EXPECT_EQ(hints.calls, (std::vector<std::string>{"reason " + std::to_string(reason), "hint 1500"})) << what;
  };
  refused("a vehicle of the other team", -1, VEHICLE_REFUSED_SIDE);
  green->team = TEAM_RED;
  local->castClass = 8;
  refused("the class rule for the local soldier", -1, VEHICLE_REFUSED_CLASS);
  local->castClass = 0;
  Armed(local)->SetStance(STANCE_LIE);
  refused("lying down", 0, VEHICLE_REFUSED_LYING);
  Armed(local)->SetStance(STANCE_WALK);
  sSoldierRecord* rider = Soldier(2, 12, TEAM_RED, cVector(5, 0, 5));
  cBase::PlayerSlots[2].bot = 0;
  // The rider stays in the seat while its slot's bot flag goes from 0 to 1, so the flag alone
  // decides between refused and sent.
  ASSERT_TRUE(Car(green)->SetPassanger(rider->control, car_passanger(0)));
  refused("the one seat taken by a player", 0, VEHICLE_REFUSED_FULL);
  cBase::PlayerSlots[2].bot = 1;
  hints.calls.clear();
  EXPECT_EQ(SendEnterVehicle(0), 0) << "a bot's seat is open to a player";
  EXPECT_TRUE(hints.calls.empty());
  // Covers the calls since the start of the test, so the one id here also shows that the four
  // refusals above sent nothing.
  EXPECT_EQ(SentIds(), std::vector<int>{MSG_CL_ENTER_VEHICLE});
  Car(green)->RemovePassanger(rider->control, false);
  local->inVehicle = 1;
  EXPECT_EQ(SendEnterVehicle(0), -1) << "already seated";
  local->inVehicle = 0;
  EXPECT_EQ(SendEnterVehicle(5), -1) << "no soldier";
  EXPECT_TRUE(SentIds().empty());
  // A bot of class 8 is not held to the class rule here (the server is), and is told nothing.
  hints.calls.clear();
  sSoldierRecord* bot = Soldier(1, 11, TEAM_RED, cVector(0, 0, 1));
  bot->castClass = 8;
  EXPECT_EQ(SendEnterVehicle(1), 0);
  EXPECT_EQ(SentIds(), std::vector<int>{MSG_CL_ENTER_VEHICLE});
  EXPECT_TRUE(hints.calls.empty());
  // The HUD object is local to the test, so the records must let go of it before it is destroyed.
  cBase::AttachHud(nullptr);
}

// The name is matched by a part of it and without regard to case: class 6 is refused "MyGunbase2"
// and "GUNBASE" but not "Gunbas", which is one letter short. Class 4 is refused "Car" yet let into
// "t_transporter", and class 0 may enter even "Gunbase".
TEST(CastClassRule, WhoMayEnterWhat) {
  const struct {
    int castClass;
    const char* vehicle;
    bool may;
  } table[] = {
      {8, "Car", false},          {9, "T_Transporter", false}, {4, "Car", false},     {5, "HK_Tank", true},
      {4, "t_transporter", true}, {6, "Gunbase", false},       {6, "MyGunbase2", false}, {6, "Car", true},
      {7, "HK_Tank", false},      {0, "Gunbase", true},        {7, "Car", true},
      {6, "GUNBASE", false},      {6, "Vehicles\\gunbase", false}, {6, "Gunbas", true},
  };
  for (const auto& row : table)
    EXPECT_EQ(CastMayEnterVehicle(row.castClass, row.vehicle), row.may) << row.castClass << " " << row.vehicle;
}

TEST_F(Packers, ExitAndChangeSeat) {
  sSoldierRecord* s = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
  // With bit 2 missing, index and bit part ways from the third seat on: a packer that sent the
  // index would give 2 instead of 3.
  sVehicleRecord* v = Vehicle(7, "Car", cVector(1, 0, 0), TEAM_RED, 0b1011);
  EXPECT_EQ(SendExitVehicle(0), -1);
  EXPECT_EQ(SendChangeSeat(0, 0), -1);
  // Without these two fields both requests above returned -1.
  s->inVehicle = 1;
  s->vehicle = v;
  EXPECT_EQ(SendExitVehicle(0), 0);
  EXPECT_EQ(SendChangeSeat(0, 2), 0);  // the third seat of the mask: bit 3
  EXPECT_EQ(SendChangeSeat(0, 3), 0);  // too few seats: nothing
  EXPECT_EQ(SentIds(), (std::vector<int>{MSG_CL_EXIT_VEHICLE, MSG_CL_CHANGE_SEAT}));
  EXPECT_EQ(Received()[0].message.GetU(1), 7u);
  EXPECT_EQ(Received()[1].message.GetU(1), 3u);
}

TEST_F(Packers, WeaponSelectLocalPendingBotMessageEmptyGrenadeRefused) {
  sSoldierRecord* local = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0), false, {0, 1, 2});
  sSoldierRecord* bot = Soldier(1, 11, TEAM_RED, cVector(0, 0, 5), false, {0, 1, 2});
  LocalPlayerSlot = 0;
  cGameEngine::SimulatedTime = 4321;
  // For the local player the choice is kept in pendingWeapon with its time and no message goes
  // out; for the bot below it is sent at once.
  EXPECT_EQ(SendWeaponSelect(0, 2), 0);
  EXPECT_EQ(local->pendingWeapon, 2);
  EXPECT_EQ(local->pendingWeaponTime, 4321.0f);
  EXPECT_EQ(SendWeaponSelect(1, 0), 0) << "the bot's current entry: nothing";
  EXPECT_EQ(SendWeaponSelect(1, 1), 0);
  EXPECT_EQ(SendWeaponSelect(1, 5), 0) << "no such weapon slot";
  bot->weapons[2].weapon = &grenade;
  // The last argument decides whether the grenade counts as empty: 0 here, 3 further down, where
  // the same request goes through.
  Armed(bot)->Arm(2, 0, 0);
  EXPECT_EQ(SendWeaponSelect(1, 2), -1) << "an empty grenade";
  EXPECT_EQ(Armed(bot)->GetSelectedSlot(), 0) << "the current weapon is selected again";
  Armed(bot)->Arm(2, 0, 3);
  EXPECT_EQ(SendWeaponSelect(1, 2), 0);
  // Of the five requests for the bot two are sent: entry 1, and entry 2 once the grenade is
  // loaded.
  EXPECT_EQ(SentIds(), (std::vector<int>{MSG_CL_WEAPON_SELECT, MSG_CL_WEAPON_SELECT}));
  EXPECT_EQ(Received()[0].message.GetU(1), 1u);
  EXPECT_EQ(Received()[1].message.GetU(1), 2u);
}

// Slots are walked in a ring: 0, 1, 2 for team 0, and 1, 0, 2 for team 1 outside single player.
// From slot 1, team 1 therefore goes next to 0, then 2, then 1 again. Empty grenades are passed
// over, and with no other choice the walk ends on the current weapon, as in the row that expects
// 0, 0.
TEST_F(Packers, CyclingWeapons) {
  const struct {
    const char* what;
    int mode, team;
    bool next;
    int start;                      // the current weapon slot
    std::vector<int> emptyGrenades;  // weapon slots
    std::vector<int> sequence;
  } table[] = {
      {"next for team 0", GAME_MODE_DOMINATION, TEAM_RED, true, 0, {}, {1, 2, 0, 1}},
      {"next for team 1 swaps slots 0 and 1", GAME_MODE_DOMINATION, TEAM_GREEN, true, 1, {}, {0, 2, 1, 0}},
      {"... but not in single player", GAME_MODE_SINGLEPLAYER, TEAM_GREEN, true, 0, {}, {1, 2, 0}},
      {"previous for team 0", GAME_MODE_DOMINATION, TEAM_RED, false, 0, {}, {2, 1, 0, 2}},
      {"previous for team 1", GAME_MODE_DOMINATION, TEAM_GREEN, false, 1, {}, {2, 0, 1, 2}},
      {"an empty grenade is skipped", GAME_MODE_DOMINATION, TEAM_RED, true, 0, {1}, {2, 0, 2}},
      {"every other slot an empty grenade", GAME_MODE_DOMINATION, TEAM_RED, true, 0, {1, 2}, {0, 0}},
  };
  for (const auto& row : table) {
    TearDown();
    SetUp();
    cBase::CurrentGameMode = row.mode;
    sSoldierRecord* s = Soldier(0, 10, row.team, cVector(0, 0, 0), false, {0, 1, 2});
    LocalPlayerSlot = 0;
    // The soldier gets slots 0, 1 and 2 as entries 0, 1 and 2, so the row's slot numbers also
    // serve as indexes into weapons.
    s->currentWeapon = row.start;
    for (const int slot : row.emptyGrenades) {
      s->weapons[slot].weapon = &grenade;
      Armed(s)->Arm(slot, 0, 0);
    }
    std::vector<int> seen;
    // Nothing in this loop makes the pending choice current, so each call has to go on from
    // pendingWeapon for the sequence to advance.
    for (size_t i = 0; i < row.sequence.size(); ++i) {
      (row.next ? SelectNextWeapon : SelectPreviousWeapon)(0);
      seen.push_back(s->pendingWeapon < 0 ? -1 : s->weapons[s->pendingWeapon].slot);
    }
    EXPECT_EQ(seen, row.sequence) << row.what;
  }
  // Every candidate an empty grenade: -1, nothing sent, no endless search.
  sSoldierRecord* s = Soldier(1, 11, TEAM_RED, cVector(0, 0, 3), false, {0, 1, 2});
  for (int slot = 0; slot < 3; ++slot) {
    s->weapons[slot].weapon = &grenade;
    Armed(s)->Arm(slot, 0, 0);
  }
  EXPECT_EQ(SelectNextWeapon(1), -1);
  EXPECT_EQ(SelectPreviousWeapon(1), -1);
  EXPECT_TRUE(SentIds().empty());
}

TEST_F(Packers, PendingWeaponWaitsWhileBusy) {
  sSoldierRecord* s = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0), false, {0, 1});
  cBase::LocalSoldier = s;
  s->pendingWeapon = 1;
  // Reloading keeps the choice waiting, while a vehicle, further down, drops it without a message.
  // The calls for slot 0 return 0 either way, so pendingWeapon and the sent ids tell the cases
  // apart.
  s->reloading = 1;
  EXPECT_EQ(SendPendingWeaponSelect(0, 1), 0);
  EXPECT_EQ(s->pendingWeapon, 1);
  s->reloading = 0;
  EXPECT_EQ(SendPendingWeaponSelect(0, 1), 0);
  EXPECT_EQ(s->pendingWeapon, -1);
  s->inVehicle = 1;
  // Set again because sending cleared the choice to -1; otherwise the vehicle case would have
  // nothing to clear.
  s->pendingWeapon = 1;
  EXPECT_EQ(SendPendingWeaponSelect(0, 1), 0);
  EXPECT_EQ(s->pendingWeapon, -1);
  EXPECT_EQ(SendPendingWeaponSelect(3, 1), -1);
  EXPECT_EQ(SentIds(), std::vector<int>{MSG_CL_WEAPON_SELECT});
}

TEST_F(Packers, CallHk) {
  sEventRecorder events({EV_SFX_CALL_HK_CLICK});
  sSoldierRecord* s = Soldier(0, 10, TEAM_RED, cVector(2, 1, 3));
  cPhObject* body = s->control->GetBody();
  // Straight down from (2, 1, 3) this ray meets the ground at (2, 0, 3), the point the message
  // must carry.
  body->locatorDirection[0] = cVector(0, -1, 0);
  SendCallHk(0);
  EXPECT_TRUE(events.Posted().empty()) << "no physics world";
  PhysicsEngine = world.get();
  // Placed 98 m away in x and 97 m in z, about 138 m across. If the reach were taken from here,
  // the 117 m case below would be refused as well.
  cBase::AddHk(5, 100, 50, 100, 0, 0, 1, 1);
  sHkRecord* hk = cBase::FindHkById(5);
  hk->state = RECORD_BUILT;
  // The reach is measured to where the HK's body flies now, not to where it was placed.
  cObjectControl* hkControl = new cObjectControl();
  controls.emplace_back(hkControl);
  cPhObject* hkBody = Body(hk->spawnPosition);
  hkControl->Set(hkBody);
  hk->control = hkControl;
  // Too far, so the click event is posted and no message goes out. At 117 m the call is sent even
  // from a height of 500, as height is not counted.
  hkBody->position = cVector(2, 50, 124);  // 121 m across
  SendCallHk(0);
  EXPECT_EQ(events.Posted(), (std::vector<std::pair<u32, intptr_t>>{{EV_SFX_CALL_HK_CLICK, intptr_t(s->control->id)}}));
  hkBody->position = cVector(2, 500, 120);  // 117 m across, high above
  body->locatorDirection[0] = cVector(0, 1, 0);
  SendCallHk(0);
  EXPECT_TRUE(SentIds().empty()) << "the ray misses";
  body->locatorDirection[0] = cVector(0, -1, 0);
  SendCallHk(0);
  // Holds for the miss and for the hit: the click event belongs to the case that is out of reach.
  EXPECT_TRUE(events.Posted().empty());
  ASSERT_EQ(SentIds(), std::vector<int>{MSG_CL_CALL_HK});
  const cVector hit = Received()[0].message.GetV(1);
  EXPECT_NEAR(hit.x, 2, 1e-3);
  EXPECT_NEAR(hit.y, 0, 1e-3);
  EXPECT_NEAR(hit.z, 3, 1e-3);
}

// Slots 0 and 1 are red and slot 2 is green, so the local player in slot 0 sees one line, with the
// sender's name P1. The commands of slot 2 and slot 40 leave no trace on the HUD.
TEST_F(Packers, TeamCommandIsShownToTheSendersTeam) {
  cHintHud hints;
  cBase::AttachHud(&hints);
  Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
  Soldier(1, 11, TEAM_RED, cVector(0, 0, 3));
  Soldier(2, 12, TEAM_GREEN, cVector(0, 0, 6));
  LocalPlayerSlot = 0;
  DeliverTeamCommand(1, 2, 3);
  DeliverTeamCommand(2, 4, 5);
  DeliverTeamCommand(40, 4, 5);
  EXPECT_EQ(hints.calls, std::vector<std::string>{"command P1 2 3"});
  cBase::AttachHud(nullptr);
}

}  // namespace
