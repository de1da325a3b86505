// What the game rules' tests share: a fresh folder with the log and the file manager, the game records reset
// before and released after each test, and recording stand-ins for the HUD, the bot plug-in and the operations
// whose work comes with later parts of the rules.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>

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
  // Frees the objects that were never removed; `live` owns what it holds.
  ~cRecordingHud() {
    for (sMinimapObject* o : live) delete o;
  }
  sMinimapObject* AddMinimapObject(int kind, bool own, int team, bool shown, const cVector& position) override {
    // The braces follow the field order of sMinimapObject, not the parameter order: position comes
    // second and own seventh. Moving or adding a field there shifts the values here.
    sMinimapObject* o =
        new sMinimapObject{kind, position, team, shown ? 1 : 0, 0, cVector(0, 0, 0), own ? 1 : 0, nullptr, nullptr};
    live.push_back(o);
    return o;
  }
  void RemoveMinimapObject(sMinimapObject* object) override {
    // Matches by address. A pointer that is not in `live`, null included, is neither erased nor
    // deleted.
    for (auto it = live.begin(); it != live.end(); ++it)
      if (*it == object) {
        // Taken out of the list before the delete, or the destructor would delete it a second
        // time. The erase also invalidates `it`, hence the return straight after.
        live.erase(it);
        delete object;
        return;
      }
  }
  void PrintMessage(const char* text) override { lines.push_back(text); }
  std::vector<sMinimapObject*> live;
  std::vector<std::string> lines;

  // --- what the client reader's match group asks of the HUD, in order
  void AddTextLine(const char* list, const char* text) override {
    matchCalls.push_back(std::string("text ") + list + " " + text);
  }
  void ShowWinner(int reason, int team) override {
    matchCalls.push_back("winner " + std::to_string(reason) + " " + std::to_string(team));
  }
  void SetMode(int mode) override { matchCalls.push_back("mode " + std::to_string(mode)); }
  int GetMode() override { return shownMode; }  // the mode a test says is shown; SetMode leaves it
  int shownMode = 0;
  void StartNextMapTimer(int ms) override { matchCalls.push_back("next map " + std::to_string(ms)); }
  void ShowTeamCommand(sMinimapObject* sender, const char* name, int zero, int menu, int item,
                       const char* castName) override {
    // Only the presence of the sender is recorded, since its address differs between runs. A null
    // sender with "P1", 0, 2, 3 and "Medic" gives "team command no icon P1 0 2 3 Medic".
    matchCalls.push_back(std::string("team command ") + (sender ? "icon " : "no icon ") + name + " " +
                         std::to_string(zero) + " " + std::to_string(menu) + " " + std::to_string(item) + " " +
                         castName);
  }
  void RaiseMissionBriefing() override { matchCalls.push_back("mission briefing"); }
  void RaiseMatchReset() override { matchCalls.push_back("match reset"); }
  void ShowAnnouncement(int message, int side) override {
    matchCalls.push_back("announce " + std::to_string(message) + " " + std::to_string(side));
  }
  std::vector<std::string> matchCalls;
};

// Every notice and hand-over of the game, by name, and the callbacks it was given; PickBotToKill answers `killAnswer`.
class cRecordingPlugin final : public cAIPlugin {
 public:
  // Notes the call and frees nothing: the object belongs to whoever made it, such as the test
  // fixture.
  void Release() override { calls.push_back("Release"); }
  void OnBotAdded(sPlayerSlot* s) override { calls.push_back("OnBotAdded " + std::to_string(s->id)); }
  void OnBotRemoved(sPlayerSlot* s) override { calls.push_back("OnBotRemoved " + std::to_string(s->id)); }
  void OnPlayerAdded(sPlayerSlot* s) override { calls.push_back("OnPlayerAdded " + std::to_string(s->id)); }
  void OnPlayerRemoved(sPlayerSlot* s) override { calls.push_back("OnPlayerRemoved " + std::to_string(s->id)); }
  void SetGameRules(int mode, int skill) override {
    calls.push_back("SetGameRules " + std::to_string(mode) + " " + std::to_string(skill));
  }
  void SetSceneName(const char* name) override { calls.push_back(std::string("SetSceneName ") + name); }
  // Gives the same pointer whatever the team, null unless a test sets killAnswer. The int it
  // points to must outlive the use of the answer.
  int* PickBotToKill(int team) override {
    calls.push_back("PickBotToKill " + std::to_string(team));
    return killAnswer;
  }
  // The comma makes both steps one statement: the name is logged and the function kept, so that a
  // test can call the game back through it as a plug-in would.
  void SetRespawnCallback(tAiRespawn f) override { calls.push_back("respawn"), respawn = f; }
  void SetRespawnWithWeaponsCallback(tAiRespawnWithWeapons f) override {
    calls.push_back("respawn with weapons"), respawnWithWeapons = f;
  }
  void SetReloadCallback(tAiReload f) override { calls.push_back("reload"), reload = f; }
  void SetWeaponSelectCallback(tAiSelectWeapon f) override { calls.push_back("weapon select"), selectWeapon = f; }
  void SetEnterVehicleCallback(tAiVehicle f) override { calls.push_back("enter vehicle"), enterVehicle = f; }
  void SetChangeSeatCallback(tAiChangeSeat f) override { calls.push_back("change seat"), changeSeat = f; }
  void SetExitVehicleCallback(tAiVehicle f) override { calls.push_back("exit vehicle"), exitVehicle = f; }
  void SetOcclusionCallback(tAiGetOcclusion f) override { calls.push_back("occlusion"), occlusion = f; }
  void SetCallHkCallback(tAiCallHk f) override { calls.push_back("call hk"), callHk = f; }
  void SetTeamCommandCallback(tAiSendTeamCommand f) override { calls.push_back("team command"), teamCommand = f; }
  void SetFileOpenCallback(tAiOpenFile f) override { calls.push_back("file open"), openFile = f; }
  void SetFileCloseCallback(tAiCloseFile f) override { calls.push_back("file close"), closeFile = f; }
  tAiRespawn respawn = nullptr;
  tAiRespawnWithWeapons respawnWithWeapons = nullptr;
  tAiReload reload = nullptr;
  tAiSelectWeapon selectWeapon = nullptr;
  tAiVehicle enterVehicle = nullptr;
  tAiChangeSeat changeSeat = nullptr;
  tAiVehicle exitVehicle = nullptr;
  tAiGetOcclusion occlusion = nullptr;
  tAiCallHk callHk = nullptr;
  tAiSendTeamCommand teamCommand = nullptr;
  tAiOpenFile openFile = nullptr;
  tAiCloseFile closeFile = nullptr;
  int* killAnswer = nullptr;
  // This notice and the record, upload and projectile ones after it log the name alone, so a test
  // can check their number and order but not which object was meant.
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
  void OnTeamCommand(int sender, int menu, int item) override {
    calls.push_back("OnTeamCommand " + std::to_string(sender) + " " + std::to_string(menu) + " " +
                    std::to_string(item));
  }
  std::vector<std::string> calls;
  tAiDebugLine debugLine = nullptr;
};

// The plug-in the game's loader hands out in place of the library (null: none, the game runs without bots).
inline cAIPlugin*& InstalledPlugin() {
  // A static inside an inline function is one variable for the whole test program, and the
  // returned reference lets InstallPlugin assign to it.
  static cAIPlugin* plugin = nullptr;
  return plugin;
}
inline void InstallPlugin(cAIPlugin* plugin) {
  InstalledPlugin() = plugin;
  // The lambda captures nothing and reads InstalledPlugin() when it is asked, not when it is set.
  // It answers 1 even when the pointer handed out is null.
  SetAiPluginSource([](cAIPlugin** out) {
    *out = InstalledPlugin();
    return 1;
  });
}

// Calls of the operations still to come, as "Name value".
inline std::vector<std::string>& PendingCalls() {
  // Outlives a single test, so GameRulesTest::SetUp clears it.
  static std::vector<std::string> calls;
  return calls;
}

// Collects the log's "***" entries, from the marker up to the newline. In "ok\n***\tbad\n" the
// marker is at 3 and the newline at 10, so 7 characters are taken: "***\tbad".
inline std::vector<std::string> ErrorLines() {
  std::vector<std::string> out;
  const std::string log = ReadFile("debug.log");
  size_t at = 0;
  while ((at = log.find("***\t", at)) != std::string::npos) {
    // On a last line without a newline this is npos: substr then takes the rest, and the next find
    // from npos ends the loop.
    const size_t end = log.find('\n', at);
    out.push_back(log.substr(at, end - at));
    at = end;
  }
  return out;
}

// A plain substring search over the whole log: part of a line matches too, and the number of
// occurrences is not told.
inline bool Logged(const std::string& line) { return ReadFile("debug.log").find(line) != std::string::npos; }

// A built soldier record of the slot's player (named "P<slot>"), taken from the pool and put at the head of its
// team's list; the caller gives it a control.
inline sSoldierRecord* ListSoldier(int slot, int id, int team, bool bot) {
  // Needs a free record in the pool, so the records must have been reset before.
  sSoldierRecord* s = cBase::FreeSoldiers;
  // The pool's head moves on before the record is wiped, because the wipe clears `next`.
  cBase::FreeSoldiers = s->next;
  *s = sSoldierRecord{};
  // Head insertion makes the list newest first: adding slots 0, 1 and 3 to one team leaves it as
  // 3, 1, 0.
  s->next = cBase::Teams[team].soldiers;
  cBase::Teams[team].soldiers = s;
  s->id = id;
  s->team = team;
  s->state = RECORD_BUILT;
  s->pendingWeapon = s->secondWeapon = -1;
  // Unlike the soldier record, the slot is not wiped: fields not set below, such as the score,
  // keep their values.
  sPlayerSlot& p = cBase::PlayerSlots[slot];
  std::snprintf(p.name, sizeof(p.name), "P%d", slot);
  p.id = slot;
  p.bot = bot;
  p.team = team;
  p.soldier = s;
  s->playerSlot = &p;
  return s;
}

class GameRulesTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(true);
    // The plug-in source is global, so a pointer installed by an earlier test is dropped here.
    InstallPlugin(nullptr);
    PendingCalls().clear();
    // Turns a call into text such as "SetRedScore 7". It writes to the static list and captures
    // nothing of the fixture.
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
    // Runs first, while the HUD, the plug-in and the file manager are still in place for whatever
    // the release calls on them.
    cBase::ReleaseRecords();
    // The HUD and the plug-in are members that die with the test, so the game's global pointers to
    // them are cleared before that.
    cBase::AttachHud(nullptr);
    AiPlugin = nullptr;
    PendingRulesProbe = nullptr;
    IsServer = 0;
    cFileManager::Done();
  }
  // Sets the game's pointer directly, past the source of InstallPlugin. What happened before this
  // call is not in `calls`.
  void UsePlugin() { AiPlugin = &plugin; }

  // Declared first, so it exists before SetUp opens the log and is destroyed after the HUD and the
  // plug-in.
  cTempDir dir;
  cRecordingHud hud;
  cRecordingPlugin plugin;
};

}  // namespace test
