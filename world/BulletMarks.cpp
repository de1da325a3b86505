/*
 * Turns a bullet hit into a textured patch cut from the level's own polygons. Init makes two
 * texture rings and the table of surface types. AddMark picks a type, sets up the square's axes,
 * colour and six planes in members, clips the nearby polygons and has AddFan stage the pieces;
 * AddTriangles copies them into the type's ring, which Draw shows. AddMark and AddFan share the
 * staging array and the mark members, so marks are built one at a time.
 */
#include "world/BulletMarks.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/VertexFormat.h"
#include "kernel/Box.h"
#include "kernel/Matrix.h"
#include "kernel/Random.h"
#include "physics/Collision.h"
#include "physics/PPoly.h"
#include "physics/PhEngine.h"
#include "world/LightGrid.h"
#include "world/ShadowProjector.h"
#include "world/WorldRender.h"

namespace {
constexpr u32 INDEX_16BIT = 4096;
constexpr int MAX_TRIANGLES_PER_CALL = 32;
constexpr const char* Atlas1 = "Textures\\Particles\\lovesnyom01.tga";
constexpr const char* Atlas2 = "Textures\\Particles\\lovesnyom02.tga";

// The unit vector of v, or zero when it is too short to have a direction.
cVector Unit(const cVector& v) {
  const float length = std::sqrt(v.Dotproduct(v));
  return length < 1e-10f ? cVector(0, 0, 0) : v * (1.0f / length);
}

// The plane that keeps X within half of `size` of P on the side `axis` points away from.
void KeepWithin(cPlane* plane, const cVector& axis, const cVector& p, float half) {
  plane->Set(axis.x, axis.y, axis.z, -axis.Dotproduct(p) + half);
}
}  // namespace

// Done comes first, so a second Init releases the old rings before the table is rebuilt. The ring
// pointers in the table stay good while more rings are added, because each ring is a heap object
// of its own and only its owning pointer moves.
void cBulletMarks::Init(cLightGrid* lightGrid) {
  Done();
  grid = lightGrid;
  sRing* first = AddRing(Atlas1, BULLET_MARK_RING_TRIANGLES);
  sRing* second = AddRing(Atlas2, BULLET_MARK_RING_TRIANGLES);
  const sType table[BULLET_MARK_TYPES] = {
      {first, 4, 1, 4, 0.2f, 0.02f, 1},  {first, 4, 2, 4, 0.1f, 0.1f, 2},   {first, 4, 1, 4, 0.2f, 0.02f, 3},
      {second, 4, 0, 2, 0.2f, 0.02f, 4}, {second, 4, 1, 2, 0.2f, 0.02f, 5}, {first, 4, 3, 4, 0.15f, 0.02f, 6},
      {first, 4, 0, 4, 0.2f, 0.02f, 8},
  };
  std::memcpy(types, table, sizeof types);
}

void cBulletMarks::Done() {
  cRender* render = WorldRender();
  for (auto& ring : rings) {
    if (!render) continue;
    if (ring->texture) render->GetTextureManager().Release(ring->texture);
    if (ring->vertices) render->DeleteVertexArray(ring->vertices);
    if (ring->indices) render->DeleteIndexArray(ring->indices);
  }
  rings.clear();
  // With the pointer cleared, AddTriangles refuses a mark whose type is still found in the table.
  for (auto& type : types) type.ring = nullptr;
}

cBulletMarks::sRing* cBulletMarks::AddRing(const char* name, int capacity) {
  auto ring = std::make_unique<sRing>();
  // The top of 21000 triangles keeps the 16-bit indices in range: 21000 x 3 = 63000 vertices,
  // below 65536.
  ring->capacity = capacity < 1 ? 1 : capacity > BULLET_MARK_MAX_RING ? BULLET_MARK_MAX_RING : capacity;
  if (cRender* render = WorldRender()) {
    ring->texture = render->GetTextureManager().Load(name, 8192);
    const int vertexCount = ring->capacity * 3;
    ring->vertices = render->CreateVertexArray(VF_POSITION | VF_DIFFUSE | VF_TEX1, vertexCount, false, false);
    ring->indices = render->CreateIndexArray(INDEX_16BIT, vertexCount * 2, false, false);
    void* data = nullptr;
    if (ring->vertices) {
      ring->firstVertex = render->LockVertexArray(ring->vertices, &data);
      render->UnlockVertexArray(ring->vertices);
    }
    if (ring->indices) {
      data = nullptr;
      ring->firstIndex = render->LockIndexArray(ring->indices, &data);
      // The sequence twice, so a run of live triangles that wraps past the end is still one draw.
      if (auto* index = static_cast<u16*>(data)) {
        for (int i = 0; i < vertexCount * 2; ++i) index[i] = u16(i % vertexCount);
      }
      render->UnlockIndexArray(ring->indices);
    }
  }
  rings.push_back(std::move(ring));
  return rings.back().get();
}

// Rows not yet filled by Init have material 0 and no columns, so the column test keeps surface 0
// from matching them. Surfaces absent from the table, such as 0 and 7, give null.
const cBulletMarks::sType* cBulletMarks::TypeOf(int surface) const {
  for (const auto& type : types)
    if (type.material == surface && type.columns > 0) return &type;
  return nullptr;
}

// Takes the part of a world axis that is square to n, so a1 lies in the surface. An axis almost
// parallel to n would leave next to nothing to normalise, hence the switch at 0.99. For n = (0, 1,
// 0), a1 is (1, 0, 0) and a2 is (0, 0, -1).
void cBulletMarks::Basis(const cVector& n, cVector* a1, cVector* a2) {
  cVector a(1, 0, 0);
  if (std::fabs(n.x) > 0.99f) {
    a = cVector(0, 1, 0);
    if (std::fabs(n.y) > 0.99f) a = cVector(0, 0, 1);
  }
  *a1 = Unit(a - n * a.Dotproduct(n));
  *a2 = n % *a1;
}

u32 cBulletMarks::MarkColour(const cVector& light) {
  auto channel = [](float c) {
    // The negated comparison sends a NaN to 0 as well as a negative value. Channels of 0 and 255
    // come out as 63 and 254.
    const float clamped = !(c >= 0.0f) ? 0.0f : c > 255.0f ? 255.0f : c;
    return u32(0.75f * clamped + 63.0f);
  };
  return 0x7Fu << 24 | channel(light.x) << 16 | channel(light.y) << 8 | channel(light.z);
}

// Splits a convex polygon of n corners into n - 2 triangles around corner 0. A fan that does not
// fit whole is refused before anything is staged: five corners need 9 vertices, and the 64 places
// hold at most 21 triangles.
bool cBulletMarks::AddFan(int n, const cVector* corners) {
  if (vertexTotal + 3 * (n - 2) > BULLET_MARK_MAX_VERTICES) return false;
  auto put = [this](const cVector& x) {
    const cVector d = x - position;
    sBulletMarkVertex& v = staging[vertexTotal++];
    v.x = x.x;
    v.y = x.y;
    v.z = x.z;
    v.colour = colour;
    // The offset along an axis runs from -size/2 to size/2, so dividing and adding 0.5 gives 0..1,
    // which is then squeezed into one atlas tile. With size 0.2, an offset of 0.05, four columns
    // and cu 0.5, u is 0.75 x 0.25 + 0.5 = 0.6875.
    v.u = (d.Dotproduct(axis2) / size + 0.5f) * columnsInverse + cu;
    v.v = (d.Dotproduct(axis1) / size + 0.5f) * rowsInverse + cv;
  };
  for (int k = 1; k + 1 < n; ++k) {
    put(corners[0]);
    put(corners[k + 1]);
    put(corners[k]);
  }
  return true;
}

void cBulletMarks::AddMark(const cCollision* hit, cPhEngine* world) {
  vertexTotal = 0;
  if (!hit) return;
  const sType* type = TypeOf(int(hit->otherId & 0xF));
  if (!type) return;
  // One draw serves both size and column: r = 0.6 with four columns gives column 2. It comes after
  // the type test, so a surface without marks takes nothing from the sequence.
  const float r = float(RandomDraw()) / float(RANDOM_MAX);
  // Without a world (a machine nobody watches) there is nothing to lie on: the draw alone keeps the shared sequence
  // in step, and the light is not sampled.
  if (!world) return;
  size = type->size + r * type->spread;
  const int column = int(std::floor(r * float(type->columns)));
  columnsInverse = 1.0f / float(type->columns);
  rowsInverse = 1.0f / float(type->rows);
  cu = float(column) * columnsInverse;
  cv = float(type->row) * rowsInverse;
  position = hit->position;
  normal = Unit(hit->direction);
  Basis(normal, &axis1, &axis2);
  cVector light(0, 0, 0);
  if (grid) grid->LightAt(position, normal, &light);
  colour = MarkColour(light);

  const float half = size / 2;
  // Opposed pairs along axis1, axis2 and the normal bound a cube of edge size around the hit, so a
  // mark can bend over an edge onto a neighbouring polygon.
  KeepWithin(&planes[0], axis1 * -1.0f, position, half);
  KeepWithin(&planes[1], axis1, position, half);
  KeepWithin(&planes[2], axis2, position, half);
  KeepWithin(&planes[3], axis2 * -1.0f, position, half);
  KeepWithin(&planes[4], normal, position, half);
  KeepWithin(&planes[5], normal * -1.0f, position, half);

  const cVector corner(half, half, half);
  cPPoly* found[BULLET_MARK_MAX_POLYGONS];
  const int count = world->GetPolygons(cBox3d(position - corner, position + corner), found, BULLET_MARK_MAX_POLYGONS);
  for (int k = 0; k < count && k < BULLET_MARK_MAX_POLYGONS; ++k) {
    const cVector a0 = found[k]->p0, a1 = found[k]->p1, a2 = found[k]->p2;
    // The limit below drops polygons turned more than about 75 degrees from the hit direction, and
    // also a triangle without area, whose n is zero.
    const cVector n = (a2 - a0) % (a1 - a0);
    // Written so that a test giving no number passes: the clipper then leaves out the NaN corners.
    if (n.Dotproduct(normal) <= 0.25f * std::sqrt(n.Dotproduct(n))) continue;
    cVector in[SHADOW_CLIP_MAX_CORNERS] = {a0, a1, a2};
    cVector out[SHADOW_CLIP_MAX_CORNERS];
    const int corners = cShadowProjector::ClipToBox(planes, 3, in, out);
    if (corners < 3) continue;
    // A full staging array ends the search, yet the fans already staged are still laid.
    if (!AddFan(corners, out)) break;
  }
  if (vertexTotal > 0) AddTriangles(type->ring, staging, vertexTotal / 3);
}

void cBulletMarks::AddTriangles(sRing* ring, const sBulletMarkVertex* vertices, int n) {
  if (!ring || !ring->vertices || !vertices || n <= 0 || n > MAX_TRIANGLES_PER_CALL) return;
  cRender* render = WorldRender();
  if (!render) return;
  // With capacity 10, firstLive 0, 8 live and n = 3, three are dropped and firstLive becomes 3.
  // The new ones start at slot 8: two fill slots 8 and 9, and the third wraps to slot 0.
  if (ring->liveCount + n >= ring->capacity) {
    // The ring never holds its full capacity: the oldest triangles make room first.
    const int dropped = n < ring->liveCount ? n : ring->liveCount;
    ring->firstLive = (ring->firstLive + dropped) % ring->capacity;
    ring->liveCount -= dropped;
    if (ring->liveCount + n > ring->capacity) return;  // a ring smaller than one mark
  }
  const int e = (ring->firstLive + ring->liveCount) % ring->capacity;
  void* data = nullptr;
  const size_t triangleBytes = 3 * sizeof(sBulletMarkVertex);
  if (e + n < ring->capacity) {
    render->LockVertexArray(ring->vertices, &data, e * 3, n * 3);
    if (data) std::memcpy(data, vertices, triangleBytes * size_t(n));
  } else {
    render->LockVertexArray(ring->vertices, &data);
    if (data) {
      const int tail = ring->capacity - e;
      auto* base = static_cast<u8*>(data);
      std::memcpy(base + triangleBytes * size_t(e), vertices, triangleBytes * size_t(tail));
      std::memcpy(base, vertices + 3 * tail, triangleBytes * size_t(n - tail));
    }
  }
  render->UnlockVertexArray(ring->vertices);
  // A failed lock leaves the count alone, so slots that were not written are not drawn.
  if (data) ring->liveCount += n;
}

void cBulletMarks::Warm() {
  cRender* render = WorldRender();
  if (!render) return;
  material.type = MATERIAL_ALPHABLEND;
  for (const auto& ring : rings) {
    if (!ring->vertices || !ring->indices) continue;
    material.baseTexture = ring->texture;
    render->SetVertexArray(ring->vertices);
    render->SetIndexArray(ring->indices, ring->firstVertex);
    render->ShowIndexedPrimitive(&material, 1, ring->firstIndex, 1, 0, 3);
  }
}

void cBulletMarks::Draw() {
  cRender* render = WorldRender();
  if (!render) return;
  cMatrix identity;
  identity.Ident();
  render->SetObjectMatrix(&identity);
  material.type = MATERIAL_ALPHABLEND;
  for (const auto& ring : rings) {
    if (ring->liveCount == 0 || !ring->vertices || !ring->indices) continue;
    material.baseTexture = ring->texture;
    render->SetVertexArray(ring->vertices);
    render->SetIndexArray(ring->indices, ring->firstVertex);
    // The doubled indices let the run cross the end: with capacity 10, firstLive 8 and 5 live,
    // indices 24 to 38 name vertices 24 to 29, then 0 to 8.
    render->ShowIndexedPrimitive(&material, 1, ring->firstIndex + 3 * ring->firstLive, ring->liveCount, 0,
                                 3 * ring->capacity);
  }
}
