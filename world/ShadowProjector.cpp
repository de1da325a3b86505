#include "world/ShadowProjector.h"

#include <cmath>

namespace {
const cVector Up(0, 1, 0);
const cVector Across(1, 0, 0);
const cVector Depth(0, 0, -1);
constexpr int ClipOrder[SHADOW_PROJECTOR_PLANES] = {2, 3, 1, 0, 5, 4};

bool Inside(float distance) { return distance >= 0.0f; }  // false for NaN
}  // namespace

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
  for (int i = 0, p = n - 1; i < n; p = i++) {
    const bool inI = Inside(distance[i]), inP = Inside(distance[p]);
    if (!inI && inP) {
      const float f = distance[p] / (distance[p] - distance[i]);
      emit(in[p] * (1.0f - f) + in[i] * f);
    } else if (inI && !inP) {
      const float f = distance[i] / (distance[i] - distance[p]);
      emit(in[i] * (1.0f - f) + in[p] * f);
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

int cShadowProjector::ModeForCaps(float version, int textures) {
  if (version >= 1.4f && textures >= 5) return 2;
  if (version >= 1.1f && textures >= 4) return 1;
  return 0;
}

bool cShadowProjector::FacesUp(const cVector& a0, const cVector& a1, const cVector& a2) {
  const cVector n = (a2 - a0) % (a1 - a0);
  return n.Dotproduct(Up) > 0.0025f * n.Len();
}

bool cShadowProjector::AddPolygon(int n, const cVector* corners) {
  if (n < 3 || vertexCount + 3 * (n - 2) > SHADOW_PROJECTOR_MAX_VERTICES) return false;
  auto add = [&](const cVector& q) {
    const cVector d = q - position;
    vertices[vertexCount++] = sVertex{q.x, q.y, q.z, d.Dotproduct(Depth), d.Dotproduct(Across)};
  };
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
    if (n == 0) continue;
    if (!AddPolygon(n, out)) break;
  }
}

void cShadowProjector::TexCoords(int i, float vOffset, float uOffset, float vScale, float uScale, float* u,
                                 float* v) const {
  const sVertex& q = vertices[i];
  *u = (q.t / extent.z + 0.5f) * uScale + uOffset;
  *v = (q.s / extent.x + 0.5f) * vScale + vOffset;
}
