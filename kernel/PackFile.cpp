/*
 * Gives file-style reading of one pack entry held wholly in memory. Attach checks the entry,
 * allocates content and has the pack extract into it; Read, Seek and GetData then work on that
 * buffer without touching the pack.
 */
#include "kernel/PackFile.h"

#include <cstring>

#include "kernel/OneZipFile.h"

// Forgets content without freeing it, so it must not run while a buffer is held.
void cPackFile::Reset() {
  content = nullptr;
  size = -1;
  index = -1;
  position = 0;
  pack = nullptr;
}

void cPackFile::Release() {
  Close();
  delete[] content;
  content = nullptr;
  size = -1;
}

void cPackFile::Close() {
  delete[] content;
  content = nullptr;
  index = -1;
  position = 0;
}

int cPackFile::Read(void* buffer, int n) {
  if (index < 0 || !content || !buffer || n <= 0) return 0;
  const int left = size - position;
  const int count = n < left ? n : left;
  if (count <= 0) return 0;
  std::memcpy(buffer, content + position, static_cast<size_t>(count));
  position += count;
  return count;
}

// The position is absolute and clamped to 0..size.
void cPackFile::Seek(int to) {
  if (to < 0) to = 0;
  position = (size >= 0 && to > size) ? size : to;
}

int cPackFile::GetSize() { return index < 0 ? 0 : size; }

int cPackFile::GetData(void** out) {
  if (!out || index < 0 || !content) return 0;
  *out = content;
  return size;
}

bool cPackFile::Attach(cOneZipFile* zip, int entry) {
  if (!zip || entry < 0 || entry >= zip->GetEntryNum()) return false;
  // The entry is checked before its size from the directory decides how much memory to take.
  if (!zip->CheckEntry(entry)) return false;
  const u32 length = zip->GetEntrySize(entry);
  // Keeps the size within int. Until this point a refused entry leaves the previous content
  // attached.
  if (length > 0x7FFFFFFF) return false;
  delete[] content;
  content = new u8[length + 1];  // one spare zero: parsers may treat the content as text
  pack = zip;
  index = entry;
  size = static_cast<int>(length);
  position = 0;
  return zip->Extract(entry, content, length);
}
