// The body's collision geometry: points, faces and edges, boxes, casts against its own faces, the inertia estimate,
// the geometry block and the state history.
#include <cmath>
#include <cstring>

#include "kernel/FileManager.h"
#include "kernel/Function.h"
#include "kernel/Log.h"
#include "physics/BlockWriter.h"
#include "physics/PhObject.h"
#include "physics/SegmentTests.h"

namespace {
constexpr int GEOMETRY_JUNK_BYTES = 44;
// Faces meeting at a smaller angle than this share no collision edge.
constexpr float EDGE_COPLANAR_DOT = 0.95f;
}  // namespace

bool IsSaneCoordinate(float v) { return std::isfinite(v) && std::fabs(v) <= GEOMETRY_MAX_COORD; }

// The body takes its points once: a second call with points already present ends in FatalError.
// The count is clamped to what the 16-bit pointCount can hold. worldPoints and previousWorldPoints
// point straight into the two buffers, so resizing either vector later would leave them dangling.
void cPhObject::SetPoints(const cVector* points, int count) {
  if (pointCount) FatalError("Dupla tolt\xe9" "s !!!");
  if (count < 0) count = 0;
  if (count > 0xFFFF) count = 0xFFFF;
  localPoints.assign(points, points + count);
  worldPointBuffers[0].assign(count, cVector(0, 0, 0));
  worldPointBuffers[1].assign(count, cVector(0, 0, 0));
  worldPoints = worldPointBuffers[0].data();
  previousWorldPoints = worldPointBuffers[1].data();
  pointCount = static_cast<u16>(count);
}

// Each face is four words: three point indices and a fourth that is no index and goes unchecked.
// Points must be set first, since the indices are checked against pointCount. The check runs
// before anything is stored, so a refused list leaves the body without faces.
bool cPhObject::SetFaces(const u16* list, int count) {
  if (faceCount) FatalError("Dupla tolt\xe9" "s !!!");
  if (count < 0) count = 0;
  if (count > 0xFFFF) count = 0xFFFF;
  for (int i = 0; i < count * 4; ++i) {
    if (i % 4 != 3 && list[i] >= pointCount) {
      logWrite("***\tPHYSICS: face %d names point %d of %d, faces refused", i / 4, list[i], pointCount);
      return false;
    }
  }
  faces.assign(list, list + count * 4);
  faceRecords.assign(count, cPPoly());
  for (auto& r : faceRecords) r.owner = this;
  faceCount = static_cast<u16>(count);
  // The world points are not placed before the first step; place them now so that the face normals, and with
  // them the coplanar-edge rule below, see the real shape.
  for (int i = 0; i < pointCount; ++i) {
    // Both buffers get the same place, so the body starts with no difference between its previous
    // and current points.
    worldPoints[i] = previousWorldPoints[i] = position + LocalToWorldDir(localPoints[i] - weightPoint);
  }
  facesUpToDate = false;
  UpdateFaces();

  // An edge is stored by the face that runs it from the lower to the higher point index. A
  // neighbour wound the same way round runs it backwards and fills in f1. Points are visited in
  // ascending order, so the edge is already there by then: faces (0,1,2) and (2,1,3) give edge 1-2
  // with f0 = 0 and f1 = 1.
  edges.clear();
  edges.reserve(count * 3);
  for (int i = 0; i < pointCount; ++i) {
    for (int f = 0; f < count; ++f) {
      for (int j = 0; j < 3; ++j) {
        if (faces[f * 4 + j] != i) continue;
        const int m = faces[f * 4 + (j + 1) % 3];
        if (m > i) {
          edges.push_back({i, m, f, -1});
        } else if (m < i) {
          for (auto& e : edges) {
            if (e.p0 == m && e.p1 == i) {
              e.f1 = f;
              break;
            }
          }
        }
      }
    }
  }
  // Drops edges between nearly coplanar faces; a dot product of 0.95 is an angle of about 18
  // degrees. A closed cube of 12 triangles has 18 edges, and its 6 face diagonals (dot 1) go while
  // the 12 real edges (dot 0) stay. An edge with a single face has f1 = -1 and is kept. After an
  // erase the index stands still, because the next edge has moved into its slot.
  for (size_t e = 0; e < edges.size();) {
    const sPhEdge& edge = edges[e];
    if (edge.f0 >= 0 && edge.f1 >= 0 &&
        faceRecords[edge.f0].normal.Dotproduct(faceRecords[edge.f1].normal) > EDGE_COPLANAR_DOT) {
      edges.erase(edges.begin() + e);
    } else {
      ++e;
    }
  }
  edgeCount = static_cast<u16>(edges.size());
  return true;
}

void cPhObject::UpdateFace(int index) {
  cPPoly& r = faceRecords[index];
  const u16* f = &faces[index * 4];
  r.p0 = worldPoints[f[0]];
  r.p1 = worldPoints[f[1]];
  r.p2 = worldPoints[f[2]];
  r.CalcNormal();
}

// Refreshes the face corners and normals from the world points only when they are stale. Code that
// moves the world points has to clear facesUpToDate, or the casts below keep testing the old
// shape.
void cPhObject::UpdateFaces() {
  if (!pointCount || facesUpToDate) return;
  for (int i = 0; i < faceCount; ++i) UpdateFace(i);
  facesUpToDate = true;
}

bool cPhObject::Serialize(cFileInfo* stream) {
  const bool reading = !stream->IsWriting();
  if (reading) {
    if (pointCount) FatalError("Dupla tolt\xe9" "s (points)!!!");
    if (faceCount) FatalError("Dupla tolt\xe9" "s (faces)!!!");
    if (frameCount) FatalError("Dupla tolt\xe9" "s (framebuffer)!!!");
    if (!volumeGrid.empty()) FatalError("Dupla tolt\xe9" "s (volume)!!!");
  }
  // This leading block carries nothing for the body: it is written as zeros, and whatever is read
  // into it is dropped.
  u8 junk[GEOMETRY_JUNK_BYTES] = {};
  if (!SerializeBytes(stream, junk, sizeof junk)) {
    if (reading) logWrite("***\tPHYSICS: geometry block ends early, refused");
    return false;
  }
  return SerializeShape(stream);
}

// One routine serves both directions, so the layout read and the layout written cannot drift
// apart. Reading fills local vectors first and touches the body only after the whole block has
// arrived and passed its checks. Once a value fails, ok short-circuits every later stream call.
bool cPhObject::SerializeShape(cFileInfo* stream) {
  const bool reading = !stream->IsWriting();
  bool ok = true;
  u16 points = pointCount;
  ok = ok && SerializeValue(stream, points);
  std::vector<cVector> pointData = reading ? std::vector<cVector>(points, cVector(0, 0, 0)) : localPoints;
  for (auto& p : pointData) ok = ok && SerializeValue(stream, p.x) && SerializeValue(stream, p.y) && SerializeValue(stream, p.z);

  u16 faceTotal = faceCount;
  ok = ok && SerializeValue(stream, faceTotal);
  std::vector<u16> faceData = reading ? std::vector<u16>(faceTotal * 4u, 0) : faces;
  for (auto& w : faceData) ok = ok && SerializeValue(stream, w);
  if (!reading) return ok;

  if (!ok) {
    logWrite("***\tPHYSICS: geometry block ends early, refused");
    return false;
  }
  for (const auto& p : pointData) {
    if (!IsSaneCoordinate(p.x) || !IsSaneCoordinate(p.y) || !IsSaneCoordinate(p.z)) {
      logWrite("***\tPHYSICS: geometry block holds a bad coordinate, refused");
      return false;
    }
  }
  for (size_t i = 0; i < faceData.size(); ++i) {
    if (i % 4 != 3 && faceData[i] >= points) {
      logWrite("***\tPHYSICS: geometry block face %d names point %d of %d, refused", int(i / 4), faceData[i], points);
      return false;
    }
  }
  SetPoints(pointData.data(), points);
  return SetFaces(faceData.data(), faceTotal);
}

bool cPhObject::SaveGeometry(const char* name) {
  cFile* file = cFileManager::Open(name, FILE_MODE_WRITE);
  if (!file) {
    logWrite("***\tPHYSICS: cannot write geometry %s", name ? name : "");
    return false;
  }
  const bool ok = Serialize(file);
  // CloseWritten stands before ok in the test so that the file is closed even when Serialize has
  // failed.
  if (cFileManager::CloseWritten(file) && ok) return true;
  logWrite("***\tPHYSICS: geometry %s not written whole; the old file is kept", name);
  return false;
}

bool cPhObject::LoadGeometry(const char* name) {
  cFile* file = cFileManager::Open(name, FILE_MODE_READ);
  if (!file) {
    logWrite("***\tPHYSICS: cannot read geometry %s", name ? name : "");
    return false;
  }
  const bool ok = Serialize(file);
  cFileManager::Close(file);
  return ok;
}

// The widening gives a flat body some thickness: points all at z = 0 yield a box 0.002 high. Size
// and centre are derived from the widened box, so the three agree.
void cPhObject::SetBox(const cVector& lo, const cVector& hi) {
  const cVector widen(0.001f, 0.001f, 0.001f);
  localBox = cBox3d(lo - widen, hi + widen);
  boxSize = localBox.max - localBox.min;
  localBoxCentre = (localBox.max + localBox.min) * 0.5f;
}

// The box is relative to the centre of mass, so it has to be rebuilt when weightPoint changes.
void cPhObject::UpdateBox() {
  localBox.Invalidate();
  for (const auto& p : localPoints) localBox.Add(p - weightPoint);
  // A body without points gets the box of its centre of mass.
  if (localBox.IsEmpty()) localBox.Add(cVector(0, 0, 0));
  SetBox(localBox.min, localBox.max);
}

// The radius is half the box diagonal, measured from the box centre and not from position: a 2 x 4
// x 4 box has a diagonal of 6 and a radius of 3.
void cPhObject::UpdateRadius() {
  UpdateBox();
  radius = boxSize.Len() * 0.5f;
}

void cPhObject::GetWorldBox(cBox3d& box) const {
  box.Invalidate();
  for (int i = 0; i < pointCount; ++i) box.Add(worldPoints[i]);
}

// Keeps the stored box while the points stay within its 0.1 margin, and boxFits tells which case
// it was. Points spanning 0 to 1 store -0.1 to 1.1; moved to 0.05 to 1.05 they still fit, but at
// 0.2 to 1.2 the box is rebuilt as 0.1 to 1.3.
void cPhObject::UpdateBoxFromWorldPoints(int count) {
  cBox3d box;
  if (count > pointCount) count = pointCount;
  for (int i = 0; i < count; ++i) box.Add(worldPoints[i]);
  if (box.IsEmpty()) box.Add(position);
  if (worldBox.valid && box.CanFitInto(worldBox)) {
    boxFits = 1;
    return;
  }
  const cVector widen(0.1f, 0.1f, 0.1f);
  worldBox = cBox3d(box.min - widen, box.max + widen);
  boxFits = 0;
}

// origin is input and output: it comes back as the hit point, or as the far end of the ray on a
// miss, which returns -1. The distance is taken before origin is overwritten, and is a true length
// only for a unit direction.
float cPhObject::RayCast(cVector& origin, const cVector& direction, float length) {
  const cVector end = origin + direction * length;
  UpdateFaces();
  bool hit = false;
  cVector hitPoint = end;
  for (int i = 0; i < faceCount; ++i) {
    cVector p;
    float t;
    if (SegmentCrossesPolygon(origin, end, faceRecords[i], p, t)) {
      hit = true;
      hitPoint = p;
    }
  }
  const float distance = hit ? (hitPoint - origin).Dotproduct(direction) : -1.0f;
  origin = hitPoint;
  return distance;
}

bool cPhObject::IsSegmentFree(const cVector& start, const cVector& end) {
  UpdateFaces();
  for (int i = 0; i < faceCount; ++i) {
    cVector p;
    float t;
    if (SegmentCrossesPolygon(start, end, faceRecords[i], p, t)) return false;
  }
  return true;
}

namespace {
constexpr int MASS_CURVE_SAMPLES = 100;
}  // namespace

void cPhObject::LoadMassDistribution(float reach) {
  cFunction curve("tomegeloszlas.fv");
  curve.xMin = 0;
  curve.xMax = MASS_CURVE_SAMPLES;
  curve.ReInit();
  double sum = 0;
  for (int i = 0; i < MASS_CURVE_SAMPLES; ++i) sum += curve.Value(float(i));
  const double mean = sum / MASS_CURVE_SAMPLES;
  // A curve that is 0 throughout has no mean to scale to 1; it stays as it is.
  if (mean > 0 && std::isfinite(mean)) {
    curve.yMin = float(curve.yMin / mean);
    curve.yMax = float(curve.yMax / mean);
  }
  // A body without extent keeps the sample domain: an empty one would make the curve's scale infinite.
  if (reach > 0) curve.xMax = reach;
  curve.ReInit();
}

// Samples the mesh on a grid and returns the volume found. The body is moved to weightPoint for
// the time being, so that with unrotated axes its world points equal its local ones, which the
// axis-aligned grid relies on.
float cPhObject::ComputeInertia(bool keepGrid) {
  const cVector saved = position;
  position = weightPoint;
  Integrate(0);
  UpdateFaces();
  UpdateBox();
  LoadMassDistribution(boxSize.Len() / 2);

  boxSize.y = std::fmin(boxSize.y, boxSize.z);
  boxSize.x = std::fmin(boxSize.x, boxSize.y);
  const float cell = 0.1f * boxSize.x;
  float sum[3] = {0, 0, 0};
  int inside = 0;
  if (cell > 0) {
    int n[3];
    for (int k = 0; k < 3; ++k) n[k] = static_cast<int>(boxSize[k] / cell);
    if (keepGrid) {
      if (!volumeGrid.empty()) FatalError("Dupla inercia szamolas !!!");
      volumeGrid.assign(size_t(n[0]) * n[1] * n[2], 0);
      for (int k = 0; k < 3; ++k) gridCells[k] = n[k];
    }
    const cVector lo = position + localBox.min;
    const float zEnd = position.z + localBox.max.z;
    std::vector<float> hits;
    for (int ix = 0; ix < n[0]; ++ix) {
      for (int iy = 0; iy < n[1]; ++iy) {
        const float x = lo.x + ix * cell;
        const float y = lo.y + iy * cell;
        const cVector a(x, y, lo.z), b(x, y, zEnd);
        hits.clear();
        for (int f = 0; f < faceCount; ++f) {
          cVector p;
          float t;
          if (SegmentCrossesPolygon(a, b, faceRecords[f], p, t)) hits.push_back(p.z);
        }
        for (int iz = 0; iz < n[2]; ++iz) {
          const float z = lo.z + iz * cell;
          int below = 0;
          // A sample is inside when an odd number of faces lies below it in its column. With hits
          // at z = 1 and z = 3, a sample at 2 has one below and counts, while one at 4 has two and
          // does not.
          for (float h : hits) below += h < z;
          if (!(below & 1)) continue;
          ++inside;
          // x runs fastest, then y, then z: in a 10 x 20 x 30 grid, cell (1, 2, 3) is at (3 * 20 +
          // 2) * 10 + 1 = 621.
          if (keepGrid) volumeGrid[(size_t(iz) * n[1] + iy) * n[0] + ix] = 1;
          const cVector d = cVector(x, y, z) - weightPoint;
          sum[0] += d.x * d.x;
          sum[1] += d.y * d.y;
          sum[2] += d.z * d.z;
        }
      }
    }
  }
  // An empty or open mesh samples no cell; the inertia then stays as it was.
  if (inside > 0) {
    inertia.Set(mass * sum[0] / inside, mass * sum[1] / inside, mass * sum[2] / inside);
    inverseInertia.Set(1.0f / inertia.x, 1.0f / inertia.y, 1.0f / inertia.z);
  }
  position = saved;
  Integrate(0);
  // Cells counted times the volume of one: 500 cells of side 0.2 make 500 * 0.008 = 4. A mesh
  // without inside samples gives 0.
  return inside * cell * cell * cell;
}

void cPhObject::CreateFrameBuffer(int n) {
  if (frameCount) FatalError("Dupla tolt\xe9" "s !!!");
  if (n <= 0) return;
  if (n > 0xFFFF) n = 0xFFFF;
  frames.assign(n, sPhFrame{});
  frameCount = static_cast<u16>(n);
  frameIndex = 0;
}

// frameIndex names the slot to be written next, so the newest state lies one slot behind it, and a
// full ring overwrites its oldest state.
void cPhObject::PushFrame() {
  if (!frameCount) return;
  sPhFrame& f = frames[frameIndex];
  f.position = position;
  for (int k = 0; k < 3; ++k) f.axis[k] = axis[k];
  f.velocity = velocity;
  f.angularVelocity = angularVelocity;
  frameIndex = static_cast<u16>((frameIndex + 1) % frameCount);
}

// Reads the slot at frameIndex, so PreviousFrame has to come first to reach the newest state:
// after three pushes into four slots the index is 3, and stepping back to 2 restores the third
// push. World points and face records are not touched here.
void cPhObject::RestoreFrame() {
  if (!frameCount) return;
  const sPhFrame& f = frames[frameIndex];
  position = f.position;
  for (int k = 0; k < 3; ++k) axis[k] = f.axis[k];
  velocity = f.velocity;
  angularVelocity = f.angularVelocity;
}

// Does not count how many states were pushed: stepping back too far reaches slots that are still
// blank or, once the ring has wrapped, the newest states again.
void cPhObject::PreviousFrame() {
  if (!frameCount) return;
  frameIndex = static_cast<u16>(frameIndex == 0 ? frameCount - 1 : frameIndex - 1);
}
