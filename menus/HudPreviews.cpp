// The team and equipment screen's faction buttons and previews, the preview models, and the pages and screen
// effects reset as the screen opens over play.
#include <cstring>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/SkinController.h"
#include "game/GameGlobals.h"
#include "gui/3DObject.h"
#include "gui/Image.h"
#include "gui/MenuPage.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "menus/Hud.h"

namespace {
constexpr int MM = HUD_PAGE_MINIMAP;
constexpr u32 WHITE_FLASH_MACHINE = 0x00FF00, WHITE_FLASH_HUMAN = 0xFF0000;
// The countdown UpdateScreenEffects runs on BlackOut. From 1.75 down to 1.45 the cover goes from
// near white, as 0.3 * 850 is about 255, to black; it stays solid down to 1 and then fades out.
constexpr float BLACK_FADE_SECONDS = 1.75f;

// What a failed lookup returns and what a released entry goes back to. The scale of 1 leaves the
// preview's size factor neutral.
const sHudMesh EMPTY_MESH = {{}, nullptr, 1.0f, nullptr};

// The pages the equipment screen hides, and whether each is also made inactive.
constexpr struct {
  int page;
  bool inactive;
} GAME_PAGES[] = {{HUD_PAGE_HUD, true},          {HUD_PAGE_BACKGROUND, false},  {HUD_PAGE_PLAYER_NAMES, false},
                  {HUD_PAGE_IN_GAME_OBJECTS, false}, {HUD_PAGE_TDM_OVER, true}, {HUD_PAGE_SCORE_BOARD, true},
                  {HUD_PAGE_MISSION_END, true},  {HUD_PAGE_MINIMAP, true},      {HUD_PAGE_SINGLE_MENU, true}};
}  // namespace

// At the start key the screen opens for the first life; a player already deployed while the level waited for the
// key (a test match deploys itself as soon as the world is ready) goes on playing.
void cHud::UpdateFactionTexts() {
  EnableFactionButtons();
  SetMode(LocalPlayerDeployed ? 0 : 1);
}

void cHud::EnableFactionButtons() {
  SideButtonsLocked = 0;
  SetEnabled(MM, "txtKessark", true);
  SetEnabled(MM, "txtSynthar", true);
}

// Only the button of the current side is turned off; the other keeps its state, so after a change
// of side EnableFactionButtons has to free the former one.
void cHud::LockCurrentFaction() {
  SideButtonsLocked = 0;
  if (Side == 0) SetEnabled(MM, "txtKessark", false);
  if (Side == 1) SetEnabled(MM, "txtSynthar", false);
}

void cHud::UpdateFactionCastText() {
  SetVisible(MM, "txtBRANNOC", Side == 1);
  SetPulse(MM, "txtBRANNOC", Side == 1);
}

void cHud::ShowEquipmentPreviews() {
  // Both indexes are checked first because together they address CastTable, which holds side 0's
  // casts and then side 1's.
  if (Side < 0 || Side > 1 || CurrentCast[Side] < 0 || CurrentCast[Side] >= HUD_CASTS_A_SIDE) return;
  const sCastEntry& cast = CastTable[Side * HUD_CASTS_A_SIDE + CurrentCast[Side]];
  SetCaption(MM, "ClassSel", cast.displayName);
  auto preview = [&](const char* element, const char* meshName, cHeldWeaponModel* held) {
    sHudMesh mesh;
    FindPreviewMesh(&mesh, meshName);
    if (auto* shown = dynamic_cast<c3DObject*>(Find(MM, element))) {
      // The holder is told of a missing model too, so that it does not go on with the weapon shown
      // before; the element then gets null instead of the holder.
      if (held) held->Hold(mesh.object);
      shown->SetObject(held && mesh.object ? held : mesh.object);
      shown->SetSizeFactor(mesh.scale, 0, 0);
    }
  };
  preview("3D_Class", cast.castName, nullptr);
  auto weapon = [&](const char* caption, const char* element, const char (*keys)[64], int count, int current,
                    cHeldWeaponModel* held) {
    const char* key = current >= 0 && current < count && current < HUD_CAST_KEYS ? keys[current] : "";
    const sHudWeapon* found = nullptr;
    for (int i = 0; i < HUD_WEAPONS && !found; ++i)
      if (WeaponNames[i].key[0] && !std::strcmp(WeaponNames[i].key, key)) found = &WeaponNames[i];
    if (!found) {
      logWrite("Weapon Not Found: %s", key);
      found = &WeaponNames[0];
    }
    SetCaption(MM, caption, found->displayName);
    preview(element, key, held);
  };
  weapon("PrimarySel", "3D_Primary", cast.primary, cast.primaryCount, cast.currentPrimary, &WeaponPreviews[0]);
  weapon("SecondarySel", "3D_Secondary", cast.secondary, cast.secondaryCount, cast.currentSecondary,
         &WeaponPreviews[1]);
}

void cHud::AddPreviewMesh(const char* name, const char* file, float scale) {
  if (MeshCount >= HUD_MESHES) {
    logWrite("TUL SOK MESH!!!");
    return;
  }
  // The entry is used up even when the model cannot be made: a later lookup then finds the name
  // with a null object, and FindPreviewMesh logs nothing.
  sHudMesh& m = MeshTable[MeshCount++];
  CopyTextField(m.name, name ? name : "");
  m.object = file && file[0] ? cObjectFactory::CreateObject(file, 0, false) : nullptr;
  if (!m.object) logWrite("***\tcHud: no preview model %s for %s", file ? file : "", m.name);
  // Made as the HUD starts, before the game's models set up their skinning: the preview sets up its own.
  if (auto* primitive = m.object ? static_cast<cPrimitive*>(m.object->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
      primitive && primitive->hasBones) {
    // The table entry owns this controller; the primitive only uses it until ReleasePreviewMeshes.
    m.skin = new cSkinController;
    primitive->AttachSkinController(m.skin);
  }
  m.scale = scale;  // the weapons table reads damaged scales as 0
}

// The holders let go first, since they may show models of this table. Then each entry's skin is
// detached from its primitive before it is deleted, and the object goes last.
void cHud::ReleasePreviewMeshes() {
  for (cHeldWeaponModel& held : WeaponPreviews) held.Hold(nullptr);
  for (sHudMesh& m : MeshTable) {
    if (m.skin) {
      // A skin exists only where a model was made, so m.object needs no null test here.
      if (auto* primitive = static_cast<cPrimitive*>(m.object->DynamicCast(&cPrimitive::myRTTI)))
        primitive->SetSkinController(nullptr);
      m.skin->Done();
      delete m.skin;
    }
    if (m.object && m.object->Release()) delete m.object;
    m = EMPTY_MESH;
  }
  MeshCount = 0;
}

// The copy borrows the entry's pointers and takes no reference, so it must not be used after
// ReleasePreviewMeshes. Of equal names the first added wins.
void cHud::FindPreviewMesh(sHudMesh* out, const char* name) const {
  if (!out) return;
  *out = EMPTY_MESH;
  if (!name || !name[0]) return;
  for (const sHudMesh& m : MeshTable)
    if (!std::strcmp(m.name, name)) {
      *out = m;
      return;
    }
  logWrite("%s NotFound...", name);
}

void cHud::ResetScreenEffects() {
  constexpr int FG = HUD_PAGE_FOREGROUND;
  const bool machine = Side >= 0 && Side <= 1 && CurrentCast[Side] >= 0 && CurrentCast[Side] < HUD_CASTS_A_SIDE &&
                       !std::strcmp(CastTable[Side * HUD_CASTS_A_SIDE + CurrentCast[Side]].castName, "Gorran");
  if (auto* white = dynamic_cast<cImage*>(Find(FG, "Feher"))) white->SetColor(machine ? WHITE_FLASH_MACHINE : WHITE_FLASH_HUMAN);
  // A white-out broken off midway leaves these two squeezed to a line or a dot.
  for (const char* name : {"Noise", "Feher"})
    if (cMenuObject* e = Find(FG, name)) {
      e->SetScale(1, 1, 1);
      e->SetSizeFactor(1, 1, 1);
    }
  for (const char* name : {"Noise", "Fekete", "Feher", "FeherKor"}) SetOpacity(FG, name, 0);
  // Starts the white-out in UpdateScreenEffects: the first quarter falls at full speed and the
  // other three at half, so it lasts 0.25 + 3 * 0.5 = 1.75 seconds.
  WhiteOut = 1.0f;
}

void cHud::HideGamePages() {
  for (const auto& p : GAME_PAGES)
    if (cMenuPage* page = Pages[p.page]) {
      page->SetVisible(false);
      if (p.inactive) page->SetActive(false);
    }
  BlackOut = BLACK_FADE_SECONDS;
}
