/*
 * Keeps the newest samples in three parallel arrays that share the slot index Write; a capacity of
 * zero or less allocates nothing and makes Add return 0.
 */
#include "kernel/PointTrace.h"

cPointTrace::cPointTrace(int capacity) : Capacity(capacity > 0 ? capacity : 0) {
  if (!Capacity) return;
  Points = new sTracePoint[Capacity];
  EndPoints = new sTracePoint[Capacity];
  Values = new int[Capacity];
}

cPointTrace::~cPointTrace() {
  delete[] Points;
  delete[] EndPoints;
  delete[] Values;
}

int cPointTrace::Add(const sTracePoint& point, const sTracePoint& vector, int value) {
  if (!Capacity) return 0;
  Points[Write] = point;
  EndPoints[Write] = {point.x + vector.x, point.y + vector.y, point.z + vector.z};
  Values[Write] = value;
  // With Capacity 3, Write runs 0, 1, 2, 0; once full, it marks the oldest sample.
  Write = (Write + 1) % Capacity;
  if (Count < Capacity) ++Count;
  return Count;
}
