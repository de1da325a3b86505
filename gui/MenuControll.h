// The base of the menu controllers: it fills pages with elements read from menu description files, keeps the
// language file those files name, and completes a page switch its subclass prepared.
#pragma once
#include "gui/Language.h"
#include "gui/MenuDescs.h"

class cMenuPage;
class cMenuElementFactory;
class cMenuObject;
struct sMenuLoadState;

constexpr int MENU_INCLUDE_DEPTH = 16;

class cMenuControll {
 public:
  cMenuControll();
  virtual ~cMenuControll() = default;
  cMenuControll(const cMenuControll&) = delete;
  cMenuControll& operator=(const cMenuControll&) = delete;

  virtual void SelectPage(const char* pageName) {}
  void SetPage(cMenuPage* current) { page = current; }
  cMenuPage* GetPage() const { return page; }

  static void LoadLanguage(const char* fileName, sLanguageRecord* table) { ::LoadLanguage(fileName, table); }

  // Reads one description file into pages, starting with `startPage` current; the file's "BEGIN" lines select
  // pages through SelectPage.
  void LoadMenu(const char* fileName, cMenuPage* startPage);
  void ApplyPageSwitch();
  void SetElementFactory(cMenuElementFactory* f);

  char languageFile[256] = {};

 protected:
  cMenuPage* page = nullptr;  // not owned

 public:
  // The scratch records the blocks refill; what a block does not reset stays from the block before.
  sLabelDesc labelDesc{};
  sImageDesc imageDesc{};
  sButtonDesc buttonDesc{};
  sMenuLapDesc menuLapDesc{};
  sCounterDesc counterDesc{};
  sHPipeDesc hPipeDesc{};
  sProgressBarDesc progressBarDesc{};
  sListBoxDesc listBoxDesc{};
  sLayerDesc layerDesc{};
  sGridDesc gridDesc{};
  sTextManagerDesc textManagerDesc{};
  sTextListDesc textListDesc{};
  sScrollBarDesc scrollBarDesc{};
  sFrameDesc frameDesc{};
  sLabelBackEffectDesc labelBackEffectDesc{};
  sPopUpMenuDesc popUpMenuDesc{};
  sImageGridDesc imageGridDesc{};
  s3DObjectDesc objectDesc{};
  char firstFocusName[256] = {};
  cMenuPage* switchFrom = nullptr;  // not owned
  cMenuPage* switchTo = nullptr;    // not owned

 private:
  void Load(const char* fileName, cMenuPage* startPage, int depth);
  void PageBody(sMenuLoadState& in);
  void EndPageBody();
  bool ElementKeyword(sMenuLoadState& in, bool afterBrace);
  void ElementBlock(sMenuLoadState& in, int block);
  cMenuObject* CreateElement(sMenuLoadState& in, int block, void* record);
  bool BackgroundSection(sMenuLoadState& in, cMenuObject* labelButton, int background);
  void ReadList(sMenuLoadState& in, int kind, cMenuObject* element);

  cMenuElementFactory* factory;
  sCheatDesc cheatDesc{};
  char runningCodeFile[256] = {};
  float runningCodeSpeed = 100;
};

// Leaves the first page and enters the second: hidden and inactive, then visible and active.
void SwapMenuPages(cMenuPage* from, cMenuPage* to);
