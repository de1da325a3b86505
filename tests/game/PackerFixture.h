// The packers' tests share this: soldiers and vehicles with real controls in a small physics world with a floor,
// the recording sender, every handed-on message recorded, and a HUD that records hints and team commands.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ClientReader.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "tests/game/GameFixture.h"
#include "tests/game/MessageTestSupport.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/PhysicsFixtures.h"

namespace test {

// A soldier control whose weapon slots the test arms.
class cArmedControl : public cHumanControl {
 public:
  void Arm(int slot, int bullets, int spare) {
    delete primaryWeapons[slot];
    primaryWeapons[slot] = new cWeapon();
    primaryWeapons[slot]->bullets = bullets;
    primaryWeapons[slot]->spare = spare;
  }
  void ArmSecondary(int slot, int bullets, int spare) {
    delete secondaryWeapons[slot];
    secondaryWeapons[slot] = new cWeapon();
    secondaryWeapons[slot]->bullets = bullets;
    secondaryWeapons[slot]->spare = spare;
  }
  cWeapon* Primary(int slot) { return primaryWeapons[slot]; }
};

// Records the events of the given ids that the game rules post.
struct sEventRecorder {
  explicit sEventRecorder(std::initializer_list<u32> ids, int capacity = 64) {
    cGameEngine::Init();
    box = cGameEngine::GenerateNewMailbox([](sEvent*) {}, capacity);
    cGameEngine::ActiveTask = &cGameEngine::Mailbox[box];
    cGameEngine::ActiveTaskId = u16(box);
    for (const u32 id : ids) cGameEngine::SubscribeToEvent(id);
    cGameEngine::ActiveTask = nullptr;
  }
  ~sEventRecorder() { cGameEngine::Done(); }
  std::vector<std::pair<u32, intptr_t>> Posted() {
    std::vector<std::pair<u32, intptr_t>> out;
    while (sEvent* e = cGameEngine::Mailbox[box].GetEvent())
      if (e->id != EV_SYS_INIT) out.emplace_back(e->id, reinterpret_cast<intptr_t>(e->data));
    return out;
  }
  int box;
};

class cPackerTest : public test::GameRulesTest {
 protected:
  void SetUp() override {
    test::GameRulesTest::SetUp();
    ResetClientReader();  // seat sounds share the client reader's room of the engine step, which tests never advance
    Clear();
    world = std::make_unique<cPhEngine>();
    for (const char* key : {"kormany_szog.fv", "kormany_sebesseg.fv", "kormany_limit.fv", "kormany_visszahuzas.fv",
                            "fek_sebesseg.fv", "gaz_bill.fv", "fek_bill.fv", "kezifek_bill.fv"})
      test::WriteCurve(key, 0, 1, {0, 1});
    world->Init(cBox3d(cVector(-30, -10, -30), cVector(30, 30, 30)), 1000, 10000);
    test::AddLevel(*world, test::FloorAndRamp(0), block);
    ClientMessageBuffer.buffer.Clean();
    ServerBroadcastMessage.buffer.Clean();
    ServerTargetedMessage.buffer.Clean();
    ServerBroadcastMode = 1;
    IsDedicatedServer = 0;
    network = {true, true, nullptr};
    cVariables::SetPtr("Network.Send", &network);
    test::RecordAllMessages();
    sent.runs.clear();
    ASSERT_EQ(cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 10), 1);
  }
  void TearDown() override {
    cVariables::SetPtr("Network.Send", nullptr);
    ClearGameMessageHandlers();
    ClientMessageBuffer.buffer.Clean();
    ServerBroadcastMessage.buffer.Clean();
    ServerTargetedMessage.buffer.Clean();
    PhysicsEngine = nullptr;
    IsDedicatedServer = 0;
    cBase::LocalSoldier = nullptr;
    Clear();
    test::GameRulesTest::TearDown();
  }
  // Controls first (a seated soldier leaves its seat), then the bodies, newest first: a vehicle lets go of the
  // soldiers' bodies that it watches before they go.
  void Clear() {
    controls.clear();
    while (!bodies.empty()) bodies.pop_back();
  }

  cPhObject* Body(const cVector& at) {
    bodies.push_back(std::make_unique<cPhObject>());
    cPhObject* b = bodies.back().get();
    b->engine = world.get();
    b->position = at;
    b->boxCentre = at + cVector(0, 0.5f, 0);
    return b;
  }
  // A soldier of the slot standing at `at`, with a soldier control and the weapon slots given (entry i holds
  // weapon slot slots[i]).
  sSoldierRecord* Soldier(int slot, int id, int team, const cVector& at, bool bot = false,
                          std::vector<int> slots = {}) {
    sSoldierRecord* s = test::ListSoldier(slot, id, team, bot);
    for (sWeaponPair& w : s->weapons) w = {-1, nullptr};
    for (size_t i = 0; i < slots.size(); ++i) s->weapons[i] = {slots[i], &rifle};
    cObjectControl* c = new cArmedControl();
    controls.emplace_back(c);
    c->Set(Body(at));
    c->AttachPointer(reinterpret_cast<void**>(&s->control));  // the pool record forgets a control freed first
    return s;
  }
  cArmedControl* Armed(sSoldierRecord* s) { return static_cast<cArmedControl*>(s->control); }
  // A built vehicle of the base (or of team deathmatch) at `at`, with its car control.
  sVehicleRecord* Vehicle(int id, const char* name, const cVector& at, int team = TEAM_SPECTATOR, int seats = 0xFF) {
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
    FlushClientMessages(&network, &ClientMessageBuffer);
    std::vector<int> ids;
    Received().clear();
    for (const test::sSentRun& r : sent.runs) test::ReadRun(test::FromBits(r.bits), GAME_TO_SERVER, 0);
    for (const test::sReceived& r : Received()) ids.push_back(r.message.id);
    sent.runs.clear();
    return ids;
  }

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
  void ShowCantUseVehicle(int flag, int ms) override { calls.push_back("hint " + std::to_string(ms)); }
  void SetCantUseVehicleReason(int reason) override { calls.push_back("reason " + std::to_string(reason)); }
  void ShowTeamCommand(sMinimapObject*, const char* name, int, int menu, int item, const char*) override {
    calls.push_back(std::string("command ") + name + " " + std::to_string(menu) + " " + std::to_string(item));
  }
  std::vector<std::string> calls;
};

}  // namespace test
