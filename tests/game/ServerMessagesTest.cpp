// The server's messages: the fan-out of broadcast runs, the map change, the vehicle rules with their bot eviction,
// and every message of both directions packed and read back.
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/PackerFixture.h"

namespace {

using test::Bits;
using test::Received;

// Drives the server's send functions, flushes their message buffers through a recording network
// and checks the runs that leave, as raw bits or read back into messages. A send function only
// adds to a buffer; the flush makes runs of it, and ServerBroadcastMode decides whether a
// broadcast goes out as one run or as a copy for each ready human slot. The helpers here fill
// player slots, seat soldiers and turn messages and seats into text for comparison. The buffers,
// the mode and the player slots are global, so a test that turns the mode off to read back single
// runs turns it on again before it sends on.
class ServerMessages : public test::cPackerTest {
 protected:
  void Use(int slot, bool ready, bool bot = false) {
    sPlayerSlot& p = cBase::PlayerSlots[slot];
    std::snprintf(p.name, sizeof(p.name), "P%d", slot);
    p.receivesBroadcasts = ready;
    p.bot = bot;
  }
  // The broadcast run so far, sent once to every client and read back.
  std::vector<sGameMessage> Broadcast() {
    // With the mode off the run leaves once. Left on, it would leave once for each ready human
    // slot: two ready slots would give each message twice, no ready slot none at all.
    ServerBroadcastMode = 0;
    FlushServerMessage(&network, &ServerBroadcastMessage);
    ServerBroadcastMode = 1;
    // Messages read back by an earlier call would otherwise be returned again.
    Received().clear();
    for (const test::sSentRun& r : sent.runs) test::ReadRun(test::FromBits(r.bits), GAME_TO_CLIENT, -1);
    sent.runs.clear();
    std::vector<sGameMessage> out;
    for (const test::sReceived& r : Received()) out.push_back(r.message);
    return out;
  }
  // Values print as their raw unsigned bits, so -5 shows as 4294967291 and a float as its bit
  // pattern. Texts come after all values, wherever the layout puts them between the fields.
  static std::string Describe(const sGameMessage& m) {
    std::string s = std::to_string(m.id) + ":";
    for (int i = 0; i < m.valueCount; ++i) s += " " + std::to_string(m.values[i].u);
    for (int i = 0; i < m.textCount; ++i) s += " '" + std::string(m.GetText(i)) + "'";
    return s;
  }
  // Who sits where, by soldier id ("-" a free seat), as the seat orders applied on this machine left the car.
  std::string Seats(const sVehicleRecord* v) {
    std::string out;
    for (int seat = 0; seat < CAR_SEATS; ++seat) {
      const cObjectControl* c = Car(v)->GetPassanger(car_passanger(seat));
      // A control that belongs to no soldier record also shows as a free seat.
      const sSoldierRecord* s = c ? cBase::FindSoldierByControl(c) : nullptr;
      out += (seat ? " " : "") + (s ? std::to_string(s->id) : std::string("-"));
    }
    return out;
  }
  // Seats a soldier directly, without the server's rules and without a message. The car's seat and
  // the two fields of the record must be set together, since the rules read inVehicle too.
  void Seat(sSoldierRecord* s, sVehicleRecord* v, int seat) {
    // A failed ASSERT leaves only this helper, before the record is touched; the calling test goes
    // on.
    ASSERT_TRUE(Armed(s)->EnterVehicle(Car(v), seat));
    s->vehicle = v;
    s->inVehicle = 1;
  }
};

// Keeps the order of sending, so comparing with a list of slots checks the order as well.
std::vector<int> Targets(const std::vector<test::sSentRun>& runs, const char* via) {
  std::vector<int> out;
  for (const test::sSentRun& r : runs)
    if (r.via == std::string(via)) out.push_back(r.target);
  return out;
}

TEST_F(ServerMessages, BroadcastReachesReadyHumanSlotsTargetedOneSlot) {
  Use(0, true);
  Use(1, true, true);  // a bot
  Use(2, false);       // in use, without the full game state yet
  Use(3, true);
  ServerSendVehicleDestroyed(&network, &ServerBroadcastMessage, 7);
  FlushServerMessage(&network, &ServerBroadcastMessage);
  // The whole run bit for bit: channel in 2 bits, message id in 6, vehicle id in 16 and the
  // closing id 0 in 6, 30 bits in all.
  const std::string run = Bits(3, 2) + Bits(MSG_SV_VEHICLE_DESTROYED, 6) + Bits(7, 16) + Bits(0, 6);
  // Slot 1 is left out as a bot and slot 2 as not ready.
  ASSERT_EQ(Targets(sent.runs, "server"), (std::vector<int>{0, 3}));
  for (const test::sSentRun& r : sent.runs) {
    EXPECT_EQ(r.bits, run);
    EXPECT_EQ(r.kind, 0u);
  }
  // The flush leaves the buffer ready for the next run: empty, and addressed to all again.
  EXPECT_EQ(ServerBroadcastMessage.buffer.GetSizeBits(), 0);
  EXPECT_EQ(ServerBroadcastMessage.target, NET_TARGET_ALL);
  // On a dedicated server once more to its own client.
  sent.runs.clear();
  IsDedicatedServer = 1;
  ServerSendVehicleDestroyed(&network, &ServerBroadcastMessage, 7);
  FlushServerMessage(&network, &ServerBroadcastMessage);
  EXPECT_EQ(Targets(sent.runs, "server"), (std::vector<int>{0, 3}));
  EXPECT_EQ(Targets(sent.runs, "dedicated"), std::vector<int>{NET_TARGET_DEDICATED_OWN});
  EXPECT_EQ(sent.runs.back().bits, run);
  // With broadcast mode off a targeted run reaches its one slot.
  sent.runs.clear();
  ServerBroadcastMode = 0;
  // Slot 2 is not ready for broadcasts, yet a run aimed at it arrives: readiness filters only the
  // broadcast copies.
  ServerTargetedMessage.target = 2;
  ServerSendGameOver(&network, &ServerTargetedMessage, 1, TEAM_GREEN);
  FlushServerMessage(&network, &ServerTargetedMessage);
  EXPECT_EQ(Targets(sent.runs, "server"), std::vector<int>{2});
  // Sending the game over also records the reason and the winner on the server itself.
  EXPECT_EQ(GameOverReason, 1);
  EXPECT_EQ(GameOverWinner, TEAM_GREEN);
  // Without a running server nothing leaves, and the buffer is emptied all the same.
  sent.runs.clear();
  network.ServerActive = false;
  ServerSendGameOver(&network, &ServerTargetedMessage, 1, TEAM_GREEN);
  FlushServerMessage(&network, &ServerTargetedMessage);
  EXPECT_TRUE(sent.runs.empty());
  EXPECT_EQ(ServerTargetedMessage.buffer.GetSizeBits(), 0);
}

TEST_F(ServerMessages, ChangeMapGoesToEverySlotInTurnThenChangesTheMapOnce) {
  // None of the three would get a broadcast: two are not ready and one is a bot. The map change
  // has to reach them all the same.
  Use(0, false);
  Use(4, true, true);
  Use(9, false);
  // No flush follows, because this function sends its runs itself, one for each slot in use.
  ServerSendChangeMap(&network, &ServerTargetedMessage, "Demo");
  EXPECT_EQ(Targets(sent.runs, "server"), (std::vector<int>{0, 4, 9}));
  // The name travels as 8-bit characters closed by a zero: 2 + 6 + 4 * 8 + 8 + 6 = 54 bits for
  // "Demo".
  for (const test::sSentRun& r : sent.runs)
    EXPECT_EQ(r.bits, Bits(3, 2) + Bits(MSG_SV_CHANGE_MAP, 6) + test::Bits('D', 8) + Bits('e', 8) + Bits('m', 8) +
                          Bits('o', 8) + Bits(0, 8) + Bits(0, 6));
  // Slots 0 and 9 started out as not ready; the map change itself sets the flag.
  for (const int slot : {0, 4, 9}) EXPECT_EQ(cBase::PlayerSlots[slot].receivesBroadcasts, 1);
  EXPECT_EQ(ServerBroadcastMode, 1);
  ASSERT_NE(cBase::NewestLoginCopy(), nullptr);
  EXPECT_STREQ(cBase::NewestLoginCopy()->mapName, "Demo");
  // The copies hang on cBase and would outlive this test.
  cBase::FreeLoginCopies();
}

TEST_F(ServerMessages, EnterVehicleSeatsOrEvictsTheLastBot) {
  sSoldierRecord* human = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
  sSoldierRecord* botA = Soldier(1, 11, TEAM_RED, cVector(0, 0, 2), true);
  sSoldierRecord* botB = Soldier(2, 12, TEAM_RED, cVector(0, 0, 2), true);
  // The mask 0b11 gives the car two seats, 0 and 1. It stands 2 m from the human and about 2.8 m
  // from both bots.
  sVehicleRecord* v = Vehicle(5, "Car", cVector(2, 0, 0), TEAM_RED, 0b11);
  // A free seat: the first one of the mask.
  ServerEnterVehicle(&network, &ServerBroadcastMessage, 10, 5);
  EXPECT_EQ(Seats(v), "10 - - - - - - -");
  EXPECT_EQ(human->vehicle, v);
  std::vector<sGameMessage> got = Broadcast();
  ASSERT_EQ(got.size(), 1u);
  // Message 14 carries soldier, vehicle and seat: soldier 10 took seat 0 of vehicle 5.
  EXPECT_EQ(Describe(got[0]), "14: 10 5 0");
  ApplyVehicleExit(10, 5);
  ASSERT_EQ(Seats(v), "- - - - - - - -");
  // The exit above was applied without the server's rules, so the record is cleared by hand; a
  // leftover inVehicle would get the next request refused.
  human->vehicle = nullptr;
  human->inVehicle = 0;
  // Both seats taken by bots: the human's request takes out the last bot found and does not seat the human.
  Seat(botA, v, CAR_DRIVER);
  Seat(botB, v, CAR_GUNNER);
  ServerEnterVehicle(&network, &ServerBroadcastMessage, 10, 5);
  // Bot 12 in seat 1 is put out and bot 11 keeps seat 0. The human has to ask again to get the
  // freed seat.
  EXPECT_EQ(Seats(v), "11 - - - - - - -");
  got = Broadcast();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Describe(got[0]), "15: 12 5");
  // A bot's request for a vehicle full of bots, and anyone's for a vehicle full of humans, write nothing.
  botB->vehicle = nullptr;
  Seat(botB, v, CAR_GUNNER);
  // About 2.2 m from the car, nearer than the human who was let in, so it is the full car that
  // turns this bot away and not the distance.
  sSoldierRecord* botC = Soldier(3, 13, TEAM_RED, cVector(0, 0, 1), true);
  ServerEnterVehicle(&network, &ServerBroadcastMessage, 13, 5);
  // Clearing the flags turns the same two seated soldiers into humans, who are not evicted for
  // another human.
  cBase::PlayerSlots[1].bot = cBase::PlayerSlots[2].bot = 0;
  ServerEnterVehicle(&network, &ServerBroadcastMessage, 10, 5);
  // One check covers both requests, as whatever either had written would still be in the buffer.
  EXPECT_TRUE(Broadcast().empty());
  EXPECT_EQ(Seats(v), "11 12 - - - - - -");
  // The rules: reach, class, a seated soldier, a dead vehicle.
  ApplyVehicleExit(11, 5);
  // Seat 0 is free from here on, so the refusals below cannot come from a full car.
  botA->vehicle = nullptr;
  botA->inVehicle = 0;
  // Each row breaks one rule, and its reset restores the state before the next row. In the first
  // the human stands at x = 6.5 and the car at x = 2, hence 4.5 m.
  const struct {
    const char* what;
    std::function<void()> set, reset;
  } refusals[] = {
      {"4.5 m away", [&] { human->control->GetBody()->position = cVector(6.5f, 0, 0); },
       [&] { human->control->GetBody()->position = cVector(0, 0, 0); }},
      {"class 8", [&] { human->castClass = 8; }, [&] { human->castClass = 0; }},
      {"already seated", [&] { human->inVehicle = 1; }, [&] { human->inVehicle = 0; }},
      {"a destroyed vehicle", [&] { v->alive = 0; }, [&] { v->alive = 1; }},
  };
  for (const auto& r : refusals) {
    r.set();
    ServerEnterVehicle(&network, &ServerBroadcastMessage, 10, 5);
    EXPECT_TRUE(Broadcast().empty()) << r.what;
    r.reset();
  }
  // The same request succeeds once all is reset, which shows that the refusals came from the
  // broken rules alone.
  ServerEnterVehicle(&network, &ServerBroadcastMessage, 10, 5);
  EXPECT_EQ(Describe(Broadcast().at(0)), "14: 10 5 0");
  (void)botC;
}

TEST_F(ServerMessages, ChangeSeatAndExit) {
  sSoldierRecord* human = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0));
  sSoldierRecord* bot = Soldier(1, 11, TEAM_RED, cVector(0, 0, 2), true);
  // The mask 0b0111 gives seats 0 to 2, so seat 3 below does not exist.
  sVehicleRecord* v = Vehicle(5, "Car", cVector(2, 0, 0), TEAM_RED, 0b0111);
  ServerChangeSeat(&network, &ServerBroadcastMessage, 10, 1);
  EXPECT_TRUE(Broadcast().empty()) << "not in a vehicle";
  Seat(human, v, CAR_DRIVER);
  Seat(bot, v, 2);
  ServerChangeSeat(&network, &ServerBroadcastMessage, 10, 1);
  EXPECT_EQ(Describe(Broadcast().at(0)), "16: 10 5 1");
  ServerChangeSeat(&network, &ServerBroadcastMessage, 10, 3);
  EXPECT_TRUE(Broadcast().empty()) << "no such seat";
  ServerChangeSeat(&network, &ServerBroadcastMessage, 10, 2);
  EXPECT_EQ(Describe(Broadcast().at(0)), "15: 11 5") << "the bot makes room; the human stays";
  // Seat 2 is empty because the bot's exit took effect here at once. The human still shows in seat
  // 0: the change to seat 1 granted above went into the run but did not move anyone in this car.
  EXPECT_EQ(Seats(v), "10 - - - - - - -");
  ServerExitVehicle(&network, &ServerBroadcastMessage, 10, 5);
  EXPECT_EQ(Describe(Broadcast().at(0)), "15: 10 5");
  EXPECT_EQ(Seats(v), "- - - - - - - -");
  v->alive = 0;
  ServerChangeSeat(&network, &ServerBroadcastMessage, 10, 1);
  EXPECT_TRUE(Broadcast().empty()) << "a destroyed vehicle";
}

// Values for every field of a layout: distinct, within their widths.
sGameMessage Sample(eGameDirection d, int id, std::vector<std::string>& texts) {
  sGameMessage m(id);
  int n = 0;
  texts.clear();
  // Room for all texts up front keeps the strings from moving as more are added, so the c_str()
  // pointers taken earlier stay valid. The vector belongs to the caller and outlives the message.
  texts.reserve(MESSAGE_MAX_TEXTS);
  for (const sFieldLayout& f : MessageLayout(d, id)->fields) {
    // Fills the full number of entries whatever the count: for 3 it gives 0 100, 1 101, 2 102 and
    // then zeros, which is also how the reader must return the unused entries.
    const auto pairs = [&](int count) {
      for (int i = 0; i < MESSAGE_WEAPON_ENTRIES; ++i)
        m.U(i < count ? u32(i) : 0).U(i < count ? u32(100 + i) : 0);
    };
    ++n;
    switch (f.kind) {
      case FIELD_U:
        // The product wraps at 32 bits and is cut to the field's width: in 6 bits, field 1 gets 49
        // and field 2 gets 34. A width of 32 needs its own mask, since shifting a 32-bit value by
        // 32 is undefined.
        m.U(u32(n * 2654435761u) & (f.bits == 32 ? 0xFFFFFFFFu : (1u << f.bits) - 1));
        break;
      case FIELD_S:
        // Odd fields are negative and even ones positive, so the sign is tested too.
        m.S(n % 2 ? -n : n);
        break;
      case FIELD_F32:
        // Field 2 repeated three times gives 2, 2.25 and 2.5, so swapped components would show.
        for (int i = 0; i < f.repeat; ++i) m.F(float(n) + 0.25f * float(i));
        break;
      case FIELD_STR:
        texts.push_back("text" + std::to_string(n));
        m.Text(texts.back().c_str());
        break;
      case FIELD_PAIRS:
        pairs(MESSAGE_WEAPON_ENTRIES);
        break;
      case FIELD_COUNTED:
        m.U(3);
        pairs(3);
        break;
      case FIELD_NONE:
        return m;
    }
  }
  return m;
}

TEST_F(ServerMessages, EveryMessageOfBothDirectionsReadsBackItsFields) {
  for (const eGameDirection d : {GAME_TO_SERVER, GAME_TO_CLIENT}) {
    // Ids take 6 bits and 0 closes a run, which leaves 1 to 63. Numbers without a layout in this
    // direction are skipped.
    for (int id = 1; id < 64; ++id) {
      if (!MessageLayout(d, id)) continue;
      std::vector<std::string> texts;
      const sGameMessage m = Sample(d, id, texts);
      sNetMessage& message = d == GAME_TO_SERVER ? ClientMessageBuffer : ServerBroadcastMessage;
      // Room is checked before appending, so a sample too large for a run fails here and not as a
      // garbled read.
      ASSERT_EQ(RunRoom(message.buffer, d, m), RUN_FITS);
      AppendToRun(message.buffer, d, m);
      if (d == GAME_TO_SERVER) {
        FlushClientMessages(&network, &message);
      } else {
        message.target = NET_TARGET_ALL;
        ServerBroadcastMode = 0;
        FlushServerMessage(&network, &message);
      }
      ASSERT_EQ(sent.runs.size(), 1u) << id;
      Received().clear();
      test::ReadRun(test::FromBits(sent.runs[0].bits), d, 0);
      sent.runs.clear();
      ASSERT_EQ(Received().size(), 1u) << d << " " << id;
      // Comparing the texts checks id, number of values, their bits and the strings in one go.
      EXPECT_EQ(Describe(Received()[0].message), Describe(m)) << d << " " << id;
    }
  }
}

TEST_F(ServerMessages, EveryPackerWritesItsFields) {
  sBaseRecord base{};
  base.id = 3;
  base.name = const_cast<char*>("MidBase");
  base.capturable = 1;
  base.team = TEAM_SPECTATOR;
  base.position = cVector(1, 2, 3);
  base.size = 20;
  sWeaponRecord gun{44, const_cast<char*>("M2_360"), WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr};
  sVehicleRecord car{};
  car.id = 8;
  car.name = const_cast<char*>("Car");
  car.spawnPosition = cVector(4, 5, 6);
  car.spawnDirection = cVector(0, 0, 1);
  car.seatMask = 5;
  car.team = TEAM_GREEN;
  car.objectNumber = 9;
  car.maxDamage = 300;
  car.armor = 0.5f;
  car.weapon = &gun;
  car.protectedSeats = 1;
  // More than 16 bits hold, so the vehicle rows show that this field is sent whole.
  car.respawnTime = 70000;
  car.alive = 1;
  sRespawnPoint point{12, TEAM_RED, cVector(7, 8, 9), cVector(1, 0, 0), 0, nullptr};
  sHkRecord hk{};
  hk.id = 2;
  hk.spawnPosition = cVector(1, 1, 1);
  hk.spawnDirection = cVector(0, 1, 0);
  hk.objectNumber = 4;
  sCastRecord cast{};
  cast.id = 30;
  cast.name = const_cast<char*>("Brannoc");
  cast.side = 1;
  cast.fpsFolder = const_cast<char*>("Casts/Brannoc/Fps");
  cast.tpsFolder = const_cast<char*>("Casts/Brannoc/Tps");
  cast.weaponCount = 2;
  // Unused entries hold -1 here, but the packer goes by weaponCount: the expected message has the
  // count 2, two pairs and then zeros.
  for (sWeaponPair& p : cast.weapons) p = {-1, nullptr};
  cast.weapons[0] = {0, &gun};
  cast.weapons[1] = {1, &gun};
  cast.maxDamage = 100;
  cast.armor = 0.2f;
  sUploadStation station{6, TEAM_GREEN, cVector(3, 2, 1), 5, nullptr};
  sMissionObjectRecord target{};
  target.id = 77;
  sWeaponIdPair weapons[WEAPON_PAIRS];
  // An empty entry has slot -1, which the 4-bit field carries as 15; hence the "15 0" pairs
  // expected below.
  for (int i = 0; i < WEAPON_PAIRS; ++i) weapons[i] = {i < 2 ? i : -1, i < 2 ? 44 : 0};
  cNetworkSend* n = &network;
  sNetMessage* b = &ServerBroadcastMessage;
  // Gives a float the form Describe prints: its bits as a decimal number, so 1.0 becomes
  // 1065353216.
  const auto f = [](float v) { return std::to_string(std::bit_cast<u32>(v)); };
  const std::string pairs = " 0 44 1 44 15 0 15 0 15 0 15 0 15 0 15 0 15 0";
  // The packers run only in the loop below, one row at a time. Some expected values differ from
  // the arguments because of the field widths: a respawn clock of 70000 arrives as 70000 - 65536 =
  // 4464.
  const struct {
    std::function<void()> pack;
    std::string expected;
  } table[] = {
      {[&] { ServerSendCreateSoldier(n, b, 20, 3, 1, 30, 12, 5, 1, weapons, "Ann"); },
       "1: 20 3 1 30 12 5 1" + pairs + " 'Ann'"},
      {[&] { ServerSendKill(n, b, 20, 0xFFFE); }, "2: 20 65534"},
      {[&] { ServerSendCreateBase(n, b, &base); },
       "3: 3 0 2 " + f(1) + " " + f(2) + " " + f(3) + " " + f(20) + " 'MidBase'"},
      {[&] { ServerSendLeader(n, b, -1); }, "4: 4294967295"},
      {[&] { ServerSendCreateVehicle(n, b, &car, "GreenBase"); },
       "5: 8 " + f(4) + " " + f(5) + " " + f(6) + " " + f(0) + " " + f(0) + " " + f(1) + " 5 1 9 " + f(300) + " " +
           f(0.5f) + " 1 70000 1 'GreenBase' 'Car' 'M2_360'"},
      {[&] { ServerSendCreateRespawnPoint(n, b, &point, "RedBase"); },
       "7: 12 0 " + f(7) + " " + f(8) + " " + f(9) + " " + f(1) + " " + f(0) + " " + f(0) + " 'RedBase'"},
      {[&] { ServerSendBaseCaptured(n, b, 4, 3, 2); }, "9: 4 3 2"},
      {[&] { ServerSendTeamScore(n, b, 1, -5); }, "10: 1 4294967291"},
      {[&] { ServerSendRespawnClock(n, b, 70000); }, "12: 4464"},
      {[&] { ServerSendCreateHk(n, b, &hk); },
       "17: 2 " + f(1) + " " + f(1) + " " + f(1) + " " + f(0) + " " + f(1) + " " + f(0) + " 4"},
      {[&] { ServerSendCreateCast(n, b, &cast); },
       "19: 30 2 0 44 1 44 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " + f(100) + " " + f(0.2f) +
           " 1 'Brannoc' 'Casts/Brannoc/Fps' 'Casts/Brannoc/Tps'"},
      {[&] { ServerSendCreateWeapon(n, b, &gun); }, "20: 44 'M2_360'"},
      {[&] { ServerSendVehicleDestroyed(n, b, 8); }, "21: 8"},
      {[&] { ServerSendVehicleRespawn(n, b, 8); }, "22: 8"},
      {[&] { ServerSendGameOver(n, b, 2, 0); }, "28: 2 0 25"},
      {[&] { ServerSendCreateTdmRespawnPoint(n, b, &point); },
       "29: 12 0 " + f(7) + " " + f(8) + " " + f(9) + " " + f(1) + " " + f(0) + " " + f(0)},
      {[&] { ServerSendCreateTdmVehicle(n, b, &car); },
       "30: 8 " + f(4) + " " + f(5) + " " + f(6) + " " + f(0) + " " + f(0) + " " + f(1) + " 5 1 9 " + f(300) + " " +
           f(0.5f) + " 1 70000 1 'Car' 'M2_360'"},
      {[&] { ServerSendWeaponUpload(n, b, &station); },
       "34: 6 1 " + f(3) + " " + f(2) + " " + f(1) + " " + f(5)},
      {[&] { ServerSendEnergyUpload(n, b, &station); },
       "35: 6 1 " + f(3) + " " + f(2) + " " + f(1) + " " + f(5)},
      {[&] { ServerSendAmmoRefill(n, b, 20, 0.5f); }, "36: 20 " + f(0.5f)},
      {[&] { ServerSendHealthChange(n, b, 20, -0.25f); }, "37: 20 " + f(-0.25f)},
      {[&] { ServerSendBlastDamage(n, b, 20, 21, 0.75f); }, "38: 20 21 " + f(0.75f)},
      {[&] { ServerSendHkDestroyed(n, b, 2); }, "39: 2"},
      {[&] { ServerSendHkRespawn(n, b, 2); }, "40: 2"},
      {[&] { ServerSendPickupDropped(n, b, 20); }, "43: 20"},
      {[&] { ServerSendPickupTaken(n, b, 20); }, "44: 20"},
      {[&] { ServerSendPickupRemoved(n, b, 21); }, "45: 21"},
      {[&] { ServerSendAnnounce(n, b, 1, 17); }, "48: 1 17"},
      {[&] { ServerSendMissionObjectDestroyed(n, b, &target); }, "49: 77"},
      {[&] {
         // The map change goes to slots in use, so it needs one; exactly one keeps it to the
         // single run the loop expects.
         Use(0, true);
         ServerSendChangeMap(n, &ServerTargetedMessage, "Demo");
       },
       "50: 'Demo'"},
      // Client packers without preconditions.
      {[&] { SendTeamCommand(5, 2, 3); }, "11: 5 2 3"},
      {[&] { SendChatToAll(5, "hello"); }, "12: 5 'hello'"},
      {[&] { SendChatToTeam(5, 1, "team"); }, "13: 5 1 'team'"},
  };
  for (const auto& row : table) {
    sent.runs.clear();
    row.pack();
    // Both buffers are flushed whichever one the row filled. The empty one sends nothing, so
    // exactly one run must come out.
    ServerBroadcastMode = 0;
    FlushServerMessage(&network, &ServerBroadcastMessage);
    ServerBroadcastMode = 1;
    FlushClientMessages(&network, &ClientMessageBuffer);
    ASSERT_EQ(sent.runs.size(), 1u) << row.expected;
    Received().clear();
    // The direction has to be chosen because ids repeat between the two: 12 is the respawn clock
    // to a client, but chat to the server.
    test::ReadRun(test::FromBits(sent.runs[0].bits), sent.runs[0].via == "client" ? GAME_TO_SERVER : GAME_TO_CLIENT,
                  0);
    ASSERT_EQ(Received().size(), 1u) << row.expected;
    EXPECT_EQ(Describe(Received()[0].message), row.expected);
  }
  // Missing records write nothing.
  ServerSendCreateVehicle(n, b, nullptr, "RedBase");
  // A complete vehicle record is not enough; without the base's name nothing is written either.
  ServerSendCreateVehicle(n, b, &car, nullptr);
  ServerSendCreateCast(n, b, nullptr);
  ServerSendCreateWeapon(n, b, nullptr);
  ServerSendMissionObjectDestroyed(n, b, nullptr);
  // The last flush in the loop left the buffer empty, so this one check covers all five calls.
  EXPECT_EQ(ServerBroadcastMessage.buffer.GetSizeBits(), 0);
}

}  // namespace
