// The static file manager: every data file is opened here. Names are looked up in the registered ZIP packs and on
// the disk; names not found are remembered, and files whose names hold a registered fragment stay open in memory.
#pragma once
#include "kernel/File.h"
#include "kernel/Types.h"

class cOneZipFile;

constexpr int FILE_MAX_PACKS = 256;
constexpr int FILE_MAX_CACHE_NAMES = 100;
constexpr int FILE_CACHE_NAME_SIZE = 255;

class cFileManager {
 public:
  static void Init(bool final);
  static void Done();
  static void Debug() {}
  static void Dump();
  static bool AddPack(const char* name, u32 value);
  static void AddCacheName(const char* fragment);
  static cFile* Open(const char* name, int mode, const char* text = "", int unused = 0);
  static void Close(cFile* file);

  static bool Final;
  static cOneZipFile* BigFiles[FILE_MAX_PACKS];
  static int BigFileNum;
  static char CacheNameList[FILE_MAX_CACHE_NAMES][FILE_CACHE_NAME_SIZE];
  static int CacheNameNumber;
  static cFile* CacheList;

 private:
  static void FileNotFound(const char* name);
  static cFile* FindInCache(const char* name);
  static void DropWritten(const char* name);
  static cFile* OpenFromPacks(const char* packName, bool firstPack);
  static cFile* OpenFromDisk(const char* name, int mode);
  static void Link(cFile* file);
  static void Unlink(cFile* file);
  static void Free(cFile* file);
};

cFile* FileManagerOpen(const char* name, int mode);
void FileManagerClose(cFile* file);
