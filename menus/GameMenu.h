// The controller of the front-end menus: the profile manager, main menu, option pages, host, join and
// single-player pages, the loading page and the credits. It owns the pages, routes keyboard and mouse input to
// them, draws them on the menu plane each frame, and keeps the records the front end edits. The scene task creates
// one, gives it the input while `MenuActive` is 1 and calls its Update every frame.
#pragma once
#include <string>
#include <vector>

#include "Graphics_Engine/Viewport.h"
#include "gui/Language.h"
#include "gui/LanguageTable.h"
#include "gui/MenuControll.h"
#include "kernel/Vector.h"
#include "menus/FrontEndGlobals.h"
#include "menus/HardwareDefaults.h"
#include "menus/MenuRecords.h"
#include "menus/PageElements.h"
#include "network/NetMessage.h"
#include "network/NetServer.h"

class cRender;
class cMenuObject;
class cMenuPage;
struct sLoginInfo;

constexpr int MENU_SLOTS = 20;
enum eMenuSlot {
  SLOT_MENU = 0,
  SLOT_LOADING = 1,
  SLOT_CREATE_SERVER_S1 = 2,
  SLOT_JOIN_TO_SERVER_S1 = 3,
  SLOT_JOIN_LAN = 5,
  SLOT_SINGLE_PLAYER = 8,
  SLOT_CONTROLLS = 9,
  SLOT_VIDEO = 10,
  SLOT_SOUND = 11,
  SLOT_NETWORK = 12,
  SLOT_GAME_SETTINGS = 13,
  SLOT_CREATE_SERVER_S2 = 14,
  SLOT_PROFILE_MANAGER = 15,
  SLOT_MULTIPLAYER = 16,
  SLOT_OPTIONS_MAIN = 17,
  SLOT_CREDITS = 18,
  SLOT_DEDICATED_SERVER = 19,
};
// The names the menu description gives the slot pages.
extern const char* const MenuSlotNames[MENU_SLOTS];

constexpr int USER_NAME_SIZE = 256;
constexpr int LOADING_TEXT_SIZE = 1024;
// How long the browser waits for a first answer before it says that no server answered (a LAN answers within
// milliseconds; the internet list comes through the master server).
constexpr u32 SERVER_SEARCH_PATIENCE = 5000;

class cGameMenu : public cMenuControll, public cPageElements {
 public:
  cGameMenu();
  ~cGameMenu() override;

  void SelectPage(const char* pageName) override;
  virtual void Init(const char* menuFile);
  virtual void Update();
  virtual void Done();
  virtual void OnKeyDown();
  virtual void OnKeyUp();
  // The element events of the front-end pages: the code picks the double-click, changed or click table, the name
  // (exact, case-sensitive) the handler. Unknown names and codes do nothing.
  virtual void OnControlEvent(const char* name, int code, cMenuObject* element);
  virtual void OnDoubleClick();

  void AfterInit() {}

  // Control events (GameMenuEvents.cpp).
  void ShowError(const char* text, cMenuPage* page);
  // Writes AppliedProfile to "profiles\<its name>.pro"; a failure is logged and changes nothing else.
  bool SaveAppliedProfile();
  // Leaves `from` (null: CurrentMenuPage) and makes `slot` the page shown with input.
  void SwitchPage(cMenuPage* from, int slot);
  void Quit();
  void LeaveGame();
  void OnChanged(const char* name, cMenuObject* element);
  void OnKeyBoxChanged(cMenuObject* box);
  void StepCrosshair(int step);
  void SelectCrosshair(int type);
  void SetNetworkTypeEnabled(bool on);
  // A game on the local network: the fastest rate, its choice locked.
  void UseLocalNetwork();
  void SetBotElementsEnabled(bool on);
  // The numbers beside the hosting page's respawn, maximum and minimum player bars.
  void ShowHostingValues();
  // Checks the game-mode button of `mode` (0-2) and enables the limit and respawn elements it uses.
  void ApplyProfileGameMode(int mode);

  // Session starts (GameMenuSession.cpp).
  void StartSinglePlayer();
  void StartServer(bool internet);
  // The command line that hosts the page's game as a dedicated server (the program's own path not included);
  // a local game is listed on the local network only.
  std::vector<std::string> DedicatedServerArguments(bool internet);
  // Starts a program with its arguments; the process id, or -1. Tests put a stand-in here.
  static long (*StartProgram)(const std::string& program, const std::vector<std::string>& args);
  void OnGameModeClick();
  void OnBotsClick();
  void AddSceneToCycle();
  void RemoveSceneFromCycle();
  void SelectFirstHostMap();
  void OpenBrowser(int source, bool fromBrowserButton);
  void CloseBrowser();
  void RefreshBrowser();
  // A search of the given source (0 local, 1 internet); after SERVER_SEARCH_PATIENCE ms without an answer the
  // browser says that no server answered, instead of an empty list.
  void StartServerSearch(int source);
  void UpdateSearchNotice(u32 now);
  void SetServerListSource(int source);
  void AddServerRow(const char* serverText);
  void JoinSelectedServer();
  void JoinFromServerList();
  // The address join page: a client session and a search, this machine as the first item; AddJoinAddress adds an
  // item (found or typed) unless the list holds it or is full.
  void OpenAddressJoin();
  void AddJoinAddress(const char* address);
  void StartFromCommandLine();
  // Session end.
  void OnDisconnected();
  void ShowDisconnectReason(s32 code);
  void OnSessionEnded();
  void OnServerStopped();
  void RestoreNetworkOptions();

  // Profile manager (GameMenuProfiles.cpp).
  void NewProfile();
  void RenameProfile();
  void RemoveProfile();
  void UseProfile();
  void InputOk();
  void InputCancel();

  // OK, Default and Back of the option pages (GameMenuApply.cpp).
  void OpenOptionsPage(int slot);
  void OptionsMainBack();
  void LeaveOptions();
  void ControlsDefault();
  void ControlsOk();
  void SoundDefault();
  void SoundOk();
  void SoundBack();
  void GameSettingsDefault();
  void GameSettingsOk();
  void VideoDefault();
  void VideoOk();
  void VideoBack();
  void UpdateRadioGroups();
  // The deferred page switch, when the menu timer fires: the page switched to becomes the current one.
  void FinishPageTransition();
  void ShowPage(int slot);
  void ReturnToGame();
  // A slot, or -1 for the main menu after a game.
  void OpenPage(int slot);
  // Writes "<base><n>" with the first n whose element the edited page lacks; returns null.
  const char* FindFreeElementName(const char* base, char (&out)[255]);

  // Settings and profiles.
  void FillProfileList();
  sProfile* LoadProfile(sProfile* out, const char* path, int apply);
  sGameSettings* LoadSettings(sGameSettings* out);
  void ApplySettings();
  void ApplyGamma();

  // Scene table and loading page.
  void ReadSceneTable();
  void UpdatePreviewPictures();
  // Formats with printf rules into at most 1023 characters, the page's caption and next progress cell; the page is
  // drawn at once unless a frame of it was drawn less than LOADING_PAGE_FRAME_MS ago. Never pass a language text as
  // the format: show it through "%s".
  void ShowLoadingText(const char* format, ...);
  static constexpr u32 LOADING_PAGE_FRAME_MS = 100;
  // Stretches the loading page's picture over the whole picture of the screen, whatever its shape.
  void FitLoadingPicture();
  void PrepareSceneLoading(const sLoginInfo* login);
  void ShowSceneDescription();
  void WaitForStartKey();
  void CloseLoadingScreen();
  void ClearLoadingPage();
  void OnLevelChange();
  void ReleasePageTextures(int pass);
  void ReloadPageTextures(int pass);

  // Key bindings.
  void ApplyKeyBindings(const sProfile& profile);
  void ReadBindingControls(sProfile* profile);
  void FillControlsPage();
  // Shows one group of key boxes on the Controlls page (0 Movement .. 4 Other) and marks its tab.
  void ShowControlsGroup(int group);
  // The group a tab of the Controlls page shows, -1 for any other name.
  static int ControlsTabIndex(const char* name);
  static constexpr int CONTROLS_GROUPS = 5;
  s32 ControlsGroup = 0;
  static void SetDefaultKeys(sProfile* profile);
  void UpdateKeyConflictError();
  void UpdateReservedKeyError();

  // Option pages.
  void FillSoundPage();
  void FillVideoPage();
  void FillGameSettingsPage();
  void UpdateVideoMonitors();

  // Activates and shows a page, or deactivates and hides it.
  static void Show(cMenuPage* page, bool on);
  // The element of a page by name; a missing one is logged once per call and gives null.
  cMenuObject* Find(cMenuPage* page, const char* name) const;
  cMenuObject* Find(int slot, const char* name) const override { return Find(Pages[slot], name); }
  const char* Text(const char* key) const;

  cMenuPage* Pages[MENU_SLOTS] = {};
  cMenuPage* CursorPage = nullptr;
  cMenuPage* ErrorPage = nullptr;
  cMenuPage* InputFieldPage = nullptr;
  cMenuPage* AreYouSurePage = nullptr;
  cMenuPage* FirstLoadingPage = nullptr;
  cMenuPage* AreYouSureReturnPage = nullptr;
  cMenuPage* ErrorReturnPage = nullptr;
  cViewport MenuViewport;
  cRender* Render = nullptr;
  int ResetShader = -1;
  sServerInfo ServerInfo{};
  s32 Role = -1;
  s32 QuitPending = 0;
  sProfile AppliedProfile{};
  sProfile EditedProfile{};
  u8 ProfileModified = 0;
  s32 DragState = 0;
  float DragMouseX = 0, DragMouseY = 0;
  cVector DragStartPosition{0, 0, 0};
  float DragStartZoom = 0;
  sGameSettings AppliedSettings{};
  sGameSettings EditedSettings{};
  u8 SettingsModified = 0;
  const sLanguageRecord* LanguageTexts = nullptr;  // the menu files' shared table, or OwnLanguage
  tLanguageTable OwnLanguage;
  char PreviewSceneName[255] = {};
  u8 CreditsRunning = 0;
  u32 LastUpdateTime = 0;
  float LoadingPictureWidening[2] = {0, 0};  // the widening the loading picture was last fitted to
  u32 SearchStartTime = 0;
  u8 SearchRunning = 0;
  u8 SettingsFileMissing = 0;
  u8 NoProfileLoaded = 0;
  cHardwareDefaults HardwareDefaults;
  char UserName[USER_NAME_SIZE] = {};
  // The user info handed with EV_NET_SET_USER_INFO; the network task reads it in a later step.
  sPlayerInfo PlayerInfo{};
  // The address a join logs in to, kept until the network task has read it.
  char JoinAddress[256] = {};
  // When the loading page was last drawn (the multimedia clock); none yet in this load when not drawn.
  u32 LastLoadingPageFrame = 0;
  bool LoadingPageDrawn = false;

 private:
  void CreatePages();
  void DrawStartupFrame();
  void SetLoadingStep(const char* text);
  void DrawLoadingPage(bool always);
  void PlaceCursor();
  void MoveCredits(u32 dt);
  void EditorDrag(float sx, float sy);
  void StartKey();
  void EndLoadingWait();
  void ApplyProfile(const sProfile& p);
  void ApplySoundSettings();
  void PostVolumes(sGameSettings& s);
  void SetGammaVariables(const sGameSettings& s);
  void SetDetailVariables(const sProfile& p);
  void SetHudVariables(const sProfile& p);
  void EndSession(s32 quittingRole);
  void ShowResizeNotice(bool on);
  void FillPlayerInfo(const char* name);
  void StartSceneVariables(int green, int red, int respawn, int mode, int fragLimit, int timeLimitMinutes);

 public:
  void ShowGameSettingsMonitors(const sProfile& p);

 private:
  void SetVolumeMonitor(int slot, const char* name, int volume);
  // The level bars beside the volume monitors: made once the pages are loaded, kept at the monitors' values.
  void AddVolumeLevels();
  void SetVolumeLevel(const char* monitor, int volume);
  void SetQualityMonitor(int slot, const char* name, int level, int lastLevel);
  void DeactivateSlots();
  template <class F>
  void ForEachInputPage(F f);

  char eventName[MENU_NAME_SIZE] = {};
  s32 pendingCode = 0;
  u32 pressSerialSeen = 0;  // the pointer's press count the pages last saw
  cMenuObject* pendingElement = nullptr;
  cMenuPage* editorListPage = nullptr;  // the page the menu editor's lists were last filled for
};
