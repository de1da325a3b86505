// A camera of the scene graph: drawing it sets the renderer's viewport from its position, direction and up vector
// and from the variables named after it ("<name>.FovX", ".FovY", ".NearPlane", ".FarPlane", ".FovMUL") and the
// display size, then draws its children through it.
#pragma once
#include <string>

#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/Viewport.h"
#include "kernel/Vector.h"

class cCamera : public cObject {
 public:
  cCamera();
  const cRTTI* GetRTTI() const override { return &myRTTI; }
  // Names the variables after the camera and sets its multiplier to 1.
  void UpLoaded(const char* file) override;
  void Draw(cMatrix* matrix) override;

  static const cRTTI myRTTI;
  static int RegisterFactory();
  static cObject* Factory(const char* file);

  cVector up{0, 1, 0};
  cVector side{1, 0, 0};
  cVector direction{0, 0, 1};
  cVector position{0, 12, 0};
  cViewport& GetViewport() { return viewport; }

 private:
  // The variables are looked up by name at every draw: a camera may go away before the variables do.
  std::string fovMul, fovX, fovY, nearPlane, farPlane;
  cViewport viewport;
};
