// The per-span line of what the drawn frames held.
#include <gtest/gtest.h>

#include <string>

#include "world/FrameContents.h"

namespace {

std::string Close(cFrameContentsLog& log) {
  char line[384];
  return log.Close(line, sizeof line) ? std::string(line) : std::string("(none)");
}

TEST(FrameContentsLog, AveragesTheSpanAndStartsAnew) {
  cFrameContentsLog log;
  EXPECT_EQ(Close(log), "(none)");
  sFrameContents a;
  a.soldiers = 3;
  a.fks = 1;
  a.levelTriangles = 100;
  a.detailTriangles = 2000;
  a.dustTriangles = 10;
  a.effectTriangles = 40;
  sFrameContents b = a;
  b.soldiers = 5;
  b.hks = 1;
  b.vehicles = 2;
  b.hitFlash = true;
  // A running count reset between two reads gives a negative difference: no triangles, not fewer.
  b.effectTriangles = -1000;
  log.Add(a, 1000);
  log.Add(b, 1040);
  log.Add(a, 1130);  // the longest frame: 90 ms
  EXPECT_EQ(Close(log),
            "---\tFrame contents: 3 frames, longest 90 ms; a frame: soldiers 3.7, vehicles 0.7, HKs 0.3, FKs 1.0 in "
            "view; triangles: level 100, grass 2000, dust 10, other effects 27; hit flash in 1 frames");
  // The next span counts only its own frames, and its first frame's time is measured from the last one shown.
  log.Add(b, 1150);
  EXPECT_EQ(Close(log),
            "---\tFrame contents: 1 frames, longest 20 ms; a frame: soldiers 5.0, vehicles 2.0, HKs 1.0, FKs 1.0 in "
            "view; triangles: level 100, grass 2000, dust 10, other effects 0; hit flash in 1 frames");
  EXPECT_EQ(Close(log), "(none)");
}

}  // namespace
