/*
 * Spells hull blocks out as bytes, feeds them to cCollisionHull::Read or to
 * cPhEngine::CreateStaticObject, and checks the corners, polygons and collision records that come
 * out. A hull read on its own keeps its corners, which Corner picks out; one made by the world has
 * turned them into polygons and let them go. Collision events pass through Record into the shared
 * list posts, which the fixture clears before it installs the sink and leaves detached after each
 * test.
 */
#include "physics/CollisionHull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "physics/BSPTree.h"
#include "kernel/MemoryReader.h"
#include "physics/BlockWriter.h"
#include "physics/HullBlock.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhysicsEvents.h"
#include "physics/StaticObjectControl.h"
#include "tests/physics/PhysicsExpect.h"

namespace {
// A hull block spelled out field by field.
class cBytes {
 public:
  // Appends the value's bytes as they lie in memory, without padding, so the argument's type fixes
  // the field's width. A count passed as a plain 3 instead of u16(3) would take four bytes and
  // shift all that follows.
  template <class T>
  cBytes& Put(T value) {
    const auto* p = reinterpret_cast<const u8*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
    return *this;
  }
  cBytes& Vector(float x, float y, float z) { return Put(x).Put(y).Put(z); }
  cBytes& Header(float response = 1.0f) {
    return Put(u16(1)).Put(u16(2)).Put(u32(3)).Vector(4, 5, 6).Vector(7, 8, 9).Vector(response, 0, 0);
  }
  cBytes& Triangle(u16 a, u16 b, u16 c, u16 flags) { return Put(a).Put(b).Put(c).Put(flags); }
  std::vector<u8> bytes;
};

// The block is 92 bytes long: 44 of header, a u16 count with three points, and a u16 count with
// one triangle of four u16. A badIndex of 0 means none, and the valid corner 2 is used.
std::vector<u8> OneTriangle(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2,
                            u16 flags, u16 badIndex = 0) {
  cBytes b;
  b.Header().Put(u16(3)).Vector(x0, y0, z0).Vector(x1, y1, z1).Vector(x2, y2, z2);
  b.Put(u16(1)).Triangle(0, 1, badIndex ? badIndex : 2, flags);
  return b.bytes;
}

bool ReadHull(cCollisionHull& hull, const std::vector<u8>& block, float scale) {
  cMemoryReader reader(block.data(), int(block.size()));
  return hull.Read(&reader, nullptr, scale);
}

// Nine floats a triangle and three a corner: corner 2 of triangle 1 starts at float 15.
cVector Corner(const cCollisionHull& hull, int triangle, int k) {
  const float* c = &hull.corners[triangle * 9 + k * 3];
  return cVector(c[0], c[1], c[2]);
}

struct sPost {
  u32 id;
  // A copy, since the engine hands its records out again and a kept pointer could show a later
  // collision.
  cCollision record;
};
std::vector<sPost> posts;
// Reads the data as a cCollision whatever the id, so tests here may set off only events that carry
// one.
void Record(u32 id, void* data) { posts.push_back({id, *static_cast<cCollision*>(data)}); }

class CollisionHull : public testing::Test {
 protected:
  void SetUp() override {
    posts.clear();
    SetPhysicsEventSink(Record);
  }
  void TearDown() override { SetPhysicsEventSink(nullptr); }
};
}  // namespace

TEST_F(CollisionHull, NegatesXAndZThenScalesThenPlaces) {
  cCollisionHull hull;
  ASSERT_TRUE(ReadHull(hull, OneTriangle(1, 2, 3, 0, 0, 0, 1, 0, 0, 0xF0), 2.0f));
  EXPECT_EQ(Corner(hull, 0, 0), cVector(-2, 4, -6));
  EXPECT_EQ(hull.triangleCount, 1);
  EXPECT_EQ(hull.header.word3, 3u);
  EXPECT_EQ(hull.header.v6, cVector(1, 0, 0));
  EXPECT_VEC_NEAR(hull.box.min, cVector(-2, 0, -6), 0);
  EXPECT_VEC_NEAR(hull.box.max, cVector(0, 4, 0), 0);

  cCollisionHull placed;
  placed.matrixCopy.Yrotate(90);
  placed.matrixCopy.SetTranslate(cVector(10, 0, 0));
  ASSERT_TRUE(ReadHull(placed, OneTriangle(1, 0, 0, 0, 0, 0, 0, 1, 0, 0xF0), 1.0f));
  cVector expected(-1, 0, 0);
  expected.Rotate(placed.matrixCopy);
  EXPECT_VEC_NEAR(Corner(placed, 0, 0), expected, 1e-6f);
  // The corner becomes (-1, 0, 0), the quarter turn takes it onto the z axis, and the shift then
  // sets x to 10; shifting before turning would leave x at 0.
  EXPECT_NEAR(Corner(placed, 0, 0).x, 10.0f, 1e-6f);
}

TEST_F(CollisionHull, TriangleFlagsBecomeFaceFlags) {
  // The lowest four bits stay, the next four move up to bits 16 to 19, and the high byte is
  // dropped: 0x0045 gives 0x00040005.
  const struct {
    u16 flags;
    u32 face;
  } cases[] = {{0x00F7, 0x000F0007}, {0xFF00, 0}, {0x0045, 0x00040005}, {0x0010, 0x00010000}, {0x000F, 0x0000000F}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(HullFaceFlags(c.flags), c.face);
    // A new world for each case, or a triangle from an earlier one could still answer the sphere
    // query.
    cPhEngine world;
    sObjectData request;
    const auto block = OneTriangle(0, 0, 0, -1, 0, 0, 0, 1, 0, c.flags);
    request.block = block.data();
    request.blockSize = int(block.size());
    auto* hull = static_cast<cCollisionHull*>(world.CreateStaticObject(&request, false));
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->polygons[0].id, c.face);
    // Only triangles with a face category reach the tree.
    const bool inTree = world.tree && world.tree->GetNodesInSphere(cVector(0, 0, 0), 5) != nullptr;
    EXPECT_EQ(inTree, (c.face & PH_FACE_CATEGORIES) != 0);
  }
}

TEST_F(CollisionHull, PolygonNormalsAndEdgeNormals) {
  cPhEngine world;
  sObjectData request;
  // After the x and z negation the corners are (0,0,0), (1,0,0), (0,1,0).
  const auto block = OneTriangle(0, 0, 0, -1, 0, 0, 0, 1, 0, 0xF0);
  request.block = block.data();
  request.blockSize = int(block.size());
  auto* hull = static_cast<cCollisionHull*>(world.CreateStaticObject(&request, false));
  ASSERT_NE(hull, nullptr);
  const cBSPPoly& poly = hull->polygons[0];
  EXPECT_VEC_NEAR(poly.p1, cVector(1, 0, 0), 0);
  // The normal is (p2 - p0) x (p1 - p0), so swapping two corners would flip it. The edge normals
  // lie in the triangle's plane and point inwards: edge 1, from (1, 0, 0) to (0, 1, 0), faces the
  // corner at the origin.
  EXPECT_VEC_NEAR(poly.normal, cVector(0, 0, -1), 1e-6f);
  EXPECT_VEC_NEAR(poly.edgeNormal[0], cVector(0, 1, 0), 1e-6f);
  EXPECT_VEC_NEAR(poly.edgeNormal[1], cVector(-0.70710678f, -0.70710678f, 0), 1e-6f);
  EXPECT_VEC_NEAR(poly.edgeNormal[2], cVector(1, 0, 0), 1e-6f);
  EXPECT_EQ(poly.owner, static_cast<const cPhBase*>(&poly));  // a hull without a body owns its polygons
  EXPECT_EQ(hull->id & PH_TYPE_MASK, 0u);
  EXPECT_EQ(world.primitives.size(), 1u);
  EXPECT_EQ(world.triangleCount, 1);
  EXPECT_TRUE(hull->corners.empty());
}

// The cross product of such a triangle has length 0, and dividing by that would give NaN. Zero
// vectors are stored instead, and the hull is still made.
TEST_F(CollisionHull, CollinearTriangleGetsZeroNormals) {
  cPhEngine world;
  sObjectData request;
  const auto block = OneTriangle(0, 0, 0, -1, 0, 0, -2, 0, 0, 0xF0);
  request.block = block.data();
  request.blockSize = int(block.size());
  auto* hull = static_cast<cCollisionHull*>(world.CreateStaticObject(&request, false));
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(hull->polygons[0].normal, cVector(0, 0, 0));
  EXPECT_EQ(hull->polygons[0].edgeNormal[1], cVector(0, 0, 0));
}

TEST_F(CollisionHull, BadBlocksAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<u8> block;
    float scale;
  } cases[] = {
      {"index not below the point count", OneTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 0xF0, 3), 1},
      {"index far out", OneTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 0xF0, 0xFFFF), 1},
      {"NaN coordinate", OneTriangle(nan, 0, 0, 1, 0, 0, 0, 1, 0, 0xF0), 1},
      {"absurd coordinate", OneTriangle(1e30f, 0, 0, 1, 0, 0, 0, 1, 0, 0xF0), 1},
      {"infinite scale", OneTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 0xF0), std::numeric_limits<float>::infinity()},
      {"empty block", {}, 1},
  };
  // A refusal must also leave the world as it was, with no primitive or triangle counted. 1e30 is
  // a finite float, so a check for NaN and infinity alone would let that case through.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPhEngine world;
    sObjectData request;
    request.block = c.block.data();
    request.blockSize = int(c.block.size());
    request.scale = c.scale;
    EXPECT_EQ(world.CreateStaticObject(&request, true), nullptr);
    EXPECT_EQ(world.triangleCount, 0);
    EXPECT_TRUE(world.primitives.empty());
  }
}

TEST_F(CollisionHull, EveryCutBlockIsRefusedWithoutReadingPastIt) {
  const auto block = OneTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 0xF0);
  // Runs over sizes 0 to 91 of the 92. Size 84 ends right after the triangle count, so a triangle
  // that is announced but not there has to fail too.
  for (size_t size = 0; size < block.size(); ++size) {
    SCOPED_TRACE(size);
    // A copy of exactly `size` bytes, so that a read past it shows under the address sanitizer.
    std::vector<u8> cut(block.begin(), block.begin() + size);
    cCollisionHull hull;
    cMemoryReader reader(cut.data(), int(cut.size()));
    EXPECT_FALSE(hull.Read(&reader, nullptr, 1.0f));
    EXPECT_EQ(hull.triangleCount, 0);
  }
}

TEST_F(CollisionHull, EmptyHullHasThePositionAsItsBox) {
  cCollisionHull hull;
  hull.position = cVector(3, 4, 5);
  cBytes b;
  b.Header().Put(u16(0)).Put(u16(0));
  ASSERT_TRUE(ReadHull(hull, b.bytes, 1.0f));
  EXPECT_EQ(hull.box.min, cVector(3, 4, 5));
  EXPECT_EQ(hull.box.max, cVector(3, 4, 5));
  EXPECT_EQ(hull.triangleCount, 0);
}

// The writer puts the points out unchanged, since negating x and z is the reader's part, and
// leaves the header at 0 except for the response factor.
TEST_F(CollisionHull, WriterMatchesTheReader) {
  sHullMesh mesh;
  mesh.points = {cVector(1, 2, 3), cVector(4, 5, 6), cVector(7, 8, 9)};
  mesh.triangles = {{{0, 1, 2}, 0x00F7}};
  mesh.responseFactor = 0.5f;
  const auto written = WriteHullBlock(mesh);
  cBytes b;
  b.Put(u16(0)).Put(u16(0)).Put(u32(0)).Vector(0, 0, 0).Vector(0, 0, 0).Vector(0.5f, 0, 0);
  b.Put(u16(3)).Vector(1, 2, 3).Vector(4, 5, 6).Vector(7, 8, 9).Put(u16(1)).Triangle(0, 1, 2, 0x00F7);
  EXPECT_EQ(written, b.bytes);
}

TEST_F(CollisionHull, SwitchingAStaticBodyOffReportsItEachTime) {
  cPhEngine world;
  cMatrix placing;
  placing.Ident();
  sObjectData request;
  request.id = 0x12345;
  request.gameId = 0x30000001;
  // Comes back as the position in the records below, but it does not move the triangle: the
  // identity matrix places that, so the probe finds it near the origin.
  request.position = cVector(1, 2, 3);
  request.matrix = &placing;
  const auto block = OneTriangle(0, 0, 0, -1, 0, 0, 0, 1, 0, 0xF0);
  request.block = block.data();
  request.blockSize = int(block.size());
  auto* control = static_cast<cObjectControl*>(world.CreateStaticObject(&request, true));
  ASSERT_NE(control, nullptr);
  cPhObject* body = control->GetBody();
  ASSERT_NE(body, nullptr);
  // Only the low 16 bits of the requested id survive beside the type, so 0x12345 becomes 0x2345
  // plus the type.
  EXPECT_EQ(body->id, 0x2345u | PH_TYPE_STATIC_BODY);
  auto* hull = static_cast<cCollisionHull*>(world.primitives[0]);
  EXPECT_EQ(hull->polygons[0].id, 0x000F0000u | PH_TYPE_STATIC_BODY);
  EXPECT_EQ(hull->polygons[0].owner, body);

  // A body sphere over the triangle gathers it only while the static body is active.
  cPhObject probe;
  probe.engine = &world;
  probe.collideMask = 0x1D40000;
  cPPoly* found[4];
  EXPECT_EQ(probe.QueryLevelSphere(cVector(0.2f, 0.2f, 0), 1, found, 4), 1);
  // A body that stays put reuses its last level query, but never one that met a static body's polygon.
  probe.position = cVector(0.2f, 0.2f, 0);
  probe.radius = 0.5f;
  EXPECT_EQ(probe.CollideWithLevel(found, 4), 1);

  // Both calls return false and both post, although the body is already off at the second;
  // switching it on again further down posts nothing.
  EXPECT_FALSE(control->SetActive(false));
  EXPECT_FALSE(control->SetActive(false));
  ASSERT_EQ(posts.size(), 2u);
  for (const auto& p : posts) {
    EXPECT_EQ(p.id, EV_OBJ_HIT);
    EXPECT_EQ(p.record.kind, PH_COLL_OBJECT_DESTROYED);
    EXPECT_EQ(p.record.id, body->id);
    EXPECT_EQ(p.record.gameId, 0x30000001u);
    EXPECT_EQ(p.record.otherId, 0u);
    EXPECT_EQ(p.record.position, cVector(1, 2, 3));
  }
  EXPECT_EQ(probe.QueryLevelSphere(cVector(0.2f, 0.2f, 0), 1, found, 4), 0);
  EXPECT_EQ(probe.CollideWithLevel(found, 4), 0);
  EXPECT_TRUE(control->SetActive(true));
  EXPECT_EQ(probe.CollideWithLevel(found, 4), 1);
  EXPECT_EQ(posts.size(), 2u);
  EXPECT_EQ(probe.QueryLevelSphere(cVector(0.2f, 0.2f, 0), 1, found, 4), 1);
}

TEST_F(CollisionHull, CollideAnswersARangeOfRecordsAndPostsTheStrongest) {
  cPhEngine world;
  sObjectData request;
  request.id = 3;
  const auto block = OneTriangle(0, 0, 0, -1, 0, 0, 0, 1, 0, 0xF0);
  request.block = block.data();
  request.blockSize = int(block.size());
  auto* hull = static_cast<cCollisionHull*>(world.CreateStaticObject(&request, false));
  ASSERT_NE(hull, nullptr);
  hull->header.v6.x = 0.5f;

  cPhObject body;
  body.engine = &world;
  body.id = PH_TYPE_CAR | 4;
  // With no inverse inertia the impulse changes the linear velocity alone and sets up no spin.
  body.inverseInertia.Set(0, 0, 0);
  body.velocity.Set(0, -2, 0);
  // Marks the place just before the range: the records to handle are the three taken after this
  // one, up to the current one.
  cCollision* before = world.GetCollision();
  const float depths[3] = {-0.1f, -0.3f, -0.2f};
  for (float d : depths) {
    cCollision* rec = world.GetNextCollision();
    rec->direction.Set(0, 1, 0);
    rec->position.Set(0, 0, 0);
    rec->depth = d;
  }
  hull->Collide(&body, before, world.GetCollision());
  // The first record stops the body; the others find it no longer approaching and keep a zero impulse.
  EXPECT_VEC_NEAR(body.velocity, cVector(0, 0, 0), 1e-6f);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].id, EV_COLL_COLLISION);
  EXPECT_EQ(posts[0].record.id, body.id);
  EXPECT_EQ(posts[0].record.otherId, hull->id);
  // The strongest record is the one with the largest impulse, not the deepest: the first is kept
  // although the second reaches -0.3.
  EXPECT_NEAR(posts[0].record.depth, -0.1f, 1e-6f);
  // The body is moved out by a hundredth of the kept record's depth.
  EXPECT_VEC_NEAR(body.position, cVector(0, 0.001f, 0), 1e-7f);
}
