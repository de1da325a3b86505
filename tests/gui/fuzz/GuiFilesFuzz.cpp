// The menu's small data files from arbitrary text: the same bytes are read as language texts, a hit mask (then
// tested at points inside and outside it), a glyph font table and a pop-up menu file.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "gui/Label.h"
#include "gui/Language.h"
#include "gui/Mask.h"
#include "gui/MenuDescs.h"
#include "gui/PopUpMenu.h"
#include "kernel/Function.h"
#include "kernel/TextField.h"
#include "tests/kernel/FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  test::StartFuzzTarget();
  // The pop-up's pieces load the menu's curves by name.
  std::filesystem::create_directories("fv/menu");
  cFunction line;
  const float samples[] = {0, 1};
  if (line.Set(samples, 2, 0, 1, 0, 1)) {
    line.Save("fv/menu/flash.fv");
    line.Save("fv/menu/slide.fv");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::WriteFuzzInput("fuzz.dat", data, size);
  static auto* texts = new sLanguageRecord[LANGUAGE_RECORDS];
  LoadLanguage("fuzz.dat", texts);
  GetLanguageText("s101", texts);
  GetLanguageKey("", texts);

  cMask mask;
  if (mask.Load("fuzz.dat"))
    for (const float at : {-1.0f, 0.0f, 0.5f, 0.999f, 1.0f, 2.0f}) mask.Test(at, 1.0f - at);

  float glyphs[LABEL_GLYPHS][4];
  cLabel::ReadGlyphFile("fuzz.dat", glyphs, "cFuzz");

  sPopUpMenuDesc d{};
  CopyTextField(d.name, "popup");
  CopyTextField(d.menuFile, "fuzz.dat");
  d.size = 1;
  d.textYOffset = 1;
  auto popup = std::make_unique<cPopUpMenu>();
  popup->Init(d);
  popup->Release();
  return 0;
}
