/*
 * Reads a file whole by copying its data into a string before the file is closed.
 */
#include "Graphics_Engine/GameFile.h"

#include "kernel/File.h"
#include "kernel/FileManager.h"

bool ReadGameFile(const char* name, std::string& bytes, int limit) {
  bytes.clear();
  if (!name) return false;
  cFile* file = cFileManager::Open(name, FILE_MODE_READ, "", 0);
  if (!file) return false;
  bool read = false;
  void* data = nullptr;
  const int size = file->open ? file->GetData(&data) : -1;
  // An empty file succeeds even with null data; the -1 for a file that is not open fails.
  if (size >= 0 && size <= limit && (data || size == 0)) {
    bytes.assign(static_cast<const char*>(data), size_t(size));
    read = true;
  }
  cFileManager::Close(file);
  return read;
}

bool GameFileExists(const char* name) { return cFileManager::Exists(name); }
