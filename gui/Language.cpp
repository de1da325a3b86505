#include "gui/Language.h"
#include "gui/LanguageTable.h"

#include <cstring>

#include "kernel/FileManager.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/win/Path.h"
#include "platform/win/ZeroPages.h"

namespace {
constexpr size_t TABLE_BYTES = sizeof(sLanguageRecord) * LANGUAGE_RECORDS;
}

sLanguageRecord* NewLanguageTable() {
  void* block = platform::AllocateZeroPages(TABLE_BYTES);
  if (!block) {
    logWrite("Can't alloc more memory!");
    FatalError("Can't alloc more memory!");
  }
  return static_cast<sLanguageRecord*>(block);
}

void DeleteLanguageTable(sLanguageRecord* table) { platform::FreeZeroPages(table, TABLE_BYTES); }

void LoadLanguage(const char* fileName, sLanguageRecord* table) {
  if (!table) return;
  cFileParser parser;
  parser.Init(LANGUAGE_TEXT_SIZE);
  if (!fileName || !parser.ParseFile(fileName)) {
    logWrite("*** cMenuControll::LoadLanguage - File not exist: %s", fileName ? fileName : "");
    return;
  }
  int index = 0;
  while (parser.GetToken(true)) {
    sLanguageRecord& record = table[index];
    if (!CopyTextField(record.key, parser.Token()))
      logWrite("*** cMenuControll::LoadLanguage - Key too long, cut to %d characters: %s", LANGUAGE_KEY_SIZE - 1,
               record.key);
    // A last key without a text keeps the key as its text: the token read finds nothing and leaves the key.
    parser.GetToken(true);
    CopyTextField(record.text, parser.Token());
    if (++index == LANGUAGE_RECORDS) {
      logWrite("*** cMenuControll::LoadLanguage - Too many Key!!!");
      break;
    }
  }
}

const char* GetLanguageText(const char* key, const sLanguageRecord* table) {
  if (!table) return "";
  const char* wanted = key ? key : "";
  for (int i = 0; i < LANGUAGE_RECORDS; ++i)
    if (platform::EqualNoCase(table[i].key, wanted)) return table[i].text;
  cFileManager::NoteMissing("language key", wanted);
  return "";
}

const char* GetLanguageKey(const char* text, const sLanguageRecord* table) {
  if (!table) return "";
  const char* wanted = text ? text : "";
  for (int i = 0; i < LANGUAGE_RECORDS; ++i)
    if (std::strcmp(table[i].text, wanted) == 0) return table[i].key;
  return "";
}
