// The base of the menu controllers: a current page that the description loader and the controllers' calls of the
// page factories address, and the page selection the front end and the HUD replace.
#pragma once
#include "gui/Language.h"

class cMenuPage;

class cMenuControll {
 public:
  cMenuControll() = default;
  virtual ~cMenuControll() = default;
  cMenuControll(const cMenuControll&) = delete;
  cMenuControll& operator=(const cMenuControll&) = delete;

  virtual void SelectPage(const char* pageName) {}
  void SetPage(cMenuPage* current) { page = current; }
  cMenuPage* GetPage() const { return page; }

  static void LoadLanguage(const char* fileName, sLanguageRecord* table) { ::LoadLanguage(fileName, table); }

 protected:
  cMenuPage* page = nullptr;  // not owned
};
