// A soldier's life in the rules: the respawn request, the death with its kill line and deaths count, the action
// queue; and the vehicle reply that binds a car to its record.
#include <string>
#include <vector>

#include "game/GameplayFiles.h"
#include "game/RecordList.h"
#include "game/Server.h"
#include "physics/CarControl.h"
#include "physics/PhTurretCar.h"
#include "tests/game/PackerFixture.h"
#include "world/Gamma.h"
#include "world/WorldRequest.h"

namespace {

using Calls = std::vector<std::string>;

// Adds a server hub to the packer fixture, because the rules report deaths and removals through
// it, and two readers for what leaves the rules: Respawns for messages of the client and Hub for
// recorded calls. Both empty what they read, so a second call returns only what came since.
class SoldierLife : public test::cPackerTest {
 protected:
  void SetUp() override {
    test::cPackerTest::SetUp();
    GameOverFlag() = 0;
    ServerHub = new cServer;
  }
  void TearDown() override {
    delete ServerHub;
    ServerHub = nullptr;
    test::cPackerTest::TearDown();
  }
  // Returns a reference, so that a test can also assign through it.
  static u8& GameOverFlag() { return cBase::GameOverFlag; }
  // The respawn requests of the client's run, read back: {slot, team, cast, base, 9 x {weapon slot, weapon}}.
  std::vector<std::vector<u32>> Respawns() {
    // Takes the path of a real client message: the buffer is flushed into runs of bits, and these
    // are parsed again as the server would parse them. The test thus checks what arrives, not what
    // was meant to be sent.
    FlushClientMessages(&network, &ClientMessageBuffer);
    test::Received().clear();
    for (const test::sSentRun& r : sent.runs) test::ReadRun(test::FromBits(r.bits), GAME_TO_SERVER, 0);
    // Without this the next call would read the same runs again and report old requests as new.
    sent.runs.clear();
    std::vector<std::vector<u32>> out;
    for (const test::sReceived& r : test::Received()) {
      if (r.message.id != MSG_CL_RESPAWN_REQUEST) continue;
      std::vector<u32> values;
      for (int i = 0; i < r.message.valueCount; ++i) values.push_back(r.message.values[i].u);
      out.push_back(values);
    }
    return out;
  }
  // Calls of the hub and the controls still to come, without the run's own.
  static Calls Hub() {
    // Keeps only calls whose name begins with Set, Remove or Add; rfind with position 0 matches at
    // the start of the string alone. The list is emptied even of the calls that were left out.
    Calls out;
    for (const std::string& c : test::PendingCalls())
      if (c.rfind("Set", 0) == 0 || c.rfind("Remove", 0) == 0 || c.rfind("Add", 0) == 0) out.push_back(c);
    test::PendingCalls().clear();
    return out;
  }
};

TEST_F(SoldierLife, RespawnSendsTheCastsDefaultsOrTheGivenWeapons) {
  // The weapons are registered before the cast, whose default pairs refer to them by id.
  for (int id : {50, 51, 52}) AddWeapon(id, ("W" + std::to_string(id)).c_str());
  const sWeaponIdPair defaults[WEAPON_PAIRS] = {{0, 50}, {1, 51}, {3, 52}};
  ASSERT_EQ(AddCast(5, "Hunter", "F\\", "T\\", 3, defaults, 100, 0, 1), 5);
  std::snprintf(cBase::PlayerSlots[4].name, PLAYER_NAME_SIZE, "P4");
  cBase::PlayerSlots[4].team = TEAM_GREEN;
  sBaseRecord* base = cBase::FindBaseByName("RedBase");

  // Team -1 means the player's own team, here green, and null weapons mean the cast's defaults.
  cBase::Respawn(&cBase::PlayerSlots[4], base, 5, -1, nullptr);
  auto got = Respawns();
  ASSERT_EQ(got.size(), 1u);
  const std::vector<u32> expected = {4, TEAM_GREEN, 5, 1, 0, 50, 1, 51, 3, 52};
  // Four leading values and nine pairs of two make 22 values; unused pairs are sent as well, so
  // the message length does not depend on the number of weapons.
  ASSERT_EQ(got[0].size(), 4u + 2 * WEAPON_PAIRS);
  EXPECT_EQ(std::vector<u32>(got[0].begin(), got[0].begin() + 10), expected);
  // The cast fills three pairs. The others must all carry the same weapon slot value, compared
  // here with that of the last pair, and weapon 0. The check after the loop adds that this value
  // is not 0, since 0 is a real weapon slot.
  for (int i = 3; i < WEAPON_PAIRS; ++i) {
    EXPECT_EQ(got[0][4 + 2 * i], got[0][4 + 2 * 8]) << "pair " << i << " empty";
    EXPECT_EQ(got[0][5 + 2 * i], 0u);
  }
  EXPECT_NE(got[0][4 + 2 * 8], 0u);

  // The given weapons and team, without a base.
  cBase::PlayerSlots[4].respawnRequested = 1;
  sWeaponIdPair given[WEAPON_PAIRS] = {};
  // Pair i becomes weapon slot i with weapon 60 + i, so the last pair reads 8 and 68. These
  // weapons were never registered: a given list is sent as it stands. The missing base is sent as
  // 0.
  for (int i = 0; i < WEAPON_PAIRS; ++i) given[i] = {i, 60 + i};
  cBase::Respawn(&cBase::PlayerSlots[4], nullptr, 5, TEAM_RED, given);
  got = Respawns();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][1], u32(TEAM_RED));
  EXPECT_EQ(got[0][3], 0u);
  EXPECT_EQ(got[0][4 + 2 * 8], 8u);
  EXPECT_EQ(got[0][5 + 2 * 8], 68u);

  // Refusals log their lines and send nothing.
  cBase::Respawn(&cBase::PlayerSlots[4], base, 99, -1, nullptr);
  cBase::Respawn(nullptr, base, 5, -1, nullptr);
  EXPECT_TRUE(Respawns().empty());
  EXPECT_TRUE(test::Logged("***\tcBase::Respawn: cast not found: 99"));
  EXPECT_TRUE(test::Logged("***\tcBase::Respawn: player: 0x0 or base: 0x"));
}

TEST_F(SoldierLife, KillSoldier) {
  // The literal is split because a hex escape takes in all hex digits that follow it: written in
  // one piece, the 0 after A7 would become part of the escape.
  const std::string tag = "a08a:\xA7" "0xFFFF7F7F\xA7 P0 ";
  // A positive killer is one above the player's number: 2 finds P1, and 1 is the victim P0 itself,
  // which reads like a death without a killer. That leaves 0 for nobody and negative values for
  // codes with texts of their own. Quiet overrides a killer. A client shows the line but counts
  // nothing; after the game a server still removes the soldier but no longer counts the death.
  const struct {
    const char* what;
    int killer;
    bool quiet;
    u8 server, gameOver;
    std::string line;
    int deaths;
    Calls hub;
  } cases[] = {
      {"a killer found", 2, false, 1, 0, tag + "u111a P1.", 1, {"SetPlayerDeaths 0", "RemoveSoldierFromManagers 0"}},
      {"code -1", -1, false, 1, 0, tag + "u111b", 1, {"SetPlayerDeaths 0", "RemoveSoldierFromManagers 0"}},
      {"another code", -2, false, 1, 0, tag + "u110", 1, {"SetPlayerDeaths 0", "RemoveSoldierFromManagers 0"}},
      {"quiet, with a killer", 2, true, 1, 0, tag + "u108", 1, {"SetPlayerDeaths 0", "RemoveSoldierFromManagers 0"}},
      {"no killer", 0, false, 1, 0, tag + "u108", 1, {"SetPlayerDeaths 0", "RemoveSoldierFromManagers 0"}},
      {"self", 1, false, 1, 0, tag + "u108", 1, {"SetPlayerDeaths 0", "RemoveSoldierFromManagers 0"}},
      {"a client counts no deaths", 2, false, 0, 0, tag + "u111a P1.", 0, {}},
      {"nor a server after the game", 2, false, 1, 1, tag + "u111a P1.", 0, {"RemoveSoldierFromManagers 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from empty records, so counters such as SoldiersToRemove can be compared with fixed
    // numbers. The base goes with the old records and has to be added again before soldiers are
    // placed.
    cBase::ReleaseRecords();
    cBase::ResetRecords();
    cBase::AttachHud(&hud);
    Clear();
    ASSERT_EQ(cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 10), 1);
    sSoldierRecord* victim = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
    Soldier(1, 11, TEAM_GREEN, cVector(3, 0, 0));
    victim->minimap = hud.AddMinimapObject(2, false, TEAM_RED, false, cVector(0, 0, 0));
    // Both timers start above zero, so the sum of 0 further down shows that the death has stopped
    // them.
    victim->stationTimers[0] = victim->stationTimers[1] = 5;
    IsServer = c.server;
    GameOverFlag() = c.gameOver;
    hud.lines.clear();
    test::PendingCalls().clear();
    const size_t icons = hud.live.size();
    EXPECT_EQ(cBase::KillSoldier(10, c.killer, c.quiet), 0);
    EXPECT_EQ(hud.lines, Calls{c.line});
    EXPECT_EQ(cBase::PlayerSlots[0].deaths, c.deaths);
    EXPECT_EQ(Hub(), c.hub);
    EXPECT_EQ(cBase::PlayerSlots[0].soldier, nullptr);
    // A death does not free the record. It is only marked and counted, and stays until the reply
    // that its world object is gone.
    EXPECT_EQ(victim->state, RECORD_TO_REMOVE);
    EXPECT_EQ(cBase::SoldiersToRemove, 1);
    EXPECT_EQ(victim->minimap, nullptr);
    EXPECT_EQ(hud.live.size(), icons - 1);
    EXPECT_EQ(victim->stationTimers[0] + victim->stationTimers[1], 0);
    // Once more, and for an id nobody has: nothing changes.
    hud.lines.clear();
    // The victim is still findable by its id, so it is its state that must refuse a second death;
    // otherwise deaths and SoldiersToRemove would be counted twice.
    EXPECT_EQ(cBase::KillSoldier(10, c.killer, c.quiet), -1);
    EXPECT_EQ(cBase::KillSoldier(99, 0, false), -1);
    EXPECT_EQ(cBase::KillSoldier(0, 0, false), -1) << "released records have id 0";
    EXPECT_TRUE(hud.lines.empty());
    EXPECT_EQ(cBase::SoldiersToRemove, 1);
    EXPECT_EQ(cBase::PlayerSlots[0].deaths, c.deaths);
  }
}

TEST_F(SoldierLife, KillSoldierOfTheLocalPlayerASeatedOneAndOnesStillWaiting) {
  sSoldierRecord* local = Soldier(0, 10, TEAM_GREEN, cVector(0, 0, 0));
  sVehicleRecord* car = Vehicle(5, "Car", cVector(2, 0, 0));
  ASSERT_TRUE(Armed(local)->EnterVehicle(Car(car), CAR_DRIVER));
  // EnterVehicle seats the control in the car; the record's link to the vehicle is separate and is
  // set by hand.
  local->vehicle = car;
  cBase::LocalSoldier = cBase::ViewedSoldier = local;
  SetGammaMode(GAMMA_MODE_HUMAN);
  EXPECT_EQ(cBase::KillSoldier(10, 0, false), 0);
  EXPECT_EQ(cBase::LocalSoldier, nullptr);
  EXPECT_EQ(cBase::ViewedSoldier, nullptr);
  EXPECT_EQ(GammaMode, GAMMA_MODE_NORMAL);
  EXPECT_EQ(Car(car)->GetPassanger(CAR_DRIVER), nullptr) << "out of the vehicle first";

  // Still waiting for its world object: released at once, or, with its build in flight, when the reply comes.
  sSoldierRecord* waiting = Soldier(1, 11, TEAM_RED, cVector(0, 0, 3));
  waiting->state = RECORD_WAITING;
  // One for the soldier made here and one for the soldier whose build is in flight further down.
  cBase::SoldiersWaiting = 2;
  // Remembers the head of the free list, to show that a released record is put in front of it.
  sSoldierRecord* const head = cBase::FreeSoldiers;
  EXPECT_EQ(cBase::KillSoldier(11, 0, false), 0);
  EXPECT_EQ(cBase::FreeSoldiers, waiting);
  EXPECT_EQ(waiting->next, head);
  EXPECT_EQ(waiting->id, 0);
  EXPECT_EQ(waiting->weapons[0].slot, -1);
  EXPECT_EQ(cBase::SoldiersWaiting, 1);
  EXPECT_EQ(cBase::FindSoldierById(11), nullptr);

  sSoldierRecord* inFlight = Soldier(2, 12, TEAM_RED, cVector(0, 0, 4));
  inFlight->state = RECORD_WAITING;
  // Marks the build of soldier 12 as requested. Its record cannot go back to the free list now,
  // because the reply will still look for it; the waiting count therefore stays at 1 as well.
  cBase::SoldierRequest.id = 12;
  EXPECT_EQ(cBase::KillSoldier(12, 0, false), 0);
  EXPECT_EQ(inFlight->state, RECORD_RELEASED);
  EXPECT_EQ(cBase::FindSoldierById(12), inFlight) << "kept until the build reply";
  EXPECT_EQ(cBase::SoldiersWaiting, 1);
  EXPECT_EQ(cBase::KillSoldier(12, 0, false), -1);
  cBase::SoldierRequest.id = 0;

  // The removal reply frees the record; a control still bound to it is let go, so that the control going later
  // leaves the record's next soldier alone.
  ASSERT_EQ(local->state, RECORD_TO_REMOVE);
  ASSERT_NE(local->control, nullptr);
  RecivePlayerDeletingInfo(10);
  EXPECT_EQ(cBase::FreeSoldiers, local);
  EXPECT_EQ(local->control, nullptr);
  // Plays the control of the record's next soldier. Clear then destroys the old control, which
  // must leave this pointer alone.
  cObjectControl next;
  local->control = &next;
  Clear();
  EXPECT_EQ(local->control, &next);
  // The control lives on this test's stack, so the record must not keep pointing at it after the
  // test.
  local->control = nullptr;
}

TEST_F(SoldierLife, ActionsRunOneAtATime) {
  // Posted hands over the events since its last call and forgets them, which is why an empty
  // result below means that nothing new was started.
  test::sEventRecorder events({EV_GAME_RELOAD_WEAPON, EV_GAME_CHANGE_WEAPON});
  sSoldierRecord* s = Soldier(0, 10, TEAM_GREEN, cVector(0, 0, 0), false, {0, 1, 2});
  s->currentWeapon = 1;
  using Posts = std::vector<std::pair<u32, intptr_t>>;
  // With nothing else running, the action starts inside the call itself; no tick is needed.
  cBase::QueueReload(s);
  EXPECT_EQ(events.Posted(), (Posts{{EV_GAME_RELOAD_WEAPON, 10}}));
  s->reloading = 1;  // the scene's animation runs the reload
  cBase::QueueWeaponSelect(s, 2);
  cBase::QueueReload(s);
  ClientTick();
  EXPECT_TRUE(events.Posted().empty()) << "waits for the reload";
  s->reloading = 0;
  ClientTick();
  EXPECT_EQ(events.Posted(), (Posts{{EV_GAME_CHANGE_WEAPON, 10}}));
  // A weapon change is under way as long as secondWeapon holds an entry. The test sets it back to
  // -1, as the end of the change would, and only then may the waiting reload start.
  EXPECT_EQ(s->secondWeapon, 2);
  ClientTick();
  EXPECT_TRUE(events.Posted().empty()) << "waits for the weapon change";
  s->secondWeapon = -1;
  ClientTick();
  EXPECT_EQ(events.Posted(), (Posts{{EV_GAME_RELOAD_WEAPON, 10}}));
  // An entry leaves the queue when its action starts, not when it ends, so the list is already
  // empty while the last reload is just beginning.
  EXPECT_EQ(s->actions, nullptr);

  // At most 8 entries; entries beyond the nine weapon entries are refused. A flood of either writes one line in a
  // hundred: which one of the hundred depends on the drops the program made before.
  const auto lines = [](const std::string& start, const std::string& end) {
    // Counts the log lines with the given start and end. The length is compared first, so that the
    // two parts cannot overlap and the position for the end cannot fall below zero.
    int n = 0;
    for (const std::string& line : test::ErrorLines())
      n += line.rfind(start, 0) == 0 && line.size() >= start.size() + end.size() &&
           line.compare(line.size() - end.size(), end.size(), end) == 0;
    return n;
  };
  s->reloading = 1;
  // The running reload holds the queue, so of 108 requests 8 are kept and 100 are dropped: exactly
  // one line's worth.
  for (int i = 0; i < MAX_SOLDIER_ACTIONS + 100; ++i) cBase::QueueReload(s);
  for (int i = 0; i < 50; ++i) {
    // Valid entries are 0 to 8, so 9 and -1 are the nearest refused values on either side. Fifty
    // rounds of both make a hundred refusals, again worth one line.
    cBase::QueueWeaponSelect(s, 9);
    cBase::QueueWeaponSelect(s, -1);
  }
  EXPECT_EQ(CountList(s->actions), MAX_SOLDIER_ACTIONS);
  EXPECT_EQ(lines("***\tSoldier 10: action queue full (8), action 0 dropped.", ""), 1);
  EXPECT_EQ(lines("***\tSoldier 10: weapon entry ", " refused."), 1);
  s->reloading = 0;
  for (int i = 0; i < MAX_SOLDIER_ACTIONS; ++i) {
    ClientTick();
    // Ends the reload that the tick may have begun; otherwise the next entry would have to wait
    // and eight ticks would not empty the queue.
    s->reloading = 0;
  }
  EXPECT_EQ(events.Posted().size(), size_t(MAX_SOLDIER_ACTIONS));

  // The local soldier's weapon change ends its scope.
  cBase::LocalSoldier = s;
  ZoomMode = 2;
  HudVisionFlag = 1;
  ViewZoom = TargetZoom = 0.2f;
  // Nothing is running, so the change starts at once and the scope ends without a tick.
  cBase::QueueWeaponSelect(s, 0);
  EXPECT_EQ(ZoomMode, 0);
  EXPECT_EQ(HudVisionFlag, 0);
  EXPECT_EQ(TargetZoom, 1.0f);
  cBase::LocalSoldier = nullptr;
}

// A turret body turns from the vehicle's fixed weapon heading on, as its gun is drawn.
TEST_F(SoldierLife, VehicleReplyGivesTheTurretItsWeaponHeading) {
  cBase::AddVehicle(300, "RedBase", "Car", cVector(1, 2, 3), cVector(0, 0, 1), 0, TEAM_RED, 1, 100, 0, 0, 0, "", 1);
  sVehicleRecord* v = cBase::FindVehicleById(300);
  ASSERT_NE(v, nullptr);
  v->weaponHeading = 1.25f;
  cBase::RequestVehicle(v);
  cPhTurretCar car(5);
  // The car is built directly, not by the world, so it has to be given its engine by hand before
  // the reply handles it.
  car.engine = world.get();
  v->physObject = &car;
  cBase::OnVehicleCreated();
  EXPECT_EQ(v->state, RECORD_BUILT);
  EXPECT_FLOAT_EQ(car.WeaponHeading(), 1.25f);
  // The car lives on the stack. The record lets go of it first, so that deleting the vehicle does
  // not touch an object it does not own.
  v->physObject = nullptr;
  cBase::OnVehicleDeleted(300);
}

TEST_F(SoldierLife, VehicleReplyBindsTheCar) {
  // Seat i exists when a coordinate of locator 8 + i lies strictly within 100 of the body's origin.
  const cVector locators[CAR_SEATS] = {{99.9f, 500, 500}, {100, 100, 100}, {-100, -100, -100}, {500, -99.5f, 500},
                                       {500, 500, 0},     {-500, -500, -500}, {0, 0, 0},      {100.1f, -100, 101}};
  // Case does not matter, and a word may stand anywhere in the name. Hmlav counts alone or before
  // an underscore, so Hmlav2 falls to 14 like the unknown Boat. The last three names settle the
  // order when two words match: apc before car, car before truck, pickup before truck.
  const struct {
    const char* name;
    int icon;
  } names[] = {{"Hmlav", 5},      {"hmlav_crs", 5},    {"HMLAV_M2", 5},     {"Hmlav_Tow", 5},    {"Hmlav2", 14},
               {"BigApc", 12},    {"Car", 13},         {"DPV_1", 9},        {"HK_Tank", 10},     {"Pickup", 11},
               {"PoliceCar", 13}, {"T_Transporter", 7}, {"Truck", 6},       {"GunBase", 1},      {"Boat", 14},
               {"apc_car", 12},   {"truck_car", 13},   {"pickup_truck", 11}};
  // Increased before each use, so ids are never repeated: 18 names on client and server, alive and
  // destroyed, make 72 vehicles.
  int id = 100;
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    for (const u8 server : {0, 1}) {
      for (const int alive : {1, 0}) {
        IsServer = server;
        cBase::AddVehicle(++id, "RedBase", n.name, cVector(1, 2, 3), cVector(0, 0, 1), 0, TEAM_RED, 1, 100, 0, 0, 0,
                          "", alive);
        sVehicleRecord* v = cBase::FindVehicleById(id);
        ASSERT_NE(v, nullptr);
        // Differs from the team the vehicle was registered with, so the icon's team shows which of
        // the two is used.
        v->ownerTeam = TEAM_GREEN;
        cBase::RequestVehicle(v);
        EXPECT_EQ(cBase::VehicleRequest.id, id);
        // From here the test does the world's work: it supplies the body, the control and the
        // locators that a finished build would have, and then delivers the reply.
        v->physObject = Body(cVector(0, 0, 0));
        v->physObject->SetControl(new cCarControl());
        v->physObject->active = true;
        Car(v)->SetAimPrimary(0.3f, 0.4f);  // placing centres the aim
        for (int seat = 0; seat < CAR_SEATS; ++seat) v->physObject->locatorPoint[8 + seat] = locators[seat];
        cBase::OnVehicleCreated();
        EXPECT_EQ(cBase::VehicleRequest.id, 0);
        EXPECT_EQ(v->state, RECORD_BUILT);
        // Bits 0, 3, 4 and 6. Seat 0 has 99.9, seat 3 has -99.5, and seats 4 and 6 have a 0. Seats
        // 1 and 2 lie exactly on the limit of 100 and are left out, and so is seat 7 with 100.1,
        // -100 and 101.
        EXPECT_EQ(v->seatMask, 0b01011001);
        ASSERT_NE(v->minimap, nullptr);
        EXPECT_EQ(v->minimap->kind, n.icon);
        EXPECT_EQ(v->minimap->team, TEAM_GREEN);
        EXPECT_EQ(v->minimap->own, 0);
        EXPECT_EQ((v->physObject->id & PH_ID_NETMAIN) != 0, server == 1);
        EXPECT_EQ(v->physObject->active, alive == 1);
        float upDown = 0, leftRight = 0;
        Car(v)->GetAimPrimary(upDown, leftRight);
        // Only a living vehicle has its aim centred; a destroyed one keeps the 0.3 and 0.4 set
        // above.
        EXPECT_EQ(upDown == 0.0f && leftRight == 0.0f, alive == 1);
        cBase::OnVehicleDeleted(id);  // room for the next: a base holds 32 vehicles
      }
    }
  }
  // The level's AvailableSeats limits the seats: the locators only narrow it, and a vehicle registered with none
  // (0) takes the locators' seats.
  const struct {
    int registered, seats;
  } limits[] = {{0b00000011, 0b00000001}, {0xFF, 0b01011001}, {0b10100110, 0}};
  for (const auto& limit : limits) {
    SCOPED_TRACE(limit.registered);
    cBase::AddVehicle(++id, "RedBase", "Car", cVector(1, 2, 3), cVector(0, 0, 1), limit.registered, TEAM_RED, 1, 100,
                      0, 0, 0, "", 1);
    sVehicleRecord* v = cBase::FindVehicleById(id);
    ASSERT_NE(v, nullptr);
    cBase::RequestVehicle(v);
    v->physObject = Body(cVector(0, 0, 0));
    v->physObject->SetControl(new cCarControl());
    for (int seat = 0; seat < CAR_SEATS; ++seat) v->physObject->locatorPoint[8 + seat] = locators[seat];
    cBase::OnVehicleCreated();
    EXPECT_EQ(v->seatMask, limit.seats);
    cBase::OnVehicleDeleted(id);
  }
  // A reply without a world object leaves the vehicle waiting, and says so.
  cBase::AddVehicle(++id, "RedBase", "Car", cVector(1, 2, 3), cVector(0, 0, 1), 0, TEAM_RED, 1, 100, 0, 0, 0, "", 1);
  sVehicleRecord* bare = cBase::FindVehicleById(id);
  cBase::RequestVehicle(bare);
  cBase::OnVehicleCreated();
  EXPECT_EQ(bare->state, RECORD_WAITING);
  EXPECT_EQ(cBase::VehicleRequest.id, 0);
  EXPECT_TRUE(test::Logged("came without a world object; it stays unbuilt."));

  // Deleted: the record goes, and nothing keeps pointing at it; a deleted reply for no record clears the request.
  sSoldierRecord* s = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
  s->vehicle = bare;
  cBase::PlayerSlots[3].seenVehicles[0] = bare;
  // Belongs to some other vehicle whose build is under way. Deleting this one must not cancel it.
  cBase::VehicleRequest.id = 77;
  cBase::OnVehicleDeleted(id);
  EXPECT_EQ(cBase::FindVehicleById(id), nullptr);
  EXPECT_EQ(s->vehicle, nullptr);
  EXPECT_EQ(cBase::PlayerSlots[3].seenVehicles[0], nullptr);
  EXPECT_EQ(cBase::VehicleRequest.id, 77) << "kept when the record was found";
  cBase::OnVehicleDeleted(id);
  EXPECT_EQ(cBase::VehicleRequest.id, 0);
}

}  // namespace
