/*
 * Sends a car's state as a set of changed groups instead of a whole: the record's mask says which
 * groups changed, and only those are written. Pack puts presence bits first and the groups after
 * them, and UnPack has to read the same fields in the same order and widths. Clone merges the
 * changed groups of another record into this one without a buffer.
 */
#include "network/Network_Car.h"

#include "network/NetRecordManager.h"

// Pairs with the extern template declaration in the header, so the manager's members are compiled
// here once.
template class cNetRecordManager<cNetwork_Car, 16>;

namespace {
// The presence bits in wire order; the wheels bit stands for any of the four wheel groups.
constexpr u32 PRESENCE[] = {cNetwork_Car::POSITION,     cNetwork_Car::X_AXIS,       cNetwork_Car::Y_AXIS,
                            cNetwork_Car::ANGULAR_VELOCITY, cNetwork_Car::WHEELS,   cNetwork_Car::ENGINE_SPEED,
                            cNetwork_Car::ENGINE_LOAD,  cNetwork_Car::STEERING,     cNetwork_Car::DAMAGE};
}  // namespace

u32 cNetwork_Car::Pack(cNetBuffer* b) {
  if (!BeginPack(b)) return 0;
  const u32 mask = GetMask();
  // For mask 0x41 (position and wheel 1) the nine bits are 1,0,0,0,1,0,0,0,0. Position and
  // velocity follow, then the wheel bits 0,1,0,0 with one float after the second.
  for (const u32 bit : PRESENCE) b->WriteBit((mask & bit) != 0);
  if (mask & POSITION) {
    b->WriteVector(state.position);
    b->WriteVector(state.velocity);
  }
  if (mask & X_AXIS) WriteRawVector(b, state.xAxis);
  if (mask & Y_AXIS) WriteRawVector(b, state.yAxis);
  if (mask & ANGULAR_VELOCITY) b->WriteVector(state.angularVelocity);
  if (mask & WHEELS)
    for (int k = 0; k < 4; ++k) {
      const bool present = (mask & (WHEEL_0 << k)) != 0;
      b->WriteBit(present);
      if (present) b->WriteSmallFloat(state.wheelSpeed[k]);
    }
  if (mask & ENGINE_SPEED) b->WriteSmallFloat(state.engineSpeed);
  if (mask & ENGINE_LOAD) b->WriteSmallFloat(state.engineLoad);
  if (mask & STEERING) b->WriteSmallFloat(state.steering);
  if (mask & DAMAGE) {
    b->WriteSmallFloat(state.damage);
    b->WriteUnsignedINT(u32(state.lastAttacker), 32);
  }
  return 1;
}

bool cNetwork_Car::UnPack(cNetBuffer* buffer) {
  cRecordReader r(buffer);
  // Decoding works on a copy, so groups not in the message keep their values and a refused message
  // leaves the state untouched.
  sNetCarState s = state;
  u32 present = 0;
  for (const u32 bit : PRESENCE)
    if (r.Bit()) present |= bit;
  // The wheels presence bit set all four wheel bits at once; they are removed here, and each is
  // put back only when its own bit was read.
  u32 bits = present & ~WHEELS;
  if (present & POSITION) {
    s.position = r.SmallVector();
    s.velocity = r.SmallVector();
  }
  if (present & X_AXIS) s.xAxis = r.RawVector();
  if (present & Y_AXIS) s.yAxis = r.RawVector();
  if (present & ANGULAR_VELOCITY) s.angularVelocity = r.SmallVector();
  if (present & WHEELS)
    for (int k = 0; k < 4; ++k)
      if (r.Bit()) {
        s.wheelSpeed[k] = r.Small();
        bits |= WHEEL_0 << k;
      }
  if (present & ENGINE_SPEED) s.engineSpeed = r.Small();
  if (present & ENGINE_LOAD) s.engineLoad = r.Small();
  if (present & STEERING) s.steering = r.Small();
  if (present & DAMAGE) {
    s.damage = r.Small();
    s.lastAttacker = s32(r.Bits(32));
  }
  if (!Commit(r.Valid(), bits, "cNetwork_Car")) return false;
  state = s;
  return true;
}

void cNetwork_Car::Clone(const cNetwork_Car* other) {
  BeginChange();
  const u32 mask = other->GetMask();
  const sNetCarState& o = other->state;
  if (mask & POSITION) {
    state.position = o.position;
    state.velocity = o.velocity;
  }
  if (mask & X_AXIS) state.xAxis = o.xAxis;
  if (mask & Y_AXIS) state.yAxis = o.yAxis;
  if (mask & ANGULAR_VELOCITY) state.angularVelocity = o.angularVelocity;
  for (int k = 0; k < 4; ++k)
    if (mask & (WHEEL_0 << k)) state.wheelSpeed[k] = o.wheelSpeed[k];
  if (mask & ENGINE_SPEED) state.engineSpeed = o.engineSpeed;
  if (mask & ENGINE_LOAD) state.engineLoad = o.engineLoad;
  if (mask & STEERING) state.steering = o.steering;
  if (mask & DAMAGE) {
    state.damage = o.damage;
    state.lastAttacker = o.lastAttacker;
  }
  // 0x1FF7 is the union of all the group bits; 0x8 belongs to no group and is dropped.
  AddMask(mask & 0x1FF7u);
}
