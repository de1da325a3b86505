/*
 * Copies an orientation matrix into a camera and into the published variables. The variables are
 * set from the matrix itself, so they are written even when the object is no camera and the cast
 * gives null.
 */
#include "world/CameraVarController.h"

#include "Graphics_Engine/Camera.h"
#include "kernel/Variables.h"

bool cCameraVarController::Update(cObject* object) {
  const cVector direction = matrix.Row(0);
  const cVector up = matrix.Row(1);
  const cVector position = matrix.GetTranslate();
  if (auto* camera = dynamic_cast<cCamera*>(object)) {
    camera->direction = direction;
    camera->up = up;
    camera->position = position;
  }
  const struct {
    const char* name;
    float value;
  } published[] = {{"CAMERA_X", position.x},        {"CAMERA_Y", position.y},        {"CAMERA_Z", position.z},
                   {"CAMERA_UP_X", up.x},           {"CAMERA_UP_Y", up.y},           {"CAMERA_UP_Z", up.z},
                   {"CAMERA_TARGET_X", direction.x}, {"CAMERA_TARGET_Y", direction.y}, {"CAMERA_TARGET_Z", direction.z}};
  for (const auto& v : published) cVariables::CreateAVar(v.name, v.value, 0);
  return true;
}
