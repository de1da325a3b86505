/*
 * Reads occluder meshes from text, builds shadow volumes from them for each frame and tests boxes
 * against those. Load runs UpLoad per section, which fills an entry with ReadOccluder and keeps it
 * only if CloseOccluder accepts its indices, so the frame code can index without checks. InitFrame
 * must run before the frame's tests: IsOccludee only reads the planes and active records it
 * leaves. InitFrame itself asks IsOccludee about its candidates, so volumes already built from
 * nearer occluders drop the ones they hide.
 */
#include "Graphics_Engine/OcclusionCuller.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/ModelReader.h"
#include "Graphics_Engine/Render.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"

namespace {

// A box must lie this far inside a plane to count as inside: a box that only touches a shadow volume, as the
// occluding building's own walls do (flush with its faces), stays visible, rounding in the planes included.
constexpr float INSIDE_MARGIN = 0.01f;

// Where a box lies against one plane: fully inside (positive side), fully outside, or neither.
struct sBoxSide {
  bool inside, outside;
};
sBoxSide BoxSide(const cPlane& p, const cVector& c, const cVector& e) {
  const float s = p.DistanceToPoint(c);
  // The box's half size measured along the normal. With normal (1,0,0), half sizes (2,1,1) and s =
  // 5, the nearest point is 3 inside; with s = -2 the box just touches the plane and counts as
  // outside. An all-zero plane gives s = r = 0, which is neither.
  const float r = std::fabs(p.normal.x * e.x) + std::fabs(p.normal.y * e.y) + std::fabs(p.normal.z * e.z);
  return {s - r >= INSIDE_MARGIN, s < 0 && r <= -s};
}

cVector FaceNormal(const cVector& u, const cVector& v, const cVector& w) {
  sPlane p;
  p.Set(u, v, w);
  return p.normal;
}

}  // namespace

void cOcclusionCuller::Init() {
  camera = cVector(0, 0, 0);
  occluders.clear();
  sectionCount = -1;
  sectionRead = 0;
  planeCount = 0;
  activeCount = 0;
  radix.Init();
}

void cOcclusionCuller::Done() {
  occluders.clear();
  occluders.shrink_to_fit();
  keys.clear();
  keys.shrink_to_fit();
  planeCount = 0;
  activeCount = 0;
  radix.Done();
}

void cOcclusionCuller::Load(const char* fileName) {
  cFileParser parser;
  parser.Init(256);
  if (!fileName || !parser.ParseFile(fileName)) return;
  while (parser.GetToken(true))
    if (IsToken(&parser, "cOccluders") && UpLoad(&parser) != 0) break;
}

int cOcclusionCuller::UpLoad(cFileParser* parser) {
  sectionCount = -1;
  sectionRead = 0;
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return 0;
    if (IsToken(parser, "Version") || IsToken(parser, "Name")) {
      parser->GetToken(true);
    } else if (IsToken(parser, "OccluderNumber")) {
      // The limit covers all sections together: with 4000 occluders held, a section may announce
      // 96 at most.
      const int room = OCCLUDER_MAX_COUNT - int(occluders.size());
      if (!ReadCount(*parser, "OCCLUDER: OccluderNumber", room, &sectionCount)) return -1;
      occluders.reserve(occluders.size() + size_t(sectionCount));
      sectionRead = 0;
    } else if (IsToken(parser, "cOccluder")) {
      if (sectionCount < 0) {
        logWrite("***\tOCCLUDER: OccluderNumber unknown!");
        return -1;
      }
      if (sectionRead >= sectionCount) {
        logWrite("***\tOCCLUDER: OccluderNumber too small (%d < %d )!", sectionCount, sectionRead + 1);
        return -1;
      }
      ++sectionRead;
      occluders.emplace_back();
      // A refused block leaves the parser somewhere inside it, so the section is given up; a bad
      // mesh that was read to its end costs only itself.
      if (!ReadOccluder(parser, &occluders.back())) {
        occluders.pop_back();
        return -1;
      }
      if (!CloseOccluder(int(occluders.size()) - 1)) occluders.pop_back();
    }
  }
  return -1;
}

// Reads one block up to its "}"; false only when the text ends or a count or number is refused.
bool cOcclusionCuller::ReadOccluder(cFileParser* parser, sOcculder* o) {
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return true;
    if (IsToken(parser, "Name")) {
      parser->GetToken(true);
    } else if (IsToken(parser, "VertexNumber")) {
      if (!ReadCount(*parser, "OCCLUDER: VertexNumber", OCCLUDER_MAX_VERTICES, &o->vertexCount)) return false;
      o->vertices.assign(size_t(o->vertexCount), cVector(0, 0, 0));
    } else if (IsToken(parser, "Coordinates")) {
      std::vector<float> v(size_t(o->vertexCount) * 3);
      if (!ReadFloats(*parser, "OCCLUDER: Coordinates", v.data(), o->vertexCount * 3)) return false;
      for (size_t i = 0; i < size_t(o->vertexCount); ++i)
        o->vertices[i] = cVector(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    } else if (IsToken(parser, "FaceNumber")) {
      if (!ReadCount(*parser, "OCCLUDER: FaceNumber", OCCLUDER_MAX_FACES, &o->faceCount)) return false;
      o->faces.assign(size_t(o->faceCount), sFaces{});
    } else if (IsToken(parser, "Indices")) {
      // "{", then per face a count and that many indices; a count above 15 is read as 16 and the rest of the face
      // is read as the next face. A "}" met early ends the run; the faces not reached keep a count of 0.
      if (!parser->GetToken(true) || !IsToken(parser, "{")) return false;
      bool closed = false;
      for (int f = 0; f < o->faceCount && !closed; ++f) {
        sFaces& face = o->faces[size_t(f)];
        if (!parser->GetToken(true)) return false;
        if (IsToken(parser, "}")) {
          closed = true;
          break;
        }
        const int count = parser->GetTokenAsInt();
        // Keeps n within the index array: 15 stays 15, 20 becomes 16. A negative count reads
        // nothing and fails the three-vertex test in CloseOccluder.
        const int n = count > 15 ? OCCLUDER_MAX_FACE_VERTICES : count;
        face.count = n;
        for (int k = 0; k < n; ++k) {
          if (!parser->GetToken(true)) return false;
          if (IsToken(parser, "}")) {
            face.count = k;  // too short: refused when the occluder closes
            closed = true;
            break;
          }
          face.index[k] = parser->GetTokenAsInt();
        }
      }
      // The closing brace must be consumed here, or the outer loop would take it for the end of
      // the occluder.
      while (!closed) {
        if (!parser->GetToken(true)) return false;
        closed = IsToken(parser, "}");
      }
    }
  }
  return false;
}

bool cOcclusionCuller::CloseOccluder(int index) {
  sOcculder& o = occluders[size_t(index)];
  if (o.vertexCount < 3 || o.faceCount < 1) {
    logWrite("***\tOCCLUDER: an occluder without vertices or faces is dropped!");
    return false;
  }
  for (const sFaces& face : o.faces) {
    if (face.count < 3) {
      logWrite("***\tOCCLUDER: a face of %d vertices, occluder dropped!", face.count);
      return false;
    }
    for (int k = 0; k < face.count; ++k)
      if (face.index[k] < 0 || face.index[k] >= o.vertexCount) {
        logWrite("***\tOCCLUDER: vertex index %d out of range (0..%d), occluder dropped!", face.index[k],
                 o.vertexCount - 1);
        return false;
      }
  }
  o.edges.clear();
  o.edgeCount = 0;
  o.normals.assign(size_t(o.faceCount), cVector(0, 0, 0));
  o.facing.assign(size_t(o.faceCount), 0);
  for (int f = 0; f < o.faceCount; ++f) {
    const sFaces& face = o.faces[size_t(f)];
    // The modulo joins the last vertex to the first: four vertices give 0-1, 1-2, 2-3 and 3-0.
    for (int k = 0; k < face.count; ++k) AddEdge(index, face.index[k], face.index[(k + 1) % face.count], f);
    o.normals[size_t(f)] = FaceNormal(o.vertices[size_t(face.index[0])], o.vertices[size_t(face.index[1])],
                                      o.vertices[size_t(face.index[2])]);
  }
  cVector sum(0, 0, 0);
  o.box = cBox3d();
  for (const cVector& v : o.vertices) {
    sum += v;
    o.box.Add(v);
  }
  // The mean of the vertices, not the middle of the box; InitFrame sorts by it and uses it to
  // orient the planes.
  o.centre = sum / float(o.vertexCount);
  return true;
}

void cOcclusionCuller::AddEdge(int occluder, int a, int b, int face) {
  sOcculder& o = occluders[size_t(occluder)];
  for (sEdgeInfo& e : o.edges) {
    // Neighbouring faces may run along a shared edge in opposite directions, so both orders match:
    // 3-7 of face 0 and 7-3 of face 2 become one edge with faces 0 and 2.
    if ((e.first == a && e.second == b) || (e.first == b && e.second == a)) {
      if (face != e.face1 && face != e.face2) e.face2 = face;
      return;
    }
  }
  // sEdgeInfo declares second before first, hence b before a.
  o.edges.push_back(sEdgeInfo{b, a, face, face});
  o.edgeCount = int(o.edges.size());
}

void cOcclusionCuller::InitFrame(const sFrustrum* frustum) {
  if (cRender::TempRender) camera = cRender::TempRender->GetCameraPos();
  planeCount = 0;
  activeCount = 0;
  const int n = int(occluders.size());
  if (n == 0) return;
  keys.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    sOcculder& o = occluders[size_t(i)];
    const cVector d = o.centre - camera;
    o.sortKey = d.Dotproduct(d);
    keys[size_t(i)] = o.sortKey;
  }
  radix.Reset();
  radix.Sort(0, keys.data(), sizeof(float), n);
  for (int i = 0; i < n && activeCount < OCCLUDER_MAX_ACTIVE; ++i) {
    sOcculder& o = occluders[size_t(radix.GetIndex(i))];
    if (frustum && frustum->CullBBox(o.box) == CULL_OUTSIDE) continue;
    // The volumes recorded so far come from nearer occluders; the candidate's own is not there
    // yet, so it cannot hide itself.
    if (IsOccludee(o) == -1) continue;
    // A point 2.5% of the way from the camera to the centre, so 2.5 units out for a centre 100
    // away. It is used to tell the two sides of each plane apart.
    const cVector r = camera + (o.centre - camera) * 0.025f;
    // Planes are counted before any is stored, so a volume goes in whole or not at all. A closed
    // box seen from a corner needs 9: three front faces and six silhouette edges.
    int needed = 0;
    for (int f = 0; f < o.faceCount; ++f) {
      const cVector& u = o.vertices[size_t(o.faces[size_t(f)].index[0])];
      o.facing[size_t(f)] = (camera - u).Dotproduct(o.normals[size_t(f)]) > 0 ? 1 : 0;
      needed += o.facing[size_t(f)];
    }
    for (const sEdgeInfo& e : o.edges)
      needed += e.face1 != e.face2 && o.facing[size_t(e.face1)] != o.facing[size_t(e.face2)];
    // A record with no planes would count everything as inside it and hide it all. An occluder
    // that does not fit is passed over without ending the loop, as a later one may need fewer
    // planes.
    if (needed == 0 || planeCount + needed > OCCLUDER_MAX_PLANES) continue;
    sOccluderObject& record = active[activeCount++];
    record.sortKey = o.sortKey;
    record.firstPlane = planeCount;
    for (int f = 0; f < o.faceCount; ++f) {
      if (!o.facing[size_t(f)]) continue;
      const sFaces& face = o.faces[size_t(f)];
      sPlane& p = planes[planeCount++];
      p.Set(o.vertices[size_t(face.index[0])], o.vertices[size_t(face.index[1])], o.vertices[size_t(face.index[2])]);
      // Flipped so that the camera side is negative and the space behind the face positive.
      if (p.DistanceToPoint(r) > 0) p.Invert();
    }
    for (const sEdgeInfo& e : o.edges) {
      if (e.face1 == e.face2 || o.facing[size_t(e.face1)] == o.facing[size_t(e.face2)]) continue;
      sPlane& p = planes[planeCount++];
      const cVector n = (o.vertices[size_t(e.first)] - camera) % (o.vertices[size_t(e.second)] - camera);
      const float len = n.Len();
      if (len >= 1e-10f) {
        p.normal = n / len;
        p.d = -p.normal.Dotproduct(camera);
      } else {
        // The edge points at the camera and spans no plane. All zeros puts a box on neither side,
        // so this volume hides no box.
        p.cPlane::Set(0, 0, 0, 0);
      }
      // The sign is the reverse of the face planes: the point lies between the silhouette planes,
      // so it must be on their positive side.
      if (p.DistanceToPoint(r) < 0) p.Invert();
    }
    record.planeCount = planeCount - record.firstPlane;
  }
}

// Against one shadow volume: -1 when the box is fully inside all its planes, 1 when it is fully outside one of them
// (clear of the volume), else 0.
int cOcclusionCuller::BoxAgainst(int a, const cVector& c, const cVector& e) const {
  bool allInside = true;
  for (int i = 0; i < active[a].planeCount; ++i) {
    const sBoxSide s = BoxSide(planes[active[a].firstPlane + i], c, e);
    if (s.outside) return 1;
    allInside = allInside && s.inside;
  }
  return allInside ? -1 : 0;
}

int cOcclusionCuller::IsOccludee(const cBox3d& box) const {
  tOccluderMask all, touched;
  all.set();
  return IsOccludee(box, all, &touched);
}

int cOcclusionCuller::IsOccludee(const cBox3d& box, const tOccluderMask& mask, tOccluderMask* outMask) const {
  outMask->reset();
  if (activeCount == 0) return 1;
  const cVector c = (box.min + box.max) * 0.5f;
  const cVector e = (box.max - box.min) * 0.5f;
  for (int a = 0; a < activeCount; ++a) {
    if (!mask.test(size_t(a))) continue;
    const int r = BoxAgainst(a, c, e);
    if (r == -1) return -1;
    // Marks a volume still undecided for this box. A box contained in this one can be tested with
    // the resulting mask, since it is clear of the volumes this one is clear of. The mask is
    // incomplete when the answer is -1.
    if (r == 0) outMask->set(size_t(a));
  }
  return outMask->any() ? 0 : 1;
}

int cOcclusionCuller::IsOccludee(const sOcculder& o) const {
  if (activeCount == 0) return 1;
  bool touching = false;
  for (int a = 0; a < activeCount; ++a) {
    bool allInside = true, clear = false;
    for (int i = 0; i < active[a].planeCount && !clear; ++i) {
      const sPlane& p = planes[active[a].firstPlane + i];
      bool allBehind = true;
      for (const cVector& v : o.vertices) {
        const float s = p.DistanceToPoint(v);
        // Tests the real vertices and takes touching as inside, without the margin that BoxSide
        // asks for.
        allInside = allInside && s >= 0;
        allBehind = allBehind && s < 0;
      }
      clear = allBehind;
    }
    // One volume must hold the whole mesh; two that cover half each do not hide it.
    if (!clear && allInside) return -1;
    if (!clear) touching = true;
  }
  return touching ? 0 : 1;
}
