// The server reader's tests share a small running match on a listen host: the host's slot 0, two remote humans
// (slot 1 red with an HK caller's cast class, slot 2 green), a red bot in slot 3, a red human without a soldier in
// slot 4; their soldiers with controls, three bases with respawn points, a red and a green car, an HK machine in
// reach, a cast of each side and a weapon. Runs are fed to Serverprocess as the hub hands them over; what leaves the
// machine and the server's state are taken as text, so that a hostile run can be shown to change nothing.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "game/GameplayFiles.h"
#include "game/ServerDrops.h"
#include "game/ServerReader.h"
#include "game/ServerValidation.h"
#include "platform/win/Clock.h"
#include "tests/game/PackerFixture.h"

namespace test {

// A respawn request with the given weapon entries (slot, weapon id); the rest empty.
inline sGameMessage Respawn(int slot, int team, int cast, int base, const char* name,
                            std::vector<std::pair<int, int>> weapons = {{0, 44}}) {
  sGameMessage m(MSG_CL_RESPAWN_REQUEST);
  m.U(u32(slot)).U(u32(team)).U(u32(cast)).U(u32(base));
  for (size_t i = 0; i < WEAPON_PAIRS; ++i)
    m.U(i < weapons.size() ? u32(weapons[i].first) : 15u).U(i < weapons.size() ? u32(weapons[i].second) : 0u);
  return m.Text(name);
}

// Every sent run, read back message by message as "target:id: values 'texts'".
class cServerReaderTest : public cPackerTest {
 protected:
  static constexpr u32 START = 500000;
  void SetUp() override {
    cPackerTest::SetUp();
    platform::UseManualClock(START);
    ResetServerDrops();
    ResetServerReader();
    ClearGameMessageHandlers();
    AddWeapon(44, "Rifle");
    ASSERT_NE(cBase::FindWeaponById(44), nullptr);
    // A cast of each side: the green team plays cast 30, the red team cast 29.
    ASSERT_EQ(AddCast(30, "Hunter", "F\\", "T\\", 0, nullptr, 100, 0, 1), 30);
    ASSERT_EQ(AddCast(29, "Raider", "F\\", "T\\", 0, nullptr, 100, 0, 0), 29);  // the machine side's
    ASSERT_EQ(cBase::AddBase(2, "GreenBase", 0, TEAM_GREEN, 200, 0, 0, 10), 2);
    ASSERT_EQ(cBase::AddBase(3, "Hill", 1, TEAM_SPECTATOR, 100, 0, 0, 10), 3);
    ASSERT_EQ(cBase::AddRespawnPoint(11, "RedBase", -10, 0, 0, 0, 0, 1, TEAM_RED), 11);
    ASSERT_EQ(cBase::AddRespawnPoint(12, "RedBase", -30, 0, 0, 0, 0, 1, TEAM_RED), 12);
    ASSERT_EQ(cBase::AddRespawnPoint(21, "GreenBase", 210, 0, 0, 0, 0, 1, TEAM_GREEN), 21);
    LocalPlayerSlot = 0;
    Soldier(0, 10, TEAM_RED, cVector(0, 0, 0), false, {0});
    sSoldierRecord* caller = Soldier(1, 11, TEAM_RED, cVector(1, 0, 1), false, {0, 1});
    caller->castClass = 5;
    Soldier(2, 12, TEAM_GREEN, cVector(-1, 0, 1), false, {0});
    Soldier(3, 13, TEAM_RED, cVector(1, 0, -1), true, {0});
    for (sSoldierRecord* s : {cBase::PlayerSlots[1].soldier, cBase::PlayerSlots[2].soldier})
      s->cast = cBase::FindCastById(30);
    Use(4, TEAM_RED);
    for (int slot : {0, 1, 2, 4}) cBase::PlayerSlots[slot].receivesBroadcasts = 1;
    Vehicle(5, "Car", cVector(3, 0, 0), TEAM_RED);
    Vehicle(6, "Car", cVector(-3, 0, 0), TEAM_GREEN);
    cBase::AddHk(7, 50, 0, 50, 0, 0, 1, 1);
    sHkRecord* hk = cBase::FindHkById(7);
    hk->state = RECORD_BUILT;
    cObjectControl* hkControl = new cObjectControl();  // flying where it was placed
    controls.emplace_back(hkControl);
    hkControl->Set(Body(hk->spawnPosition));
    hk->control = hkControl;
    cBase::SceneStateLoaded = 1;
    cBase::GameOverFlag = 0;
    cBase::MatchStarted = 1;
    cBase::TimeLimit = 0;
    cBase::IdCounter = 100;
    sent.runs.clear();
    PendingCalls().clear();
  }
  void TearDown() override {
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    cBase::SceneStateLoaded = 0;
    cBase::GameOverFlag = 0;
    cBase::TimeLimit = 0;
    ResetServerReader();
    ResetServerDrops();
    platform::UseSystemClock();
    cPackerTest::TearDown();
  }
  void Use(int slot, int team, bool bot = false) {
    sPlayerSlot& p = cBase::PlayerSlots[slot];
    std::snprintf(p.name, sizeof(p.name), "P%d", slot);
    p.id = slot;
    p.team = team;
    p.bot = bot;
  }

  // A run of well-formed messages as a received box, positioned after the channel.
  static cNetBuffer Run(const std::vector<sGameMessage>& messages, bool end = true) {
    cNetBuffer b;
    b.SetMaxSizeBits(cNetBuffer::AREA_BITS);
    b.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
    for (const sGameMessage& m : messages) WriteMessageFields(b, GAME_TO_SERVER, m);
    if (end) b.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
    b.BeginRead();
    b.ReadUnsignedINT(MSG_CHANNEL_BITS);
    return b;
  }
  static cNetBuffer Raw(const cRawRun& run) {
    cNetBuffer b = run.Buffer();
    b.ReadUnsignedINT(MSG_CHANNEL_BITS);
    return b;
  }
  void Process(int sender, cNetBuffer b) { Serverprocess(b, sender); }
  void Process(int sender, const std::vector<sGameMessage>& messages) { Process(sender, Run(messages)); }

  static std::string Describe(const sGameMessage& m) {
    std::string s = std::to_string(m.id) + ":";
    for (int i = 0; i < m.valueCount; ++i) s += " " + std::to_string(m.values[i].u);
    for (int i = 0; i < m.textCount; ++i) s += " '" + std::string(m.GetText(i)) + "'";
    return s;
  }
  // The runs sent since the last call, read back: "target>message" per message.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const sSentRun& r : sent.runs) {
      RecordAllMessages();
      ReadRun(FromBits(r.bits), GAME_TO_CLIENT, -1);
      for (const sReceived& m : Received()) out.push_back(std::to_string(r.target) + ">" + Describe(m.message));
    }
    ClearGameMessageHandlers();
    sent.runs.clear();
    return out;
  }
  // The messages that reached one slot, without the target.
  std::vector<std::string> SentTo(int slot) {
    std::vector<std::string> out;
    const std::string prefix = std::to_string(slot) + ">";
    for (const std::string& line : Sent())
      if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
  }
  static std::vector<int> Ids(const std::vector<std::string>& messages) {
    std::vector<int> ids;
    for (const std::string& m : messages) ids.push_back(std::stoi(m));
    return ids;
  }

  // What the server holds of the match, as text.
  static std::string State() {
    std::string s = "ids " + std::to_string(cBase::IdCounter) + " " + std::to_string(cBase::SoldierObjectCounter);
    s += " match " + std::to_string(cBase::MatchStarted) + " " + std::to_string(cBase::MatchStartTime);
    s += " hk " + std::to_string(HkCall.pending) + " " + std::to_string(HkCall.caller);
    for (int i = 0; i < MAX_PLAYERS; ++i) {
      const sPlayerSlot& p = cBase::PlayerSlots[i];
      const sServerSlotState& r = ServerSlots[i];
      if (!p.name[0] && !r.fullStateRequested && !r.sceneReady) continue;
      s += "\nslot " + std::to_string(i) + " " + p.name + " team " + std::to_string(p.team) + " soldier " +
           std::to_string(p.soldier ? p.soldier->id : 0) + " ready " + std::to_string(p.receivesBroadcasts) +
           " asked " + std::to_string(r.fullStateRequested) + " scene " + std::to_string(r.sceneReady) + " flight " +
           std::to_string(r.soldierInFlight);
    }
    for (int t = 0; t < TEAM_COUNT; ++t)
      for (const sSoldierRecord* x = cBase::Teams[t].soldiers; x; x = x->next)
        s += "\nsoldier " + std::to_string(x->id) + " team " + std::to_string(x->team) + " in " +
             std::to_string(x->inVehicle) + " vehicle " + std::to_string(x->vehicle ? x->vehicle->id : 0) +
             " actions " + std::to_string(x->actions ? 1 : 0) + " weapon " + std::to_string(x->currentWeapon);
    for (const sBaseRecord* b = cBase::Bases; b; b = b->next)
      s += "\nbase " + std::to_string(b->id) + " next " +
           std::to_string(b->nextRespawnPoint ? b->nextRespawnPoint->id : 0);
    return s;
  }
  int LogCount(const std::string& line) {
    const std::string log = ReadFile("debug.log");
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }

  cBoxRecorder boxes;
};

}  // namespace test
