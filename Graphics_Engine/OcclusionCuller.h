// The level's occluders (polygon meshes from the level's ".ocl" file). Each frame the occluders in view are taken
// nearest first and each gets a shadow volume of planes: behind its front faces and within the planes through the
// camera and its silhouette edges. Boxes, and other occluders, inside one volume are hidden. Planes and active
// records are fixed arrays filled anew each frame; an occluder whose planes do not all fit, or one beyond the
// active limit, is skipped for the frame (skipping only culls less). Tests answer -1 hidden, 0 touching a volume,
// 1 clear of every volume; a thing is clear of a volume when it lies fully outside one of its planes.
#pragma once
#include <bitset>
#include <vector>

#include "Graphics_Engine/Frustum.h"
#include "Graphics_Engine/Radix.h"
#include "kernel/Box.h"

class cFileParser;

constexpr int OCCLUDER_MAX_PLANES = 2000;
constexpr int OCCLUDER_MAX_ACTIVE = 100;
constexpr int OCCLUDER_MAX_FACE_VERTICES = 16;
// Bounds of an occluder file (outside input).
constexpr int OCCLUDER_MAX_COUNT = 4096;
constexpr int OCCLUDER_MAX_VERTICES = 1024;
constexpr int OCCLUDER_MAX_FACES = 1024;

// One bit per active occluder.
using tOccluderMask = std::bitset<OCCLUDER_MAX_ACTIVE>;

struct sFaces {
  int count = 0;
  int index[OCCLUDER_MAX_FACE_VERTICES] = {};
};

struct sEdgeInfo {
  int second, first, face1, face2;  // face2 == face1 for an edge of one face
};

struct sOcculder {
  float sortKey = 0.0f;
  int vertexCount = 0;
  std::vector<cVector> vertices;
  int faceCount = 0;
  std::vector<sFaces> faces;
  std::vector<cVector> normals;
  std::vector<u8> facing;
  int edgeCount = 0;
  std::vector<sEdgeInfo> edges;
  cVector centre;
  cBox3d box;
};

struct sOccluderObject {
  float sortKey;
  int firstPlane;
  int planeCount;
};

class cOcclusionCuller {
 public:
  cOcclusionCuller() { Init(); }
  void Init();
  void Done();
  // Reads every "cOccluders" section of the file; a missing file leaves the culler empty.
  void Load(const char* fileName);
  // One section: 0 at its "}", -1 when the text ends or a "cOccluder" comes before "OccluderNumber" or beyond it.
  int UpLoad(cFileParser* parser);
  // Builds edges, face normals, centre and box of the occluder being read; false (with a log line) when a face has
  // fewer than three vertices or names a vertex it does not have, and the occluder is dropped.
  bool CloseOccluder(int index);
  void AddEdge(int occluder, int a, int b, int face);
  void InitFrame(const sFrustrum* frustum);
  int IsOccludee(const cBox3d& box) const;
  int IsOccludee(const cBox3d& box, const tOccluderMask& mask, tOccluderMask* outMask) const;
  int IsOccludee(const sOcculder& occluder) const;
  int Save(void*) const { return 0; }

  int GetOccluderCount() const { return int(occluders.size()); }
  const sOcculder& GetOccluder(int i) const { return occluders[size_t(i)]; }
  int GetPlaneCount() const { return planeCount; }
  int GetActiveCount() const { return activeCount; }
  const sOccluderObject& GetActive(int i) const { return active[i]; }
  const sPlane& GetPlane(int i) const { return planes[i]; }

 private:
  bool ReadOccluder(cFileParser* parser, sOcculder* o);
  int BoxAgainst(int active, const cVector& centre, const cVector& extents) const;

  cVector camera;
  std::vector<sOcculder> occluders;
  int sectionCount = -1, sectionRead = 0;  // "OccluderNumber" of the section being read, and blocks read
  int planeCount = 0;
  int activeCount = 0;
  sOccluderObject active[OCCLUDER_MAX_ACTIVE] = {};
  sPlane planes[OCCLUDER_MAX_PLANES];
  cRadix radix;
  std::vector<float> keys;
};
