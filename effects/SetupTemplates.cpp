/*
 * Lays the dialog out in one pass down a single column: y starts at TOP and moves on by one pitch
 * for each combo, then for each track bar, inside a group box that follows the dialog's size.
 */
#include "effects/SetupTemplates.h"

using platform::dialog::eControlKind;
using platform::dialog::sDialogTemplate;

namespace {

constexpr LONG MARGIN = 10, TOP = 16, COMBO_PITCH = 16, BAR_PITCH = 22, DEFAULT_WIDTH = 170;

}  // namespace

sDialogTemplate SetupTemplate(const sSetupLayout& layout) {
  // Must add up the same pitches as the loops below, or a dialog without a given height would not
  // fit its controls: two combos and three bars give 16 + 32 + 66 = 114, and a height of 126.
  const LONG contents = TOP + LONG(layout.combos.size()) * COMBO_PITCH + LONG(layout.bars.size()) * BAR_PITCH;
  sDialogTemplate t;
  t.caption = layout.caption;
  t.cx = layout.cx ? layout.cx : DEFAULT_WIDTH;
  t.cy = layout.cy ? layout.cy : contents + 12;
  t.style = WS_POPUP | WS_CAPTION;
  const LONG inner = t.cx - 2 * MARGIN;
  t.controls.push_back({IDC_STATIC, eControlKind::GroupBox, layout.group, {4, 4, t.cx - 8, t.cy - 8}, BS_GROUPBOX});
  LONG y = TOP;
  for (const sSetupCombo& c : layout.combos) {
    t.controls.push_back({IDC_STATIC, eControlKind::Static, c.label, {MARGIN, y + 2, inner / 2 - 4, 8}, SS_LEFT});
    t.controls.push_back({c.id, eControlKind::ComboBox, "", {MARGIN + inner / 2, y, inner / 2, 120},
                          CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP});
    y += COMBO_PITCH;
  }
  for (const auto& [label, bar] : layout.bars) {
    t.controls.push_back({label, eControlKind::Static, "", {MARGIN, y, inner, 8}, SS_LEFT});
    t.controls.push_back({bar, eControlKind::TrackBar, "", {MARGIN - 3, y + 9, inner + 6, 12},
                          TBS_HORZ | TBS_NOTICKS | WS_TABSTOP});
    y += BAR_PITCH;
  }
  return t;
}
