#include "Graphics_Engine/Camera.h"

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Render.h"
#include "kernel/Variables.h"

const cRTTI cCamera::myRTTI("cCamera", &cObject::myRTTI);

namespace {

float FloatVariable(const std::string& name) {
  cVar* v = cVariables::FindAVar(name.c_str());
  return v ? cVariables::GetFloat(name.c_str()) : 0.0f;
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
  viewport.SetupViewportEx(FloatVariable(nearPlane), FloatVariable(farPlane), height != 0.0f ? width / height : 0.0f,
                           FloatVariable(fovX) * multiplier, FloatVariable(fovY) * multiplier, 0, 0, width, height);
  viewport.SetPos(position);
  viewport.SetTarget(position + direction);
  viewport.SetUpVector(up);
  if (cRender::TempRender) cRender::TempRender->SetViewport(&viewport, 1.0f, nullptr);
  cObject::Draw(matrix);
}
