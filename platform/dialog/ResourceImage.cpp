/*
 * Finds a resource's image file, loads it whole into memory and hands it to the image reader,
 * passing on only 32-bit pictures with complete pixel data.
 */
#include "platform/dialog/ResourceImage.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win/Path.h"

namespace platform::dialog {

bool ReadResourceImage(HINSTANCE module, int id, d3d8::sImageData* image) {
  constexpr std::streamoff MaxImageFile = 64 << 20;
  const std::string file = ResourceImageFile(module, id);
  if (file.empty()) return false;
  std::ifstream in(ResolvePath(file), std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > MaxImageFile) return false;
  std::vector<char> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return false;
  // The window icon code reads Width * Height * 4 bytes from level 0, so a 16 by 16 icon must
  // bring at least 1024.
  return d3d8::ReadImage(bytes.data(), bytes.size(), false, image) && image->format == D3DFMT_A8R8G8B8 &&
         !image->level.empty() && image->level[0].size() >= size_t(image->info.Width) * image->info.Height * 4;
}

}  // namespace platform::dialog
