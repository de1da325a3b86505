// The menu editor and its property panel on the scripted dialogs: the lists and filters, insert, duplicate,
// delete and reorder, the overlay page, the panel's rows, edits, scrolling, choosers and text entry dialog.
#include <filesystem>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/EditorField.h"
#include "gui/Frame.h"
#include "gui/HScrollBar.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MenuControll.h"
#include "gui/MenuDescriptionWriter.h"
#include "gui/MenuEditor.h"
#include "gui/MenuEditorTemplates.h"
#include "gui/MenuElementFactory.h"
#include "gui/MenuPage.h"
#include "gui/PropertiesPanel.h"
#include "gui/ScrollBar.h"
#include "kernel/Variables.h"
#include "platform/dialog/DialogTemplate.h"
#include "platform/dialog/ScriptedDialogs.h"
#include "tests/gui/LayerFixture.h"

namespace {

using platform::dialog::cScriptedDialogs;

// Runs the real editor code against dialogs driven by script, with no user. SetUp builds an edited
// page with one layer and an empty overlay page, publishes both through globals and creates the
// two windows. A test then adds elements, refills the lists, selects by name and clicks, types or
// chooses; results are read back from the controls, the page and the editor's globals. Elements
// added straight to the page reach the lists through FillEditorElementLists, so that call comes
// before Select. Answers for choosers and modal dialogs must be queued before the click that opens
// them.
class MenuEditorTest : public test::tLayerTest<RenderTest> {
 protected:
  // The globals and both pages have to be ready before CreateMenuEditor. A failed ASSERT here
  // makes gtest skip the test body, but TearDown still runs.
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    StartLayers();
    test::WriteCurve("fv/menu/slide.fv");
    test::WriteCurve("fv/Menu/flash.fv");
    test::WriteLayerTexture("atlas.tga", 256, 128, 0xFFFFFFFF);
    cVariables::SetPtr("Global_WIN32_hInstance", reinterpret_cast<void*>(uintptr_t{0x4000}));
    page.Init();
    page.SetName("Edited");
    overlay.Init();
    overlay.SetName("Editor");
    atlas = page.AddLayer(test::LayerDesc("Atlas", "atlas.tga"));
    CurrentMenuPage = &page;
    MenuEditorPage = &overlay;
    CreateMenuEditor();
    ASSERT_NE(EditorDialogWindow, nullptr);
    ASSERT_NE(PropertiesWindow, nullptr);
    // A shorthand for the editor window, used by the helpers; it is as valid as the global it was
    // copied from.
    dialog = EditorDialogWindow;
    FillEditorElementLists();
  }
  // Undoes SetUp from the outside in: the windows go first and their pending messages are
  // delivered while the pages still exist, then the pages are closed, then the globals are cleared
  // so the next test starts with no page and both modes off.
  void TearDown() override {
    DestroyWindow(EditorDialogWindow);
    EditorDialogWindow = nullptr;
    DestroyPropertiesWindow();
    platform::dialog::DeliverMessages();
    page.Done();
    overlay.Done();
    CurrentMenuPage = MenuEditorPage = EditedMenuPage = nullptr;
    MenuEditorMode = EditorTextureMode = 0;
    platform::dialog::ClearDialogTemplates();
    test::tLayerTest<RenderTest>::TearDown();
  }
  // Reads a combo box back through window messages, in list order. CB_GETLBTEXT carries no buffer
  // size, so an entry has to fit in 1023 characters.
  std::vector<std::string> Items(int id) const {
    std::vector<std::string> out;
    // A control that cannot answer gives CB_ERR, -1, and the loop then yields an empty list.
    const LRESULT n = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char buffer[1024] = {};
      SendDlgItemMessage(dialog, id, CB_GETLBTEXT, WPARAM(i), LPARAM(buffer));
      out.push_back(buffer);
    }
    return out;
  }
  // Finds the first entry that matches exactly, letter case included, or returns -1.
  int IndexOf(int id, const std::string& name) const {
    const auto items = Items(id);
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == name) return static_cast<int>(i);
    return -1;
  }
  // Chooses the element in the Objects list as a user would.
  void Select(const std::string& name) {
    // An ASSERT in a helper leaves just the helper: the failure is recorded, but the calling test
    // goes on.
    const int i = IndexOf(IDC_EDITOR_OBJECTS, name);
    ASSERT_GE(i, 0) << name;
    ASSERT_TRUE(scripted.Choose(dialog, IDC_EDITOR_OBJECTS, i));
  }
  // Walks the page's linked list from its head, so the result shows the order of the elements as
  // well as their names.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const sMenuNode* n = page.head; n; n = n->next) out.push_back(n->element->GetName());
    return out;
  }
  // Returns null when the page has no element of that name, which the tests use to prove a
  // removal.
  cMenuObject* Element(const char* name) const {
    const sMenuNode* n = page.FindByName(name);
    return n ? n->element : nullptr;
  }
  // Looks the field up at the time of the call, because the panel's rows change with the
  // selection. The component picks one control of a row, such as x or y of a position.
  cEditorField* Field(const char* key, int component = 0) const { return FindPropertyField(key, component); }
  // Types into a field of the panel as a user would.
  void TypeInto(const char* key, int component, const char* text) {
    // The text goes through the control's id in the panel window, so the panel's own edit handling
    // applies it to the element.
    cEditorField* f = Field(key, component);
    ASSERT_NE(f, nullptr) << key << component;
    ASSERT_TRUE(scripted.Type(PropertiesWindow, f->GetId(), text));
  }
  // Used for the controls that open something: in the "Color" row component 0 holds the text and
  // component 1 opens the chooser.
  void ClickField(const char* key, int component) {
    cEditorField* f = Field(key, component);
    ASSERT_NE(f, nullptr) << key << component;
    ASSERT_TRUE(scripted.Click(PropertiesWindow, f->GetId()));
  }
  // Adds a visible, opaque image of 100 x 50 that uses 64 x 32 of the atlas. The remaining fields
  // stay zero, its position among them, which the panel shows as 400, 300. The lists are not
  // refilled here.
  cImage* AddImage(const char* name) {
    sImageDesc d{};
    CopyTextField(d.name, name);
    CopyTextField(d.group, "NULL");
    d.texBottomRight.Set(64, 32, 0);
    d.width = 100;
    d.height = 50;
    d.opacity = 255;
    d.visible = 1;
    d.layer = atlas;
    d.clipRect[0] = -50, d.clipRect[1] = 50, d.clipRect[2] = 50, d.clipRect[3] = -50;
    return page.AddImage(d);
  }

  // Answers the dialogs in place of a user. As a member it is constructed before SetUp creates the
  // editor windows.
  cScriptedDialogs scripted;
  cMenuPage page, overlay;
  // Created by the page in SetUp; the tests use it as the layer of most elements they add and
  // never delete it.
  cLayer* atlas = nullptr;
  HWND dialog = nullptr;
};

TEST_F(MenuEditorTest, ListsFollowTheFiltersAndRefreshDoesNotRepeat) {
  AddImage("Picture");
  FillEditorElementLists();
  // The layer and the image both appear among the objects, but a layer is not offered as a parent,
  // and the parent list starts with an empty entry that stands for no parent.
  EXPECT_EQ(Items(IDC_EDITOR_OBJECTS), (std::vector<std::string>{"Atlas", "Picture"}));
  EXPECT_EQ(Items(IDC_EDITOR_PARENT), (std::vector<std::string>{"", "Picture"}));
  EXPECT_EQ(Items(IDC_EDITOR_LAYER), (std::vector<std::string>{"Atlas"}));
  // Two refreshes in a row would show four objects if the lists were not emptied before they are
  // filled.
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_REFRESH));
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_REFRESH));
  EXPECT_EQ(Items(IDC_EDITOR_OBJECTS).size(), 2u);
  EXPECT_EQ(Items(IDC_EDITOR_MONITOR), (std::vector<std::string>{""}));
  // The two filters act on the Objects list alone: with both off it is empty, while Parent keeps
  // its two entries and Layer its one.
  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_LIST_LAYERS, false));
  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_LIST_OTHERS, false));
  EXPECT_TRUE(Items(IDC_EDITOR_OBJECTS).empty());
  EXPECT_EQ(Items(IDC_EDITOR_PARENT).size(), 2u);
  EXPECT_EQ(Items(IDC_EDITOR_LAYER).size(), 1u);
}

TEST_F(MenuEditorTest, InsertNamesDeleteAndReorder) {
  // New elements take the lowest free number after the type's name, so two inserts give Image0 and
  // Image1.
  ASSERT_TRUE(scripted.Menu(dialog, IDM_INSERT_IMAGE));
  ASSERT_TRUE(scripted.Menu(dialog, IDM_INSERT_IMAGE));
  ASSERT_NE(Element("Image0"), nullptr);
  ASSERT_NE(Element("Image1"), nullptr);
  EXPECT_EQ(Element("Image1")->runtimeCreated, 0);  // the writer saves it
  const size_t before = Names().size();
  ASSERT_TRUE(scripted.Menu(dialog, IDM_INSERT_HSCROLLBAR));  // no action
  EXPECT_EQ(Names().size(), before);

  Select("Image0");
  {
    // Answers Yes to the confirmation and records it. The block limits the recorder to this one
    // deletion.
    test::cBoxRecorder boxes(IDYES);
    ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_DELETE));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Are You Sure???");
    EXPECT_EQ(boxes.boxes[0].caption, "Message...");
    EXPECT_EQ(boxes.boxes[0].type, MB_YESNO | MB_ICONWARNING);
  }
  EXPECT_EQ(Element("Image0"), nullptr);
  ASSERT_TRUE(scripted.Menu(dialog, IDM_INSERT_IMAGE));
  EXPECT_NE(Element("Image0"), nullptr);  // the freed number is taken again

  // "Up" across different z-orders: the layer (z-order 1) stays behind the images.
  Select("Atlas");
  // The order before the click is kept for comparison, since a move across z-orders must leave it
  // unchanged.
  const auto sorted = Names();
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_UP));
  EXPECT_EQ(Names(), sorted);
  // Between equal z-orders the exchange stays.
  Select("Image0");
  // Both images share a z-order, so here the move is not sorted away and Image0 ends at the head
  // of the list.
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_UP));
  EXPECT_EQ(Names().front(), "Image0");
}

TEST_F(MenuEditorTest, DuplicateGivesTheFirstFreeNameOfTheType) {
  sLabelDesc d{};
  CopyTextField(d.name, "Entry");
  CopyTextField(d.group, "NULL");
  d.visible = d.enabled = 1;
  d.height = 10;
  d.size = 1;
  d.layer = atlas;
  // An input box on the page is a cLabel object added under another type number, so it is built by
  // hand instead of through AddLabel.
  auto* box = new cLabel;
  box->Init(d);
  page.AddObject(box, MENU_TYPE_INPUTBOX);
  // Occupies Label0, which forces the copy to look further and become Label1.
  sLabelDesc taken = d;
  CopyTextField(taken.name, "Label0");
  page.AddLabel(taken);
  FillEditorElementLists();
  Select("Entry");
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_DUPLICATE));
  cMenuObject* copy = Element("Label1");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), MENU_TYPE_LABEL);  // an input box is copied as a label
  EXPECT_EQ(copy->runtimeCreated, 0);
  EXPECT_NE(IndexOf(IDC_EDITOR_OBJECTS, "Label1"), -1);
}

TEST_F(MenuEditorTest, SelectionFillsThePanelAndTheOverlay) {
  // The "Editor" page of the front-end menu.
  overlay.AddLayer(test::LayerDesc("LayerTexture", "atlas.tga"));
  // One descriptor serves both images, with the name replaced between them. The editor looks its
  // overlay elements up by name, so the spelling matters.
  sImageDesc o{};
  CopyTextField(o.group, "NULL");
  o.clipRect[0] = -50, o.clipRect[1] = 50, o.clipRect[2] = 50, o.clipRect[3] = -50;
  for (const char* name : {"Cursor", "Texture"}) {
    CopyTextField(o.name, name);
    overlay.AddImage(o);
  }
  cLayer* marks = overlay.AddLayer(test::LayerDesc("EditorLayer", "atlas.tga"));
  sFrameDesc f{};
  CopyTextField(f.name, "Box");
  CopyTextField(f.group, "NULL");
  f.width = f.height = 8;
  f.opacity = 255;
  f.layer = marks;
  // The factory returns the base class, and the cast yields null if it made something else or
  // nothing.
  auto* frame = dynamic_cast<cFrame*>(cMenuElementFactory::Default().Create(&overlay, MENU_TYPE_FRAME, &f));
  ASSERT_NE(frame, nullptr);
  cImage* picture = AddImage("Picture");
  // The rectangle runs from 16, 8 to 48, 40, which is 32 by 32: the size the overlay's frame must
  // take after the selection, in place of its initial 8.
  picture->SetTextureLimits(16, 8, 0, 48, 40, 0);
  AddImage("Owner");
  FillEditorElementLists();
  Select("Picture");
  EXPECT_EQ(EditorSelectedElement, picture);
  EXPECT_EQ(IndexOf(IDC_EDITOR_LAYER, "Atlas"), SendDlgItemMessage(dialog, IDC_EDITOR_LAYER, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(SendDlgItemMessage(dialog, IDC_EDITOR_PARENT, CB_GETCURSEL, 0, 0), 0);  // the empty entry
  EXPECT_FLOAT_EQ(frame->GetWidth(), 32);
  EXPECT_FLOAT_EQ(frame->GetHeight(), 32);
  frame->Render();  // the outline follows: its top and bottom as wide as the rectangle, its sides as high
  EXPECT_FLOAT_EQ(frame->GetBorder(2)->GetWidth(), 32);
  EXPECT_FLOAT_EQ(frame->GetBorder(0)->GetHeight(), 32);
  // The overlay's texture image takes the width of the whole atlas, 256, not the 32 of the
  // selected part.
  EXPECT_FLOAT_EQ(overlay.FindByName("Texture")->element->GetWidth(), 256);

  // Parent through its list, then the panel shows the position relative to it.
  ASSERT_TRUE(scripted.Choose(dialog, IDC_EDITOR_PARENT, IndexOf(IDC_EDITOR_PARENT, "Owner")));
  EXPECT_EQ(picture->GetParent(), Element("Owner"));

  // Editor mode shows the overlay's cursor; the frame follows texture mode and is hidden again
  // when that is switched off.
  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_MODE, true));
  EXPECT_EQ(MenuEditorMode, 1);
  EXPECT_TRUE(overlay.FindByName("Cursor")->element->IsVisible());
  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_TEXTURE_MODE, true));
  EXPECT_EQ(EditorTextureMode, 1);
  EXPECT_TRUE(frame->IsVisible());
  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_TEXTURE_MODE, false));
  EXPECT_FALSE(frame->IsVisible());
}

TEST_F(MenuEditorTest, MissingEditorPageIsSkipped) {
  // Clears just the global. The overlay object remains a member, so TearDown can still close it.
  MenuEditorPage = nullptr;
  AddImage("Picture");
  FillEditorElementLists();
  Select("Picture");
  // The mode still switches without the overlay; the absent cursor is reported in the log instead.
  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_MODE, true));
  EXPECT_EQ(MenuEditorMode, 1);
  EXPECT_NE(test::ReadFile("debug.log").find("no \"Cursor\" on the \"Editor\" page"), std::string::npos);
}

TEST_F(MenuEditorTest, DeletingTheShownElementEmptiesThePanelFirst) {
  AddImage("Picture");
  AddImage("Other");
  FillEditorElementLists();
  Select("Picture");
  ASSERT_NE(Field("Name"), nullptr);
  // The window handle is kept as a bare value, to be sent after its field has gone with the
  // deleted element.
  HWND staleWidth = Field("Width")->GetWindow();
  {
    test::cBoxRecorder boxes(IDYES);
    ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_DELETE));
  }
  EXPECT_EQ(EditorSelectedElement, nullptr);
  EXPECT_EQ(Field("Name"), nullptr);
  // An edit that still arrives for a field of the removed element reaches nothing.
  SendMessage(PropertiesWindow, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(staleWidth));
  // Any removal of the shown element does the same.
  Select("Other");
  ASSERT_NE(Field("Width"), nullptr);
  // Removes the element through the page, not through the editor's button, so the editor has to
  // learn of it from the page itself.
  page.Remove(page.FindByName("Other"));
  EXPECT_EQ(EditorSelectedElement, nullptr);
  EXPECT_EQ(Field("Width"), nullptr);
}

TEST_F(MenuEditorTest, PanelPositionTextureRectAndFlags) {
  cImage* picture = AddImage("Picture");
  FillEditorElementLists();
  Select("Picture");
  // The panel counts in an 800 x 600 screen from its corner while the element counts from the
  // centre: position 0, 0 reads as 400, 300.
  EXPECT_STREQ(Field("Position", 0)->GetText(), "400.000000");
  EXPECT_STREQ(Field("Position", 1)->GetText(), "300.000000");
  EXPECT_EQ(EditorPositionFieldX, Field("Position", 0));
  TypeInto("Position", 0, "500");
  float sx = 0, sy = 0;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // Typing 500 lies 100 to the right of the centre at 400, and that distance is multiplied by the
  // screen scale.
  EXPECT_FLOAT_EQ(picture->GetPosition().x, 100 * sx);
  TypeInto("Position", 0, "400");
  EXPECT_FLOAT_EQ(picture->GetPosition().x, 0);

  // A negative right edge means the full texture: -1 turns into 256, the atlas width, in both the
  // field and the image.
  TypeInto("UW", 2, "-1");
  EXPECT_STREQ(Field("UW", 2)->GetText(), "256.000000");
  EXPECT_FLOAT_EQ(picture->GetTextureBottomRight().x, 256);

  // The list holds "true" at index 0 and "false" at index 1.
  ASSERT_TRUE(scripted.Choose(PropertiesWindow, Field("Visible")->GetId(), 1));  // "false"
  EXPECT_FALSE(picture->IsVisible());
  // A flag is true exactly for "TRUE" in any letter case.
  for (const char* text : {"true", "TRUE", "True"}) EXPECT_TRUE(IsTrue(text)) << text;
  for (const char* text : {"yes", "1", "", "truely"}) EXPECT_FALSE(IsTrue(text)) << text;
  ASSERT_TRUE(scripted.Choose(PropertiesWindow, Field("Visible")->GetId(), 0));  // "true" from the list
  EXPECT_TRUE(picture->IsVisible());
}

TEST_F(MenuEditorTest, PanelScrollsWithinItsContent) {
  AddImage("Picture");
  FillEditorElementLists();
  Select("Picture");
  RECT client{};
  GetClientRect(PropertiesWindow, &client);
  // The expected end of the scroll range: 22 pixels a row, less the height of the client area,
  // plus 17. With 20 rows and a client height of 300 it would be 440 - 300 + 17 = 157.
  const int max = 22 * GetPropertyRowCount() + client.top - client.bottom + 17;
  ASSERT_GT(max, 0);
  // A page step is a tenth of the range, but at least 1 so that a short range still moves; 157
  // gives 15.
  const int page = max / 10 > 0 ? max / 10 : 1;
  // Remembered so the end of the test can prove that scrolling away and back leaves the field
  // where it began.
  const int top = Field("Name")->GetRect().top;
  ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_LINEDOWN));
  EXPECT_EQ(GetPropertiesScrollPos(), 1);
  RECT at{};
  GetWindowRect(Field("Name")->GetWindow(), &at);
  RECT panel{};
  GetWindowRect(PropertiesWindow, &panel);
  ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_PAGEDOWN));
  EXPECT_EQ(GetPropertiesScrollPos(), 1 + page);
  // A position far past the end must be held at the limit, and the three line steps after it must
  // not creep beyond it.
  ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_THUMBTRACK, 100000));
  EXPECT_LE(GetPropertiesScrollPos(), max);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_LINEDOWN));
  EXPECT_LE(GetPropertiesScrollPos(), max);
  // From the very top a further line up must stay at 0 and not turn negative.
  ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_THUMBTRACK, 0));
  ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_LINEUP));
  EXPECT_EQ(GetPropertiesScrollPos(), 0);
  EXPECT_EQ(Field("Name")->GetRect().top, top);
}

TEST_F(MenuEditorTest, ColourChooserAndFontFilesBelowTheStartFolder) {
  sLabelDesc d{};
  CopyTextField(d.name, "Title");
  CopyTextField(d.group, "NULL");
  d.visible = d.enabled = 1;
  d.height = 10;
  d.size = 1;
  d.color = 0xFF000000;
  d.layer = atlas;
  cLabel* title = page.AddLabel(d);
  FillEditorElementLists();
  Select("Title");
  // RGB keeps red in the lowest byte, so this value is 0x00563412. The field and the label hold
  // red on the high side, hence 0x00123456, and the label's former top byte of 0xFF becomes 0.
  scripted.AnswerColour(RGB(0x12, 0x34, 0x56));
  ClickField("Color", 1);
  EXPECT_STREQ(Field("Color")->GetText(), "0x00123456");
  EXPECT_EQ(title->GetColor(), 0x00123456u);
  // No colour stands for a cancelled chooser.
  scripted.AnswerColour(std::nullopt);
  ClickField("HiColor", 1);
  EXPECT_EQ(title->GetHiColor(), 0u);  // a cancel changes nothing

  std::filesystem::create_directories("Fonts");
  test::WriteFile("Fonts/small.fa", "0 0 8 16\n");
  // The chooser answers with a full path; the field must keep just the part below the start
  // folder.
  scripted.AnswerFile(std::string(EditorStartDirectory) + "/Fonts/small.fa");
  ClickField("FontAttrib", 1);
  EXPECT_STREQ(Field("FontAttrib")->GetText(), "Fonts/small.fa");
  // The last number of the font file, 16, is the fourth value of the glyph, which proves that the
  // file was really loaded.
  EXPECT_FLOAT_EQ(title->GetGlyph(' ')[3], 16);

  // A file beside the start folder whose name begins with the folder's name: for a folder "run" it
  // is "run-outside.fa". Comparing the paths as plain text prefixes would wrongly take it for a
  // file inside.
  const std::filesystem::path outside =
      std::filesystem::path(EditorStartDirectory).parent_path() /
      (std::filesystem::path(EditorStartDirectory).filename().string() + "-outside.fa");
  test::WriteFile(outside.string(), "0 0 8 32\n");
  scripted.AnswerFile(outside.string());
  test::cBoxRecorder boxes(IDOK);
  ClickField("FontAttrib", 1);
  // The file lies beside the test's folder, so it is removed by hand.
  std::filesystem::remove(outside);
  // The refusal shows one message box, and both the glyphs and the field keep the earlier font.
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_FLOAT_EQ(title->GetGlyph(' ')[3], 16);
  EXPECT_STREQ(Field("FontAttrib")->GetText(), "Fonts/small.fa");
}

TEST_F(MenuEditorTest, GridCellsThroughTheTextEntryDialog) {
  sImageGridDesc g{};
  CopyTextField(g.name, "Panel");
  CopyTextField(g.group, "NULL");
  g.visible = g.enabled = 1;
  g.rows = 2;
  g.columns = 2;
  g.layer = atlas;
  cImageGrid* grid = page.AddImageGrid(g);
  // Cell i starts at i and ends at i + 8, so the left edge tells the cells apart in the checks
  // below.
  for (int i = 0; i < 4; ++i) grid->AddCell(sImageGridCell{float(i), 0, float(i + 8), 8, 255, 0, 0, 0}, 8, 8, 0);
  FillEditorElementLists();
  Select("Panel");
  std::string shown;
  // The handler is set first because the entry dialog runs inside the click that opens it. It
  // copies the shown text and accepts it unchanged.
  scripted.OnModal([&](HWND entry) {
    char buffer[4096] = {};
    GetDlgItemText(entry, IDC_TEXT_EDIT, buffer, sizeof buffer);
    shown = buffer;
    scripted.Click(entry, IDOK);
  });
  ClickField("Cells", 1);
  // One line a cell, with rectangle, opacity, width and height parted by tabs; an empty line
  // closes each row of two cells.
  EXPECT_EQ(shown, "0,0,8,8\t255\t8\t8\r\n1,0,9,8\t255\t8\t8\r\n\r\n2,0,10,8\t255\t8\t8\r\n3,0,11,8\t255\t8\t8\r\n\r\n");
  sImageGridCell cell{};
  // With two columns, row 1 and column 1 is cell 1 * 2 + 1 = 3, so its left edge has to be 3 after
  // the text was read back.
  ASSERT_TRUE(grid->GetCell(&cell, 1, 1));
  EXPECT_FLOAT_EQ(cell.left, 3);
  EXPECT_EQ(cell.width, 8);

  // A text far longer than 20480 characters goes through whole.
  std::string many;
  // One line is 17 characters, so 3000 of them make 51000, well over twice 20480.
  for (int i = 0; i < 3000; ++i) many += "0,0,8,8\t255\t8\t8\r\n";
  ASSERT_GT(many.size(), 20480u * 2);
  scripted.OnModal([&](HWND entry) {
    SetDlgItemText(entry, IDC_TEXT_EDIT, many.c_str());
    scripted.Click(entry, IDOK);
  });
  ClickField("Cells", 1);
  EXPECT_EQ(EditorTextBuffer, many);
}

TEST_F(MenuEditorTest, GenerateWritesThePageThroughTheSaveDialog) {
  // The writer saves elements whose runtimeCreated is 0, so the flag is cleared on the image and
  // the layer that the test added from code.
  AddImage("Picture")->runtimeCreated = 0;
  atlas->runtimeCreated = 0;
  FillEditorElementLists();
  scripted.AnswerFile(std::string(EditorStartDirectory) + "/Saved.dat");
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_GENERATE));
  ASSERT_EQ(scripted.fileRequests.size(), 1u);
  const std::string text = test::ReadFile("Saved.dat");
  // Searching backwards from position 0 can match at the very start alone, so this checks how the
  // file begins.
  EXPECT_EQ(text.rfind("INC_BEGIN\tEdited\r\n\t{\r\n\t\tlayer\t\tAtlas\r\n", 0), 0u);
  EXPECT_NE(text.find("\t\timage\t\tPicture\r\n"), std::string::npos);
}

// A page with a vertical bar, a list box scrolled by it, a horizontal bar and a frame.
class MenuEditorWidgetsTest : public MenuEditorTest {
 protected:
  // The base SetUp comes first, as it provides the page, the layer and the dialogs. The lists are
  // refilled at the end because the base filled them before these elements existed.
  void SetUp() override {
    MenuEditorTest::SetUp();
    bars = page.AddLayer(test::LayerDesc("Bars", "atlas.tga"));
    sScrollBarDesc b{};
    CopyTextField(b.name, "Bar");
    CopyTextField(b.group, "NULL");
    b.width = 12;
    b.height = 92;
    b.visible = 1;
    b.layer = atlas;
    b.page = &page;
    b.buttonsPos.Set(160, 400, 0);
    bar = page.AddScrollBar(b);
    sListBoxDesc l{};
    CopyTextField(l.name, "Servers");
    CopyTextField(l.group, "NULL");
    // Ties the list box to the bar by name; the bar has already been added to the page at this
    // point.
    CopyTextField(l.scrollBarName, "Bar");
    CopyTextField(l.columnsSize, "4 L 2 R");
    l.rows = 2;
    l.columns = 2;
    l.width = 10;
    l.height = 3;
    l.visible = l.enabled = 1;
    l.textLayer = atlas;
    l.grLayer = atlas;
    l.page = &page;
    list = page.AddListBox(l);
    // One quoted string a column, so a row of this list carries two.
    list->AddItem("\"A\" \"B\"", "", -1, 1, 1);
    list->AddItem("\"X\" \"Y\"", "", -1, 1, 1);
    // The vertical bar's descriptor is reused, so the horizontal bar shares its size, layer and
    // button position. Its maxValue is one past the largest value: 11 here allows 1 to 10.
    b.minValue = 1;
    b.maxValue = 11;
    b.value = 7;
    CopyTextField(b.name, "Level");
    level = page.AddHScrollBar(b);
    sFrameDesc f{};
    CopyTextField(f.name, "Outline");
    CopyTextField(f.group, "NULL");
    f.width = f.height = 40;
    f.opacity = 255;
    f.visible = 1;
    f.color = 0x00FF0000;
    f.layer = atlas;
    cMenuElementFactory::Default().Create(&page, MENU_TYPE_FRAME, &f);
    FillEditorElementLists();
  }
  // Tells whether a control of the editor dialog is visible, which the list of bar layers changes
  // with the selection.
  bool Shown(int id) const { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

  cLayer* bars = nullptr;
  cScrollBar* bar = nullptr;
  cListBox* list = nullptr;
  cHScrollBar* level = nullptr;
};

TEST_F(MenuEditorWidgetsTest, InsertMakesListBoxFrameAndVerticalBar) {
  for (int command : {IDM_INSERT_LISTBOX, IDM_INSERT_BOX, IDM_INSERT_VSCROLLBAR})
    ASSERT_TRUE(scripted.Menu(dialog, command));
  // The names insertion gives, which differ from those of duplication: "Listbox0" and "Frame0"
  // here, "ListBox0" and "FrameBox0" for copies.
  const struct {
    const char* name;
    int type;
  } made[] = {{"Listbox0", MENU_TYPE_LISTBOX}, {"Frame0", MENU_TYPE_FRAME}, {"ScrollBar0", MENU_TYPE_SCROLLBAR}};
  for (const auto& m : made) {
    cMenuObject* e = Element(m.name);
    ASSERT_NE(e, nullptr) << m.name;
    EXPECT_EQ(e->GetType(), m.type) << m.name;
    EXPECT_EQ(e->runtimeCreated, 0) << m.name;  // the writer saves it
    EXPECT_NE(IndexOf(IDC_EDITOR_OBJECTS, m.name), -1) << m.name;
  }
  EXPECT_TRUE(Element("Listbox0")->IsVisible());
  EXPECT_TRUE(Element("Listbox0")->IsEnabled());
  auto* frame = dynamic_cast<cFrame*>(Element("Frame0"));
  EXPECT_FLOAT_EQ(frame->GetWidth(), 100);
  EXPECT_FLOAT_EQ(frame->GetHeight(), 100);
  // A new frame is 100 by 100 and white, with a zero top byte in its colour.
  EXPECT_EQ(frame->GetBorder(0)->GetColor(), 0xFFFFFFu);
  EXPECT_TRUE(Element("ScrollBar0")->IsVisible());
}

TEST_F(MenuEditorWidgetsTest, DuplicateCopiesListBoxBarsAndFrame) {
  Select("Servers");
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_DUPLICATE));
  // The copy is named after its type and not after its source "Servers".
  auto* copy = dynamic_cast<cListBox*>(Element("ListBox0"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetScrollBar(), nullptr);  // the copy scrolls with no bar
  EXPECT_EQ(copy->GetColumnCount(), 2);
  EXPECT_STREQ(copy->GetColumnsSize(), "4 L 2 R");
  EXPECT_EQ(copy->runtimeCreated, 0);

  Select("Bar");
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_DUPLICATE));
  Select("Level");
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_DUPLICATE));
  // Vertical and horizontal bars share one name series: the first copy takes ScrollBar0, the
  // second ScrollBar1, and the casts tell the two kinds apart.
  ASSERT_NE(dynamic_cast<cScrollBar*>(Element("ScrollBar0")), nullptr);
  auto* h = dynamic_cast<cHScrollBar*>(Element("ScrollBar1"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetMinValue(), 1);
  EXPECT_EQ(h->GetMaxValue(), 10);  // the same values 1 to 10
  EXPECT_EQ(h->GetValue(), 7);

  Select("Outline");
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_DUPLICATE));
  auto* frame = dynamic_cast<cFrame*>(Element("FrameBox0"));
  ASSERT_NE(frame, nullptr);
  EXPECT_FLOAT_EQ(frame->GetWidth(), 40);
  // The size comes from the source but the colour does not: the outline was 0x00FF0000 and the
  // copy is 0xFFFFFFFF.
  EXPECT_EQ(frame->GetBorder(0)->GetColor(), 0xFFFFFFFFu);
}

TEST_F(MenuEditorWidgetsTest, GraphicsLayerListFollowsTheListBox) {
  EXPECT_EQ(Items(IDC_EDITOR_GRLAYER), (std::vector<std::string>{"Atlas", "Bars"}));
  Select("Servers");
  EXPECT_TRUE(Shown(IDC_EDITOR_GRLAYER));
  EXPECT_TRUE(Shown(IDC_EDITOR_GRLAYER_GROUP));
  // The list opens on the list box's current bar layer, which SetUp set to the atlas.
  EXPECT_EQ(SendDlgItemMessage(dialog, IDC_EDITOR_GRLAYER, CB_GETCURSEL, 0, 0), IndexOf(IDC_EDITOR_GRLAYER, "Atlas"));
  ASSERT_TRUE(scripted.Choose(dialog, IDC_EDITOR_GRLAYER, IndexOf(IDC_EDITOR_GRLAYER, "Bars")));
  EXPECT_EQ(list->GetBarLayer(), bars);
  EXPECT_EQ(list->GetLayer(), atlas);  // the rows stay on their layer

  // Another element hides the list and never takes a bar layer.
  Select("Bar");
  EXPECT_FALSE(Shown(IDC_EDITOR_GRLAYER));
  EXPECT_FALSE(Shown(IDC_EDITOR_GRLAYER_GROUP));
  EXPECT_FALSE(scripted.Choose(dialog, IDC_EDITOR_GRLAYER, IndexOf(IDC_EDITOR_GRLAYER, "Atlas")));  // hidden
  // The scripted user cannot reach a hidden control, so the same choice is forced with raw
  // messages to show that the dialog procedure ignores it as well.
  SendDlgItemMessage(dialog, IDC_EDITOR_GRLAYER, CB_SETCURSEL, WPARAM(IndexOf(IDC_EDITOR_GRLAYER, "Atlas")), 0);
  EditorDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_EDITOR_GRLAYER, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_EDITOR_GRLAYER)));
  EXPECT_EQ(list->GetBarLayer(), bars);
  EXPECT_EQ(bar->GetLayer(), atlas);
}

TEST_F(MenuEditorWidgetsTest, PanelRowsAndKeysOfListBoxAndBars) {
  Select("Servers");
  EXPECT_STREQ(Field("ColAttribs")->GetText(), "4 L 2 R");
  EXPECT_STREQ(Field("Columns")->GetText(), "2");
  EXPECT_STREQ(Field("Rows")->GetText(), "2");
  EXPECT_STREQ(Field("ListBoxStrings")->GetText(), "Strings");
  EXPECT_NE(Field("UpCase"), nullptr);
  EXPECT_NE(Field("SortedColumn"), nullptr);
  EXPECT_NE(Field("FontAttrib", 1), nullptr);
  // Edits take effect on the element while they are typed, with no separate step to apply them.
  TypeInto("Rows", 0, "4");
  EXPECT_EQ(list->GetRowCount(), 4);
  TypeInto("Columns", 0, "3");
  EXPECT_EQ(list->GetColumnCount(), 3);
  // Three columns were set just before, and this text describes three: a number and a letter for
  // each.
  TypeInto("ColAttribs", 0, "3 L 3 C 2 R");
  EXPECT_STREQ(list->GetColumnsSize(), "3 L 3 C 2 R");
  TypeInto("TextYOffset", 0, "0.5");
  EXPECT_FLOAT_EQ(list->GetTextYOffset(), 0.5f);

  // The rows through the text entry dialog: shown in the writer's form, read back unchanged.
  TypeInto("Columns", 0, "2");
  // Filled by the handler below, which runs while ClickField is still inside the modal dialog.
  std::string shown, hint;
  scripted.OnModal([&](HWND entry) {
    char buffer[4096] = {};
    GetDlgItemText(entry, IDC_TEXT_EDIT, buffer, sizeof buffer);
    shown = buffer;
    GetDlgItemText(entry, IDC_TEXT_HINT, buffer, sizeof buffer);
    hint = buffer;
    scripted.Click(entry, IDOK);
  });
  ClickField("ListBoxStrings", 1);
  // A row stands between @ signs with its strings quoted, and a line break parts the rows but does
  // not follow the last one.
  EXPECT_EQ(shown, "@ \"A\" \"B\" @\r\n@ \"X\" \"Y\" @");
  EXPECT_EQ(hint, "@ \"Item1\" \"Item2\" \"ItemX\" @");
  // Accepting the text replaces the rows; had it added them, there would be four.
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_STREQ(list->GetItemText(1, 1), "Y");
  // New rows, one of them past any fixed buffer, and a cancel that keeps them.
  const std::string wide(255, 'w');
  scripted.OnModal([&](HWND entry) {
    // Rows are also read without spaces around the @ signs, and the last one, with a single string
    // for two columns, still counts as a row.
    SetDlgItemText(entry, IDC_TEXT_EDIT, ("@\"C\" \"D\"@\r\n@\"E\" \"" + wide + "\"@\r\n@\"F\"@").c_str());
    scripted.Click(entry, IDOK);
  });
  ClickField("ListBoxStrings", 1);
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItemText(1, 1), wide);
  scripted.OnModal([&](HWND entry) {
    // The text is emptied before the cancel, so a count of 3 afterwards proves the edit was
    // dropped.
    SetDlgItemText(entry, IDC_TEXT_EDIT, "");
    scripted.Click(entry, IDCANCEL);
  });
  ClickField("ListBoxStrings", 1);
  EXPECT_EQ(list->GetItemCount(), 3);

  Select("Bar");
  EXPECT_STREQ(Field("UDPos", 1)->GetText(), "400.000000");
  TypeInto("MaxValue", 0, "9");
  EXPECT_EQ(bar->GetMaxValue(), 9);
  TypeInto("Value", 0, "4");
  EXPECT_EQ(bar->GetValue(), 4);
  // Component 1 is the vertical coordinate alone: y becomes 384 while x stays at 160.
  TypeInto("UDPos", 1, "384");
  EXPECT_FLOAT_EQ(bar->GetButtonsUL().x, 160);
  EXPECT_FLOAT_EQ(bar->GetButtonsUL().y, 384);

  Select("Level");
  EXPECT_STREQ(Field("HMaxValue")->GetText(), "10");  // the largest value
  EXPECT_STREQ(Field("HValue")->GetText(), "7");
  // Cleared so that the event checked below can come from nothing but the edits that follow.
  level->SetEvent(0);
  // The maximum is raised first, since the value 15 typed next lies above the old limit of 10.
  TypeInto("HMaxValue", 0, "20");
  EXPECT_EQ(level->GetMaxValue(), 20);
  TypeInto("HValue", 0, "15");
  EXPECT_EQ(level->GetValue(), 15);
  EXPECT_EQ(level->GetEvent(), MENU_EVENT_CHANGED);
  TypeInto("HUDPos", 0, "96");
  EXPECT_FLOAT_EQ(level->GetButtonsUL().x, 96);
  // Keys of other types change nothing on a bar.
  TypeInto("HValue", 0, "3");
  // "Level" is still the shown element, so the 3 typed above must not reach the vertical bar,
  // which keeps its 4.
  EXPECT_EQ(bar->GetValue(), 4);
}

}  // namespace
