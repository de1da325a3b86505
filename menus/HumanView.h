// The local player's view of the world while a level is played. It owns the HUD for as long as it lives: it builds
// it from the HUD's menu description, hands it to the game rules and takes it back. Each frame it turns the local
// soldier's state into the camera (first person, or the chase camera behind a vehicle), adds the kick of his own
// shots and the shake of nearby impacts, publishes the readouts the HUD draws and turns a drop of health into a
// hit flash and a damage sound. It also holds the first-person arms model and draws it over the scene.
#pragma once
#include "kernel/Matrix.h"
#include "kernel/Vector.h"
#include "world/CameraVarController.h"
#include "world/SoldierAnimController.h"

class cHud;
class cHumanControl;
class cObject;
class cBone;
class cCollision;
class cObjectControl;
class cPhEngine;
struct sScenePlayer;
struct sSceneVehicle;
struct sSoldierRecord;

class cHumanView {
 public:
  // Attaches the variable publisher to the camera (when there is one) and becomes CurrentHumanView. The HUD is built
  // for a session started from the command line; otherwise at the first need or BuildHud, which the front end calls
  // once its first frame is shown: that frame never needs it.
  explicit cHumanView(cObject* camera);
  ~cHumanView();
  cHumanView(const cHumanView&) = delete;
  cHumanView& operator=(const cHumanView&) = delete;

  // Binds the view to the local soldier's character and loads his first-person model ("CA\<FpsView>\model.sca"),
  // which must have a bone "head"; null lets the model go.
  void AttachScenePlayer(sScenePlayer* slot);
  sScenePlayer* GetScenePlayer() const { return scenePlayer; }
  // The HUD, built at this first need.
  cHud* GetHud() { return Hud(); }
  // Null until the HUD is built: for the frame's readers, which the menu's frames run without it.
  cHud* HudIfBuilt() const { return hud; }
  // Builds the HUD, attaches it to the game rules and shows its side choice; once.
  void BuildHud();
  cObject* GetCamera() const { return camera; }
  cObject* GetFpsModel() const { return fpsModel; }
  cSoldierAnimController& GetFpsController() { return fpsController; }
  // The level's collision for the chase camera; without one the camera never stops at walls.
  void SetPhysics(cPhEngine* engine) { physics = engine; }

  // The frame: `vehicle` is the scene's record of the vehicle the local soldier sits in, or null.
  void Update(sSceneVehicle* vehicle);
  // The first-person model and the held weapon, drawn after the scene with the near plane pulled in.
  void DrawWeapon();
  // The arms are drawn only for a living local soldier on foot in first person: a dead one's view is the body's.
  bool ArmsInView() const;
  void DrawGameImages();
  // Once the host's next-map delay has passed, the next scene of the map cycle.
  void UpdateNextMap();

  // Game answers: a hit near the eye shakes the view, the local player's own shot kicks it.
  void ShakeFromImpact(const cCollision& hit);
  void KickFromShot(const cCollision& launch);
  void SetMuzzleLocator(float x, float y, float z, float dx, float dy, float dz);
  void SetCaseEjectLocator(float x, float y, float z, float dx, float dy, float dz);
  void GetMuzzlePoint(cVector& position, cVector& direction);
  void GetCaseEjectPoint(cVector& position, cVector& direction);
  void StartReload();
  void StartWeaponChange();

  // The HUD pass of a drawn frame.
  void UpdateHud();
  void OnKeyDown();
  void OnKeyUp();
  void ShowEquipmentScreen(int reset);
  void ShowScoreBoard();
  void ShowTeamSelection();
  void ResumePlay();
  void PrepareEquipmentScreen();
  // A double click on the large minimap.
  void OnMapFrameClick();
  // Where the last hit on the local soldier came from, as an angle about him, and his team.
  void ShowHitDirection(float angle, int team);
  void UpdateFactionTexts();
  // The map-zoom key: the target zoom steps 3, 5, 7, 1, 3...
  void CycleMapZoom();
  float GetMapZoomTarget() const { return mapZoomTarget; }
  float GetMapZoom() const { return mapZoom; }
  // The live "Graphics.ShowFpsView" value, or null when the variable is missing.
  const s32* GetShowFpsView() const { return showFpsView; }
  // The local player's slot id while a soldier exists in first person, else -1.
  int GetViewedSlot() const;

  // The steps of Update, reachable on their own.
  // The team scores, the local player's frags and the respawn clock to the HUD.
  void ShowScores();
  // Integrates kick and shake in 1 ms steps over at most 1 s; nothing for dt <= 0.
  void IntegrateKickShake(float dt);
  // Eases the shown minimap zoom towards its target; a frame over 0.1 s jumps there.
  void UpdateMapZoom(float dt);
  // A drop of more than 0.05 flashes the HUD and asks for the damage sound; publishes the health.
  void CheckDamage(float health);
  // The ammunition and heat readouts from the soldier's or the vehicle's weapons.
  void PublishCounts(const cObjectControl* soldier, const cObjectControl* vehicle);
  // The camera by the head variables (no soldier): their rotation, then their translation.
  void CameraFromHead();
  // After a death: the camera stays where the body fell and looks at the killer while the game knows where they are.
  void DeathCamera();
  // The first-person eye from the head bone's world matrix M: rows forward, up and eye, turned by kick and shake.
  void FirstPersonCamera(const cMatrix& head);
  // The gunner's eye on the gun of `vehicle`; false (nothing written) unless the slot has a game record with a
  // controlled body and a gun model.
  bool GunnerCamera(const sSceneVehicle& vehicle);
  // The gunner chain itself: the gun's pivot P1 and eye P2 (the eye's z already negated) in gun space, the
  // vehicle's gun mount P9, the aim (radians: up/down a, left/right b, the heading of the gun included) and the
  // vehicle's frame V at its centre of mass. The eye orbits the pivot by a, the gun turns on its mount by b.
  void GunnerCamera(const cVector& pivot, const cVector& eyePoint, const cVector& mount, float upDown, float leftRight,
                    const cMatrix& frame);
  // View modes 2-5: from 3 units beside or ahead of the first-person model's chest, looking at it.
  void OrbitCamera(int mode);
  // The chase camera behind the point `head` of matrix M, for `dt` seconds; `distance` and `up` from the vehicle.
  void ChaseCamera(const cMatrix& head, float dt, float distance, float up);
  // The camera point `to` as seen from `from`, a point on the soldier's side of every wall: pulled in along the ray
  // to `margin` short of the first level face that cuts it (unchanged without the level's collision).
  cVector PullIn(const cVector& from, const cVector& to, float margin) const;
  // The first-person eye pulled in towards the body's axis at eye height when a wall lies between them.
  void KeepEyeInside(const cHumanControl& human);
  // v turned about the unit axis a by t radians.
  static cVector Rodrigues(const cVector& v, const cVector& a, float t);

  cSoldierAnimController fpsController;
  cCameraVarController cameraVars;
  u8 inVehicle = 0;
  int vehicleCamera = 0;  // the view mode: 0 first person, 1 chase camera, 2-5 the orbit views
  // A free camera that replaces every other while set: its rows 0, 1 and 3 become the camera's. Nothing sets it
  // in play; it is kept for looking around a level by hand.
  u8 freeCamera = 0;
  cMatrix freeCameraMatrix{};

  u32 lastUpdateTime = 0;
  float lastHealth = 1.0f;
  float hitFlash = 0;
  float sway = 0.1f;
  u8 eyeValid = 0;
  cVector eye{0, 0, 0};
  float shakeAngle = 0, shakeSpeed = 0;
  float kickAngle = 0, kickSpeed = 0;
  float shakeTime = 0, kickTime = 0;
  u8 chaseReset = 1;
  // Set once the local soldier has had a view: after a death the camera stays where the body fell until the respawn.
  u8 onBody = 0;
  cVector chaseVelocity{0, 0, 0};
  cVector chaseAcceleration{0, 0, 0};
  cVector chasePreviousTarget{0, 0, 0};

 private:
  // 0 without a local soldier, else the soldier's side's share of the recoil.
  float RecoilFactor() const;
  void BodyToController(sSoldierRecord* soldier);
  cMatrix HeadMatrix() const;
  void WriteCamera(const cVector& forward, const cVector& up, const cVector& at);

  float mapZoom = 3.0f;
  float mapZoomTarget = 3.0f;
  float* headRotation[3] = {};
  float* headPosition[3] = {};
  s32* showFpsView = nullptr;
  s32* fragLimit = nullptr;
  sSoldierRecord** localSoldier = nullptr;
  cBone* headBone = nullptr;
  cObject* fpsModel = nullptr;
  cObject* camera;
  sScenePlayer* scenePlayer = nullptr;
  cHud* hud = nullptr;
  cHud* Hud() {  // built at the first need
    BuildHud();
    return hud;
  }
  cPhEngine* physics = nullptr;
};

extern cHumanView* CurrentHumanView;
