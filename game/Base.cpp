/*
 * Owns the static tables and lists of the running game, sets them up, frees them and searches
 * them. ResetRecords builds the soldier free list, the empty player slots and the default teams,
 * but only clears the heads of the other lists; ReleaseRecords must therefore have freed those
 * before it runs again. A release in turn leaves the soldier pool without a free list until the
 * next reset. The finders and the score, view and numbering helpers work on these shared records
 * between the two.
 */
#include "game/Base.h"

#include <cstring>

#include "game/BaseWalk.h"
#include "game/ClientReader.h"
#include "game/GameGlobals.h"
#include "game/LocalRules.h"
#include "game/Missions.h"
#include "game/OwnedText.h"
#include "game/ServerReader.h"
#include "kernel/AiPlugin.h"
#include "physics/ObjectControl.h"
#include "physics/PhObject.h"

sPlayerSlot cBase::PlayerSlots[MAX_PLAYERS];
sTeamRecord cBase::Teams[TEAM_COUNT];
sSoldierRecord cBase::SoldierPool[MAX_SOLDIERS];
sSoldierRecord* cBase::FreeSoldiers = nullptr;
sBaseRecord* cBase::Bases = nullptr;
sRespawnPoint* cBase::TdmRespawnPoints = nullptr;
sBaseRecord cBase::TdmBase;
u8 cBase::TdmBaseAnnounced = 0;
sUploadStation* cBase::EnergyUploads = nullptr;
sUploadStation* cBase::WeaponUploads = nullptr;
sHkRecord* cBase::Hks = nullptr;
sMissionObjectRecord* cBase::MissionObjects = nullptr;
sCastRecord* cBase::Casts = nullptr;
sWeaponRecord* cBase::Weapons = nullptr;
sMissionTitle cBase::MissionTitles[MISSION_TITLES];
int cBase::MissionTitleCount = 0;
int cBase::ObjectivesInOrder = 0;
sPickupMarker cBase::PickupMarkers[PICKUP_MARKERS];
sSoldierRecord* cBase::LocalSoldier = nullptr;
sSoldierRecord* cBase::ViewedSoldier = nullptr;
int cBase::LocalKiller = 0;
u32 cBase::IdCounter = 0;
int cBase::SoldierObjectCounter = 1;  // the first soldier's engine object number: 0 names no object
int cBase::VehicleObjectCounter = 1;
int cBase::HkObjectCounter = 1;
int cBase::SoldiersWaiting = 0;
int cBase::SoldiersToRemove = 0;
int cBase::VehiclesWaiting = 0;
int cBase::HksWaiting = 0;
int cBase::MissionObjectsWaiting = 0;
int cBase::WeaponIndex = 0;
int cBase::CurrentGameMode = GAME_MODE_DOMINATION;
int cBase::SceneCastSet = 0;
cGameHud* cBase::Hud = nullptr;
u8 cBase::LocalSight[MAX_PLAYERS] = {};
float MoveForwardInput = 0;
float MoveSideInput = 0;

namespace {
struct sTeamText {
  const char* colour;
  const char* name;      // the spectators' own name
  const char* language;  // or the language text of the name
};
// In the order of the team ids, since ResetRecords indexes it by team. The colour literals are
// split after \xA7 because a hex escape swallows all hex digits that follow, and would take in the
// 0 of 0xFF.
constexpr sTeamText TeamTexts[TEAM_COUNT] = {
    {"\xA7"
     "0xFFFF0F0F\xA7",
     nullptr, "a08a"},
    {"\xA7"
     "0xFF0FFF0F\xA7",
     nullptr, "a07a"},
    {"\xA7"
     "0xFF7F7F7F\xA7",
     "SPECTRATOR", nullptr},
};

// Takes the head by reference and moves it on before each delete, so the owner's list ends up null
// and never points at a freed record.
void FreeVehicles(sVehicleRecord*& head) {
  while (sVehicleRecord* v = head) {
    head = v->next;
    FreeOwnedText(v->name);
    DropMinimap(v->minimap);
    delete v;
  }
}

// Returns the first match from the head; as lists are newest first, the newest record wins among
// equals.
template <typename T, typename Match>
T* FindIn(T* head, Match match) {
  for (T* r = head; r; r = r->next)
    if (match(r)) return r;
  return nullptr;
}
}  // namespace

void cBase::ResetRecords() {
  ResetServerReader();
  ForgetReleasedSoldiers();
  // Keeps the low 12 bits, so ids carry on from the last game instead of starting over, yet stay
  // small: 5000 becomes 904.
  IdCounter &= 0xFFF;
  std::memset(SoldierPool, 0, sizeof(SoldierPool));
  FreeSoldiers = nullptr;
  // Each record is pushed at the head, so the last record of the pool ends up first in the free
  // list.
  for (sSoldierRecord& s : SoldierPool) {
    s.next = FreeSoldiers;
    FreeSoldiers = &s;
  }
  LocalPlayerSlot = -1;
  std::memset(PlayerSlots, 0, sizeof(PlayerSlots));
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    // The memset left all ids 0; FindPlayerSlotById compares this field, so each slot needs its
    // own index here.
    PlayerSlots[i].id = i;
    PlayerSlots[i].team = TEAM_SPECTATOR;
  }
  for (int t = 0; t < TEAM_COUNT; ++t) {
    // A reset without a release in between (a session started again) must not lose the texts it replaces.
    FreeOwnedText(Teams[t].colour);
    FreeOwnedText(Teams[t].name);
    // Overwrites the text pointers, so both texts must be freed before this; it also clears the
    // score and the soldier list.
    Teams[t] = sTeamRecord{};
    Teams[t].id = t;
    Teams[t].colour = CopyOwnedText(TeamTexts[t].colour);
    Teams[t].name = CopyOwnedText(TeamTexts[t].name ? TeamTexts[t].name : LanguageText(TeamTexts[t].language));
  }
  LocalSoldier = nullptr;
  ViewedSoldier = nullptr;
  LocalKiller = 0;
  Bases = nullptr;
  TdmRespawnPoints = nullptr;
  TdmBase = sBaseRecord{};
  TdmBaseAnnounced = 0;
  EnergyUploads = WeaponUploads = nullptr;
  Hks = nullptr;
  MissionObjects = nullptr;
  Casts = nullptr;
  Weapons = nullptr;
  WeaponIndex = 0;
  SoldiersWaiting = SoldiersToRemove = VehiclesWaiting = HksWaiting = MissionObjectsWaiting = 0;
  ClearRequests();
  ResetMissionTitles();
  ResetMissionState();
  ResetClientReader();
  for (sPickupMarker& m : PickupMarkers) {
    m = sPickupMarker{};
    m.id = -1;
  }
}

void cBase::ReleaseRecords() {
  ++RecordGeneration;
  FreeList(EnergyUploads);
  FreeList(WeaponUploads);
  // What hangs below a base goes before the base itself, as its lists and texts can only be
  // reached through it.
  while (sBaseRecord* b = Bases) {
    Bases = b->next;
    FreeVehicles(b->vehicles);
    FreeList(b->respawnPoints);
    DropMinimap(b->minimap);
    FreeOwnedText(b->name);
    delete b;
  }
  // TdmBase is a static record and is never deleted: its vehicles are freed and the record is
  // blanked. The team-deathmatch respawn points have a list head of their own.
  FreeVehicles(TdmBase.vehicles);
  FreeList(TdmRespawnPoints);
  TdmBase = sBaseRecord{};
  TdmBaseAnnounced = 0;
  for (sTeamRecord& t : Teams) {
    FreeOwnedText(t.colour);
    FreeOwnedText(t.name);
    // The soldiers live in the pool, so only the link is dropped here; their own belongings are
    // released in the loop below.
    t.soldiers = nullptr;
  }
  // A control still bound to a pool record must neither fall as a ragdoll nor write into the cleared pool.
  for (sSoldierRecord& s : SoldierPool) {
    if (s.control) {
      // Done while the pointer is still bound, since the next call ends the binding.
      s.control->SetRagDoll(false);
      s.control->DetachPointer(reinterpret_cast<void**>(&s.control));
    }
    DropMinimap(s.minimap);
    FreeList(s.actions);
  }
  // Must follow the loop above: clearing the pool first would lose the controls, minimap entries
  // and action lists it has to release.
  std::memset(SoldierPool, 0, sizeof(SoldierPool));
  FreeSoldiers = nullptr;
  LocalSoldier = ViewedSoldier = nullptr;
  while (sHkRecord* h = Hks) {
    Hks = h->next;
    DropMinimap(h->minimap);
    delete h;
  }
  while (sCastRecord* c = Casts) {
    Casts = c->next;
    FreeOwnedText(c->name);
    FreeOwnedText(c->fpsFolder);
    FreeOwnedText(c->tpsFolder);
    delete c;
  }
  while (sWeaponRecord* w = Weapons) {
    Weapons = w->next;
    FreeOwnedText(w->name);
    delete w;
  }
  SoldiersWaiting = SoldiersToRemove = VehiclesWaiting = HksWaiting = MissionObjectsWaiting = 0;
  ClearRequests();
  ResetMissionTitles();
  ResetMissionState();
  while (sMissionObjectRecord* m = MissionObjects) {
    MissionObjects = m->next;
    FreeOwnedText(m->name);
    FreeOwnedText(m->fileName);
    DropMinimap(m->minimap);
    delete m;
  }
  // The markers are a fixed array, so only their minimap entries are released; ResetRecords blanks
  // the rest.
  for (sPickupMarker& m : PickupMarkers) DropMinimap(m.minimap);
}

sBaseRecord* cBase::FindBaseByName(const char* name) {
  if (!name) return nullptr;
  // A base without a name is passed over, as strcmp must not be given null.
  return FindIn(Bases, [&](sBaseRecord* b) { return b->name && std::strcmp(b->name, name) == 0; });
}
sBaseRecord* cBase::FindBaseById(int id) {
  return FindIn(Bases, [&](sBaseRecord* b) { return b->id == id; });
}

sSoldierRecord* cBase::FindSoldierByControl(const cObjectControl* control) {
  return FindSoldier([&](sSoldierRecord* s) { return s->control == control; });
}
sSoldierRecord* cBase::FindSoldierById(int id) {
  return FindSoldier([&](sSoldierRecord* s) { return s->id == id; });
}
sSoldierRecord* cBase::FindSoldierByObjectId(int number) {
  return FindSoldier([&](sSoldierRecord* s) { return s->objectNumber == number; });
}

sPlayerSlot* cBase::FindPlayerSlotById(int id) {
  for (sPlayerSlot& slot : PlayerSlots)
    if (slot.id == id) return &slot;
  return nullptr;
}

sHkRecord* cBase::FindHkById(int id) {
  return FindIn(Hks, [&](sHkRecord* h) { return h->id == id; });
}
sHkRecord* cBase::FindHkByObjectNumber(int number) {
  return FindIn(Hks, [&](sHkRecord* h) { return h->objectNumber == number; });
}

sVehicleRecord* cBase::FindVehicleById(int id) {
  return FindModeVehicle([&](sVehicleRecord* v) { return v->id == id; });
}
sVehicleRecord* cBase::FindVehicleByObjectNumber(int number) {
  // Only the low 8 bits of the physics object's id hold the number: an id of 0x305 matches 5. A
  // vehicle without a physics object is skipped.
  return FindModeVehicle([&](sVehicleRecord* v) { return v->physObject && int(v->physObject->id & 0xFF) == number; });
}
sVehicleRecord* cBase::FindVehicleBySceneObject(const cMatrix* slot) {
  // Compares the address, not the matrix values: two vehicles at the same place stay distinct.
  return FindModeVehicle([&](sVehicleRecord* v) { return v->matrix == slot; });
}
sRespawnPoint* cBase::FindRespawnPointById(int id) {
  sRespawnPoint* found = nullptr;
  // The callback cannot end the walk, so once a point is found the test of `found` turns the
  // remaining visits into no-ops and keeps the first match.
  ForEachModeBase([&](sVehicleRecord*, sRespawnPoint* points) {
    for (sRespawnPoint* p = points; p && !found; p = p->next)
      if (p->id == id) found = p;
  });
  return found;
}

sUploadStation* cBase::FindEnergyUpload(int id) {
  return FindIn(EnergyUploads, [&](sUploadStation* s) { return s->id == id; });
}
sUploadStation* cBase::FindWeaponUpload(int id) {
  return FindIn(WeaponUploads, [&](sUploadStation* s) { return s->id == id; });
}
sCastRecord* cBase::FindCastById(int id) {
  return FindIn(Casts, [&](sCastRecord* c) { return c->id == id; });
}
sCastRecord* cBase::FindCastByName(const char* name) {
  if (!name) return nullptr;
  return FindIn(Casts, [&](sCastRecord* c) { return std::strcmp(c->name, name) == 0; });
}
sWeaponRecord* cBase::FindWeaponById(int id) {
  return FindIn(Weapons, [&](sWeaponRecord* w) { return w->id == id; });
}
sWeaponRecord* cBase::FindWeaponByName(const char* name) {
  if (!name) return nullptr;
  return FindIn(Weapons, [&](sWeaponRecord* w) { return std::strcmp(w->name, name) == 0; });
}

int cBase::GetTeamScore(int team) { return team >= 0 && team < TEAM_COUNT ? Teams[team].score : 0; }

void cBase::AddTeamScore(int team, int points) {
  // Three teams exist: an id of 3 would name a record beyond the table.
  if (team < 0 || team >= TEAM_COUNT || points == 0) return;
  Teams[team].score += points;
  Teams[team].scoreChanged = 1;
}

void cBase::AddPlayerScore(sPlayerSlot* slot, int points) {
  if (!slot || points == 0) return;
  slot->score += points;
  slot->scoreChanged = 1;
}

// Steps along the soldier's list and, at its end, returns to the head of the team's list, so a
// team's only soldier stays in view. Without a viewed soldier, or at the end with a team id out of
// range, nothing changes.
void cBase::NextViewedSoldier() {
  sSoldierRecord* viewed = ViewedSoldier;
  if (!viewed) return;
  if (viewed->next) {
    ViewedSoldier = viewed->next;
    return;
  }
  if (viewed->team >= 0 && viewed->team < TEAM_COUNT) ViewedSoldier = Teams[viewed->team].soldiers;
}

// 0 stands both for the end of the name and for a bad index or no local player, so a reader going
// character by character stops in either case.
char cBase::GetLocalNameChar(int index) {
  if (LocalPlayerSlot < 0 || LocalPlayerSlot >= MAX_PLAYERS || index < 0 || index >= PLAYER_NAME_SIZE) return 0;
  return PlayerSlots[LocalPlayerSlot].name[index];
}

int cBase::NextSoldierObjectNumber() {
  // With at most 64 soldiers a free number among the 254 always exists.
  do {
    // Advances before testing, so the number given last is not reused until the others have had
    // their turn: from 7, with 8 taken, the result is 9.
    SoldierObjectCounter = NextObjectNumber(SoldierObjectCounter);
  } while (FindSoldierByObjectId(SoldierObjectCounter));
  return SoldierObjectCounter;
}

// The modulo turns 254 into 0, which names no object and is replaced by 1; 255 never comes out.
int NextObjectNumber(int number) {
  const int next = (number + 1) % 255;
  return next == 0 ? 1 : next;
}

bool cBase::IsPlayerInSight(int slot) { return slot >= 0 && slot < MAX_PLAYERS && LocalSight[slot] != 0; }

// The movement inputs are gathered until the next key step, so a leftover value would still move
// the soldier after the stop. Without a local soldier they are left as they are.
void cBase::StopLocalFiring() {
  if (!LocalSoldier) return;
  LocalSoldier->primaryFire = 0;
  LocalSoldier->secondaryFire = 0;
  MoveForwardInput = 0;
  MoveSideInput = 0;
}

void cBase::DrawAi() {
  if (AiPlugin) AiPlugin->Draw();
}
