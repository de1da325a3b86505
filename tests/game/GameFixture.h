// What the game rules' tests share: a fresh folder with the log and the file manager, the game records reset
// before and released after each test, and recording stand-ins for the HUD, the bot plug-in and the operations
// whose work comes with later parts of the rules.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/PendingRules.h"
#include "kernel/AiPlugin.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "tests/common/TestCommon.h"

namespace test {

class cRecordingHud final : public cGameHud {
 public:
  ~cRecordingHud() {
    for (sMinimapObject* o : live) delete o;
  }
  sMinimapObject* AddMinimapObject(int kind, bool own, int team, bool shown, const cVector& position) override {
    sMinimapObject* o = new sMinimapObject{kind, position, team, shown ? 1 : 0, 0, cVector(0, 0, 0), own ? 1 : 0};
    live.push_back(o);
    return o;
  }
  void RemoveMinimapObject(sMinimapObject* object) override {
    for (auto it = live.begin(); it != live.end(); ++it)
      if (*it == object) {
        live.erase(it);
        delete object;
        return;
      }
  }
  void PrintMessage(const char* text) override { lines.push_back(text); }
  std::vector<sMinimapObject*> live;
  std::vector<std::string> lines;
};

class cRecordingPlugin final : public cAIPlugin {
 public:
  void Release() override { calls.push_back("Release"); }
  void OnBaseAdded(sBaseRecord* b) override { calls.push_back("OnBaseAdded"); }
  void OnVehicleAdded(sVehicleRecord*) override { calls.push_back("OnVehicleAdded"); }
  void OnHkAdded(sHkRecord*) override { calls.push_back("OnHkAdded"); }
  void OnCastAdded(sCastRecord*) override { calls.push_back("OnCastAdded"); }
  void OnWeaponAdded(sWeaponRecord*) override { calls.push_back("OnWeaponAdded"); }
  void OnEnergyUploadAdded(sUploadStation*) override { calls.push_back("OnEnergyUploadAdded"); }
  void OnWeaponUploadAdded(sUploadStation*) override { calls.push_back("OnWeaponUploadAdded"); }
  void OnProjectileLaunched(cCollision*) override { calls.push_back("OnProjectileLaunched"); }
  void OnHit(cCollision*) override { calls.push_back("OnHit"); }
  void SetDebugLines(tAiDebugLine drawLine) override {
    calls.push_back("SetDebugLines");
    debugLine = drawLine;
  }
  void OnKeyDown(int key) override { calls.push_back("OnKeyDown " + std::to_string(key)); }
  void OnKeyUp(int key) override { calls.push_back("OnKeyUp " + std::to_string(key)); }
  std::vector<std::string> calls;
  tAiDebugLine debugLine = nullptr;
};

// Calls of the operations still to come, as "Name value".
inline std::vector<std::string>& PendingCalls() {
  static std::vector<std::string> calls;
  return calls;
}

inline std::vector<std::string> ErrorLines() {
  std::vector<std::string> out;
  const std::string log = ReadFile("debug.log");
  size_t at = 0;
  while ((at = log.find("***\t", at)) != std::string::npos) {
    const size_t end = log.find('\n', at);
    out.push_back(log.substr(at, end - at));
    at = end;
  }
  return out;
}

inline bool Logged(const std::string& line) { return ReadFile("debug.log").find(line) != std::string::npos; }

class GameRulesTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(true);
    PendingCalls().clear();
    PendingRulesProbe = [](const char* op, intptr_t value) {
      PendingCalls().push_back(std::string(op) + " " + std::to_string(value));
    };
    IsServer = 1;
    LocalPlayerSlot = -1;
    MenuActive = 0;
    cBase::CurrentGameMode = GAME_MODE_DOMINATION;
    cBase::SceneCastSet = 0;
    cBase::IdCounter = 100;
    cBase::ResetRecords();
    cBase::AttachHud(&hud);
  }
  void TearDown() override {
    cBase::ReleaseRecords();
    cBase::AttachHud(nullptr);
    AiPlugin = nullptr;
    PendingRulesProbe = nullptr;
    IsServer = 0;
    cFileManager::Done();
  }
  void UsePlugin() { AiPlugin = &plugin; }

  cTempDir dir;
  cRecordingHud hud;
  cRecordingPlugin plugin;
};

}  // namespace test
