/*
 * Compares each slot's soldier with its state at the previous Watch and turns a lost carrier into
 * a remembered drop. Update runs Watch over the slots before it tests Reaches, so a new drop
 * within a soldier's reach is forgotten in the same tick. Nearest reads what remains.
 */
#include "ai/BotDataDrops.h"

#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotGeometry.h"

void cDataDrops::Watch(const sPlayerSlot& p, u32 now) {
  sCarrier& c = carriers[size_t(p.id)];
  const sSoldierRecord* s = p.soldier;
  cVector at(0, 0, 0);
  const bool alive = s && !s->dead && BotPosition(s, at) && Finite(at);
  if (alive && s->id == c.soldierId && s->pickupCarried) {
    c.carrying = true;
    c.at = at;
    return;
  }
  // The carrier fell (its soldier dead, gone or another one): the data lies where it last stood. One alive that
  // no longer carries delivered it.
  const bool fell = c.carrying && (!alive || s->id != c.soldierId);
  // Must run before the lines below overwrite the carrier's last place.
  if (fell) Add(c.at, now);
  c.carrying = alive && s->pickupCarried;
  c.soldierId = alive ? s->id : -1;
  c.at = at;
}

bool cDataDrops::Reaches(const sSoldierRecord* s, const cVector& at) {
  cVector there(0, 0, 0);
  // FlatDistance ignores height, so y is checked separately.
  return s && !s->dead && !s->pickupCarried && BotPosition(s, there) && Finite(there) &&
         FlatDistance(there, at) <= DATA_DROP_REACH && std::fabs(there.y - at.y) <= DATA_DROP_REACH;
}

void cDataDrops::Add(const cVector& at, u32 now) {
  sDataDrop* slot = &drops[0];
  for (sDataDrop& d : drops) {
    if (!d.live) {
      slot = &d;
      break;
    }
    // The signed difference orders times across the clock's wrap: 5 minus 0xFFFFFFF0 gives 21, so
    // 5 is later.
    if (s32(d.since - slot->since) < 0) slot = &d;
  }
  *slot = sDataDrop{at, now, true};
}

const sDataDrop* cDataDrops::Nearest(const cVector& from) const {
  const sDataDrop* best = nullptr;
  for (const sDataDrop& d : drops)
    if (d.live && (!best || FlatDistance(from, d.at) < FlatDistance(from, best->at))) best = &d;
  return best;
}

void cDataDrops::Clear() {
  carriers = {};
  drops = {};
}
