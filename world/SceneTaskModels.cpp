// The scene task's casts and weapon models, and the find and release operations of its vehicle, HK and
// mission-object slots.
#include <cstdio>
#include <cstring>
#include <string>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "game/GameNames.h"
#include "game/GameRecords.h"
#include "kernel/FileManager.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "menus/GameMenu.h"
#include "world/SceneTask.h"

namespace {

// Cast folders, weapon and vehicle names reach a client from the server: each becomes part of a path only when it
// passes the one name rule. An empty name is refused like a missing file.
bool UsableName(const char* text, eGameNameKind kind, const char* who) {
  if (!text || !*text) {
    logWrite("***\t%s: empty name refused", who);
    return false;
  }
  return CheckGameName(text, kind, who);
}

// A cast's folder as the cast record keeps it: "CA\\" + the view folder the server named + "\\".
bool UsableCastFolder(const char* folder) {
  // The length test comes first so that the first three characters can be read and `folder + 3`
  // points at worst at the terminator. The bare folder "CA\" passes these tests and is refused
  // further down, because its view name is empty.
  if (!folder || std::strlen(folder) < 3 || folder[0] != 'C' || folder[1] != 'A' ||
      (folder[2] != '\\' && folder[2] != '/')) {
    logWrite("***\tAttachCastModel: bad cast folder refused");
    return false;
  }
  std::string view(folder + 3);
  while (!view.empty() && (view.back() == '\\' || view.back() == '/')) view.pop_back();
  return UsableName(view.c_str(), GAME_NAME_PATH, "AttachCastModel");
}

// Level of detail chosen mesh by mesh, not for the instance as a whole.
void SetPerMeshLod(cObject* model) {
  if (auto* primitive = dynamic_cast<cPrimitive*>(model)) primitive->directDraw = 1;
}

// Falls back to the `.sca` file both when no `.lod` exists and when the one found fails to load,
// so null means that neither gave a model.
cObject* PrecacheEither(const std::string& base) {
  const std::string lod = base + ".lod";  // tried first, where a model has one
  cObject* model = cFileManager::Exists(lod.c_str()) ? cObjectFactory::Precache(lod.c_str()) : nullptr;
  return model ? model : cObjectFactory::Precache((base + ".sca").c_str());
}

cObject* CreateEither(const std::string& base) {
  const std::string lod = base + ".lod";  // tried first, where a model has one
  cObject* model = cFileManager::Exists(lod.c_str()) ? cObjectFactory::CreateObject(lod.c_str(), 0, true) : nullptr;
  return model ? model : cObjectFactory::CreateObject((base + ".sca").c_str(), 0, false);
}

// Linear search over one int field picked by a member pointer, which lets one template serve the
// id and key lookups of three slot tables. The lowest index wins when several slots match, and a
// null table gives null like a failed search.
template <class T>
T* FindSlot(T* slots, int count, int T::*field, int value) {
  if (!slots) return nullptr;
  for (int i = 0; i < count; ++i)
    if (slots[i].*field == value) return &slots[i];
  return nullptr;
}

}  // namespace

// A format with a single `%s` ignores `b`, and `snprintf` cuts a text longer than `loadingText`.
// The finished text goes to the menu as an argument of "%s", so a percent sign inside a name isn't
// read as a format.
void cSceneTask::ShowLoadingText(const char* format, const char* a, const char* b) {
  std::snprintf(loadingText, sizeof loadingText, format, a, b);
  if (cGameMenu* menu = GetMenu()) menu->ShowLoadingText("%s", loadingText);
}

bool cSceneTask::PrecacheCastView(const char* cast, const char* view) {
  const std::string folder = std::string("CA\\Casts/") + cast + "/" + view + "\\";
  cObject* model = PrecacheEither(folder + "model");
  auto* primitive = dynamic_cast<cPrimitive*>(model);
  if (!primitive) return false;
  SetPerMeshLod(primitive);
  auto* controller = new cSoldierAnimController;
  controller->Reset();
  primitive->AttachController(controller);
  controller->AttachTemplate(primitive);
  // `LoadCast` writes the zone factors to the bones of the model set by `AttachTemplate`, so
  // swapping the two lines would leave the bones without their factors.
  controller->LoadCast((folder + "anim.lib").c_str(), cast);
  casts = new sCastNode{controller, casts};
  return true;
}

void cSceneTask::PrecacheCast(const char* cast) {
  if (!UsableName(cast, GAME_NAME_PLAIN, "PrecacheCast")) return;
  if (std::strstr(cast, "Brannoc"))
    ShowLoadingText("%s", LanguageText("u139"));
  else
    ShowLoadingText("%s %s...", LanguageText("u140"), cast);
  if (!PrecacheCastView(cast, "Fps")) logWrite("***\tCan't precache the '%s' cast fps model!", cast);
  if (!PrecacheCastView(cast, "Tps")) logWrite("***\tCan't precache the '%s' cast tps model!", cast);
}

// Binds a player slot to a new clone and brings it to a neutral start. On failure the slot ends
// with a null model and id -1, so the id set at the top holds only after success.
void cSceneTask::AttachCastModel(const char* folder, const char*, sScenePlayer* slot, int id) {
  if (!slot) return;
  slot->id = id;
  cObject* model = UsableCastFolder(folder) ? CreateEither(std::string(folder) + "model")
                                                                          : nullptr;
  auto* primitive = dynamic_cast<cPrimitive*>(model);
  if (!primitive || !primitive->GetCloned()) {
    // Only a clone shares the cast's template; anything else is not ours to keep.
    if (model) ReleaseModel(model);
    slot->model = nullptr;
    slot->id = -1;
    return;
  }
  slot->model = primitive;
  SetPerMeshLod(primitive);
  slot->controller.Reset();
  slot->controller.AttachModel(primitive);
  // Weapon models come when the soldier first takes each weapon in hand (HeldWeaponModel).
  ReleaseSoldierWeapons(*slot);
  for (sShotStatistics& statistics : slot->statistics) statistics.key = -1;
  slot->created = cGameEngine::GetSimulatedTime();
  const cVector away(SCENE_OUT_OF_SIGHT, SCENE_OUT_OF_SIGHT, SCENE_OUT_OF_SIGHT);
  cMatrix body;
  body.Ident();
  body.SetTranslate(away);
  slot->controller.SetBodyMatrix(body);
  slot->position = away;
  slot->controller.SetAimPitch(0);
  slot->controller.SetYaw(0);
  slot->controller.SetVelocity(cVector(0, 0, 0));
  slot->controller.SetMoving(false);
  // The last argument is `instant`: it makes the blend times 0, so the first pose is complete at
  // once. With a null record `Animate` returns without posing.
  slot->controller.Animate(slot->record, true, false, true);
  primitive->Update();
  slot->lastDrawTime = cGameEngine::GetSimulatedTime();
}

sWeaponModel* cSceneTask::LoadWeaponModel(const char* name, const char* displayText, int projectileId) {
  if (!name) return nullptr;
  ShowLoadingText("%s %s...", LanguageText("u140"), displayText ? displayText : name);
  if (!UsableName(name, GAME_NAME_PLAIN, "LoadWeaponModel")) return nullptr;
  auto* primitive = dynamic_cast<cPrimitive*>(PrecacheEither(std::string("Weapons\\") + name + "\\model"));
  if (!primitive) return nullptr;  // nobody would keep a record without a model
  auto* record = new sWeaponModel;
  record->model = primitive;
  SetPerMeshLod(primitive);
  record->controller.ClearReload();
  // The model stores the address of a member of `record`, so the record has to stay at that
  // address until `ReleaseWeaponModel` has detached the controller.
  primitive->AttachController(&record->controller);
  record->controller.AttachTemplate(primitive);
  record->controller.LoadAnimations((std::string("Weapons/") + name + "\\anim.lib").c_str());
  record->next = weaponModels;
  weaponModels = record;
  record->projectileId = projectileId;
  record->bulletsModel =
      projectileId == -1 ? nullptr : cObjectFactory::Precache((std::string("Weapons\\") + name + "\\bullets.sca").c_str());
  return record;
}

// Unlike `LoadWeaponModel`, this returns a record even when the name is refused or no model loads;
// its `model` is then null. The record isn't put on `weaponModels`, so the caller owns it and
// hands it to `ReleaseWeaponModel`.
sWeaponModel* cSceneTask::LoadVehicleWeapon(const char* name) {
  if (!name) return nullptr;
  auto* record = new sWeaponModel;
  cObject* model = UsableName(name, GAME_NAME_PLAIN, "LoadVehicleWeapon")
                       ? CreateEither(std::string("Weapons\\") + name + "\\model")
                       : nullptr;
  record->model = model;
  if (auto* primitive = dynamic_cast<cPrimitive*>(model)) {
    SetPerMeshLod(primitive);
    record->controller.ClearReload();
    record->controller.AttachInstance(primitive);
  }
  return record;
}

sWeaponModel* cSceneTask::HeldWeaponModel(sScenePlayer& slot) {
  const sSoldierRecord* record = slot.record;
  const int current = record ? record->currentWeapon : -1;
  if (current < 0 || current >= SCENE_WEAPONS || !record->weapons[current].weapon) return nullptr;
  // A reference to the slot's entry, so the record loaded on first use stays there.
  // `LoadVehicleWeapon` returns a record even without a model, which keeps a weapon that failed to
  // load from being tried again at the next call.
  sWeaponModel*& weapon = slot.weapons[current];
  if (!weapon) weapon = LoadVehicleWeapon(record->weapons[current].weapon->name);
  return weapon;
}

void cSceneTask::ReleaseSoldierWeapons(sScenePlayer& slot) {
  for (sWeaponModel*& weapon : slot.weapons) {
    ReleaseWeaponModel(weapon);
    weapon = nullptr;
  }
}

sWeaponModel* cSceneTask::FindWeaponModel(int projectileId) const {
  for (sWeaponModel* w = weaponModels; w; w = w->next)
    if (w->projectileId == projectileId) return w;
  return nullptr;
}

// Detaches before it releases: the model still points at `record->controller`, and the delete at
// the end would leave that pointer dangling. Records on `weaponModels` aren't unlinked here, so
// whoever releases one has to take it off the list.
void cSceneTask::ReleaseWeaponModel(sWeaponModel* record) {
  if (!record) return;
  record->controller.Detach();
  if (record->model) {
    // The cached template keeps pointers to the record's members; they go with it.
    record->model->DetachController(&record->controller);
    if (auto* primitive = dynamic_cast<cPrimitive*>(record->model)) primitive->SetSkinController(nullptr);
  }
  ReleaseModel(record->model);
  delete record;
}

// An id of -1 marks a free slot, in this table as well as in those of the HKs and mission objects.
sSceneVehicle* cSceneTask::FindFreeVehicleSlot() { return FindSlot(vehicles, SCENE_VEHICLES, &sSceneVehicle::id, -1); }
sSceneVehicle* cSceneTask::FindVehicleSlot(int id) { return FindSlot(vehicles, SCENE_VEHICLES, &sSceneVehicle::id, id); }
sSceneVehicle* cSceneTask::FindVehicleSlotByKey(int key) {
  return FindSlot(vehicles, SCENE_VEHICLES, &sSceneVehicle::key, key);
}
sSceneHK* cSceneTask::FindFreeHKSlot() { return FindSlot(hks, SCENE_HKS, &sSceneHK::id, -1); }
sSceneHK* cSceneTask::FindHKSlot(int id) { return FindSlot(hks, SCENE_HKS, &sSceneHK::id, id); }
sSceneHK* cSceneTask::FindHKSlotByKey(int key) { return FindSlot(hks, SCENE_HKS, &sSceneHK::key, key); }
sSceneMissionObject* cSceneTask::FindFreeMissionObjectSlot() {
  return FindSlot(missionObjects, SCENE_MISSION_OBJECTS, &sSceneMissionObject::id, -1);
}
sSceneMissionObject* cSceneTask::FindMissionObjectSlot(int id) {
  return FindSlot(missionObjects, SCENE_MISSION_OBJECTS, &sSceneMissionObject::id, id);
}

// Returns the id of the freed slot, or -1 when the key is unknown or the slot has no body.
int cSceneTask::ReleaseVehicleSlot(int key) {
  sSceneVehicle* slot = FindVehicleSlotByKey(key);
  if (!slot || !slot->body) return -1;
  return FreeVehicleSlot(slot);
}

int cSceneTask::FreeVehicleSlot(sSceneVehicle* slot) {
  if (!slot) return -1;
  // `wheelCount` is used only when the array exists, and the wheel models are released before
  // `delete[]` takes away the array that holds their pointers.
  if (slot->wheels)
    for (int i = 0; i < slot->wheelCount; ++i) ReleaseModel(slot->wheels[i].model);
  ReleaseModel(slot->body);
  ReleaseModel(slot->steeringWheel);
  ReleaseModel(slot->wrecked);
  delete[] slot->wheels;
  delete[] slot->car.wheelMatrices;
  delete[] slot->car.wheelSecondMatrices;
  delete[] slot->car.wheelPositions;
  delete[] slot->car.axleMatrices;
  if (slot->weapon) ReleaseWeaponModel(slot->weapon);
  const int id = slot->id;
  *slot = sSceneVehicle{};
  // Set explicitly so that `FindFreeVehicleSlot` can hand the slot out again and a lookup by the
  // old key no longer finds it.
  slot->id = -1;
  slot->key = -1;
  return id;
}

int cSceneTask::ReleaseHKSlot(int key) {
  sSceneHK* slot = FindHKSlotByKey(key);
  if (!slot || !slot->model) return -1;
  ReleaseModel(slot->model);
  const int id = slot->id;
  *slot = sSceneHK{};
  return id;
}

// Takes the slot's id, where the vehicle and HK versions take a key. An unknown id or a slot
// without a model is left as it is.
void cSceneTask::ReleaseMissionObjectSlot(int id) {
  sSceneMissionObject* slot = FindMissionObjectSlot(id);
  if (!slot || !slot->model) return;
  ReleaseModel(slot->model);
  *slot = sSceneMissionObject{};
}
