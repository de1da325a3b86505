// Text assets from arbitrary bytes: the object factory loads them from memory and frees what it made, never reading
// past the text.
#include <cstdint>

#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "kernel/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cObject* root = cObjectFactory::LoadStructureFromMemory("fuzz.sca", data, int(size), nullptr);
  delete root;
  return 0;
}
