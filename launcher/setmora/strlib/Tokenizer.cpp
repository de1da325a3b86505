#include "launcher/setmora/strlib/Tokenizer.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The text files read this way are small; anything larger is refused rather than read into memory.
constexpr long MaxFileSize = 16L << 20;

bool IsSeparator(char c) { return c == ',' || c == ';' || static_cast<signed char>(c) <= 32; }

}  // namespace

void tTokenizer::Init(int tokenCapacity) {
  delete[] token;
  token = nullptr;
  capacity = 0;
  if (tokenCapacity > 0) {
    // Cleared, so the token text before the first token is empty rather than whatever the heap held.
    token = new (std::nothrow) char[size_t(tokenCapacity)]();
    if (token) capacity = tokenCapacity;
  }
  line = 0;
  ReleaseText();
}

void tTokenizer::Done() {
  delete[] token;
  token = nullptr;
  capacity = 0;
  ReleaseText();
}

void tTokenizer::ReleaseText() {
  delete[] text;
  text = cursor = end = nullptr;
}

bool tTokenizer::LoadFile(const char* path) {
  ReleaseText();
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || size > MaxFileSize || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return false;
  }
  text = new (std::nothrow) char[size_t(size)]();
  if (!text) {
    std::fclose(file);
    return false;
  }
  const size_t read = std::fread(text, 1, size_t(size), file);
  std::fclose(file);
  // Text mode: each CR LF pair becomes one LF; the bytes freed at the end stay zero (separators).
  size_t kept = 0;
  for (size_t i = 0; i < read; ++i) {
    if (text[i] == '\r' && i + 1 < read && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  std::memset(text + kept, 0, size_t(size) - kept);
  end = text + size;
  cursor = text;
  line = 0;
  return true;
}

void tTokenizer::SetMemory(const void* data, int size) {
  ReleaseText();
  if (!data || size < 0) return;
  text = new (std::nothrow) char[size_t(size) + 1]();  // one spare byte: a zero-size text still has a buffer
  if (!text) return;
  std::memcpy(text, data, size_t(size));
  end = text + size;
  cursor = text;
  line = 0;
}

void tTokenizer::SetText(const char* source) {
  ReleaseText();
  if (!source) return;
  const size_t length = std::strlen(source);
  text = new (std::nothrow) char[length + 1];
  if (!text) return;
  std::memcpy(text, source, length + 1);
  end = text + length;
  cursor = text;
  line = 0;
}

void tTokenizer::Rewind() {
  cursor = text;
  line = 0;
}

// Steps over a comment at the cursor. False when the text ends inside it; `found` tells whether there was one.
bool tTokenizer::SkipComment(bool* found) {
  *found = false;
  if (cursor + 1 >= end || cursor[0] != '/') return true;
  if (cursor[1] == '/') {
    *found = true;
    char* p = cursor + 2;
    while (p < end && *p != '\n') ++p;
    if (p >= end) {
      cursor = end;
      return false;
    }
    cursor = p + 1;
    ++line;
    return true;
  }
  if (cursor[1] == '*') {
    *found = true;
    int lines = 0;
    char* p = cursor + 2;
    while (p + 1 < end && !(p[0] == '*' && p[1] == '/')) lines += *p++ == '\n';
    if (p + 1 >= end) {
      cursor = end;
      return false;
    }
    cursor = p + 2;
    line += lines;
  }
  return true;
}

bool tTokenizer::GetToken(bool crossLines) {
  if (!token || !text || end == text) return false;
  for (;;) {
    while (cursor < end && IsSeparator(*cursor)) {
      if (*cursor == '\n') ++line;
      if (!crossLines && (*cursor == '\n' || *cursor == ';')) return false;
      ++cursor;
    }
    if (cursor >= end) return false;
    bool comment = false;
    if (!SkipComment(&comment)) return false;
    if (!comment) break;
    if (!crossLines) return false;
  }

  std::memset(token, 0, size_t(capacity));
  int length = 0;
  auto keep = [&](char c) {
    if (length < capacity - 1) token[length++] = c;
  };
  const char first = *cursor;
  if (first == '@' || first == '"') {
    ++cursor;
    while (cursor < end && *cursor != first) keep(*cursor++);
    if (cursor >= end) return false;
    ++cursor;
    return true;
  }
  if (first == '{' || first == '}') {
    keep(*cursor++);
    return true;
  }
  while (cursor < end && !IsSeparator(*cursor) && *cursor != '{' && *cursor != '}' && *cursor != '"')
    keep(*cursor++);
  return true;
}
