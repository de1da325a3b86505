// The menu description loader: the top level with languages and includes, page bodies, and the element blocks
// that fill the controller's records and hand them to the element factory.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "gui/LanguageTable.h"
#include "gui/MenuControll.h"
#include "gui/MenuElementFactory.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"

namespace {

enum eKind : u8 {
  K_FLOAT,
  K_INT,
  K_INT_FLOAT,    // read as a float, truncated
  K_BYTE,
  K_COLOUR,
  K_TEXT,
  K_KEY,          // a language key, replaced by its text
  K_NAME_NOW,     // an element of the page, looked up when read
  K_NAME_LATER,   // an element of the page, looked up at creation (`size` is the name slot)
  K_RECT,         // four floats into the texture rectangle's two corners
  K_VEC2,         // two floats, z 0
  K_VEC3,
  K_MENU_RECT,    // four floats into an sMenuRect
  K_CHAR,         // the token's first character
  K_INT_AS_FLOAT, // read as an int, stored as a float
  K_SPEED,        // the running-code effect's extras, kept beside the records
  K_FILE,
};

// One keyword of a block, tied to a field by byte offset, so one reader serves all record types.
// The kind must suit the field's real type, as nothing checks it: a K_FLOAT entry on a u8 field
// would overwrite its neighbours.
struct sProp {
  const char* keyword;
  eKind kind;
  size_t offset;
  // The buffer size for text kinds, but the index into laterNames for K_NAME_LATER; the number
  // kinds do not look at it.
  size_t size;
};

// Offset and size come from the field itself, so a text buffer that grows is followed without
// touching the tables.
#define P(R, kw, kind, field) {kw, kind, offsetof(R, field), sizeof(R::field)}
#define PX(R, kw, kind, field) {kw, kind, offsetof(R, field), sizeof(float)}
#define LATER(R, kw, field, slot) {kw, K_NAME_LATER, offsetof(R, field), slot}
// Adds three entries by joining the prefix to the literals: "out_" gives out_x_pos, out_y_pos and
// out_z_pos.
#define POS(R, p, field) PX(R, p "x_pos", K_FLOAT, field.x), PX(R, p "y_pos", K_FLOAT, field.y), PX(R, p "z_pos", K_FLOAT, field.z)

using L = sLabelDesc;
// The K_RECT entry names only texTopLeft, yet ReadValue fills the next vector too, so the second
// corner has to follow it directly in each record. Width drops its fraction: 12.7 is stored as 12.
constexpr sProp LABEL_PROPS[] = {
    P(L, "caption", K_KEY, caption), P(L, "fontattrib_file_name", K_TEXT, fontFile), POS(L, "", position),
    POS(L, "out_", outPosition), P(L, "height", K_FLOAT, height), P(L, "width", K_INT_FLOAT, width),
    P(L, "spaceing", K_FLOAT, spacing), P(L, "size", K_FLOAT, size), P(L, "tabstop", K_INT, tabStop),
    P(L, "enabled", K_INT, enabled), P(L, "color", K_COLOUR, color), P(L, "hi_color", K_COLOUR, hiColor),
    P(L, "opacity", K_BYTE, opacity), P(L, "parent", K_TEXT, parentName), P(L, "visible", K_INT, visible),
    P(L, "shadow", K_INT, shadow), P(L, "lengthlimit", K_INT, lengthLimit), P(L, "valign", K_INT, align),
    LATER(L, "layer", layer, 0), P(L, "igroup", K_TEXT, group), P(L, "upcase", K_INT, upCase),
    P(L, "tooltip", K_KEY, tooltip), P(L, "tooltipmonitor", K_NAME_NOW, tooltipMonitor),
    P(L, "yscroll", K_NAME_NOW, yScroll), P(L, "slide_fuggv", K_TEXT, slideCurve),
    P(L, "texture_limits", K_RECT, texTopLeft)};
// Its two layers use slots 0 and 1; with one slot the later keyword would replace the earlier name
// before either is looked up.
constexpr sProp LABELBUTTON_PROPS[] = {
    P(L, "caption", K_KEY, caption), P(L, "fontattrib_file_name", K_TEXT, fontFile), POS(L, "", position),
    POS(L, "out_", outPosition), P(L, "height", K_FLOAT, height), P(L, "width", K_INT_FLOAT, width),
    P(L, "spaceing", K_FLOAT, spacing), P(L, "size", K_FLOAT, size), P(L, "tabstop", K_INT, tabStop),
    P(L, "enabled", K_INT, enabled), P(L, "color", K_COLOUR, color), P(L, "hi_color", K_COLOUR, hiColor),
    P(L, "opacity", K_BYTE, opacity), P(L, "parent", K_TEXT, parentName), P(L, "visible", K_INT, visible),
    P(L, "valign", K_INT, align), LATER(L, "layer", layer, 0), LATER(L, "grlayer", grLayer, 1),
    P(L, "igroup", K_TEXT, group), P(L, "upcase", K_INT, upCase), P(L, "autoup", K_INT, autoUp),
    P(L, "groupid", K_INT, groupId), P(L, "textxoffset", K_INT, textXOffset),
    P(L, "textyoffset", K_INT, textYOffset), P(L, "tooltip", K_KEY, tooltip),
    P(L, "tooltipmonitor", K_NAME_NOW, tooltipMonitor), P(L, "yscroll", K_NAME_NOW, yScroll),
    P(L, "shadow", K_INT, shadow), P(L, "slide_fuggv", K_TEXT, slideCurve),
    P(L, "texture_limits", K_RECT, texTopLeft)};
// Here lengthlimit fills boxLengthLimit, not lengthLimit as for a label, and CreateElement passes
// it to the factory once the box exists.
constexpr sProp INPUTBOX_PROPS[] = {
    P(L, "caption", K_KEY, caption), P(L, "fontattrib_file_name", K_TEXT, fontFile), POS(L, "", position),
    P(L, "height", K_FLOAT, height), P(L, "spaceing", K_FLOAT, spacing), P(L, "size", K_FLOAT, size),
    P(L, "inmouselength", K_INT_FLOAT, inMouseLength), P(L, "tabstop", K_INT, tabStop),
    P(L, "color", K_COLOUR, color), P(L, "hi_color", K_COLOUR, hiColor), P(L, "parent", K_TEXT, parentName),
    P(L, "visible", K_INT, visible), P(L, "valign", K_INT, align), P(L, "lengthlimit", K_INT, boxLengthLimit),
    LATER(L, "layer", layer, 0), P(L, "igroup", K_TEXT, group), P(L, "charset", K_TEXT, charset),
    P(L, "upcase", K_INT, upCase), P(L, "shadow", K_INT, shadow), P(L, "spacechar", K_CHAR, spaceChar),
    P(L, "emptystringaccepted", K_INT, emptyStringAccepted), P(L, "texture_limits", K_RECT, texTopLeft)};
constexpr sProp KEYNAMEBOX_PROPS[] = {
    P(L, "caption", K_KEY, caption), P(L, "fontattrib_file_name", K_TEXT, fontFile), POS(L, "", position),
    P(L, "height", K_FLOAT, height), P(L, "spaceing", K_FLOAT, spacing), P(L, "size", K_FLOAT, size),
    P(L, "inmouselength", K_INT_FLOAT, inMouseLength), P(L, "tabstop", K_INT, tabStop),
    P(L, "color", K_COLOUR, color), P(L, "hi_color", K_COLOUR, hiColor), P(L, "parent", K_TEXT, parentName),
    P(L, "visible", K_INT, visible), P(L, "enabled", K_INT, enabled), P(L, "valign", K_INT, align),
    LATER(L, "layer", layer, 0), P(L, "igroup", K_TEXT, group), P(L, "upcase", K_INT, upCase),
    P(L, "yscroll", K_NAME_NOW, yScroll), P(L, "shadow", K_INT, shadow), P(L, "texture_limits", K_RECT, texTopLeft)};

using TM = sTextManagerDesc;
constexpr sProp TEXTMANAGER_PROPS[] = {
    P(TM, "texture_limits", K_RECT, texTopLeft), P(TM, "fontattrib_file_name", K_TEXT, fontFile),
    POS(TM, "", position), P(TM, "height", K_FLOAT, height), P(TM, "width", K_FLOAT, width),
    P(TM, "size", K_FLOAT, size), P(TM, "spaceing", K_FLOAT, spacing), P(TM, "valign", K_INT, align),
    P(TM, "color", K_COLOUR, color), P(TM, "parent", K_TEXT, parentName), P(TM, "visible", K_INT, visible),
    LATER(TM, "layer", layer, 0), P(TM, "igroup", K_TEXT, group), P(TM, "rows", K_INT, rows),
    P(TM, "rowsyoffset", K_FLOAT, rowsYOffset)};
// Same record as the text manager. The offsets of speed and file are unused, since ReadValue sends
// those two values to the controller's runningCodeSpeed and runningCodeFile.
constexpr sProp RUNNING_CODE_PROPS[] = {
    P(TM, "texture_limits", K_RECT, texTopLeft), P(TM, "fontattrib_file_name", K_TEXT, fontFile),
    POS(TM, "", position), P(TM, "height", K_FLOAT, height), P(TM, "width", K_FLOAT, width),
    P(TM, "size", K_FLOAT, size), P(TM, "spaceing", K_FLOAT, spacing), P(TM, "valign", K_INT, align),
    P(TM, "color", K_COLOUR, color), P(TM, "parent", K_TEXT, parentName), P(TM, "visible", K_INT, visible),
    LATER(TM, "layer", layer, 0), P(TM, "igroup", K_TEXT, group), P(TM, "rows", K_INT, rows),
    P(TM, "rowsyoffset", K_FLOAT, rowsYOffset), {"speed", K_SPEED, 0, 0}, {"file", K_FILE, 0, 0}};

using TL = sTextListDesc;
constexpr sProp TEXTLIST_PROPS[] = {
    P(TL, "texture_limits", K_RECT, texTopLeft), P(TL, "fontattrib_file_name", K_TEXT, fontFile),
    POS(TL, "", position), P(TL, "height", K_FLOAT, height), P(TL, "size", K_FLOAT, size),
    P(TL, "spaceing", K_FLOAT, spacing), P(TL, "color", K_COLOUR, color), P(TL, "hi_color", K_COLOUR, hiColor),
    P(TL, "parent", K_TEXT, parentName), P(TL, "visible", K_INT, visible), LATER(TL, "layer", layer, 0),
    P(TL, "igroup", K_TEXT, group)};

using PU = sPopUpMenuDesc;
constexpr sProp POPUP_PROPS[] = {
    P(PU, "fontattrib_file_name", K_TEXT, fontFile), P(PU, "texture_limits", K_RECT, texTopLeft),
    POS(PU, "", position), P(PU, "size", K_FLOAT, size), LATER(PU, "text_layer", textLayer, 0),
    LATER(PU, "frame_layer", frameLayer, 1), P(PU, "igroup", K_TEXT, group), P(PU, "color", K_COLOUR, color),
    P(PU, "hi_color", K_COLOUR, hiColor), P(PU, "visible", K_INT, visible),
    P(PU, "text_y_offset", K_FLOAT, textYOffset), P(PU, "upcase", K_INT, upCase),
    P(PU, "spaceing", K_FLOAT, spacing), P(PU, "file", K_TEXT, menuFile)};

using BE = sLabelBackEffectDesc;
constexpr sProp LABEL_BCK_PROPS[] = {
    P(BE, "texture_limits", K_RECT, texTopLeft), POS(BE, "", position), P(BE, "width", K_FLOAT, width),
    P(BE, "height", K_FLOAT, height), P(BE, "parent", K_TEXT, parentName), P(BE, "visible", K_INT, visible),
    P(BE, "color", K_COLOUR, color), LATER(BE, "layer", layer, 0), P(BE, "igroup", K_TEXT, group),
    P(BE, "cell_life_time", K_INT, cellLifeTime), P(BE, "iteration", K_INT, iteration)};

using IM = sImageDesc;
constexpr sProp IMAGE_PROPS[] = {
    POS(IM, "", position), P(IM, "width", K_FLOAT, width), P(IM, "height", K_FLOAT, height),
    P(IM, "opacity", K_BYTE, opacity), P(IM, "fuggv", K_TEXT, curve), P(IM, "parent", K_TEXT, parentName),
    P(IM, "visible", K_INT, visible), P(IM, "pingpong", K_INT, pingpong), POS(IM, "out_", outPosition),
    P(IM, "shader", K_TEXT, shader), P(IM, "color", K_COLOUR, color), P(IM, "flash", K_INT, flash),
    P(IM, "angle", K_FLOAT, angle), LATER(IM, "layer", layer, 0), P(IM, "igroup", K_TEXT, group),
    P(IM, "tooltip", K_KEY, tooltip), P(IM, "tooltipmonitor", K_NAME_NOW, tooltipMonitor),
    P(IM, "yscroll", K_NAME_NOW, yScroll), P(IM, "texture_limits", K_RECT, texTopLeft)};

using GR = sGridDesc;
constexpr sProp GRID_PROPS[] = {
    P(GR, "texture_limits", K_RECT, texTopLeft), POS(GR, "", position), P(GR, "width", K_FLOAT, width),
    P(GR, "height", K_FLOAT, height), P(GR, "opacity", K_BYTE, opacity), P(GR, "parent", K_TEXT, parentName),
    P(GR, "visible", K_INT, visible), P(GR, "color", K_COLOUR, color), LATER(GR, "layer", layer, 0),
    P(GR, "igroup", K_TEXT, group)};

using BU = sButtonDesc;
// The tx_ entries are whole-number rectangles, unlike texture_limits with its float corners. Angle
// is read as a whole number and then stored as a float, 90 as 90.0.
constexpr sProp BUTTON_PROPS[] = {
    POS(BU, "", position), P(BU, "width", K_FLOAT, width), P(BU, "height", K_FLOAT, height),
    P(BU, "state_num", K_INT, stateCount), P(BU, "groupid", K_INT, groupId), P(BU, "enabled", K_INT, enabled),
    P(BU, "visible", K_INT, visible), P(BU, "auto_up", K_INT, autoUp), P(BU, "checked", K_INT, checked),
    P(BU, "angle", K_INT_AS_FLOAT, angle), P(BU, "mask", K_TEXT, mask), P(BU, "parent", K_TEXT, parentName),
    LATER(BU, "layer", layer, 0), P(BU, "igroup", K_TEXT, group), P(BU, "tooltip", K_KEY, tooltip),
    P(BU, "tooltipmonitor", K_NAME_NOW, tooltipMonitor), P(BU, "yscroll", K_NAME_NOW, yScroll),
    P(BU, "tx_up_mouse_out", K_MENU_RECT, upMouseOut), P(BU, "tx_up_mouse_over", K_MENU_RECT, upMouseOver),
    P(BU, "tx_down_mouse_out", K_MENU_RECT, downMouseOut), P(BU, "tx_down_mouse_over", K_MENU_RECT, downMouseOver),
    P(BU, "tx_disabled", K_MENU_RECT, disabledRect), P(BU, "texture_limits", K_RECT, texTopLeft)};

using ML = sMenuLapDesc;
// Unlike a label's, this caption is plain text and is not looked up in the language table.
constexpr sProp MENULAP_PROPS[] = {
    POS(ML, "", position), POS(ML, "out_", outPosition), P(ML, "height", K_FLOAT, height),
    P(ML, "width", K_FLOAT, width), P(ML, "enabled", K_INT_FLOAT, enabled), P(ML, "caption", K_TEXT, caption),
    P(ML, "slider_align", K_INT, sliderAlign), P(ML, "button_texture", K_TEXT, buttonTexture),
    P(ML, "slider_texture", K_TEXT, sliderTexture), P(ML, "o_slider_texture", K_TEXT, oSliderTexture),
    P(ML, "states", K_INT, states), P(ML, "type", K_INT, kind), P(ML, "value", K_INT, value),
    P(ML, "group_id", K_INT, groupId), P(ML, "function", K_INT, function), P(ML, "mask", K_TEXT, mask),
    P(ML, "tag", K_INT, tag), P(ML, "caption_color", K_COLOUR, captionColor), P(ML, "max_value", K_INT, maxValue),
    P(ML, "step", K_INT, step), P(ML, "texture_file_name", K_TEXT, textureFile),
    P(ML, "fontattrib_file_name", K_TEXT, fontFile), P(ML, "caption_size", K_FLOAT, captionSize),
    P(ML, "caption_height", K_FLOAT, captionHeight), P(ML, "caption_spaceing", K_FLOAT, captionSpacing),
    P(ML, "caption_y_offset", K_FLOAT, captionYOffset), P(ML, "lengthlimit", K_INT, lengthLimit),
    P(ML, "caption_hi_color", K_COLOUR, captionHiColor), P(ML, "parent", K_TEXT, parentName),
    LATER(ML, "layer", layer, 0)};

using CO = sCounterDesc;
constexpr sProp COUNTER_PROPS[] = {POS(CO, "", position), P(CO, "base_file_name", K_TEXT, baseFile),
                                   P(CO, "font_file_name", K_TEXT, fontFile), P(CO, "value", K_INT, value)};

using HP = sHPipeDesc;
constexpr sProp HPIPE_PROPS[] = {POS(HP, "", position), POS(HP, "out_", outPosition),
                                 P(HP, "csuszka_file_name", K_TEXT, sliderFile), P(HP, "rud_file_name", K_TEXT, rodFile),
                                 P(HP, "tag", K_INT_FLOAT, tag)};

using PB = sProgressBarDesc;
constexpr sProp PROGRESSBAR_PROPS[] = {
    P(PB, "texture_file_name", K_TEXT, textureFile), POS(PB, "", position), P(PB, "height", K_FLOAT, height),
    P(PB, "width", K_FLOAT, width), P(PB, "enabled", K_INT, enabled), P(PB, "position", K_INT, value),
    P(PB, "visible", K_INT, visible), P(PB, "max_value", K_INT, maxValue), P(PB, "color", K_COLOUR, color),
    P(PB, "parent", K_TEXT, parentName), P(PB, "flash", K_INT, flash), P(PB, "igroup", K_TEXT, group)};

constexpr sProp CHEAT_PROPS[] = {P(sCheatDesc, "cheatstring", K_TEXT, cheatString)};

using LA = sLayerDesc;
constexpr sProp LAYER_PROPS[] = {P(LA, "shader", K_TEXT, shader), P(LA, "texture", K_TEXT, texture),
                                 P(LA, "visible", K_INT, visible), P(LA, "angle", K_FLOAT, angle),
                                 P(LA, "function", K_INT, function), P(LA, "igroup", K_TEXT, group),
                                 P(LA, "releasepass", K_INT, releasePass)};

using SB = sScrollBarDesc;
constexpr sProp SCROLLBAR_PROPS[] = {
    POS(SB, "", position), P(SB, "height", K_FLOAT, height), P(SB, "width", K_FLOAT, width),
    P(SB, "color", K_COLOUR, color), P(SB, "parent", K_TEXT, parentName), P(SB, "visible", K_INT, visible),
    P(SB, "maxvalue", K_INT, maxValue), P(SB, "value", K_INT, value), LATER(SB, "layer", layer, 0),
    P(SB, "igroup", K_TEXT, group), P(SB, "tooltip", K_KEY, tooltip),
    P(SB, "tooltipmonitor", K_NAME_NOW, tooltipMonitor), P(SB, "area", K_VEC2, area),
    P(SB, "buttonsulpos", K_VEC2, buttonsPos), P(SB, "texture_limits", K_RECT, texTopLeft)};
// Slot 1 holds the name of the label meant for valueLabel, so that label has to stand earlier on
// the page than this block.
constexpr sProp H_SCROLLBAR_PROPS[] = {
    POS(SB, "", position), P(SB, "height", K_FLOAT, height), P(SB, "width", K_FLOAT, width),
    P(SB, "color", K_COLOUR, color), P(SB, "parent", K_TEXT, parentName), P(SB, "visible", K_INT, visible),
    P(SB, "maxvalue", K_INT, maxValue), P(SB, "minvalue", K_INT, minValue), P(SB, "value", K_INT, value),
    LATER(SB, "layer", layer, 0), P(SB, "igroup", K_TEXT, group), LATER(SB, "label", valueLabel, 1),
    P(SB, "tooltip", K_KEY, tooltip), P(SB, "tooltipmonitor", K_NAME_NOW, tooltipMonitor),
    P(SB, "yscroll", K_NAME_NOW, yScroll), P(SB, "buttonsulpos", K_VEC2, buttonsPos),
    P(SB, "texture_limits", K_RECT, texTopLeft)};

using IG = sImageGridDesc;
constexpr sProp IMAGEGRID_PROPS[] = {
    POS(IG, "", position), P(IG, "visible", K_INT, visible), P(IG, "rows", K_INT, rows),
    P(IG, "columns", K_INT, columns), P(IG, "igroup", K_TEXT, group), LATER(IG, "layer", layer, 0),
    P(IG, "h_align", K_INT, hAlign), P(IG, "v_align", K_INT, vAlign), P(IG, "xoffset", K_INT, xOffset),
    P(IG, "yoffset", K_INT, yOffset), P(IG, "parent", K_TEXT, parentName), P(IG, "color", K_COLOUR, color),
    P(IG, "yscroll", K_NAME_NOW, yScroll)};

using FR = sFrameDesc;
constexpr sProp FRAME_PROPS[] = {
    P(FR, "texture_limits", K_RECT, texTopLeft), POS(FR, "", position), P(FR, "width", K_FLOAT, width),
    P(FR, "height", K_FLOAT, height), P(FR, "opacity", K_BYTE, opacity), P(FR, "parent", K_TEXT, parentName),
    P(FR, "visible", K_INT, visible), P(FR, "color", K_COLOUR, color), LATER(FR, "layer", layer, 0),
    P(FR, "igroup", K_TEXT, group)};

using OB = s3DObjectDesc;
constexpr sProp OBJECT_PROPS[] = {POS(OB, "", position), P(OB, "scale", K_VEC3, scale), P(OB, "angle", K_VEC3, angle),
                                  P(OB, "mesh", K_TEXT, mesh), P(OB, "igroup", K_TEXT, group),
                                  P(OB, "visible", K_INT, visible), P(OB, "parent", K_TEXT, parentName),
                                  P(OB, "shader", K_TEXT, shader)};

using LB = sListBoxDesc;
constexpr sProp LISTBOX_PROPS[] = {
    P(LB, "fontattrib_file_name", K_TEXT, fontFile), P(LB, "font_size", K_FLOAT, fontSize), POS(LB, "", position),
    P(LB, "height", K_FLOAT, height), P(LB, "width", K_FLOAT, width), P(LB, "visible", K_INT, visible),
    P(LB, "text_y_offset", K_FLOAT, textYOffset), P(LB, "color", K_COLOUR, color),
    P(LB, "hi_color", K_COLOUR, hiColor), P(LB, "parent", K_TEXT, parentName), P(LB, "rows", K_INT, rows),
    P(LB, "columns", K_INT, columns), P(LB, "columnssize", K_TEXT, columnsSize), P(LB, "igroup", K_TEXT, group),
    P(LB, "scrollbar", K_TEXT, scrollBarName), P(LB, "sortedcolumn", K_INT, sortedColumn),
    LATER(LB, "text_layer", textLayer, 0), LATER(LB, "gr_layer", grLayer, 1), P(LB, "upcase", K_INT, upCase),
    P(LB, "tooltip", K_KEY, tooltip), P(LB, "tooltipmonitor", K_NAME_NOW, tooltipMonitor),
    P(LB, "yscroll", K_NAME_NOW, yScroll)};

#undef P
#undef PX
#undef LATER
#undef POS

// Offset 0 is a real field, the name, so absence needs a value that no field can have.
constexpr size_t NONE = size_t(-1);

// Where the element is made, and which of the common steps follow the factory.
enum eCreate : u8 { AT_CLOSE, AT_CREATE, AT_BASE, AT_CELLS, AT_ITEMS };

// Describes one block type: its keyword, its properties and the steps CreateElement runs for it.
// The row's index also selects the entry in RESETS and is compared with fixed numbers in
// ResetLabel and ElementBlock, so adding or moving a row means checking all three.
struct sBlock {
  const char* keyword;
  int type;
  const sProp* props;
  int propCount;
  eCreate createAt;
  size_t pageOffset;     // NONE: the record has no page
  size_t parentOffset;   // NONE: no parent step
  size_t visibleOffset;  // NONE: no visibility step
  // When true, CreateElement sets runtimeCreated to 0 on the new element; menulap and szamlalo
  // leave what the factory set.
  bool runtimeFlag;
};

#define PROPS(a) a, int(sizeof a / sizeof a[0])
#define OFF(R, f) offsetof(R, f)
// The eight types that start a block only after "{" come first.
constexpr sBlock BLOCKS[] = {
    {"label", MENU_TYPE_LABEL, PROPS(LABEL_PROPS), AT_CLOSE, OFF(L, page), OFF(L, parentName), OFF(L, visible), true},
    {"labelbutton", MENU_TYPE_LABELBUTTON, PROPS(LABELBUTTON_PROPS), AT_CREATE, OFF(L, page), OFF(L, parentName),
     OFF(L, visible), true},
    {"textmanager", MENU_TYPE_TEXTMANAGER, PROPS(TEXTMANAGER_PROPS), AT_CLOSE, NONE, NONE, NONE, true},
    {"running_code_effect", MENU_TYPE_RUNNING_CODE_EFFECT, PROPS(RUNNING_CODE_PROPS), AT_CLOSE, NONE, NONE, NONE,
     true},
    {"textlist", MENU_TYPE_TEXTLIST, PROPS(TEXTLIST_PROPS), AT_CLOSE, OFF(TL, page), OFF(TL, parentName),
     OFF(TL, visible), true},
    {"popupmenu", MENU_TYPE_POPUPMENU, PROPS(POPUP_PROPS), AT_CLOSE, OFF(PU, page), NONE, NONE, true},
    {"label_bck_effect", MENU_TYPE_LABEL_BCK_EFFECT, PROPS(LABEL_BCK_PROPS), AT_CLOSE, NONE, OFF(BE, parentName),
     OFF(BE, visible), true},
    {"image", MENU_TYPE_IMAGE, PROPS(IMAGE_PROPS), AT_CLOSE, OFF(IM, page), OFF(IM, parentName), OFF(IM, visible),
     true},
    {"grid", MENU_TYPE_GRID, PROPS(GRID_PROPS), AT_CLOSE, NONE, OFF(GR, parentName), OFF(GR, visible), true},
    {"button", MENU_TYPE_BUTTON, PROPS(BUTTON_PROPS), AT_CLOSE, OFF(BU, page), OFF(BU, parentName), NONE, true},
    {"inputbox", MENU_TYPE_INPUTBOX, PROPS(INPUTBOX_PROPS), AT_CLOSE, OFF(L, page), OFF(L, parentName),
     OFF(L, visible), true},
    {"keynamebox", MENU_TYPE_KEYNAMEBOX, PROPS(KEYNAMEBOX_PROPS), AT_CLOSE, OFF(L, page), OFF(L, parentName),
     OFF(L, visible), true},
    {"menulap", MENU_TYPE_MENULAP, PROPS(MENULAP_PROPS), AT_CLOSE, NONE, OFF(ML, parentName), NONE, false},
    {"szamlalo", MENU_TYPE_COUNTER, PROPS(COUNTER_PROPS), AT_CLOSE, NONE, NONE, NONE, false},
    {"hpipe", MENU_TYPE_HPIPE, PROPS(HPIPE_PROPS), AT_CLOSE, NONE, NONE, NONE, true},
    {"progressbar", MENU_TYPE_PROGRESSBAR, PROPS(PROGRESSBAR_PROPS), AT_CLOSE, NONE, OFF(PB, parentName), NONE, true},
    {"cheat", MENU_TYPE_CHEAT, PROPS(CHEAT_PROPS), AT_CLOSE, NONE, NONE, NONE, true},
    {"layer", MENU_TYPE_LAYER, PROPS(LAYER_PROPS), AT_CLOSE, OFF(LA, page), NONE, NONE, true},
    {"scrollbar", MENU_TYPE_SCROLLBAR, PROPS(SCROLLBAR_PROPS), AT_BASE, OFF(SB, page), OFF(SB, parentName),
     OFF(SB, visible), true},
    {"h_scrollbar", MENU_TYPE_H_SCROLLBAR, PROPS(H_SCROLLBAR_PROPS), AT_BASE, OFF(SB, page), OFF(SB, parentName),
     OFF(SB, visible), true},
    {"imagegrid", MENU_TYPE_IMAGEGRID, PROPS(IMAGEGRID_PROPS), AT_CELLS, OFF(IG, page), OFF(IG, parentName), NONE,
     true},
    {"frame", MENU_TYPE_FRAME, PROPS(FRAME_PROPS), AT_CLOSE, OFF(FR, page), OFF(FR, parentName), OFF(FR, visible),
     true},
    {"3d_object", MENU_TYPE_3D_OBJECT, PROPS(OBJECT_PROPS), AT_CLOSE, NONE, OFF(OB, parentName), OFF(OB, visible),
     true},
    {"listbox", MENU_TYPE_LISTBOX, PROPS(LISTBOX_PROPS), AT_ITEMS, OFF(LB, page), OFF(LB, parentName), NONE, true},
};
#undef PROPS
#undef OFF
// The rows from label to image. Moving one across this boundary changes whether a file needs "{"
// before it: "{ label" and a bare "grid" both start a block, a bare "label" does not.
constexpr int BLOCKS_AFTER_BRACE = 8;
constexpr int BLOCK_COUNT = int(sizeof BLOCKS / sizeof BLOCKS[0]);

// The index found here is the background number the factory receives, so this order has to match
// the one in cMenuElementFactory.
const char* const BACKGROUNDS[4] = {"NoFocusUp", "FocusUp", "NoFocusDown", "FocusDown"};

// Expects the first of two adjacent vectors and writes both, giving corners (0,0) and (1,1).
void SetTexRect(cVector* topLeft) {
  topLeft[0].Set(0, 0, 0);
  topLeft[1].Set(1, 1, 0);
}

// Ends the text at its first character; the old bytes behind it remain, so the field may only be
// read as a string.
template <size_t N>
void Clear(char (&text)[N]) {
  text[0] = 0;
}

template <size_t N>
void Group(char (&text)[N]) {
  CopyTextField(text, "NULL");
}

// A whole number of a float read from a file, 0 where the float has no s32 value.
s32 Truncate(float f) {
  // Converting a float outside the s32 range is undefined in C++, hence the test first. Both
  // bounds are exclusive: -3.9 gives -3, while 2147483648, infinity and NaN give 0.
  return std::isfinite(f) && f > -2147483648.0f && f < 2147483648.0f ? static_cast<s32>(f) : 0;
}

}  // namespace

// The reading state of one file. An include gets its own, with its own table and end mark, while
// the current page, the records and firstFocusName sit on the controller and are shared by all
// nested files.
struct sMenuLoadState {
  cFileParser parser;
  // Null until the file's first language line takes effect; it is not handed down to included
  // files.
  const sLanguageRecord* table = nullptr;
  const char* fileName = "";
  int depth = 0;
  // Stays true once the tokens run out, so code deep in a block can simply return and the loops
  // above it still notice.
  bool ended = false;
  // Names waiting for CreateElement, one slot for each K_NAME_LATER entry of a block, at most two.
  char laterNames[2][MENU_DESC_TEXT] = {};

  bool Next() {
    if (ended) return false;
    if (!parser.GetToken(true)) ended = true;
    return !ended;
  }
  const char* Token() const { return parser.Token(); }
  bool Is(const char* keyword) const { return std::strcmp(parser.Token(), keyword) == 0; }
};

cMenuControll::cMenuControll() : factory(&cMenuElementFactory::Default()) {}

// Null brings the default factory back, so CreateElement can call it without a test. Only the
// pointer is stored, and a factory passed in has to outlive the loads that use it.
void cMenuControll::SetElementFactory(cMenuElementFactory* f) { factory = f ? f : &cMenuElementFactory::Default(); }

void cMenuControll::LoadMenu(const char* fileName, cMenuPage* startPage) { Load(fileName, startPage, 0); }

// Runs through a file's top level. #include calls it again one level deeper, and the depth limit
// also ends files that include each other. A body starts at BEGIN with a page name, or at
// INC_BEGIN for the page that is already current.
void cMenuControll::Load(const char* fileName, cMenuPage* startPage, int depth) {
  if (!fileName) return;
  if (depth > MENU_INCLUDE_DEPTH) {
    logWrite("*** cMenuControll::LoadMenu - Includes nested too deep, not read: %s", fileName);
    return;
  }
  auto in = std::make_unique<sMenuLoadState>();
  in->parser.Init(2048);
  if (!in->parser.ParseFile(fileName)) {
    logWrite("*** cMenuControll::LoadMenu - File not exist: %s", fileName);
    return;
  }
  // Set only after the file has opened, so a missing include leaves the page alone. When an
  // included file selects another page, its includer goes on with that one.
  page = startPage;
  // The language's texts come from the table shared by the menu files; a second language line in the same file
  // lays its pairs over the first in a table of the file's own, as a load into one table does.
  tLanguageTable own;
  in->fileName = fileName;
  in->depth = depth;
  if (in->Next()) {
    for (;;) {
      if (in->Is("language") && in->Next()) {
        // The shared table serves only the first language line; a later one, or a null answer
        // here, leads to the file's own table.
        const sLanguageRecord* shared = in->table ? nullptr : SharedLanguageTable(in->Token());
        if (shared) {
          in->table = shared;
        } else {
          if (!own) {
            own.reset(NewLanguageTable());
            // Copied because other files use the shared table and must not see this file's
            // overrides; without the copy, keys found only in the first language would be lost.
            if (in->table) std::memcpy(own.get(), in->table, sizeof(sLanguageRecord) * LANGUAGE_RECORDS);
            in->table = own.get();
          }
          ::LoadLanguage(in->Token(), own.get());
        }
        CopyTextField(languageFile, in->Token());
      }
      if (in->Is("#include") && in->Next()) Load(in->Token(), page, depth + 1);
      if (in->Is("BEGIN")) {
        if (in->Next()) {
          SelectPage(in->Token());
          // A first focus left from an earlier page must not be applied to this one. INC_BEGIN
          // keeps it, since that body belongs to the page already open.
          firstFocusName[0] = 0;
          PageBody(*in);
        }
      } else if (in->Is("INC_BEGIN")) {
        PageBody(*in);
      }
      if (!in->Next()) break;
    }
  }
  in->parser.Done();
}

// Runs at the end of each body, an included one too. A firstfocus read before an include is thus
// applied and cleared when the included body ends, and it can only find elements made by then.
void cMenuControll::EndPageBody() {
  if (page) {
    page->SortByZOrder();
    if (firstFocusName[0]) page->SetFocusByName(firstFocusName);
  }
  firstFocusName[0] = 0;
}

// Reads tokens up to END. A turn normally fetches one token, handles page-level keywords, then
// tries the current token as a block start; tokens that match nothing are passed over, including
// the "}" left behind by a finished block.
void cMenuControll::PageBody(sMenuLoadState& in) {
  bool advance = true;
  while (!in.Is("END")) {
    if (advance && !in.Next()) break;
    advance = true;
    if (in.Is("#include")) {
      if (!in.Next()) break;
      Load(in.Token(), page, in.depth + 1);
      if (!in.Next()) break;
      // The token after the include is read like any other, so a "{ ... }" block or another include right after
      // it is not lost.
      advance = false;
      // Goes back to the END test without fetching, so an END directly after an include still
      // closes the body.
      continue;
    }
    if (in.Is("label_vertical_align")) {
      if (!in.Next()) break;
      if (page) page->SetLabelAlignDefault(MenuTextToInt(in.Token()));
    } else if (in.Is("firstfocus")) {
      if (!in.Next()) break;
      CopyTextField(firstFocusName, in.Token());
    } else if (in.Is("{")) {
      if (!in.Next()) break;
      // After "{" the next token may be any block type. When the block returns, the current token
      // is its last one, normally "}", which the second call below matches to nothing.
      ElementKeyword(in, true);
    }
    if (in.ended) break;
    ElementKeyword(in, false);
    if (in.ended) break;
  }
  if (in.ended) logWrite("*** cMenuControll::LoadMenu - %s ends inside a page body", in.fileName);
  // Also run for a file that broke off, so the elements made so far are sorted and the focus name
  // does not carry into the next body.
  EndPageBody();
}

bool cMenuControll::ElementKeyword(sMenuLoadState& in, bool afterBrace) {
  for (int i = afterBrace ? 0 : BLOCKS_AFTER_BRACE; i < BLOCK_COUNT; ++i) {
    if (!in.Is(BLOCKS[i].keyword)) continue;
    ElementBlock(in, i);
    return true;
  }
  return false;
}

namespace {

// The record a block fills, and its resets at the block start.
// The defaults each block type starts from; a record keeps what its type does not reset from the block before.
struct sResetArgs {
  cMenuControll& c;
  int block;
  cMenuPage* page;
  sCheatDesc& cheat;
  char* runningFile;
  float* runningSpeed;
};

// The run most block types start with: the whole-texture rectangle, no parent, shown, in the default group.
template <class tDesc>
tDesc& ResetShown(tDesc& d) {
  // Leaves position, size, font and colours alone; types that want defaults for those set them
  // after this call.
  SetTexRect(&d.texTopLeft);
  Clear(d.parentName);
  d.visible = 1;
  Group(d.group);
  return d;
}

void* ResetLabel(const sResetArgs& a) {
  sLabelDesc& d = a.c.labelDesc;
  // Blocks 0 and 1 are label and labelbutton; the input box and the key-name box come with 10 and
  // 11 and start from align 0 instead of -1.
  const bool labelKind = a.block <= 1;
  Clear(d.caption);
  SetTexRect(&d.texTopLeft);
  Clear(d.fontFile);
  d.position.Set(0, 0, 0);
  d.outPosition.Set(0, 0, 0);
  d.height = d.size = 1.0f;
  d.spacing = 0;
  d.tabStop = 0;
  d.align = labelKind ? -1 : 0;
  d.color = 0xFF58685C;
  d.upCase = 0;
  d.hiColor = 0x00FFFFFF;
  Clear(d.parentName);
  d.visible = 1;
  d.boxLengthLimit = 0;
  d.page = nullptr;
  // Cleared here and written again in CreateElement, which stores null for a slot without a name.
  d.layer = d.grLayer = nullptr;
  Group(d.group);
  d.enabled = 1;
  Clear(d.tooltip);
  d.inMouseLength = 0;
  d.tooltipMonitor = nullptr;
  Clear(d.slideCurve);
  d.opacity = 255;
  d.opacityLow = 0;
  // The two boxes have no width keyword, so for them the record keeps what was there: after a
  // label of width 40 it still holds 40.
  if (labelKind) d.width = 0;
  d.yScroll = nullptr;
  Clear(d.charset);
  d.autoUp = 1;
  d.groupId = d.shadow = d.textXOffset = d.textYOffset = 0;
  d.lengthLimit = 128;
  d.spaceChar = ' ';
  d.emptyStringAccepted = 0;
  return &d;
}

// Serves running_code_effect as well, which is why file and speed return to their defaults here.
// Position, font, size and colour are not reset: a second block without "size" takes the one
// before it.
void* ResetTextManager(const sResetArgs& a) {
  sTextManagerDesc& d = a.c.textManagerDesc;
  ResetShown(d);
  d.width = 0;
  d.align = 0;
  d.layer = nullptr;
  d.rows = 1;
  d.rowsYOffset = 0.4f;
  a.runningFile[0] = 0;
  *a.runningSpeed = 100;
  return &d;
}

// Font, colours and sizes carry over from the last text list. The layer does not, because
// CreateElement writes it for each element, null when none was named.
void* ResetTextList(const sResetArgs& a) {
  sTextListDesc& d = a.c.textListDesc;
  ResetShown(d);
  return &d;
}

void* ResetPopUpMenu(const sResetArgs& a) {
  sPopUpMenuDesc& d = a.c.popUpMenuDesc;
  SetTexRect(&d.texTopLeft);
  Group(d.group);
  d.visible = 1;
  return &d;
}

void* ResetLabelBackEffect(const sResetArgs& a) {
  sLabelBackEffectDesc& d = a.c.labelBackEffectDesc;
  ResetShown(d);
  d.width = d.height = -1;
  d.color = 0x00FFFFFF;
  d.cellLifeTime = 200;
  d.iteration = 2;
  return &d;
}

void* ResetImage(const sResetArgs& a) {
  sImageDesc& d = a.c.imageDesc;
  // Wipes the whole record, so unlike a text block an image inherits nothing; the defaults that
  // are not zero have to be set after this.
  d = sImageDesc{};
  SetTexRect(&d.texTopLeft);
  d.width = d.height = -1;
  d.opacity = 255;
  d.visible = 1;
  d.color = 0x00FFFFFF;
  Group(d.group);
  // No keyword in IMAGE_PROPS reaches this rectangle, so each image block hands the factory -50 to
  // 50 in both directions.
  d.clipRect[0] = -50;
  d.clipRect[1] = 50;
  d.clipRect[2] = 50;
  d.clipRect[3] = -50;
  return &d;
}

void* ResetGrid(const sResetArgs& a) {
  sGridDesc& d = a.c.gridDesc;
  ResetShown(d);
  d.width = d.height = -1;
  d.color = 0x00FFFFFF;
  return &d;
}

void* ResetButton(const sResetArgs& a) {
  sButtonDesc& d = a.c.buttonDesc;
  d = sButtonDesc{};
  SetTexRect(&d.texTopLeft);
  CopyTextField(d.mask, "<NONE>");
  d.width = d.height = -1;
  d.stateCount = d.enabled = d.autoUp = d.visible = 1;
  Group(d.group);
  return &d;
}

// Position, kind, states, enabled and slider_align carry over from the last menu lap, so a
// following row may leave them out when they are the same.
void* ResetMenuLap(const sResetArgs& a) {
  sMenuLapDesc& d = a.c.menuLapDesc;
  Clear(d.caption);
  Clear(d.buttonTexture);
  Clear(d.sliderTexture);
  Clear(d.oSliderTexture);
  CopyTextField(d.mask, "<NONE>");
  d.tag = d.groupId = d.function = 0;
  d.captionColor = 0xBF384436;
  // Zero makes cMenuLap::Init use captionColor for the focused row too.
  d.captionHiColor = 0;
  d.height = 32;
  d.width = 167;
  Clear(d.parentName);
  d.captionSize = 1.3f;
  d.maxValue = 100;
  d.step = 1;
  CopyTextField(d.textureFile, "graphics\\menutextures\\font_armor.tga");
  CopyTextField(d.fontFile, "graphics\\menutextures\\font_armor.fa");
  d.captionHeight = 1.0f;
  d.captionSpacing = 0;
  d.captionYOffset = 1.7f;
  d.lengthLimit = 0;
  return &d;
}

// Nothing is reset: a counter without a value or font line gets those of the counter before it.
void* ResetCounter(const sResetArgs& a) {
  return &a.c.counterDesc;
}

void* ResetHPipe(const sResetArgs& a) {
  return &a.c.hPipeDesc;
}

// Only these three are reset; visible, enabled, colour and max_value come from the last progress
// bar unless given.
void* ResetProgressBar(const sResetArgs& a) {
  sProgressBarDesc& d = a.c.progressBarDesc;
  d.flash = 0;
  Clear(d.parentName);
  Group(d.group);
  return &d;
}

void* ResetCheat(const sResetArgs& a) {
  a.cheat = sCheatDesc{};
  return &a.cheat;
}

// Shader, texture, visible, angle and function keep the last layer's values, so a layer that needs
// a different one has to say so.
void* ResetLayer(const sResetArgs& a) {
  sLayerDesc& d = a.c.layerDesc;
  Group(d.group);
  d.page = a.page;
  d.releasePass = 0;
  return &d;
}

void* ResetScrollBar(const sResetArgs& a) {
  sScrollBarDesc& d = a.c.scrollBarDesc;
  d = sScrollBarDesc{};
  d.opacity = 255;
  d.visible = 1;
  d.color = 0xFFFFFFFF;
  Group(d.group);
  // Only the scrollbar block has a keyword for this; an h_scrollbar goes to the factory with 50
  // and -50.
  d.area.Set(50, -50, 0);
  return &d;
}

void* ResetImageGrid(const sResetArgs& a) {
  sImageGridDesc& d = a.c.imageGridDesc;
  d = sImageGridDesc{};
  Group(d.group);
  d.page = a.page;
  d.visible = d.enabled = 1;
  d.color = 0x00FFFFFF;
  return &d;
}

void* ResetFrame(const sResetArgs& a) {
  sFrameDesc& d = a.c.frameDesc;
  ResetShown(d);
  d.opacity = 255;
  d.color = 0xFFFFFFFF;
  return &d;
}

void* ResetObject(const sResetArgs& a) {
  s3DObjectDesc& d = a.c.objectDesc;
  d.position.Set(0, 0, 0);
  d.scale.Set(1, 1, 1);
  d.visible = 1;
  d.angle.Set(0, 0, 0);
  Group(d.group);
  Clear(d.mesh);
  Clear(d.shader);
  return &d;
}

void* ResetListBox(const sResetArgs& a) {
  sListBoxDesc& d = a.c.listBoxDesc;
  d = sListBoxDesc{};
  d.height = d.fontSize = 1.0f;
  Group(d.group);
  d.color = 0x00404040;
  d.hiColor = 0xFFFFFFFF;
  d.sortedColumn = -1;
  d.visible = d.enabled = 1;
  return &d;
}

// By block type; the last type (and any other number) is a list box.
constexpr void* (*RESETS[])(const sResetArgs&) = {
    ResetLabel,
    ResetLabel,
    ResetTextManager,
    ResetTextManager,
    ResetTextList,
    ResetPopUpMenu,
    ResetLabelBackEffect,
    ResetImage,
    ResetGrid,
    ResetButton,
    ResetLabel,
    ResetLabel,
    ResetMenuLap,
    ResetCounter,
    ResetHPipe,
    ResetProgressBar,
    ResetCheat,
    ResetLayer,
    ResetScrollBar,
    ResetScrollBar,
    ResetImageGrid,
    ResetFrame,
    ResetObject};

// RESETS holds 23 entries, so block 23, the list box, takes the other branch. The pointer returned
// is used by offset, and each record starts with its name buffer, which ElementBlock fills through
// the same pointer.
void* ResetRecord(cMenuControll& c, int block, cMenuPage* page, sCheatDesc& cheat, char* runningFile,
                  float* runningSpeed) {
  const sResetArgs args{c, block, page, cheat, runningFile, runningSpeed};
  return block >= 0 && block < int(std::size(RESETS)) ? RESETS[block](args) : ResetListBox(args);
}

// Only finds what is already on the page, so a description has to put an element before the blocks
// that refer to it by name. Null for no page or no match.
cMenuObject* FindElement(cMenuPage* page, const char* name) {
  if (!page) return nullptr;
  sMenuNode* node = page->FindByName(name);
  return node ? node->element : nullptr;
}

}  // namespace

namespace {

// Reads the values of one property; false when the data ended before they were all there.
bool ReadValue(sMenuLoadState& in, cMenuPage* page, const sProp& p, void* record, char* runningFile,
               float* runningSpeed) {
  char* field = static_cast<char*>(record) + p.offset;
  auto nextFloat = [&](float* out) {
    if (!in.Next()) return false;
    *out = MenuTextToFloat(in.Token());
    return true;
  };
  if (p.kind == K_RECT || p.kind == K_MENU_RECT || p.kind == K_VEC2 || p.kind == K_VEC3) {
    const int n = p.kind == K_VEC2 ? 2 : p.kind == K_VEC3 ? 3 : 4;
    // Zeroed so that K_VEC2 stores z as 0. Nothing is written until all values are in, so a file
    // ending half-way leaves the field unchanged.
    float v[4] = {};
    for (int i = 0; i < n; ++i)
      if (!nextFloat(&v[i])) return false;
    if (p.kind == K_MENU_RECT) {
      // Fractions are cut here: 0 0 63.5 32 becomes 0, 0, 63, 32.
      reinterpret_cast<sMenuRect*>(field)->Set(Truncate(v[0]), Truncate(v[1]), Truncate(v[2]), Truncate(v[3]));
    } else if (p.kind == K_RECT) {
      cVector* corners = reinterpret_cast<cVector*>(field);
      corners[0].Set(v[0], v[1], 0);
      corners[1].Set(v[2], v[3], 0);
    } else {
      reinterpret_cast<cVector*>(field)->Set(v[0], v[1], v[2]);
    }
    return true;
  }
  if (!in.Next()) return false;
  const char* t = in.Token();
  switch (p.kind) {
    case K_FLOAT: {
      const float f = MenuTextToFloat(t);
      std::memcpy(field, &f, sizeof f);
      break;
    }
    case K_INT_FLOAT:
    case K_INT:
    case K_INT_AS_FLOAT:
    case K_COLOUR: {
      s32 i = p.kind == K_INT_FLOAT ? Truncate(MenuTextToFloat(t)) : MenuTextToInt(t);
      if (p.kind == K_COLOUR) {
        const u32 colour = HexToInt(t);
        std::memcpy(field, &colour, sizeof colour);
      } else if (p.kind == K_INT_AS_FLOAT) {
        const float f = static_cast<float>(i);
        std::memcpy(field, &f, sizeof f);
      } else {
        std::memcpy(field, &i, sizeof i);
      }
      break;
    }
    // Keeps the low eight bits, so 255 stays 255 and 256 becomes 0.
    case K_BYTE:
      *reinterpret_cast<u8*>(field) = static_cast<u8>(MenuTextToInt(t) & 0xFF);
      break;
    case K_CHAR:
      *reinterpret_cast<u8*>(field) = static_cast<u8>(t[0]);
      break;
    case K_TEXT:
      CopyTextField(field, p.size, t);
      break;
    // The token is a key into the file's table. The text found is stored, not the key, so a
    // language line further down does not change texts already read.
    case K_KEY:
      CopyTextField(field, p.size, GetLanguageText(t, in.table));
      break;
    case K_NAME_NOW: {
      // A missing element is reported and stored as null, which also replaces an earlier name in
      // the same block.
      cMenuObject* element = FindElement(page, t);
      if (!element)
        logWrite("*** cMenuControll::LoadMenu - \"%s\": no element \"%s\" on the page", static_cast<const char*>(record),
                 t);
      std::memcpy(field, &element, sizeof element);
      break;
    }
    case K_NAME_LATER:
      // Here size is the slot. The look-up waits until the element is made, so a repeated keyword
      // simply replaces the text and only the last one is resolved.
      CopyTextField(in.laterNames[p.size], t);
      break;
    case K_SPEED:
      *runningSpeed = MenuTextToFloat(t);
      break;
    case K_FILE:
      // Only a pointer arrives here, so 256 has to agree with the size of runningCodeFile.
      CopyTextField(runningFile, 256, t);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

namespace {

// One cell line, its first value being the current token; false when the data ended inside it.
bool ReadCell(sMenuLoadState& in, sMenuCell* cell) {
  // Seven values make a cell: left, top, right, bottom, value, width, height. The caller has
  // already fetched the first, as it had to test it for the end of the list.
  float v[4];
  s32 n[3];
  v[0] = MenuTextToFloat(in.Token());
  for (int i = 1; i < 4; ++i) {
    if (!in.Next()) return false;
    v[i] = MenuTextToFloat(in.Token());
  }
  for (s32& value : n) {
    if (!in.Next()) return false;
    value = MenuTextToInt(in.Token());
  }
  cell->left = v[0];
  cell->top = v[1];
  cell->right = v[2];
  cell->bottom = v[3];
  cell->value = static_cast<u16>(n[0]);
  // -1 asks for the size of the rectangle itself: left 10 and right 42.5 give |42.5 - 10| = 32.5,
  // stored as 32.
  cell->width = n[1] == -1 ? Truncate(std::fabs(v[2] - v[0])) : n[1];
  cell->height = n[2] == -1 ? Truncate(std::fabs(v[3] - v[1])) : n[2];
  return true;
}

}  // namespace

// Finishes the record and has the factory make the element, then runs the steps its BLOCKS row
// asks for. Called at most once per block, except for a label button, once per "create".
cMenuObject* cMenuControll::CreateElement(sMenuLoadState& in, int block, void* record) {
  const sBlock& b = BLOCKS[block];
  const char* name = static_cast<const char*>(record);
  if (!page) {
    logWrite("*** cMenuControll::LoadMenu - \"%s\" \"%s\" stands where no page is current, dropped", b.keyword, name);
    return nullptr;
  }
  if (b.type == MENU_TYPE_LAYER && FindElement(page, name)) return nullptr;  // a layer is made once per page
  if (b.pageOffset != NONE) std::memcpy(static_cast<char*>(record) + b.pageOffset, &page, sizeof page);
  for (const sProp* p = b.props; p != b.props + b.propCount; ++p) {
    if (p->kind != K_NAME_LATER) continue;
    // Resolved now, with the page as it stands. Without a name the field gets null, so a layer
    // from the block before does not reach this element.
    const char* wanted = in.laterNames[p->size];
    cMenuObject* element = wanted[0] ? FindElement(page, wanted) : nullptr;
    if (wanted[0] && !element)
      logWrite("*** cMenuControll::LoadMenu - %s \"%s\": no element \"%s\" on the page", b.keyword, name, wanted);
    std::memcpy(static_cast<char*>(record) + p->offset, &element, sizeof element);
  }
  // The factory sees the finished record. The steps after it need an existing element, so a null
  // return ends here without further calls.
  cMenuObject* element = factory->Create(page, b.type, record);
  if (!element) return nullptr;
  if (b.runtimeFlag) element->runtimeCreated = 0;
  if (b.parentOffset != NONE) {
    const char* parentName = static_cast<const char*>(record) + b.parentOffset;
    if (parentName[0]) {
      // Parent and visibility are applied to what the page finds under the name, not to `element`
      // directly, so names should be unique on a page.
      cMenuObject* child = FindElement(page, name);
      cMenuObject* parent = FindElement(page, parentName);
      if (!parent)
        logWrite("*** cMenuControll::LoadMenu - %s \"%s\": no element \"%s\" on the page", b.keyword, name, parentName);
      if (child) child->SetParent(parent);
    }
  }
  if (b.type == MENU_TYPE_INPUTBOX) factory->SetInputLimit(element, labelDesc.boxLengthLimit);
  if (b.type == MENU_TYPE_MENULAP) factory->SetInputLengthLimit(element, menuLapDesc.lengthLimit);
  if (b.visibleOffset != NONE) {
    s32 visible;
    std::memcpy(&visible, static_cast<const char*>(record) + b.visibleOffset, sizeof visible);
    if (cMenuObject* shown = FindElement(page, name)) shown->SetVisible(visible != 0);
  }
  if (b.type == MENU_TYPE_IMAGE) factory->SetPingPong(element, imageDesc.pingpong);
  if (b.type == MENU_TYPE_RUNNING_CODE_EFFECT) factory->LoadRunningCode(element, runningCodeFile, runningCodeSpeed);
  return element;
}

// Called with the type keyword current; the next token is the name, then come properties until
// "}". For "{ image Logo width 64 }" the record is reset, named Logo, given width 64 and handed to
// CreateElement at the brace.
void cMenuControll::ElementBlock(sMenuLoadState& in, int block) {
  const sBlock& b = BLOCKS[block];
  void* record = ResetRecord(*this, block, page, cheatDesc, runningCodeFile, &runningCodeSpeed);
  // A layer named in the block before must not be looked up for this one.
  in.laterNames[0][0] = in.laterNames[1][0] = 0;
  if (!in.Next()) return;
  // Block 6 is label_bck_effect, whose name is bounded by MENU_DESC_PARENT instead; the number has
  // to follow that row if BLOCKS is reordered.
  CopyTextField(static_cast<char*>(record), block == 6 ? MENU_DESC_PARENT : MENU_DESC_TEXT, in.Token());
  cMenuObject* created = nullptr;  // the label button made last
  for (;;) {
    if (!in.Next()) return;  // an unfinished element is not made
    if (in.Is("}")) break;
    // A token matching no property is passed over alone, so the value after an unknown keyword is
    // then tried as a keyword itself.
    const sProp* prop = nullptr;
    for (const sProp* p = b.props; p != b.props + b.propCount && !prop; ++p)
      if (in.Is(p->keyword)) prop = p;
    if (prop) {
      if (!ReadValue(in, page, *prop, record, runningCodeFile, &runningCodeSpeed)) return;
      continue;
    }
    if (b.createAt == AT_CREATE) {
      if (in.Is("create")) {
        // Each "create" makes a button from the record as it stands, so a block can make several;
        // properties read later affect only the next one.
        created = CreateElement(in, block, record);
        continue;
      }
      int background = 0;
      while (background < 4 && !in.Is(BACKGROUNDS[background])) ++background;
      // Applies to the button made last; with none yet, the section is still read to keep in step
      // with the file.
      if (background < 4 && !BackgroundSection(in, created, background)) return;
      continue;
    }
    if ((b.createAt == AT_BASE && in.Is("base")) || (b.createAt == AT_CELLS && in.Is("cells")) ||
        (b.createAt == AT_ITEMS && in.Is("items"))) {
      // The element is made before its list is read, because the factory adds the cells or items
      // to it. Properties therefore have to stand before the list.
      cMenuObject* element = CreateElement(in, block, record);
      ReadList(in, b.createAt, element);
      // The list's "}" ends the block. A brace that closes the block itself is left to PageBody,
      // which passes over it.
      return;
    }
  }
  // The other types are made only at their own keyword, so a scroll bar without "base" or a label
  // button without "create" makes nothing.
  if (b.createAt == AT_CLOSE) CreateElement(in, block, record);
}

// Reads one section: a token that is skipped, the colour, the columns, the rows, then cells up to
// END. That END is used up here and does not close the page body. False means the file ran out.
bool cMenuControll::BackgroundSection(sMenuLoadState& in, cMenuObject* button, int background) {
  if (!button)
    logWrite("*** cMenuControll::LoadMenu - Background \"%s\" before the first create of \"%s\", dropped",
             BACKGROUNDS[background], labelDesc.name);
  else
    factory->CreateBackground(button, background);
  if (!in.Next() || !in.Next()) return false;
  if (button) factory->SetBackgroundColor(button, background, HexToInt(in.Token()));
  if (!in.Next()) return false;
  if (button) factory->SetBackgroundColumns(button, background, MenuTextToInt(in.Token()));
  if (!in.Next()) return false;
  if (button) factory->SetBackgroundRows(button, background, MenuTextToInt(in.Token()));
  for (;;) {
    if (!in.Next()) return false;
    if (in.Is("END")) return true;
    sMenuCell cell;
    if (!ReadCell(in, &cell)) return false;
    if (button) factory->AddBackgroundCell(button, background, cell);
  }
}

// Reads the list in braces after "base", "cells" or "items". With a null element the tokens are
// still consumed, otherwise its cells would be taken for page content.
void cMenuControll::ReadList(sMenuLoadState& in, int kind, cMenuObject* element) {
  if (!in.Next()) return;  // the "{"
  // Only a scroll bar's base carries its column and row counts in the list; an image grid has them
  // as properties.
  if (kind == AT_BASE) {
    if (!in.Next()) return;
    if (element) factory->SetBaseColumns(element, MenuTextToInt(in.Token()));
    if (!in.Next()) return;
    if (element) factory->SetBaseRows(element, MenuTextToInt(in.Token()));
  }
  for (;;) {
    if (!in.Next() || in.Is("}")) return;
    if (kind == AT_ITEMS) {
      if (in.Is("header")) {
        if (!in.Next()) return;
        if (element) factory->SetHeader(element, in.Token());
        continue;
      }
      // Copied because the next fetch replaces the current token, and the row's text is needed
      // together with its value.
      const std::string row = in.Token();
      if (!in.Next()) return;
      if (element) factory->AddItem(element, row.c_str(), MenuTextToInt(in.Token()));
      continue;
    }
    sMenuCell cell;
    if (!ReadCell(in, &cell)) return;
    if (!element) continue;
    if (kind == AT_BASE)
      factory->AddBaseCell(element, cell);
    else
      factory->AddCell(element, cell);
  }
}

// The old page goes before the new one comes, so with the same page on both sides it ends visible
// and active. Either may be null.
void SwapMenuPages(cMenuPage* from, cMenuPage* to) {
  if (from) {
    from->SetActive(false);
    from->SetVisible(false);
  }
  if (to) {
    to->SetVisible(true);
    to->SetActive(true);
  }
}

void cMenuControll::ApplyPageSwitch() {
  SwapMenuPages(switchFrom, switchTo);
  // Comes after the swap, so the elements start to slide on a page that is already shown and
  // active.
  if (switchTo) switchTo->StartElementSlideIns(1.0f, 0.0f);
}
