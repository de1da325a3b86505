// The scene loading chain: the level's name starts it, and each step posts the next to the task itself with a
// sleep marker in between, so that every step runs in a later engine step and the loading page is drawn between
// them. The chain ends when the last static mesh of the scene has its physics object.
#include <cstdio>
#include <cstring>
#include <string>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "game/Base.h"
#include "game/GameNames.h"
#include "kernel/Events.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/NetworkSend.h"
#include "kernel/Variables.h"
#include "physics/PhBase.h"
#include "world/Gamma.h"
#include "world/SceneTask.h"

namespace {

// A tree of plain objects and models whose every material draws opaque; any other kind of object may draw
// something else and counts as not.
bool DrawsOnlyOpaque(const cObject* object) {
  if (const auto* model = dynamic_cast<const cPrimitive*>(object)) {
    if (!model->DrawsOnlyOpaque()) return false;
  } else if (!object->IsExactlyClass(&cObject::myRTTI)) {
    return false;
  }
  for (u32 i = 0; i < object->GetChildNumber(); ++i)
    if (const cObject* child = object->GetChild(int(i)); child && !DrawsOnlyOpaque(child)) return false;
  return true;
}

struct sWeaponPrecache {
  const char* name;
  const char* displayText;
  int projectileId;
};

// Every weapon model a level load precaches, with its display text and projectile model.
constexpr sWeaponPrecache WEAPON_PRECACHE[] = {
    {"M4", "ASSAULT RIFLE", 102},      {"G3", "SCOPED RIFLE", -1},       {"M134", "FLK CANNON", -1},
    {"M249_SAW", "LSA", -1},            {"M82A1", "SNIPER RIFLE", -1},    {"WM25", "PLASMA RIFLE", -1},
    {"RSB80", "RSB-80", -1},            {"T_RSB80", "T-RSB-80", -1},      {"SMAW", "ROCKET LAUNCHER", 8},
    {"WM20", "WM-20", 101},             {"XM29", "ACW", 110},             {"DESERTEAGLE", ".50 PISTOL", -1},
    {"Gorran", "Gorran", -1},           {"VORNCANNON", "VORN CANNON", -1}, {"M47", "SW47", 7},
    {"M60_60", "SW60 60", -1},          {"M60_60_Stand", "SW60 60 Stand", -1}, {"M2_60", "SW2 60", -1},
    {"M2_60_Stand", "SW2 60 Stand", -1}, {"M2_360", "SW2 360", -1},      {"W25_60", "SW25 60", -1},
    {"W25_360", "SW25 360", -1},        {"HK_TANK", "HK TANK", -1},       {"GRENADE", "GRENADE", 200},
    {"EMP", "EMP", 201},                {"PLASTIC", "PLASTIC", 202},      {"PROXY", "PROXY", 203},
    {"MEDKIT", "MEDKIT", 301},          {"AMMOPACK", "AMMOPACK", 302},    {"T_AMMO", "T-AMMO", 303},
    {"FK0", "FK0", -1},                 {"FK1", "FK1", 17}};

// The casts of a level load; the single-player cast comes last in both sets.
constexpr const char* CASTS_OF_SET_0[] = {"Hunter",      "HeavyHunter", "Supply", "Scout",  "VarkonS",
                                          "Infiltrator", "VarkonHeavy", "Fk",     "Brannoc"};
constexpr const char* CASTS_OF_OTHER_SETS[] = {"Gorran", "Fk", "Hunter_Present", "HeavyHunter_Present", "Brannoc"};

// Kinds of physics objects that are the world's objects; any other answer is a static mesh of the scene.
// (vehicles and gun bases, mission objects, soldiers and FK machines, HK machines).
constexpr u32 WORLD_OBJECT_KINDS[] = {PH_TYPE_CAR, PH_TYPE_GUNBASE, 0x00500000, PH_TYPE_HUMAN, 0x05000000, PH_TYPE_HK};

// A client that joined another machine's session plays the level the server named.
bool JoinedClient() {
  const cNetworkSend* send = cGameEngine::NetworkRecord();
  return send && send->ClientActive && !send->ServerActive;
}

std::string SceneFile(const char* scene, const char* file) { return std::string("Scene/") + scene + "/" + file; }

// Pack refusals counted when the level's loading began: one since then names the damaged entry.
u32 RefusalsAtLevelStart = 0;

// A level that cannot be played. On this machine's own level the game cannot go on; a joined client leaves the
// session instead, so that a server naming a level it does not have cannot stop it.
void SceneNotFound(const char* name, const char* file) {
  logWrite("********************************************");
  logWrite("*** SCENE NOT FOUND: %s", name);
  logWrite("********************************************");
  if (JoinedClient()) {
    cGameEngine::AddEvent(EV_NET_LOGOUT, nullptr);
    return;
  }
  // Name the entry that failed: a damaged pack entry must not end in a box that says nothing.
  u32 refusals = 0;
  const char* refused = cFileManager::LastRefusedEntry(&refusals);
  char text[400];
  if (refusals != RefusalsAtLevelStart)
    std::snprintf(text, sizeof text, "The level \"%s\" cannot be loaded: the entry %s is damaged.", name, refused);
  else
    std::snprintf(text, sizeof text, "The level \"%s\" cannot be loaded: %s is missing in Game.Cod.", name, file);
  logWrite("***\t%s", text);
  FatalError(text);
}

}  // namespace

int cSceneTask::SceneCasts(int castSet, const char* const** names) {
  if (castSet != 0) {
    *names = CASTS_OF_OTHER_SETS;
    return int(sizeof CASTS_OF_OTHER_SETS / sizeof *CASTS_OF_OTHER_SETS);
  }
  *names = CASTS_OF_SET_0;
  return int(sizeof CASTS_OF_SET_0 / sizeof *CASTS_OF_SET_0);
}

void cSceneTask::OnLevelName(const char* name) {
  sceneLoaded = 0;
  // The name is kept here: the record it came from may go before the chain's later steps run.
  const bool usable = name && *name && std::strlen(name) < sizeof sceneName &&
                      CheckGameName(name, GAME_NAME_PLAIN, "LevelName");
  std::snprintf(sceneName, sizeof sceneName, "%s", usable ? name : "");
  ShowLoadingText("%s", LanguageText("u138"));
  logWrite("---\tScene-tree uploading...");
  delete scene;
  scene = nullptr;
  if (!usable) {
    SceneNotFound(name ? "(refused name)" : "(none)", "Scene/");
    return;
  }
  cFileManager::LastRefusedEntry(&RefusalsAtLevelStart);
  scene = cObjectFactory::LoadStructure(SceneFile(sceneName, "scene.sca").c_str(), nullptr);
  cGameEngine::SleepActiveTask();
  cGameEngine::AddEvent(EV_GAME_LOAD_SCENE, sceneName);
  cGameEngine::SkipTaskTime();
}

void cSceneTask::OnLoadScene() {
  if (!sceneName[0]) return;  // a stale step of a refused level
  delete detail;
  detail = cObjectFactory::LoadStructure(SceneFile(sceneName, "scene.det").c_str(), nullptr);
  ReleaseModel(sky);
  sky = cObjectFactory::CreateObject(SceneFile(sceneName, "sky.sca").c_str(), 0, false);
  skyAfterLevel = scene && DrawsOnlyOpaque(scene);
  effects.LoadPlacement(SceneFile(sceneName, "scene.fxs").c_str());
  cVariables::AddCfgFile(SceneFile(sceneName, "scene.cfg").c_str());
  detailObjects.SetUp(dynamic_cast<cPrimitive*>(detail), cVariables::GetFloat("Details.R"),
                      cVariables::GetFloat("Details.G"), cVariables::GetFloat("Details.B"));
  ReadSettings();
  vehicleShadows.SetShadowColour(*shadowRed, *shadowGreen, *shadowBlue, *shadowMin, *shadowMax);
  objectShadows.SetShadowColour(*shadowRed, *shadowGreen, *shadowBlue, *shadowMin, *shadowMax);
  if (!scene) {
    SceneNotFound(sceneName, SceneFile(sceneName, "scene.sca").c_str());
    return;
  }
  auto* model = dynamic_cast<cPrimitive*>(scene);
  if (physics && model) physics->Init(model->box, 300000, 700000);
  logWrite("---\tScene-tree done.");
  lightGrid.Load(sceneName);

  cGameEngine::SleepActiveTask();
  cGameEngine::AddEvent(EV_GAME_PRECACHE_WEAPONS, nullptr);
  const char* const* casts = nullptr;
  const int count = SceneCasts(cBase::SceneCastSet, &casts);
  for (int i = 0; i < count; ++i) {
    cGameEngine::SleepActiveTask();
    cGameEngine::AddEvent(EV_GAME_PRECACHE_CAST, const_cast<char*>(casts[i]));
  }
  cGameEngine::SleepActiveTask();
  cGameEngine::AddEvent(EV_GAME_BUILD_PHYSICS, nullptr);
  cGameEngine::SkipTaskTime();
}

void cSceneTask::OnPrecacheWeapons() {
  for (const sWeaponPrecache& w : WEAPON_PRECACHE) LoadWeaponModel(w.name, w.displayText, w.projectileId);
  // The vision mode's gamma waits for the start of play.
  GammaEnabled = 0;
  GammaMode = GAMMA_MODE_NORMAL;
  cGameEngine::SkipTaskTime();
}

void cSceneTask::NextStaticMesh() {
  auto* model = dynamic_cast<cPrimitive*>(scene);
  if (model && model->CreatePhysicsRepresentation()) return;
  cGameEngine::AddEvent(EV_SESSION_SCENE_LOADED, nullptr);
}

void cSceneTask::OnStaticObjectCreated(const void* object) {
  // The physics task answers every static request, a hull it could not read with null.
  const u32 kind = object ? static_cast<const cPhBase*>(object)->id & PH_TYPE_MASK : 0;
  for (const u32 worldKind : WORLD_OBJECT_KINDS)
    if (kind == worldKind) return;
  NextStaticMesh();
  cGameEngine::SkipTaskTime();
}

void cSceneTask::OnSceneLoaded() {
  sceneLoaded = 1;
  cGameEngine::SkipTaskTime();
}
