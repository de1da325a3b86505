// The scene task's world objects against scripted physics answers: the requests it posts for soldiers, vehicles,
// HK machines and mission objects, how it binds the answers to the game records, removal, bases, the answers to
// every request that cannot be built, and the effects of shots and hits against the recording effect families.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Graphics_Engine/Mesh.h"
#include "game/Base.h"
#include "kernel/Log.h"
#include "physics/Collision.h"
#include "physics/PhBase.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "physics/Weapon.h"
#include "tests/world/SceneTaskFixture.h"
#include "world/WorldRequest.h"

namespace {

// Shared through a global because the mailbox takes a plain function. The events are copies, but
// their data pointers still lead to whatever the scene passed, so a test can compare them with the
// address of a record or read the physics request behind them.
std::vector<sEvent> Recorded;

// The tests compare whole id lists, so this set decides what they can see. An id missing here goes
// unnoticed, and one added here shows up in each exact comparison where the scene posts it.
constexpr u32 RECORDED_IDS[] = {
    EV_OBJ_CREATE_HUMAN, EV_OBJ_DELETE_HUMAN, EV_OBJ_CREATE_CAR, EV_OBJ_DELETE_CAR, EV_OBJ_CREATE_HK,
    EV_OBJ_DELETE_HK, EV_OBJ_CREATE_STATIC, EV_GAME_SOLDIER_CREATED, EV_GAME_SOLDIER_DELETED, EV_GAME_VEHICLE_CREATED,
    EV_GAME_VEHICLE_DELETED, EV_GAME_HK_CREATED, EV_GAME_HK_DELETED, EV_GAME_MISSION_OBJECT_CREATED,
    EV_GAME_MISSION_OBJECT_DELETED, EV_GAME_BASE_CREATED, EV_GAME_BASE_DELETED};

// The init event is used for subscribing and is not recorded, so the id lists hold nothing but
// subscribed events.
void Recorder(sEvent* event) {
  if (event->id == EV_SYS_INIT) {
    for (u32 id : RECORDED_IDS) cGameEngine::SubscribeToEvent(id);
    return;
  }
  Recorded.push_back(*event);
}

// A control with a body and four weapons in two slots, as the physics world would answer with.
// A soldier's control with its weapons; the frame poses only soldiers on a human control.
template <class Base>
class tArmedControl : public Base {
 public:
  // The id joins type bits, flags and object number, as in PH_TYPE_HK | 0x103 for object number 3.
  // It is written before Set hands the body to the control, so the control starts with a body that
  // already has its identity.
  explicit tArmedControl(u32 bodyId) {
    body.id = bodyId;
    this->Set(&body);
    for (cWeapon*& w : weapons) w = new cWeapon;  // the control owns its weapons
    // Elements 0 and 1 are the primary and secondary weapon of slot 0, elements 2 and 3 those of
    // slot 3. The tests index this array directly, so weapons[2] means the primary weapon of slot
    // 3.
    this->primaryWeapons[0] = weapons[0];
    this->secondaryWeapons[0] = weapons[1];
    this->primaryWeapons[3] = weapons[2];
    this->secondaryWeapons[3] = weapons[3];
  }
  using cObjectControl::exitProc;
  using cObjectControl::exitArgument;
  // Part of the control itself, so a test can compare a record's physObject with its address and
  // read back the damage limits the scene wrote.
  cPhObject body;
  // Plain pointers for the tests to look through. Deleting them here would free the weapons twice.
  cWeapon* weapons[4];
};
using cArmedControl = tArmedControl<cObjectControl>;

// Writes a one-primitive model whose physics block holds the numbers 1 to `bytes`. The declared
// size and the list come from the same count, so they agree: CarModel(3, true) gives
// WheelPhysicsSize 3 and the block 1 2 3. The locator with ID 6 at (1, 2, 3) is what the HK test
// later reads back from the control.
std::string CarModel(int bytes, bool wheel) {
  std::string text = "cPrimitive {\n Name \"part\"\n Version 1.0\n";
  text += std::string(wheel ? " WheelPhysicsSize " : " CarPhysicsSize ") + std::to_string(bytes) + "\n";
  text += wheel ? " WheelPhysics {" : " CarPhysics {";
  for (int i = 0; i < bytes; ++i) text += " " + std::to_string(i + 1);
  text += " }\n LocatorNumber 1\n cLocator { ID 6 Position { 1 2 3 } Direction { 0 0 1 } }\n}\n";
  return text;
}

// A typical test writes its model files, starts the scene with the recorder, delivers a game
// request and checks the physics request that Posted returns. It then plays the physics world
// itself by delivering EV_OBJ_CREATED with a control, and checks the reply to the game rules.
// Records, requests and most controls are made through Keep, so that they outlast the scene's
// pointers to them.
class SceneObjectsTest : public SceneTaskTest {
 protected:
  void SetUp() override {
    SceneTaskTest::SetUp();
    // The list is global and outlives a fixture, so what an earlier test left undrained would show
    // up in this one.
    Recorded.clear();
    // A test may switch the statistics on. Starting each one from 0 keeps the hit and shot
    // notifications from depending on the order of the tests.
    cVariables::CreateAVar("GamePlay.SaveGameplayStat", 0);
  }
  void TearDown() override {
    // Unhooked before the base teardown, so effect calls made while the scene shuts down no longer
    // reach a test's probe.
    EffectsProbe = nullptr;
    SceneTaskTest::TearDown();
  }
  // The mailbox is made after the scene has started, so events of the start itself are not in the
  // list. Tests that call plain Start leave `recorder` at -1 and must not call Posted, which uses
  // it as an index.
  void StartWithRecorder() {
    Start();
    recorder = cGameEngine::GenerateNewMailbox(Recorder, 500);
  }
  // Delivers what was posted since the last call to the recorder and hands it over.
  std::vector<sEvent> Posted() {
    // The mailbox is drained here directly and not by running the engine, so a test decides when
    // events are collected.
    cMailbox& box = cGameEngine::Mailbox[recorder];
    while (box.NewEvent()) Recorded.push_back(*box.GetEvent());
    std::vector<sEvent> out;
    // The swap empties the global list, so each call returns just the events since the one before.
    // Tests also call Posted and drop the result to skip events they have already covered
    // elsewhere.
    out.swap(Recorded);
    return out;
  }
  // Keeps order and duplicates, so comparing with a literal list checks which events came, how
  // many and in what sequence.
  static std::vector<u32> Ids(const std::vector<sEvent>& events) {
    std::vector<u32> out;
    for (const sEvent& e : events) out.push_back(e.id);
    return out;
  }
  // The wheel block has a fixed 3 bytes and the body block a chosen size, so the total tells which
  // blocks were sent: a body of 5 with four wheels must give 5 + 3 * 4 = 17.
  static void WriteVehicle(const std::string& folder, int bodyBytes) {
    std::filesystem::create_directories(folder);
    test::WriteFile(folder + "/body.sca", CarModel(bodyBytes, false));
    test::WriteFile(folder + "/wheel.sca", CarModel(3, true));
  }
  // Fills in what the soldier tests share and leaves the weapons to the caller. The record id is
  // offset from the object number, 40 giving id 50, so that a mix-up of the two shows. All these
  // records point at the fixture's one cast and one player slot.
  void Soldier(sSoldierRecord& record, int objectNumber) {
    record.id = 10 + objectNumber;
    record.objectNumber = objectNumber;
    record.cast = &cast;
    record.playerSlot = &player;
    record.currentWeapon = 0;
  }
  // Looks up by the id of the create request, which need not be the record's id. Returns null when
  // no slot carries it, which includes a soldier already deleted, as his slot's id is then -1.
  static sScenePlayer* SlotOf(int id) {
    for (int i = 0; i < SCENE_PLAYERS; ++i)
      if (ScenePlayers[i].id == id) return &ScenePlayers[i];
    return nullptr;
  }
  // The payload travels as an integer, so the pointer's type is lost. A caller must first convert
  // to the type the receiver reads back: controls are passed as cPhBase*, because the address of a
  // base part may differ from that of the whole object.
  void Deliver(u32 id, const void* data) { Handle(id, reinterpret_cast<intptr_t>(data)); }
  // A soldier of cast class 2 with the rifle in entry 0 (in hand) and `second` in entry 3, whose request the scene
  // has had.
  sSoldierRecord& ArmedSoldier(int objectNumber, const char* second, int secondType) {
    sWeaponRecord& rifle = Keep<sWeaponRecord>(
        sWeaponRecord{1, const_cast<char*>("M4"), WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr});
    sWeaponRecord& other =
        Keep<sWeaponRecord>(sWeaponRecord{4, const_cast<char*>(second), secondType, 0, 0, 0, 0, nullptr});
    sSoldierRecord& record = Keep<sSoldierRecord>();
    Soldier(record, objectNumber);
    record.castClass = 2;
    // -1 means no change of weapon is pending. The weapon change tests set an entry number here
    // and run frames until it is -1 again.
    record.secondWeapon = -1;
    // Every entry is emptied before 0 and 3 are filled, matching the two slots that the armed
    // control carries.
    for (sWeaponPair& p : record.weapons) p = {-1, nullptr};
    record.weapons[0] = {0, &rifle};
    record.weapons[3] = {3, &other};
    // The request carries the record's own id, so SlotOf(record.id) finds the slot and a later
    // EV_GAME_CHANGE_WEAPON with the same id reaches it.
    sWorldRequest& request = Keep<sWorldRequest>(Request(record.id, "Casts\\Hunter", &record));
    Deliver(EV_GAME_CREATE_SOLDIER, &request);
    return record;
  }
  // A record or control handed to the scene: the scene keeps pointers to it until its shutdown in the teardown, so
  // it lives with the fixture, not on the stack of a body an assertion may leave early.
  template <class T, class... A>
  T& Keep(A&&... args) {
    // The arguments go to T's constructor, and without any a plain record is value-initialised, so
    // fields a test does not set start out zero or at their defaults. The shared_ptr<void> still
    // remembers how to destroy a T, and the object's address stays put while the vector grows.
    auto kept = std::make_shared<T>(std::forward<A>(args)...);
    handed.push_back(kept);
    return *kept;
  }
  // The physics deletes a control right after its exit procedure, while the scene's slots are still there.
  void EndControl(cArmedControl& control) {
    // The procedure runs first, while the control is still whole, and the erase then destroys it.
    // It works for a control made by Keep; the caller's reference is dangling afterwards and must
    // not be used again.
    control.exitProc(control.exitArgument);
    std::erase_if(handed, [&control](const std::shared_ptr<void>& kept) { return kept.get() == &control; });
  }
  // Runs after TearDown, so the scene has already shut down. The loop is spelled out because a
  // vector promises no particular order when it destroys its own elements.
  ~SceneObjectsTest() override {
    while (!handed.empty()) handed.pop_back();  // newest first: controls go before the records they point into
  }

  int recorder = -1;
  char castName[8] = "Hunter";
  char tps[32] = "CA\\Casts/Hunter/Tps\\";
  // The 100 and 20 are the maximum damage and damage threshold that the answer test expects to
  // find on the soldier's body.
  sCastRecord cast{1, castName, 1, nullptr, tps, 0, {}, 100.0f, 20.0f, nullptr};
  sPlayerSlot player{};
  // Holds things in the order they were made. A record has to be kept before the control that
  // points into it, or the newest-first release takes the record away too early.
  std::vector<std::shared_ptr<void>> handed;
};

// Checks the human request built from a record: the id with its flags, the tagged game id and the
// list of option files. The physics side stays silent here, so each case ends while the soldier is
// still loading.
TEST_F(SceneObjectsTest, SoldierRequestsCarryTheOptionTextFlagsAndTag) {
  WriteCast("Hunter", "Tps");
  WriteWeapon("M4", false);
  StartWithRecorder();
  sWeaponRecord& m4 = Keep<sWeaponRecord>(
      sWeaponRecord{1, const_cast<char*>("M4"), WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr});
  sWeaponRecord& nade = Keep<sWeaponRecord>(
      sWeaponRecord{2, const_cast<char*>("GRENADE"), WEAPON_TYPE_GRENADE, 0, 0, 0, 0, nullptr});
  player.id = 6;
  struct sCase {
    const char* name;
    bool weapons, remote;
    int castClass;
    u32 flags;
    const char* text;
  } const cases[] = {
      {"bare local", false, false, 2, 0x100, "Casts\\Hunter\\soldier.human "},
      {"armed remote", true, true, 2, 0x200,
       "Casts\\Hunter\\soldier.human Weapons\\GRENADE\\weapon1.option Weapons\\GRENADE\\weapon2.option "
       "Weapons\\M4\\weapon1.option Weapons\\M4\\weapon2.option "},
      {"fk", false, false, 8, 0x4000100, "Casts\\Hunter\\soldier.human "},
  };
  int n = 0;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    sSoldierRecord& record = Keep<sSoldierRecord>();
    Soldier(record, 20 + n);
    record.remote = c.remote;
    record.castClass = c.castClass;
    // The comma puts both assignments under the one condition. The expected text lists the grenade
    // of entry 3 before the rifle of entry 0.
    if (c.weapons) record.weapons[0] = {0, &m4}, record.weapons[3] = {3, &nade};
    // Request id, record id and object number all differ, 100, 30 and 20 in the first case, so a
    // value taken from the wrong one is caught.
    sWorldRequest& request = Keep<sWorldRequest>(Request(100 + n, "Casts\\Hunter", &record));
    Deliver(EV_GAME_CREATE_SOLDIER, &request);
    const auto posted = Posted();
    ASSERT_EQ(Ids(posted), std::vector<u32>{EV_OBJ_CREATE_HUMAN});
    const auto* data = static_cast<const sHumanData*>(posted[0].data);
    // The flags sit above the object number: the local soldier 20 gives 0x100 | 0x14 = 0x114, the
    // remote soldier 21 gives 0x200 | 0x15 = 0x215, and cast class 8 adds 0x4000000.
    EXPECT_EQ(data->id, c.flags | u32(20 + n));
    EXPECT_EQ(data->gameId, 7u);
    EXPECT_STREQ(data->text, c.text);
    EXPECT_NE(data->fired, nullptr);
    // With no answer from the physics world the soldier counts as loading, and the text names him
    // by the request's id, such as 100.
    EXPECT_EQ(std::string(task->GetLoadingText()), " " + std::to_string(100 + n) + "...") << "while loading";
    // No answer comes: the slot goes back before its record does.
    cSceneTask::ReleaseScenePlayer(SlotOf(100 + n));
    ++n;
  }
}

// Answers the request with an armed control and checks what the scene sets up on it: refill flags,
// selected slot, damage limits, fire modes, the exit procedure and, when statistics are on, the
// notifications.
TEST_F(SceneObjectsTest, SoldierAnswerBindsWeaponsModesAndStatistics) {
  WriteCast("Hunter", "Tps");
  StartWithRecorder();
  sWeaponRecord& gun = Keep<sWeaponRecord>(
      sWeaponRecord{1, const_cast<char*>("M4"), WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr});
  sWeaponRecord& nade = Keep<sWeaponRecord>(
      sWeaponRecord{2, const_cast<char*>("GRENADE"), WEAPON_TYPE_GRENADE, 0, 0, 0, 0, nullptr});
  struct sCase {
    const char* name;
    int castClass;
    sWeaponRecord* current;
    int statistics;
    bool dual, continuous, delayed;
  } const cases[] = {
      {"rifleman", 2, &gun, 0, false, true, false},
      {"grenadier", 2, &nade, 1, false, false, true},
      {"fk", 8, &gun, 0, true, true, false},
      {"gorran", 9, &gun, 1, true, true, false},
  };
  int n = 0;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the request is delivered, since the control gets its notifications depending on
    // this value.
    cVariables::CreateAVar("GamePlay.SaveGameplayStat", c.statistics);
    sSoldierRecord& record = Keep<sSoldierRecord>();
    Soldier(record, 30 + n);
    record.castClass = c.castClass;
    record.weapons[0] = {0, c.current};
    // Entry 1 names slot 3, so entry and slot numbers differ here. It is weapons[2], the primary
    // weapon of slot 3, that must end up refillable.
    record.weapons[1] = {3, &gun};
    sWorldRequest& request = Keep<sWorldRequest>(Request(200 + n, "Casts\\Hunter", &record));
    Deliver(EV_GAME_CREATE_SOLDIER, &request);
    Posted();
    cArmedControl& control = Keep<cArmedControl>(PH_TYPE_HUMAN | u32(30 + n));
    // The starting flags are the opposite of the expected ones, 1 to become 0 and 0 to become 1,
    // so the checks below fail if the scene leaves them alone.
    control.weapons[0]->subtype = 302;  // the ammunition pack is never refilled
    control.weapons[0]->refillable = 1;
    control.weapons[2]->refillable = 0;
    Deliver(EV_OBJ_CREATED, static_cast<cPhBase*>(&control));
    const auto posted = Posted();
    ASSERT_EQ(Ids(posted), std::vector<u32>{EV_GAME_SOLDIER_CREATED});
    EXPECT_EQ(posted[0].data, &record);
    EXPECT_EQ(record.control, &control);
    EXPECT_EQ(control.weapons[0]->refillable, 0);
    EXPECT_EQ(control.weapons[1]->refillable, 1);
    EXPECT_EQ(control.weapons[2]->refillable, 1);
    EXPECT_EQ(control.GetSelectedSlot(), 0);
    EXPECT_EQ(control.body.maxDamage, 100.0f);
    EXPECT_EQ(control.body.damageThreshold, 20.0f);
    EXPECT_EQ(control.GetDualFire(), c.dual);
    EXPECT_EQ(control.weapons[0]->continuous, c.continuous);
    // The secondary weapon is continuous just when the soldier fires with both hands: false for
    // the rifleman, though his primary is continuous, and true for cast classes 8 and 9.
    EXPECT_EQ(control.weapons[1]->continuous, c.dual && c.continuous);
    EXPECT_EQ(control.weapons[0]->delayed, c.delayed);
    EXPECT_EQ(control.exitProc != nullptr, true);
    ASSERT_NE(control.exitArgument, nullptr);
    // The exit argument is the soldier's slot, which gives the tests a way to it without a search.
    auto* slot = static_cast<sScenePlayer*>(control.exitArgument);
    EXPECT_EQ(slot->record, &record);
    EXPECT_EQ(control.hitNotification != nullptr, c.statistics != 0);
    EXPECT_EQ(control.shotNotification != nullptr, c.statistics != 0);
    if (c.statistics) {
      // The control's userValue leads the notification back to the slot. Key 41 has not been seen
      // before, so it takes the first statistics entry with one shot counted.
      control.shotNotification(control.userValue, 41);
      EXPECT_EQ(slot->statistics[0].key, 41);
      EXPECT_EQ(slot->statistics[0].fired, 1);
    }
    // The control goes before the record: take the record's pointer back and forget the slot.
    control.DetachPointer(reinterpret_cast<void**>(&record.control));
    // Cleared before the slot is released, so the exit procedure cannot run later on a slot that
    // has already been given back.
    control.SetExitProc(nullptr, nullptr);
    cSceneTask::ReleaseScenePlayer(slot);
    ++n;
  }
}

// Follows one soldier from death to the end of his body: the blast, the delete request, the reply,
// the line in the statistics log, and the slot that stays occupied until the physics lets go of
// the control.
TEST_F(SceneObjectsTest, DeletedSoldierLeavesACorpseABlastAndAStatisticsLine) {
  WriteCast("Hunter", "Tps");
  StartWithRecorder();
  cVariables::CreateAVar("GamePlay.SaveGameplayStat", 1);
  // A comma or a newline in a name would split the comma-separated log line. Both must come out as
  // spaces, giving "Bad name here".
  std::snprintf(player.name, sizeof player.name, "%s", "Bad,name\nhere");
  sSoldierRecord& record = Keep<sSoldierRecord>();
  Soldier(record, 40);
  record.castClass = 8;
  record.remote = 1;
  sWorldRequest& request = Keep<sWorldRequest>(Request(300, "Casts\\Hunter", &record));
  Deliver(EV_GAME_CREATE_SOLDIER, &request);
  cArmedControl& control = Keep<cArmedControl>(PH_TYPE_HUMAN | PH_FLAG_FK | 40);
  Deliver(EV_OBJ_CREATED, static_cast<cPhBase*>(&control));
  sScenePlayer* slot = static_cast<sScenePlayer*>(control.exitArgument);
  ASSERT_NE(slot, nullptr);
  // One shot for key 7, which appears in the expected log line as "7,1".
  StatShotFired(slot, 7);
  Posted();
  // Static so that the lambda below can reach it without a capture, and cleared because a static
  // list would survive a repeated run of the test.
  static std::vector<std::string> Spawns;
  Spawns.clear();
  EffectsProbe = [](const char* op, intptr_t value) {
    // Just the spawns are kept; other operations the probe reports would make the exact comparison
    // depend on unrelated effect calls.
    if (std::strstr(op, ".Spawn")) Spawns.push_back(std::string(op) + " " + std::to_string(value));
  };
  // The log is opened before the deletion, because deleting the soldier is what writes his line.
  logOpenStat();
  Deliver(EV_GAME_DELETE_SOLDIER, &request);
  EXPECT_EQ(Spawns, (std::vector<std::string>{"Explosion.Spawn 6", "Glow.Spawn 6"}));
  EXPECT_FALSE(control.GetRagDoll());
  const auto posted = Posted();
  // The physics world is told to delete the body first, then the game rules get their reply.
  ASSERT_EQ(Ids(posted), (std::vector<u32>{EV_OBJ_DELETE_HUMAN, EV_GAME_SOLDIER_DELETED}));
  // A deletion sends the physics id itself in place of a pointer. The remote flag 0x200 and the
  // 0x4000000 of cast class 8 are in it again, with object number 40 in the low bits.
  EXPECT_EQ(u32(uintptr_t(posted[0].data)), 0x5000200u | 40u);
  // The reply to a deletion carries the request's id as a number, while the reply to a creation
  // carries the record's address.
  EXPECT_EQ(intptr_t(posted[1].data), 300);
  // The slot keeps the body as a corpse.
  EXPECT_EQ(slot->id, -1);
  EXPECT_EQ(slot->record, nullptr);
  // An id of -1 alone therefore does not mean a free slot: the record is gone, but the control and
  // the model stay until the exit procedure runs.
  EXPECT_EQ(slot->control, &control);
  EXPECT_EQ(record.control, nullptr);
  EXPECT_STREQ(control.GetCastName(), "Hunter");
  const std::string line = test::ReadFile("gameplaystat.log");
  EXPECT_NE(line.find("Bad name here,0,7,1,0,-1,0,0"), std::string::npos) << line;
  EXPECT_EQ(line.find("Bad,"), std::string::npos);
  // The exit procedure frees the corpse's slot.
  EndControl(control);
  EXPECT_EQ(slot->model, nullptr);
}

// A soldier's weapon models are made for the weapon he takes in hand, not for each entry of his record, and go
// when he dies: a body shows no weapon, and a full server of bodies would otherwise hold nine models each.
TEST_F(SceneObjectsTest, WeaponModelsComeWithTheWeaponInHandAndGoWithTheSoldier) {
  WriteCast("Hunter", "Tps");
  WriteWeapon("M4", false);
  WriteWeapon("GRENADE", false);
  StartWithRecorder();
  sWeaponRecord& gun = Keep<sWeaponRecord>(
      sWeaponRecord{1, const_cast<char*>("M4"), WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr});
  sWeaponRecord& nade = Keep<sWeaponRecord>(
      sWeaponRecord{2, const_cast<char*>("GRENADE"), WEAPON_TYPE_GRENADE, 0, 0, 0, 0, nullptr});
  sSoldierRecord& record = Keep<sSoldierRecord>();
  Soldier(record, 50);
  record.weapons[0] = {0, &gun};
  record.weapons[1] = {3, &nade};
  sWorldRequest& request = Keep<sWorldRequest>(Request(400, "Casts\\Hunter", &record));
  Deliver(EV_GAME_CREATE_SOLDIER, &request);
  cArmedControl& control = Keep<cArmedControl>(PH_TYPE_HUMAN | 50);
  Deliver(EV_OBJ_CREATED, static_cast<cPhBase*>(&control));
  auto* slot = static_cast<sScenePlayer*>(control.exitArgument);
  ASSERT_NE(slot, nullptr);
  // Counts the entries that hold a model; each comparison adds 0 or 1.
  const auto made = [slot] {
    int n = 0;
    for (const sWeaponModel* w : slot->weapons) n += w != nullptr;
    return n;
  };
  // Creating the soldier and binding his control makes no weapon model. The first call of
  // HeldWeaponModel does that, and a second call returns the same one.
  EXPECT_EQ(made(), 0);
  sWeaponModel* inHand = task->HeldWeaponModel(*slot);
  ASSERT_NE(inHand, nullptr);
  EXPECT_NE(inHand->model, nullptr);
  EXPECT_EQ(slot->weapons[0], inHand);
  EXPECT_EQ(task->HeldWeaponModel(*slot), inHand) << "made once";
  EXPECT_EQ(made(), 1);
  // Taking another entry in hand makes its model and keeps the first, so the count rises to two.
  record.currentWeapon = 1;
  EXPECT_NE(task->HeldWeaponModel(*slot), nullptr);
  EXPECT_EQ(made(), 2);
  record.currentWeapon = 2;  // an empty entry holds nothing
  EXPECT_EQ(task->HeldWeaponModel(*slot), nullptr);
  // One past the last entry. It must give null like the empty entry above, and neither call may
  // make a model.
  record.currentWeapon = SCENE_WEAPONS;
  EXPECT_EQ(task->HeldWeaponModel(*slot), nullptr);
  EXPECT_EQ(made(), 2);

  Posted();
  Deliver(EV_GAME_DELETE_SOLDIER, &request);
  // The slot still holds the body at this point, so the weapon models are dropped at death and do
  // not wait for the exit procedure.
  EXPECT_EQ(slot->control, &control);
  EXPECT_EQ(made(), 0) << "the body keeps no weapon models";
  EXPECT_EQ(task->HeldWeaponModel(*slot), nullptr);
  EndControl(control);
  EXPECT_EQ(slot->model, nullptr);
}

// Runs a car, an armed six-wheeler and a gun base through request, answer and removal. The three
// differ in which wheel and axle pointers they hand out, in the size of the physics block and in
// the fire mode.
TEST_F(SceneObjectsTest, VehiclesGunBasesAndTheirAnswers) {
  WriteVehicle("Vehicles/Car", 5);
  WriteVehicle("Vehicles/Gunbase", 4);
  WriteWeapon("M2", false);
  StartWithRecorder();
  sWeaponRecord& m2 = Keep<sWeaponRecord>(sWeaponRecord{1, const_cast<char*>("M2"), 0, 90.0f, 45.0f, 0, 0, nullptr});
  struct sCase {
    const char* name;
    const char* path;
    const char* vehicle;
    int wheels;
    bool weapon;
    // Set for the gun base alone, so the checks below also use it to choose between the car's and
    // the gun base's expectations.
    u32 flags;
    int axles;  // kept axle pointers
    bool dual;
    const char* text;
  } const cases[] = {
      {"four wheels", "Vehicles\\Car", "Car", 4, false, 0, 2, true,
       "Vehicles\\Car\\Config\\wolf4.car Vehicles\\Car\\Config\\V12.engine Vehicles\\Car\\Config\\wolfRacing."
       "drivetrain Vehicles\\Car\\Config\\normal.tyre "},
      {"six wheels, armed", "Vehicles\\Car", "hk_TANK", 6, true, 0, 3, false,
       "Vehicles\\Car\\Config\\wolf4.car Vehicles\\Car\\Config\\V12.engine Vehicles\\Car\\Config\\wolfRacing."
       "drivetrain Vehicles\\Car\\Config\\normal.tyre Weapons\\M2\\weapon1.option Weapons\\M2\\weapon2.option"},
      {"gun base", "Vehicles\\Gunbase", "Gunbase", 4, true, 0x200000, 4, true,
       "Weapons\\M2\\weapon1.option Weapons\\M2\\weapon2.option"},
  };
  int n = 0;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    sVehicleRecord& record = Keep<sVehicleRecord>();
    record.objectNumber = 17 + n;
    record.wheelCount = c.wheels;
    record.name = const_cast<char*>(c.vehicle);
    record.weapon = c.weapon ? &m2 : nullptr;
    record.maxDamage = 500;
    record.armor = 5;
    // Request ids start at 400 and object numbers at 17: slots are looked up by the former, while
    // the physics ids are built from the latter.
    sWorldRequest& request = Keep<sWorldRequest>(Request(400 + n, c.path, &record));
    Deliver(EV_GAME_CREATE_VEHICLE, &request);
    auto posted = Posted();
    ASSERT_EQ(Ids(posted), std::vector<u32>{EV_OBJ_CREATE_CAR});
    const auto* car = static_cast<const sCarData*>(posted[0].data);
    EXPECT_EQ(car->id, c.flags | u32(17 + n));
    EXPECT_EQ(car->gameId, 0x20000000u + u32(17 + n));
    EXPECT_STREQ(car->text, c.text);
    // Record and request share one matrix, so a position written there by the physics is what the
    // record sees.
    EXPECT_EQ(record.matrix, car->bodyMatrix);
    // The gun base's record also says four wheels, but its request must carry no wheel matrices.
    const int wheels = c.flags ? 0 : c.wheels;
    for (int i = 0; i < SCENE_CAR_WHEEL_POINTERS; ++i) EXPECT_EQ(car->wheelMatrices[i] != nullptr, i < wheels) << i;
    // Pointers are filled from the front and the rest stay null: two axles for four wheels, three
    // for six, and four for the gun base.
    for (int i = 0; i < SCENE_CAR_AXLE_POINTERS; ++i) EXPECT_EQ(car->axleMatrices[i] != nullptr, i < c.axles) << i;
    // The body's block, then one per wheel.
    EXPECT_EQ(car->carBlockSize, c.flags ? 4 : 5 + 3 * c.wheels);
    sSceneVehicle* slot = task->FindVehicleSlot(400 + n);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->weapon != nullptr, c.weapon);
    cArmedControl& control = Keep<cArmedControl>((c.flags ? PH_TYPE_GUNBASE : PH_TYPE_CAR) | u32(17 + n));
    Deliver(EV_OBJ_CREATED, static_cast<cPhBase*>(&control));
    posted = Posted();
    ASSERT_EQ(Ids(posted), std::vector<u32>{EV_GAME_VEHICLE_CREATED});
    EXPECT_EQ(posted[0].data, &record);
    // A vehicle's record is bound to the body, whereas a soldier's record is bound to the control.
    EXPECT_EQ(record.physObject, &control.body);
    EXPECT_TRUE(slot->blocks.empty()) << "the blocks go once the car is built";
    EXPECT_EQ(control.body.maxDamage, 500.0f);
    EXPECT_EQ(control.GetDualFire(), c.dual);
    EXPECT_TRUE(control.weapons[0]->continuous);
    // The weapon record's limit of 45 is in degrees and the control's in radians, so about 0.785
    // is expected.
    if (c.weapon) EXPECT_NEAR(control.GetUDMAX(), 45.0f * 3.14159265f / 180.0f, 1e-5f);
    // The physics world removes it: the slot goes and the game rules hear of it.
    Deliver(EV_OBJ_DELETED, reinterpret_cast<void*>(uintptr_t((c.flags ? PH_TYPE_GUNBASE : PH_TYPE_CAR) | (17 + n))));
    EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_GAME_VEHICLE_DELETED});
    // The deletion named the vehicle by its physics id, yet the slot found by request id must be
    // gone as well.
    EXPECT_EQ(task->FindVehicleSlot(400 + n), nullptr);
    ++n;
  }
}

// The physics knows the machine as 0x103 while its slot is keyed by the plain object number 3.
// Both the answer and the deletion have to lead from one to the other.
TEST_F(SceneObjectsTest, HKSlotKeyFindsTheSlotWhenThePhysicsDeletesIt) {
  std::filesystem::create_directories("Vehicles/HK");
  test::WriteFile("Vehicles/HK/body.sca", CarModel(6, false));
  StartWithRecorder();
  IsServer = 1;
  sHkRecord& record = Keep<sHkRecord>();
  record.objectNumber = 3;
  record.spawnPosition = cVector(1, 2, 3);
  sWorldRequest& request = Keep<sWorldRequest>(Request(500, "Vehicles\\HK", &record));
  Deliver(EV_GAME_CREATE_HK, &request);
  auto posted = Posted();
  ASSERT_EQ(Ids(posted), std::vector<u32>{EV_OBJ_CREATE_HK});
  const auto* hk = static_cast<const sHKData*>(posted[0].data);
  // Object number 3 with the flag 0x100. The game id below carries the same 3 under its own tag.
  EXPECT_EQ(hk->id, 0x103u);
  EXPECT_EQ(hk->gameId, 0x10000003u);
  EXPECT_STREQ(hk->text, "Vehicles\\HK\\Config\\weapon1.option ");
  // The size of the body's physics block alone, the 6 bytes written above.
  EXPECT_EQ(hk->hkBlockSize, 6);
  sSceneHK* slot = task->FindHKSlot(500);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->key, 3);
  cArmedControl& control = Keep<cArmedControl>(PH_TYPE_HK | 0x103);
  Deliver(EV_OBJ_CREATED, static_cast<cPhBase*>(&control));
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_GAME_HK_CREATED});
  EXPECT_EQ(record.control, &control);
  cVector at, towards;
  // Locator 6 comes from the body model, where it stands at (1, 2, 3), and is handed to the
  // control when the answer is bound.
  control.GetLocator(6, at, towards);
  EXPECT_EQ(at, cVector(-1, 2, 3)) << "the model's x axis is mirrored";
  Deliver(EV_OBJ_DELETED, reinterpret_cast<void*>(uintptr_t(PH_TYPE_HK | 0x103)));
  posted = Posted();
  ASSERT_EQ(Ids(posted), std::vector<u32>{EV_GAME_HK_DELETED});
  EXPECT_EQ(intptr_t(posted[0].data), 500);
  EXPECT_EQ(task->FindHKSlot(500), nullptr);
  // The slot pointer can still be read because HK slots are elements of the task's own array; a
  // removed machine leaves its slot without a model.
  EXPECT_EQ(slot->model, nullptr);
  IsServer = 0;
}

// Mission objects take the same route of request, answer and reply as the vehicles. Bases need no
// physics: the scene lists the records and replies to the game rules at once.
TEST_F(SceneObjectsTest, MissionObjectsAndBases) {
  test::WriteFile("box.sca", "cPrimitive { Name box MeshNumber 1 cMesh { Name m PhysicsSize 2 Physics { 1 2 } "
                             "SubMeshNumber 0 } }");
  StartWithRecorder();
  // Mission objects take their physics id from this counter, so it is set to a known value to make
  // the expected id predictable.
  cMesh::GlobalPhysicsID = 7;
  sMissionObjectRecord& record = Keep<sMissionObjectRecord>();
  record.id = 4;
  record.fileName = const_cast<char*>("box.sca");
  record.matrix.Ident();
  record.matrix.SetTranslate(cVector(5, 6, 7));
  sMissionObjectRequest request{4, &record};
  Deliver(EV_GAME_CREATE_MISSION_OBJECT, &request);
  auto posted = Posted();
  ASSERT_EQ(Ids(posted), std::vector<u32>{EV_OBJ_CREATE_STATIC});
  const auto* object = static_cast<const sObjectData*>(posted[0].data);
  // The counter's 7 with the flag 0x100, and the counter moves on to 8. The record's own id, 4,
  // goes into the game id instead.
  EXPECT_EQ(object->id, 0x107u);
  EXPECT_EQ(cMesh::GlobalPhysicsID, 8u);
  EXPECT_EQ(object->gameId, 0x30000004u);
  // The position is taken from the translation part of the record's matrix.
  EXPECT_EQ(object->position, cVector(5, 6, 7));
  EXPECT_EQ(object->hasBody, 1);
  cArmedControl& control = Keep<cArmedControl>(PH_TYPE_STATIC_BODY | 7);
  Deliver(EV_OBJ_CREATED, static_cast<cPhBase*>(&control));
  posted = Posted();
  ASSERT_EQ(Ids(posted), std::vector<u32>{EV_GAME_MISSION_OBJECT_CREATED});
  EXPECT_EQ(posted[0].data, &record);
  EXPECT_EQ(record.control, &control);
  // Mission objects have no cast to take damage limits from, and get these two values in place of
  // a soldier's 100 and 20.
  EXPECT_EQ(control.body.maxDamage, 0.0f);
  EXPECT_EQ(control.body.damageThreshold, 10000.0f);

  sBaseRecord& first = Keep<sBaseRecord>();
  sBaseRecord& second = Keep<sBaseRecord>();
  first.id = 1;
  second.id = 2;
  Deliver(EV_GAME_CREATE_BASE, &first);
  Deliver(EV_GAME_CREATE_BASE, &second);
  Deliver(EV_GAME_DELETE_BASE, &first);
  Deliver(EV_GAME_DELETE_BASE, &first);  // no longer listed: ignored
  posted = Posted();
  ASSERT_EQ(Ids(posted), (std::vector<u32>{EV_GAME_BASE_CREATED, EV_GAME_BASE_CREATED, EV_GAME_BASE_DELETED}));
  EXPECT_EQ(intptr_t(posted[2].data), 1);
  ASSERT_NE(task->bases, nullptr);
  // The list refers to the records themselves and makes no copies, so a base record has to live as
  // long as it is listed.
  EXPECT_EQ(task->bases->base, &second);
  EXPECT_EQ(task->bases->next, nullptr);
}

// Every create request that cannot be built is still answered with its kind's reply, and the slot goes back.
TEST_F(SceneObjectsTest, EveryStoppedRequestIsAnswered) {
  WriteVehicle("Vehicles/Car", 5);
  StartWithRecorder();
  sSoldierRecord& soldier = Keep<sSoldierRecord>();
  Soldier(soldier, 50);
  char missing[] = "CA\\Casts/Nobody/Tps\\";
  // A copy of the fixture's cast, so that pointing it at a missing folder leaves the shared one
  // unchanged.
  sCastRecord& nobody = Keep<sCastRecord>(cast);
  nobody.tpsFolder = missing;
  soldier.cast = &nobody;
  sVehicleRecord& car = Keep<sVehicleRecord>();
  car.objectNumber = 9;
  car.wheelCount = 4;
  sHkRecord& hk = Keep<sHkRecord>();
  sMissionObjectRecord& object = Keep<sMissionObjectRecord>();
  object.fileName = const_cast<char*>("none.sca");
  struct sCase {
    const char* name;
    u32 request;
    sWorldRequest world;
    u32 reply;
    const char* line;
  } cases[] = {
      {"cast model missing", EV_GAME_CREATE_SOLDIER, Request(1, "Casts\\Nobody", &soldier), EV_GAME_SOLDIER_CREATED,
       "***\tCan't load the player model."},
      {"hk without record", EV_GAME_CREATE_HK, Request(2, "Vehicles\\HK", nullptr), EV_GAME_HK_CREATED,
       "***\tscenetask - CreateHK: GamePlay not found!"},
      {"vehicle path refused", EV_GAME_CREATE_VEHICLE, Request(3, "..\\Car", &car), EV_GAME_VEHICLE_CREATED, ""},
      {"vehicle without body", EV_GAME_CREATE_VEHICLE, Request(4, "Vehicles\\Nothing", &car), EV_GAME_VEHICLE_CREATED,
       ""},
  };
  for (sCase& c : cases) {
    SCOPED_TRACE(c.name);
    Deliver(c.request, &c.world);
    const auto posted = Posted();
    ASSERT_EQ(Ids(posted), std::vector<u32>{c.reply});
    // The reply names the record even on failure, so the game rules can tell which request ended.
    // For the HK without a record that pointer is null.
    EXPECT_EQ(posted[0].data, c.world.record);
    if (*c.line) EXPECT_TRUE(Logged(c.line));
  }
  // An id of -1 marks a free vehicle slot, so none of the stopped requests may have kept one.
  for (int i = 0; i < SCENE_VEHICLES; ++i) EXPECT_EQ(task->vehicles[i].id, -1) << i;
  for (int i = 0; i < SCENE_PLAYERS; ++i) EXPECT_EQ(ScenePlayers[i].model, nullptr) << i;
  sMissionObjectRequest orphan{5, nullptr};
  Deliver(EV_GAME_CREATE_MISSION_OBJECT, &orphan);
  EXPECT_EQ(Ids(Posted()), std::vector<u32>{EV_GAME_MISSION_OBJECT_CREATED});
  EXPECT_TRUE(Logged("***\tscenetask - CreateMissionObject: GamePlay not found!"));
  // A model without a collision hull would get an empty answer from the physics world.
  object.id = 6;
  sMissionObjectRequest hullless{6, &object};
  Deliver(EV_GAME_CREATE_MISSION_OBJECT, &hullless);
  auto answered = Posted();
  ASSERT_EQ(Ids(answered), std::vector<u32>{EV_GAME_MISSION_OBJECT_CREATED});
  EXPECT_EQ(answered[0].data, &object);
  // The slot must be free again after the reply, or failed objects would slowly use up the table.
  EXPECT_EQ(task->FindMissionObjectSlot(6), nullptr);
  // Both HK slots taken.
  task->hks[0].id = 97;
  // Any id other than -1 makes a slot look taken, so no real machines are needed to fill both. The
  // ids are set back to -1 further down.
  task->hks[1].id = 98;
  sWorldRequest& third = Keep<sWorldRequest>(Request(99, "Vehicles\\HK", &hk));
  Deliver(EV_GAME_CREATE_HK, &third);
  answered = Posted();
  ASSERT_EQ(Ids(answered), std::vector<u32>{EV_GAME_HK_CREATED});
  EXPECT_EQ(answered[0].data, &hk);
  task->hks[0].id = task->hks[1].id = -1;

  // 32 vehicles fill the slots; the 33rd is answered without a physics request.
  auto& fleet = Keep<std::vector<sVehicleRecord>>(SCENE_VEHICLES + 1);
  // Runs one past the number of slots on purpose: i from 0 to 31 must reach the physics world, and
  // i = 32 must get the game's reply directly.
  for (int i = 0; i <= SCENE_VEHICLES; ++i) {
    fleet[size_t(i)].objectNumber = i + 1;
    fleet[size_t(i)].wheelCount = 4;
    sWorldRequest& request = Keep<sWorldRequest>(Request(600 + i, "Vehicles\\Car", &fleet[size_t(i)]));
    Deliver(EV_GAME_CREATE_VEHICLE, &request);
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, i < SCENE_VEHICLES ? EV_OBJ_CREATE_CAR : EV_GAME_VEHICLE_CREATED) << i;
  }
  // A request the physics world refuses is answered too, and its slot comes free.
  Deliver(EV_OBJ_CREATE_REFUSED, &task->FindVehicleSlot(631)->car);
  const auto posted = Posted();
  ASSERT_EQ(Ids(posted), std::vector<u32>{EV_GAME_VEHICLE_CREATED});
  // Request 631 belongs to element 31, the last vehicle that got a slot. The refusal names it by
  // the address of the car data in that slot, not by an id.
  EXPECT_EQ(posted[0].data, &fleet[31]);
  EXPECT_EQ(task->FindVehicleSlot(631), nullptr);
  // The matrix the record pointed to belongs to the request that failed, so the pointer has to be
  // cleared along with the slot.
  EXPECT_EQ(fleet[31].matrix, nullptr);
}

TEST_F(SceneObjectsTest, NoFreeScenePlayerIsAnswered) {
  WriteCast("Hunter", "Tps");
  StartWithRecorder();
  // Slots are filled by writing ids alone, with no soldiers behind them. They are set back to -1
  // at the end, before the teardown walks the slots.
  for (int i = 0; i < SCENE_PLAYERS; ++i) ScenePlayers[i].id = 1000 + i;
  sSoldierRecord& record = Keep<sSoldierRecord>();
  Soldier(record, 60);
  sWorldRequest& request = Keep<sWorldRequest>(Request(700, "Casts\\Hunter", &record));
  Deliver(EV_GAME_CREATE_SOLDIER, &request);
  const auto posted = Posted();
  ASSERT_EQ(Ids(posted), std::vector<u32>{EV_GAME_SOLDIER_CREATED});
  EXPECT_EQ(posted[0].data, &record);
  EXPECT_TRUE(Logged("***\tNot enought free ScenePlayer !!!!"));
  for (int i = 0; i < SCENE_PLAYERS; ++i) ScenePlayers[i].id = -1;
}

}  // namespace

namespace {

// The slots are filled by hand and no physics answers, so the test covers just the way from the
// event's id to the soldier's record.
TEST_F(SceneObjectsTest, ReloadAndWeaponChangeReachTheSoldiersController) {
  Start();
  sSoldierRecord& record = Keep<sSoldierRecord>();
  record.id = 5;
  record.secondWeapon = 1;
  // The slot's index differs from the soldier's id, so the event has to find him by id: soldier 5
  // is in slot 4, and soldier 7 in slot 6.
  ScenePlayers[4].id = 5;
  ScenePlayers[4].record = &record;
  Handle(EV_GAME_RELOAD_WEAPON, 6);  // nobody
  // An id that matches no slot must leave the other soldiers alone.
  EXPECT_EQ(record.reloading, 0);
  Handle(EV_GAME_RELOAD_WEAPON, 5);
  EXPECT_EQ(record.reloading, 1);
  // The view's own soldier: the first-person arms reload too.
  sSoldierRecord& viewed = Keep<sSoldierRecord>();
  viewed.id = 7;
  viewed.cast = FpsCast();
  ScenePlayers[6].id = 7;
  ScenePlayers[6].record = &viewed;
  task->GetView()->AttachScenePlayer(&ScenePlayers[6]);
  Handle(EV_GAME_RELOAD_WEAPON, 7);
  EXPECT_EQ(viewed.reloading, 1);
  Handle(EV_GAME_CHANGE_WEAPON, 5);
  // The pending entry is still there after the event: asking for a change does not finish it.
  EXPECT_EQ(record.secondWeapon, 1);
  // The view lets go of its soldier before the slots are released, as it would otherwise point at
  // a slot already given back.
  task->GetView()->AttachScenePlayer(nullptr);
  for (int i : {4, 6}) cSceneTask::ReleaseScenePlayer(&ScenePlayers[i]);
}

// A change of weapon asked for by the game rules plays out on the scene's frames: the soldier holsters the rifle of
// entry 0, draws the one of entry 3, and the control shoots with the new slot.
TEST_F(SceneObjectsTest, WeaponChangePlaysOutOnTheFramesAndSelectsTheNewSlot) {
  WriteCast("Hunter", "Tps");
  StartWithRecorder();
  // Object number 40 gives record id 50, which is also the request's id.
  sSoldierRecord& record = ArmedSoldier(40, "M4", WEAPON_TYPE_AUTOMATE);
  ASSERT_EQ(Ids(Posted()), std::vector<u32>{EV_OBJ_CREATE_HUMAN});
  // This control lives on the stack and not in Keep, so it dies before the scene does. That is why
  // the test has to untie it from record and slot by hand at the end.
  tArmedControl<cHumanControl> control(PH_TYPE_HUMAN | 40u);
  Deliver(EV_OBJ_CREATED, static_cast<cPhBase*>(&control));
  ASSERT_EQ(Ids(Posted()), std::vector<u32>{EV_GAME_SOLDIER_CREATED});
  ASSERT_EQ(control.GetSelectedSlot(), 0);
  sScenePlayer* slot = SlotOf(record.id);
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(slot->model, nullptr);

  // The world is posed in the frames of a running session.
  cNetworkSend send{false, true, nullptr};
  // The variable points at a local object, so it is set back to null before the test returns.
  cVariables::SetPtr("Network.Send", &send);
  *task->enableRender = 1;
  // The target entry goes into the record first, and the event then starts the change. The current
  // entry stays 0 until the rifle is put away.
  record.secondWeapon = 3;
  Handle(EV_GAME_CHANGE_WEAPON, record.id);
  EXPECT_EQ(record.currentWeapon, 0) << "the holster plays first";
  // Time moves just by the 20 added per frame, so the change gets at most 150 * 20 = 3000 units.
  // It ends early once secondWeapon is back at -1, and the limit turns a stuck change into failed
  // checks rather than an endless loop.
  for (int i = 0; i < 150 && record.secondWeapon != -1; ++i) {
    Handle(EV_SYS_FRAME);
    cTimer::LastTime += 20;
  }
  EXPECT_EQ(record.currentWeapon, 3);
  EXPECT_EQ(record.secondWeapon, -1);
  // The control must follow the record, or the soldier would show one weapon and shoot with
  // another.
  EXPECT_EQ(control.GetSelectedSlot(), 3);
  cVariables::SetPtr("Network.Send", nullptr);

  // The record's pointer is taken back first, then the exit procedure, then the slot, so that
  // nothing still refers to the control when it goes out of scope.
  control.DetachPointer(reinterpret_cast<void**>(&record.control));
  control.SetExitProc(nullptr, nullptr);
  cSceneTask::ReleaseScenePlayer(slot);
}


// The first-person arms hold the weapon in hand: once a change has played out on the frames, the view draws the
// new weapon's model, not the one it drew first. The draws are told apart by their triangles: the demo's rifle and
// pistol look different.
TEST_F(SceneObjectsTest, AfterAChangeTheViewDrawsTheNewWeaponsModel) {
  WriteCast("Hunter", "Tps");
  WriteWeapon("M4", false);
  WriteWeapon("DESERTEAGLE", false);
  cVariables::CreateAVar("Graphics.ShowFpsView", 1);  // read by the view as it is made
  StartWithRecorder();
  // The first-person folder is borrowed before the soldier is requested, since the view needs arms
  // to show for this cast.
  cast.fpsFolder = FpsCast()->fpsFolder;
  sSoldierRecord& record = ArmedSoldier(41, "DESERTEAGLE", WEAPON_TYPE_HALFAUTOMATE);
  tArmedControl<cHumanControl> control(PH_TYPE_HUMAN | 41u);
  Deliver(EV_OBJ_CREATED, static_cast<cPhBase*>(&control));
  sScenePlayer* slot = SlotOf(record.id);
  ASSERT_NE(slot, nullptr);
  cHumanView* view = task->GetView();
  // Both are needed for the first-person picture: the record of the viewed soldier and the slot
  // the view draws from. The assertion after them confirms that the arms are really in view.
  cBase::ViewedSoldier = &record;
  view->AttachScenePlayer(slot);
  ASSERT_TRUE(view->ArmsInView());

  cNetworkSend send{false, true, nullptr};
  cVariables::SetPtr("Network.Send", &send);
  *task->enableRender = 1;
  // One step of the running scene; the timer moves on afterwards, so the first frame is drawn at
  // the starting time.
  const auto frame = [&] {
    Handle(EV_SYS_FRAME);
    cTimer::LastTime += 20;
  };
  // The triangle counts of each draw of `draw`, inside a scene of the recording device.
  const auto triangles = [&](const auto& draw) {
    rec->BeginScene();
    // Draws recorded by earlier frames are dropped, so the list holds just what `draw` issues, in
    // order.
    rec->ClearRecording();
    draw();
    std::vector<UINT> out;
    for (const platform::sRecordedDraw& d : rec->draws) out.push_back(d.call.primitiveCount);
    rec->EndScene();
    return out;
  };
  // Draws one entry's model alone as the reference to compare with. The entry's model must already
  // exist, hence the null check before each first use.
  const auto modelOf = [&](int entry) {
    return triangles([&] {
      cMatrix m;
      m.Ident();
      slot->weapons[entry]->model->Draw(&m);
    });
  };
  frame();
  ASSERT_NE(slot->weapons[0], nullptr);
  // The arms are measured once and used for both comparisons, so the weapon is the one part
  // expected to differ.
  const std::vector<UINT> arms = triangles([&] { view->GetFpsModel()->Draw(nullptr); });
  std::vector<UINT> expected = arms;
  // The weapon's counts follow those of the arms, because the comparison is sensitive to the order
  // in which the view draws.
  for (UINT t : modelOf(0)) expected.push_back(t);
  EXPECT_EQ(triangles([&] { view->DrawWeapon(); }), expected) << "the arms and the rifle";

  record.secondWeapon = 3;
  Handle(EV_GAME_CHANGE_WEAPON, record.id);
  for (int i = 0; i < 150 && record.secondWeapon != -1; ++i) frame();
  ASSERT_EQ(record.currentWeapon, 3);
  // One more frame after the change has ended, so the view has run with the new entry in hand
  // before it is measured.
  frame();
  ASSERT_NE(slot->weapons[3], nullptr);
  // If both weapons gave the same triangle counts, the last comparison could not tell the new
  // model from the old one.
  ASSERT_NE(modelOf(3), modelOf(0)) << "the pistol looks like the rifle";
  expected = arms;
  for (UINT t : modelOf(3)) expected.push_back(t);
  EXPECT_EQ(triangles([&] { view->DrawWeapon(); }), expected) << "the arms and the pistol";
  cVariables::SetPtr("Network.Send", nullptr);

  // Taken apart from the outside in: the view lets go of the slot, the global of the record, and
  // the record of the control. The slot itself is released last.
  view->AttachScenePlayer(nullptr);
  cBase::ViewedSoldier = nullptr;
  control.DetachPointer(reinterpret_cast<void**>(&record.control));
  control.SetExitProc(nullptr, nullptr);
  cSceneTask::ReleaseScenePlayer(slot);
}

}  // namespace
