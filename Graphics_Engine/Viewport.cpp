/*
 * Sets a camera's defaults and projection, and compares viewports. Ident gives 90-degree fields of
 * view and an eye at the origin looking along +Z; the Setup calls leave the eye, matrix and
 * orthographic switches alone.
 */
#include "Graphics_Engine/Viewport.h"

void cViewport::Ident() {
  ortho = 0;
  fovY = fovX = 1.5707964f;
  aspect = 1.0f;
  width = 640.0f;
  height = 480.0f;
  x = y = 0.0f;
  nearZ = 0.1f;
  farZ = 100.0f;
  pos.Set(0.0f, 0.0f, 0.0f);
  target.Set(0.0f, 0.0f, 1.0f);
  up.Set(0.0f, 1.0f, 0.0f);
  useMatrix = 0;
}

void cViewport::SetupViewport(float nearZ_, float farZ_, float aspect_, float fovDegrees, float x_, float y_,
                              float width_, float height_) {
  SetupViewportEx(nearZ_, farZ_, aspect_, fovDegrees, fovDegrees, x_, y_, width_, height_);
}

void cViewport::SetupViewportEx(float nearZ_, float farZ_, float aspect_, float fovXDegrees, float fovYDegrees,
                                float x_, float y_, float width_, float height_) {
  nearZ = nearZ_;
  farZ = farZ_;
  aspect = aspect_;
  // The setters turn degrees into radians: 90 is stored as about 1.5708.
  SetFovX(fovXDegrees);
  SetFovY(fovYDegrees);
  x = x_;
  y = y_;
  width = width_;
  height = height_;
}

// Floats are compared exactly, so a NaN field makes a viewport differ even from itself.
int cViewport::Identical(const cViewport& o) const {
  return fovX == o.fovX && fovY == o.fovY && aspect == o.aspect && width == o.width && height == o.height &&
         nearZ == o.nearZ && farZ == o.farZ && x == o.x && ortho == o.ortho && realOrtho == o.realOrtho && y == o.y;
}
