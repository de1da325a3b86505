// The scene task: the game task that owns the visible world. It keeps the 64 character slots, the vehicle, HK and
// mission-object slots, the casts and weapon models, the effect families, the light grid, bullet marks and detail
// objects, the camera and the local player's view, and drives the front-end menu. Init and Done build and tear
// down the world state on every session start, restart and end; the menu, the subscriptions and the timer binding
// live from EV_SYS_INIT to EV_SYS_DONE.
#pragma once
#include <vector>

#include "effects/EffectFamilies.h"
#include "gui/Language.h"
#include "gui/LanguageTable.h"
#include "kernel/GameEngine.h"
#include "kernel/Matrix.h"
#include "kernel/ObjectData.h"
#include "menus/MenuSceneDriver.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "world/BulletMarks.h"
#include "world/DetailObjects.h"
#include "world/LightGrid.h"
#include "world/ObjectShadows.h"
#include "world/SoldierAnimController.h"
#include "world/WeaponAnimController.h"
#include "world/WorldRequest.h"

class cHumanView;
class cObject;
class cObjectControl;
class cPhEngine;
class cPrimitive;
class cRender;
class cVar;
class cCollision;
class cPhBase;
struct sBaseRecord;
struct sHkRecord;
struct sMissionObjectRecord;
struct sSoldierRecord;
struct sVehicleRecord;

constexpr int SCENE_PLAYERS = 64;
constexpr int SCENE_VEHICLES = 32;
constexpr int SCENE_HKS = 2;
constexpr int SCENE_MISSION_OBJECTS = 10;
constexpr int SCENE_WEAPONS = 9;  // weapon entries of a soldier record
constexpr int SCENE_TASK_MAILBOX = 500;
constexpr float SCENE_OUT_OF_SIGHT = 100000.0f;
// The menu's page-transition timer.
constexpr int SCENE_MENU_TIMER_SLOT = 7;

// A weapon model: the template of the weapon model list (cached model, animation list, projectile model) or an
// instance on a clone for a soldier's weapon entry or a vehicle's gun.
// The locators of a held weapon: 0 the muzzle, 2 to 5 the shot points standing and lying, 6 the case ejection.
constexpr int WEAPON_POINTS = 7;

struct sWeaponModel {
  int projectileId = -1;
  cObject* bulletsModel = nullptr;
  cObject* model = nullptr;
  cWeaponAnimController controller;
  sWeaponModel* next = nullptr;
  // The model's locators in the soldier's space, read at the first pose: they are fixed in the model.
  sWeaponPoint points[WEAPON_POINTS];
  u8 pointsRead = 0;
};

struct sShotStatistics {
  int key = -1;  // weapon key, -1 free
  int fired = 0;
  int hits = 0;
};

struct sScenePlayer {
  int id = -1;
  u8 visible = 0;
  cPrimitive* model = nullptr;
  cSoldierAnimController controller;
  sHumanData request;
  int spare = 0;                      // only ever cleared
  cObjectControl* control = nullptr;  // the body while the slot holds a corpse
  sSoldierRecord* record = nullptr;   // while the slot holds a living soldier
  cVector position{0, 0, 0};
  u32 lastDrawTime = 0;
  sWeaponModel* weapons[SCENE_WEAPONS] = {};
  sShotStatistics statistics[SCENE_WEAPONS];
  u32 created = 0;
};

// A wheel of a vehicle slot: its model and what the physics world writes.
struct sSceneWheel {
  cObject* model = nullptr;
  cMatrix matrix, secondMatrix;
  cVector position{0, 0, 0};
};

constexpr int SCENE_CAR_WHEEL_POINTERS = 16;
constexpr int SCENE_CAR_AXLE_POINTERS = 8;

struct sSceneVehicle {
  int id = -1;
  int key = -1;  // the vehicle's engine key
  cObject* body = nullptr;
  cObject* wrecked = nullptr;
  int wheelCount = 0;
  sSceneWheel* wheels = nullptr;
  cMatrix matrix;
  sCarData car{};
  sVehicleRecord* record = nullptr;
  cMatrix steeringMatrix, tiltMatrix;
  cMatrix axles[4];
  cVector pointA{0, 0, 0}, pointB{0, 0, 0};
  sWeaponModel* weapon = nullptr;
  cObject* steeringWheel = nullptr;
  std::vector<u8> blocks;  // the car and wheel blocks posted with the request, kept until the answer
  u8 visible = 0;
  u32 lastDrawTime = 0;  // of the rotating parts
};

struct sSceneHK {
  int id = -1;
  int key = -1;
  u8 visible = 0;
  cObject* model = nullptr;
  cMatrix matrix;
  sHKData hk;
  sHkRecord* record = nullptr;
  float beams[6] = {};  // the lengths of the six light beams
};

struct sSceneMissionObject {
  int id = -1;
  cObject* model = nullptr;
  sObjectData object;
  cMatrix placement;
  sMissionObjectRecord* record = nullptr;
};

// A cast's template controller (one per precached model of the cast), kept so that Done can free it.
struct sCastNode {
  cSoldierAnimController* controller;
  sCastNode* next;
};

struct sBaseNode {
  sBaseRecord* base;
  sBaseNode* next;
};

enum eWorldRequest {
  REQUEST_CREATE_SOLDIER, REQUEST_DELETE_SOLDIER, REQUEST_CREATE_VEHICLE, REQUEST_DELETE_VEHICLE,
  REQUEST_CREATE_HK, REQUEST_DELETE_HK, WORLD_REQUESTS
};

class cSceneTask {
 public:
  cSceneTask() = default;
  ~cSceneTask();
  cSceneTask(const cSceneTask&) = delete;
  cSceneTask& operator=(const cSceneTask&) = delete;

  void HandleEvent(sEvent* event);
  void Init();
  void Done();

  sScenePlayer* FindFreeScenePlayer();
  static void ReleaseScenePlayer(sScenePlayer* slot);
  // The exit procedure of a soldier's control (argument: the scene player): the physics world calls it when it
  // destroys the body, and it releases the slot.
  static void ScenePlayerExit(void* slot) { ReleaseScenePlayer(static_cast<sScenePlayer*>(slot)); }
  // Releases a model: a clone releases its source and is deleted, any other model loses one reference.
  static void ReleaseModel(cObject*& model);

  // Casts and weapon models.
  void PrecacheCast(const char* cast);
  void AttachCastModel(const char* folder, const char* kind, sScenePlayer* slot, int id);
  sWeaponModel* LoadWeaponModel(const char* name, const char* displayText, int projectileId);
  sWeaponModel* LoadVehicleWeapon(const char* name);
  // The model of the weapon a living soldier has in hand, made the first time it is needed.
  sWeaponModel* HeldWeaponModel(sScenePlayer& slot);
  static void ReleaseSoldierWeapons(sScenePlayer& slot);
  sWeaponModel* FindWeaponModel(int projectileId) const;
  static void ReleaseWeaponModel(sWeaponModel* record);

  // Slots.
  sSceneVehicle* FindFreeVehicleSlot();
  sSceneVehicle* FindVehicleSlot(int id);
  sSceneVehicle* FindVehicleSlotByKey(int key);
  int ReleaseVehicleSlot(int key);
  // Frees whatever the slot holds and returns its old id.
  int FreeVehicleSlot(sSceneVehicle* slot);
  sSceneHK* FindFreeHKSlot();
  sSceneHK* FindHKSlot(int id);
  sSceneHK* FindHKSlotByKey(int key);
  int ReleaseHKSlot(int key);
  sSceneMissionObject* FindFreeMissionObjectSlot();
  sSceneMissionObject* FindMissionObjectSlot(int id);
  void ReleaseMissionObjectSlot(int id);

  // The game rules' requests to make and remove world objects, and the physics world's answers.
  void CreateSoldier(const sWorldRequest* request);
  void DeleteSoldier(const sWorldRequest* request);
  void CreateVehicle(const sWorldRequest* request);
  void DeleteVehicle(const sWorldRequest* request);
  void CreateHK(const sWorldRequest* request);
  void DeleteHK(const sWorldRequest* request);
  void CreateMissionObject(const sMissionObjectRequest* request);
  void DeleteMissionObject(const sMissionObjectRequest* request);
  void CreateBase(sBaseRecord* base);
  void DeleteBase(sBaseRecord* base);
  void ReloadWeapon(int soldierId);
  void ChangeWeapon(int soldierId);
  void OnObjectCreated(cPhBase* object);
  void OnObjectDeleted(u32 id);
  void OnCreateRefused(const void* request);
  // The effects of launched projectiles and of hits.
  void OnProjectileLaunched(const cCollision* shot);
  void OnHit(const cCollision* hit);
  // The last hit direction shown to the local player: degrees and the victim's team.
  float hitDirection = 0;
  int hitDirectionTeam = -1;

  cGameMenu* GetMenu() const { return menuDriver.GetMenu(); }
  cHumanView* GetView() const { return view; }
  cObject* GetCamera() const { return camera; }
  const char* LanguageText(const char* key) const;
  // Shows a line on the menu's loading page at once (drawing one menu frame) and keeps it.
  void ShowLoadingText(const char* format, const char* a, const char* b = "");
  const char* GetLoadingText() const { return loadingText; }

  // The event ids the task subscribes to on EV_SYS_INIT, in their order, with the timer binding after the first
  // group.
  static const u32 SubscribedEvents[];
  static const int SubscribedEventCount;
  static const int EventsBeforeTimer;

  // Members in the order of the task's record.
  s32* enableRender = nullptr;
  u8 screenshotRequest = 0;
  cRender* render = nullptr;
  cObject* scene = nullptr;
  cObject* detail = nullptr;
  cHumanView* view = nullptr;
  cObject* camera = nullptr;
  cPhEngine* physics = nullptr;
  sSceneMissionObject* missionObjects = nullptr;
  sSceneHK* hks = nullptr;
  sSceneVehicle* vehicles = nullptr;
  sWorldRequest requests[WORLD_REQUESTS] = {};
  sMissionObjectRequest missionCreate = {}, missionDelete = {};
  cLightGrid lightGrid;
  cBulletMarks bulletMarks;
  cMenuSceneDriver menuDriver;
  float fogDensity = 0, fogStart = 0, fogEnd = 0;
  int fogRed = 0, fogGreen = 0, fogBlue = 0;
  s32 *shadowRed = nullptr, *shadowGreen = nullptr, *shadowBlue = nullptr;
  float *shadowMin = nullptr, *shadowMax = nullptr;
  float *detailRed = nullptr, *detailGreen = nullptr, *detailBlue = nullptr;
  int backgroundRed = 0, backgroundGreen = 0, backgroundBlue = 0;
  u32 frameTime = 0;
  s32* statisticsSwitch = nullptr;
  cEffects effects;
  cFKSmoke fkSmoke;
  cCases cases;
  cMuzzleFire muzzleFire;
  cMuzzleFireLight muzzleFireLight;
  cBulletHit bulletHit;
  cExplosion explosion;
  cEMPExplosion empExplosion;
  cDust dust;
  // What each soldier, HK machine and wheel (its roll and its slip) owes the dust, by their slots in the scene.
  sDustSource playerDust[SCENE_PLAYERS];
  sDustSource hkDust[SCENE_HKS];
  sDustSource wheelDust[SCENE_VEHICLES][CAR_MAX_WHEELS][2];
  cGlow glow;
  cFKEngine fkEngine;
  cCarSmoke carSmoke;
  cHKVolumeLight hkVolumeLight;
  cFiredBullet firedBullet;
  cDetailObjects detailObjects;
  cObject* baseFlags[3] = {};  // none, red, green
  sBaseNode* bases = nullptr;
  cObject* sky = nullptr;
  // The sky is drawn after a level whose materials are all opaque, so that only what the level leaves uncovered
  // is shaded; a level with another material keeps it first.
  bool skyAfterLevel = false;
  sWeaponModel* weaponModels = nullptr;
  s32 *detailSwitch = nullptr, *shadowSwitch = nullptr;
  cVar* networkSwitch = nullptr;  // its pointer slot holds the network record
  int objectShadowBudget = 0;
  int vehicleShadowBudget = 0;
  float distanceFactor = 1.0f;
  float frameDistanceFactor = 1.0f;
  int effectsSwitch = 0;
  bool drawStatesWarmed = false;  // this wait for the start key has warmed them
  u8 gammaPending = 0;
  const sLanguageRecord* language = nullptr;  // the menu files' shared table, or ownLanguage
  tLanguageTable ownLanguage;
  sCastNode* casts = nullptr;
  u8 sceneLoaded = 0;
  sTexture* shadowTexture = nullptr;
  cVehicleShadows vehicleShadows;
  cObjectShadows objectShadows;
  // The viewed soldier's zoom of this frame, 0 without one.
  float viewedZoom = 0;
  // The viewed soldier's body turned to his view, valid while he has a control.
  cMatrix localBody;
  u8 localBodyValid = 0;

  // The loading chain, one step per event.
  void OnLevelName(const char* name);
  void OnLoadScene();
  void OnPrecacheWeapons();
  // Asks the scene for its next mesh with physics data; none left: the scene is loaded.
  void NextStaticMesh();
  void OnStaticObjectCreated(const void* object);
  void OnSceneLoaded();
  const char* GetSceneName() const { return sceneName; }
  // The casts a level load precaches, in order, for a cast set.
  static int SceneCasts(int castSet, const char* const** names);

  // Routing of network notices, menu events and keys.
  void OnServerSilent();
  void OnNetRestart(int reason);
  void OnServerShutdown();
  void OnWorldReady(const sEvent& event);
  void OnMenuStartGame();
  void OnMenuReturn();
  void OnDoubleClick(const sEvent& event);
  void OnLoadingScreen();
  void OnVideoApplied();
  void OnKeyUp(const sEvent& event);
  // The effect families and the detail objects read their settings again.
  void RefreshEffectSettings();

 private:
  char sceneName[64] = {};
  char loadingText[256] = {};
  void OnSysInit();
  void OnSysDone();
  void ReadSettings();
  void Frame();
  // A session is on and its world is ready: the frame draws the world and the HUD, not the menu alone.
  bool SessionRuns() const;
  void UpdateWorld();
  void DrawWorldFrame();
  void EndDrawnFrame();
  void MenuOnlyFrame();
  void DedicatedFrame();
  void LogServerStatus() const;
  void UpdateMenu();
  void RenderShadowCasters();
  void DrawSky(cCamera* eye);
  void DrawMovingObjects(u32 now);
  void DrawVehicle(int index, u32 now);
  void DrawScenePlayer(int index, u32 now);
  void DrawFlagsAndBeams(u32 now);
  void SpawnFrameEffects();
  void DrawParticles();
  // The effects' draw states met once without a pixel drawn, while the loaded level waits for the start key: the
  // device builds their code then, not at the first explosion or shot in play.
  void WarmDrawStates();
  // Posing (ScenePosing.cpp).
  void PoseVehicles();
  void PoseScenePlayers();
  void PoseWeaponInHand(int index, bool firstPerson);
  void DrawVehicleParts(sSceneVehicle& vehicle);
  // The HUD's data (SceneHudData.cpp).
  void UpdateViewAngles();
  void FillHudTags(int index);
  void ProjectHudPoints();
  void InitEffects();
  void DoneEffects();
  void ReleaseSlots();
  bool PrecacheCastView(const char* cast, const char* view);
  void ShowCreateLine(const char* key, int id);
  void BindSoldier(cObjectControl* control);
  void BindVehicle(cPhBase* object);
  void BindHK(cObjectControl* control);
  void WriteStatistics(const sScenePlayer& slot, const sSoldierRecord& record);
  void SpawnBlast(int kind, const cVector& at, const cVector& normal, const cVector& velocity);
  void SpawnImpacts(const cCollision& hit, int shooter);
  int ShooterSlot(u32 shooter) const;
  int VehicleGunner(u32 shooter, int& vehicleSlot) const;
};

extern cSceneTask* SceneTask;
extern sScenePlayer* ScenePlayers;
// Set once the local player's soldier has its physics body: from then on it takes damage.
extern u8 LocalSoldierVulnerable;

// The shot statistics callbacks installed on a soldier's control.
void StatShotFired(sScenePlayer* slot, int key);
void StatShotHit(sScenePlayer* slot, int key);
