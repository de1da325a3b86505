// Loads arbitrary bytes as a ".cfg" file into the variables, reloads it, and reads every variable back.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  cFileManager::Init(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen("fuzz.cfg", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  cVariables::AddCfgFile("fuzz.cfg");
  cVariables::ReloadCfgFiles();
  for (const cVar* v = cVariables::First; v; v = v->next) {
    if (!v->name || std::strlen(v->name) >= VAR_TEXT_SIZE) __builtin_trap();
    if (cVariables::FindAVar(v->name) != v) __builtin_trap();
    if (!cVariables::GetString(v->name)) __builtin_trap();
  }
  cVariables::Clear();
  return 0;
}
