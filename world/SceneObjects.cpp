// The scene task's world objects: the game rules' requests become model clones and physics requests, the physics
// world's answers are bound to the game records, and every request is answered with its kind's reply.
#include <cmath>
#include <cstring>
#include <string>

#include "Graphics_Engine/Mesh.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "game/GameGlobals.h"
#include "game/GameIds.h"
#include "game/GameNames.h"
#include "game/GameRecords.h"
#include "kernel/FileManager.h"
#include "kernel/Events.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "menus/HumanView.h"
#include "physics/HumanControl.h"
#include "physics/ObjectControl.h"
#include "physics/PhBase.h"
#include "physics/PhCar.h"
#include "physics/PhObject.h"
#include "physics/Weapon.h"
#include "platform/win/Path.h"
#include "world/BulletNodes.h"
#include "world/SceneTask.h"

// Fills scene slots from create requests, posts the physics data kept in those slots, and turns
// the physics world's answers into replies. For soldiers, vehicles and HKs the Create method
// stores a copy of its request; OnObjectCreated sorts the answer by the kind bits of its id, and
// the matching Bind method finds the slot again through that copy. OnCreateRefused goes by the
// address of the posted data instead. As there is one stored request per kind, a second creation
// of a kind must wait until the first has been answered.
u8 LocalSoldierVulnerable = 0;

namespace {

constexpr u32 KIND_CAR = 0x00100000, KIND_GUNBASE = 0x00200000, KIND_STATIC_BODY = 0x00400000,
              KIND_MISSION_OBJECT = 0x00500000, KIND_SOLDIER = 0x01000000, KIND_FK = 0x05000000,
              KIND_HK = 0x02000000;
// FLAG_FK added to KIND_SOLDIER gives KIND_FK: 0x01000000 | 0x04000000 = 0x05000000. FLAG_GUNBASE
// has the value of KIND_GUNBASE, so setting it in a vehicle's id also sets the kind.
constexpr u32 FLAG_HERE = 0x100, FLAG_REMOTE = 0x200, FLAG_GUNBASE = 0x200000, FLAG_FK = 0x4000000;
constexpr int CAST_FK = 8, CAST_GORRAN = 9;
constexpr int WHEEL_POINTERS = SCENE_CAR_WHEEL_POINTERS;
// Multiply degrees by this to get radians: 90 becomes about 1.571. The constant of the same name
// in world/SceneHudData.cpp converts the other way.
constexpr float DEGREES = 3.14159265358979f / 180.0f;

void Post(u32 id, const void* data) { cGameEngine::AddEvent(id, const_cast<void*>(data)); }
// The number travels in the pointer argument itself, so a receiver has to cast it back and must
// not follow it.
void PostId(u32 id, int value) { cGameEngine::AddEvent(id, reinterpret_cast<void*>(intptr_t(value))); }

// Falls back to the .sca both when there is no .lod and when the .lod yields no model. quietSca
// reaches the .sca attempt alone.
cObject* CreateModel(const std::string& base, bool quietSca) {
  const std::string lod = base + ".lod";  // tried first, where a model has one
  cObject* model = cFileManager::Exists(lod.c_str()) ? cObjectFactory::CreateObject(lod.c_str(), 0, true) : nullptr;
  return model ? model : cObjectFactory::CreateObject((base + ".sca").c_str(), 0, quietSca);
}

// An option text is built without a size limit and must fit the request's own buffer whole; a text cut short would
// name another file.
bool CopyText(char* out, size_t size, const std::string& text, const char* who) {
  // The test is >= because the ending zero needs a place too: a buffer of 256 takes 255 characters
  // and refuses 256.
  if (text.size() >= size) {
    logWrite("***\t%s: option text too long (%zu characters)", who, text.size());
    return false;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

bool UsablePath(const char* path, const char* who) { return path && *path && CheckGameName(path, GAME_NAME_PATH, who); }
bool UsableName(const char* name, const char* who) { return name && *name && CheckGameName(name, GAME_NAME_PLAIN, who); }

// For "M4" this gives "Weapons\M4\weapon1.option Weapons\M4\weapon2.option". There is no space at
// the end, so a caller that appends more text has to add one.
std::string WeaponOptions(const char* name) {
  return std::string("Weapons\\") + name + "\\weapon1.option Weapons\\" + name + "\\weapon2.option";
}

// A missing model, another kind of object and an empty block all come back as null, so callers
// need one test. The bytes stay with the model, which must outlive each use of the returned
// pointer.
const std::vector<u8>* CarBlock(cObject* model) {
  auto* primitive = dynamic_cast<cPrimitive*>(model);
  return primitive && primitive->carPhysics && !primitive->carPhysics->empty() ? primitive->carPhysics.get() : nullptr;
}

// The statistics line is comma separated: the player's name, which comes from the network, loses whatever would
// break it.
std::string StatisticsName(const char* name) {
  std::string out = name ? name : "";
  // Each such character becomes a space, so "a,b" turns into "a b" at the same length. Without the
  // unsigned cast, bytes above 0x7f would be negative where char is signed and would be blanked
  // too.
  for (char& c : out)
    if (c == ',' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

// The shot statistics callbacks of a soldier's control carry the scene player's index.
void ShotFiredNotice(u32 slot, int key) {
  if (ScenePlayers && slot < u32(SCENE_PLAYERS)) StatShotFired(&ScenePlayers[slot], key);
}
void ShotHitNotice(u32 slot, int key) {
  if (ScenePlayers && slot < u32(SCENE_PLAYERS)) StatShotHit(&ScenePlayers[slot], key);
}

bool SavesStatistics() { return cVariables::GetInt("GamePlay.SaveGameplayStat") != 0; }

}  // namespace

void cSceneTask::ShowCreateLine(const char* key, int id) {
  if (enableRender && *enableRender) return;
  ShowLoadingText("%s %s...", LanguageText(key), std::to_string(id).c_str());
}

// ---- soldiers ----

void cSceneTask::CreateSoldier(const sWorldRequest* request) {
  if (!request) return;
  // BindSoldier later finds the slot by this copy's id and, when it finds none, replies with this
  // copy's record.
  requests[REQUEST_CREATE_SOLDIER] = *request;
  auto* record = static_cast<sSoldierRecord*>(request->record);
  sScenePlayer* slot = FindFreeScenePlayer();
  ShowCreateLine("u137", request->id);
  // Every stop below still answers: the game rules keep one request of a kind pending and wait for its reply.
  if (!slot) {
    logWrite("***\tNot enought free ScenePlayer !!!!");
    Post(EV_GAME_SOLDIER_CREATED, record);
    return;
  }
  slot->record = record;
  const char* folder = record && record->cast ? record->cast->tpsFolder : nullptr;
  if (record) AttachCastModel(folder, "soldier", slot, request->id);
  if (!record || !slot->model) {
    logWrite("***\tCan't load the player model.");
    ReleaseScenePlayer(slot);
    Post(EV_GAME_SOLDIER_CREATED, record);
    return;
  }
  slot->control = nullptr;
  if (view && record->playerSlot && record->playerSlot->local) view->AttachScenePlayer(slot);

  std::string text;
  // A refused path leaves the text empty, which ends the creation further down. A refused weapon
  // name costs only that weapon's options.
  if (UsablePath(request->path, "CreateSoldier")) {
    text = std::string(request->path) + "\\soldier.human ";
    for (int i = SCENE_WEAPONS - 1; i >= 0; --i) {
      const sWeaponRecord* weapon = record->weapons[i].weapon;
      if (!weapon) continue;
      if (!UsableName(weapon->name, "CreateSoldier")) continue;
      text += WeaponOptions(weapon->name) + " ";
    }
  }
  // The physics request lives in the slot, not on the stack: its address is what gets posted, and
  // OnCreateRefused compares that address to find the slot again.
  sHumanData& data = slot->request;
  std::memset(static_cast<void*>(&data), 0, sizeof data);  // its constructor leaves the fields unset
  // The low byte is the object number, the next bits tell who runs the soldier: a remote object
  // number 300 (0x12c) gives 0x2c | 0x200 = 0x22c. DeleteSoldier must build the same bits.
  data.id = u32(record->objectNumber & 0xff) | (record->remote ? FLAG_REMOTE : FLAG_HERE);
  auto* primitive = dynamic_cast<cPrimitive*>(slot->model);
  const std::vector<u8>* fk = nullptr;
  if (record->castClass == CAST_FK) {
    data.id |= FLAG_FK;
    fk = CarBlock(primitive);
  }
  // Points into the model's own block, so the model has to stay loaded until the physics world has
  // read it.
  data.fkBlock = fk ? fk->data() : nullptr;
  data.fkBlockSize = fk ? int(fk->size()) : 0;
  data.gameId = record->playerSlot ? SoldierGameId(record->playerSlot->id) : 0;
  data.start = request->start;
  data.fired = OnBulletFired;
  data.freed = OnBulletHit;
  data.boneSet = primitive ? primitive->rootBone : nullptr;
  if (text.empty() || !CopyText(data.text, sizeof data.text, text, "CreateSoldier")) {
    ReleaseScenePlayer(slot);
    Post(EV_GAME_SOLDIER_CREATED, record);
    return;
  }
  Post(EV_OBJ_CREATE_HUMAN, &data);
}

void cSceneTask::DeleteSoldier(const sWorldRequest* request) {
  if (!request) return;
  requests[REQUEST_DELETE_SOLDIER] = *request;
  auto* record = static_cast<sSoldierRecord*>(request->record);
  if (!record) {
    PostId(EV_GAME_SOLDIER_DELETED, request->id);
    return;
  }
  if (cObjectControl* control = record->control) {
    // The machines leave no body behind: they blow up where they stand.
    if (record->castClass == CAST_FK) {
      control->SetRagDoll(false);
      cVector v(0, 1, 0);
      if (auto* human = dynamic_cast<cHumanControl*>(control)) {
        // The blast follows the machine's movement above a speed of 0.1 (0.01 squared), else it
        // goes straight up. A velocity of (0, 3, 4) has length 5 and gives the direction (0, 0.6,
        // 0.8).
        const cVector speed = human->GetVelocity();
        if (speed.x * speed.x + speed.y * speed.y + speed.z * speed.z > 0.01f) v = speed;
      }
      const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      v = length < 1e-10f ? cVector(0, 0, 0) : cVector(v.x / length, v.y / length, v.z / length);
      SpawnBlast(EXPLOSION_FK, control->GetLocation(), v, cVector(0, 0, 0));
    } else if (record->castClass == CAST_GORRAN) {
      control->SetRagDoll(false);
      SpawnBlast(EXPLOSION_GORRAN, control->GetLocation(), cVector(0, 1, 0), cVector(0, 0, 0));
    }
  }
  sScenePlayer* slot = nullptr;
  for (int i = 0; ScenePlayers && i < SCENE_PLAYERS; ++i)
    if (ScenePlayers[i].id == request->id) slot = &ScenePlayers[i];
  if (slot) {
    if (SavesStatistics()) WriteStatistics(*slot, *record);
    if (view && view->GetScenePlayer() == slot) view->AttachScenePlayer(nullptr);
    // The slot keeps the body as a corpse until the physics world removes it and the exit procedure frees it.
    cObjectControl* control = record->control;
    if (control) {
      // The control holds the address of the pointer that refers to it. That registration moves
      // from the record to the slot, so the corpse is reached through slot->control and no longer
      // tied to the record.
      control->DetachPointer(reinterpret_cast<void**>(&record->control));
      slot->control = control;
      control->AttachPointer(reinterpret_cast<void**>(&slot->control));
      if (record->cast && record->cast->name) control->SetCastName(record->cast->name);
    }
    // With no id and no record the slot is passed over by ReloadWeapon, ChangeWeapon and
    // BindSoldier, so a new soldier under the same id cannot be mixed up with the corpse.
    slot->id = -1;
    slot->record = nullptr;
    slot->controller.Freeze();
    ReleaseSoldierWeapons(*slot);  // a body shows no weapon
  }
  u32 id = u32(record->objectNumber & 0xff) | (record->remote ? FLAG_REMOTE : FLAG_HERE) | PH_TYPE_HUMAN;
  if (record->castClass == CAST_FK) id |= FLAG_FK;
  PostId(EV_OBJ_DELETE_HUMAN, int(id));
  // Soldiers are answered at once with the request's id. Vehicles and HKs get their reply from
  // OnObjectDeleted, after the physics world has removed them.
  PostId(EV_GAME_SOLDIER_DELETED, request->id);
}

// Writes name, whole seconds and then a key, fired, hits triple per statistics entry. A time
// difference of 12999 and an entry with key 102, 30 shots and 7 hits give "name,12,102,30,7".
// Unused entries are written as -1,0,0 to keep the number of columns fixed.
void cSceneTask::WriteStatistics(const sScenePlayer& slot, const sSoldierRecord& record) {
  std::string line = StatisticsName(record.playerSlot ? record.playerSlot->name : "");
  line += "," + std::to_string((cGameEngine::GetSimulatedTime() - slot.created) / 1000);
  for (const sShotStatistics& s : slot.statistics)
    line += s.key == -1 ? ",-1,0,0"
                        : "," + std::to_string(s.key) + "," + std::to_string(s.fired) + "," + std::to_string(s.hits);
  logWriteStat("%s\n", line.c_str());
}

// For the viewed soldier the first-person controller and the slot's own one both start, each with
// false as the last argument; for anyone else only the slot's controller starts, with true. An
// unknown id does nothing.
void cSceneTask::ReloadWeapon(int soldierId) {
  for (int i = 0; ScenePlayers && i < SCENE_PLAYERS; ++i) {
    sScenePlayer& slot = ScenePlayers[i];
    if (slot.id != soldierId || !slot.record) continue;
    const bool viewed = view && view->GetScenePlayer() == &slot;
    if (viewed) view->fpsController.StartReload(slot.record, false);
    slot.controller.StartReload(slot.record, !viewed);
    return;
  }
}

void cSceneTask::ChangeWeapon(int soldierId) {
  for (int i = 0; ScenePlayers && i < SCENE_PLAYERS; ++i) {
    sScenePlayer& slot = ScenePlayers[i];
    if (slot.id != soldierId || !slot.record) continue;
    slot.controller.StartWeaponChange(slot.record);
    if (view && view->GetScenePlayer() == &slot) view->fpsController.StartWeaponChange(slot.record);
    return;
  }
}

void cSceneTask::BindSoldier(cObjectControl* control) {
  const sWorldRequest& last = requests[REQUEST_CREATE_SOLDIER];
  sScenePlayer* slot = nullptr;
  for (int i = 0; ScenePlayers && i < SCENE_PLAYERS; ++i)
    if (ScenePlayers[i].id == last.id && ScenePlayers[i].record) slot = &ScenePlayers[i];
  if (!slot || !control) {
    logWrite("***\tNew phy player NOT FOUND!");
    Post(EV_GAME_SOLDIER_CREATED, last.record);
    return;
  }
  sSoldierRecord* record = slot->record;
  record->control = control;
  control->AttachPointer(reinterpret_cast<void**>(&record->control));
  // GetPrimary and GetSecondary are asked after each SelectWeapon, so every weapon has to be
  // selected once to set its refill mark; subtypes 301 to 303 get 0. This leaves the last one
  // selected, and the current weapon is chosen again below.
  for (const sWeaponPair& pair : record->weapons) {
    if (!pair.weapon || pair.slot == -1) continue;
    control->SelectWeapon(pair.slot);
    for (cWeapon* weapon : {control->GetPrimary(), control->GetSecondary()})
      if (weapon) weapon->refillable = weapon->subtype >= 301 && weapon->subtype <= 303 ? 0 : 1;
  }
  if (view && view->GetScenePlayer() == slot) LocalSoldierVulnerable = 1;
  if (record->cast) control->SetDamageMode(record->cast->maxDamage, record->cast->armor);
  const int current = record->currentWeapon;
  // An index outside the weapon table selects nothing and leaves w null below, which turns both
  // continuous and delayed fire off.
  const bool currentValid = current >= 0 && current < SCENE_WEAPONS;
  if (currentValid) control->SelectWeapon(record->weapons[current].slot);
  control->SetExitProc(reinterpret_cast<void*>(&cSceneTask::ScenePlayerExit), slot);
  // Has to come before SetContinousWeapon, whose second argument depends on GetDualFire.
  if (record->castClass == CAST_FK || record->castClass == CAST_GORRAN) control->SetDualFire(true);
  const sWeaponRecord* w = currentValid ? record->weapons[current].weapon : nullptr;
  const bool continuous = w && w->type == WEAPON_TYPE_AUTOMATE;
  control->SetContinousWeapon(continuous, control->GetDualFire() ? continuous : false);
  control->SetDelayedWeapon(w && w->type == WEAPON_TYPE_GRENADE, false);
  if (SavesStatistics()) {
    control->hitNotification = ShotHitNotice;
    control->shotNotification = ShotFiredNotice;
    // The slot's index in ScenePlayers; ShotFiredNotice and ShotHitNotice check such an index
    // against SCENE_PLAYERS before they use it.
    control->userValue = u32(slot - ScenePlayers);
  } else {
    control->hitNotification = nullptr;
    control->shotNotification = nullptr;
    control->userValue = 0;
  }
  Post(EV_GAME_SOLDIER_CREATED, record);
}

// ---- vehicles ----

void cSceneTask::CreateVehicle(const sWorldRequest* request) {
  if (!request) return;
  requests[REQUEST_CREATE_VEHICLE] = *request;
  auto* record = static_cast<sVehicleRecord*>(request->record);
  sSceneVehicle* slot = FindFreeVehicleSlot();
  if (!slot || !record) {
    logWrite("***\tscenetask - CreateVehicle: no free slot or no record");
    Post(EV_GAME_VEHICLE_CREATED, record);
    return;
  }
  slot->id = request->id;
  ShowCreateLine("u136", request->id);
  slot->record = record;
  slot->car = sCarData{};
  const char* weaponName = record->weapon && UsableName(record->weapon->name, "CreateVehicle")
                               ? record->weapon->name : nullptr;
  if (weaponName) {
    slot->weapon = LoadVehicleWeapon(weaponName);
    // The turret block stays in the weapon model and is only pointed to, unlike the body block,
    // which is copied into slot->blocks.
    if (const std::vector<u8>* turret = CarBlock(slot->weapon ? slot->weapon->model : nullptr)) {
      slot->car.turretBlock = turret->data();
      slot->car.turretBlockSize = int(turret->size());
    }
  }
  sCarData& car = slot->car;
  // OnObjectDeleted finds the slot again by this low byte, so vehicles present at the same time
  // need object numbers that differ in it: 4 and 260 would both give 4.
  slot->key = record->objectNumber & 0xff;
  car.id = u32(slot->key);
  car.position = cVector(0, 0, 0);
  car.direction = cVector(1, 0, 0);
  // The trailing () sets the pointers to null, so entries past the wheel count stay null, and a
  // gun base has no wheel pointers at all.
  car.wheelMatrices = new cMatrix*[WHEEL_POINTERS]();
  car.wheelSecondMatrices = new cMatrix*[WHEEL_POINTERS]();
  car.wheelPositions = new cVector*[WHEEL_POINTERS]();
  car.axleMatrices = new cMatrix*[SCENE_CAR_AXLE_POINTERS]();
  for (int i = 0; i < 4; ++i) car.axleMatrices[i] = &slot->axles[i];
  car.steeringMatrix = &slot->steeringMatrix;
  car.tiltMatrix = &slot->tiltMatrix;
  car.pointA = &slot->pointA;
  car.pointB = &slot->pointB;
  car.gameId = GAME_ID_VEHICLE + u32(slot->key);
  slot->matrix.Ident();
  car.bodyMatrix = &slot->matrix;
  // The record and the physics data point at the same matrix in the slot, so record->matrix must
  // be set to null whenever the slot is given back.
  record->matrix = &slot->matrix;

  const bool pathOk = UsablePath(request->path, "CreateVehicle");
  const std::string path = pathOk ? request->path : "";
  if (pathOk) {
    slot->body = CreateModel(path + "\\body", false);
    slot->wrecked = CreateModel(path + "\\wrecked", true);
  }
  std::string text;
  // A copy, because the wheel blocks are appended behind it and the model's own block must not
  // grow with them.
  if (const std::vector<u8>* body = CarBlock(slot->body)) slot->blocks = *body;
  // The path alone decides: a gun base gets no wheels and no car configuration, only its weapon's
  // options. The comparison is case sensitive.
  if (std::strstr(path.c_str(), "Gunbase")) {
    car.id |= FLAG_GUNBASE;
  } else if (pathOk) {
    // The record's count is held between 0 and WHEEL_POINTERS, as the pointer arrays above have no
    // room for more.
    slot->wheelCount = record->wheelCount < 0 ? 0 : record->wheelCount > WHEEL_POINTERS ? WHEEL_POINTERS
                                                                                       : record->wheelCount;
    slot->wheels = new sSceneWheel[size_t(slot->wheelCount ? slot->wheelCount : 1)];
    for (int i = 0; i < slot->wheelCount; ++i) {
      sSceneWheel& wheel = slot->wheels[i];
      car.wheelMatrices[i] = &wheel.matrix;
      car.wheelSecondMatrices[i] = &wheel.secondMatrix;
      car.wheelPositions[i] = &wheel.position;
      wheel.model = CreateModel(path + "\\wheel", true);
      auto* primitive = dynamic_cast<cPrimitive*>(wheel.model);
      if (primitive && primitive->wheelPhysics && !slot->blocks.empty())
        slot->blocks.insert(slot->blocks.end(), primitive->wheelPhysics->begin(), primitive->wheelPhysics->end());
    }
    // Two wheels share an axle: 4 wheels keep axles 0 and 1, 6 wheels keep 0 to 2, and the
    // pointers from there on are cleared.
    for (int i = slot->wheelCount / 2; i < SCENE_CAR_AXLE_POINTERS; ++i) car.axleMatrices[i] = nullptr;
    for (const char* file : {"\\Config\\wolf4.car ", "\\Config\\V12.engine ", "\\Config\\wolfRacing.drivetrain ",
                             "\\Config\\normal.tyre "})
      text += path + file;
  }
  // Taken only after the last append, since a growing vector may move its bytes and leave an
  // earlier pointer dangling.
  car.carBlock = slot->blocks.empty() ? nullptr : slot->blocks.data();
  car.carBlockSize = int(slot->blocks.size());
  car.fired = OnBulletFired;
  car.freed = OnBulletHit;
  if (weaponName) text += WeaponOptions(weaponName);
  if (pathOk) slot->steeringWheel = cObjectFactory::CreateObject((path + "\\swheel.sca").c_str(), 0, true);
  // Only the body model is required. A missing wreck, wheel or steering wheel model does not stop
  // the vehicle.
  if (!pathOk || !slot->body || !CopyText(car.text, sizeof car.text, text, "CreateVehicle")) {
    // No body, no name we may use or no room for the options: the slot goes back and the request is answered.
    record->matrix = nullptr;
    FreeVehicleSlot(slot);
    Post(EV_GAME_VEHICLE_CREATED, record);
    return;
  }
  Post(EV_OBJ_CREATE_CAR, &car);
}

void cSceneTask::DeleteVehicle(const sWorldRequest* request) {
  if (!request) return;
  requests[REQUEST_DELETE_VEHICLE] = *request;
  // The record lets go of the body before the physics world is asked to remove it. The slot stays
  // until OnObjectDeleted releases it and sends the reply.
  if (sSceneVehicle* slot = FindVehicleSlot(request->id))
    if (slot->record) slot->record->physObject = nullptr;
  PostId(EV_OBJ_DELETE_CAR, request->id);
}

void cSceneTask::BindVehicle(cPhBase* object) {
  const sWorldRequest& last = requests[REQUEST_CREATE_VEHICLE];
  // A stored id of 0 counts as no request, so no slot is looked up for it.
  sSceneVehicle* slot = last.id ? FindVehicleSlot(last.id) : nullptr;
  // The answer may be a car description that carries its control or be a control itself; both
  // forms end in the same pointer.
  auto* info = dynamic_cast<sCarInfo*>(object);
  cObjectControl* control = info ? info->control : dynamic_cast<cObjectControl*>(object);
  if (slot && slot->record && control) {
    sVehicleRecord* record = slot->record;
    record->physObject = control->GetBody();
    // The car has read its blocks; it does not read them again, not even to revive.
    std::vector<u8>().swap(slot->blocks);
    slot->car.carBlock = nullptr;
    slot->car.carBlockSize = 0;
    control->SetDamageMode(record->maxDamage, record->armor);
    if (const sWeaponRecord* w = record->weapon)
      control->SetAimLimitPrimary(w->maxRotateY * DEGREES, w->maxRotate * DEGREES);
    control->SetContinousWeapon(true, true);
    control->SetDelayedWeapon(false, false);
    // A vehicle without a name also gets dual fire; only the name HK_Tank, in upper or lower case,
    // is left out.
    if (!record->name || !platform::EqualNoCase(record->name, "HK_Tank")) control->SetDualFire(true);
  }
  // Posted even when nothing could be bound, so that the pending request is answered.
  Post(EV_GAME_VEHICLE_CREATED, last.record);
}

// ---- HK machines ----

void cSceneTask::CreateHK(const sWorldRequest* request) {
  if (!request) return;
  requests[REQUEST_CREATE_HK] = *request;
  auto* record = static_cast<sHkRecord*>(request->record);
  sSceneHK* slot = FindFreeHKSlot();
  if (!slot) {
    logWrite("***\tscenetask - CreateHK: no free slot");
    Post(EV_GAME_HK_CREATED, record);
    return;
  }
  ShowCreateLine("u135", request->id);
  if (!record) {
    logWrite("***\tscenetask - CreateHK: GamePlay not found!");
    Post(EV_GAME_HK_CREATED, record);
    return;
  }
  // Set only after both checks above, so a request that fails there leaves the slot as it was.
  slot->id = request->id;
  slot->record = record;
  // The HK's physics id carries the record's object number in its low byte: the key that finds the slot again.
  slot->key = record->objectNumber & 0xff;
  sHKData& hk = slot->hk;
  std::memset(static_cast<void*>(&hk), 0, sizeof hk);  // its constructor leaves the fields unset
  // Who runs an HK depends on this machine being the server, not on a mark in the record as with
  // soldiers.
  hk.id = u32(slot->key) | (IsServer ? FLAG_HERE : FLAG_REMOTE);
  hk.position = record->spawnPosition;
  slot->matrix.Ident();
  hk.bodyMatrix = &slot->matrix;
  hk.fired = OnBulletFired;
  hk.freed = OnBulletHit;
  hk.gameId = GAME_ID_HK + u32(slot->key);
  const bool pathOk = UsablePath(request->path, "CreateHK");
  if (pathOk) slot->model = CreateModel(std::string(request->path) + "\\body", false);
  if (const std::vector<u8>* block = CarBlock(slot->model)) {
    hk.hkBlock = block->data();
    hk.hkBlockSize = int(block->size());
  }
  if (!pathOk || !slot->model ||
      !CopyText(hk.text, sizeof hk.text, std::string(request->path) + "\\Config\\weapon1.option ", "CreateHK")) {
    // The model goes first: resetting the slot overwrites the only pointer to it held here.
    ReleaseModel(slot->model);
    *slot = sSceneHK{};
    Post(EV_GAME_HK_CREATED, record);
    return;
  }
  Post(EV_OBJ_CREATE_HK, &hk);
}

void cSceneTask::DeleteHK(const sWorldRequest* request) {
  if (!request) return;
  requests[REQUEST_DELETE_HK] = *request;
  if (sSceneHK* slot = FindHKSlot(request->id))
    if (slot->record) slot->record->control = nullptr;
  PostId(EV_OBJ_DELETE_HK, request->id);
}

void cSceneTask::BindHK(cObjectControl* control) {
  // Uses the stored request as BindSoldier does: its id finds the slot, and its record goes into
  // the reply when there is no slot or no control.
  const sWorldRequest& last = requests[REQUEST_CREATE_HK];
  sSceneHK* slot = last.id ? FindHKSlot(last.id) : nullptr;
  if (!slot || !slot->record || !control) {
    logWrite("*** New phy hk NOT FOUND!");
    Post(EV_GAME_HK_CREATED, last.record);
    return;
  }
  slot->record->control = control;
  // The model's x axis is mirrored in physics space.
  if (auto* primitive = dynamic_cast<cPrimitive*>(slot->model); primitive && primitive->locators)
    for (const sLocator& l : *primitive->locators)
      control->SetLocator(l.id, cVector(-l.position[0], l.position[1], l.position[2]),
                          cVector(-l.direction[0], l.direction[1], l.direction[2]));
  control->SetDamageMode(3, 0);
  Post(EV_GAME_HK_CREATED, slot->record);
}

// ---- mission objects and bases ----

void cSceneTask::CreateMissionObject(const sMissionObjectRequest* request) {
  if (!request) return;
  sMissionObjectRecord* record = request->record;
  sSceneMissionObject* slot = FindFreeMissionObjectSlot();
  missionCreate = *request;
  ShowCreateLine("u134", request->id);
  if (!slot || !record) {
    logWrite(record ? "***\tscenetask - CreateMissionObject: no free slot"
                    : "***\tscenetask - CreateMissionObject: GamePlay not found!");
    Post(EV_GAME_MISSION_OBJECT_CREATED, record);
    return;
  }
  slot->id = record->id;
  slot->record = record;
  if (UsablePath(record->fileName, "CreateMissionObject"))
    slot->model = cObjectFactory::CreateObject(record->fileName, 0, false);
  if (!slot->model) logWrite("***\tscenetask - CreateMissionObject: no model '%s'", record->fileName ? record->fileName : "");
  sObjectData& object = slot->object;
  object = sObjectData{};
  object.id = cMesh::GlobalPhysicsID++ | 0x100;
  object.gameId = GAME_ID_MISSION_OBJECT + u32(record->id);
  object.position = record->matrix.GetTranslate();
  // The placement is copied into the slot, so the matrix the physics data points at does not
  // depend on the record.
  slot->placement = record->matrix;
  object.matrix = &slot->placement;
  // The first mesh with a non-empty hull supplies the block, and the hulls of later meshes are not
  // used. The block stays owned by that mesh.
  if (auto* primitive = dynamic_cast<cPrimitive*>(slot->model))
    for (const auto& mesh : primitive->meshes)
      if (mesh && mesh->physics && !mesh->physics->empty()) {
        object.block = mesh->physics->data();
        object.blockSize = int(mesh->physics->size());
        break;
      }
  object.scale = 1.0f;
  object.hasBody = 1;
  if (!object.block) {
    // The physics world would refuse a body without a hull, and its empty answer names no kind.
    logWrite("***\tscenetask - CreateMissionObject: no collision hull in '%s'", record->fileName ? record->fileName : "");
    ReleaseModel(slot->model);
    *slot = sSceneMissionObject{};
    // No body will come for this request. A record left here would be bound to the next static
    // body that OnObjectCreated receives.
    missionCreate.record = nullptr;
    Post(EV_GAME_MISSION_OBJECT_CREATED, record);
    return;
  }
  Post(EV_OBJ_CREATE_STATIC, &object);
}

void cSceneTask::DeleteMissionObject(const sMissionObjectRequest* request) {
  if (!request) return;
  missionDelete = *request;
  PostId(EV_GAME_MISSION_OBJECT_DELETED, request->id);
}

void cSceneTask::CreateBase(sBaseRecord* base) {
  if (!base) return;
  // The new node goes to the head of the list and refers to the base without owning it.
  bases = new sBaseNode{base, bases};
  PostId(EV_GAME_BASE_CREATED, base->id);
}

void cSceneTask::DeleteBase(sBaseRecord* base) {
  // Walks the links rather than the nodes, so taking out the first node needs no special case.
  // CreateBase lets no null into the list, so a null base matches nothing, and a base not in the
  // list gets no reply.
  for (sBaseNode** link = &bases; *link; link = &(*link)->next) {
    if ((*link)->base != base) continue;
    PostId(EV_GAME_BASE_DELETED, base->id);
    sBaseNode* gone = *link;
    *link = gone->next;
    delete gone;
    return;
  }
}

// ---- the physics world's answers ----

void cSceneTask::OnObjectCreated(cPhBase* object) {
  // A null answer gets kind 0 and falls to the default branch, where the loading chain goes on
  // with the next mesh.
  const u32 kind = object ? object->id & PH_TYPE_MASK : 0;
  switch (kind) {
    case KIND_STATIC_BODY:
    case KIND_MISSION_OBJECT:
      // The pending record marks a mission object that still waits for its body. Without one, a
      // body of these kinds is ignored.
      if (sMissionObjectRecord* record = missionCreate.record) {
        auto* control = dynamic_cast<cObjectControl*>(object);
        record->control = control;
        if (control) control->SetDamageMode(0, 10000);
        missionCreate.record = nullptr;  // answered: a later body is not bound to it again
        Post(EV_GAME_MISSION_OBJECT_CREATED, record);
      }
      return;
    case KIND_CAR:
    case KIND_GUNBASE:
      BindVehicle(object);
      return;
    case KIND_SOLDIER:
    case KIND_FK:
      BindSoldier(dynamic_cast<cObjectControl*>(object));
      return;
    case KIND_HK:
      BindHK(dynamic_cast<cObjectControl*>(object));
      return;
    default:
      // A static mesh of the scene: the loading chain goes on with the next one.
      OnStaticObjectCreated(object);
      return;
  }
}

void cSceneTask::OnCreateRefused(const void* request) {
  // The physics world built nothing for the request: answer it with the kind's reply and give the slot back.
  for (int i = 0; ScenePlayers && i < SCENE_PLAYERS; ++i) {
    sScenePlayer& slot = ScenePlayers[i];
    if (&slot.request != request) continue;
    sSoldierRecord* record = slot.record;
    if (view && view->GetScenePlayer() == &slot) view->AttachScenePlayer(nullptr);
    ReleaseScenePlayer(&slot);
    Post(EV_GAME_SOLDIER_CREATED, record);
    return;
  }
  for (int i = 0; vehicles && i < SCENE_VEHICLES; ++i) {
    sSceneVehicle& slot = vehicles[i];
    // The id is tested as well because a free slot still has the same address; without that test a
    // late refusal would be answered for a slot no longer in use.
    if (&slot.car != request || slot.id == -1) continue;
    sVehicleRecord* record = slot.record;
    if (record) record->matrix = nullptr;
    FreeVehicleSlot(&slot);
    Post(EV_GAME_VEHICLE_CREATED, record);
    return;
  }
  for (int i = 0; hks && i < SCENE_HKS; ++i) {
    sSceneHK& slot = hks[i];
    if (&slot.hk != request || slot.id == -1) continue;
    // Read before the reset below, which overwrites the slot and with it the record the reply
    // needs.
    sHkRecord* record = slot.record;
    ReleaseModel(slot.model);
    slot = sSceneHK{};
    Post(EV_GAME_HK_CREATED, record);
    return;
  }
}

void cSceneTask::OnObjectDeleted(u32 id) {
  const u32 kind = id & PH_TYPE_MASK;
  if (kind == KIND_CAR || kind == KIND_GUNBASE) {
    // The low byte is the key set at creation: id 0x00100004 is a car with key 4. The reply
    // carries the number the release returns, and -1 means there is nothing to answer.
    const int released = ReleaseVehicleSlot(int(id & 0xff));
    if (released != -1) PostId(EV_GAME_VEHICLE_DELETED, released);
  } else if (kind == KIND_HK) {
    sSceneHK* slot = FindHKSlotByKey(int(id & 0xff));
    if (!slot) return;
    // Kept because the reset wipes the slot's id, which the reply needs.
    const int old = slot->id;
    ReleaseModel(slot->model);
    *slot = sSceneHK{};
    if (old != -1) PostId(EV_GAME_HK_DELETED, old);
  }
}
