// Language tables: every text the menus and the HUD show is named by a key and looked up in a table of key and
// text pairs read from a language file ("MenuDatas\English.lng"). Each user allocates its own table, zero-filled.
#pragma once

constexpr int LANGUAGE_KEY_SIZE = 128;
constexpr int LANGUAGE_TEXT_SIZE = 2048;
constexpr int LANGUAGE_RECORDS = 1300;

struct sLanguageRecord {
  char key[LANGUAGE_KEY_SIZE];    // empty in a record that holds no pair
  char text[LANGUAGE_TEXT_SIZE];
};

// Fills the table (LANGUAGE_RECORDS records) from the first record on; a missing file leaves it unchanged.
void LoadLanguage(const char* fileName, sLanguageRecord* table);
// The text of the first record whose key matches without regard to the case of ASCII letters; "" when none does.
const char* GetLanguageText(const char* key, const sLanguageRecord* table);
// The key of the first record whose text matches exactly; "" when none does.
const char* GetLanguageKey(const char* text, const sLanguageRecord* table);
