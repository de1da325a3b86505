// All memory of the program comes from here: the global allocation operators zero-fill every block, and a failed
// allocation ends the program. Safe to call from the sound back end's threads.
#pragma once
#include <cstddef>

enum eAllocType { ALLOC_NEW, ALLOC_NEW_ARRAY, ALLOC_MALLOC };

struct sMemoryPiece;

class cWindowsMemoryManager {
 public:
  static void Init();
  static void Done();
  static void* Malloc(size_t size);
  static void FreeMem(void* block);
  static void SetAutomaticClear(bool clear);
  static void Integrity_Check();
  static void Debug_ShowAllocations();

  static bool Clear;
  static bool Inited;
  static size_t ActUsedMemory;
  static size_t MaxUsedMemory;
  static sMemoryPiece* FirstPiece;
  static eAllocType AllocType;
  static const char* File;
  static int Line;
};
