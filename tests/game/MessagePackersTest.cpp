// The packers of both directions: their preconditions, the vehicle and weapon rules behind the requests, the
// server's fan-out, and every message packed by its packer and read back by the run reader.
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "tests/game/GameFixture.h"
#include "tests/game/MessageTestSupport.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {

using test::Bits;
using test::Received;

// A soldier control whose weapon slots the test arms.
class cArmedControl : public cHumanControl {
 public:
  // Replaces the weapon in the slot, freeing the old one first, and sets both of its counts. The
  // weapon tests rely on the pair: a grenade with 0 bullets and 0 spare is refused, while one with
  // 0 and 3 can be selected.
  void Arm(int slot, int bullets, int spare) {
    delete primaryWeapons[slot];
    primaryWeapons[slot] = new cWeapon();
    primaryWeapons[slot]->bullets = bullets;
    primaryWeapons[slot]->spare = spare;
  }
};

// Records the events of the given ids that the game rules post.
struct sEventRecorder {
  // SubscribeToEvent takes no mailbox, so the new one is made the active task while the ids are
  // subscribed, and the active task is cleared again afterwards. The recorder runs the engine from
  // Init to Done, so a test holds one at a time.
  explicit sEventRecorder(std::initializer_list<u32> ids) {
    cGameEngine::Init();
    box = cGameEngine::GenerateNewMailbox([](sEvent*) {}, 64);
    cGameEngine::ActiveTask = &cGameEngine::Mailbox[box];
    cGameEngine::ActiveTaskId = u16(box);
    for (const u32 id : ids) cGameEngine::SubscribeToEvent(id);
    cGameEngine::ActiveTask = nullptr;
  }
  ~sEventRecorder() { cGameEngine::Done(); }
  // Drains the mailbox, so each call returns just what was posted since the last one. The data
  // pointer is returned as an integer because the events checked here carry an id in it.
  // EV_SYS_INIT is dropped, as no test asks for it.
  std::vector<std::pair<u32, intptr_t>> Posted() {
    std::vector<std::pair<u32, intptr_t>> out;
    while (sEvent* e = cGameEngine::Mailbox[box].GetEvent())
      if (e->id != EV_SYS_INIT) out.emplace_back(e->id, reinterpret_cast<intptr_t>(e->data));
    return out;
  }
  int box;
};

class Packers : public test::GameRulesTest {
 protected:
  // Also called by hand, after TearDown, by the table tests that need a fresh state for each row.
  // Everything a row could leave behind therefore has to be reset here or in TearDown.
  void SetUp() override {
    test::GameRulesTest::SetUp();
    // Controls go before the bodies they were set on, and both go before the old world is
    // replaced, since each body keeps a raw pointer to it.
    controls.clear();
    bodies.clear();
    world = std::make_unique<cPhEngine>();
    for (const char* key : {"kormany_szog.fv", "kormany_sebesseg.fv", "kormany_limit.fv", "kormany_visszahuzas.fv",
                            "fek_sebesseg.fv", "gaz_bill.fv", "fek_bill.fv", "kezifek_bill.fv"})
      test::WriteCurve(key, 0, 1, {0, 1});
    world->Init(cBox3d(cVector(-30, -10, -30), cVector(30, 30, 30)), 1000, 10000);
    // The floor is what the ray in CallHk hits: cast straight down from a soldier at (2, 1, 3), it
    // ends at (2, 0, 3).
    test::AddLevel(*world, test::FloorAndRamp(0), block);
    // The message buffers are globals, so bits left by an earlier test or table row would
    // otherwise show up in the next run that is read back.
    ClientMessageBuffer.buffer.Clean();
    ServerBroadcastMessage.buffer.Clean();
    ServerTargetedMessage.buffer.Clean();
    ServerBroadcastMode = 1;
    IsDedicatedServer = 0;
    network = {true, true, nullptr};
    cVariables::SetPtr("Network.Send", &network);
    test::RecordAllMessages();
    sent.runs.clear();
    // Vehicle() adds its vehicles to this base by name in all modes but team deathmatch, so the
    // base must exist before a test calls it.
    ASSERT_EQ(cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 10), 1);
  }
  // The globals set by SetUp or a test point into this fixture (network, world) or at a test's
  // lambda. They are cleared before the base class tears down, so that nothing later reaches a
  // fixture that is gone.
  void TearDown() override {
    cVariables::SetPtr("Network.Send", nullptr);
    ClearGameMessageHandlers();
    ClientMessageBuffer.buffer.Clean();
    ServerBroadcastMessage.buffer.Clean();
    ServerTargetedMessage.buffer.Clean();
    HkPosition = nullptr;
    PhysicsEngine = nullptr;
    IsDedicatedServer = 0;
    cBase::LocalSoldier = nullptr;
    test::GameRulesTest::TearDown();
  }

  // The fixture owns the body; callers get a raw pointer that is valid until the next SetUp or the
  // end of the test. The box centre lies 0.5 above the position, so a body at (0, 0, 0) has its
  // centre at (0, 0.5, 0).
  cPhObject* Body(const cVector& at) {
    bodies.push_back(std::make_unique<cPhObject>());
    cPhObject* b = bodies.back().get();
    b->engine = world.get();
    b->position = at;
    b->boxCentre = at + cVector(0, 0.5f, 0);
    return b;
  }
  // A soldier of the slot standing at `at`, with a soldier control and the weapon slots given (entry i holds
  // weapon slot slots[i]); a bot's controls are plain ones.
  sSoldierRecord* Soldier(int slot, int id, int team, const cVector& at, bool bot = false,
                          std::vector<int> slots = {}) {
    // Takes the head of the free list, which must not be empty. The list is advanced before the
    // record is reset, because the reset wipes its next pointer.
    sSoldierRecord* s = cBase::FreeSoldiers;
    cBase::FreeSoldiers = s->next;
    *s = sSoldierRecord{};
    s->next = cBase::Teams[team].soldiers;
    cBase::Teams[team].soldiers = s;
    s->id = id;
    s->team = team;
    s->state = RECORD_BUILT;
    s->pendingWeapon = -1;
    // Slot -1 marks an unused entry. Entries are then filled from the front, all with the
    // fixture's shared rifle; a test that wants a grenade swaps the weapon pointer of that entry.
    for (sWeaponPair& w : s->weapons) w = {-1, nullptr};
    for (size_t i = 0; i < slots.size(); ++i) s->weapons[i] = {slots[i], &rifle};
    sPlayerSlot& p = cBase::PlayerSlots[slot];
    std::snprintf(p.name, sizeof(p.name), "P%d", slot);
    p.id = slot;
    p.bot = bot;
    p.team = team;
    p.soldier = s;
    s->playerSlot = &p;
    // Only a soldier made with bot = false gets a cArmedControl, and Armed() depends on that.
    cObjectControl* c = bot ? new cObjectControl() : new cArmedControl();
    controls.emplace_back(c);
    c->Set(Body(at));
    s->control = c;
    return s;
  }
  // An unchecked cast: valid only for soldiers created with bot = false, since a bot's control is
  // a plain cObjectControl.
  cArmedControl* Armed(sSoldierRecord* s) { return static_cast<cArmedControl*>(s->control); }
  // A built vehicle of the base (or of team deathmatch) at `at`, with its car control.
  sVehicleRecord* Vehicle(int id, const char* name, const cVector& at, int team = TEAM_SPECTATOR, int seats = 0xFF) {
    // Set CurrentGameMode before calling this, because it decides whether the vehicle is
    // registered with team deathmatch or with RedBase.
    if (cBase::CurrentGameMode == GAME_MODE_TDM)
      cBase::AddTdmVehicle(id, name, at, cVector(0, 0, 1), seats, team, 1, 100, 0, 0, 1000, "", 1);
    else
      cBase::AddVehicle(id, "RedBase", name, at, cVector(0, 0, 1), seats, team, 1, 100, 0, 0, 1000, "", 1);
    sVehicleRecord* v = cBase::FindVehicleById(id);
    v->physObject = Body(at);
    v->physObject->SetControl(new cCarControl());  // the body owns its control
    v->state = RECORD_BUILT;
    v->seatMask = seats;
    return v;
  }
  static cCarControl* Car(const sVehicleRecord* v) {
    return dynamic_cast<cCarControl*>(v->physObject->GetControl());
  }
  // The run the packers left in the client's buffer, sent and read back.
  std::vector<int> SentIds() {
    // Flushes the client buffer into the recording sender, decodes each run and returns the
    // message ids in order. The runs are cleared, so the next call starts afresh, but Received()
    // keeps the decoded messages until then, which lets tests look at their fields after checking
    // the ids.
    FlushClientMessages(&network, &ClientMessageBuffer);
    std::vector<int> ids;
    Received().clear();
    for (const test::sSentRun& r : sent.runs) test::ReadRun(test::FromBits(r.bits), GAME_TO_SERVER, 0);
    for (const test::sReceived& r : Received()) ids.push_back(r.message.id);
    sent.runs.clear();
    return ids;
  }

  // Declared before the bodies and controls, so it is destroyed after them; the bodies point to
  // it.
  std::unique_ptr<cPhEngine> world;
  std::vector<u8> block;
  std::vector<std::unique_ptr<cPhObject>> bodies;
  std::vector<std::unique_ptr<cObjectControl>> controls;  // freed before the bodies
  sWeaponRecord rifle{900, nullptr, WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr};
  sWeaponRecord grenade{901, nullptr, WEAPON_TYPE_GRENADE, 0, 0, 0, 0, nullptr};
  cNetworkSend network{};
  test::cRecordingSender sent;
};

// A HUD that records the hints and team commands it is asked to show.
class cHintHud final : public cGameHud {
 public:
  sMinimapObject* AddMinimapObject(int, bool, int, bool, const cVector&) override { return nullptr; }
  void RemoveMinimapObject(sMinimapObject*) override {}
  void PrintMessage(const char*) override {}
  // Only the duration is recorded; the flag is ignored, so the tests do not pin it.
  void ShowCantUseVehicle(int flag, int ms) override { calls.push_back("hint " + std::to_string(ms)); }
  void ShowTeamCommand(sMinimapObject*, const char* name, int, int menu, int item, const char*) override {
    calls.push_back(std::string("command ") + name + " " + std::to_string(menu) + " " + std::to_string(item));
  }
  std::vector<std::string> calls;
};

// A living soldier blocks the request unless his slot is already marked as requested. Slot 1 is
// refused at first and accepted once the mark is set; slot 2, without a soldier, is accepted at
// once and gets the mark; slot 40 is refused. That leaves two messages.
TEST_F(Packers, RespawnRequestRefusedWhileTheSoldierLivesUnrequested) {
  sWeaponIdPair weapons[WEAPON_PAIRS] = {};
  Soldier(1, 10, TEAM_RED, cVector(0, 0, 0));
  std::strcpy(cBase::PlayerSlots[2].name, "Free");
  EXPECT_EQ(SendRespawnRequest(1, TEAM_RED, 1, 0, weapons), -1);
  EXPECT_EQ(cBase::PlayerSlots[1].respawnRequested, 0);
  EXPECT_EQ(SendRespawnRequest(2, TEAM_RED, 1, 0, weapons), 0);
  EXPECT_EQ(cBase::PlayerSlots[2].respawnRequested, 1);
  cBase::PlayerSlots[1].respawnRequested = 1;
  EXPECT_EQ(SendRespawnRequest(1, TEAM_RED, 1, 0, weapons), 0);
  EXPECT_EQ(SendRespawnRequest(40, TEAM_RED, 1, 0, weapons), -1);
  EXPECT_EQ(SentIds(), (std::vector<int>{MSG_CL_RESPAWN_REQUEST, MSG_CL_RESPAWN_REQUEST}));
}

// The reach lies between 3.5 m and 4 m. Outside team deathmatch height is ignored, so (1, 10, 0)
// counts as 1 m away; in team deathmatch it counts, which makes the same point about 10.05 m away
// and (0, 2, 2.2) about 2.97 m.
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
    // Each row needs a world without the previous row's soldiers and vehicles. The pair leaves the
    // fixture set up, so the framework's own final TearDown still matches.
    TearDown();
    SetUp();
    cBase::CurrentGameMode = row.mode;
    Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
    int id = 1;
    for (const cVector& at : row.vehicles) Vehicle(id++, "Car", at);
    EXPECT_EQ(SendEnterVehicle(0), row.result) << row.what;
    FlushClientMessages(&network, &ClientMessageBuffer);
    std::vector<std::string> expected;
    // The whole run is compared bit for bit: 2 bits of value 3, the 6-bit message id, the
    // soldier's id 10 and the vehicle id in 16 bits each, then six zero bits, 46 in all.
    if (row.entered)
      expected.push_back(Bits(3, 2) + Bits(MSG_CL_ENTER_VEHICLE, 6) + Bits(10, 16) + Bits(u32(row.entered), 16) +
                         Bits(0, 6));
    std::vector<std::string> bits;
    for (const test::sSentRun& r : sent.runs) bits.push_back(r.bits);
    EXPECT_EQ(bits, expected) << row.what;
  }
}

// A result of 0 does not mean that something was sent: the lying soldier gets 0 and still sends
// nothing. Hence the check that no message at all came out of the refusals.
TEST_F(Packers, EnterVehicleRefusals) {
  cHintHud hints;
  cBase::AttachHud(&hints);
  sSoldierRecord* local = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
  cBase::LocalSoldier = local;
  sVehicleRecord* green = Vehicle(1, "Car", cVector(1, 0, 0), TEAM_GREEN);
  EXPECT_EQ(SendEnterVehicle(0), -1) << "a vehicle of the other team";
  green->team = TEAM_RED;
  local->castClass = 8;
  EXPECT_EQ(SendEnterVehicle(0), -1) << "the class rule for the local soldier";
  EXPECT_EQ(hints.calls, std::vector<std::string>{"hint 1500"});
  local->castClass = 0;
  Armed(local)->SetStance(STANCE_LIE);
  EXPECT_EQ(SendEnterVehicle(0), 0) << "the control cannot enter";
  Armed(local)->SetStance(STANCE_WALK);
  local->inVehicle = 1;
  EXPECT_EQ(SendEnterVehicle(0), -1) << "already seated";
  local->inVehicle = 0;
  EXPECT_EQ(SendEnterVehicle(5), -1) << "no soldier";
  EXPECT_TRUE(SentIds().empty());
  // A bot of class 8 is not held to the class rule here (the server is).
  sSoldierRecord* bot = Soldier(1, 11, TEAM_RED, cVector(0, 0, 1));
  // This record is created with the default bot = false. What exempts it from the class rule is
  // that it is not cBase::LocalSoldier.
  bot->castClass = 8;
  EXPECT_EQ(SendEnterVehicle(1), 0);
  EXPECT_EQ(SentIds(), std::vector<int>{MSG_CL_ENTER_VEHICLE});
  // The HUD is a local of this test, so it is detached before it goes out of scope.
  cBase::AttachHud(nullptr);
}

// The vehicle's name decides: class 4 may enter t_transporter but not Car, and class 6 is kept out
// of any name containing Gunbase, as MyGunbase2 shows. Class 0 is let into a Gunbase.
TEST(CastClassRule, WhoMayEnterWhat) {
  const struct {
    int castClass;
    const char* vehicle;
    bool may;
  } table[] = {
      {8, "Car", false},          {9, "T_Transporter", false}, {4, "Car", false},     {5, "HK_Tank", true},
      {4, "t_transporter", true}, {6, "Gunbase", false},       {6, "MyGunbase2", false}, {6, "Car", true},
      {7, "HK_Tank", false},      {0, "Gunbase", true},        {7, "Car", true},
  };
  for (const auto& row : table)
    EXPECT_EQ(CastMayEnterVehicle(row.castClass, row.vehicle), row.may) << row.castClass << " " << row.vehicle;
}

TEST_F(Packers, ExitAndChangeSeat) {
  sSoldierRecord* s = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
  // The mask 0b1011 has bits 0, 1 and 3 set. Seat index 2 therefore maps to bit 3, while index 3
  // would need a fourth set bit and sends nothing.
  sVehicleRecord* v = Vehicle(7, "Car", cVector(1, 0, 0), TEAM_RED, 0b1011);
  EXPECT_EQ(SendExitVehicle(0), -1);
  EXPECT_EQ(SendChangeSeat(0, 0), -1);
  s->inVehicle = 1;
  s->vehicle = v;
  EXPECT_EQ(SendExitVehicle(0), 0);
  EXPECT_EQ(SendChangeSeat(0, 2), 0);  // the third seat of the mask: bit 3
  EXPECT_EQ(SendChangeSeat(0, 3), 0);  // too few seats: nothing
  EXPECT_EQ(SentIds(), (std::vector<int>{MSG_CL_EXIT_VEHICLE, MSG_CL_CHANGE_SEAT}));
  EXPECT_EQ(Received()[0].message.GetU(1), 7u);
  EXPECT_EQ(Received()[1].message.GetU(1), 3u);
}

// For the local player's slot a selection is only stored, as a pending entry with the simulated
// time; for another slot it is sent at once. So the two messages at the end both come from slot 1,
// for entries 1 and 2.
TEST_F(Packers, WeaponSelectLocalPendingBotMessageEmptyGrenadeRefused) {
  sSoldierRecord* local = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0), false, {0, 1, 2});
  sSoldierRecord* bot = Soldier(1, 11, TEAM_RED, cVector(0, 0, 5), false, {0, 1, 2});
  LocalPlayerSlot = 0;
  cGameEngine::SimulatedTime = 4321;
  EXPECT_EQ(SendWeaponSelect(0, 2), 0);
  EXPECT_EQ(local->pendingWeapon, 2);
  EXPECT_EQ(local->pendingWeaponTime, 4321.0f);
  EXPECT_EQ(SendWeaponSelect(1, 0), 0) << "the bot's current entry: nothing";
  EXPECT_EQ(SendWeaponSelect(1, 1), 0);
  EXPECT_EQ(SendWeaponSelect(1, 5), 0) << "no such weapon slot";
  bot->weapons[2].weapon = &grenade;
  Armed(bot)->Arm(2, 0, 0);
  EXPECT_EQ(SendWeaponSelect(1, 2), -1) << "an empty grenade";
  EXPECT_EQ(Armed(bot)->GetSelectedSlot(), 0) << "the current weapon is selected again";
  Armed(bot)->Arm(2, 0, 3);
  EXPECT_EQ(SendWeaponSelect(1, 2), 0);
  EXPECT_EQ(SentIds(), (std::vector<int>{MSG_CL_WEAPON_SELECT, MSG_CL_WEAPON_SELECT}));
  EXPECT_EQ(Received()[0].message.GetU(1), 1u);
  EXPECT_EQ(Received()[1].message.GetU(1), 2u);
}

// Team 1 cycles in the order 1, 0, 2 except in single player, so next from 1 gives 0, 2, 1, 0 and
// previous gives 2, 0, 1, 2. When every other slot holds an empty grenade, the search comes round
// to the current weapon again.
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
    s->currentWeapon = row.start;
    for (const int slot : row.emptyGrenades) {
      s->weapons[slot].weapon = &grenade;
      Armed(s)->Arm(slot, 0, 0);
    }
    std::vector<int> seen;
    // Nothing here sends the pending choice, so the sequence advances only because each call steps
    // on from the weapon left pending by the one before.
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

// A reload keeps the choice pending for a later try, whereas sitting in a vehicle drops it unsent.
// Both successful paths end with pendingWeapon at -1, so the single message is what tells them
// apart.
TEST_F(Packers, PendingWeaponWaitsWhileBusy) {
  sSoldierRecord* s = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0), false, {0, 1});
  cBase::LocalSoldier = s;
  s->pendingWeapon = 1;
  s->reloading = 1;
  EXPECT_EQ(SendPendingWeaponSelect(0, 1), 0);
  EXPECT_EQ(s->pendingWeapon, 1);
  s->reloading = 0;
  EXPECT_EQ(SendPendingWeaponSelect(0, 1), 0);
  EXPECT_EQ(s->pendingWeapon, -1);
  s->inVehicle = 1;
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
  body->locatorDirection[0] = cVector(0, -1, 0);
  // PhysicsEngine is still null here, and the call must return before it posts a click or sends
  // anything.
  SendCallHk(0);
  EXPECT_TRUE(events.Posted().empty()) << "no physics world";
  PhysicsEngine = world.get();
  cBase::AddHk(5, 100, 50, 100, 0, 0, 1, 1);
  sHkRecord* hk = cBase::FindHkById(5);
  hk->state = RECORD_BUILT;
  // The control pointer only has to be non-null. The position comes from the HkPosition hook
  // below, so an int's address will do.
  int marker = 0;
  hk->control = reinterpret_cast<cHKControl*>(&marker);
  // Static because the hook is a plain function pointer: its lambda can capture nothing, yet must
  // see each new position.
  static cVector hkAt;
  HkPosition = [](const sHkRecord*, cVector* at) {
    *at = hkAt;
    return true;
  };
  // From the soldier's z of 3 to 124 is 121 m, out of range, so a click event carrying his
  // control's id is posted instead of a message. At z = 120 the distance is 117 m and the call is
  // in range, even at a height of 500, because only the distance across counts.
  hkAt = cVector(2, 50, 124);  // 121 m across
  SendCallHk(0);
  EXPECT_EQ(events.Posted(), (std::vector<std::pair<u32, intptr_t>>{{EV_SFX_CALL_HK_CLICK, intptr_t(s->control->id)}}));
  hkAt = cVector(2, 500, 120);  // 117 m across, high above
  body->locatorDirection[0] = cVector(0, 1, 0);
  SendCallHk(0);
  EXPECT_TRUE(SentIds().empty()) << "the ray misses";
  body->locatorDirection[0] = cVector(0, -1, 0);
  SendCallHk(0);
  // Covers both calls in range: neither the missed ray nor the hit posts the click.
  EXPECT_TRUE(events.Posted().empty());
  ASSERT_EQ(SentIds(), std::vector<int>{MSG_CL_CALL_HK});
  const cVector hit = Received()[0].message.GetV(1);
  EXPECT_NEAR(hit.x, 2, 1e-3);
  EXPECT_NEAR(hit.y, 0, 1e-3);
  EXPECT_NEAR(hit.z, 3, 1e-3);
}

// The viewer is the local player in slot 0, on the red team. Only the red sender's command is
// shown, under the name P1 that Soldier() gave him; the green sender and slot 40 leave no call on
// the HUD.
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
