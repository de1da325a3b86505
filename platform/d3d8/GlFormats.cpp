/*
 * Translates Direct3D 8 surface formats into what OpenGL needs to store, upload and sample them,
 * and writes the GL device's messages to stderr. A constant table private to this file pairs each
 * format with an internal format, the layout and type of its client bytes, a sampling swizzle and
 * two capability flags. Callers reach it through a lookup that gives null for a format without a
 * row. Compressed rows carry 0 for layout and type, because their blocks have no per-pixel client
 * layout.
 */
#include <cstdarg>
#include <cstdio>

#include "platform/d3d8/GlInternal.h"

namespace platform::d3d8 {
namespace {

// Names the stored channel or constant that sampling returns as red, green, blue and alpha. For
// example, D3DFMT_A8 lives in a single red channel, so a byte of 255 samples as (0, 0, 0, 1). The
// X formats take GL_ONE for alpha, so their unused bits never reach a shader.
#define SW(r, g, b, a) \
  { r, g, b, a }

// Memory layouts: ARGB words little-endian are BGRA bytes; 16-bit words match GL's packed REV types.
const sGlFormat glFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), false, true},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), false, true},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), false, true},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA),
     false, false},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE),
     false, false},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA),
     false, false},
    {D3DFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), false,
     false},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, SW(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED), false, false},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, SW(GL_RED, GL_RED, GL_RED, GL_ONE), false, false},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, SW(GL_RED, GL_RED, GL_RED, GL_GREEN), false, false},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, SW(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), true, false},
    // Depth: sampleable textures; the depth value reads back as red.
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, SW(GL_RED, GL_RED, GL_RED, GL_ONE),
     false, true},
    {D3DFMT_D16_LOCKABLE, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
     SW(GL_RED, GL_RED, GL_RED, GL_ONE), false, true},
    {D3DFMT_D24X8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, SW(GL_RED, GL_RED, GL_RED, GL_ONE),
     false, true},
    {D3DFMT_D32, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, SW(GL_RED, GL_RED, GL_RED, GL_ONE),
     false, true},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, SW(GL_RED, GL_RED, GL_RED, GL_ONE),
     false, true},
    {D3DFMT_D24X4S4, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
     SW(GL_RED, GL_RED, GL_RED, GL_ONE), false, true},
    {D3DFMT_D15S1, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, SW(GL_RED, GL_RED, GL_RED, GL_ONE),
     false, true},
};
#undef SW

}  // namespace

// The result points into the static table: it stays valid for the whole run and must not be freed.
const sGlFormat* GlFormatOf(D3DFORMAT format) {
  // Iterates by reference because the row's own address is returned; a copy would dangle.
  for (const sGlFormat& f : glFormats)
    if (f.format == format) return &f;
  return nullptr;
}

// Adds the prefix and the newline itself, so messages need no trailing newline.
void glLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("d3d8/gl: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

}  // namespace platform::d3d8
