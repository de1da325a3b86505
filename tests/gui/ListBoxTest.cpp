// List boxes: adding and refusing rows, column and text bounds, sorting, the linked scroll bar, picking rows with
// the mouse and double clicks, the server filter with hostile rows, drawing, and "listbox" blocks.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/MenuControll.h"
#include "kernel/Input.h"
#include "platform/win/Clock.h"
#include "tests/gui/ScrollFixture.h"

namespace {

class ListBoxTest : public test::cScrollPageTest {
 protected:
  static std::string Row(std::initializer_list<std::string> columns) {
    std::string row;
    for (const std::string& c : columns) row += "\"" + c + "\" ";
    return row;
  }
  static std::vector<std::string> Column(const cListBox* list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, column));
    return out;
  }
  // The pointer on line l of a list at the origin with lines one unit apart.
  void PointAtLine(int l) {
    MenuMouseX = page.mouseX = 5;
    MenuMouseY = page.mouseY = -static_cast<float>(l);
  }
};

TEST_F(ListBoxTest, RowsAreRefusedCutAndBounded) {
  cListBox* list = List(ListDesc(3, 3));
  struct sCase {
    std::string row;
    int added;
  } cases[] = {{Row({"ALPHA", "1/8"}), 1}, {Row({"alpha", "2/8"}), 0}, {Row({"alpha2"}), 1}, {"", 0}, {"   ", 0}};
  for (const sCase& c : cases) EXPECT_EQ(list->AddItem(c.row.c_str(), "", 0, 1, 1), c.added) << c.row;
  EXPECT_EQ(list->GetItemCount(), 2);

  std::string many;
  for (int i = 0; i < 20; ++i) many += "c" + std::to_string(i) + " ";
  ASSERT_EQ(list->AddItem(many.c_str(), "", 7, 1, 1), 1);
  EXPECT_STREQ(list->GetItemText(2, 14), "c14");
  EXPECT_STREQ(list->GetItemText(2, 15), "") << "20 tokens keep 15 columns";

  // Hostile server rows: 16 columns of 400 characters and a 400-character tag are cut to their fields.
  const std::string wide(400, 'w');
  std::string hostile = "\"h" + wide + "\" ";
  for (int i = 1; i < 16; ++i) hostile += "\"" + wide + "\" ";
  ASSERT_EQ(list->AddItem(hostile.c_str(), wide.c_str(), 9, 1, 1), 1);
  EXPECT_EQ(std::string(list->GetItemText(3, 0)).size(), 255u);
  EXPECT_EQ(std::string(list->GetItemText(3, 14)).size(), 255u);
  EXPECT_EQ(std::string(list->GetItemTag(3)).size(), 255u);

  // Indices and columns from callers are bounded.
  EXPECT_STREQ(list->GetItemText(0, -1), "");
  EXPECT_STREQ(list->GetItemText(99, 0), "");
  EXPECT_STREQ(list->GetItemText(-1, 0), "") << "no selection";
  EXPECT_EQ(list->GetItemValue(99), -1);
  list->SetItemText(0, 15, "x");
  list->SetItemTextByValue(7, -2, "x");
  list->SetItemText(0, 1, wide.c_str());
  EXPECT_EQ(std::string(list->GetItemText(0, 1)).size(), 255u);
  EXPECT_EQ(list->FindItem(15, "ALPHA"), nullptr);
  EXPECT_NE(list->FindItem(0, "ALPHA"), nullptr);
  list->MarkItem(20, "ALPHA", 0);
  list->ShowItem(-1, "ALPHA", 0);
  EXPECT_EQ(list->SelectByText("ALPHA", 40), 0);
  EXPECT_EQ(list->SelectByText("alpha2", 0), 1);
  EXPECT_EQ(list->GetSelected(), 1);
  EXPECT_STREQ(list->GetItemText(-1, 0), "alpha2");

  // SetItem replaces the first columns and keeps the rest.
  list->SetItem(2, "\"first\"", "t", 1);
  EXPECT_STREQ(list->GetItemText(2, 0), "first");
  EXPECT_STREQ(list->GetItemText(2, 1), "c1");
  EXPECT_STREQ(list->GetItemTag(2), "t");
}

TEST_F(ListBoxTest, SortSkipsBlanksAndToggles) {
  cListBox* list = List(ListDesc(3, 3));
  list->AddItem(Row({"1", "b", "y"}).c_str(), "", 0, 1, 0);
  list->AddItem(Row({"2", " a", "z"}).c_str(), "", 0, 1, 0);
  list->AddItem(Row({"3", "Z", "x"}).c_str(), "", 0, 1, 0);
  struct sStep {
    int column;
    bool byColumn;
    std::vector<std::string> order;  // column 0 after the step
  } steps[] = {{1, false, {"3", "2", "1"}}, {1, true, {"1", "2", "3"}}, {1, true, {"3", "2", "1"}},
               {2, true, {"3", "1", "2"}},  {20, true, {"3", "1", "2"}}, {-1, false, {"3", "1", "2"}}};
  for (const sStep& s : steps) {
    if (s.byColumn)
      list->SortByColumn(s.column);
    else
      list->Sort(s.column);
    EXPECT_EQ(Column(list, 0), s.order) << s.column;
  }
  EXPECT_EQ(list->GetSortColumn(), 2);
  EXPECT_EQ(list->IsAscending(), 1);
  // A sorted list sorts new rows in.
  list->AddItem(Row({"0", "q", "a"}).c_str(), "", 0, 1, 1);
  EXPECT_EQ(list->GetItemText(0, 0), std::string("0"));
  EXPECT_STREQ(list->GetLabel(0, 0)->GetCaption(), "0");
  // A sorted column from a description outside 0..14 leaves the list unsorted.
  sListBoxDesc d = ListDesc(3, 3);
  d.sortedColumn = 99;
  CopyTextField(d.name, "Other");
  EXPECT_EQ(List(d)->GetSortColumn(), -1);
}

TEST_F(ListBoxTest, ScrollBarMaximumAndWheel) {
  cScrollBar* bar = VBar(5, 100, 12, "VS");
  struct sCase {
    int rows, lines, maximum;
  } cases[] = {{25, 10, 16}, {8, 10, 1}, {10, 10, 1}, {11, 10, 2}};
  for (const sCase& c : cases) {
    sListBoxDesc d = ListDesc(c.lines, static_cast<float>(c.lines), "VS");
    cListBox* list = List(d);
    ASSERT_EQ(list->GetScrollBar(), bar);
    for (int i = 0; i < c.rows; ++i) list->AddItem(Row({"r" + std::to_string(i)}).c_str(), "", i, 1, 1);
    EXPECT_EQ(bar->GetMaxValue(), c.maximum) << c.rows;
    page.Remove(page.FindByName("List"));
  }
  cListBox* list = List(ListDesc(10, 10, "VS"));
  for (int i = 0; i < 25; ++i) list->AddItem(Row({"r" + std::to_string(100 + i)}).c_str(), "", i, 1, 1);
  PointAtLine(2);
  MouseWheel = -120;
  list->Process(0, 0);
  EXPECT_EQ(bar->GetValue(), 1);
  list->Process(0, 0);
  EXPECT_EQ(list->GetTopRow(), 1) << "the list follows its bar";
  EXPECT_STREQ(list->GetLabel(0, 0)->GetCaption(), "r101");
  // Scrolled by one: the pointer's line 2 picks row 3, and the bar is drawn on line 2.
  MouseWheel = 0;
  Press(MenuMouseX, MenuMouseY);
  EXPECT_EQ(list->GetSelected(), 3);
  EXPECT_FLOAT_EQ(list->GetBar()->GetPosition().y, -2.0f);
  Release();
  // Scrolled on by the bar, the selection bar stays with its row; scrolled past the row, it hides.
  list->Process(0, 0);  // the wheel at rest
  struct sScrolled {
    int top;
    float y;
    bool shown;
  } scrolled[] = {{2, -1.0f, true}, {5, 2.0f, false}};
  for (const sScrolled& s : scrolled) {
    bar->SetValue(s.top);
    list->Process(0, 0);
    ASSERT_EQ(list->GetTopRow(), s.top);
    EXPECT_FLOAT_EQ(list->GetBar()->GetPosition().y, s.y) << s.top;
    EXPECT_EQ(list->IsBarShown() != 0, s.shown) << s.top;
  }
  // A list naming no element of the page has no bar.
  sListBoxDesc lost = ListDesc(3, 3, "Nobody");
  CopyTextField(lost.name, "Lost");
  EXPECT_EQ(List(lost)->GetScrollBar(), nullptr);
}

TEST_F(ListBoxTest, PressesAndDoubleClicks) {
  cListBox* list = List(ListDesc(3, 3));
  list->AddItem(Row({"a"}).c_str(), "", 0, 1, 1);
  list->AddItem(Row({"b"}).c_str(), "", 0, 0, 1);  // not selectable
  list->AddItem(Row({"c"}).c_str(), "", 0, 1, 1);

  PointAtLine(1);
  Press(MenuMouseX, MenuMouseY);
  EXPECT_EQ(list->GetEvent(), MENU_EVENT_NONE) << "an unselectable row raises nothing";
  EXPECT_EQ(list->IsBarShown(), 0);
  Release();

  PointAtLine(2);
  Press(MenuMouseX, MenuMouseY);
  EXPECT_EQ(list->GetEvent(), MENU_EVENT_CHANGED);
  EXPECT_EQ(list->GetSelected(), 2);
  EXPECT_EQ(list->IsBarShown(), 1);
  EXPECT_FLOAT_EQ(list->GetBar()->GetPosition().y, -2.0f);
  Release();
  // A press on the unselectable row keeps the selection that the bar shows.
  PointAtLine(1);
  Press(MenuMouseX, MenuMouseY);
  EXPECT_EQ(list->GetSelected(), 2);
  EXPECT_EQ(list->IsBarShown(), 1);
  EXPECT_FLOAT_EQ(list->GetBar()->GetPosition().y, -2.0f);
  Release();

  PointAtLine(0);
  TakeClicks();
  page.OnDoubleClick();
  EXPECT_EQ(list->GetEvent(), MENU_EVENT_DOUBLE_CLICK);
  EXPECT_EQ(TakeClicks(), 1);
  Press(MenuMouseX, MenuMouseY);
  EXPECT_EQ(list->GetEvent(), MENU_EVENT_DOUBLE_CLICK) << "survives the press that follows";
  Release();

  PointAtLine(5);  // below the rows: nothing
  list->SetEvent(MENU_EVENT_NONE);
  page.OnDoubleClick();
  EXPECT_EQ(list->GetEvent(), MENU_EVENT_NONE);
  EXPECT_EQ(TakeClicks(), 0);
}

// The button states of successive reads reach the rows as a click however fast it was: a quick press and release
// between two reads reads as pressed, then released, and is never seen held.
TEST_F(ListBoxTest, AClickBetweenTwoReadsIsNotLost) {
  cListBox* list = List(ListDesc(3, 3));
  for (const char* name : {"a", "b", "c"}) list->AddItem(Row({name}).c_str(), "", 0, 1, 1);
  struct sCase {
    const char* what;
    std::vector<int> reads;
    int selected;
  } cases[] = {{"held", {1, 3, 3, 2, 0}, 1},
               {"quick", {1, 2, 0}, 1},
               {"quick twice", {1, 2, 0, 1, 2, 0}, 1},
               {"pressed, never released yet", {1}, -1}};
  for (const sCase& c : cases) {
    list->SetSelected(-1);
    list->SetEvent(MENU_EVENT_NONE);
    PointAtLine(1);
    for (int state : c.reads) {
      MouseButtonState = state;
      page.OnMouseButton(MenuMouseX, MenuMouseY, state, 0, 0);
    }
    EXPECT_EQ(list->GetSelected(), c.selected) << c.what;
    EXPECT_EQ(list->GetEvent(), c.selected < 0 ? MENU_EVENT_NONE : MENU_EVENT_CHANGED) << c.what;
    Release();
  }
}

// The pointer is read several times a frame: a click whose press and release both fell within one frame leaves the
// frame reading the button released or up, and the count of presses alone shows it. The frame's pages still get it.
TEST_F(ListBoxTest, AClickWithinOneFrameIsNotLost) {
  cListBox* list = List(ListDesc(3, 3));
  for (const char* name : {"a", "b", "c"}) list->AddItem(Row({name}).c_str(), "", 0, 1, 1);
  struct sCase {
    const char* what;
    int frameState;
    int presses;
    int selected;
  } cases[] = {{"pressed and released within the frame", KEY_STATE_UP, 1, 1},
               {"released at the frame's last read", KEY_STATE_RELEASED, 1, 1},
               {"no press since the last frame", KEY_STATE_UP, 0, -1}};
  for (const sCase& c : cases) {
    list->SetSelected(-1);
    list->SetEvent(MENU_EVENT_NONE);
    PointAtLine(1);
    unsigned seen = MousePressSerial;
    MousePressSerial += unsigned(c.presses);
    MouseButtonState = c.frameState;
    int states[2];
    const int n = FrameButtonStates(&seen, states);
    for (int i = 0; i < n; ++i) page.OnMouseButton(MenuMouseX, MenuMouseY, states[i], 0, 0);
    EXPECT_EQ(list->GetSelected(), c.selected) << c.what;
    EXPECT_EQ(seen, MousePressSerial) << c.what;
    // The next frame reads the button up: no second click.
    list->SetEvent(MENU_EVENT_NONE);
    MouseButtonState = KEY_STATE_UP;
    for (int i = 0, m = FrameButtonStates(&seen, states); i < m; ++i)
      page.OnMouseButton(MenuMouseX, MenuMouseY, states[i], 0, 0);
    EXPECT_EQ(list->GetEvent(), MENU_EVENT_NONE) << c.what;
    Release();
  }
}

// A page that rests away from the origin (its slide ends there) shifts where the rows are drawn: a press picks the
// row drawn under the pointer, as the hover test sees it.
TEST_F(ListBoxTest, PressPicksTheRowWhereAnOffsetPageDrawsIt) {
  cListBox* list = List(ListDesc(3, 3));
  for (const char* name : {"a", "b", "c"}) list->AddItem(Row({name}).c_str(), "", 0, 1, 1);
  page.SetOffset(2, -1, 0);
  PointAtLine(1);
  MenuMouseX = page.mouseX += 2;
  MenuMouseY = page.mouseY -= 1;
  EXPECT_EQ(list->HitTest(MenuMouseX, MenuMouseY), 1);
  Press(MenuMouseX, MenuMouseY);
  EXPECT_EQ(list->GetEvent(), MENU_EVENT_CHANGED);
  EXPECT_EQ(list->GetSelected(), 1);
  EXPECT_EQ(list->IsBarShown(), 1);
  Release();
}

// The keyboard on a page: the list takes Up and Down while it has the focus, leaves them to the page at its ends,
// and Return acts as a double click; Tab walks the focus out of it.
TEST_F(ListBoxTest, KeysMoveTheSelectionAndEnterActsAsADoubleClick) {
  platform::UseManualClock(1000);
  cScrollBar* bar = VBar(5, 100, 12, "VS");
  cListBox* list = List(ListDesc(3, 3, "VS"));
  sListBoxDesc otherDesc = ListDesc(3, 3);
  CopyTextField(otherDesc.name, "Other");
  List(otherDesc);
  for (int i = 0; i < 5; ++i) list->AddItem(Row({"r" + std::to_string(i)}).c_str(), "", i, i == 1 ? 0 : 1, 1);
  page.SetFocusByName("List");
  ASSERT_TRUE(list->HasFocus());
  TakeClicks();
  auto key = [&](int k) {
    std::memset(cInput::PreKeys, 0, sizeof cInput::PreKeys);
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    cInput::Keys[k] = 0x80;
    page.OnKeyDown();
    std::memcpy(cInput::PreKeys, cInput::Keys, sizeof cInput::Keys);
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    page.OnKeyUp();
    std::memset(cInput::PreKeys, 0, sizeof cInput::PreKeys);
    platform::AdvanceManualClock(200);
  };
  struct sCase {
    int key;
    int selected, top, event, clicks;
    bool listFocused;
  } cases[] = {
      {DIK_DOWN, 0, 0, MENU_EVENT_CHANGED, 0, true},    // nothing selected: the first row
      {DIK_DOWN, 2, 0, MENU_EVENT_CHANGED, 0, true},    // the unselectable row is passed over
      {DIK_DOWN, 3, 1, MENU_EVENT_CHANGED, 0, true},    // scrolled into view
      {DIK_DOWN, 4, 2, MENU_EVENT_CHANGED, 0, true},
      {DIK_DOWN, 4, 2, MENU_EVENT_NONE, 0, false},      // the last row: the page moves its focus on
      {DIK_UP, 4, 2, MENU_EVENT_NONE, 0, true},         // and back
      {DIK_UP, 3, 2, MENU_EVENT_CHANGED, 0, true},
      {DIK_UP, 2, 2, MENU_EVENT_CHANGED, 0, true},
      {DIK_UP, 0, 0, MENU_EVENT_CHANGED, 0, true},
      {DIK_RETURN, 0, 0, MENU_EVENT_DOUBLE_CLICK, 1, true},
      {DIK_NUMPADENTER, 0, 0, MENU_EVENT_DOUBLE_CLICK, 1, true},
      {DIK_TAB, 0, 0, MENU_EVENT_NONE, 0, false},
      {DIK_RETURN, 0, 0, MENU_EVENT_NONE, 0, false},    // without the focus the list ignores keys
      {DIK_DOWN, 0, 0, MENU_EVENT_NONE, 0, true},       // the page brings the focus back
  };
  int step = 0;
  for (const sCase& c : cases) {
    list->SetEvent(MENU_EVENT_NONE);
    key(c.key);
    EXPECT_EQ(list->GetSelected(), c.selected) << step;
    EXPECT_EQ(list->GetTopRow(), c.top) << step;
    EXPECT_EQ(bar->GetValue(), c.top) << step;
    if (c.event != MENU_EVENT_NONE) EXPECT_EQ(list->GetEvent(), c.event) << step;
    if (c.event == MENU_EVENT_NONE)  // the focus events of the walk may be there
      EXPECT_TRUE(list->GetEvent() != MENU_EVENT_CHANGED && list->GetEvent() != MENU_EVENT_DOUBLE_CLICK) << step;
    EXPECT_EQ(TakeClicks(), c.clicks) << step;
    EXPECT_EQ(list->HasFocus(), c.listFocused) << step;
    EXPECT_EQ(list->IsBarShown(), 1) << step;
    EXPECT_FLOAT_EQ(list->GetBar()->GetPosition().y, -static_cast<float>(c.selected - c.top)) << step;
    ++step;
  }
  EXPECT_STREQ(list->GetLabel(0, 0)->GetCaption(), "r0");
}

TEST_F(ListBoxTest, SelectionRemovalAndDrawing) {
  cListBox* list = List(ListDesc(3, 3));
  list->SetSelected(1);
  EXPECT_EQ(list->GetSelected(), -1) << "no rows";
  for (const char* r : {"a", "b", "c"}) list->AddItem(Row({r, "x"}).c_str(), "", 0, 1, 1);
  struct sCase {
    int set, expect;
  } cases[] = {{3, 2}, {-5, -1}, {1, 1}};
  for (const sCase& c : cases) {
    list->SetSelected(c.set);
    EXPECT_EQ(list->GetSelected(), c.expect) << c.set;
  }
  // Drawn: the bar while enabled; a disabled list draws its rows only.
  cLayerManager::BeginFrame();
  list->Process(0, 0);
  const int enabled = cLayerManager::GetStagedVertexCount();
  list->SetEnabled(false);
  cLayerManager::BeginFrame();
  list->Process(0, 0);
  const int disabled = cLayerManager::GetStagedVertexCount();
  EXPECT_GT(disabled, 0);
  EXPECT_EQ(enabled - disabled, 6) << "one quad for the bar";
  list->SetEnabled(true);

  list->RemoveItem(1);
  EXPECT_EQ(list->GetSelected(), -1);
  EXPECT_EQ(list->IsBarShown(), 0);
  EXPECT_FALSE(list->GetBar()->IsVisible());
  list->SetSelected(1);
  list->RemoveItem(0);
  EXPECT_EQ(list->GetSelected(), 1) << "a higher selection is not shifted";
  list->RemoveItem(7);
  EXPECT_EQ(list->GetItemCount(), 1);
  list->Clear();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_STREQ(list->GetLabel(0, 0)->GetCaption(), "");
}

TEST_F(ListBoxTest, ServerFilterWithHostileRows) {
  cListBox* list = List(ListDesc(10, 10));
  const std::vector<std::string> rows = {
      Row({"empty", "0/8", "VORN"}),  Row({"miss", "3/8", "MISS"}),  Row({"tdm", "2/8", "TDM"}),
      Row({"full", "8/8", "VORN"}),   Row({"some", "3/8", "VORN"}),  Row({"noslash", "12", "VORN"}),
      Row({"digits", "12345678901234567890/12399999999999999999", "VORN"}), Row({"bare", "", "VORN"}),
      Row({"slash", "/", "VORN"})};
  for (const std::string& r : rows) ASSERT_EQ(list->AddItem(r.c_str(), "", 0, 1, 1), 1) << r;
  list->SetSelected(0);
  list->SetFilter(-1, 0);
  list->SetFilter(LIST_FILTER_VORN | LIST_FILTER_EMPTY, 1);
  EXPECT_EQ(list->GetFilter(), 0x09);
  std::vector<std::string> shown;
  for (sListBoxItem* item = list->GetItem(0); item; item = item->next)
    if (item->visible) shown.push_back(item->columns[0]);
  // Counts are compared on three characters; a row without "/" is never full.
  const std::vector<std::string> expected = {"empty", "some", "noslash", "bare"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(list->GetSelected(), -1);
  EXPECT_STREQ(list->GetLabel(1, 0)->GetCaption(), "some");
  // The filter runs again for new rows.
  list->AddItem(Row({"later", "1/8", "TDM"}).c_str(), "", 0, 1, 1);
  EXPECT_EQ(list->FindItem(0, "later")->visible, 0);
  list->SetFilter(LIST_FILTER_TDM | LIST_FILTER_FULL, 1);
  EXPECT_EQ(list->FindItem(0, "later")->visible, 1);
  EXPECT_EQ(list->FindItem(0, "full")->visible, 1);
}

// On a page whose labels are centred (`label_vertical_align 1`, as the front end's pages are), a press anywhere
// on a row's drawn text picks that row, and the bar is drawn centred on the text.
TEST_F(ListBoxTest, PressOnTheDrawnTextPicksItsRowAndTheBarCoversIt) {
  test::WriteFile("page.dat",
                  "INC_BEGIN\n label_vertical_align 1\n"
                  " listbox Servers text_layer L gr_layer L fontattrib_file_name font.fa x_pos -2 y_pos 3"
                  " width 8 height 10.6 rows 12 text_y_offset 0.1 columns 2 columnssize \"5 L 3 C\"\n"
                  "  items { }\n }\nEND\n");
  cMenuControll controll;
  controll.LoadMenu("page.dat", &page);
  auto* list = dynamic_cast<cListBox*>(page.FindByName("Servers")->element);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(page.GetLabelAlignDefault(), 1);
  for (const char* name : {"alpha", "bravo", "charlie"}) list->AddItem(Row({name, "1/8"}).c_str(), "", 0, 1, 1);
  // The vertical span in menu units of what one draw call stages (staged in pixels up from the screen's bottom).
  auto span = [](auto draw) {
    cLayerManager::BeginFrame();
    draw();
    const sMenuVertex* v = cLayerManager::GetStagedVertices();
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < cLayerManager::GetStagedVertexCount(); ++i) {
      lo = std::min(lo, v[i].y);
      hi = std::max(hi, v[i].y);
    }
    return std::pair<float, float>{test::UnitsY(lo - 300), test::UnitsY(hi - 300)};
  };
  for (int row : {0, 2}) {
    const auto text = span([&] { list->GetLabel(row, 0)->Render(0, 0, 0); });
    ASSERT_LT(text.first, text.second) << row;
    for (float share : {0.1f, 0.5f, 0.9f}) {
      list->SetSelected(-1);
      Press(1, text.first + share * (text.second - text.first));
      EXPECT_EQ(list->GetSelected(), row) << row << " at " << share << " of the text's height";
      Release();
    }
    const auto bar = span([&] { list->GetBar()->Render(); });
    EXPECT_NEAR((bar.first + bar.second) / 2, (text.first + text.second) / 2, 0.05f) << row;
  }
}

TEST_F(ListBoxTest, BlocksLoadLinkAndDraw) {
  test::WriteFile("page.dat",
                  "INC_BEGIN\n layer L2 texture atlas.tga shader \"shaders\\\\halvo_pr.shd \" visible 1 }\n"
                  " scrollbar Bar layer L2 x_pos 6 y_pos 0 width 12 height 100 maxvalue 100000 buttonsulpos 0,400\n"
                  "  base { 1 2\n  0 0 16 16 255 -1 -1\n  0 16 16 32 255 -1 -1\n  }\n }\n"
                  " listbox Servers text_layer L2 gr_layer L2 fontattrib_file_name font.fa x_pos 0 y_pos 0"
                  " width 5 height 4 rows 4 columns 3 columnssize \"2 L 1 C 1 R\" scrollbar Bar\n"
                  "  items {\n  header \"Name Players Mode\"\n  @\"Vorn One\" \"3/8\" \"VORN\"@ 1\n"
                  "  @\"Miss Two\" \"0/8\" \"MISS\"@ 0\n  }\n }\n"
                  " listbox NoRows text_layer L2 fontattrib_file_name font.fa height 4 items { }\n }\n"
                  " { label Value layer L2 fontattrib_file_name font.fa }\n"
                  " h_scrollbar Volume layer L2 width 100 height 12 minvalue 2 maxvalue 9 value 5 label Value\n"
                  "  base { 0 0 }\n }\n"
                  "END\n");
  cMenuControll controll;
  controll.LoadMenu("page.dat", &page);
  auto* list = dynamic_cast<cListBox*>(page.FindByName("Servers")->element);
  auto* bar = dynamic_cast<cScrollBar*>(page.FindByName("Bar")->element);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(list->GetScrollBar(), bar);
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_STREQ(list->GetItemText(0, 0), "Vorn One");
  EXPECT_STREQ(list->GetItemText(1, 2), "MISS");
  EXPECT_STREQ(list->GetColumnsSize(), "2 L 1 C 1 R");
  EXPECT_EQ(list->GetLabel(0, 2)->GetAlign(), 2);
  EXPECT_EQ(bar->GetMaxValue(), 1);
  EXPECT_EQ(bar->GetBase()->GetRows(), 2);
  auto* bare = dynamic_cast<cListBox*>(page.FindByName("NoRows")->element);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetRowCount(), 1);
  EXPECT_FLOAT_EQ(bare->GetRowHeight(), 4.0f) << "no rows: one line";
  auto* volume = dynamic_cast<cHScrollBar*>(page.FindByName("Volume")->element);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->GetValue(), 5);
  EXPECT_EQ(volume->GetMaxValue(), 8);
  EXPECT_STREQ(dynamic_cast<cLabel*>(page.FindByName("Value")->element)->GetCaption(), "5");

  ASSERT_EQ(render->BeginFrame(CLEAR_TARGET, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
  page.Process(0, 0, 0);
  EXPECT_GT(rec->draws.size(), 0u);
}

}  // namespace
