// The bots' waypoint graph: the probe on a generated level (standing points only where a soldier stands, floors
// under overhangs, links round the wall and up the ramp, never through the wall), the nearest point with a free path, A* on a hand-made graph,
// and the bounds on boxes, points and links.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "ai/StraightWay.h"
#include "ai/WaypointGraph.h"
#include "tests/ai/ProbeLevel.h"

namespace {

using test::sProbeLevel;

bool Linked(const cWaypointGraph& graph, int a, int b) {
  const sWaypoint& p = graph.Point(a);
  for (int k = 0; k < p.linkCount; ++k)
    if (p.links[k] == b) return true;
  return false;
}

// Whether the segment's run across the wall's thickness lies within the wall's length.
bool ThroughWall(const cVector& a, const cVector& b) {
  const float lo = std::fmin(a.x, b.x), hi = std::fmax(a.x, b.x);
  if (hi < -sProbeLevel::WALL_HALF || lo > sProbeLevel::WALL_HALF) return false;
  for (float x : {-sProbeLevel::WALL_HALF, sProbeLevel::WALL_HALF}) {
    const float t = hi > lo ? (x - a.x) / (b.x - a.x) : 0.0f;
    if (t < 0 || t > 1) continue;
    if (a.z + (b.z - a.z) * t <= sProbeLevel::WALL_END) return true;
  }
  return false;
}

// On levels whose faces look out of their solids and on levels whose faces look in.
class WaypointProbe : public ::testing::TestWithParam<bool> {
 protected:
  WaypointProbe() : level(GetParam()) {}
  void SetUp() override { ASSERT_TRUE(graph.Build(level.world, level.world.levelBox)); }
  int At(float x, float z) { return graph.Nearest(level.world, cVector(x, sProbeLevel::Top(cVector(x, 0, z)), z)); }
  sProbeLevel level;
  cWaypointGraph graph;
};

TEST_P(WaypointProbe, PointsLieOnTopWhereASoldierFitsAndLinksAreWalkable) {
  EXPECT_EQ(graph.Spacing(), WAYPOINT_SPACING);
  // The floor alone has 19 x 19 inner columns; the wall takes one row of them.
  EXPECT_GT(graph.Count(), 300);
  int onPlatform = 0, onRamp = 0;
  for (int i = 0; i < graph.Count(); ++i) {
    const sWaypoint& p = graph.Point(i);
    SCOPED_TRACE(testing::Message() << "point " << i << " at " << p.position.x << ", " << p.position.y << ", "
                                    << p.position.z);
    // On the top surface: never on the wall (too narrow to stand on), inside a solid or under the ramp.
    EXPECT_FALSE(sProbeLevel::InWall(p.position));
    EXPECT_NEAR(p.position.y, sProbeLevel::Top(p.position), 1e-3f);
    onPlatform += sProbeLevel::OnPlatform(p.position);
    onRamp += sProbeLevel::OnRamp(p.position) && p.position.y > 0.5f;
    ASSERT_GE(p.linkCount, 0);
    ASSERT_LE(p.linkCount, WAYPOINT_LINKS);
    for (int k = 0; k < p.linkCount; ++k) {
      const int j = p.links[k];
      ASSERT_GE(j, 0);
      ASSERT_LT(j, graph.Count());
      const cVector& q = graph.Point(j).position;
      EXPECT_TRUE(Linked(graph, j, i)) << "link to " << j << " one way";
      EXPECT_FALSE(ThroughWall(p.position, q)) << "link to " << j;
      const float flat = std::hypot(q.x - p.position.x, q.z - p.position.z);
      EXPECT_LE(std::fabs(q.y - p.position.y), flat) << "link to " << j << " too steep";
      // The platform is left only over the ramp.
      if (sProbeLevel::OnPlatform(p.position) && !sProbeLevel::OnPlatform(q)) {
        EXPECT_TRUE(sProbeLevel::OnRamp(q)) << "link to " << j;
      }
    }
  }
  EXPECT_GT(onPlatform, 0);
  EXPECT_GT(onRamp, 0);
}

TEST_P(WaypointProbe, PathsGoRoundTheWallAndUpTheRamp) {
  struct sCase {
    const char* name;
    float x0, z0, x1, z1;
    bool (*passes)(const cVector&);  // some point of the path
  };
  const sCase cases[] = {
      {"across the wall", -6, 0, 6, 0, [](const cVector& p) { return p.z > sProbeLevel::WALL_END; }},
      {"onto the platform", 4, 4, 14, -14, [](const cVector& p) { return sProbeLevel::OnRamp(p) && p.y > 1; }},
      {"off the platform, round the wall", 14, -14, -10, -10,
       [](const cVector& p) { return p.z > sProbeLevel::WALL_END; }},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int from = At(c.x0, c.z0), to = At(c.x1, c.z1);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    EXPECT_LT(std::hypot(graph.Point(to).position.x - c.x1, graph.Point(to).position.z - c.z1), 1.5f);
    std::vector<int> path;
    ASSERT_TRUE(graph.FindPath(from, to, path));
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front(), from);
    EXPECT_EQ(path.back(), to);
    bool passed = false;
    for (size_t k = 0; k < path.size(); ++k) {
      passed |= c.passes(graph.Point(path[k]).position);
      if (k > 0) {
        EXPECT_TRUE(Linked(graph, path[k - 1], path[k])) << "step " << k;
      }
    }
    EXPECT_TRUE(passed);
  }
}

TEST_P(WaypointProbe, NearestIsOnTheSameLevelAsTheBody) {
  // A body's centre a metre above the platform, and one on the floor at the platform's foot.
  const int up = graph.Nearest(level.world, cVector(14, sProbeLevel::PLATFORM_HEIGHT + 1, -14));
  ASSERT_GE(up, 0);
  EXPECT_TRUE(sProbeLevel::OnPlatform(graph.Point(up).position));
  const int foot = graph.Nearest(level.world, cVector(8.7f, 1, -14));
  ASSERT_GE(foot, 0);
  EXPECT_EQ(graph.Point(foot).position.y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Faces, WaypointProbe, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LookingIn" : "LookingOut"; });

// Casts go on below the first floor they meet: floors under a roof count, a shelf too low to stand under hides
// the floor below it.
TEST(WaypointOverhangs, FloorsUnderARoofButNotUnderALowShelf) {
  for (const bool facesIn : {false, true}) {
    SCOPED_TRACE(facesIn ? "faces looking in" : "faces looking out");
    sProbeLevel level(facesIn);
    level.AddSlab(cVector(-15, 2.5f, -15), cVector(-9, 3, -9));   // a roof in the air, 2.5 m up
    level.AddSlab(cVector(-15, 1.2f, 9), cVector(-9, 1.5f, 15));  // a shelf 1.2 m up
    cWaypointGraph graph;
    ASSERT_TRUE(graph.Build(level.world, level.world.levelBox));
    int onRoof = 0, underRoof = 0, onShelf = 0, underShelf = 0;
    for (int i = 0; i < graph.Count(); ++i) {
      const cVector& p = graph.Point(i).position;
      if (p.x < -15 || p.x > -9) continue;
      if (p.z > -15 && p.z < -9) {
        onRoof += p.y == 3;
        underRoof += p.y == 0;
        for (int k = 0; k < graph.Point(i).linkCount; ++k)
          EXPECT_EQ(graph.Point(graph.Point(i).links[k]).position.y == 3, p.y == 3) << "roof and floor linked";
      }
      if (p.z > 9 && p.z < 15) {
        onShelf += p.y == 1.5f;
        underShelf += p.y == 0;
      }
    }
    EXPECT_EQ(onRoof, 9);
    EXPECT_EQ(underRoof, 9);
    EXPECT_EQ(onShelf, 9);
    EXPECT_EQ(underShelf, 0);
  }
}

// Points by hand beside the wall: the nearer one behind it is passed over for one the body can walk to.
TEST(WaypointNearest, PrefersAFreePathFromTheGroundUnderTheBody) {
  sProbeLevel level;
  cWaypointGraph graph;
  const int behind = graph.AddPoint(cVector(-1, 0, 0));
  const int free = graph.AddPoint(cVector(1.8f, 0, 0));
  struct sCase {
    cVector at;
    int expected;
  } const cases[] = {
      {{0.3f, 0, 0}, free},     // nearer to the point behind the wall
      {{0.3f, 1, 0}, free},     // a body's centre: paths are tried from the ground under it
      {{-0.5f, 0, 0}, behind},  // on the other side
      {{0.3f, 0, 100}, -1},     // nothing within a few grid steps
      {{NAN, 0, 0}, -1},        // not a place
      {{0.3f, INFINITY, 0}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << ", " << c.at.z);
    EXPECT_EQ(graph.Nearest(level.world, c.at), c.expected);
  }
  // The ground under a body: the floor, the platform, none within reach.
  const struct {
    cVector at;
    float y;
  } grounds[] = {{{0.3f, 1, 0}, 0}, {{14, 4, -14}, 3}, {{5, 10, 5}, 10}};
  for (const auto& g : grounds) EXPECT_EQ(cWaypointGraph::Ground(level.world, g.at).y, g.y) << g.at.y;
  // With no free path, the plain nearest.
  cWaypointGraph lone;
  lone.AddPoint(cVector(-1, 0, 0));
  EXPECT_EQ(lone.Nearest(level.world, cVector(0.3f, 0, 0)), 0);
  EXPECT_EQ(cWaypointGraph().Nearest(level.world, cVector(0, 0, 0)), -1);
}

TEST(WaypointPathFree, SeesWallsHolesAndLowBeams) {
  sProbeLevel level;
  level.AddSlab(cVector(-13, 1.3f, 4), cVector(-11, 1.7f, 6));  // a beam at head height
  struct sCase {
    const char* name;
    cVector from, to;
    bool free;
  } const cases[] = {
      {"open floor", {-6, 0, 0}, {-2, 0, 2}, true},
      {"through the wall", {-1, 0, 0}, {1, 0, 0}, false},
      {"past the wall's end", {-1, 0, 13}, {1, 0, 13}, true},
      {"grazing the wall's end", {-1, 0, 11.1f}, {1, 0, 11.1f}, false},  // the body is wider than the line
      {"up the ramp", {14, 0, 1}, {14, 3, -9}, true},
      {"up the platform's side", {7, 0, -14}, {11, 3, -14}, false},
      {"off the floor's edge", {18, 0, 0}, {24, 0, 0}, false},
      {"not a place", {NAN, 0, 0}, {0, 0, 0}, false},
      {"under the beam", {-14, 0, 5}, {-10, 0, 5}, false},
      {"beside the beam", {-14, 0, 7}, {-10, 0, 7}, true},
      {"standing still", {5, 0, 5}, {5, 0, 5}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cWaypointGraph::PathFree(level.world, c.from, c.to), c.free);
  }
}

// The kept answer holds while both ends stay within a stride of where it was worked out, and no longer: the steps
// walk across the wall's end, where the true answer turns from free to blocked.
TEST(StraightWay, KeepsItsAnswerWithinAStrideOnly) {
  sProbeLevel level;
  cStraightWay way;
  struct sStep {
    const char* name;
    cVector from, to;
    bool free;
  } const steps[] = {
      {"clear of the wall's end", {-1, 0, 11.8f}, {1, 0, 11.8f}, true},
      {"grazing it, both ends within a stride", {-1, 0, 11.1f}, {1, 0, 11.1f}, true},
      {"the goal moved past a stride: through the wall", {-1, 0, 11.8f}, {1, 0, 0}, false},
      {"back, the bot within a stride, the goal not", {-1, 0, 11.6f}, {1, 0, 11.8f}, true},
      {"not a place", {NAN, 0, 0}, {1, 0, 11.8f}, false},
      {"a place again", {-1, 0, 11.8f}, {1, 0, 11.8f}, true},
      {"the bot moved past a stride", {-1, 0, 10.5f}, {1, 0, 11.8f}, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(way.Free(level.world, s.from, s.to), s.free);
  }
}

// 0 and 1 are joined by a short way of four steps and a long way of two; 4 stands alone.
class WaypointAStar : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const cVector& p : {cVector(0, 0, 0), cVector(10, 0, 0), cVector(5, 0, 8), cVector(20, 0, 0),
                             cVector(2.5f, 0, -1), cVector(5, 0, -1), cVector(7.5f, 0, -1)})
      ASSERT_GE(graph.AddPoint(p), 0);
    const std::pair<int, int> links[] = {{0, 2}, {2, 1}, {0, 4}, {4, 5}, {5, 6}, {6, 1}};
    for (const auto& l : links) ASSERT_TRUE(graph.Link(l.first, l.second));
  }
  cWaypointGraph graph;
};

TEST_F(WaypointAStar, FindsTheShortestWayAndRefusesTheImpossible) {
  struct sCase {
    int from, to;
    bool found;
    std::vector<int> path;
  } const cases[] = {
      {0, 1, true, {0, 4, 5, 6, 1}},
      {1, 0, true, {1, 6, 5, 4, 0}},
      {2, 6, true, {2, 1, 6}},
      {5, 5, true, {5}},
      {0, 3, false, {}},
      {3, 0, false, {}},
      {-1, 0, false, {}},
      {0, 7, false, {}},
      {INT_MAX, 0, false, {}},
      {0, INT_MIN, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    std::vector<int> path = {99};
    EXPECT_EQ(graph.FindPath(c.from, c.to, path), c.found);
    EXPECT_EQ(path, c.path);
  }
}

TEST_F(WaypointAStar, LinksAndPointsStayWithinTheirBounds) {
  EXPECT_FALSE(graph.Link(0, 0));
  EXPECT_FALSE(graph.Link(0, 2));  // already there
  EXPECT_FALSE(graph.Link(0, graph.Count()));
  EXPECT_FALSE(graph.Link(-1, 0));
  EXPECT_EQ(graph.LinkTotal(), 12);
  // A point takes WAYPOINT_LINKS links, then no more.
  const int hub = graph.AddPoint(cVector(0, 0, 50));
  int linked = 0;
  for (int i = 0; i < 10; ++i) linked += graph.Link(hub, graph.AddPoint(cVector(float(i), 0, 52)));
  EXPECT_EQ(linked, WAYPOINT_LINKS);
  EXPECT_EQ(graph.Point(hub).linkCount, WAYPOINT_LINKS);
  EXPECT_EQ(graph.AddPoint(cVector(NAN, 0, 0)), -1);
  while (graph.Count() < WAYPOINT_MAX) ASSERT_GE(graph.AddPoint(cVector(0, 0, 0)), 0);
  EXPECT_EQ(graph.AddPoint(cVector(0, 0, 0)), -1);
}

TEST(WaypointBounds, RefusesBadBoxesAndSamplesHugeOnesCoarsely) {
  sProbeLevel level;
  cWaypointGraph graph;
  ASSERT_TRUE(graph.Build(level.world, level.world.levelBox));
  struct sCase {
    const char* name;
    cBox3d box;
  } const cases[] = {
      {"NaN corner", cBox3d(cVector(NAN, 0, -20), cVector(20, 3, 20))},
      {"infinite corner", cBox3d(cVector(-20, 0, -20), cVector(20, INFINITY, 20))},
      {"inverted", cBox3d(cVector(20, 0, -20), cVector(-20, 3, 20))},
      {"wider than any level", cBox3d(cVector(-1e6f, 0, -20), cVector(1e6f, 3, 20))},
      {"far out", cBox3d(cVector(3e38f, 0, 0), cVector(3e38f, 1, 1))},
      {"never set", cBox3d()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(graph.Build(level.world, c.box));
    EXPECT_TRUE(graph.Empty());  // what was there is gone
  }
  // No level at all.
  cPhEngine empty;
  EXPECT_FALSE(graph.Build(empty, level.world.levelBox));

  // 10 km square: the grid grows coarse enough for WAYPOINT_MAX columns.
  const float half = 5000;
  graph.Build(level.world, cBox3d(cVector(-half, -1, -half), cVector(half, 3, half)));
  const float cells = std::floor(2 * half / graph.Spacing()) + 1;
  EXPECT_GT(graph.Spacing(), WAYPOINT_SPACING);
  EXPECT_LE(cells * cells, float(WAYPOINT_MAX));
  EXPECT_GT((cells + 2) * (cells + 2), float(WAYPOINT_MAX));  // not coarser than it needs
  EXPECT_LE(graph.Count(), WAYPOINT_MAX);
  // A long thin box: the rows stop at one, the columns grow coarse.
  ASSERT_TRUE(graph.Build(level.world, cBox3d(cVector(-30000, -1, -0.5f), cVector(30000, 3, 0.5f))));
  EXPECT_GT(graph.Spacing(), WAYPOINT_SPACING);
  EXPECT_LE(std::floor(60000 / graph.Spacing()) + 1, float(WAYPOINT_MAX));
  EXPECT_GT(graph.LinkTotal(), 0);  // the floor's points along the line
}

}  // namespace
