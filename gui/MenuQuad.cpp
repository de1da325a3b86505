/*
 * Draws one textured quad at a time from arrays it creates and owns. Init fetches the renderer and
 * makes what Draw needs; Draw then copies the four corners into the vertex array and runs the
 * shader's passes over them. A null renderer pointer marks the uninitialised state, in which
 * Release, ReloadTexture and Draw return at once.
 */
#include "gui/MenuQuad.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/VertexFormat.h"
#include "kernel/TextField.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"

namespace {
constexpr u32 KEEP_TEXTURE_SIZE = 8192;
constexpr u16 QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};
}  // namespace

void cMenuQuad::Init(const char* file, const char* shaderFile) {
  // A repeated Init first frees the earlier arrays and texture, while the old renderer pointer is
  // still held.
  Release();
  render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (!render) return;
  vertices = render->CreateVertexArray(VF_POSITION | VF_NORMAL | VF_DIFFUSE | VF_TEX1, MENU_QUAD_VERTICES, true, false);
  indices = render->CreateIndexArray(VF_INDEX16, 6, false, false);
  void* data = nullptr;
  indexBase = indices ? render->LockIndexArray(indices, &data) : 0;
  if (data) {
    std::memcpy(data, QUAD_INDICES, sizeof QUAD_INDICES);
    render->UnlockIndexArray(indices);
  }
  if (indexBase < 0) indexBase = 0;
  CopyTextField(textureFile, file ? file : "");
  texture = textureFile[0] ? render->LoadTexture(textureFile, KEEP_TEXTURE_SIZE) : nullptr;
  shader = render->LoadShader(shaderFile);
}

void cMenuQuad::Release() {
  if (!render) return;
  if (vertices) render->DeleteVertexArray(vertices);
  if (indices) render->DeleteIndexArray(indices);
  if (texture) render->ReleaseTexture(texture);
  vertices = nullptr;
  indices = nullptr;
  texture = nullptr;
  render = nullptr;
}

void cMenuQuad::ReloadTexture() {
  if (!render) return;
  if (texture) render->ReleaseTexture(texture);
  texture = textureFile[0] ? render->LoadTexture(textureFile, KEEP_TEXTURE_SIZE) : nullptr;
}

void cMenuQuad::Draw(const sMenuVertex (&corners)[4], const cMatrix& world) {
  if (!render || !vertices || !indices) return;
  void* data = nullptr;
  int base = render->LockVertexArray(vertices, &data, 0, 4);
  if (!data) return;
  std::memcpy(data, corners, sizeof corners);
  render->UnlockVertexArray(vertices);
  if (base < 0) base = 0;
  render->BindMatrix(0, world);
  render->BindTexture(0, texture);
  render->SetVertexArray(vertices);
  // The indices stay 0 to 3, so the position the lock returned goes in as the base that leads them
  // to the four vertices just written.
  render->SetIndexArray(indices, base);
  const int passes = render->StartShader(shader);
  for (int i = 0; i < passes; ++i) {
    render->BindPass(i);
    render->DrawIndexedPrimitive(1, indexBase, 2, 0, 4);
  }
  render->EndShader();
}

u8 MenuPulseByte() {
  // The sine lies between -1 and 1, so the result lies between 1 and 255 and the cast to a byte
  // cannot wrap; at time 0 it is 128.
  const float pulse = std::sin(static_cast<float>(cTimer::LastTime) * 0.006666667f) * 127.0f + 128.0f;
  return static_cast<u8>(static_cast<int>(pulse));
}
