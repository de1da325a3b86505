// The result of most library operations: a message, a code (0 success, 1 the object was empty, 2 out of memory)
// and a value (0 in every status the library makes).
#pragma once
#include "launcher/setmora/strlib/String.h"

class tStatus {
 public:
  static constexpr int OK = 0;
  static constexpr int EMPTY = 1;
  static constexpr int NO_MEMORY = 2;

  tStatus();
  tStatus(const tStatus& other);
  ~tStatus() = default;

  void Reset();
  bool Set(const char* message, int newCode, int newValue);
  bool Set(const tString& message, int newCode, int newValue);
  tStatus& operator=(const tStatus& other);
  tStatus& operator=(int newCode);
  // The texts take no part in comparisons.
  bool operator==(const tStatus& other) const { return code == other.code && value == other.value; }
  bool operator!=(const tStatus& other) const { return !(*this == other); }
  bool operator==(int other) const { return code == other; }
  bool operator!=(int other) const { return code != other; }
  bool IsError() const { return code != OK; }
  tString GetText() const { return text; }
  int GetValue() const { return value; }
  bool Check() const { return true; }

 private:
  tString text;
  int code = OK;
  int value = 0;
};
