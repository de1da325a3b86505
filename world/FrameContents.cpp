/*
 * Sums per-frame counts of what was in view and drawn, then turns them into one line of per-frame
 * averages and starts a new period.
 */
#include "world/FrameContents.h"

#include <algorithm>
#include <cstdio>

void cFrameContentsLog::Add(const sFrameContents& frame, u32 nowMs) {
  soldiers += frame.soldiers;
  vehicles += frame.vehicles;
  hks += frame.hks;
  fks += frame.fks;
  // A phase's count is the difference of a running count: one that wrapped or was reset between reads is not
  // a count.
  levelTriangles += std::max(frame.levelTriangles, 0);
  detailTriangles += std::max(frame.detailTriangles, 0);
  dustTriangles += std::max(frame.dustTriangles, 0);
  effectTriangles += std::max(frame.effectTriangles, 0);
  flashed += frame.hitFlash ? 1 : 0;
  ++frames;
  // The first frame has no predecessor to measure from. Unsigned subtraction survives a clock
  // wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
  if (timed) longestMs = std::max(longestMs, nowMs - lastMs);
  lastMs = nowMs;
  timed = true;
}

bool cFrameContentsLog::Close(char* out, size_t size) {
  // On failure the totals stay, so the period simply continues; past this check the division by n
  // is defined.
  if (frames == 0 || !out || size == 0) return false;
  const double n = frames;
  std::snprintf(out, size,
                "---\tFrame contents: %d frames, longest %u ms; a frame: soldiers %.1f, vehicles %.1f, HKs %.1f, FKs "
                "%.1f in view; triangles: level %.0f, grass %.0f, dust %.0f, other effects %.0f; hit flash in %d "
                "frames",
                frames, longestMs, double(soldiers) / n, double(vehicles) / n, double(hks) / n, double(fks) / n,
                double(levelTriangles) / n, double(detailTriangles) / n, double(dustTriangles) / n,
                double(effectTriangles) / n, flashed);
  // lastMs and timed are kept, so the gap spanning two periods counts towards the later one.
  soldiers = vehicles = hks = fks = 0;
  levelTriangles = detailTriangles = dustTriangles = effectTriangles = 0;
  frames = flashed = 0;
  longestMs = 0;
  return true;
}
