/*
 * Shows a two-level command menu worked with the function keys and hands the chosen command to
 * TeamCommandSender. Init builds one label, one frame and one backing image, then Load reads the
 * groups from a text file: list 0 is the root, and the group of root item j is list j + 1. OnKey
 * changes the open flags and currentGroup; Render draws the open lists, reusing the three pieces
 * for each row.
 */
#include "gui/PopUpMenu.h"

#include <cstring>

#include "gui/Frame.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/MenuFlags.h"
#include "gui/MenuUtils.h"
#include "gui/PieceDesc.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/input/DirectInput.h"

// Until a sender is set, choosing a command just closes the menu.
tTeamCommandSender cPopUpMenu::TeamCommandSender = nullptr;

namespace {
// The frame rectangle of the menu atlas: one texel.
constexpr float FRAME_TEXELS[4] = {150, 491, 151, 492};
constexpr u32 TEXT_GREY = 0xFFC0C0C0;
constexpr u32 CHOSEN_GROUP = 0x00A000;
// The rows' dark backing: the grey text stays readable over a light wall or sky.
constexpr int ROW_OPACITY = 200;

// F1..F10 are 0..9, F12 is 11; other keys -1.
int FunctionKeyIndex(int key) {
  // DirectInput numbers F1 to F10 consecutively, which the subtraction relies on; F12 lies apart
  // from them.
  if (key >= DIK_F1 && key <= DIK_F10) return key - DIK_F1;
  return key == DIK_F12 ? 11 : -1;
}
}  // namespace

cPopUpMenu::cPopUpMenu() = default;
cPopUpMenu::~cPopUpMenu() { Release(); }

void cPopUpMenu::Init(const sPopUpMenuDesc& d) {
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  SetName(d.name);
  SetGroup(d.group);
  SetVisible(d.visible != 0);
  SetPosition(d.position.x, d.position.y, d.position.z);

  sLabelDesc l = PieceLabelDesc("Szoveg", "HELLO", d.fontFile, 0, 0, 0);
  l.size = d.size;
  l.spacing = d.spacing;
  l.upCase = d.upCase;
  l.color = l.hiColor = TEXT_GREY;
  l.layer = d.textLayer;
  textLabel = std::make_unique<cLabel>();
  textLabel->Init(l);
  textLabel->SetParent(this);

  const float rowPixels = sy != 0 ? d.textYOffset / sy : 0;
  sFrameDesc f{};
  CopyTextField(f.name, "FB");
  CopyTextField(f.group, "NULL");
  f.texTopLeft.Set(FRAME_TEXELS[0], FRAME_TEXELS[1], 0);
  f.texBottomRight.Set(FRAME_TEXELS[2], FRAME_TEXELS[3], 0);
  f.width = 100;
  f.height = rowPixels;
  f.opacity = 255;
  f.visible = 1;
  f.color = 0xFFFFFF;
  f.layer = d.frameLayer;
  frame = std::make_unique<cFrame>();
  frame->Init(f);

  sImageDesc b = PieceImageDesc("Bck", 0, 0, 0, 100, rowPixels);
  b.texTopLeft = f.texTopLeft;
  b.texBottomRight = f.texBottomRight;
  b.opacity = ROW_OPACITY;
  b.layer = d.frameLayer;
  rowBack = std::make_unique<cImage>();
  rowBack->Init(b);

  lists = std::make_unique<sPopUpList[]>(POPUP_LISTS);
  for (int i = 0; i < POPUP_LISTS; ++i) ClearList(&lists[i]);
  rowHeight = d.textYOffset;
  // Has to follow the label's Init and the allocation of the lists, since Load measures captions
  // with the one and fills the other.
  Load(d.menuFile);
  currentGroup = -1;
  lists[0].open = 0;
  active = 1;
}

void cPopUpMenu::Release() {
  if (textLabel) textLabel->Done();
  textLabel.reset();
  if (frame) frame->Release();
  frame.reset();
  if (rowBack) rowBack->Release();
  rowBack.reset();
  lists.reset();
}

void cPopUpMenu::ClearList(sPopUpList* list) {
  if (list) *list = sPopUpList{};
}

void cPopUpMenu::MeasureInto(sPopUpList& list, const char* text) {
  if (!textLabel) return;
  // Measuring overwrites the shared label's caption; Render sets it again for each row.
  textLabel->SetCaption(text);
  if (textLabel->GetCaptionWidth() > list.width) list.width = textLabel->GetCaptionWidth();
}

void cPopUpMenu::Load(const char* fileName) {
  if (!lists) return;
  for (int i = 0; i < POPUP_LISTS; ++i) ClearList(&lists[i]);
  currentGroup = -1;
  sPopUpList& root = lists[0];
  root.used = 1;
  cFileParser parser;
  parser.Init(2048);
  if (fileName && fileName[0]) parser.ParseFile(fileName);
  bool more = parser.GetToken(true);
  while (more) {
    if (std::strcmp(parser.Token(), "BEGIN") != 0) {
      more = parser.GetToken(true);
      continue;
    }
    if (!parser.GetToken(true)) break;
    sPopUpItem& title = root.items[root.count];  // the root holds at most the 11 groups
    CopyTextField(title.text, parser.Token());
    MeasureInto(root, title.text);
    sPopUpList* group = nullptr;
    for (int i = 0; i < POPUP_LISTS && !group; ++i)
      if (!lists[i].used) group = &lists[i];
    if (!group) {
      logWrite("cPopUpMenu: Nem tal\xE1ltam \xFCres men\xFCt!!!");
      // The rest of this block goes through the outer loop, which skips tokens until the next
      // BEGIN.
      more = parser.GetToken(true);
      continue;
    }
    title.child = group;
    // Counted only now, so a title that found no free list is overwritten by the next one.
    ++root.count;
    group->used = 1;
    bool cut = false;
    while ((more = parser.GetToken(true)) && std::strcmp(parser.Token(), "END") != 0) {
      // A full group still reads on to its END, so the outer loop resumes after the block; cut
      // limits the log to one line per group.
      if (group->count >= POPUP_ITEMS) {
        if (!cut) logWrite("*** cPopUpMenu - More than %d commands in \"%s\", the rest is skipped", POPUP_ITEMS, title.text);
        cut = true;
        continue;
      }
      sPopUpItem& item = group->items[group->count++];
      CopyTextField(item.text, parser.Token());
      MeasureInto(*group, item.text);
    }
    if (more) more = parser.GetToken(true);
  }
  parser.Done();
  // The offsets wait until the titles are all measured, because the root's final width decides
  // where the groups start.
  for (int j = 0; j < root.count; ++j)
    if (sPopUpList* group = root.items[j].child) group->offset.Set(root.width + 0.5f, 0, 0);
}

void cPopUpMenu::OnPageOffsetChanged() {
  const cVector& o = pageOffset;
  if (frame) frame->SetPageOffset(o.x, o.y, o.z);
  if (textLabel) textLabel->SetPageOffset(o.x, o.y, o.z);
  if (rowBack) rowBack->SetPageOffset(o.x, o.y, o.z);
}

void cPopUpMenu::Render() {
  if (!lists || !lists[0].open || !frame || !rowBack || !textLabel) return;
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  for (int r = 0; r < POPUP_LISTS; ++r) {
    const sPopUpList& list = lists[r];
    if (!list.open) continue;
    // List widths are in menu units: 3.618 units are about 100 pixels, and 6 more are added as a
    // margin.
    const float pixels = sy != 0 ? list.width / sy + 6 : 6;
    frame->SetWidth(pixels);
    rowBack->SetWidth(pixels);
    for (int j = 0; j < list.count; ++j) {
      const bool chosen = r == 0 && j + 1 < POPUP_LISTS && lists[j + 1].open;
      rowBack->SetColor(chosen ? CHOSEN_GROUP : 0);
      textLabel->SetCaption(list.items[j].text);
      textLabel->SetPosition(sx + list.offset.x, static_cast<float>(j) * rowHeight + 0.25f + list.offset.y,
                             list.offset.z);
      // The frame and backing get the menu's position and the row's centre, whereas the label has
      // this menu as its parent and gets only the list's offset. With a row height of 0.9, row 2
      // is centred 2.5 x 0.9 + 0.15 = 2.4 above the list's origin value.
      const cVector at = position + list.offset +
                         cVector(list.width * 0.5f + sx, (static_cast<float>(j) + 0.5f) * rowHeight + 0.15f, 0);
      frame->SetPosition(at.x, at.y, at.z);
      rowBack->SetPosition(at.x, at.y, at.z);
      rowBack->Render();
      frame->Render();
      textLabel->Render(0, 0, 0);
    }
  }
}

void cPopUpMenu::OnKey(int key, int action, int) {
  const int f = FunctionKeyIndex(key);
  if (active != 1 || ChatInputActive || action != 1 || f < 0 || !lists) return;
  sPopUpList& root = lists[0];
  // F12 steps back one level: it closes the open group first and the root on the next press.
  if (f == 11) {
    if (currentGroup == -1) {
      root.open = 0;
    } else {
      if (sPopUpList* group = root.items[currentGroup].child) group->open = 0;
      currentGroup = -1;
    }
    return;
  }
  if (!root.open) {
    if (f == 0) root.open = 1;
    return;
  }
  if (currentGroup == -1) {
    if (f > root.count - 2) return;
    // Keys count from the end of the list: with 5 items F1 picks item 4 and F4 picks item 1. The
    // check above keeps item 0 out of the keys' reach.
    const int item = root.count - 1 - f;
    if (sPopUpList* group = root.items[item].child) {
      group->open = 1;
      currentGroup = item;
    }
    return;
  }
  sPopUpList* group = root.items[currentGroup].child;
  // The last entry has no key here either. With 5 root items, the menu number sent below equals
  // the index of the key that opened the group: F1 opened item 4, and 4 - 4 is 0.
  if (!group || f > group->count - 2) return;
  // Groups from the sixth on give negative menu numbers; the server bounds what it reads.
  if (TeamCommandSender) TeamCommandSender(4 - currentGroup, f);
  group->open = 0;
  // The root is open on this path, so the toggle closes it and the next F1 opens it again.
  root.open = !root.open;
  currentGroup = -1;
}
