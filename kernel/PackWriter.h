// Writes ZIP packs in the form the pack reader accepts: stored or raw-deflated entries with their real sizes and
// CRCs in the local headers, no data descriptors, no archive comment. Used by the pack builder and the tests.
#pragma once
#include <string>
#include <vector>

#include "kernel/Types.h"

class cPackWriter {
 public:
  // Entry names use '/' as the separator. False when the name is empty or too long for the pack reader.
  bool Add(const std::string& name, const std::string& data, bool deflate);
  // The whole pack as bytes.
  std::string Build() const;
  // The sum of the entries' CRC-32 fields, which "Game.Cod" is checked against.
  u32 IntegritySum() const;
  bool Save(const char* path) const;

 private:
  struct sEntry {
    std::string name;
    std::string stored;  // the bytes as they lie in the pack
    u32 crc, size;
    u16 method;
  };
  std::vector<sEntry> entries;
};
