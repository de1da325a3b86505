/*
 * Replicates the HK state in four parts, each announced by a header bit: one large block, the
 * destination, six separately marked targets and a single closing float. Pack and UnPack must
 * agree on order and widths, since the stream holds no field names or lengths. Clone does the same
 * selective copy directly between two records.
 */
#include "network/Network_Hk.h"

#include "network/NetRecordManager.h"

template class cNetRecordManager<cNetwork_Hk, 2>;

u32 cNetwork_Hk::Pack(cNetBuffer* b) {
  if (!BeginPack(b)) return 0;
  const u32 mask = GetMask();
  b->WriteBit((mask & FULL) != 0);
  b->WriteBit((mask & DESTINATION) != 0);
  // Set when at least one of the six targets changed. For mask 0x0C the header is 0,0,1,0 and the
  // per-target bits are 1,1,0,0,0,0, with data after each 1.
  b->WriteBit((mask & TARGETS) != 0);
  b->WriteBit((mask & DYING) != 0);
  if (mask & FULL) {
    WriteRaw(b, state.stateValue);
    // This block has one bit for all its fields, so a change to any of them sends them all. The
    // vector order is part of the format and is repeated in UnPack.
    for (const cVector* v : {&state.position, &state.velocity, &state.third, &state.xAxis, &state.yAxis})
      WriteRawVector(b, *v);
    for (const float v : state.values) WriteRaw(b, v);
    b->WriteBit(state.flag);
  }
  if (mask & DESTINATION) {
    WriteRawVector(b, state.destination);
    b->WriteUnsignedINT(state.attack, 8);
    b->WriteUnsignedINT(u32(state.owner), 32);
  }
  if (mask & TARGETS)
    for (int k = 0; k < 6; ++k) {
      const bool present = (mask & (TARGET_0 << k)) != 0;
      b->WriteBit(present);
      if (!present) continue;
      const netHKTarget& t = state.targets[k];
      WriteRaw(b, t.firstValue);
      WriteRaw(b, t.secondValue);
      WriteRawVector(b, t.first);
      WriteRawVector(b, t.second);
    }
  if (mask & DYING) WriteRaw(b, state.dying);
  return 1;
}

bool cNetwork_Hk::UnPack(cNetBuffer* buffer) {
  cRecordReader r(buffer);
  // Filled from the current state, so parts that were not sent survive; it replaces the state only
  // once Commit has accepted the message.
  sNetHkState s = state;
  const bool full = r.Bit();
  const bool destination = r.Bit();
  const bool targets = r.Bit();
  const bool dying = r.Bit();
  // Built from what was really read: a targets header bit followed by six zero bits raises no
  // target bit.
  u32 bits = 0;
  if (full) {
    s.stateValue = r.Raw();
    for (cVector* v : {&s.position, &s.velocity, &s.third, &s.xAxis, &s.yAxis}) *v = r.RawVector();
    for (float& v : s.values) v = r.Raw();
    s.flag = r.Bit();
    bits |= FULL;
  }
  if (destination) {
    s.destination = r.RawVector();
    s.attack = u8(r.Bits(8));
    s.owner = s32(r.Bits(32));
    bits |= DESTINATION;
  }
  if (targets)
    for (int k = 0; k < 6; ++k) {
      if (!r.Bit()) continue;
      netHKTarget& t = s.targets[k];
      t.firstValue = r.Raw();
      t.secondValue = r.Raw();
      t.first = r.RawVector();
      t.second = r.RawVector();
      bits |= TARGET_0 << k;
    }
  if (dying) {
    s.dying = r.Raw();
    bits |= DYING;
  }
  if (!Commit(r.Valid(), bits, "cNetwork_Hk")) return false;
  state = s;
  return true;
}

void cNetwork_Hk::Clone(const cNetwork_Hk* other) {
  BeginChange();
  const u32 mask = other->GetMask();
  const sNetHkState& o = other->state;
  if (mask & FULL) {
    state.stateValue = o.stateValue;
    state.position = o.position;
    state.velocity = o.velocity;
    state.third = o.third;
    state.xAxis = o.xAxis;
    state.yAxis = o.yAxis;
    for (int i = 0; i < 6; ++i) state.values[i] = o.values[i];
    state.flag = o.flag;
  }
  if (mask & DESTINATION) {
    state.destination = o.destination;
    state.attack = o.attack;
    state.owner = o.owner;
  }
  // Each target is tested by its own bit, so the others keep what this record already held.
  for (int k = 0; k < 6; ++k)
    if (mask & (TARGET_0 << k)) state.targets[k] = o.targets[k];
  if (mask & DYING) state.dying = o.dying;
  AddMask(mask & ALL);
}
