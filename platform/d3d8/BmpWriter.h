// A8R8G8B8 pixels as a 24-bit bottom-up BMP file image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::d3d8 {

// `pixels`: `height` rows of `width`, row 0 at the top. Alpha is dropped.
std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, unsigned width, unsigned height);

}  // namespace platform::d3d8
