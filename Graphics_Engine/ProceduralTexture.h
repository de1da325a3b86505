// A 32 x 32 texture filled from a four-dimensional sparse-convolution noise that moves with time: every second
// frame it falls due, and the first use after that writes new alpha values over a fixed colour into a system-memory
// copy and updates the device texture. A texture nothing draws costs nothing.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "platform/d3d8/D3D8.h"

// The noise generator: s(0) = 1, s(i + 1) = 3125 s(i) + 49 (mod 2^32).
struct sNoiseStep {
  u32 multiplier, increment;  // s(i + n) = multiplier s(i) + increment
};
sNoiseStep NoiseJump(u32 n);
u32 NoiseState(u32 n);

// One lattice point of the noise and the jump to its own random value from the cell's.
struct sNoisePoint {
  float x, y, z, t;
  u32 multiplier, increment;
};
constexpr int NOISE_POINT_COUNT = 148;
// The lattice points (ox + k/2, oy + k/2, oz + k/2, k/2) nearer than 1.4 to the query region of a cell, with the
// jump of n = ox + 500 oy + 250000 oz + 125000000 k steps; made once from that definition.
const sNoisePoint* NoisePoints();
#define NOISE_POINTS (NoisePoints())

// 0..1.
float Noise4(float x, float y, float z, float t);

class cProceduralTexture {
 public:
  cProceduralTexture() = default;
  cProceduralTexture(const cProceduralTexture&) = delete;
  cProceduralTexture& operator=(const cProceduralTexture&) = delete;
  ~cProceduralTexture() { Release(); }

  void Init(IDirect3DDevice8* device);
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  // Keeps the device texture and makes the system-memory copy; false when the copy cannot be made.
  bool SetTexture(IDirect3DTexture8* texture);
  // Once a frame, before the scene: every second call makes the picture due.
  void NextFrame() {
    ++counter;
    if (!(counter & 1)) due = true;
  }
  // Before a draw samples it: writes the due picture.
  void Use() {
    if (due) Write();
  }
  void Update() {
    NextFrame();
    Use();
  }
  void Release();

 private:
  int width = 32, height = 32;
  int counter = -1;
  bool due = false;
  IDirect3DTexture8* texture = nullptr;
  IDirect3DTexture8* copy = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DSURFACE_DESC desc{};
  cVector transform[3] = {cVector(0, 0, 0), cVector(0, 0, 0), cVector(0, 0, 0)};  // nothing sets it

  void Write();
};
