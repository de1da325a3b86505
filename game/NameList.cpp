/*
 * Holds the names as a linked list that owns its texts, with a cursor going round it. A null
 * cursor on a filled list means the last name was handed out, and the next call starts again at
 * the first.
 */
#include "game/NameList.h"

#include <cstring>

#include "kernel/FileParser.h"

void cNameList::Load(const char* fileName) {
  Free();
  cFileParser parser;
  parser.Init(2048);
  if (!fileName || !parser.ParseFile(fileName)) return;
  // Points at the link to fill next, which keeps file order without a special case for the first
  // entry.
  sEntry** tail = &first;
  while (count < MAX_NAMES && parser.GetToken(true)) {
    char* text = new char[MAX_NAME_LENGTH + 1];
    std::strncpy(text, parser.Token(), MAX_NAME_LENGTH);
    text[MAX_NAME_LENGTH] = 0;
    *tail = new sEntry{text, nullptr};
    tail = &(*tail)->next;
    ++count;
  }
  cursor = first;
}

void cNameList::Free() {
  while (sEntry* e = first) {
    first = e->next;
    delete[] e->text;
    delete e;
  }
  cursor = nullptr;
  count = 0;
}

const char* cNameList::Next(const char* fallback) {
  if (!first) return fallback;
  if (!cursor) cursor = first;
  const char* name = cursor->text;
  cursor = cursor->next;
  return name;
}

const char* cNameList::NextFree(const char* fallback, bool (*taken)(const char* name)) {
  if (!first) return fallback;
  if (!cursor) cursor = first;
  sEntry* e = cursor;
  // One full round at most: with three names and the cursor on the third, the order is 3, 1, 2.
  for (int tried = 0; tried < count; ++tried) {
    if (!taken(e->text)) {
      cursor = e->next;
      return e->text;
    }
    e = e->next ? e->next : first;
  }
  return Next(fallback);
}
