// Small shared pieces of the menu GUI: the screen scale of the 800 x 600 virtual screen, the game's generator as
// the menus draw from it, a segment intersection for the minimap, and the text conversions of the menu files.
#pragma once
#include <cstddef>

#include "kernel/Types.h"
#include "kernel/Vector.h"

// A rectangle of texels: left, top, right, bottom.
struct sMenuRect {
  s32 left, top, right, bottom;
  void Set(s32 l, s32 t, s32 r, s32 b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
};

// Menu units per pixel of a virtual screen of the given size; the menus always ask for 800 x 600.
void GetMenuScreenScale(int screenWidth, int screenHeight, float* unitsPerPixelX, float* unitsPerPixelY);
// How many times wider (x) or taller (y) than the 4:3 layout the picture of "Gfx.Width" x "Gfx.Height" shows the
// menu plane: 1 and 1 on a 4:3 picture, (1.33, 1) on 16:9. The layout keeps its shape, centred, on any picture.
void GetMenuPlaneWidening(float* x, float* y);

// 0..n-1 from the program's shared generator; 0 without a draw when n is 0.
int Random(int n);
// `count` different values 0..n-1 into out; 1 (nothing written) when n < count, else 0.
int RandomDistinct(int* out, int count, int n);
// The generator is never reseeded, so every run draws the same sequence.
inline void Randomize() {}

// The crossing of the line c-d with the segment a-b, a being its lower-left end: (x, y, 1), or (0, 0, 0) when the
// lines do not cross inside the box of a-b. Only x and y are used.
cVector IntersectSegments(const cVector& a, const cVector& b, const cVector& c, const cVector& d);

// |a - b| in whole texels; a rectangle from a damaged file can not become an undefined conversion.
s32 WholeTexels(float a, float b);

float Hypot2D(float x, float y);
float Min4(float a, float b, float c, float d);

constexpr size_t HEX_TEXT_SIZE = 64;
// Upper-case hexadecimal digits, padded with "0" to minDigits (to 2 when minDigits is -1); at most 63 characters.
const char* UIntToHex(u32 value, int minDigits, char (&out)[HEX_TEXT_SIZE]);
// The value of a "0x"-prefixed text; a character that is not a hexadecimal digit counts as 16 in its place.
u32 HexToInt(const char* text);
// 1 when the text is "TRUE" in any letter case.
int IsTrue(const char* text);
const char* BoolText(int flag);

// The number conversions of the menu description files: blanks, a sign, digits, a point and an exponent; text
// that is no number, and a number beyond the type's range, give 0 (never a NaN or an infinity).
float MenuTextToFloat(const char* text);
s32 MenuTextToInt(const char* text);
