#include "network/NetLogLimit.h"

void cNetLogLimit::Clear() {
  for (sEntry& e : entries) e = sEntry{};
  others = sEntry{};
}

// The source's own entry; else a free one or one quiet for a second (its count is never lost: quiet entries
// have written it or carry none worth more than a line); else the shared one.
cNetLogLimit::sEntry* cNetLogLimit::Find(u32 address, u16 port, const char* kind, u32 now) {
  sEntry* spare = nullptr;
  for (sEntry& e : entries) {
    if (e.used && e.address == address && e.port == port && e.kind == kind) return &e;
    if (!spare && (!e.used || (e.unlogged == 0 && now - e.lineTime >= INTERVAL_MS))) spare = &e;
  }
  if (!spare) return &others;
  *spare = sEntry{address, port, 1, kind, now - INTERVAL_MS, 0};
  return spare;
}

bool cNetLogLimit::Allow(u32 address, u16 port, const char* kind, u32 now, u32* unlogged) {
  sEntry* e = Find(address, port, kind, now);
  if (e == &others && !others.used) others = sEntry{0, 0, 1, nullptr, now - INTERVAL_MS, 0};
  if (now - e->lineTime < INTERVAL_MS) {
    ++e->unlogged;
    *unlogged = 0;
    return false;
  }
  *unlogged = e->unlogged;
  e->lineTime = now;
  e->unlogged = 0;
  return true;
}
