// The mode rules' tests run the server's rules of one mode on the server reader's small match (red soldiers in
// slots 0, 1 and the bot slot 3, a green one in slot 2; the red and green main bases and the neutral, capturable
// "Hill", moved here within reach of the physics floor), one tick at a chosen simulated time, and read back what
// the tick sent to the host's slot.
#pragma once
#include <string>
#include <vector>

#include "game/GameGlobals.h"
#include "game/ModeRules.h"
#include "game/ServerMessages.h"
#include "tests/game/ServerReaderFixture.h"

namespace test {

class cModeRulesTest : public cServerReaderTest {
 protected:
  static constexpr u32 T0 = 1000000;  // simulated ms of the first tick
  static constexpr int HILL = 3;
  void SetUp() override {
    cServerReaderTest::SetUp();
    savedSimulatedTime = cGameEngine::SimulatedTime;
    cGameEngine::SimulatedTime = T0;
    cBase::ModeRulesRunning = 1;
    cBase::MatchStartTime = START;
    LeaderPlayerId = -1;
    hill = cBase::FindBaseById(HILL);
    ASSERT_NE(hill, nullptr);
    hill->position = cVector(20, 0, 0);
  }
  void TearDown() override {
    cBase::ModeRulesRunning = 0;
    cBase::MatchStartTime = 0;
    LeaderPlayerId = -1;
    cGameEngine::SimulatedTime = savedSimulatedTime;
    cServerReaderTest::TearDown();
  }
  static sSoldierRecord* Of(int slot) { return cBase::PlayerSlots[slot].soldier; }
  static void Place(int slot, const cVector& at) { Of(slot)->control->GetBody()->position = at; }
  static void Kill(int slot) {
    Of(slot)->control->SetDamageMode(100, 0);
    Of(slot)->control->SetDamage(100);
  }
  // One tick of the rules at simulated time `at`; what reached the host's slot.
  std::vector<std::string> Tick(void (*rules)(), u32 at) {
    cGameEngine::SimulatedTime = at;
    rules();
    FlushServerMessage(cGameEngine::NetworkRecord(), &ServerBroadcastMessage);
    return SentTo(0);
  }

  sBaseRecord* hill = nullptr;
  u32 savedSimulatedTime = 0;
};

}  // namespace test
