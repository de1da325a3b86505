// Projects one tile of the shadow atlas onto the level: the up-facing level polygons in a box under the caster are
// clipped to the box and fanned into triangles whose texture coordinates look the tile up from straight above.
// Its polygon clipper is also the bullet marks' clipper.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "kernel/Plane.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

constexpr int SHADOW_PROJECTOR_MAX_VERTICES = 256;
constexpr int SHADOW_PROJECTOR_PLANES = 6;
// A clipped polygon keeps at most one corner more per plane than it had.
constexpr int SHADOW_CLIP_MAX_CORNERS = 3 + SHADOW_PROJECTOR_PLANES;

class cPhEngine;
class cVBuffer;
struct sTexture;

class cShadowProjector {
 public:
  cShadowProjector() = default;
  cShadowProjector(const cShadowProjector&) = delete;
  cShadowProjector& operator=(const cShadowProjector&) = delete;
  ~cShadowProjector() { Release(); }

  // A staging vertex: the corner, and its offsets from the caster along the depth axis (s) and across (t).
  struct sVertex {
    float x, y, z, s, t;
  };

  // Picks the mode from the renderer's caps, loads its pixel shader and creates the 256-vertex array.
  // `texelOffset` is the distance of the soft taps (one atlas texel).
  void Init(float texelOffset);
  void Release();
  // Queries the up-facing level polygons under the caster at P, clips and fans them, and uploads the vertices
  // with the tile's (u, v) (and the taps around it) for `Draw`.
  void Project(const cVector& position, sTexture* atlas, cPhEngine* world, const cVector& extent, float vOffset,
               float uOffset, float vScale, float uScale);
  void Draw();
  // Replaces the renderer's reported pixel shader version and texture count (a version below 0: the real caps).
  static void ForceCapsForTests(float pixelShaderVersion, int simultaneousTextures);

  // The six planes of the box of `extent` around P, in the clipper's plane numbering.
  void SetBox(const cVector& position, const cVector& extent);
  // Clips each triangle that faces up to the box and fans what remains into the staging vertices, in order,
  // stopping at the first polygon that no longer fits. The staging vertices start empty.
  void ClipPolygons(const cVector (*triangles)[3], int count);
  // Appends the fan of n corners; false (nothing added) when it does not fit in the 256 vertices.
  bool AddPolygon(int n, const cVector* corners);
  // The tile's texture coordinates of staging vertex i: u across (world x), v along world -z.
  void TexCoords(int i, float vOffset, float uOffset, float vScale, float uScale, float* u, float* v) const;

  // Clips n corners against the six planes in the order 2, 3, 1, 0, 5, 4; the corner count left (0: nothing).
  // `in` and `out` hold SHADOW_CLIP_MAX_CORNERS corners; `in` is used as scratch space.
  static int ClipToBox(const cPlane planes[SHADOW_PROJECTOR_PLANES], int n, cVector* in, cVector* out);
  // One Sutherland-Hodgman step: a corner whose plane value is below 0 or not a number is outside.
  static int ClipToPlane(const cPlane& plane, int n, const cVector* in, cVector* out);
  // The drawing mode of the reported caps: 2 (five taps, ps 1.4) for version 1.4 or above with at least 5
  // simultaneous textures, else 1 (four taps, ps 1.1) for 1.1 or above with at least 4, else 0 (one fixed-function
  // tap).
  static int ModeForCaps(float pixelShaderVersion, int simultaneousTextures);
  // Whether a triangle faces up enough to take a shadow (false also when the test gives no number).
  static bool FacesUp(const cVector& a0, const cVector& a1, const cVector& a2);

  int VertexCount() const { return vertexCount; }
  int Mode() const { return mode; }
  int FirstVertex() const { return firstVertex; }
  const cShaderData& Material() const { return material; }
  const sVertex* Vertices() const { return vertices; }
  const cPlane* Planes() const { return planes; }

 private:
  // Floats per uploaded vertex: the position and 1, 4 or 5 coordinate pairs.
  int UploadFloats() const { return 3 + 2 * (mode == 2 ? 5 : mode == 1 ? 4 : 1); }

  cVBuffer* vertexArray = nullptr;
  cShaderData material;
  int firstVertex = 0;
  float texelOffset = 0;
  u32 pixelShader = 0;
  int mode = 0;
  cVector position{0, 0, 0};
  cVector extent{0, 0, 0};
  cPlane planes[SHADOW_PROJECTOR_PLANES] = {};
  int vertexCount = 0;
  sVertex vertices[SHADOW_PROJECTOR_MAX_VERTICES] = {};
};
