// Log lines caused by datagrams from outside, limited per source: the first line of a kind from a source is
// written, further ones within the second are counted, and the count goes out before the next line written.
// Sources beyond the table share one entry, so no amount of traffic, from however many forged addresses, grows
// the log faster than a fixed number of lines a second.
#pragma once
#include "kernel/Types.h"

class cNetLogLimit {
 public:
  // True when a line of `kind` (its format text) about the source may be written at `now`. `unlogged` receives
  // the lines of that source and kind not written since its last line (written first by the caller).
  bool Allow(u32 address, u16 port, const char* kind, u32 now, u32* unlogged);
  void Clear();

  static constexpr int SOURCES = 32;
  static constexpr u32 INTERVAL_MS = 1000;

 private:
  struct sEntry {
    u32 address;
    u16 port;
    u8 used;
    const char* kind;
    u32 lineTime;
    u32 unlogged;
  };
  sEntry* Find(u32 address, u16 port, const char* kind, u32 now);
  sEntry entries[SOURCES] = {};
  sEntry others = {};
};
