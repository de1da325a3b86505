// Text assets from arbitrary bytes: the object factory loads them from memory and frees what it made, never reading
// past the text. A model's "Version" other than 1.0 ends the program by design (its death test covers that), so the
// key is renamed here into an unknown one.
#include <cstdint>
#include <cstring>
#include <string>

#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "kernel/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = text.find("Version"); at != std::string::npos; at = text.find("Version", at + 1)) text[at] = 'v';
  cObject* root = cObjectFactory::LoadStructureFromMemory("fuzz.sca", text.data(), int(text.size()), nullptr);
  delete root;
  return 0;
}
