// The size of a texture the composite elements load only to measure their pieces; it is given back at once.
#pragma once

// False, and the sizes 0, without the renderer or the texture.
bool MeasureMenuTexture(const char* fileName, float* width, float* height);
