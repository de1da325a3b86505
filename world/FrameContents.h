// What the drawn frames of a span held, logged beside the frame rate ("Debug.LogFrameRate") so that a slow second
// shows what was on screen: the soldiers, vehicles, HKs and FKs the view saw, the triangles of the level, the
// grass, the dust and the other effects, the frames under the hit flash and the longest frame.
#pragma once
#include <cstddef>

#include "kernel/Types.h"

struct sFrameContents {
  int soldiers = 0, vehicles = 0, hks = 0, fks = 0;
  int levelTriangles = 0, detailTriangles = 0, dustTriangles = 0, effectTriangles = 0;
  bool hitFlash = false;
};

class cFrameContentsLog {
 public:
  // A frame shown at `nowMs`; the first one only starts the clock of the frame times.
  void Add(const sFrameContents& frame, u32 nowMs);
  // The span's line (averages a frame, the flashed frames, the longest frame) into `out`; starts a new span.
  // False, writing nothing, when the span has no frame.
  bool Close(char* out, size_t size);

 private:
  long long soldiers = 0, vehicles = 0, hks = 0, fks = 0;
  long long levelTriangles = 0, detailTriangles = 0, dustTriangles = 0, effectTriangles = 0;
  int frames = 0, flashed = 0;
  u32 lastMs = 0, longestMs = 0;
  bool timed = false;
};
