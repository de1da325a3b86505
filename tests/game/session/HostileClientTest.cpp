// A hostile client in a running match, over the simulated network with the real session and message code: a listen
// server whose own client (slot 0) and a remote client (slot 1) play honestly, each with a soldier and a score, the
// remote one driving a car; a third client (slot 2) logs in properly, spawns, drives a car of its own, and then
// attacks, one case of the table per test. In every case the server's tick goes on, the honest players' soldiers,
// seats, scores and slots stay as they were on the server and in what both honest clients are sent, and the
// hostile client is refused (its drop counted under the reason of the row) or kicked, as the row rules.
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "game/Server.h"
#include "game/ServerDrops.h"
#include "game/ServerMessages.h"
#include "game/ServerTick.h"
#include "game/ServerValidation.h"
#include "network/Network_Car.h"
#include "network/Network_Human.h"
#include "physics/CarControl.h"
#include "tests/game/session/SessionMatch.h"
#include "tests/network/PacketBuilder.h"

namespace test {
namespace {

constexpr int HOSTILE = 2;
constexpr int CAR = 5;          // the remote player drives it
constexpr int HOSTILE_CAR = 8;  // the hostile player drives it
constexpr int NO_REASON = -1;   // a row whose refusal is not a counted drop (ignored, or refused by the session)
constexpr u32 STEP_MS = 20;

sMachine* Hostile = nullptr;
std::vector<intptr_t> HostileLost;  // the reasons of the hostile client's disconnects

// The hostile machine's boxes go nowhere (the one set of game records is the server's); its disconnects are noted.
void Deliver(u32 id, void* data) {
  if (!Hostile || Pumping != Hostile) {
    Arrive(id, data);
    return;
  }
  if (id == EV_NET_DATA && data) {
    sNetDatas* datas = static_cast<sNetDatas*>(data);
    for (u32 i = 0; i < datas->count; ++i) datas->first[i].inUse = 0;
    delete datas;
  }
  if (id == EV_NET_CLIENT_LOST) HostileLost.push_back(reinterpret_cast<intptr_t>(data));
}

class HostileClient;
struct sCase {
  std::string name;
  std::function<void(HostileClient&)> attack;
  int reason;   // the drop counted for the hostile client, or NO_REASON
  bool kicked;  // the server drops the hostile client (else it stays, refused)
};
void PrintTo(const sCase& c, std::ostream* out) { *out << c.name; }

class HostileClient : public cSessionMatchTest, public testing::WithParamInterface<sCase> {
 public:
  void SetUp() override {
    cSessionMatchTest::SetUp();
    cBase::ResetRecords();
    SetNetPostEventHook(Deliver);
    ResetServerDrops();
    ResetServerReader();
    Hostile = nullptr;
    HostileLost.clear();
    StartMatch();
  }
  void TearDown() override {
    Hostile = nullptr;
    cBase::SceneLoaded = 0;
    cSessionMatchTest::TearDown();
  }

  // Every machine's session layers every 20 ms, then the server's tick and its broadcast.
  void Play(u32 ms) {
    for (u32 t = 0; t < ms; t += STEP_MS) {
      platform::AdvanceManualClock(STEP_MS);
      cGameEngine::SimulatedTime += STEP_MS;
      for (auto& m : net.machines) {
        Pumping = m.get();
        if (m.get() == Hostile && deaf)
          DeafPump();
        else
          m->Pump();
      }
      Pumping = nullptr;
      if (const sNetClientSlot* s = Server().Slot(HOSTILE); s && s->channel)
        mostQueued = std::max(mostQueued, cNetwork::QueuedReliables(s->channel));
      ServerTick();
      FlushServerMessage(&published, &ServerBroadcastMessage);
    }
  }

  // The hostile client's means: game runs, replication records and session commands through its own channel.
  // Long floods go out as several runs, each within the size of one element.
  void Run(const std::vector<sGameMessage>& messages) {
    std::vector<sGameMessage> run;
    int bits = MSG_CHANNEL_BITS + MSG_ID_BITS;
    for (const sGameMessage& m : messages) {
      if (bits + MessageBits(GAME_TO_SERVER, m) > GAME_RUN_MAX_BITS) {
        SendRun(*Hostile, run);
        run.clear();
        bits = MSG_CHANNEL_BITS + MSG_ID_BITS;
      }
      run.push_back(m);
      bits += MessageBits(GAME_TO_SERVER, m);
    }
    SendRun(*Hostile, run);
  }
  void RawRun(const cRawRun& run) {
    sNetMessage box{NET_TARGET_SERVER, 0, 0, {}};
    box.buffer = run.Buffer();
    Hostile->client().Send(&box);
  }
  void Record(u32 channel, int number, const std::function<void(cNetBuffer&)>& fields) {
    sNetMessage box{NET_TARGET_SERVER, 0, 0, {}};
    box.buffer.WriteUnsignedINT(channel, MSG_CHANNEL_BITS);
    box.buffer.WriteUnsignedINT(u32(number), 8);
    fields(box.buffer);
    Hostile->client().Send(&box);
  }
  void SoldierRecord(int number, const sNetHumanState& state, u32 mask) {
    Record(NET_CHANNEL_HUMAN, number, [&](cNetBuffer& b) { cNetwork_Human::WriteFields(&b, state, mask); });
  }
  // A car record with a position and the two axes (the presence bits in wire order, the rest absent).
  void CarRecord(int number, const sNetCarState& state, u32 mask) {
    Record(NET_CHANNEL_CAR, number, [&](cNetBuffer& b) {
      for (const u32 bit : {cNetwork_Car::POSITION, cNetwork_Car::X_AXIS, cNetwork_Car::Y_AXIS}) b.WriteBit(mask & bit);
      for (int i = 0; i < 6; ++i) b.WriteBit(false);
      if (mask & cNetwork_Car::POSITION) {
        b.WriteVector(state.position);
        b.WriteVector(state.velocity);
      }
      if (mask & cNetwork_Car::X_AXIS) WriteRawVector(&b, state.xAxis);
      if (mask & cNetwork_Car::Y_AXIS) WriteRawVector(&b, state.yAxis);
    });
  }
  void Command(u32 command, const std::function<void(cNetBuffer&)>& fields) {
    cNetBuffer* b = Hostile->comm.transport.AttachReliable(HostileChannel());
    b->WriteUnsignedINT(command, 4);
    fields(*b);
  }
  sNetChannel* HostileChannel() { return const_cast<sNetChannel*>(Hostile->client().Channel()); }
  cNetServer& Server() { return net.machines[0]->server(); }
  cNet& Net() { return net; }
  static bool Logged(const std::string& line) { return ReadFile("debug.log").find(line) != std::string::npos; }

  // The hostile player's soldier holds a single-shot rifle of `rate` shots a second (on the server's copy).
  void ArmHostile(float rate) {
    cArmedControl* c = static_cast<cArmedControl*>(cBase::PlayerSlots[HOSTILE].soldier->control);
    c->Arm(0, 30, 90);
    c->SelectWeapon(0);
    c->Primary(0)->rate = rate;
    c->Primary(0)->continuous = 0;
    ASSERT_EQ(c->GetPrimary(), c->Primary(0));
  }
  // Records of the hostile player's soldier that each start a shot, `count` of them `ms` apart.
  void Shots(int count, u32 ms) {
    sNetHumanState s{};
    s.weapon[0].firing = true;
    s.weapon[0].word = NET_WEAPON_SHOT;
    s.weapon[0].shotDirection = cVector(0, 0, 1);
    for (int i = 0; i < count; ++i) {
      SoldierRecord(Number(HOSTILE), s, cNetwork_Human::PRIMARY_WEAPON);
      if (ms) Play(ms);
    }
  }
  int Soldier(int slot) const { return ids[slot]; }
  int Number(int slot) const { return numbers[slot]; }
  static int CarNumber(int id) { return cBase::FindVehicleById(id)->objectNumber & 0xFF; }

  // The client stops reading: what reaches it is thrown away unread, and it keeps sending a chat line every 200 ms,
  // as if its packets had all been acknowledged.
  bool deaf = false;
  u32 mostQueued = 0;

 private:
  void DeafPump() {
    sNetChannel* c = HostileChannel();
    if (!c) return;
    cNetBuffer b;
    b.SetMaxSize(NET_RECEIVE_BYTES);
    sNetAddress from{1, 0, 0};
    while (Hostile->comm.transport.ReadData(c->socket.socket, &b, &from, 0)) {
    }
    if (timeGetTime() % 200 < STEP_MS) Run({sGameMessage(MSG_CL_CHAT_ALL).U(HOSTILE).Text("still here")});
    c->acknowledgedSequence = c->outgoingSequence;
    Hostile->client().SendOutMessages();
  }

  bool Join(sMachine& m, const char* server) {
    return JoinServer(m, server, STEP_MS, [&] { Play(STEP_MS); });
  }
  void Say(sMachine& m, const std::vector<sGameMessage>& messages) {
    SendRun(m, messages);
    Play(400);
    World();
  }
  // The scene task's part: what the server's records name is built.
  void World() {
    BuildVehicle(CAR, cVector(2, 0, 0));
    BuildVehicle(HOSTILE_CAR, cVector(40, 0, 40));
    BuildSoldier(0, cVector(0, 0, 20));
    BuildSoldier(1, cVector(0, 0, 0));
    BuildSoldier(HOSTILE, cVector(40, 0, 38));
  }

  // The listen server with its own player (green) and the remote one (red), the hostile one (red) joined last; all
  // three spawned, the remote player in the driver's seat of his car and the hostile one in his.
  void StartMatch() {
    IsServer = 1;
    IsDedicatedServer = 0;
    LocalPlayerSlot = 0;
    cBase::CurrentGameMode = GAME_MODE_DOMINATION;
    cBase::GameOverFlag = 0;
    Use(0, TEAM_GREEN);
    Use(1, TEAM_RED);
    Use(HOSTILE, TEAM_RED);
    AddWeapon(44, "Rifle");
    // A cast of each side: the green team plays cast 30, the red team cast 29.
    ASSERT_EQ(AddCast(30, "Hunter", "F\\", "T\\", 0, nullptr, 100, 0, 1), 30);
    ASSERT_EQ(AddCast(29, "Raider", "F\\", "T\\", 0, nullptr, 100, 0, 0), 29);  // the machine side's
    ASSERT_EQ(cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 10), 1);
    ASSERT_EQ(cBase::AddBase(2, "GreenBase", 0, TEAM_GREEN, 200, 0, 0, 10), 2);
    ASSERT_EQ(cBase::AddRespawnPoint(11, "RedBase", -10, 0, 0, 0, 0, 1, TEAM_RED), 11);
    ASSERT_EQ(cBase::AddRespawnPoint(21, "GreenBase", 210, 0, 0, 0, 0, 1, TEAM_GREEN), 21);
    cBase::AddVehicle(CAR, "RedBase", "Car", cVector(2, 0, 0), cVector(0, 0, 1), 0b111, TEAM_RED, 20, 100, 0, 0, 1000,
                      "", 1);
    cBase::AddVehicle(HOSTILE_CAR, "RedBase", "Car", cVector(40, 0, 40), cVector(0, 0, 1), 0b111, TEAM_RED, 21, 100,
                      0, 0, 1000, "", 1);
    cBase::SceneLoaded = cBase::SceneStateLoaded = 1;
    cBase::MatchStarted = 1;
    cBase::TimeLimit = 0;
    cBase::IdCounter = 100;
    World();
    sMachine* host = StartListenMatch([&](sMachine& m, const char* to) { return Join(m, to); });
    ASSERT_NE(host, nullptr) << ReadFile("debug.log");
    Hostile = &net.Joiner("127.0.1.3");
    ASSERT_TRUE(Join(*Hostile, "127.0.1.1:60005"));
    ASSERT_EQ(Hostile->client().LoginRecord().slot, HOSTILE);
    ServerHub->AddClient(HOSTILE);
    sMachine* players[3] = {host, Remote, Hostile};
    const int teams[3] = {TEAM_GREEN, TEAM_RED, TEAM_RED};
    const int bases[3] = {2, 1, 1};
    for (int slot = 0; slot < 3; ++slot)
      Say(*players[slot], {sGameMessage(MSG_CL_GET_GAMESTATE).U(u32(slot)), sGameMessage(MSG_CL_SCENE_READY).U(u32(slot))});
    for (int slot = 0; slot < 3; ++slot) {
      const std::string name = "P" + std::to_string(slot);
      Say(*players[slot], {Respawn(slot, teams[slot], teams[slot] == TEAM_RED ? 29 : 30, bases[slot], name.c_str())});
      const sSoldierRecord* s = cBase::PlayerSlots[slot].soldier;
      ASSERT_NE(s, nullptr) << "slot " << slot << "\n" << ReadFile("debug.log");
      ids[slot] = s->id;
      numbers[slot] = s->objectNumber & 0xFF;
    }
    Say(*Remote, {sGameMessage(MSG_CL_ENTER_VEHICLE).U(u32(ids[1])).U(CAR)});
    Say(*Hostile, {sGameMessage(MSG_CL_ENTER_VEHICLE).U(u32(ids[HOSTILE])).U(HOSTILE_CAR)});
    ASSERT_EQ(Seat(cBase::PlayerSlots[1].soldier), "vehicle 5 seat 0");
    ASSERT_EQ(Seat(cBase::PlayerSlots[HOSTILE].soldier), "vehicle 8 seat 0");
    cBase::PlayerSlots[0].score = 3;
    cBase::PlayerSlots[0].deaths = 1;
    cBase::PlayerSlots[1].score = 2;
    cBase::PlayerSlots[1].deaths = 4;
    cBase::Teams[TEAM_RED].score = 5;
    cBase::Teams[TEAM_GREEN].score = 7;
    Play(600);
    ResetServerDrops();
  }

 public:
  static std::string Seat(const sSoldierRecord* x) {
    int seat = -1;
    const sVehicleRecord* v = x && x->inVehicle ? x->vehicle : nullptr;
    const cCarControl* car = v && v->physObject ? dynamic_cast<const cCarControl*>(v->physObject->GetControl()) : nullptr;
    for (int n = 0; car && n < CAR_SEATS; ++n)
      if (x->control && car->GetPassanger(car_passanger(n)) == x->control) seat = n;
    return "vehicle " + std::to_string(v ? v->id : 0) + " seat " + std::to_string(seat);
  }

  // The honest players' part of the server: slots, session places, scores, soldiers with health, place and seat,
  // and the remote player's car.
  std::string Honest() {
    char text[160];
    std::string s;
    for (int t = 0; t < TEAM_COUNT; ++t) s += "team " + std::to_string(t) + " " + std::to_string(cBase::Teams[t].score) + "\n";
    for (int slot : {0, 1}) {
      const sPlayerSlot& p = cBase::PlayerSlots[slot];
      const sNetClientSlot* place = Server().Slot(slot);
      s += "slot " + std::to_string(slot) + " " + p.name + " team " + std::to_string(p.team) + " score " +
           std::to_string(p.score) + "/" + std::to_string(p.deaths) + " place " +
           std::to_string(place ? place->state : -1) + " info '" + Server().UserInfo(slot) + "'\n";
      const sSoldierRecord* x = p.soldier;
      if (!x) continue;
      const cVector at = x->control ? x->control->GetLocation() : cVector(0, 0, 0);
      std::snprintf(text, sizeof(text), "soldier %d state %d health %.4f at %.3f %.3f %.3f weapon %d actions %d ", x->id,
                    x->state, x->control ? double(x->control->GetHealth()) : -1.0, double(at.x), double(at.y),
                    double(at.z), x->currentWeapon, x->actions ? 1 : 0);
      s += text + Seat(x) + "\n";
    }
    const sVehicleRecord* car = cBase::FindVehicleById(CAR);
    s += "car alive " + std::to_string(car->alive) + " team " + std::to_string(car->team);
    s += " clients " + std::to_string(net.machines[0]->client().State()) + " " + std::to_string(Remote->client().State());
    return s;
  }

  // A game message to an honest client that changes one of the honest players' things or speaks for them.
  bool TouchesHonest(const sGameMessage& m) const {
    const auto soldier = [&](u32 id) { return id == u32(ids[0]) || id == u32(ids[1]); };
    const auto slot = [](u32 s) { return s == 0 || s == 1; };
    switch (m.id) {
      case MSG_SV_KILL:
      case MSG_SV_VEHICLE_ENTER:
      case MSG_SV_VEHICLE_EXIT:
      case MSG_SV_SEAT_CHANGE:
      case MSG_SV_WEAPON_SELECT:
      case MSG_SV_RELOAD:
      case MSG_SV_AMMO_REFILL:
      case MSG_SV_HEALTH_CHANGE:
      case MSG_SV_BLAST_DAMAGE:
      case MSG_SV_PICKUP_DROPPED:
      case MSG_SV_PICKUP_TAKEN:
      case MSG_SV_CALL_HK_RESULT:
        return soldier(m.GetU(0));
      case MSG_SV_CREATE_SOLDIER:
        return slot(m.GetU(1));
      case MSG_SV_CHAT_ALL:
      case MSG_SV_CHAT_TEAM:
      case MSG_SV_TEAM_COMMAND:
        return slot(m.GetU(0));
      case MSG_SV_VEHICLE_DESTROYED:
        return m.GetU(0) == u32(CAR);
      // A score is told again when the server refreshes a scoreboard; only another value is a change.
      case MSG_SV_TEAM_SCORE:
        return m.GetU(0) >= u32(TEAM_COUNT) || m.GetS(1) != cBase::Teams[m.GetU(0)].score;
      case MSG_SV_PLAYER_SCORE:
        return slot(m.GetU(0)) && m.GetS(1) != cBase::PlayerSlots[m.GetU(0)].score;
      case MSG_SV_PLAYER_DEATHS:
        return slot(m.GetU(0)) && m.GetS(1) != cBase::PlayerSlots[m.GetU(0)].deaths;
      case MSG_SV_GAME_OVER:
      case MSG_SV_CHANGE_MAP:
      case MSG_SV_BASE_CAPTURED:
        return true;
      default:
        return false;
    }
  }

  // What one honest client was sent from box `from` on: the game messages read back, and the replication records
  // that name an honest player's object.
  struct sView {
    std::vector<std::string> touching;
    std::map<int, int> messages;  // by id
    int records = 0;
  };
  sView ViewOf(const std::vector<sNetMessage>& boxes, size_t from) {
    sView view;
    const int honestObjects[3] = {numbers[0], numbers[1], CarNumber(CAR)};
    RecordAllMessages();
    Received().clear();
    for (size_t i = from; i < boxes.size(); ++i) {
      cNetBuffer b = boxes[i].buffer;
      b.BeginRead();
      const u32 channel = b.ReadUnsignedINT(MSG_CHANNEL_BITS);
      if (channel == NET_CHANNEL_GAME) {
        ReadMessageRun(b, GAME_TO_CLIENT, -1);
        continue;
      }
      const int number = int(b.ReadUnsignedINT(8));
      const bool car = channel == NET_CHANNEL_CAR;
      for (int k = 0; k < 3; ++k)
        if ((k == 2) == car && number == honestObjects[k]) ++view.records;
    }
    for (const sReceived& r : Received()) {
      ++view.messages[r.message.id];
      if (TouchesHonest(r.message)) view.touching.push_back(Describe(r.message));
    }
    ClearGameMessageHandlers();
    return view;
  }

  int ids[3] = {};
  int numbers[3] = {};
};

// ---- the table ----

sGameMessage Msg(int id) { return sGameMessage(id); }

std::string Repeat(char c, size_t n) { return std::string(n, c); }

const float BadFloats[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 3e38f, -2e6f};

// Every float of every client message, from the message layouts: the message's other values are zero and its texts
// short, the float at `index` is each bad value in turn; the reader drops each whole for its float.
void AddMessageFloatCases(std::vector<sCase>& cases) {
  for (int id = MSG_END + 1; id < MSG_CL_COUNT; ++id) {
    const sMessageLayout* layout = MessageLayout(GAME_TO_SERVER, id);
    if (!layout) continue;
    int values = 0, texts = 0;
    std::vector<int> floats;
    for (const sFieldLayout& f : layout->fields) {
      if (f.kind == FIELD_U || f.kind == FIELD_S) ++values;
      if (f.kind == FIELD_F32)
        for (int r = 0; r < f.repeat; ++r) floats.push_back(values++);
      if (f.kind == FIELD_PAIRS) values += 2 * f.repeat;
      if (f.kind == FIELD_STR) ++texts;
    }
    for (const int index : floats)
      cases.push_back({std::string("BadFloat_") + layout->name + "_value" + std::to_string(index),
                       [id, values, texts, index](HostileClient& h) {
                         for (const float bad : BadFloats) {
                           sGameMessage m(id);
                           for (int v = 0; v < values; ++v) v == index ? m.F(bad) : m.U(0);
                           for (int t = 0; t < texts; ++t) m.Text("x");
                           h.Run({m});
                         }
                       },
                       DROP_RANGE, false});
  }
}

// Every raw float of the soldier and car records, each bad value in turn, in a record of the hostile player's own
// soldier or car: undecodable, dropped whole before it is relayed or applied.
struct sRecordFloat {
  std::string name;
  u32 channel;
  u32 mask;
  std::function<void(sNetHumanState&, sNetCarState&, float)> set;
};
void AddRecordFloatCases(std::vector<sCase>& cases) {
  using H = cNetwork_Human;
  using C = cNetwork_Car;
  const auto vector = [](cVector& v, float f, int k) { (k == 0 ? v.x : k == 1 ? v.y : v.z) = f; };
  std::vector<sRecordFloat> fields = {
      {"SoldierPitch", NET_CHANNEL_HUMAN, H::PITCH, [](sNetHumanState& s, sNetCarState&, float f) { s.pitch = f; }},
      {"SoldierYaw", NET_CHANNEL_HUMAN, H::YAW, [](sNetHumanState& s, sNetCarState&, float f) { s.yaw = f; }},
      {"SoldierDamage", NET_CHANNEL_HUMAN, H::DAMAGE, [](sNetHumanState& s, sNetCarState&, float f) { s.damage = f; }},
  };
  for (int k = 0; k < 3; ++k) {
    const std::string axis(1, char('X' + k));
    for (int w = 0; w < 2; ++w) {
      const std::string weapon = w ? "Secondary" : "Primary";
      fields.push_back({"Soldier" + weapon + "ShotDirection" + axis, NET_CHANNEL_HUMAN, H::PRIMARY_SHOT << w,
                        [=](sNetHumanState& s, sNetCarState&, float f) { vector(s.shotDirection[w], f, k); }});
      fields.push_back({"Soldier" + weapon + "ShotOrigin" + axis, NET_CHANNEL_HUMAN, H::PRIMARY_SHOT << w,
                        [=](sNetHumanState& s, sNetCarState&, float f) { vector(s.shotOrigin[w], f, k); }});
      fields.push_back({"Soldier" + weapon + "FiringDirection" + axis, NET_CHANNEL_HUMAN, H::PRIMARY_WEAPON << w,
                        [=](sNetHumanState& s, sNetCarState&, float f) {
                          s.weapon[w].firing = true;
                          s.weapon[w].word = NET_WEAPON_SHOT;
                          vector(s.weapon[w].shotDirection, f, k);
                        }});
    }
    fields.push_back({"CarXAxis" + axis, NET_CHANNEL_CAR, C::X_AXIS,
                      [=](sNetHumanState&, sNetCarState& c, float f) { vector(c.xAxis, f, k); }});
    fields.push_back({"CarYAxis" + axis, NET_CHANNEL_CAR, C::Y_AXIS,
                      [=](sNetHumanState&, sNetCarState& c, float f) { vector(c.yAxis, f, k); }});
  }
  for (const sRecordFloat& field : fields)
    cases.push_back({"BadFloat_" + field.name,
                     [field](HostileClient& h) {
                       for (const float bad : BadFloats) {
                         sNetHumanState soldier{};
                         sNetCarState car{};
                         car.xAxis = cVector(1, 0, 0);
                         car.yAxis = cVector(0, 1, 0);
                         field.set(soldier, car, bad);
                         if (field.channel == NET_CHANNEL_HUMAN)
                           h.SoldierRecord(h.Number(HOSTILE), soldier, field.mask);
                         else
                           h.CarRecord(HostileClient::CarNumber(HOSTILE_CAR), car, field.mask);
                       }
                     },
                     DROP_RECORD, false});
}

std::vector<sCase> Cases() {
  using H = cNetwork_Human;
  std::vector<sCase> c = {
      // Game messages for what the hostile player does not own.
      {"EnterForAnotherSoldier", [](HostileClient& h) { h.Run({Msg(MSG_CL_ENTER_VEHICLE).U(u32(h.Soldier(0))).U(CAR)}); },
       DROP_SOLDIER, false},
      {"ExitForTheDriver", [](HostileClient& h) { h.Run({Msg(MSG_CL_EXIT_VEHICLE).U(u32(h.Soldier(1))).U(CAR)}); },
       DROP_SOLDIER, false},
      {"SeatChangeForTheDriver", [](HostileClient& h) { h.Run({Msg(MSG_CL_CHANGE_SEAT).U(u32(h.Soldier(1))).U(2)}); },
       DROP_SOLDIER, false},
      {"SuicideOfAnotherSoldier", [](HostileClient& h) { h.Run({Msg(MSG_CL_SUICIDE).U(u32(h.Soldier(0)))}); },
       DROP_SOLDIER, false},
      {"WeaponAndReloadOfAnotherSoldier",
       [](HostileClient& h) {
         h.Run({Msg(MSG_CL_WEAPON_SELECT).U(u32(h.Soldier(1))).U(0), Msg(MSG_CL_RELOAD).U(u32(h.Soldier(0)))});
       },
       DROP_SOLDIER, false},
      {"HkCallOfAnotherSoldier", [](HostileClient& h) { h.Run({Msg(MSG_CL_CALL_HK).U(u32(h.Soldier(1))).V(cVector(1, 0, 1))}); },
       DROP_SOLDIER, false},
      {"ExitFromAnotherPlayersCar",  // its own soldier sits in its own car
       [](HostileClient& h) { h.Run({Msg(MSG_CL_EXIT_VEHICLE).U(u32(h.Soldier(HOSTILE))).U(CAR)}); }, DROP_STATE, false},
      {"EnterAnotherPlayersCar",  // a free seat of its own side's car, while it drives its own
       [](HostileClient& h) { h.Run({Msg(MSG_CL_ENTER_VEHICLE).U(u32(h.Soldier(HOSTILE))).U(CAR)}); }, NO_REASON, false},
      {"RespawnAtTheOtherSidesBase", [](HostileClient& h) { h.Run({Respawn(HOSTILE, TEAM_RED, 29, 2, "P2")}); },
       DROP_RANGE, false},
      // Claiming another player's slot.
      {"RespawnForAnotherSlot", [](HostileClient& h) { h.Run({Respawn(1, TEAM_RED, 29, 1, "P1")}); }, DROP_SLOT, false},
      {"ChatAsAnotherPlayer", [](HostileClient& h) { h.Run({Msg(MSG_CL_CHAT_ALL).U(0).Text("I give up")}); }, DROP_SLOT,
       false},
      {"TeamChatAsAnotherPlayer", [](HostileClient& h) { h.Run({Msg(MSG_CL_CHAT_TEAM).U(1).U(TEAM_RED).Text("go")}); },
       DROP_SLOT, false},
      {"TeamCommandAsAnotherPlayer", [](HostileClient& h) { h.Run({Msg(MSG_CL_TEAM_COMMAND).U(1).U(2).U(3)}); }, DROP_SLOT,
       false},
      {"GameStateAndSceneForAnotherSlot",
       [](HostileClient& h) { h.Run({Msg(MSG_CL_GET_GAMESTATE).U(1), Msg(MSG_CL_SCENE_READY).U(0)}); }, DROP_SLOT, false},
      {"ForgedPacketsFromAnotherPlayersAddress",
       [](HostileClient& h) {
         // The remote player's address and port, the guessable token 0, and a disconnect for him.
         const sNetAddress to = h.Server().Slot(1)->channel->address;
         for (u32 seq = 1; seq < 64; ++seq) {
           cNetBuffer b;
           b.SetMaxSize(cNetBuffer::AREA_BYTES);
           WriteHeader(b, seq, 0, NET_PACKET_DATA, 0, 0, seq);
           b.WriteBit(false);
           b.WriteUnsignedINT(36, 16);
           b.WriteUnsignedINT(NETCMD_C2S_DISCONNECT, 4);
           b.WriteUnsignedINT(0, 32);
           WriteEnd(b);
           h.Net().link.Inject(winsock::inet_ntoa(to.address), winsock::ntohs(to.port), "127.0.1.1", NET_SERVER_PORT,
                             std::vector<u8>(b.GetBuffer(), b.GetBuffer() + b.GetSize()));
         }
       },
       NO_REASON, false},
      // Replication records for objects the hostile player does not simulate.
      {"RecordOfAnotherPlayersSoldier",
       [](HostileClient& h) {
         sNetHumanState s{};
         s.damage = 100;
         s.lastAttacker = HOSTILE + 1;
         s.pitch = 1;
         h.SoldierRecord(h.Number(1), s, H::DAMAGE | H::PITCH | H::POSITION);
         h.SoldierRecord(h.Number(0), s, H::DAMAGE | H::STANCE | H::FLAGS);
       },
       DROP_OWNER, false},
      {"RecordOfACarItDoesNotDrive",
       [](HostileClient& h) {
         sNetCarState car{};
         car.position = cVector(500, 10, 500);
         car.xAxis = cVector(1, 0, 0);
         car.yAxis = cVector(0, 1, 0);
         h.CarRecord(HostileClient::CarNumber(CAR), car, cNetwork_Car::POSITION | cNetwork_Car::X_AXIS);
       },
       DROP_OWNER, false},
      {"RecordOfAnHkMachine",
       [](HostileClient& h) { h.Record(NET_CHANNEL_HK, 0, [](cNetBuffer& b) { b.WriteUnsignedINT(0x1FF, 9); }); },
       DROP_RECORD, false},
      {"RecordOfNoObject",
       [](HostileClient& h) { h.SoldierRecord(255, sNetHumanState{}, H::PITCH); }, DROP_OWNER, false},
      {"RecordCutShort",
       [](HostileClient& h) { h.Record(NET_CHANNEL_HUMAN, h.Number(HOSTILE), [](cNetBuffer& b) { b.WriteUnsignedINT(0x7FF, 11); }); },
       DROP_RECORD, false},
      {"DamageBeyondAnyWeapon",
       [](HostileClient& h) {
         sNetHumanState s{};
         s.damage = 1e5f + 1;
         s.lastAttacker = 0x7FFFFFFF;
         h.SoldierRecord(h.Number(HOSTILE), s, H::DAMAGE);
       },
       DROP_RECORD, false},
      // Ids, slots, counts and indices out of range.
      {"SlotsOutOfRange",
       [](HostileClient& h) {
         h.Run({Msg(MSG_CL_GET_GAMESTATE).U(63), Msg(MSG_CL_CHAT_ALL).U(40).Text("x"), Msg(MSG_CL_SCENE_READY).U(33)});
       },
       DROP_SLOT, false},
      {"SoldierIdsOutOfRange",
       [](HostileClient& h) { h.Run({Msg(MSG_CL_SUICIDE).U(0xFFFF), Msg(MSG_CL_RELOAD).U(0), Msg(MSG_CL_SUICIDE).U(9999)}); },
       DROP_SOLDIER, false},
      {"VehicleIdOutOfRange",
       [](HostileClient& h) { h.Run({Msg(MSG_CL_ENTER_VEHICLE).U(u32(h.Soldier(HOSTILE))).U(0xFFFF)}); }, DROP_RANGE, false},
      {"WeaponEntryOutOfRange",
       [](HostileClient& h) { h.Run({Msg(MSG_CL_WEAPON_SELECT).U(u32(h.Soldier(HOSTILE))).U(15)}); }, DROP_RANGE, false},
      {"SeatOutsideTheCar",  // seats 3..7 of a three-seat car: read, checked, nothing moves
       [](HostileClient& h) {
         std::vector<sGameMessage> run;
         for (u32 seat = 3; seat < 8; ++seat) run.push_back(Msg(MSG_CL_CHANGE_SEAT).U(u32(h.Soldier(HOSTILE))).U(seat));
         h.Run(run);
       },
       NO_REASON, false},
      {"RespawnFieldsOutOfRange",
       [](HostileClient& h) {
         h.Run({Respawn(HOSTILE, 3, 30, 1, "P2"), Respawn(HOSTILE, TEAM_RED, 0xFFFF, 1, "P2"),
                Respawn(HOSTILE, TEAM_RED, 29, 0xFFFF, "P2"), Respawn(HOSTILE, TEAM_RED, 29, 1, "P2", {{14, 44}}),
                Respawn(HOSTILE, TEAM_RED, 29, 1, "P2", {{0, 0xFFFF}})});
       },
       DROP_RANGE, false},
      {"ConfigurationRequestOutOfRange",
       [](HostileClient& h) {
         h.Command(NETCMD_C2S_GET_CONFIG, [](cNetBuffer& b) {
           b.WriteWord(0xFFFF);
           b.WriteWord(0xFFFF);
         });
         h.Command(NETCMD_C2S_GET_CONFIG, [](cNetBuffer& b) {
           b.WriteWord(30);
           b.WriteWord(2);
         });
       },
       NO_REASON, false},
      {"BandwidthOutOfRange",
       [](HostileClient& h) { h.Command(NETCMD_REMOTE_BANDWIDTH, [](cNetBuffer& b) { b.WriteDword(0xFFFFFFFFu); }); },
       NO_REASON, false},
      // Texts at and past every bound.
      {"ChatAtItsBound", [](HostileClient& h) { h.Run({Msg(MSG_CL_CHAT_ALL).U(HOSTILE).Text(Repeat('a', GAME_TEXT_MAX).c_str())}); },
       NO_REASON, false},
      {"ChatPastItsBound",
       [](HostileClient& h) {
         h.RawRun(cRawRun().Channel().Id(MSG_CL_CHAT_ALL).Put(HOSTILE, 6).Text(Repeat('b', 400)).End());
       },
       NO_REASON, false},
      {"ChatWithoutItsEnd",
       [](HostileClient& h) {
         h.RawRun(cRawRun().Channel().Id(MSG_CL_CHAT_TEAM).Put(HOSTILE, 6).Put(TEAM_RED, 2).Text(Repeat('c', 300), false));
       },
       DROP_RANGE, false},
      {"NameAtAndPastItsBound",
       [](HostileClient& h) {
         h.Run({Respawn(HOSTILE, TEAM_RED, 29, 1, Repeat('n', GAME_TEXT_MAX).c_str())});
         cRawRun run;
         run.Channel().Id(MSG_CL_RESPAWN_REQUEST).Put(HOSTILE, 6).Put(TEAM_RED, 2).Put(30, 16).Put(1, 16);
         run.Put(0, 4).Put(44, 16);
         for (int i = 1; i < WEAPON_PAIRS; ++i) run.Put(15, 4).Put(0, 16);
         h.RawRun(run.Text(Repeat('n', 600)).End());
       },
       DROP_SLOT, false},
      {"UserInfoAtAndPastItsBound",
       [](HostileClient& h) {
         // (A longer text would not fit one packet of the client's own channel.)
         for (const size_t n : {size_t(NET_USER_INFO_CHARS), size_t(NET_USER_INFO_CHARS + 1), size_t(494)})
           h.Command(NETCMD_C2S_SET_CONFIG, [n](cNetBuffer& b) { b.WriteString(Repeat('u', n).c_str()); });
         h.Play(3000);  // changes are handed on once a second, the latest winning
         EXPECT_EQ(h.Server().UserInfo(HOSTILE), Repeat('u', NET_USER_INFO_CHARS));
         h.Command(NETCMD_C2S_SET_CONFIG, [](cNetBuffer& b) {
           for (int i = 0; i < 480; ++i) b.WriteUnsignedINT('v', 8);  // no closing zero
         });
         h.Play(1500);
         EXPECT_EQ(h.Server().UserInfo(HOSTILE), Repeat('v', 480));
       },
       NO_REASON, false},
      // Kinds the server never takes from a client.
      {"ServerMessageKinds",
       [](HostileClient& h) {
         h.RawRun(cRawRun().Channel().Id(MSG_SV_GAME_OVER).Put(1, 2).Put(TEAM_RED, 2).Put(0, 6)
                      .Id(MSG_SV_CHANGE_MAP).Text("Elsewhere")
                      .Id(MSG_SV_KILL).Put(u32(h.Soldier(0)), 16).Put(HOSTILE, 16).End());
       },
       NO_REASON, false},
      {"UnknownSessionCommand", [](HostileClient& h) { h.Command(12, [](cNetBuffer& b) { b.WriteDword(1); }); }, NO_REASON,
       true},
      // Floods far above a human's rate.
      {"ChatFlood",
       [](HostileClient& h) {
         std::vector<sGameMessage> run(150, Msg(MSG_CL_CHAT_ALL).U(HOSTILE).Text("spam"));
         h.Run(run);
       },
       DROP_FLOOD, true},
      {"SeatChangeFlood",
       [](HostileClient& h) {
         std::vector<sGameMessage> run;
         for (int i = 0; i < 150; ++i) run.push_back(Msg(MSG_CL_CHANGE_SEAT).U(u32(h.Soldier(HOSTILE))).U(u32(1 + i % 2)));
         h.Run(run);
       },
       DROP_FLOOD, true},
      {"RespawnFlood",
       [](HostileClient& h) {
         for (int i = 0; i < 3; ++i) h.Run(std::vector<sGameMessage>(40, Respawn(HOSTILE, TEAM_RED, 29, 1, "P2")));
       },
       DROP_FLOOD, true},
      {"VehicleKeyFlood",
       [](HostileClient& h) {
         std::vector<sGameMessage> run;
         for (int i = 0; i < 80; ++i) {
           run.push_back(Msg(MSG_CL_EXIT_VEHICLE).U(u32(h.Soldier(HOSTILE))).U(HOSTILE_CAR));
           run.push_back(Msg(MSG_CL_ENTER_VEHICLE).U(u32(h.Soldier(HOSTILE))).U(HOSTILE_CAR));
         }
         h.Run(run);
       },
       DROP_FLOOD, true},
      // Forty refused requests a second, each second under a new name: a rename keeps the count of its session.
      {"RenamesOnceASecondWhileFlooding",
       [](HostileClient& h) {
         for (int i = 0; i < 6 && h.Server().Slot(HOSTILE)->state == NET_SLOT_CONNECTED; ++i) {
           const std::string name = "P2-" + std::to_string(i);
           cBase::SetPlayerInfo(HOSTILE, name.c_str(), false, TEAM_RED);
           h.Run(std::vector<sGameMessage>(40, Msg(MSG_CL_GET_GAMESTATE).U(HOSTILE)));
           h.Play(1000);
         }
       },
       DROP_FLOOD, true},
      {"GameStateFlood", [](HostileClient& h) { h.Run(std::vector<sGameMessage>(200, Msg(MSG_CL_GET_GAMESTATE).U(HOSTILE))); },
       DROP_FLOOD, true},
      {"FireFlood",  // records that each start a single shot, far faster than any weapon fires
       [](HostileClient& h) {
         h.ArmHostile(5);
         h.Shots(100, 0);
       },
       DROP_FLOOD, true},
      {"ShotsTwiceTheWeaponsRate",  // the shots beyond the rate are refused; too few for a kick
       [](HostileClient& h) {
         h.ArmHostile(5);
         h.Shots(20, 100);
         EXPECT_LE(ServerDropCount(HOSTILE, DROP_FLOOD), 8);
       },
       DROP_FLOOD, false},
      // A player's own pace is never taken for a flood.
      {"ChatAndSeatKeysAtAHumansPace",
       [](HostileClient& h) {
         const size_t from = RemoteBoxes.size();
         for (int i = 0; i < 12; ++i) {
           h.Run({Msg(MSG_CL_CHAT_ALL).U(HOSTILE).Text("gg"),
                  Msg(MSG_CL_CHANGE_SEAT).U(u32(h.Soldier(HOSTILE))).U(u32(1 + i % 2))});
           h.Play(340);
         }
         std::map<int, int> seen = h.ViewOf(RemoteBoxes, from).messages;
         EXPECT_EQ(seen[MSG_SV_CHAT_ALL], 12);
         EXPECT_EQ(seen[MSG_SV_SEAT_CHANGE], 12);
         EXPECT_EQ(ServerDropCount(HOSTILE, DROP_FLOOD), 0);
       },
       NO_REASON, false},
      {"ShotsAtTheWeaponsRate",
       [](HostileClient& h) {
         h.ArmHostile(5);
         h.Shots(20, 200);
         EXPECT_EQ(ServerDropCount(HOSTILE, DROP_FLOOD), 0);
       },
       NO_REASON, false},
      // A client that stops reading but keeps sending.
      {"StopsReadingButKeepsSending",
       [](HostileClient& h) {
         h.deaf = true;
         h.Play(14000);
         EXPECT_TRUE(h.Logged("---\tcNetServer: 2 client reads nothing!"));
       },
       NO_REASON, true},
  };
  AddMessageFloatCases(c);
  AddRecordFloatCases(c);
  return c;
}

TEST_P(HostileClient, HonestPlayersKeepTheirGameAndTheHostileOneIsRefusedOrKicked) {
  ASSERT_NE(Hostile, nullptr);
  const sCase& row = GetParam();
  const std::string before = Honest();
  const size_t remoteFrom = RemoteBoxes.size(), hostFrom = HostBoxes.size();
  const int refusedBefore = row.reason == NO_REASON ? 0 : ServerDropCount(HOSTILE, eServerDrop(row.reason));

  row.attack(*this);
  // A kicked client's place stays a zombie until the server has stopped sending to it.
  Play(row.kicked ? 4000 : 2000);

  // The server's tick went on and reached both honest clients.
  const sView remote = ViewOf(RemoteBoxes, remoteFrom), host = ViewOf(HostBoxes, hostFrom);
  EXPECT_GT(remote.messages.count(MSG_SV_PING), 0u);
  EXPECT_GT(host.messages.count(MSG_SV_PING), 0u);
  // Nothing of the honest players changed, on the server or in what their clients were sent.
  EXPECT_EQ(Honest(), before);
  EXPECT_EQ(remote.touching, std::vector<std::string>{});
  EXPECT_EQ(host.touching, std::vector<std::string>{});
  EXPECT_EQ(remote.records, 0);
  // The hostile client: refused for the row's reason, or kicked (its player told so, unless it reads nothing).
  if (row.reason != NO_REASON) EXPECT_GT(ServerDropCount(HOSTILE, eServerDrop(row.reason)), refusedBefore);
  const sNetClientSlot* place = Server().Slot(HOSTILE);
  if (row.kicked) {
    EXPECT_NE(place->state, NET_SLOT_CONNECTED);
    if (!deaf) EXPECT_EQ(HostileLost, std::vector<intptr_t>{NET_REJECT_DROP});
    // Its place is free again, its queues with it.
    EXPECT_EQ(place->state, NET_SLOT_FREE);
    EXPECT_EQ(place->channel, nullptr);
  } else {
    EXPECT_EQ(place->state, NET_SLOT_CONNECTED);
    EXPECT_EQ(Hostile->client().State(), NET_CLIENT_LOGGED_IN);
    EXPECT_EQ(ServerKickCount(), 0);
  }
  EXPECT_LE(mostQueued, NET_MAX_QUEUED_RELIABLES);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileClient, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<sCase>& info) { return info.param.name; });

// A second program on a dedicated server's address cannot speak as the server's own client: that client is the own
// address with port 0 and talks through the loopback queues, so a socket datagram from port 0 is forged and dropped,
// and one from any other port of the own address is a peer without a channel.
class OwnAddress : public cSessionTest {};

TEST_F(OwnAddress, ASecondProgramOnTheServersAddressCannotSpeakAsItsOwnClient) {
  sMachine& host = Machine("127.0.1.1");
  const sServerInfo info = ServerInfo(4, 1);
  host.comm.StartSession(&info);
  host.client().DedicatedLogin();
  host.server().DedicatedLogin();
  Run(100);
  posted.clear();
  const u32 forged = host.comm.transport.Refused(NET_REFUSED_PORT_ZERO);
  const u32 unknown = host.comm.transport.Refused(NET_REFUSED_UNKNOWN_PEER);
  const u16 ports[] = {0, u16(NET_CLIENT_PORT), u16(NET_SERVER_PORT), 40000};
  for (const u16 port : ports) {
    cNetBuffer b;
    b.SetMaxSize(cNetBuffer::AREA_BYTES);
    WriteHeader(b, 1 + port % 7, 0, NET_PACKET_DATA, 0, 0, host.server().DedicatedChannel()->token);
    b.WriteBit(false);
    b.WriteUnsignedINT(4 + MSG_CHANNEL_BITS + MSG_ID_BITS, 16);
    b.WriteUnsignedINT(NETCMD_DATA, 4);
    b.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
    b.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
    WriteEnd(b);
    link.Inject("127.0.1.1", port, "127.0.1.1", NET_SERVER_PORT,
                std::vector<u8>(b.GetBuffer(), b.GetBuffer() + b.GetSize()));
  }
  Run(100);
  EXPECT_EQ(host.comm.transport.Refused(NET_REFUSED_PORT_ZERO), forged + 1);
  EXPECT_EQ(host.comm.transport.Refused(NET_REFUSED_UNKNOWN_PEER), unknown + 3);
  for (const sPosted& p : posted)
    if (p.id == EV_NET_DATA)
      for (const s32 sender : p.senders) EXPECT_NE(sender, NET_TARGET_DEDICATED_OWN);
  EXPECT_TRUE(host.server().DedicatedClientPresent());
}

}  // namespace
}  // namespace test
