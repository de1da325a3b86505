// The device cursor's image from a Windows-style cursor: a mask bitmap (AND mask, and for monochrome cursors the
// XOR image stacked below it) and an optional colour bitmap, both 32-bit bottom-up rows.
#pragma once
#include "kernel/Types.h"

constexpr int CURSOR_SIDE = 32;

// `out` gets width x image height pixels, top row first: colour | 0xFF000000 where the mask is 0, else 0. The
// image height is the mask height, or half of it without a colour bitmap.
void BuildCursorImage(const u32* mask, const u32* color, int width, int maskHeight, u32* out);

// The system arrow as a monochrome cursor: CURSOR_SIDE x 2 * CURSOR_SIDE mask rows, bottom-up.
void ArrowCursorMask(u32* mask);
