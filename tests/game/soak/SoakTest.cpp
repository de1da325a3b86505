// A dedicated server and eight bot clients over a bad network (20 % loss, 200 ms latency, 5 % duplication, jitter
// that reorders), on the manual clock, so minutes of game time pass in seconds and the seeded run repeats. The server
// is the real game: its game task, its tick, its hub, with a stand-in for the scene task that builds the soldiers its
// creation queue asks for. Each bot's driver asks for a soldier, then walks it about and fires now and then through
// the soldier's replication record, as a body on its machine would. One process holds one set of game records, the
// server's; a client's view is its own: every soldier record that reached it, read and smoothed by the interpolator
// of a remote body. At the end no client was dropped, every view of every soldier stands where its owner put it, and
// the process's resident size (the server's and the clients' together) after the first minute and at the end agree.
//
// The game time is 2 minutes; RAVX_SOAK_MINUTES sets another (the long run of the soak label uses 30).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/ServerDrops.h"
#include "network/Network_Human.h"
#include "tests/game/session/GameTaskMatch.h"

namespace test {
namespace {

constexpr int CLIENTS = 8;
constexpr float TICK_SECONDS = float(TICK_MS) / 1000.0f;
constexpr float SPEED = 4.0f;     // metres a second, a running soldier
constexpr float ARENA = 60.0f;    // the bots stay within this of the middle on both axes
constexpr float QUANTUM = 1.0f / 128.0f;  // the record's position step per axis beyond 1 m
constexpr float SETTLED = 1e-4f;          // a view at rest against the position its owner's record carries
constexpr int CAST = 30;          // the green team's
constexpr int MACHINE_CAST = 29;  // the red team's
constexpr u32 SETTLE_MS = 10000;  // after the bots stop, for the last records to get through the losses

const char* ClientAddress(int i) {
  static const char* const addresses[CLIENTS] = {"127.0.1.2", "127.0.1.3", "127.0.1.4", "127.0.1.5",
                                                 "127.0.1.6", "127.0.1.7", "127.0.1.8", "127.0.1.9"};
  return addresses[i];
}

// The resident size of this process in kB (0 where it cannot be read).
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * 4;
}

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// A position as a record carries it: on the record's grid.
cVector Carried(const cVector& at) {
  cNetBuffer b;
  b.WriteVector(at);
  b.BeginRead();
  return b.ReadVector();
}

// One client's picture of the soldiers it hears of, by object number: what reached it, smoothed as a remote body is.
struct sView {
  struct sSeen {
    cVector2Interpolator motion;
    cVector position{0, 0, 0}, velocity{0, 0, 0};
  };
  std::map<int, sSeen> soldiers;
  u64 records = 0;
  u64 refused = 0;

  void Read(cNetBuffer& b) {
    if (b.GetReadableBits() < MSG_CHANNEL_BITS || b.ReadUnsignedINT(MSG_CHANNEL_BITS) != NET_CHANNEL_HUMAN) return;
    const int number = int(b.ReadUnsignedINT(8));
    sNetHumanState s{};
    u32 present = 0;
    if (!cNetwork_Human::ReadFields(&b, s, present)) {
      ++refused;
      return;
    }
    ++records;
    sSeen& seen = soldiers[number];
    if (present & cNetwork_Human::POSITION) seen.motion.Recive(s.position, s.velocity);
    seen.motion.ClearTimer();
  }
  void Step() {
    for (auto& [number, seen] : soldiers) seen.motion.Interpolate(seen.position, seen.velocity, TICK_SECONDS);
  }
};

// A scripted player: asks for a soldier, then walks it in straight runs of a few seconds, turning at random and at
// the arena's edge, and fires a burst now and then. Its soldier's record goes out through its client's channel.
struct sBot {
  int slot = 0;
  int team = TEAM_RED;
  u32 random = 1;
  cVector position{0, 0, 0}, velocity{0, 0, 0};
  float yaw = 0;
  u32 nextTurn = 0, nextFire = 0, fireEnd = 0;
  bool firing = false;
  bool registered = false;
  cNetwork_Human record;

  u32 Draw(u32 range) {
    random = random * 1103515245u + 12345u;
    return (random >> 16) % range;
  }
  void Turn() {
    yaw = float(Draw(628)) / 100.0f;
    velocity = cVector(std::sin(yaw) * SPEED, 0, std::cos(yaw) * SPEED);
  }
  // One game tick of the driver; `now` in game milliseconds.
  void Step(u32 now) {
    u32 mask = cNetwork_Human::POSITION | cNetwork_Human::YAW;
    if (now >= nextTurn) {
      Turn();
      nextTurn = now + 2000 + Draw(3000);
    }
    position = position + velocity * TICK_SECONDS;
    for (float* axis : {&position.x, &position.z})
      if (std::fabs(*axis) > ARENA) {
        *axis = *axis > 0 ? ARENA : -ARENA;
        velocity = velocity * -1.0f;
        yaw += 3.1415927f;
      }
    if (!firing && now >= nextFire) {
      firing = true;
      fireEnd = now + 300 + Draw(700);
      mask |= cNetwork_Human::PRIMARY_WEAPON;
    } else if (firing && now >= fireEnd) {
      firing = false;
      nextFire = now + 3000 + Draw(7000);
      mask |= cNetwork_Human::PRIMARY_WEAPON;
    }
    Write(mask);
  }
  void Stop() {
    velocity = cVector(0, 0, 0);
    firing = false;
    Write(cNetwork_Human::POSITION | cNetwork_Human::PRIMARY_WEAPON);
  }
  // The body's way: what changed is written as the record's fields and read into the record.
  void Write(u32 mask) {
    sNetHumanState s{};
    s.flags[0] = true;
    s.flags[2] = true;
    s.position = position;
    s.velocity = velocity;
    s.yaw = std::fmod(yaw, 6.2831853f);
    s.weapon[0].firing = firing;
    s.weapon[0].word = 1;
    s.weapon[1].word = NET_WEAPON_NONE;
    cNetBuffer b;
    cNetwork_Human::WriteFields(&b, s, mask);
    b.BeginRead();
    record.UnPack(&b);
  }
};

class Soak : public cGameTaskMatchTest {
 protected:
  void SetUp() override {
    cGameTaskMatchTest::SetUp();
    Running = this;
    PendingRulesProbe = nullptr;  // its record of calls would grow with every tick
    SetNetPostEventHook(Posted);
  }
  void TearDown() override {
    SetNetPostEventHook(nullptr);
    for (int i = 0; i < CLIENTS; ++i)
      if (bots[i].registered) clients[i]->client().RemoveInteligentObject(&bots[i].record);
    Running = nullptr;
    cGameTaskMatchTest::TearDown();
  }

  // The session layers' events: the server's boxes go to its hub, a client's to its own view; the events that tell
  // of a lost peer, or of a server silent for a second, are kept.
  static void Posted(u32 id, void* data) {
    if (id == EV_NET_CLIENT_LOST || id == EV_NET_DISCONNECTED || id == EV_NET_SERVER_SILENT || id == EV_NET_STOP)
      Running->lost.push_back(id);
    if (id != EV_NET_DATA || !data) return;
    sNetDatas* datas = static_cast<sNetDatas*>(data);
    sView* view = nullptr;
    for (int i = 0; i < CLIENTS; ++i)
      if (Pumping == Running->clients[i]) view = &Running->views[i];
    if (view) {
      for (u32 i = 0; i < datas->count; ++i) {
        sNetMessage& box = datas->first[i];
        if (box.inUse && box.target == NET_TARGET_SERVER) view->Read(box.buffer);
        box.inUse = 0;
      }
    } else {
      ServerHub->DispatchPackets(datas);
    }
    delete datas;
  }

  // One game tick: the drivers, every machine's session layers, the task engine (the scene's requests and replies),
  // the network game tick, then the clients' smoothing. The server's share is timed on the processor's clock.
  void Tick(bool drive) {
    now += TICK_MS;
    platform::AdvanceManualClock(TICK_MS);
    for (sBot& bot : bots)
      if (drive && bot.registered) bot.Step(now);
    for (auto& m : net.machines) {
      Pumping = m.get();
      const std::clock_t start = m.get() == server ? std::clock() : 0;
      m->Pump();
      if (m.get() == server) serverCpu += std::clock() - start;
    }
    Pumping = nullptr;
    const std::clock_t start = std::clock();
    cGameEngine::Tick();
    cBase::NetTick();
    serverCpu += std::clock() - start;
    for (sView& v : views) v.Step();
  }
  void Play(u32 ms, bool drive = true) {
    for (u32 t = 0; t < ms; t += TICK_MS) Tick(drive);
  }
  void Say(int client, const std::vector<sGameMessage>& messages) { SendRun(*clients[client], messages); }

  // The largest distance between where a client sees a soldier and where its owner has it (or, `carried`, the
  // largest error per axis against the position as the owner's record carries it).
  float LargestError(bool carried) const {
    float largest = 0;
    for (int viewer = 0; viewer < CLIENTS; ++viewer)
      for (const sBot& owner : bots) {
        if (owner.slot == bots[viewer].slot) continue;
        const auto it = views[viewer].soldiers.find(numbers[owner.slot]);
        if (it == views[viewer].soldiers.end()) return 1e9f;
        const cVector d = it->second.position - (carried ? Carried(owner.position) : owner.position);
        const float e = carried ? std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) : d.Len();
        largest = std::max(largest, e);
      }
    return largest;
  }

  inline static Soak* Running = nullptr;
  std::vector<u32> lost;  // the ids of the events that told of a lost or silent peer
  u32 now = 0;
  std::clock_t serverCpu = 0;
  sMachine* server = nullptr;
  sMachine* clients[CLIENTS] = {};
  sView views[CLIENTS];
  sBot bots[CLIENTS];
  int numbers[CLIENTS] = {};  // each slot's soldier's object number, as its records carry it
};

u32 SoakMinutes() {
  const char* text = std::getenv("RAVX_SOAK_MINUTES");
  const int minutes = text ? std::atoi(text) : 2;
  return minutes >= 2 && minutes <= 600 ? u32(minutes) : 2u;
}

TEST_F(Soak, EightBotClientsOverABadNetworkStayJoinedAndSeeEverySoldierWhereItsOwnerPutIt) {
  const u32 minutes = SoakMinutes();
  // The dedicated server: its scene state as its game-play files give it, a team deathmatch without limits.
  IsServer = 1;
  IsDedicatedServer = 1;
  LocalPlayerSlot = -1;
  AddWeapon(44, "Rifle");
  ASSERT_EQ(AddCast(CAST, "Hunter", "F\\", "T\\", 0, nullptr, 100, 0, 1), CAST);
  ASSERT_EQ(AddCast(MACHINE_CAST, "Raider", "F\\", "T\\", 0, nullptr, 100, 0, 0), MACHINE_CAST);
  ASSERT_EQ(cBase::AddTdmRespawnPoint(11, -10, 0, 0, 0, 0, 1, TEAM_RED), 11);
  ASSERT_EQ(cBase::AddTdmRespawnPoint(21, 10, 0, 0, 0, 0, 1, TEAM_GREEN), 21);
  cBase::SceneLoaded = cBase::SceneStateLoaded = 1;
  cBase::MatchStarted = 0;
  cBase::TimeLimit = 0;
  cBase::FragLimit = 0;
  cBase::IdCounter = 100;

  net.link.delay = 200;
  net.link.jitter = 40;
  net.link.lossPercent = 20;
  net.link.duplicatePercent = 5;
  net.link.seed = 78;
  server = &net.Machine("127.0.1.1");
  const sServerInfo info = ServerInfo(CLIENTS, 1);
  ASSERT_TRUE(server->comm.StartSession(&info));
  server->client().DedicatedLogin();  // the server's own client, slotless, reads what the server broadcasts
  server->server().DedicatedLogin();
  published = {true, true, &server->comm};
  cVariables::SetPtr("Network.Send", &published);
  if (!ServerHub) ServerHub = new cServer;
  ServerHub->Init();

  // The clients join one by one, each on its own address; slot i is client i's.
  for (int i = 0; i < CLIENTS; ++i) {
    clients[i] = &net.Joiner(ClientAddress(i));
    ASSERT_TRUE(JoinServer(*clients[i], "127.0.1.1:60005", TICK_MS, [&] { Tick(false); }, 20000)) << "client " << i;
    ASSERT_EQ(clients[i]->client().LoginRecord().slot, i);
    sBot& bot = bots[i];
    bot.slot = i;
    bot.team = i % 2 ? TEAM_GREEN : TEAM_RED;
    bot.random = 1000u + u32(i);
    Use(i, TEAM_SPECTATOR);
    ServerHub->AddClient(i);
  }
  for (int i = 0; i < CLIENTS; ++i)
    Say(i, {sGameMessage(MSG_CL_GET_GAMESTATE).U(u32(i)), sGameMessage(MSG_CL_SCENE_READY).U(u32(i))});
  Play(3000, false);
  // Each bot asks for a soldier and, once the server made it, takes its record into its client's channel.
  for (int i = 0; i < CLIENTS; ++i)
    Say(i, {Respawn(i, bots[i].team, bots[i].team == TEAM_RED ? MACHINE_CAST : CAST, 0, cBase::PlayerSlots[i].name)});
  for (u32 t = 0; t < 20000; t += TICK_MS) {
    Tick(true);
    for (sBot& bot : bots) {
      const sSoldierRecord* s = cBase::PlayerSlots[bot.slot].soldier;
      if (bot.registered || !s || s->state != RECORD_BUILT) continue;
      numbers[bot.slot] = int(s->objectNumber & 0xFF);
      bot.record.SetID(numbers[bot.slot]);
      bot.record.SetEnable(true);
      bot.position = cVector(bot.team == TEAM_RED ? -10.0f : 10.0f, 0, 0);
      bot.Write(cNetwork_Human::ALL & ~(cNetwork_Human::PRIMARY_SHOT | cNetwork_Human::SECONDARY_SHOT));
      clients[bot.slot]->client().AddInteligentObject(&bot.record);
      bot.registered = true;
    }
    if (std::all_of(std::begin(bots), std::end(bots), [](const sBot& b) { return b.registered; })) break;
  }
  for (const sBot& bot : bots) ASSERT_TRUE(bot.registered) << "slot " << bot.slot << " has no soldier\n" << ReadFile("debug.log");
  // A client pings a server that stays quiet while the handshake waits for its turn; from here on, none may.
  lost.clear();

  // The game time, in seconds: the first minute, then the rest, sampling the views' error each second.
  float largestError = 0;
  long residentAfterMinute = 0;
  u64 upAtMinute = 0, downAtMinute = 0;
  std::clock_t cpuAtMinute = 0;
  // What the clients sent, and what reached them (losses not counted, duplicates counted twice).
  const auto up = [&] {
    u64 n = 0;
    for (int i = 0; i < CLIENTS; ++i) n += net.link.BytesSentBy(ClientAddress(i));
    return n;
  };
  const auto down = [&] {
    u64 n = 0;
    for (int i = 0; i < CLIENTS; ++i) n += net.link.BytesDeliveredTo(ClientAddress(i));
    return n;
  };
  for (u32 second = 0; second < minutes * 60; ++second) {
    Play(1000);
    if (second >= 5) largestError = std::max(largestError, LargestError(false));
    if (second == 59) {
      residentAfterMinute = ResidentKb();
      upAtMinute = up();
      downAtMinute = down();
      cpuAtMinute = serverCpu;
    }
  }
  // The figures are taken over the game time after the first minute (joins and spawns are behind).
  const double perClientSecond = double((minutes - 1) * 60 * CLIENTS);
  const double upRate = double(up() - upAtMinute) / perClientSecond;
  const double downRate = double(down() - downAtMinute) / perClientSecond;
  const double cpuMs = double(serverCpu - cpuAtMinute) * 1000.0 / CLOCKS_PER_SEC / double((minutes - 1) * 60);
  const long residentAtEnd = ResidentKb();

  // The bots stop; the last records get through the losses.
  for (sBot& bot : bots) bot.Stop();
  Play(SETTLE_MS, false);
  const float finalError = LargestError(true);
  const float finalDistance = LargestError(false);
  std::printf("soak: %u min of game time, %d bot clients\n", minutes, CLIENTS);
  std::printf("soak: per client %.0f bytes/s sent, %.0f bytes/s received\n", upRate, downRate);
  std::printf("soak: server %.3f ms of processor time per simulated second\n", cpuMs);
  std::printf("soak: largest position error a client saw %.2f m; at the end %.5f m (%.5f m per axis from the position "
              "the owner's record carries)\n",
              double(largestError), double(finalDistance), double(finalError));
  std::printf("soak: resident size %ld kB after the first minute, %ld kB at the end\n", residentAfterMinute,
              residentAtEnd);
  std::printf("soak: %d datagrams sent, %d lost, %d sent twice\n", net.link.Sent(), net.link.Lost(),
              net.link.Doubled());

  EXPECT_EQ(lost, std::vector<u32>{}) << "a peer was lost";
  for (int i = 0; i < CLIENTS; ++i) {
    EXPECT_EQ(clients[i]->client().State(), NET_CLIENT_LOGGED_IN) << "client " << i;
    ASSERT_NE(server->server().Slot(i), nullptr);
    EXPECT_EQ(server->server().Slot(i)->state, NET_SLOT_CONNECTED) << "slot " << i;
    EXPECT_EQ(ServerDropCount(i, DROP_RECORD) + ServerDropCount(i, DROP_OWNER) + ServerDropCount(i, DROP_SENDER), 0)
        << "an honest client's record was refused, slot " << i;
    EXPECT_EQ(views[i].refused, 0u);
    // The server still holds the soldier it made for the slot, of the team asked for.
    const sSoldierRecord* s = cBase::PlayerSlots[i].soldier;
    ASSERT_NE(s, nullptr) << "slot " << i;
    EXPECT_EQ(int(s->objectNumber & 0xFF), numbers[i]);
    EXPECT_EQ(s->team, bots[i].team);
    // Every other soldier, and none of its own (its own body is simulated on its machine).
    EXPECT_EQ(views[i].soldiers.size(), size_t(CLIENTS - 1)) << "client " << i;
    EXPECT_EQ(views[i].soldiers.count(numbers[i]), 0u);
  }
  EXPECT_LE(finalError, SETTLED) << "a view of a soldier stands apart from where its owner put it";
  EXPECT_LE(finalDistance, QUANTUM * 1.8f) << "more than the record's grid";
  EXPECT_LT(largestError, 3 * SPEED) << "a view lagged more than three seconds of running behind";
  EXPECT_EQ(cBase::GameOverFlag, 0);
  EXPECT_EQ(removed, 0);
  // The sanitizer's quarantine of freed blocks grows the resident size by design; there the figure is only shown.
  if (!Sanitized() && residentAfterMinute > 0) {
    EXPECT_LE(residentAtEnd, residentAfterMinute + residentAfterMinute / 10) << "memory grew";
  }
}

}  // namespace
}  // namespace test
