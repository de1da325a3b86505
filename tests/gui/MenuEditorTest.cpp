// The menu editor and its property panel on the scripted dialogs: the lists and filters, insert, duplicate,
// delete and reorder, the overlay page, the panel's rows, edits, scrolling, choosers and text entry dialog.
#include <filesystem>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/EditorField.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/MenuControll.h"
#include "gui/MenuDescriptionWriter.h"
#include "gui/MenuEditor.h"
#include "gui/MenuEditorTemplates.h"
#include "gui/MenuPage.h"
#include "gui/PropertiesPanel.h"
#include "kernel/Variables.h"
#include "platform/dialog/DialogTemplate.h"
#include "platform/dialog/ScriptedDialogs.h"
#include "tests/gui/LayerFixture.h"

namespace {

using platform::dialog::cScriptedDialogs;

class MenuEditorTest : public test::tLayerTest<RenderTest> {
 protected:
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
    dialog = EditorDialogWindow;
    FillEditorElementLists();
  }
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
  std::vector<std::string> Items(int id) const {
    std::vector<std::string> out;
    const LRESULT n = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char buffer[1024] = {};
      SendDlgItemMessage(dialog, id, CB_GETLBTEXT, WPARAM(i), LPARAM(buffer));
      out.push_back(buffer);
    }
    return out;
  }
  int IndexOf(int id, const std::string& name) const {
    const auto items = Items(id);
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == name) return static_cast<int>(i);
    return -1;
  }
  // Chooses the element in the Objects list as a user would.
  void Select(const std::string& name) {
    const int i = IndexOf(IDC_EDITOR_OBJECTS, name);
    ASSERT_GE(i, 0) << name;
    ASSERT_TRUE(scripted.Choose(dialog, IDC_EDITOR_OBJECTS, i));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const sMenuNode* n = page.head; n; n = n->next) out.push_back(n->element->GetName());
    return out;
  }
  cMenuObject* Element(const char* name) const {
    const sMenuNode* n = page.FindByName(name);
    return n ? n->element : nullptr;
  }
  cEditorField* Field(const char* key, int component = 0) const { return FindPropertyField(key, component); }
  // Types into a field of the panel as a user would.
  void TypeInto(const char* key, int component, const char* text) {
    cEditorField* f = Field(key, component);
    ASSERT_NE(f, nullptr) << key << component;
    ASSERT_TRUE(scripted.Type(PropertiesWindow, f->GetId(), text));
  }
  void ClickField(const char* key, int component) {
    cEditorField* f = Field(key, component);
    ASSERT_NE(f, nullptr) << key << component;
    ASSERT_TRUE(scripted.Click(PropertiesWindow, f->GetId()));
  }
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

  cScriptedDialogs scripted;
  cMenuPage page, overlay;
  cLayer* atlas = nullptr;
  HWND dialog = nullptr;
};

TEST_F(MenuEditorTest, ListsFollowTheFiltersAndRefreshDoesNotRepeat) {
  AddImage("Picture");
  FillEditorElementLists();
  EXPECT_EQ(Items(IDC_EDITOR_OBJECTS), (std::vector<std::string>{"Atlas", "Picture"}));
  EXPECT_EQ(Items(IDC_EDITOR_PARENT), (std::vector<std::string>{"", "Picture"}));
  EXPECT_EQ(Items(IDC_EDITOR_LAYER), (std::vector<std::string>{"Atlas"}));
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_REFRESH));
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_REFRESH));
  EXPECT_EQ(Items(IDC_EDITOR_OBJECTS).size(), 2u);
  EXPECT_EQ(Items(IDC_EDITOR_MONITOR), (std::vector<std::string>{""}));
  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_LIST_LAYERS, false));
  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_LIST_OTHERS, false));
  EXPECT_TRUE(Items(IDC_EDITOR_OBJECTS).empty());
  EXPECT_EQ(Items(IDC_EDITOR_PARENT).size(), 2u);
  EXPECT_EQ(Items(IDC_EDITOR_LAYER).size(), 1u);
}

TEST_F(MenuEditorTest, InsertNamesDeleteAndReorder) {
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
  const auto sorted = Names();
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_UP));
  EXPECT_EQ(Names(), sorted);
  // Between equal z-orders the exchange stays.
  Select("Image0");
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
  auto* box = new cLabel;
  box->Init(d);
  page.AddObject(box, MENU_TYPE_INPUTBOX);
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
  sImageDesc o{};
  CopyTextField(o.group, "NULL");
  o.clipRect[0] = -50, o.clipRect[1] = 50, o.clipRect[2] = 50, o.clipRect[3] = -50;
  for (const char* name : {"Cursor", "Box", "Texture"}) {
    CopyTextField(o.name, name);
    overlay.AddImage(o);
  }
  cImage* picture = AddImage("Picture");
  picture->SetTextureLimits(16, 8, 0, 48, 40, 0);
  AddImage("Owner");
  FillEditorElementLists();
  Select("Picture");
  EXPECT_EQ(EditorSelectedElement, picture);
  EXPECT_EQ(IndexOf(IDC_EDITOR_LAYER, "Atlas"), SendDlgItemMessage(dialog, IDC_EDITOR_LAYER, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(SendDlgItemMessage(dialog, IDC_EDITOR_PARENT, CB_GETCURSEL, 0, 0), 0);  // the empty entry
  EXPECT_FLOAT_EQ(overlay.FindByName("Box")->element->GetWidth(), 32);
  EXPECT_FLOAT_EQ(overlay.FindByName("Texture")->element->GetWidth(), 256);

  // Parent through its list, then the panel shows the position relative to it.
  ASSERT_TRUE(scripted.Choose(dialog, IDC_EDITOR_PARENT, IndexOf(IDC_EDITOR_PARENT, "Owner")));
  EXPECT_EQ(picture->GetParent(), Element("Owner"));

  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_MODE, true));
  EXPECT_EQ(MenuEditorMode, 1);
  EXPECT_TRUE(overlay.FindByName("Cursor")->element->IsVisible());
  ASSERT_TRUE(scripted.Check(dialog, IDC_EDITOR_TEXTURE_MODE, true));
  EXPECT_EQ(EditorTextureMode, 1);
}

TEST_F(MenuEditorTest, MissingEditorPageIsSkipped) {
  MenuEditorPage = nullptr;
  AddImage("Picture");
  FillEditorElementLists();
  Select("Picture");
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
  page.Remove(page.FindByName("Other"));
  EXPECT_EQ(EditorSelectedElement, nullptr);
  EXPECT_EQ(Field("Width"), nullptr);
}

TEST_F(MenuEditorTest, PanelPositionTextureRectAndFlags) {
  cImage* picture = AddImage("Picture");
  FillEditorElementLists();
  Select("Picture");
  EXPECT_STREQ(Field("Position", 0)->GetText(), "400.000000");
  EXPECT_STREQ(Field("Position", 1)->GetText(), "300.000000");
  EXPECT_EQ(EditorPositionFieldX, Field("Position", 0));
  TypeInto("Position", 0, "500");
  float sx = 0, sy = 0;
  GetMenuScreenScale(800, 600, &sx, &sy);
  EXPECT_FLOAT_EQ(picture->GetPosition().x, 100 * sx);
  TypeInto("Position", 0, "400");
  EXPECT_FLOAT_EQ(picture->GetPosition().x, 0);

  TypeInto("UW", 2, "-1");
  EXPECT_STREQ(Field("UW", 2)->GetText(), "256.000000");
  EXPECT_FLOAT_EQ(picture->GetTextureBottomRight().x, 256);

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
  const int max = 22 * GetPropertyRowCount() + client.top - client.bottom + 17;
  ASSERT_GT(max, 0);
  const int page = max / 10 > 0 ? max / 10 : 1;
  const int top = Field("Name")->GetRect().top;
  ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_LINEDOWN));
  EXPECT_EQ(GetPropertiesScrollPos(), 1);
  RECT at{};
  GetWindowRect(Field("Name")->GetWindow(), &at);
  RECT panel{};
  GetWindowRect(PropertiesWindow, &panel);
  ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_PAGEDOWN));
  EXPECT_EQ(GetPropertiesScrollPos(), 1 + page);
  ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_THUMBTRACK, 100000));
  EXPECT_LE(GetPropertiesScrollPos(), max);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(scripted.Scroll(PropertiesWindow, SB_LINEDOWN));
  EXPECT_LE(GetPropertiesScrollPos(), max);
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
  scripted.AnswerColour(RGB(0x12, 0x34, 0x56));
  ClickField("Color", 1);
  EXPECT_STREQ(Field("Color")->GetText(), "0x00123456");
  EXPECT_EQ(title->GetColor(), 0x00123456u);
  scripted.AnswerColour(std::nullopt);
  ClickField("HiColor", 1);
  EXPECT_EQ(title->GetHiColor(), 0u);  // a cancel changes nothing

  std::filesystem::create_directories("Fonts");
  test::WriteFile("Fonts/small.fa", "0 0 8 16\n");
  scripted.AnswerFile(std::string(EditorStartDirectory) + "/Fonts/small.fa");
  ClickField("FontAttrib", 1);
  EXPECT_STREQ(Field("FontAttrib")->GetText(), "Fonts/small.fa");
  EXPECT_FLOAT_EQ(title->GetGlyph(' ')[3], 16);

  const std::filesystem::path outside =
      std::filesystem::path(EditorStartDirectory).parent_path() /
      (std::filesystem::path(EditorStartDirectory).filename().string() + "-outside.fa");
  test::WriteFile(outside.string(), "0 0 8 32\n");
  scripted.AnswerFile(outside.string());
  test::cBoxRecorder boxes(IDOK);
  ClickField("FontAttrib", 1);
  std::filesystem::remove(outside);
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
  for (int i = 0; i < 4; ++i) grid->AddCell(sImageGridCell{float(i), 0, float(i + 8), 8, 255, 0, 0, 0}, 8, 8, 0);
  FillEditorElementLists();
  Select("Panel");
  std::string shown;
  scripted.OnModal([&](HWND entry) {
    char buffer[4096] = {};
    GetDlgItemText(entry, IDC_TEXT_EDIT, buffer, sizeof buffer);
    shown = buffer;
    scripted.Click(entry, IDOK);
  });
  ClickField("Cells", 1);
  EXPECT_EQ(shown, "0,0,8,8\t255\t8\t8\r\n1,0,9,8\t255\t8\t8\r\n\r\n2,0,10,8\t255\t8\t8\r\n3,0,11,8\t255\t8\t8\r\n\r\n");
  sImageGridCell cell{};
  ASSERT_TRUE(grid->GetCell(&cell, 1, 1));
  EXPECT_FLOAT_EQ(cell.left, 3);
  EXPECT_EQ(cell.width, 8);

  // A text far longer than 20480 characters goes through whole.
  std::string many;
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
  AddImage("Picture")->runtimeCreated = 0;
  atlas->runtimeCreated = 0;
  FillEditorElementLists();
  scripted.AnswerFile(std::string(EditorStartDirectory) + "/Saved.dat");
  ASSERT_TRUE(scripted.Click(dialog, IDC_EDITOR_GENERATE));
  ASSERT_EQ(scripted.fileRequests.size(), 1u);
  const std::string text = test::ReadFile("Saved.dat");
  EXPECT_EQ(text.rfind("INC_BEGIN\tEdited\r\n\t{\r\n\t\tlayer\t\tAtlas\r\n", 0), 0u);
  EXPECT_NE(text.find("\t\timage\t\tPicture\r\n"), std::string::npos);
}

}  // namespace
