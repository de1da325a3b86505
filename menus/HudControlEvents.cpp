// The HUD's clicks and the chat box's commit: the faction, class and weapon choice of the equipment screen, the
// spawn request, the wait screens' buttons and the scoreboard's.
#include <cstring>

#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "game/Missions.h"
#include "gui/Image.h"
#include "gui/InputBox.h"
#include "gui/Label.h"
#include "gui/MenuMouse.h"
#include "gui/MenuObject.h"
#include "kernel/GameEngine.h"
#include "kernel/TextField.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "world/Gamma.h"

namespace {
constexpr int OPTIONS_MAIN_PAGE = 17;
constexpr int CHAT_BUFFER = 256;

// Accepts null and answers false, so callers can pass a node's object unchecked.
bool IsBase(const sMinimapObject* o) { return o && (o->kind == 0 || o->kind == 15); }

struct sClick {
  const char* name;
  // A plain function pointer: the handlers capture nothing and receive the HUD as their argument.
  void (*act)(cHud& hud);
};
}  // namespace

// Both sides share one table, side 0 in the first ten entries and side 1 in the next ten: side 1
// with index 3 is entry 13. The reference leads into the table itself, so StepWeapon's changes
// stay with the cast.
sCastEntry& cHud::CurrentCastEntry(int side) {
  side = side ? 1 : 0;
  // The repaired index is stored, not just used, so StepCast can read CurrentCast directly after
  // this call.
  if (CurrentCast[side] < 0 || CurrentCast[side] >= HUD_CASTS_A_SIDE) CurrentCast[side] = 0;
  return CastTable[side * HUD_CASTS_A_SIDE + CurrentCast[side]];
}

bool cHud::CastAllowed(const sCastEntry& cast) const {
  if (!cast.castName[0]) return false;
  // Without the test for -1, a player without a slot would pass as leader whenever LeaderPlayerId
  // is -1 too.
  const bool leader = LocalPlayerSlot != -1 && LocalPlayerSlot == LeaderPlayerId;
  // Class 2 is open to everyone and class 3 to the leader; any other class must equal the scene's
  // cast set.
  return (cast.castClass == 3 && leader) || cast.castClass == 2 || cast.castClass == cBase::SceneCastSet;
}

void cHud::StepCast(int side, int direction) {
  side = side ? 1 : 0;
  CurrentCastEntry(side);  // holds the index to the table
  const int from = CurrentCast[side];
  // The last step, n = 10, comes back to the starting entry, so the search ends even when no other
  // cast is allowed.
  for (int n = 1; n <= HUD_CASTS_A_SIDE; ++n) {
    // The remainder of a negative number is negative in C++, hence the added ten: from 0 with
    // direction -1 the sum is -1, which becomes 9.
    const int i = ((from + direction * n) % HUD_CASTS_A_SIDE + HUD_CASTS_A_SIDE) % HUD_CASTS_A_SIDE;
    if (CastAllowed(CastTable[side * HUD_CASTS_A_SIDE + i])) {
      CurrentCast[side] = i;
      return;
    }
  }
}

void cHud::StepWeapon(bool secondary, int direction) {
  sCastEntry& cast = CurrentCastEntry(Side);
  const int count = secondary ? cast.secondaryCount : cast.primaryCount;
  // An empty list, or a count larger than the key array, leaves the choice as it is.
  if (count <= 0 || count > HUD_CAST_KEYS) return;
  s32& index = secondary ? cast.currentSecondary : cast.currentPrimary;
  int next = index + direction;
  // Wraps at both ends: with three weapons, 2 steps forward to 0 and 0 steps back to 2. An index
  // left beyond the list is brought back into it the same way.
  if (next >= count) next = 0;
  if (next < 0) next = count - 1;
  index = next;
  ShowEquipmentPreviews();
}

void cHud::MarkFaction(int side) {
  side = side ? 1 : 0;
  Side = side;
  ChosenTeam = side;
  SetOpacity(HUD_PAGE_MINIMAP, "imgSyntharBck", side == 0 ? 200 : 0);
  SetOpacity(HUD_PAGE_MINIMAP, "imgKessarkBck", side == 0 ? 0 : 200);
  ShowEquipmentPreviews();
}

// A deliberate click, unlike MarkFaction alone: it also disables the other side's button and notes
// the time of the click. MarkFaction runs first because the button is picked from the Side it
// sets.
void cHud::ChooseFaction(int side) {
  MarkFaction(side);
  SetEnabled(HUD_PAGE_MINIMAP, Side == 0 ? "txtKessark" : "txtSynthar", false);
  SideButtonsLocked = 1;
  SideClickTime = cGameEngine::SimulatedTime;
}

int cHud::PlayerSide() const {
  // The range check guards the index into PlayerSlots. A slot whose team is neither red nor green
  // falls through to the single-player rule.
  if (LocalPlayerSlot >= 0 && LocalPlayerSlot < MAX_PLAYERS) {
    const int team = cBase::PlayerSlots[LocalPlayerSlot].team;
    if (team == TEAM_RED || team == TEAM_GREEN) return team;
  }
  if (InfoKey(GameModeVar) == GAME_MODE_SINGLEPLAYER && (RespawnPolicyTeam == TEAM_RED || RespawnPolicyTeam == TEAM_GREEN))
    return RespawnPolicyTeam;
  return -1;
}

// Outside team deathmatch this only opens mode 2, without applying a cast. In team deathmatch a
// deployed player goes straight back to mode 0, while one not yet deployed has the current cast
// applied before the wait.
void cHud::ToRespawn() {
  if (InfoKey(GameModeVar) != GAME_MODE_TDM) {
    RespawnChoiceActive = 1;
    SetMode(2);
    return;
  }
  if (LocalPlayerDeployed) {
    RespawnChoiceActive = 0;
    SetMode(0);
    return;
  }
  GammaEnabled = 1;
  ApplyGammaMode();
  SetMode(0);
  RespawnChoiceActive = 1;
  SelectCast(CurrentCastEntry(Side).castName);
  SetMode(2);
}

// For a deployed player this returns to mode 0 and can record a base for later, but leaves the
// cast in use alone. Otherwise it applies the cast and starts the respawn wait.
void cHud::ApplyChoice() {
  if (LocalPlayerDeployed) {
    GammaEnabled = 1;
    ApplyGammaMode();
    SetMode(0);
  }
  if (!SelectedSpawnBase) {
    // While bases are on the map one must be picked first; without any the game rules choose.
    for (sMinimapNode* n = MinimapHead; n; n = n->next)
      if (IsBase(n->object) && n->object->shown == 1) return;
  }
  // Null gets here only when no base is shown on the map. On the early return above, the earlier
  // pending base is kept.
  PendingSpawnBase = SelectedSpawnBase;
  if (LocalPlayerDeployed) return;
  SelectCast(CurrentCastEntry(Side).castName);
  SetMode(2);
  RespawnChoiceActive = 1;
}

void cHud::CloseChatBox() {
  SetVisible(HUD_PAGE_HUD, "txtMessage", false);
  cMenuObject* box = Find(HUD_PAGE_HUD, "MsgBox");
  if (box) box->SetVisible(false);
  if (auto* input = dynamic_cast<cInputBox*>(box)) {
    input->SetEditMode(0, 0);
    // Ending the edit raises the changed event again: the line that was just committed must not go out twice.
    input->SetEvent(MENU_EVENT_NONE);
  }
  // Cleared even when the description has no chat box, so chat input cannot stay active without
  // one.
  ChatInputActive = 0;
}

void cHud::CommitChat() {
  char text[CHAT_BUFFER];
  const auto* box = dynamic_cast<const cLabel*>(Find(HUD_PAGE_HUD, "MsgBox"));
  // The text is copied before the box is closed, so what is sent does not depend on the box
  // afterwards.
  CopyTextField(text, box ? box->GetCaption() : "");
  CloseChatBox();
  // Tested after closing: an empty line, or a player without a valid slot, still closes the box
  // but sends nothing.
  if (!text[0] || LocalPlayerSlot < 0 || LocalPlayerSlot >= MAX_PLAYERS) return;
  if (!ChatToTeam) {
    SendChatToAll(LocalPlayerSlot, text);
    return;
  }
  const sSoldierRecord* soldier = *cBase::GetLocalSoldier();
  // Between lives there may be no soldier record; the team then comes from the player's slot.
  SendChatToTeam(LocalPlayerSlot, soldier ? soldier->team : cBase::PlayerSlots[LocalPlayerSlot].team, text);
}

void cHud::OnControlEvent(const char* name, int code, cMenuObject* element) {
  if (!name) return;
  if (code == MENU_EVENT_CHANGED) {
    // The pointer is compared as well as the name, so an element called MsgBox on another page
    // cannot commit the chat.
    if (!std::strcmp(name, "MsgBox") && element && element == Find(HUD_PAGE_HUD, "MsgBox")) CommitChat();
    return;
  }
  if (code != MENU_EVENT_CLICK) return;
  // Built once, at the first click. It stands inside the member function because its handlers call
  // private methods such as ChooseFaction and StepWeapon.
  static const sClick CLICKS[] = {
      {"txtToRespawn", [](cHud& h) { h.ToRespawn(); }},
      {"txtToProfileManager", [](cHud& h) { h.SetMode(1); }},
      {"txtSynthar", [](cHud& h) { h.ChooseFaction(0); }},
      {"txtKessark", [](cHud& h) { h.ChooseFaction(1); }},
      {"btnClassRight",
       [](cHud& h) {
         // StepCast only moves the index, so the previews are refreshed here; StepWeapon does that
         // itself.
         h.StepCast(h.Side, 1);
         h.ShowEquipmentPreviews();
       }},
      {"btnClassLeft",
       [](cHud& h) {
         h.StepCast(h.Side, -1);
         h.ShowEquipmentPreviews();
       }},
      {"btnPrimaryRight", [](cHud& h) { h.StepWeapon(false, 1); }},
      {"btnPrimaryLeft", [](cHud& h) { h.StepWeapon(false, -1); }},
      {"btnSecondaryRight", [](cHud& h) { h.StepWeapon(true, 1); }},
      {"btnSecondaryLeft", [](cHud& h) { h.StepWeapon(true, -1); }},
      {"txtEquipDisconnect", [](cHud&) { ReturnToMenuRequest = 1; }},
      {"txtScoreBoardDisconnect", [](cHud&) { ReturnToMenuRequest = 1; }},
      {"txtNextMap", [](cHud& h) { h.StartNextMap(0); }},
      {"txtEquipOptions",
       [](cHud&) {
         MenuPageRequest = OPTIONS_MAIN_PAGE;
         MenuActive = 1;
       }},
      {"txtClickToContinue", [](cHud& h) { h.SetMode(4); }},
      {"txtApply", [](cHud& h) { h.ApplyChoice(); }},
      // The caption covers only the middle of its button: a click on the rest of the button applies as well while
      // the caption is enabled. The pointer gives the focus to one of the two, so a click acts once.
      {"btnApply",
       [](cHud& h) {
         const cMenuObject* caption = h.Find(HUD_PAGE_MINIMAP, "txtApply");
         if (caption && caption->IsEnabled()) h.ApplyChoice();
       }},
  };
  for (const sClick& click : CLICKS)
    if (!std::strcmp(name, click.name)) {
      click.act(*this);
      return;
    }
}

int cHud::HitTestImage(int page, const char* name) {
  auto* image = dynamic_cast<cImage*>(Find(page, name));
  if (!image) return -1;
  // Callers must compare with 1, since the -1 for a missing image also counts as true.
  return image->HitTest(MenuMouseX, MenuMouseY) ? 1 : 0;
}

// Drops the selection but not PendingSpawnBase, so a base already applied stays requested.
void cHud::ClearSpawnSelection() {
  for (sMinimapNode* n = MinimapHead; n; n = n->next)
    if (n->object) n->object->clickMark = 0;
  SelectedSpawnBase = nullptr;
}

void cHud::ChooseSpawnBase(sMinimapObject* base) {
  sMinimapNode* n = MinimapHead;
  while (n && n->object != base) n = n->next;
  // An unknown record, a non-base or a base of neither side is ignored, and the earlier selection
  // stands.
  if (!n || !IsBase(base) || (base->team != 0 && base->team != 1)) return;
  ClearSpawnSelection();
  // The base's side becomes the HUD's, or the selection would be dropped as another side's base.
  Side = base->team;
  // Set after the clearing, which would otherwise wipe this mark too.
  base->clickMark = 1;
  // Selected and pending together, so this choice needs no ApplyChoice to become the request.
  SelectedSpawnBase = PendingSpawnBase = n;
}
