// The registry stand-in: one text file of key=value lines shared by the game, the options library and the
// launcher, so each program sees what another wrote. Its place: $RAVX_REGISTRY, else
// $XDG_CONFIG_HOME/ravx/registry.txt, else ~/.config/ravx/registry.txt.
//
// One line per value, `<key path>\<value name>=dword:<decimal>` or `=sz:<text>` (\n, \r and \\ escaped), and a line
// `<key path>\` for a key that has no values; a value's line stands for its key and the key's parents, so their
// bare lines go at the first value written under them. The hive is not part of the path: the game reads the
// display key from one hive and the options library may write it under another, and both must meet in the same
// values. Key paths and value names compare without regard to case. Every write reads the whole file, changes the
// lines of the values it sets or deletes and puts it back by an atomic rename. The file is outside input: a line
// not understood is skipped on reading (one log line per read) and written back as it was; a file that cannot be
// read, or is over the size limit, is not written at all (the write fails with the reason).
//
// The processor key "Hardware\Description\System\CentralProcessor\0" is read-only and comes from /proc/cpuinfo.
#pragma once
#include <string>

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

typedef DWORD REGSAM;
typedef LONG LSTATUS;
typedef HKEY* PHKEY;

extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;
extern HKEY const HKEY_USERS;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Limits of what is stored; longer names or texts are refused with ERROR_INVALID_PARAMETER.
constexpr size_t REG_MAX_PATH = 255;
constexpr size_t REG_MAX_NAME = 255;
constexpr size_t REG_MAX_TEXT = 4096;

LSTATUS RegOpenKeyEx(HKEY parent, const char* subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyEx(HKEY parent, const char* subKey, DWORD reserved, char* keyClass, DWORD options, REGSAM access,
                       void* security, PHKEY result, DWORD* disposition);
// With `data` null only the size is reported; a buffer too small gets ERROR_MORE_DATA and the size needed.
LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValue(HKEY key, const char* name);
LSTATUS RegFlushKey(HKEY key);
LSTATUS RegCloseKey(HKEY key);

namespace platform {
// Where the registry reports files it cannot read and lines it skips (null: standard error).
void SetRegistryLog(void (*log)(const char* line));
// Moves the registry to another file (empty: back to the place above).
void SetRegistryFile(const std::string& path);
std::string RegistryFile();
}  // namespace platform
