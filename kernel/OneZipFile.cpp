/*
 * Serves whole entries out of a ZIP pack after checking them against its directory. Open picks a
 * mapping or a buffered stream, and ReadAt hides which one is in use. ReadZipDirectory then copies
 * the central directory and builds the entry offsets, names and refusal flags, which share one
 * index. Find turns a name into that index; CheckEntry and Extract take it and check the local
 * header afresh through ReadLocal. Entries that fail go through Refuse, whose last message and
 * count are shared by all packs.
 */
#include "kernel/OneZipFile.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "kernel/Crc32.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/win/Path.h"

namespace {
constexpr u32 ZIP_END_SIGNATURE = 0x06054b50;
constexpr u32 ZIP_CENTRAL_SIGNATURE = 0x02014b50;
constexpr u32 ZIP_LOCAL_SIGNATURE = 0x04034b50;
// Sizes of the fixed parts only; names, extra fields and comments follow them with lengths given
// in the record.
constexpr u32 ZIP_END_SIZE = 22;
constexpr u32 ZIP_CENTRAL_SIZE = 46;
constexpr u32 ZIP_LOCAL_SIZE = 30;
constexpr u32 ZIP_STORED = 0;
constexpr u32 ZIP_DEFLATED = 8;
// Deflate cannot shrink data by more than about 1032:1; a larger claim is a lie that would only cost memory.
constexpr u64 ZIP_MAX_RATIO = 1032;

// Assembled byte by byte, so neither alignment nor the host's byte order matters: 50 4b 05 06
// reads as 0x06054b50.
u32 U16(const u8* p) { return u32(p[0]) | u32(p[1]) << 8; }
u32 U32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

// Succeeds only if the stream ends after exactly the expected number of bytes. A stream that ends
// after 10 bytes where 12 are claimed fails on total_out; a longer one runs out of avail_out
// before its end.
bool Inflate(const u8* source, u32 compressed, u8* target, u32 uncompressed) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  // Negative window bits select raw deflate, the form ZIP uses, without zlib's header and
  // checksum; Extract checks the CRC instead.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  u8 spare = 0;  // zlib wants a place to write even for an empty entry
  z.next_in = const_cast<Bytef*>(source);
  z.avail_in = compressed;
  z.next_out = uncompressed ? target : &spare;
  z.avail_out = uncompressed;
  int result = Z_OK;
  while (result == Z_OK) result = inflate(&z, Z_NO_FLUSH);
  // Z_BUF_ERROR is not final in zlib, so Z_FINISH gets one more try at the end of the stream;
  // corrupt data just fails again.
  if (result != Z_STREAM_END) {
    result = Z_OK;
    while (result == Z_OK) result = inflate(&z, Z_FINISH);
  }
  const bool good = result == Z_STREAM_END && z.total_out == uncompressed;
  inflateEnd(&z);
  return good;  // a short or truncated stream (Z_BUF_ERROR) is a damaged entry
}
}  // namespace

bool cOneZipFile::MapPacks = true;

// Wraps at 32 bits (0xFFFFFFFF and 2 give 1) and does not depend on the order of the entries.
u32 ZipIntegritySum(const std::vector<u32>& crcs) {
  u32 sum = 0;
  for (u32 crc : crcs) sum += crc;
  return sum;
}

bool cOneZipFile::Open(const char* name, u32 value) {
  Close();
  if (!name) return false;
  // Set before anything can fail, because the directory and refusal messages print it.
  CopyTextField(packName, name);
  const std::string path = platform::ResolvePath(name);
  // Mapping switched off is treated like a view that failed, so both cases share the stream branch
  // below.
  const platform::eMapResult mapped = MapPacks ? map.Open(path.c_str()) : platform::MAP_NO_VIEW;
  if (mapped == platform::MAP_NO_FILE) {
    logWrite("ERROR:\tCreateFile( %s ) Invaild Handle!", name);
    return false;
  }
  if (mapped == platform::MAP_NO_MAPPING) {
    logWrite("ERROR:\tCreateFileMapping( %s ) Invaild Handle!", name);
    return false;
  }
  if (mapped == platform::MAP_OK) {
    view = map.Data();
    fileSize = map.Size();
  } else {
    if (MapPacks) logWrite(" No Data pointer: %s", name);
    stream = std::fopen(path.c_str(), "rb");
    if (!stream) {
      logWrite("ERROR:\tCreateFile( %s ) Invaild Handle!", name);
      return false;
    }
    std::fseek(stream, 0, SEEK_END);
    // A failed ftell gives -1 and so size 0, which ReadZipDirectory rejects as too small for an
    // end record.
    const long end = std::ftell(stream);
    fileSize = end > 0 ? static_cast<u64>(end) : 0;
  }
  // A failed read can leave some entries already listed; Close drops them together with the file.
  if (!ReadZipDirectory(value)) {
    Close();
    return false;
  }
  return true;
}

bool cOneZipFile::ReadAt(u64 offset, void* dst, size_t n) {
  // Testing offset first keeps the subtraction from wrapping. In a 100-byte file, offset 90 with n
  // 20 fails because only 10 bytes are left.
  if (offset > fileSize || n > fileSize - offset) return false;
  if (view) {
    std::memcpy(dst, view + offset, n);
    return true;
  }
  if (!stream || std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(dst, 1, n, stream) == n;
}

// Works in two passes: the first bounds every record and collects offsets and CRCs, the second
// builds the name table once the sum is accepted.
bool cOneZipFile::ReadZipDirectory(u32 value) {
  u8 end[ZIP_END_SIZE];
  // The end record must be the last 22 bytes, so a pack with an archive comment is turned down.
  if (fileSize < ZIP_END_SIZE || !ReadAt(fileSize - ZIP_END_SIZE, end, sizeof end) ||
      U32(end) != ZIP_END_SIGNATURE) {
    logWrite("***\tZip: %s: no end record", packName);
    return false;
  }
  const u32 count = U16(end + 8);
  const u32 size = U32(end + 12);
  // Checked before the directory is allocated. It must end where the end record starts: in a
  // 1000-byte file a 100-byte directory is read from 878.
  if (size > fileSize - ZIP_END_SIZE) {
    logWrite("***\tZip: %s: directory larger than the file", packName);
    return false;
  }
  directory.assign(size, 0);
  if (size && !ReadAt(fileSize - ZIP_END_SIZE - size, directory.data(), size)) return false;

  std::vector<u32> crcs;
  u32 at = 0;
  for (u32 i = 0; i < count; ++i) {
    const u8* e = directory.data() + at;
    // at never passes size, since each step adds at most size - at, so the subtraction cannot
    // wrap. The length test must precede the signature read.
    if (size - at < ZIP_CENTRAL_SIZE || U32(e) != ZIP_CENTRAL_SIGNATURE) {
      logWrite("***\tZip: %s: bad directory entry %u", packName, i);
      return false;
    }
    const u32 nameLength = U16(e + 28);
    const u64 length = u64(ZIP_CENTRAL_SIZE) + nameLength + U16(e + 30) + U16(e + 32);
    // A name is at most 255 bytes, which leaves room for the zero appended in the second pass.
    if (length > size - at || nameLength >= ZIP_NAME_SIZE) {
      logWrite("***\tZip: %s: directory entry %u runs past the directory", packName, i);
      return false;
    }
    entries.push_back(at);
    crcs.push_back(U32(e + 16));
    at += static_cast<u32>(length);
  }
  const u32 sum = ZipIntegritySum(crcs);
  if (value == 0) {
    logWrite("---\t0x%x", sum);
  } else if (sum != value) {
    return false;
  }
  names.resize(entries.size());
  refused.assign(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    const u8* e = directory.data() + entries[i];
    const u32 nameLength = U16(e + 28);
    std::memcpy(names[i].name, e + ZIP_CENTRAL_SIZE, nameLength);
    names[i].name[nameLength] = 0;
    names[i].hash = NameHash(names[i].name);
  }
  return true;
}

// Runs before each Open, after a failed directory read and in the destructor, so it must cope with
// a pack that is half open or already closed.
void cOneZipFile::Close() {
  map.Close();
  view = nullptr;
  if (stream) std::fclose(stream);
  stream = nullptr;
  fileSize = 0;
  directory.clear();
  entries.clear();
  names.clear();
  refused.clear();
}

void cOneZipFile::Dump() {
  logWrite("%s", "");
  logWrite("BigFileDunp:");
  logWrite("%s", "");
  for (size_t i = 0; i < names.size(); ++i) logWrite("%d. %s", static_cast<int>(i), names[i].name);
}

// The hash only filters; the case-insensitive comparison decides. With duplicate names the lowest
// index wins, and *index is left alone when nothing matches.
cOneZipFile* cOneZipFile::Find(const char* name, int* index) {
  if (!name) return nullptr;
  const u32 hash = NameHash(name);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].hash == hash && platform::EqualNoCase(names[i].name, name)) {
      if (index) *index = static_cast<int>(i);
      return this;
    }
  }
  return nullptr;
}

void cOneZipFile::GetEntryName(int index, char* text, size_t capacity) {
  const bool valid = index >= 0 && index < GetEntryNum();
  CopyTextField(text, capacity, valid ? names[index].name : "");
}

// Does no range check, so callers must validate index first; at counts from the start of the
// entry's directory record.
u32 cOneZipFile::DirU32(int index, int at) const { return U32(directory.data() + entries[index] + at); }

u32 cOneZipFile::GetEntrySize(int index) {
  if (index < 0 || index >= GetEntryNum()) return 0;
  return DirU32(index, 24);
}

// *local is complete only when null is returned; an early failure leaves fields unset.
const char* cOneZipFile::ReadLocal(int index, sLocal* local) {
  if (index < 0 || index >= GetEntryNum()) return "no such entry";
  const u64 offset = DirU32(index, 42);
  u8 header[ZIP_LOCAL_SIZE];
  if (!ReadAt(offset, header, sizeof header)) return "local header outside the file";
  if (U32(header) != ZIP_LOCAL_SIGNATURE) return "bad local header signature";
  local->method = U16(header + 8);
  // Taken from the directory; the local header's own CRC field is not consulted.
  local->crc = DirU32(index, 16);
  local->compressed = U32(header + 18);
  local->uncompressed = U32(header + 22);
  // Uses the local header's name and extra lengths, which may differ from the directory's: offset
  // 1000 with a 9-byte name and no extra field gives 1039.
  local->dataStart = offset + ZIP_LOCAL_SIZE + U16(header + 26) + U16(header + 28);
  // The buffer is sized from the directory, the data read by the local header: they must tell the same story.
  if (local->compressed != DirU32(index, 20) || local->uncompressed != DirU32(index, 24))
    return "local header and directory disagree on the sizes";
  // Extract reads a mapped pack straight through view, without ReadAt's bounds check, so the range
  // must be proved here.
  if (local->dataStart > fileSize || local->compressed > fileSize - local->dataStart) return "data past the end of the file";
  if (local->method == ZIP_STORED)
    return local->compressed == local->uncompressed ? nullptr : "stored sizes differ";
  // Two packed bytes may claim at most 2 * 1032 + 64 = 2128 bytes; the 64-bit product cannot wrap.
  if (local->method == ZIP_DEFLATED)
    return local->uncompressed <= u64(local->compressed) * ZIP_MAX_RATIO + 64 ? nullptr : "implausible packing ratio";
  return "unknown packing method";
}

char cOneZipFile::lastRefused[2 * ZIP_NAME_SIZE + 64] = {};
u32 cOneZipFile::refusals = 0;

// The text lives in a shared buffer that the next refusal overwrites.
const char* cOneZipFile::LastRefused(u32* count) {
  if (count) *count = refusals;
  return lastRefused;
}

// Every refusal is counted and recorded, but a valid entry is logged only the first time. An index
// outside the table has no flag and is logged each time.
bool cOneZipFile::Refuse(int index, const char* why) {
  ++refusals;
  std::snprintf(lastRefused, sizeof lastRefused, "%s in %s (%s)",
                index >= 0 && index < GetEntryNum() ? names[size_t(index)].name : "?", packName, why);
  if (index >= 0 && index < GetEntryNum()) {
    if (refused.size() != names.size()) refused.assign(names.size(), false);
    if (refused[size_t(index)]) return false;
    refused[size_t(index)] = true;
  }
  logWrite("***\tZip: %s: entry %s refused: %s", packName,
           index >= 0 && index < GetEntryNum() ? names[size_t(index)].name : "?", why);
  return false;
}

// Looks at the headers only; damaged packed data or a wrong CRC shows up in Extract.
bool cOneZipFile::CheckEntry(int index) {
  sLocal local;
  const char* why = ReadLocal(index, &local);
  return !why || Refuse(index, why);
}

// The CRC is checked after the bytes are written, so a false return may leave partial or wrong
// data in buffer.
bool cOneZipFile::Extract(int index, void* buffer, u32 room) {
  sLocal local;
  if (!buffer) return false;
  if (const char* why = ReadLocal(index, &local)) return Refuse(index, why);
  if (local.uncompressed > room) return Refuse(index, "larger than the room given");
  // Mapped data is used in place; a stream needs a temporary copy of the packed bytes.
  const u8* source = view ? view + local.dataStart : nullptr;
  std::vector<u8> temporary;
  if (!source) {
    temporary.assign(local.compressed, 0);
    if (local.compressed && !ReadAt(local.dataStart, temporary.data(), local.compressed))
      return Refuse(index, "data cannot be read");
    source = temporary.data();
  }
  u8* target = static_cast<u8*>(buffer);
  if (local.method == ZIP_STORED) {
    if (local.compressed) std::memcpy(target, source, local.compressed);
  } else if (!Inflate(source, local.compressed, target, local.uncompressed)) {
    return Refuse(index, "packed data damaged");
  }
  return Crc32(target, local.uncompressed) == local.crc || Refuse(index, "CRC-32 does not match");
}
