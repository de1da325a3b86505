// Arbitrary bytes as chat text: the colour-code parser, the width measure and the word wrap of a small text
// manager at a few widths must stay inside their buffers and finish.
#include <cstdint>
#include <string>

#include "gui/ColorLabel.h"
#include "gui/TextManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* t = text.c_str();  // cut at the first 0 byte, as any C text would be
  sColouredChar records[COLOUR_TEXT_RECORDS];
  cColorLabel::Parse(t, 0xFFFFFFFF, records);

  static cTextManager* tm = [] {
    auto* m = new cTextManager;
    sTextManagerDesc d{};
    d.rows = 4;
    d.size = 1;
    d.color = 0xFFFFFFFF;
    m->Init(d);
    for (int c = 32; c < 256; ++c) m->GetLine(0)->SetGlyph(c, 0, 0, static_cast<float>(4 + c % 7), 16);
    return m;
  }();
  tm->GetLine(0)->GetTextWidth(t);
  for (float width : {0.0f, 0.05f, 0.4f}) {
    tm->SetWidth(width);
    tm->SetText(t);
  }
  tm->AddLine(t);
  return 0;
}
