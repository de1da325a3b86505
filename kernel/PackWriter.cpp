/*
 * Builds a ZIP pack in memory. Add computes the CRC, optionally packs the data and queues the
 * entry; Build lays out local records, central directory and end record in one string, and Save
 * writes that string to disk. IntegritySum uses the reader's own ZipIntegritySum, so both sides
 * agree on the value.
 */
#include "kernel/PackWriter.h"

#include <zlib.h>

#include <cstring>

#include "kernel/Crc32.h"
#include "kernel/DiskFile.h"
#include "kernel/OneZipFile.h"

namespace {
// Low byte first, as the reader's U16 expects: 0x1234 is written as 34 12.
void Put16(std::string& out, u32 v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, u32 v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool Deflate(const std::string& data, std::string* out) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound gives the worst-case size, so a single Z_FINISH call can complete; the string is
  // then cut to the bytes produced.
  out->assign(deflateBound(&z, data.size()), 0);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out->data());
  z.avail_out = static_cast<uInt>(out->size());
  const int result = deflate(&z, Z_FINISH);
  out->resize(z.total_out);
  deflateEnd(&z);
  return result == Z_STREAM_END;
}

// The DOS date packs years since 1980, month and day: 0 << 9 | 1 << 5 | 1 = 0x21.
constexpr u32 DOS_DATE_1980 = 0x21;  // 1980-01-01: packs are reproducible
}  // namespace

bool cPackWriter::Add(const std::string& name, const std::string& data, bool deflate) {
  if (name.empty() || name.size() >= ZIP_NAME_SIZE || data.size() > 0x7FFFFFFF) return false;
  // CRC and size describe the unpacked data, so they stay as they are when stored is replaced
  // below. Method 0 means stored, and remains if deflating fails.
  sEntry e{name, data, Crc32(data.data(), data.size()), static_cast<u32>(data.size()), 0};
  std::string packed;
  if (deflate && Deflate(data, &packed)) {
    e.stored = std::move(packed);
    e.method = 8;
  }
  entries.push_back(std::move(e));
  return true;
}

std::string cPackWriter::Build() const {
  std::string out, central;
  for (const sEntry& e : entries) {
    // The position of this local header, which the central record repeats so that the reader can
    // find it.
    const u32 offset = static_cast<u32>(out.size());
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, e.method);
    Put16(out, 0);
    Put16(out, DOS_DATE_1980);
    Put32(out, e.crc);
    Put32(out, static_cast<u32>(e.stored.size()));
    Put32(out, e.size);
    Put16(out, static_cast<u32>(e.name.size()));
    Put16(out, 0);
    out += e.name;
    out += e.stored;

    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, 0);
    Put16(central, e.method);
    Put16(central, 0);
    Put16(central, DOS_DATE_1980);
    Put32(central, e.crc);
    Put32(central, static_cast<u32>(e.stored.size()));
    Put32(central, e.size);
    Put16(central, static_cast<u32>(e.name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, offset);
    central += e.name;
  }
  const u32 centralOffset = static_cast<u32>(out.size());
  // The directory must directly precede the end record, because the reader locates it by counting
  // back from there.
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<u32>(entries.size()));
  Put16(out, static_cast<u32>(entries.size()));
  Put32(out, static_cast<u32>(central.size()));
  Put32(out, centralOffset);
  // No archive comment: the reader wants the end record to close the file.
  Put16(out, 0);
  return out;
}

u32 cPackWriter::IntegritySum() const {
  std::vector<u32> crcs;
  for (const sEntry& e : entries) crcs.push_back(e.crc);
  return ZipIntegritySum(crcs);
}

bool cPackWriter::Save(const char* path) const {
  const std::string bytes = Build();
  cDiskFile file;
  if (!file.Open(path, FILE_MODE_WRITE)) return false;
  const bool good = file.Write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
  file.Close();
  return good;
}
