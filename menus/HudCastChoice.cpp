// The chosen cast of the equipment screen turned into the spawn choice the game rules read, and the play HUD
// fitted to the kind of cast: soldier, machine or scout.
#include <cstring>

#include "game/GameGlobals.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/PopUpMenu.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "platform/win/Path.h"

namespace {
constexpr u32 BACKGROUND_COLOUR = 0x202020;

struct sCastKind {
  const char* name;
  int kind;
};
// Compared without letter case, first match; any other cast is a soldier (0).
constexpr sCastKind CAST_KINDS[] = {{"Fk", 3},          {"VarkonS", 1}, {"VarkonHeavy", 1},
                                    {"Gorran", 4},      {"Infiltrator", 2}, {"Scout", 5}};

// The play HUD's layers by kind of cast: soldier, machines (1-4), scout. The team scores stay where the description
// puts them, on their panel, whatever the cast.
struct sCastLayers {
  // Lists shorter than the array leave null entries at the end, so the loops that walk them have
  // to skip nulls. The sizes fit the longest lists: five names shown for a machine, seven hidden
  // for a soldier.
  const char* shown[5];
  const char* hidden[7];
};
const sCastLayers SOLDIER_LAYERS = {{},
                                    {"LayerFK_Hud", "LayerFK_Hud_SmallFont", "LayerFK_Hud_Font12",
                                     "LayerFK_YRotateMeter", "LayerFK_XRotateMeter", "YRotateMeterFrame", "LayerRCE"}};
const sCastLayers MACHINE_LAYERS = {
    {"LayerFK_Hud", "LayerFK_Hud_SmallFont", "LayerFK_Hud_Font12", "txtScan", "LayerRCE"}, {}};
const sCastLayers SCOUT_LAYERS = {
    {"LayerFK_Hud", "LayerFK_Hud_SmallFont", "LayerFK_Hud_Font12", "LayerRCE"},
    {"txtScan", "LayerFK_YRotateMeter", "LayerFK_XRotateMeter", "YRotateMeterFrame", "RCE1"}};

constexpr const char* BACKGROUND_GRIDS[] = {"Jobb_HUD_Bck", "2ndAmmo_Info_Frame", "Bal_HUD_Bck", "VS_Bal", "VS_Jobb"};

// The answer becomes HudCastType: "fk" gives 3 just as "Fk" does, and a name outside the table
// gives 0.
int CastKind(const char* castName) {
  for (const sCastKind& k : CAST_KINDS)
    if (platform::EqualNoCase(castName, k.name)) return k.kind;
  return 0;
}
// Kind 2 counts as a machine as well; only 0 (soldier) and 5 (scout) fall outside the range.
bool Machine(int kind) { return kind >= 1 && kind <= 4; }
// The key at the entry's current index (empty when the index is out of the list).
const char* CurrentKey(const char (&keys)[HUD_CAST_KEYS][64], int index) {
  return index >= 0 && index < HUD_CAST_KEYS ? keys[index] : "";
}
}  // namespace

// The key must match exactly, letter case included. The result is never null, which lets
// SelectCast read gameName from it without a check.
const sHudWeapon* cHud::FindHudWeapon(const char* key) const {
  for (const sHudWeapon& w : WeaponNames)
    if (!std::strcmp(w.key, key ? key : "")) return &w;
  logWrite("Weapon Not Found: %s", key ? key : "");
  return &WeaponNames[0];
}

// Stores the choice first, then derives the kind, the weapons and the visible layers from it. The
// weapons come from the current entry of Side, not from castName, so a caller should pass that
// entry's name, as ApplyChoice and ToRespawn do.
void cHud::SelectCast(const char* castName) {
  if (!castName) castName = "";
  SideAtCastChoice = Side;
  CopyTextField(ChosenCast, castName);
  CastApplied = 1;
  // The cast gives null when the element is absent or of another type, and then no pop-up menu is
  // loaded.
  if (auto* popup = dynamic_cast<cPopUpMenu*>(Find(HUD_PAGE_HUD, "popup1")))
    popup->Load(Side == 1 ? "MenuDatas\\PopUp_English_green.mnu" : "MenuDatas\\PopUp_English_red.mnu");
  HudCastType = CastKind(castName);

  // These two casts go out with both weapon names empty; the others get the game names the weapons
  // table holds for their current keys.
  if (!std::strcmp(ChosenCast, "Fk") || !std::strcmp(ChosenCast, "Gorran")) {
    ChosenPrimaryWeapon[0] = ChosenSecondaryWeapon[0] = 0;
  } else {
    const sCastEntry& cast = CurrentCastEntry(Side);
    // With currentPrimary at 2, the key in primary[2] is looked up and the gameName of its record
    // is stored. An index outside the list yields an empty key instead of a read past the array.
    CopyTextField(ChosenPrimaryWeapon, FindHudWeapon(CurrentKey(cast.primary, cast.currentPrimary))->gameName);
    CopyTextField(ChosenSecondaryWeapon, FindHudWeapon(CurrentKey(cast.secondary, cast.currentSecondary))->gameName);
  }

  const int kind = HudCastType;
  const sCastLayers& layers = Machine(kind) ? MACHINE_LAYERS : kind == 5 ? SCOUT_LAYERS : SOLDIER_LAYERS;
  for (const char* name : layers.shown)
    if (name) SetVisible(HUD_PAGE_HUD, name, true);
  for (const char* name : layers.hidden)
    if (name) SetVisible(HUD_PAGE_HUD, name, false);

  // Brannoc is of kind 0, so the soldier list has just hidden LayerRCE. This has to follow the
  // loops, or the layer would stay hidden.
  if (platform::EqualNoCase(ChosenCast, "Brannoc")) {
    SetVisible(HUD_PAGE_HUD, "LayerRCE", true);
    SetVisible(HUD_PAGE_HUD, "FK_Target_Dist", false);
  }
  const bool machine = Machine(kind);
  SetVisible(HUD_PAGE_HUD, "VS_Bal", !machine);
  SetVisible(HUD_PAGE_HUD, "VS_Jobb", !machine);
  // The soldier and scout lists have already hidden these three elements; what this adds is the
  // frame's opacity of 0.
  if (!machine) {
    SetVisible(HUD_PAGE_HUD, "LayerFK_YRotateMeter", false);
    SetVisible(HUD_PAGE_HUD, "LayerFK_XRotateMeter", false);
    SetOpacity(HUD_PAGE_HUD, "YRotateMeterFrame", 0);
    SetVisible(HUD_PAGE_HUD, "YRotateMeterFrame", false);
  }
  for (const char* name : BACKGROUND_GRIDS)
    if (auto* grid = dynamic_cast<cImageGrid*>(Find(HUD_PAGE_HUD, name))) grid->SetColor(BACKGROUND_COLOUR);
  if (auto* image = dynamic_cast<cImage*>(Find(HUD_PAGE_HUD, "MessageAlap"))) image->SetColor(BACKGROUND_COLOUR);

  ShowWeaponPanel(-1, "Ravonix_Weapons");
  ShowWeaponPanel(-1, "Installed_Weapons");
  // Kind 3 is the one cast that ends with the X meter layer visible; its Y meter and frame are
  // hidden.
  if (kind == 3) {
    SetVisible(HUD_PAGE_HUD, "LayerFK_YRotateMeter", false);
    SetOpacity(HUD_PAGE_HUD, "LayerFK_YRotateMeter", 0);
    SetOpacity(HUD_PAGE_HUD, "YRotateMeterFrame", 0);
    SetVisible(HUD_PAGE_HUD, "YRotateMeterFrame", false);
    SetVisible(HUD_PAGE_HUD, "LayerFK_XRotateMeter", true);
    SetOpacity(HUD_PAGE_HUD, "HVonal_3", 10);
    SetOpacity(HUD_PAGE_HUD, "HVonal_4", 10);
  } else if (machine) {
    // The machine lists name neither meter, so kinds 1, 2 and 4 must hide both here. Otherwise a
    // change from kind 3 would leave its X meter on the screen.
    SetOpacity(HUD_PAGE_HUD, "YRotateMeterFrame", 0);
    SetVisible(HUD_PAGE_HUD, "LayerFK_YRotateMeter", false);
    SetVisible(HUD_PAGE_HUD, "LayerFK_XRotateMeter", false);
  }
  // Hidden for the same two casts that get no secondary weapon above.
  SetGroupVisible(HUD_PAGE_HUD, "2ndAmmo_Info",
                  !platform::EqualNoCase(castName, "Fk") && !platform::EqualNoCase(castName, "Gorran"));
  UpdateVehicleHud();
}
