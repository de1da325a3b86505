#include "ai/WaypointGraph.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

#include "physics/PPoly.h"
#include "physics/PhEngine.h"

namespace {

// A level box wider than this on any axis, or with a corner farther out, is refused as garbage.
constexpr double MAX_EXTENT = 100000.0;
constexpr double MAX_COORDINATE = 1000000.0;
// The soldier's steepest walkable ground (the normal's y, cos 45 degrees) and the same slope as height per metre.
constexpr float WALKABLE_NORMAL = 0.7071f;
constexpr float MAX_CLIMB = 1.0f;
constexpr float HEADROOM = 1.8f;
constexpr float KNEE = 0.5f, HEAD = 1.6f;
constexpr float BODY_RADIUS = 0.3f;
// The feet need ground under each corner of a square this far from the point, at most FOOT_DROP below it: a wall's
// top or a ledge narrower than a soldier gives no standing point.
constexpr float FOOT = 0.25f, FOOT_DROP = 0.5f;
// Along a link the ground lies at most this far below the line between the two points: no stepping over holes.
constexpr float STEP_DOWN = 1.0f;
constexpr float GROUND_SAMPLE = 1.0f;  // metres between ground casts along a link
constexpr int MAX_GROUND_SAMPLES = 8;
// Surfaces below the top one in a column (floors under overhangs), each cast starting this far below the last hit.
constexpr int CASTS_PER_COLUMN = 8;
constexpr float FLOOR_SKIP = 0.05f;
// Nearest looks this many grid steps around and tries this many candidates for a free path.
constexpr float NEAREST_STEPS = 2.5f;
constexpr int NEAREST_TRIES = 24;
// How far below a body's place Ground looks.
constexpr float GROUND_DROP = 3.0f;

const cVector DOWN(0, -1, 0), UP(0, 1, 0);


bool BoxUsable(const cBox3d& box) {
  if (!box.valid || !Finite(box.min) || !Finite(box.max)) return false;
  for (int k = 0; k < 3; ++k) {
    const double lo = box.min[k], hi = box.max[k];
    if (!(lo <= hi) || hi - lo > MAX_EXTENT || std::fabs(lo) > MAX_COORDINATE || std::fabs(hi) > MAX_COORDINATE)
      return false;
  }
  return true;
}

// The smallest spacing, at least the default, whose grid over width x depth has at most WAYPOINT_MAX columns; 0
// when none is found. Counts are worked out before anything is allocated.
double GridSpacing(double width, double depth, size_t& columns, size_t& rows) {
  // (width / s + 1) (depth / s + 1) = N solved for s.
  const double n = WAYPOINT_MAX - 1, sum = width + depth;
  double step = std::max(double(WAYPOINT_SPACING), (sum + std::sqrt(sum * sum + 4 * n * width * depth)) / (2 * n));
  for (int i = 0; i < 100; ++i, step *= 1.001) {
    columns = size_t(width / step) + 1;
    rows = size_t(depth / step) + 1;
    if (columns * rows <= size_t(WAYPOINT_MAX)) return step;
  }
  return 0;
}

// Room for a soldier on a walkable hit: headroom above, ground under the feet.
bool Standable(cPhEngine& physics, const cVector& at) {
  if (physics.IsBlocked(at + cVector(0, FLOOR_SKIP, 0), UP, HEADROOM)) return false;
  for (int corner = 0; corner < 4; ++corner) {
    cVector probe = at + cVector(corner & 1 ? FOOT : -FOOT, KNEE, corner & 2 ? FOOT : -FOOT);
    if (physics.GetNearestPoint(probe, DOWN, KNEE + FOOT_DROP) < 0) return false;
  }
  return true;
}

struct sStanding {
  cVector at;
  int column;  // row * columns + column
  int floor;   // 0 for the column's top standing point, then down
};

float Distance(const cVector& a, const cVector& b) { return (b - a).Len(); }

}  // namespace

bool cWaypointGraph::Build(cPhEngine& physics, const cBox3d& box) {
  const auto started = std::chrono::steady_clock::now();
  Clear();
  bool built = false;
  size_t columns = 0, rows = 0;
  const double step =
      BoxUsable(box) ? GridSpacing(double(box.max.x) - box.min.x, double(box.max.z) - box.min.z, columns, rows) : 0;
  if (step > 0) {
    spacing = float(step);
    // The grid is centred in the box.
    const double x0 = box.min.x + (double(box.max.x) - box.min.x - double(columns - 1) * step) / 2;
    const double z0 = box.min.z + (double(box.max.z) - box.min.z - double(rows - 1) * step) / 2;
    const float top = box.max.y + 0.5f, bottom = box.min.y - 0.5f;
    std::vector<sStanding> found;
    for (size_t r = 0; r < rows; ++r) {
      for (size_t c = 0; c < columns; ++c) {
        cVector start(float(x0 + double(c) * step), top, float(z0 + double(r) * step));
        int floor = 0;
        // The ray is in the open above its first hit and after it leaves a solid through its underside; a top
        // face takes it into one (a building's floor or a ramp's foot seen from inside gives no point, whichever
        // of two faces that meet there the cast reports). Levels differ in which way their faces look (the level
        // tool's look in): the first hit, a solid's top, tells which way this column's do.
        bool open = true;
        float out = 0;  // +1: the faces look out of their solids, -1: in
        for (int cast = 0; cast < CASTS_PER_COLUMN && start.y > bottom; ++cast) {
          cVector at = start;
          cPPoly* hit = nullptr;
          if (physics.GetNearestPoint(at, DOWN, start.y - bottom, hit) < 0 || !hit) break;
          const float up = hit->normal.y;
          if (out == 0 && std::fabs(up) > 0.01f) out = up > 0 ? 1.0f : -1.0f;
          if (open && std::fabs(up) >= WALKABLE_NORMAL && Standable(physics, at))
            found.push_back({at, int(r * columns + c), floor++});
          open = up * out < 0;
          start = at - cVector(0, FLOOR_SKIP, 0);
        }
      }
    }
    // Too many floors for the bound: the upper ones are kept.
    if (found.size() > size_t(WAYPOINT_MAX)) {
      std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.floor < b.floor; });
      found.resize(WAYPOINT_MAX);
      std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.column < b.column; });
    }
    // Points in column order; first[c] .. first[c + 1] are column c's.
    std::vector<int> first(columns * rows + 1, 0);
    for (const sStanding& s : found) {
      AddPoint(s.at);
      ++first[size_t(s.column) + 1];
    }
    for (size_t c = 0; c < columns * rows; ++c) first[c + 1] += first[c];
    // Each neighbour pair once: four of the eight directions.
    constexpr int FORWARD[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (size_t r = 0; r < rows; ++r) {
      for (size_t c = 0; c < columns; ++c) {
        const size_t here = r * columns + c;
        for (const auto& d : FORWARD) {
          const long nc = long(c) + d[0], nr = long(r) + d[1];
          if (nc < 0 || nc >= long(columns) || nr >= long(rows)) continue;
          const size_t there = size_t(nr) * columns + size_t(nc);
          for (int a = first[here]; a < first[here + 1]; ++a) {
            for (int b = first[there]; b < first[there + 1]; ++b) {
              const sWaypoint &pa = points[size_t(a)], &pb = points[size_t(b)];
              if (pa.linkCount >= WAYPOINT_LINKS || pb.linkCount >= WAYPOINT_LINKS) continue;
              const cVector delta = pb.position - pa.position;
              const float flat = std::sqrt(delta.x * delta.x + delta.z * delta.z);
              if (std::fabs(delta.y) > flat * MAX_CLIMB) continue;
              if (PathFree(physics, pa.position, pb.position)) Link(a, b);
            }
          }
        }
      }
    }
    built = !points.empty();
  }
  buildMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
  return built;
}

void cWaypointGraph::Clear() {
  points.clear();
  spacing = WAYPOINT_SPACING;
}

int cWaypointGraph::LinkTotal() const {
  int total = 0;
  for (const sWaypoint& p : points) total += p.linkCount;
  return total;
}

int cWaypointGraph::AddPoint(const cVector& position) {
  if (points.size() >= size_t(WAYPOINT_MAX) || !Finite(position)) return -1;
  sWaypoint point;
  point.position = position;
  std::fill(std::begin(point.links), std::end(point.links), -1);
  point.linkCount = 0;
  points.push_back(point);
  return Count() - 1;
}

bool cWaypointGraph::Link(int a, int b) {
  if (a < 0 || b < 0 || a >= Count() || b >= Count() || a == b) return false;
  sWaypoint &pa = points[size_t(a)], &pb = points[size_t(b)];
  if (pa.linkCount >= WAYPOINT_LINKS || pb.linkCount >= WAYPOINT_LINKS) return false;
  if (std::find(pa.links, pa.links + pa.linkCount, b) != pa.links + pa.linkCount) return false;
  pa.links[pa.linkCount++] = b;
  pb.links[pb.linkCount++] = a;
  return true;
}

int cWaypointGraph::Nearest(cPhEngine& physics, const cVector& at) const {
  if (points.empty() || !Finite(at)) return -1;
  // `at` may be a body's centre: the paths are tried from the ground under it.
  const cVector ground = Ground(physics, at);
  const float reach = NEAREST_STEPS * spacing;
  std::vector<std::pair<float, int>> near;
  for (int i = 0; i < Count(); ++i) {
    const cVector d = points[size_t(i)].position - ground;
    if (d.x * d.x + d.z * d.z <= reach * reach) near.push_back({d.SqrLen(), i});
  }
  if (near.empty()) return -1;
  std::sort(near.begin(), near.end());
  const size_t tries = std::min(near.size(), size_t(NEAREST_TRIES));
  for (size_t k = 0; k < tries; ++k) {
    if (PathFree(physics, ground, points[size_t(near[k].second)].position)) return near[k].second;
  }
  return near[0].second;
}

bool cWaypointGraph::FindPath(int from, int to, std::vector<int>& path) const {
  path.clear();
  const int n = Count();
  if (from < 0 || to < 0 || from >= n || to >= n) return false;
  if (from == to) {
    path.push_back(from);
    return true;
  }
  const cVector& goal = points[size_t(to)].position;
  std::vector<float> cost(size_t(n), INFINITY);
  std::vector<int> came(size_t(n), -1);
  std::vector<char> closed(size_t(n), 0);
  // Ordered by estimate, then index: the same path on every run.
  using tOpen = std::pair<float, int>;
  std::priority_queue<tOpen, std::vector<tOpen>, std::greater<tOpen>> open;
  cost[size_t(from)] = 0;
  open.push({Distance(points[size_t(from)].position, goal), from});
  while (!open.empty()) {
    const int at = open.top().second;
    open.pop();
    if (at == to) break;
    if (closed[size_t(at)]) continue;
    closed[size_t(at)] = 1;
    const sWaypoint& p = points[size_t(at)];
    const int links = std::clamp(p.linkCount, 0, WAYPOINT_LINKS);
    for (int k = 0; k < links; ++k) {
      const int next = p.links[k];
      if (next < 0 || next >= n || closed[size_t(next)]) continue;
      const cVector& q = points[size_t(next)].position;
      const float g = cost[size_t(at)] + Distance(p.position, q);
      if (g >= cost[size_t(next)]) continue;
      cost[size_t(next)] = g;
      came[size_t(next)] = at;
      open.push({g + Distance(q, goal), next});
    }
  }
  if (came[size_t(to)] < 0) return false;
  for (int i = to; i >= 0; i = came[size_t(i)]) path.push_back(i);
  std::reverse(path.begin(), path.end());
  return true;
}

cVector cWaypointGraph::Ground(cPhEngine& physics, const cVector& at) {
  if (!Finite(at)) return at;
  cVector ground = at + cVector(0, KNEE, 0);
  return physics.GetNearestPoint(ground, DOWN, KNEE + GROUND_DROP) < 0 ? at : ground;
}

bool cWaypointGraph::PathFree(cPhEngine& physics, const cVector& from, const cVector& to) {
  if (!Finite(from) || !Finite(to)) return false;
  const cVector delta = to - from;
  const float length = delta.Len();
  if (length < 1e-4f) return true;
  const cVector direction = delta / length;
  const float flat = std::sqrt(delta.x * delta.x + delta.z * delta.z);
  // Beside the knee line, half a body's width to either side.
  const cVector side = flat > 1e-4f ? cVector(-delta.z, 0, delta.x) * (BODY_RADIUS / flat) : cVector(0, 0, 0);
  const cVector knee = from + cVector(0, KNEE, 0);
  if (physics.IsBlocked(knee, direction, length) || physics.IsBlocked(knee + side, direction, length) ||
      physics.IsBlocked(knee - side, direction, length) ||
      physics.IsBlocked(from + cVector(0, HEAD, 0), direction, length))
    return false;
  const int samples = std::clamp(int(flat / GROUND_SAMPLE), 1, MAX_GROUND_SAMPLES);
  for (int k = 1; k <= samples; ++k) {
    const cVector probe = knee + delta * (float(k) / float(samples + 1));
    if (!physics.IsBlocked(probe, DOWN, KNEE + STEP_DOWN)) return false;
  }
  return true;
}
