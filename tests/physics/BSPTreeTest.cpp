/*
 * Builds small trees of box-shaped primitives and checks where inserts place them and which nodes
 * the queries return. Each test gives Init its node and leaf limits and the bounds, inserts
 * pointers to primitives it owns, then reads the tree's counters or walks a result. The tree keeps
 * those pointers, so a vector of primitives is filled completely before its first Insert; growing
 * it later would move them. Queries return nodes linked through `next`, and the helpers copy that
 * chain into containers. Results are candidates by node, not exact hits, so tests look for
 * primitives in the union of the lists.
 */
#include "physics/BSPTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "kernel/Log.h"
#include "physics/BSPPrimitive.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/FatalReport.h"

namespace {
// A primitive that is a box: it meets every node box it overlaps (faces included).
class cBoxPrimitive : public cBSPPrimitive {
 public:
  explicit cBoxPrimitive(const cBox3d& b) : box(b) {}
  cBoxPrimitive(const cVector& lo, const cVector& hi) : box(lo, hi) {}
  bool IntersectsBox(const cBox3d& b) override { return box.HasCommonArea(b); }
  cBox3d box;
};

cBox3d Cube(float size) { return cBox3d(cVector(0, 0, 0), cVector(size, size, size)); }

// A box of zero size still meets node boxes, because overlap includes the faces. On a split plane
// it belongs to both sides.
cBoxPrimitive Dot(float x, float y, float z) { return cBoxPrimitive(cVector(x, y, z), cVector(x, y, z)); }

std::vector<cBSPNode*> Chain(cBSPNode* first) {
  std::vector<cBSPNode*> nodes;
  for (cBSPNode* n = first; n; n = n->next) nodes.push_back(n);
  return nodes;
}

// A set, because a primitive that straddles a split is listed in several nodes and should count
// once.
std::set<cBSPPrimitive*> Listed(cBSPNode* first) {
  std::set<cBSPPrimitive*> found;
  for (cBSPNode* n = first; n; n = n->next) {
    for (sBSPLeaf* e = n->list; e; e = e->next) found.insert(e->primitive);
  }
  return found;
}

// Walks the links rather than trusting the node's `count`, so the two can be compared.
int ListLength(const cBSPNode* n) {
  int count = 0;
  for (sBSPLeaf* e = n->list; e; e = e->next) ++count;
  return count;
}
}  // namespace

// The longest extent is split, and among equal ones the later axis wins: 10, 10, 5 splits on 1,
// and a box of no size splits on 2.
TEST(BSPTree, SplitAxisTiesGoToTheLaterAxis) {
  const struct {
    cVector extents;
    int axis;
  } cases[] = {
      {{10, 10, 5}, 1}, {{10, 5, 10}, 2}, {{5, 10, 10}, 2}, {{10, 10, 10}, 2},
      {{10, 5, 5}, 0},  {{5, 10, 5}, 1},  {{5, 5, 10}, 2},  {{0, 0, 0}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.extents.x << "," << c.extents.y << "," << c.extents.z);
    cBSPNode node{};
    cBox3d lower, upper;
    // Starting at -2 keeps the middle apart from half the extent: an extent of 10 spans -2 to 8
    // and splits at 3, not 5.
    const cBox3d box(cVector(-2, -2, -2), cVector(-2, -2, -2) + c.extents);
    cBSPTree::SplitBox(box, lower, upper, &node);
    EXPECT_EQ(node.axis, c.axis);
    const float mid = (box.min[c.axis] + box.max[c.axis]) * 0.5f;
    EXPECT_EQ(node.split, mid);
    EXPECT_EQ(lower.max[c.axis], mid);
    EXPECT_EQ(upper.min[c.axis], mid);
    EXPECT_EQ(lower.min, box.min);
    EXPECT_EQ(upper.max, box.max);
  }
}

// Before the first insert the queries return null, even for a box equal to the bounds, so callers
// must accept an empty chain.
TEST(BSPTree, EmptyTreeAnswersNothing) {
  cBSPTree tree;
  tree.Init(10, 10, Cube(100));
  EXPECT_EQ(tree.GetNodesInBox(Cube(100)), nullptr);
  EXPECT_EQ(tree.GetNodesInSphere(cVector(50, 50, 50), 100), nullptr);
  EXPECT_EQ(tree.GetNodesOnSegment(cVector(0, 0, 0), cVector(100, 100, 100)), nullptr);
}

// A node holds ten entries without splitting; the eleventh makes it hand all of them to two
// children.
TEST(BSPTree, TheEleventhInsertSplitsTheRoot) {
  cBSPTree tree;
  tree.Init(100, 100, cBox3d(cVector(0, 0, 0), cVector(100, 10, 10)));
  std::vector<cBoxPrimitive> dots;
  // The dots stand 9 apart and step from 41.5 to 50.5 across the plane at 50. None touches it, so
  // each needs just one entry.
  for (int i = 0; i < 11; ++i) dots.push_back(Dot(5.5f + 9 * i, 5, 5));
  for (int i = 0; i < 10; ++i) tree.Insert(&dots[i]);
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(tree.root->count, 10);
  EXPECT_EQ(tree.root->below, nullptr);
  EXPECT_EQ(tree.root->above, nullptr);
  EXPECT_EQ(tree.nodesUsed, 1);

  tree.Insert(&dots[10]);
  EXPECT_EQ(tree.root->axis, 0);
  EXPECT_EQ(tree.root->split, 50.0f);
  EXPECT_EQ(tree.root->count, 0);
  EXPECT_EQ(tree.root->list, nullptr);
  ASSERT_NE(tree.root->below, nullptr);
  ASSERT_NE(tree.root->above, nullptr);
  EXPECT_EQ(tree.root->below->count, 5);  // x = 5.5 .. 41.5
  EXPECT_EQ(tree.root->above->count, 6);  // x = 50.5 .. 95.5
  EXPECT_EQ(tree.leafsUsed, 11);          // the split reuses the root's entries
  // After the split no node holds more than 6, so the 11 is the peak the root reached just before
  // it.
  EXPECT_EQ(tree.maxLeafsPerNode, 11u);
  EXPECT_EQ(Listed(tree.GetNodesInBox(tree.bounds)).size(), 11u);
}

// The level's capacities are a ceiling, not an allocation: a small level holds little, and a tree that outgrows
// several pool blocks keeps every link (blocks never move) and every entry reachable.
TEST(BSPTree, PoolsGrowWithTheLevelNotTheCapacity) {
  cBSPTree tree;
  tree.Init(300000, 700000, Cube(1000));
  EXPECT_EQ(tree.PoolBytes(), 0u);
  std::vector<cBoxPrimitive> dots;
  // A grid 20 apart: the first 2500 dots fill the layer z = 1 and the other 500 lie at z = 21, so
  // no two coincide.
  for (int i = 0; i < 3000; ++i) dots.push_back(Dot(float(i % 50) * 20 + 1, float(i / 50 % 50) * 20 + 1, float(i / 2500) * 20 + 1));
  for (auto& d : dots) tree.Insert(&d);
  EXPECT_GT(tree.leafsUsed, 2 * BSP_POOL_BLOCK);
  // Nodes and leafs may each have one partly used block, hence the slack of two blocks. Leafs are
  // charged at the size of a node to get a simple upper limit.
  EXPECT_LE(tree.PoolBytes(), size_t(tree.nodesUsed + tree.leafsUsed + 2 * BSP_POOL_BLOCK) * sizeof(cBSPNode));
  const std::set<cBSPPrimitive*> all = Listed(tree.GetNodesInBox(tree.bounds));
  EXPECT_EQ(all.size(), dots.size());
  // Going through the leafs by index crosses the block borders, and must find the same primitives
  // as the query.
  std::set<cBSPPrimitive*> fromLeafs;
  for (int i = 0; i < tree.leafsUsed; ++i) fromLeafs.insert(tree.Leaf(i).primitive);
  EXPECT_EQ(fromLeafs, all);
  tree.Done();
  EXPECT_EQ(tree.PoolBytes(), 0u);
}

TEST(BSPTree, StraddlingPrimitiveLandsInBothSubtrees) {
  cBSPTree tree;
  tree.Init(100, 100, cBox3d(cVector(0, 0, 0), cVector(100, 10, 10)));
  std::vector<cBoxPrimitive> dots;
  for (int i = 0; i < 10; ++i) dots.push_back(Dot(5.5f + 9 * i, 5, 5));
  // Spans 40 to 60 across the plane at 50. As the eleventh insert it causes the split and needs an
  // entry on each side: 10 + 2 = 12.
  cBoxPrimitive wide(cVector(40, 1, 1), cVector(60, 2, 2));
  for (auto& d : dots) tree.Insert(&d);
  tree.Insert(&wide);
  ASSERT_NE(tree.root->below, nullptr);
  ASSERT_NE(tree.root->above, nullptr);
  EXPECT_EQ(tree.leafsUsed, 12);
  EXPECT_EQ(Listed(tree.GetNodesInBox(cBox3d(cVector(0, 0, 0), cVector(49, 10, 10)))).count(&wide), 1u);
  EXPECT_EQ(Listed(tree.GetNodesInBox(cBox3d(cVector(51, 0, 0), cVector(100, 10, 10)))).count(&wide), 1u);
  // A box covering both halves returns both nodes, each once, in reverse order of visiting.
  const auto both = Chain(tree.GetNodesInBox(cBox3d(cVector(45, 0, 0), cVector(55, 10, 10))));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], tree.root->above);
  EXPECT_EQ(both[1], tree.root->below);
}

TEST(BSPTree, QueriesTouchingTheSplitPlaneVisitBothChildren) {
  cBSPTree tree;
  tree.Init(100, 100, cBox3d(cVector(0, 0, 0), cVector(100, 10, 10)));
  std::vector<cBoxPrimitive> dots;
  // Here i = 5 puts a dot at exactly 50, on the split plane.
  for (int i = 0; i < 11; ++i) dots.push_back(Dot(5.0f + 9 * i, 5, 5));
  for (auto& d : dots) tree.Insert(&d);
  // Touching counts as reaching: a box ending at 50 gets both children, one ending at 49.9 only
  // the lower. The sphere at 40 behaves the same with radius 10 and 9.9.
  EXPECT_EQ(Chain(tree.GetNodesInBox(cBox3d(cVector(10, 0, 0), cVector(50, 10, 10)))).size(), 2u);
  EXPECT_EQ(Chain(tree.GetNodesInBox(cBox3d(cVector(10, 0, 0), cVector(49.9f, 10, 10)))).size(), 1u);
  EXPECT_EQ(Chain(tree.GetNodesInSphere(cVector(40, 5, 5), 10)).size(), 2u);
  EXPECT_EQ(Chain(tree.GetNodesInSphere(cVector(40, 5, 5), 9.9f)).size(), 1u);
  // A segment lying in the split plane walks into both children.
  EXPECT_EQ(Chain(tree.GetNodesOnSegment(cVector(50, 0, 5), cVector(50, 10, 5))).size(), 2u);
  // A segment crossing the plane reaches both; one on one side reaches one.
  EXPECT_EQ(Chain(tree.GetNodesOnSegment(cVector(10, 5, 5), cVector(90, 5, 5))).size(), 2u);
  EXPECT_EQ(Chain(tree.GetNodesOnSegment(cVector(60, 5, 5), cVector(90, 5, 5))).size(), 1u);
  // Outside the bounds: nothing.
  EXPECT_EQ(tree.GetNodesOnSegment(cVector(0, 20, 5), cVector(100, 20, 5)), nullptr);
}

// Fifty equal dots can never be separated, so splitting has to stop at BSP_MAX_DEPTH, where the
// last node takes more than ten entries.
TEST(BSPTree, NodesAtTheDepthLimitGrowWithoutSplitting) {
  cBSPTree tree;
  tree.Init(100, 1000, Cube(64));
  std::vector<cBoxPrimitive> dots(50, Dot(1.3f, 1.3f, 1.3f));
  for (auto& d : dots) tree.Insert(&d);
  int depth = 0;
  cBSPNode* node = tree.root;
  while (node->below || node->above) {
    // The dot lies off every split plane on its way down, so each level has one child and the path
    // is a single line.
    ASSERT_FALSE(node->below && node->above);
    node = node->below ? node->below : node->above;
    ++depth;
  }
  EXPECT_EQ(depth, BSP_MAX_DEPTH);
  EXPECT_EQ(node->count, 50);
  EXPECT_EQ(ListLength(node), 50);
  // One node per level plus the root, and still 50 leafs, since moving entries down takes no new
  // ones.
  EXPECT_EQ(tree.nodesUsed, BSP_MAX_DEPTH + 1);
  EXPECT_EQ(tree.leafsUsed, 50);
  EXPECT_EQ(Listed(tree.GetNodesInSphere(cVector(1.3f, 1.3f, 1.3f), 0.01f)).size(), 50u);
}

TEST(BSPTree, PrimitiveOutsideTheBoundsStaysAtTheRoot) {
  cBSPTree tree;
  tree.Init(100, 100, Cube(10));
  std::vector<cBoxPrimitive> dots;
  for (int i = 0; i < 11; ++i) dots.push_back(Dot(0.5f + 0.8f * i, 5, 5));
  for (auto& d : dots) tree.Insert(&d);
  cBoxPrimitive outside = Dot(50, 50, 50);
  tree.Insert(&outside);
  // The root gave its entries away when it split, so the one left is the primitive that fits
  // neither child.
  EXPECT_EQ(tree.root->count, 1);
  EXPECT_EQ(tree.root->list->primitive, &outside);
  // The query box is far from it, yet it is listed, because the root's own entries are reported
  // too. Callers must still test each candidate.
  EXPECT_EQ(Listed(tree.GetNodesInBox(cBox3d(cVector(1, 1, 1), cVector(2, 2, 2)))).count(&outside), 1u);
}

// The bounds test of a segment answers as the box's clipping test does, ends inside, on the faces, outside, beyond
// every plane, infinite or NaN alike.
TEST(BSPTree, SegmentBoundsTestAgreesWithTheClippingTest) {
  cBSPTree tree;
  tree.Init(10, 10, Cube(10));
  const float inf = INFINITY, nan = NAN;
  const struct {
    cVector a, b;
  } cases[] = {
      {{1, 1, 1}, {9, 9, 9}},     {{0, 0, 0}, {9.9f, 0, 5}}, {{1, 1, 1}, {10, 5, 5}},   {{10, 10, 10}, {10, 10, 10}},
      {{-5, 5, 5}, {15, 5, 5}},   {{-5, 5, 5}, {-1, 5, 5}},  {{12, 5, 5}, {15, 6, 5}},  {{-5, -5, 5}, {5, -5, 5}},
      {{-5, 5, 5}, {5, 20, 5}},   {{-1, 11, 5}, {11, -1, 5}}, {{-1, 12, 5}, {12, -1, 5}}, {{5, 5, 5}, {inf, 5, 5}},
      {{5, 5, 5}, {nan, 5, 5}},   {{nan, nan, nan}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z << " " << c.b.x << "," << c.b.y << ","
                                    << c.b.z);
    // LineInBox gets copies, so both tests start from the same two ends.
    cVector a = c.a, b = c.b;
    EXPECT_EQ(tree.SegmentMeetsBounds(c.a, c.b), tree.bounds.LineInBox(a, b));
  }
  // Agreement alone would also hold if both tests were wrong alike, so one plain hit and one plain
  // miss are pinned down.
  EXPECT_TRUE(tree.SegmentMeetsBounds(cVector(1, 1, 1), cVector(9, 9, 9)));
  EXPECT_FALSE(tree.SegmentMeetsBounds(cVector(-5, 5, 5), cVector(-1, 5, 5)));
}

TEST(BSPTree, CoversBox) {
  cBSPTree tree;
  cBoxPrimitive all(cVector(-1, -1, -1), cVector(11, 11, 11));
  cBoxPrimitive half(cVector(0, 0, 0), cVector(4, 10, 10));
  // The second argument is the depth to start from, so BSP_MAX_DEPTH - 3 leaves three halvings.
  // The answer is true only if every final piece meets the primitive. The third halving of the
  // cube yields x from 5 to 10, which `half`, ending at 4, misses.
  EXPECT_TRUE(tree.CoversBox(Cube(10), BSP_MAX_DEPTH - 3, &all));
  EXPECT_TRUE(tree.CoversBox(Cube(10), BSP_MAX_DEPTH - 2, &half));   // z, then y: both halves still meet it
  EXPECT_FALSE(tree.CoversBox(Cube(10), BSP_MAX_DEPTH - 3, &half));  // the third split, on x, leaves it
  cBoxPrimitive none = Dot(50, 50, 50);
  EXPECT_FALSE(tree.CoversBox(Cube(10), BSP_MAX_DEPTH, &none));
}

// EXPECT_EXIT runs the lambda in a child process, so the fatal report is set up inside it. The
// single node allowed becomes the root, and the split at the eleventh insert finds none for a
// child.
TEST(BSPTreeDeathTest, RunningOutOfNodesIsFatal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  const auto overflow = [&] {
    test::ReportFatal(dir.Path());
    cBSPTree tree;
    tree.Init(1, 100, Cube(10));
    std::vector<cBoxPrimitive> dots;
    for (int i = 0; i < 11; ++i) dots.push_back(Dot(0.5f + 0.8f * i, 5, 5));
    for (auto& d : dots) tree.Insert(&d);
  };
  EXPECT_EXIT(overflow(), testing::ExitedWithCode(255), "\\[fatal BSP Tree out of Nodes\\]");
}

TEST(BSPTreeDeathTest, RunningOutOfLeafsIsFatal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  const auto overflow = [&] {
    test::ReportFatal(dir.Path());
    cBSPTree tree;
    tree.Init(100, 5, Cube(10));
    // Six dots against a limit of five leafs: the sixth insert fails while the root is still below
    // ten entries, so no split is involved.
    std::vector<cBoxPrimitive> dots(6, Dot(1, 1, 1));
    for (auto& d : dots) tree.Insert(&d);
  };
  EXPECT_EXIT(overflow(), testing::ExitedWithCode(255), "\\[fatal BSP Tree out of Leafs\\]");
}
