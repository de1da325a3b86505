/*
 * Builds the level tree one primitive at a time and answers box, sphere and segment queries with a
 * chain of nodes. Insert sends a primitive down into each half it meets and splits a list that
 * grows too long, so one primitive can sit in several nodes and come back more than once from a
 * query. Init must run before the first Insert, since the capacities start at 0 and the first node
 * would already exceed them.
 */
#include "physics/BSPTree.h"

#include "kernel/Log.h"
#include "physics/BSPPrimitive.h"
#include "physics/SegmentTests.h"

// Without an entry to reuse, one is taken from the pool; a primitive moved down by a split brings
// its old one, which saves leaf capacity.
void cBSPNode::AddLeaf(cBSPPrimitive* primitive, cBSPTree& tree, sBSPLeaf* entry) {
  if (!entry) entry = tree.TakeLeaf();
  entry->primitive = primitive;
  entry->next = list;
  list = entry;
  ++count;
  if (static_cast<u32>(count) > tree.maxLeafsPerNode) tree.maxLeafsPerNode = count;
}

cBSPTree* cBSPTree::Init(int nodeCapacity_, int leafCapacity_, const cBox3d& bounds_) {
  Done();
  nodeCapacity = nodeCapacity_ > 0 ? nodeCapacity_ : 0;
  leafCapacity = leafCapacity_ > 0 ? leafCapacity_ : 0;
  bounds = bounds_;
  nodesUsed = 0;
  leafsUsed = 0;
  maxLeafsPerNode = 0;
  root = nullptr;
  return this;
}

void cBSPTree::Done() {
  nodeBlocks.clear();
  leafBlocks.clear();
  root = nullptr;
  nodesUsed = leafsUsed = 0;
}

// Hands out entry `used` of a block pool, adding a zeroed block when the last one is full.
template <typename T>
static T* TakeFromPool(std::vector<std::unique_ptr<T[]>>& blocks, int& used) {
  // At used = 1024 this gives block 1, which is added if missing, and its entry 0 is handed out.
  // The zeroing matters: InsertInto reads a new node's children and count before anything sets
  // them.
  const size_t block = size_t(used / BSP_POOL_BLOCK);
  if (block >= blocks.size()) blocks.emplace_back(new T[BSP_POOL_BLOCK]());
  T* entry = &blocks[block][size_t(used % BSP_POOL_BLOCK)];
  ++used;
  return entry;
}

// Running out of either capacity is a level too big for what the world chose.
cBSPNode* cBSPTree::TakeNode() {
  if (nodesUsed >= nodeCapacity) FatalError("BSP Tree out of Nodes");
  return TakeFromPool(nodeBlocks, nodesUsed);
}

sBSPLeaf* cBSPTree::TakeLeaf() {
  if (leafsUsed >= leafCapacity) FatalError("BSP Tree out of Leafs");
  return TakeFromPool(leafBlocks, leafsUsed);
}

void cBSPTree::SplitBox(const cBox3d& box, cBox3d& lower, cBox3d& upper, cBSPNode* node) {
  lower = box;
  upper = box;
  const cVector e = box.max - box.min;
  int axis = 2;
  // x wins only when strictly longest: a box of 8 by 4 by 2 from the origin splits at x = 4, while
  // a cube splits on z.
  if (e.x > e.y && e.x > e.z) {
    axis = 0;
  } else if (e.y > e.z) {
    axis = 1;
  }
  const float split = (box.min[axis] + box.max[axis]) * 0.5f;
  lower.max[axis] = split;
  upper.min[axis] = split;
  if (node) {
    node->split = split;
    node->axis = axis;
  }
}

bool cBSPTree::Insert(cBSPPrimitive* primitive) {
  InsertInto(&root, 0, 0, primitive, bounds, nullptr);
  return true;
}

void cBSPTree::InsertInto(cBSPNode** slot, int depth, int inherited, cBSPPrimitive* primitive, const cBox3d& box,
                          sBSPLeaf* entry) {
  if (!*slot) *slot = TakeNode();
  cBSPNode* node = *slot;
  cBox3d lower, upper;
  SplitBox(box, lower, upper, node);
  const int passed = inherited + node->count;
  if (depth < BSP_MAX_DEPTH && (node->below || node->above)) {
    const bool inLower = primitive->IntersectsBox(lower);
    // The lower half uses up the spare entry; if the upper half is met too, it gets null and draws
    // a second one.
    if (inLower) {
      InsertInto(&node->below, depth + 1, passed, primitive, lower, entry);
      entry = nullptr;
    }
    if (primitive->IntersectsBox(upper)) {
      InsertInto(&node->above, depth + 1, passed, primitive, upper, entry);
      return;
    }
    if (inLower) return;
  }
  node->AddLeaf(primitive, *this, entry);
  if (depth >= BSP_MAX_DEPTH) return;
  // A list of 10 stays as it is and the 11th entry splits it; more than 100000 entries in the
  // lists above also force a split.
  if (node->count <= BSP_SPLIT_COUNT && inherited <= BSP_SPLIT_INHERITED) return;

  const int passedOn = inherited + node->count;
  sBSPLeaf* e = node->list;
  node->list = nullptr;
  node->count = 0;
  sBSPLeaf* kept = nullptr;
  int keptCount = 0;
  while (e) {
    // AddLeaf in a child relinks a reused entry, so its successor is read first.
    sBSPLeaf* following = e->next;
    cBSPPrimitive* p = e->primitive;
    sBSPLeaf* reuse = e;
    bool met = false;
    if (p->IntersectsBox(lower)) {
      InsertInto(&node->below, depth + 1, passedOn, p, lower, reuse);
      reuse = nullptr;
      met = true;
    }
    if (p->IntersectsBox(upper)) {
      InsertInto(&node->above, depth + 1, passedOn, p, upper, reuse);
      reuse = nullptr;
      met = true;
    }
    if (!met) {
      e->next = kept;
      kept = e;
      ++keptCount;
    }
    e = following;
  }
  node->list = kept;
  node->count = keptCount;
}

void cBSPTree::Chain(cBSPNode* node, cBSPNode*& chain) {
  if (!node->list) return;
  node->next = chain;
  chain = node;
}

cBSPNode* cBSPTree::GetNodesInBox(const cBox3d& box) {
  cBSPNode* chain = nullptr;
  if (root) VisitBox(root, box, chain);
  return chain;
}

void cBSPTree::VisitBox(cBSPNode* node, const cBox3d& box, cBSPNode*& chain) {
  while (node) {
    Chain(node, chain);
    const int k = node->axis;
    // A box touching the split goes both ways, as the halves share that plane.
    if (node->below && box.min[k] <= node->split) VisitBox(node->below, box, chain);
    node = (node->above && box.max[k] >= node->split) ? node->above : nullptr;
  }
}

cBSPNode* cBSPTree::GetNodesInSphere(const cVector& centre, float radius) {
  cBSPNode* chain = nullptr;
  if (root) VisitSphere(root, centre, radius, chain);
  return chain;
}

void cBSPTree::VisitSphere(cBSPNode* node, const cVector& centre, float radius, cBSPNode*& chain) {
  while (node) {
    Chain(node, chain);
    // With the split at 4, a centre at 5 and radius 2, d is 1 and both sides are visited; with
    // radius 0.5 only the upper one is.
    const float d = centre[node->axis] - node->split;
    if (node->below && d <= radius) VisitSphere(node->below, centre, radius, chain);
    node = (node->above && d >= -radius) ? node->above : nullptr;
  }
}

bool cBSPTree::SegmentMeetsBounds(const cVector& a, const cVector& b) const {
  // Ends inside [min, max) are neither rejected nor clipped by LineInBox; NaN ends fail this test and go to it.
  const auto inside = [this](const cVector& p) {
    for (int k = 0; k < 3; ++k)
      if (!(p[k] >= bounds.min[k] && p[k] < bounds.max[k])) return false;
    return true;
  };
  // The clipping neither moves an end that lies inside nor rejects a segment with one.
  if (inside(a) || inside(b)) return true;
  cVector ca = a, cb = b;
  return bounds.LineInBox(ca, cb);
}

cBSPNode* cBSPTree::GetNodesOnSegment(const cVector& start, const cVector& end) {
  cBSPNode* chain = nullptr;
  if (!root) return nullptr;
  if (!SegmentMeetsBounds(start, end)) return nullptr;
  VisitSegment(root, start, end, chain);
  return chain;
}

void cBSPTree::VisitSegment(cBSPNode* node, const cVector& a, const cVector& b, cBSPNode*& chain) {
  WalkSegment(node, a, b, [this, &chain](cBSPNode* met) {
    Chain(met, chain);
    return false;
  });
}

// True when the primitive meets every cell of the box halved down to the depth limit. Called at
// depth 24 that is 4 cells, and the first miss ends the search.
bool cBSPTree::CoversBox(const cBox3d& box, int depth, cBSPPrimitive* primitive) {
  if (!primitive->IntersectsBox(box)) return false;
  if (depth >= BSP_MAX_DEPTH) return true;
  cBox3d lower, upper;
  SplitBox(box, lower, upper, nullptr);
  return CoversBox(lower, depth + 1, primitive) && CoversBox(upper, depth + 1, primitive);
}

bool cBSPPoly::IntersectsBox(const cBox3d& box) { return TriangleIntersectsBox(p0, p1, p2, normal, box); }

// A tree files the polygon by the corners it has at Insert; changing them later does not move its
// entries.
void cBSPPoly::SetCorners(const cVector& a, const cVector& b, const cVector& c) {
  Set(a, b, c);
  reach = PolygonReach(a, b, c);
}
