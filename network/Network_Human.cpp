/*
 * Encodes and merges the human's state by changed groups, and manages 64 slots for such records.
 * Init registers the slots with the active server, Add claims a free one for an object, Recive
 * merges a record into the slot with the same id, and Clear frees it. A slot whose id is -1 is
 * free. WriteFields and ReadFields hold the wire format and must be changed together.
 */
#include "network/Network_Human.h"

#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "network/NetRecordManager.h"

template class cNetRecordManager<cNetwork_Human, 64>;

namespace {
// The firing bit and the word are written in every case, because the reader needs both to know
// what follows: nothing without NET_WEAPON_SHOT, two vectors when firing, otherwise two 16-bit
// numbers.
void WriteWeapon(cNetBuffer* b, const sNetWeaponState& w) {
  b->WriteBit(w.firing);
  b->WriteUnsignedINT(w.word, 16);
  if (!(w.word & NET_WEAPON_SHOT)) return;
  if (w.firing) {
    WriteRawVector(b, w.shotDirection);
    WriteRawVector(b, w.shotOrigin);
  } else {
    b->WriteUnsignedINT(w.bullets, 16);
    b->WriteUnsignedINT(w.spare, 16);
  }
}

// Branches on the two values it has just read, mirroring WriteWeapon. Fields of the branch not
// taken keep what the caller had in them.
void ReadWeapon(cRecordReader& r, sNetWeaponState& w) {
  w.firing = r.Bit();
  w.word = u16(r.Bits(16));
  if (!(w.word & NET_WEAPON_SHOT)) return;
  if (w.firing) {
    w.shotDirection = r.RawVector();
    w.shotOrigin = r.RawVector();
  } else {
    w.bullets = u16(r.Bits(16));
    w.spare = u16(r.Bits(16));
  }
}
}  // namespace

u32 cNetwork_Human::Pack(cNetBuffer* b) {
  if (!BeginPack(b)) return 0;
  WriteFields(b, state, GetMask());
  return 1;
}

// Works on the state and mask passed in, not on the record's own, and leaves BeginPack to the
// caller.
void cNetwork_Human::WriteFields(cNetBuffer* b, const sNetHumanState& state, u32 mask) {
  // Walks single bits upwards, so the header has one bit for every position from FLAGS to
  // SECONDARY_SHOT; a group outside that range would not be announced.
  for (u32 bit = FLAGS; bit <= SECONDARY_SHOT; bit <<= 1) b->WriteBit((mask & bit) != 0);
  if (mask & FLAGS)
    for (const bool f : state.flags) b->WriteBit(f);
  if (mask & POSITION) {
    b->WriteVector(state.position);
    b->WriteVector(state.velocity);
  }
  if (mask & PITCH) WriteRaw(b, state.pitch);
  if (mask & YAW) WriteRaw(b, state.yaw);
  if (mask & PRIMARY_WEAPON) WriteWeapon(b, state.weapon[0]);
  if (mask & SECONDARY_WEAPON) WriteWeapon(b, state.weapon[1]);
  // Two bits hold 0 to 3, so a stance has to stay within that range.
  if (mask & STANCE) b->WriteUnsignedINT(u32(state.stance), 2);
  if (mask & DAMAGE) {
    WriteRaw(b, state.damage);
    b->WriteUnsignedINT(u32(state.lastAttacker), 32);
  }
  if (mask & TARGET_SEARCH) b->WriteBit(state.targetSearch);
  for (int k = 0; k < 2; ++k)
    if (mask & (PRIMARY_SHOT << k)) {
      WriteRawVector(b, state.shotDirection[k]);
      WriteRawVector(b, state.shotOrigin[k]);
    }
}

bool cNetwork_Human::UnPack(cNetBuffer* buffer) {
  // Starts from the current values because ReadFields fills in only the groups that are present.
  sNetHumanState s = state;
  u32 present = 0;
  const bool valid = ReadFields(buffer, s, present);
  if (!Commit(valid, present, "cNetwork_Human")) return false;
  state = s;
  return true;
}

// The caller must pass in s already holding the values to keep. Validity is known only at the end,
// after every field has been read, so on false s may be partly overwritten and has to be
// discarded.
bool cNetwork_Human::ReadFields(cNetBuffer* buffer, sNetHumanState& s, u32& present) {
  cRecordReader r(buffer);
  present = 0;
  for (u32 bit = FLAGS; bit <= SECONDARY_SHOT; bit <<= 1)
    if (r.Bit()) present |= bit;
  if (present & FLAGS)
    for (bool& f : s.flags) f = r.Bit();
  if (present & POSITION) {
    s.position = r.SmallVector();
    s.velocity = r.SmallVector();
  }
  if (present & PITCH) s.pitch = r.Raw();
  if (present & YAW) s.yaw = r.Raw();
  if (present & PRIMARY_WEAPON) ReadWeapon(r, s.weapon[0]);
  if (present & SECONDARY_WEAPON) ReadWeapon(r, s.weapon[1]);
  if (present & STANCE) s.stance = s32(r.Bits(2));
  if (present & DAMAGE) {
    s.damage = r.Raw();
    s.lastAttacker = s32(r.Bits(32));
  }
  if (present & TARGET_SEARCH) s.targetSearch = r.Bit();
  for (int k = 0; k < 2; ++k)
    if (present & (PRIMARY_SHOT << k)) {
      s.shotDirection[k] = r.RawVector();
      s.shotOrigin[k] = r.RawVector();
    }
  return r.Valid();
}

// Copies only the groups marked in the other record and marks them here too, so they count as
// changes of this record as well.
void cNetwork_Human::Clone(const cNetwork_Human* other) {
  BeginChange();
  const u32 mask = other->GetMask();
  const sNetHumanState& o = other->state;
  if (mask & FLAGS)
    for (int i = 0; i < 3; ++i) state.flags[i] = o.flags[i];
  if (mask & POSITION) {
    state.position = o.position;
    state.velocity = o.velocity;
  }
  if (mask & PITCH) state.pitch = o.pitch;
  if (mask & YAW) state.yaw = o.yaw;
  for (int k = 0; k < 2; ++k) {
    // Index 1 is selected by the bit directly above PRIMARY_WEAPON; the shots below depend on the
    // same layout.
    if (mask & (PRIMARY_WEAPON << k)) state.weapon[k] = o.weapon[k];
    if (mask & (PRIMARY_SHOT << k)) {
      state.shotDirection[k] = o.shotDirection[k];
      state.shotOrigin[k] = o.shotOrigin[k];
    }
  }
  if (mask & STANCE) state.stance = o.stance;
  if (mask & DAMAGE) {
    state.damage = o.damage;
    state.lastAttacker = o.lastAttacker;
  }
  if (mask & TARGET_SEARCH) state.targetSearch = o.targetSearch;
  AddMask(mask & ALL);
}

void cNetwork_Human_Manager::Init() {
  cNetServer* server = ActiveNetServer();
  for (cNetwork_Human& s : slots) {
    s.SetEnable(false);
    s.SetServerSide();
    // With no active server the slots are disabled and set to server side, but not registered or
    // marked as inited.
    if (!server) continue;
    server->AddInteligentObject(id, &s);
    s.SetInited(true);
  }
}

void cNetwork_Human_Manager::Reset() {
  cNetRecordManager::Reset();
  // Once the mark is gone, a later Clear will not try to take the slot off a server.
  for (cNetwork_Human& s : slots) s.SetInited(false);
  id = -1;
}

void cNetwork_Human_Manager::Done() {
  cNetRecordManager::Done();
  for (cNetwork_Human& s : slots) s.SetInited(false);
}

void cNetwork_Human_Manager::Clear(int objectId) {
  cNetwork_Human* s = Find(objectId);
  if (!s) {
    logWrite("Ilyet nem talaltam, vajon miert ? ");
    return;
  }
  // Taken off and registered again, so the packets in flight no longer carry it.
  if (s->GetInited()) {
    cNetServer* server = ActiveNetServer();
    if (server) {
      server->RemoveInteligentObject(id, s);
      server->AddInteligentObject(id, s);
    }
  }
  s->SetID(-1);
  // The change bits go with the id, so the next object given this slot does not inherit them.
  s->ClearMask(0xFFFFFFFFu);
}

void cNetwork_Human_Manager::Recive(const cNetwork_Human* record) {
  if (!record) return;
  // A record whose id has no slot here is ignored.
  if (cNetwork_Human* s = Find(record->GetID())) s->Clone(record);
}

// Takes the first slot with id -1. A slot with id 0 is logged and passed over: with ids 7, 0, -1
// the second is reported and the third is taken. When no slot is free, the object gets none and
// only the log tells.
void cNetwork_Human_Manager::Add(int objectId) {
  for (int i = 0; i < SLOTS; ++i) {
    cNetwork_Human& s = slots[i];
    if (s.GetID() == 0) {
      logWrite("***\tNULL FOUND: ID:%d - i:%d!", id, i);
      continue;
    }
    if (s.GetID() != -1) continue;
    s.SetID(objectId);
    s.SetFirstChangeNow();
    return;
  }
  logWrite("***\tcNetwork_Human: no free space for: %d", objectId);
}
