// The death rules' tests run on the server reader's small match. Added here: the HK machine flies a real HK body
// whose owner the test sets, bodies take damage against a capacity of 100, the scores read back as text, and one
// call runs either the Domination/Mission death rules or the team-deathmatch rules.
#pragma once
#include <memory>
#include <string>

#include "game/ModeRules.h"
#include "game/ServerTick.h"
#include "kernel/AiPlugin.h"
#include "physics/HKControl.h"
#include "physics/PhHK.h"
#include "tests/game/ServerReaderFixture.h"
#include "tests/physics/HKFixtures.h"

namespace test {

class cDeathRulesTest : public cServerReaderTest {
 protected:
  static constexpr u32 NOW = 100000;  // simulated ms
  void SetUp() override {
    cServerReaderTest::SetUp();
    cGameEngine::SimulatedTime = NOW;
    LeaderPlayerId = -1;
    ASSERT_TRUE(WriteHKTestCurves());
    hkBody = std::make_unique<cPhHK>(0u);
    hk = cBase::FindHkById(7);
    hk->control = hkBody->GetControl();
    hk->respawnDelay = 60000;
    cBase::ModeRulesRunning = 1;
    cBase::MatchStartTime = 0;
    cBase::FragLimit = 0;
  }
  void TearDown() override {
    AiPlugin = nullptr;
    cBase::ModeRulesRunning = 0;
    cBase::MatchStartTime = 0;
    cBase::FragLimit = 0;
    cBase::CurrentGameMode = GAME_MODE_DOMINATION;
    LeaderPlayerId = -1;
    hk->control = nullptr;
    cServerReaderTest::TearDown();
    hkBody.reset();
  }

  // The body's health becomes `health` of a capacity of 100; `killer` is the attacker it remembers.
  static void Wound(cObjectControl* c, u32 killer, float health = 0.0f) {
    cPhObject* body = c->GetBody();
    body->maxDamage = 100.0f;
    body->damage = 100.0f * (1.0f - health);
    body->lastAttacker = killer;
  }
  static void Heal(cObjectControl* c) { c->GetBody()->damage = 0.0f; }
  static sSoldierRecord* SoldierOf(int slot) { return cBase::PlayerSlots[slot].soldier; }

  // One tick of the deaths: the Domination/Mission rules, or the team-deathmatch rules.
  static void Rules(bool tdm) {
    if (tdm)
      TdmServerRules();
    else
      CheckDeaths();
    FlushServerMessage(cGameEngine::NetworkRecord(), &ServerBroadcastMessage);
  }
  // The broadcast as the host's slot received it.
  std::vector<std::string> Broadcast() { return SentTo(0); }

  // "red green spectators | slot:score ..." for the slots whose score is not 0.
  static std::string Scores() {
    std::string s = std::to_string(cBase::Teams[TEAM_RED].score) + " " +
                    std::to_string(cBase::Teams[TEAM_GREEN].score) + " " +
                    std::to_string(cBase::Teams[TEAM_SPECTATOR].score) + " |";
    for (int i = 0; i < MAX_PLAYERS; ++i)
      if (cBase::PlayerSlots[i].score != 0)
        s += " " + std::to_string(i) + ":" + std::to_string(cBase::PlayerSlots[i].score);
    return s;
  }
  static void ClearScores() {
    for (sTeamRecord& t : cBase::Teams) t.score = 0;
    for (sPlayerSlot& p : cBase::PlayerSlots) p.score = 0;
  }

  std::unique_ptr<cPhHK> hkBody;  // owns the HK control
  sHkRecord* hk = nullptr;
};

}  // namespace test
