// The level collision tree: an axis-aligned space partition built lazily by halving a node's box on its longest
// axis once its list grows too long. Nodes and list entries come from two pools that grow in blocks as the level
// needs them, up to the capacities given to Init (blocks never move, so the links stay valid); queries return the
// non-empty nodes they meet, chained through `next` (valid until the next query).
#pragma once
#include <memory>
#include <vector>

#include "kernel/Box.h"
#include "kernel/Types.h"

class cBSPPrimitive;

struct sBSPLeaf {
  cBSPPrimitive* primitive;
  sBSPLeaf* next;
};

class cBSPTree;

class cBSPNode {
 public:
  cBSPNode* below;
  cBSPNode* above;
  cBSPNode* next;
  sBSPLeaf* list;
  float split;
  int axis;
  int count;

  void AddLeaf(cBSPPrimitive* primitive, cBSPTree& tree, sBSPLeaf* entry);
};

constexpr int BSP_MAX_DEPTH = 26;
constexpr int BSP_SPLIT_COUNT = 10;
constexpr int BSP_SPLIT_INHERITED = 100000;
constexpr int BSP_POOL_BLOCK = 1024;  // nodes or list entries a pool adds at a time

class cBSPTree {
 public:
  cBSPTree() = default;
  ~cBSPTree() { Done(); }
  cBSPTree(const cBSPTree&) = delete;
  cBSPTree& operator=(const cBSPTree&) = delete;

  cBSPTree* Init(int nodeCapacity, int leafCapacity, const cBox3d& bounds);
  void Done();
  bool Insert(cBSPPrimitive* primitive);
  cBSPNode* GetNodesInBox(const cBox3d& box);
  cBSPNode* GetNodesInSphere(const cVector& centre, float radius);
  cBSPNode* GetNodesOnSegment(const cVector& start, const cVector& end);
  void Draw() {}
  bool CoversBox(const cBox3d& box, int depth, cBSPPrimitive* primitive);

  static void SplitBox(const cBox3d& box, cBox3d& lower, cBox3d& upper, cBSPNode* node);
  // Visits the nodes that the segment a-b meets, a node before those below it and its lower side first, until
  // `visit` (called with each node) returns true; true when it did.
  template <class tVisit>
  static bool WalkSegment(cBSPNode* node, const cVector& a, const cVector& b, const tVisit& visit);

  // WalkSegment for a question whose answer does not depend on the order of the nodes (whether anything blocks
  // a-b), from the root of a tree whose bounds a-b reaches into: of each split the side that holds a comes first,
  // and a node's own list after the nodes under it, so that a blocked segment tends to stop at the first cell it
  // enters. Only nodes with a list are visited.
  template <class tVisit>
  bool CastSegment(const cVector& a, const cVector& b, const tVisit& visit);

  // Whether the segment a-b reaches into the tree's bounds (the box's own clipping test), with the usual cases of an
  // end inside answered without clipping.
  bool SegmentMeetsBounds(const cVector& a, const cVector& b) const;

  cBSPNode* TakeNode();
  sBSPLeaf* TakeLeaf();
  // The list entries handed out so far, 0 .. leafsUsed - 1.
  sBSPLeaf& Leaf(int i) { return leafBlocks[size_t(i / BSP_POOL_BLOCK)][size_t(i % BSP_POOL_BLOCK)]; }
  // Bytes the pools hold: what the level has needed, rounded up to whole blocks.
  size_t PoolBytes() const {
    return nodeBlocks.size() * BSP_POOL_BLOCK * sizeof(cBSPNode) + leafBlocks.size() * BSP_POOL_BLOCK * sizeof(sBSPLeaf);
  }

  int nodeCapacity = 0;
  int leafCapacity = 0;
  cBox3d bounds;
  int nodesUsed = 0;
  int leafsUsed = 0;
  u32 maxLeafsPerNode = 0;
  cBSPNode* root = nullptr;

 private:
  void InsertInto(cBSPNode** slot, int depth, int inherited, cBSPPrimitive* primitive, const cBox3d& box,
                  sBSPLeaf* entry);
  void Chain(cBSPNode* node, cBSPNode*& chain);
  void VisitBox(cBSPNode* node, const cBox3d& box, cBSPNode*& chain);
  void VisitSphere(cBSPNode* node, const cVector& centre, float radius, cBSPNode*& chain);
  void VisitSegment(cBSPNode* node, const cVector& a, const cVector& b, cBSPNode*& chain);
  template <class tVisit>
  static bool CastThrough(cBSPNode* node, const cVector& from, const cVector& to, const tVisit& visit);

  std::vector<std::unique_ptr<cBSPNode[]>> nodeBlocks;
  std::vector<std::unique_ptr<sBSPLeaf[]>> leafBlocks;
};

template <class tVisit>
bool cBSPTree::CastSegment(const cVector& a, const cVector& b, const tVisit& visit) {
  return root && SegmentMeetsBounds(a, b) && CastThrough(root, a, b, visit);
}

template <class tVisit>
bool cBSPTree::CastThrough(cBSPNode* node, const cVector& from, const cVector& to, const tVisit& visit) {
  // A loop down the side a-b stays on, recursing only where it meets both; the lists of the nodes passed on the way
  // wait for the end. The sides met and the part of a-b on each are those of WalkSegment.
  cBSPNode* passed[BSP_MAX_DEPTH + 1];
  int passedCount = 0;
  cVector a = from, b = to;
  while (node) {
    if (!node->below && !node->above) {
      if (node->list && visit(node)) return true;
      break;
    }
    if (node->list) {
      if (passedCount <= BSP_MAX_DEPTH) {
        passed[passedCount++] = node;
      } else if (visit(node)) {
        return true;
      }
    }
    const float da = a[node->axis] - node->split;
    const float db = b[node->axis] - node->split;
    const bool crosses = da * db < 0.0f;
    cVector m = a;
    if (crosses) m = a + (b - a) * (da / (da - db));
    const bool belowMet = node->below && (da <= 0.0f || db <= 0.0f);
    const bool aboveMet = node->above && !(da < 0.0f && db < 0.0f);
    // Where a-b crosses the split, the near side holds a-m and the far side m-b.
    const bool aboveNear = da > 0.0f;
    cBSPNode* nearSide = aboveNear ? node->above : node->below;
    cBSPNode* farSide = aboveNear ? node->below : node->above;
    const bool nearMet = aboveNear ? aboveMet : belowMet;
    const bool farMet = aboveNear ? belowMet : aboveMet;
    if (nearMet && farMet) {
      if (CastThrough(nearSide, a, crosses ? m : b, visit)) return true;
      node = farSide;
      if (crosses) a = m;
    } else if (nearMet) {
      node = nearSide;
      if (crosses) b = m;
    } else {
      node = farMet ? farSide : nullptr;
      if (crosses) a = m;
    }
  }
  while (passedCount > 0) {
    if (visit(passed[--passedCount])) return true;
  }
  return false;
}

template <class tVisit>
bool cBSPTree::WalkSegment(cBSPNode* node, const cVector& a, const cVector& b, const tVisit& visit) {
  if (visit(node)) return true;
  if (!node->below && !node->above) return false;
  const float da = a[node->axis] - node->split;
  const float db = b[node->axis] - node->split;
  const bool crosses = da * db < 0.0f;
  cVector m = a;
  if (crosses) m = a + (b - a) * (da / (da - db));
  if (node->below && (da <= 0.0f || db <= 0.0f)) {
    const bool stopped = !crosses    ? WalkSegment(node->below, a, b, visit)
                         : da < 0.0f ? WalkSegment(node->below, a, m, visit)
                                     : WalkSegment(node->below, m, b, visit);
    if (stopped) return true;
  }
  if (node->above && !(da < 0.0f && db < 0.0f)) {
    return !crosses    ? WalkSegment(node->above, a, b, visit)
           : da > 0.0f ? WalkSegment(node->above, a, m, visit)
                       : WalkSegment(node->above, m, b, visit);
  }
  return false;
}
