// The team and equipment screen between lives: opening it after a death or from play, preparing it for a new
// scene, the way back to play and the double click on the chosen base.
#include <cstring>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "gui/InputBox.h"
#include "gui/Image.h"
#include "gui/Layer.h"
#include "gui/MenuFlags.h"
#include "gui/MenuObject.h"
#include "gui/MenuPage.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "platform/win/Path.h"
#include "world/Gamma.h"
#include "world/HudFrameData.h"

void cHud::ShowEquipmentScreen(int newLife) {
  GammaEnabled = 0;
  BuildGammaRamp();
  if (newLife != 0) {
    for (sNameLabel& tag : HudNameTags) tag.state = 0;
    for (sHudTarget& target : HudTargets) target.health = 0;
    SideButtonsLocked = 0;
    SetEnabled(HUD_PAGE_MINIMAP, "txtSynthar", true);
    SetEnabled(HUD_PAGE_MINIMAP, "txtKessark", true);
    // The screen opens on the player's own side: its bases answer clicks and Apply at once.
    if (PlayerSide() >= 0) MarkFaction(PlayerSide());
  }
  if (ModeShown != 4) {
    const bool afterDeath = newLife == 1 && CastApplied;
    if (afterDeath && (SideAtCastChoice == 0 || platform::EqualNoCase(ChosenCast, "Brannoc"))) {
      CastApplied = 0;
      ResetScreenEffects();  // the white-out
    } else if (afterDeath && SideAtCastChoice == 1) {
      CastApplied = 0;
      HideGamePages();  // the black-out
    } else {
      EndDeathFade();
    }
  }
  if (LocalPlayerDeployed) {
    SetEnabled(HUD_PAGE_MINIMAP, "txtEquipDisconnect", true);
  } else {
    ZoomMode = 0;
    SetEnabled(HUD_PAGE_MINIMAP, "txtApply", true);
    SetEnabled(HUD_PAGE_MINIMAP, "txtEquipDisconnect", true);
    ClearSpawnSelection();
    // The base of the last life is chosen again, unless the player has changed faction since.
    if (PendingSpawnBase && PendingSpawnBase->object && PendingSpawnBase->object->team == Side) {
      PendingSpawnBase->object->clickMark = 1;
      SelectedSpawnBase = PendingSpawnBase;
    } else {
      PendingSpawnBase = nullptr;
    }
  }
  if (cMenuObject* box = Find(HUD_PAGE_HUD, "MsgBox"))
    if (box->IsVisible()) CloseChatBox();
  if (Pages[HUD_PAGE_MISSION_INFO] && Pages[HUD_PAGE_MISSION_INFO]->IsVisible()) {
    MissionInfoByKey = 0;
    ShowMissionInfo(0);
  }
}

void cHud::ResumePlay() {
  GammaEnabled = 1;
  ApplyGammaMode();
  SetMode(0);
}

void cHud::PrepareEquipmentScreen() {
  for (int side = 0; side < 2; ++side)
    for (int n = 0; n < HUD_CASTS_A_SIDE; ++n) {
      const sCastEntry& cast = CastTable[side * HUD_CASTS_A_SIDE + n];
      if (cast.castName[0] && (cast.castClass == 2 || cast.castClass == cBase::SceneCastSet)) {
        CurrentCast[side] = n;
        break;
      }
    }
  // In play the minimap keeps its small corner layout; the screen lays the whole map out when it opens.
  if (!(LocalPlayerDeployed && HudMode == 0)) LargeMinimapLayout();
  ShowEquipmentPreviews();
  // Without a record of the scene, or without a picture in it, the map is a dark square under its grid: the layer's
  // own texture is the icon atlas, and an earlier level's picture belongs to another map.
  const sSceneData* scene = FindSceneByName(CurrentSceneName);
  cMenuObject* map = Find(HUD_PAGE_MINIMAP, "Minimap01");
  auto* layer = map ? dynamic_cast<cLayer*>(map->GetLayer()) : nullptr;
  auto* image = dynamic_cast<cImage*>(map);
  if (!layer || !image) return;
  const bool picture = scene && scene->minimapPicture[0];
  image->SetColor(picture ? 0xFFFFFF : 0);
  if (!picture) return;
  layer->SetTexture(scene->minimapPicture);
  // The map layer's zoom and turn act about the middle of the texture, so the image shows the whole picture.
  if (layer->GetTexture())
    map->SetTextureLimits(0, 0, 0, float(layer->GetTextureWidth()), float(layer->GetTextureHeight()), 0);
}

void cHud::OnMapFrameClick() {
  if (!SessionStarted || HudMode != 1) return;
  if (HitTestImage(HUD_PAGE_MINIMAP, "mapkeret") == 0) return;
  sMinimapNode* base = GetBaseIconUnderMouse();
  if (base && base == SelectedSpawnBase) OnControlEvent("txtApply", MENU_EVENT_CLICK, Find(HUD_PAGE_MINIMAP, "txtApply"));
}

const char* cHud::FindCastPrimaryDefault(const char* castName) const {
  if (!castName || !castName[0]) return nullptr;
  for (const sCastEntry& cast : CastTable)
    if (!std::strcmp(cast.castName, castName)) return "";
  return nullptr;
}

void cHud::ApplySceneMinimapOffset() { MinimapOffset = SceneMapOffset; }

void cHud::ShowNoise(int on) { SetVisible(HUD_PAGE_FOREGROUND, "Noise", on != 0); }
