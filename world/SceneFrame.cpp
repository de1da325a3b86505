// The scene task's frame: every engine tick behind real time it brings the visible world up to the physics and game
// state, renders the shadow casters and draws everything in a fixed order, or the menu alone outside a level.
#include "world/SceneFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/Render.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/LayerManager.h"
#include "gui/MenuFlags.h"
#include "kernel/Log.h"
#include "kernel/NetworkSend.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "menus/GameMenu.h"
#include "menus/Hud.h"
#include "menus/HumanView.h"
#include "physics/HumanControl.h"
#include "physics/PhCar.h"
#include "physics/PhObject.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Clock.h"
#include "platform/win/Path.h"
#include "world/BulletNodes.h"
#include "world/DebugLines.h"
#include "world/FrameContents.h"
#include "world/Gamma.h"
#include "world/SceneTask.h"

namespace {

constexpr float FOG_END_DEFAULT = 180.0f;
constexpr float ZOOMED = 0.99f;
constexpr float DETAIL_BIAS = 0.00025f;
constexpr float MARK_BIAS = 0.0001f;
constexpr float MUZZLE_LIGHT_BIAS = 0.00002f;
constexpr float FLAG_DEGREES_A_MS = 0.08f;
constexpr float HK_BOX = 13.0f;
constexpr float VEHICLE_BOX = 6.0f;
constexpr float BEAM_LENGTH = 40.0f;
constexpr int BEAM_LOCATOR = 4;
constexpr int BEAMS = 6;
constexpr int FK_CAST_CLASS = 8;
constexpr u32 PARTICLE_FORMAT = 0x17;
constexpr u32 HK_SMOKE_MATERIAL = 0xf0007;
constexpr float MOVING = 0.01f;
// The colour of the frames shown before anything draws: the menu-only frame keeps it where the pages leave the
// screen empty, so the shown frames look the same.
constexpr sColor MENU_FRAME_COLOR = {0x10, 0x20, 0x40, 0xFF};
constexpr sColor BLACK = {0, 0, 0, 0};
constexpr u32 DEDICATED_PAGE_MS = 200;  // a dedicated server's page is redrawn this often

bool DedicatedPageDue() {
  static u32 LastPage = 0;
  static bool Drawn = false;
  const u32 now = timeGetTime();
  if (Drawn && now - LastPage < DEDICATED_PAGE_MS) return false;
  LastPage = now;
  Drawn = true;
  return true;
}

constexpr u32 DEDICATED_STATUS_MS = 10000;  // a status line of a server nobody watches, this often

bool DedicatedStatusDue() {
  static u32 LastStatus = 0;
  static bool Written = false;
  const u32 now = cGameEngine::GetSimulatedTime();
  if (Written && now - LastStatus < DEDICATED_STATUS_MS) return false;
  LastStatus = now;
  Written = true;
  return true;
}

// On the real clock a dedicated server's main loop would spin a core: it needs a pass every other game tick (the
// pass of the bot matches on the stepped clock), so it sleeps out the time to the next one. Each wake-up costs the
// machine far more than the sleep saves a pass, so a server that nobody but bots plays on (nobody waits for its
// answers) sleeps through several passes at once and then runs them back to back, one tick and one frame each: the
// game sees the same passes, only its wake-ups are fewer. A joining player is answered within one such sleep, and
// from then on every pass. A stepped clock (test runs) passes no time in a sleep, and such runs go as fast as they
// can.
constexpr u32 DEDICATED_PASS_MS = 20;
constexpr u32 DEDICATED_BOTS_ONLY_WAKE_MS = 100;

bool PlayersConnected() {
  for (const sPlayerSlot& p : cBase::PlayerSlots)
    if (p.name[0] && !p.bot && !p.local) return true;
  return false;
}

void WaitOutDedicatedPass() {
  if (cVariables::GetInt("Debug.StepClockMs") > 0) {
    LongestEngineTick = 0;
    return;
  }
  LongestEngineTick = DEDICATED_PASS_MS;
  // How far the game's time lags the clock as this pass begins; a whole pass or more behind, the next one is due
  // already.
  const s32 behind = s32(timeGetTime() - cGameEngine::GetSimulatedTime());
  if (behind >= s32(DEDICATED_PASS_MS)) return;
  const u32 wake = PlayersConnected() ? DEDICATED_PASS_MS : DEDICATED_BOTS_ONLY_WAKE_MS;
  Sleep(wake - u32(std::max(behind, 0)));
}

struct sSmokeEntry {
  const char* name;
  cVector point;
  int kind;
};
constexpr sSmokeEntry SMOKE_TABLE[] = {
    {"APC", {-0.661f, 1.237f, 1.414f}, 6},          {"Car", {-0.621f, 0.47f, -1.232f}, 0},
    {"PoliceCar_M60", {-0.621f, 0.47f, -1.232f}, 0}, {"Dpv", {0, 0.734f, 1.02f}, 0},
    {"HK_Tank", {0, 0.81f, 0.886f}, 6},              {"Hmlav", {-0.574f, 0.657f, -1.174f}, 3},
    {"HMLAV_CRS", {-0.574f, 0.657f, -1.174f}, 3},    {"Hmlav_m2", {-0.574f, 0.657f, -1.174f}, 3},
    {"HMLAV_TOW", {-0.574f, 0.657f, -1.174f}, 3},    {"OffRoad", {-0.509f, 0.825f, -1.235f}, 0},
    {"OffRoad_M60", {-0.509f, 0.825f, -1.235f}, 0},  {"PickUp_Plasma", {-0.599f, 0.838f, -1.638f}, 3},
    {"Truck_M2", {-0.695f, 1.157f, -2.422f}, 6},     {"T_Transporter", {-1.489f, 1.147f, -0.868f}, 6}};

// Health above each step makes that much smoke: none, the kind, kind + 1; below the last, kind + 2.
constexpr float SMOKE_STEPS[] = {0.65f, 0.5f, 0.25f};

constexpr const char* FLAG_FILES[] = {"Bases\\red.sca", "Bases\\green.sca", "Bases\\none.sca"};
// Flag models by team in the task's table (none, red, green).
constexpr int FLAG_SLOT_OF_TEAM[] = {1, 2, 0};

cPrimitive* AsPrimitive(cObject* model) {
  return model ? static_cast<cPrimitive*>(model->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
}

void PrepareLod(cObject* model, float factor) {
  if (cPrimitive* p = AsPrimitive(model)) {
    p->SetLODMode(factor);
    p->SetActLODLevel(-1);
  }
}

// -1 when the scene's tree sees nothing of the box.
bool SceneSees(cObject* scene, const cVector& low, const cVector& high) {
  cPrimitive* level = AsPrimitive(scene);
  return !level || level->isVisible(cBox3d(low, high)) != -1;
}

cObjectControl* VehicleControl(const sSceneVehicle& v) {
  return v.record && v.record->physObject ? v.record->physObject->GetControl() : nullptr;
}

void Floats(const cVector& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

cCamera* SceneCamera(cObject* camera) {
  return camera ? static_cast<cCamera*>(camera->DynamicCast(&cCamera::myRTTI)) : nullptr;
}

// The drawn frame's contents, logged with the frame rate.
sFrameContents Contents;
cFrameContentsLog ContentsLog;

// Runs `draw` and adds the primitives it drew to `count`.
template <class Draw>
void CountDrawn(cRender* render, int& count, const Draw& draw) {
  const int before = render->GetPrimitivesDrawn();
  draw();
  count += render->GetPrimitivesDrawn() - before;
}

}  // namespace

void TakeScreenshot(cRender* render) {
  // A file of that number already there (an earlier run's) is never overwritten: the counter moves past it.
  char name[32];
  if (!NextScreenshotName(name, sizeof name, std::max(ScreenshotCounter, 0))) return;
  int number = ScreenshotCounter;
  if (std::sscanf(name, "ScreenShot_%d.bmp", &number) != 1) return;
  ScreenshotCounter = number + 1;
  if (render && render->CreateScreenshot(name)) logWrite("---\tScreenshot: %s", name);
}

bool VehicleSmoke(const char* name, float health, cVector* point, int* type) {
  if (!name || !(health <= SMOKE_STEPS[0])) return false;
  for (const sSmokeEntry& entry : SMOKE_TABLE) {
    if (!platform::EqualNoCase(entry.name, name)) continue;
    int step = 0;
    while (step + 1 < int(std::size(SMOKE_STEPS)) && health <= SMOKE_STEPS[step + 1]) ++step;
    *point = entry.point;
    *type = entry.kind + step;
    return true;
  }
  return false;
}

float DrawnFogEnd(float fogEnd) { return fogEnd == 0.0f ? FOG_END_DEFAULT : fogEnd; }

float FrameDistanceFactor(float distanceFactor, float zoom) {
  return zoom > 0.0f && zoom < ZOOMED ? 2.0f * distanceFactor : distanceFactor;
}

const char* BaseFlagFile(int team) { return team >= 0 && team < 3 ? FLAG_FILES[team] : nullptr; }

float MovingPartsAdvance(u32 now, u32 last, float speed, bool backwards) {
  const float advance = float(now - last) * speed * 0.001f;
  return backwards ? -advance : advance;
}

void cSceneTask::Frame() {
  // Only a dedicated server holds its ticks to a pass: a program back at its menus draws a frame a tick again, and
  // held to a pass it would fall behind the clock whenever a frame took longer than that.
  if (!IsDedicatedServer) LongestEngineTick = 0;
  if (!render || render->TestFrame() != CR_OK) return;  // the device is lost
  if (view) {
    cHud* hud = view->HudIfBuilt();
    if (hud && LocalPlayerSlot != -1 && LocalPlayerSlot == LeaderPlayerId && hud->GetModeShown() == 1)
      hud->UpdateFactionCastText();
    // The scoreboard follows the scores every frame while it is shown, in the form it was opened with.
    const int scoreBoard = hud ? hud->GetScoreBoardPage() : -1;
    if (scoreBoard >= 0) hud->UpdateScoreBoard(scoreBoard);
  }
  if (cGameMenu* menu = GetMenu()) {
    if (KeyConflictTime) menu->UpdateKeyConflictError();
    if (KeyReservedTime) menu->UpdateReservedKeyError();
  }
  cLayerManager::BeginFrame();
  if (!SessionRuns()) {
    MenuOnlyFrame();
    return;
  }
  if (!IsDedicatedServer && GetMenu()) {
    if (ReturnToMenuRequest == 1) {
      GetMenu()->OpenPage(-1);
      MenuActive = 1;
      ReturnToMenuRequest = 0;
    }
    if (MenuPageRequest != -1) GetMenu()->OpenPage(MenuPageRequest);
  }
  frameTime = cGameEngine::GetSimulatedTime();
  UpdateWorld();
  if (IsDedicatedServer) {
    DedicatedFrame();
    return;
  }
  DrawWorldFrame();
}

bool cSceneTask::SessionRuns() const {
  if (!enableRender || !*enableRender) return false;
  const cNetworkSend* send = cGameEngine::NetworkRecord();
  return send && (send->ServerActive || send->ClientActive);
}

void cSceneTask::UpdateMenu() {
  cGameMenu* menu = GetMenu();
  if (!menu) return;
  menu->Update();
  platform::SetPointerPageShown(platform::POINTER_PAGE_MENU, MenuActive != 0);
}

void cSceneTask::UpdateWorld() {
  UpdateViewAngles();
  if (view && !view->GetScenePlayer()) view->Update(nullptr);
  PoseVehicles();
  PoseScenePlayers();
  // Past the poses (shots, hit zones) all is for a viewer: the camera, the level's own animation, lights, the HUD.
  if (NoViewer) return;
  // Nobody sees a dedicated server's world: its shadows are not drawn.
  if (!IsDedicatedServer && shadowSwitch && *shadowSwitch) RenderShadowCasters();
  if (camera) camera->Update();
  if (MenuActive == 1 || MenuActive == 2) return;
  if (camera) camera->Draw(nullptr);
  if (scene) scene->Update();
  lightGrid.ClearPointLights();
  for (int i = 0; ScenePlayers && i < SCENE_PLAYERS; ++i)
    if (ScenePlayers[i].record && ScenePlayers[i].record->control) muzzleFire.PushLight(i, &lightGrid);
  ProjectHudPoints();
}

void cSceneTask::RenderShadowCasters() {
  cCamera* eye = SceneCamera(camera);
  const cVector cameraPosition = eye ? eye->position : cVector(0, 0, 0);
  vehicleShadows.SortCasters(vehicles, cameraPosition);
  if (vehicleShadows.BeginRender()) {
    for (int j = 0; vehicles && j < SCENE_VEHICLES && vehicleShadows.GetDrawnCount() < vehicleShadowBudget; ++j) {
      const int slot = vehicleShadows.GetCaster(j);
      if (slot < 0) continue;
      const sSceneVehicle& v = vehicles[slot];
      if (v.body && VehicleControl(v)) vehicleShadows.RenderCaster(vehicles, slot, eye);
    }
    objectShadows.SortCasters(ScenePlayers, cameraPosition, vehicleShadows.GetDrawnCount());
    for (int j = 0; ScenePlayers && j < SCENE_PLAYERS && objectShadows.GetDrawnCount() < objectShadowBudget; ++j) {
      const int slot = objectShadows.GetCaster(j);
      if (slot < 0) continue;
      const sScenePlayer& p = ScenePlayers[slot];
      const bool living = p.record && p.record->control;
      if (p.model && (p.control || living)) objectShadows.RenderCaster(ScenePlayers, slot, eye);
    }
  } else {
    // Nothing drawn into the atlas: no caster keeps a tile from an earlier frame.
    objectShadows.SortCasters(nullptr, cameraPosition, 0);
  }
  vehicleShadows.EndRender();
}

void cSceneTask::DrawWorldFrame() {
  if (view) view->UpdateNextMap();
  const sColor background = {u8(backgroundRed), u8(backgroundGreen), u8(backgroundBlue), 0};
  if (render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, background, 1.0f, 0) != CR_OK) return;
  cCamera* eye = SceneCamera(camera);
  const bool skyLater = sky && skyAfterLevel && scene && !MenuActive;
  sLightingState skyLighting;
  if (skyLater) render->SaveLighting(&skyLighting);
  else if (sky) DrawSky(eye);
  render->SetFogDensity(fogDensity);
  render->SetFogColor(DWORD(fogRed & 0xFF) << 16 | DWORD(fogGreen & 0xFF) << 8 | DWORD(fogBlue & 0xFF));
  render->SetFogType(2);
  render->SetFogStart(fogStart);
  render->SetFogEnd(DrawnFogEnd(fogEnd));
  frameDistanceFactor = FrameDistanceFactor(distanceFactor, viewedZoom);
  if (MenuActive) {
    // The loaded level waits for the player's key: the time to build what its first effects would stall on.
    if (WaitingForStartKey && !drawStatesWarmed) WarmDrawStates();
    drawStatesWarmed = WaitingForStartKey != 0;
    UpdateMenu();
    EndDrawnFrame();
    return;
  }

  const sScenePlayer* viewed = view ? view->GetScenePlayer() : nullptr;
  if (view && ZoomMode == 0 && viewed && viewed->record && viewed->record->control && view->vehicleCamera == 0) {
    cVector size(0, 0, 0);
    viewed->record->control->GetSize(size);
    lightGrid.SetupLights(viewed->position + cVector(0, size.y, 0), 1.0f);
    view->DrawWeapon();
  }
  const auto drawDetails = [&] {
    if (!detail || !detailSwitch || !*detailSwitch) return;
    render->SetProjectionMatrix(DETAIL_BIAS);
    detailObjects.Draw(eye);
    render->SetProjectionMatrix(0.0f);
  };
  // The grass stands in front of the ground it grows on: drawn first, its blades keep the rasteriser from shading
  // the level beneath them. Over a level of opaque materials only the order leaves the picture as it was; a level
  // with blended ones keeps the grass after it, as they would blend over it.
  const bool detailsFirst = scene && skyAfterLevel;
  Contents = {};
  if (detailsFirst) CountDrawn(render, Contents.detailTriangles, drawDetails);
  if (scene) CountDrawn(render, Contents.levelTriangles, [&] { scene->Draw(nullptr); });
  if (skyLater) {
    sLightingState now;
    render->SaveLighting(&now);
    render->ApplyLighting(skyLighting);
    DrawSky(eye);
    render->SetFogType(2);
    render->ApplyLighting(now);
  }
  // The opaque world (grass, level, sky) is most of the frame's pixels: the rasteriser starts on it while the
  // soldiers, vehicles, effects and the HUD are submitted, instead of waiting for the whole frame.
  render->SubmitDrawing();
  for (int i = 0; missionObjects && i < SCENE_MISSION_OBJECTS; ++i) {
    sSceneMissionObject& o = missionObjects[i];
    if (o.id != -1 && o.record && o.record->active && o.model) o.model->Draw(&o.placement);
  }
  if (!detailsFirst) CountDrawn(render, Contents.detailTriangles, drawDetails);
  if (scene)
    render->SetupDirectionalLight(cVector(0, -1, 0), 32767.5f, 32767.5f, 32767.5f, 65535.0f, 65535.0f, 65535.0f,
                                  13107.0f, 13107.0f, 13107.0f);
  const u32 now = frameTime;
  DrawMovingObjects(now);
  for (sBulletNode* node = ActiveBullets(); node; node = node->next)
    if (node->model) node->model->Draw(&node->matrix);
  render->SetProjectionMatrix(MARK_BIAS);
  bulletMarks.Draw();
  render->SetProjectionMatrix(0.0f);
  CountDrawn(render, Contents.effectTriangles, [&] {
    DrawFlagsAndBeams(now);
    SpawnFrameEffects();
    DrawParticles();
  });
  Contents.effectTriangles -= Contents.dustTriangles;
  cBase::DrawAi();
  cDebugLines::Draw();
  if (view && !screenshotRequest) view->UpdateHud();
  EndDrawnFrame();
}

void cSceneTask::DrawSky(cCamera* eye) {
  render->SetFogType(-1);
  cMatrix m;
  m.Ident();
  if (eye) m.SetTranslate(eye->position);
  sky->Draw(&m);
}

void cSceneTask::DrawMovingObjects(u32 now) {
  for (int i = 0; hks && i < SCENE_HKS; ++i) {
    sSceneHK& hk = hks[i];
    if (!hk.model || !hk.record || !hk.record->control) continue;
    if (!hk.record->alive && !hk.record->control->GetActive()) continue;
    const cVector p = hk.matrix.GetTranslate();
    hk.visible = SceneSees(scene, p - cVector(HK_BOX, HK_BOX, HK_BOX), p + cVector(HK_BOX, HK_BOX, HK_BOX));
    if (hk.visible) hk.model->Draw(&hk.matrix);
    Contents.hks += hk.visible ? 1 : 0;
  }
  const bool shadows = shadowSwitch && *shadowSwitch;
  for (int j = 0; vehicles && j < SCENE_VEHICLES; ++j) DrawVehicle(shadows ? vehicleShadows.GetCaster(j) : j, now);
  for (int j = 0; ScenePlayers && j < SCENE_PLAYERS; ++j)
    DrawScenePlayer(shadows ? objectShadows.GetCaster(j) : j, now);
}

void cSceneTask::DrawVehicle(int index, u32 now) {
  if (index < 0 || index >= SCENE_VEHICLES) return;
  sSceneVehicle& v = vehicles[index];
  cObjectControl* control = VehicleControl(v);
  if (!v.body || !control || !(v.record->alive || control->GetActive())) return;
  const cVector p = v.matrix.GetTranslate();
  v.visible = SceneSees(scene, p - cVector(VEHICLE_BOX, VEHICLE_BOX, VEHICLE_BOX),
                        p + cVector(VEHICLE_BOX, VEHICLE_BOX, VEHICLE_BOX));
  if (!v.visible) return;
  ++Contents.vehicles;
  const bool alive = v.record->alive != 0;
  lightGrid.SetupLights(p + cVector(0, 2, 0), alive ? 1.0f : 0.2f);
  // The bodies carry no rotating parts whose speed the physics reports: their advance is 0.
  if (alive) v.lastDrawTime = now;
  cObject* model = alive || !v.wrecked ? v.body : v.wrecked;
  PrepareLod(model, frameDistanceFactor);
  model->Draw(&v.matrix);
  if (shadowSwitch && *shadowSwitch && vehicleShadows.GetTile(index) != -1)
    vehicleShadows.ProjectShadow(vehicles, index, p, physics, cVector(8, 8, 8));
  if (alive) DrawVehicleParts(v);
}

void cSceneTask::DrawScenePlayer(int index, u32 now) {
  if (index < 0 || index >= SCENE_PLAYERS) return;
  sScenePlayer& s = ScenePlayers[index];
  const bool living = s.id != -1 && s.model && s.record && s.record->control;
  if (!living) s.visible = 0;
  if (!living && !(s.control && s.model)) return;
  cObjectControl* control = living ? s.record->control : s.control;
  cVector size(0, 0, 0);
  control->GetSize(size);
  const cVector low = s.position - cVector(size.x * 0.5f, 0, size.z * 0.5f);
  const cVector high = s.position + cVector(size.x * 0.5f, size.y, size.z * 0.5f);
  const bool seen = SceneSees(scene, low, high);
  if (living) s.visible = seen;
  if (!seen) return;
  lightGrid.SetupLights(s.position + cVector(0, size.y, 0), 1.0f);
  s.lastDrawTime = now;
  // In first person the eye sits inside the own body's head: the view's arms model stands in for the body and its
  // gun, and only the shadow shows the rest.
  const bool ownEye = living && view && view->GetScenePlayer() == &s && view->vehicleCamera == 0;
  if (!ownEye) ++(living && s.record->castClass == FK_CAST_CLASS ? Contents.fks : Contents.soldiers);
  PrepareLod(s.model, frameDistanceFactor);
  if (!ownEye) s.model->Draw(nullptr);
  if (shadowSwitch && *shadowSwitch && objectShadows.GetTile(index) != -1)
    objectShadows.ProjectShadow(ScenePlayers, index, s.position, physics, cVector(1.2f, 8, 1.2f));
  // Seated soldiers keep their hands on the wheel or the gun.
  if (!living || ownEye || s.record->inVehicle) return;
  const int current = s.record->currentWeapon;
  if (current < 0 || current >= SCENE_WEAPONS || !s.record->weapons[current].weapon) return;
  sWeaponModel* weapon = HeldWeaponModel(s);
  if (!weapon || !weapon->model) return;
  PrepareLod(weapon->model, frameDistanceFactor);
  cMatrix m = s.controller.GetWeaponMatrix();
  weapon->model->Draw(&m);
}

void cSceneTask::DrawFlagsAndBeams(u32 now) {
  cMatrix turn;
  turn.Yrotate(float(now) * FLAG_DEGREES_A_MS);
  for (const sBaseNode* node = bases; node; node = node->next) {
    const sBaseRecord* base = node->base;
    if (!base || !base->active) continue;
    const int team = base->team;
    if (team < 0 || team > 2) continue;
    cObject* flag = baseFlags[FLAG_SLOT_OF_TEAM[team]];
    if (!flag) continue;
    cMatrix m = turn;
    m.SetTranslate(base->position);
    flag->Draw(&m);
  }
  if (view) view->DrawGameImages();
  if (effectsSwitch == 1) {
    fkSmoke.Draw();
    effects.Draw();
  }
  for (int i = 0; hks && i < SCENE_HKS; ++i) {
    sSceneHK& hk = hks[i];
    if (!hk.model || !hk.record || !hk.record->control || !hk.record->alive) continue;
    for (int b = 0; b < BEAMS; ++b) {
      cVector point, direction;
      hk.record->control->GetLocatorWorld(BEAM_LOCATOR + b, point, direction);
      float length = BEAM_LENGTH;
      if (physics) {
        // The query writes its hit into the start point: it gets a copy.
        cVector start = point;
        length = physics->GetNearestPoint(start, direction, BEAM_LENGTH);
        if (!(length >= 0.0f)) length = BEAM_LENGTH;
      }
      hk.beams[b] = length;
      float o[3], d[3];
      Floats(point, o);
      Floats(direction, d);
      hkVolumeLight.Add(o, d, length);
    }
  }
  for (sBulletNode* node = ActiveBullets(); node; node = node->next)
    if (!node->model) firedBullet.Add(node);
  ++FrameCounter;
}

void cSceneTask::SpawnFrameEffects() {
  cMatrix identity;
  identity.Ident();
  render->SetObjectMatrix(&identity);
  render->StartParticles(PARTICLE_FORMAT, false, false, false);
  hkVolumeLight.Draw();
  render->SetProjectionMatrix(MUZZLE_LIGHT_BIAS);
  muzzleFireLight.Draw();
  render->SetProjectionMatrix(0.0f);
  bulletHit.Draw();

  for (int i = 0; ScenePlayers && i < SCENE_PLAYERS; ++i) {
    const sScenePlayer& s = ScenePlayers[i];
    if (s.id == -1 || !s.record || !s.record->control || s.record->inVehicle) continue;
    if (s.record->castClass != FK_CAST_CLASS) continue;
    cMatrix m;
    if (auto* human = dynamic_cast<cHumanControl*>(s.record->control)) {
      human->GetMatrix(m);
      fkEngine.Add(m, 0);
    }
  }
  fkEngine.Draw();

  dust.StartFrame();
  for (int i = 0; hks && i < SCENE_HKS; ++i) {
    const sSceneHK& hk = hks[i];
    cObjectControl* control = hk.record ? hk.record->control : nullptr;
    if (hk.id == -1 || !control) continue;
    const cVector p = control->GetLocation();
    if (!hk.record->alive && control->GetActive()) {
      dust.Raise(hkDust[i], DUST_HK_SMOKE, HK_SMOKE_MATERIAL, p, 1.0f);
      explosion.SpawnHKFallParts(p, cVector(0, 1, 0), control->GetSpeed());
    } else if (hk.record->alive) {
      cVector x, y, z;
      control->GetAxes(x, y, z);
      cMatrix m;
      m.Ident();
      m.SetRow(0, x);
      m.SetRow(1, y);
      m.SetRow(2, z);
      m.SetTranslate(p);
      fkEngine.Add(m, 1);
    }
  }

  for (int i = 0; ScenePlayers && i < SCENE_PLAYERS; ++i) {
    const sScenePlayer& s = ScenePlayers[i];
    if (s.id == -1 || !s.record || s.record->inVehicle || s.record->castClass == FK_CAST_CLASS) continue;
    auto* human = dynamic_cast<cHumanControl*>(s.record->control);
    if (!human || human->IsInAir()) continue;
    const float speed = human->GetVelocity().Len();
    const int stance = s.record->stance;
    if (!(speed > MOVING) || stance < 0 || stance > 3) continue;
    dust.Raise(playerDust[i], stance, human->GetGroundMaterial(), s.position, speed);
  }
  for (int i = 0; vehicles && i < SCENE_VEHICLES; ++i) {
    const sSceneVehicle& v = vehicles[i];
    if (v.id == -1 || !v.record || !v.record->alive || !v.record->physObject) continue;
    auto* car = dynamic_cast<cPhCar*>(v.record->physObject);
    cObjectControl* control = v.record->physObject->GetControl();
    if (!car || !control || !control->GetActive() || !car->info.wheelCount) continue;
    // The count is a float of the car file: bounded by the car's own arrays as well.
    const float count = *car->info.wheelCount;
    for (int w = 0; w < CAR_MAX_WHEELS && float(w) < count; ++w) {
      const sCarInfo& info = car->info;
      if (!info.load[w] || !(*info.load[w] > MOVING) || !info.wheelPosition[w]) continue;
      const u32 material = info.surfaceFlags[w] ? *info.surfaceFlags[w] : 0;
      const float roll = info.rollSpeed[w] ? std::fabs(*info.rollSpeed[w]) : 0.0f;
      if (roll > MOVING) dust.Raise(wheelDust[i][w][0], DUST_VEHICLE_ROLL, material, *info.wheelPosition[w], roll);
      const float slip = info.slideVelocity[w] ? info.slideVelocity[w]->Len() : 0.0f;
      if (slip > MOVING) dust.Raise(wheelDust[i][w][1], DUST_VEHICLE_DIFF, material, *info.wheelPosition[w], slip);
    }
  }
  CountDrawn(render, Contents.dustTriangles, [&] { dust.Draw(); });

  for (int i = 0; vehicles && i < SCENE_VEHICLES; ++i) {
    const sSceneVehicle& v = vehicles[i];
    cObjectControl* control = VehicleControl(v);
    if (!control || !control->GetActive()) {
      carSmoke.Stop(i);
      continue;
    }
    cVector point;
    int type = 0;
    if (!VehicleSmoke(v.record->name, control->GetHealth(), &point, &type)) continue;
    float at[3];
    Floats(control->Object2Global(point), at);
    carSmoke.Update(i, type, at);
  }
}

void cSceneTask::DrawParticles() {
  carSmoke.Draw();
  explosion.Draw();
  empExplosion.Draw();
  MissileSmoke.Draw();
  cases.Draw();
  muzzleFire.Draw();
  firedBullet.Draw();
  glow.Draw();
  render->EndParticles();
}

void cSceneTask::WarmDrawStates() {
  const u32 began = timeGetTime();
  render->WarmDraws(true);
  // In the frame's order and renderer state: the marks and the placed effects among the world's objects, the rest
  // as particles.
  bulletMarks.Warm();
  if (effectsSwitch == 1) {
    fkSmoke.Warm();
    effects.Warm();
  }
  cMatrix identity;
  identity.Ident();
  render->SetObjectMatrix(&identity);
  render->StartParticles(PARTICLE_FORMAT, false, false, false);
  hkVolumeLight.Warm();
  muzzleFireLight.Warm();
  bulletHit.Warm();
  fkEngine.Warm();
  dust.Warm();
  carSmoke.Warm();
  explosion.Warm();
  empExplosion.Warm();
  MissileSmoke.Warm();
  cases.Warm();
  muzzleFire.Warm();
  firedBullet.Warm();
  glow.Warm();
  render->EndParticles();
  render->WarmDraws(false);
  logWrite("---\tDraw states warmed in %u ms.", timeGetTime() - began);
}

void cSceneTask::EndDrawnFrame() {
  render->EndFrame();
  if (screenshotRequest) {
    TakeScreenshot(render);
    screenshotRequest = 0;
  }
  render->ShowFrame();
  if (cVariables::GetInt("Debug.LogFrameRate") <= 0 || MenuActive) return;
  cHud* hud = view ? view->GetHud() : nullptr;
  Contents.hitFlash = hud && hud->RedFlash > 0.0f;
  ContentsLog.Add(Contents, timeGetTime());
  char line[384];
  if (render->FrameRateLogged() && ContentsLog.Close(line, sizeof line)) logWrite("%s", line);
}

void cSceneTask::MenuOnlyFrame() {
  static u32 MenuFrames = 0;
  if (MenuActive == 1 && GetMenu() && render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, MENU_FRAME_COLOR, 1.0f, 0) == CR_OK) {
    UpdateMenu();
    render->EndFrame();
    render->ShowFrame();
    // A screenshot of a given menu frame, for checking the display on a desktop.
    const s32 shotAt = cVariables::GetInt("Debug.ScreenShotAtFrame");
    if (shotAt > 0 && ++MenuFrames == u32(shotAt)) TakeScreenshot(render);
  }
  if (gammaPending) {
    ApplyGammaMode();
    gammaPending = 0;
  }
}

void cSceneTask::DedicatedFrame() {
  if (NoViewer) {
    // Nobody looks at the window: the status goes to the log and the terminal instead of a drawn page.
    if (DedicatedStatusDue()) LogServerStatus();
    if (view) view->UpdateNextMap();
    WaitOutDedicatedPass();
    return;
  }
  // The server's page is redrawn a few times a second: drawing it each pass cost twice the game itself. The passes
  // between keep the window's last picture (a frame begun that neither clears nor shows).
  const bool redraw = DedicatedPageDue();
  if (render->BeginFrame(redraw ? CLEAR_TARGET | CLEAR_ZBUFFER : 0, BLACK, 1.0f, 0) == CR_OK) {
    if (redraw) UpdateMenu();
    render->EndFrame();
    if (redraw) render->ShowFrame();
  }
  if (view) view->UpdateNextMap();
  WaitOutDedicatedPass();
}

void cSceneTask::LogServerStatus() const {
  int players = 0, bots = 0;
  const sPlayerSlot* best = nullptr;
  for (const sPlayerSlot& p : cBase::PlayerSlots) {
    if (!p.name[0]) continue;
    ++players;
    bots += p.bot ? 1 : 0;
    if (!best || p.score > best->score) best = &p;
  }
  char line[256];
  std::snprintf(line, sizeof line, "---\tServer: map %.64s, %d players (%d bots), red %d, green %d, best %.32s %d",
                sceneName, players, bots, cBase::GetTeamScore(TEAM_RED), cBase::GetTeamScore(TEAM_GREEN),
                best ? best->name : "-", best ? best->score : 0);
  logWrite("%s", line);
  std::printf("%s\n", line + 4);
  std::fflush(stdout);
}
