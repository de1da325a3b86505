// The level collision tree: an axis-aligned space partition built lazily by halving a node's box on its longest
// axis once its list grows too long. Nodes and list entries come from two pools allocated once; queries return
// the non-empty nodes they meet, chained through `next` (valid until the next query).
#pragma once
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

  cBSPNode* TakeNode();
  sBSPLeaf* TakeLeaf();

  int nodeCapacity = 0;
  int leafCapacity = 0;
  cBSPNode* nodes = nullptr;
  sBSPLeaf* leafs = nullptr;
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
};
