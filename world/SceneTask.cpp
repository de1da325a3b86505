/*
 * Receives the kernel's events for the visible world and routes each one to the loading, request,
 * physics-answer, network or menu handler it belongs to. EV_SYS_INIT looks up the variables and
 * the renderer, starts the menu and then calls Init, which allocates the slot arrays, camera, view
 * and effects; Done takes all of that down again. Init overwrites its pointers without freeing
 * them, so a Done must come between two Inits. The slot array ScenePlayers is global, shared with
 * code outside the class, and a slot with id -1 and no control counts as free.
 */
#include "world/SceneTask.h"

#include <cstring>

#include "Graphics_Engine/AnimManager.h"
#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/Mesh.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/Render.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/LanguageTable.h"
#include "gui/LayerManager.h"
#include "gui/MenuFlags.h"
#include "kernel/Events.h"
#include "kernel/Input.h"
#include "kernel/Log.h"
#include "kernel/NetworkSend.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "menus/HumanView.h"
#include "physics/ObjectControl.h"
#include "world/BulletNodes.h"
#include "world/Quality.h"

// Set by CreateSceneTask and cleared by FreeSceneTask after the destructor has run, so it is still
// valid while the destructor tears the world down.
cSceneTask* SceneTask = nullptr;
// Holds SCENE_PLAYERS entries between Init and Done and is null otherwise. The destructor takes a
// non-null value as the sign that a world still has to be freed.
sScenePlayer* ScenePlayers = nullptr;

// Order matters here: OnSysInit walks the table from the front and binds the menu timer at a fixed
// index. The EV_SYS_INIT, EV_SYS_DONE, EV_SYS_SKIP and EV_SYS_FRAME cases of HandleEvent have no
// entry, as the task does not subscribe to them itself.
const u32 cSceneTask::SubscribedEvents[] = {
    EV_SYS_DEACTIVATED, EV_SYS_ACTIVATED, EV_SESSION_WORLD_READY, EV_SESSION_SCENE_LOADED,
    EV_SESSION_PHYSICS_RESTART, EV_SESSION_SPARE_0C, EV_SESSION_GAMEPLAY_LOADED, EV_NET_LOGIN_ACCEPTED,
    EV_NET_DEDICATED_ACCEPTED, EV_NET_RESTART, EV_NET_SERVER_SHUTDOWN, EV_NET_PLAYER_INFO, EV_NET_SERVER_FOUND,
    EV_INPUT_KEY_UP, EV_INPUT_KEY_DOWN, EV_OBJ_PHYSICS_ENGINE, EV_OBJ_CREATED, EV_OBJ_DELETED,
    EV_OBJ_PROJECTILE_LAUNCHED, EV_OBJ_HIT, EV_GAME_CREATE_MISSION_OBJECT, EV_GAME_DELETE_MISSION_OBJECT,
    EV_GAME_CREATE_SOLDIER, EV_GAME_DELETE_SOLDIER, EV_GAME_CREATE_VEHICLE, EV_GAME_DELETE_VEHICLE,
    EV_GAME_CREATE_BASE, EV_GAME_DELETE_BASE, EV_GAME_CREATE_HK, EV_GAME_DELETE_HK, EV_GAME_LEVEL_NAME,
    EV_GAME_LOAD_SCENE, EV_GAME_RELOAD_WEAPON, EV_GAME_CHANGE_WEAPON, EV_MENU_DOUBLE_CLICK, EV_MENU_LOADING_SCREEN,
    EV_MENU_ELEMENT_CHANGED, EV_MENU_SCENE_STATE, EV_MENU_TIMER, EV_MENU_START_GAME, EV_MENU_RETURN,
    EV_MENU_VIDEO_APPLIED,
    // after the timer binding
    EV_GAME_PRECACHE_CAST, EV_GAME_PRECACHE_WEAPONS, EV_GAME_BUILD_PHYSICS, EV_NET_DISCONNECTED,
    EV_NET_SERVER_SILENT, EV_OBJ_CREATE_REFUSED};
const int cSceneTask::SubscribedEventCount = sizeof SubscribedEvents / sizeof SubscribedEvents[0];
// The index of the first entry after the timer binding: 42 ids, from EV_SYS_DEACTIVATED to
// EV_MENU_VIDEO_APPLIED, come before EV_GAME_PRECACHE_CAST. An id added to or removed from the
// first group must change this number too.
const int cSceneTask::EventsBeforeTimer = 42;

namespace {

// Requests and answers still queued at Done refer to objects that are about to go.
constexpr u32 CLEARED_AT_DONE[] = {
    EV_OBJ_CREATE_STATIC, EV_OBJ_CREATE_HK, EV_OBJ_CREATE_CAR, EV_OBJ_CREATE_HUMAN, EV_OBJ_CREATED, EV_OBJ_DELETED,
    EV_OBJ_DELETE_CAR, EV_OBJ_DELETE_HK, EV_GAME_CREATE_SOLDIER, EV_GAME_DELETE_SOLDIER, EV_GAME_CREATE_HK,
    EV_GAME_DELETE_HK, EV_GAME_CREATE_VEHICLE, EV_GAME_DELETE_VEHICLE, EV_GAME_CREATE_BASE, EV_GAME_DELETE_BASE,
    EV_GAME_RELOAD_WEAPON, EV_GAME_CHANGE_WEAPON, EV_GAME_CREATE_MISSION_OBJECT, EV_GAME_DELETE_MISSION_OBJECT,
    EV_GAME_PRECACHE_CAST, EV_GAME_PRECACHE_WEAPONS, EV_GAME_BUILD_PHYSICS, EV_GAME_LOAD_SCENE,
    EV_OBJ_CREATE_REFUSED};

// Budgets and the level-of-detail factor by quality.
constexpr int OBJECT_SHADOWS[QUALITY_LEVELS] = {4, 3, 2, 1};
// Indexed by Graphics.EffectQuality like the table above, while DISTANCE_FACTOR goes by
// Graphics.GraphicsQuality. With both at 2 the scene gets 2 object shadows, 1 vehicle shadow and a
// distance factor of 3.0.
constexpr int VEHICLE_SHADOWS[QUALITY_LEVELS] = {3, 3, 1, 1};
constexpr float DISTANCE_FACTOR[QUALITY_LEVELS] = {1.0f, 1.5f, 3.0f, 5.0f};

// The position in this table is also the index into baseFlags, so 0 is none, 1 red and 2 green
// whatever the loading order.
constexpr const char* BASE_FLAG_FILES[3] = {"Bases\\none.sca", "Bases\\red.sca", "Bases\\green.sca"};
// The order in which Init precaches the flag models: green, none, red.
constexpr int BASE_FLAG_LOAD_ORDER[3] = {2, 0, 1};

constexpr const char* CAMERA_FILE = "Autoexec\\Camera.dat";

// Events that arrive before the task is created or after it is freed are dropped here.
void HandleSceneEvent(sEvent* event) {
  if (SceneTask) SceneTask->HandleEvent(event);
}

// Only allocates the object. The world is built later, when EV_SYS_INIT arrives, because the
// variables and the renderer are looked up there.
void* CreateSceneTask() {
  SceneTask = new cSceneTask;
  return SceneTask;
}

void FreeSceneTask(void* object) {
  delete static_cast<cSceneTask*>(object);
  SceneTask = nullptr;
}

// The initializer runs during static initialization, so the task is registered as a side effect of
// linking this code and no explicit call is needed.
const bool Registered = [] {
  RegisterGameTask(GAME_TASK_SCENE, {HandleSceneEvent, CreateSceneTask, FreeSceneTask});
  return true;
}();

}  // namespace

// The result is used directly as an index into the quality tables, which is why a value from the
// settings goes through the clamp first.
int QualityVariable(const char* name) { return ClampQuality(cVariables::GetInt(name)); }

// After a normal EV_SYS_DONE the array is already null, so the world is not torn down twice.
cSceneTask::~cSceneTask() {
  // A task set torn down without EV_SYS_DONE (a test, an aborted start) still frees the world.
  if (ScenePlayers) Done();
}

// What event->data means depends on the id: a pointer to a request or record for some, a number
// stored in the pointer itself for others. The casts in each case must match what the sender
// posts.
void cSceneTask::HandleEvent(sEvent* event) {
  if (!event) return;
  switch (event->id) {
    case EV_SYS_INIT:
      OnSysInit();
      return;
    case EV_SYS_DONE:
      OnSysDone();
      return;
    case EV_SYS_SKIP:
      cGameEngine::SkipTaskTime();
      return;
    case EV_SYS_FRAME:
      Frame();
      return;
    case EV_INPUT_KEY_DOWN:
      // The menu has the keys while it is up, the HUD otherwise.
      if (MenuActive || !view)
        menuDriver.HandleEvent(*event);
      else
        view->OnKeyDown();
      return;
    case EV_INPUT_KEY_UP:
      OnKeyUp(*event);
      return;
    case EV_GAME_LEVEL_NAME:
      OnLevelName(static_cast<const char*>(event->data));
      return;
    case EV_GAME_LOAD_SCENE:
      OnLoadScene();
      return;
    case EV_GAME_PRECACHE_WEAPONS:
      OnPrecacheWeapons();
      return;
    case EV_GAME_PRECACHE_CAST:
      PrecacheCast(static_cast<const char*>(event->data));
      return;
    case EV_GAME_BUILD_PHYSICS:
      NextStaticMesh();
      return;
    case EV_SESSION_SCENE_LOADED:
      OnSceneLoaded();
      return;
    // Taken here without any action so that they do not fall through to the default case and reach
    // the menu.
    case EV_SYS_DEACTIVATED:
    case EV_SYS_ACTIVATED:
      return;
    case EV_NET_LOGIN_ACCEPTED:
    case EV_NET_DEDICATED_ACCEPTED:
      menuDriver.HandleEvent(*event);
      cGameEngine::SkipTaskTime();
      return;
    case EV_NET_PLAYER_INFO:
      cGameEngine::SkipTaskTime();
      return;
    case EV_NET_SERVER_SILENT:
      OnServerSilent();
      return;
    case EV_NET_RESTART:
      // The reason travels as the pointer value, not behind it. Going through intptr_t first makes
      // the narrowing to int explicit on 64-bit builds.
      OnNetRestart(int(reinterpret_cast<intptr_t>(event->data)));
      return;
    case EV_NET_SERVER_SHUTDOWN:
      OnServerShutdown();
      return;
    case EV_SESSION_WORLD_READY:
      OnWorldReady(*event);
      return;
    case EV_MENU_START_GAME:
      OnMenuStartGame();
      return;
    case EV_MENU_RETURN:
      OnMenuReturn();
      return;
    case EV_MENU_DOUBLE_CLICK:
      OnDoubleClick(*event);
      return;
    case EV_MENU_LOADING_SCREEN:
      OnLoadingScreen();
      return;
    case EV_MENU_VIDEO_APPLIED:
      OnVideoApplied();
      return;
    case EV_GAME_CREATE_SOLDIER: CreateSoldier(static_cast<const sWorldRequest*>(event->data)); return;
    case EV_GAME_DELETE_SOLDIER: DeleteSoldier(static_cast<const sWorldRequest*>(event->data)); return;
    case EV_GAME_CREATE_VEHICLE: CreateVehicle(static_cast<const sWorldRequest*>(event->data)); return;
    case EV_GAME_DELETE_VEHICLE: DeleteVehicle(static_cast<const sWorldRequest*>(event->data)); return;
    case EV_GAME_CREATE_HK: CreateHK(static_cast<const sWorldRequest*>(event->data)); return;
    case EV_GAME_DELETE_HK: DeleteHK(static_cast<const sWorldRequest*>(event->data)); return;
    case EV_GAME_CREATE_MISSION_OBJECT: CreateMissionObject(static_cast<const sMissionObjectRequest*>(event->data)); return;
    case EV_GAME_DELETE_MISSION_OBJECT: DeleteMissionObject(static_cast<const sMissionObjectRequest*>(event->data)); return;
    case EV_GAME_CREATE_BASE: CreateBase(static_cast<sBaseRecord*>(event->data)); return;
    case EV_GAME_DELETE_BASE: DeleteBase(static_cast<sBaseRecord*>(event->data)); return;
    case EV_GAME_RELOAD_WEAPON: ReloadWeapon(int(reinterpret_cast<intptr_t>(event->data))); return;
    case EV_GAME_CHANGE_WEAPON: ChangeWeapon(int(reinterpret_cast<intptr_t>(event->data))); return;
    case EV_OBJ_PHYSICS_ENGINE:
      // The engine can be announced before or after the view exists. The pointer is kept in either
      // case, and Init hands it to the view it creates.
      physics = static_cast<cPhEngine*>(event->data);
      if (view) view->SetPhysics(physics);  // the chase camera stops at walls
      return;
    case EV_OBJ_CREATED: OnObjectCreated(static_cast<cPhBase*>(event->data)); return;
    case EV_OBJ_CREATE_REFUSED: OnCreateRefused(event->data); return;
    case EV_OBJ_DELETED: OnObjectDeleted(u32(reinterpret_cast<uintptr_t>(event->data))); return;
    case EV_OBJ_PROJECTILE_LAUNCHED: OnProjectileLaunched(static_cast<const cCollision*>(event->data)); return;
    case EV_OBJ_HIT: OnHit(static_cast<const cCollision*>(event->data)); return;
    case EV_MENU_SCENE_STATE:
      if (view) view->ShowTeamSelection();
      return;
    default:
      // The world's own cases of these events come with the scene loading, the objects and the frame; until
      // then the menu takes what is its.
      menuDriver.HandleEvent(*event);
      return;
  }
}

// The order is binding: the renderer must be known before Init makes the shadow texture, and the
// menu and the animation manager are started before the world that Init builds.
void cSceneTask::OnSysInit() {
  for (int i = 0; i < SubscribedEventCount; ++i) {
    // Reached once, when i is 42, so the timer is bound after EV_MENU_VIDEO_APPLIED and before
    // EV_GAME_PRECACHE_CAST is subscribed.
    if (i == EventsBeforeTimer) cGameEngine::InitTimer(SCENE_MENU_TIMER_SLOT, EV_MENU_TIMER);
    cGameEngine::SubscribeToEvent(SubscribedEvents[i]);
  }
  networkSwitch = cVariables::FindAVar("Network.Send");
  cVariables::GetIntPointer("Graphics.DetailObjects", &detailSwitch);
  cVariables::GetIntPointer("Graphics.Shadow", &shadowSwitch);
  cVariables::GetIntPointer("EnableRender", &enableRender);
  cVariables::GetIntPointer("GamePlay.SaveGameplayStat", &statisticsSwitch);
  *enableRender = 0;
  screenshotRequest = 0;
  render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  cLayerManager::Init();
  // The settings file was read as the tasks started (and again at every restart).
  ReadSettings();
  view = nullptr;
  camera = scene = detail = nullptr;
  ScenePlayers = nullptr;
  vehicles = nullptr;
  hks = nullptr;
  missionObjects = nullptr;
  bases = nullptr;
  menuDriver.HandleEvent(sEvent{EV_SYS_INIT, 0, nullptr});
  // Cleared before Init, which passes it on to the new view. At a restart Init runs without this
  // step and the view gets the engine already known.
  physics = nullptr;
  weaponModels = nullptr;
  cAnimManager::Init();
  Init();
  gammaPending = 1;
  cGameEngine::SkipTaskTime();
}

// Runs against the order of OnSysInit: the world goes first, while the animation manager its
// controllers work with is still up, then the menu and the layers. StopTask comes last, when
// nothing is left to release.
void cSceneTask::OnSysDone() {
  Done();
  cAnimManager::Done();
  menuDriver.HandleEvent(sEvent{EV_SYS_DONE, 0, nullptr});
  cLayerManager::Done();
  cGameEngine::SkipTaskTime();
  cGameEngine::StopTask();
}

// Values read with GetInt and GetFloat are copies and stay as they are until the next call, while
// those taken with GetIntPointer and GetFloatPointer are read through the variable and follow its
// changes. Init calls this again, so a new session picks up changed settings.
void cSceneTask::ReadSettings() {
  fogDensity = cVariables::GetFloat("Fog.Density");
  fogStart = cVariables::GetFloat("Fog.Start");
  fogEnd = cVariables::GetFloat("Fog.End");
  fogRed = cVariables::GetInt("Fog.R");
  fogGreen = cVariables::GetInt("Fog.G");
  fogBlue = cVariables::GetInt("Fog.B");
  backgroundRed = cVariables::GetInt("Background.R");
  backgroundGreen = cVariables::GetInt("Background.G");
  backgroundBlue = cVariables::GetInt("Background.B");
  const int effectQuality = QualityVariable("Graphics.EffectQuality");
  objectShadowBudget = OBJECT_SHADOWS[effectQuality];
  vehicleShadowBudget = VEHICLE_SHADOWS[effectQuality];
  distanceFactor = DISTANCE_FACTOR[QualityVariable("Graphics.GraphicsQuality")];
  effectsSwitch = cVariables::GetInt("Graphics.Effects");
  cVariables::GetIntPointer("Shadow.R", &shadowRed);
  cVariables::GetIntPointer("Shadow.G", &shadowGreen);
  cVariables::GetIntPointer("Shadow.B", &shadowBlue);
  cVariables::GetFloatPointer("Shadow.Min", &shadowMin);
  cVariables::GetFloatPointer("Shadow.Max", &shadowMax);
  cVariables::GetFloatPointer("Details.R", &detailRed);
  cVariables::GetFloatPointer("Details.G", &detailGreen);
  cVariables::GetFloatPointer("Details.B", &detailBlue);
}

// Each family started here needs its entry in DoneEffects. The members effects and fkSmoke are not
// part of this group: Init and Done handle them on their own.
void cSceneTask::InitEffects() {
  MissileSmoke.Init(50);
  cases.Init(64, 64);
  muzzleFire.Init(64);
  muzzleFireLight.Init(64);
  bulletHit.Init(64);
  explosion.Init(64);
  empExplosion.Init(32);
  dust.Init(0);
  glow.Init(64);
  fkEngine.Init(0);
  carSmoke.Init(32);
  hkVolumeLight.Init(6);
  firedBullet.Init(BULLET_NODES);
}

void cSceneTask::DoneEffects() {
  cEffectFamily* const families[] = {&MissileSmoke, &cases, &muzzleFire, &muzzleFireLight, &bulletHit,
                                     &explosion,    &empExplosion, &dust, &glow, &fkEngine, &carSmoke,
                                     &hkVolumeLight, &firedBullet};
  for (cEffectFamily* f : families) f->Done();
}

void cSceneTask::Init() {
  // The pointer is looked up in OnSysInit, and Init is public, so it may still be null here. The
  // renderer is checked for the same reason further down.
  if (enableRender) *enableRender = 0;
  ReadSettings();
  view = nullptr;
  camera = scene = detail = sky = nullptr;
  cMesh::GlobalPhysicsID = 0;
  // The default member values mark the new slots as free, with id -1 and null pointers, so no
  // separate clearing pass is needed.
  ScenePlayers = new sScenePlayer[SCENE_PLAYERS];
  vehicles = new sSceneVehicle[SCENE_VEHICLES];
  missionObjects = new sSceneMissionObject[SCENE_MISSION_OBJECTS];
  hks = new sSceneHK[SCENE_HKS];
  InitEffects();

  camera = cObjectFactory::LoadStructure(CAMERA_FILE, nullptr);
  if (!camera) {
    // Every view and frame works through a camera: the default one stands in.
    logWrite("***\tCan't load the camera '%s': the default camera is used.", CAMERA_FILE);
    auto* fallback = new cCamera;
    fallback->SetName("Camera");
    fallback->UpLoaded(nullptr);
    camera = fallback;
  }
  frameTime = cGameEngine::GetSimulatedTime();
  // Built on the camera, which the fallback above guarantees to be non-null. Done therefore
  // deletes the view before the camera.
  view = new cHumanView(camera);
  view->SetPhysics(physics);

  lightGrid.Init();
  // The marks keep to the light grid they are given, so the grid is initialized first.
  bulletMarks.Init(&lightGrid);
  shadowTexture = render ? render->MakeRenderTexture("ShadowTexture", SHADOW_ATLAS_SIZE, SHADOW_ATLAS_SIZE, false, true)
                         : nullptr;
  // Both shadow sets share the one texture. It is null when there is no renderer.
  vehicleShadows.Init(SCENE_VEHICLES, SHADOW_PROJECTORS, shadowTexture);
  objectShadows.Init(SCENE_PLAYERS, SHADOW_PROJECTORS, shadowTexture);
  effects.Init(0);
  // Gets the addresses of the two pointers, not their values, because the engine may be announced
  // only after Init.
  fkSmoke.Init(&physics, &ScenePlayers);
  BuildBulletPool();
  for (const int flag : BASE_FLAG_LOAD_ORDER) baseFlags[flag] = cObjectFactory::Precache(BASE_FLAG_FILES[flag]);

  bases = nullptr;
  weaponModels = nullptr;
  // The result is either a table shared with the menu or one held in ownLanguage. Done resets the
  // owned one and merely drops this pointer.
  language = ReadOnlyLanguageTable("MenuDatas\\English.lng", ownLanguage);
  casts = nullptr;
}

// Dependent things go before what they refer to: queued events, the view, the effects, then the
// slots and models, and the object cache at the end. Pointers are nulled on the way, so a second
// call finds nothing to free.
void cSceneTask::Done() {
  for (const u32 id : CLEARED_AT_DONE) cGameEngine::ClearEvent(id);
  delete view;
  view = nullptr;
  for (cObject** structure : {&camera, &scene, &detail}) {
    delete *structure;
    *structure = nullptr;
  }

  detailObjects.Done();
  DoneEffects();
  effects.Done();
  fkSmoke.Done();
  lightGrid.Done();
  bulletMarks.Done();
  vehicleShadows.Done();
  objectShadows.Done();
  // Waits until both shadow sets that were given the texture are done with it.
  if (render && shadowTexture) render->ReleaseTexture(shadowTexture);
  shadowTexture = nullptr;

  if (ScenePlayers) {
    for (int i = 0; i < SCENE_PLAYERS; ++i) {
      sScenePlayer& slot = ScenePlayers[i];
      // A living soldier's control is reached through his record, a corpse's through the slot
      // itself, so the pointer to detach lies in a different place in each branch.
      if (slot.record && slot.record->control) {
        cObjectControl* control = slot.record->control;
        control->SetRagDoll(false);
        // The exit procedure releases a slot when the physics world destroys the body. That may
        // happen after the array is deleted below, so it is taken off first.
        control->SetExitProc(nullptr, nullptr);
        control->DetachPointer(reinterpret_cast<void**>(&slot.record->control));
      } else if (slot.control) {
        slot.control->SetExitProc(nullptr, nullptr);
        slot.control->DetachPointer(reinterpret_cast<void**>(&slot.control));
      }
      ReleaseScenePlayer(&slot);
    }
    delete[] ScenePlayers;
    ScenePlayers = nullptr;
  }
  ReleaseSlots();

  ReleaseModel(sky);
  while (bases) {
    // The link is read before the node is deleted; the two loops below do the same.
    sBaseNode* next = bases->next;
    delete bases;
    bases = next;
  }
  while (weaponModels) {
    sWeaponModel* next = weaponModels->next;
    weaponModels->controller.Detach();
    ReleaseWeaponModel(weaponModels);
    weaponModels = next;
  }
  while (casts) {
    sCastNode* next = casts->next;
    casts->controller->Detach();
    delete casts->controller;
    delete casts;
    casts = next;
  }
  // The flags came from Precache and are not released one by one. The pointers are dropped because
  // the cache is cleared next.
  for (cObject*& flag : baseFlags) flag = nullptr;

  cObjectFactory::ClearCache();
  if (enableRender) *enableRender = 0;
  ownLanguage.reset();
  language = nullptr;
  sceneName[0] = 0;
}

// An array that was never allocated or is already freed is skipped, and so are slots with id -1.
void cSceneTask::ReleaseSlots() {
  if (vehicles) {
    for (int i = 0; i < SCENE_VEHICLES; ++i)
      if (vehicles[i].id != -1) FreeVehicleSlot(&vehicles[i]);
    delete[] vehicles;
    vehicles = nullptr;
  }
  if (hks) {
    logWrite("---\tDeleteHK");
    for (int i = 0; i < SCENE_HKS; ++i) {
      if (hks[i].id == -1) continue;
      ReleaseModel(hks[i].model);
      hks[i] = sSceneHK{};
    }
    delete[] hks;
    hks = nullptr;
  }
  if (missionObjects) {
    logWrite("---\tDeleteMissionObject");
    for (int i = 0; i < SCENE_MISSION_OBJECTS; ++i) {
      if (missionObjects[i].id == -1) continue;
      ReleaseModel(missionObjects[i].model);
      missionObjects[i] = sSceneMissionObject{};
    }
    delete[] missionObjects;
    missionObjects = nullptr;
  }
}

// Release reports whether the object itself must be deleted as well. The caller's pointer becomes
// null in both cases, so a repeated call does nothing.
void cSceneTask::ReleaseModel(cObject*& model) {
  if (model && model->Release()) delete model;
  model = nullptr;
}

// Returns the slot without marking it, so the caller has to set its id before asking for another.
// The result is null before Init or when all 64 slots hold living soldiers.
sScenePlayer* cSceneTask::FindFreeScenePlayer() {
  if (!ScenePlayers) return nullptr;
  for (int i = 0; i < SCENE_PLAYERS; ++i)
    if (ScenePlayers[i].id == -1 && !ScenePlayers[i].control) return &ScenePlayers[i];
  // Every slot is taken: a new soldier takes the place of an old corpse.
  for (int i = 0; i < SCENE_PLAYERS; ++i) {
    // The lowest index wins, not the oldest body: with corpses in slots 10 and 20 and soldiers in
    // all others, slot 10 is taken.
    sScenePlayer& slot = ScenePlayers[i];
    if (slot.id != -1 || !slot.control) continue;
    slot.control->SetActive(false);
    // The slot is released by hand just below. With the exit procedure left in place, the end of
    // the old body would release the slot again under its new soldier.
    slot.control->SetExitProc(nullptr, nullptr);
    slot.control->DetachPointer(reinterpret_cast<void**>(&slot.control));
    ReleaseScenePlayer(&slot);
    return &slot;
  }
  return nullptr;
}

// Also accepts a slot without a model and then only resets the fields at the end. The shot
// statistics, position and visible flag are left untouched.
void cSceneTask::ReleaseScenePlayer(sScenePlayer* slot) {
  if (!ScenePlayers || !slot) return;
  if (slot->model) {
    ReleaseSoldierWeapons(*slot);
    // The record outlives the slot's use of it, so it must not keep a pointer to the body.
    if (slot->record) slot->record->control = nullptr;
    slot->controller.Detach();
    // ReleaseModel takes a reference to a cObject pointer, which cannot bind to the cPrimitive
    // pointer in the slot; hence the local copy and the separate clearing.
    cObject* model = slot->model;
    ReleaseModel(model);
    slot->model = nullptr;
  }
  slot->id = -1;
  slot->record = nullptr;
  slot->control = nullptr;
  slot->spare = 0;
  std::memset(static_cast<void*>(&slot->request), 0, sizeof slot->request);
}

namespace {

// Finds the weapon's entry by key or appends one after the last entry in use. With keys 5 and 8 in
// entries 0 and 1, a shot with key 7 makes entry 2 {7, 1 fired, 0 hits}, and a later hit with it
// raises only the hits.
void CountShot(sScenePlayer* slot, int key, bool hit) {
  if (!slot) return;
  sShotStatistics* stats = slot->statistics;
  int lastUsed = -1;
  for (int i = 0; i < SCENE_WEAPONS; ++i) {
    if (stats[i].key == key) {
      ++(hit ? stats[i].hits : stats[i].fired);
      return;
    }
    if (stats[i].key != -1) lastUsed = i;
  }
  // With all nine entries taken, lastUsed is 8 and the next index would lie past the array, so a
  // tenth weapon is logged and not counted.
  if (lastUsed + 1 >= SCENE_WEAPONS) {
    logWrite(hit ? "!!!!\tBULLETHIT ERROR" : "!!!!\tBULLETFIRED ERROR");
    return;
  }
  stats[lastUsed + 1] = {key, hit ? 0 : 1, hit ? 1 : 0};
}

}  // namespace

void StatShotFired(sScenePlayer* slot, int key) { CountShot(slot, key, false); }
void StatShotHit(sScenePlayer* slot, int key) { CountShot(slot, key, true); }

// The result is never null, even between Done, which drops the table, and the next Init, so
// callers can print it without a check.
const char* cSceneTask::LanguageText(const char* key) const {
  const char* text = language ? GetLanguageText(key, language) : nullptr;
  return text ? text : "";
}
