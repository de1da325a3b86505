/*
 * Turns a scene camera's placement and its named variables into the renderer's viewport at each
 * draw. UpLoaded builds the variable names from the object's name and creates those that are
 * missing, so it has to run before Draw. Since the values are read afresh each time, a changed
 * setting shows in the next frame.
 */
#include "Graphics_Engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Render.h"
#include "kernel/Variables.h"

const cRTTI cCamera::myRTTI("cCamera", &cObject::myRTTI);

namespace {

float FloatVariable(const std::string& name) {
  cVar* v = cVariables::FindAVar(name.c_str());
  return v ? cVariables::GetFloat(name.c_str()) : 0.0f;
}

// A settings file without the camera's values (or with broken ones) must not leave a projection of zero field of
// view or an empty depth range, which draws nothing at all: such values fall back to the shipped ones.
constexpr float FOV_X_DEFAULT = 90.0f, FOV_Y_DEFAULT = 70.0f, FOV_MAX = 179.0f;
constexpr float NEAR_DEFAULT = 0.1f, FAR_DEFAULT = 5000.0f;

float FieldOfView(float degrees, float multiplier, float fallback) {
  if (!std::isfinite(degrees) || degrees <= 0.0f || degrees > FOV_MAX) degrees = fallback;
  if (!std::isfinite(multiplier) || multiplier <= 0.0f) multiplier = 1.0f;
  return std::min(degrees * multiplier, FOV_MAX);
}

}  // namespace

cCamera::cCamera() { viewport.Ident(); }

int cCamera::RegisterFactory() {
  cObjectFactory::AddClass(myRTTI.GetName(), Factory);
  return 1;
}

cObject* cCamera::Factory(const char* file) { return cObjectFactory::Make<cCamera>(file); }

void cCamera::UpLoaded(const char*) {
  const std::string base = GetName() ? GetName() : "";
  fovMul = base + ".FovMUL";
  fovX = base + ".FovX";
  fovY = base + ".FovY";
  nearPlane = base + ".NearPlane";
  farPlane = base + ".FarPlane";
  // Existing variables keep their values. New ones start at 0, which Draw treats as unusable and
  // replaces with the fallbacks. The multiplier below differs: it goes back to 1 at every load.
  for (const std::string* name : {&fovX, &fovY, &nearPlane, &farPlane})
    if (!cVariables::FindAVar(name->c_str())) cVariables::CreateAVar(name->c_str(), 0.0f);
  if (cVar* multiplier = cVariables::FindAVar(fovMul.c_str()))
    multiplier->SetFloat(1.0f);
  else
    cVariables::CreateAVar(fovMul.c_str(), 1.0f);
}

void cCamera::Draw(cMatrix* matrix) {
  const float multiplier = FloatVariable(fovMul);
  const float width = float(cVariables::GetInt("Gfx.Width"));
  const float height = float(cVariables::GetInt("Gfx.Height"));
  float nearZ = FloatVariable(nearPlane), farZ = FloatVariable(farPlane);
  if (!std::isfinite(nearZ) || nearZ <= 0.0f) nearZ = NEAR_DEFAULT;
  // The far plane must lie beyond the near one. With near at 3000 and no usable far value, the
  // larger of 5000 and 6000 is taken.
  if (!std::isfinite(farZ) || farZ <= nearZ) farZ = std::max(FAR_DEFAULT, nearZ * 2.0f);
  viewport.SetupViewportEx(nearZ, farZ, height != 0.0f ? width / height : 0.0f,
                           FieldOfView(FloatVariable(fovX), multiplier, FOV_X_DEFAULT),
                           FieldOfView(FloatVariable(fovY), multiplier, FOV_Y_DEFAULT), 0, 0, width, height);
  viewport.SetPos(position);
  viewport.SetTarget(position + direction);
  viewport.SetUpVector(up);
  if (cRender::TempRender) cRender::TempRender->SetViewport(&viewport, 1.0f, nullptr);
  // The children draw last because they need the viewport set above.
  cObject::Draw(matrix);
}
