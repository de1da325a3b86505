// Splits a text into words, quoted strings (between double quotes or at-signs) and braces, skipping separators and
// "//" and "/* */" comments. A separator is a comma, a semicolon, or a byte that is at most 32 read as a signed
// 8-bit number, so bytes from 128 up separate tokens outside quotes. Tokens keep at most capacity - 1 characters.
// The owner pairs Init with Done: nothing is freed otherwise.
#pragma once

class tTokenizer {
 public:
  void Init(int tokenCapacity);
  void Done();
  bool LoadFile(const char* path);
  void SetMemory(const void* data, int size);
  void SetText(const char* source);
  void Rewind();
  // False at the end of the text, at an unclosed quote or comment and, when not crossing lines, at a line end, a
  // semicolon or a comment; the token text then stays the previous one.
  bool GetToken(bool crossLines);
  char* GetTokenText() const { return token; }

 private:
  void ReleaseText();
  bool SkipComment(bool* found);

  int capacity = 0;
  char* token = nullptr;
  int line = 0;
  char* cursor = nullptr;
  char* text = nullptr;
  char* end = nullptr;
};
