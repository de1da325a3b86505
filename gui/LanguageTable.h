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

// The table of a language file for readers that never write it (a menu file's labels): filled once for the file's
// bytes and shared by every such reader for the rest of the run, so each menu file that names the language no
// longer fills a table of its own. A file changed since gets a table of its own; one that cannot be read (logged as
// LoadLanguage logs it) an empty one. Null when the few shared tables are taken: the caller then fills its own.
const sLanguageRecord* SharedLanguageTable(const char* fileName);
// The shared table, or where the shared tables are taken a table of the reader's own, filled and handed out in
// `own` (reset either way).
const sLanguageRecord* ReadOnlyLanguageTable(const char* fileName, tLanguageTable& own);
