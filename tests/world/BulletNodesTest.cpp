// The tracer pool: which shots get a node, the lists' order, exhaustion and reuse, the missile trail and the
// projectile models found through the scene task's weapon model list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Graphics_Engine/Object.h"
#include "effects/EffectFamilies.h"
#include "kernel/Log.h"
#include "physics/Weapon.h"
#include "world/BulletNodes.h"
#include "world/SceneTask.h"

namespace {

// The probe installed in SetUp adds one entry per effects call: the operation's name, with "
// node0" after it only when the value passed is the address of the pool's first node.
std::vector<std::string> Calls;

class BulletNodesTest : public testing::Test {
 protected:
  // The pool and SceneTask are globals shared by the tests, so the pool is rebuilt here and the
  // first accepted shot of a test gets node 0.
  void SetUp() override {
    logOpen();
    BuildBulletPool();
    Calls.clear();
    EffectsProbe = [](const char* op, intptr_t value) {
      Calls.push_back(std::string(op) + (value == intptr_t(&BulletPool()[0]) ? " node0" : ""));
    };
    // A weapon model list with a projectile model for code 2 only.
    bullets.model = &projectile;
    bullets.projectileId = 2;
    bullets.bulletsModel = &projectile;
    // This record heads the list and has no projectile model, so a search for code 2 has to walk
    // past it to reach the second record.
    noBullets.projectileId = 9;
    noBullets.next = &bullets;
    task.weaponModels = &noBullets;
    SceneTask = &task;
  }
  // The task and the model records are members of the fixture. The globals are cleared here, or
  // SceneTask would point at a destroyed object once the test ends.
  void TearDown() override {
    task.weaponModels = nullptr;
    SceneTask = nullptr;
    EffectsProbe = nullptr;
  }
  cWeapon Weapon(int code, int left, int type = WEAPON_BULLET) {
    cWeapon w;
    w.subtype = code;
    w.bullets = left;
    w.type = type;
    return w;
  }
  // Returns the node taken, or null for a refused shot. The identifier must index the pool, and
  // the returned matrix must be the one inside that same node, because OnBulletHit is later given
  // both.
  sBulletNode* Fire(cWeapon w) {
    unsigned long id = 77777;
    cMatrix* m = OnBulletFired(w, id);
    if (!m) {
      EXPECT_EQ(id, 77777ul) << "a refused shot leaves the identifier alone";
      return nullptr;
    }
    EXPECT_LT(id, static_cast<unsigned long>(BULLET_NODES));
    EXPECT_EQ(m, &BulletPool()[id].matrix);
    return &BulletPool()[id];
  }
  // The identifier is recovered as the node's distance from the start of the pool, so the node
  // must belong to the pool.
  void Hit(sBulletNode* node) { OnBulletHit(&node->matrix, static_cast<unsigned long>(node - BulletPool())); }

  cObject projectile;
  sWeaponModel bullets, noBullets;
  cSceneTask task;
};

// The answer depends on the code and on the count: code 2 gives a tracer at 10 but not at 9, while
// code 3 gives none at 10 or at 0. Accepted shots are not handed back between rows.
TEST_F(BulletNodesTest, WeaponCodesAndMagazineCounts) {
  const struct {
    int code, left;
    bool tracer;
  } cases[] = {{3, 10, false}, {14, 10, false}, {3, 0, false}, {2, 10, true}, {2, 9, false}, {4, 0, true},
               {13, 11, false}, {9, 15, true},  {7, 1, true},  {7, 3, true},  {0, 7, true}};
  for (const auto& c : cases) EXPECT_EQ(Fire(Weapon(c.code, c.left)) != nullptr, c.tracer) << c.code << " " << c.left;
}

TEST_F(BulletNodesTest, NodeTakesTheWeaponAndTheFirstMatchingProjectileModel) {
  // Gives m[0] a known 1 before the shot, so the later check can tell a reset translation from a
  // rewritten matrix.
  BulletPool()[0].matrix.Ident();
  sBulletNode* seven = Fire(Weapon(7, 3, WEAPON_EMP));
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->model, nullptr) << "no record has projectile id 7: drawn as a tracer sprite";
  EXPECT_EQ(seven->weaponCode, 7);
  EXPECT_EQ(seven->weaponType, WEAPON_EMP);
  EXPECT_EQ(seven->matrix.GetTranslate().x, BULLET_UNPLACED);
  EXPECT_EQ(seven->matrix.m[0], 1.0f) << "only the translation is reset";
  EXPECT_EQ(seven->lastPosition[2], BULLET_UNPLACED);
  sBulletNode* two = Fire(Weapon(2, 5));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->model, &projectile);
  sBulletNode* nine = Fire(Weapon(9, 5));
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->model, nullptr) << "the first record of id 9 has no projectile model; the search stops there";
}

TEST_F(BulletNodesTest, AddressOrderExhaustionAndReuse) {
  std::vector<sBulletNode*> taken;
  for (int i = 0; i < BULLET_NODES; ++i) taken.push_back(Fire(Weapon(0, 1)));
  for (int i = 0; i < BULLET_NODES; ++i) ASSERT_EQ(taken[size_t(i)], &BulletPool()[i]);
  EXPECT_EQ(ActiveBullets(), &BulletPool()[BULLET_NODES - 1]) << "newest first";
  EXPECT_EQ(FreeBullets(), nullptr);
  EXPECT_EQ(Fire(Weapon(0, 1)), nullptr);
  // The free list is empty at this point, so this node becomes its only entry and the next shot
  // must take it.
  Hit(taken[1234]);
  EXPECT_EQ(Fire(Weapon(0, 1)), taken[1234]);
  // The active list still holds every node once.
  int count = 0;
  // The node left the middle of the list and came back, so a full count shows that its neighbours
  // were joined up again.
  for (sBulletNode* n = ActiveBullets(); n; n = n->next) ++count;
  EXPECT_EQ(count, BULLET_NODES);
}

TEST_F(BulletNodesTest, RebuiltPoolStartsAgainFromTheFirstNodeCleared) {
  sBulletNode* first = Fire(Weapon(2, 5));
  Fire(Weapon(0, 1));
  // Leaves node 0 free and node 1 active, so the rebuild starts with something in both lists. The
  // hit does not clear the model, so clearing it is the rebuild's work.
  Hit(first);
  ASSERT_EQ(first->model, &projectile);
  BuildBulletPool();
  EXPECT_EQ(ActiveBullets(), nullptr);
  EXPECT_EQ(FreeBullets(), nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(BulletPool()[i].model, nullptr) << i;
    EXPECT_EQ(BulletPool()[i].next, nullptr) << i;
    EXPECT_EQ(BulletPool()[i].active, 0) << i;
  }
  EXPECT_EQ(Fire(Weapon(0, 1)), &BulletPool()[0]);
  EXPECT_EQ(Fire(Weapon(0, 1)), &BulletPool()[1]);
  // The next link leads to the older node and previous to the newer one: after two shots node 1 is
  // the head and node 0 the tail.
  EXPECT_EQ(BulletPool()[0].previous, &BulletPool()[1]);
  EXPECT_EQ(BulletPool()[0].next, nullptr);
}

TEST_F(BulletNodesTest, MissileTrailAttachedAndDetached) {
  sBulletNode* missile = Fire(Weapon(0, 1, WEAPON_MISSILE));
  // The probe marks only the first node, so the strings below hold only if the missile got it.
  ASSERT_EQ(missile, &BulletPool()[0]);
  EXPECT_EQ(Calls, std::vector<std::string>({"AttachTrail node0"}));
  Hit(missile);
  EXPECT_EQ(Calls, std::vector<std::string>({"AttachTrail node0", "DetachTrail node0"}));
  Fire(Weapon(0, 1, WEAPON_BULLET));
  EXPECT_EQ(Calls.size(), 2u) << "a bullet drags no trail";
}

TEST_F(BulletNodesTest, NodesNotActiveOrOutsideThePoolAreIgnored) {
  sBulletNode* a = Fire(Weapon(0, 1));
  sBulletNode* b = Fire(Weapon(0, 1));
  Hit(a);
  Hit(a);  // handed back twice
  // One past the last valid index, then the largest value the type holds.
  OnBulletHit(&b->matrix, BULLET_NODES);
  OnBulletHit(&b->matrix, ~0ul);
  // Index 1 is b, which is active, so it is the null matrix that must cause the refusal.
  OnBulletHit(nullptr, 1);
  OnBulletHit(&a->matrix, 1);  // a matrix of another node
  EXPECT_EQ(ActiveBullets(), b);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(FreeBullets(), a);
  EXPECT_EQ(a->next, nullptr) << "the nodes never handed out are in no list";
  // The free node goes out once, then the rest in order.
  EXPECT_EQ(Fire(Weapon(0, 1)), a);
  // With the free list empty again, the pool goes on to the first node never handed out: 0 and 1
  // are used, so 2 is next.
  EXPECT_EQ(Fire(Weapon(0, 1)), &BulletPool()[2]);
}

}  // namespace
