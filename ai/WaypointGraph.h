// The bots' map of where a soldier can stand and walk, probed from the level in the physics world: downward casts
// on a grid over the level's box give standing points, and two neighbours are linked when a soldier-sized path
// between them is free (segments at knee and head height) and the slope is walkable. A* finds paths over it.
#pragma once
#include <vector>

#include "kernel/Box.h"
#include "kernel/Vector.h"

class cPhEngine;

constexpr int WAYPOINT_MAX = 16384;
constexpr int WAYPOINT_LINKS = 8;

struct sWaypoint {
  cVector position;  // on the ground
  int links[WAYPOINT_LINKS];
  int linkCount;
};

class cWaypointGraph {
 public:
  // Probes the level inside `box`; a level too large for WAYPOINT_MAX points is sampled more coarsely. False when
  // no standing point was found. Replaces what was there.
  bool Build(cPhEngine& physics, const cBox3d& box);
  void Clear();
  bool Empty() const { return points.empty(); }
  int Count() const { return int(points.size()); }
  const sWaypoint& Point(int i) const { return points[size_t(i)]; }
  float Spacing() const { return spacing; }
  float BuildMs() const { return buildMs; }  // wall-clock time of the last Build
  int LinkTotal() const;

  // The point nearest `at` that a soldier there can walk to in a line (free path, see PathFree); -1 when none
  // within a few grid steps.
  int Nearest(cPhEngine& physics, const cVector& at) const;
  // A* from point to point: the points in order, `from` first and `to` last. False when unreachable.
  bool FindPath(int from, int to, std::vector<int>& path) const;
  // A soldier-sized path from one ground point to another is free: segments at knee and head height meet no level.
  static bool PathFree(cPhEngine& physics, const cVector& from, const cVector& to);

 private:
  std::vector<sWaypoint> points;
  float spacing = 0;
  float buildMs = 0;
  // Grid lookup: cell index of each grid column to its points, for Nearest.
  cBox3d area;
  int columns = 0, rows = 0;
  std::vector<std::vector<int>> cells;
};
