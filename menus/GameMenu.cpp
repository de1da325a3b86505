/*
 * Builds, runs and frees the front-end pages. Init creates empty pages, lets the menu description
 * fill them through SelectPage, then applies the settings. Each Update passes mouse presses to the
 * pages, handles at most one control event, moves what is animated and draws from the slot pages
 * up to the cursor and the editor. CurrentMenuPage names the page in use, and the functions that
 * switch pages must keep it in step with the active and visible flags. Done clears the shared
 * pointers into the pages along with the pages themselves.
 */
#include "menus/GameMenu.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Graphics_Engine/Render.h"
#include "game/GameGlobals.h"
#include "gui/Button.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/LanguageTable.h"
#include "gui/MenuEditor.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "gui/PropertiesPanel.h"
#include "gui/MenuUtils.h"
#include "kernel/CommandLine.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "menus/MenuPlane.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Files.h"

// Indexed by eMenuSlot, so the order must follow that enum: entry 8 is "SinglePlayer" because
// SLOT_SINGLE_PLAYER is 8.
const char* const MenuSlotNames[MENU_SLOTS] = {
    "menu",     "loading", "CreateServerS1", "JoinToServerS1", "OutFromGame",    "JoinLAN",       "SelectEquipment",
    "Temp",     "SinglePlayer", "Controlls", "Video",          "Sound",          "Network",       "GameSettings",
    "CreateServerS2", "ProfileManager", "Multiplayer", "OptionsMain", "Credits", "DedicatedServer"};

namespace {
constexpr const char* MAIN_MENU_ITEMS[] = {"Profiles", "SinglePlayer", "Multiplayer", "Options",
                                           "Credits",  "Quit",         "txtActProfile"};
// Menu-plane units per millisecond: 1.25 units a second, so the run from -14 to 200 takes about
// 171 seconds.
constexpr float CREDITS_SPEED = 0.00125f;
constexpr float CREDITS_TOP = 200;
constexpr float CREDITS_RESTART_Y = -14;

}  // namespace

// Accepts null, so callers can pass a slot without testing it first.
void cGameMenu::Show(cMenuPage* page, bool on) {
  if (!page) return;
  page->SetActive(on);
  page->SetVisible(on);
}

cGameMenu::cGameMenu() = default;

cGameMenu::~cGameMenu() { Done(); }

// Directs the elements that follow in the menu description to the named page. The page also takes
// that name, which replaces the slot number or the working name, such as "ErrorDlg", that
// CreatePages gave it.
void cGameMenu::SelectPage(const char* pageName) {
  cMenuPage* chosen = nullptr;
  for (int i = 0; i < MENU_SLOTS; ++i)
    if (!std::strcmp(pageName, MenuSlotNames[i])) chosen = Pages[i];
  if (!std::strcmp(pageName, "Cursor")) chosen = CursorPage;
  if (!std::strcmp(pageName, "Error")) chosen = ErrorPage;
  if (!std::strcmp(pageName, "InputField")) chosen = InputFieldPage;
  if (!std::strcmp(pageName, "AreYouSure")) chosen = AreYouSurePage;
  if (!std::strcmp(pageName, "Editor")) chosen = MenuEditorPage;
  if (!std::strcmp(pageName, "FirstLoading")) chosen = FirstLoadingPage;
  if (chosen) SetPage(chosen);
  // An unknown name renames the page selected before, which then takes the following elements.
  if (GetPage()) GetPage()->SetName(pageName);
}

void cGameMenu::CreatePages() {
  for (int i = 0; i < MENU_SLOTS; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "%d", i);
    Pages[i] = NewMenuPage(name, false, false);
  }
  Show(Pages[SLOT_PROFILE_MANAGER], true);
  CurrentMenuPage = Pages[SLOT_PROFILE_MANAGER];
  CursorPage = NewMenuPage("Cursor", false, true);
  KeyCaptureHidePage = CursorPage;
  MenuEditorPage = NewMenuPage("Editor", false, true);
  ErrorPage = NewMenuPage("ErrorDlg", false, false);
  FirstLoadingPage = NewMenuPage("GameLoadingScreen", true, true);
  InputFieldPage = NewMenuPage("InputField", false, false);
  AreYouSurePage = NewMenuPage("AreYouSure", false, false);
}

// The order matters: the pages must exist before LoadMenu can fill them, and the captions, lists
// and settings monitors need the elements it loads.
void cGameMenu::Init(const char* menuFile) {
  logWrite("---\tBegin cGameMenu init.");
  NoProfileLoaded = 1;
  SettingsFileMissing = 1;
  ActiveGameMenu = this;
  LanguageTexts = ReadOnlyLanguageTable("MenuDatas\\English.lng", OwnLanguage);
  DWORD size = USER_NAME_SIZE;
  // Without a user name the text is empty, and so is the server name suggested on the hosting page
  // below.
  if (!GetUserNameA(UserName, &size)) UserName[0] = 0;
  Role = -1;
  logWrite("---\tUser Name: %s", UserName);
  Render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (Render) ResetShader = Render->LoadShader("Shaders\\MenuShaders\\Reset.shd");
  SetUpMenuViewport(MenuViewport);
  if (Render) Render->SetViewport(&MenuViewport, 1.0f, nullptr);
  CreatePages();
  logWrite("---\tLoading Menu data file...");
  LoadMenu(menuFile, nullptr);
  // Dots that pulse one after another beside the progress cells: the game is busy even while a step takes long.
  if (Pages[SLOT_LOADING])
    Pages[SLOT_LOADING]->AddPulseRow("LoadingPulse", "Graphics\\MenuTextures\\button_slider_slider.tga", 9.4f, -8.2f,
                                     0, 0.3f, 0.3f, 4, 0.8f, 1.2f, 0);
  AddVolumeLevels();
  // Comes after LoadMenu because the first loading page gets its content from the menu file.
  DrawStartupFrame();
  logWrite("---\tMenu data file Loaded...");
  SetCaption(SLOT_CREATE_SERVER_S1, "InputServerName", UserName);
  FillProfileList();
  ReadSceneTable();
  FillEditorElementLists();  // the editor edits the page shown (without its window it only takes that page)
  editorListPage = CurrentMenuPage;
  ShowControlsGroup(0);
  LoadSettings(&AppliedSettings);
  ApplySettings();
  PreviewSceneName[0] = 0;
  UpdateVideoMonitors();
  ApplyGamma();
  CreditsRunning = 0;
  cVariables::CreateAVar("Menu.CreditsVisible", 0);
  // The developer's menu editor opens when the configuration asks for it ("Menu.Editor 1"); a value the
  // configuration set is kept.
  if (!cVariables::FindAVar("Menu.Editor")) cVariables::CreateAVar("Menu.Editor", 0);
  if (cVariables::GetInt("Menu.Editor") != 0) {
    CreateMenuEditor();
    FillEditorElementLists();  // the lists were filled before the window existed
  }
  logWrite("---\tcGameMenu inited.");
}

// Shows the first loading page for a single frame and then frees it, even when there is no
// renderer or the frame cannot begin.
void cGameMenu::DrawStartupFrame() {
  if (Render && Render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 0}, 1.0f, 0) == CR_OK) {
    FirstLoadingPage->Process(0, 0, 0);
    Render->EndFrame();
    Render->ShowFrame();
  }
  FreeMenuPage(FirstLoadingPage);
}

void cGameMenu::Done() {
  // The destructor calls Done as well, so a menu whose Init never ran must pass through here
  // without freeing anything.
  if (!LanguageTexts && !Pages[0]) return;
  for (cMenuPage*& page : Pages) FreeMenuPage(page);
  FreeMenuPage(CursorPage);
  FreeMenuPage(ErrorPage);
  FreeMenuPage(InputFieldPage);
  FreeMenuPage(AreYouSurePage);
  FreeMenuPage(MenuEditorPage);
  FreeMenuPage(FirstLoadingPage);
  OwnLanguage.reset();
  LanguageTexts = nullptr;
  EditedMenuPage = nullptr;
  EditorSelectedElement = nullptr;  // it was an element of the pages just freed
  editorListPage = nullptr;
  KeyCaptureHidePage = nullptr;
  CurrentMenuPage = nullptr;
  // Another menu may have made itself the active one since; its pointer must stay.
  if (ActiveGameMenu == this) ActiveGameMenu = nullptr;
  SetPage(nullptr);
}

// Visits the slot pages and the three dialogs. The cursor and editor pages are left out, so they
// receive no mouse buttons or keys by this way.
template <class F>
void cGameMenu::ForEachInputPage(F f) {
  for (cMenuPage* page : Pages)
    if (page) f(page);
  for (cMenuPage* page : {ErrorPage, InputFieldPage, AreYouSurePage})
    if (page) f(page);
}

void cGameMenu::Update() {
  const u32 now = cGameEngine::GetSimulatedTime();
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32.
  const u32 dt = now - LastUpdateTime;
  LastUpdateTime = now;
  const float t = float(now);
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  if (Render) Render->SetViewport(&MenuViewport, 1.0f, nullptr);
  FitLoadingPicture();
  ActiveGameMenu = this;
  eventName[0] = 0;
  if (MenuEditorMode == 0) {
    UpdatePreviewPictures();
    int states[2];
    // Up to two button states can arrive in one frame, and the pages receive them one after the
    // other. pressSerialSeen carries the press count over to the next frame.
    const int n = FrameButtonStates(&pressSerialSeen, states);
    for (int i = 0; i < n; ++i)
      ForEachInputPage([&](cMenuPage* p) { p->OnMouseButton(MenuMouseX, MenuMouseY, states[i], 0, MouseButtonIndex); });
  } else {
    EditorDrag(sx, sy);
  }
  // The first event found ends the search, so one frame runs at most one handler. Slot pages must
  // be active to be asked; the dialogs are asked after them and without that test here.
  if (pendingCode == 0) {
    for (cMenuPage* page : Pages) {
      if (page && page->IsActive() && page->PollEvent(eventName, &pendingCode, &pendingElement)) break;
    }
    if (pendingCode == 0) {
      for (cMenuPage* page : {ErrorPage, InputFieldPage, AreYouSurePage})
        if (page && page->PollEvent(eventName, &pendingCode, &pendingElement)) break;
    }
  }
  if (pendingCode != 0) {
    const int code = pendingCode;
    // Cleared before the handler runs, so the same event is not dispatched again whatever the
    // handler does.
    pendingCode = 0;
    OnControlEvent(eventName, code, pendingElement);
  }
  // Whatever changed the page shown (a handler, the scene task's page requests, the loading page), the menu
  // editor's lists follow it.
  if (CurrentMenuPage != editorListPage) {
    editorListPage = CurrentMenuPage;
    FillEditorElementLists();
  }
  if (MenuEditorMode == 0) PlaceCursor();
  UpdateSearchNotice(now);
  if (CreditsRunning) MoveCredits(dt);
  // In texture mode the pages and dialogs are not drawn, which leaves the screen to the editor
  // page.
  const bool textureMode = MenuEditorMode == 2;
  if (!textureMode) {
    for (cMenuPage* page : Pages)
      if (page) page->Process(t, MenuMouseX, MenuMouseY);
    // Dialogs are drawn after the slot pages to lie over them, the error dialog last of the three.
    for (cMenuPage* page : {InputFieldPage, AreYouSurePage, ErrorPage})
      if (page) page->Process(t, MenuMouseX, MenuMouseY);
  }
  if (MenuEditorMode == 0 && CursorPage) CursorPage->Process(t, MenuMouseX, MenuMouseY);
  if (MenuEditorPage) MenuEditorPage->Process(t, MenuMouseX, MenuMouseY);
  if (Render) {
    Render->StartShader(ResetShader);
    Render->BindPass(0);
    Render->EndShader();
  }
}

void cGameMenu::PlaceCursor() {
  if (!CursorPage) return;
  for (const char* name : {"Cursor", "CursorImage"}) {
    sMenuNode* node = CursorPage->FindByName(name);
    if (!node) continue;
    // The sprite's tip is drawn at its centre: that is where a click acts.
    cMenuObject* cursor = node->element;
    cursor->SetPosition(MenuMouseX, MenuMouseY, 0);
    if (!std::strcmp(name, "Cursor") && !cursor->IsShown()) logWrite("Nem l\xE1that\xF3");
  }
}

// Moves the credits text by elapsed time, not by frame: 16 ms give 0.02 units. Past CREDITS_TOP
// the text starts again from below, until a key ends the credits.
void cGameMenu::MoveCredits(u32 dt) {
  cMenuObject* label = Pages[SLOT_CREDITS] ? Find(SLOT_CREDITS, "txtCredits1") : nullptr;
  if (!label) return;
  const cVector& at = label->GetPosition();
  label->SetPosition(at.x, at.y + float(dt) * CREDITS_SPEED, at.z);
  if (label->GetPosition().y > CREDITS_TOP) label->SetPosition(0, CREDITS_RESTART_Y, 0);
}

// Moves the selected element with the mouse or, in texture mode, moves or zooms the editor's
// "Texture" element. The drag runs over several frames, with its start kept in the Drag members.
void cGameMenu::EditorDrag(float sx, float sy) {
  if (!MenuEditorPage || !EditedMenuPage) return;
  const u8* keys = cInput::GetKeys();
  // Space wins when Control is held too. The mode picks the cursor picture and, in texture mode,
  // what the drag does: 1 moves, 2 zooms.
  const int mode = keys[DIK_SPACE] ? 1 : (keys[DIK_LCONTROL] || keys[DIK_RCONTROL]) ? 2 : 0;
  static constexpr sMenuRect CURSOR_RECTS[3] = {{3, 1, 13, 15}, {1, 22, 21, 49}, {22, 18, 53, 50}};
  if (sMenuNode* node = MenuEditorPage->FindByName("Cursor")) {
    cMenuObject* cursor = node->element;
    const sMenuRect& r = CURSOR_RECTS[mode];
    cursor->SetTextureLimits(float(r.left), float(r.top), 0, float(r.right), float(r.bottom), 0);
    // The plain pointer acts at a corner of its picture, so the centre is shifted by half its
    // size; the other two act at their centre.
    if (mode == 0)
      cursor->SetPosition(MenuMouseX + cursor->GetWidth() * sx / 2, MenuMouseY - cursor->GetHeight() * sy / 2, 0);
    else
      cursor->SetPosition(MenuMouseX, MenuMouseY, 0);
  }
  const bool textureMode = MenuEditorMode == 2;
  sMenuNode* selected = EditedMenuPage->GetSelectedNode();
  if (MouseButtonState == 0) {
    DragState = 0;
    return;
  }
  if (MouseButtonState != 3 || !selected) return;
  cMenuObject* target = selected->element;
  if (textureMode) {
    sMenuNode* texture = MenuEditorPage->FindByName("Texture");
    if (!texture) return;
    target = texture->element;
  }
  // The first frame of a drag just records the start. Later frames add the whole mouse distance to
  // that start, so small steps do not add up to an error.
  if (DragState == 0) {
    DragState = 1;
    DragStartPosition = target->GetPosition();
    DragMouseX = MenuMouseX;
    DragMouseY = MenuMouseY;
    DragStartZoom = target->GetSizeFactor().x;
    return;
  }
  float dx = MenuMouseX - DragMouseX, dy = MenuMouseY - DragMouseY;
  // Shift holds the movement to its larger axis: (5, -3) becomes (5, 0). Equal distances keep the
  // vertical part.
  if (keys[DIK_LSHIFT] || keys[DIK_RSHIFT]) {
    if ((dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy))
      dy = 0;
    else
      dx = 0;
  }
  if (textureMode && mode == 2) {
    // Horizontal movement is added to the zoom and the sum held within 0 to 100: a start of 1 and
    // a dx of 2.5 give 3.5 on both axes.
    float zoom = DragStartZoom + dx;
    zoom = zoom < 0 ? 0 : zoom > 100 ? 100 : zoom;
    target->SetSizeFactor(zoom, zoom, 1);
    return;
  }
  if (textureMode && mode != 1) return;
  target->SetPosition(DragStartPosition.x + dx, DragStartPosition.y + dy, DragStartPosition.z);
}

// One key press has one effect: it ends running credits, or else answers the wait for the start
// key, or else goes to the pages.
void cGameMenu::OnKeyDown() {
  if (CreditsRunning) {
    CreditsRunning = 0;
    cVariables::CreateAVar("Menu.CreditsVisible", 0);
    Show(Pages[SLOT_CREDITS], false);
    Show(Pages[SLOT_MENU], true);
    if (CursorPage) CursorPage->SetVisible(true);
    CurrentMenuPage = Pages[SLOT_MENU];
    return;
  }
  if (WaitingForStartKey) {
    StartKey();
    return;
  }
  ForEachInputPage([](cMenuPage* p) { p->OnKeyDown(); });
}

void cGameMenu::OnKeyUp() {
  ForEachInputPage([](cMenuPage* p) { p->OnKeyUp(); });
}

// Of the slot pages just the current one gets the double click, unlike key events, which go to all
// of them.
void cGameMenu::OnDoubleClick() {
  for (cMenuPage* page : {CurrentMenuPage, ErrorPage, InputFieldPage, AreYouSurePage, CursorPage, MenuEditorPage})
    if (page) page->OnDoubleClick();
}

void cGameMenu::UpdateRadioGroups() {
  for (cMenuPage* page : {CurrentMenuPage, ErrorPage, InputFieldPage, CursorPage, AreYouSurePage, MenuEditorPage})
    if (page) page->UncheckGroupSiblings();
}

void cGameMenu::FinishPageTransition() {
  // Null means no switch is pending. ApplyPageSwitch has to run before the two page pointers are
  // cleared.
  if (!switchTo) return;
  ApplyPageSwitch();
  CurrentMenuPage = switchTo;
  switchFrom = switchTo = nullptr;
}

void cGameMenu::DeactivateSlots() {
  for (cMenuPage* page : Pages) Show(page, false);
}

void cGameMenu::ShowPage(int slot) {
  if (slot < 0 || slot >= MENU_SLOTS) return;
  DeactivateSlots();
  Show(Pages[slot], true);
  CurrentMenuPage = Pages[slot];
}

void cGameMenu::ReturnToGame() {
  Show(CurrentMenuPage, false);
  // The loading page is made visible but not active, so Update does not ask it for events.
  if (Pages[SLOT_LOADING]) Pages[SLOT_LOADING]->SetVisible(true);
  CurrentMenuPage = Pages[SLOT_LOADING];
  MenuActive = 0;
}

// Two paths: a slot is opened over the running game and returns early; -1 ends the session and
// restores the main menu.
void cGameMenu::OpenPage(int slot) {
  QuitPending = 0;
  if (slot != -1) {
    if (slot < 0 || slot >= MENU_SLOTS || !Pages[slot]) return;
    // The level's loading let go of the pages' textures; a page opened over the game needs them again.
    ReloadPageTextures(0);
    Pages[slot]->OpenedInGame = 1;
    Pages[slot]->SetGroupVisible("InGame", true);
    DeactivateSlots();
    Show(Pages[slot], true);
    // The request has been met; leaving the slot number in place would ask for the same page
    // again.
    MenuPageRequest = -1;
    CurrentMenuPage = Pages[slot];
    if (CursorPage) CursorPage->SetVisible(true);
    return;
  }
  ReloadPageTextures(-1);
  cGameEngine::AddEvent(EV_MENU_ENTER, nullptr);
  // The events carry addresses of members, not of locals, so the values still exist if a handler
  // reads them later.
  cGameEngine::AddEvent(EV_SFX_MASTER_VOLUME, &AppliedSettings.masterVolume);
  cVariables::CreateAVar("Sound.MasterVolume", AppliedSettings.masterVolume);
  cGameEngine::AddEvent(EV_SFX_MUSIC_VOLUME, &AppliedSettings.musicVolume);
  cGameEngine::AddEvent(EV_SFX_EFFECT_VOLUME, &AppliedSettings.effectVolume);
  cVariables::CreateAVar("Sound.EffectVolume", AppliedSettings.effectVolume);
  // Role 0 stops the server it hosts, role 1 logs out of one, and -1 has nothing to end. Resetting
  // Role keeps a second call from posting these again.
  if (Role == 0) cGameEngine::AddEvent(EV_NET_STOP, nullptr);
  if (Role == 1) cGameEngine::AddEvent(EV_NET_LOGOUT, nullptr);
  Role = -1;
  // A session started from the command line comes back to a main menu without its usual entries.
  if (CommandLineSession)
    for (const char* name : MAIN_MENU_ITEMS) SetVisible(SLOT_MENU, name, false);
  DeactivateSlots();
  Show(Pages[SLOT_MENU], true);
  CurrentMenuPage = Pages[SLOT_MENU];
  // Undoes what opening a page during play did, on every slot page, since several may have been
  // opened.
  for (cMenuPage* page : Pages)
    if (page) {
      page->OpenedInGame = 0;
      page->SetGroupVisible("InGame", false);
    }
  if (CursorPage) CursorPage->SetVisible(true);
}

// Counts up from 0 and takes the first gap: with "Box0" and "Box2" on the page, "Box" gives
// "Box1". Without an edited page the text stays empty.
const char* cGameMenu::FindFreeElementName(const char* base, char (&out)[255]) {
  std::memset(out, 0, sizeof out);
  for (int n = 0; EditedMenuPage; ++n) {
    std::snprintf(out, sizeof out, "%s%i", base, n);
    if (!EditedMenuPage->FindByName(out)) break;
  }
  return nullptr;
}

cMenuObject* cGameMenu::Find(cMenuPage* page, const char* name) const {
  sMenuNode* node = page ? page->FindByName(name) : nullptr;
  if (node) return node->element;
  logWrite("!!!\t(cGameMenu) Missing menu element: %s on page %s", name, page ? page->GetName() : "(none)");
  return nullptr;
}

const char* cGameMenu::Text(const char* key) const {
  // Gives an empty text while no table is set, as before Init and after Done.
  return LanguageTexts ? GetLanguageText(key, LanguageTexts) : "";
}

