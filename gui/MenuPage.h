// One screen of the menu GUI: an ordered list of elements that the page creates, drives every frame by type,
// finds by name, routes keys and the mouse to, and can slide or zoom as a whole.
#pragma once
#include <memory>

#include "gui/MenuObject.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cFunction;
class cLayer;
class cMenuLap;
class cValueBar;
class cButton;
class cImage;
class cLabelButton;
struct sButtonDesc;
class cLabel;
struct sLabelDesc;
class cImageGrid;
struct sImageDesc;
struct sImageGridDesc;
struct sLayerDesc;
class cListBox;
struct sListBoxDesc;
class cScrollBar;
class cHScrollBar;
struct sScrollBarDesc;
class cLabelBackEffect;
struct sLabelBackEffectDesc;
class c3DObject;
struct s3DObjectDesc;
class cMinimapIconElement;

struct sMenuNode {
  cMenuObject* element;  // owned
  sMenuNode* prev;
  sMenuNode* next;
};

constexpr int MENU_PAGE_NAME_SIZE = 32;
constexpr int MENU_PAGE_KEYS = 255;

class cMenuPage {
 public:
  cMenuPage();
  ~cMenuPage();
  cMenuPage(const cMenuPage&) = delete;
  cMenuPage& operator=(const cMenuPage&) = delete;

  // Loads the page slide curve "menu\slide.fv", which is required game data.
  void Init();
  void Done();
  void SetVisible(bool v) { shown = v; }
  bool IsVisible() const { return shown != 0; }
  void SetActive(bool a) { active = a; }
  bool IsActive() const { return active != 0; }
  void SetInputLocked(bool l) { inputLocked = l; }
  bool IsInputLocked() const { return inputLocked != 0; }
  void SetName(const char* text);
  // The text alignment label-family elements get when their block names none.
  void SetLabelAlignDefault(int align) { labelAlignDefault = align; }
  int GetLabelAlignDefault() const { return labelAlignDefault; }
  // Every menulap and horizontal pipe slides in from its out position.
  void StartElementSlideIns(float duration, float delay);
  // Menulap rows (MenuPageMenuLaps.cpp): radio groups, slides out, scrolling a list of rows, profile rows.
  void StartElementSlideOuts(float duration, float delay);
  int GetCheckedIndex(int groupId) const;
  cMenuLap* GetCheckedMenuLap(int groupId) const;
  cMenuLap* FindCheckedMenuLap(int groupId) const { return GetCheckedMenuLap(groupId); }
  int CountMenuLapsInGroup(int groupId) const;
  void CheckMenuLapInGroup(cMenuLap* menuLap);
  void ScrollMenuLapsUp(int rows, float secondsPerRow, int key, float delay);
  void ScrollMenuLapsDown(int rows, float secondsPerRow, int key, float delay);
  int CountKeyedMenuLaps() const;
  void DeleteProfile(cMenuLap* menuLap);
  void RemoveMenuLap(cMenuLap* menuLap);
  const char* GetName() const { return name; }

  // The steps every typed factory shares once it has made and initialised its element: type, page offset,
  // linking, the focus rules of the type, the editor selection and the type's own tail steps.
  cMenuObject* AddObject(cMenuObject* element, int type);
  // A layer registers under "<page name> <layer name>"; tab stop 0 and z-order 1 put it after the drawables.
  cLayer* AddLayer(const sLayerDesc& desc);
  cImage* AddImage(const sImageDesc& desc);
  // An alignment of -1 takes the page's label alignment.
  cLabel* AddLabel(const sLabelDesc& desc);
  cImageGrid* AddImageGrid(const sImageGridDesc& desc);
  // A list box links the scroll bar its record names, so that bar has to be on the page already.
  cListBox* AddListBox(const sListBoxDesc& desc);
  cScrollBar* AddScrollBar(const sScrollBarDesc& desc);
  // Its pictures draw in the page's "LayerHUD" layer.
  cHScrollBar* AddHScrollBar(const sScrollBarDesc& desc);
  cButton* AddButton(const sButtonDesc& desc);
  // The label-button block uses the label record; an alignment of -1 takes the page's label alignment.
  cLabelButton* AddLabelButton(const sLabelDesc& desc);
  // The value bar has no description block: code makes it.
  cValueBar* AddValueBar(const char* name, const char* texture1, const char* texture2, float x, float y, float z,
                         float width, float height);
  cLabelBackEffect* AddLabelBackEffect(const sLabelBackEffectDesc& desc);
  // Drawn after everything else (z-order 2), on a depth buffer the page clears once a frame before the first one.
  c3DObject* Add3DObject(const s3DObjectDesc& desc);
  // Returns the page's element count, not the row.
  int AddPulseRow(const char* name, const char* textureFile, float x, float y, float z, float width, float height,
                  int quads, float spacing, float period, float delay);
  // Takes an initialised icon; the page owns it from here and keeps its nodes sorted by z-order.
  sMenuNode* AddMinimapIcon(cMinimapIconElement* icon);
  // The screen position of the first icon of a kind 0 record: y into the first and third output, x into the second
  // and fourth; nothing stored when there is none.
  void GetFirstMinimapIconPosition(float* out1, float* out2, float* out3, float* out4);
  // 1 while a checked button or menulap, a moving image, a sliding horizontal pipe or an animating minimap icon
  // keeps the page busy; else 0.
  int IsAnyActive() const;
  // Unchecks the buttons and label buttons of the focused element's radio group that do not have the focus.
  void UncheckGroupSiblings();
  // -1 addresses every layer, another pass the layers of that release pass.
  void ReleaseLayerTextures(int pass);
  void ReloadLayerTextures(int pass);
  int Remove(sMenuNode* node);
  // Told of every element just before the page deletes it (the menu editor's panel lets go of it).
  static void (*ElementRemoved)(cMenuObject* element);
  void RemoveAll();

  void Process(float timeMs, float x, float y);

  sMenuNode* FindByName(const char* text) const;
  // The text to the text manager, or the next item to the text list, of that name; nothing without one.
  void SetTextManagerText(const char* name, const char* text);
  void AddTextListItem(const char* name, const char* text);
  // Takes the first pending element event in list order; "", 0 and null (and false) when none is pending.
  bool PollEvent(char (&nameOut)[MENU_NAME_SIZE], int* codeOut, cMenuObject** elementOut);
  int GetLastEvent() const { return lastEvent; }
  void SetAllEvents(int code);

  // "" addresses every element without a group.
  void SetGroupVisible(const char* groupName, bool v);
  // Only elements whose group name also equals the text exactly.
  void SetGroupEnabled(const char* groupName, bool e);

  void SetOffset(float x, float y, float z);
  void SetScale(float x, float y, float z);
  void StartSlide(float x, float y, float z, float duration, float delay, bool show, bool hideAtEnd);
  void StartZoom(float x, float y, float z, float duration, float delay, bool show, bool hideAtEnd);
  void UpdateClock();

  // Stable: equal keys keep their order.
  void SortByZOrder();
  void MoveLayersToFront();

  void SelectForEditor(const char* text);
  sMenuNode* GetSelectedNode() const { return editorSelection; }
  void ClearEditorSelection();
  void DumpLayout() const;

  // Deletes "profiles\<name>.pro"; a name that could lead out of that folder deletes nothing. False, with a log
  // line, when nothing was deleted.
  static bool DeleteProfileFile(const char* profileName);

  // Input: the key passes read cInput and the millisecond clock; the mouse comes from the controllers.
  void OnKeyDown();
  void OnKeyUp();
  void OnMouse(float x, float y);
  void OnMouseButton(float x, float y, int buttonState, int forced, int buttonIndex);
  void OnDoubleClick();
  // 1 = next focusable element, 0 = previous; wraps around.
  void MoveFocus(int direction);
  void SetFocusByName(const char* text);
  void ClearFocus();
  void ResetFocus();

  s32 OpenedInGame = 0;  // kept for the controllers; the page never reads it
  sMenuNode* head = nullptr;
  char name[MENU_PAGE_NAME_SIZE] = {};
  float mouseX = 0, mouseY = 0;
  s32 active = 0;
  s32 count = 0;
  cVector offset{0, 0, 0};
  s32 shown = 0;
  cVector scale{0, 0, 0};
  sMenuNode* focus = nullptr;
  sMenuNode* firstFocus = nullptr;
  sMenuNode* tail = nullptr;
  float lastMouseX = 0, lastMouseY = 0;
  s32 lastButtons = 0;
  s32 clickReleased = 0;  // the release of a quick click went out with its press
  s32 slideMode = 0;  // 0 none, 1 offset slide, 2 zoom
  cVector slideTo{0, 0, 0}, slideFrom{0, 0, 0};
  cVector zoomTo{0, 0, 0}, zoomFrom{0, 0, 0};
  float clockPrev = 0, clockNow = 0, clockDelta = 0;
  float slideStart = 0, zoomStart = 0;
  std::unique_ptr<cFunction> slideCurve;
  float slideDuration = 0, zoomDuration = 0, slideDelay = 0, zoomDelay = 0;
  s32 lastEvent = 0;
  char lastEventName[MENU_NAME_SIZE] = {};
  s32 slideHideAtEnd = 0, zoomHideAtEnd = 0;
  s32 buttons = 0;
  s32 labelAlignDefault = 0;
  sMenuNode* editorSelection = nullptr;
  char editorSelectionName[MENU_NAME_SIZE] = {};
  s32 inputLocked = 0;
  s32 menuLapRows = 0, menuLapFirstRow = 0, menuLapVisibleRows = 0;
  u8 keyState[MENU_PAGE_KEYS] = {};
  s32 keyTick[MENU_PAGE_KEYS] = {};
  u32 pressSerial = 0;  // the last batch of queued presses this page took
  s32 depthCleared = 0;  // this frame pass has cleared the depth buffer for its 3D objects

 private:
  void Unlink(sMenuNode* node);
  void Destroy(sMenuNode* node);
  void SwapWithNext(sMenuNode* node);
  void BubbleSort(bool (*before)(const cMenuObject* next, const cMenuObject* node));
  void AdvanceClock();
  void BeginMotion(int mode, bool show, float* start);
  void SlideStep();
  void ZoomStep();
  void DispatchKey(int key, int state, int shift);
  sMenuNode* NextFocusable(sMenuNode* start, int direction) const;

  // The per-type calls of the page; each element type brings its cases (MenuPageTypes.cpp).
  void ProcessElement(cMenuObject* element);
  void ReleaseElement(cMenuObject* element);
  // The decorations' cases (MenuPageDecorations.cpp); false for other types.
  bool ProcessDecoration(cMenuObject* element);
  bool ReleaseDecoration(cMenuObject* element);
  // 1 when the element used the key for itself (a focused list moving its selection).
  int KeyToElement(cMenuObject* element, int key, int state, int shift);
  void KeyUpToElement(cMenuObject* element, int key);
  void TakeQueuedPresses(int shift);
  void PressKey(int key, int state, int shift);
  void ForgetKeys();
  bool HoverHit(cMenuObject* element, float x, float y) const;
  void MouseButtonToElement(cMenuObject* element, int state, int buttonIndex);
  void ForcedPressToElement(cMenuObject* element);
  void DoubleClickToElement(cMenuObject* element);
};
