#include "game/SightTables.h"

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameIds.h"
#include "physics/PhBase.h"

const sSightCones LOCAL_SOLDIER_CONES = {1, {{80, 3, 0, 0}}};
const sSightCones BOT_SOLDIER_CONES = {4, {{5, 180, 0, 0}, {20, 70, 0, 0}, {60, 40, 0, 0}, {100, 10, 0, 0}}};
const sSightCones BOT_VEHICLE_CONES = {3, {{5, 180, 0, 0}, {20, 70, 0, 0}, {60, 40, 0, 0}}};
const sSightCones BOT_HK_CONES = {1, {{300, 45, 0, 0}}};
const sSightCones BOT_PROJECTILE_CONES = {3, {{5, 180, 0, 0}, {20, 70, 0, 0}, {60, 40, 0, 0}}};

int SightSlotIndex = MAX_PLAYERS - 1;

namespace {

cHumanControl* ViewerOf(const sPlayerSlot& slot) {
  return slot.soldier && slot.soldier->control ? slot.soldier->control->AsHuman() : nullptr;
}

// The query fills the cones' derived values, so each call works on its own copy of the table.
int Query(cHumanControl* viewer, const sSightCones& table, u32 typeMask, u32* ids, int maximum, u64 passOver = 0) {
  sSightCones cones = table;
  return viewer->FindVisibleObjects(ids, maximum, cones.count, cones.cones, typeMask, passOver);
}

// The soldier game ids of the slot's team mates: a bot fights only the other side, and each look is a level cast.
u64 TeamMates(const sPlayerSlot& slot) {
  if (slot.team != TEAM_RED && slot.team != TEAM_GREEN) return 0;
  u64 mates = 0;
  for (int n = 0; n < MAX_PLAYERS; ++n)
    if (cBase::PlayerSlots[n].team == slot.team) mates |= u64(1) << SoldierGameId(n);
  return mates;
}

// Soldier game ids are slot + 1: flag n - 1 for each seen n in 1..32, anything else is no soldier of a slot.
void MarkSoldiers(u8* flags, const u32* ids, int count) {
  for (int i = 0; i < count; ++i)
    if (ids[i] >= 1 && ids[i] <= u32(MAX_PLAYERS)) flags[ids[i] - 1] = 1;
}

// The tagged number of a game id, or -1 when the id carries another tag.
int TaggedNumber(u32 id, u32 tag) { return (id & GAME_ID_TAG_MASK) == tag ? int(id & ~GAME_ID_TAG_MASK) : -1; }

}  // namespace

void RefreshLocalSight() {
  for (u8& seen : cBase::LocalSight) seen = 0;
  if (LocalPlayerSlot < 0 || LocalPlayerSlot >= MAX_PLAYERS) return;
  cHumanControl* viewer = ViewerOf(cBase::PlayerSlots[LocalPlayerSlot]);
  if (!viewer) return;
  u32 ids[SIGHT_QUERY_MAXIMUM];
  MarkSoldiers(cBase::LocalSight, ids, Query(viewer, LOCAL_SOLDIER_CONES, PH_TYPE_HUMAN, ids, SIGHT_QUERY_MAXIMUM));
}

void RefreshNextBotSight() {
  SightSlotIndex = (SightSlotIndex + 1) % MAX_PLAYERS;
  if (SightSlotIndex < 0) SightSlotIndex += MAX_PLAYERS;
  RefreshBotSight(cBase::PlayerSlots[SightSlotIndex]);
}

void RefreshBotSight(sPlayerSlot& slot) {
  cHumanControl* viewer = ViewerOf(slot);
  if (!viewer || !slot.bot) return;
  u32 ids[SIGHT_QUERY_MAXIMUM];

  int n = Query(viewer, BOT_SOLDIER_CONES, PH_TYPE_HUMAN, ids, SIGHT_QUERY_MAXIMUM, TeamMates(slot));
  for (u8& seen : slot.seenSoldiers) seen = 0;
  MarkSoldiers(slot.seenSoldiers, ids, n);

  n = Query(viewer, BOT_VEHICLE_CONES, PH_TYPE_CAR, ids, SIGHT_QUERY_MAXIMUM);
  for (int i = 0; i < n; ++i) {
    const int number = TaggedNumber(ids[i], GAME_ID_VEHICLE);
    slot.seenVehicles[i] = number > 0 ? cBase::FindVehicleByObjectNumber(number) : nullptr;
  }
  slot.seenVehicleCount = n;

  // Only the green side hunts HK machines. The HK's game id carries its object number; the table holds ten.
  if (slot.team == TEAM_GREEN) {
    constexpr int HK_SEEN = int(sizeof(slot.seenHks) / sizeof(slot.seenHks[0]));
    n = Query(viewer, BOT_HK_CONES, PH_TYPE_HK, ids, HK_SEEN);
    for (int i = 0; i < n; ++i) {
      const int number = TaggedNumber(ids[i], GAME_ID_HK);
      slot.seenHks[i] = number > 0 ? cBase::FindHkByObjectNumber(number) : nullptr;
    }
    slot.seenHkCount = n;
  }

  // The slot keeps each seen projectile's weapon type: what a bot needs to tell a grenade from a missile.
  sVisibleProjectile shots[SIGHT_QUERY_MAXIMUM];
  sSightCones cones = BOT_PROJECTILE_CONES;
  n = viewer->FindVisibleProjectiles(shots, SIGHT_QUERY_MAXIMUM, cones.count, cones.cones);
  for (int i = 0; i < n; ++i) slot.seenProjectiles[i] = shots[i].weaponType;
  slot.seenProjectileCount = n;
}
