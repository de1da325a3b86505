// Where the scene task's keys, menu events and network notices go: the menu has the input while it is up, the HUD
// otherwise; notices about servers and sessions go to the menu, and a restart or a server stop tears the world
// down and builds it empty again.
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "gui/MenuFlags.h"
#include "kernel/Events.h"
#include "kernel/Input.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "menus/HumanView.h"
#include "world/Gamma.h"
#include "world/SceneTask.h"

namespace {
constexpr int LEVEL_CHANGE = -1;
// The HUD modes in which Escape takes a deployed player back into play: team choice, single-player menu, respawn
// wait.
bool ResumesPlay(int mode) { return mode == 1 || mode == 3 || mode == 5; }
}  // namespace

void cSceneTask::RefreshEffectSettings() {
  // The families that keep settings of their own follow "Graphics.Effects"; then the detail objects.
  bulletHit.ApplySettings();
  carSmoke.ApplySettings();
  cases.ApplySettings();
  dust.ApplySettings();
  empExplosion.ApplySettings();
  explosion.ApplySettings();
  firedBullet.ApplySettings();
  fkEngine.ApplySettings();
  glow.ApplySettings();
  hkVolumeLight.ApplySettings();
  MissileSmoke.ApplySettings();
  muzzleFireLight.ApplySettings();
  detailObjects.ApplySettings();
}

void cSceneTask::OnServerSilent() {
  // Only while a network level is still loading: a single-player game has no server to wait for.
  if (sceneLoaded || cVariables::GetInt("GamePlay.Single") != 0) return;
  // The language text is data: it is shown, never used as a format.
  ShowLoadingText("%s", LanguageText("h109a"));
}

void cSceneTask::OnNetRestart(int reason) {
  menuDriver.HandleEvent(sEvent{EV_NET_RESTART, 0, reinterpret_cast<void*>(intptr_t(reason))});
  Done();
  Init();
  if (reason != LEVEL_CHANGE) ReturnToMenuRequest = 0;
  // A late answer of the old session must match no slot.
  for (const int kind : {REQUEST_CREATE_SOLDIER, REQUEST_CREATE_VEHICLE, REQUEST_CREATE_HK}) requests[kind].id = 0;
}

void cSceneTask::OnServerShutdown() {
  menuDriver.HandleEvent(sEvent{EV_NET_SERVER_SHUTDOWN, 0, nullptr});
  Done();
  Init();
  ReturnToMenuRequest = 0;
}

void cSceneTask::OnWorldReady(const sEvent& event) {
  if (enableRender) *enableRender = 1;
  RefreshEffectSettings();
  // The menu waits for the start key, or (a finished game) goes straight back.
  menuDriver.HandleEvent(event);
  cGameEngine::SkipTaskTime();
}

void cSceneTask::OnMenuStartGame() {
  GammaEnabled = 1;
  ApplyGammaMode();
  if (!view) return;
  view->UpdateFactionTexts();
  view->PrepareEquipmentScreen();
}

void cSceneTask::OnDoubleClick(const sEvent& event) {
  menuDriver.HandleEvent(event);
  if (view) view->OnMapFrameClick();
}

void cSceneTask::OnLoadingScreen() {
  if (view) view->PrepareEquipmentScreen();
}

void cSceneTask::OnMenuReturn() {
  menuDriver.HandleEvent(sEvent{EV_MENU_RETURN, 0, nullptr});
  OnMenuStartGame();
  if (view) view->ShowScoreBoard();
}

void cSceneTask::OnVideoApplied() {
  RefreshEffectSettings();
  ReadSettings();
}

void cSceneTask::OnKeyUp(const sEvent& event) {
  if (SwallowNextKeyUp || MenuActive || !view) {
    menuDriver.HandleEvent(event);
    return;
  }
  const int key = int(reinterpret_cast<intptr_t>(event.data));
  if (key == DIK_ESCAPE && SessionStarted) {
    if (HudMode == 0) {
      // Escape in play opens the equipment screen over the game; the soldier stops where he stands.
      view->GetHud()->LockCurrentFaction();
      cBase::StopLocalFiring();
      view->ShowEquipmentScreen(0);
    } else if (ResumesPlay(HudMode) && LocalPlayerDeployed) {
      view->ResumePlay();
    }
  }
  if (key == DIK_SYSRQ) screenshotRequest = 1;
  view->OnKeyUp();
}
