// Mission data that a carrier dropped when it died. The game announces no pickup records to the plug-in, but every
// player sees the drop on the minimap: the bots note where a data carrier stood when it fell, and forget the drop
// when it lapses as the game's does or when a soldier comes within reach of it (an attacker takes it, a defender
// takes it out of the game).
#pragma once
#include <array>

#include "game/GameRecords.h"
#include "kernel/Vector.h"

constexpr u32 DATA_DROP_MS = 15000;       // a dropped pickup stays this long in the game
constexpr float DATA_DROP_REACH = 2.5f;   // a soldier this near takes it
constexpr int DATA_DROPS = 8;             // drops remembered at once; an older one gives way

struct sDataDrop {
  cVector at{0, 0, 0};
  u32 since = 0;
  bool live = false;
};

class cDataDrops {
 public:
  // Once a tick, over the announced player slots: carriers noted, drops of carriers that fell added, drops taken
  // or lapsed forgotten.
  template <class Slots>
  void Update(const Slots& players, u32 now) {
    for (const sPlayerSlot* p : players) {
      if (!p || p->id < 0 || p->id >= MAX_PLAYERS) continue;
      Watch(*p, now);
    }
    for (sDataDrop& d : drops)
      if (d.live && (s32(now - d.since) >= s32(DATA_DROP_MS) || Taken(players, d.at))) d.live = false;
  }
  // The live drop nearest `from` (horizontally); null without one.
  const sDataDrop* Nearest(const cVector& from) const;
  void Clear();
  const std::array<sDataDrop, DATA_DROPS>& All() const { return drops; }

 private:
  struct sCarrier {
    bool carrying = false;
    int soldierId = -1;
    cVector at{0, 0, 0};
  };
  void Watch(const sPlayerSlot& p, u32 now);
  template <class Slots>
  static bool Taken(const Slots& players, const cVector& at) {
    for (const sPlayerSlot* p : players)
      if (p && Reaches(p->soldier, at)) return true;
    return false;
  }
  static bool Reaches(const sSoldierRecord* s, const cVector& at);
  void Add(const cVector& at, u32 now);

  std::array<sCarrier, MAX_PLAYERS> carriers{};
  std::array<sDataDrop, DATA_DROPS> drops{};
};
