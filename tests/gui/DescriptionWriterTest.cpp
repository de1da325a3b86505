// The menu description writer: a page loaded from a description written back byte for byte, the questions and
// failures around the file, the block bodies of the list box, scroll bars and frame from their records, and the
// round trip through the loader.
#include <filesystem>
#include <string>

#include "gui/Button.h"
#include "gui/Frame.h"
#include "gui/HScrollBar.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MenuControll.h"
#include "gui/MenuDescriptionWriter.h"
#include "gui/MenuPage.h"
#include "gui/ScrollBar.h"
#include "gui/TextManager.h"
#include "kernel/File.h"
#include "kernel/FileManager.h"
#include "tests/gui/LayerFixture.h"

namespace {

// The page most writer tests load. It covers blocks with and without an opening brace, a caption
// key missing from the language file (Plain), cell sizes of -1 that are worked out from the
// texture area, and an image (Runtime) that the tests mark as made by code so it is left out of
// the output.
constexpr char SOURCE[] = R"(language lang.lng
INC_BEGIN Editable
  layer Atlas
    texture atlas.tga
    shader "shaders\halvo_pr.shd "
    visible 1
    releasepass 2
  }
  { image Runtime x_pos 0 y_pos 0 width 1 height 1 }
  { label Title caption TitleKey fontattrib_file_name font.fa x_pos 1.5 y_pos -2 height 24 spaceing 0.5 size 1.25
    color 0xFF102030 hi_color 0x00ABCDEF opacity 200 layer Atlas upcase 1 valign 2 tabstop 1 enabled 1
    lengthlimit 40 }
  { label Plain caption NoSuchKey x_pos 0 y_pos 0 height 10 layer Atlas tooltip TipKey }
  { image Picture layer Atlas x_pos -6 y_pos 3 width 160 height 120 texture_limits 0 0 128 96 angle 30
    opacity 128 color 0x00C0C0C0 parent Title tooltip TipKey tooltipmonitor Title igroup Pictures }
  button Go layer Atlas x_pos 2 y_pos 1 width 64 height 32 state_num 2 groupid 3 auto_up 0
    texture_limits 0 0 64 64 tx_up_mouse_over 0,0,64,32 tx_disabled 0,32,64,64 }
  { textmanager Chat fontattrib_file_name chat.fa x_pos -10 y_pos 8 height 12 size 0.75 spaceing 1 valign 1
    color 0xFFFFFF00 rows 4 rowsyoffset 0.6 width 300 layer Atlas }
  imagegrid Panel layer Atlas x_pos 2 y_pos -2 rows 2 columns 3 color 0x00C0C0C0 h_align 1
  cells {
    0 0 16 16 255 -1 -1   16 0 80 16 255 -1 -1   80 0 96 16 255 -1 -1
    0 16 16 64 128 -1 -1  16 16 80 64 255 -1 -1  80 16 96 64 255 20 30
  }
  }
END
)";

// The expected output of SOURCE: layers first, every block in CR LF lines.
constexpr char GOLDEN[] =
    "language\tlang.lng\n\n\nINC_BEGIN\tEditable\n"
    "\t{\n\t\tlayer\t\tAtlas\n\t\ttexture\t\tatlas.tga\n\t\tshader\t\tshaders\\halvo_pr.shd \n\t\tvisible\t1\n"
    "\t\treleasepass\t2\n\t}\n\n\n"
    "\t{\n\t\tlabel\t\tTitle\n\t\tcaption\tTitleKey\n\t\tfontattrib_file_name\tfont.fa\n"
    "\t\tx_pos\t1.500000\n\t\ty_pos\t-2.000000\n\t\tz_pos\t0.000000\n"
    "\t\tout_x_pos\t0.000000\n\t\tout_y_pos\t0.000000\n\t\tout_z_pos\t0.000000\n\t\theight\t24.000000\n"
    "\t\tspaceing\t0.500000\n\t\tsize\t1.250000\n\t\ttabstop\t1\n\t\tenabled\t1\n\t\tcolor\t0xFF102030\n"
    "\t\thi_color\t0x00ABCDEF\n\t\topacity\t200\n\t\tvisible\t1\n\t\tlayer\tAtlas\n\t\tupcase\t1\n\t\tvalign\t2\n"
    "\t\tlengthlimit\t40\n\t}\n\n\n"
    "\t{\n\t\tlabel\t\tPlain\n\t\tcaption\t0\n\t\tfontattrib_file_name\t\n"
    "\t\tx_pos\t0.000000\n\t\ty_pos\t0.000000\n\t\tz_pos\t0.000000\n"
    "\t\tout_x_pos\t0.000000\n\t\tout_y_pos\t0.000000\n\t\tout_z_pos\t0.000000\n\t\theight\t10.000000\n"
    "\t\tspaceing\t0.000000\n\t\tsize\t1.000000\n\t\ttabstop\t0\n\t\tenabled\t1\n\t\tcolor\t0xFF58685C\n"
    "\t\thi_color\t0x00FFFFFF\n\t\topacity\t255\n\t\tvisible\t1\n\t\tlayer\tAtlas\n\t\tupcase\t0\n\t\tvalign\t0\n"
    "\t\tlengthlimit\t128\n\t}\n\n\n"
    "\t{\n\t\timage\t\tPicture\n\t\tx_pos\t-6.000000\n\t\ty_pos\t3.000000\n\t\tz_pos\t0.000000\n"
    "\t\tout_x_pos\t0.000000\n\t\tout_y_pos\t0.000000\n\t\tout_z_pos\t0.000000\n\t\twidth\t160.000000\n"
    "\t\theight\t120.000000\n\t\topacity\t128\n\tparent\tTitle\n\t\tvisible\t1\n\t\tcolor\t0x00C0C0C0\n"
    "\t\tangle\t30.000000\n\t\tlayer\tAtlas\n\t\tigroup\tPictures\n\t\ttexture_limits\t0,0,128,96\n"
    "\t\ttooltip\tTipKey\n\t\ttooltipmonitor\tTitle\n\t}\n\n\n"
    "\t{\n\t\tbutton\t\tGo\n\t\tx_pos\t2.000000\n\t\ty_pos\t1.000000\n\t\tz_pos\t0.000000\n\t\twidth\t64.000000\n"
    "\t\theight\t32.000000\n\t\tvisible\t1\n\t\tenabled\t1\n\t\tstate_num\t2\n\t\tgroupid\t3\n\t\tauto_up\t0\n"
    "\t\tlayer\tAtlas\n\t\ttexture_limits\t0,0,64,64\n\t\ttx_up_mouse_over\t0,0,64,32\n"
    "\t\ttx_up_mouse_out\t0,0,0,0\n\t\ttx_down_mouse_over\t0,0,0,0\n\t\ttx_down_mouse_out\t0,0,0,0\n"
    "\t\ttx_disabled\t0,32,64,64\n\t}\n\n\n"
    "\t{\n\t\ttextmanager\t\tChat\n\t\tfontattrib_file_name\t\tchat.fa\n\t\tx_pos\t-10.000000\n\t\ty_pos\t8.000000\n"
    "\t\tz_pos\t0.000000\n\t\theight\t12.000000\n\t\tspaceing\t1.000000\n\t\tsize\t0.750000\n\t\tvalign\t1\n"
    "\t\tcolor\t0xFFFFFF00\n\t\trows\t4\n\t\trowsyoffset\t0.600000\n\t\twidth\t300.000000\n\t\tvisible\t1\n"
    "\t\tlayer\tAtlas\n\t}\n\n\n"
    "\t{\n\t\timagegrid\t\tPanel\n\t\tx_pos\t2.000000\n\t\ty_pos\t-2.000000\n\t\tz_pos\t0.000000\n\t\tvisible\t1\n"
    "\t\trows\t2\n\t\tcolumns\t3\n\t\tlayer\tAtlas\n\t\th_align\t1\n\t\tv_align\t0\n\t\tcolor\t0x00C0C0C0\n"
    "\t\tcells\n\t\t{\n\t\t\t0,0,16,16\t255\t16\t16\n\t\t\t16,0,80,16\t255\t64\t16\n\t\t\t80,0,96,16\t255\t16\t16\n"
    "\t\t\t0,16,16,64\t128\t16\t48\n\t\t\t16,16,80,64\t255\t64\t48\n\t\t\t80,16,96,64\t255\t20\t30\n\t\t}\n"
    "\t}\n\n\nEND\n";

// Expected texts are kept with plain line feeds and get their carriage returns here. The input
// must not contain any already, or they would be doubled.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class cPageController : public cMenuControll {};

// Loads descriptions into a page and points the editor's globals at it, so that
// GenerateMenuDescription writes that page. The file dialog is replaced by a chooser that returns
// whatever the test put into answer, and the message boxes are caught by a recorder inside the
// tests.
class DescriptionWriterTest : public test::tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    StartLayers();
    test::WriteCurve("fv/menu/slide.fv");
    test::WriteCurve("fv/Menu/flash.fv");
    test::WriteLayerTexture("atlas.tga", 256, 128, 0xFFFFFFFF);
    test::WriteFile("lang.lng", "TitleKey \"Main title\"\nTipKey \"A tip\"\n");
    start = std::filesystem::current_path().string();
    // The chosen path is checked against this folder: a path inside it is shortened to a relative
    // name, and a path outside it is refused.
    CopyTextField(EditorStartDirectory, start.c_str());
    page.Init();
    page.SetName("Editable");  // an included page block names no page
    EditedMenuPage = &page;
    ActiveGameMenu = &controller;
    // An empty answer plays the user cancelling, and choices counts how often the writer asked.
    // The lambda captures the fixture, so TearDown has to take it out before the fixture goes
    // away.
    previous = SetDescriptionFileChooser([this](std::string& path) {
      ++choices;
      if (answer.empty()) return false;
      path = answer;
      return true;
    });
  }
  // The chooser and the globals are reset before page.Done, so nothing global still points at the
  // page while it is taken down. The base class comes last because the page was built on the
  // display and layers it set up.
  void TearDown() override {
    SetDescriptionFileChooser(previous);
    EditedMenuPage = nullptr;
    ActiveGameMenu = nullptr;
    EditorStartDirectory[0] = 0;
    page.Done();
    test::tLayerTest<RenderTest>::TearDown();
  }
  // The loader works from a file, so the text is written to disk first. The elements end up in the
  // fixture's page.
  void Load(const std::string& text, const char* file = "source.dat") {
    test::WriteFile(file, text);
    controller.LoadMenu(file, &page);
  }
  // Gives the names in list order, which is how the tests see whether the page is sorted by
  // z-order.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const sMenuNode* n = page.head; n; n = n->next) out.push_back(n->element->GetName());
    return out;
  }
  // Returns null for an unknown name. Several tests use the result directly and rely on the name
  // being in the text they loaded.
  cMenuObject* Element(const char* name) const {
    const sMenuNode* n = page.FindByName(name);
    return n ? n->element : nullptr;
  }

  std::string start;
  // The path the chooser hands back; empty means cancel.
  std::string answer;
  int choices = 0;
  cMenuPage page;
  cPageController controller;
  // The chooser that was set before this test, put back by TearDown.
  DescriptionFileChooser previous;
};

// Compares the whole file, so a changed tab, a reordered field or a different number format fails
// here. An intended format change has to go into GOLDEN as well.
TEST_F(DescriptionWriterTest, PageIsWrittenByteForByteLayersFirst) {
  Load(SOURCE);
  // A menulap-like element made at run time and the image the loader leaves marked as made by code.
  Element("Runtime")->runtimeCreated = 1;
  // Types the writer has no block for produce nothing, even when they come from a file.
  for (int type : {MENU_TYPE_GRID, MENU_TYPE_KEYNAMEBOX, MENU_TYPE_MENULAP}) {
    auto* element = new cMenuObject;
    element->SetName(("Unwritten" + std::to_string(type)).c_str());
    // Clearing the made-by-code mark leaves the type as the one reason these elements are missing
    // from the file.
    page.AddObject(element, type)->runtimeCreated = 0;
  }
  // The order is recorded after sorting, because the writer has to give back exactly this order
  // once it has written the layers first.
  page.SortByZOrder();
  const auto before = Names();
  ASSERT_EQ(before.back(), "Atlas");  // the layer sorts behind the drawables
  answer = start + "/out.dat";
  // Would answer Yes to any question, but the list has to stay empty at the end: a new file inside
  // the start folder is written without asking.
  test::cBoxRecorder boxes(IDYES);
  GenerateMenuDescription();
  EXPECT_EQ(test::ReadFile("out.dat"), WithCrLf(GOLDEN));
  EXPECT_EQ(Names(), before);  // back in z-order
  EXPECT_TRUE(boxes.boxes.empty());
}

// Writes the page, loads the result into a second page with its own controller and looks at the
// fields most likely to get lost: language texts, links between elements, cell sizes and texture
// areas.
TEST_F(DescriptionWriterTest, WrittenPageReadsBackTheSame) {
  Load(SOURCE);
  // Marked as made by code, the image is not written, and so it is absent from the names below.
  Element("Runtime")->runtimeCreated = 1;
  answer = start + "/out.dat";
  GenerateMenuDescription();
  cMenuPage again;
  again.Init();
  cPageController reader;
  reader.LoadMenu("out.dat", &again);
  std::vector<std::string> names;
  for (const sMenuNode* n = again.head; n; n = n->next) names.push_back(n->element->GetName());
  // The layer stands first in the file but sorts to the end after loading; the others keep their
  // file order.
  EXPECT_EQ(names, (std::vector<std::string>{"Title", "Plain", "Picture", "Go", "Chat", "Panel", "Atlas"}));
  auto* title = dynamic_cast<cLabel*>(again.FindByName("Title")->element);
  ASSERT_NE(title, nullptr);
  // The file holds the key TitleKey, not the text. The loader looks it up in the language file
  // again, so this also proves the language line was written.
  EXPECT_STREQ(title->GetCaption(), "Main title");
  EXPECT_EQ(title->GetHiColor(), 0x00ABCDEFu);
  // The known gap: a caption that is no language text is written as "0" and reads back empty.
  EXPECT_STREQ(dynamic_cast<cLabel*>(again.FindByName("Plain")->element)->GetCaption(), "");
  auto* picture = dynamic_cast<cImage*>(again.FindByName("Picture")->element);
  // The parent is saved by name and has to resolve to the new page's own label, hence the pointer
  // comparison.
  EXPECT_EQ(picture->GetParent(), title);
  EXPECT_STREQ(picture->GetTooltip(), "A tip");
  EXPECT_FLOAT_EQ(picture->GetAngle(), 30);
  auto* grid = dynamic_cast<cImageGrid*>(again.FindByName("Panel")->element);
  sImageGridCell cell{};
  // Column 2, row 1 is the one cell in SOURCE with a size of its own, 20 x 30. The others say -1
  // and take the size of their texture area: 0,16 to 16,64 is written out as 16 x 48.
  ASSERT_TRUE(grid->GetCell(&cell, 2, 1));
  EXPECT_EQ(cell.width, 20);
  EXPECT_EQ(cell.height, 30);
  auto* go = dynamic_cast<cButton*>(again.FindByName("Go")->element);
  EXPECT_EQ(go->GetGroupId(), 3);
  EXPECT_EQ(go->GetDescriptor().disabledRect.top, 32);
  again.Done();
}

// Goes through the ways a save can stop, in turn: cancel, No to overwriting, a path outside the
// start folder, a file that cannot be created, and no chooser at all. As long as a chooser is set,
// the page must be back in its sorted order after each.
TEST_F(DescriptionWriterTest, QuestionsAndFailuresAroundTheFile) {
  Load(SOURCE);
  const auto sorted = Names();
  // A cancelled choice: nothing written, the page untouched.
  answer.clear();
  GenerateMenuDescription();
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(Names(), sorted);
  EXPECT_FALSE(std::filesystem::exists("out.dat"));

  // An existing file and No: nothing written, the page re-sorted.
  test::WriteFile("out.dat", "keep");
  answer = start + "/out.dat";
  {
    // The recorder lives just for this block, so its list holds the questions of one save and the
    // next case starts with an empty one.
    test::cBoxRecorder boxes(IDNO);
    GenerateMenuDescription();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The question names the file relative to the start folder, although the chooser returned the
    // full path.
    EXPECT_EQ(boxes.boxes[0].text, "The file \"out.dat\" exists!!! Overwrite???");
    EXPECT_EQ(boxes.boxes[0].caption, "Question");
    EXPECT_EQ(boxes.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
  }
  EXPECT_EQ(test::ReadFile("out.dat"), "keep");
  EXPECT_EQ(Names(), sorted);

  // A path outside the start folder is refused.
  answer = "/tmp/elsewhere.dat";
  {
    test::cBoxRecorder boxes(IDYES);
    // The one box here is the refusal. Even with Yes as the recorded answer, nothing is written
    // outside the start folder.
    GenerateMenuDescription();
    EXPECT_EQ(boxes.boxes.size(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/elsewhere.dat"));
  EXPECT_EQ(Names(), sorted);

  // A file that cannot be created (a folder in its place) is only logged.
  std::filesystem::create_directories("blocked.dat");
  answer = start + "/blocked.dat";
  {
    test::cBoxRecorder boxes(IDYES);
    GenerateMenuDescription();
  }
  // The message also carries the relative name. The number of boxes is left unchecked in this
  // case.
  EXPECT_NE(test::ReadFile("debug.log").find("Error at create file blocked.dat!!!!!!!!!"), std::string::npos);
  EXPECT_EQ(Names(), sorted);

  // Unbound, the choice cancels.
  SetDescriptionFileChooser(nullptr);
  // This call just has to return. TearDown then sets the earlier chooser over the null one.
  GenerateMenuDescription();
}

// The block bodies of the types whose elements are made elsewhere, written from their records.
class BlockLinesTest : public DescriptionWriterTest {
 protected:
  // Runs one block writer against a real file and returns what it wrote, with carriage returns
  // removed so the expected strings can use plain line feeds. The output record borrows the file
  // and the language table, so the writer may use them during the call but must not keep them.
  std::string Lines(const std::function<void(const sDescriptionOutput&)>& write) {
    cFile* file = cFileManager::Open("block.txt", FILE_MODE_WRITE);
    EXPECT_NE(file, nullptr);
    auto language = std::make_unique<sLanguageRecord[]>(LANGUAGE_RECORDS);
    cMenuControll::LoadLanguage("lang.lng", language.get());
    write(sDescriptionOutput{file, language.get(), "Editable"});
    // The file has to be closed before it is read back, or text still waiting in a buffer could be
    // missing.
    cFileManager::Close(file);
    std::string text = test::ReadFile("block.txt"), out;
    for (char c : text)
      if (c != '\r') out += c;
    return out;
  }
};

// Uses one description four times: answering Yes, answering No, with no rows, and with very long
// rows. Saving the rows is a question to the user because a list may have been filled while the
// program ran.
TEST_F(BlockLinesTest, ListBoxRowsCarryTheirNumberAndAreAskedFor) {
  Load(SOURCE);
  sListBoxDesc d{};
  CopyTextField(d.name, "Servers");
  CopyTextField(d.group, "NULL");
  CopyTextField(d.columnsSize, "100 50");
  CopyTextField(d.fontFile, "list.fa");
  CopyTextField(d.scrollBarName, "Bar");
  d.rows = 2;
  d.columns = 2;
  d.width = 200;
  d.height = 100;
  d.visible = d.enabled = 1;
  d.fontSize = 1;
  d.textLayer = Element("Atlas");
  // A row is its column texts plus the selectable flag, which is written as the number after the
  // closing @.
  const std::vector<sListBoxRow> rows = {{{"Alpha", "8"}, 1}, {{"Beta", "16"}, 0}};
  // The part that stays the same whatever the answer is. It ends inside the items block, so each
  // case adds its rows and the closing brace.
  const std::string head =
      "\t\tlistbox\t\tServers\n\t\tx_pos\t0.000000\n\t\ty_pos\t0.000000\n\t\tz_pos\t0.000000\n"
      "\t\twidth\t200.000000\n\t\theight\t100.000000\n\t\tvisible\t1\n\t\tenabled\t1\n\t\trows\t2\n\t\tcolumns\t2\n"
      "\t\tcolumnssize\t\"100 50\"\n\t\tfontattrib_file_name\tlist.fa\n\t\tfont_size\t1.000000\n"
      "\t\ttext_layer\tAtlas\n\t\tscrollbar\tBar\n\t\tsortedcolumn\t0\n\t\ttext_y_offset\t0.000000\n"
      "\t\tupcase\t0\n\t\titems\n\t\t{\n";
  {
    test::cBoxRecorder boxes(IDYES);
    EXPECT_EQ(Lines([&](const sDescriptionOutput& o) { WriteListBoxLines(o, d, rows); }),
              head + "\t\t\t@ \"Alpha\" \"8\" @\t1\n\t\t\t@ \"Beta\" \"16\" @\t0\n\t\t}\n");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "\"Editable.Servers\" listbox:\nSave items?");
  }
  {
    test::cBoxRecorder boxes(IDNO);
    // Answering No drops the rows but still writes an empty items block, so the layout of the file
    // stays the same.
    EXPECT_EQ(Lines([&](const sDescriptionOutput& o) { WriteListBoxLines(o, d, rows); }), head + "\t\t}\n");
  }
  // The row count in the description decides, not the list passed in: two rows are still handed
  // over, yet nothing is written or asked.
  d.rows = 0;  // nothing to ask
  test::cBoxRecorder boxes(IDYES);
  const std::string empty = Lines([&](const sDescriptionOutput& o) { WriteListBoxLines(o, d, rows); });
  EXPECT_NE(empty.find("\t\titems\n\t\t{\n\t\t}\n"), std::string::npos);
  EXPECT_TRUE(boxes.boxes.empty());

  // Rows far beyond a line buffer are written whole.
  d.rows = 1;
  d.columns = 15;
  // Fifteen columns of 255 characters make a line of at least 15 x 257 = 3855 characters, counting
  // the quotes. The search for the last column and its flag shows that the end of the line was not
  // cut off.
  sListBoxRow wide{std::vector<std::string>(15, std::string(255, 'x')), 1};
  test::cBoxRecorder yes(IDYES);
  const std::string long_ = Lines([&](const sDescriptionOutput& o) { WriteListBoxLines(o, d, {wide}); });
  EXPECT_NE(long_.find("\"" + std::string(255, 'x') + "\" @\t1\n"), std::string::npos);
  EXPECT_GT(long_.size(), 15u * 257u);
}

// Both kinds of scroll bar go through one writer, told apart by a flag, and the same description
// is used for both so that the differences stand out.
TEST_F(BlockLinesTest, ScrollBarsWithBaseAndValueLabelAndTheFrame) {
  Load(SOURCE);
  sScrollBarDesc d{};
  CopyTextField(d.name, "Bar");
  CopyTextField(d.group, "NULL");
  d.width = 16;
  d.height = 200;
  d.visible = 1;
  d.buttonsPos.Set(1.5f, -2, 0);
  // The maximum is stored as the largest value plus one, and that stored number is what goes into
  // the file.
  d.maxValue = 11;  // values 1 to 10
  d.minValue = 1;
  d.value = 4;
  d.layer = Element("Atlas");
  // Set for both bars, but just the horizontal one writes a label line and a minvalue line; the
  // vertical output below has neither.
  d.valueLabel = Element("Title");
  // Any image grid can serve as the base, so the 3 x 2 panel from SOURCE is borrowed here.
  auto* base = dynamic_cast<cImageGrid*>(Element("Panel"));
  const std::string common =
      "\t\tx_pos\t0.000000\n\t\ty_pos\t0.000000\n\t\tz_pos\t0.000000\n\t\twidth\t16.000000\n\t\theight\t200.000000\n"
      "\t\tvisible\t1\n\t\tbuttonsulpos\t1.500000,-2.000000\n\t\tmaxvalue\t11\n";
  EXPECT_EQ(Lines([&](const sDescriptionOutput& o) { WriteScrollBarLines(o, d, true, nullptr); }),
            "\t\th_scrollbar\t\tBar\n" + common +
                "\t\tminvalue\t1\n\t\tvalue\t4\n\t\ttext_layer\tAtlas\n\t\tlabel\tTitle\n\t\tlayer\tAtlas\n");
  // The base block starts with columns and then rows, here 3 and 2. The cells follow row by row,
  // and a line holding a single tab closes each row.
  EXPECT_EQ(Lines([&](const sDescriptionOutput& o) { WriteScrollBarLines(o, d, false, base); }),
            "\t\tscrollbar\t\tBar\n" + common +
                "\t\tvalue\t4\n\t\ttext_layer\tAtlas\n\t\tlayer\tAtlas\n\t\tbase\n\t\t{\n\t\t3\t2\n"
                "\t\t\t0,0,16,16\t255\t16\t16\n\t\t\t16,0,80,16\t255\t64\t16\n\t\t\t80,0,96,16\t255\t16\t16\n\t\n"
                "\t\t\t0,16,16,64\t128\t16\t48\n\t\t\t16,16,80,64\t255\t64\t48\n\t\t\t80,16,96,64\t255\t20\t30\n\t\n"
                "\t\t}\n");

  // The frame's group is written under the keyword igroup, and its parent line is indented by one
  // tab instead of two.
  sFrameDesc f{};
  CopyTextField(f.name, "Box");
  CopyTextField(f.group, "Boxes");
  CopyTextField(f.parentName, "Title");
  f.width = 10;
  f.height = 20;
  f.visible = 1;
  f.layer = Element("Atlas");
  f.texBottomRight.Set(32, 16, 0);
  EXPECT_EQ(Lines([&](const sDescriptionOutput& o) { WriteFrameLines(o, f); }),
            "\t\tframe\t\tBox\n\t\tx_pos\t0.000000\n\t\ty_pos\t0.000000\n\t\tz_pos\t0.000000\n\t\twidth\t10.000000\n"
            "\t\theight\t20.000000\n\t\tvisible\t1\n\t\tlayer\tAtlas\n\t\tigroup\tBoxes\n\tparent\tTitle\n"
            "\t\ttexture_limits\t0,0,32,16\n");
}

// The list box, both scroll bars and the frame, each extracted from its element, written and read back.
constexpr char WIDGETS[] = R"(INC_BEGIN Editable
  layer Atlas
    texture atlas.tga
    shader "shaders\halvo_pr.shd "
    visible 1
  }
  layer Bars
    texture atlas.tga
    shader "shaders\halvo_pr.shd "
    visible 1
  }
  { label Volume caption TitleKey x_pos 0 y_pos 0 height 10 layer Atlas }
  scrollbar Bar layer Atlas x_pos 5 y_pos -1 width 12 height 92 maxvalue 1 buttonsulpos 160,400 igroup Lists
    tooltip TipKey tooltipmonitor Volume
  base {
    1 3
    112 96 128 112 255 12 8
    112 112 128 128 255 12 76
    112 128 128 144 128 12 8
  }
  }
  listbox Servers text_layer Atlas gr_layer Bars fontattrib_file_name list.fa font_size 0.75 x_pos -3 y_pos 2
    width 10.5 height 3.25 rows 2 columns 3 columnssize "4 L 2 C 2 R" text_y_offset 0.25 scrollbar Bar
    sortedcolumn 1 upcase 1 parent Volume igroup Lists
  items {
    @"Vorn" "3/16" "48"@ 1
    @"Harbour" "0/12" "95"@ 0
    @"Quarry" "8/8" "120"@ 1
  }
  }
  h_scrollbar Level layer Atlas x_pos 8 y_pos -5 width 130 height 14 minvalue 1 maxvalue 11 value 7 label Volume
    buttonsulpos 96,112
  base {
    3 1
    96 112 112 128 255 8 14
    112 112 128 128 255 114 14
    128 112 144 128 255 8 14
  }
  }
  { frame Box layer Atlas parent Volume x_pos 1 y_pos 2 width 70 height 54 texture_limits 129 129 130 130
    igroup Boxes color 0x00FFD000 visible 1 }
END
)";

// Two pages have separate objects, so links are compared by name. The placeholder for null lets
// two missing links match and keeps a missing one from crashing the comparison.
const char* NameOf(const cMenuObject* e) { return e ? e->GetName() : "(none)"; }

// Collects the cells row by row, passing the column before the row to GetCell. A null grid gives
// an empty list, because the loop condition tests it before asking for its rows.
std::vector<sImageGridCell> Cells(const cImageGrid* grid) {
  std::vector<sImageGridCell> out;
  for (int r = 0; grid && r < grid->GetRows(); ++r)
    for (int c = 0; c < grid->GetColumns(); ++c) {
      sImageGridCell cell{};
      if (grid->GetCell(&cell, c, r)) out.push_back(cell);
    }
  return out;
}

// A failed ASSERT leaves just this helper, not the calling test, so the null checks protect the
// lines below while the caller carries on with its remaining checks.
void ExpectSameCells(const cImageGrid* a, const cImageGrid* b) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetColumns(), b->GetColumns());
  EXPECT_EQ(a->GetRows(), b->GetRows());
  const auto x = Cells(a), y = Cells(b);
  ASSERT_EQ(x.size(), y.size());
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(x[i].left, y[i].left);
    EXPECT_EQ(x[i].bottom, y[i].bottom);
    EXPECT_EQ(x[i].alpha, y[i].alpha);
    // Sizes are compared as the grid reports them, so a size worked out from the texture area and
    // the same size written as a number count as equal.
    EXPECT_EQ(x[i].width, y[i].width);
    EXPECT_EQ(x[i].height, y[i].height);
  }
}

// Compares two bars from different pages field by field. Layer, label and tooltip monitor are
// pointers into their own page and so are matched by name; the tooltip is matched as text.
void ExpectSameBar(const sScrollBarDesc& a, const sScrollBarDesc& b) {
  EXPECT_STREQ(a.name, b.name);
  EXPECT_EQ(a.position, b.position);
  EXPECT_FLOAT_EQ(a.width, b.width);
  EXPECT_FLOAT_EQ(a.height, b.height);
  EXPECT_EQ(a.visible, b.visible);
  EXPECT_EQ(a.buttonsPos.x, b.buttonsPos.x);
  EXPECT_EQ(a.buttonsPos.y, b.buttonsPos.y);
  EXPECT_STREQ(a.parentName, b.parentName);
  EXPECT_EQ(a.maxValue, b.maxValue);
  EXPECT_EQ(a.minValue, b.minValue);
  EXPECT_EQ(a.value, b.value);
  EXPECT_STREQ(NameOf(a.layer), NameOf(b.layer));
  EXPECT_STREQ(a.group, b.group);
  EXPECT_STREQ(NameOf(a.valueLabel), NameOf(b.valueLabel));
  EXPECT_STREQ(a.tooltip, b.tooltip);
  EXPECT_STREQ(NameOf(a.tooltipMonitor), NameOf(b.tooltipMonitor));
}

// The full trip for the widgets: read the records from the loaded elements, save, load into a
// second page and read the records again. The first half pins the values, so that a field lost by
// both loads cannot pass as equal.
TEST_F(DescriptionWriterTest, ListBoxScrollBarsAndFrameReadBackTheSame) {
  Load(WIDGETS);
  const cMenuObject* list = Element("Servers");
  const cMenuObject* bar = Element("Bar");
  const cMenuObject* level = Element("Level");
  const cMenuObject* box = Element("Box");
  // The record getters return defaults for an element of another type, so the types are checked
  // first; otherwise two sets of defaults could compare as equal.
  ASSERT_NE(dynamic_cast<const cListBox*>(list), nullptr);
  ASSERT_NE(dynamic_cast<const cScrollBar*>(bar), nullptr);
  ASSERT_NE(dynamic_cast<const cHScrollBar*>(level), nullptr);
  ASSERT_NE(dynamic_cast<const cFrame*>(box), nullptr);

  // What the records hold before the trip.
  const sListBoxDesc l = GetListBoxDesc(list);
  // The scroll bar is kept as a name in the list box record, while the layers are pointers.
  EXPECT_STREQ(l.scrollBarName, "Bar");
  EXPECT_STREQ(NameOf(l.grLayer), "Bars");
  EXPECT_STREQ(l.columnsSize, "4 L 2 C 2 R");
  EXPECT_EQ(l.rows, 2);
  EXPECT_EQ(l.columns, 3);
  EXPECT_EQ(l.sortedColumn, 1);
  EXPECT_EQ(l.upCase, 1);
  EXPECT_FLOAT_EQ(l.textYOffset, 0.25f);
  EXPECT_FLOAT_EQ(l.fontSize, 0.75f);
  EXPECT_EQ(l.color, 0x00404040u);  // the loader's default, kept by the list
  const sScrollBarDesc h = GetHScrollBarDesc(level);
  EXPECT_EQ(h.minValue, 1);
  EXPECT_EQ(h.maxValue, 11);  // values 1 to 10: the largest plus one
  EXPECT_EQ(h.value, 7);
  const sFrameDesc f = GetFrameDesc(box);
  EXPECT_EQ(f.color, 0x00FFD000u);
  EXPECT_STREQ(f.parentName, "Volume");
  // Another type gives the defaults only.
  EXPECT_STREQ(GetFrameDesc(list).name, "");
  // The default group is the text "NULL", not an empty string.
  EXPECT_STREQ(GetListBoxDesc(box).group, "NULL");
  EXPECT_TRUE(GetListBoxRows(box).empty());

  answer = start + "/out.dat";
  {
    // Answering No would write an empty items block, and the row checks further down would fail.
    test::cBoxRecorder boxes(IDYES);  // the list box's rows are saved
    GenerateMenuDescription();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "\"Editable.Servers\" listbox:\nSave items?");
  }
  // A fresh page and controller make sure that what is read back comes from the file and not from
  // the first load.
  cMenuPage again;
  again.Init();
  cPageController reader;
  reader.LoadMenu("out.dat", &again);
  // Looks up by name in the second page and gives null for an unknown one, so a lost element fails
  // the checks below instead of crashing the test.
  auto other = [&](const char* name) -> cMenuObject* {
    const sMenuNode* n = again.FindByName(name);
    return n ? n->element : nullptr;
  };
  ASSERT_NE(dynamic_cast<cListBox*>(other("Servers")), nullptr);
  ASSERT_NE(dynamic_cast<cScrollBar*>(other("Bar")), nullptr);
  ASSERT_NE(dynamic_cast<cHScrollBar*>(other("Level")), nullptr);
  ASSERT_NE(dynamic_cast<cFrame*>(other("Box")), nullptr);

  const sListBoxDesc m = GetListBoxDesc(other("Servers"));
  EXPECT_STREQ(m.name, l.name);
  EXPECT_EQ(m.position, l.position);
  EXPECT_FLOAT_EQ(m.width, l.width);
  EXPECT_FLOAT_EQ(m.height, l.height);
  EXPECT_EQ(m.visible, l.visible);
  EXPECT_EQ(m.enabled, l.enabled);
  EXPECT_EQ(m.rows, l.rows);
  EXPECT_EQ(m.columns, l.columns);
  EXPECT_STREQ(m.columnsSize, l.columnsSize);
  // Compared with the text itself rather than with the first record, which pins the value on both
  // sides of the trip; the group, parent and layer checks do the same.
  EXPECT_STREQ(m.fontFile, "list.fa");
  EXPECT_FLOAT_EQ(m.fontSize, l.fontSize);
  EXPECT_STREQ(m.group, "Lists");
  EXPECT_STREQ(m.parentName, "Volume");
  EXPECT_STREQ(NameOf(m.textLayer), "Atlas");
  EXPECT_STREQ(NameOf(m.grLayer), "Bars");
  EXPECT_STREQ(m.scrollBarName, "Bar");
  EXPECT_EQ(m.sortedColumn, l.sortedColumn);
  EXPECT_FLOAT_EQ(m.textYOffset, l.textYOffset);
  EXPECT_EQ(m.upCase, l.upCase);
  const auto rows = GetListBoxRows(list), back = GetListBoxRows(other("Servers"));
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(back[i].columns, rows[i].columns);
    EXPECT_EQ(back[i].selectable, rows[i].selectable);
  }
  // Column 1 holds "3/16", "0/12" and "8/8", and sorting puts "0/12" first. Harbour is the second
  // row in WIDGETS, so finding it at index 0 shows the sort ran, and its flag of 0 shows that
  // flags move along with their rows.
  EXPECT_EQ(back[0].columns[0], "Harbour");  // sorted by its column again
  EXPECT_EQ(back[0].selectable, 0);

  // The static casts below rely on the type checks made earlier for both pages.
  ExpectSameBar(GetScrollBarDesc(other("Bar")), GetScrollBarDesc(bar));
  ExpectSameCells(static_cast<cScrollBar*>(other("Bar"))->GetBase(), static_cast<const cScrollBar*>(bar)->GetBase());
  // The horizontal bar's record was taken before saving, so this also covers its value of 7 and
  // its label, which the vertical bar does not write.
  ExpectSameBar(GetHScrollBarDesc(other("Level")), h);
  ExpectSameCells(static_cast<cHScrollBar*>(other("Level"))->GetBase(),
                  static_cast<const cHScrollBar*>(level)->GetBase());

  const sFrameDesc g = GetFrameDesc(other("Box"));
  EXPECT_STREQ(g.name, "Box");
  EXPECT_EQ(g.position, f.position);
  EXPECT_FLOAT_EQ(g.width, 70);
  EXPECT_FLOAT_EQ(g.height, 54);
  EXPECT_EQ(g.visible, 1);
  EXPECT_STREQ(NameOf(g.layer), "Atlas");
  EXPECT_STREQ(g.group, "Boxes");
  EXPECT_STREQ(g.parentName, "Volume");
  // The corners are compared exactly. They are whole numbers, 129 and 130, which the
  // comma-separated limits carry without loss.
  EXPECT_EQ(g.texTopLeft, f.texTopLeft);
  EXPECT_EQ(g.texBottomRight, f.texBottomRight);
  // Written as the line lists give them, without colours: the frame's colour is a known gap.
  EXPECT_NE(g.color, f.color);
  again.Done();
}

}  // namespace
