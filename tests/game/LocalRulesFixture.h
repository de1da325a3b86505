// The local frame rules' tests run on the client reader's small match (the server in the same process), with the
// local player in slot 4: a red human without a soldier. The respawn requests this machine sent are read back as
// text.
#pragma once
#include <string>
#include <vector>

#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/LocalRules.h"
#include "game/Missions.h"
#include "kernel/TextField.h"
#include "tests/game/ClientReaderFixture.h"
#include "tests/game/LocalHud.h"

namespace test {

class cLocalRulesTest : public cClientReaderTest {
 protected:
  static constexpr u32 T0 = 1000000;  // simulated ms
  static constexpr int LOCAL = 4;
  void SetUp() override {
    cClientReaderTest::SetUp();
    savedTime = cGameEngine::SimulatedTime;
    cGameEngine::SimulatedTime = T0;
    cBase::AttachHud(&localHud);
    LocalPlayerSlot = LOCAL;
    Choose(TEAM_GREEN, "Hunter", "Rifle", "");
  }
  void TearDown() override {
    RespawnChoiceActive = LocalPlayerDeployed = RespawnWaveNotice = 0;
    Choose(TEAM_GREEN, "", "", "");
    cGameEngine::SimulatedTime = savedTime;
    cClientReaderTest::TearDown();
  }
  static void Choose(int team, const char* cast, const char* primary, const char* secondary) {
    ChosenTeam = team;
    CopyTextField(ChosenCast, cast);
    CopyTextField(ChosenPrimaryWeapon, primary);
    CopyTextField(ChosenSecondaryWeapon, secondary);
  }
  // The player confirms the choice on the equipment screen, which the HUD leaves in its waiting mode.
  void Confirm() {
    RespawnChoiceActive = 1;
    localHud.mode = 2;
  }
  static sPlayerSlot& Local() { return cBase::PlayerSlots[LOCAL]; }

  // The respawn requests sent since the last call: "slot team cast base | entry:weapon ...".
  std::vector<std::string> Requests() {
    FlushClientMessages(&network, &ClientMessageBuffer);
    RecordAllMessages();
    for (const sSentRun& r : sent.runs) ReadRun(FromBits(r.bits), GAME_TO_SERVER, 0);
    ClearGameMessageHandlers();
    sent.runs.clear();
    std::vector<std::string> out;
    for (const sReceived& r : Received()) {
      const sGameMessage& m = r.message;
      if (m.id != MSG_CL_RESPAWN_REQUEST) continue;
      std::string s = std::to_string(m.GetU(0)) + " " + std::to_string(m.GetU(1)) + " " +
                      (cBase::FindCastById(int(m.GetU(2))) ? cBase::FindCastById(int(m.GetU(2)))->name : "?") +
                      " " + std::to_string(m.GetU(3)) + " |";
      for (int i = 0; i < WEAPON_PAIRS; ++i) {
        const sWeaponRecord* w = cBase::FindWeaponById(int(m.GetU(5 + 2 * i)));
        if (m.GetU(4 + 2 * i) != 15u) s += " " + std::to_string(m.GetU(4 + 2 * i)) + ":" + (w ? w->name : "?");
      }
      out.push_back(s);
    }
    return out;
  }
  // The HUD calls since the last call.
  std::vector<std::string> HudCalls() {
    std::vector<std::string> out;
    out.swap(localHud.calls);
    return out;
  }

  cLocalHud localHud{hud};
  u32 savedTime = 0;
};

}  // namespace test
