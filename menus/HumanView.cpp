#include "menus/HumanView.h"

#include "Graphics_Engine/Object.h"

cHumanView* CurrentHumanView = nullptr;

cHumanView::cHumanView(cObject* camera_) : camera(camera_) {
  if (camera) camera->AttachController(&cameraVars);
  CurrentHumanView = this;
}

cHumanView::~cHumanView() {
  if (camera) camera->DetachController(&cameraVars);
  if (CurrentHumanView == this) CurrentHumanView = nullptr;
}
