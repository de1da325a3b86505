/*
 * Tests a menu page as the keeper of a doubly linked list of elements: adding, finding, sorting
 * and removing nodes, polling their events, and moving or scaling them together. The page's focus,
 * first focus and editor selection point at nodes of that list, so many checks compare them with
 * head and tail. Slides and zooms advance only when a test calls Process, whose first argument is
 * the clock in milliseconds. The last tests cover the deletion of profile files and the controller
 * that holds the current page.
 */
#include "gui/MenuPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/gui/GuiFixture.h"
#include "gui/MenuControll.h"

using test::sMade;

namespace {
class MenuPageTest : public test::cPageTest {};
}  // namespace

TEST_F(MenuPageTest, InitSetsTheStartingState) {
  EXPECT_EQ(page.shown, 1);
  EXPECT_EQ(page.active, 1);  // set by the fixture
  EXPECT_EQ(page.scale, cVector(1, 1, 1));
  EXPECT_EQ(page.menuLapVisibleRows, 10);
  // -1 means that no press of the key is remembered; the first and last entries are checked to
  // cover both ends of the table.
  EXPECT_EQ(page.keyTick[0], -1);
  EXPECT_EQ(page.keyTick[MENU_PAGE_KEYS - 1], -1);
  EXPECT_EQ(page.OpenedInGame, 0);
  ASSERT_TRUE(page.slideCurve);
  EXPECT_EQ(page.slideCurve->Value(1), 1);
  page.SetName("A page name longer than thirty-one characters");
  EXPECT_STREQ(page.GetName(), "A page name longer than thirty-");
}

TEST_F(MenuPageTest, FactoryFocusRules) {
  // An image focuses itself on an empty page whatever its flags; a button takes the focus only as page focus.
  auto* image = Add("img", MENU_TYPE_IMAGE, sMade{true, true, false});
  EXPECT_EQ(image->focused, 1);
  EXPECT_EQ(image->event, MENU_EVENT_FOCUS);
  EXPECT_EQ(page.focus, nullptr);  // not focusable: no page focus
  EXPECT_EQ(page.editorSelection, page.head);
  auto* button = Add("btn", MENU_TYPE_BUTTON);
  // The image set its own focus flag without becoming page.focus, so the page focus was still free
  // for this button, and the image keeps its flag.
  EXPECT_STREQ(FocusName(), "btn");
  EXPECT_EQ(page.firstFocus, page.focus);
  EXPECT_EQ(button->focused, 1);
  EXPECT_EQ(image->focused, 1);  // two elements report focus
  EXPECT_EQ(page.count, 2);
  EXPECT_EQ(button->GetType(), MENU_TYPE_BUTTON);

  page.RemoveAll();
  button = Add("btn", MENU_TYPE_BUTTON, sMade{true, true, true});
  EXPECT_EQ(button->focused, 1);
  EXPECT_EQ(button->calls, (std::vector<int>{test::SLOT_PAGE_OFFSET, test::SLOT_FOCUS_CHANGING,
                                             test::SLOT_FOCUS_GAINED}));  // focused once, through the page

  // Type tail steps: a layer loses its tab stop and sorts after the plain elements; a counter never takes focus.
  page.RemoveAll();
  // Set before the elements are added, so the check on the layer below shows that a new element
  // receives the page's current offset.
  page.SetOffset(1, 2, 3);
  auto* counter = Add("cnt", MENU_TYPE_COUNTER);
  auto* layer = Add("lay", MENU_TYPE_LAYER);
  EXPECT_EQ(counter->focused, 0);
  EXPECT_EQ(page.focus, nullptr);
  EXPECT_EQ(page.editorSelection, page.tail);
  EXPECT_EQ(layer->tabStop, 0);
  EXPECT_EQ(layer->zOrder, 1);
  EXPECT_EQ(layer->GetPageOffset(), cVector(1, 2, 3));
  auto* object = Add("3d", MENU_TYPE_3D_OBJECT);
  EXPECT_EQ(object->zOrder, 2);
  EXPECT_STREQ(FocusName(), "3d");
}

TEST_F(MenuPageTest, FindByNameAndPollEvents) {
  Add("Start", MENU_TYPE_COUNTER);
  Add("Quit", MENU_TYPE_COUNTER);
  Add("start", MENU_TYPE_COUNTER);  // same hash: the first in the list wins
  EXPECT_EQ(page.FindByName("START"), page.head);
  EXPECT_EQ(page.FindByName("Missing"), nullptr);
  EXPECT_EQ(page.FindByName(nullptr), nullptr);

  Element("Quit")->SetEvent(MENU_EVENT_CLICK);
  // Reached through the tail because a search for "start" would stop at the first element,
  // "Start", which has the same hash.
  page.tail->element->SetEvent(MENU_EVENT_CHANGED);
  char name[MENU_NAME_SIZE];
  int code = -1;
  cMenuObject* from = nullptr;
  // A poll hands out one waiting event in list order and clears it on its element, so "Quit" comes
  // before the last "start". With nothing left it returns false and resets all three outputs.
  EXPECT_TRUE(page.PollEvent(name, &code, &from));
  EXPECT_STREQ(name, "Quit");
  EXPECT_EQ(code, MENU_EVENT_CLICK);
  EXPECT_EQ(from, Element("Quit"));
  EXPECT_EQ(from->event, MENU_EVENT_NONE);
  EXPECT_TRUE(page.PollEvent(name, &code, &from));
  EXPECT_STREQ(name, "start");
  EXPECT_EQ(page.GetLastEvent(), MENU_EVENT_CHANGED);
  EXPECT_STREQ(page.lastEventName, "start");
  EXPECT_FALSE(page.PollEvent(name, &code, &from));
  EXPECT_STREQ(name, "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(from, nullptr);

  page.SetAllEvents(MENU_EVENT_BLUR);
  page.SetAllEvents(MENU_EVENT_NONE);
  EXPECT_FALSE(page.PollEvent(name, &code, &from));
}

TEST_F(MenuPageTest, GroupOperations) {
  auto* a = Add("a", MENU_TYPE_COUNTER);
  auto* b = Add("b", MENU_TYPE_COUNTER);
  auto* loose = Add("c", MENU_TYPE_COUNTER);
  // These two group names differ only in case and so share a hash. Enabling also needs the exact
  // text, while showing and hiding go by the hash alone.
  a->SetGroup("Options");
  b->SetGroup("options");

  page.SetGroupEnabled("OPTIONS", false);  // hash matches, text does not: nothing changes
  EXPECT_TRUE(a->IsEnabled() && b->IsEnabled());
  page.SetGroupEnabled("options", false);
  EXPECT_TRUE(a->IsEnabled());
  EXPECT_FALSE(b->IsEnabled());

  page.SetGroupVisible("OPTIONS", false);  // by hash: both
  EXPECT_FALSE(a->IsVisible() || b->IsVisible());
  EXPECT_TRUE(loose->IsVisible());
  page.SetGroupVisible("", false);  // the elements without a group
  EXPECT_FALSE(loose->IsVisible());
  page.SetGroupVisible("Options", true);
  EXPECT_TRUE(a->IsVisible() && b->IsVisible());
  EXPECT_FALSE(loose->IsVisible());
}

TEST_F(MenuPageTest, DisablingTheFocusedElementLeavesThePageFocus) {
  auto* button = Add("btn");
  // Only the element's own flag is cleared. A page.focus that is not null therefore does not prove
  // that its element is focused or enabled.
  button->SetEnabled(false);
  EXPECT_EQ(button->focused, 0);
  EXPECT_EQ(page.focus, page.head);
}

TEST_F(MenuPageTest, RemovingElements) {
  Add("one");
  Add("two");
  Add("three");
  ASSERT_STREQ(FocusName(), "one");
  EXPECT_EQ(page.Remove(nullptr), 0);
  // The focus does not pass on to "two": all three node pointers become null, so none is left
  // pointing at the removed node.
  EXPECT_EQ(page.Remove(page.FindByName("one")), 1);  // the focused first element
  EXPECT_EQ(page.focus, nullptr);
  EXPECT_EQ(page.firstFocus, nullptr);
  EXPECT_EQ(page.editorSelection, nullptr);
  EXPECT_EQ(page.count, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"two", "three"}));
  EXPECT_EQ(page.head->prev, nullptr);
  page.Remove(page.tail);
  EXPECT_EQ(page.head, page.tail);
  EXPECT_EQ(page.tail->next, nullptr);
  page.RemoveAll();
  EXPECT_EQ(page.head, nullptr);
  EXPECT_EQ(page.count, 0);
}

TEST_F(MenuPageTest, SortsAreStableAndKeepTheTail) {
  const int orders[] = {0, 1, 0, 2, 1};
  const char* names[] = {"a", "b", "c", "d", "e"};
  // Sorting by these orders gives a and c (0), b and e (1), then d (2); elements of equal order
  // keep the sequence in which they were added.
  for (int i = 0; i < 5; ++i) Add(names[i], MENU_TYPE_COUNTER)->SetZOrder(orders[i]);
  sMenuNode* focusBefore = page.FindByName("d");
  // Set by hand, since a counter does not take the page focus when it is added.
  page.focus = focusBefore;
  page.SortByZOrder();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b", "e", "d"}));
  EXPECT_EQ(page.focus, focusBefore);  // nodes move, they do not change elements
  EXPECT_STREQ(page.tail->element->GetName(), "d");
  EXPECT_EQ(page.tail->prev->next, page.tail);
  EXPECT_EQ(page.head->prev, nullptr);

  page.RemoveAll();
  // The odd indices, b and d, become layers. Moving them to the head of the list must keep the
  // order within both kinds.
  for (int i = 0; i < 5; ++i) Add(names[i], i % 2 ? MENU_TYPE_LAYER : MENU_TYPE_COUNTER);
  page.MoveLayersToFront();
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
  EXPECT_STREQ(page.tail->element->GetName(), "e");
}

TEST_F(MenuPageTest, OffsetSlideAndZoom) {
  auto* e = Add("e", MENU_TYPE_COUNTER);
  page.Process(0, 0, 0);
  page.StartSlide(0, 0, 0, 1.0f, 0, true, true);  // to where it is: ends at the next pass, hidden
  EXPECT_EQ(page.slideMode, 1);
  page.Process(10, 0, 0);
  EXPECT_EQ(page.slideMode, 0);
  EXPECT_EQ(page.shown, 0);

  // Starting a slide shows the page again, which the slide before had hidden at its end.
  page.StartSlide(4, -2, 9, 1.0f, 0.5f, true, false);
  EXPECT_EQ(page.shown, 1);
  page.Process(300, 0, 0);  // within the delay
  EXPECT_EQ(page.offset, cVector(0, 0, 0));
  // The slide was started at clock 10 and waits 500 ms, so at 760 it has run 250 of 1000 ms: a
  // quarter of the way, x = 4 / 4 and y = -2 / 4. Unlike an element's slide, the page's does not
  // lag by a frame.
  page.Process(760, 0, 0);
  EXPECT_FLOAT_EQ(page.offset.x, 1);
  EXPECT_FLOAT_EQ(e->GetPageOffset().y, -0.5f);
  EXPECT_EQ(page.offset.z, 0);  // z is not animated
  page.Process(3000, 0, 0);
  EXPECT_EQ(page.slideMode, 0);
  EXPECT_EQ(e->GetPageOffset(), cVector(4, -2, 0));
  // The last step of the clock, 3000 - 760.
  EXPECT_EQ(page.clockDelta, 2240);

  page.StartZoom(2, 3, 1, 0.5f, 0, false, true);
  // Half of the 500 ms since 3000 have passed, so x stands midway between 1 and 2. The pass at
  // exactly 3500 already ends the zoom and hides the page.
  page.Process(3250, 0, 0);
  EXPECT_FLOAT_EQ(e->GetScale().x, 1.5f);
  page.Process(3500, 0, 0);
  EXPECT_EQ(page.slideMode, 0);
  EXPECT_EQ(page.shown, 0);
  EXPECT_EQ(e->GetScale(), cVector(2, 3, 1));
}

TEST_F(MenuPageTest, EditorSupportAndLayoutDump) {
  Add("wide", MENU_TYPE_LAYER)->SetWidth(700);
  auto* small = Add("small", MENU_TYPE_COUNTER);
  small->SetPosition(1.5f, 2.5f, 0);
  small->SetWidth(10);
  small->SetHeight(20);
  small->SetSizeFactor(1, 1, 1);
  page.head->element->SetSizeFactor(1, 1, 1);
  page.SelectForEditor("SMALL");
  EXPECT_EQ(page.GetSelectedNode(), page.tail);
  page.ClearEditorSelection();
  EXPECT_EQ(page.GetSelectedNode(), nullptr);
  page.DumpLayout();
  const std::string log = test::ReadFile("debug.log");
  // The height of "wide" was never set and is dumped as 0. The text is searched for, not compared
  // whole, as the log may hold other lines.
  EXPECT_NE(log.find("-----------------------------------\nObject: wide [ 0.000000, 0.000000 ]-[ 700.000000-0.000000 ]"),
            std::string::npos);
  EXPECT_NE(log.find("Object: small [ 1.500000, 2.500000 ]-[ 10.000000-20.000000 ]"), std::string::npos);
}

// The page asks checked and sliding states of the element classes themselves: an element that only carries the
// type code of a menulap, pipe or minimap icon (the HUD's icons) keeps the page idle.
TEST_F(MenuPageTest, BusyOnlyThroughTheElementClasses) {
  for (int type : {MENU_TYPE_MENULAP, MENU_TYPE_HPIPE, MENU_TYPE_MINIMAP_ICON, MENU_TYPE_BUTTON, MENU_TYPE_IMAGE})
    Add("plain", type);
  EXPECT_EQ(page.IsAnyActive(), 0);
}

TEST_F(MenuPageTest, ProfileFilesAreDeletedOnlyInsideTheProfilesFolder) {
  std::filesystem::create_directories("profiles");
  std::filesystem::create_directories("a");
  test::WriteFile("profiles/Anna.pro", "");
  // This file and a/b.pro really exist where some of the refused names would lead, so a deletion
  // outside the folder would show up in the checks below.
  test::WriteFile("x.pro", "");
  test::WriteFile("a/b.pro", "");
  const char* refused[] = {"..\\x", "../x", "a/b", "a\\b", "c:x", "..", "", nullptr};
  for (const char* name : refused)
    EXPECT_FALSE(cMenuPage::DeleteProfileFile(name)) << (name ? name : "null");
  EXPECT_TRUE(std::filesystem::exists("x.pro"));
  EXPECT_TRUE(std::filesystem::exists("a/b.pro"));
  EXPECT_FALSE(cMenuPage::DeleteProfileFile("Nobody"));
  // The name is matched without regard to case: "anna" deletes Anna.pro.
  EXPECT_TRUE(cMenuPage::DeleteProfileFile("anna"));
  EXPECT_FALSE(std::filesystem::exists("profiles/Anna.pro"));
  // The message is logged in single bytes; the escapes keep the comparison independent of this
  // source file's encoding.
  EXPECT_NE(test::ReadFile("debug.log").find("A Profile t\xF6rl\xE9se nem siker\xFClt!!!"), std::string::npos);
}

TEST(MenuControll, SetPageAndTheEmptySelection) {
  cMenuControll controller;
  cMenuPage page;
  // With no pages to choose from, selecting a name leaves the current page null.
  controller.SelectPage("anything");
  EXPECT_EQ(controller.GetPage(), nullptr);
  controller.SetPage(&page);
  EXPECT_EQ(controller.GetPage(), &page);
}
