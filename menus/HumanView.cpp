#include "menus/HumanView.h"

#include "Graphics_Engine/Object.h"
#include "game/Base.h"
#include "gui/MenuFlags.h"
#include "kernel/Variables.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"

cHumanView* CurrentHumanView = nullptr;

namespace {
constexpr const char* HUD_FILE = "MenuDatas\\hud.dat";
// The view's map is drawn at its own scale: a 512 by 512 world with a grid line every 50 units.
constexpr float MAP_WORLD_SIZE = 512.0f;
constexpr float MAP_GRID_SPACING = 50.0f;
constexpr int HUD_MODE_TEAM_CHOICE = 1;
constexpr int HUD_MODE_SCORE_BOARD = 4;
}  // namespace

cHumanView::cHumanView(cObject* camera_) : camera(camera_) {
  if (camera) camera->AttachController(&cameraVars);
  hud = new cHud;
  hud->Init(HUD_FILE);
  MinimapWorldSizeX = MinimapWorldSizeZ = MAP_WORLD_SIZE;
  MinimapGridSpacingX = MinimapGridSpacingZ = MAP_GRID_SPACING;
  hud->SetMode(HUD_MODE_TEAM_CHOICE);
  CurrentHumanView = this;
  cBase::AttachHud(hud);
  cVariables::GetIntPointer("Graphics.ShowFpsView", &showFpsView);
}

cHumanView::~cHumanView() {
  // The game rules let go of the HUD before it goes, so nothing reaches a freed HUD through them.
  if (cBase::Hud == hud) cBase::AttachHud(nullptr);
  hud->Done();
  delete hud;
  hud = nullptr;
  if (CurrentHumanView == this) CurrentHumanView = nullptr;
  scenePlayer = nullptr;
  if (camera) camera->DetachController(&cameraVars);
}

void cHumanView::UpdateHud() { hud->Update(); }

void cHumanView::OnKeyDown() {
  if (hud) hud->OnKeyDown();
}

void cHumanView::OnKeyUp() {
  if (hud) hud->OnKeyUp();
}

void cHumanView::ShowEquipmentScreen(int reset) { hud->ShowEquipmentScreen(reset); }

void cHumanView::ShowScoreBoard() { hud->SetMode(HUD_MODE_SCORE_BOARD); }

void cHumanView::ShowTeamSelection() {
  if (hud) hud->SetMode(HUD_MODE_TEAM_CHOICE);
}

void cHumanView::CycleMapZoom() {
  mapZoomTarget += 2.0f;
  if (mapZoomTarget == 9.0f) mapZoomTarget = 1.0f;
}
