/*
 * Finds files in the registered packs and on the disk and remembers how each search ended. Open
 * and Exists both go through OpenAny, which asks CacheList first and then packs and disk in an
 * order set by Final. CacheList mixes two sorts of entries: open files that Close kept, and closed
 * markers for names not found. A separate list of missing names feeds the report and is corrected
 * later, when a miss proves to be a probe or a file the program writes. Init must come before
 * AddPack and AddCacheName, because it empties all of this.
 */
#include "kernel/FileManager.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/DiskFile.h"
#include "kernel/Log.h"
#include "kernel/OneZipFile.h"
#include "kernel/PackFile.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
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
  // For example, "fv\my curve" becomes "fv/mycurve", and "a\/b" becomes "a/b".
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

// The missing-names report: "<kind>: <name>" in the order first missed. Names the program tries before another of
// the same stem (a ".lod" before its ".sca") or makes itself (a settings file, a new profile) are no misses.
std::vector<std::string> Missing;
// An entry erased from Missing stays in this set, so a later miss of the same name does not list
// it again.
std::unordered_set<std::string> MissingSeen;
std::unordered_set<std::string> NotMissing;
std::string LastMissedFile;  // the name of the last read that found nothing, until the next read
int MissingDropped = 0;
constexpr size_t MISSING_NAME_SIZE = 512;
constexpr const char* MISSING_FILE = "file";

// Storing and comparing both build the entry here, so an overlong name is cut the same way each
// time and still matches.
std::string MissingEntry(const char* kind, const char* name) {
  std::string entry = std::string(kind) + ": " + name;
  if (entry.size() > MISSING_NAME_SIZE) entry.resize(MISSING_NAME_SIZE);
  return entry;
}

void DropMissing(const std::string& name) {
  const std::string entry = MissingEntry(MISSING_FILE, name.c_str());
  if (NotMissing.size() < size_t(FILE_MAX_MISSING_NAMES)) NotMissing.insert(entry);
  for (auto it = Missing.begin(); it != Missing.end(); ++it)
    if (*it == entry) {
      Missing.erase(it);
      return;
    }
}

// A dot before the last slash belongs to a directory: "maps.old\town" stays whole, while
// "maps.old\town.lod" gives "maps.old\town".
std::string Stem(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("\\/");
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name : name.substr(0, dot);
}

// A read right after a miss, of the same stem under another ending: the miss was a probe. A name known as a probe
// read again (the same pair tried once more) makes no probe of the name after it.
void FollowMiss(const char* name) {
  if (LastMissedFile.empty()) return;
  // If a.lod and a.sca are both absent, the first round drops a.lod and keeps a.sca in the report.
  // When a.lod is asked for again, the NotMissing test stops it from dropping a.sca as well.
  if (LastMissedFile != name && Stem(LastMissedFile) == Stem(name) &&
      !NotMissing.count(MissingEntry(MISSING_FILE, name)))
    DropMissing(LastMissedFile);
  // Cleared even when the stems differ, so only the read directly after a miss can turn it into a
  // probe.
  LastMissedFile.clear();
}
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

// Expects a file already taken off the list. A not-found marker was never opened, so it is deleted
// without Close and Release.
void cFileManager::Free(cFile* file) {
  if (file->open) {
    file->Close();
    file->Release();
  }
  delete file;
}

void cFileManager::Done() {
  // Cached files go before the packs, because a cached file may be attached to one of them. Unlink
  // moves CacheList on, which ends the loop.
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
  Missing.clear();
  MissingSeen.clear();
  NotMissing.clear();
  LastMissedFile.clear();
  MissingDropped = 0;
  CacheNameNumber = 0;
  std::memset(CacheNameList, 0, sizeof CacheNameList);
}

void cFileManager::Debug() {
  if (cVariables::GetInt("Debug.MissingFiles") <= 0) return;
  for (const std::string& name : Missing) logWrite("---\tMissing %s", name.c_str());
  if (MissingDropped > 0) logWrite("---\tMissing names not listed: %d", MissingDropped);
  logWrite("---\tMissing names: %d", int(Missing.size()) + MissingDropped);
}

void cFileManager::NoteMissing(const char* kind, const char* name) {
  if (!kind || !name || !*name) return;
  std::string entry = MissingEntry(kind, name);
  if (MissingSeen.count(entry) || NotMissing.count(entry)) return;
  if (Missing.size() >= size_t(FILE_MAX_MISSING_NAMES)) {
    ++MissingDropped;
    return;
  }
  MissingSeen.insert(entry);
  Missing.push_back(std::move(entry));
}

void cFileManager::Missed(const char* name) {
  NoteMissing(MISSING_FILE, name);
  // Set even when NoteMissing records nothing new, so FollowMiss also sees a repeated miss.
  LastMissedFile = name;
}

int cFileManager::MissingCount() { return int(Missing.size()); }

const char* cFileManager::MissingName(int index) {
  return index >= 0 && index < int(Missing.size()) ? Missing[size_t(index)].c_str() : "";
}

int cFileManager::MissingOverflow() { return MissingDropped; }

const char* cFileManager::LastRefusedEntry(u32* refusals) { return cOneZipFile::LastRefused(refusals); }

void cFileManager::Dump() {
  for (int i = 0; i < BigFileNum; ++i) BigFiles[i]->Dump();
}

bool cFileManager::AddPack(const char* name, u32 value) {
  if (!name) return false;
  if (!Final) {
    logWrite("---\tNot authenticated: %s!", name);
    // Without Final the caller's value never reaches the pack's Open; it gets 0 instead.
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
  // The array owns the pack until Done. Slot order is the search order of OpenFromPacks, so the
  // order of the AddPack calls decides which pack wins a shared name.
  BigFiles[BigFileNum++] = pack;
  return true;
}

void cFileManager::AddCacheName(const char* fragment) {
  if (!fragment || CacheNameNumber >= FILE_MAX_CACHE_NAMES) return;
  // A cut fragment would match names it was never meant for.
  if (!CopyTextField(CacheNameList[CacheNameNumber], fragment)) return;
  ++CacheNameNumber;
}

// Compares the exact spelling, so "A.txt" and "a.txt" can have an entry each. That is why
// DropWritten, which compares normalized names, has to walk the whole list.
cFile* cFileManager::FindInCache(const char* name) {
  for (cFile* file = CacheList; file; file = file->next)
    if (std::strcmp(file->name, name) == 0) return file;
  return nullptr;
}

void cFileManager::DropWritten(const char* name) {
  // A name about to be written must read back what is written: its marker and any kept copy go. A read of it that
  // found nothing before was the program looking for a file it makes.
  const std::string written = platform::NormalizePath(name);
  // Runs backwards because DropMissing erases from this list, which shifts only the entries behind
  // the erased one.
  for (size_t i = Missing.size(); i-- > 0;) {
    // In "file: a.txt" colon is 4, and the name starts at 6.
    const size_t colon = Missing[i].find(": ");
    if (Missing[i].compare(0, colon, MISSING_FILE) == 0 &&
        platform::EqualNoCase(platform::NormalizePath(Missing[i].substr(colon + 2)), written))
      DropMissing(Missing[i].substr(colon + 2));
  }
  cFile* file = CacheList;
  while (file) {
    // Taken first, since Unlink clears the links and Free deletes the file.
    cFile* next = file->next;
    if (platform::EqualNoCase(platform::NormalizePath(file->name), written)) {
      Unlink(file);
      Free(file);
    }
    file = next;
  }
}

void cFileManager::FileNotFound(const char* name) {
  // Such a name gets no marker, so each later open searches packs and disk again.
  for (const char* kind : NEVER_REMEMBERED)
    if (std::strstr(name, kind)) return;
  cDiskFile* marker = new cDiskFile;
  CopyTextField(marker->name, name);
  // OpenAny reads an entry with open at 0 as a known miss; cached marks it as owned by the list.
  marker->cached = 1;
  marker->open = 0;
  Link(marker);
}

cFile* cFileManager::OpenFromPacks(const char* entryName, bool firstPack) {
  int found = -1, index = -1;
  // With an entry in packs 0 and 2, firstPack picks 0; otherwise the loop runs on and the last
  // one, 2, wins.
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
  // A failed Attach counts as not found; another pack holding the same name is not tried.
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

cFile* cFileManager::Open(const char* name, int mode, const char*, int) { return OpenAny(name, mode, false); }

// Really opens and closes the file, so a hit may enter the cache and a miss may leave a marker. As
// a probe it changes neither the missing-names report nor LastMissedFile.
bool cFileManager::Exists(const char* name) {
  cFile* file = OpenAny(name, FILE_MODE_READ, true);
  if (!file) return false;
  const bool exists = file->open != 0;
  Close(file);
  return exists;
}

cFile* cFileManager::OpenAny(const char* name, int mode, bool probe) {
  if (!name || !*name) return nullptr;
  const bool reading = mode == FILE_MODE_READ;
  if (reading && !probe) FollowMiss(name);
  // The name must fit the name field with its zero, so 255 characters is the longest that can be
  // opened.
  if (std::strlen(name) >= FILE_NAME_SIZE) {
    if (reading && !probe) Missed(name);
    return nullptr;
  }
  if (reading) {
    if (cFile* cached = FindInCache(name)) {
      if (cached->open) {
        // Each reader of a cached name gets the same object, so it is rewound from wherever the
        // last one left it.
        cached->Seek(0);
        return cached;
      }
      if (!probe) Missed(name);
      return nullptr;
    }
  } else {
    DropWritten(name);
  }

  const std::string entry = PackEntryName(name);
  cFile* file = nullptr;
  // With Final, packs hide files on the disk; without it, a file on the disk hides its packed
  // namesake. Writing goes to the disk either way.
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
    if (reading && !probe) Missed(name);
    return nullptr;
  }
  // Keeps the name as the caller spelled it, not the pack entry form, because FindInCache and
  // Close compare against this spelling.
  CopyTextField(file->name, name);
  file->open = 1;
  return file;
}

void cFileManager::Close(cFile* file) {
  // A cached file belongs to CacheList and lives until Done or DropWritten frees it, so closing it
  // is a no-op.
  if (!file || file->cached) return;
  bool keep = false;
  if (!file->IsWriting() && file->open) {
    for (int i = 0; i < CacheNameNumber && !keep; ++i) keep = std::strstr(file->name, CacheNameList[i]) != nullptr;
  }
  if (keep) {
    file->cached = 1;
    file->Seek(0);
    // Loads the content before the file joins the list, so later opens can be served from memory.
    file->GetData(nullptr);
    file->Seek(0);
    Link(file);
    return;
  }
  file->Close();
  file->Release();
  delete file;
}

bool cFileManager::CloseWritten(cFile* file) {
  if (!file) return false;
  const bool good = file->Finish();
  // Close may change errno, so the reason left by Finish is carried across it.
  const int reason = errno;
  Close(file);
  errno = reason;
  return good;
}

cFile* FileManagerOpen(const char* name, int mode) { return cFileManager::Open(name, mode, "", 0); }
void FileManagerClose(cFile* file) { cFileManager::Close(file); }
