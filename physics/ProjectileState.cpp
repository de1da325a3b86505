/*
 * Copies a live shot into a record, writes the record to a stream value by value, and rebuilds one
 * from a stream. Nothing in the stream marks which value is which, so the write and the read must
 * keep the same order and types. Reading goes into a scratch record that replaces the object only
 * after the checks pass; callers learn the outcome from valid.
 */
#include "physics/ProjectileState.h"

#include <cmath>

#include "kernel/FileInfo.h"
#include "physics/PhThrown.h"
#include "physics/Weapon.h"

namespace {
constexpr float STATE_LIMIT = 1e6f;

bool Sane(float v) { return std::isfinite(v) && std::fabs(v) <= STATE_LIMIT; }

template <class T>
bool Field(cFileInfo* stream, const T& value) {
  T copy = value;
  return stream->Write(&copy, int(sizeof(T))) == int(sizeof(T));
}

template <class T>
bool Take(cFileInfo* stream, T& value) {
  return stream->Read(&value, int(sizeof(T))) == int(sizeof(T));
}
}  // namespace

sProjectileState::sProjectileState(const cPhThrown& shot)
    : position(shot.position),
      velocity(shot.velocity),
      fuse(shot.time),
      radius(shot.radius),
      shootableRadius(shot.shootableRadius),
      weaponType(shot.weaponType),
      subtype(shot.weaponSubtype),
      innerRadius(shot.innerRadius),
      outerRadius(shot.outerRadius),
      secondDamage(shot.secondDamage),
      firstDamage(shot.firstDamage),
      shooterGameId(shot.shooterGameId) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) orientation[r][c] = shot.axis[r][c];
  }
}

bool sProjectileState::Write(cFileInfo* stream) const {
  bool ok = true;
  // The && stops at the first failed write, so a false result can leave the start of a record in
  // the stream.
  for (int k = 0; k < 3; ++k) ok = ok && Field(stream, position[k]);
  for (int k = 0; k < 3; ++k) ok = ok && Field(stream, velocity[k]);
  return ok && Field(stream, fuse) && Field(stream, radius) && Field(stream, shootableRadius) &&
         Field(stream, weaponType) && Field(stream, subtype) && Field(stream, innerRadius) &&
         Field(stream, outerRadius) && Field(stream, secondDamage) && Field(stream, firstDamage) &&
         Field(stream, shooterGameId);
}

sProjectileState::sProjectileState(cFileInfo* stream) {
  sProjectileState s;
  bool ok = stream != nullptr;
  for (int k = 0; ok && k < 3; ++k) ok = Take(stream, s.position[k]) && Sane(s.position[k]);
  for (int k = 0; ok && k < 3; ++k) ok = Take(stream, s.velocity[k]) && Sane(s.velocity[k]);
  ok = ok && Take(stream, s.fuse) && Sane(s.fuse);
  // Sane comes first and turns away NaN and infinity; the sign test then applies to an ordinary
  // number.
  ok = ok && Take(stream, s.radius) && Sane(s.radius) && s.radius >= 0.0f;
  ok = ok && Take(stream, s.shootableRadius) && Sane(s.shootableRadius);
  // Types 1, 2, 4, 5, 6 and 7 pass; 3, the bullet, lies inside the range and needs its own test.
  ok = ok && Take(stream, s.weaponType) && s.weaponType >= WEAPON_MISSILE && s.weaponType <= WEAPON_EMP &&
       s.weaponType != WEAPON_BULLET;
  ok = ok && Take(stream, s.subtype);
  ok = ok && Take(stream, s.innerRadius) && Sane(s.innerRadius) && s.innerRadius >= 0.0f;
  ok = ok && Take(stream, s.outerRadius) && Sane(s.outerRadius) && s.outerRadius >= 0.0f;
  ok = ok && Take(stream, s.secondDamage) && Sane(s.secondDamage);
  ok = ok && Take(stream, s.firstDamage) && Sane(s.firstDamage);
  ok = ok && Take(stream, s.shooterGameId);
  if (ok) {
    // The orientation is optional: nothing of it reads as upright; a part of it, or a value out of range, is bad.
    float rows[3][3];
    // A full matrix is 36 bytes: reading 36 checks and takes it, 0 keeps the upright default, and
    // any other count rejects the whole record.
    const int n = stream->Read(rows, int(sizeof(rows)));
    if (n == int(sizeof(rows))) {
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
          // Parts of a unit axis lie within -1..1; the extra 0.01 leaves room for rounding.
          ok = ok && std::isfinite(rows[r][c]) && std::fabs(rows[r][c]) <= 1.01f;
          s.orientation[r][c] = rows[r][c];
        }
      }
    } else if (n != 0) {
      ok = false;
    }
  }
  if (ok) *this = s;
  valid = ok;
}
