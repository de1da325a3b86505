// Publishes a camera's position, up vector and viewing direction as nine float variables, so that any part of the
// program can read where the camera is and where it looks without holding the camera.
#pragma once
#include "Graphics_Engine/Object.h"
#include "kernel/Matrix.h"

class cCameraVarController : public cController {
 public:
  cCameraVarController() { matrix.Ident(); }
  // The camera takes row 0 as its viewing direction, row 1 as its up vector and the translation as its position.
  bool Update(cObject* camera) override;

  cMatrix matrix;
};
