// A list of strings that owns its holders. Failed index operations hand out the array's `error` string with a
// "KALDE ERROR: " message in place of a list string.
#pragma once
#include "launcher/setmora/strlib/StringHolder.h"

class tStringArray {
 public:
  tStringArray() = default;
  tStringArray(const tStringArray&) = delete;
  tStringArray& operator=(const tStringArray&) = delete;
  ~tStringArray();

  tStatus Add(const char* source);
  tStatus Add(const tString& source);
  tStatus Clear();
  int GetCount() const;  // free holders count too
  tString operator[](int index);
  tString GetAt(int index);  // without the checks of operator []
  tStatus Remove(const char* source);
  tStatus Remove(const tString& source);
  int Find(const tString& source, bool caseSensitive);
  tStatus WriteToFile(FILE* file, bool binary) const;

  tStringHolder* first = nullptr;
  tStringHolder* last = nullptr;  // the holder that received the latest string
  tString error;
};
