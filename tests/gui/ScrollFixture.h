// Scroll bars and list boxes on a real page: the recording renderer with a menu layer, the curves every picture
// loads, a small glyph font, the engine (to see EV_MENU_CLICK) and the mouse globals reset for each test.
#pragma once
#include <string>
#include <vector>

#include "gui/HScrollBar.h"
#include "gui/ListBox.h"
#include "gui/MenuDescs.h"
#include "gui/MenuElementFactory.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "gui/ScrollBar.h"
#include "kernel/GameEngine.h"
#include "kernel/TextField.h"
#include "tests/gui/LayerFixture.h"

namespace test {

// Derived tests make bars and lists with the helpers below, work the mouse with Press and Release,
// and then render or process the element. The helpers use page and layer, so SetUp must have run.
class cScrollPageTest : public tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    StartLayers();
    WriteCurve("fv/menu/slide.fv");
    WriteCurve("fv/Menu/flash.fv");
    WriteLayerTexture("atlas.tga", 512, 512, 0xFFFFFFFF);
    std::string glyphs;
    // Glyph i gets an 8 by 16 box starting at column i, so glyph 5 reads "5 0 13 16". The last box
    // ends at column 231, inside the atlas.
    for (int i = 0; i < 224; ++i) glyphs += std::to_string(i) + " 0 " + std::to_string(i + 8) + " 16\n";
    WriteFile("font.fa", glyphs);
    GetMenuScreenScale(800, 600, &sx, &sy);
    cGameEngine::Init();
    // Subscriber asks for the clicks when it receives EV_SYS_INIT, and the index returned here is
    // how TakeClicks finds the mailbox.
    task = cGameEngine::GenerateNewMailbox(Subscriber, 64);
    cGameEngine::SimulatedTime = 0;
    // These are globals, so values from the previous test would otherwise carry over.
    MenuMouseX = MenuMouseY = MouseWheel = 0;
    MouseButtonState = MouseButtonIndex = 0;
    page.Init();
    page.SetVisible(true);
    page.SetActive(true);
    layer = page.AddLayer(LayerDesc("L", "atlas.tga"));
  }
  void TearDown() override {
    // The page goes first, while the engine, layers and renderer that its elements use still
    // exist.
    page.Done();
    cGameEngine::Done();
    tLayerTest<RenderTest>::TearDown();
  }
  static void Subscriber(sEvent* event) {
    if (event->id == EV_SYS_INIT) cGameEngine::SubscribeToEvent(EV_MENU_CLICK);
  }
  // Empties the mailbox and returns how many events it held, so a count covers the time since the
  // last call.
  int TakeClicks() {
    cMailbox& box = cGameEngine::Mailbox[task];
    int n = 0;
    while (box.GetEvent()) ++n;
    return n;
  }

  sScrollBarDesc BarDesc(const char* name, int maxValue, float w, float h) {
    sScrollBarDesc d{};
    CopyTextField(d.name, name);
    CopyTextField(d.group, "NULL");
    d.width = w;
    d.height = h;
    d.maxValue = maxValue;
    d.visible = 1;
    d.color = 0xFFFFFFFF;
    d.layer = layer;
    d.page = &page;
    d.area.Set(50, -50, 0);
    d.buttonsPos.Set(0, 400, 0);
    return d;
  }
  cScrollBar* VBar(int positions, float h = 100, float w = 12, const char* name = "VS") {
    sScrollBarDesc d = BarDesc(name, positions, w, h);
    return static_cast<cScrollBar*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_SCROLLBAR, &d));
  }
  // maximum is one past the last value and the bar starts at minimum, so HBar(10, 20) runs from 10
  // to 19.
  cHScrollBar* HBar(int minimum, int maximum, float w = 100, float h = 12) {
    sScrollBarDesc d = BarDesc("HS", maximum, w, h);
    d.minValue = d.value = minimum;
    return static_cast<cHScrollBar*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_H_SCROLLBAR, &d));
  }
  sListBoxDesc ListDesc(int rows, float height, const char* scrollBar = "") {
    sListBoxDesc d{};
    CopyTextField(d.name, "List");
    CopyTextField(d.fontFile, "font.fa");
    CopyTextField(d.group, "NULL");
    // The widths add up to the list width, 4 + 3 + 3 = 10, with one pair for each of the three
    // columns.
    CopyTextField(d.columnsSize, "4 L 3 C 3 R");
    CopyTextField(d.scrollBarName, scrollBar);
    d.width = 10;
    d.height = height;
    d.fontSize = 1;
    d.rows = rows;
    d.columns = 3;
    d.page = &page;
    d.textLayer = d.grLayer = layer;
    d.color = 0xFF404040;
    d.hiColor = 0xFFFFFFFF;
    d.sortedColumn = -1;
    d.visible = d.enabled = 1;
    return d;
  }
  cListBox* List(const sListBoxDesc& d) {
    return static_cast<cListBox*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_LISTBOX, &d));
  }
  // One press (state 3 after 0) and its release through the page's button pass, at the pointer.
  void Press(float x, float y) {
    // The pointer is kept both in the globals, which Frame also sets, and in the page, so the two
    // must agree.
    MenuMouseX = page.mouseX = x;
    MenuMouseY = page.mouseY = y;
    MouseButtonState = 3;
    page.OnMouseButton(x, y, 3, 0, 0);
  }
  void Release() {
    MouseButtonState = 0;
    page.OnMouseButton(0, 0, 0, 0, 0);
  }

  cMenuPage page;
  cLayer* layer = nullptr;
  // Menu units per screen pixel: a pixel distance times sx or sy gives menu units.
  float sx = 1, sy = 1;
  int task = 0;
};

}  // namespace test
