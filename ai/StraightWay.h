// A bot's answer to "is the straight way to the goal free", kept while neither end has moved far: the test is a
// handful of level casts, and a walking bot asks it many times a second for places a few centimetres apart.
#pragma once
#include "ai/WaypointGraph.h"

// Past this, in metres, either end is tested again: about one stride.
constexpr float STRAIGHT_RECHECK_DISTANCE = 1.0f;

class cStraightWay {
 public:
  // cWaypointGraph::PathFree from `from` to `to`, or the last answer when both ends lie within
  // STRAIGHT_RECHECK_DISTANCE of the places it was worked out for.
  bool Free(cPhEngine& physics, const cVector& from, const cVector& to) {
    constexpr float NEAR2 = STRAIGHT_RECHECK_DISTANCE * STRAIGHT_RECHECK_DISTANCE;
    if (!known || !((from - testedFrom).SqrLen() <= NEAR2) || !((to - testedTo).SqrLen() <= NEAR2)) {
      free = cWaypointGraph::PathFree(physics, from, to);
      testedFrom = from;
      testedTo = to;
      known = true;
    }
    return free;
  }

 private:
  cVector testedFrom{0, 0, 0}, testedTo{0, 0, 0};
  bool free = false;
  bool known = false;
};
