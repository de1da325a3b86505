// The names floating over the heads of the players in sight: one label per name tag the scene task fills, placed
// on the PlayerNames page, red for the machine faction and green otherwise, fading with distance.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/Label.h"
#include "gui/MenuPage.h"
#include "gui/PieceDesc.h"
#include "kernel/Log.h"
#include "menus/Hud.h"
#include "world/HudFrameData.h"

namespace {
constexpr const char* SMALL_FONT = "Graphics\\MenuTextures\\small.fa2";

// The tag's distance held to 1..80 (written back, as the record's reader sees it) and the label's opacity there:
// full near, clear at 80. A damaged distance counts as far.
int OpacityByDistance(sNameLabel& tag) {
  tag.distance = std::isnan(tag.distance) ? 80.0f : std::clamp(tag.distance, 1.0f, 80.0f);
  return std::clamp(int((1 - 0.0125f * tag.distance) * 255), 0, 255);
}
}  // namespace

void cHud::CreatePlayerNameLabels() {
  cMenuPage* page = Pages[HUD_PAGE_PLAYER_NAMES];
  if (!page) return;
  sLabelDesc desc = PieceLabelDesc("Szoveg", "", SMALL_FONT, 0, 0, 0);
  desc.color = 0xff00ffff;
  desc.hiColor = 0xff0000ff;
  desc.align = 1;
  desc.upCase = 1;
  desc.tabStop = 0;
  desc.visible = 0;
  desc.opacity = 0;
  desc.width = 0;
  sMenuNode* layer = page->FindByName("Layer5");
  desc.layer = layer ? layer->element : nullptr;
  std::strcpy(desc.slideCurve, "menu\\slide.fv");
  for (cMenuObject*& label : NameLabels) label = page->AddLabel(desc);
  page->SortByZOrder();
  if (Pages[HUD_PAGE_HUD]) Pages[HUD_PAGE_HUD]->SortByZOrder();
  logWrite("---\tPlayerNames Created...");
}

void cHud::UpdatePlayerNameLabels() {
  for (int i = 0; i < HUD_NAME_LABELS; ++i) {
    sNameLabel& tag = HudNameTags[i];
    auto* label = static_cast<cLabel*>(NameLabels[i]);
    if (!label) continue;
    if (tag.state != tag.previousState) {
      if (tag.state == 1) {
        const u32 a = u32(OpacityByDistance(tag));
        label->StartFade(0.2f, 0, a, a);
      } else {
        label->StartFade(0.5f, 0.1f, u32(std::max(label->opacity, 0)), 0);
      }
      tag.previousState = tag.state;
    }
    if (!(tag.screen.z > 0)) {
      label->SetOpacity(0);
      continue;
    }
    // The labels start hidden and the page draws only shown elements: a placed label is shown, its opacity says
    // whether it is seen.
    label->SetVisible(true);
    float x = 0, y = 0;
    HudPlanePoint(tag.screen.x, tag.screen.y, &x, &y);
    label->SetPosition(x, y, 0);
    char text[HUD_NAME_TAG_TEXT];
    const size_t n = strnlen(tag.text, sizeof tag.text - 1);
    std::memcpy(text, tag.text, n);
    text[n] = 0;
    label->SetCaption(text);
    label->SetColor(tag.team == 0 ? 0x00FF0000 : 0x0000FF00);
    label->SetOpacity(tag.state == 1 ? OpacityByDistance(tag) : 0);
  }
}
