/*
 * Routes the scene task's events to the menu controller. Start and shutdown are handled first,
 * since they create and free the controller; the other events need it to exist. A joined session
 * passes through login accepted, gameplay loaded and world ready to the closing of the loading
 * screen, and some of these steps post the next event themselves. The per-frame step then serves
 * page requests that other code leaves in global variables.
 */
#include "menus/MenuSceneDriver.h"

#include "Graphics_Engine/Render.h"
#include "game/GameGlobals.h"
#include "gui/MenuFlags.h"
#include "kernel/CommandLine.h"
#include "kernel/Events.h"
#include "kernel/Variables.h"
#include "menus/GameMenu.h"
#include "menus/HumanView.h"
#include "network/NetMessage.h"
#include "platform/input/DirectInput.h"
#include "sound/SoundEffects.h"

namespace {
bool MenuIsActive() { return MenuActive != 0; }
// Sent as the data of EV_NET_RESTART; other values there mean that the session has ended.
constexpr s32 LEVEL_CHANGE = -1;
}  // namespace

cMenuSceneDriver::~cMenuSceneDriver() {
  // After EV_SYS_DONE the pointer is null, so the controller is not freed twice.
  if (!menu) return;
  menu->Done();
  delete menu;
  menu = nullptr;
}

bool cMenuSceneDriver::HandleEvent(const sEvent& event) {
  switch (event.id) {
    case EV_SYS_INIT:
      menu = new cGameMenu;
      menu->Init("MenuDatas\\menu.dat");
      menu->AfterInit();
      // Set before the command line session starts, so whatever that call does to the flag stands.
      MenuActive = 1;
      if (CommandLineSession) menu->StartFromCommandLine();
      cSoundEffects::IsMenuActive = MenuIsActive;
      return true;
    case EV_SYS_DONE:
      // Clears the hook only if it is still this one, so a hook installed by someone else
      // survives.
      if (cSoundEffects::IsMenuActive == MenuIsActive) cSoundEffects::IsMenuActive = nullptr;
      platform::SetPointerPageShown(platform::POINTER_PAGE_MENU, false);
      if (menu) {
        menu->Done();
        delete menu;
        menu = nullptr;
      }
      return true;
    default:
      break;
  }
  if (!menu) return false;
  switch (event.id) {
    // The count stops at 2, so BuildHud is called here at most once.
    case EV_SYS_FRAME:
      // The HUD is built once the first menu frame is shown, long before a player can start a session.
      if (framesSeen < 2 && ++framesSeen == 2 && CurrentHumanView) CurrentHumanView->BuildHud();
      // Runs before the pointer page is updated, so a change of MenuActive in this frame takes
      // effect at once.
      Frame();
      platform::SetPointerPageShown(platform::POINTER_PAGE_MENU, MenuActive != 0);
      return true;
    case EV_INPUT_KEY_DOWN:
      if (MenuActive) menu->OnKeyDown();
      return true;
    case EV_INPUT_KEY_UP:
      // Tested before MenuActive, so the one release is swallowed whether or not the menu is open.
      if (SwallowNextKeyUp) {
        SwallowNextKeyUp = 0;
        return true;
      }
      if (!MenuActive) return false;
      // The data pointer holds the key code itself, not an address. Code 1 leads back to the game
      // only once a session has started; before that it is an ordinary key.
      if (reinterpret_cast<intptr_t>(event.data) == 1 && SessionStarted)
        menu->ReturnToGame();
      else
        menu->OnKeyUp();
      return true;
    case EV_MENU_DOUBLE_CLICK:
      menu->OnDoubleClick();
      return true;
    case EV_MENU_ELEMENT_CHANGED:
      if (MenuActive) menu->UpdateRadioGroups();
      return true;
    case EV_MENU_TIMER:
      menu->FinishPageTransition();
      return true;
    case EV_NET_LOGIN_ACCEPTED:
    case EV_NET_DEDICATED_ACCEPTED:
      // The login data is handed over before the event that asks for the gameplay to be loaded.
      menu->PrepareSceneLoading(static_cast<const sLoginInfo*>(event.data));
      cGameEngine::AddEvent(EV_GAME_LOAD_GAMEPLAY, nullptr);
      return true;
    case EV_SESSION_GAMEPLAY_LOADED:
      menu->ShowSceneDescription();
      return true;
    case EV_SESSION_WORLD_READY:
      // Zero waits for the player's key; other values go straight on to closing the loading
      // screen.
      if (reinterpret_cast<intptr_t>(event.data) == 0)
        menu->WaitForStartKey();
      else
        cGameEngine::AddEvent(EV_MENU_RETURN, nullptr);
      return true;
    case EV_MENU_RETURN:
      menu->CloseLoadingScreen();
      return true;
    case EV_NET_RESTART:
      // A level change leaves before the network options are restored, because the session goes
      // on.
      if (reinterpret_cast<intptr_t>(event.data) == LEVEL_CHANGE) {
        menu->OnLevelChange();
        return true;
      }
      menu->OnSessionEnded();
      menu->RestoreNetworkOptions();
      return true;
    case EV_NET_SERVER_SHUTDOWN:
      menu->OnServerStopped();
      menu->RestoreNetworkOptions();
      return true;
    case EV_NET_DISCONNECTED:
      menu->OnDisconnected();
      menu->ShowDisconnectReason(s32(reinterpret_cast<intptr_t>(event.data)));
      return true;
    case EV_NET_SERVER_FOUND:
      menu->AddServerRow(static_cast<const char*>(event.data));
      return true;
    default:
      return false;
  }
}

void cMenuSceneDriver::Frame() {
  if (MenuActive) menu->Update();
  // The two key errors are updated even while the menu is closed, as long as their times are set.
  if (KeyConflictTime) menu->UpdateKeyConflictError();
  if (KeyReservedTime) menu->UpdateReservedKeyError();
  if (!SessionStarted || IsDedicatedServer) return;
  if (ReturnToMenuRequest) {
    // Cleared first, so one request opens the menu once.
    ReturnToMenuRequest = 0;
    menu->OpenPage(-1);
    MenuActive = 1;
  }
  // Comes last, so a requested page is opened after the one from the return request. The request
  // is not reset here and is passed on again next frame unless it has become -1.
  if (MenuPageRequest != -1) menu->OpenPage(MenuPageRequest);
}
