// The state record of a thrown projectile: written and read back, and a stored record checked as it is read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/MemoryReader.h"
#include "physics/BlockWriter.h"
#include "physics/ProjectileState.h"
#include "physics/Weapon.h"

namespace {
sProjectileState Sample() {
  sProjectileState s;
  s.position.Set(1, 2, 3);
  s.velocity.Set(-4, 5, -6);
  s.fuse = 12.5f;
  s.radius = 0.2f;
  s.shootableRadius = -1;
  s.weaponType = WEAPON_GRANADE;
  s.subtype = 200;
  s.innerRadius = 2;
  s.outerRadius = 6;
  s.secondDamage = 0.4f;
  s.firstDamage = 1;
  s.shooterGameId = 0x1234;
  return s;
}

std::vector<u8> Written(const sProjectileState& s) {
  cBlockWriter writer;
  EXPECT_TRUE(s.Write(&writer));
  return writer.Bytes();
}

sProjectileState Read(const std::vector<u8>& bytes) {
  cMemoryReader reader(bytes.data(), int(bytes.size()));
  return sProjectileState(&reader);
}
}  // namespace

TEST(ProjectileState, WrittenRecordReadsBackUpright) {
  const sProjectileState back = Read(Written(Sample()));
  ASSERT_TRUE(back.valid);
  EXPECT_EQ(back.velocity.z, -6.0f);
  EXPECT_EQ(back.fuse, 12.5f);
  EXPECT_EQ(back.weaponType, WEAPON_GRANADE);
  EXPECT_EQ(back.subtype, 200);
  EXPECT_EQ(back.firstDamage, 1.0f);
  EXPECT_EQ(back.shooterGameId, 0x1234u);
  EXPECT_EQ(back.orientation[1][1], 1.0f);  // the writer leaves the orientation out
}

TEST(ProjectileState, StoredOrientationIsReadAndBadRecordsAreRefused) {
  std::vector<u8> full = Written(Sample());
  const float rows[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  const size_t head = full.size();
  full.resize(head + sizeof(rows));
  std::memcpy(full.data() + head, rows, sizeof(rows));
  const sProjectileState turned = Read(full);
  ASSERT_TRUE(turned.valid);
  EXPECT_EQ(turned.orientation[2][0], -1.0f);

  // Offsets of the fields a case spoils: fuse 24, radius 28, weapon type 36, inner radius 44; 64 the orientation.
  struct sCase {
    const char* what;
    size_t offset;
    float value;
    int type;
    size_t cut;  // bytes dropped from the end
  };
  const sCase cases[] = {
      {"fuse NaN", 24, NAN, 0, 0},           {"fuse infinite", 24, INFINITY, 0, 0},
      {"absurd radius", 28, 1e9f, 0, 0},     {"negative radius", 28, -1, 0, 0},
      {"bullet type", 36, 0, WEAPON_BULLET, 0}, {"unknown type", 36, 0, 99, 0},
      {"negative inner radius", 44, -2, 0, 0}, {"orientation NaN", 64, NAN, 0, 0},
      {"short record", 0, 0, 0, sizeof(rows) + 4}, {"part of an orientation", 0, 0, 0, 4},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> bad = full;
    if (c.type) {
      const s32 t = c.type;
      std::memcpy(bad.data() + c.offset, &t, sizeof(t));
    } else if (c.cut == 0) {
      std::memcpy(bad.data() + c.offset, &c.value, sizeof(c.value));
    }
    bad.resize(bad.size() - c.cut);
    const sProjectileState s = Read(bad);
    EXPECT_FALSE(s.valid);
    EXPECT_EQ(s.fuse, 0.0f);  // the defaults, nothing of the bad record
  }
}
