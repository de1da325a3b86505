// One registered ZIP pack (".cod"): the file mapped once, a copy of its central directory, a name table with
// hashes for lookups, and whole-entry extraction of stored and deflated entries. Only the ZIP fields the packs
// need are read; everything taken from the file is checked against the directory and the file size first.
#pragma once
#include <cstddef>
#include <cstdio>
#include <vector>

#include "kernel/Types.h"
#include "platform/win/MappedFile.h"

constexpr int ZIP_NAME_SIZE = 256;

struct sZipName {
  u32 hash;
  char name[ZIP_NAME_SIZE];
};

class cOneZipFile {
 public:
  cOneZipFile() = default;
  ~cOneZipFile() { Close(); }
  cOneZipFile(const cOneZipFile&) = delete;
  cOneZipFile& operator=(const cOneZipFile&) = delete;

  // value 0 accepts any pack and logs its integrity sum; otherwise the sum of the entries' CRC-32 fields must match.
  bool Open(const char* name, u32 value);
  void Close();
  void Dump();
  cOneZipFile* Find(const char* name, int* index);
  void GetEntryName(int index, char* text, size_t capacity);
  u32 GetEntrySize(int index);
  int GetEntryNum() const { return static_cast<int>(entries.size()); }
  // True when the entry's local header agrees with the directory and its data lies inside the file.
  bool CheckEntry(int index);
  // Extracts the whole entry into buffer[room]; false for a damaged entry, which never writes past room.
  bool Extract(int index, void* buffer, u32 room);

  // False reads packs through a buffered stream instead of a mapping (the fallback path, also used by tests).
  static bool MapPacks;
  // The entry any pack refused last, as "<entry> in <pack> (<why>)", and how many refusals there were so far: a
  // loader whose file failed can name the entry that did.
  static const char* LastRefused(u32* refusals);

 private:
  struct sLocal {
    u32 method, compressed, uncompressed, crc;
    u64 dataStart;
  };
  bool ReadZipDirectory(u32 value);
  bool ReadAt(u64 offset, void* dst, size_t n);
  // Null when the entry is sound, else why it is not.
  const char* ReadLocal(int index, sLocal* local);
  // Logs why an entry is refused, once per entry; returns false for the caller to pass on.
  bool Refuse(int index, const char* why);
  u32 DirU32(int index, int at) const;

  platform::cMappedFile map;
  const u8* view = nullptr;
  u64 fileSize = 0;
  FILE* stream = nullptr;
  std::vector<u8> directory;
  std::vector<u32> entries;  // offsets of the entries inside the directory copy
  std::vector<sZipName> names;
  std::vector<bool> refused;  // entries whose refusal was logged
  char packName[ZIP_NAME_SIZE] = {};
  static char lastRefused[2 * ZIP_NAME_SIZE + 64];
  static u32 refusals;
};

// Sum of the CRC-32 fields of a pack's central directory: the pack's integrity value.
u32 ZipIntegritySum(const std::vector<u32>& crcs);
