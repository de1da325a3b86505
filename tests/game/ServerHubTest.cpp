// The network hub: the scoreboard objects' bits and runs, the per-client managers, and which replication records
// the server relays and applies: a record goes to the human clients other than its sender and the host, is applied
// to the server's copy unless the server's own client sent it, and is dropped whole when its sender does not
// simulate the object or it carries a bad value.
#include <cmath>
#include <functional>
#include <limits>

#include "game/DeathRules.h"
#include "game/RecordRouting.h"
#include "game/Server.h"
#include "game/ServerDrops.h"
#include "game/ServerValidation.h"
#include "physics/CarControl.h"
#include "physics/PhCar.h"
#include "physics/PhHuman.h"
#include "platform/win/Clock.h"
#include "tests/game/PackerFixture.h"
#include "tests/physics/SoldierFixtures.h"

namespace {

// Reads a run the way a client does and returns its messages as "id:value,value".
std::vector<std::string> ClientReads(cNetBuffer& packed) {
  packed.BeginRead();
  test::Received().clear();
  EXPECT_EQ(packed.ReadUnsignedINT(MSG_CHANNEL_BITS), NET_CHANNEL_GAME);
  ReadMessageRun(packed, GAME_TO_CLIENT, NET_TARGET_SERVER);
  std::vector<std::string> out;
  for (const test::sReceived& r : test::Received()) {
    std::string line = std::to_string(r.message.id) + ":";
    for (int i = 0; i < r.message.valueCount; ++i) line += std::to_string(r.message.GetS(i)) + ",";
    out.push_back(line);
  }
  return out;
}

TEST(ServerScoreboard, BitsPrioritiesAndRuns) {
  test::cTempDir dir;
  logOpen();
  test::RecordAllMessages();
  cNetTeamScoreState team;
  EXPECT_EQ(team.CalculatePriority(), -1);
  cNetBuffer b;
  EXPECT_EQ(team.Pack(&b), 0u);
  team.SetRedScore(0);  // the stored value: nothing to send
  EXPECT_EQ(team.GetMask(), 0u);
  team.SetRespawnClock(1500);
  team.SetRedScore(-5);
  team.SetGreenScore(7);
  EXPECT_EQ(team.GetMask(), 7u);
  EXPECT_EQ(team.CalculatePriority(), 100000);
  ASSERT_EQ(team.Pack(&b), 1u);
  EXPECT_EQ(ClientReads(b), (std::vector<std::string>{"12:1500,", "10:0,-5,", "10:1,7,"}));
  // -5 goes as the sign bit and the magnitude 5 in 15 bits.
  b.BeginRead();
  b.SetReadPosBits(MSG_CHANNEL_BITS + MSG_ID_BITS + 16);
  EXPECT_EQ(b.ReadUnsignedINT(MSG_ID_BITS), u32(MSG_SV_TEAM_SCORE));
  EXPECT_EQ(b.ReadUnsignedINT(2), 0u);
  EXPECT_EQ(b.ReadUnsignedINT(1), 1u);
  EXPECT_EQ(b.ReadUnsignedINT(15), 5u);

  cNetPlayerDeathsState deaths;
  struct sCase {
    int slot, value;
    u32 mask;
  };
  for (const sCase& c : {sCase{31, 4, 1u}, sCase{0, 2, 2u}, sCase{-1, 9, 0u}, sCase{32, 9, 0u}, sCase{31, 0, 1u}}) {
    deaths.ClearMask(0xFFFFFFFFu);
    deaths.Set(c.slot, c.value);
    EXPECT_EQ(deaths.GetMask(), c.mask) << c.slot << " " << c.value;
  }
  deaths.Set(5, 3);
  deaths.Set(31, 6);
  cNetBuffer d;
  ASSERT_EQ(deaths.Pack(&d), 1u);
  // Slot order, whatever the bits' order.
  EXPECT_EQ(ClientReads(d), (std::vector<std::string>{"55:5,3,", "55:31,6,"}));
  ClearGameMessageHandlers();
  logClose();
}

TEST(ServerDrops, CountedPerSenderAndReasonLoggedOnceASecond) {
  test::cTempDir dir;
  logOpen();
  platform::UseManualClock(10000);
  ResetServerDrops();
  for (int i = 0; i < 5; ++i) ServerDrop(3, DROP_OWNER, "soldier record");
  ServerDrop(4, DROP_RANGE, "chat");
  EXPECT_EQ(ServerDropCount(3, DROP_OWNER), 5);
  EXPECT_EQ(ServerDropCount(3, DROP_RANGE), 0);
  EXPECT_EQ(ServerDropCount(4, DROP_RANGE), 1);
  // Senders outside the slots share one count, the dedicated server's own client has its own.
  ServerDrop(-7, DROP_SENDER, "packet");
  ServerDrop(1000, DROP_SENDER, "packet");
  ServerDrop(NET_TARGET_DEDICATED_OWN, DROP_SENDER, "packet");
  EXPECT_EQ(ServerDropCount(-7, DROP_SENDER), 2);
  EXPECT_EQ(ServerDropCount(NET_TARGET_DEDICATED_OWN, DROP_SENDER), 1);
  platform::AdvanceManualClock(1000);
  ServerDrop(3, DROP_OWNER, "car record");
  ServerDrop(3, eServerDrop(99), "x");  // a reason out of the table is ignored
  logClose();
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find("Server dropped soldier record from 3: owner (0 more not logged)"), std::string::npos);
  EXPECT_NE(log.find("Server dropped car record from 3: owner (4 more not logged)"), std::string::npos);
  EXPECT_NE(log.find("Server dropped chat from 4: range"), std::string::npos);
  size_t lines = 0;
  for (size_t at = log.find("from 3:"); at != std::string::npos; at = log.find("from 3:", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u);
  platform::UseSystemClock();
  ResetServerDrops();
}

// The fixture game: slot 0 the host (a human, on this machine), slots 1 and 2 remote humans, slot 3 a bot.
// Soldiers 10..13 are theirs; car 20 is driven by slot 1's soldier, car 21 has no driver; HK 30 flies for the server.
class ServerHub : public test::cPackerTest {
 protected:
  void SetUp() override {
    cPackerTest::SetUp();
    platform::UseManualClock(50000);
    ResetServerDrops();
    LocalPlayerSlot = 0;
    hub.Init();
    for (int slot = 0; slot < 4; ++slot) soldiers[slot] = HubSoldier(slot, 10 + slot, slot == 3, slot == 1 || slot == 2);
    for (int slot = 0; slot < 3; ++slot) {
      hub.AddClient(slot);
      hub.EnableClient(slot);
    }
    for (int n = 10; n < 14; ++n) hub.AddSoldierToManagers(n);
    driven = Vehicle(20, "Car", cVector(5, 0, 5));
    driven->physObject->id = 20;
    Car(driven)->seats[CAR_DRIVER] = soldiers[1]->control;
    free = Vehicle(21, "Car", cVector(-5, 0, 5));
    free->physObject->id = 21;
    ASSERT_EQ(cBase::AddHk(30, 0, 10, 0, 0, 0, 1, 30), 30);
  }
  void TearDown() override {
    Car(driven)->seats[CAR_DRIVER] = nullptr;
    hub.Done();
    IsDedicatedServer = 0;
    LocalPlayerSlot = -1;
    ResetServerDrops();
    platform::UseSystemClock();
    cPackerTest::TearDown();
  }
  sSoldierRecord* HubSoldier(int slot, int number, bool bot, bool remote) {
    sSoldierRecord* s = Soldier(slot, number, TEAM_RED, cVector(float(slot) * 2, 0, 0), bot);
    s->control->DetachPointer(reinterpret_cast<void**>(&s->control));
    s->control = nullptr;
    cPhHuman* body = barracks.Soldier(u32(number), cVector(float(slot) * 2, 0, -3), remote, true);
    body->Human()->AttachPointer(reinterpret_cast<void**>(&s->control));
    s->objectNumber = number;
    return s;
  }
  float Damage(int slot) const { return soldiers[slot]->control->GetBody()->damage; }

  // One box from the sender holding the packed record.
  void Send(int sender, cNetRecord& record) {
    record.SetEnable(true);
    cNetBuffer b;
    record.Pack(&b);
    b.BeginRead();
    SendRaw(sender, b);
  }
  void SendRaw(int sender, const cNetBuffer& b) {
    sNetMessage box;
    box.target = sender;
    box.inUse = 1;
    box.buffer = b;
    sNetDatas datas;
    datas.count = 1;
    datas.first = &box;
    hub.DispatchPackets(&datas);
    EXPECT_EQ(box.inUse, 0);
  }
  // The clients whose managers hold a pending change for the object.
  std::vector<int> RelayedTo(u32 channel, int number) {
    std::vector<int> out;
    for (int slot = 0; slot < MAX_NET_CLIENTS; ++slot) {
      bool pending = false;
      const auto scan = [&](auto& manager) {
        for (int i = 0; i < manager.SLOTS; ++i)
          if (manager.Slot(i).GetID() == number && manager.Slot(i).GetMask()) pending = true;
      };
      if (channel == NET_CHANNEL_CAR) scan(hub.Cars(slot));
      if (channel == NET_CHANNEL_HUMAN) scan(hub.Soldiers(slot));
      if (channel == NET_CHANNEL_HK) scan(hub.Hks(slot));
      if (pending) out.push_back(slot);
    }
    return out;
  }
  // No pending change in any manager, no damage on any soldier.
  void Fresh() {
    ClearRelays();
    for (sSoldierRecord* s : soldiers) s->control->GetBody()->damage = 0;
    ResetServerDrops();
  }
  void ClearRelays() {
    for (int slot = 0; slot < MAX_NET_CLIENTS; ++slot) {
      for (int i = 0; i < 16; ++i) hub.Cars(slot).Slot(i).ClearMask(0xFFFFFFFFu);
      for (int i = 0; i < 64; ++i) hub.Soldiers(slot).Slot(i).ClearMask(0xFFFFFFFFu);
      for (int i = 0; i < 2; ++i) hub.Hks(slot).Slot(i).ClearMask(0xFFFFFFFFu);
    }
  }
  int Drops(int sender) {
    int n = 0;
    for (int r = 0; r < SERVER_DROP_REASONS; ++r) n += ServerDropCount(sender, eServerDrop(r));
    return n;
  }

  test::sBarracks barracks;
  cServer hub;
  sSoldierRecord* soldiers[4] = {};
  sVehicleRecord* driven = nullptr;
  sVehicleRecord* free = nullptr;
};

void SoldierRecord(cNetwork_Human& r, int number, float damage, s32 attacker = 0,
                   cVector position = cVector(1, 0, 1)) {
  r.SetID(number);
  r.state.position = position;
  r.state.damage = damage;
  r.state.lastAttacker = attacker;
  r.AddMask(cNetwork_Human::POSITION | cNetwork_Human::DAMAGE);
}

TEST_F(ServerHub, RecordsGoToTheOtherHumanClientsAndTheServersCopy) {
  struct sCase {
    const char* name;
    int sender;
    u32 channel;
    int number;
    std::vector<int> relayedTo;
    int appliedSlot;  // the soldier whose body took the damage, -1 none
  };
  const std::vector<sCase> cases = {
      {"a remote client's own soldier", 1, NET_CHANNEL_HUMAN, 11, {2}, 1},
      {"the car its soldier drives", 1, NET_CHANNEL_CAR, 20, {2}, -1},
      {"the host's own soldier: simulated here already", 0, NET_CHANNEL_HUMAN, 10, {1, 2}, -1},
      {"a bot's soldier from the host", 0, NET_CHANNEL_HUMAN, 13, {1, 2}, -1},
      {"an HK from the host", 0, NET_CHANNEL_HK, 30, {1, 2}, -1},
      {"a car without a driver from the host", 0, NET_CHANNEL_CAR, 21, {1, 2}, -1},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.channel == NET_CHANNEL_HUMAN) {
      cNetwork_Human r;
  SoldierRecord(r, c.number, 10);
      Send(c.sender, r);
    } else if (c.channel == NET_CHANNEL_CAR) {
      cNetwork_Car r;
      r.SetID(c.number);
      r.state.steering = 0.5f;
      r.AddMask(cNetwork_Car::STEERING);
      Send(c.sender, r);
    } else {
      cNetwork_Hk r;
      r.SetID(c.number);
      r.state.dying = 1;
      r.AddMask(cNetwork_Hk::DYING);
      Send(c.sender, r);
    }
    EXPECT_EQ(RelayedTo(c.channel, c.number), c.relayedTo);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(Damage(slot), slot == c.appliedSlot ? 10.0f : 0.0f) << slot;
    EXPECT_EQ(Drops(c.sender), 0);
  }
  // What the relay carries is what the sender wrote.
  const cNetwork_Human* copy = nullptr;
  for (int i = 0; i < 64; ++i)
    if (hub.Soldiers(2).Slot(i).GetID() == 13) copy = &hub.Soldiers(2).Slot(i);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->state.position, cVector(1, 0, 1));
  EXPECT_EQ(copy->state.damage, 10.0f);
}

// A car left far from its spawn point wears down with nobody as its attacker (-1): the host's record of that state
// still reaches the joined clients, and nothing is refused.
TEST_F(ServerHub, TheWearDownOfAnAbandonedCarReachesTheJoinedClients) {
  cPhObject* body = free->physObject;
  body->maxDamage = 100.0f;
  body->position = free->spawnPosition + cVector(0, 0, 100);
  for (const u32 t : {1000u, 2200u}) {
    cGameEngine::SimulatedTime = t;
    for (sBaseRecord* b = cBase::Bases; b; b = b->next) UpdateVehicleDeaths(b->vehicles, b);
  }
  ASSERT_GT(body->damage, 0.0f);
  // The state as the car's own packer writes it.
  cNetwork_Car r;
  r.SetID(21);
  r.state.damage = body->damage;
  r.state.lastAttacker = s32(body->lastAttacker);
  r.AddMask(cNetwork_Car::DAMAGE);
  EXPECT_EQ(r.state.lastAttacker, -1);
  Send(0, r);
  EXPECT_EQ(RelayedTo(NET_CHANNEL_CAR, 21), (std::vector<int>{1, 2}));
  EXPECT_EQ(Drops(0), 0);
  const cNetwork_Car* copy = nullptr;
  for (int i = 0; i < 16; ++i)
    if (hub.Cars(1).Slot(i).GetID() == 21) copy = &hub.Cars(1).Slot(i);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->state.damage, body->damage);
  EXPECT_EQ(copy->state.lastAttacker, -1);

  // The joined client applies the relayed state to its copy of the car, a body it does not simulate.
  IsServer = 0;
  LocalPlayerSlot = 1;
  cPhCar remote(21);
  remote.maxDamage = 100.0f;
  free->physObject = &remote;
  cNetwork_Car relayed;
  relayed.SetID(21);
  relayed.state = copy->state;
  relayed.AddMask(copy->GetMask());
  Send(NET_TARGET_SERVER, relayed);
  free->physObject = body;
  EXPECT_EQ(remote.damage, body->damage);
  EXPECT_EQ(remote.lastAttacker, 0xFFFFFFFFu);
}

TEST_F(ServerHub, TheDedicatedServersOwnClientIsRelayedNotApplied) {
  IsDedicatedServer = 1;
  LocalPlayerSlot = -1;
  cNetwork_Human r;
  SoldierRecord(r, 13, 10);
  Send(NET_TARGET_DEDICATED_OWN, r);
  EXPECT_EQ(RelayedTo(NET_CHANNEL_HUMAN, 13), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Damage(3), 0.0f);
  // On a dedicated server a client in slot 0 is remote: its soldier's record is applied.
  cNetwork_Human own;
  SoldierRecord(own, 10, 10);
  Send(0, own);
  EXPECT_EQ(Damage(0), 10.0f);
}

// Records on their way when the sender stopped simulating the object (its soldier died, its driver left the car)
// are dropped without a refusal for a moment; after that, or for an object the sender never had, they are refused.
TEST_F(ServerHub, RecordsOfAnObjectJustLeftAreStaleNotRefused) {
  struct sCase {
    const char* name;
    int sender;
    u32 channel;
    int number;
    std::function<void()> leave, back;
    int refusedLater = 1;  // the server's own client is never refused: its records only race the server's own
  };
  sPlayerSlot& remote = cBase::PlayerSlots[1];
  sPlayerSlot& host = cBase::PlayerSlots[0];
  const std::vector<sCase> cases = {
      {"a remote client's soldier that died", 1, NET_CHANNEL_HUMAN, 11, [&] { remote.soldier = nullptr; },
       [&] { remote.soldier = soldiers[1]; }},
      {"the host's soldier that died", 0, NET_CHANNEL_HUMAN, 10, [&] { host.soldier = nullptr; },
       [&] { host.soldier = soldiers[0]; }, 0},
      {"a car its driver left", 1, NET_CHANNEL_CAR, 20, [&] { Car(driven)->seats[CAR_DRIVER] = nullptr; },
       [&] { Car(driven)->seats[CAR_DRIVER] = soldiers[1]->control; }},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const auto send = [&] {
      if (c.channel == NET_CHANNEL_HUMAN) {
        cNetwork_Human r;
        SoldierRecord(r, c.number, 0);
        Send(c.sender, r);
      } else {
        cNetwork_Car r;
        r.SetID(c.number);
        r.AddMask(cNetwork_Car::STEERING);
        Send(c.sender, r);
      }
    };
    send();
    c.leave();
    ClearRelays();
    platform::AdvanceManualClock(RECORD_STALE_MS);
    send();
    EXPECT_EQ(Drops(c.sender), 0);
    EXPECT_TRUE(RelayedTo(c.channel, c.number).empty());
    platform::AdvanceManualClock(1);
    send();
    EXPECT_EQ(ServerDropCount(c.sender, DROP_OWNER), c.refusedLater);
    EXPECT_TRUE(RelayedTo(c.channel, c.number).empty());
    c.back();
  }
  // Another client's record of the same soldier is refused at once.
  cNetwork_Human r;
  SoldierRecord(r, 11, 0);
  Send(1, r);
  remote.soldier = nullptr;
  Send(2, r);
  EXPECT_EQ(ServerDropCount(2, DROP_OWNER), 1);
  // A soldier that died before any record of it was taken: its own client's record is stale, another's refused.
  ResetServerDrops();
  soldiers[1]->state = RECORD_TO_REMOVE;
  Send(1, r);
  EXPECT_EQ(Drops(1), 0);
  Send(2, r);
  EXPECT_EQ(ServerDropCount(2, DROP_OWNER), 1);
  soldiers[1]->state = RECORD_BUILT;
  // Killed at its spawn and already gone from the records before any record of it was taken: its own client's
  // record is stale for the moment, another's refused, and its own refused after the moment.
  ResetServerDrops();
  ClearRelays();
  const int number = soldiers[1]->objectNumber;
  NoteSlotSoldierGone(1, number);
  soldiers[1]->objectNumber = 200;  // its record was released and taken by another object
  Send(1, r);
  EXPECT_EQ(Drops(1), 0);
  Send(2, r);
  EXPECT_EQ(ServerDropCount(2, DROP_OWNER), 1);
  platform::AdvanceManualClock(RECORD_STALE_MS + 1);
  Send(1, r);
  EXPECT_EQ(ServerDropCount(1, DROP_OWNER), 1);
  EXPECT_TRUE(RelayedTo(NET_CHANNEL_HUMAN, 11).empty());
  soldiers[1]->objectNumber = number;
  remote.soldier = soldiers[1];
  // The team balance takes the bot out while the host still sends its soldier's records: stale, from anyone.
  ResetServerDrops();
  sPlayerSlot& bot = cBase::PlayerSlots[3];
  const sPlayerSlot kept = bot;
  bot = sPlayerSlot{};
  soldiers[3]->state = RECORD_TO_REMOVE;
  SoldierRecord(r, 13, 0);
  Send(0, r);
  Send(2, r);
  EXPECT_EQ(Drops(0) + Drops(2), 0);
  EXPECT_TRUE(RelayedTo(NET_CHANNEL_HUMAN, 13).empty());
  soldiers[3]->state = RECORD_BUILT;
  bot = kept;
  // A new soldier the server made for the remote client, whose creation the server's own client has not read yet:
  // its own client, which heard of it first, already sends; stale from it for the moment, refused from another.
  ResetServerDrops();
  ClearRelays();
  sServerSlotState& flight = ServerSlots[1];
  flight.soldierInFlight = 1;
  flight.soldierCreatedAt = timeGetTime();
  flight.soldierInFlightId = 60000;
  flight.soldierInFlightNumber = 30;
  SoldierRecord(r, 30, 0);
  Send(1, r);
  EXPECT_EQ(Drops(1), 0);
  Send(2, r);
  EXPECT_EQ(ServerDropCount(2, DROP_OWNER), 1);
  platform::AdvanceManualClock(FULL_STATE_HOLD_MS);
  Send(1, r);
  EXPECT_EQ(ServerDropCount(1, DROP_OWNER), 1);
  EXPECT_TRUE(RelayedTo(NET_CHANNEL_HUMAN, 30).empty());
  flight = sServerSlotState{};
}

TEST_F(ServerHub, HostileRecordsAreDroppedWhole) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct sCase {
    const char* name;
    int sender;
    u32 channel;
    int number;
    float damage;
    s32 attacker;
    cVector position;
    eServerDrop reason;
  };
  const cVector at(1, 0, 1);
  const std::vector<sCase> cases = {
      {"another player's soldier", 1, NET_CHANNEL_HUMAN, 12, 10, 0, at, DROP_OWNER},
      {"a bot's soldier", 1, NET_CHANNEL_HUMAN, 13, 10, 0, at, DROP_OWNER},
      {"the host's soldier", 2, NET_CHANNEL_HUMAN, 10, 10, 0, at, DROP_OWNER},
      {"an unknown soldier", 1, NET_CHANNEL_HUMAN, 99, 10, 0, at, DROP_OWNER},
      {"soldier 0", 1, NET_CHANNEL_HUMAN, 0, 10, 0, at, DROP_OWNER},
      {"a car another player drives", 2, NET_CHANNEL_CAR, 20, 10, 0, at, DROP_OWNER},
      {"a car nobody drives", 1, NET_CHANNEL_CAR, 21, 10, 0, at, DROP_OWNER},
      {"an unknown car", 1, NET_CHANNEL_CAR, 77, 10, 0, at, DROP_OWNER},
      {"an HK", 1, NET_CHANNEL_HK, 30, 10, 0, at, DROP_OWNER},
      {"a NaN car axis", 1, NET_CHANNEL_CAR, 20, 10, 0, cVector(nan, 0, 0), DROP_RECORD},
      {"a car axis of 1e30", 1, NET_CHANNEL_CAR, 20, 10, 0, cVector(0, 1e30f, 0), DROP_RECORD},
      {"a NaN damage", 1, NET_CHANNEL_HUMAN, 11, nan, 0, at, DROP_RECORD},
      {"an infinite soldier damage", 1, NET_CHANNEL_HUMAN, 11, inf, 0, at, DROP_RECORD},
      {"a negative car damage", 1, NET_CHANNEL_CAR, 20, -5, 0, at, DROP_RECORD},
      {"1e30 damage", 1, NET_CHANNEL_HUMAN, 11, 1e30f, 0, at, DROP_RECORD},
      {"negative damage (healing)", 1, NET_CHANNEL_HUMAN, 11, -50, 0, at, DROP_RECORD},
      {"damage above the bound", 1, NET_CHANNEL_HUMAN, 11, 200000, 0, at, DROP_RECORD},
      {"an attacker that names nothing", 1, NET_CHANNEL_HUMAN, 11, 10, 0x7FFFFFFF, at, DROP_RECORD},
      {"an attacker slot past the table", 1, NET_CHANNEL_HUMAN, 11, 10, 33, at, DROP_RECORD},
      {"a car attacker tag past its range", 1, NET_CHANNEL_CAR, 20, 10, 0x20010000, at, DROP_RECORD},
      {"sender 32", 32, NET_CHANNEL_HUMAN, 11, 10, 0, at, DROP_SENDER},
      {"sender 47", 47, NET_CHANNEL_HUMAN, 11, 10, 0, at, DROP_SENDER},
      {"sender -7", -7, NET_CHANNEL_HUMAN, 11, 10, 0, at, DROP_SENDER},
      {"a slot without a player", 5, NET_CHANNEL_HUMAN, 11, 10, 0, at, DROP_SENDER},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.channel == NET_CHANNEL_HUMAN) {
      cNetwork_Human r;
  SoldierRecord(r, c.number, c.damage, c.attacker, c.position);
      Send(c.sender, r);
    } else if (c.channel == NET_CHANNEL_CAR) {
      cNetwork_Car r;
      r.SetID(c.number);
      r.state.damage = c.damage;
      r.state.lastAttacker = c.attacker;
      r.state.xAxis = c.position;
      r.AddMask(cNetwork_Car::DAMAGE | cNetwork_Car::X_AXIS);
      Send(c.sender, r);
    } else {
      cNetwork_Hk r;
      r.SetID(c.number);
      r.AddMask(cNetwork_Hk::DYING);
      Send(c.sender, r);
    }
    EXPECT_EQ(ServerDropCount(c.sender, c.reason), 1);
    EXPECT_EQ(Drops(c.sender), 1);
    EXPECT_TRUE(RelayedTo(c.channel, c.number).empty());
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(Damage(slot), 0.0f) << slot;
  }
  // A record cut short inside its fields, and a box with less than a channel.
  ResetServerDrops();
  cNetBuffer cut;
  cut.WriteUnsignedINT(NET_CHANNEL_HUMAN, 2);
  cut.WriteUnsignedINT(11, 8);
  cut.WriteUnsignedINT(cNetwork_Human::DAMAGE, 11);
  cut.WriteUnsignedINT(0, 7);
  cut.BeginRead();
  SendRaw(1, cut);
  EXPECT_EQ(ServerDropCount(1, DROP_RECORD), 1);
  cNetBuffer bit;
  bit.WriteBit(true);
  bit.BeginRead();
  SendRaw(1, bit);
  EXPECT_EQ(Drops(1), 1);
  EXPECT_TRUE(RelayedTo(NET_CHANNEL_HUMAN, 11).empty());
}

TEST_F(ServerHub, ManagersAndScoreboardsPerClient) {
  // Added once, whatever the number of calls; out-of-range slots are ignored.
  hub.AddClient(1);
  hub.AddClient(-1);
  hub.AddClient(MAX_NET_CLIENTS);
  hub.EnableClient(63);
  EXPECT_TRUE(hub.IsAdded(1));
  EXPECT_FALSE(hub.IsAdded(3));
  EXPECT_EQ(hub.Soldiers(1).GetID(), 1);
  EXPECT_TRUE(hub.Soldiers(1).Slot(0).GetEnable());
  EXPECT_FALSE(hub.Soldiers(3).Slot(0).GetEnable());
  // Soldiers are bound in every client's manager, and leave all of them.
  int bound = 0;
  for (int i = 0; i < 64; ++i) bound += hub.Soldiers(40).Slot(i).GetID() == 12;
  EXPECT_EQ(bound, 1);
  hub.RemoveSoldierFromManagers(12);
  for (int i = 0; i < 64; ++i) EXPECT_NE(hub.Soldiers(40).Slot(i).GetID(), 12);
  // Cars and HKs relayed to a client leave its manager when cleared.
  cNetwork_Car car;
  car.SetID(20);
  car.AddMask(cNetwork_Car::STEERING);
  Send(1, car);
  ASSERT_EQ(RelayedTo(NET_CHANNEL_CAR, 20), std::vector<int>{2});
  hub.ClearCarFromManagers(20);
  EXPECT_TRUE(RelayedTo(NET_CHANNEL_CAR, 20).empty());
  cNetwork_Hk hk;
  hk.SetID(30);
  hk.AddMask(cNetwork_Hk::DYING);
  Send(0, hk);
  ASSERT_EQ(RelayedTo(NET_CHANNEL_HK, 30), (std::vector<int>{1, 2}));
  hub.ClearHkFromManagers(30);
  EXPECT_TRUE(RelayedTo(NET_CHANNEL_HK, 30).empty());
  // Scores reach every client's objects, and only when they change.
  hub.SetPlayerScore(31, 4);
  hub.SetPlayerDeaths(2, 1);
  hub.SetGreenScore(0);
  hub.SetRedScore(3);
  for (int slot : {0, 47}) {
    EXPECT_EQ(hub.PlayerScores(slot).GetMask(), 1u);
    EXPECT_EQ(hub.PlayerScores(slot).Get(31), 4);
    EXPECT_EQ(hub.PlayerDeaths(slot).GetMask(), 1u << 3);
    EXPECT_EQ(hub.TeamScores(slot).GetMask(), u32(cNetTeamScoreState::RED_SCORE));
  }
  hub.RemoveClient(1);
  EXPECT_FALSE(hub.IsAdded(1));
}

// A client applies a record to its own copy only when the object is found, built and has its body and control.
TEST_F(ServerHub, AClientAppliesRecordsToBuiltObjectsOnly) {
  IsServer = 0;
  LocalPlayerSlot = 1;
  cNetwork_Human r;
  SoldierRecord(r, 12, 10);
  Send(NET_TARGET_SERVER, r);
  EXPECT_EQ(Damage(2), 10.0f);
  soldiers[3]->state = RECORD_WAITING;
  cNetwork_Human waiting;
  SoldierRecord(waiting, 13, 10);
  Send(NET_TARGET_SERVER, waiting);
  EXPECT_EQ(Damage(3), 0.0f);
  // A car without its car body, one without a world object, an HK without its control: passed over.
  cNetwork_Car car;
  car.SetID(20);
  car.AddMask(cNetwork_Car::STEERING);
  Send(NET_TARGET_SERVER, car);
  cPhObject* body = free->physObject;
  free->physObject = nullptr;
  car.SetID(21);
  car.AddMask(cNetwork_Car::STEERING);
  Send(NET_TARGET_SERVER, car);
  free->physObject = body;
  cNetwork_Hk hk;
  hk.SetID(30);
  hk.AddMask(cNetwork_Hk::DYING);
  Send(NET_TARGET_SERVER, hk);
  // Nothing is relayed from a client, and a client takes nothing from another client.
  EXPECT_TRUE(RelayedTo(NET_CHANNEL_HUMAN, 12).empty());
  cNetwork_Human forged;
  SoldierRecord(forged, 12, 20);
  Send(2, forged);
  EXPECT_EQ(Damage(2), 10.0f);
  EXPECT_EQ(ServerDropCount(2, DROP_SENDER), 1);
}

TEST(RecordRouting, AttackerIds) {
  for (const s32 id : {-1, 0, 1, 32, 0x10000000, 0x100000FF, 0x20000010, 0x3000FFFF})
    EXPECT_TRUE(AttackerIdPlausible(id)) << std::hex << id;
  for (const s32 id : {-2, 33, 0x0FFFFFFF, 0x10010000, 0x40000000, s32(0x80000001)})
    EXPECT_FALSE(AttackerIdPlausible(id)) << std::hex << id;
}

}  // namespace
