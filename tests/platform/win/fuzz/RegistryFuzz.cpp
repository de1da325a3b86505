// Arbitrary bytes as the registry file: values are read, one is written and read back, and every line the write
// did not touch must still be in the file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/Registry.h"

namespace {
std::string ReadAll(const char* path) {
  std::string text;
  if (FILE* f = std::fopen(path, "rb")) {
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
    std::fclose(f);
  }
  return text;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::SetRegistryLog([](const char*) {});
  platform::SetRegistryFile("fuzz-registry.txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  if (FILE* f = std::fopen("fuzz-registry.txt", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, length = 0;
    char text[REG_MAX_TEXT + 1];
    for (const char* name : {"A", "B", "Text"}) {
      length = sizeof text;
      RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &length);
    }
    RegCloseKey(key);
  }
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Fuzz\\Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return 0;
  const DWORD written = 0x12345678;
  if (RegSetValueEx(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), 4) == ERROR_SUCCESS) {
    DWORD value = 0, type = 0, length = 4;
    if (RegQueryValueEx(key, "Value", nullptr, &type, reinterpret_cast<BYTE*>(&value), &length) != ERROR_SUCCESS ||
        value != written)
      __builtin_trap();
    // Every line of the file that holds no registry syntax at all (no '=') is kept as it was.
    const std::string after = ReadAll("fuzz-registry.txt");
    for (size_t at = 0; at < file.size();) {
      size_t end = file.find('\n', at);
      if (end == std::string::npos) end = file.size();
      const std::string line = file.substr(at, end - at);
      if (!line.empty() && line.find('=') == std::string::npos && line.back() != '\\' &&
          after.find(line) == std::string::npos)
        __builtin_trap();
      at = end + 1;
    }
  }
  RegCloseKey(key);
  return 0;
}
