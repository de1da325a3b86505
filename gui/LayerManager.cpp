/*
 * Gathers quad corners one by one, cuts the finished quads to the clip rectangle and hands each
 * layer its range of one shared vertex array. Data goes from Quad through EmitTriangle and
 * EmitPolygon into Staged, and the first Flush of a frame sorts it into Sorted and uploads it. All
 * state is shared by the whole program, so Init comes before any drawing and BeginFrame before the
 * vertices of each frame. What is added after the first Flush misses that frame's upload, and
 * registering a layer stops staging and flushing until the next BeginFrame.
 */
#include "gui/LayerManager.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/VertexFormat.h"
#include "gui/MenuUtils.h"
#include "gui/Layer.h"
#include "kernel/Crc32.h"
#include "kernel/Log.h"
#include "kernel/ServerRole.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "platform/win/ZeroPages.h"

// The same rectangle as the initial ClipPlanes. Writing new corners has no effect on clipping
// until UpdateClipPlanes turns them into planes.
cVector cLayerManager::clipCorners[4] = {{-500, 500, 0}, {500, 500, 0}, {500, -500, 0}, {-500, -500, 0}};
bool cLayerManager::clipEnabled = false;

namespace {

// Room for a convex polygon of 16 vertices that gains at most one at each of the four planes: 20
// at the most.
constexpr int MAX_POLYGON = 32;

cRender* Renderer = nullptr;
cVBuffer* SharedVertices = nullptr;
cIBuffer* SharedIndices = nullptr;
// Where the identity indices start in the index array; GetLayerStartIndex adds it to a layer's
// first vertex.
int IndexBase = 0;
// LAYER_STAGING_VERTICES each, the frame's triangles in arrival order and by layer. They come as fresh zero pages,
// as only the frame's first Total vertices are ever read: from the heap they were cleared whole, 8.6 MB that the
// start-up brought in for a menu frame that writes some hundred kilobytes.
constexpr size_t STAGING_BYTES = sizeof(sMenuVertex) * LAYER_STAGING_VERTICES;
// The release needs the block's size, which a plain delete could not pass on.
struct sFreeStaging {
  void operator()(sMenuVertex* block) const { platform::FreeZeroPages(block, STAGING_BYTES); }
};
using tStaging = std::unique_ptr<sMenuVertex[], sFreeStaging>;
tStaging Staged;
tStaging Sorted;
// Kept between AddVertex calls, so the four corners of one quad must arrive without another quad's
// between them.
sMenuVertex Quad[4];
int QuadCount = 0;
// Top, right, bottom and left, with a distance of 0 or more inside. For the first plane y = 600
// gives 500 - 600 = -100, which is outside.
cPlane ClipPlanes[4] = {{{0, -1, 0}, 500}, {{-1, 0, 0}, 500}, {{0, 1, 0}, 500}, {{1, 0, 0}, 500}};
int Total = 0;
int CurrentLayer = 0;
// Set by BeginFrame and cleared by the first Flush, so that sorting and uploading happen once per
// frame.
bool Dirty = true;
bool LayersChanged = false;
bool OverflowLogged = false;
// A layer's layerIndex is its slot here, so a record must not move while its layer is registered.
sLayerRecord Records[LAYER_RECORDS];
int TriangleCount[256];
int TriangleStart[256];
s32* CreditsVisible = nullptr;

// The staging is bounded by what one upload can take.
constexpr int STAGE_LIMIT = LAYER_SHARED_VERTICES - LAYER_SHARED_VERTICES % 3;

tStaging NewStaging() {
  void* block = platform::AllocateZeroPages(STAGING_BYTES);
  if (!block) FatalError("Can't alloc more memory!");
  return tStaging(static_cast<sMenuVertex*>(block));
}

void EnsureStaging() {
  if (!Staged) {
    Staged = NewStaging();
    Sorted = NewStaging();
  }
}

// Half away from zero, then towards zero: the nearest whole pixel (+0 stays 0).
float Snap(float v) {
  if (v == 0.0f && !std::signbit(v)) return 0.0f;
  // 2.5 becomes trunc(3.0) = 3 and -2.5 becomes trunc(-3.0) = -3.
  return std::trunc(std::signbit(v) ? v - 0.5f : v + 0.5f);
}

float Distance(const cPlane& p, const sMenuVertex& v) { return p.d + p.normal.x * v.x + p.normal.y * v.y + p.normal.z * v.z; }

// Sutherland-Hodgman against one plane; the crossing point takes position, u and v from the edge and everything
// else from its inside end.
int ClipToPlane(const cPlane& plane, int count, const sMenuVertex* in, sMenuVertex* out) {
  bool anyInside = false;
  for (int i = 0; i < count; ++i) anyInside |= Distance(plane, in[i]) >= 0.0f;
  if (!anyInside) return 0;
  int n = 0;
  // A pass can write two vertices, the crossing point and the current one, so it needs two free
  // places in `out`.
  for (int i = 0; i < count && n < MAX_POLYGON - 1; ++i) {
    const sMenuVertex& prev = in[(i + count - 1) % count];
    const sMenuVertex& cur = in[i];
    const float hp = Distance(plane, prev), hc = Distance(plane, cur);
    const bool prevIn = hp >= 0.0f, curIn = hc >= 0.0f;
    if (prevIn != curIn) {
      const sMenuVertex& a = prevIn ? prev : cur;
      const sMenuVertex& b = prevIn ? cur : prev;
      const float ha = prevIn ? hp : hc, hb = prevIn ? hc : hp;
      // The inside end is at 0 or above and the outside end below 0, so the divisor is never zero.
      // Distances of 2 and -6 give t = 2 / 8 = 0.25.
      const float t = ha / (ha - hb);
      // The copy also carries nx, the layer index, which EmitPolygon reads from the first vertex.
      sMenuVertex x = a;
      x.x = a.x + t * (b.x - a.x);
      x.y = a.y + t * (b.y - a.y);
      x.z = a.z + t * (b.z - a.z);
      x.u = a.u + t * (b.u - a.u);
      x.v = a.v + t * (b.v - a.v);
      out[n++] = x;
    }
    if (curIn) out[n++] = cur;
  }
  return n;
}

// Moves the menu's origin from the middle of the screen to its corner: x = 0 becomes 399.5.
// Positions are rounded to whole pixels first, except while the credits variable is set, when they
// keep their fractions.
void ConvertToPixels(sMenuVertex& v, float sx, float sy) {
  const float px = v.x / sx, py = v.y / sy;
  if (!CreditsVisible) cVariables::GetIntPointer("Menu.CreditsVisible", &CreditsVisible);
  if (CreditsVisible && *CreditsVisible) {
    v.x = px + 400.0f - 0.5f;
    v.y = py + 300.0f - 0.5f;
  } else {
    v.x = Snap(px) + 400.0f - 0.5f;
    v.y = Snap(py) + 300.0f - 0.5f;
  }
}

void EmitPolygon(const sMenuVertex* poly, int n) {
  if (n < 3) return;
  const int layer = static_cast<int>(poly[0].nx);
  // A polygon is staged whole or not at all, which keeps Total a multiple of three as SortByLayer
  // needs. Five corners make three triangles, so nine vertices must fit.
  if (Total + 3 * (n - 2) > STAGE_LIMIT) {
    if (!OverflowLogged) logWrite("*** cLayerManager - Too many menu vertices in one frame, the rest is dropped");
    OverflowLogged = true;
    return;
  }
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  const float before = static_cast<float>(TriangleCount[layer] * 3);
  // A fan around the first vertex, which covers the polygon because clipping a triangle leaves it
  // convex.
  for (int i = 1; i + 1 < n; ++i) {
    const sMenuVertex* tri[3] = {&poly[0], &poly[i], &poly[i + 1]};
    for (const sMenuVertex* src : tri) {
      sMenuVertex v = *src;
      ConvertToPixels(v, sx, sy);
      v.nx = static_cast<float>(layer);
      v.ny = before;
      v.nz = 40000.0f * static_cast<float>(layer) + before;
      Staged[Total++] = v;
    }
  }
}

void EmitTriangle(const sMenuVertex& a, const sMenuVertex& b, const sMenuVertex& c) {
  sMenuVertex in[3] = {a, b, c};
  if (!cLayerManager::clipEnabled) {
    EmitPolygon(in, 3);
    return;
  }
  sMenuVertex out[MAX_POLYGON];
  const int n = cLayerManager::ClipPolygonToRect(3, in, out);
  EmitPolygon(out, n);
}

void SortByLayer() {
  std::memset(TriangleCount, 0, sizeof TriangleCount);
  const int triangles = Total / 3;
  for (int t = 0; t < triangles; ++t) ++TriangleCount[static_cast<int>(Staged[t * 3].nx)];
  // Counts of 2, 0 and 3 triangles give starts of 0, 2 and 2; an empty layer shares its start with
  // the next one.
  int start = 0;
  for (int i = 0; i < LAYER_RECORDS; ++i) {
    TriangleStart[i] = start;
    start += TriangleCount[i];
  }
  // The write positions advance in a copy, because TriangleStart is needed unchanged for the
  // records below.
  int next[256];
  std::memcpy(next, TriangleStart, sizeof next);
  // Going through the triangles in arrival order keeps that order within a layer, so later ones
  // still blend over earlier ones.
  for (int t = 0; t < triangles; ++t) {
    const int layer = static_cast<int>(Staged[t * 3].nx);
    std::memcpy(&Sorted[next[layer]++ * 3], &Staged[t * 3], 3 * sizeof(sMenuVertex));
  }
  for (int i = 0; i < LAYER_RECORDS; ++i) {
    Records[i].firstVertex = TriangleStart[i] * 3;
    Records[i].vertexCount = TriangleCount[i] * 3;
  }
}

}  // namespace

void cLayerManager::Init() {
  // Without a renderer the arrays stay null; vertices can still be staged and sorted, but nothing
  // is uploaded.
  Renderer = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (Renderer) {
    SharedVertices = Renderer->CreateVertexArray(VF_POSITION | VF_NORMAL | VF_DIFFUSE | VF_TEX1, LAYER_SHARED_VERTICES,
                                                 true, false);
    SharedIndices = Renderer->CreateIndexArray(VF_INDEX16, LAYER_INDICES, false, false);
    void* data = nullptr;
    IndexBase = SharedIndices ? Renderer->LockIndexArray(SharedIndices, &data) : -1;
    if (data) {
      u16* indices = static_cast<u16*>(data);
      // Entry i holds i, so a layer's indices run in step with its vertices. The 16-bit value
      // wraps from entry 65536 on, which no layer reaches, as STAGE_LIMIT ends the vertices at
      // 65534.
      for (int i = 0; i < LAYER_INDICES; ++i) indices[i] = static_cast<u16>(i);
      Renderer->UnlockIndexArray(SharedIndices);
    }
    if (IndexBase < 0) IndexBase = 0;
  }
  clipEnabled = false;
  std::memset(Records, 0, sizeof Records);
  Total = 0;
  QuadCount = 0;
  CreditsVisible = nullptr;
}

// The arrays go back to the renderer before its pointer is dropped. The records stay until the
// next Init clears them.
void cLayerManager::Done() {
  if (Renderer) {
    if (SharedVertices) Renderer->DeleteVertexArray(SharedVertices);
    if (SharedIndices) Renderer->DeleteIndexArray(SharedIndices);
  }
  SharedVertices = nullptr;
  SharedIndices = nullptr;
  Renderer = nullptr;
  CreditsVisible = nullptr;
  Staged.reset();
  Sorted.reset();
  logWrite("---\tcLayerManager Done...");
}

// Registrations survive; only the ranges and the staged vertices are dropped, together with a quad
// that never got its fourth corner.
void cLayerManager::BeginFrame() {
  Dirty = true;
  QuadCount = 0;
  CurrentLayer = 0;
  for (sLayerRecord& r : Records) r.firstVertex = r.vertexCount = 0;
  std::memset(TriangleCount, 0, sizeof TriangleCount);
  Total = 0;
  LayersChanged = false;
  OverflowLogged = false;
}

// Takes the first free slot and doesn't look for an equal key, so one name can stand in several
// records. With no slot free the layer gets no index.
void cLayerManager::RegisterLayer(const char* key, cLayer* layer) {
  for (int i = 0; i < LAYER_RECORDS; ++i) {
    sLayerRecord& r = Records[i];
    if (r.used) continue;
    CopyTextField(r.name, key);
    r.firstVertex = r.vertexCount = 0;
    r.used = 1;
    // Hashes the stored name, not the key; UnregisterLayer copies its key into a field of the same
    // size, so both compare the same text.
    r.nameHash = NameHash(r.name);
    r.layer = layer;
    if (layer) layer->layerIndex = i;
    LayersChanged = true;
    return;
  }
  logWrite("tul sok");
}

void cLayerManager::UnregisterLayer(const char* key, const cLayer* layer) {
  char name[LAYER_NAME_SIZE];
  CopyTextField(name, key);
  const u32 hash = NameHash(name);
  for (sLayerRecord& r : Records) {
    if (!r.used || r.nameHash != hash || std::strcmp(r.name, name) != 0) continue;
    if (layer && r.layer != layer) continue;
    // Writes into the layer, so a layer must be unregistered while it still exists.
    if (r.layer) r.layer->layerIndex = -1;
    // Clearing frees the slot without moving others, so the indices of the remaining layers stay
    // valid.
    std::memset(&r, 0, sizeof r);
  }
}

void cLayerManager::AddVertex(float x, float y, float z, u32 colour, float u, float v, int layerIndex) {
  // The staging (megabytes) is made by the first vertex: a program without a screen never draws one.
  if (HeadlessProgram || LayersChanged || layerIndex < 0 || layerIndex >= LAYER_RECORDS) return;
  EnsureStaging();
  sMenuVertex& q = Quad[QuadCount];
  cMenuObject::MakeMenuVertex(&q, x, y, z, colour, u, v);
  q.nx = static_cast<float>(layerIndex);
  if (++QuadCount < 4) return;
  QuadCount = 0;
  // Every layer blends over what lies behind it by the vertex alpha times the texture's: a quad clear at all four
  // corners leaves the picture as it was, and a full-screen one still cost a software rasteriser 480,000 pixels.
  if (((Quad[0].colour | Quad[1].colour | Quad[2].colour | Quad[3].colour) >> 24) == 0) return;
  // The two triangles share the diagonal between corners 0 and 2.
  EmitTriangle(Quad[2], Quad[1], Quad[0]);
  EmitTriangle(Quad[0], Quad[2], Quad[3]);
}

void cLayerManager::UpdateClipPlanes() {
  const cVector up(0, 0, 1);
  for (int i = 0; i < 4; ++i) {
    const cVector& a = clipCorners[i];
    const cVector& b = clipCorners[(i + 1) % 4];
    // Each plane stands upright on one edge of the rectangle. The order of the corners decides
    // which side counts as inside, so they must keep the order of clipCorners.
    ClipPlanes[i].SetFromThreePoints(a, b, b + up);
  }
}

void cLayerManager::ClipToRect(float left, float top, float right, float bottom) {
  clipCorners[0].Set(left, top, 0);
  clipCorners[1].Set(right, top, 0);
  clipCorners[2].Set(right, bottom, 0);
  clipCorners[3].Set(left, bottom, 0);
  UpdateClipPlanes();
  // Stays on across frames; BeginFrame does not reset it.
  clipEnabled = true;
}

int cLayerManager::ClipPolygonToRect(int count, const sMenuVertex* input, sMenuVertex* output) {
  if (count < 1 || !input || !output) return 0;
  sMenuVertex a[MAX_POLYGON], b[MAX_POLYGON];
  int n = count < MAX_POLYGON / 2 ? count : MAX_POLYGON / 2;
  std::memcpy(a, input, n * sizeof(sMenuVertex));
  for (const cPlane& plane : ClipPlanes) {
    n = ClipToPlane(plane, n, a, b);
    if (n == 0) return 0;
    // The result of one plane is the input of the next, so it has to be back in `a`.
    std::memcpy(a, b, n * sizeof(sMenuVertex));
  }
  std::memcpy(output, a, n * sizeof(sMenuVertex));
  return n;
}

int cLayerManager::CompareSortKeys(const sMenuVertex* a, const sMenuVertex* b) {
  s32 ka, kb;
  std::memcpy(&ka, &a->nz, sizeof ka);
  // Compares the bits of the floats as integers. For values that are not negative these grow with
  // the number: 1.0 is 0x3F800000 and 2.0 is 0x40000000.
  std::memcpy(&kb, &b->nz, sizeof kb);
  return ka - kb;
}

int cLayerManager::Flush(int layerIndex) {
  if (LayersChanged || layerIndex < 0 || layerIndex >= LAYER_RECORDS || !Records[layerIndex].used) return 0;
  if (Dirty) {
    Dirty = false;
    SortByLayer();
    if (Renderer && SharedVertices) {
      void* data = nullptr;
      // An empty frame locks nothing but still sets both arrays.
      int base = Total > 0 ? Renderer->LockVertexArray(SharedVertices, &data, 0, Total) : 0;
      if (data) {
        std::memcpy(data, Sorted.get(), Total * sizeof(sMenuVertex));
        Renderer->UnlockVertexArray(SharedVertices);
      }
      if (base < 0) base = 0;
      Renderer->SetVertexArray(SharedVertices);
      Renderer->SetIndexArray(SharedIndices, base);
    }
  }
  // The getters below take no index; they answer for the layer flushed last.
  CurrentLayer = layerIndex;
  return Records[layerIndex].vertexCount;
}

int cLayerManager::GetLayerVertexCount() { return LayersChanged ? 0 : Records[CurrentLayer].vertexCount; }
int cLayerManager::GetLayerFirstVertex() { return LayersChanged ? 0 : Records[CurrentLayer].firstVertex; }
int cLayerManager::GetLayerStartIndex() { return LayersChanged ? 0 : Records[CurrentLayer].firstVertex + IndexBase; }

// An index outside the records gives record 0, so the reference is always valid.
const sLayerRecord& cLayerManager::GetRecord(int index) { return Records[index < 0 || index >= LAYER_RECORDS ? 0 : index]; }
int cLayerManager::GetStagedVertexCount() { return Total; }
// In arrival order, not by layer; null until the first vertex has been accepted.
const sMenuVertex* cLayerManager::GetStagedVertices() { return Staged.get(); }
