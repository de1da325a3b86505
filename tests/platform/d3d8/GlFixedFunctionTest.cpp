// The fixed-function pipeline of the OpenGL device against reference images computed here: lighting, fog, the
// combiner operations, texture transforms and generated coordinates, alpha test and blending, point sprites, and
// the program cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/D3DX8Image.h"
#include "platform/d3d8/GlFixedFunction.h"
#include "tests/common/TestCommon.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

// CellSize comes from the width alone, yet CellCentres steps rows with it as well, so the target
// has to stay square and a multiple of Cells. With 32 and 8, a cell is 4 pixels on a side.
constexpr UINT W = 32, H = 32;
constexpr int Cells = 8, CellSize = int(W) / Cells;

// Channels are nominally 0 to 1 but are not clamped here, so a formula may run outside that range
// until Saturate or Pixel cuts it. The zero defaults matter: LightVertex starts its specular sum
// from a default value, and an empty initialiser in a light means a black term.
struct sColour {
  float r = 0, g = 0, b = 0, a = 0;
};
// Splits a colour with alpha in the top byte, then red, green and blue. 0x804080C0 becomes r
// 0.251, g 0.502, b 0.753, a 0.502.
sColour Of(D3DCOLOR c) {
  return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
          float(c >> 24) / 255.0f};
}
// The function runs on alpha too, as it does in Zip and Zip3, so a combiner formula written once
// gives the expected alpha along with the colour.
sColour Map(const sColour& x, const std::function<float(float)>& f) { return {f(x.r), f(x.g), f(x.b), f(x.a)}; }
sColour Zip(const sColour& x, const sColour& y, const std::function<float(float, float)>& f) {
  return {f(x.r, y.r), f(x.g, y.g), f(x.b, y.b), f(x.a, y.a)};
}
sColour Zip3(const sColour& x, const sColour& y, const sColour& z, const std::function<float(float, float, float)>& f) {
  return {f(x.r, y.r, z.r), f(x.g, y.g, z.g), f(x.b, y.b, z.b), f(x.a, y.a, z.a)};
}
// Clamps, rounds to nearest and drops alpha, because the images read back are compared as
// 0x00RRGGBB. A channel of 0.5 gives 127.5 and so 0x80, and a sum of 1.3 gives 0xFF.
uint32_t Pixel(const sColour& c) {
  auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}
float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

struct sVec {
  float x, y, z;
};
float Dot(sVec a, sVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged instead of being divided by its length of zero.
sVec Normalised(sVec v) {
  const float l = std::sqrt(Dot(v, v));
  return l > 0 ? sVec{v.x / l, v.y / l, v.z / l} : v;
}

// The fields of these vertex structs follow the order that flexible vertex formats prescribe:
// position, normal, diffuse, specular, texture coordinates. Draw hands the array over raw with
// sizeof(V) as the stride, so a struct and its format constant must be changed together.
struct sLitVertex {  // XYZ | NORMAL
  float x, y, z, nx, ny, nz;
};
constexpr DWORD LitFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
struct sColourVertex {  // XYZ | DIFFUSE
  float x, y, z;
  D3DCOLOR colour;
};
constexpr DWORD ColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
struct sScreenVertex {  // XYZRHW | DIFFUSE | SPECULAR | TEX1
  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float u, v;
};
constexpr DWORD ScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
struct sTexVertex {  // XYZ | TEX1
  float x, y, z, u, v;
};
constexpr DWORD TexFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// Corners of cell (col, row) in the unit square of the orthographic camera: x right, y up, left to right and top
// to bottom in the image.
struct sCell {
  float left, top, right, bottom;
};
// A step is 2 / 8 = 0.25, and y falls as the row grows. Cell (4, 4) therefore has left 0, top 0,
// right 0.25 and bottom -0.25, just right of and below the centre of the view.
sCell CellOf(int col, int row) {
  const float step = 2.0f / Cells;
  return {-1 + col * step, 1 - row * step, -1 + (col + 1) * step, 1 - (row + 1) * step};
}

// Six vertices (two triangles) per cell; `make` gives the vertex at a corner of a cell.
template <class V>
std::vector<V> CellTriangles(const std::function<V(float x, float y, int col, int row)>& make) {
  // Neighbouring cells share no vertices: the four corners are made afresh for each cell, which
  // lets a normal or a depth jump at the border. Cells are emitted row by row, in the order in
  // which CellCentres collects its pixels.
  std::vector<V> out;
  for (int row = 0; row < Cells; ++row)
    for (int col = 0; col < Cells; ++col) {
      const sCell c = CellOf(col, row);
      const V tl = make(c.left, c.top, col, row), tr = make(c.right, c.top, col, row);
      const V bl = make(c.left, c.bottom, col, row), br = make(c.right, c.bottom, col, row);
      // Both triangles share the diagonal from top right to bottom left. The lighting and fog
      // tests average exactly those two corners to predict a cell's centre, so another split would
      // invalidate their expected values.
      for (const V& v : {tl, tr, bl, bl, tr, br}) out.push_back(v);
    }
  return out;
}

// Gives each test its own window, interface and device in a known plain state, plus helpers to set
// combiner stages, make textures, draw and read back. A typical test sets states, calls one of the
// Draw helpers, which clears and draws a scene of its own, and compares the frame with values
// computed on the CPU. States persist between the draws of one test, so a test that draws several
// times must undo what it no longer wants.
class GlFixed : public ::testing::Test {
 protected:
  GlFixed() : window(int(W), int(H)) {}

  // The OpenGL backend is chosen before the interface and device are created. A failed assertion
  // here skips the test body, but TearDown still runs, which is why it checks for null pointers.
  void SetUp() override {
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    ASSERT_NE(window.Handle(), nullptr) << SDL_GetError();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params = test::WindowedParams(W, H);
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
        D3D_OK);
    // These three are on by default in Direct3D or depend on the winding. With them off, vertex
    // colours arrive unlit, quads of either winding show, and draw order alone decides what is on
    // top.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Stage 0 would by default modulate with the texture. Passing diffuse through makes the vertex
    // colour the baseline, so a test has to ask for a texture explicitly.
    Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // Point sampling returns unmixed texels, which is what lets the texture tests compare whole
    // images with a tolerance of 0.
    for (DWORD stage = 0; stage < 2; ++stage) {
      device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
      device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    }
    D3DXMATRIX ortho;
    // Maps x and y from -1..1 onto the whole target and z from 0..10 onto depth 0..1. World and
    // view stay at identity unless a test sets them, so vertex positions are camera-space
    // positions, and changing z moves nothing on screen.
    D3DXMatrixOrthoLH(&ortho, 2, 2, 0, 10);
    device->SetTransform(D3DTS_PROJECTION, &ortho);
  }
  void TearDown() override {
    // Textures go before the device and the device before the interface that made it. The list
    // holds the reference obtained at creation, so tests must not release anything they got from
    // Texture or Cube.
    for (IDirect3DBaseTexture8* t : textures) t->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
  }

  // Sets all four colour states at once so that no argument survives from an earlier call. The
  // third argument comes last with a default because just the three-operand operations,
  // multiply-add and lerp, read it. On stage 0, D3DTA_CURRENT stands for the diffuse colour.
  void Stage(DWORD stage, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0 = D3DTA_CURRENT) {
    device->SetTextureStageState(stage, D3DTSS_COLOROP, op);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
    device->SetTextureStageState(stage, D3DTSS_COLORARG0, arg0);
  }
  // Colour and alpha are combined by separate operations: Stage leaves the alpha operation as it
  // was, and this leaves the colour operation as it was.
  void AlphaStage(DWORD stage, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0 = D3DTA_CURRENT) {
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, arg1);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, arg2);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG0, arg0);
  }
  // The fixture keeps the reference and releases it in TearDown. A failed creation is recorded
  // without stopping the test, and null is returned and not listed.
  IDirect3DTexture8* Texture(UINT w, UINT h, const std::vector<uint32_t>& texels) {
    IDirect3DTexture8* t = test::MakeArgbTexture(device, w, h, texels);
    EXPECT_NE(t, nullptr);
    if (t) textures.push_back(t);
    return t;
  }
  // A 1x1 cube map whose faces (+X, -X, +Y, -Y, +Z, -Z) hold `colours`.
  IDirect3DCubeTexture8* Cube(const uint32_t colours[6]) {
    IDirect3DCubeTexture8* cube = nullptr;
    EXPECT_EQ(device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    // The loop index is used directly as the face number, giving the order +X, -X, +Y, -Y, +Z, -Z.
    // With a single texel per face there is one row, so the pitch can be ignored.
    for (int face = 0; face < 6; ++face) {
      D3DLOCKED_RECT locked{};
      EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
      std::memcpy(locked.pBits, &colours[face], 4);
      cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    }
    textures.push_back(cube);
    return cube;
  }

  template <class V>
  void Draw(D3DPRIMITIVETYPE type, const std::vector<V>& v, DWORD fvf, D3DCOLOR clear = 0) {
    // Colour and depth are cleared on each call, so one draw in a loop cannot show through the
    // next. A test that needs two draws over the same contents has to issue them itself, as the
    // depth bias test does.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    device->SetVertexShader(fvf);
    device->BeginScene();
    // Turns the vertex count into a primitive count: the 384 vertices of CellTriangles make 128
    // triangles, and a strip of 4 makes 2. Types other than triangle list and strip are counted as
    // one primitive per vertex, which suits point lists but would be wrong for lines or fans.
    const UINT count = type == D3DPT_TRIANGLELIST    ? UINT(v.size() / 3)
                       : type == D3DPT_TRIANGLESTRIP ? UINT(v.size() - 2)
                                                     : UINT(v.size());
    EXPECT_EQ(device->DrawPrimitiveUP(type, count, v.data(), sizeof(V)), D3D_OK);
    device->EndScene();
  }
  // A quad over the whole target in screen coordinates; texture coordinates sit half a pixel in so that no pixel
  // centre falls on a texel edge.
  void DrawScreen(D3DCOLOR diffuse, D3DCOLOR specular, D3DCOLOR clear = 0) {
    // Pixel centres lie on whole screen coordinates here, so pixel x samples u = x / 32 + 1 / 64.
    // Pixel 15 gets 0.484 and pixel 16 gets 0.516, clearly on either side of the edge at 0.5;
    // without the offset pixel 16 would sit exactly on it.
    const float o = 0.5f / W;
    const float w = float(W), h = float(H);
    Draw(D3DPT_TRIANGLESTRIP,
         std::vector<sScreenVertex>{{0, 0, 0.5f, 1, diffuse, specular, o, o},
                                    {w, 0, 0.5f, 1, diffuse, specular, 1 + o, o},
                                    {0, h, 0.5f, 1, diffuse, specular, o, 1 + o},
                                    {w, h, 0.5f, 1, diffuse, specular, 1 + o, 1 + o}},
         ScreenFvf, clear);
  }
  // A textured quad over the whole target through the orthographic camera, coordinates half a pixel in.
  void DrawTextured() {
    // The same half-pixel offset as in DrawScreen, here with positions that go through the
    // transforms. Texture matrices therefore act on coordinates that already include it. The
    // vertices carry no colour.
    const float o = 0.5f / W;
    Draw(
        D3DPT_TRIANGLESTRIP,
        std::vector<sTexVertex>{{-1, 1, 1, o, o}, {1, 1, 1, 1 + o, o}, {-1, -1, 1, o, 1 + o}, {1, -1, 1, 1 + o, 1 + o}},
        TexFvf);
  }
  std::vector<uint32_t> ReadBack() { return test::ReadBackBuffer(device, W, H); }
  // Reads the whole frame back for one pixel. Where several pixels of a frame are wanted, take
  // ReadBack once and index it.
  uint32_t At(int x, int y) { return ReadBack()[size_t(y) * W + size_t(x)]; }
  // The pixel at each cell's centre, as a Cells x Cells image.
  std::vector<uint32_t> CellCentres() {
    // Column 4 is sampled at pixel 4 * 4 + 2 = 18, which is x = 18 / 16 - 1 = 0.125, the middle of
    // a cell spanning 0 to 0.25. The sample thus lies on the diagonal between the cell's two
    // triangles.
    const std::vector<uint32_t> all = ReadBack();
    std::vector<uint32_t> out;
    for (int row = 0; row < Cells; ++row)
      for (int col = 0; col < Cells; ++col)
        out.push_back(all[size_t(row * CellSize + CellSize / 2) * W + size_t(col * CellSize + CellSize / 2)]);
    return out;
  }
  // The image of a 2x2 texture stretched over the target with point sampling.
  static std::vector<uint32_t> Quadrants(const uint32_t texels[4]) {
    std::vector<uint32_t> out(W * H);
    // Integer division picks the texel: x = 15 gives 30 / 32 = 0 and x = 16 gives 32 / 32 = 1.
    // Alpha is masked off because the frames compared with this have none.
    for (UINT y = 0; y < H; ++y)
      for (UINT x = 0; x < W; ++x) out[y * W + x] = texels[(y * 2 / H) * 2 + x * 2 / W] & 0xFFFFFF;
    return out;
  }

  // Built in the constructor, so the window exists before SetUp needs its handle and is destroyed
  // after TearDown has released the device.
  test::cGlTestWindow window;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  std::vector<IDirect3DBaseTexture8*> textures;
};

// ---- lighting
struct sLight {
  D3DLIGHTTYPE type;
  sVec position, direction;
  sColour diffuse, specular, ambient;
  float range, a0, a1, a2;
  float theta = 0, phi = 0, falloff = 0;  // spot cone
};

// Light colours get alpha 1 whatever the sColour holds, and fields not set here stay zero from the
// initialiser.
D3DLIGHT8 ToLight(const sLight& l) {
  D3DLIGHT8 out{};
  out.Type = l.type;
  out.Position = {l.position.x, l.position.y, l.position.z};
  out.Direction = {l.direction.x, l.direction.y, l.direction.z};
  out.Diffuse = {l.diffuse.r, l.diffuse.g, l.diffuse.b, 1};
  out.Specular = {l.specular.r, l.specular.g, l.specular.b, 1};
  out.Ambient = {l.ambient.r, l.ambient.g, l.ambient.b, 1};
  out.Range = l.range;
  out.Attenuation0 = l.a0;
  out.Attenuation1 = l.a1;
  out.Attenuation2 = l.a2;
  out.Theta = l.theta;
  out.Phi = l.phi;
  out.Falloff = l.falloff;
  return out;
}

// Diffuse and specular stay apart because the rasteriser interpolates them as two clamped colours
// and they are added per pixel. Adding at the vertices would give other values wherever the sum
// clips.
struct sLit {
  sColour diffuse, specular;  // saturated each, as the vertex passes them on
  sColour Sum() const {
    return Zip(diffuse, specular, [](float d, float s) { return Saturate(d + s); });
  }
};

// Lighting of one vertex in camera space (the view is the identity here), white material of the given power,
// global ambient `ambient`.
sLit LightVertex(sVec p, sVec n, const std::vector<sLight>& lights, sColour ambient, float power, bool local) {
  // The global ambient is the starting value and is not attenuated. No material factor appears
  // because the material is white and has no emission.
  sColour diffuse = ambient, specular;
  // Direction from the vertex to the viewer. The local viewer looks from the origin to the vertex,
  // while the non-local one uses a constant direction straight back along z, whatever the
  // position.
  const sVec v = local ? Normalised({-p.x, -p.y, -p.z}) : sVec{0, 0, -1};
  for (const sLight& l : lights) {
    sVec toLight;
    float atten = 1;
    if (l.type == D3DLIGHT_DIRECTIONAL) {
      // A light's direction says where the light travels, so it is negated to point from the
      // surface to the light. Directional lights keep attenuation 1 and skip the division below,
      // which is why their coefficients may all be zero.
      toLight = Normalised({-l.direction.x, -l.direction.y, -l.direction.z});
    } else {
      const sVec d{l.position.x - p.x, l.position.y - p.y, l.position.z - p.z};
      const float dist = std::sqrt(Dot(d, d));
      toLight = Normalised(d);
      // Beyond the range the light is cut off abruptly. Inside it the factor may exceed 1: with a0
      // = 0.2, a1 = 1 and a distance of 0.5 it is 1 / 0.7 = 1.43, and the clamp at the end limits
      // the result.
      atten = dist > l.range ? 0 : 1 / (l.a0 + l.a1 * dist + l.a2 * dist * dist);
      if (l.type == D3DLIGHT_SPOT) {
        const sVec axis = Normalised(l.direction);
        // rho is the cosine between the cone axis and the ray to the vertex; theta and phi are
        // full angles, hence the halves. For theta 0.6 and phi 1.4 the limits are 0.955 and 0.765,
        // so rho = 0.86 with falloff 2 gives about 0.5 squared, 0.25. Testing the inner limit
        // first also means that equal cones never reach the division.
        const float rho = -Dot(toLight, axis), inner = std::cos(l.theta / 2), outer = std::cos(l.phi / 2);
        atten *= rho > inner ? 1 : rho <= outer ? 0 : std::pow((rho - outer) / (inner - outer), l.falloff);
      }
    }
    const float nl = std::max(Dot(n, toLight), 0.0f);
    // The light's own ambient fades with distance and cone like its diffuse part, but it does not
    // depend on the angle of the surface.
    diffuse = Zip3(diffuse, l.ambient, l.diffuse, [&](float c, float a, float d) { return c + atten * (a + nl * d); });
    // A surface turned away from the light gets no highlight, even where the half vector would
    // still give a positive product with the normal.
    if (nl > 0) {
      // The highlight uses the half vector between light and viewer, not a reflected ray, so the
      // power is applied to the cosine between that vector and the normal.
      const sVec h = Normalised({toLight.x + v.x, toLight.y + v.y, toLight.z + v.z});
      const float s = atten * std::pow(std::max(Dot(n, h), 0.0f), power);
      specular = Zip(specular, l.specular, [&](float c, float ls) { return c + s * ls; });
    }
  }
  return {Map(diffuse, Saturate), Map(specular, Saturate)};
}

// White diffuse, ambient and specular with zero emission lets LightVertex leave the material out
// altogether. The power given here must be the one passed to LightVertex. The vertex formats drawn
// with it hold no colours that could take the material's place.
void SetWhiteMaterial(IDirect3DDevice8* device, float power) {
  D3DMATERIAL8 m{};
  m.Diffuse = m.Ambient = m.Specular = {1, 1, 1, 1};
  m.Power = power;
  device->SetMaterial(&m);
}

TEST_F(GlFixed, TwoDirectionalLightsWithSpecularLightAFacetedSphere) {
  const std::vector<sLight> lights = {
      {D3DLIGHT_DIRECTIONAL, {}, {1, -1, 1}, {0.8f, 0.3f, 0.2f, 1}, {1, 1, 1, 1}, {0.05f, 0.05f, 0.05f, 1}, 0, 0, 0, 0},
      {D3DLIGHT_DIRECTIONAL, {}, {-1, 0, 0.5f}, {0.1f, 0.2f, 0.6f, 1}, {0.5f, 0.5f, 0.5f, 1}, {}, 0, 0, 0, 0}};
  for (DWORD i = 0; i < lights.size(); ++i) {
    const D3DLIGHT8 l = ToLight(lights[i]);
    device->SetLight(i, &l);
    device->LightEnable(i, TRUE);
  }
  SetWhiteMaterial(device, 8);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
  // Each cell is flat, with the normal of the sphere point seen at its centre.
  auto normal = [](int col, int row) {
    // Maps cell centres to -1..1 with y up. Cell (4, 4) gives (0.125, -0.125) and z = -0.984,
    // towards the viewer. The corner cell (7, 0) gives (0.875, 0.875), outside the unit circle,
    // and takes a normal lying in the image plane, as on the sphere's outline.
    const float x = (col + 0.5f) / (Cells / 2) - 1, y = 1 - (row + 0.5f) / (Cells / 2);
    const float r2 = x * x + y * y;
    return r2 < 1 ? sVec{x, y, -std::sqrt(1 - r2)} : Normalised({x, y, 0});
  };
  Draw(D3DPT_TRIANGLELIST, CellTriangles<sLitVertex>([&](float x, float y, int col, int row) {
         const sVec n = normal(col, row);
         return sLitVertex{x, y, 1, n.x, n.y, n.z};
       }),
       LitFvf);
  std::vector<uint32_t> expected;
  for (int row = 0; row < Cells; ++row)
    for (int col = 0; col < Cells; ++col)
      expected.push_back(Pixel(LightVertex({0, 0, 1}, normal(col, row), lights, Of(0x00202020), 8, false).Sum()));
  EXPECT_LE(test::CompareImages("lit_sphere", CellCentres(), expected, Cells, Cells, 3), 3);
}

TEST_F(GlFixed, PositionalLightsFadeWithDistanceRangeAndCone) {
  struct sCase {
    const char* name;
    sLight light;
    uint32_t lastCell;  // the bottom-right cell: out of reach, only the global ambient
  };
  // The last cell's corners lie about 2.0 from the point light, beyond its range of 1.2. For the
  // spot, they are 1.25 off the axis at z = 1, while the outer cone of half angle 0.7 reaches
  // 0.84. Both cases thus leave the global ambient alone there, while the cell at (4, 4) is within
  // reach of either light.
  const sCase cases[] = {
      {"point",
       {D3DLIGHT_POINT, {-0.5f, 0.5f, 0.5f}, {}, {1, 0.8f, 0.6f, 1}, {0.4f, 0.4f, 0.4f, 1}, {}, 1.2f, 0.2f, 1, 0},
       0x101010},
      {"spot",
       {D3DLIGHT_SPOT, {0, 0, 0}, {0, 0, 1}, {0.9f, 0.9f, 0.5f, 1}, {}, {}, 10, 1, 0, 0, 0.6f, 1.4f, 2},
       0x101010},
  };
  SetWhiteMaterial(device, 4);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0x00101010);
  // Light 3 is the sole light enabled, so the device has to cope with unused indices below it. It
  // stays enabled while each case replaces its parameters.
  device->LightEnable(3, TRUE);
  for (const sCase& c : cases) {
    const D3DLIGHT8 l = ToLight(c.light);
    device->SetLight(3, &l);
    Draw(D3DPT_TRIANGLELIST,
         CellTriangles<sLitVertex>([](float x, float y, int, int) { return sLitVertex{x, y, 1, 0, 0, -1}; }), LitFvf);
    // Lighting is per vertex: a cell's centre lies on the diagonal shared by its triangles, halfway between the
    // top-right and bottom-left corners.
    std::vector<uint32_t> expected;
    for (int row = 0; row < Cells; ++row)
      for (int col = 0; col < Cells; ++col) {
        const sCell cell = CellOf(col, row);
        // Computes the two ends of the cell's diagonal in full, position included, because
        // distance, cone and the local view direction all differ between them.
        const sLit a = LightVertex({cell.right, cell.top, 1}, {0, 0, -1}, {c.light}, Of(0x00101010), 4, true);
        const sLit b = LightVertex({cell.left, cell.bottom, 1}, {0, 0, -1}, {c.light}, Of(0x00101010), 4, true);
        auto half = [](float x, float y) { return (x + y) / 2; };
        // Averages the clamped parts first and adds them afterwards, as the pixel does. With
        // diffuse 1 and specular 0.4 at one corner and 0.2 and 0 at the other, this gives 0.6 +
        // 0.2 = 0.8; adding per corner first would clip and give 0.6.
        expected.push_back(Pixel(sLit{Zip(a.diffuse, b.diffuse, half), Zip(a.specular, b.specular, half)}.Sum()));
      }
    const std::vector<uint32_t> actual = CellCentres();
    EXPECT_LE(test::CompareImages(std::string("light_") + c.name, actual, expected, Cells, Cells, 2), 2) << c.name;
    EXPECT_EQ(actual.back(), c.lastCell) << c.name;
    // The packed colours are compared as integers, so red decides first: the check holds as soon
    // as red is above 0x10.
    EXPECT_GT(actual[size_t(Cells / 2) * Cells + Cells / 2], c.lastCell) << c.name << " lights the middle";
  }
}

TEST_F(GlFixed, MaterialTakesTheVertexColourWhereTheSourceSaysSo) {
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Direction = {0, 0, 1};
  l.Diffuse = {1, 1, 1, 1};
  device->SetLight(0, &l);
  device->LightEnable(0, TRUE);
  D3DMATERIAL8 m{};
  m.Diffuse = {0, 0, 1, 1};
  device->SetMaterial(&m);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  struct sVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR colour;
  };
  const std::vector<sVertex> quad = {{-1, 1, 1, 0, 0, -1, 0xFFFF0000},
                                     {1, 1, 1, 0, 0, -1, 0xFFFF0000},
                                     {-1, -1, 1, 0, 0, -1, 0xFFFF0000},
                                     {1, -1, 1, 0, 0, -1, 0xFFFF0000}};
  // The light meets the quad head on and there is no ambient, so the pixel equals the diffuse
  // source itself: red from the vertices, blue from the material. The test relies on vertex
  // colours being enabled by default.
  for (const auto& [source, expected] : {std::pair{D3DMCS_COLOR1, 0xFF0000u}, std::pair{D3DMCS_MATERIAL, 0x0000FFu}}) {
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, source);
    Draw(D3DPT_TRIANGLESTRIP, quad, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    EXPECT_EQ(At(16, 16), expected) << "source " << source;
  }
}

// ---- fog
TEST_F(GlFixed, FogModesPerVertexAndPerPixel) {
  struct sCase {
    const char* name;
    D3DFOGMODE mode;
    bool table, range;
  };
  const sCase cases[] = {{"vertex_linear", D3DFOG_LINEAR, false, false}, {"vertex_exp", D3DFOG_EXP, false, false},
                         {"vertex_exp2", D3DFOG_EXP2, false, false},     {"table_linear", D3DFOG_LINEAR, true, false},
                         {"table_exp", D3DFOG_EXP, true, false},         {"table_exp2", D3DFOG_EXP2, true, false},
                         {"vertex_range", D3DFOG_LINEAR, false, true}};
  const float start = 1, end = 6, density = 0.3f;
  const D3DCOLOR fogColour = 0x000000FF;
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR, fogColour);
  // Render states are 32-bit integers, so float parameters travel as their bit patterns. A plain
  // conversion would turn a density of 0.3 into 0.
  device->SetRenderState(D3DRS_FOGSTART, platform::d3d8::AsBits(start));
  device->SetRenderState(D3DRS_FOGEND, platform::d3d8::AsBits(end));
  device->SetRenderState(D3DRS_FOGDENSITY, platform::d3d8::AsBits(density));
  // Depths run from 0.5 to 6.8, beyond both start (1) and end (6), so the linear mode is clamped
  // at either side: 5.5 / 5 becomes 1 and -0.8 / 5 becomes 0. All of them stay in front of the far
  // plane at 10.
  auto depth = [](int col, int row) { return 0.5f + 0.1f * float(row * Cells + col); };
  for (const sCase& c : cases) {
    // One of the two modes is set to none in each case, so the vertex and the per-pixel path are
    // exercised separately.
    device->SetRenderState(D3DRS_FOGTABLEMODE, c.table ? c.mode : D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, c.table ? D3DFOG_NONE : c.mode);
    device->SetRenderState(D3DRS_RANGEFOGENABLE, c.range);
    Draw(D3DPT_TRIANGLELIST, CellTriangles<sColourVertex>([&](float x, float y, int col, int row) {
           return sColourVertex{x, y, depth(col, row), 0xFFFFFFFF};
         }),
         ColourFvf);
    // Gives the share of the surface colour that remains: 1 means no fog. At a distance of 2 with
    // density 0.3, the exponential mode gives exp(-0.6) = 0.549 and the squared one exp(-0.36) =
    // 0.698.
    auto factor = [&](float x, float y, float z) {
      const float d = c.range ? std::sqrt(x * x + y * y + z * z) : z;
      const float f = c.mode == D3DFOG_LINEAR ? (end - d) / (end - start)
                      : c.mode == D3DFOG_EXP  ? std::exp(-density * d)
                                              : std::exp(-(density * d) * (density * d));
      return Saturate(f);
    };
    std::vector<uint32_t> expected;
    for (int row = 0; row < Cells; ++row)
      for (int col = 0; col < Cells; ++col) {
        const sCell cell = CellOf(col, row);
        // Depth is constant over a cell, so per-pixel fog needs z alone; no table case uses range.
        // With range the two corners lie at different distances, and the factors are averaged
        // after clamping, as interpolation does.
        const float z = depth(col, row);
        // A cell's centre is halfway between its top-right and bottom-left vertices.
        const float f =
            c.table ? factor(0, 0, z) : (factor(cell.right, cell.top, z) + factor(cell.left, cell.bottom, z)) / 2;
        // The surface is white and the fog blue, so blue stays at full and red and green show the
        // factor: a factor of 0.5 gives 0x8080FF.
        expected.push_back(
            Pixel(Zip(Of(fogColour), Of(0xFFFFFFFF), [&](float fog, float w) { return fog + f * (w - fog); })));
      }
    EXPECT_LE(test::CompareImages(std::string("fog_") + c.name, CellCentres(), expected, Cells, Cells, 2), 2) << c.name;
  }
}

// ---- combiner stages
struct sInputs {
  sColour diffuse, specular, texture, factor;
};
// The expected function receives the third argument first, followed by arguments 1 and 2, and may
// return values outside 0 to 1, since the test clamps them. It also gets the raw inputs because
// some blends take their alpha from a source that is not an argument.
struct sOpCase {
  const char* name;
  DWORD op, arg1, arg2, arg0;
  std::function<sColour(const sColour& a0, const sColour& a1, const sColour& a2, const sInputs& in)> expected;
  bool alphaToo;  // the operation means the same on the alpha channel
};

TEST_F(GlFixed, EveryStageOperationMatchesItsFormula) {
  // These four colours are repeated as constants where the texture, the factor and the vertex
  // colours are set below, and must match them. Their alphas are all different, about 0.50, 0.13,
  // 0.75 and 0.25, so a blend that picks the wrong alpha gives a visibly different result.
  const sInputs in{Of(0x804080C0), Of(0x20603010), Of(0xC0A05030), Of(0x4020E080)};
  using C = const sColour&;
  auto each = [](std::function<float(float, float, float)> f) {
    return [f](C a0, C a1, C a2, const sInputs&) { return Zip3(a0, a1, a2, f); };
  };
  // Argument 1 is weighted by the chosen alpha and argument 2 by the rest. The current-alpha case
  // passes the diffuse alpha because, on the first stage, current is the diffuse colour.
  auto blend = [](std::function<float(const sInputs&)> alpha) {
    return [alpha](C, C a1, C a2, const sInputs& in) {
      const float s = alpha(in);
      return Zip(a1, a2, [s](float x, float y) { return x * s + y * (1 - s); });
    };
  };
  const DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, S = D3DTA_SPECULAR, F = D3DTA_TFACTOR, N = D3DTA_COMPLEMENT,
              R = D3DTA_ALPHAREPLICATE;
  const sOpCase cases[] = {
      {"selectarg1", D3DTOP_SELECTARG1, T, D, S, each([](float, float x, float) { return x; }), true},
      {"selectarg2", D3DTOP_SELECTARG2, T, D, S, each([](float, float, float y) { return y; }), true},
      {"modulate", D3DTOP_MODULATE, T, D, S, each([](float, float x, float y) { return x * y; }), true},
      {"modulate2x", D3DTOP_MODULATE2X, T, D, S, each([](float, float x, float y) { return 2 * x * y; }), true},
      {"modulate4x", D3DTOP_MODULATE4X, T, D, S, each([](float, float x, float y) { return 4 * x * y; }), true},
      {"add", D3DTOP_ADD, T, D, S, each([](float, float x, float y) { return x + y; }), true},
      {"addsigned", D3DTOP_ADDSIGNED, T, D, S, each([](float, float x, float y) { return x + y - 0.5f; }), true},
      {"addsigned2x", D3DTOP_ADDSIGNED2X, T, D, S, each([](float, float x, float y) { return 2 * (x + y - 0.5f); }),
       true},
      {"subtract", D3DTOP_SUBTRACT, T, D, S, each([](float, float x, float y) { return x - y; }), true},
      {"addsmooth", D3DTOP_ADDSMOOTH, T, D, S, each([](float, float x, float y) { return x + y - x * y; }), true},
      {"blenddiffusealpha", D3DTOP_BLENDDIFFUSEALPHA, T, F, S, blend([](const sInputs& i) { return i.diffuse.a; }),
       true},
      {"blendtexturealpha", D3DTOP_BLENDTEXTUREALPHA, F, D, S, blend([](const sInputs& i) { return i.texture.a; }),
       true},
      {"blendfactoralpha", D3DTOP_BLENDFACTORALPHA, T, D, S, blend([](const sInputs& i) { return i.factor.a; }), true},
      {"blendcurrentalpha", D3DTOP_BLENDCURRENTALPHA, T, F, S, blend([](const sInputs& i) { return i.diffuse.a; }),
       true},
      {"blendtexturealphapm", D3DTOP_BLENDTEXTUREALPHAPM, F, D, S,
       [](C, C a1, C a2, const sInputs& i) {
         // The premultiplied form adds argument 1 unscaled and weights just argument 2, unlike the
         // blends above.
         return Zip(a1, a2, [&](float x, float y) { return x + y * (1 - i.texture.a); });
       },
       true},
      {"modulatealpha_addcolor", D3DTOP_MODULATEALPHA_ADDCOLOR, T, D, S,
       [](C, C a1, C a2, const sInputs&) { return Zip(a1, a2, [&](float x, float y) { return x + a1.a * y; }); },
       false},
      {"modulatecolor_addalpha", D3DTOP_MODULATECOLOR_ADDALPHA, T, D, S,
       [](C, C a1, C a2, const sInputs&) { return Zip(a1, a2, [&](float x, float y) { return x * y + a1.a; }); },
       false},
      {"modulateinvalpha_addcolor", D3DTOP_MODULATEINVALPHA_ADDCOLOR, T, D, S,
       [](C, C a1, C a2, const sInputs&) { return Zip(a1, a2, [&](float x, float y) { return (1 - a1.a) * y + x; }); },
       false},
      {"modulateinvcolor_addalpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA, T, D, S,
       [](C, C a1, C a2, const sInputs&) { return Zip(a1, a2, [&](float x, float y) { return (1 - x) * y + a1.a; }); },
       false},
      {"dotproduct3", D3DTOP_DOTPRODUCT3, T, D, S,
       [](C, C a1, C a2, const sInputs&) {
         // Channels encode signed components, with 0.5 as zero. Since (2x - 1)(2y - 1) = 4(x -
         // 0.5)(y - 0.5), the factor 4 gives the dot product of the decoded vectors, which is then
         // copied to all channels.
         const float d = Saturate(
             4 * ((a1.r - 0.5f) * (a2.r - 0.5f) + (a1.g - 0.5f) * (a2.g - 0.5f) + (a1.b - 0.5f) * (a2.b - 0.5f)));
         return sColour{d, d, d, d};
       },
       false},
      {"multiplyadd_complement", D3DTOP_MULTIPLYADD, D | N, S, T,
       each([](float a0, float x, float y) { return a0 + x * y; }), true},
      {"lerp_factor", D3DTOP_LERP, T, D, F, each([](float a0, float x, float y) { return a0 * x + (1 - a0) * y; }),
       true},
      {"alphareplicate_specular", D3DTOP_MODULATE, T | R, S, S, each([](float, float x, float y) { return x * y; }),
       false},
  };
  IDirect3DTexture8* texture = Texture(1, 1, {0xC0A05030});
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x4020E080);
  // Resolves a stage argument as the device should: pick the source, then apply the modifier
  // flags. A source other than texture, diffuse and specular falls through to the factor, so the
  // table must not use current or temp.
  auto argument = [&](DWORD arg) {
    const DWORD which = arg & D3DTA_SELECTMASK;
    sColour c = which == D3DTA_TEXTURE    ? in.texture
                : which == D3DTA_DIFFUSE  ? in.diffuse
                : which == D3DTA_SPECULAR ? in.specular
                                          : in.factor;
    if (arg & R) c = {c.a, c.a, c.a, c.a};
    if (arg & N) c = Map(c, [](float v) { return 1 - v; });
    return c;
  };
  for (const sOpCase& c : cases) {
    // The clamp comes once, after the whole formula. Multiply-add and the 4x modulation may pass 1
    // on the way, and subtract may go below 0.
    const sColour expected = Map(c.expected(argument(c.arg0), argument(c.arg1), argument(c.arg2), in), Saturate);
    Stage(0, c.op, c.arg1, c.arg2, c.arg0);
    // Puts the alpha operation back to plain diffuse, since the previous case may have left its
    // own there.
    AlphaStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    DrawScreen(0x804080C0, 0x20603010);
    const uint32_t colour = At(16, 16);
    EXPECT_NEAR(int(colour >> 16), int(Pixel(expected) >> 16), 2) << c.name;
    EXPECT_NEAR(int((colour >> 8) & 0xFF), int((Pixel(expected) >> 8) & 0xFF), 2) << c.name;
    EXPECT_NEAR(int(colour & 0xFF), int(Pixel(expected) & 0xFF), 2) << c.name;
    if (!c.alphaToo) continue;
    // The alpha result shows through a second stage that replicates it into the colour.
    Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    // Moves the operation under test to the alpha channel while the stage's colour is plain
    // diffuse, so the pixel can get the result just through alpha.
    AlphaStage(0, c.op, c.arg1, c.arg2, c.arg0);
    Stage(1, D3DTOP_SELECTARG1, D3DTA_CURRENT | R, D3DTA_CURRENT);
    DrawScreen(0x804080C0, 0x20603010);
    EXPECT_NEAR(int(At(16, 16) & 0xFF), int(std::lround(expected.a * 255)), 2) << c.name << " (alpha)";
    // Switches the second stage off again; otherwise the next case's colour check would see
    // replicated alpha instead of the first stage's colour.
    Stage(1, D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_CURRENT);
  }
}

// The first stage writes green to the temporary register, so the second still finds the diffuse
// 0x400000 in current and adds the two to 0x40FF00. Had the first result gone to current, the red
// part would be missing.
TEST_F(GlFixed, ResultArgumentTempKeepsCurrentForALaterStage) {
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
  Stage(1, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEMP);  // current is still the diffuse colour
  DrawScreen(0xFF400000, 0);
  EXPECT_EQ(At(16, 16), 0x40FF00u);
}

TEST_F(GlFixed, RecipesOfTheMaterials) {
  // Modulate 2x of texture and diffuse.
  const uint32_t base[4] = {0xFF808080, 0xFF204060, 0xFFFF8000, 0xFF000000};
  device->SetTexture(0, Texture(2, 2, {base[0], base[1], base[2], base[3]}));
  Stage(0, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  DrawScreen(0xFF806040, 0);
  std::vector<uint32_t> expected(W * H);
  for (size_t i = 0; i < expected.size(); ++i) {
    const uint32_t t = Quadrants(base)[i];
    // For the first texel, 0x808080 against the diffuse 0x806040, red is 2 x 128 x 128 / 255 =
    // 128.5, and the expected pixel comes to 0x816040.
    expected[i] = Pixel(Zip(Of(t | 0xFF000000), Of(0xFF806040), [](float x, float y) { return 2 * x * y; }));
  }
  EXPECT_LE(test::CompareImages("modulate2x", ReadBack(), expected, W, H, 2), 2);

  // Dot product of a normal map with the light vector carried in the diffuse colour (pointing at +z).
  const uint32_t normals[4] = {0xFF8080FF, 0xFFFF8080, 0xFF80FFB4, 0xFF808000};
  device->SetTexture(0, Texture(2, 2, {normals[0], normals[1], normals[2], normals[3]}));
  // The light decodes to nearly (0, 0, 1), so the result follows the blue channel of the normals:
  // 0xFF gives 1, 0x80 nearly 0, 0xB4 about 0.42, and 0x00 gives -1, which is clamped to black.
  Stage(0, D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  DrawScreen(0xFF8080FF, 0);
  for (size_t i = 0; i < expected.size(); ++i) {
    const sColour n = Of(Quadrants(normals)[i]), l = Of(0xFF8080FF);
    const float d =
        Saturate(4 * ((n.r - 0.5f) * (l.r - 0.5f) + (n.g - 0.5f) * (l.g - 0.5f) + (n.b - 0.5f) * (l.b - 0.5f)));
    expected[i] = Pixel({d, d, d, 1});
  }
  EXPECT_LE(test::CompareImages("dotproduct3", ReadBack(), expected, W, H, 3), 3);

  // current + (1 - current) x specular after a modulated base.
  device->SetTexture(0, Texture(2, 2, {base[0], base[1], base[2], base[3]}));
  Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // Multiply-add computes argument 0 + argument 1 x argument 2, here current + (1 - current) x
  // specular. The specular colour is read as an argument; the separate specular addition stays
  // off, so it is not counted twice.
  Stage(1, D3DTOP_MULTIPLYADD, D3DTA_CURRENT | D3DTA_COMPLEMENT, D3DTA_SPECULAR, D3DTA_CURRENT);
  Stage(2, D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_CURRENT);
  DrawScreen(0xFFC0C0C0, 0xFF604020);
  for (size_t i = 0; i < expected.size(); ++i) {
    const sColour c = Zip(Of(Quadrants(base)[i] | 0xFF000000), Of(0xFFC0C0C0), [](float x, float y) { return x * y; });
    expected[i] = Pixel(Zip(c, Of(0xFF604020), [](float x, float s) { return x + (1 - x) * s; }));
  }
  EXPECT_LE(test::CompareImages("specular_recipe", ReadBack(), expected, W, H, 2), 2);
}

// ---- texture coordinates
TEST_F(GlFixed, TextureTransformScrollsAndProjects) {
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  device->SetTexture(0, Texture(2, 2, {texels[0], texels[1], texels[2], texels[3]}));
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  // COUNT2: (u, v, 1) times the matrix, whose third row carries the offset.
  D3DXMATRIX scroll;
  D3DXMatrixIdentity(&scroll);
  // A pixel at u = 0.25 now samples 0.75, and one at 0.75 samples 1.25, which wraps to 0.25. The
  // two columns of the texture change places, as the swapped array says.
  scroll._31 = 0.5f;
  device->SetTransform(D3DTS_TEXTURE0, &scroll);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  DrawTextured();
  const uint32_t swapped[4] = {texels[1], texels[0], texels[3], texels[2]};
  EXPECT_LE(test::CompareImages("uv_scroll", ReadBack(), Quadrants(swapped), W, H, 0), 0);

  // COUNT3 | PROJECTED divides by the third coordinate: a half makes the texture repeat twice.
  D3DXMATRIX project;
  // The coordinates become (u, v, 0.5), and the division doubles u and v. Pixel 8 has u = 8.5 / 32
  // and samples 0.53, the second texel, just as 8 * 4 / 32 = 1 picks it in the expected image.
  D3DXMatrixScaling(&project, 1, 1, 0.5f);
  device->SetTransform(D3DTS_TEXTURE0, &project);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
  DrawTextured();
  std::vector<uint32_t> tiled(W * H);
  for (UINT y = 0; y < H; ++y)
    for (UINT x = 0; x < W; ++x) tiled[y * W + x] = texels[((y * 4 / H) % 2) * 2 + (x * 4 / W) % 2] & 0xFFFFFF;
  EXPECT_LE(test::CompareImages("uv_projected", ReadBack(), tiled, W, H, 0), 0);

  // Without the flags the matrix is ignored.
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  DrawTextured();
  EXPECT_LE(test::CompareImages("uv_plain", ReadBack(), Quadrants(texels), W, H, 0), 0);
}

TEST_F(GlFixed, CameraSpacePositionDrivesCoordinatesThroughTheMatrix) {
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  device->SetTexture(0, Texture(2, 2, {texels[0], texels[1], texels[2], texels[3]}));
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  // u = x / 2 + 1/2, v = -y / 2 + 1/2, half a pixel in.
  const float o = 0.5f / W;
  // A generated position has w = 1, so the offset belongs in the fourth row, unlike the
  // two-component coordinates above, which take it from the third. x = -1 gives o and x = 1 gives
  // 1 + o; v is negated because y points up and v down.
  const D3DXMATRIX m(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f + o, 0.5f + o, 0, 1);
  device->SetTransform(D3DTS_TEXTURE0, &m);
  // The vertices have no texture coordinates at all, so a correct picture can come just from the
  // generated ones.
  Draw(D3DPT_TRIANGLESTRIP,
       std::vector<sColourVertex>{
           {-1, 1, 1, 0xFFFFFFFF}, {1, 1, 1, 0xFFFFFFFF}, {-1, -1, 1, 0xFFFFFFFF}, {1, -1, 1, 0xFFFFFFFF}},
       ColourFvf);
  EXPECT_LE(test::CompareImages("texgen_position", ReadBack(), Quadrants(texels), W, H, 0), 0);
}

TEST_F(GlFixed, NormalAndReflectionVectorsPickCubeFaces) {
  const uint32_t faces[6] = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};
  device->SetTexture(0, Cube(faces));
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  const float h = std::sqrt(0.5f);
  struct sCase {
    DWORD source;
    sVec normal;
    int face;
  };
  // At the centre of the view the ray runs along (0, 0, 1). Reflected at the normal (0, 0, -1) it
  // returns as (0, 0, -1), face 5; at (h, 0, -h) it becomes (1, 0, 0), face 0. The normal cases
  // use the normal itself as the lookup direction.
  const sCase cases[] = {
      {D3DTSS_TCI_CAMERASPACENORMAL, {1, 0, 0}, 0},
      {D3DTSS_TCI_CAMERASPACENORMAL, {0, -1, 0}, 3},
      {D3DTSS_TCI_CAMERASPACENORMAL, {0, 0, -1}, 5},
      {D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, {0, 0, -1}, 5},  // straight back at the viewer
      {D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, {h, 0, -h}, 0},  // turned 90 degrees to the right
  };
  for (const sCase& c : cases) {
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.source);
    const sVec n = c.normal;
    Draw(
        D3DPT_TRIANGLESTRIP,
        std::vector<sLitVertex>{
            {-1, 1, 1, n.x, n.y, n.z}, {1, 1, 1, n.x, n.y, n.z}, {-1, -1, 1, n.x, n.y, n.z}, {1, -1, 1, n.x, n.y, n.z}},
        LitFvf);
    EXPECT_EQ(At(16, 16), faces[c.face] & 0xFFFFFF) << "source " << std::hex << c.source << " face " << c.face;
  }
}

// ---- output merger
TEST_F(GlFixed, AlphaTestCutsOutTexelsAtOrBelowTheReference) {
  const uint32_t texels[4] = {0x00FF0000, 0xFF00FF00, 0x80FFFFFF, 0x780000FF};
  device->SetTexture(0, Texture(2, 2, {texels[0], texels[1], texels[2], texels[3]}));
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  // Alpha must come from the texture for the test to see it; the fixture's default passes the
  // diffuse alpha, which is 0xFF here and would let all texels through.
  AlphaStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x78);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  DrawScreen(0xFFFFFFFF, 0, 0x00404040);
  // Alphas 0xFF and 0x80 pass. 0x00 fails, and so does 0x78, which equals the reference while the
  // comparison is strictly greater; in those quadrants the clear colour remains.
  const uint32_t kept[4] = {0x404040, texels[1], texels[2], 0x404040};
  EXPECT_LE(test::CompareImages("alpha_test", ReadBack(), Quadrants(kept), W, H, 0), 0);
}

TEST_F(GlFixed, EveryBlendFactorAsSourceAndDestination) {
  const D3DCOLOR source = 0x99CC6633, dest = 0xFF3399FF;  // alpha 0.6 over an opaque target
  const sColour s = Of(source), d = Of(dest);
  auto factor = [&](DWORD f) -> sColour {
    switch (f) {
      case D3DBLEND_ZERO:
        return {0, 0, 0, 0};
      case D3DBLEND_ONE:
        return {1, 1, 1, 1};
      case D3DBLEND_SRCCOLOR:
        return s;
      case D3DBLEND_INVSRCCOLOR:
        return Map(s, [](float v) { return 1 - v; });
      case D3DBLEND_SRCALPHA:
        return {s.a, s.a, s.a, s.a};
      case D3DBLEND_INVSRCALPHA:
        return {1 - s.a, 1 - s.a, 1 - s.a, 1 - s.a};
      case D3DBLEND_DESTALPHA:
        return {d.a, d.a, d.a, d.a};
      case D3DBLEND_INVDESTALPHA:
        return {1 - d.a, 1 - d.a, 1 - d.a, 1 - d.a};
      case D3DBLEND_DESTCOLOR:
        return d;
      case D3DBLEND_INVDESTCOLOR:
        return Map(d, [](float v) { return 1 - v; });
      default: {
        // The target's alpha is 1, so this is min(0.6, 0) = 0 and the colour vanishes with this
        // source factor.
        const float f2 = std::min(s.a, 1 - d.a);  // SRCALPHASAT
        return {f2, f2, f2, 1};
      }
    }
  };
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The clear inside DrawScreen supplies the destination colour, so each check starts from the
  // same target. With source alpha and zero, red is 0.8 x 0.6 = 0.48, or 122.
  auto check = [&](DWORD src, DWORD dst, const sColour& fs, const sColour& fd) {
    device->SetRenderState(D3DRS_SRCBLEND, src);
    device->SetRenderState(D3DRS_DESTBLEND, dst);
    DrawScreen(source, 0, dest);
    const uint32_t expected =
        Pixel(Zip(Zip(s, fs, std::multiplies<float>()), Zip(d, fd, std::multiplies<float>()), std::plus<float>()));
    const uint32_t actual = At(16, 16);
    for (int shift = 0; shift <= 16; shift += 8)
      EXPECT_NEAR(int((actual >> shift) & 0xFF), int((expected >> shift) & 0xFF), 2) << src << " " << dst;
  };
  // The factors are consecutive in the enumeration, from zero to the saturated source alpha. Each
  // is paired with zero on the other side so that it acts alone; the saturated one is valid just
  // as a source factor and skipped as a destination.
  for (DWORD f = D3DBLEND_ZERO; f <= D3DBLEND_SRCALPHASAT; ++f) {
    check(f, D3DBLEND_ZERO, factor(f), factor(D3DBLEND_ZERO));
    if (f != D3DBLEND_SRCALPHASAT) check(D3DBLEND_ZERO, f, factor(D3DBLEND_ZERO), factor(f));
  }
  // The two "both" factors set the destination from the source factor.
  check(D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, factor(D3DBLEND_SRCALPHA), factor(D3DBLEND_INVSRCALPHA));
  // The zero passed as destination has to be overridden: red becomes 0.8 x 0.4 + 0.2 x 0.6 = 0.44,
  // whereas a zero that was obeyed would give 0.32.
  check(D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, factor(D3DBLEND_INVSRCALPHA), factor(D3DBLEND_SRCALPHA));
}

TEST_F(GlFixed, ColourWriteMaskAndDepthBias) {
  device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
  DrawScreen(0xFFFFFFFF, 0, 0x00203040);
  // White reaches red alone; green and blue keep the clear colour. The clear itself must not be
  // limited by the write mask, or the mask of 0 below would leave this frame's 0xFF3040 in place
  // instead of 0x203040.
  EXPECT_EQ(At(16, 16), 0xFF3040u);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  DrawScreen(0xFFFFFFFF, 0, 0x00203040);
  EXPECT_EQ(At(16, 16), 0x203040u);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

  // A coplanar second quad fails a LESS test unless biased toward the viewer.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  const std::vector<sColourVertex> red = {
      {-1, 1, 2, 0xFFFF0000}, {1, 1, 2, 0xFFFF0000}, {-1, -1, 2, 0xFFFF0000}, {1, -1, 2, 0xFFFF0000}};
  std::vector<sColourVertex> green = red;
  for (sColourVertex& v : green) v.colour = 0xFF00FF00;
  // Both quads lie at depth 2 / 10 = 0.2. Without bias the green one is equal, not less, and the
  // red stays; with bias 2 it passes. The draws are issued directly because Draw would clear
  // between them.
  for (DWORD bias : {0u, 2u}) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetVertexShader(ColourFvf);
    device->BeginScene();
    // The first quad is drawn with no bias in either round, so the second quad's bias is the sole
    // difference between the rounds.
    device->SetRenderState(D3DRS_ZBIAS, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, red.data(), sizeof(sColourVertex));
    device->SetRenderState(D3DRS_ZBIAS, bias);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, green.data(), sizeof(sColourVertex));
    device->EndScene();
    EXPECT_EQ(At(16, 16), bias ? 0x00FF00u : 0xFF0000u) << "bias " << bias;
  }
}

TEST_F(GlFixed, UserClipPlanesCutInWorldSpace) {
  // The plane keeps world x >= 0; the world moves the quad half a unit right, so its left quarter goes.
  const float plane[4] = {1, 0, 0, 0};
  device->SetClipPlane(0, plane);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 0.5f, 0, 0);
  device->SetTransform(D3DTS_WORLD, &world);
  const std::vector<sColourVertex> quad = {
      {-1, 1, 1, 0xFFFFFFFF}, {0.5f, 1, 1, 0xFFFFFFFF}, {-1, -1, 1, 0xFFFFFFFF}, {0.5f, -1, 1, 0xFFFFFFFF}};
  Draw(D3DPT_TRIANGLESTRIP, quad, ColourFvf);
  std::vector<uint32_t> expected(W * H, 0);
  // The moved quad spans world x from -0.5 to 1, pixels 8 to 31, and the plane cuts it at pixel
  // 16. Were the plane applied before the world transform, the cut would fall at world x 0.5,
  // pixel 24.
  for (UINT y = 0; y < H; ++y)
    for (UINT x = W / 2; x < W; ++x) expected[y * W + x] = 0xFFFFFF;
  EXPECT_LE(test::CompareImages("clip_plane", ReadBack(), expected, W, H, 0), 0);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  Draw(D3DPT_TRIANGLESTRIP, quad, ColourFvf);
  EXPECT_EQ(At(10, 16), 0xFFFFFFu) << "without the plane the quad reaches from x = -0.5";
}

// ---- points
TEST_F(GlFixed, PointSpritesSpanTheTextureAndScaleWithDistance) {
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  device->SetTexture(0, Texture(2, 2, {texels[0], texels[1], texels[2], texels[3]}));
  Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  const float eight = 8;
  device->SetRenderState(D3DRS_POINTSIZE, platform::d3d8::AsBits(eight));
  // The vertex has a single coordinate, (0, 0), so seeing all four texels proves that the sprite
  // makes its own. At size 8 around 16 it covers pixels 12 to 19; the samples at 13 and 18 are
  // inside, those at 10 and 22 outside.
  Draw(D3DPT_POINTLIST, std::vector<sScreenVertex>{{16, 16, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}}, ScreenFvf);
  const std::vector<uint32_t> image = ReadBack();
  auto at = [&](int x, int y) { return image[size_t(y) * W + size_t(x)]; };
  EXPECT_EQ(at(13, 13), texels[0] & 0xFFFFFF);
  EXPECT_EQ(at(18, 13), texels[1] & 0xFFFFFF);
  EXPECT_EQ(at(13, 18), texels[2] & 0xFFFFFF);
  EXPECT_EQ(at(18, 18), texels[3] & 0xFFFFFF);
  EXPECT_EQ(at(10, 16), 0u);
  EXPECT_EQ(at(22, 16), 0u);

  // Scaled: size = viewport height x size / sqrt(A + B d + C d^2); at distance 1 with C = 4 that is 32 x 0.25 / 2.
  const float quarter = 0.25f, zero = 0, four = 4;
  device->SetRenderState(D3DRS_POINTSIZE, platform::d3d8::AsBits(quarter));
  device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
  device->SetRenderState(D3DRS_POINTSCALE_A, platform::d3d8::AsBits(zero));
  device->SetRenderState(D3DRS_POINTSCALE_B, platform::d3d8::AsBits(zero));
  device->SetRenderState(D3DRS_POINTSCALE_C, platform::d3d8::AsBits(four));
  // A point at the centre of the orthographic view (pixel 16 on the interface's integer grid), one unit away.
  Draw(D3DPT_POINTLIST, std::vector<sTexVertex>{{0, 0, 1, 0, 0}}, TexFvf);
  // Four pixels around 16 cover 14 to 17. Pixels 15 and 16 lie on either side of the centre and
  // show opposite texels, while 13 is already outside.
  const std::vector<uint32_t> scaled = ReadBack();
  EXPECT_EQ(scaled[size_t(15) * W + 15], texels[0] & 0xFFFFFF);
  EXPECT_EQ(scaled[size_t(16) * W + 16], texels[3] & 0xFFFFFF);
  EXPECT_EQ(scaled[size_t(13) * W + 13], 0u) << "a 4-pixel sprite";
}

// Every feature at once still makes one program that links: eight lights of each kind, eight textured stages with
// every coordinate source and transform, table fog, all user planes, sprites and the alpha test.
TEST_F(GlFixed, TheLargestStateStillBuildsAProgram) {
  // Cycling through the kinds gives three directional, three point and two spot lights, all
  // enabled together.
  const D3DLIGHTTYPE types[3] = {D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_SPOT};
  for (DWORD i = 0; i < 8; ++i) {
    D3DLIGHT8 l{};
    l.Type = types[i % 3];
    l.Direction = {0, 0, 1};
    l.Diffuse = {0.1f, 0.1f, 0.1f, 1};
    l.Range = 10;
    l.Attenuation0 = 1;
    l.Theta = 0.5f;
    l.Phi = 1;
    l.Falloff = 1;
    device->SetLight(i, &l);
    device->LightEnable(i, TRUE);
  }
  const uint32_t faces[6] = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};
  IDirect3DTexture8* flat = Texture(1, 1, {0xFF808080});
  IDirect3DCubeTexture8* cube = Cube(faces);
  const DWORD sources[4] = {0, D3DTSS_TCI_CAMERASPACENORMAL, D3DTSS_TCI_CAMERASPACEPOSITION,
                            D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR};
  for (DWORD stage = 0; stage < 8; ++stage) {
    device->SetTexture(stage, stage % 2 ? static_cast<IDirect3DBaseTexture8*>(cube) : flat);
    // The steps of 3 here and 2 below walk through the operation enumeration, so no two of the
    // eight stages share a colour operation or an alpha operation.
    Stage(stage, DWORD(D3DTOP_SELECTARG1 + stage * 3), D3DTA_TEXTURE, D3DTA_CURRENT | D3DTA_COMPLEMENT, D3DTA_SPECULAR);
    AlphaStage(stage, DWORD(D3DTOP_MODULATE + stage * 2), D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_DIFFUSE);
    // The upper bits choose the coordinate source and the low bit the coordinate set, 0 or 1. The
    // remainders 4, 5, 3 and 2 in this loop are chosen per state, so sources, transform counts,
    // projection and result registers meet in varied combinations.
    device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, sources[stage % 4] | (stage % 2));
    device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS,
                                 (stage % 5) | (stage % 3 ? DWORD(D3DTTFF_PROJECTED) : 0u));
    device->SetTextureStageState(stage, D3DTSS_RESULTARG, stage % 2 ? D3DTA_TEMP : D3DTA_CURRENT);
  }
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
  device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR2);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0x3F);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
  // Holds a point size after the position, and its second coordinate set has three floats,
  // matching D3DFVF_TEXCOORDSIZE3(1) in the format below.
  struct sVertex {
    float x, y, z, size, nx, ny, nz;
    D3DCOLOR diffuse, specular;
    float u0, v0, u1, v1, w1;
  };
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 |
                    D3DFVF_TEXCOORDSIZE3(1);
  const std::vector<sVertex> v = {{0, 0, 1, 4, 0, 0, -1, 0xFF808080, 0xFF202020, 0, 0, 0, 0, 1},
                                  {0.5f, 0, 1, 4, 0, 1, 0, 0xFF808080, 0xFF202020, 1, 0, 0, 1, 0},
                                  {0, 0.5f, 1, 4, 1, 0, 0, 0xFF808080, 0xFF202020, 0, 1, 1, 0, 0}};
  // No pixels are checked. The test asks that both draws succeed and that triangles and points,
  // under the same states, build one program apiece.
  const size_t before = platform::d3d8::FixedProgramBuilds();
  for (D3DPRIMITIVETYPE type : {D3DPT_TRIANGLELIST, D3DPT_POINTLIST}) Draw(type, v, fvf);
  EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), before + 2);
}

// Effect files set states from data: any value of any render or stage state is stored, read back, and drawn with
// (ignored where it means nothing here) without failing.
TEST_F(GlFixed, AnyStateValueIsStoredAndDrawsWithoutHarm) {
  IDirect3DTexture8* texture = Texture(1, 1, {0xFF808080});
  for (DWORD value : {0u, 1u, 2u, 0x7Fu, 0x80000000u, 0xFFFFFFFFu, 0x7FC00000u /* NaN */}) {
    // Counts through all numbers below the limit, including ones the interface gives no name;
    // those must store and return their value as well. All states hold the same value by the time
    // of the draws, and the next round overwrites them.
    for (DWORD rs = 0; rs < D3DRS_COUNT; ++rs) {
      ASSERT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(rs), value), D3D_OK);
      DWORD stored = 0;
      device->GetRenderState(D3DRENDERSTATETYPE(rs), &stored);
      ASSERT_EQ(stored, value) << "render state " << rs;
    }
    for (DWORD stage = 0; stage < 8; ++stage) {
      device->SetTexture(stage, texture);
      for (DWORD ts = 0; ts < D3DTSS_COUNT; ++ts) {
        ASSERT_EQ(device->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(ts), value), D3D_OK);
        DWORD stored = 0;
        device->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(ts), &stored);
        ASSERT_EQ(stored, value) << "stage " << stage << " state " << ts;
      }
    }
    DrawScreen(0xFF808080, 0xFF404040);
    DrawTextured();
    Draw(D3DPT_POINTLIST, std::vector<sTexVertex>{{0, 0, 1, 0, 0}}, TexFvf);
  }
  // The first state number past the end and a ninth stage are refused, in contrast to odd values,
  // which are accepted.
  EXPECT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(D3DRS_COUNT), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 0), D3DERR_INVALIDCALL);
}

// ---- the reference scene
// A 4x4 DXT1 file of one 5:6:5 colour per 4x4 block, blocks laid out `blocks` across and down.
std::vector<uint8_t> Dxt1File(UINT blocks, const std::vector<uint16_t>& colours) {
  // The result is a 4-byte magic, a 124-byte header and 8 bytes per block. `colours` should hold
  // blocks x blocks entries, since the size in the header comes from `blocks` alone: 2 gives an
  // 8x8 image and 128 + 32 = 160 bytes.
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  const uint32_t header[31] = {124, 0x1007, 4 * blocks, 4 * blocks,         0, 0, 1, 0, 0, 0,      0, 0, 0, 0, 0, 0, 0,
                               0,   32,     0x4,        DWORD(D3DFMT_DXT1), 0, 0, 0, 0, 0, 0x1000, 0, 0, 0, 0};
  for (uint32_t v : header) put(v);
  // Both endpoint colours are the same and the 32 index bits are zero, so all 16 texels of the
  // block take the first endpoint. Red 0xF800 is written as 0xF800F800 followed by 0.
  for (uint16_t c : colours) put(uint32_t(c) | (uint32_t(c) << 16)), put(0);
  return out;
}

// Lit, fogged, two textures from files (a compressed base and a TGA detail map): the layer's reference picture,
// saved as "fixed_function_scene.bmp". The saved file reads back as the frame.
TEST_F(GlFixed, ReferenceSceneIsDrawnAndSavedAsBmp) {
  const std::vector<uint8_t> base = Dxt1File(2, {0xF800, 0x07E0, 0x001F, 0xFFFF});
  IDirect3DTexture8* baseTexture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, base.data(), UINT(base.size()), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                &baseTexture),
            D3D_OK);
  // Listed straight after creation, so TearDown releases it even if a later assertion ends the
  // test.
  textures.push_back(baseTexture);
  D3DSURFACE_DESC desc{};
  baseTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_DXT1) << "uploaded compressed";
  // An 18-byte TGA header: uncompressed true colour, 2 by 2, 32 bits, with 8 alpha bits and the
  // origin at the top left. The texels follow as blue, green, red, alpha, which is the low byte
  // first of each 32-bit value.
  std::vector<uint8_t> detail = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
  for (uint32_t texel : {0xFFFFFFFFu, 0xFF808080u, 0xFF808080u, 0xFFFFFFFFu})
    for (int i = 0; i < 4; ++i) detail.push_back(uint8_t(texel >> (8 * i)));
  IDirect3DTexture8* detailTexture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, detail.data(), UINT(detail.size()), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                &detailTexture),
            D3D_OK);
  textures.push_back(detailTexture);

  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0.3f, -0.5f, 1};
  light.Diffuse = {1, 1, 1, 1};
  light.Specular = {1, 1, 1, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  SetWhiteMaterial(device, 16);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0x00303030);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR, 0x00607080);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, platform::d3d8::AsBits(1.0f));
  device->SetRenderState(D3DRS_FOGEND, platform::d3d8::AsBits(4.0f));
  device->SetTexture(0, baseTexture);
  device->SetTexture(1, detailTexture);
  Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // Doubling makes mid-grey detail neutral, 2 x 0.5 x c = c, while the white detail texels
  // brighten the base.
  Stage(1, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_CURRENT);
  // Stage 1 reads the second coordinate set by default, but the floor's vertices have one set, so
  // both textures share it.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, 1, 0.5f, 10);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  // A floor running away from the viewer, each cell tilted a little its own way.
  struct sVertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  const std::vector<sVertex> floor = CellTriangles<sVertex>([](float x, float y, int col, int row) {
    const sVec n = Normalised({0.2f * float(col - 4), 1, 0.2f * float(row - 4)});
    // Lays the unit square flat at y = -1 and stretches its height into depth, from z = 1.5 at the
    // bottom row to 5.5 at the top. That passes the fog end of 4, so the far part is fully fogged.
    // Texture coordinates run from 0 to 4 and repeat the textures four times.
    return sVertex{x * 2, -1, 1.5f + (y + 1) * 2, n.x, n.y, n.z, (x + 1) * 2, (1 - y) * 2};
  });
  Draw(D3DPT_TRIANGLELIST, floor, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  const std::vector<uint32_t> frame = ReadBack();
  // Row 23 looks at the floor at about z = 3.96, where just 1 percent of the surface colour is
  // left, and row 31 at about 1.85, where 72 percent is.
  const uint32_t far = frame[size_t(23) * W + W / 2], near = frame[size_t(H - 1) * W + W / 2];
  EXPECT_NE(far, 0u) << "the floor reaches the horizon";
  EXPECT_NE(far, near) << "near and far differ (fog, lighting)";
  // The whole picture against the reference kept beside this test (a failure leaves both images to look at).
  const std::vector<uint32_t> reference = test::ReadPpm(RAVX_GL_REFERENCES "/fixed_function_scene.ppm", W, H);
  ASSERT_FALSE(reference.empty()) << "no reference picture";
  EXPECT_LE(test::CompareImages("fixed_function_scene", frame, reference, W, H, 3), 3);

  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(D3DXSaveSurfaceToFile("fixed_function_scene.bmp", D3DXIFF_BMP, back, nullptr, nullptr), D3D_OK);
  // GetBackBuffer hands out a reference of its own, which has to be returned before the device
  // goes.
  back->Release();
  const std::string saved = test::ReadFile("fixed_function_scene.bmp");
  IDirect3DTexture8* reread = nullptr;
  ASSERT_EQ(
      D3DXCreateTextureFromFileInMemoryEx(device, saved.data(), UINT(saved.size()), 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_SYSTEMMEM, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &reread),
      D3D_OK);
  textures.push_back(reread);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(reread->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<uint32_t> fromFile(W * H);
  // Rows are addressed through the pitch, which may be larger than the width times 4. The top byte
  // is masked because the frame it is compared with has none.
  for (UINT y = 0; y < H; ++y)
    for (UINT x = 0; x < W; ++x)
      fromFile[y * W + x] =
          reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] & 0xFFFFFF;
  reread->UnlockRect(0);
  EXPECT_EQ(test::CompareImages("scene_bmp", fromFile, frame, W, H, 0), 0);
}

// ---- program cache
TEST_F(GlFixed, TheSameStateBuildsItsProgramOnce) {
  // The counter is not tied to this device, so the test compares differences and not absolute
  // values.
  const size_t before = platform::d3d8::FixedProgramBuilds();
  DrawScreen(0xFF808080, 0);
  DrawScreen(0xFF404040, 0);  // other vertices, same state
  EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), before + 1);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  // With fog on but neither fog mode set, the factor comes from the alpha of the specular colour,
  // here about 0.5. The shader has to do something new, hence a second program.
  DrawScreen(0xFF808080, 0x80000000);
  EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), before + 2);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  DrawScreen(0xFF808080, 0);
  EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), before + 2) << "back to a state seen before";
  // States with no effect on the program (stored, and ignored by GL) change nothing.
  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  device->SetRenderState(D3DRS_EDGEANTIALIAS, TRUE);
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, 0x3F800000);
  DrawScreen(0xFF808080, 0);
  EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), before + 2);
  DWORD stored = 0;
  device->GetTextureStageState(0, D3DTSS_BUMPENVMAT00, &stored);
  EXPECT_EQ(stored, 0x3F800000u);
}

// A texture bound at a stage whose operations never read it (left from an earlier draw) builds no program of its
// own and changes nothing drawn; one the colour, the alpha or a blend by its alpha reads is sampled.
TEST_F(GlFixed, OnlyATextureTheStageReadsIsPartOfItsProgram) {
  DrawScreen(0xFF808080, 0xFF0000FF);
  const std::vector<uint32_t> plain = ReadBack();
  // Taken after the plain draw has built its program, so the textured repeat below must add
  // nothing.
  size_t builds = platform::d3d8::FixedProgramBuilds();
  device->SetTexture(0, Texture(1, 1, {0x0000FF00}));  // green, alpha 0
  DrawScreen(0xFF808080, 0xFF0000FF);
  EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), builds) << "the unread texture made a program of its own";
  EXPECT_EQ(ReadBack(), plain);
  Stage(0, D3DTOP_DOTPRODUCT3, D3DTA_SPECULAR, D3DTA_SPECULAR, D3DTA_TEXTURE);  // arg0: unused by the operation
  DrawScreen(0xFF808080, 0xFF0000FF);
  const std::vector<uint32_t> dot = ReadBack();
  // Unbinds the texture and repeats the dot product draw. The same picture and a total of one new
  // program show that a texture named just in an unused argument does not count as read.
  device->SetTexture(0, nullptr);
  DrawScreen(0xFF808080, 0xFF0000FF);
  EXPECT_EQ(ReadBack(), dot);
  EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), builds + 1) << "one program for the dot product, texture or none";
  builds = platform::d3d8::FixedProgramBuilds();
  // The last texture made is still the green one; unbinding it left the fixture's reference in
  // place.
  device->SetTexture(0, textures.back());
  // The cases read the texture through colour, through the blend's alpha and through alpha alone.
  // With alpha 0 the blend gives argument 2 entirely, the blue specular; in the last case the
  // colour stays diffuse grey, yet a program is still expected because alpha reads the texture.
  struct sCase {
    DWORD colourOp, colourArg1, colourArg2, alphaArg1;
    uint32_t centre;  // the pixel drawn with the green texture of alpha 0, diffuse grey and specular blue
  } const cases[] = {
      {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x00FF00},
      {D3DTOP_BLENDTEXTUREALPHA, D3DTA_DIFFUSE, D3DTA_SPECULAR, D3DTA_DIFFUSE, 0x0000FF},
      {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_SPECULAR, D3DTA_TEXTURE, 0x808080},
  };
  for (const sCase& c : cases) {
    Stage(0, c.colourOp, c.colourArg1, c.colourArg2);
    AlphaStage(0, D3DTOP_SELECTARG1, c.alphaArg1, D3DTA_CURRENT);
    DrawScreen(0xFF808080, 0xFF0000FF);
    EXPECT_EQ(At(W / 2, H / 2), c.centre) << "operation " << c.colourOp;
    EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), ++builds) << "operation " << c.colourOp;
  }
}

// Warming draws build the programs of their state and leave the target as it was; the same draws after them build
// nothing more and draw.
TEST_F(GlFixed, WarmingDrawsBuildTheirProgramsAndCoverNoPixel) {
  const size_t before = platform::d3d8::FixedProgramBuilds();
  // While warming is on, the two draws below use different vertex formats and stage inputs and so
  // build two programs, though nothing may reach the target.
  platform::WarmDraws(device, true);
  DrawScreen(0xFF808080, 0, 0xFF0000FF);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  DrawTextured();
  EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), before + 2);
  // DrawTextured clears to 0, and its quad has no vertex colour and counts as white, so any pixel
  // it covered would show as white on black.
  EXPECT_EQ(ReadBack(), std::vector<uint32_t>(W * H, 0)) << "a warming draw covered pixels";
  platform::WarmDraws(device, false);
  DrawTextured();
  EXPECT_EQ(At(W / 2, H / 2), 0xFFFFFFu) << "the draw after warming drew nothing";
  // Blending goes off before the last draw; added to its blue clear colour, the grey would
  // otherwise come out as 0x8080FF. The count checked at the end shows that the real draws reuse
  // the warmed programs.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  DrawScreen(0xFF808080, 0, 0xFF0000FF);
  EXPECT_EQ(ReadBack(), std::vector<uint32_t>(W * H, 0x808080));
  EXPECT_EQ(platform::d3d8::FixedProgramBuilds(), before + 2);
}

}  // namespace
