/*
 * Turns weapon names, mounted guns and move directions into animation state ids by way of constant
 * tables. Names go through a first-match substring search that stops at the row with id -1;
 * directions go through a largest-dot-product search over a counted table. A name lookup yields a
 * base id, to which an eHandState or eGunState offset is added. The registration list is generated
 * from the same tables, so its running ids must agree with the bases the lookups return.
 */
#include "world/SoldierAnimStates.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/GameRecords.h"

// The HAND_M4 rows must stay together and in eHandState order, because SoldierAnimStateList copies
// 18 rows from the first of them as the pattern for the later weapons. An id is not a row index:
// JUMP has id 38 but sits at row 22.
const sSoldierAnimState SoldierAnimStates[] = {
    {0, "IDLE"},
    {1, "DEATH"},
    {2, "CROUCH_DEATH"},
    {3, "LAY_DEATH"},
    {4, "RIGHT_STEP"},
    {5, "LEFT_STEP"},
    {6, "WALK"},
    {7, "WALK_45_LEFT"},
    {8, "WALK_45_RIGHT"},
    {9, "BACK_WALK"},
    {10, "BACK_WALK_45_LEFT"},
    {11, "BACK_WALK_45_RIGHT"},
    {12, "STRAFE_LEFT_WALK"},
    {13, "STRAFE_RIGHT_WALK"},
    {14, "RUNNING"},
    {15, "RUNNING_45_LEFT"},
    {16, "RUNNING_45_RIGHT"},
    {17, "BACK_RUNNING"},
    {18, "BACK_RUNNING_45_LEFT"},
    {19, "BACK_RUNNING_45_RIGHT"},
    {20, "STRAFE_LEFT_RUNNING"},
    {21, "STRAFE_RIGHT_RUNNING"},
    {38, "JUMP"},
    {39, "SIT"},
    {40, "DRIVER"},
    {41, "PASSENGER"},
    {22, "CROUCH_IDLE"},
    {23, "CROUCH"},
    {24, "CROUCH_BACK"},
    {25, "CROUCH_LEFT"},
    {26, "CROUCH_RIGHT"},
    {30, "CROUCH_45_RIGHT"},
    {29, "CROUCH_45_LEFT"},
    {28, "CROUCH_BACK_45_RIGHT"},
    {27, "CROUCH_BACK_45_LEFT"},
    {32, "LAY_UPDOWN"},
    {33, "LAY_IDLE"},
    {34, "LAY_WALK"},
    {35, "LAY_BACKWALK"},
    {36, "LAY_LEFT"},
    {37, "LAY_RIGHT"},
    {31, "UPDOWN"},
    {42, "IDLE_M47"},
    {43, "UPDOWN_M47"},
    {44, "HANDS_M47"},
    {45, "LEFT_M47"},
    {46, "RIGHT_M47"},
    {47, "IDLE_M2_360"},
    {48, "UPDOWN_M2_360"},
    {49, "HANDS_M2_360"},
    {50, "LEFT_M2_360"},
    {51, "RIGHT_M2_360"},
    {57, "IDLE_M2_60"},
    {58, "UPDOWN_M2_60"},
    {59, "HANDS_M2_60"},
    {60, "LEFT_M2_60"},
    {61, "RIGHT_M2_60"},
    {67, "IDLE_M60_60"},
    {68, "UPDOWN_M60_60"},
    {69, "HANDS_M60_60"},
    {70, "LEFT_M60_60"},
    {71, "RIGHT_M60_60"},
    {52, "IDLE_M2_60_STAND"},
    {53, "UPDOWN_M2_60_STAND"},
    {54, "HANDS_M2_60_STAND"},
    {55, "LEFT_M2_60_STAND"},
    {56, "RIGHT_M2_60_STAND"},
    {62, "IDLE_M60_60_STAND"},
    {63, "UPDOWN_M60_60_STAND"},
    {64, "HANDS_M60_60_STAND"},
    {65, "LEFT_M60_60_STAND"},
    {66, "RIGHT_M60_60_STAND"},
    {72, "IDLE_W25_360"},
    {73, "UPDOWN_W25_360"},
    {74, "HANDS_W25_360"},
    {75, "LEFT_W25_360"},
    {76, "RIGHT_W25_360"},
    {77, "IDLE_W25_60"},
    {78, "UPDOWN_W25_60"},
    {79, "HANDS_W25_60"},
    {80, "LEFT_W25_60"},
    {81, "RIGHT_W25_60"},
    {82, "HAND_M4_IDLE"},
    {83, "HAND_M4_WALK"},
    {84, "HAND_M4_RUNNING"},
    {85, "HAND_M4_FIRE"},
    {86, "HAND_M4_CHANGE_GO"},
    {87, "HAND_M4_CHANGE_BACK"},
    {88, "HAND_M4_RELOAD"},
    {89, "HAND_M4_LAY_IDLE"},
    {90, "HAND_M4_LAY_WALK"},
    {91, "HAND_M4_LAY_BACKWALK"},
    {92, "HAND_M4_LAY_LEFT"},
    {93, "HAND_M4_LAY_RIGHT"},
    {94, "HAND_M4_LAY_FIRE"},
    {95, "HAND_M4_LAY_CHANGE_GO"},
    {96, "HAND_M4_LAY_CHANGE_BACK"},
    {97, "HAND_M4_LAY_RELOAD"},
    {98, "HAND_M4_SECOUNDARY_FIRE"},
    {99, "HAND_M4_LAY_SECOUNDARY_FIRE"},
    {-1, "END"},
};

// Bases are 82 + 18 * row, so RSB80 at row 23 has 496; a row inserted in the middle would shift
// the generated ids of the weapons after it. T_RSB80 has to precede RSB80, since its name contains
// the shorter one and the first match wins.
const sSoldierAnimState HandWeaponTable[] = {
    {82, "M4"},        {100, "G3"},          {118, "M134"},   {136, "M249_SAW"}, {154, "M47"},     {172, "M82A1"},
    {190, "WM25"},     {208, "T_RSB80"},     {226, "SMAW"},   {244, "WM20"},     {262, "XM29"},    {280, "DESERTEAGLE"},
    {298, "PROXY"},    {316, "EMP"},         {334, "GRENADE"}, {352, "PLASTIC"}, {370, "MEDKIT"},  {388, "AMMOPACK"},
    {406, "Gorran"},   {424, "VORNCANNON"},  {442, "T_AMMO"}, {460, "FK0"},      {478, "FK1"},     {496, "RSB80"},
    {-1, "END"},
};

// The _Stand rows come ahead of their shorter forms: otherwise a name holding M2_60_Stand would
// match M2_60 and give 57 instead of 52.
const sSoldierAnimState GunTable[] = {
    {42, "M47"},          {47, "M2_360"}, {52, "M2_60_Stand"}, {57, "M2_60"},   {62, "M60_60_Stand"},
    {67, "M60_60"},       {72, "W25_360"}, {77, "W25_60"},     {82, "HK_TANK"}, {-1, "END"},
};

namespace {

constexpr sDirectionState kRunning[] = {
    {14, 0, 0, -1}, {15, 1, 0, -1}, {16, -1, 0, -1}, {17, 0, 0, 1},
    {18, 1, 0, 1},  {19, -1, 0, 1}, {20, 1, 0, 0},   {21, -1, 0, 0},
};
constexpr sDirectionState kWalking[] = {
    {6, 0, 0, -1}, {7, 1, 0, -1}, {8, -1, 0, -1}, {9, 0, 0, 1},
    {10, 1, 0, 1}, {11, -1, 0, 1}, {12, 1, 0, 0}, {13, -1, 0, 0},
};
constexpr sDirectionState kCrouching[] = {
    {23, 0, 0, -1}, {27, 1, 0, -1}, {28, -1, 0, -1}, {24, 0, 0, 1},
    {29, 1, 0, 1},  {30, -1, 0, 1}, {25, 1, 0, 0},   {26, -1, 0, 0},
};
constexpr sDirectionState kLying[] = {{34, 0, 0, -1}, {35, 0, 0, 1}, {36, 1, 0, 0}, {37, -1, 0, 0}};
// These are offsets from a weapon's hand base, not ids as in the tables above: moving forward with
// G3, base 100, gives 100 + 8 = 108.
constexpr sDirectionState kLyingHands[] = {{8, 0, 0, -1}, {9, 0, 0, 1}, {10, 1, 0, 0}, {11, -1, 0, 0}};

template <size_t N>
constexpr sDirectionTable Table(const sDirectionState (&rows)[N]) {
  return {rows, int(N)};
}

// Looks for the row's name inside the given one, with case respected, so extra text around it does
// no harm. No searched row has base 0, which leaves 0 free to mean no match.
int SearchTable(const sSoldierAnimState* table, const char* name) {
  if (!name) return 0;
  for (int i = 0; table[i].id != -1; ++i)
    if (std::strstr(name, table[i].name)) return table[i].id;
  return 0;
}

cVector Normalised(const cVector& v) {
  // A near-zero vector becomes exactly zero instead of being divided by its tiny length.
  const float len = v.Len();
  return len < 1e-10f ? cVector(0, 0, 0) : v * (1.0f / len);
}

}  // namespace

const sDirectionTable RunningDirections = Table(kRunning);
const sDirectionTable WalkingDirections = Table(kWalking);
const sDirectionTable CrouchingDirections = Table(kCrouching);
const sDirectionTable LyingDirections = Table(kLying);
const sDirectionTable LyingHandDirections = Table(kLyingHands);

// Every soldier asks for its weapon's hand base on every frame, by the same few names (the weapon records'), and the
// table search is a string search per row. The answers are kept by the name's address, checked against a copy of
// the text: the memory may hold another name later.
int HandStateBaseOf(const char* name) {
  if (!name) return 0;
  struct sKnownName {
    // Null marks an unused slot; text and base hold meaning only once this is set.
    const char* at = nullptr;
    char text[24];
    int base;
  };
  constexpr size_t SLOTS = 64;  // a power of two
  // One cache per thread, so lookups need no lock.
  thread_local sKnownName known[SLOTS];
  // Dropping three address bits and masking picks the slot: 0x1048 >> 3 is 0x209, and & 63 gives
  // 9. Names 512 bytes apart share a slot and evict each other, which costs a new search but never
  // a wrong base.
  sKnownName& slot = known[(reinterpret_cast<uintptr_t>(name) >> 3) & (SLOTS - 1)];
  if (slot.at == name && std::strcmp(slot.text, name) == 0) return slot.base;
  const int base = SearchTable(HandWeaponTable, name);
  const size_t length = std::strlen(name);
  // A name of 24 characters or more does not fit with its terminator, so it is searched on every
  // call and the slot keeps its earlier entry.
  if (length < sizeof slot.text) {
    std::memcpy(slot.text, name, length + 1);
    slot.at = name;
    slot.base = base;
  }
  return base;
}

int CurrentHandStateBase(const sSoldierRecord* record) {
  if (!record || record->currentWeapon < 0 || record->currentWeapon >= WEAPON_PAIRS) return 0;
  const sWeaponRecord* weapon = record->weapons[record->currentWeapon].weapon;
  return weapon ? HandStateBaseOf(weapon->name) : 0;
}

int GunStateBaseOf(const sSoldierRecord* record) {
  if (!record || !record->vehicle || !record->vehicle->weapon) return 0;
  return SearchTable(GunTable, record->vehicle->weapon->name);
}

int BestMatch(const sDirectionTable& table, const cVector& direction) {
  const cVector d = Normalised(direction);
  float best = -10.0f;
  // Read before the loop, so a table needs at least one row.
  int state = table.rows[0].state;
  for (int i = 0; i < table.count; ++i) {
    const sDirectionState& row = table.rows[i];
    // Diagonal rows have length 1.41 and must be scaled: unscaled, (1, 0, -1) would score 1
    // against straight ahead, as much as the forward row itself.
    const float product = Normalised(cVector(row.x, row.y, row.z)).Dotproduct(d);
    // With >=, direction (1, 0, -1) on the lying table scores 0.71 for both 34 and 36 and returns
    // 36. A zero direction scores 0 everywhere and returns the last row.
    if (product >= best) {
      best = product;
      state = row.state;
    }
  }
  return state;
}

std::vector<std::pair<int, std::string>> SoldierAnimStateList() {
  std::vector<std::pair<int, std::string>> list;
  int m4 = -1;
  for (int i = 0; SoldierAnimStates[i].id != -1; ++i) {
    list.emplace_back(SoldierAnimStates[i].id, SoldierAnimStates[i].name);
    // Keeps the row index, not the id, of the first HAND_M4 row.
    if (m4 < 0 && std::strstr(SoldierAnimStates[i].name, "HAND_M4")) m4 = i;
  }
  int id = SOLDIER_BASE_STATES;
  // Starts at row 1 because the M4 states are already in the list. Each weapon takes 18 ids, so G3
  // gets 100 to 117 and M134 starts at 118, its base in HandWeaponTable; "HAND_M4_IDLE" becomes
  // "HAND_G3_IDLE".
  for (int w = 1; m4 >= 0 && HandWeaponTable[w].id != -1; ++w)
    for (int k = 0; k < SOLDIER_HAND_STATES && SoldierAnimStates[m4 + k].id != -1; ++k)
      list.emplace_back(id++, std::string("HAND_") + HandWeaponTable[w].name +
                                  (SoldierAnimStates[m4 + k].name + SOLDIER_HAND_PREFIX));
  list.emplace_back(-1, "END");
  return list;
}
