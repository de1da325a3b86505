#include "launcher/Config.h"

#include "launcher/setmora/strlib/Tokenizer.h"

namespace {

constexpr const char* LangFile = "lang.txt";
constexpr int TokenCapacity = 1024;

struct sKey {
  const char* name;
  tString cLocal::*field;
};
constexpr sKey Keys[] = {
    {"langid", &cLocal::langid},
    {"appname", &cLocal::appname},
    {"play", &cLocal::play},
    {"options", &cLocal::options},
    {"exit", &cLocal::exit},
    {"optionsdlgname", &cLocal::optionsdlgname},
    {"vsync", &cLocal::vsync},
    {"dynamicva", &cLocal::dynamicva},
    {"trilinear", &cLocal::trilinear},
    {"adapters", &cLocal::adapters},
    {"resolution", &cLocal::resolution},
    {"renderesettings", &cLocal::renderesettings},
    {"apprunerror", &cLocal::apprunerror},
    {"dllloaderror", &cLocal::dllloaderror},
};

const sKey* KeyOf(const tString& word) {
  for (const sKey& key : Keys)
    if (word.EqualsNoCase(key.name)) return &key;
  return nullptr;
}

// The next word of a block, with `depth` counting the braces passed on the way. Braces count by the token's first
// character, so a quoted text that starts with one counts too. False at the end of the text, or when the depth came
// back to 0 and the block has ended.
bool NextWord(tTokenizer& tokenizer, int& depth, tString& word) {
  while (tokenizer.GetToken(true)) {
    word = tokenizer.GetTokenText();
    const char first = word.GetChar(0);
    if (first == '{') {
      ++depth;
    } else if (first == '}') {
      if (--depth == 0) return false;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace

bool cConfig::Load() {
  tTokenizer tokenizer;
  tokenizer.Init(TokenCapacity);
  if (!tokenizer.LoadFile(LangFile)) {
    tokenizer.Done();
    return false;
  }
  try {
    int depth = 0;
    tString word;
    while (NextWord(tokenizer, depth, word)) {
      if (depth > 1 || !word.EqualsNoCase("cLocal")) continue;
      if (!LoadLocal(tokenizer)) throw "cConfig::Unable to load cLocal";
    }
  } catch (const char*) {
    tokenizer.Done();
    return false;
  }
  tokenizer.Done();
  return true;
}

bool cConfig::LoadLocal(tTokenizer& tokenizer) {
  int depth = 0;
  tString word;
  while (NextWord(tokenizer, depth, word)) {
    if (depth > 1) continue;
    const sKey* key = KeyOf(word);
    if (!key) continue;
    // At the end of the file the token buffer still holds the key, which then becomes its own text.
    const bool more = tokenizer.GetToken(true);
    local.*(key->field) = tokenizer.GetTokenText();
    if (!more) break;
  }
  return true;
}
