// The in-game head-up display and in-game menu controller: the readouts, the minimap, the crosshair, the chat box,
// the name labels and the screens the player works with the mouse during a game (team and equipment choice,
// single-player menu, scoreboard, respawn wait, game end). The first-person view owns one, runs Init with the HUD's
// menu description, calls Update every frame and routes the key events to it; the game rules drive it through the
// cGameHud face.
#pragma once
#include <memory>
#include <vector>

#include "Graphics_Engine/Viewport.h"
#include "game/GameHud.h"
#include "gui/Language.h"
#include "gui/LanguageTable.h"
#include "gui/MenuControll.h"
#include "kernel/Vector.h"
#include "menus/HeldWeaponModel.h"
#include "menus/PageElements.h"
#include "sound/SoundRequests.h"

class cRender;
class cMenuObject;
class cMenuPage;
class cFunction;
class cFileParser;
class cObject;
class cSkinController;
class cMinimapIcon;
struct sMenuNode;
struct sSoldierRecord;
struct sVehicleRecord;

constexpr int HUD_PANELS = 30;
constexpr int HUD_WEAPONS = 30;
constexpr int HUD_CASTS_A_SIDE = 10;
constexpr int HUD_CAST_KEYS = 10;
constexpr int HUD_MESHES = 40;
constexpr int HUD_NAME_LABELS = 64;
constexpr int HUD_MISSION_LABELS = 50;
constexpr u32 WEAPON_SELECT_SHOW_MS = 1500;
constexpr int HUD_VOICE_RECORDS = 16;
// Half the menu plane's width and height: a projected screen point (-1..1) times these is a point of the HUD pages.
constexpr float HUD_PLANE_X = 14.434f, HUD_PLANE_Y = 10.852f;
// A projected coordinate from the scene task; a damaged one lands in the middle, a far one just off the screen.
float HudScreenCoordinate(float v);
// Where a projected point from the scene task (-1..1 across the whole picture) lies on the HUD pages, on a picture
// of any shape.
void HudPlanePoint(float screenX, float screenY, float* x, float* y);

// A hand weapon's picture on the play HUD.
struct sWeaponPanel {
  char weaponName[128];
  s32 panelId;
  cVector corner1, corner2;  // texture rectangle (left, top, 0) and (right, bottom, 0)
};

// A weapon as the equipment screen offers it.
struct sHudWeapon {
  char key[128];
  char displayName[32];
  char gameName[255];
};

// A cast of one side with the keys of the weapons it may carry.
struct sCastEntry {
  char displayName[64];
  char castName[64];  // empty: no cast
  char primary[HUD_CAST_KEYS][64];
  s32 primaryCount;
  char secondary[HUD_CAST_KEYS][64];
  s32 secondaryCount;
  s32 currentPrimary;
  s32 currentSecondary;
  s32 castClass;
};

// A preview model of a weapon or a cast.
struct sHudMesh {
  char name[256];
  cObject* object;
  float scale;
  cSkinController* skin;  // owned: a skinned preview is drawn at rest through it, as either skinning needs
};

// A minimap icon in the HUD's list: the game rules' record and the icon element on the Minimap page.
struct sMinimapNode {
  sMinimapObject* object;
  sMenuNode* icon;
  sMinimapNode* next;
  sMinimapNode* previous;
};

enum eHudPage {
  HUD_PAGE_MENU,
  HUD_PAGE_HUD,
  HUD_PAGE_MINIMAP,
  HUD_PAGE_CURSOR,
  HUD_PAGE_FOREGROUND,
  HUD_PAGE_BACKGROUND,
  HUD_PAGE_PLAYER_NAMES,
  HUD_PAGE_MISSION_INFO,
  HUD_PAGE_MISSION_END,
  HUD_PAGE_SINGLE_MENU,
  HUD_PAGE_SCORE_BOARD,
  HUD_PAGE_TDM_OVER,
  HUD_PAGE_IN_GAME_OBJECTS,
  HUD_PAGES
};
// The page names, and the keywords that select them in the description, in page order.
extern const char* const HudPageNames[HUD_PAGES];
extern const char* const HudPageKeywords[HUD_PAGES];

// The scoreboard's order of two player rows (pointers to sPlayerSlot pointers), for qsort: the higher score first,
// at equal score the fewer deaths.
int CompareScoreRows(const void* a, const void* b);

class cHud : public cMenuControll, public cGameHud, public cPageElements {
 public:
  cHud();
  ~cHud() override;

  void SelectPage(const char* pageName) override;
  virtual void Init(const char* fileName);
  virtual void Update();
  virtual void Done();
  virtual void OnKeyDown();
  virtual void OnKeyUp();
  virtual void OnControlEvent(const char* name, int code, cMenuObject* element);

  void SetMode(int mode) override;
  int GetMode() override;
  void ToggleMissionInfo() override;
  void OpenChatToAll() override { OpenChat(0); }
  void OpenChatToTeam() override { OpenChat(1); }
  // Formats with printf rules into at most 1023 characters for the message list. The format is always a text of
  // the program: texts from files or the network go in as "%s" arguments.
  void PrintMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The game rules' line: a plain text, never a format.
  void PrintMessage(const char* text) override;
  void AddTextLine(const char* list, const char* text) override;
  sMinimapNode* GetBaseIconUnderMouse();
  // The minimap icon hit test; an object without an icon element is never under the mouse.
  bool IconUnderMouse(const sMinimapNode* node) const;
  void RemoveAllMinimapObjects();

  // Minimap records with their icons on the Minimap page: null for a second own-player record. Removing frees the
  // icon, the markers and the record (the game rules keep no record the HUD gave back).
  sMinimapObject* AddMinimapObject(int kind, bool own, int team, bool shown, const cVector& position) override;
  void RemoveMinimapObject(sMinimapObject* object) override;
  // Takes the record's icon and markers out of the HUD, leaving the record: 1 when it was in the list, else 0.
  int UnlinkMinimapObject(sMinimapObject* object);
  // The icon element of a record, or null.
  cMinimapIcon* IconOf(const sMinimapObject* object) const;

  // In-world markers of the minimap records.
  void CreatePickupMarker(sMinimapObject* object) override;
  void CreateObjectiveMarker(sMinimapObject* object) override;
  void ReleasePickupMarker(sMinimapObject* object) override;
  void ReleaseObjectiveMarker(sMinimapObject* object) override;
  // The marker floats 2 units above the pickup.
  void SetPickupMarkerPosition(sMinimapObject* object, const cVector& position) override;
  void SetObjectiveMarkerPosition(sMinimapObject* object, const cVector& position) override;
  void SetObjectiveMarkerScale(sMinimapObject* object, const cVector& scale) override;
  void ShowPickupMarker(sMinimapObject* object, bool on) override;
  void ShowObjectiveMarker(sMinimapObject* object, bool on) override;
  void SetObjectiveMarkerColour(sMinimapObject* object, u32 colour);
  void SetObjectiveMarkerAlpha(sMinimapObject* object, int alpha);
  // Each record's pickup marker, then its objective marker, in list order.
  void DrawGameImages();

  // Weapons table and weapon panels.
  void LoadWeapons(const char* fileName);
  // The weapons table from a parser holding the file's text.
  void ReadWeapons(cFileParser& parser);
  void ShowWeaponPanel(int number, const char* group);
  void ShowVehicleWeaponPanel(int seatKind);
  void UpdateVehicleHud();
  void UpdateWeaponPanels();
  void FollowUpWeaponPanel();
  void ShowWinner(int reason, int team) override;
  void UpdateWeaponSelector(sSoldierRecord** soldier);

  // The screen effects, the objective blinks, the name labels, the target and weapon lock, the sight groups and
  // the per-frame readouts; cHud::Update runs them in its order.
  void UpdateScreenEffects();
  void UpdateObjectiveBlinks();
  void UpdatePlayerNameLabels();
  void UpdateTargetLock();
  void UpdateZoomScope();
  void UpdateStanceIcon();
  void UpdateWeaponLock();
  void UpdateReadouts();
  void UpdateMinimapHeading();
  void UpdateSeatDiagram();
  // "mm:ss" into both timer labels; the one of the current mode is shown (hidden at 0) and they pulse below 26 s.
  void SetTimeLeft(int seconds);
  // The respawn wait: both join labels pulse below 6 s.
  void SetTimeToJoin(int seconds);
  // The team scores, at most 9999 shown, and the frag readout: the frags alone without a limit, else frags/limit.
  void SetGreenTeamValue(int score);
  void SetRedTeamValue(int score);
  void ShowFrags(int limit, int frags);
  void ShowTeamValue(const char* name, int score);
  void ShowInBase(bool on) override;
  void UseRound();
  void ReloadClip();
  void SetCursorVisible(int on) { CursorOn(on != 0); }
  void CreatePlayerNameLabels();
  void CreateMissionInfo();
  // Lays the objective list out again from the objective table, then shows or hides the page.
  void ShowMissionInfo(int on);
  // Word-wraps an objective's text into the text labels of its row (at most four lines): the number of lines.
  int FillMissionInfo(const char* text, cMenuObject* const* row);
  void SetDataLoadProgress(float fraction) override;
  // Shows the crosshair of the forced type or the cast with the visible flag given, and hides all others.
  void UpdateCrosshair(int on);
  // Refills the scoreboard in its form: 0 over play, 1 over a menu screen, 2 at a match's end.
  void UpdateScoreBoard(int form) override;
  cMenuPage* GetScoreBoard() const { return Pages[HUD_PAGE_SCORE_BOARD]; }
  // The scoreboard page's form word, the scene task's argument to UpdateScoreBoard while the page is shown.
  int GetScoreBoardPage() override;
  void ShowEquipmentPreviews();
  // Back to play from the equipment screen: the vision mode's gamma again, then the playing HUD.
  void ResumePlay();
  void PrepareEquipmentScreen();
  void OnMapFrameClick();
  void ShowHitDirection(float angle, int team);
  void UpdateFactionTexts();
  void SelectCast(const char* castName) override;
  void ChooseSpawnBase(sMinimapObject* base) override;
  void ShowCantUseVehicle(int flag, int durationMs) override;
  void SetCantUseVehicleReason(int reason) override;
  void SetObjectiveIcon(int index, sMinimapObject* object, int number) override;
  void StopObjectiveBlinks() override;
  // The view's hit flashes: the human side's red one, and the machine side's with the noise layer flashing along.
  void StartRedFlash(float amount) {
    RedFlash = amount;
    FlashWithoutNoise = 1;
  }
  void StartWhiteFlash(float amount) {
    RedFlash = amount;
    FlashWithoutNoise = 0;
    NoiseAmount = 100;
    SecondNoise = 0;
  }
  // The second noise layer: its amount and whether it is shown.
  void SetNoiseLevel(float amount, int shown) {
    NoiseAmount = amount;
    SecondNoise = shown ? 1 : 0;
  }
  void StartFlashFull(float amount) {
    RedFlash = amount;
    FlashWithoutNoise = 1;
    Darkening = 1.0f;
  }
  void SetDarkening(float amount);
  // The game rules' toggle of the special vision, until the view's own comes.
  void ToggleVisionMode();

  // The HUD's current faction-cast mode and its name tag scale, for the scene task.
  int GetModeShown() const { return ModeShown; }
  int GetSide() const { return Side; }

  cMenuObject* Find(int page, const char* name) const override;
  void SetGroupVisible(int page, const char* group, bool on) const;

  cMenuPage* Pages[HUD_PAGES] = {};
  cViewport MenuViewport;
  cRender* Render = nullptr;
  int ResetShader = -1;
  sMinimapNode* MinimapHead = nullptr;
  sMinimapNode* MinimapTail = nullptr;
  u8 CursorShown = 0;
  u32 pressSerialSeen = 0;  // the pointer's press count the pages last saw
  int ModeShown = 0;
  int HumanPanelIndex = 0;
  int VehiclePanelCode = -100;
  int HumanPanelActive = 1;
  u8 VehicleHudShown = 0;
  int Side = 1;
  int CastChangeTime = 0;
  sCastEntry CastTable[2 * HUD_CASTS_A_SIDE] = {};
  int CurrentCast[2] = {};
  u32 SideClickTime = 0;
  int SideButtonsLocked = 0;
  sMinimapNode* SelectedSpawnBase = nullptr;
  sMinimapNode* PendingSpawnBase = nullptr;
  sHudWeapon WeaponNames[HUD_WEAPONS] = {};
  sWeaponPanel WeaponPanels[HUD_PANELS] = {};
  int WeaponPanelCount = 0;
  int WeaponNameCount = 0;
  int CarCount = 0;
  char CurrentWeaponName[128] = {};
  int ZoomScopeShown = 0;
  int NoiseShown = 0;
  float LockLostProgress = 0;
  cMenuObject* NameLabels[HUD_NAME_LABELS] = {};
  int MissionInfoByKey = 0;
  cMenuObject* MissionInfoLabels[HUD_MISSION_LABELS] = {};
  u32 MissionInfoAutoShowTime = 0;
  u32 LastEffectTime = 0;
  float RedFlash = 0, NoiseAmount = 0, Darkening = 0, WhiteOut = 0, BlackOut = 0;
  u8 FlashWithoutNoise = 0;
  std::unique_ptr<cFunction> Curves[3];
  u8 SecondNoise = 0;
  int PreviousTargetCount = 0;
  // The three tunnel frames' sizes at the last lock, where the lock-lost animation starts from.
  float TunnelWidth[3] = {}, TunnelHeight[3] = {};
  s32* GameModeVar = nullptr;
  s32* InfoTablePriVar = nullptr;
  s32* InfoTableSecVar = nullptr;
  s32* ForceCrossHairVar = nullptr;
  s32* CrossHairTypeVar = nullptr;
  u32 WeaponSelectTime = 0;
  sHudMesh MeshTable[HUD_MESHES] = {};
  int MeshCount = 0;
  cHeldWeaponModel WeaponPreviews[2];  // the primary and the secondary weapon's preview, drawn as held
  int WeaponLock = 0;
  int WeaponLockShown = 0;
  sSoldierRecord* PanelSoldier = nullptr;
  u32 LastUpdateTime = 0;
  int IndicatorWords[4] = {};
  const sLanguageRecord* LanguageTexts = nullptr;  // the menu files' shared table, or OwnLanguage
  tLanguageTable OwnLanguage;
  int PickupWord = 0;
  int SideAtCastChoice = 1;
  u8 InAmmoStationShown = 0, InHealthStationShown = 0;
  int CantUseVehicleTime = -1;
  int CantUseVehicleDuration = 0;
  u8 NextMapFlag = 0;
  int NextMapStart = -1;
  int NextMapDelay = 0;
  // A joined player's end screen: when the server changes the map, and the number shown for it (-1 none yet).
  u8 MapChangeKnown = 0;
  u32 MapChangeAt = 0;
  int MapChangeShown = -1;
  u8 ChatJustOpened = 0;
  u32 PressSerial = 0;  // the last batch of queued presses the HUD's own keys took
  u8 CastApplied = 0;

  // The equipment screen: its clicks, the cast and weapon choice, the chat commit, the screen between lives.
  void ShowEquipmentScreen(int newLife) override;
  // Forward (+1) or backward (-1) to the next cast of the side the local player may take; each of the side's
  // entries is visited once, and without an allowed one the cast stays.
  void StepCast(int side, int direction);
  bool CastAllowed(const sCastEntry& cast) const;
  // The current cast entry of a side (the side and index held to the table).
  sCastEntry& CurrentCastEntry(int side);
  // The weapons-table record of a key; an unknown key is logged and gets the first record.
  const sHudWeapon* FindHudWeapon(const char* key) const;
  const sWeaponPanel* FindWeaponPanel(const char* weaponName) const { return PanelOf(weaponName); }
  // A cast's default weapons: the table keeps the cast names only, so a known cast answers an empty name and an
  // unknown one null.
  const char* FindCastPrimaryDefault(const char* castName) const;
  const char* FindCastSecondaryDefault(const char* castName) const { return FindCastPrimaryDefault(castName); }
  void ApplySceneMinimapOffset();
  void ShowNoise(int on);
  // -1 when the element is no image, else whether the menu mouse is over it.
  int HitTestImage(int page, const char* name);
  void ClearSpawnSelection();
  void PickSpawnBase() { ClickSpawnBase(false); }

  float GridOpacity = 255;  // the opacity the description gave "Grid1"

  // Indicators, message lines, previews and the map cycle.
  // A team command or an announcement from the network: a line in grey and its voice. A menu outside 0-3, an item
  // outside 0-8 or a number outside the team's list is dropped (counted and logged).
  void ShowTeamCommand(sMinimapObject* sender, const char* name, int zero, int menu, int item,
                       const char* castName) override;
  void ShowAnnouncement(int message, int side) override;
  void ShowPackIndicator(bool on) override;
  // Each station sound is posted once per change of the indicator.
  void SetInHealthStation(bool on) override;
  void SetInAmmoStation(bool on) override;
  void SetCallHKAvailable(bool on) override;
  void ShowNetDisconnect(bool on);
  void SetObjectBlink(sMinimapObject* object, int on, int durationMs);
  void EnableFactionButtons();
  void LockCurrentFaction() override;
  void UpdateFactionCastText() override;
  // The round flags of a new login or the next map: the mission information comes up once, the team choice again.
  void RaiseMissionBriefing() override;
  void RaiseMatchReset() override;
  // The entry copied to `out`: an empty name, or one not in the table, gives an empty entry of scale 1.
  void FindPreviewMesh(sHudMesh* out, const char* name) const;
  void AddPreviewMesh(const char* name, const char* file, float scale);
  void ReleasePreviewMeshes();
  // The screen effects and pages as the equipment screen opens over play.
  void ResetScreenEffects();
  void HideGamePages();
  void StartNextMapTimer(int delayMs) override;
  void ShowMapChangeIn(int seconds) override;
  void UpdateMapChangeTime();
  // True once, at the first call after the delay has passed.
  bool IsNextMapDue();
  void StartNextMap(int force);
  // Whether the local vehicle shows its passengers (an open cabin); unset, every cabin is closed.
  static bool (*VehicleShowsPassengers)(const sVehicleRecord* vehicle);

  // The voice requests: each points at its own record until the sound task has read it, an engine step later.
  // At most half of a ring is handed out in one step, so a record is never rewritten while its event waits.
  template <typename T>
  struct sVoiceRing {
    T records[HUD_VOICE_RECORDS] = {};
    int next = 0;
    int step = -1;
    int takenThisStep = 0;
    T* Take(int frame) {
      if (frame != step) {
        step = frame;
        takenThisStep = 0;
      }
      if (takenThisStep >= HUD_VOICE_RECORDS / 2) return nullptr;
      ++takenThisStep;
      T* record = &records[next];
      next = (next + 1) % HUD_VOICE_RECORDS;
      return record;
    }
  };
  sVoiceRing<sFastMessageSound> TeamCommandSounds;
  sVoiceRing<sGameMessageSound> AnnouncementSounds;

 private:
  void OpenChat(int toTeam);
  void OpenScoreBoardOverMode();
  void CreatePages();
  void SmallMinimapLayout();
  void LargeMinimapLayout();
  // On a picture wider than 4:3 the play HUD's side elements keep to the picture's edges while the middle stays
  // centred: the elements are sorted by side once the pages are loaded, and moved out each frame by the picture's
  // extra half-width (the minimap through its position, which its icons and clipping follow).
  void FindEdgeElements();
  void AnchorEdgeElements();
  struct sEdgeElement {
    cMenuObject* element;
    int page;
    int side;  // -1 the left edge, 1 the right
  };
  std::vector<sEdgeElement> EdgeElements;
  float EdgeShift = 0;  // menu units the side elements lie outwards of their 4:3 places
  // The full-screen effects (noise, flashes and fades, the scanning bar, the darkening) cover a picture of any
  // shape: each spans the picture along the axes it spans on 4:3, and the hit flash's bands keep to its edges.
  void FitScreenCovers(float wx, float wy);
  struct sScreenCover {
    cMenuObject* element;
    int page;
    float width, height;  // as the page describes them, for the 4:3 picture
    bool spanX, spanY;
    int edgeX, edgeY;  // the edge a band lies along: -1 left or bottom, 1 right or top
  };
  std::vector<sScreenCover> ScreenCovers;
  float CoverWidening[2] = {0, 0};  // the picture's shape the covers were last fitted to (none yet)
  void CursorOn(bool on);
  // The white-out's and black-out's end: the mode a death leads to, unless the scoreboard is up.
  void EndDeathFade();
  void ShowLockFrames(float tx, float ty, float w, float h, float health);
  void SoldierSetUp();
  void ClassCheck();
  void FollowLocalPlayer();
  void ClickSpawnBase(bool pressedSinceLastFrame);
  bool IsInfoTableKey(int key) const;
  // Acts on Space and the info-table keys.
  void TakeHudKeys();
  void LoadPanelSection(cFileParser& parser, int group);
  void ReadCast(cFileParser& parser);
  const sWeaponPanel* PanelOf(const char* weaponName) const;
  int InfoKey(const s32* var) const { return var ? *var : 0; }

  // The equipment screen's buttons and the chat box.
  // Shows `side` (0 or 1) as the chosen one, with its casts and bases, without locking the side buttons.
  void MarkFaction(int side);
  // The side of the player's team (in single player the human side), -1 while it has none.
  int PlayerSide() const;
  void ChooseFaction(int side);
  void StepWeapon(bool secondary, int direction);
  void ApplyChoice();
  void ToRespawn();
  void CommitChat();
  // Hides the chat line and box and ends the box's editing without a second changed event.
  void CloseChatBox();
};
