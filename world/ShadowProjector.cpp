/*
 * Drapes a shadow tile over the ground by turning up-facing level polygons near a caster into
 * textured triangles. `Init` picks one of three modes from the shader version and texture count,
 * and that mode fixes the vertex format, the floats per uploaded vertex and the textures `Draw`
 * binds. `Project` then rebuilds the planes and the staging vertices for one caster and uploads
 * them, and `Draw` shows what the last `Project` left, so the calls go in that order. A corner
 * whose plane distance is NaN counts as outside throughout the clipping.
 */
#include "world/ShadowProjector.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/VertexFormat.h"
#include "kernel/Box.h"
#include "kernel/Matrix.h"
#include "physics/PPoly.h"
#include "physics/PhEngine.h"
#include "world/WorldRender.h"

namespace {
const cVector Up(0, 1, 0);
const cVector Across(1, 0, 0);
const cVector Depth(0, 0, -1);
constexpr int ClipOrder[SHADOW_PROJECTOR_PLANES] = {2, 3, 1, 0, 5, 4};

bool Inside(float distance) { return distance >= 0.0f; }  // false for NaN

float ForcedVersion = -1.0f;
int ForcedTextures = 0;

// The caps word's major.minor as a number (1.4 for version 1.4).
float VersionNumber(u32 version) { return float((version >> 8) & 0xFF) + float(version & 0xFF) / 10.0f; }
}  // namespace

// The planes face inwards, so a point in the box has six distances of 0 or more. `extent.z` is the
// width along x and `extent.x` the depth along z, a pairing `TexCoords` shares. With p.x = 10 and
// e.z = 4, planes 0 and 1 give 12 - x and x - 8, which keeps x from 8 to 12.
void cShadowProjector::SetBox(const cVector& p, const cVector& e) {
  position = p;
  extent = e;
  planes[0].Set(-1, 0, 0, p.x + e.z / 2);
  planes[1].Set(1, 0, 0, -(p.x - e.z / 2));
  planes[2].Set(0, 0, -1, p.z + e.x / 2);
  planes[3].Set(0, 0, 1, -(p.z - e.x / 2));
  planes[4].Set(0, 1, 0, -(p.y - e.y / 2));
  planes[5].Set(0, -1, 0, p.y + e.y / 2);
  vertexCount = 0;
}

int cShadowProjector::ClipToPlane(const cPlane& plane, int n, const cVector* in, cVector* out) {
  if (n <= 0 || n > SHADOW_CLIP_MAX_CORNERS) return 0;
  float distance[SHADOW_CLIP_MAX_CORNERS];
  bool any = false;
  for (int i = 0; i < n; ++i) {
    distance[i] = plane.DistanceToPoint(in[i]);
    any = any || Inside(distance[i]);
  }
  if (!any) return 0;
  int count = 0;
  // A convex polygon gains at most one corner per plane; corners made from a NaN one may not be convex, so the
  // room is checked before each corner.
  auto emit = [&](const cVector& q) {
    if (count < SHADOW_CLIP_MAX_CORNERS) out[count++] = q;
  };
  // An edge towards a NaN corner has no cut point: it would be NaN too, and reach the vertex arrays.
  for (int i = 0, p = n - 1; i < n; p = i++) {
    const bool inI = Inside(distance[i]), inP = Inside(distance[p]);
    if (!inI && inP) {
      // Distances 3 at p and -1 at i give f = 3 / 4, a cut three quarters of the way to i. The
      // signs differ here, so the divisor is above 0. Both branches measure from the inside
      // corner, which gives two polygons sharing an edge the same cut point.
      const float f = distance[p] / (distance[p] - distance[i]);
      if (!std::isnan(distance[i])) emit(in[p] * (1.0f - f) + in[i] * f);
    } else if (inI && !inP) {
      const float f = distance[i] / (distance[i] - distance[p]);
      if (!std::isnan(distance[p])) emit(in[i] * (1.0f - f) + in[p] * f);
      emit(in[i]);
    } else if (inI) {
      emit(in[i]);
    }
  }
  return count;
}

int cShadowProjector::ClipToBox(const cPlane box[SHADOW_PROJECTOR_PLANES], int n, cVector* in, cVector* out) {
  // Each step can add a corner: a polygon entering with more corners than the buffers allow is refused.
  if (n <= 0 || n > 3) return 0;
  cVector* from = in;
  cVector* to = out;
  for (int step = 0; step < SHADOW_PROJECTOR_PLANES; ++step) {
    n = ClipToPlane(box[ClipOrder[step]], n, from, to);
    if (n == 0) return 0;
    cVector* swap = from;
    from = to;
    to = swap;
  }
  // After an even number of steps the result is in `in`.
  for (int i = 0; i < n; ++i) out[i] = from[i];
  return n;
}

// Modes are tried from the most demanding down: version 2.0 with 4 textures gives 1, and with 3
// textures 0.
int cShadowProjector::ModeForCaps(float version, int textures) {
  if (version >= 1.4f && textures >= 5) return 2;
  if (version >= 1.1f && textures >= 4) return 1;
  return 0;
}

bool cShadowProjector::FacesUp(const cVector& a0, const cVector& a1, const cVector& a2) {
  const cVector n = (a2 - a0) % (a1 - a0);
  // Compares against the length of the unnormalised normal, which is the same as normal.y > 0.0025
  // without a division. A triangle without area gives 0 > 0 and is refused.
  return n.Dotproduct(Up) > 0.0025f * n.Len();
}

bool cShadowProjector::AddPolygon(int n, const cVector* corners) {
  if (n < 3 || vertexCount + 3 * (n - 2) > SHADOW_PROJECTOR_MAX_VERTICES) return false;
  auto add = [&](const cVector& q) {
    const cVector d = q - position;
    vertices[vertexCount++] = sVertex{q.x, q.y, q.z, d.Dotproduct(Depth), d.Dotproduct(Across)};
  };
  // Corners 0, 1, 2, 3 become the triangles 0, 2, 1 and 0, 3, 2: six vertices, wound against the
  // order of the corners.
  for (int i = 1; i + 1 < n; ++i) {
    add(corners[0]);
    add(corners[i + 1]);
    add(corners[i]);
  }
  return true;
}

void cShadowProjector::ClipPolygons(const cVector (*triangles)[3], int count) {
  vertexCount = 0;
  for (int k = 0; k < count; ++k) {
    const cVector* a = triangles[k];
    if (!FacesUp(a[0], a[1], a[2])) continue;
    cVector in[SHADOW_CLIP_MAX_CORNERS] = {a[0], a[1], a[2]};
    cVector out[SHADOW_CLIP_MAX_CORNERS];
    const int n = ClipToBox(planes, 3, in, out);
    if (n < 3) continue;  // nothing left, or only the edge of a triangle with a NaN corner
    if (!AddPolygon(n, out)) break;
  }
}

void cShadowProjector::TexCoords(int i, float vOffset, float uOffset, float vScale, float uScale, float* u,
                                 float* v) const {
  // A corner straight below the caster has t = 0 and lands in the middle of the tile. With uScale
  // 0.25 and uOffset 0.5, t from -extent.z / 2 to extent.z / 2 runs u from 0.5 to 0.75.
  const sVertex& q = vertices[i];
  *u = (q.t / extent.z + 0.5f) * uScale + uOffset;
  *v = (q.s / extent.x + 0.5f) * vScale + vOffset;
}

// Shared by all projectors and read in `Init`, so one that is already set up keeps its mode until
// it is initialised again.
void cShadowProjector::ForceCapsForTests(float pixelShaderVersion, int simultaneousTextures) {
  ForcedVersion = pixelShaderVersion;
  ForcedTextures = simultaneousTextures;
}

void cShadowProjector::Init(float offset) {
  // Frees the array of an earlier `Init`. Without a renderer `vertexArray` then stays null, and
  // `Project` uploads nothing and `Draw` shows nothing.
  Release();
  cRender* render = WorldRender();
  if (!render) return;
  float version = ForcedVersion;
  int textures = ForcedTextures;
  if (version < 0.0f) {
    version = VersionNumber(render->GetCaps().PixelShaderVersion);
    textures = int(render->GetCaps().MaxSimultaneousTextures);
  }
  mode = ModeForCaps(version, textures);
  u32 format = VF_POSITION | VF_TEX1;
  pixelShader = 0;
  if (mode == 2) {
    format = VF_POSITION | VF_TEX5;
    pixelShader = render->LoadPixelShader("Shaders/shadow14.pso");
  } else if (mode == 1) {
    format = VF_POSITION | VF_TEX4;
    pixelShader = render->LoadPixelShader("Shaders/shadow11.pso");
  }
  vertexArray = render->CreateVertexArray(format, SHADOW_PROJECTOR_MAX_VERTICES, false, false);
  material = cShaderData();
  material.type = MATERIAL_DECAL;
  vertexCount = 0;
  texelOffset = offset;
}

void cShadowProjector::Release() {
  if (!vertexArray) return;
  if (cRender* render = WorldRender()) render->DeleteVertexArray(vertexArray);
  vertexArray = nullptr;
  vertexCount = 0;
}

void cShadowProjector::Project(const cVector& p, sTexture* atlas, cPhEngine* world, const cVector& e,
                               float vOffset, float uOffset, float vScale, float uScale) {
  material.baseTexture = atlas;
  SetBox(p, e);
  vertexCount = 0;
  if (!world) return;
  // The query reaches the full height below the caster; the planes then keep y within half of it.
  const cBox3d box(cVector(p.x - e.x / 2, p.y - e.y, p.z - e.z / 2), cVector(p.x + e.x / 2, p.y, p.z + e.z / 2));
  cPPoly* found[SHADOW_PROJECTOR_MAX_VERTICES];
  const int count = world->GetPolygons(box, found, SHADOW_PROJECTOR_MAX_VERTICES);
  if (count <= 0) return;
  const int n = count < SHADOW_PROJECTOR_MAX_VERTICES ? count : SHADOW_PROJECTOR_MAX_VERTICES;
  cVector triangles[SHADOW_PROJECTOR_MAX_VERTICES][3];
  for (int k = 0; k < n; ++k) {
    triangles[k][0] = found[k]->p0;
    triangles[k][1] = found[k]->p1;
    triangles[k][2] = found[k]->p2;
  }
  ClipPolygons(triangles, n);
  if (vertexCount == 0 || !vertexArray) return;
  cRender* render = WorldRender();
  if (!render) return;

  // Gives 5, 11 or 13 floats for modes 0, 1 and 2; the upload buffer is sized for 13. `pairs`
  // below has to agree with it, or vertices would overlap or leave gaps.
  const int stride = UploadFloats();
  float upload[SHADOW_PROJECTOR_MAX_VERTICES * (3 + 2 * 5)];
  const float d = texelOffset;
  for (int i = 0; i < vertexCount; ++i) {
    float* out = upload + i * stride;
    out[0] = vertices[i].x;
    out[1] = vertices[i].y;
    out[2] = vertices[i].z;
    float u, v;
    TexCoords(i, vOffset, uOffset, vScale, uScale, &u, &v);
    float taps[10] = {u, v};
    int pairs = 1;
    if (mode == 1) {
      const float t[8] = {u, v, u + d, v, u - d, v + d, u - d, v - d};
      std::memcpy(taps, t, sizeof t);
      pairs = 4;
    } else if (mode == 2) {
      const float t[10] = {u, v, u + d, v + d, u - d, v - d, u + d, v - d, u - d, v + d};
      std::memcpy(taps, t, sizeof t);
      pairs = 5;
    }
    std::memcpy(out + 3, taps, sizeof(float) * size_t(2 * pairs));
  }
  void* data = nullptr;
  // The lock decides where this batch starts in the array, and `Draw` needs that index.
  firstVertex = render->LockVertexArray(vertexArray, &data);
  if (data) std::memcpy(data, upload, sizeof(float) * size_t(stride * vertexCount));
  render->UnlockVertexArray(vertexArray);
}

void cShadowProjector::Draw() {
  cRender* render = WorldRender();
  if (!render || !vertexArray || vertexCount == 0) return;
  cMatrix identity;
  identity.Ident();
  render->SetObjectMatrix(&identity);
  const bool shader = mode != 0;
  if (shader) {
    // One texture stage per extra tap: 1 to 3 for four taps, 1 to 4 for five.
    for (int stage = 1; stage <= (mode == 2 ? 4 : 3); ++stage) render->SetTexture(stage, material.baseTexture);
    render->SetPixelShader(pixelShader);
  }
  render->SetVertexArray(vertexArray);
  render->ShowPrimitive(&material, 1, vertexCount / 3, firstVertex);
  // Unset so that later drawing doesn't run through the shadow shader.
  if (shader) render->SetPixelShader(0);
}
