// The tokenizer of every text data file and of the command line. It works on a whole text in memory and hands
// out one token at a time: plain tokens, tokens quoted with '"' or '@', and braces; blanks, commas and semicolons
// separate; "//" and "/* */" comments are skipped.
#pragma once
#include <memory>

#include "kernel/Types.h"

class cFile;

class cFileParser {
 public:
  cFileParser() = default;
  ~cFileParser() { Done(); }
  // Copies share the text and the token buffer (a copy saves a place in the text to come back to); the shared
  // buffers live until the last copy lets go of them.
  cFileParser(const cFileParser&) = default;
  cFileParser& operator=(const cFileParser&) = default;

  void Init(int capacity);
  void Done();
  bool ParseFile(const char* name);
  void ParseBuffer(const void* buffer, int size);
  void ParseString(const char* text);
  void Restart();

  bool GetToken(bool crossLines);
  const char* Token() const { return token ? token.get() : ""; }
  s32 GetTokenAsInt() const;
  float GetTokenAsFloat() const;
  int ActLine() const { return line; }
  const char* GetActBufferPos() const { return position; }

 private:
  void DropText();
  bool ReadQuoted(char close);
  void Keep(char*& out, char c, bool& cut);

  int capacity = 0;
  std::shared_ptr<char[]> token;
  char* tokenEnd = nullptr;  // the last place of the token buffer
  int line = 0;
  const char* position = nullptr;
  std::shared_ptr<char[]> copy;
  const char* textEnd = nullptr;
  std::shared_ptr<cFile> file;  // the file whose data is parsed, closed when the last copy lets go
};

// Braced lists of numbers into a caller's array of count elements; extra numbers are logged and left unread.
void ByteLoader(cFileParser& parser, u8* values, int count);
void WordLoader(cFileParser& parser, u16* values, int count);
void DwordLoader(cFileParser& parser, s32* values, int count);
void FloatLoader(cFileParser& parser, float* values, int count);
