// Reverb data sets from outside: refused whole or loaded, then queried.
#include "platform/eax/EaxManager.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  cEaxManager m;
  if (m.LoadDataSet(data, size, EMFLAG_LOADFROMMEMORY) != EM_OK) return 0;
  const sEaxPoint a{1, 2, 3}, b{-40, 5, 700};
  long id, obstruction, occlusion;
  float f1, f2, f3;
  m.GetListenerDynamicAttributes(0, &a, &id, 1);
  m.GetSourceDynamicAttributes(0, &b, &obstruction, &f1, &occlusion, &f2, &f3, nullptr, 0);
  sEaxListenerProperties p;
  m.GetEnvironmentAttributes(id, &p);
  return 0;
}
