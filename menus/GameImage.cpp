/*
 * Draws a picture in the world as one quad of two triangles with its own vertex shader. Create
 * loads the texture and fills the buffers once with a quad around the origin; position, scale,
 * colour and opacity stay out of the buffers and reach the shader as constants at each Draw, so
 * changing them costs no buffer update. Release gives the texture and buffers back and also runs
 * at the start of Create and in the destructor.
 */
#include "menus/GameImage.h"

#include <cmath>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/TextureManager.h"
#include "Graphics_Engine/VertexFormat.h"
#include "kernel/Log.h"
#include "kernel/Matrix.h"
#include "kernel/Variables.h"

namespace {
constexpr u32 MARKER_FORMAT = VF_POSITION | VF_TEX1;
constexpr const char* MARKER_SHADER = "Shaders\\GameImage.vso";
constexpr int TRIANGLE_LIST = 1;
// Above this share of the view line the camera looks (almost) straight down or up at the marker.
constexpr float STRAIGHT_ABOVE = 0.99f;

struct sMarkerVertex {
  float x, y, z;
  float u, v;
};

bool SoftwareProcessing(const cRender* render) { return (render->GetBehaviorFlags() & 0xA0) != 0; }
}  // namespace

// May be called again on a live object, since the old buffers and texture go first. Visibility is
// left alone and starts at 0, so a new marker stays hidden until SetVisible(1).
bool cGameImage::Create(const sGameImageDesc& desc) {
  Release();
  render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (!render) {
    logWrite("***\tcGameImage: no renderer");
    return false;
  }
  material.type = MATERIAL_PARTICLE_ALPHA;
  material.baseTexture = render->LoadTexture(desc.textureName, TEXTURE_KEEPSIZE);
  const bool software = SoftwareProcessing(render);
  vertices = render->CreateVertexArray(MARKER_FORMAT, 4, false, software);
  indices = render->CreateIndexArray(VF_INDEX16, 6, false, software);

  const sTexture* texture = material.baseTexture;
  // A missing texture or a zero size divides by 1 instead of 0. With a 128-texel width, a left
  // edge at texel 32 gives u = 0.25.
  const float tw = texture && texture->width ? float(texture->width) : 1.0f;
  const float th = texture && texture->height ? float(texture->height) : 1.0f;
  const float left = desc.textureTopLeft.x / tw, top = desc.textureTopLeft.y / th;
  const float right = desc.textureBottomRight.x / tw, bottom = desc.textureBottomRight.y / th;
  const float w = desc.width * 0.5f, h = desc.height * 0.5f;
  const sMarkerVertex quad[4] = {
      {-w, h, 0, left, top}, {-w, -h, 0, left, bottom}, {w, -h, 0, right, bottom}, {w, h, 0, right, top}};
  // Corners run top left, bottom left, bottom right, top right; both triangles share the diagonal
  // from corner 0 to corner 2.
  const u16 order[6] = {0, 2, 1, 0, 3, 2};
  void* data = nullptr;
  if (vertices && (vertexBase = render->LockVertexArray(vertices, &data)) >= 0 && data) {
    auto* out = static_cast<sMarkerVertex*>(data);
    for (int i = 0; i < 4; ++i) out[i] = quad[i];
    render->UnlockVertexArray(vertices);
  }
  data = nullptr;
  if (indices && (indexBase = render->LockIndexArray(indices, &data)) >= 0 && data) {
    auto* out = static_cast<u16*>(data);
    for (int i = 0; i < 6; ++i) out[i] = order[i];
    render->UnlockIndexArray(indices);
  }
  position = desc.position;
  scale = desc.scale;
  colour = desc.colour & 0xFFFFFF;
  SetAlpha(desc.alpha);
  vertexShader = render->LoadVertexShader(MARKER_FORMAT, MARKER_SHADER);
  return vertices && indices;
}

void cGameImage::BillboardMatrix(const cVector& at, const cVector& size, const cVector& eye, cMatrix* out) {
  const cVector d = ~(at - eye);
  cVector x(0, 0, 0), y(0, 0, 0), z(0, 0, 0);
  // x is the horizontal direction across the view line and z the horizontal one along it. For a
  // marker at the origin and an eye at (0, 0, -10), d is (0, 0, 1), x is (1, 0, 0) and z is (0, 0,
  // 1). Near the vertical, d.x and d.z are too small to give a steady direction.
  if (std::fabs(d.y) <= STRAIGHT_ABOVE) {
    x = ~cVector(d.z, 0, -d.x);
    y.Set(0, 1, 0);
    z = ~cVector(-x.z, 0, x.x);
  }
  cMatrix world;
  world.Ident();
  world.SetScale(size);
  cMatrix axes;
  axes.Ident();
  axes.SetRow(0, x);
  axes.SetRow(1, y);
  axes.SetRow(2, z);
  world.Concat(axes);
  cMatrix place;
  place.Ident();
  place.SetTranslate(at);
  // The translation comes last, so the position is neither scaled nor turned.
  world.Concat(place);
  *out = world;
}

void cGameImage::Draw() {
  // Exactly 1 shows the marker; another non-zero value hides it just as 0 does.
  if (visible != 1 || !render || !vertices || !indices) return;
  cMatrix transform, view, projection;
  BillboardMatrix(position, scale, render->GetCameraPos(), &transform);
  render->GetViewMatrix(&view);
  render->GetProjectionMatrix(&projection);
  transform.Concat(view);
  transform.Concat(projection);
  // Turns the columns of the combined matrix into rows, so registers 0 to 3 each receive one
  // column; register 4 takes the colour.
  transform.Transpose();
  for (int i = 0; i < 16; ++i) constants[i / 4][i % 4] = transform.m[i];
  // The shader takes the colour as red, blue, green, alpha.
  constants[4][0] = float(colour >> 16 & 0xFF) / 255.0f;
  constants[4][1] = float(colour & 0xFF) / 255.0f;
  constants[4][2] = float(colour >> 8 & 0xFF) / 255.0f;
  constants[4][3] = float(alpha) / 255.0f;

  render->UseVertexShader(true);
  render->SetVertexShader(vertexShader);
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, vertexBase);
  render->SetVertexShaderConstant(0, constants, 5);
  render->ShowIndexedPrimitive(&material, TRIANGLE_LIST, indexBase, 2, 0, 4);
  render->EndCustomShaderDraw();
}

// The renderer pointer marks that something may be held. It is cleared at the end, so a second
// call returns at once. The renderer must still exist when this runs.
void cGameImage::Release() {
  if (!render) return;
  if (vertices) render->DeleteVertexArray(vertices);
  if (indices) render->DeleteIndexArray(indices);
  if (material.baseTexture) render->ReleaseTexture(material.baseTexture);
  vertices = nullptr;
  indices = nullptr;
  material.baseTexture = nullptr;
  render = nullptr;
}
