/*
 * Computes a smooth noise of four coordinates and paints it into the alpha channel of a small
 * texture. A table of nearby lattice points, built on first use, holds a generator jump for each
 * point, so Noise4 seeds the generator once per cell and reaches a neighbour's value with one
 * multiply and add. Init must come before SetTexture, which needs the device to make the copy that
 * Write fills and sends on.
 */
#include "Graphics_Engine/ProceduralTexture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kernel/Timer.h"
#include "platform/d3d8/D3DX8Image.h"

namespace {

constexpr u32 NOISE_MULTIPLIER = 3125;
constexpr u32 NOISE_INCREMENT = 49;
constexpr float RADIUS2 = 1.96f;
constexpr float INVERSE_RADIUS2 = 0.5102040816326532f;

// Squared distance from p to the cell's query region {(a + e, b + e, c + e, e) : 2 <= a, b, c <= 3, 1 <= e <= 1.5}.
// For a fixed e the nearest a, b, c are clamped; the rest is convex in e.
double RegionDistance2(const double p[4]) {
  auto at = [&](double e) {
    double sum = (p[3] - e) * (p[3] - e);
    for (int i = 0; i < 3; ++i) {
      const double a = std::clamp(p[i] - e, 2.0, 3.0);
      sum += (p[i] - a - e) * (p[i] - a - e);
    }
    return sum;
  };
  double low = 1.0, high = 1.5;
  // Ternary search: each round drops a third that cannot hold the minimum of a convex function.
  // The ends are tested separately because the search only approaches them.
  for (int i = 0; i < 100; ++i) {
    const double m1 = low + (high - low) / 3, m2 = high - (high - low) / 3;
    if (at(m1) < at(m2))
      high = m2;
    else
      low = m1;
  }
  return std::min({at(low), at(1.0), at(1.5)});
}

std::array<sNoisePoint, NOISE_POINT_COUNT> MakeNoisePoints() {
  std::array<sNoisePoint, NOISE_POINT_COUNT> table{};
  int count = 0;
  // The region has e from 1 to 1.5, so a radius of 1.4 reaches t from -0.4 to 2.9, which k / 2
  // covers with k from 0 to 5.
  for (int k = 0; k <= 5; ++k)
    for (int oz = -1; oz <= 6; ++oz)
      for (int oy = -1; oy <= 6; ++oy)
        for (int ox = -1; ox <= 6; ++ox) {
          const double p[4] = {ox + k / 2.0, oy + k / 2.0, oz + k / 2.0, k / 2.0};
          if (RegionDistance2(p) >= RADIUS2 || count >= NOISE_POINT_COUNT) continue;
          // The step count is linear in the lattice position, so a point gets the same total
          // index, and the same value, from whichever cell it is reached. Negative offsets wrap
          // modulo 2^32, which the generator's period divides.
          const u32 n = u32(ox) + 500u * u32(oy) + 250000u * u32(oz) + 125000000u * u32(k);
          const sNoiseStep step = NoiseJump(n);
          table[size_t(count++)] = {float(p[0]), float(p[1]), float(p[2]), float(p[3]), step.multiplier,
                                    step.increment};
        }
  return table;
}

}  // namespace

sNoiseStep NoiseJump(u32 n) {
  // Square-and-multiply over the bits of n of the affine step x -> a x + c.
  u32 multiplier = 1, increment = 0;
  u32 a = NOISE_MULTIPLIER, c = NOISE_INCREMENT;
  for (; n; n >>= 1) {
    if (n & 1) {
      multiplier *= a;
      increment = increment * a + c;
    }
    // c must change before a, since doubling the step needs the old a. For n = 2 the result is
    // 9765625 and 153174.
    c = c * a + c;
    a *= a;
  }
  return {multiplier, increment};
}

u32 NoiseState(u32 n) {
  const sNoiseStep step = NoiseJump(n);
  return step.multiplier + step.increment;
}

const sNoisePoint* NoisePoints() {
  static const std::array<sNoisePoint, NOISE_POINT_COUNT> table = MakeNoisePoints();
  return table.data();
}

float Noise4(float x, float y, float z, float t) {
  const float T = 10.0f * t;
  const float X = 10.0f * x - T, Y = 10.0f * y - T, Z = 10.0f * z - T, W = 2.0f * T;
  // Subtracting 2 brings the offsets into the region the table was built for: X = 7.3 gives ix = 5
  // and an offset of 2.3.
  const int ix = int(std::floor(X)) - 2, iy = int(std::floor(Y)) - 2, iz = int(std::floor(Z)) - 2,
            iw = int(std::floor(W)) - 2;
  const u32 cell = u32(ix) + 500u * u32(iy) + 250000u * u32(iz) + 125000000u * u32(iw);
  const u32 seed = NoiseState(cell);
  const float e = (W - float(iw)) / 2.0f;
  // Adding e cancels the skew by T, so distances are measured in plain 10x, 10y, 10z and 10t.
  const float q[4] = {X - float(ix) + e, Y - float(iy) + e, Z - float(iz) + e, e};
  float sum = 0.0f, total = 0.0f;
  const sNoisePoint* points = NoisePoints();
  for (int i = 0; i < NOISE_POINT_COUNT; ++i) {
    const sNoisePoint& p = points[i];
    const float dx = p.x - q[0], dy = p.y - q[1], dz = p.z - q[2], dt = p.t - q[3];
    const float d2 = dx * dx + dy * dy + dz * dz + dt * dt;
    if (d2 >= RADIUS2) continue;
    // The weight falls to 0 at the radius, so points enter and leave the sum without a jump; d2 =
    // 0.98 gives 0.5.
    const float weight = 1.0f - d2 * INVERSE_RADIUS2;
    const float value = float(seed * p.multiplier + p.increment) / 4294967296.0f;
    sum += weight * value;
    total += weight;
  }
  return total > 0.0f ? sum / total : 0.0f;
}

void cProceduralTexture::Init(IDirect3DDevice8* d3dDevice) {
  device = d3dDevice;
  width = height = 32;
  // Starting at -1 makes the first NextFrame reach 0, which is even, so the first frame is due.
  counter = -1;
  due = false;
}

bool cProceduralTexture::SetTexture(IDirect3DTexture8* deviceTexture) {
  if (copy) copy->Release();
  copy = nullptr;
  texture = deviceTexture;
  if (!texture || !device || FAILED(texture->GetLevelDesc(0, &desc))) return false;
  if (FAILED(D3DXCreateTexture(device, desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy))) {
    copy = nullptr;
    return false;
  }
  return true;
}

void cProceduralTexture::Write() {
  // Cleared before anything can fail, so a failed lock waits for the next due frame instead of
  // being retried at each draw.
  due = false;
  if (!copy || !texture) return;
  D3DLOCKED_RECT locked{};
  if (FAILED(copy->LockRect(0, &locked, nullptr, D3DLOCK_NOSYSLOCK))) return;
  const float time = float(cTimer::LastTime) * 0.00002f;
  const cVector column = transform[0] / float(width), row = transform[1] / float(height);
  const cVector origin = transform[2] * 0.05f;
  const int w = std::min(width, int(desc.Width)), h = std::min(height, int(desc.Height));
  for (int y = 0; y < h; ++y) {
    auto* texels = reinterpret_cast<u32*>(static_cast<u8*>(locked.pBits) + size_t(locked.Pitch) * size_t(y));
    for (int x = 0; x < w; ++x) {
      const cVector s = origin + row * float(y) + column * float(x);
      const float v = Noise4(s.x / 2.0f, s.y / 2.0f, s.z / 2.0f, time);
      // Cubing thins out the middle values: v = 0.5 gives 64, and alpha saturates from about v =
      // 0.793.
      const float scaled = v * v * v * 512.0f;
      const u32 alpha = scaled >= 255.0f ? 255u : scaled <= 0.0f ? 0u : u32(scaled);
      texels[x] = alpha << 24 | 0x00AFAFCFu;
    }
  }
  copy->UnlockRect(0);
  device->UpdateTexture(copy, texture);
}

void cProceduralTexture::Release() {
  if (copy) copy->Release();
  copy = nullptr;
  texture = nullptr;
}
