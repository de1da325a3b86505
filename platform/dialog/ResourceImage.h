// A bitmap or icon resource read from its image file in the run folder (stb_image through the image reader).
#pragma once
#include "platform/d3d8/ImageReader.h"
#include "platform/dialog/DialogTemplate.h"

namespace platform::dialog {
// A8R8G8B8 pixels, row 0 at the top; false for an unknown resource or a file that is missing, too large or unread.
bool ReadResourceImage(HINSTANCE module, int id, d3d8::sImageData* image);
}  // namespace platform::dialog
