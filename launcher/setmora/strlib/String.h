// The library's string: one owned, zero-ended heap text, or none at all ("empty"). A zero-length text is not empty.
// Nothing here throws: allocation failures leave the string empty or unchanged and show in the returned status.
#pragma once
#include <cstdio>

class tStatus;
class tStringArray;

class tString {
 public:
  tString() = default;
  tString(const char* text);  // NOLINT: built from texts as freely as the callers assign them
  tString(const tString& other);
  ~tString();

  char* GetText() const { return text; }
  int GetLength() const;

  // A null text or an empty source leaves the string as it was; a failed copy leaves it empty.
  tString& operator=(const char* source);
  tString& operator=(const tString& source);
  tString& operator=(int value);
  tString& operator=(char value);
  void Empty();

  tString operator+(const char* operand) const;
  tString operator+(const tString& operand) const;
  tString operator+(char operand) const;
  tString operator+(int operand) const;
  tString operator+(long operand) const;
  tString operator+(float operand) const;
  tString& operator+=(const char* operand);
  tString& operator+=(const tString& operand);
  tString& operator+=(char operand);
  tString& operator+=(int operand);
  tString& operator+=(long operand);
  tString& operator+=(float operand);

  // Equal and unequal only when both sides have a text.
  bool operator==(const char* other) const;
  bool operator==(const tString& other) const;
  bool operator!=(const tString& other) const;
  bool EqualsNoCase(const char* other) const;
  bool EqualsNoCase(const tString& other) const;

  char GetChar(int position) const;  // 0 outside the text
  bool StartsWithNoCase(const tString& prefix) const;
  void ToLower();
  void ToUpper();
  tStatus ToBackslashes();
  tStatus StripPath();
  tStatus RemoveExtension(tString& out) const;
  tStatus TrimLeft(tString& out) const;
  tStatus Split(tStringArray& out) const;
  tStatus Split(tStringArray& out, const tString& separators) const;
  tStatus WriteToFile(FILE* file, bool binary) const;

 private:
  char* text = nullptr;
};
