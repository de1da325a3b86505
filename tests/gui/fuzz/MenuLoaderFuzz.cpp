// Menu descriptions from arbitrary text: the loader reads them into pages through a factory that makes plain
// elements of every type, and runs the list grammars' calls, without hanging or reading past the text.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "gui/MenuControll.h"
#include "gui/MenuElementFactory.h"
#include "gui/MenuPage.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"

namespace {

class cPlainFactory : public cMenuElementFactory {
 public:
  cMenuObject* Create(cMenuPage* page, int type, const void* desc) override {
    if (type == MENU_TYPE_LAYER) return cMenuElementFactory::Create(page, type, desc);
    auto* e = new cMenuObject;
    e->SetName(static_cast<const char*>(desc));
    return page->AddObject(e, type);
  }
};

class cFuzzControll : public cMenuControll {
 public:
  cMenuPage pages[2];
  void SelectPage(const char* name) override { SetPage(&pages[name[0] & 1]); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  cFileManager::Init(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The included files are the input itself and a name that does not exist.
  if (FILE* f = std::fopen("fuzz.dat", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  cPlainFactory factory;
  auto controll = std::make_unique<cFuzzControll>();
  controll->SetElementFactory(&factory);
  controll->LoadMenu("fuzz.dat", nullptr);
  for (cMenuPage& p : controll->pages) p.RemoveAll();
  return 0;
}
