// The menu editor and its property panel drawn by the standalone dialog windows: both windows show their
// controls, the Objects list holds the page's elements and the panel the selected element's rows.
#include <cstdlib>
#include <string>

#include "gui/Image.h"
#include "gui/ListBox.h"
#include "gui/MenuDescriptionWriter.h"
#include "gui/MenuEditor.h"
#include "gui/MenuEditorTemplates.h"
#include "gui/MenuPage.h"
#include "gui/PropertiesPanel.h"
#include "kernel/Variables.h"
#include "platform/dialog/DialogTemplate.h"
#include "platform/dialog/StandaloneDialogs.h"
#include "tests/gui/LayerFixture.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

// Draws the editor and its panel for real, twice: first with an image selected, then with a list
// box. A page with one layer and one image is built, made current and shown in the dialogs, and
// the backend keeps a picture of each window. The first pass measures the pictures; the second
// checks the list box's rows and layer list, and that pictures exist. The page and both windows
// are reached through globals, which the test resets by hand at its end.
class MenuEditorGlTest : public test::tLayerTest<RenderTest> {};

// How many pixels differ from the picture's most common colour: a window with drawn controls has many.
int Drawn(const std::vector<uint32_t>& pixels) {
  // A window without a picture counts as zero, and the sample below needs pixels to index.
  if (pixels.empty()) return 0;
  // The background is one sampled pixel, not a real count. In a 400 x 300 picture it is index
  // 60003: row 150, column 3, close to the left edge.
  const uint32_t background = pixels[pixels.size() / 2 + 3];
  int n = 0;
  for (uint32_t p : pixels) n += p != background;
  return n;
}

TEST_F(MenuEditorGlTest, EditorAndPanelWindowsShowTheSelectedElement) {
  StartDisplay();
  StartLayers();
  test::WriteCurve("fv/menu/slide.fv");
  test::WriteCurve("fv/Menu/flash.fv");
  test::WriteLayerTexture("atlas.tga", 256, 128, 0xFFFFFFFF);
  cVariables::SetPtr("Global_WIN32_hInstance", reinterpret_cast<void*>(uintptr_t{0x4000}));
  platform::dialog::cStandaloneDialogs backend;
  backend.keepPictures = true;
  cMenuPage page;
  page.Init();
  page.SetName("Edited");
  cLayer* atlas = page.AddLayer(test::LayerDesc("Atlas", "atlas.tga"));
  sImageDesc d{};
  CopyTextField(d.name, "Picture");
  CopyTextField(d.group, "NULL");
  d.texBottomRight.Set(64, 32, 0);
  d.width = 100;
  d.height = 50;
  d.opacity = 255;
  d.visible = 1;
  d.layer = atlas;
  d.clipRect[0] = -50, d.clipRect[1] = 50, d.clipRect[2] = 50, d.clipRect[3] = -50;
  page.AddImage(d);
  CurrentMenuPage = &page;
  CreateMenuEditor();
  ASSERT_NE(EditorDialogWindow, nullptr);
  FillEditorElementLists();
  // CB_SETCURSEL sends no notification to the dialog, so the selection and the panel are set by
  // the two calls below.
  SendDlgItemMessage(EditorDialogWindow, IDC_EDITOR_OBJECTS, CB_SETCURSEL, 1, 0);
  page.SelectForEditor("Picture");
  ShowElementProperties(page.GetSelectedNode()->element);
  platform::dialog::DeliverMessages();
  for (int i = 0; i < 3; ++i) backend.DrawAll();

  for (HWND window : {EditorDialogWindow, PropertiesWindow}) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(backend.LastPicture(window, &pixels, &w, &h));
    EXPECT_GT(w, 300);
    // More than 2 percent of the pixels must differ: for 400 x 300 that is over 2400.
    EXPECT_GT(Drawn(pixels), w * h / 50);
    const std::string name = window == EditorDialogWindow ? "MenuEditor.ppm" : "Properties.ppm";
    if (const char* keep = std::getenv("RAVX_KEEP_PICTURES")) test::WritePpm(std::string(keep) + "/" + name, pixels, w, h);
  }

  // A list box chosen in the Objects list: the Graphics Layer list shows, and the panel its rows.
  sListBoxDesc l{};
  CopyTextField(l.name, "Servers");
  CopyTextField(l.group, "NULL");
  CopyTextField(l.columnsSize, "4 L 2 R");
  l.rows = l.columns = 2;
  l.width = 10;
  l.height = 3;
  l.visible = l.enabled = 1;
  l.textLayer = l.grLayer = atlas;
  l.page = &page;
  page.AddListBox(l);
  FillEditorElementLists();
  // A start index of -1 searches from the first entry; no match gives CB_ERR, which is negative.
  const LRESULT index = SendDlgItemMessage(EditorDialogWindow, IDC_EDITOR_OBJECTS, CB_FINDSTRINGEXACT, WPARAM(-1),
                                           reinterpret_cast<LPARAM>("Servers"));
  ASSERT_GE(index, 0);
  SendDlgItemMessage(EditorDialogWindow, IDC_EDITOR_OBJECTS, CB_SETCURSEL, WPARAM(index), 0);
  // The notification a user's choice would send is passed to the dialog procedure directly:
  // control id in the low word, code in the high word.
  EditorDialogProc(EditorDialogWindow, WM_COMMAND, MAKEWPARAM(IDC_EDITOR_OBJECTS, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(GetDlgItem(EditorDialogWindow, IDC_EDITOR_OBJECTS)));
  EXPECT_NE(FindPropertyField("ListBoxStrings", 1), nullptr);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(EditorDialogWindow, IDC_EDITOR_GRLAYER)));
  PropertiesDialogProc(PropertiesWindow, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);  // to the list's rows
  platform::dialog::DeliverMessages();
  for (int i = 0; i < 3; ++i) backend.DrawAll();
  for (HWND window : {EditorDialogWindow, PropertiesWindow}) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(backend.LastPicture(window, &pixels, &w, &h));
    const std::string name = window == EditorDialogWindow ? "MenuEditorListBox.ppm" : "PropertiesListBox.ppm";
    if (const char* keep = std::getenv("RAVX_KEEP_PICTURES")) test::WritePpm(std::string(keep) + "/" + name, pixels, w, h);
  }
  DestroyWindow(EditorDialogWindow);
  EditorDialogWindow = nullptr;
  DestroyPropertiesWindow();
  platform::dialog::DeliverMessages();
  page.Done();
  // The page is a local, so the globals must not outlive it.
  CurrentMenuPage = EditedMenuPage = nullptr;
  platform::dialog::ClearDialogTemplates();
}

}  // namespace
