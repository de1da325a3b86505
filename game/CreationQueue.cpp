// The game side of the world-object exchange with the scene task: at most one request of each kind in flight, the
// replies that bind world objects to records, and the first "everything built" that tells the network this machine
// is ready.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/BaseWalk.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/LocalControls.h"
#include "game/OwnedText.h"
#include "game/RecordList.h"
#include "game/Server.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "network/Comm.h"
#include "physics/CarControl.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "physics/PhTurretCar.h"
#include "platform/win/Path.h"
#include "world/Gamma.h"
#include "world/WorldRequest.h"

sWorldRequest cBase::SoldierRequest;
sWorldRequest cBase::VehicleRequest;
sWorldRequest cBase::HkRequest;
sMissionObjectRequest cBase::MissionObjectRequest;

namespace {
constexpr float PARKED = -100000.0f;     // where a soldier without a respawn point waits
constexpr float SEAT_REACH = 100.0f;     // a seat locator this close to the body's origin on some axis exists
constexpr int SEAT_LOCATOR = 8;          // locator of seat 0
constexpr int MINIMAP_SOLDIER = 2;
constexpr float START_ZOOM_SCOPED = 0.5f;  // the red team's and class 7's start zoom limit

// The minimap icon of a vehicle by its name: first the exact names, then the parts of the lower-cased name, in
// this order; the first match wins.
struct sIconName {
  const char* name;
  int kind;
};
constexpr sIconName ExactIconNames[] = {{"Hmlav", 5}, {"HMLAV_CRS", 5}, {"Hmlav_m2", 5}, {"HMLAV_TOW", 5}};
constexpr sIconName IconNameParts[] = {{"apc", 12},     {"car", 13},           {"dpv", 9},    {"hk_tank", 10},
                                       {"pickup", 11},  {"policecar", 13},     {"t_transporter", 7},
                                       {"truck", 6},    {"gunbase", 1}};
constexpr int OTHER_VEHICLE_ICON = 14;

// Fills the request of one kind, counts the record as no longer waiting and sends the request on its way.
void SendRequest(sWorldRequest& request, u32 event, int id, void* record, const char* folder, const char* name,
                 int& waiting) {
  request.id = id;
  std::snprintf(request.path, sizeof(request.path), "%s%s", folder ? folder : "", name ? name : "");
  request.record = record;
  --waiting;
  cGameEngine::AddEvent(event, &request);
}

template <typename T>
T* FirstWaiting(T* head) {
  for (T* r = head; r; r = r->next)
    if (r->state == RECORD_WAITING) return r;
  return nullptr;
}

sSoldierRecord* FirstSoldierIn(int state) {
  return FindSoldier([&](sSoldierRecord* s) { return s->state == state; });
}

sVehicleRecord* FirstWaitingVehicle() {
  if (cBase::CurrentGameMode == GAME_MODE_TDM) return FirstWaiting(cBase::TdmBase.vehicles);
  for (sBaseRecord* b = cBase::Bases; b; b = b->next)
    if (sVehicleRecord* v = FirstWaiting(b->vehicles)) return v;
  return nullptr;
}

void RequestSoldierRemoval(sSoldierRecord* s) {
  SendRequest(cBase::SoldierRequest, EV_GAME_DELETE_SOLDIER, s->id, s, nullptr, nullptr, cBase::SoldiersToRemove);
}

// Everything waiting has been built for the first time: the session goes on, and the network learns that this
// machine is ready.
void WorldReadyStep() {
  cBase::WorldReady = 1;
  cGameEngine::AddEvent(EV_SESSION_WORLD_READY, reinterpret_cast<void*>(intptr_t(cBase::GameOverFlag)));
  logWrite("---\tWorld ready.");
  if (!IsServer) {
    SendSceneReady();
  } else {
    const cNetworkSend* record = cGameEngine::NetworkRecord();
    if (record && record->ServerActive && record->Session) record->Session->server.MapLoadingDone();
    if (LocalPlayerSlot >= 0 && ServerHub) ServerHub->EnableClient(LocalPlayerSlot);
  }
  cGameEngine::AddEvent(EV_SESSION_PHYSICS_READY, nullptr);
}

// The view of the local soldier as a new soldier starts it.
void StartLocalView(sSoldierRecord* s) {
  const bool scoped = s->team == TEAM_RED || s->castClass == 7;
  GammaEnabled = 1;
  ZoomMode = SavedZoomMode = ReloadViewActive = 0;
  VisionModeOn = HudVisionFlag = 0;
  VisionRestorePending = 0;
  ViewZoom = 1.0f;
  TargetZoom = scoped ? START_ZOOM_SCOPED : 1.0f;
  if (scoped) SetGammaMode(s->castClass == 9 ? GAMMA_MODE_GORRAN : GAMMA_MODE_SYNTHAR);
}

// Where a soldier goes: its respawn point, or parked out of the world without one; false when its point is gone.
bool SoldierPlace(const sSoldierRecord* s, cVector& position, cVector& direction) {
  position.Set(PARKED, PARKED, PARKED);
  direction.Set(-1, 0, 0);
  if (s->respawnPointId == 0) return true;
  const sRespawnPoint* point = cBase::FindRespawnPointById(s->respawnPointId);
  if (!point) return false;
  position = point->position;
  direction = point->direction;
  return true;
}

void PlaceSoldier(sSoldierRecord* s) {
  cVector position, direction;
  if (!SoldierPlace(s, position, direction)) return;
  if (cHumanControl* human = dynamic_cast<cHumanControl*>(s->control)) {
    human->Place(position, direction);
  } else if (s->control) {
    s->control->Place(position, direction);
  }
}

int SeatMaskOf(const cObjectControl* control) {
  int mask = 0;
  for (int seat = 0; seat < CAR_SEATS; ++seat) {
    cVector position(0, 0, 0), direction(0, 0, 0);
    control->GetLocator(SEAT_LOCATOR + seat, position, direction);
    if (std::fabs(position.x) < SEAT_REACH || std::fabs(position.y) < SEAT_REACH ||
        std::fabs(position.z) < SEAT_REACH)
      mask |= CarSeatBit(seat);
  }
  return mask;
}

// Drops every pointer other records keep to a vehicle or HK record that is about to be freed.
void ForgetVehicle(const sVehicleRecord* v) {
  ForEachSoldier([&](sSoldierRecord* s) {
    if (s->vehicle != v) return;
    s->vehicle = nullptr;
    s->inVehicle = 0;
  });
  for (sPlayerSlot& slot : cBase::PlayerSlots)
    for (sVehicleRecord*& seen : slot.seenVehicles)
      if (seen == v) seen = nullptr;
}
void ForgetHk(const sHkRecord* h) {
  for (sPlayerSlot& slot : cBase::PlayerSlots)
    for (sHkRecord*& seen : slot.seenHks)
      if (seen == h) seen = nullptr;
}
int VehicleIconKind(const char* name) {
  if (!name) name = "";
  for (const sIconName& n : ExactIconNames)
    if (platform::EqualNoCase(n.name, name)) return n.kind;
  char lower[256];
  size_t i = 0;
  for (; name[i] && i + 1 < sizeof(lower); ++i) lower[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
  lower[i] = 0;
  for (const sIconName& n : IconNameParts)
    if (std::strstr(lower, n.name)) return n.kind;
  return OTHER_VEHICLE_ICON;
}

}  // namespace

void cBase::ClearRequests() {
  SoldierRequest = sWorldRequest{};
  VehicleRequest = sWorldRequest{};
  HkRequest = sWorldRequest{};
  MissionObjectRequest = sMissionObjectRequest{};
}

void cBase::RequestSoldier(sSoldierRecord* s) {
  if (!s) return;
  // Built where it will be placed: a body built anywhere else stands there for a step, in the way of shots.
  cVector direction;
  if (!SoldierPlace(s, SoldierRequest.start, direction)) SoldierRequest.start.Set(PARKED, PARKED, PARKED);
  SendRequest(SoldierRequest, EV_GAME_CREATE_SOLDIER, s->id, s, s->cast ? s->cast->tpsFolder : nullptr, nullptr,
              SoldiersWaiting);
}

void cBase::RequestVehicle(sVehicleRecord* v) {
  if (v) SendRequest(VehicleRequest, EV_GAME_CREATE_VEHICLE, v->id, v, "Vehicles\\", v->name, VehiclesWaiting);
}

void cBase::RequestHk(sHkRecord* h) {
  if (h) SendRequest(HkRequest, EV_GAME_CREATE_HK, h->id, h, "Vehicles\\HK", nullptr, HksWaiting);
}

void cBase::RequestMissionObject(sMissionObjectRecord* m) {
  if (!m) return;
  MissionObjectRequest.id = m->id;
  MissionObjectRequest.record = m;
  --MissionObjectsWaiting;
  cGameEngine::AddEvent(EV_GAME_CREATE_MISSION_OBJECT, &MissionObjectRequest);
}

void cBase::ProcessCreationQueue() {
  if (!SceneLoaded || !SceneStateLoaded) return;
  if (SoldierRequest.id == 0) {
    if (SoldiersWaiting > 0) {
      if (sSoldierRecord* s = FirstSoldierIn(RECORD_WAITING)) RequestSoldier(s);
    } else if (SoldiersToRemove > 0) {
      if (sSoldierRecord* s = FirstSoldierIn(RECORD_TO_REMOVE)) RequestSoldierRemoval(s);
    }
  }
  if (VehiclesWaiting > 0 && VehicleRequest.id == 0)
    if (sVehicleRecord* v = FirstWaitingVehicle()) RequestVehicle(v);
  if (HksWaiting > 0 && HkRequest.id == 0)
    if (sHkRecord* h = FirstWaiting(Hks)) RequestHk(h);
  if (MissionObjectsWaiting > 0 && MissionObjectRequest.id == 0)
    if (sMissionObjectRecord* m = FirstWaiting(MissionObjects)) RequestMissionObject(m);
  const bool pending =
      SoldierRequest.id != 0 || VehicleRequest.id != 0 || HkRequest.id != 0 || MissionObjectRequest.id != 0;
  if (!pending && VehiclesWaiting <= 0 && HksWaiting <= 0 && MissionObjectsWaiting <= 0 && !WorldReady)
    WorldReadyStep();
}

void cBase::OnSoldierCreated() {
  sSoldierRecord* s = SoldierRequest.id != 0 ? FindSoldierById(SoldierRequest.id) : nullptr;
  SoldierRequest.id = 0;
  if (!s) return;
  if (s->state == RECORD_RELEASED) {
    // Released while its world object was being built: the object goes again.
    s->state = RECORD_TO_REMOVE;
    ++SoldiersToRemove;
    return;
  }
  if (s->state == RECORD_WAITING) {
    s->state = RECORD_BUILT;
    if (IsServer && ServerHub) ServerHub->AddSoldierToManagers(s->objectNumber);
  }
  PlaceSoldier(s);
  if (!s->remote && s->control) s->control->ForceNetRefresh();
  const bool local = LocalSoldier && LocalSoldier->id == s->id;
  if (local) {
    s->stance = cVariables::GetInt("Controls.AutoRun") != 0 ? 1 : 0;
    if (cHumanControl* human = dynamic_cast<cHumanControl*>(s->control)) human->SetMoveMode(s->stance);
    StartLocalView(s);
    InitLocalControls();
  }
  DropMinimap(s->minimap);
  if (Hud) s->minimap = Hud->AddMinimapObject(MINIMAP_SOLDIER, local, s->team, false, cVector(0, 0, 0));
}

void RecivePlayerDeletingInfo(int id) {
  if (sSoldierRecord* s = id != 0 ? cBase::FindSoldierById(id) : nullptr) {
    const int team = s->team;
    if (team < 0 || team >= TEAM_COUNT)
      logWrite("***\tRecivePlayerDeletingInfo Soldier (GUID:%d 0x%x) team (%d) not found.", 0,
               cBase::SoldierRequest.id, team);
    ReleaseSoldierRecord(s);
  }
  cBase::SoldierRequest.id = 0;
}

void cBase::OnVehicleCreated() {
  sVehicleRecord* v = VehicleRequest.id != 0 ? FindVehicleById(VehicleRequest.id) : nullptr;
  const int id = VehicleRequest.id;
  VehicleRequest.id = 0;
  if (!v) return;
  if (!v->physObject) {
    logWrite("***\tcBase::OnVehicleCreated: vehicle %d (%s) came without a world object; it stays unbuilt.", id,
             v->name ? v->name : "");
    return;
  }
  if (v->state == RECORD_WAITING) v->state = RECORD_BUILT;
  // A turret body turns where its gun is drawn: from the vehicle's fixed weapon heading.
  if (auto* turretCar = dynamic_cast<cPhTurretCar*>(v->physObject)) turretCar->SetWeaponHeading(v->weaponHeading);
  cObjectControl* control = v->physObject->GetControl();
  if (!control) return;
  if (v->alive) {
    control->Place(v->spawnPosition, v->spawnDirection);
  } else if (cCarControl* car = dynamic_cast<cCarControl*>(control)) {
    car->SetActive(false, false);
    car->StopEngine();
  }
  control->SetNETMAIN(IsServer != 0);
  // The level's AvailableSeats limits the seats; the body's seat locators may only take more away. A vehicle
  // registered without a limit (0) gets every seat its locators give.
  const int offered = SeatMaskOf(control);
  v->seatMask = v->seatMask != 0 ? v->seatMask & offered : offered;
  DropMinimap(v->minimap);
  if (Hud) v->minimap = Hud->AddMinimapObject(VehicleIconKind(v->name), false, v->ownerTeam, false, v->spawnPosition);
}

void cBase::OnVehicleDeleted(int id) {
  sVehicleRecord* found = nullptr;
  sVehicleRecord** head = nullptr;
  ForEachModeBase([&](sVehicleRecord*& vehicles, sRespawnPoint*) {
    for (sVehicleRecord* v = vehicles; v && !found; v = v->next)
      if (v->id == id) found = v, head = &vehicles;
  });
  if (!found) {
    VehicleRequest.id = 0;
    return;
  }
  UnlinkFromList(*head, found);
  ForgetVehicle(found);
  DropMinimap(found->minimap);
  FreeOwnedText(found->name);
  delete found;
}

void cBase::OnHkCreated() {
  sHkRecord* h = HkRequest.id != 0 ? FindHkById(HkRequest.id) : nullptr;
  HkRequest.id = 0;
  if (h && h->state == RECORD_WAITING) h->state = RECORD_BUILT;
}

void cBase::OnHkDeleted(int id) {
  sHkRecord* h = FindHkById(id);
  if (!h) {
    HkRequest.id = 0;
    return;
  }
  UnlinkFromList(Hks, h);
  ForgetHk(h);
  DropMinimap(h->minimap);
  delete h;
}

void cBase::OnMissionObjectCreated() {
  sMissionObjectRecord* m = nullptr;
  for (sMissionObjectRecord* r = MissionObjects; r && !m && MissionObjectRequest.id != 0; r = r->next)
    if (r->id == MissionObjectRequest.id) m = r;
  MissionObjectRequest.id = 0;
  if (m && m->state == RECORD_WAITING) m->state = RECORD_BUILT;
}

void cBase::OnMissionObjectDeleted(int id) {
  sMissionObjectRecord* m = nullptr;
  for (sMissionObjectRecord* r = MissionObjects; r && !m; r = r->next)
    if (r->id == id) m = r;
  if (!m) {
    MissionObjectRequest.id = 0;
    return;
  }
  UnlinkFromList(MissionObjects, m);
  DropMinimap(m->minimap);
  FreeOwnedText(m->name);
  FreeOwnedText(m->fileName);
  delete m;
}
