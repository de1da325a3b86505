// Reads one named block of a text data file ("enginedata { ... }", "gearboxdata { ... }", ...) key by key. Data files
// come from outside: a value that is not a finite number, or not positive where the simulation divides by it, is
// logged with the file and the key and refused, so the key keeps its default.
#pragma once
#include "kernel/FileParser.h"
#include "kernel/Types.h"

// Whether a token is a number as the tokenizer reads one: a sign, digits, a point and digits.
bool IsNumberToken(const char* token);

class cDataBlock {
 public:
  explicit cDataBlock(const char* file);
  // Moves to the opening brace of the block `name`; false when the file can't be read or has no such block.
  bool Open(const char* name) { return Read() && FindBlock(name); }
  bool Read();
  // Moves on to the opening brace of the next block `name`; false at the end of the text.
  bool FindBlock(const char* name);
  // Reads the next key; false at the block's closing brace or at the end of the text.
  bool NextKey();
  const char* Key() const { return key; }
  bool Is(const char* name) const;
  bool Float(float& out);
  bool Positive(float& out);
  // A whole count within [low, high].
  bool Count(s32& out, s32 low, s32 high);
  // The next token as a name of at most size - 1 bytes (a longer one is refused).
  bool Name(char* out, int size);
  // Reads a value without storing it (ignored keys, values of a refused key).
  void Skip() { parser.GetToken(true); }
  const char* File() const { return file; }
  void Refuse(const char* why);
  cFileParser parser;

 private:
  bool ReadNumber(float& out);
  const char* file;
  char key[64] = {};
};
