// A list of names read from a token file ("MenuDatas\HumanNames.dat", "MenuDatas\RavonixNames.dat"): one name per
// token, in file order, with a cursor that hands them out in turn.
#pragma once

class cNameList {
 public:
  static constexpr int MAX_NAMES = 256;
  static constexpr int MAX_NAME_LENGTH = 63;

  // Reads the file; a missing file leaves the list empty. The cursor starts at the first name.
  void Load(const char* fileName);
  void Free();
  int Count() const { return count; }
  // The name at the cursor, which then moves on (round again after the last); `fallback` when the list is empty.
  const char* Next(const char* fallback);
  // The first name from the cursor on that `taken` does not refuse, the cursor then past it; when all are taken,
  // the name at the cursor as `Next` gives it.
  const char* NextFree(const char* fallback, bool (*taken)(const char* name));

 private:
  struct sEntry {
    char* text;
    sEntry* next;
  };
  sEntry* first = nullptr;
  sEntry* cursor = nullptr;
  int count = 0;
};
