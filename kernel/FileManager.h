// The static file manager: every data file is opened here. Names are looked up in the registered ZIP packs and on
// the disk; names not found are remembered, and files whose names hold a registered fragment stay open in memory.
#pragma once
#include "kernel/File.h"
#include "kernel/Types.h"

class cOneZipFile;

constexpr int FILE_MAX_PACKS = 256;
constexpr int FILE_MAX_CACHE_NAMES = 100;
constexpr int FILE_CACHE_NAME_SIZE = 255;
// The names asked for and not found that a run keeps for its missing-names report; later ones are only counted.
constexpr int FILE_MAX_MISSING_NAMES = 2048;

class cFileManager {
 public:
  static void Init(bool final);
  static void Done();
  // At shutdown, with "Debug.MissingFiles" set: one log line per name the run asked for and did not get.
  static void Debug();
  static void Dump();
  static bool AddPack(const char* name, u32 value);
  static void AddCacheName(const char* fragment);
  static cFile* Open(const char* name, int mode, const char* text = "", int unused = 0);
  static void Close(cFile* file);
  // Closes a file opened for writing; true when all of it reached the disk (errno tells why not). A file that
  // fails leaves the old one as it was.
  static bool CloseWritten(cFile* file);
  // Whether a file can be read, for a caller that tries one name before another: a no is not a missing file.
  static bool Exists(const char* name);
  // Records a name of the given kind ("file", "language key", ...) that was asked for and not found; each once.
  static void NoteMissing(const char* kind, const char* name);
  // The recorded names as "<kind>: <name>" in the order first missed, and how many more the list had no room for.
  static int MissingCount();
  static const char* MissingName(int index);
  static int MissingOverflow();
  // The pack entry refused last ("<entry> in <pack> (<why>)") and the number of refusals so far.
  static const char* LastRefusedEntry(u32* refusals);

  static bool Final;
  static cOneZipFile* BigFiles[FILE_MAX_PACKS];
  static int BigFileNum;
  static char CacheNameList[FILE_MAX_CACHE_NAMES][FILE_CACHE_NAME_SIZE];
  static int CacheNameNumber;
  static cFile* CacheList;

 private:
  static void FileNotFound(const char* name);
  static cFile* OpenAny(const char* name, int mode, bool probe);
  static void Missed(const char* name);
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
