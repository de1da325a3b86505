/*
 * Owns the elements of a menu page in a doubly linked list and drives them frame by frame. Process
 * stores the pointer and time, advances a running slide or zoom, then handles pointer movement and
 * processes the visible elements in list order, which the sorts change. Elements hold their own
 * pending event, and PollEvent collects one per call. The focus, first focus and editor selection
 * point at nodes of the same list, so removal has to clear them. Init must run before a slide or
 * zoom is processed, because it loads the curve both use.
 */
#include "gui/MenuPage.h"
#include "gui/ProfileName.h"

#include <cstring>
#include <string>

#include "gui/LayerManager.h"
#include "kernel/Crc32.h"
#include "kernel/Function.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/win/Files.h"

namespace {
// What the common factory does for each type code beyond linking the element.
struct sFactoryRule {
  bool focusOnEmptyPage;  // SetFocus(1) on the first element of an empty page, whatever its flags
  bool takesPageFocus;    // becomes the page focus when the page has none and the element is focusable
  bool editorSelection;   // becomes the editor selection when there is none
  s8 tabStop;             // -1: left as the initialisation set it
  s8 zOrder;              // -1: left as the initialisation set it
  bool sort;              // the page is sorted by z-order afterwards
};

// Indexed directly by type code, so the rows must stay in the order of the MENU_TYPE values.
constexpr sFactoryRule FACTORY_RULES[MENU_TYPE_COUNT] = {
    {false, true, true, -1, -1, false},    // button
    {true, true, false, -1, -1, false},    // value bar
    {true, true, true, -1, -1, false},     // label
    {true, true, true, -1, -1, false},     // input box
    {true, false, false, -1, -1, false},   // pulse row
    {true, true, true, -1, -1, false},     // image
    {false, true, true, -1, -1, false},    // menulap
    {false, false, false, -1, -1, false},  // counter
    {false, false, false, -1, -1, false},  // horizontal pipe
    {false, false, false, -1, -1, false},  // progress bar
    {false, false, false, -1, -1, false},  // list box
    {false, true, true, -1, -1, false},    // cheat
    {false, false, true, 0, 1, false},     // layer
    {true, true, true, -1, -1, true},      // minimap icon
    {true, true, true, -1, -1, false},     // grid
    {false, true, true, -1, -1, false},    // text manager
    {false, true, true, -1, -1, false},    // text list
    {false, false, false, -1, -1, false},  // scroll bar
    {false, false, false, -1, -1, false},  // horizontal scroll bar
    {false, false, false, -1, -1, false},  // frame
    {false, false, true, 0, -1, false},    // label background effect
    {false, true, true, -1, -1, false},    // running-code effect
    {false, true, true, -1, -1, false},    // pop-up menu
    {false, true, true, -1, -1, false},    // image grid
    {false, true, true, -1, 2, false},     // 3D object
    {true, true, true, -1, -1, false},     // key-name box
    {true, true, true, -1, -1, false},     // label button
};

constexpr sFactoryRule NO_RULE = {false, false, false, -1, -1, false};

// A hex escape swallows every hex digit that follows it; here each one is followed by a letter
// outside a-f, so it ends after two digits.
const char PROFILE_DELETE_FAILED[] = "A Profile t\xF6rl\xE9se nem siker\xFClt!!!";
}  // namespace

cMenuPage::cMenuPage() = default;
cMenuPage::~cMenuPage() { Done(); }

void cMenuPage::Init() {
  // Frees the elements of an earlier use, so Init can be called again on the same page.
  RemoveAll();
  OpenedInGame = 0;
  name[0] = 0;
  editorSelectionName[0] = 0;
  lastEventName[0] = 0;
  mouseX = mouseY = lastMouseX = lastMouseY = 0;
  active = count = lastButtons = clickReleased = slideMode = lastEvent = 0;
  slideHideAtEnd = zoomHideAtEnd = buttons = labelAlignDefault = inputLocked = 0;
  menuLapRows = menuLapFirstRow = 0;
  offset.Set(0, 0, 0);
  shown = 1;
  scale.Set(1, 1, 1);
  slideTo = slideFrom = zoomTo = zoomFrom = offset;
  clockPrev = clockNow = clockDelta = slideStart = zoomStart = 0;
  slideDuration = zoomDuration = slideDelay = zoomDelay = 0;
  menuLapVisibleRows = 10;
  slideCurve = std::make_unique<cFunction>();
  slideCurve->Load("menu\\slide.fv");
  std::memset(keyState, 0, sizeof keyState);
  for (s32& tick : keyTick) tick = -1;
}

void cMenuPage::Done() {
  // Harmless on an empty page, so the destructor may follow an explicit Done.
  RemoveAll();
  slideCurve.reset();
}

void cMenuPage::SetName(const char* text) { CopyTextField(name, text); }

// The page takes ownership: Destroy later deletes the element. Its visible, enabled and tab-stop
// flags must be set before this call if it is to receive the page focus.
cMenuObject* cMenuPage::AddObject(cMenuObject* element, int type) {
  if (!element) return nullptr;
  // An unknown type code is still linked into the list, but gets no focus, selection or ordering
  // treatment.
  const sFactoryRule& rule = type >= 0 && type < MENU_TYPE_COUNT ? FACTORY_RULES[type] : NO_RULE;
  sMenuNode* node = new sMenuNode{element, tail, nullptr};
  element->SetType(type);
  element->SetPageOffset(offset.x, offset.y, offset.z);
  if (!head) {
    // This sets only the element's own flag and event; the page's focus pointer is decided further
    // down and may stay null.
    if (rule.focusOnEmptyPage) element->SetFocus(true);
    head = node;
  } else {
    tail->next = node;
  }
  tail = node;
  ++count;
  if (rule.takesPageFocus && !focus && element->IsFocusable()) {
    firstFocus = focus = node;
    element->SetFocus(true);
  }
  if (rule.editorSelection && !editorSelection) editorSelection = node;
  // Applied after the focus choice, so a rule's tab stop has no influence on whether this element
  // took the focus.
  if (rule.tabStop >= 0) element->SetTabStop(rule.tabStop != 0);
  if (rule.zOrder >= 0) element->SetZOrder(rule.zOrder);
  // The sort relinks nodes, so it has to wait until the new node is in the list and has its
  // z-order.
  if (rule.sort) SortByZOrder();
  return element;
}

void cMenuPage::Unlink(sMenuNode* node) {
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  if (head == node) head = node->next;
  if (tail == node) tail = node->prev;
  // No other element is chosen in its place; the focus stays null until something sets it, such as
  // AddObject with a focusable element.
  if (focus == node) focus = nullptr;
  if (firstFocus == node) firstFocus = nullptr;
  if (editorSelection == node) editorSelection = nullptr;
  node->prev = node->next = nullptr;
}

void (*cMenuPage::ElementRemoved)(cMenuObject* element) = nullptr;

void cMenuPage::Destroy(sMenuNode* node) {
  // The callback and ReleaseElement both receive the element while it still exists; the deletes
  // must stay last.
  if (ElementRemoved) ElementRemoved(node->element);
  ReleaseElement(node->element);
  delete node->element;
  delete node;
}

int cMenuPage::Remove(sMenuNode* node) {
  if (!node) return 0;
  Unlink(node);
  Destroy(node);
  // Destroy leaves the count alone, so it is lowered here, while RemoveAll resets it once for the
  // whole list.
  --count;
  return 1;
}

void cMenuPage::RemoveAll() {
  for (sMenuNode* node = head; node;) {
    // Read before Destroy, which deletes the node.
    sMenuNode* next = node->next;
    Destroy(node);
    node = next;
  }
  head = tail = focus = firstFocus = editorSelection = nullptr;
  count = 0;
}

void cMenuPage::AdvanceClock() {
  clockDelta = clockNow - clockPrev;
  clockPrev = clockNow;
}

void cMenuPage::UpdateClock() { AdvanceClock(); }

void cMenuPage::Process(float timeMs, float x, float y) {
  mouseX = x;
  mouseY = y;
  clockNow = timeMs;
  // The motion runs before the shown test, so a hidden page still advances its slide or zoom, and
  // a page hidden at the end of one is not drawn in that frame.
  if (slideMode == 1)
    SlideStep();
  else if (slideMode == 2)
    ZoomStep();
  if (shown != 1) return;
  // The last pointer position is updated only on shown frames, so movement made while the page was
  // hidden is reported on the first shown one.
  if (mouseX != lastMouseX || mouseY != lastMouseY) OnMouse(mouseX, mouseY);
  cLayerManager::BeginFrame();
  depthCleared = 0;
  for (sMenuNode* node = head; node; node = node->next)
    if (node->element->IsShown()) ProcessElement(node->element);
  lastMouseX = mouseX;
  lastMouseY = mouseY;
}

void cMenuPage::SlideStep() {
  const float v = slideCurve->Value(AnimationFraction(clockNow, slideStart, slideDelay, slideDuration));
  // An axis that has reached its target is left alone, so the slide ends once both axes are there.
  for (int axis = 0; axis < 2; ++axis)
    if (offset[axis] != slideTo[axis]) offset[axis] = (1 - v) * slideFrom[axis] + v * slideTo[axis];
  AdvanceClock();
  for (sMenuNode* node = head; node; node = node->next) node->element->SetPageOffset(offset.x, offset.y, offset.z);
  // The comparison is exact, so the slide ends only when the curve brings both axes right onto the
  // target, as a value of 1 does. A slide whose target equals the current offset ends on its first
  // step, whatever its delay.
  if (offset.x != slideTo.x || offset.y != slideTo.y) return;
  slideMode = 0;
  if (slideHideAtEnd) shown = 0;
  // The elements have moved under a pointer that may be resting, so the pointer is evaluated again
  // at the final layout.
  OnMouse(mouseX, mouseY);
}

void cMenuPage::ZoomStep() {
  const float v = slideCurve->Value(AnimationFraction(clockNow, zoomStart, zoomDelay, zoomDuration));
  // Only x and y are animated; z is handed to the elements as it stands.
  for (int axis = 0; axis < 2; ++axis) scale[axis] = (1 - v) * zoomFrom[axis] + v * zoomTo[axis];
  AdvanceClock();
  for (sMenuNode* node = head; node; node = node->next) node->element->SetScale(scale.x, scale.y, scale.z);
  if (scale.x != zoomTo.x || scale.y != zoomTo.y) return;
  slideMode = 0;
  if (zoomHideAtEnd) shown = 0;
}

sMenuNode* cMenuPage::FindByName(const char* text) const {
  if (!text) return nullptr;
  const u32 hash = NameHash(text);
  // Only hashes are compared, and with duplicate names the first element in list order wins.
  for (sMenuNode* node = head; node; node = node->next)
    if (node->element->nameHash == hash) return node;
  return nullptr;
}

// Takes the first pending event in list order and clears it, so a caller that wants all of them
// repeats the call until it returns false. The remembered last event is left unchanged when
// nothing is pending.
bool cMenuPage::PollEvent(char (&nameOut)[MENU_NAME_SIZE], int* codeOut, cMenuObject** elementOut) {
  for (sMenuNode* node = head; node; node = node->next) {
    cMenuObject* element = node->element;
    if (element->event == MENU_EVENT_NONE) continue;
    CopyTextField(nameOut, element->name);
    CopyTextField(lastEventName, element->name);
    lastEvent = element->event;
    if (codeOut) *codeOut = element->event;
    if (elementOut) *elementOut = element;
    element->event = MENU_EVENT_NONE;
    return true;
  }
  nameOut[0] = 0;
  if (codeOut) *codeOut = MENU_EVENT_NONE;
  if (elementOut) *elementOut = nullptr;
  return false;
}

void cMenuPage::SetAllEvents(int code) {
  for (sMenuNode* node = head; node; node = node->next) node->element->event = code;
}

void cMenuPage::SetGroupVisible(const char* groupName, bool v) {
  const u32 hash = NameHash(groupName ? groupName : "");
  for (sMenuNode* node = head; node; node = node->next)
    if (node->element->groupHash == hash) node->element->SetVisible(v);
}

void cMenuPage::SetGroupEnabled(const char* groupName, bool e) {
  const char* wanted = groupName ? groupName : "";
  const u32 hash = NameHash(wanted);
  // The text must match as well as the hash, so letter case counts here: a request for "hud" skips
  // a group named "HUD", although SetGroupVisible would accept it.
  for (sMenuNode* node = head; node; node = node->next)
    if (node->element->groupHash == hash && std::strcmp(node->element->group, wanted) == 0)
      node->element->SetEnabled(e);
}

void cMenuPage::SetOffset(float x, float y, float z) {
  // This does not stop a running slide; its next step replaces the offset on each axis that is not
  // at the target.
  for (sMenuNode* node = head; node; node = node->next) node->element->SetPageOffset(x, y, z);
  offset.Set(x, y, z);
}

void cMenuPage::SetScale(float x, float y, float z) {
  for (sMenuNode* node = head; node; node = node->next) node->element->SetScale(x, y, z);
  scale.Set(x, y, z);
}

void cMenuPage::BeginMotion(int mode, bool show, float* start) {
  if (show) shown = 1;
  // Slide and zoom share this one mode, so starting either abandons the other where it stands.
  slideMode = mode;
  *start = clockNow;
  AdvanceClock();
}

void cMenuPage::StartSlide(float x, float y, float z, float duration, float delay, bool show, bool hideAtEnd) {
  slideTo.Set(x, y, z);
  // Starting from the current offset lets a new slide take over from an unfinished one without a
  // jump.
  slideFrom = offset;
  slideDuration = duration;
  slideDelay = delay;
  slideHideAtEnd = hideAtEnd;
  BeginMotion(1, show, &slideStart);
}

void cMenuPage::StartZoom(float x, float y, float z, float duration, float delay, bool show, bool hideAtEnd) {
  zoomTo.Set(x, y, z);
  zoomFrom = scale;
  zoomDuration = duration;
  zoomDelay = delay;
  zoomHideAtEnd = hideAtEnd;
  BeginMotion(2, show, &zoomStart);
}

// The node must have a successor. In A, B, C, D, swapping B gives A, C, B, D; the outer neighbours
// are read first because the relinking overwrites the pointers to them.
void cMenuPage::SwapWithNext(sMenuNode* node) {
  sMenuNode* next = node->next;
  sMenuNode* before = node->prev;
  sMenuNode* after = next->next;
  if (before)
    before->next = next;
  else
    head = next;
  if (after)
    after->prev = node;
  else
    tail = node;
  next->prev = before;
  next->next = node;
  node->prev = next;
  node->next = after;
}

// The predicate must be strict: if it were true for equal elements, they would be exchanged
// forever. For z-orders 3, 1, 2 the first pass carries 3 to the end, giving 1, 2, 3, and a second
// pass without exchanges ends the loop.
void cMenuPage::BubbleSort(bool (*before)(const cMenuObject* next, const cMenuObject* node)) {
  // Passes over the list until one makes no exchange; an exchange only when the successor must come first, so
  // elements that do not need to move keep their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (sMenuNode* node = head; node && node->next;) {
      if (before(node->next->element, node->element)) {
        SwapWithNext(node);  // node moved one place on: compare it with its new successor
        swapped = true;
      } else {
        node = node->next;
      }
    }
  }
}

void cMenuPage::SortByZOrder() {
  // Ascending order, so Process reaches elements with a higher z-order later.
  BubbleSort([](const cMenuObject* next, const cMenuObject* node) { return node->zOrder > next->zOrder; });
}

void cMenuPage::MoveLayersToFront() {
  // Layers come first and both groups keep their inner order. A later SortByZOrder looks at
  // z-order alone and may mix them again.
  BubbleSort([](const cMenuObject* next, const cMenuObject* node) {
    return next->type == MENU_TYPE_LAYER && node->type != MENU_TYPE_LAYER;
  });
}

// A null or unknown name clears the selection.
void cMenuPage::SelectForEditor(const char* text) { editorSelection = FindByName(text); }

void cMenuPage::ClearEditorSelection() {
  editorSelectionName[0] = 0;
  editorSelection = nullptr;
}

void cMenuPage::DumpLayout() const {
  for (const sMenuNode* node = head; node; node = node->next) {
    const cMenuObject* element = node->element;
    const cVector world = element->GetWorldPosition();
    // These are layout units, without the screen scaling that GetDrawWidth applies; the dashed
    // line in the log marks elements wider than 600.
    const float w = element->GetScaledWidth();
    if (w > 600) logWrite("-----------------------------------");
    logWrite("Object: %s [ %f, %f ]-[ %f-%f ]", element->name, world.x, world.y, w, element->GetScaledHeight());
  }
}

bool cMenuPage::DeleteProfileFile(const char* profileName) {
  // The name was typed by a player: it must stay a plain file name inside the profiles folder.
  const char* text = profileName ? profileName : "";
  // The name check comes first, so a refused name never reaches DeleteFile. An accepted name
  // "anna" gives the path profiles\anna.pro; a refusal and a failed deletion log the same message.
  if (!IsProfileFileName(text) || !DeleteFile(("profiles\\" + std::string(text) + ".pro").c_str())) {
    logWrite("%s", PROFILE_DELETE_FAILED);
    return false;
  }
  return true;
}
