// Reads the launcher's texts from "lang.txt" in the current folder: the section `cLocal { key "text" ... }`, at the
// top level or inside one block, before any other top-level block. A text the file does not give stays empty.
#pragma once
#include "launcher/Local.h"

class tTokenizer;

class cConfig {
 public:
  // False when the file cannot be read or its section failed; the texts read so far stay.
  bool Load();
  bool LoadLocal(tTokenizer& tokenizer);

  cLocal local;  // the only member: the record's address is the loader's
};
