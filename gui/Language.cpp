#include "gui/Language.h"
#include "gui/LanguageTable.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/FileManager.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/win/Path.h"
#include "platform/win/ZeroPages.h"

namespace {
constexpr size_t TABLE_BYTES = sizeof(sLanguageRecord) * LANGUAGE_RECORDS;

// The language file last read, as it was read: the menus and each page file that names it, the scene, the session
// and the HUD all fill their tables from the same file, so its text is tokenised once and its pairs are copied
// after. A file whose bytes differ from those kept is read again.
struct sReadLanguage {
  std::string bytes;
  std::vector<std::string> keys, texts;  // as cut to their fields
  std::vector<std::string> cutKeys;      // logged again with every table filled, as a read logs them
  bool tooMany = false;
};
sReadLanguage LastRead;

void Tokenise(const std::string& bytes, sReadLanguage* read) {
  read->bytes = bytes;
  read->keys.clear();
  read->texts.clear();
  read->cutKeys.clear();
  read->tooMany = false;
  cFileParser parser;
  parser.Init(LANGUAGE_TEXT_SIZE);
  parser.ParseBuffer(bytes.data(), int(bytes.size()));
  sLanguageRecord record;
  while (parser.GetToken(true)) {
    if (!CopyTextField(record.key, parser.Token())) read->cutKeys.push_back(record.key);
    // A last key without a text keeps the key as its text: the token read finds nothing and leaves the key.
    parser.GetToken(true);
    CopyTextField(record.text, parser.Token());
    read->keys.push_back(record.key);
    read->texts.push_back(record.text);
    if (read->keys.size() == size_t(LANGUAGE_RECORDS)) {
      read->tooMany = true;
      break;
    }
  }
}
}  // namespace

sLanguageRecord* NewLanguageTable() {
  void* block = platform::AllocateZeroPages(TABLE_BYTES);
  if (!block) {
    logWrite("Can't alloc more memory!");
    FatalError("Can't alloc more memory!");
  }
  return static_cast<sLanguageRecord*>(block);
}

void DeleteLanguageTable(sLanguageRecord* table) { platform::FreeZeroPages(table, TABLE_BYTES); }

namespace {
// Reads the file into LastRead (tokenised again only where its bytes changed); false, with the log line, when it
// cannot be opened.
bool ReadLanguage(const char* fileName) {
  cFile* file = fileName ? cFileManager::Open(fileName, FILE_MODE_READ, "", 0) : nullptr;
  if (!file) {
    logWrite("*** cMenuControll::LoadLanguage - File not exist: %s", fileName ? fileName : "");
    return false;
  }
  void* data = nullptr;
  const int size = file->GetData(&data);
  const char* text = static_cast<const char*>(data);
  const size_t length = text && size > 0 ? size_t(size) : 0;
  if (LastRead.bytes.size() != length || (length && std::memcmp(LastRead.bytes.data(), text, length) != 0))
    Tokenise(std::string(text ? text : "", length), &LastRead);
  cFileManager::Close(file);
  return true;
}

void FillTable(sLanguageRecord* table) {
  // Only the records the file fills are written: the rest of the table keeps its untouched zero pages.
  for (size_t i = 0; i < LastRead.keys.size(); ++i) {
    CopyTextField(table[i].key, LastRead.keys[i].c_str());
    CopyTextField(table[i].text, LastRead.texts[i].c_str());
  }
  for (const std::string& key : LastRead.cutKeys)
    logWrite("*** cMenuControll::LoadLanguage - Key too long, cut to %d characters: %s", LANGUAGE_KEY_SIZE - 1,
             key.c_str());
  if (LastRead.tooMany) logWrite("*** cMenuControll::LoadLanguage - Too many Key!!!");
}

// The shared tables, one for each language file's bytes that readers asked for; a few at most.
struct sSharedTable {
  std::string bytes;
  tLanguageTable table;
};
constexpr size_t MAX_SHARED_TABLES = 4;
std::vector<sSharedTable> SharedTables;
}  // namespace

void LoadLanguage(const char* fileName, sLanguageRecord* table) {
  if (!table || !ReadLanguage(fileName)) return;
  FillTable(table);
}

const sLanguageRecord* SharedLanguageTable(const char* fileName) {
  // A file that cannot be read leaves a table empty, as it leaves one that is loaded.
  static const tLanguageTable Empty(NewLanguageTable());
  if (!ReadLanguage(fileName)) return Empty.get();
  for (const sSharedTable& shared : SharedTables)
    if (shared.bytes == LastRead.bytes) return shared.table.get();
  if (SharedTables.size() >= MAX_SHARED_TABLES) return nullptr;
  tLanguageTable table(NewLanguageTable());
  FillTable(table.get());
  SharedTables.push_back({LastRead.bytes, std::move(table)});
  return SharedTables.back().table.get();
}

const sLanguageRecord* ReadOnlyLanguageTable(const char* fileName, tLanguageTable& own) {
  own.reset();
  if (const sLanguageRecord* shared = SharedLanguageTable(fileName)) return shared;
  own.reset(NewLanguageTable());
  LoadLanguage(fileName, own.get());
  return own.get();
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
