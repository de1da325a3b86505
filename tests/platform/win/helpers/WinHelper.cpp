// A second program for the platform tests: another instance of the registry, and a child to start and wait for.
//   WinHelper get <registry file> <key> <value>        exits with the DWORD value (200 when it is missing)
//   WinHelper set <registry file> <key> <value> <n>    writes it, exits 0
//   WinHelper exit <code>                              exits with the code
//   WinHelper cwd <file>                               writes the working folder to the file
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/Registry.h"

namespace {
int Get(const char* key, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return 200;
  DWORD value = 0, size = sizeof value, type = 0;
  const LSTATUS rc = RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS && type == REG_DWORD ? int(value) : 200;
}

int Set(const char* key, const char* name, DWORD value) {
  HKEY k = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return 1;
  const LSTATUS rc = RegSetValueEx(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && !std::strcmp(argv[1], "get")) {
    platform::SetRegistryFile(argv[2]);
    return Get(argv[3], argv[4]);
  }
  if (argc >= 6 && !std::strcmp(argv[1], "set")) {
    platform::SetRegistryFile(argv[2]);
    return Set(argv[3], argv[4], DWORD(std::strtoul(argv[5], nullptr, 10)));
  }
  if (argc >= 3 && !std::strcmp(argv[1], "exit")) return std::atoi(argv[2]);
  if (argc >= 3 && !std::strcmp(argv[1], "cwd")) {
    char cwd[4096];
    FILE* f = std::fopen(argv[2], "w");
    if (!f || !getcwd(cwd, sizeof cwd)) return 1;
    std::fputs(cwd, f);
    return std::fclose(f) == 0 ? 0 : 1;
  }
  return 100;
}
