// The local controls' tests share this: the local player's soldier in slot 0 with a real soldier control and a
// loaded rifle, the bindings of a new profile, and the key table and view globals cleared around each test.
#pragma once
#include <cstdio>
#include <cstring>

#include "game/LocalControls.h"
#include "game/ScopeView.h"
#include "gui/MenuFlags.h"
#include "menus/HudGlobals.h"
#include "tests/game/PackerFixture.h"

namespace test {

struct sTestBinding {
  const char* action;
  int primary, secondary;
};
constexpr sTestBinding NEW_PROFILE[] = {
    {"Forward", 17, 200},   {"Backward", 31, 208},    {"StrafeLeft", 30, 203}, {"StrafeRight", 32, 205},
    {"Accelerate", 17, 200}, {"Brake", 31, 208},      {"TurnLeft", 30, 203},   {"TurnRight", 32, 205},
    {"Crouch", 56, 0},      {"Walk", 42, 0},          {"Jump", 57, 0},         {"HandBrake", 57, 0},
    {"FKUp", 57, 0},        {"FKDown", 56, 0},        {"Use", 18, 0},          {"Fire", 256, 0},
    {"AltFire", 257, 0},    {"Reload", 19, 0},        {"NextWeapon", 27, 0},   {"PreviousWeapon", 26, 0},
    {"ChangeCamera", 47, 0}, {"ZoomIn", 46, 0},       {"ZoomOut", 45, 0},      {"Binocular", 16, 0},
    {"MissionInfo", 23, 0}, {"TalkToAll", 34, 0},     {"TalkToTeam", 20, 0},   {"MapZoom", 50, 0}};

inline void SetBinding(const char* action, int primary, int secondary) {
  char name[64];
  std::snprintf(name, sizeof name, "Controls.%s_Pri", action);
  cVariables::CreateAVar(name, primary);
  std::snprintf(name, sizeof name, "Controls.%s_Sec", action);
  cVariables::CreateAVar(name, secondary);
}

// Sets a key's state in the key table: bit 0 down now, bit 1 down at the previous reading.
inline void Key(int code, int state) {
  cInput::Keys[code] = (state & 1) ? 0x80 : 0;
  cInput::PreKeys[code] = (state & 2) ? 0x80 : 0;
}

class cLocalControlsTest : public cPackerTest {
 protected:
  void SetUp() override {
    cPackerTest::SetUp();
    for (const sTestBinding& b : NEW_PROFILE) SetBinding(b.action, b.primary, b.secondary);
    ResetShared();
    LocalPlayerSlot = 0;
    local = Soldier(0, 10, TEAM_RED, cVector(0, 0, 0), false, {0, 1});
    local->objectNumber = 7;
    local->currentWeapon = 0;
    local->secondWeapon = -1;
    Armed(local)->Arm(0, 10, 30);
    Armed(local)->SelectWeapon(0);
    cBase::LocalSoldier = local;
    HudMode = 0;
    InitLocalControls();
  }
  void TearDown() override {
    ResetShared();
    std::memset(Bindings, 0, sizeof Bindings);
    HudMode = 1;
    cBase::AutoRun = nullptr;
    LocalPlayerSlot = -1;
    cPackerTest::TearDown();
  }
  static void ResetShared() {
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    std::memset(cInput::PreKeys, 0, sizeof cInput::PreKeys);
    MenuActive = 0;
    ChatInputActive = 0;
    RespawnChoiceActive = 0;
    KeyStepsSinceMouse = 0;
    VehicleCameraMode = 0;
    VisionModeOn = HudVisionFlag = 0;
    ZoomMode = SavedZoomMode = ReloadViewActive = VisionRestorePending = 0;
    ViewZoom = TargetZoom = 1.0f;
    MoveForwardInput = MoveSideInput = 0;
    AutoReloadSent = 0;
    CrouchFromProne = 0;
  }
  // A mouse step that runs the actions, as the first one after a key step does.
  static void MouseStep(int left, int right = 0, int middle = 0) {
    KeyStepsSinceMouse = 1;
    LocalMouseStep(0, 0, 0, left, right, middle);
  }
  cHumanControl* Human() const { return static_cast<cHumanControl*>(local->control); }

  sSoldierRecord* local = nullptr;
  s32 autoRun = 0;
};

}  // namespace test
