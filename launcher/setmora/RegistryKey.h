// A key of the registry stand-in under "software\morvane\": the options library's one way to its settings.
#pragma once
#include <memory>

#include "launcher/setmora/strlib/String.h"
#include "platform/win/Registry.h"

class tRegistryKey {
 public:
  tRegistryKey() = default;
  tRegistryKey(const tRegistryKey&) = delete;
  tRegistryKey& operator=(const tRegistryKey&) = delete;
  ~tRegistryKey() { Close(); }

  // Opens "software\morvane\<name>" with full access, creating it when it is missing.
  bool Open(const char* name);
  // Flushes and closes an open key; false when the flush could not save the settings file.
  bool Close();
  // The value's data in a buffer of its own, its type and size; null when it is missing, empty or unread.
  std::unique_ptr<BYTE[]> QueryValue(const char* name, DWORD* type, DWORD* size = nullptr);
  // False when nothing was stored: no data, no open key, or a registry that could not save it.
  bool SetValue(const char* name, DWORD type, const void* data, DWORD size);

  bool open = false;
  tString path;
  HKEY key = nullptr;
};
