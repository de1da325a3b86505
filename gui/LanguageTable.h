// Language tables made for their users: a zero-filled table of LANGUAGE_RECORDS records (2.8 MB), given back with
// DeleteLanguageTable. Its pages come zeroed from the system as they are first touched: the game keeps several
// tables and a load fills a few hundred records of each, so zero-filling whole tables cost more at start-up than
// reading the menus.
#pragma once
#include <memory>

#include "gui/Language.h"

sLanguageRecord* NewLanguageTable();
void DeleteLanguageTable(sLanguageRecord* table);

struct sLanguageTableDeleter {
  void operator()(sLanguageRecord* table) const { DeleteLanguageTable(table); }
};
using tLanguageTable = std::unique_ptr<sLanguageRecord[], sLanguageTableDeleter>;
