// The menu description loader with a recording element factory: the top level, page bodies, includes, element
// blocks and their sticky records, the list grammars, and damaged files that must neither hang nor overrun.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/MenuControll.h"
#include "gui/MenuElementFactory.h"
#include "tests/gui/GuiFixture.h"

namespace {

// Tells how many bytes of a description record to copy for an element type. The sizes must match
// the record the loader passes for that type: too small a size would cut fields off the copy, and
// too large a one would read past the record.
size_t RecordSize(int type) {
  switch (type) {
    case MENU_TYPE_LABEL:
    case MENU_TYPE_LABELBUTTON:
    case MENU_TYPE_INPUTBOX:
    case MENU_TYPE_KEYNAMEBOX:
      return sizeof(sLabelDesc);
    case MENU_TYPE_IMAGE:
      return sizeof(sImageDesc);
    case MENU_TYPE_BUTTON:
      return sizeof(sButtonDesc);
    case MENU_TYPE_MENULAP:
      return sizeof(sMenuLapDesc);
    case MENU_TYPE_LAYER:
      return sizeof(sLayerDesc);
    case MENU_TYPE_TEXTMANAGER:
    case MENU_TYPE_RUNNING_CODE_EFFECT:
      return sizeof(sTextManagerDesc);
    case MENU_TYPE_LISTBOX:
      return sizeof(sListBoxDesc);
    case MENU_TYPE_SCROLLBAR:
    case MENU_TYPE_H_SCROLLBAR:
      return sizeof(sScrollBarDesc);
    case MENU_TYPE_IMAGEGRID:
      return sizeof(sImageGridDesc);
    case MENU_TYPE_CHEAT:
      return sizeof(sCheatDesc);
    default:
      return MENU_DESC_PARENT;  // every record starts with its name
  }
}

// One creation as the factory saw it. The record is copied because the loader goes on using its
// own for later blocks, so a pointer to it would show later values. The page and element pointers
// are borrowed and are not released here.
struct sMadeElement {
  int type;
  std::string name;
  cMenuPage* page;
  std::vector<char> record;
  cMenuObject* element;
  template <class R>
  const R& As() const {
    // There is no check of the type: R must be the record that RecordSize chose for this element.
    // Types that fall into its default case have just the name bytes stored and cannot be read
    // this way.
    return *reinterpret_cast<const R*>(record.data());
  }
};

// Stands in for the real factory and keeps two logs: made holds each created element with its
// record, and calls holds the follow-up calls as text, in the order they came. Tests can then
// compare what the loader asked for without real widgets.
class cRecordingFactory : public cMenuElementFactory {
 public:
  std::vector<sMadeElement> made;
  std::vector<std::string> calls;

  cMenuObject* Create(cMenuPage* page, int type, const void* desc) override {
    // The name is the first field of the records, so the description pointer can be read as the
    // name string whatever the type is.
    const char* p = static_cast<const char*>(desc);
    cMenuObject* e = nullptr;
    if (type == MENU_TYPE_LAYER) {
      e = cMenuElementFactory::Create(page, type, desc);  // the page releases its layers as layers
    } else {
      e = new test::cRecordingElement;
      e->SetName(p);
      // Visible, enabled and a tab stop, so that the element is able to take the focus. A test
      // that needs the opposite gets it from the menu text, such as "visible 0".
      e->SetVisible(true);
      e->SetEnabled(true);
      e->SetTabStop(true);
      page->AddObject(e, type);
    }
    // Stored after the element is on its page, with the record as it stood at creation. Fields the
    // loader applies to the element later show on the element and not in this copy.
    made.push_back({type, p, page, std::vector<char>(p, p + RecordSize(type)), e});
    return e;
  }
  void Call(const std::string& what) { calls.push_back(what); }
  // Formats a cell as left, top, right, bottom, value, width and height. %g drops trailing zeros,
  // so a cell 0 0 8 8 with value 3 and size 8 by 8 reads "0 0 8 8 3 8 8".
  static std::string Cell(const sMenuCell& c) {
    char text[160];
    std::snprintf(text, sizeof text, "%g %g %g %g %u %d %d", c.left, c.top, c.right, c.bottom, c.value, c.width,
                  c.height);
    return text;
  }
  void SetInputLimit(cMenuObject* e, int n) override { Call("SetInputLimit " + std::to_string(n)); }
  void SetPingPong(cMenuObject* e, int n) override { Call("SetPingPong " + std::to_string(n)); }
  void SetInputLengthLimit(cMenuObject* e, int n) override { Call("SetInputLengthLimit " + std::to_string(n)); }
  void LoadRunningCode(cMenuObject* e, const char* f, float s) override {
    // The speed is cut to a whole number to keep the expected text simple: 50.0f is logged as
    // "50".
    Call(std::string("LoadFile ") + f + " " + std::to_string(int(s)));
  }
  void CreateBackground(cMenuObject* e, int n) override { Call("CreateBackground " + std::to_string(n)); }
  void SetBackgroundColor(cMenuObject* e, int b, u32 c) override {
    // The colour is logged in decimal, so 0x10 in a menu file appears here as 16.
    Call("SetBackgroundColor " + std::to_string(b) + " " + std::to_string(c));
  }
  void SetBackgroundColumns(cMenuObject* e, int b, int n) override {
    Call("SetBackgroundColumns " + std::to_string(b) + " " + std::to_string(n));
  }
  void SetBackgroundRows(cMenuObject* e, int b, int n) override {
    Call("SetBackgroundRows " + std::to_string(b) + " " + std::to_string(n));
  }
  void AddBackgroundCell(cMenuObject* e, int b, const sMenuCell& c) override {
    Call("AddBackgroundCell " + std::to_string(b) + " " + Cell(c));
  }
  void SetBaseColumns(cMenuObject* e, int n) override { Call("SetBaseColumns " + std::to_string(n)); }
  void SetBaseRows(cMenuObject* e, int n) override { Call("SetBaseRows " + std::to_string(n)); }
  void AddBaseCell(cMenuObject* e, const sMenuCell& c) override { Call("AddBaseCell " + Cell(c)); }
  void AddCell(cMenuObject* e, const sMenuCell& c) override { Call("AddCell " + Cell(c)); }
  void SetHeader(cMenuObject* e, const char* h) override { Call(std::string("SetHeader ") + h); }
  void AddItem(cMenuObject* e, const char* row, int n) override {
    Call(std::string("AddItem ") + row + " " + std::to_string(n));
  }
};

// A controller that makes its pages on demand and owns them by name, so a test can look a page up
// after loading.
class cTestControll : public cMenuControll {
 public:
  std::map<std::string, std::unique_ptr<cMenuPage>> pages;
  ~cTestControll() override {
    // Done runs on each page before the map destroys the page objects.
    for (auto& [name, p] : pages) p->Done();
  }
  void SelectPage(const char* name) override {
    // The reference creates an empty slot for a new name, which is filled below. A known name
    // finds its old page, which is how two BEGIN bodies of one name add to the same page.
    auto& p = pages[name];
    if (!p) {
      p = std::make_unique<cMenuPage>();
      p->Init();
      p->SetName(name);
    }
    SetPage(p.get());
  }
  // Checks count first, since operator[] would add an empty entry for a name that was never
  // selected. An unknown name gives null.
  cMenuPage* Page(const char* name) { return pages.count(name) ? pages[name].get() : nullptr; }
};

class LoaderTest : public test::cPageTest {
 protected:
  void SetUp() override {
    cPageTest::SetUp();
    Fresh();
  }
  void TearDown() override {
    // Ends the pages while the fixture's base and the factory still exist; left to the member
    // destructors, it would happen after both the base TearDown and the factory's destruction.
    controll.reset();
    cPageTest::TearDown();
  }
  // Gives a test a new controller and empty logs, for instance between the cases of a loop. The
  // old controller is replaced first, so its pages are finished while its factory is still alive.
  // The files on disk and debug.log are left as they are.
  void Fresh() {
    controll = std::make_unique<cTestControll>();
    factory = std::make_unique<cRecordingFactory>();
    controll->SetElementFactory(factory.get());
  }
  void Load(const std::map<std::string, std::string>& files, const char* first = "menu.dat") {
    // The files are written before LoadMenu starts because includes are opened while the first
    // file is being read.
    for (const auto& [name, text] : files) test::WriteFile(name, text);
    controll->LoadMenu(first, nullptr);
  }
  // Finds the nth element made under a name, counting from 0: Made("Same", 1) is the second one.
  // The count goes down on matching names alone. The result points into the made vector, so a
  // further load can invalidate it.
  const sMadeElement* Made(const char* name, int nth = 0) const {
    for (const auto& m : factory->made)
      if (m.name == name && nth-- == 0) return &m;
    return nullptr;
  }
  // Searches the whole log, so a line written by an earlier load of the same test also counts.
  static bool Logged(const std::string& line) { return test::ReadFile("debug.log").find(line) != std::string::npos; }
  bool Called(const std::string& call) const {
    for (const auto& c : factory->calls)
      if (c == call) return true;
    return false;
  }

  std::unique_ptr<cTestControll> controll;
  std::unique_ptr<cRecordingFactory> factory;
};

TEST_F(LoaderTest, NumbersFollowTheFileGrammar) {
  struct sCase {
    const char* text;
    float f;
    s32 i;
  };
  // The two readers differ on purpose: "1.5e2" is 150 as a float but 1 as an integer, which stops
  // at the dot. A result out of range becomes 0, so "1e39" is 0 as a float, while "99999999999" is
  // a valid float and 0 as an integer. Words such as "nan" and "inf" also give 0.
  for (const sCase& c : {sCase{"12", 12, 12}, {" -3.5", -3.5f, -3}, {"+2", 2, 2}, {"1.5e2", 150, 1},
                         {"7e", 7, 7}, {".5", 0.5f, 0}, {"y_pos", 0, 0}, {"nan", 0, 0}, {"inf", 0, 0},
                         {"-infinity", 0, 0}, {"1e39", 0, 1}, {"99999999999", 99999999999.0f, 0},
                         {"0x10", 0, 0}, {"", 0, 0}, {"-", 0, 0}, {"12abc", 12, 12}}) {
    EXPECT_FLOAT_EQ(MenuTextToFloat(c.text), c.f) << c.text;
    EXPECT_EQ(MenuTextToInt(c.text), c.i) << c.text;
  }
}

TEST_F(LoaderTest, PagesBodiesAndFocus) {
  // Holds k1 and no key "missing", so one caption is translated and the other has nothing to find.
  test::WriteFile("lang.lng", "k1 \"Hello\"\n");
  Load({{"menu.dat",
         "// front end\nlanguage lang.lng\nBEGIN Main\n label_vertical_align 2 firstfocus B2\n"
         " { label L1 caption k1 }\n { label L2 caption missing }\n button B1 }\n"
         " button B2 }\nEND\n"
         "BEGIN Main\n { label B3 visible 0 }\n firstfocus B3\nEND\n"
         "BEGIN Other\n button C1 }\n firstfocus C1\nEND\n"}});
  cMenuPage* main = controll->Page("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_STREQ(controll->languageFile, "lang.lng");
  EXPECT_EQ(main->GetLabelAlignDefault(), 2);
  ASSERT_NE(Made("L1"), nullptr);
  EXPECT_STREQ(Made("L1")->As<sLabelDesc>().caption, "Hello");
  EXPECT_STREQ(Made("L2")->As<sLabelDesc>().caption, "") << "a missing key gives an empty caption";
  // Both bodies fill one page; B3 cannot take the focus, so B2 keeps it.
  EXPECT_EQ(Made("B3")->page, main);
  // L1, L2, B1 and B2 come from the first body and B3 from the second. C1 is on the page "Other"
  // and does not count.
  EXPECT_EQ(main->count, 5);
  ASSERT_NE(main->focus, nullptr);
  // In the first body "firstfocus B2" stands before B2 exists, so the name has to be remembered
  // until the body has been read.
  EXPECT_STREQ(main->focus->element->GetName(), "B2");
  for (sMenuNode* n = main->head; n; n = n->next)
    EXPECT_EQ(n->element->HasFocus(), std::string(n->element->GetName()) == "B2") << n->element->GetName();
  EXPECT_FALSE(Made("B3")->element->IsVisible());
  // The remembered name is cleared after use, so that it cannot reach into a later body.
  EXPECT_STREQ(controll->firstFocusName, "");
  EXPECT_EQ(controll->GetPage(), controll->Page("Other"));
}

TEST_F(LoaderTest, EmptyAndCommentOnlyFilesChangeNothing) {
  for (const char* text : {"", "// nothing\n/* at all */\n"}) {
    Fresh();
    test::WriteFile("menu.dat", text);
    // The page is handed in as the current one. With no body in the text nothing selects another,
    // so it must still be current afterwards.
    controll->LoadMenu("menu.dat", &page);
    EXPECT_TRUE(factory->made.empty());
    EXPECT_EQ(controll->GetPage(), &page);
  }
  // Continues with the controller of the last loop pass: a missing file is logged, and passing
  // null does not clear the page that is already current.
  controll->LoadMenu("absent.dat", nullptr);
  EXPECT_TRUE(Logged("*** cMenuControll::LoadMenu - File not exist: absent.dat"));
  EXPECT_EQ(controll->GetPage(), &page);
}

TEST_F(LoaderTest, BlocksWithAndWithoutTheBrace) {
  Load({{"menu.dat",
         "BEGIN P\n label NoBrace caption x }\n button Direct x_pos 1 }\n { button Braced x_pos 2 }\n"
         " { label Pos x_pos 3 y_pos 7 x_pos y_pos 9 }\n"
         " { label Same width 10 }\n { label Same parent Pos visible 0 }\nEND\n"}});
  EXPECT_EQ(Made("NoBrace"), nullptr) << "a label needs its brace";
  ASSERT_NE(Made("Direct"), nullptr);
  EXPECT_EQ(Made("Direct")->type, MENU_TYPE_BUTTON);
  EXPECT_FLOAT_EQ(Made("Braced")->As<sButtonDesc>().position.x, 2);
  // The last x_pos takes the word "y_pos" as its value, which reads as 0 and replaces the 3 set
  // earlier. The word is then used up, so the 9 after it does not reach y, which keeps 7.
  const sLabelDesc& pos = Made("Pos")->As<sLabelDesc>();
  EXPECT_FLOAT_EQ(pos.position.x, 0) << "\"y_pos\" read as x's value";
  EXPECT_FLOAT_EQ(pos.position.y, 7);
  // The second block of one name acts on the first element.
  const sMadeElement* first = Made("Same", 0);
  // The second block still creates its own element, but its parent and visible settings are
  // applied by name, and the lookup finds the first "Same". The second element therefore stays
  // visible and without a parent.
  const sMadeElement* second = Made("Same", 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->element->GetParent(), Made("Pos")->element);
  EXPECT_FALSE(first->element->IsVisible());
  EXPECT_EQ(second->element->GetParent(), nullptr);
  EXPECT_TRUE(second->element->IsVisible());
  EXPECT_EQ(first->element->runtimeCreated, 0);
}

TEST_F(LoaderTest, IncludesHaveTheirOwnLanguage) {
  test::WriteFile("a.lng", "k \"From A\"\n");
  test::WriteFile("b.lng", "k \"From B\"\n");
  // One include stands inside the body and has no language line; the other stands after END and
  // names its own language. Its INC_BEGIN has no page name, so its label goes to the page that is
  // still current, P.
  Load({{"menu.dat", "language a.lng\nBEGIN P\n { label Outer caption k }\n #include inc.dat\n"
                     " button B }\n { label After caption k }\nEND\n#include incb.dat\n"},
        {"inc.dat", "INC_BEGIN P\n { label Inner caption k }\nEND\n"},
        {"incb.dat", "language b.lng\nINC_BEGIN\n { label InnerB caption k }\nEND\n"}});
  EXPECT_STREQ(Made("Outer")->As<sLabelDesc>().caption, "From A");
  EXPECT_STREQ(Made("Inner")->As<sLabelDesc>().caption, "") << "no language line in the included file";
  // The outer file's language is back in force after the include returns.
  EXPECT_STREQ(Made("After")->As<sLabelDesc>().caption, "From A");
  EXPECT_STREQ(Made("InnerB")->As<sLabelDesc>().caption, "From B");
  EXPECT_EQ(Made("Inner")->page, controll->Page("P"));
  EXPECT_EQ(Made("InnerB")->page, controll->Page("P"));
  // Unlike the texts, this field is not put back after the include: it keeps the file of the last
  // language line read.
  EXPECT_STREQ(controll->languageFile, "b.lng");
}

// Menu files share the table of a language file: an include naming another language in the middle of a page leaves
// the including file's texts as they were, a second language line lays its pairs over the first (from the first
// record on) for that file alone, and a language file that changed between two loads gives its new texts.
TEST_F(LoaderTest, LanguagesSharedBetweenMenuFilesStayApart) {
  // k fills the first record and k3 the second. When c.lng is laid over this table, its single
  // pair k2 takes the place of k, and k3 stays, which is why "Kept" asks for k3 and not for k.
  test::WriteFile("a.lng", "k \"From A\"\nk3 \"Third A\"\n");
  test::WriteFile("b.lng", "k \"From B\"\n");
  test::WriteFile("c.lng", "k2 \"From C\"\n");
  Load({{"menu.dat", "language a.lng\nBEGIN P\n #include incb.dat\n { label After caption k }\nEND\n"
                     "#include two.dat\n#include again.dat\n"},
        {"incb.dat", "language b.lng\nINC_BEGIN\n { label InnerB caption k }\nEND\n"},
        {"two.dat",
         "language a.lng\nlanguage c.lng\nBEGIN Q\n { label Kept caption k3 }\n { label Laid caption k2 }\nEND\n"},
        {"again.dat", "language a.lng\nBEGIN R\n { label Plain caption k2 }\nEND\n"}});
  EXPECT_STREQ(Made("InnerB")->As<sLabelDesc>().caption, "From B");
  EXPECT_STREQ(Made("After")->As<sLabelDesc>().caption, "From A");
  EXPECT_STREQ(Made("Kept")->As<sLabelDesc>().caption, "Third A");
  EXPECT_STREQ(Made("Laid")->As<sLabelDesc>().caption, "From C");
  // again.dat names a.lng after two.dat has laid c.lng over it. Finding k2 here would mean the
  // overlay had been written into the shared table and not into a copy for two.dat.
  EXPECT_STREQ(Made("Plain")->As<sLabelDesc>().caption, "") << "the other file's pairs leaked into the shared table";

  // Rewrites the file under the same name and loads with the same controller, so a table kept from
  // the first load would still give "From A".
  test::WriteFile("a.lng", "k \"New A\"\n");
  Load({{"menu.dat", "language a.lng\nBEGIN P\n { label Changed caption k }\nEND\n"}});
  EXPECT_STREQ(Made("Changed")->As<sLabelDesc>().caption, "New A");
}

TEST_F(LoaderTest, WhatFollowsAnIncludeInAPageIsRead) {
  // The includes are followed in turn by a braced block, another include, and plain words of the
  // page body, so each way of going on after an include is covered.
  Load({{"menu.dat", "BEGIN P\n #include a.dat\n { label Braced }\n #include b.dat\n #include c.dat\n"
                     " firstfocus Braced\n button Bare }\nEND\n"},
        {"a.dat", "INC_BEGIN\n { label FromA }\nEND\n"},
        {"b.dat", "INC_BEGIN\n { label FromB }\nEND\n"},
        {"c.dat", "INC_BEGIN\n { label FromC }\nEND\n"}});
  for (const char* name : {"FromA", "Braced", "FromB", "FromC", "Bare"}) {
    ASSERT_NE(Made(name), nullptr) << name;
    EXPECT_EQ(Made(name)->page, controll->Page("P")) << name;
  }
}

TEST_F(LoaderTest, StickyAndResetFieldsByType) {
  Load({{"menu.dat", "BEGIN P\n { textmanager T1 x_pos 5 rows 3 }\n { textmanager T2 y_pos 1 }\n"
                     " { inputbox I1 lengthlimit 20 }\n { label L1 x_pos 4 lengthlimit 20 }\n { label L2 }\n"
                     " menulap M1 caption k1 button_texture b.tga texture_file_name t.tga }\n"
                     " menulap M2 }\nEND\n"},
        {"more.dat", "INC_BEGIN\n { textmanager T3 }\nEND\n"}});
  // A second call on the same controller, with P passed in because this INC_BEGIN names no page.
  // The values T3 inherits show that the record outlives a single LoadMenu call.
  controll->LoadMenu("more.dat", controll->Page("P"));
  const sTextManagerDesc& t2 = Made("T2")->As<sTextManagerDesc>();
  EXPECT_FLOAT_EQ(t2.position.x, 5) << "kept from the text manager before";
  EXPECT_EQ(t2.rows, 1) << "rows is reset";
  EXPECT_FLOAT_EQ(Made("T3")->As<sTextManagerDesc>().position.x, 5) << "also across files";
  EXPECT_FLOAT_EQ(Made("T3")->As<sTextManagerDesc>().position.y, 1);

  const sLabelDesc& input = Made("I1")->As<sLabelDesc>();
  EXPECT_EQ(input.align, 0);
  // The same word fills different fields by type: for an input box "lengthlimit" goes to
  // boxLengthLimit and leaves lengthLimit at its default of 128, while for the label L1 it sets
  // lengthLimit itself.
  EXPECT_EQ(input.boxLengthLimit, 20);
  EXPECT_EQ(input.lengthLimit, 128);
  EXPECT_TRUE(Called("SetInputLimit 20"));
  EXPECT_EQ(Made("L1")->As<sLabelDesc>().align, -1) << "the page default";
  EXPECT_EQ(Made("L1")->As<sLabelDesc>().lengthLimit, 20);
  EXPECT_EQ(Made("L2")->As<sLabelDesc>().lengthLimit, 128);
  EXPECT_FLOAT_EQ(Made("L2")->As<sLabelDesc>().position.x, 0) << "a label resets its position";

  const sMenuLapDesc& m1 = Made("M1")->As<sMenuLapDesc>();
  EXPECT_STREQ(m1.caption, "k1") << "a menulap caption is not a key";
  EXPECT_STREQ(m1.buttonTexture, "b.tga");
  // M2 sets nothing, so its fields show the reset: the button texture from M1 is gone, and the
  // font texture is back at its default path.
  const sMenuLapDesc& m2 = Made("M2")->As<sMenuLapDesc>();
  EXPECT_STREQ(m2.buttonTexture, "");
  EXPECT_STREQ(m2.textureFile, "graphics\\menutextures\\font_armor.tga");
  EXPECT_EQ(Made("M2")->element->runtimeCreated, 1) << "a menulap keeps its runtime flag";
  // Neither menulap gives a length limit, yet the call is made, with 0.
  EXPECT_TRUE(Called("SetInputLengthLimit 0"));
}

TEST_F(LoaderTest, LayerBlocksAndNames) {
  Load({{"menu.dat", "BEGIN P\n layer Lay texture a.tga shader s.shd releasepass 2 }\n"
                     " layer Lay texture b.tga shader t.shd }\n layer Next }\n"
                     " { label L layer Lay tooltipmonitor Nowhere }\n { label M layer Missing }\nEND\n"}});
  ASSERT_NE(Made("Lay"), nullptr);
  // With no second record to look at, the dropped block shows itself through the layer made after
  // it.
  EXPECT_EQ(Made("Lay", 1), nullptr) << "a layer of a name on the page is not made again";
  const sLayerDesc& next = Made("Next")->As<sLayerDesc>();
  EXPECT_STREQ(next.texture, "b.tga") << "the dropped block's values stay in the record";
  EXPECT_STREQ(next.shader, "t.shd");
  // The pass is reset for each layer block while texture and shader are kept, so the 2 given to
  // the first "Lay" does not reach "Next".
  EXPECT_EQ(next.releasePass, 0);
  EXPECT_EQ(next.page, controll->Page("P"));
  // The layer name is resolved to the element while the label's record is being built. An unknown
  // name leaves null and logs a line, and the label is still made.
  EXPECT_EQ(Made("L")->As<sLabelDesc>().layer, Made("Lay")->element);
  EXPECT_EQ(Made("M")->As<sLabelDesc>().layer, nullptr);
  EXPECT_TRUE(Logged("*** cMenuControll::LoadMenu - label \"M\": no element \"Missing\" on the page"));
  EXPECT_TRUE(Logged("*** cMenuControll::LoadMenu - \"L\": no element \"Nowhere\" on the page"));
}

TEST_F(LoaderTest, ListGrammars) {
  Load({{"menu.dat",
         "BEGIN P\n { labelbutton LB NoFocusUp x 0xFF000000 1 1 0 0 4 4 1 -1 -1 END create x_pos 1 create\n"
         "   FocusDown x 0x10 2 3 1 2 5 8 7 -1 9 END }\n"
         " scrollbar S base { 2 1 0 0 8 8 3 8 8 }\n }\n"
         " imagegrid G cells { 0 0 1 1 5 -1 -1 }\n }\n"
         " listbox X items { header @\"a\" \"b\"@ @\"r1\"@ } @\"r2\"@ 4 }\n }\n"
         " { running_code_effect R file code.txt speed 50 }\nEND\n"}});
  EXPECT_TRUE(Logged("*** cMenuControll::LoadMenu - Background \"NoFocusUp\" before the first create of \"LB\", dropped"));
  ASSERT_NE(Made("LB", 1), nullptr) << "two creates, two label buttons";
  // Each "create" makes an element from the record as it stands at that word. The first came
  // before x_pos, the second after it, so the second has x = 1.
  EXPECT_FLOAT_EQ(Made("LB", 1)->As<sLabelDesc>().position.x, 1);
  // A width or height of -1 is worked out from the edges: the cell 1 2 5 8 with -1 9 gets width 5
  // - 1 = 4 and keeps height 9. The row "r1" has no number and is logged with 0, while "r2"
  // carries its 4.
  const std::vector<std::string> want = {
      "CreateBackground 3", "SetBackgroundColor 3 16", "SetBackgroundColumns 3 2", "SetBackgroundRows 3 3",
      "AddBackgroundCell 3 1 2 5 8 7 4 9", "SetBaseColumns 2", "SetBaseRows 1", "AddBaseCell 0 0 8 8 3 8 8",
      "AddCell 0 0 1 1 5 1 1", "SetHeader \"a\" \"b\"", "AddItem \"r1\" 0", "AddItem \"r2\" 4",
      "LoadFile code.txt 50"};
  // Comparing the whole list also proves the order, and that the background dropped before the
  // first create left no call behind.
  EXPECT_EQ(factory->calls, want);
  EXPECT_EQ(Made("S")->type, MENU_TYPE_SCROLLBAR);
  EXPECT_EQ(Made("G")->type, MENU_TYPE_IMAGEGRID);
  EXPECT_EQ(Made("X")->type, MENU_TYPE_LISTBOX);
}

TEST_F(LoaderTest, DamagedFilesEndWithoutHangOrOverrun) {
  const std::string longName(3000, 'n');
  struct sCase {
    const char* what;
    std::string text;
    // Names of the elements that must exist after the load, in order of creation.
    std::vector<std::string> made;
  };
  // What survives depends on when a type is created. A button or label is made when its block
  // closes, so a cut block makes nothing. The scroll bar, grid and list box already exist when
  // their lists begin, and the label button exists from its "create", so these remain although the
  // list breaks off.
  const sCase cases[] = {
      {"page body without END", "BEGIN P\n button B }\n firstfocus B", {"B"}},
      {"inside an element block", "BEGIN P\n button A }\n button B x_pos", {"A"}},
      {"inside a labelbutton background", "BEGIN P\n { labelbutton L create FocusUp x 0x1 1 1 0 0 1", {"L"}},
      {"inside a scroll bar base", "BEGIN P\n scrollbar S base { 1 1 0 0", {"S"}},
      {"inside image grid cells", "BEGIN P\n imagegrid G cells { 1 2 3", {"G"}},
      {"inside list box items", "BEGIN P\n listbox X items { header", {"X"}},
      {"a value at the end", "BEGIN P\n { label L caption", {}},
      {"a block where no page is current", "INC_BEGIN\n button B }\nEND\n", {}},
      {"long texts", "BEGIN P\n { label " + longName + " parent " + longName + " igroup " + longName + " }\nEND",
       {longName.substr(0, MENU_DESC_TEXT - 1)}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case without a current page and without values left in the records by the
    // damaged text before it.
    Fresh();
    Load({{"menu.dat", c.text}});
    std::vector<std::string> names;
    for (const auto& m : factory->made) names.push_back(m.name);
    EXPECT_EQ(names, c.made);
  }
  EXPECT_TRUE(Logged("*** cMenuControll::LoadMenu - menu.dat ends inside a page body"));
  EXPECT_TRUE(Logged("stands where no page is current, dropped"));
  // The factory still holds the last case, whose label got 3000 characters for its name, parent
  // and group.
  const sLabelDesc& label = factory->made[0].As<sLabelDesc>();
  // Each text is cut to its own field size less one for the terminating zero, so the parent name
  // and the group end at different lengths.
  EXPECT_EQ(std::string(label.parentName).size(), size_t(MENU_DESC_PARENT - 1));
  EXPECT_STREQ(label.group, std::string(MENU_DESC_GROUP - 1, 'n').c_str());
  // The first focus was taken at the forced end of the body.
  EXPECT_TRUE(Logged("ends inside a page body"));
}

TEST_F(LoaderTest, SelfIncludesStopAtTheDepthLimit) {
  // "Again" stands before the nested include, so one button is made for each time loop.dat is
  // really read, and the count gives the depth reached.
  Load({{"menu.dat", "BEGIN P\n #include loop.dat\n button After }\nEND\n"},
        {"loop.dat", "INC_BEGIN\n button Again }\n #include loop.dat\nEND\n"}});
  EXPECT_TRUE(Logged("*** cMenuControll::LoadMenu - Includes nested too deep, not read: loop.dat"));
  int again = 0;
  for (const auto& m : factory->made) again += m.name == "Again";
  // The limit counts the nested files and not menu.dat itself: loop.dat is read MENU_INCLUDE_DEPTH
  // times and the next attempt is logged and refused.
  EXPECT_EQ(again, MENU_INCLUDE_DEPTH);
  EXPECT_NE(Made("After"), nullptr) << "the including file goes on";
}

TEST_F(LoaderTest, PageSwitch) {
  // This page is local and not in the controller's map, so the test has to call Init and Done on
  // it itself.
  cMenuPage other;
  other.Init();
  other.SetVisible(false);
  controll->switchFrom = &page;
  controll->switchTo = &other;
  controll->ApplyPageSwitch();
  EXPECT_FALSE(page.IsVisible());
  EXPECT_FALSE(page.IsActive());
  EXPECT_TRUE(other.IsVisible());
  EXPECT_TRUE(other.IsActive());
  // The first page is the one that leaves and the second the one that comes, so this undoes the
  // switch above.
  SwapMenuPages(&other, &page);
  EXPECT_TRUE(page.IsActive());
  EXPECT_FALSE(other.IsVisible());
  other.Done();
}

}  // namespace

namespace {

TEST_F(LoaderTest, TheDemoMenusLoad) {
  // The menu files name each other with the MenuDatas folder, so the copies go into a folder of
  // that name under the working directory. copy_file throws if the target exists, so the copies
  // must not be there yet.
  std::filesystem::create_directories("MenuDatas");
  for (const char* name : {"menu.dat", "menu_main.inc", "hud.dat", "hud_layers.inc"})
    std::filesystem::copy_file(std::string(RAVX_MENU_DATA) + "/" + name, std::string("MenuDatas/") + name);
  controll->LoadMenu("MenuDatas\\menu.dat", nullptr);
  // Loaded on the same controller after the front end, so the pages of both files can be checked
  // together below.
  controll->LoadMenu("MenuDatas\\hud.dat", nullptr);
  for (const char* name : {"MenuLayer", "MenuTextLayer", "HudLayer", "MinimapBaseLayer"}) {
    ASSERT_NE(Made(name), nullptr) << name;
    EXPECT_EQ(Made(name)->type, MENU_TYPE_LAYER);
    // The trailing space belongs to the text in the menu file, and the loader must keep it.
    EXPECT_STREQ(Made(name)->As<sLayerDesc>().shader, "shaders\\halvo_pr.shd ");
  }
  EXPECT_EQ(Made("MenuTextLayer")->page, controll->Page("menu"));
  EXPECT_EQ(Made("MinimapBaseLayer")->page, controll->Page("minimap"));
  EXPECT_EQ(controll->Page("hud")->GetLabelAlignDefault(), 0);
  EXPECT_EQ(controll->Page("menu")->GetLabelAlignDefault(), 1);
  // The menu editor's page and the four elements the editor drives.
  // (The front end's cursor page has a "Cursor" of its own.)
  for (const char* name : {"Cursor", "Box", "Texture", "LayerTexture"}) {
    const sMadeElement* made = nullptr;
    // Walks through the elements of this name until one lies on the "Editor" page. Made returns
    // null after the last one, which ends the search.
    for (int nth = 0; Made(name, nth) && !made; ++nth)
      if (Made(name, nth)->page == controll->Page("Editor")) made = Made(name, nth);
    EXPECT_NE(made, nullptr) << name;
  }
  EXPECT_STREQ(controll->languageFile, "MenuDatas\\English.lng");
  // One loader message of any kind fails the test, and the log is printed to show which one it
  // was.
  EXPECT_FALSE(Logged("*** cMenuControll::LoadMenu")) << test::ReadFile("debug.log");
}

}  // namespace
