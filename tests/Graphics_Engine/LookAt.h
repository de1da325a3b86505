// A perspective view from `eye` towards `target` (y up), made current on the renderer.
#pragma once
#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/Viewport.h"

inline void LookAt(cRender& render, const cVector& eye, const cVector& target, float farZ, float aspect, float fov,
                   float width, float height) {
  cViewport v;
  v.Init();
  v.SetupViewport(1, farZ, aspect, fov, 0, 0, width, height);
  v.SetPos(eye);
  v.SetTarget(target);
  v.SetUpVector(cVector(0, 1, 0));
  render.SetViewport(&v);
}
