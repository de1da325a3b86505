/*
 * Answers acoustic questions from one loaded data set: which environment holds a point, and how
 * strongly the path from a source to the listener is blocked. Asking for the environment also
 * stores the listener position, and later source queries measure from that stored point, so the
 * listener must be updated before the sources. Source queries add up the occluder boxes crossed
 * and, if a segment query is installed, the level geometry.
 */
#include "platform/eax/EaxManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr float GAME_UNITS = 0.1f;  // the library's units are ten times the game's

bool Finite(const sEaxPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool Inside(const sEaxBox& b, const sEaxPoint& p) {
  const float v[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i)
    if (v[i] < b.min[i] || v[i] > b.max[i]) return false;
  return true;
}

float Volume(const sEaxBox& b) { return (b.max[0] - b.min[0]) * (b.max[1] - b.min[1]) * (b.max[2] - b.min[2]); }

// Slab test: does the segment a-b pass through the box?
bool SegmentHitsBox(const sEaxPoint& a, const sEaxPoint& b, const sEaxBox& box) {
  const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
  // t0..t1 is the part of the segment inside the slabs of the axes tested so far, as fractions of
  // its length. On an axis running from 0 to 10, a box from 2 to 4 narrows it to 0.2..0.4. An
  // empty range is a miss; just touching counts as a hit.
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = to[i] - from[i];
    // Without movement on this axis there is nothing to divide by: the segment lies within the
    // slab along its whole length or misses the box.
    if (d == 0.0f) {
      if (from[i] < box.min[i] || from[i] > box.max[i]) return false;
      continue;
    }
    float near = (box.min[i] - from[i]) / d, far = (box.max[i] - from[i]) / d;
    if (near > far) std::swap(near, far);
    t0 = std::max(t0, near);
    t1 = std::min(t1, far);
    if (t0 > t1) return false;
  }
  return true;
}

bool EqualNoCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] && i < b.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return a[i] == 0 && i == b.size();
}

}  // namespace

long EaxManagerCreate(cEaxManager** manager) {
  if (!manager) return EM_INVALIDID;
  *manager = new cEaxManager();
  return EM_OK;
}

void EaxManagerRelease(cEaxManager* manager) { delete manager; }

long cEaxManager::GetDataSetSize(unsigned long* size, unsigned long) const {
  if (!size) return EM_INVALIDID;
  *size = loaded ? imageSize : 0;
  return loaded ? EM_OK : EM_NODATASET;
}

long cEaxManager::LoadDataSet(const void* image, unsigned long size, unsigned long flags) {
  if (flags != EMFLAG_LOADFROMMEMORY) {
    error = "only data sets in memory are read";
    return EM_FILENOTFOUND;
  }
  // Parsing into a fresh set means a refused image leaves the loaded one in use, with only the
  // error text changed.
  sEaxDataSet fresh;
  if (!EaxDataRead(static_cast<const u8*>(image), size, fresh, &error)) return EM_FILEINVALID;
  data = std::move(fresh);
  imageSize = size;
  loaded = true;
  error.clear();
  return EM_OK;
}

long cEaxManager::FreeDataSet(unsigned long) {
  // Only the set goes back to its defaults; the listener position and the segment query stay.
  data = sEaxDataSet{};
  loaded = false;
  imageSize = 0;
  return EM_OK;
}

long cEaxManager::GetListenerAttributes(sEaxListenerAttributes* attributes) const {
  if (!attributes) return EM_INVALIDID;
  if (!loaded) return EM_NODATASET;
  *attributes = data.attributes;
  return EM_OK;
}

long cEaxManager::GetEnvironmentID(const char* name, long* id) const {
  if (!name || !id) return EM_INVALIDID;
  for (const sEaxEnvironment& e : data.environments) {
    if (EqualNoCase(name, e.name)) {
      *id = e.id;
      return EM_OK;
    }
  }
  return EM_IDNOTFOUND;
}

long cEaxManager::GetEnvironmentAttributes(long id, sEaxListenerProperties* props) const {
  if (!props) return EM_INVALIDID;
  for (const sEaxEnvironment& e : data.environments) {
    if (e.id == id) {
      *props = e.props;
      return EM_OK;
    }
  }
  return EM_IDNOTFOUND;
}

long cEaxManager::GetListenerDynamicAttributes(long, const sEaxPoint* position, long* environment, unsigned long) {
  if (!position || !environment || !Finite(*position)) return EM_INVALIDID;
  // Stored even when no data set is loaded; the caller then gets EMFLAG_NOENVIRONMENT together
  // with EM_NODATASET.
  listener = *position;
  // Nested rooms: the smallest box holding the point wins.
  const sEaxEnvironment* best = nullptr;
  // The comparison is strict, so of two boxes with equal volume the earlier one stays.
  for (const sEaxEnvironment& e : data.environments)
    if (Inside(e.box, listener) && (!best || Volume(e.box) < Volume(best->box))) best = &e;
  *environment = best ? best->id : EMFLAG_NOENVIRONMENT;
  return loaded ? EM_OK : EM_NODATASET;
}

long cEaxManager::GetSourceDynamicAttributes(long, const sEaxPoint* position, long* obstruction, float* obstructionLF,
                                             long* occlusion, float* occlusionLF, float* occlusionRoom,
                                             sEaxPoint* point, unsigned long) const {
  if (!position || !Finite(*position)) return EM_INVALIDID;
  if (!loaded) return EM_NODATASET;
  // Levels add up along the path; the ratios are those of the strongest blocker.
  sEaxOcclusion sum{0, 0.0f, 0.0f, 0, 0.0f};
  int strongestOcclusion = 0, strongestObstruction = 0;
  // Levels are zero or negative, so the strongest is the lowest. Blockers of -3000 and -1000 give
  // -4000 with the ratios of the first; a level of 0 leaves the ratios alone.
  auto add = [&](const sEaxOcclusion& o) {
    sum.occlusion += o.occlusion;
    sum.obstruction += o.obstruction;
    if (o.occlusion < strongestOcclusion) {
      strongestOcclusion = o.occlusion;
      sum.occlusionLF = o.occlusionLF;
      sum.occlusionRoom = o.occlusionRoom;
    }
    if (o.obstruction < strongestObstruction) {
      strongestObstruction = o.obstruction;
      sum.obstructionLF = o.obstructionLF;
    }
  };
  for (const sEaxOccluder& o : data.occluders)
    if (SegmentHitsBox(listener, *position, o.box)) add(o.values);
  if (segmentQuery) {
    const float from[3] = {listener.x * GAME_UNITS, listener.y * GAME_UNITS, listener.z * GAME_UNITS};
    const float to[3] = {position->x * GAME_UNITS, position->y * GAME_UNITS, position->z * GAME_UNITS};
    if (segmentQuery(segmentUser, from, to)) add(data.geometry);
  }
  // Several blockers can go below the floor of the scale: -6000 and -7000 add up to -13000 and are
  // reported as -10000. Each output pointer may be null.
  if (obstruction) *obstruction = std::max(sum.obstruction, -10000);
  if (obstructionLF) *obstructionLF = sum.obstructionLF;
  if (occlusion) *occlusion = std::max(sum.occlusion, -10000);
  if (occlusionLF) *occlusionLF = sum.occlusionLF;
  if (occlusionRoom) *occlusionRoom = sum.occlusionRoom;
  if (point) *point = *position;
  return EM_OK;
}

// The user pointer is handed back to the query unchanged, so it must stay usable while the query
// is set; a null query turns the geometry test off.
void cEaxManager::SetSegmentQuery(EaxSegmentQuery query, void* user) {
  segmentQuery = query;
  segmentUser = user;
}
