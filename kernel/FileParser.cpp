/*
 * Cuts a text in memory into tokens and reads numbers and braced number lists from them. Init
 * comes first, because it makes the token buffer and drops any text. ParseFile, ParseBuffer or
 * ParseString then set position and textEnd, over the file's own data or over a private copy. Each
 * GetToken moves position on and overwrites the single token buffer, which Token and the number
 * conversions read, so a token must be used before the next call.
 */
#include "kernel/FileParser.h"

#include <cstring>

#include "kernel/FileManager.h"
#include "kernel/Log.h"

namespace {
// Every control character, the space, every byte 0x80-0xFF (signed), the semicolon and the comma.
bool IsBlank(char c) { return static_cast<signed char>(c) <= 32 || c == ';' || c == ','; }
// Slashes and '@' do not end a plain token: "a//b" is one token, since comments are looked for
// only where a token starts.
bool EndsPlainToken(char c) { return IsBlank(c) || c == '{' || c == '}' || c == '"'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parser's own copy of a text, with a closing zero that is not part of the text.
std::shared_ptr<char[]> CopyText(const void* text, int size) {
  std::shared_ptr<char[]> copy(new char[static_cast<size_t>(size) + 1]);
  if (size > 0) std::memcpy(copy.get(), text, static_cast<size_t>(size));
  copy[size] = 0;
  return copy;
}
}  // namespace

void cFileParser::Init(int size) {
  // A brace token needs two bytes, the sign and its zero, so smaller sizes are raised to 2.
  capacity = size < 2 ? 2 : size;
  token.reset(new char[static_cast<size_t>(capacity)]);
  token[0] = 0;
  tokenEnd = token.get() + capacity - 1;
  line = 0;
  position = nullptr;
  copy.reset();
  textEnd = nullptr;
  file.reset();
}

void cFileParser::Done() {
  file.reset();
  token.reset();
  copy.reset();
  tokenEnd = nullptr;
  position = nullptr;
  textEnd = nullptr;
}

void cFileParser::DropText() {
  file.reset();
  copy.reset();
  position = nullptr;
  textEnd = nullptr;
  line = 0;
}

bool cFileParser::ParseFile(const char* name) {
  DropText();
  cFile* opened = cFileManager::Open(name, FILE_MODE_READ, "", 0);
  if (!opened) return false;
  // The tokens are read straight from the file's data, so the file must stay open while any copy
  // of the parser can still read it.
  file = std::shared_ptr<cFile>(opened, [](cFile* f) { cFileManager::Close(f); });
  void* data = nullptr;
  const int size = opened->GetData(&data);
  position = static_cast<const char*>(data);
  // A file without data leaves both pointers null: ParseFile still returns true, and the first
  // GetToken returns false.
  textEnd = position ? position + (size > 0 ? size : 0) : nullptr;
  return true;
}

void cFileParser::ParseBuffer(const void* buffer, int size) {
  DropText();
  if (size < 0 || (!buffer && size > 0)) size = 0;
  copy = CopyText(buffer, size);
  position = copy.get();
  textEnd = position + size;
}

void cFileParser::ParseString(const char* text) {
  ParseBuffer(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

void cFileParser::Restart() {
  line = 0;
  if (copy) position = copy.get();
}

void cFileParser::Keep(char*& out, char c, bool& cut) {
  // At most capacity - 2 bytes are kept; a longer token is cut and reported once.
  if (out < token.get() + capacity - 2) {
    *out++ = c;
    return;
  }
  // The token is closed here so that the log can print it. The cut flag silences the rest of the
  // same token.
  if (!cut) {
    *out = 0;
    logWrite("***\tToken tool large (%d. line) : %s", line, token.get());
  }
  cut = true;
}

// Blanks, braces and comment signs are kept as text up to the same sign that opened the token. An
// empty pair of quotes gives an empty token and true.
bool cFileParser::ReadQuoted(char close) {
  char* out = token.get();
  bool cut = false;
  ++position;  // the opening sign
  while (position < textEnd && *position != close) Keep(out, *position++, cut);
  *out = 0;
  if (position >= textEnd) return false;  // no closing sign: the partial token and false
  ++position;
  return true;
}

bool cFileParser::GetToken(bool crossLines) {
  if (!position || !token || position >= textEnd) return false;
  for (;;) {
    while (position < textEnd && IsBlank(*position)) {
      // The separator is not consumed, so calls with crossLines false keep failing here until one
      // with true steps over it.
      if (!crossLines && (*position == '\n' || *position == ';')) return false;
      if (*position == '\n') ++line;
      ++position;
    }
    if (position >= textEnd) return false;
    // Guards the look at position[1]; the scan relies on textEnd and not on a closing zero in the
    // data.
    const bool twoLeft = textEnd - position >= 2;
    if (twoLeft && position[0] == '/' && position[1] == '/') {
      position += 2;
      while (position < textEnd && *position != '\n') ++position;
      if (position >= textEnd) return false;
      ++position;
      ++line;
      // The newline is already consumed here, so the next call starts on the following line.
      if (!crossLines) return false;
      continue;
    }
    if (twoLeft && position[0] == '/' && position[1] == '*') {
      position += 2;
      while (position < textEnd && !(position[0] == '*' && textEnd - position >= 2 && position[1] == '/')) {
        if (*position == '\n') ++line;
        ++position;
      }
      if (position >= textEnd) {
        logWrite("***\tUnexpected end of file found in comment!");
        return false;
      }
      position += 2;
      if (!crossLines) return false;
      continue;
    }
    break;
  }

  const char c = *position;
  if (c == '@' || c == '"') return ReadQuoted(c);
  if (c == '{' || c == '}') {
    token[0] = c;
    token[1] = 0;
    ++position;
    return true;
  }
  char* out = token.get();
  bool cut = false;
  while (position < textEnd && !EndsPlainToken(*position)) Keep(out, *position++, cut);
  *out = 0;
  return true;
}

// Stops at the first character that is no digit and gives 0 when there is none: "-12abc" is -12,
// and 4294967295 wraps to -1.
s32 cFileParser::GetTokenAsInt() const {
  const char* p = Token();
  const bool negative = *p == '-';
  if (*p == '-') ++p;
  if (*p == '+') ++p;
  u32 value = 0;  // wraps on overflow instead of being undefined
  for (; IsDigit(*p); ++p) value = value * 10u + static_cast<u32>(*p - '0');
  return static_cast<s32>(negative ? 0u - value : value);
}

float cFileParser::GetTokenAsFloat() const {
  const char* p = Token();
  const bool negative = *p == '-';
  if (*p == '-') ++p;
  if (*p == '+') ++p;
  long double value = 0;
  for (; IsDigit(*p); ++p) value = value * 10 + (*p - '0');
  if (*p == '.') {
    const long double tenth = 0.1f;  // the single-precision tenth, as the format has always been read
    // "1.25" is summed as 1 + 0.1 * 2 + 0.01 * 5. Exponents are not read, so "1e3" gives 1.
    long double factor = tenth;
    for (++p; IsDigit(*p); ++p) {
      value += factor * (*p - '0');
      factor *= tenth;
    }
  }
  return static_cast<float>(negative ? -value : value);
}

namespace {
// A list shorter than count leaves the remaining elements as they were. For "{1,2,3}" with count
// 2, the values 1 and 2 are stored, 3 triggers the message and stays the current token, and the
// closing brace is still unread.
template <typename T, typename Convert>
void LoadList(cFileParser& parser, T* values, int count, const char* overrun, Convert convert) {
  if (!parser.GetToken(true) || parser.Token()[0] != '{') return;
  if (!parser.GetToken(true)) return;
  int stored = 0;
  while (parser.Token()[0] != '}') {
    if (stored >= count || !values) {
      logWrite("%s", overrun);
      return;
    }
    values[stored++] = convert(parser);
    if (!parser.GetToken(true)) return;
  }
}
}  // namespace

// Values are cut to their low byte: 300 is stored as 44 and -1 as 255.
void ByteLoader(cFileParser& parser, u8* values, int count) {
  LoadList(parser, values, count, "***\tByteLoader: buffer overrun!",
           [](cFileParser& p) { return static_cast<u8>(p.GetTokenAsInt()); });
}
void WordLoader(cFileParser& parser, u16* values, int count) {
  LoadList(parser, values, count, "***\tWordLoader: buffer overrun!",
           [](cFileParser& p) { return static_cast<u16>(p.GetTokenAsInt()); });
}
void DwordLoader(cFileParser& parser, s32* values, int count) {
  LoadList(parser, values, count, "***\tDwordLoader: buffer overrun!",
           [](cFileParser& p) { return p.GetTokenAsInt(); });
}
void FloatLoader(cFileParser& parser, float* values, int count) {
  LoadList(parser, values, count, "***\tFloatLoader: buffer overrun!",
           [](cFileParser& p) { return p.GetTokenAsFloat(); });
}
