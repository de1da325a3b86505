// The templates of the effect families' setup dialogs, laid out in code: a group box holding the choice combos at
// the top and under them a column of track bars, each under its label.
#pragma once
#include <vector>

#include "platform/dialog/DialogTemplate.h"

struct sSetupCombo {
  int id;
  const char* label;  // the static text beside it
};
struct sSetupLayout {
  const char* caption;
  const char* group;
  int cx, cy;  // dialog units; 0: from the contents
  std::vector<sSetupCombo> combos;
  std::vector<std::pair<int, int>> bars;  // label id, track bar id, top to bottom
};

platform::dialog::sDialogTemplate SetupTemplate(const sSetupLayout& layout);
