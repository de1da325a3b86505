// The client's handling of the server's seat, vehicle, HK machine, weapon, station and pickup messages, on the
// client reader's match: each message as the server packs it, its effect on the records, the bodies, the HUD and
// the sounds; the seat change in its steps; what the server's own client skips or applies again; and the hostile
// rows that must change nothing.
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/BaseWalk.h"
#include "game/ClientHandlers.h"
#include "game/Missions.h"
#include "game/ServerMessages.h"
#include "kernel/Events.h"
#include "tests/game/ClientReaderFixture.h"
#include "tests/game/IconHud.h"

namespace test {
namespace {

using Lines = std::vector<std::string>;

// Forwards the icons to the fixture's HUD and records the marker calls the vehicle group makes.
class cMarkerHud final : public cIconHud {
 public:
  explicit cMarkerHud(cGameHud& icons) : cIconHud(icons) {}
  void PrintMessage(const char* text) override { calls.push_back(std::string("print ") + text); }
  void CreatePickupMarker(sMinimapObject* object) override {
    object->pickupMarker = reinterpret_cast<cGameImage*>(object);  // only tested for presence, never used
    calls.push_back("create pickup marker");
  }
  void ReleasePickupMarker(sMinimapObject* object) override {
    object->pickupMarker = nullptr;
    calls.push_back("release pickup marker");
  }
  void ShowPickupMarker(sMinimapObject*, bool on) override {
    calls.push_back("show pickup marker " + std::to_string(on));
  }
  void SetObjectiveIcon(int index, sMinimapObject*, int number) override {
    calls.push_back("objective icon " + std::to_string(index) + " " + std::to_string(number));
  }
  Lines calls;
};

// A body that goes where it is placed.
class cPlacedBody final : public cPhObject {
 public:
  void Place(const cVector* at, const cVector*) override { position = *at; }
};

const std::map<u32, const char*> EventNames = {
    {EV_SFX_ADD_AMMO, "add ammo"},
    {EV_SFX_ADD_HEALTH, "add health"},
    {EV_SFX_CALL_HK_OK, "call hk ok"},
    {EV_SFX_CALL_HK_CLICK, "call hk click"},
    {EV_SFX_USE, "use"},
    {EV_SFX_RELEASE, "release"},
    {EV_GAME_RELOAD_WEAPON, "reload"},
    {EV_GAME_CHANGE_WEAPON, "change weapon"},
};

// The match of the client reader's tests seen from an ordinary client (slot 0, soldier 10): every soldier's body
// takes 100 damage at most and is keyed by id 0x40 + its soldier id; the HK machine has its own body.
class ClientVehicles : public cClientReaderTest {
 public:
  void SetUp() override {
    cClientReaderTest::SetUp();
    IsServer = 0;
    cBase::SceneStateLoaded = 1;  // in play: the game state is in
    ShowOwnHealth = 1;
    VehicleCameraMode = 0;
    for (int slot = 0; slot < 4; ++slot) {
      sSoldierRecord* s = cBase::PlayerSlots[slot].soldier;
      s->control->id = 0x40 + u32(s->id);
      s->control->GetBody()->maxDamage = 100;
      s->cast = cBase::FindCastById(30);
    }
    local = cBase::PlayerSlots[0].soldier;
    cBase::LocalSoldier = local;
    cObjectControl* hk = new cObjectControl();
    controls.emplace_back(hk);
    bodies.push_back(std::make_unique<cPlacedBody>());
    bodies.back()->engine = world.get();
    bodies.back()->position = cVector(40, 0, 40);
    hk->Set(bodies.back().get());
    cBase::FindHkById(7)->control = hk;
    cBase::AttachHud(&markers);
    events = std::make_unique<sEventRecorder>(
        std::initializer_list<u32>{EV_SFX_ADD_AMMO, EV_SFX_ADD_HEALTH, EV_SFX_CALL_HK_OK, EV_SFX_CALL_HK_CLICK,
                                   EV_SFX_USE, EV_SFX_RELEASE, EV_GAME_RELOAD_WEAPON, EV_GAME_CHANGE_WEAPON});
  }
  void TearDown() override {
    events.reset();
    cBase::SceneStateLoaded = 0;
    ShowOwnHealth = 1;
    VehicleCameraMode = 0;
    cClientReaderTest::TearDown();
  }

  // What the server's packer broadcasts, read here as the server's run.
  void ReadPacked(void (*pack)(cNetworkSend*, sNetMessage*)) {
    ServerBroadcastMode = 0;
    pack(&network, &ServerBroadcastMessage);
    FlushServerMessage(&network, &ServerBroadcastMessage);
    ServerBroadcastMode = 1;
    const std::vector<sSentRun> runs = sent.runs;
    sent.runs.clear();
    ASSERT_EQ(runs.size(), 1u);
    cRawRun run;
    run.bits = runs[0].bits;
    Read(Raw(run));
  }
  // The events posted since the last call, as "name id".
  Lines Posted() {
    Lines out;
    for (const auto& [id, data] : events->Posted()) {
      std::ostringstream line;
      line << EventNames.at(id) << " 0x" << std::hex << data;
      out.push_back(line.str());
    }
    return out;
  }
  Lines HudCalls() {
    Lines out;
    out.swap(markers.calls);
    return out;
  }
  // The state's lines that a run made new. The record group's whole-record lines ("rec ...") repeat the alive flags
  // and weapon entries that this group's own lines show, so they are left to the record group's tests.
  static Lines Changed(const std::string& before, const std::string& after) {
    std::istringstream was(before), now(after);
    Lines old, out;
    for (std::string line; std::getline(was, line);) old.push_back(line);
    for (std::string line; std::getline(now, line);)
      if (line.rfind("rec ", 0) != 0 && std::find(old.begin(), old.end(), line) == old.end()) out.push_back(line);
    return out;
  }
  static Lines Pending() {
    Lines out;
    out.swap(PendingCalls());
    return out;
  }
  void Seat(sSoldierRecord* s, sVehicleRecord* v, int seat) {
    ASSERT_TRUE(Armed(s)->EnterVehicle(Car(v), seat));
    s->vehicle = v;
    s->inVehicle = 1;
  }
  void Arm(sSoldierRecord* s, int bullets) {
    Armed(s)->Arm(0, bullets, 0);
    Armed(s)->SelectWeapon(0);
    Armed(s)->GetPrimary()->maximum = 100;
  }

  sSoldierRecord* local = nullptr;
  cMarkerHud markers{hud};
  std::unique_ptr<sEventRecorder> events;
};

// A soldier's body in the state's lines: active, not simulated here, at its fixture place.
std::string SoldierBody(const std::string& damage, int attacker, const char* at) {
  return " active 1 damage " + damage + " by " + std::to_string(attacker) + " netmain 0 at " + at;
}

struct sRow {
  const char* what;
  void (*pack)(cNetworkSend*, sNetMessage*);  // the server's packer, or null for a relayed message
  std::vector<sGameMessage> relayed;
  Lines changed;  // the state's lines the run makes new
  Lines hud;
  Lines posted;
  Lines pending;
};

// The rows run in order on one match; each names what its run changes. Soldier 10 is this machine's, 11 and 12
// remote; vehicle 5 is empty.
TEST_F(ClientVehicles, EachMessageAsTheServerSendsItTakesItsEffect) {
  Arm(local, 0);
  cBase::PlayerSlots[2].soldier->minimap = hud.AddMinimapObject(1, false, TEAM_GREEN, true, cVector(0, 0, 0));
  cBase::PickupMarkers[3].id = 12;
  sSoldierRecord* bot = cBase::FindSoldierById(13);
  bot->control = nullptr;  // a soldier whose body is not built here
  bot->weapons[2] = {5, &rifle};
  cBase::FindVehicleById(5)->physObject->id |= PH_ID_NETMAIN;
  cBase::FindVehicleById(5)->physObject->damage = 40;
  cBase::FindHkById(7)->control->GetBody()->damage = 30;
  static const sUploadStation station{31, TEAM_GREEN, cVector(1, 2, 3), 4.5f, nullptr};
  const std::vector<sRow> rows = {
      {"seat order",
       nullptr,
       {sGameMessage(MSG_SV_VEHICLE_ENTER).U(11).U(5).U(2)},
       {"soldier 11 team 0 in 1 vehicle 5 actions 0 weapon 0",
        "vehicle 5 active 1 damage 40/0/0 by 0 netmain 1 at 3,0,0 seats - - 11 - - - - -"}},
      {"leave order",
       nullptr,
       {sGameMessage(MSG_SV_VEHICLE_EXIT).U(11).U(5)},
       {"vehicle 5 active 1 damage 40/0/0 by 0 netmain 1 at 3,0,0 seats - - - - - - - -"}},
      {"vehicle destroyed",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendVehicleDestroyed(n, m, 5); },
       {},
       {"vehicle 5 alive 0 team 0", "vehicle 5 active 0 damage 40/0/0 by 0 netmain 1 at 3,0,0 seats - - - - - - - -"}},
      {"vehicle respawn: placed, whole, active, simulated by the server",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendVehicleRespawn(n, m, 5); },
       {},
       {"vehicle 5 alive 1 team 0", "vehicle 5 active 1 damage 0/0/0 by 0 netmain 0 at 3,0,0 seats - - - - - - - -"}},
      {"weapon change with a control is queued",
       nullptr,
       {sGameMessage(MSG_SV_WEAPON_SELECT).U(11).U(1)},
       {"soldier 11 order 0/0 weapon 0/1 actions 0 ammo -1" + SoldierBody("0/100/0", 0, "1,0,1")},
       {},
       {"change weapon 0xb"}},
      {"without a control the entry is taken at once",
       nullptr,
       {sGameMessage(MSG_SV_WEAPON_SELECT).U(13).U(2)},
       {"soldier 13 team 0 in 0 vehicle 0 actions 0 weapon 2",
        "soldier 13 order 0/0 weapon 2/-1 actions 0 ammo -1 no body"}},
      {"an empty entry is no weapon change", nullptr, {sGameMessage(MSG_SV_WEAPON_SELECT).U(12).U(4)}},
      {"reload of the held weapon", nullptr, {sGameMessage(MSG_SV_RELOAD).U(10)}, {}, {}, {"reload 0xa"}},
      {"weapon upload",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendWeaponUpload(n, m, &station); },
       {},
       {"weapon upload 31 team 1 radius 4.5"}},
      {"energy upload",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendEnergyUpload(n, m, &station); },
       {},
       {"energy upload 31 team 1 radius 4.5"}},
      {"ammo refill by half",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendAmmoRefill(n, m, 10, 0.5f); },
       {},
       {"soldier 10 order 0/0 weapon 0/-1 actions 0 ammo 50" + SoldierBody("0/100/0", 0, "0,0,0")},
       {},
       {"add ammo 0x4a"}},
      {"health change",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendHealthChange(n, m, 10, 0.25f); },
       {},
       {"soldier 10 order 0/0 weapon 0/-1 actions 0 ammo 50" + SoldierBody("25/100/0", 0, "0,0,0")},
       {},
       {"add health 0x4a"}},
      {"a fraction beyond 1 is held to 1",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendHealthChange(n, m, 12, 5.0f); },
       {},
       {"soldier 12 order 0/0 weapon 0/-1 actions 0 ammo -1" + SoldierBody("100/100/0", 0, "-1,0,1")},
       {},
       {"add health 0x4c"}},
      {"blast damage names its attacker",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendBlastDamage(n, m, 11, 12, 0.5f); },
       {},
       {"soldier 11 order 0/0 weapon 0/1 actions 0 ammo -1" + SoldierBody("50/100/0", 12, "1,0,1")}},
      {"HK destroyed",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendHkDestroyed(n, m, 7); },
       {},
       {"hk 7 alive 0", "hk 7 active 0 damage 30/0/0 by 0 netmain 0 at 40,0,40"}},
      {"HK respawn at its spawn point",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendHkRespawn(n, m, 7); },
       {},
       {"hk 7 alive 1", "hk 7 active 1 damage 0/0/0 by 0 netmain 0 at 50,0,50"}},
      {"pickup dropped: a marker where the soldier stands",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendPickupDropped(n, m, 11); },
       {},
       {"pickup marker 11"},
       {"create pickup marker", "show pickup marker 1"}},
      {"pickup taken by another soldier: its marker",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendPickupTaken(n, m, 12); },
       {},
       {"soldier 12 seat 0 fire 00 pickup 1"},
       {"create pickup marker", "show pickup marker 1"}},
      {"taken again: the marker is only shown",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendPickupTaken(n, m, 12); },
       {},
       {},
       {"show pickup marker 1"}},
      {"pickup taken by this machine's soldier without a download objective: carried, nothing pointed to",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendPickupTaken(n, m, 10); },
       {},
       {"soldier 10 seat 0 fire 00 pickup 1"},
       {}},
      {"pickup removed",
       [](cNetworkSend* n, sNetMessage* m) { ServerSendPickupRemoved(n, m, 12); },
       {},
       {},
       {"release pickup marker"}},
      {"HK call accepted", nullptr, {sGameMessage(MSG_SV_CALL_HK_RESULT).U(11).U(1)}, {}, {}, {"call hk ok 0x4b"}},
      {"HK call refused", nullptr, {sGameMessage(MSG_SV_CALL_HK_RESULT).U(11).U(0)}, {}, {}, {"call hk click 0x4b"}},
  };
  // The marker's own icon stands for the removed pickup.
  cBase::PickupMarkers[3].minimap->pickupMarker = reinterpret_cast<cGameImage*>(cBase::PickupMarkers[3].minimap);
  for (const sRow& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string before = ClientState();
    if (row.pack)
      ReadPacked(row.pack);
    else
      Read(row.relayed);
    std::string after = ClientState();
    EXPECT_EQ(Changed(before, after), row.changed);
    EXPECT_EQ(HudCalls(), row.hud);
    EXPECT_EQ(Posted(), row.posted);
    Lines pending = Pending();
    pending.erase(
        std::remove_if(pending.begin(), pending.end(), [](const std::string& c) { return c.rfind("Queue", 0) == 0; }),
        pending.end());
    EXPECT_EQ(pending, row.pending);
  }
  EXPECT_EQ(cBase::PickupMarkers[3].id, -1);
  for (int reason = 0; reason < SERVER_DROP_REASONS; ++reason) EXPECT_EQ(Dropped(eServerDrop(reason)), 0) << reason;
}

// This machine's carrier is pointed to the base of the first download objective not yet done, by its title.
TEST_F(ClientVehicles, TheLocalCarrierIsPointedToTheFirstOpenDownloadObjective) {
  Arm(local, 0);
  sBaseRecord* green = cBase::FindBaseById(2);
  ASSERT_NE(green, nullptr);
  green->minimap = hud.AddMinimapObject(0, false, TEAM_GREEN, true, green->position);
  StartMissionObjectives(3);
  const struct {
    int type, done, title;
  } objectives[] = {{OBJECTIVE_DOWNLOAD, 1, 1}, {OBJECTIVE_BASE, 0, 2}, {OBJECTIVE_DOWNLOAD, 0, 4}};
  for (int i = 0; i < 3; ++i) {
    MissionObjectives[i].type = objectives[i].type;
    MissionObjectives[i].done = u8(objectives[i].done);
    MissionObjectives[i].titleSlot = objectives[i].title;
    MissionObjectives[i].base = green;
  }
  ReadPacked([](cNetworkSend* n, sNetMessage* m) { ServerSendPickupTaken(n, m, 10); });
  EXPECT_EQ(HudCalls(), Lines{"objective icon 4 -1"});
  EXPECT_EQ(cBase::FindSoldierById(10)->pickupCarried, 1);
  ResetMissionState();
}

sGameMessage SeatChange(int soldier, int vehicle, int seat) {
  return sGameMessage(MSG_SV_SEAT_CHANGE).U(u32(soldier)).U(u32(vehicle)).U(u32(seat));
}
sGameMessage Enter(int soldier, int vehicle, int seat) {
  return sGameMessage(MSG_SV_VEHICLE_ENTER).U(u32(soldier)).U(u32(vehicle)).U(u32(seat));
}

TEST_F(ClientVehicles, SeatChangeMovesTheSoldierWithItsSeatsProtection) {
  sVehicleRecord* v = cBase::FindVehicleById(5);
  v->protectedSeats = CarSeatBit(CAR_PASSANGER1);
  sSoldierRecord* remote = cBase::FindSoldierById(11);
  Seat(local, v, CAR_DRIVER);
  Seat(remote, v, CAR_PASSANGER2);
  local->primaryFire = local->secondaryFire = 1;
  const cPhObject* body = local->control->GetBody();

  Read({SeatChange(10, 5, CAR_PASSANGER1)});
  EXPECT_EQ(VehicleSeats(v), "- - 10 11 - - - -");
  EXPECT_EQ(local->primaryFire + local->secondaryFire, 0);
  EXPECT_EQ(body->maxDamage, 0.0f) << "untouchable";
  EXPECT_EQ(body->damageThreshold, 10000.0f);
  EXPECT_EQ(ShowOwnHealth, 0);
  EXPECT_EQ(VehicleCameraMode, 1);

  Read({SeatChange(10, 5, CAR_GUNNER)});
  EXPECT_EQ(VehicleSeats(v), "- 10 - 11 - - - -");
  EXPECT_EQ(body->maxDamage, 100.0f) << "the cast's damage again";
  EXPECT_EQ(body->damageThreshold, 0.0f);
  EXPECT_EQ(ShowOwnHealth, 1);
  EXPECT_EQ(VehicleCameraMode, 0) << "the gunner looks through the gun";

  // Another soldier's protected seat hides nothing of this player's own health, nor moves this player's view.
  Read({SeatChange(11, 5, CAR_PASSANGER1)});
  EXPECT_EQ(VehicleSeats(v), "- 10 11 - - - - -");
  EXPECT_EQ(remote->control->GetBody()->damageThreshold, 10000.0f);
  EXPECT_EQ(ShowOwnHealth, 1);
  EXPECT_EQ(VehicleCameraMode, 0);

  // A seat taken here after all: the soldier stays where it sat, with that seat's damage.
  Read({SeatChange(10, 5, CAR_PASSANGER1)});
  EXPECT_EQ(VehicleSeats(v), "- 10 11 - - - - -");
  EXPECT_EQ(body->damageThreshold, 0.0f);
  EXPECT_EQ(ShowOwnHealth, 1);
  for (int reason = 0; reason < SERVER_DROP_REASONS; ++reason) EXPECT_EQ(Dropped(eServerDrop(reason)), 0) << reason;
}

TEST_F(ClientVehicles, SeatChangeWaitsWhileTheVehicleIsUnbuilt) {
  sVehicleRecord* v = cBase::FindVehicleById(6);
  v->state = RECORD_WAITING;
  sSoldierRecord* s = cBase::FindSoldierById(12);
  Read({Enter(12, 6, CAR_DRIVER), SeatChange(12, 6, CAR_PASSANGER2)});
  EXPECT_EQ(s->pendingVehicleId, 6);
  EXPECT_EQ(s->pendingSeat, CAR_PASSANGER2);
  EXPECT_EQ(VehicleSeats(v), "- - - - - - - -");

  // An order for a vehicle it neither sits in nor waits for moves nothing, though the soldier stops shooting.
  s->primaryFire = 1;
  Read({SeatChange(12, 5, CAR_DRIVER)});
  EXPECT_EQ(s->pendingVehicleId, 6);
  EXPECT_EQ(s->pendingSeat, CAR_PASSANGER2);
  EXPECT_EQ(s->primaryFire, 0);

  v->state = RECORD_BUILT;
  ClientTick();
  EXPECT_EQ(VehicleSeats(v), "- - - 12 - - - -");
  EXPECT_EQ(s->pendingVehicleId, 0);
}

// The server's own client reads the server's broadcasts too: what the server applied as it decided it changes
// nothing more, the respawns are applied again to the shared records, the server simulating the vehicle.
TEST_F(ClientVehicles, TheServersOwnClientSkipsTheSeatOrdersAndRespawnsAgain) {
  IsServer = 1;
  const std::string before = ClientState();
  Read({Enter(11, 5, CAR_DRIVER), sGameMessage(MSG_SV_VEHICLE_EXIT).U(11).U(5)});
  ReadPacked([](cNetworkSend* n, sNetMessage* m) { ServerSendPickupDropped(n, m, 12); });
  EXPECT_EQ(ClientState(), before);
  EXPECT_EQ(Pending(), Lines{});
  EXPECT_EQ(Posted(), Lines{});

  sVehicleRecord* v = cBase::FindVehicleById(5);
  sHkRecord* hk = cBase::FindHkById(7);
  v->alive = hk->alive = 0;
  v->physObject->active = hk->control->GetBody()->active = false;
  v->physObject->damage = 80;
  ReadPacked([](cNetworkSend* n, sNetMessage* m) {
    ServerSendVehicleRespawn(n, m, 5);
    ServerSendHkRespawn(n, m, 7);
  });
  EXPECT_EQ(Changed(before, ClientState()),
            (Lines{"vehicle 5 active 1 damage 0/0/0 by 0 netmain 1 at 3,0,0 seats - - - - - - - -",
                   "hk 7 active 1 damage 0/0/0 by 0 netmain 0 at 50,0,50"}));
  EXPECT_EQ(v->alive, 1);
  EXPECT_EQ(hk->alive, 1);
  for (int reason = 0; reason < SERVER_DROP_REASONS; ++reason) EXPECT_EQ(Dropped(eServerDrop(reason)), 0) << reason;
}

// The reloads a server's messages start post to the scene and sound tasks at once; with the sounds they are held to
// the engine step's room, so that no run, however long, fills a mailbox.
TEST_F(ClientVehicles, ReloadsShareTheSoundsRoomOfTheEngineStep) {
  events.reset();
  sEventRecorder recorder({EV_GAME_RELOAD_WEAPON, EV_SFX_ADD_AMMO}, 200);
  Arm(local, 0);
  Read(std::vector<sGameMessage>(70, sGameMessage(MSG_SV_RELOAD).U(10)));
  Read({sGameMessage(MSG_SV_AMMO_REFILL).U(10).F(0.5f)});
  EXPECT_EQ(recorder.Posted().size(), size_t(CLIENT_SOUNDS_PER_STEP));
  EXPECT_EQ(Dropped(DROP_FLOOD), 70 - CLIENT_SOUNDS_PER_STEP);
  EXPECT_EQ(local->control->GetPrimary()->bullets, 50) << "the refill itself is applied, only its sound is not";
}

// Hostile runs: an unknown soldier, vehicle or HK machine, a weapon entry beyond the nine, a station of team 3 or
// of an absurd radius, a float that is not finite or absurd in any float field. Each changes nothing and counts one
// drop of its reason.
struct sHostileRow {
  std::string what;
  sGameMessage message;
  eServerDrop reason;
};

std::vector<sHostileRow> HostileRows() {
  const u32 unknown = 999;
  std::vector<sHostileRow> rows = {
      {"enter: soldier", Enter(unknown, 5, 0), DROP_SOLDIER},
      {"enter: vehicle", Enter(11, unknown, 0), DROP_RANGE},
      {"exit: soldier", sGameMessage(MSG_SV_VEHICLE_EXIT).U(unknown).U(5), DROP_SOLDIER},
      {"exit: vehicle", sGameMessage(MSG_SV_VEHICLE_EXIT).U(11).U(unknown), DROP_RANGE},
      {"seat: soldier", SeatChange(unknown, 5, 1), DROP_SOLDIER},
      {"seat: vehicle", SeatChange(11, unknown, 1), DROP_RANGE},
      {"vehicle destroyed", sGameMessage(MSG_SV_VEHICLE_DESTROYED).U(unknown), DROP_RANGE},
      {"vehicle respawn", sGameMessage(MSG_SV_VEHICLE_RESPAWN).U(unknown), DROP_RANGE},
      {"weapon select: soldier", sGameMessage(MSG_SV_WEAPON_SELECT).U(unknown).U(0), DROP_SOLDIER},
      {"weapon select: entry 15", sGameMessage(MSG_SV_WEAPON_SELECT).U(11).U(15), DROP_RANGE},
      {"weapon select: entry 9", sGameMessage(MSG_SV_WEAPON_SELECT).U(11).U(9), DROP_RANGE},
      {"reload: soldier", sGameMessage(MSG_SV_RELOAD).U(unknown), DROP_SOLDIER},
      {"ammo refill: soldier", sGameMessage(MSG_SV_AMMO_REFILL).U(unknown).F(0.5f), DROP_SOLDIER},
      {"health change: soldier", sGameMessage(MSG_SV_HEALTH_CHANGE).U(unknown).F(0.5f), DROP_SOLDIER},
      {"blast damage: soldier", sGameMessage(MSG_SV_BLAST_DAMAGE).U(unknown).U(12).F(0.5f), DROP_SOLDIER},
      {"HK destroyed", sGameMessage(MSG_SV_HK_DESTROYED).U(unknown), DROP_RANGE},
      {"HK respawn", sGameMessage(MSG_SV_HK_RESPAWN).U(unknown), DROP_RANGE},
      {"pickup dropped: soldier", sGameMessage(MSG_SV_PICKUP_DROPPED).U(unknown), DROP_SOLDIER},
      {"pickup taken: soldier", sGameMessage(MSG_SV_PICKUP_TAKEN).U(unknown), DROP_SOLDIER},
      {"HK call result: soldier", sGameMessage(MSG_SV_CALL_HK_RESULT).U(unknown).U(1), DROP_SOLDIER},
  };
  const auto station = [](int id, u32 team, float radius) {
    return sGameMessage(id).U(31).U(team).F(1).F(2).F(3).F(radius);
  };
  for (const int id : {MSG_SV_CREATE_WEAPON_UPLOAD, MSG_SV_CREATE_ENERGY_UPLOAD}) {
    const std::string name = id == MSG_SV_CREATE_WEAPON_UPLOAD ? "weapon upload" : "energy upload";
    rows.push_back({name + ": team 3", station(id, 3, 4), DROP_RANGE});
    rows.push_back({name + ": radius -1", station(id, 1, -1), DROP_RANGE});
    rows.push_back({name + ": radius 20000", station(id, 1, 20000), DROP_RANGE});
  }
  // Every float field of the group, in turn, with each bad value.
  const std::vector<std::pair<sGameMessage, std::vector<int>>> floats = {
      {sGameMessage(MSG_SV_AMMO_REFILL).U(10).F(0.5f), {1}},
      {sGameMessage(MSG_SV_HEALTH_CHANGE).U(10).F(0.5f), {1}},
      {sGameMessage(MSG_SV_BLAST_DAMAGE).U(10).U(12).F(0.5f), {2}},
      {station(MSG_SV_CREATE_WEAPON_UPLOAD, 1, 4), {2, 3, 4, 5}},
      {station(MSG_SV_CREATE_ENERGY_UPLOAD, 1, 4), {2, 3, 4, 5}},
  };
  const std::pair<const char*, float> bad[] = {
      {"NaN", std::numeric_limits<float>::quiet_NaN()},
      {"inf", std::numeric_limits<float>::infinity()},
      {"-inf", -std::numeric_limits<float>::infinity()},
      {"1e30", 1e30f},
  };
  for (const auto& [message, fields] : floats)
    for (const int field : fields)
      for (const auto& [name, value] : bad) {
        sGameMessage m = message;
        m.values[field].f = value;
        rows.push_back(
            {std::string(MessageLayout(GAME_TO_CLIENT, m.id)->name) + " field " + std::to_string(field) + " " + name, m,
             DROP_RANGE});
      }
  return rows;
}

TEST_F(ClientVehicles, AHostileMessageChangesNothingAndCountsItsDrop) {
  cBase::PlayerSlots[2].soldier->minimap = hud.AddMinimapObject(1, false, TEAM_GREEN, true, cVector(0, 0, 0));
  for (const sHostileRow& row : HostileRows()) {
    SCOPED_TRACE(row.what);
    int counts[SERVER_DROP_REASONS];
    for (int r = 0; r < SERVER_DROP_REASONS; ++r) counts[r] = Dropped(eServerDrop(r));
    const std::string before = ClientState();
    Read({row.message});
    EXPECT_EQ(ClientState(), before);
    EXPECT_EQ(HudCalls(), Lines{});
    EXPECT_EQ(Posted(), Lines{});
    EXPECT_EQ(Pending(), Lines{});
    for (int r = 0; r < SERVER_DROP_REASONS; ++r)
      EXPECT_EQ(Dropped(eServerDrop(r)) - counts[r], r == row.reason ? 1 : 0) << "reason " << r;
  }
}

// A message about a soldier that died a moment ago came late: it changes nothing and is no refusal.
TEST_F(ClientVehicles, AMessageAboutASoldierJustReleasedIsPassedOver) {
  sSoldierRecord* s = cBase::PlayerSlots[1].soldier;
  ASSERT_NE(s, nullptr);
  const u32 id = u32(s->id);
  cBase::PlayerSlots[1].soldier = nullptr;
  ReleaseSoldierRecord(s);
  const int before = Dropped(DROP_SOLDIER);
  Read({sGameMessage(MSG_SV_RELOAD).U(id), sGameMessage(MSG_SV_WEAPON_SELECT).U(id).U(0)});
  EXPECT_EQ(Dropped(DROP_SOLDIER), before);
  Read({sGameMessage(MSG_SV_RELOAD).U(999)});
  EXPECT_EQ(Dropped(DROP_SOLDIER), before + 1);
}

// Before this client has the game state (joining, or loading the next map) the server's broadcasts may name soldiers
// that the state is still to bring: early, not wrong. Once the state is in, an unknown soldier is refused.
TEST_F(ClientVehicles, AMessageAboutASoldierBeforeTheGameStateIsPassedOver) {
  const int before = Dropped(DROP_SOLDIER);
  cBase::SceneStateLoaded = 0;
  Read({sGameMessage(MSG_SV_WEAPON_SELECT).U(999).U(1), sGameMessage(MSG_SV_RELOAD).U(999)});
  EXPECT_EQ(Dropped(DROP_SOLDIER), before);
  cBase::SceneStateLoaded = 1;
  Read({sGameMessage(MSG_SV_WEAPON_SELECT).U(999).U(1)});
  EXPECT_EQ(Dropped(DROP_SOLDIER), before + 1);
}

// The server's own client reads what the server sent from the very records it shares: a soldier gone from them by
// the time it reads (killed, released, or the records reset for the next map while a blast was on its way) makes the
// message late. Nothing is applied and nothing is refused.
TEST_F(ClientVehicles, TheServersOwnClientPassesOverASoldierGoneFromTheRecords) {
  IsServer = 1;
  ForgetReleasedSoldiers();  // as the next map's reset does
  const int before = Dropped(DROP_SOLDIER);
  const std::string state = ClientState();
  Read({sGameMessage(MSG_SV_BLAST_DAMAGE).U(999).U(12).F(0.5f), sGameMessage(MSG_SV_HEALTH_CHANGE).U(999).F(0.5f),
        sGameMessage(MSG_SV_RELOAD).U(999)});
  EXPECT_EQ(Dropped(DROP_SOLDIER), before);
  EXPECT_EQ(ClientState(), state);
  // A vehicle unknown to the records stays a refusal there.
  const int range = Dropped(DROP_RANGE);
  Read({sGameMessage(MSG_SV_SEAT_CHANGE).U(11).U(99).U(1)});
  EXPECT_EQ(Dropped(DROP_RANGE), range + 1);
}

}  // namespace
}  // namespace test
