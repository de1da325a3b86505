/*
 * Reaches the values of one key at a time in the machine-wide part of the registry. Open comes
 * first, since QueryValue and SetValue give up at once while `open` is false, and opening another
 * name closes the key held before it.
 */
#include "launcher/setmora/RegistryKey.h"

#include <new>

namespace {
// Spelt as the game spells it, so the settings file shows one key however the two programs reach it.
constexpr const char* KeyFolder = "SOFTWARE\\Morvane\\";
}

bool tRegistryKey::Open(const char* name) {
  path = KeyFolder;
  path += name;
  Close();
  HKEY handle = nullptr;
  // Creation is tried only after opening failed. When both fail the object stays closed, although
  // `path` already holds the new name.
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.GetText(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS &&
      RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.GetText(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                     &handle, nullptr) != ERROR_SUCCESS)
    return false;
  key = handle;
  open = true;
  return true;
}

bool tRegistryKey::Close() {
  if (!open) return true;
  const bool flushed = RegFlushKey(key) == ERROR_SUCCESS;
  RegCloseKey(key);
  key = nullptr;
  open = false;
  return flushed;
}

std::unique_ptr<BYTE[]> tRegistryKey::QueryValue(const char* name, DWORD* type, DWORD* size) {
  if (size) *size = 0;
  if (!open) return nullptr;
  DWORD needed = 0;
  // This call asks only for the size, which the buffer needs before the data can be read.
  if (RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &needed) != ERROR_SUCCESS || needed == 0) return nullptr;
  std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[needed]);
  if (!data) return nullptr;
  DWORD got = needed;
  if (RegQueryValueEx(key, name, nullptr, type, data.get(), &got) != ERROR_SUCCESS) return nullptr;
  if (size) *size = got;
  return data;
}

bool tRegistryKey::SetValue(const char* name, DWORD type, const void* data, DWORD size) {
  if (!data || !open) return false;
  return RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}
