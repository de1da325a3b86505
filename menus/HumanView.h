// The local player's first-person view. For now it holds what the scene task builds and reads: the arms model's
// soldier controller, the camera's variable publisher and the viewed scene player; the HUD's issue gives it the
// view's drawing, input and HUD handling.
#pragma once
#include "world/CameraVarController.h"
#include "world/SoldierAnimController.h"

class cHud;
class cObject;
struct sScenePlayer;

class cHumanView {
 public:
  // Attaches the variable publisher to the camera (when there is one) and becomes CurrentHumanView.
  explicit cHumanView(cObject* camera);
  ~cHumanView();
  cHumanView(const cHumanView&) = delete;
  cHumanView& operator=(const cHumanView&) = delete;

  void AttachScenePlayer(sScenePlayer* slot) { scenePlayer = slot; }
  sScenePlayer* GetScenePlayer() const { return scenePlayer; }
  cHud* GetHud() const { return hud; }
  cObject* GetCamera() const { return camera; }

  cSoldierAnimController fpsController;
  cCameraVarController cameraVars;
  u8 inVehicle = 0;
  int vehicleCamera = 0;

 private:
  cObject* camera;
  sScenePlayer* scenePlayer = nullptr;
  cHud* hud = nullptr;
};

extern cHumanView* CurrentHumanView;
