/*
 * Lets the player bind a key or mouse button to the control that the box's name stands for, and
 * shows that key as the caption. A press of Enter or a click starts a capture; the next accepted
 * press goes through Bind, which asks MayBind and on success ends the capture through SetCapture.
 * The three maps are static and shared by every box: each has one entry per key code with the
 * control that holds it, and GroupMap picks the map a control writes to. SetKey enters a binding
 * directly, without the conflict check.
 */
#include "gui/KeyNameBox.h"

#include <cstring>

#include "gui/Image.h"
#include "gui/MenuFlags.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "kernel/GameEngine.h"
#include "platform/input/DirectInput.h"

s32 cKeyNameBox::KeyMapGeneral[KEYNAME_CODES] = {};
s32 cKeyNameBox::KeyMapVehicle[KEYNAME_CODES] = {};
s32 cKeyNameBox::KeyMapHandbrake[KEYNAME_CODES] = {};

namespace {

struct sControl {
  s32 index;
  const char* name;
};
// GroupMap and Shares refer to controls by these numbers, so a renumbered row has to change there
// too. The numbers 59 and 63 have no row.
constexpr sControl Controls[] = {
    {1, "KeyForwardPri"},     {2, "KeyBackwardPri"},    {3, "KeyStrafeLeftPri"},   {4, "KeyStrafeRightPri"},
    {5, "KeyJumpPri"},        {6, "KeyCrouchPri"},      {7, "KeyWalkPri"},         {8, "KeyForwardSec"},
    {9, "KeyBackwardSec"},    {10, "KeyStrafeLeftSec"}, {11, "KeyStrafeRightSec"}, {12, "KeyJumpSec"},
    {13, "KeyCrouchSec"},     {14, "KeyWalkSec"},       {15, "FKForwardPri"},      {16, "FKBackwardPri"},
    {17, "FKStrafeLeftPri"},  {18, "FKStrafeRightPri"}, {19, "FKUpPri"},           {20, "FKDownPri"},
    {21, "FKForwardSec"},     {22, "FKBackwardSec"},    {23, "FKStrafeLeftSec"},   {24, "FKStrafeRightSec"},
    {25, "FKUpSec"},          {26, "FKDownSec"},        {27, "EnterOrExitPri"},    {28, "AcceleratePri"},
    {29, "BrakePri"},         {30, "TurnLeftPri"},      {31, "TurnRightPri"},      {32, "HandBrakePri"},
    {33, "ChangeViewPri"},    {34, "EnterOrExitSec"},   {35, "AccelerateSec"},     {36, "BrakeSec"},
    {37, "TurnLeftSec"},      {38, "TurnRightSec"},     {39, "HandBrakeSec"},      {40, "ChangeViewSec"},
    {41, "FirePri"},          {42, "AltFirePri"},       {43, "NextWeaponPri"},     {44, "PrevWeaponPri"},
    {45, "ReloadPri"},        {46, "UsePri"},           {47, "BinocularPri"},      {48, "ZoomInPri"},
    {49, "ZoomOutPri"},       {50, "FireSec"},          {51, "AltFireSec"},        {52, "ReloadSec"},
    {53, "UseSec"},           {54, "BinocularSec"},     {55, "ZoomInSec"},         {56, "ZoomOutSec"},
    {57, "TalkToTeamPri"},    {58, "TalkToAllPri"},     {60, "MapZoomPri"},        {61, "TalkToTeamSec"},
    {62, "TalkToAllSec"},     {64, "MapZoomSec"},
};

// The row for code 0 has to stay first, as KeyRecord falls back on KeyNames[0]. A key without a
// row cannot be captured, because OnKey refuses codes that FindKey does not find.
constexpr sKeyName KeyNames[] = {
    {0, "-"},           {1, "ESC"},          {2, "1"},           {3, "2"},           {4, "3"},
    {5, "4"},           {6, "5"},            {7, "6"},           {8, "7"},           {9, "8"},
    {10, "9"},          {11, "0"},           {12, "-"},          {13, "="},          {14, "BACKSPACE"},
    {15, "TAB"},        {16, "Q"},           {17, "W"},          {18, "E"},          {19, "R"},
    {20, "T"},          {21, "Y"},           {22, "U"},          {23, "I"},          {24, "O"},
    {25, "P"},          {26, "["},           {27, "]"},          {28, "ENTER"},      {29, "L CTRL"},
    {30, "A"},          {31, "S"},           {32, "D"},          {33, "F"},          {34, "G"},
    {35, "H"},          {36, "J"},           {37, "K"},          {38, "L"},          {39, ";"},
    {40, "'"},          {41, "`"},           {42, "L SHIFT"},    {43, "\\"},         {44, "Z"},
    {45, "X"},          {46, "C"},           {47, "V"},          {48, "B"},          {49, "N"},
    {50, "M"},          {51, ","},           {52, "."},          {53, "/"},          {54, "R SHIFT"},
    {55, "NUMPAD *"},   {56, "L ALT"},       {57, "SPACE"},      {58, "CAPS LOCK"},  {59, "F1"},
    {60, "F2"},         {61, "F3"},          {62, "F4"},         {63, "F5"},         {64, "F6"},
    {65, "F7"},         {66, "F8"},          {67, "F9"},         {68, "F10"},        {69, "NUM LOCK"},
    {70, "SCRL LOCK"},  {71, "NUMPAD 7"},    {72, "NUMPAD 8"},   {73, "NUMPAD 9"},   {74, "NUMPAD -"},
    {75, "NUMPAD 4"},   {76, "NUMPAD 5"},    {77, "NUMPAD 6"},   {78, "NUMPAD +"},   {79, "NUMPAD 1"},
    {80, "NUMPAD 2"},   {81, "NUMPAD 3"},    {82, "NUMPAD 0"},   {83, "NUMPAD ,"},   {87, "F11"},
    {88, "F12"},        {156, "NUMENTER"},   {157, "R CTRL"},    {181, "NUMPAD /"},  {184, "R ALT"},
    {197, "PAUSE"},     {199, "HOME"},       {200, "UP"},        {201, "PGUP"},      {203, "LEFT"},
    {205, "RIGHT"},     {207, "END"},        {208, "DOWN"},      {209, "PGDN"},      {210, "INSERT"},
    {211, "DELETE"},    {256, "MOUSE 1"},    {257, "MOUSE 2"},   {258, "MOUSE 3"},
};
static_assert(sizeof KeyNames / sizeof KeyNames[0] == 104);

const sKeyName* FindKey(int code) {
  for (const sKeyName& k : KeyNames)
    if (k.code == code) return &k;
  return nullptr;
}

// Keys the game keeps for itself: digits (weapon slots), Tab, I, the function keys and Pause.
bool Reserved(int code) {
  return (code >= 2 && code <= 11) || code == 15 || code == 23 || (code >= 59 && code <= 68) || code == 87 ||
         code == 88 || code == 197;
}

// The map of a control's group; null for the FK movement controls, which share keys with nothing.
s32* GroupMap(int control) {
  // FK up and down (19, 20, 25, 26) are checked with the vehicle controls, so null is left for
  // 15..18, 21..24 and numbers outside 1..64, such as the -1 of an unknown name.
  if ((control >= 1 && control <= 14) || control == 27 || control == 33 || control == 34 ||
      (control >= 40 && control <= 64))
    return cKeyNameBox::KeyMapGeneral;
  if (control == 19 || control == 20 || control == 25 || control == 26 || (control >= 28 && control <= 31) ||
      (control >= 35 && control <= 38))
    return cKeyNameBox::KeyMapVehicle;
  if (control == 32 || control == 39) return cKeyNameBox::KeyMapHandbrake;
  return nullptr;
}

// Which other controls may already hold the key in each map for a control to share it: up to five accepted
// entries besides 0 per map; `none` marks a map that must be free.
struct sShare {
  s32 pri, sec;   // the two controls of the row
  s32 g[5], v[5], h[5];
};
constexpr s32 FREE = -1;  // in the first place: only 0 is accepted
// Each permission stands on both sides: row 1/8 admits 28 and 35 in the vehicle map, and row 28/35
// admits 1 and 8 in the general one. With one side missing, the answer would depend on which
// control was bound first.
constexpr sShare Shares[] = {
    {1, 8, {FREE}, {28, 35}, {FREE}},          {2, 9, {FREE}, {29, 36}, {FREE}},
    {3, 10, {FREE}, {30, 37}, {FREE}},         {4, 11, {FREE}, {31, 38}, {FREE}},
    {5, 12, {FREE}, {19, 25}, {32, 39}},       {6, 13, {FREE}, {20, 26}, {32, 39}},
    {19, 25, {5, 12}, {FREE}, {32, 39}},       {20, 26, {6, 13}, {FREE}, {32, 39}},
    {28, 35, {1, 8}, {FREE}, {FREE}},          {29, 36, {2, 9}, {FREE}, {FREE}},
    {30, 37, {3, 10}, {FREE}, {FREE}},         {31, 38, {4, 11}, {FREE}, {FREE}},
    {32, 39, {5, 6, 12, 13}, {19, 20, 25, 26}, {FREE}},
};

bool Accepts(const s32 (&list)[5], s32 entry) {
  if (entry == 0) return true;
  if (list[0] == FREE) return false;
  for (s32 c : list)
    if (c != 0 && c == entry) return true;
  return false;
}

}  // namespace

const char* cKeyNameBox::KeyName(int code) {
  const sKeyName* k = FindKey(code);
  return k ? k->name : "";
}

int cKeyNameBox::ControlIndex(const char* name) {
  if (!name) return -1;
  for (const sControl& c : Controls)
    if (std::strcmp(c.name, name) == 0) return c.index;
  return -1;
}

const sKeyName& cKeyNameBox::KeyRecord(int code) {
  const sKeyName* k = FindKey(code);
  return k ? *k : KeyNames[0];
}

// Overwrites the entry without asking MayBind, so the control marked last holds the code in that
// map.
void cKeyNameBox::MarkKey(int control, int code) {
  if (code < 0 || code >= KEYNAME_CODES) return;
  if (s32* map = GroupMap(control)) map[code] = control;
}

void cKeyNameBox::ClearKey(int control, int code) {
  if (code < 0 || code >= KEYNAME_CODES) return;
  if (s32* map = GroupMap(control)) map[code] = 0;
}

void cKeyNameBox::ClearKeyMaps() {
  std::memset(KeyMapGeneral, 0, sizeof KeyMapGeneral);
  std::memset(KeyMapVehicle, 0, sizeof KeyMapVehicle);
  std::memset(KeyMapHandbrake, 0, sizeof KeyMapHandbrake);
}

bool cKeyNameBox::MayBind(int control, int code) {
  if (control == -1 || code < 0 || code >= KEYNAME_CODES) return true;
  const s32 g = KeyMapGeneral[code], v = KeyMapVehicle[code], h = KeyMapHandbrake[code];
  if (g == 0 && v == 0 && h == 0) return true;
  // If FKUpPri (19) holds a key, then v is 19 while g and h are 0. KeyJumpPri (5) may share it,
  // since its row lists 19 for the vehicle map; KeyCrouchPri (6) may not, since its row lists only
  // 20 and 26. A control without a row, such as 41, needs the key free in all three maps.
  for (const sShare& row : Shares)
    if (row.pri == control || row.sec == control) return Accepts(row.g, g) && Accepts(row.v, v) && Accepts(row.h, h);
  return false;
}

void cKeyNameBox::InitExtra(const sLabelDesc&) {
  capturing = 0;
  // The element's name decides the control; -1 leaves the box working but outside the maps.
  control = ControlIndex(GetName());
  SetTabStop(true);
  key = 0;
  SetCaption(KeyName(0));
}

void cKeyNameBox::SetKey(int code) {
  if (code < 0 || code >= KEYNAME_CODES) code = 0;
  key = code;
  // The map entry of the key held before is not cleared here; ClearKey or ClearKeyMaps does that.
  if (control != -1 && code != 0) MarkKey(control, code);
  SetCaption(KeyName(code));
}

void cKeyNameBox::SetCapture(int on) {
  capturing = on;
  sMenuNode* tip = page ? page->FindByName("txtToolTip") : nullptr;
  if (KeyCaptureHidePage) KeyCaptureHidePage->SetVisible(!on);
  if (tip) tip->element->SetVisible(!on);
  if (on) {
    SetCaption("_");
    blinkLast = 1;
  } else {
    SetCaption(KeyName(key));
    SetEvent(MENU_EVENT_CHANGED);
    blinkLast = 0;
    // Bind runs on the press, so the release of the captured key is still to come when the capture
    // ends.
    SwallowNextKeyUp = 1;
  }
  if (page) page->SetInputLocked(on != 0);
}

// Steps shared by keys and mouse buttons: the old key is freed, then the new one is bound when allowed.
void cKeyNameBox::Bind(int code) {
  s32* map = control != -1 ? GroupMap(control) : nullptr;
  // The box's own entry is freed before the check: pressing the same key again would otherwise
  // find its control in the map and be refused.
  if (map && key != 0) map[key] = 0;
  if (!MayBind(control, code)) {
    // Capturing goes on after a refusal, so the player can press another key. `key` still holds
    // the old code, whose map entry stays 0 until a later Bind.
    KeyConflictTime = cGameEngine::GetSimulatedTime();
    return;
  }
  key = code;
  if (map && code != 0) map[code] = control;
  SetCapture(0);
}

void cKeyNameBox::OnKey(int code, int state, int) {
  if (!HasFocus()) return;
  // This press only opens the capture. With a capture running, Enter goes on to Bind like another
  // key.
  if (code == DIK_RETURN && state == 1 && !capturing) {
    SetCapture(1);
    return;
  }
  if (state != 1 || !capturing) return;
  if (code < 0 || code >= KEYNAME_MOUSE1 || Reserved(code) || !FindKey(code)) {
    KeyReservedTime = cGameEngine::GetSimulatedTime();
    return;
  }
  // Escape binds the old key again, which restores the entry Bind frees, and Delete binds code 0,
  // no key; so neither of the two can itself be assigned here.
  if (code == DIK_ESCAPE) code = key;
  else if (code == DIK_DELETE) code = 0;
  Bind(code);
}

void cKeyNameBox::OnMouseButton(int button, int action) {
  if (!HasFocus() || action != 1) return;
  if (!capturing) {
    if (button == 0 && HitTest(MenuMouseX, MenuMouseY)) SetCapture(1);
    return;
  }
  // While capturing, a click anywhere counts: button 1 gives 257, "MOUSE 2".
  if (button >= 0 && button <= 2) Bind(KEYNAME_MOUSE1 + button);
}
