// Frames, statistics, transforms, viewports, projection, the frustum, lights, fog, the shader cache and render
// targets, on the recording device.
#include <cmath>
#include <filesystem>

#include "Graphics_Engine/Frustum.h"
#include "platform/d3d8/ImageWriter.h"
#include "platform/d3d8/ShaderTokens.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

// The four channels all differ, so a swapped pair would show in the packed clear colour: red 0x10,
// green 0x20, blue 0xC0 and alpha 0xFF must come out as 0xFF1020C0.
constexpr sColor Blue{0x10, 0x20, 0xC0, 0xFF};

// SetupViewport takes near, far and aspect before the angle, while this helper takes the angle
// first. The aspect is passed on as given and need not match the fixed 800 x 600 rectangle, so a
// test can ask for an aspect of 1 and expect equal x and y scales.
cViewport Perspective(float fovDegrees, float aspect, float n, float f) {
  cViewport v;
  v.Init();
  v.SetupViewport(n, f, aspect, fovDegrees, 0, 0, 800, 600);
  return v;
}

TEST_F(RenderTest, FramesClearPresentAndCount) {
  StartDisplay();
  // Setting up the display records a clear of its own, so the recording is emptied before the
  // calls of this frame are compared.
  rec->calls.clear();
  ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, Blue, 1.0f, 0), CR_OK);
  render->CountPrimitives(300);
  render->CountPrimitives(200);
  EXPECT_EQ(render->EndFrame(), CR_OK);
  EXPECT_EQ(render->ShowFrame(), CR_OK);
  // 0x7 is target 1, depth 2 and stencil 4 together.
  EXPECT_EQ(Calls("Clear"), std::vector<std::string>{"Clear 0 0x7 0xFF1020C0 1 0"});
  EXPECT_EQ(rec->presents, 1);
  ASSERT_EQ(render->BeginFrame(CLEAR_TARGET, Blue, 1.0f, 0), CR_OK);
  render->CountPrimitives(100);
  render->EndFrame();
  EXPECT_EQ(render->GetMaxTPF(), 600);  // the frame counter runs on until GetTPF reads it
  // The first frame ended with 300 + 200 = 500 on the counter and the second with 500 + 100 = 600,
  // so the minimum comes from the first and the maximum from the second.
  EXPECT_EQ(render->GetMinTPF(), 500);
  EXPECT_EQ(render->GetTPF(), 600);
  // Reading takes the count and sets it back to zero, so a second read without a frame in between
  // gives nothing. GetFrames behaves the same way below.
  EXPECT_EQ(render->GetTPF(), 0);
  // Three CountPrimitives calls make three batches, however many primitives each one reports.
  EXPECT_EQ(render->GetBatches(), 3);
  EXPECT_EQ(render->GetFrames(), 2);
  EXPECT_EQ(render->GetFrames(), 0);
  render->ResetStat();
  // After a reset the minimum starts high, so that a later and smaller frame count can lower it.
  EXPECT_EQ(render->GetMinTPF(), 1000000);
  // Nobody reads the counts on a dedicated server: hours of frames leave them at their largest value.
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(render->BeginFrame(0, Blue, 1.0f, 0), CR_OK);
    // The amount is 2^30. Two frames add up to 2^31, one more than an int holds, so the sum has to
    // stop at the limit in the second frame, and the third shows that it stays there instead of
    // wrapping to a negative number.
    render->CountPrimitives(std::numeric_limits<int>::max() / 2 + 1);
    render->EndFrame();
  }
  EXPECT_EQ(render->GetMaxTPF(), std::numeric_limits<int>::max());
  EXPECT_EQ(render->GetTPF(), std::numeric_limits<int>::max());
  render->ResetStat();
  // A fast frame clears only when asked to.
  rec->calls.clear();
  render->FastBeginFrame(0, Blue, 1.0f, 0);
  render->EndFrame();
  EXPECT_TRUE(Calls("Clear").empty());
}

TEST_F(RenderTest, ProjectionCarriesTilesAndBias) {
  StartDisplay();
  // With near 1 and far 101 the depth scale is 101 / (101 - 1) = 1.01 and the offset is -1.01. A
  // point at z 1 gets depth 0, and one at z 101 gets (102.01 - 1.01) / 101 = 1.
  cViewport v = Perspective(90.0f, 1.0f, 1.0f, 101.0f);
  render->SetViewport(&v);
  cMatrix p, biased;
  render->GetProjectionMatrix(&p);
  render->GetBiasedProjectionMatrix(&biased);
  // Half of 90 degrees is 45, whose cotangent is 1, and an aspect of 1 leaves the x scale equal to
  // the y scale.
  EXPECT_NEAR(p.m[0], 1.0f, 1e-6);
  EXPECT_NEAR(p.m[5], 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(p.m[10], 101.0f / 100.0f);
  // This element copies the view depth into w, which the perspective divide then uses. With a zero
  // in the last element, w is the depth alone.
  EXPECT_EQ(p.m[11], 1.0f);
  EXPECT_FLOAT_EQ(p.m[14], -101.0f / 100.0f);
  EXPECT_EQ(p.m[15], 0.0f);
  // The bias moves both near and far out by 0.0001 before the usual formula, so the offset below
  // is the new scale times the shifted near distance of 1.0001.
  const float q = (101.0f + 0.0001f) / ((101.0f + 0.0001f) - (1.0f + 0.0001f));
  EXPECT_FLOAT_EQ(biased.m[10], q);
  EXPECT_FLOAT_EQ(biased.m[14], -q * 1.0001f);

  // Tile (1, 0) of 2 x 3: enlarged by the tile counts and shifted onto that tile.
  render->StartTileScreenshot(2, 3);
  render->SetTileXY(1, 0);
  // The projection is built again after the tile is chosen, and the matrix read next has to show
  // that tile.
  render->SetProjectionMatrix(0.0f);
  render->GetProjectionMatrix(&p);
  EXPECT_NEAR(p.m[0], 2.0f, 1e-6);
  EXPECT_NEAR(p.m[5], 3.0f, 1e-6);
  // After the divide, x becomes 2x - 1, so the right half from 0 to 1 fills the whole range from
  // -1 to 1. In the same way y becomes 3y + 2, which spreads the lowest third, -1 to -1/3, over
  // the full height.
  EXPECT_EQ(p.m[8], -1.0f);
  EXPECT_EQ(p.m[9], 2.0f);
  // Saving ends the tiled mode even when it is given null: the projection built after it has no
  // shift left.
  render->SaveTileScreenshot(nullptr);
  render->SetProjectionMatrix(0.0f);
  render->GetProjectionMatrix(&p);
  EXPECT_EQ(p.m[8], 0.0f);
  EXPECT_EQ(p.m[9], 0.0f);
}

TEST_F(RenderTest, SameViewportOnlySetsTheViewAgain) {
  StartDisplay();
  cViewport v = Perspective(60.0f, 1.333f, 0.5f, 500.0f);
  rec->calls.clear();
  render->SetViewport(&v);
  EXPECT_EQ(Calls("SetViewport").size(), 1u);  // the first one always applies
  // Transform 3 is the projection and transform 2 the view, as Direct3D numbers them.
  EXPECT_EQ(Calls("SetTransform 3").size(), 1u);
  EXPECT_EQ(Calls("SetTransform 2").size(), 1u);
  rec->calls.clear();
  // A new position changes the view matrix but neither the projection nor the screen rectangle, so
  // a single transform is expected.
  v.SetPos(cVector(1, 2, 3));
  render->SetViewport(&v);
  EXPECT_TRUE(Calls("SetViewport").empty());
  EXPECT_TRUE(Calls("SetTransform 3").empty());
  EXPECT_EQ(Calls("SetTransform 2").size(), 1u);
  EXPECT_EQ(render->GetCameraPos(), cVector(1, 2, 3));
  // A post-multiplier or another orthographic scale applies the projection again, not the device viewport.
  cMatrix post;
  post.Ident();
  rec->calls.clear();
  // The matrix is an identity and would change no value, yet passing one is enough to have the
  // projection set again.
  render->SetViewport(&v, 1.0f, &post);
  EXPECT_EQ(Calls("SetTransform 3").size(), 1u);
  EXPECT_TRUE(Calls("SetViewport").empty());
  v.SetOrtho(1);
  // This call brings in the orthographic projection and is not checked. It makes 10 the current
  // scale, so that the repeat below can be expected to set no projection.
  render->SetViewport(&v, 10.0f);
  rec->calls.clear();
  render->SetViewport(&v, 10.0f);
  EXPECT_TRUE(Calls("SetTransform 3").empty());
  render->SetViewport(&v, 20.0f);
  EXPECT_EQ(Calls("SetTransform 3").size(), 1u);
  cMatrix p;
  render->GetProjectionMatrix(&p);
  // The scale is the visible height: 2 / 20 = 0.1 vertically, and with a width of 1.333 * 20 =
  // 26.66 about 0.075 horizontally.
  EXPECT_FLOAT_EQ(p.m[5], 2.0f / 20.0f);
  EXPECT_FLOAT_EQ(p.m[0], 2.0f / (1.333f * 20.0f));
}

TEST_F(RenderTest, ProjectAndFrustumFollowViewAndProjection) {
  StartDisplay();
  cViewport v = Perspective(90.0f, 1.0f, 1.0f, 100.0f);
  v.SetPos(cVector(0, 0, 0));
  v.SetTarget(cVector(0, 0, 1));
  render->SetViewport(&v);
  float invW = 0;
  // At 90 degrees and an aspect of 1 the result is x and y divided by the depth: 5 / 10 = 0.5 and
  // -2.5 / 10 = -0.25. The inverse of w is 1 / 10.
  const cVector p = render->Project(cVector(5, -2.5f, 10), &invW);
  EXPECT_NEAR(p.x, 0.5f, 1e-5);
  EXPECT_NEAR(p.y, -0.25f, 1e-5);
  EXPECT_NEAR(invW, 0.1f, 1e-6);
  sFrustrum frustum;
  render->MakeFrustrum(&frustum);
  const cPlane* planes = frustum.planes;
  // Near and far planes lie at z 1 and 100; every plane keeps the inside on one side.
  EXPECT_NEAR(std::fabs(planes[0].DistanceToPoint(cVector(3, 4, 1))), 0.0f, 1e-3);
  EXPECT_NEAR(std::fabs(planes[1].DistanceToPoint(cVector(-7, 2, 100))), 0.0f, 1e-2);
  const cVector inside(0, 0, 50);
  // At depth 50 the 90-degree view reaches 50 units to each side, so 60 lies outside one side
  // plane and inside the other five. The points at 0.5 and 150 lie on the view axis, where just
  // the near or the far plane can reject them.
  const cVector outside[] = {{0, 0, 0.5f}, {0, 0, 150}, {-60, 0, 50}, {60, 0, 50}, {0, 60, 50}, {0, -60, 50}};
  // Near, far, left, right, top, bottom, in that order, each with the inside on its positive side: plane i alone
  // puts outside point i on its negative side.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(planes[i].DistanceToPoint(inside), 0.0f);
    for (int o = 0; o < 6; ++o) EXPECT_EQ(planes[i].DistanceToPoint(outside[o]) < 0, o == i) << o;
  }
  cMatrix face;
  // Cube faces are numbered 0 to 5, so 6 is refused through the return value.
  EXPECT_FALSE(render->GetCubeMapViewMatrix(6, cVector(0, 0, 0), &face));
  ASSERT_TRUE(render->GetCubeMapViewMatrix(2, cVector(0, 0, 0), &face));
  cVector up(0, 1, 0);
  up.Rotate_w0(face);
  EXPECT_NEAR(up.z, 1.0f, 1e-6);  // looking up, world +y is the view's forward axis
}

TEST_F(RenderTest, LightsNeedADirectionAndAValidSlot) {
  StartDisplay();
  rec->calls.clear();
  // A zero vector has no direction to normalise, so no light may be set from it. The next call has
  // a good direction but a slot number that is too high.
  render->SetupDirectionalLight(cVector(0, 0, 0), 1, 1, 1, 1, 1, 1, 1, 1, 1);
  render->SetDiffuseLight(8, cVector(0, -1, 0), 1, 1, 1);
  EXPECT_TRUE(Calls("SetLight").empty());
  // Colours are given on a scale up to 65535, so 32767.5 becomes 0.5. The direction is normalised
  // from -2 to -1, and the light's position is that unit direction times 2048.
  render->SetDiffuseLight(2, cVector(0, -2, 0), 65535, 0, 32767.5f);
  ASSERT_TRUE(render->GetLightEnable(2));
  const D3DLIGHT8* light = render->GetLight(2);
  EXPECT_EQ(light->Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light->Range, 5000.0f);
  EXPECT_FLOAT_EQ(light->Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(light->Diffuse.b, 0.5f);
  EXPECT_FLOAT_EQ(light->Direction.y, -1.0f);
  EXPECT_FLOAT_EQ(light->Position.y, -2048.0f);
  render->SetupDirectionalLight(cVector(1, 0, 0), 1, 1, 1, 1, 1, 1, 1, 1, 1);
  // The recording runs from the start of the test, so the count includes the enabling of slot 2 as
  // well as what SetupDirectionalLight adds.
  EXPECT_EQ(Calls("LightEnable").size(), 1u + 1u + 5u);
  render->LightOff();
  EXPECT_FALSE(render->GetLightEnable(2));
  ASSERT_EQ(render->BeginFrame(0, Blue, 1.0f, 0), CR_OK);
  render->EndFrame();
}

TEST_F(RenderTest, VertexShadersTakeTheFogOver) {
  // Without vertex shaders in hardware the device is a mixed one, which switches to software vertex processing.
  platform::RecordingSetup().adapters[0].caps.VertexShaderVersion = 0;
  StartDisplay();
  const std::string fogEnable = "SetRenderState " + std::to_string(D3DRS_FOGENABLE);
  render->SetFogType(3);
  render->SetFogStart(10.0f);
  rec->calls.clear();
  render->UseVertexShader(true);
  EXPECT_EQ(Calls(fogEnable), std::vector<std::string>{fogEnable + " 0"});
  EXPECT_EQ(Calls("SetRenderState " + std::to_string(D3DRS_SOFTWAREVERTEXPROCESSING)).size(), 1u);  // mixed device
  // This state holds the bits of a float, and 0.0f has none set, so it reads as 0. The start of 10
  // set above must not stay on the device while a vertex shader is in use.
  EXPECT_EQ(Calls("SetRenderState " + std::to_string(D3DRS_FOGSTART)), std::vector<std::string>{"SetRenderState 36 0"});
  // The type changes while vertex shaders are on. Leaving them must switch fog back on with the
  // new type: type 2 arrives as table mode 3, linear, so the two numberings are not the same.
  render->SetFogType(2);
  rec->calls.clear();
  render->UseVertexShader(false);
  EXPECT_EQ(Calls(fogEnable), std::vector<std::string>{fogEnable + " 1"});
  EXPECT_EQ(Calls("SetRenderState " + std::to_string(D3DRS_FOGTABLEMODE)),
            std::vector<std::string>{"SetRenderState 35 3"});
  EXPECT_EQ(render->GetCurrentVertexShader(), 0u);
}

// The tokens are written as raw four-byte values, with the length given because they contain zero
// bytes. No end token is added, so a test can write a stream that is cut short.
void WriteShader(const std::string& name, std::vector<DWORD> tokens) {
  test::WriteFile(name, std::string(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4));
}

TEST_F(RenderTest, ShaderCacheLoadsOnceAndSurvivesAReset) {
  D3DCAPS8& caps = platform::RecordingSetup().adapters[0].caps;
  caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
  std::filesystem::create_directories("Shaders");
  // Written before the display starts, because set-up loads this shader and it takes entry 0 of
  // the cache. The detail version is left out on purpose, to get the log line checked below.
  WriteShader("Shaders/lightmap.pso", {D3DPS_VERSION(1, 1), 0x0000FFFF});
  WriteShader("skin.vso", {D3DVS_VERSION(1, 1), 0x0000FFFF});
  WriteShader("broken.vso", {D3DVS_VERSION(1, 1), 0x12345678});
  StartDisplay();
  EXPECT_TRUE(Logged("***\tShaders/DetailLightmap.pso PSH file not found!"));
  EXPECT_EQ(render->shaderCount, 1);  // the lightmap shader
  const DWORD skin = render->LoadVertexShader(VF_POSITION | VF_NORMAL, "skin.vso");
  EXPECT_NE(skin, 0u);
  EXPECT_EQ(render->LoadVertexShader(VF_POSITION, "skin.vso"), skin);  // by name, whatever the format
  EXPECT_EQ(render->LoadVertexShader(VF_POSITION, "missing.vso"), 0u);
  EXPECT_TRUE(Logged("***\tmissing.vso VSO file not found!"));
  EXPECT_EQ(render->LoadVertexShader(VF_POSITION, "broken.vso"), 0u);
  EXPECT_TRUE(Logged("***\tVSO error! CreateVertexShader broken.vso"));
  // A shader that fails to load leaves no entry behind, so skin.vso sits at index 1, right after
  // the lightmap shader.
  EXPECT_EQ(render->SearchShader("broken.vso"), -1);
  EXPECT_EQ(render->LoadVertexShader(VF_POSITION, "skin.txt"), 0u);
  EXPECT_EQ(render->SearchShader("skin.vso"), 1);

  rec->calls.clear();
  // Invalidating empties the table, yet the names are kept somewhere to restore from: afterwards
  // both shaders are made again, one of each kind.
  render->InvalidateShaders();
  EXPECT_EQ(render->shaderCount, 0);
  render->RestoreShaders();
  EXPECT_EQ(render->shaderCount, 2);
  EXPECT_EQ(Calls("CreateVertexShader").size(), 1u);
  EXPECT_EQ(Calls("CreatePixelShader").size(), 1u);
  // The shaders made before are deleted, not left on the device with every reset.
  char deleted[32];
  std::snprintf(deleted, sizeof deleted, "DeleteVertexShader 0x%X", unsigned(skin));
  EXPECT_EQ(Calls("DeleteVertexShader"), std::vector<std::string>{deleted});
  EXPECT_EQ(Calls("DeletePixelShader").size(), 1u);

  // The cache is fixed: the 65th shader is refused, not written past the table.
  for (int i = 0; i < 70; ++i) {
    const std::string name = "s" + std::to_string(i) + ".pso";
    WriteShader(name, {D3DPS_VERSION(1, 1), 0x0000FFFF});
    const DWORD h = render->LoadPixelShader(name.c_str());
    // Two of the 64 entries are taken by the lightmap and skin shaders, which leaves 62. Numbers 0
    // to 61 get a handle, and 62 to 69 get 0.
    EXPECT_EQ(h != 0, i < 62) << name;
  }
  EXPECT_EQ(render->shaderCount, 64);
}

TEST_F(RenderTest, ShaderTextIsAssembledAndDamagedTokensAreRefused) {
  test::WriteFile("skin.vsh", "vs.1.1\n; packed indices arrive as a colour\nmul r0, v2.zyxw, c4.w\n"
                              "mov a0.x, r0.x\ndp4 oPos.x, v0, c[a0.x + 22]\nmov oPos.yzw, v0\nmov oD0, v5\n");
  test::WriteFile("tint.psh", "ps.1.4\ntexld r0, t0\nmul r0, r0, v0\n");
  test::WriteFile("typo.vsh", "vs.1.1\nmov oPos, v0\nmvo oD0, v5\n");
  // A whole stream, then its first half: the end token left in memory by the first must not complete the second.
  const std::vector<DWORD> whole = {D3DVS_VERSION(1, 1), D3DSIO_MOV, 0x800F0000 | (D3DSPR_RASTOUT << 28),
                                    0x80E40000 | (D3DSPR_INPUT << 28), D3DVS_END()};
  WriteShader("whole.vso", whole);
  // Three of the five tokens remain: version, instruction and destination. The source and the end
  // token are gone.
  WriteShader("cut.vso", {whole.begin(), whole.begin() + 3});
  StartDisplay();
  rec->calls.clear();

  // The format supplies the registers the text reads: position in v0, blend indices in v2 and the
  // diffuse colour in v5.
  const u32 skinned = VF_BLEND4 | VF_LASTBETA_UBYTE4 | VF_NORMAL | VF_DIFFUSE | VF_TEX1;
  EXPECT_NE(render->LoadVertexShader(skinned, "skin.vsh"), 0u);
  EXPECT_NE(render->LoadPixelShader("tint.psh"), 0u);
  EXPECT_EQ(Calls("CreateVertexShader").size(), 1u);
  EXPECT_EQ(Calls("CreatePixelShader").size(), 1u);

  EXPECT_EQ(render->LoadVertexShader(VF_POSITION | VF_DIFFUSE, "typo.vsh"), 0u);
  EXPECT_NE(Log().find("***\ttypo.vsh: line 3"), std::string::npos) << Log();
  EXPECT_TRUE(Logged("***\tVSH error! CreateVertexShader typo.vsh"));

  // The whole stream has to be loaded before the cut one. In the other order there would be no
  // earlier end token in memory to find.
  EXPECT_NE(render->LoadVertexShader(VF_POSITION, "whole.vso"), 0u);
  rec->calls.clear();
  EXPECT_EQ(render->LoadVertexShader(VF_POSITION, "cut.vso"), 0u);
  EXPECT_TRUE(Logged("***\tcut.vso: damaged shader tokens"));
  EXPECT_TRUE(Logged("***\tVSO error! CreateVertexShader cut.vso"));
  // The damaged stream is turned down before the device is asked to create anything.
  EXPECT_TRUE(Calls("CreateVertexShader").empty());
  EXPECT_EQ(render->SearchShader("cut.vso"), -1);
  EXPECT_EQ(render->SearchShader("typo.vsh"), -1);
}

TEST_F(RenderTest, RenderToTextureReportsFailureAsFailure) {
  StartDisplay();
  EXPECT_FALSE(render->RenderToTexture(nullptr, 0));
  // A texture from a file is no render target.
  test::WriteFile(dir.File("plain.tga"), [] {
    const auto bytes = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
    return std::string(bytes.begin(), bytes.end());
  }());
  sTexture* plain = render->LoadTexture("plain.tga", 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(render->RenderToTexture(plain, 0));

  sTexture* own = render->MakeRenderTexture("own", 64, 64, false, true);
  sTexture* none = render->MakeRenderTexture("none", 64, 64, false, false);
  // This texture borrows the depth surface of "own", which therefore has to be made before it.
  sTexture* shared = render->MakeRenderTexture("shared", 64, 64, false, false, own);
  sTexture* depth = render->MakeRenderTexture("depth", 64, 64, false, false, nullptr, true);
  sTexture* cube = render->MakeRenderCubeMap("cube", 32, false);
  ASSERT_TRUE(own && none && shared && depth && cube);
  struct sCase {
    sTexture* texture;
    int face;
    IDirect3DSurface8* depth;
  };
  // Each case pairs a target with the depth surface the device must be given. A texture without
  // one must pass null, not keep whatever was bound before, and face 5 is the last of a cube.
  const sCase cases[] = {{own, 0, own->depthSurface},       {none, 0, nullptr},
                         {shared, 0, own->depthSurface},    {depth, 0, depth->depthSurface},
                         {cube, 5, cube->depthSurface}};
  for (const sCase& c : cases) {
    rec->calls.clear();
    render->PushBackBuffer();
    EXPECT_TRUE(render->RenderToTexture(c.texture, c.face)) << c.texture->name;
    // Collected before the back buffer is put back, so that calls recorded by PopBackBuffer cannot
    // be taken for the one under test.
    const auto set = Calls("SetRenderTarget");
    ASSERT_FALSE(set.empty());
    char expected[64];
    std::snprintf(expected, sizeof expected, " %p", static_cast<void*>(c.depth));
    EXPECT_NE(set.front().find(expected), std::string::npos) << c.texture->name << ": " << set.front();
    render->PopBackBuffer();
  }
  render->PushBackBuffer();
  EXPECT_FALSE(render->RenderToTexture(cube, 6));
  render->PopBackBuffer();

  // A depth surface smaller than the colour surface: the device refuses it.
  sTexture* small = render->MakeRenderTexture("small", 16, 16, false, true);
  ASSERT_NE(small, nullptr);
  // Creating the texture succeeds. The mismatch of 16 x 16 against 64 x 64 shows when it is made
  // the render target, and there it must be returned as false and logged.
  sTexture* mismatched = render->MakeRenderTexture("mismatched", 64, 64, false, false, small);
  ASSERT_NE(mismatched, nullptr);
  render->PushBackBuffer();
  EXPECT_FALSE(render->RenderToTexture(mismatched, 0));
  EXPECT_TRUE(Logged("RenderToTexture ERROR!"));
  render->PopBackBuffer();
}

}  // namespace
