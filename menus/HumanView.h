// The local player's first-person view. It owns the HUD for as long as it lives: it builds it from the HUD's menu
// description, hands it to the game rules and takes it back, and the scene task reaches the HUD through the view's
// per-frame and key operations. The arms model, the camera modes and the view's own readouts come with the view's
// drawing.
#pragma once
#include "world/CameraVarController.h"
#include "world/SoldierAnimController.h"

class cHud;
class cObject;
struct sScenePlayer;

class cHumanView {
 public:
  // Attaches the variable publisher to the camera (when there is one), builds the HUD and becomes CurrentHumanView.
  explicit cHumanView(cObject* camera);
  ~cHumanView();
  cHumanView(const cHumanView&) = delete;
  cHumanView& operator=(const cHumanView&) = delete;

  void AttachScenePlayer(sScenePlayer* slot) { scenePlayer = slot; }
  sScenePlayer* GetScenePlayer() const { return scenePlayer; }
  cHud* GetHud() const { return hud; }
  cObject* GetCamera() const { return camera; }

  // The HUD pass of a drawn frame.
  void UpdateHud();
  void OnKeyDown();
  void OnKeyUp();
  void ShowEquipmentScreen(int reset);
  void ShowScoreBoard();
  void ShowTeamSelection();
  // The map-zoom key: the target zoom steps 3, 5, 7, 1, 3...
  void CycleMapZoom();
  float GetMapZoomTarget() const { return mapZoomTarget; }
  // The live "Graphics.ShowFpsView" value, or null when the variable is missing.
  const s32* GetShowFpsView() const { return showFpsView; }

  cSoldierAnimController fpsController;
  cCameraVarController cameraVars;
  u8 inVehicle = 0;
  int vehicleCamera = 0;

 private:
  float mapZoomTarget = 3.0f;
  s32* showFpsView = nullptr;
  cObject* camera;
  sScenePlayer* scenePlayer = nullptr;
  cHud* hud = nullptr;
};

extern cHumanView* CurrentHumanView;
