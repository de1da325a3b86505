// The noise behind the procedural texture: the generator and its jump-ahead, the lattice table, the noise against a
// brute-force sum over the lattice, and the texture's updates on the recording device.
#include <cmath>
#include <iterator>

#include "Graphics_Engine/ProceduralTexture.h"
#include "kernel/Timer.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

u32 Step(u32 n) {
  u32 s = 1;
  for (u32 i = 0; i < n; ++i) s = s * 3125u + 49u;
  return s;
}

TEST(NoiseTest, GeneratorAndJumpAhead) {
  EXPECT_EQ(NoiseState(1), 3174u);
  EXPECT_EQ(NoiseState(2), 9918799u);
  for (u32 n : {0u, 1u, 2u, 3u, 7u, 500u, 4097u, 250000u, 1000000u}) EXPECT_EQ(NoiseState(n), Step(n)) << n;
  // Jumps compose: s(a + b) from s(a) with the jump of b, the lattice examples among them.
  for (u32 n : {1u + 500u + 250000u + 375000000u, 1u + 500u + 250000u + 500000000u, 1u + 1000u + 500000u + 250000000u,
                0xFFFFFFFFu}) {
    const u32 a = 123457;
    const sNoiseStep jump = NoiseJump(n);
    EXPECT_EQ(jump.multiplier * NoiseState(a) + jump.increment, NoiseState(a + n)) << n;
  }
}

TEST(NoiseTest, LatticeTable) {
  const sNoisePoint* points = NOISE_POINTS;
  bool examples[3] = {};
  for (int i = 0; i < NOISE_POINT_COUNT; ++i) {
    const sNoisePoint& p = points[i];
    for (float v : {p.x, p.y, p.z}) {
      EXPECT_GE(v, 2.0f);
      EXPECT_LE(v, 5.5f);
    }
    EXPECT_GE(p.t, 0.0f);
    EXPECT_LE(p.t, 2.5f);
    const int k = int(p.t * 2);
    const u32 n = u32(int(p.x - p.t)) + 500u * u32(int(p.y - p.t)) + 250000u * u32(int(p.z - p.t)) + 125000000u * u32(k);
    const sNoiseStep jump = NoiseJump(n);
    EXPECT_EQ(p.multiplier, jump.multiplier);
    EXPECT_EQ(p.increment, jump.increment);
    examples[0] |= p.x == 2.5f && p.y == 2.5f && p.z == 2.5f && p.t == 1.5f && n == 1u + 500u + 250000u + 375000000u;
    examples[1] |= p.x == 3.0f && p.y == 3.0f && p.z == 3.0f && p.t == 2.0f && n == 1u + 500u + 250000u + 500000000u;
    examples[2] |= p.x == 2.0f && p.y == 3.0f && p.z == 3.0f && p.t == 1.0f && n == 1u + 1000u + 500000u + 250000000u;
  }
  EXPECT_TRUE(examples[0] && examples[1] && examples[2]);
}

// The noise summed over every lattice point near the query, with each point's own generator value.
double BruteNoise(float x, float y, float z, float t) {
  const float T = 10.0f * t;
  const float X = 10.0f * x - T, Y = 10.0f * y - T, Z = 10.0f * z - T, W = 2.0f * T;
  const int ix = int(std::floor(X)) - 2, iy = int(std::floor(Y)) - 2, iz = int(std::floor(Z)) - 2,
            iw = int(std::floor(W)) - 2;
  const u32 cell = u32(ix) + 500u * u32(iy) + 250000u * u32(iz) + 125000000u * u32(iw);
  const float e = (W - float(iw)) / 2.0f;
  const float q[4] = {X - float(ix) + e, Y - float(iy) + e, Z - float(iz) + e, e};
  double sum = 0, total = 0;
  for (int k = -4; k <= 10; ++k)
    for (int oz = -6; oz <= 10; ++oz)
      for (int oy = -6; oy <= 10; ++oy)
        for (int ox = -6; ox <= 10; ++ox) {
          const float p[4] = {ox + k / 2.0f, oy + k / 2.0f, oz + k / 2.0f, k / 2.0f};
          float d2 = 0;
          for (int i = 0; i < 4; ++i) d2 += (p[i] - q[i]) * (p[i] - q[i]);
          if (d2 >= 1.96f) continue;
          const u32 n = u32(ox) + 500u * u32(oy) + 250000u * u32(oz) + 125000000u * u32(k);
          const double weight = 1.0 - d2 * 0.5102040816326532;
          sum += weight * (NoiseState(cell + n) / 4294967296.0);
          total += weight;
        }
  return sum / total;
}

TEST(NoiseTest, MatchesTheLatticeSum) {
  const float cases[][4] = {{0, 0, 0, 0}, {0.013f, 0.4f, 0.77f, 0.002f}, {1.5f, -2.25f, 3.1f, 0.3f},
                            {-0.05f, 0.05f, 0.0f, 1.7f}, {12.3f, 4.56f, -7.89f, 0.0456f}};
  for (const auto& c : cases) {
    const float v = Noise4(c[0], c[1], c[2], c[3]);
    EXPECT_NEAR(v, BruteNoise(c[0], c[1], c[2], c[3]), 1e-5) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

TEST_F(RenderTest, ProceduralTextureWritesEverySecondFrameItIsDrawn) {
  StartDisplay();
  sTexture* noise = render->LoadTexture("noise", TEXTURE_PROCEDURAL);
  ASSERT_NE(noise, nullptr);
  EXPECT_EQ(noise->width, 32u);
  cTextureManager& textures = render->GetTextureManager();
  cTimer::LastTime = 123456;
  // Per frame: how many times a draw binds it, and whether that frame writes the picture. A frame falls due every
  // second frame; a due picture nobody draws waits for the next draw, and binding it again writes nothing more.
  struct Frame {
    int binds;
    bool writes;
  };
  const Frame frames[] = {{1, true},  {1, false}, {2, true},  {1, false}, {0, false},
                          {0, false}, {0, false}, {1, true},  {0, false}, {3, true}};
  for (size_t i = 0; i < std::size(frames); ++i) {
    rec->calls.clear();
    render->UpdateProceduralTextures();
    EXPECT_TRUE(Calls("UpdateTexture").empty()) << "frame " << i;
    for (int b = 0; b < frames[i].binds; ++b) textures.SetTexture(b, noise);
    EXPECT_EQ(Calls("UpdateTexture").size(), frames[i].writes ? 1u : 0u) << "frame " << i;
  }
  auto* texture = static_cast<IDirect3DTexture8*>(noise->texture);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The sampling transform is zero: every texel samples the origin at this time.
  const float v = Noise4(0, 0, 0, 123456 * 0.00002f);
  const float scaled = v * v * v * 512.0f;
  const u32 alpha = scaled >= 255.0f ? 255u : u32(scaled);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(reinterpret_cast<const u32*>(static_cast<const u8*>(locked.pBits) + locked.Pitch * y)[x],
                alpha << 24 | 0x00AFAFCFu);
  texture->UnlockRect(0);
  render->ReleaseTexture(noise);
}

}  // namespace
