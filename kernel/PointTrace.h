// A ring of debug samples (a point, the point moved by a vector, a value) that a physics body may keep.
#pragma once
#include "kernel/Types.h"

struct sTracePoint {
  float x, y, z;
};

class cPointTrace {
 public:
  explicit cPointTrace(int capacity);
  ~cPointTrace();
  cPointTrace(const cPointTrace&) = delete;
  cPointTrace& operator=(const cPointTrace&) = delete;

  // Stores the sample, overwriting the oldest when full; returns how many samples are held.
  int Add(const sTracePoint& point, const sTracePoint& vector, int value);

  sTracePoint* Points = nullptr;
  sTracePoint* EndPoints = nullptr;
  int* Values = nullptr;
  int Write = 0;
  int Count = 0;
  int Capacity = 0;
};
