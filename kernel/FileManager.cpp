#include "kernel/FileManager.h"

#include <cstring>
#include <string>

#include "kernel/DiskFile.h"
#include "kernel/Log.h"
#include "kernel/OneZipFile.h"
#include "kernel/PackFile.h"
#include "kernel/TextField.h"
#include "platform/win/Path.h"

bool cFileManager::Final = false;
cOneZipFile* cFileManager::BigFiles[FILE_MAX_PACKS] = {};
int cFileManager::BigFileNum = 0;
char cFileManager::CacheNameList[FILE_MAX_CACHE_NAMES][FILE_CACHE_NAME_SIZE] = {};
int cFileManager::CacheNameNumber = 0;
cFile* cFileManager::CacheList = nullptr;

namespace {
// Pack entry names use single forward slashes and no spaces.
std::string PackEntryName(const char* name) {
  std::string out;
  for (const char* p = name; *p; ++p) {
    char c = *p == '\\' ? '/' : *p;
    if (c == ' ') continue;
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

// Image names are looked up in several forms by the texture manager, so a miss is not worth remembering.
constexpr const char* NEVER_REMEMBERED[] = {".dds", ".tga", ".mat"};
}  // namespace

void cFileManager::Init(bool final) {
  Done();
  Final = final;
}

void cFileManager::Link(cFile* file) {
  file->prev = nullptr;
  file->next = CacheList;
  if (CacheList) CacheList->prev = file;
  CacheList = file;
}

void cFileManager::Unlink(cFile* file) {
  if (file->prev) file->prev->next = file->next;
  if (file->next) file->next->prev = file->prev;
  if (CacheList == file) CacheList = file->next;
  file->next = file->prev = nullptr;
}

void cFileManager::Free(cFile* file) {
  if (file->open) {
    file->Close();
    file->Release();
  }
  delete file;
}

void cFileManager::Done() {
  while (CacheList) {
    cFile* file = CacheList;
    Unlink(file);
    Free(file);
  }
  for (int i = 0; i < BigFileNum; ++i) {
    if (BigFiles[i]) BigFiles[i]->Close();
    delete BigFiles[i];
    BigFiles[i] = nullptr;
  }
  BigFileNum = 0;
  CacheNameNumber = 0;
  std::memset(CacheNameList, 0, sizeof CacheNameList);
}

void cFileManager::Dump() {
  for (int i = 0; i < BigFileNum; ++i) BigFiles[i]->Dump();
}

bool cFileManager::AddPack(const char* name, u32 value) {
  if (!name) return false;
  if (!Final) {
    logWrite("---\tNot authenticated: %s!", name);
    value = 0;
  }
  if (BigFileNum >= FILE_MAX_PACKS) {
    logWrite("***\tFileManager: '%s' can't load: too much bigfile!", name);
    return false;
  }
  cOneZipFile* pack = new cOneZipFile;
  if (!pack->Open(name, value)) {
    delete pack;
    logWrite("***\tFileManager: '%s' can't load: Maybe corrupted ?", name);
    return false;
  }
  logWrite("---\tFileManager: '%s' registrated.", name);
  BigFiles[BigFileNum++] = pack;
  return true;
}

void cFileManager::AddCacheName(const char* fragment) {
  if (!fragment || CacheNameNumber >= FILE_MAX_CACHE_NAMES) return;
  // A cut fragment would match names it was never meant for.
  if (!CopyTextField(CacheNameList[CacheNameNumber], fragment)) return;
  ++CacheNameNumber;
}

cFile* cFileManager::FindInCache(const char* name) {
  for (cFile* file = CacheList; file; file = file->next)
    if (std::strcmp(file->name, name) == 0) return file;
  return nullptr;
}

void cFileManager::DropWritten(const char* name) {
  // A name about to be written must read back what is written: its marker and any kept copy go.
  const std::string written = platform::NormalizePath(name);
  cFile* file = CacheList;
  while (file) {
    cFile* next = file->next;
    if (platform::EqualNoCase(platform::NormalizePath(file->name), written)) {
      Unlink(file);
      Free(file);
    }
    file = next;
  }
}

void cFileManager::FileNotFound(const char* name) {
  for (const char* kind : NEVER_REMEMBERED)
    if (std::strstr(name, kind)) return;
  cDiskFile* marker = new cDiskFile;
  CopyTextField(marker->name, name);
  marker->cached = 1;
  marker->open = 0;
  Link(marker);
}

cFile* cFileManager::OpenFromPacks(const char* entryName, bool firstPack) {
  int found = -1, index = -1;
  for (int i = 0; i < BigFileNum; ++i) {
    int at = -1;
    if (!BigFiles[i]->Find(entryName, &at)) continue;
    found = i;
    index = at;
    if (firstPack) break;
  }
  if (found < 0) return nullptr;
  cPackFile* file = new cPackFile;
  file->Reset();
  if (!file->Attach(BigFiles[found], index)) {
    file->Release();
    delete file;
    return nullptr;
  }
  return file;
}

cFile* cFileManager::OpenFromDisk(const char* name, int mode) {
  cDiskFile* file = new cDiskFile;
  file->Reset();
  if (!file->Open(name, mode)) {
    file->Release();
    delete file;
    return nullptr;
  }
  return file;
}

cFile* cFileManager::Open(const char* name, int mode, const char*, int) {
  if (!name || !*name || std::strlen(name) >= FILE_NAME_SIZE) return nullptr;
  const bool reading = mode == FILE_MODE_READ;
  if (reading) {
    if (cFile* cached = FindInCache(name)) {
      if (!cached->open) return nullptr;
      cached->Seek(0);
      return cached;
    }
  } else {
    DropWritten(name);
  }

  const std::string entry = PackEntryName(name);
  cFile* file = nullptr;
  if (Final) {
    if (reading) file = OpenFromPacks(entry.c_str(), true);
    if (!file) file = OpenFromDisk(name, mode);
  } else {
    file = OpenFromDisk(name, mode);
    if (!file && reading) file = OpenFromPacks(entry.c_str(), false);
  }
  if (!file) {
    // Only reads are remembered: a failed write says nothing about whether the file can be read.
    if (reading) FileNotFound(name);
    return nullptr;
  }
  CopyTextField(file->name, name);
  file->open = 1;
  return file;
}

void cFileManager::Close(cFile* file) {
  if (!file || file->cached) return;
  bool keep = false;
  if (!file->IsWriting() && file->open) {
    for (int i = 0; i < CacheNameNumber && !keep; ++i) keep = std::strstr(file->name, CacheNameList[i]) != nullptr;
  }
  if (keep) {
    file->cached = 1;
    file->Seek(0);
    file->GetData(nullptr);
    file->Seek(0);
    Link(file);
    return;
  }
  file->Close();
  file->Release();
  delete file;
}

cFile* FileManagerOpen(const char* name, int mode) { return cFileManager::Open(name, mode, "", 0); }
void FileManagerClose(cFile* file) { cFileManager::Close(file); }
