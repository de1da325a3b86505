// The mission information: the objectives of the game rules' table with numbered headings and word-wrapped texts,
// green when done and red while open, over a frame that grows with them; and the blinking of the objectives'
// minimap icons.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/Base.h"
#include "game/GameRecords.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/PieceDesc.h"
#include "kernel/Log.h"
#include "menus/Hud.h"
#include "menus/MinimapIcon.h"

namespace {
// Lays out the mission's objectives in a fixed pool of labels and drives the blinking of their
// minimap icons. The labels are made once, hidden, and handled in rows of one heading and its text
// lines. Showing the page wraps each text into its row first, because the total number of lines
// decides the frame's height and with it where the rows start. The blinking is separate: it reads
// the same objective table and finds each icon through the HUD's minimap list.
constexpr int ROW = 5;         // a heading and four text lines
constexpr int ROW_LINES = ROW - 1;
// Rounded down, so an incomplete row at the end of the pool is never used.
constexpr int MAX_OBJECTIVES = HUD_MISSION_LABELS / ROW;

// Clamped to both the table and the label pool, so the loops below stay inside either array; a
// negative count becomes 0.
int ObjectiveCount() { return std::clamp(cBase::MissionTitleCount, 0, std::min(MISSION_TITLES, MAX_OBJECTIVES)); }

// The length is bounded by the field's size, since a text that fills it has no terminating zero.
std::string ObjectiveText(const sMissionTitle& objective) {
  return std::string(objective.text, strnlen(objective.text, sizeof objective.text));
}
}  // namespace

void cHud::CreateMissionInfo() {
  cMenuPage* page = Pages[HUD_PAGE_MISSION_INFO];
  if (!page) return;
  sLabelDesc desc = PieceLabelDesc("Szoveg", "", "Graphics\\MenuTextures\\small.fa2", 0, 0, 0);
  desc.color = desc.hiColor = 0xffffffff;
  desc.align = 0;
  desc.upCase = 1;
  desc.tabStop = 0;
  desc.visible = 0;
  desc.opacity = 255;
  desc.width = 8;
  sMenuNode* layer = page->FindByName("Layer_FontSmall");
  desc.layer = layer ? layer->element : nullptr;
  // The labels start hidden and empty; ShowMissionInfo makes visible the ones it fills.
  for (cMenuObject*& label : MissionInfoLabels) label = page->AddLabel(desc);
  page->SortByZOrder();
  if (Pages[HUD_PAGE_HUD]) Pages[HUD_PAGE_HUD]->SortByZOrder();
  logWrite("---\tMission Info Screen Created...");
}

// Wraps greedily at blanks and returns the number of lines used, 0 to 4. The row must hold a
// heading and four text labels; the first text label also measures the widths. If only five
// characters fit, "aa bb cc" is too wide at its last blank, so "aa bb" is written and "cc" is left
// for the final write: 2 lines.
int cHud::FillMissionInfo(const char* text, cMenuObject* const* row) {
  auto* measure = dynamic_cast<cLabel*>(row[1]);
  if (!text || !measure) return 0;
  const float limit = measure->GetWidth();
  // The added blank ends the last word, so the loop measures it like the others.
  const std::string work = std::string(text) + " ";
  // A leading '~' and the character after it are repeated on the continuation lines; the first
  // line already has them from the text.
  const std::string prefix = text[0] == '~' && text[1] ? work.substr(0, 2) : "";
  int lines = 0;
  auto write = [&](const std::string& line) {
    if (lines >= ROW_LINES) return;  // the row has four text labels; the rest of a longer text is dropped
    if (auto* label = dynamic_cast<cLabel*>(row[1 + lines])) label->SetCaption(((lines ? prefix : "") + line).c_str());
    ++lines;
  };
  size_t s = 0;
  long lastBlank = -1;
  for (size_t i = 0; i < work.size() && lines < ROW_LINES; ++i) {
    if (work[i] != ' ') continue;
    const float width = measure->GetTextWidth(work.substr(s, i - s).c_str());
    // A width of 0 turns wrapping off and the text becomes a single line.
    if (limit != 0 && width > limit) {
      if (lastBlank < long(s)) {
        // No blank since the line began: the word stands alone rather than being broken or lost.
        write(work.substr(s, i - s));
        s = i + 1;
      } else {
        write(work.substr(s, size_t(lastBlank) - s));
        s = size_t(lastBlank) + 1;
      }
    }
    lastBlank = long(i);
  }
  // Writes what is left after the last break, without the added blank. An empty text leaves
  // nothing and gives 0 lines.
  if (s < work.size() - 1) write(work.substr(s, work.size() - 1 - s));
  return lines;
}

// The labels are filled and placed even when the page is being hidden.
void cHud::ShowMissionInfo(int on) {
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // Hiding the whole pool first clears rows and lines left from a longer list.
  for (cMenuObject* label : MissionInfoLabels)
    if (label) label->SetVisible(false);
  const int count = ObjectiveCount();
  int lineCount[MAX_OBJECTIVES] = {};
  int total = 0;
  for (int k = 0; k < count; ++k) {
    lineCount[k] = FillMissionInfo(ObjectiveText(cBase::MissionTitles[k]).c_str(), &MissionInfoLabels[k * ROW]);
    total += lineCount[k];
  }
  float w = 0, h = 0;
  if (auto* frame = dynamic_cast<cImageGrid*>(Find(HUD_PAGE_MISSION_INFO, "MissionInfoAlap"))) {
    // Two objectives with 3 and 1 lines give 15 * 4 + 20 * 2 + 70 = 170.
    frame->SetCellHeight(1, 1, 15 * total + 20 * count + 70);
    w = frame->GetWidth();
    h = frame->GetHeight();
  }
  if (cMenuObject* title = Find(HUD_PAGE_MISSION_INFO, "txtMissionInfo")) title->SetPosition(0, h / 2 - 40 * sy, 0);
  const float top = h / 2 - 80 * sy, left = -w / 2 + 30 * sx;
  int before = 0;
  for (int k = 0; k < count; ++k) {
    cMenuObject* const* row = &MissionInfoLabels[k * ROW];
    if (auto* heading = dynamic_cast<cLabel*>(row[0])) {
      char caption[LABEL_MAX_LENGTH];
      std::snprintf(caption, sizeof caption, "%s %02i:", GetLanguageText("s100", LanguageTexts), k + 1);
      heading->SetCaption(caption);
      heading->SetVisible(true);
      heading->SetPosition(left, top - float(15 * before + 20 * k) * sy + 0.01f, 0);
    }
    for (int j = 0; j < lineCount[k]; ++j)
      if (auto* line = dynamic_cast<cLabel*>(row[1 + j])) {
        line->SetVisible(true);
        line->SetPosition(left - 10 * sx, top - float(15 * (before + j + 1) + 20 * k) * sy, 0);
        line->SetColor(cBase::MissionTitles[k].done == 1 ? 0xff00ff00 : 0xffff0000);
      }
    before += lineCount[k];
  }
  if (Pages[HUD_PAGE_MISSION_INFO]) Pages[HUD_PAGE_MISSION_INFO]->SetVisible(on != 0);
}

// Runs each frame from Update. Objectives without a minimap icon are passed over.
void cHud::UpdateObjectiveBlinks() {
  for (int k = 0; k < ObjectiveCount(); ++k) {
    const sMissionTitle& objective = cBase::MissionTitles[k];
    cMinimapIcon* icon = objective.minimap ? IconOf(objective.minimap) : nullptr;
    if (!icon) continue;
    if (objective.done) {
      // An objective that has just been completed may still be blinking, so it is switched off
      // explicitly.
      icon->SetBlink(0, -1);
      continue;
    }
    icon->SetBlink(1, -1);
    if (cBase::ObjectivesInOrder == 1) return;  // an ordered mission blinks only its first open objective
  }
}

// Covers the whole table whatever the order setting, so no listed objective's icon is left
// blinking.
void cHud::StopObjectiveBlinks() {
  for (int k = 0; k < ObjectiveCount(); ++k)
    if (cMinimapIcon* icon = cBase::MissionTitles[k].minimap ? IconOf(cBase::MissionTitles[k].minimap) : nullptr)
      icon->SetBlink(0, -1);
}
