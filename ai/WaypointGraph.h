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
// The grid's spacing on a level small enough for WAYPOINT_MAX columns.
constexpr float WAYPOINT_SPACING = 2.0f;

struct sWaypoint {
  cVector position;  // on the ground
  int links[WAYPOINT_LINKS];
  int linkCount;
};

class cWaypointGraph {
 public:
  // Probes the level inside `box`; a level too large for WAYPOINT_MAX points is sampled more coarsely. False when
  // the box is unusable (not finite, inverted, absurdly large) or no standing point was found. Replaces what was
  // there.
  bool Build(cPhEngine& physics, const cBox3d& box);
  void Clear();
  bool Empty() const { return points.empty(); }
  int Count() const { return int(points.size()); }
  const sWaypoint& Point(int i) const { return points[size_t(i)]; }
  float Spacing() const { return spacing; }
  float BuildMs() const { return buildMs; }  // wall-clock time of the last Build
  int LinkTotal() const;

  // Building by hand (the probe uses these too): a new point's index, -1 when the graph is full or the position
  // is not finite; a link both ways, false for a bad or equal index, a link already there or a full point.
  int AddPoint(const cVector& position);
  bool Link(int a, int b);

  // The point nearest `at` that a soldier there can walk to in a line (free path, see PathFree); the plain nearest
  // when no path is free; -1 when none lies within a few grid steps.
  int Nearest(cPhEngine& physics, const cVector& at) const;
  // A* from point to point: the points in order, `from` first and `to` last. False when unreachable or an index
  // is out of range.
  bool FindPath(int from, int to, std::vector<int>& path) const;
  // A soldier-sized path from one ground point to another is free: segments at knee height (the body's width
  // apart) and at head height meet no level, and there is ground along the way.
  static bool PathFree(cPhEngine& physics, const cVector& from, const cVector& to);
  // The ground under a place at most a few metres above it (a body's centre), for PathFree; `at` itself when there
  // is none.
  static cVector Ground(cPhEngine& physics, const cVector& at);

 private:
  std::vector<sWaypoint> points;
  float spacing = WAYPOINT_SPACING;
  float buildMs = 0;
};
