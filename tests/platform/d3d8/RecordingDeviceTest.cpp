// The shared device logic through the recording backend: locks, draw checks, resources, injected results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d8/Fvf.h"
#include "platform/d3d8/RecordingDevice.h"

namespace {

using platform::cRecordingDevice;

// Drives the Direct3D 8 device on a backend that keeps a record of calls and draws, so results are
// checked as data and no window is needed. The fixture makes the device, a test fills resources
// and draws through it, and the record is then read from that same device through `rec`. Draws
// must sit between BeginScene and EndScene, and later writes to a buffer must not change what a
// recorded draw shows. Failures are injected through a setup that outlives a single device, so the
// fixture resets it first. The last two tests use no device: they check vertex format layouts and
// the version number Direct3DCreate8 accepts.
struct sVertex {
  float x, y, z;
  D3DCOLOR colour;
};
// Must describe sVertex exactly: three floats of position fill bytes 0 to 11 and the diffuse
// colour bytes 12 to 15. Draw passes sizeof(sVertex), 16, as the stride, so a field added to one
// needs its flag in the other.
constexpr DWORD VertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Gives a test a fresh 64x32 device and helpers whose offsets count vertices, not bytes. A test
// that releases the device itself must null `device`, or TearDown releases it a second time.
class RecordingDevice : public ::testing::Test {
 protected:
  // The order matters: results injected by an earlier test are cleared first, because
  // InjectedResults leaves its failures set, and the backend is chosen before Direct3DCreate8
  // makes the object that uses it. An ASSERT that fails here leaves the later pointers null, which
  // TearDown allows for.
  void SetUp() override {
    platform::ResetRecordingSetup();
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // Kept as a member because InjectedResults passes the same parameters to Reset and to a second
    // CreateDevice.
    params = D3DPRESENT_PARAMETERS{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 32;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    // RecordsCallsAsLines depends on this: with an automatic depth buffer the device starts with
    // D3DRS_ZENABLE at D3DZB_TRUE.
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    // Another view of `device`, without a reference of its own to release; it is valid just as
    // long as the device lives.
    rec = platform::AsRecordingDevice(device);
    ASSERT_NE(rec, nullptr);
  }
  // The device goes before the interface that made it, and the OpenGL backend is put back because
  // the choice is process-wide and would carry over into tests run afterwards.
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  }

  // Hands the caller one reference to release. The DEFAULT pool is on purpose for InjectedResults,
  // where such a buffer blocks a reset. A failed creation is reported without stopping the test,
  // and what comes back is then whatever the call left in `vb`.
  IDirect3DVertexBuffer8* MakeBuffer(UINT vertices, DWORD usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC) {
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(vertices * sizeof(sVertex), usage, VertexFvf, D3DPOOL_DEFAULT, &vb), D3D_OK);
    return vb;
  }
  // Writes `count` vertices from vertex `first` on, with the vertex number as x and `colour` as
  // the mark by which ColourOf tells the writes apart. With first 3 and count 3 the lock covers
  // bytes 48 to 95. A failing ASSERT returns from this helper alone, so the calling test goes on.
  static void Fill(IDirect3DVertexBuffer8* vb, UINT first, UINT count, D3DCOLOR colour, DWORD flags,
                   BYTE** where = nullptr) {
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(first * sizeof(sVertex), count * sizeof(sVertex), &data, flags), D3D_OK);
    for (UINT i = 0; i < count; ++i) {
      const sVertex v{float(first + i), 0, 0, colour};
      std::memcpy(data + i * sizeof(sVertex), &v, sizeof v);
    }
    // The address is kept for comparison after the unlock, not for access.
    if (where) *where = data;
    ASSERT_EQ(vb->Unlock(), D3D_OK);
  }
  // `vertex` counts from the start of the draw, not of the buffer. When the record has no such
  // vertex the result is 0xDEAD, which none of the tests uses as a colour, so the comparison fails
  // instead of reading through null.
  static D3DCOLOR ColourOf(const platform::sRecordedDraw& draw, UINT vertex) {
    const uint8_t* v = draw.Vertex(vertex);
    if (!v) return 0xDEAD;
    sVertex out;
    std::memcpy(&out, v, sizeof out);
    return out.colour;
  }
  // Sets format and stream again before the draw, so a test can change either in between. `start`
  // is a vertex number, and the call must come inside a scene or the device refuses it.
  void Draw(IDirect3DVertexBuffer8* vb, UINT start, UINT triangles) {
    device->SetVertexShader(VertexFvf);
    device->SetStreamSource(0, vb, sizeof(sVertex));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, start, triangles), D3D_OK);
  }

  // Owned by the fixture and released in TearDown; `rec` below is borrowed.
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  cRecordingDevice* rec = nullptr;
  D3DPRESENT_PARAMETERS params{};
};

// The same three vertices are filled blue, drawn, discarded, filled green and drawn again. If the
// discard gave back the old block, the first recorded draw would turn green as well.
TEST_F(RecordingDevice, DiscardHandsFreshMemoryAndTheDrawInFlightKeepsItsVertices) {
  IDirect3DVertexBuffer8* vb = MakeBuffer(6);
  BYTE* first = nullptr;
  BYTE* second = nullptr;
  Fill(vb, 0, 3, 0xFF0000FF, 0, &first);
  device->BeginScene();
  Draw(vb, 0, 1);
  Fill(vb, 0, 3, 0xFF00FF00, D3DLOCK_DISCARD, &second);
  Draw(vb, 0, 1);
  device->EndScene();
  // The first block is still used by the recorded draw, so the discard has to return another
  // address.
  EXPECT_NE(first, second);
  ASSERT_EQ(rec->draws.size(), 2u);
  EXPECT_EQ(ColourOf(rec->draws[0], 0), 0xFF0000FFu);
  EXPECT_EQ(ColourOf(rec->draws[1], 0), 0xFF00FF00u);
  vb->Release();
}

// The second fill promises not to touch vertices in use, so it may write beside them in the same
// block: vertices 0 to 2 are drawn first, then 3 to 5 are written and drawn.
TEST_F(RecordingDevice, NoOverwriteWritesIntoTheBlockInFlightWithoutCopying) {
  IDirect3DVertexBuffer8* vb = MakeBuffer(6);
  BYTE* first = nullptr;
  BYTE* second = nullptr;
  Fill(vb, 0, 3, 0xFF0000FF, D3DLOCK_DISCARD, &first);
  device->BeginScene();
  Draw(vb, 0, 1);
  Fill(vb, 3, 3, 0xFF00FF00, D3DLOCK_NOOVERWRITE, &second);
  Draw(vb, 3, 1);
  device->EndScene();
  EXPECT_EQ(second, first + 3 * sizeof(sVertex));  // same block
  ASSERT_EQ(rec->draws.size(), 2u);
  // Both draws refer to one block, which shows that nothing was copied. They still differ at
  // vertex 0, because the second draw starts at 3 and its vertex 0 is the buffer's vertex 3.
  EXPECT_EQ(rec->draws[0].vertices, rec->draws[1].vertices);
  EXPECT_EQ(ColourOf(rec->draws[0], 0), 0xFF0000FFu);
  EXPECT_EQ(ColourOf(rec->draws[1], 0), 0xFF00FF00u);
  vb->Release();
}

// With neither DISCARD nor NOOVERWRITE the caller promises nothing, and here it overwrites the
// very vertices the first draw reads. That draw must keep its blue, whatever the device does to
// keep the two apart. Vertex 2 is checked, the last one of the triangle.
TEST_F(RecordingDevice, PlainLockOfABlockInFlightLeavesTheDrawItsData) {
  IDirect3DVertexBuffer8* vb = MakeBuffer(3, D3DUSAGE_WRITEONLY);
  Fill(vb, 0, 3, 0xFF0000FF, 0);
  device->BeginScene();
  Draw(vb, 0, 1);
  Fill(vb, 0, 3, 0xFF00FF00, 0);
  Draw(vb, 0, 1);
  device->EndScene();
  EXPECT_EQ(ColourOf(rec->draws[0], 2), 0xFF0000FFu);
  EXPECT_EQ(ColourOf(rec->draws[1], 2), 0xFF00FF00u);
  vb->Release();
}

TEST_F(RecordingDevice, RangeLockWritesOnlyItsRange) {
  IDirect3DVertexBuffer8* vb = MakeBuffer(9);
  Fill(vb, 0, 9, 0xFF111111, 0);
  BYTE* whole = nullptr;
  // Size 0 at offset 0 locks the whole buffer; this gives the base address against which the range
  // lock is measured.
  ASSERT_EQ(vb->Lock(0, 0, &whole, D3DLOCK_READONLY), D3D_OK);
  vb->Unlock();
  BYTE* range = nullptr;
  Fill(vb, 3, 3, 0xFF222222, 0, &range);
  EXPECT_EQ(range, whole + 3 * sizeof(sVertex));
  device->BeginScene();
  // Three triangles read all nine vertices, so the colours show both the written range and its
  // untouched neighbours.
  Draw(vb, 0, 3);
  device->EndScene();
  const D3DCOLOR expected[9] = {0xFF111111, 0xFF111111, 0xFF111111, 0xFF222222, 0xFF222222,
                                0xFF222222, 0xFF111111, 0xFF111111, 0xFF111111};
  for (UINT i = 0; i < 9; ++i) EXPECT_EQ(ColourOf(rec->draws[0], i), expected[i]) << i;

  // Ranges past the end and a second lock are refused.
  BYTE* data = nullptr;
  // The buffer holds 9 * 16 = 144 bytes. This range runs from 128 to 160, past the end although it
  // starts inside.
  EXPECT_EQ(vb->Lock(8 * sizeof(sVertex), 2 * sizeof(sVertex), &data, 0), D3DERR_INVALIDCALL);
  // A size of 0 does not excuse the offset: byte 160 lies beyond the 144 of the buffer.
  EXPECT_EQ(vb->Lock(10 * sizeof(sVertex), 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  // Locks do not nest. The refused one must leave the first in place, so exactly one Unlock
  // succeeds after it.
  EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  vb->Release();
}

// Each refusal breaks one bound of the vertex, index or user data, and the accepted calls between
// them show that a refusal does not spoil the device for the next draw.
TEST_F(RecordingDevice, DrawsReadingPastTheirDataAreRefused) {
  IDirect3DVertexBuffer8* vb = MakeBuffer(4);
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  BYTE* data = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
  // Two triangles that use vertices 0 to 3, the whole range of the four-vertex buffer, so a base
  // vertex of 1 is already too much.
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  std::memcpy(data, indices, sizeof indices);
  ib->Unlock();
  device->SetVertexShader(VertexFvf);
  device->SetStreamSource(0, vb, sizeof(sVertex));
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // outside a scene
  device->BeginScene();
  // One triangle from vertex 2 needs vertices 2, 3 and 4, and the last is 3.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL);
  // A strip of two triangles shares an edge and needs four vertices, which just fits.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3D_OK);  // nothing to draw, nothing recorded
  device->SetIndices(ib, 0);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  device->SetIndices(ib, 1);  // the base vertex pushes index 3 past the buffer
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // One triangle from index 4 needs indices 4 to 6, but the index buffer ends at 5.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 1), D3DERR_INVALIDCALL);
  // One texture coordinate pair adds 8 bytes, so a vertex needs 24 while the stream stride is
  // still 16.
  device->SetVertexShader(VertexFvf | D3DFVF_TEX1);  // the stride no longer holds a vertex
  device->SetIndices(ib, 0);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  device->SetVertexShader(VertexFvf);
  const sVertex user[3] = {};
  // Index 5 points past the three vertices the caller declares, so the call must be refused before
  // user memory is read there.
  const uint16_t userIndices[3] = {0, 1, 5};
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, userIndices, D3DFMT_INDEX16, user,
                                           sizeof(sVertex)),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, user, sizeof(sVertex)), D3D_OK);
  device->EndScene();
  // Recorded are the strip, the indexed draw with base vertex 0 and the last user draw, in that
  // order. Refused and empty draws leave no entry, which is why the indexed one is at position 1.
  ASSERT_EQ(rec->draws.size(), 3u);
  EXPECT_EQ(rec->draws[1].call.indexed, true);
  ib->Release();
  vb->Release();
}

// Pins the text form of the record: the method name, then the arguments in order, with states as
// their plain numbers, flags and colours in hex. Clear flags target (1) and depth (2) together
// give 0x3.
TEST_F(RecordingDevice, RecordsCallsAsLines) {
  // Drops what is recorded so far, as the whole list is compared below.
  rec->ClearRecording();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
  const std::vector<std::string> expected = {"SetRenderState 27 1", "SetTextureStageState 1 1 4",
                                             "Clear 0 0x3 0xFF102030 1 0"};
  EXPECT_EQ(rec->calls, expected);
  DWORD value = 0;
  device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, DWORD(D3DZB_TRUE));  // an automatic depth buffer turns depth on
  // By default a stage reads the coordinate set of its own number, so stage 3 answers 3 and not 0.
  device->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value);
  EXPECT_EQ(value, 3u);
  // A state number outside the known range is refused; so is stage 8 below, as the stages run from
  // 0 to 7.
  EXPECT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(4000), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
}

// Walks the device through loss, failed and successful reset, then failing creations. The steps
// build on each other, so their order must stay.
TEST_F(RecordingDevice, InjectedResults) {
  // TestCooperativeLevel takes one entry per call. Present in between reports the loss without
  // using up the second entry, since the next test still answers D3DERR_DEVICENOTRESET.
  platform::RecordingSetup().cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  // A DEFAULT-pool resource alive blocks the reset; once released the reset mends the device.
  IDirect3DVertexBuffer8* vb = MakeBuffer(3);
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  vb->Release();
  // The buffer is gone by now, so this refusal can come from the injected result alone, and the
  // device must still be resettable after it.
  platform::RecordingSetup().resetResult = D3DERR_INVALIDCALL;
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  platform::RecordingSetup().resetResult = D3D_OK;
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

  // Lets one creation through and fails the next.
  platform::RecordingSetup().failCreationAfter = 1;
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  texture->Release();
  EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3DERR_OUTOFVIDEOMEMORY);
  // The pointer still held the released texture before the call, so null shows that a failed
  // creation clears its output.
  EXPECT_EQ(texture, nullptr);

  // The result is stored per creation flag: hardware vertex processing fails while software, not
  // listed, still works. This is the fallback a caller would try.
  platform::RecordingSetup().createDeviceResult[D3DCREATE_HARDWARE_VERTEXPROCESSING] = D3DERR_NOTAVAILABLE;
  IDirect3DDevice8* other = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &other),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &other),
            D3D_OK);
  other->Release();
}

// New buffers and texture levels hold zeros, also where they take memory a released one wrote: small blocks come
// from reused memory, large ones straight from the system.
TEST_F(RecordingDevice, NewBuffersAndLevelsStartZeroed) {
  // Side 8 gives 256 bytes and side 1024 gives 4 MiB, for the buffer and the texture alike: side *
  // side / 4 vertices of 16 bytes equal side * side texels of 4 bytes. The second round can then
  // meet memory the first has written.
  for (const UINT side : {8u, 1024u}) {
    for (int round = 0; round < 2; ++round) {
      IDirect3DVertexBuffer8* vb = MakeBuffer(side * side / 4, D3DUSAGE_WRITEONLY);
      ASSERT_NE(vb, nullptr);
      const UINT bytes = side * side / 4 * sizeof(sVertex);
      BYTE* data = nullptr;
      ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
      EXPECT_EQ(std::count(data, data + bytes, 0), std::ptrdiff_t(bytes)) << side << " round " << round;
      // Dirties the block before it is released, so that reuse without clearing would show up as a
      // wrong count of zeros.
      std::memset(data, 0xAB, bytes);
      vb->Unlock();
      vb->Release();

      IDirect3DTexture8* texture = nullptr;
      ASSERT_EQ(device->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
      D3DLOCKED_RECT level{};
      ASSERT_EQ(texture->LockRect(0, &level, nullptr, 0), D3D_OK);
      const BYTE* bits = static_cast<const BYTE*>(level.pBits);
      EXPECT_EQ(std::count(bits, bits + size_t(side) * side * 4, 0), std::ptrdiff_t(side) * side * 4)
          << side << " round " << round;
      std::memset(level.pBits, 0xCD, size_t(side) * side * 4);
      texture->UnlockRect(0);
      texture->Release();
    }
  }
}

TEST_F(RecordingDevice, TextureLevelsLockAndShareTheTexturesCount) {
  IDirect3DTexture8* texture = nullptr;
  // Level count 0 asks for the full chain: 16x4, 8x2, 4x1, 2x1 and 1x1.
  ASSERT_EQ(device->CreateTexture(16, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 5u);  // 16x4 down to 1x1
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 1u);
  EXPECT_EQ(desc.Size, 16u);
  EXPECT_EQ(texture->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);

  D3DLOCKED_RECT whole{}, part{};
  ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
  EXPECT_EQ(whole.Pitch, 64);
  texture->UnlockRect(0);
  const RECT rect{2, 1, 4, 3};
  ASSERT_EQ(texture->LockRect(0, &part, &rect, 0), D3D_OK);
  // The rectangle starts at x 2, y 1: one row of 64 bytes plus two texels of 4.
  EXPECT_EQ(static_cast<BYTE*>(part.pBits), static_cast<BYTE*>(whole.pBits) + 64 + 8);
  texture->UnlockRect(0);
  const RECT outside{0, 0, 17, 1};
  EXPECT_EQ(texture->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);

  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
  // Texture and level share one count, 2 at this point. The first release leaves 1 and the level's
  // release brings it to 0, so no further release of the texture may follow.
  EXPECT_EQ(texture->Release(), 1u);  // the level holds the texture
  EXPECT_EQ(level->Release(), 0u);

  D3DLOCKED_RECT dxt{};
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
  ASSERT_EQ(texture->LockRect(0, &dxt, nullptr, 0), D3D_OK);
  EXPECT_EQ(dxt.Pitch, 16);  // two 8-byte blocks a row of blocks
  texture->UnlockRect(0);
  texture->Release();
}

TEST_F(RecordingDevice, UpdateTextureAndCopyRectsMoveTheBytes) {
  IDirect3DTexture8* system = nullptr;
  IDirect3DTexture8* video = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &system), D3D_OK);
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &video), D3D_OK);
  D3DLOCKED_RECT locked{};
  system->LockRect(1, &locked, nullptr, 0);
  // Texel i holds its own number in the low bits, so a copied texel tells where it came from. The
  // flat index relies on the 4x4 level having 16-byte rows.
  for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(locked.pBits)[i] = 0xAB000000u + i;
  system->UnlockRect(1);
  ASSERT_EQ(device->UpdateTexture(system, video), D3D_OK);  // level 1 of the source meets level 0
  video->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
  EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[5], 0xAB000005u);
  video->UnlockRect(0);
  // The reverse direction is refused: the source has to be in system memory and the destination in
  // the DEFAULT pool.
  EXPECT_EQ(device->UpdateTexture(video, system), D3DERR_INVALIDCALL);

  IDirect3DSurface8* from = nullptr;
  IDirect3DSurface8* to = nullptr;
  video->GetSurfaceLevel(0, &from);
  ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &to), D3D_OK);
  // Right and bottom are exclusive, so this is two texels in one row: (1,1) and (2,1), numbers 1 *
  // 4 + 1 = 5 and 6. They land at (6,7) and (7,7), the last two of the 8x8 surface.
  const RECT rect{1, 1, 3, 2};
  const POINT at{6, 7};
  ASSERT_EQ(device->CopyRects(from, &rect, 1, to, &at), D3D_OK);
  to->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  const uint32_t* pixels = static_cast<uint32_t*>(locked.pBits);
  EXPECT_EQ(pixels[7 * 8 + 6], 0xAB000005u);
  EXPECT_EQ(pixels[7 * 8 + 7], 0xAB000006u);
  EXPECT_EQ(pixels[7 * 8 + 5], 0u);
  to->UnlockRect();
  // From x 7 the two texels would end at 9, past the width of 8.
  const POINT beyond{7, 7};
  EXPECT_EQ(device->CopyRects(from, &rect, 1, to, &beyond), D3DERR_INVALIDCALL);
  from->Release();
  to->Release();
  system->Release();
  video->Release();
}

TEST_F(RecordingDevice, FrontBufferShowsTheLastPresentedClear) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00336699, 1.0f, 0);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  // Not presented, so this white must not appear in the front buffer.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0);
  IDirect3DSurface8* shot = nullptr;
  ASSERT_EQ(device->CreateImageSurface(64, 32, D3DFMT_A8R8G8B8, &shot), D3D_OK);
  ASSERT_EQ(device->GetFrontBuffer(shot), D3D_OK);
  D3DLOCKED_RECT locked{};
  shot->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  // The last of the 64 * 32 pixels, to show the clear reached the far corner. The alpha reads FF
  // although the clear gave 00, as the back buffer format has no alpha.
  EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[64 * 31 + 63], 0xFF336699u);
  shot->UnlockRect();
  shot->Release();
}

TEST_F(RecordingDevice, BoundResourcesStayAliveUntilUnbound) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  device->SetTexture(0, texture);
  // The binding holds a reference of its own, so the caller's release leaves 1 and the texture
  // lives on.
  EXPECT_EQ(texture->Release(), 1u);
  device->SetTexture(0, nullptr);  // the last reference goes here
  // A resource that outlives its device is orphaned, not dangling.
  IDirect3DVertexBuffer8* vb = MakeBuffer(3);
  device->Release();
  // Keeps TearDown from releasing the device again; `rec` must not be used from here on either.
  device = nullptr;
  BYTE* data = nullptr;
  // The buffer object is still there to answer, but refuses the lock, and can be released as
  // usual.
  EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  vb->Release();
}

// Only the lockable depth format can be locked; the others have no memory layout to hand out.
TEST_F(RecordingDevice, OnlyTheLockableDepthFormatLocks) {
  const struct {
    D3DFORMAT format;
    HRESULT lock;
  } cases[] = {{D3DFMT_D16_LOCKABLE, D3D_OK}, {D3DFMT_D16, D3DERR_INVALIDCALL},  {D3DFMT_D15S1, D3DERR_INVALIDCALL},
               {D3DFMT_D24S8, D3DERR_INVALIDCALL}, {D3DFMT_D24X8, D3DERR_INVALIDCALL}, {D3DFMT_D32, D3DERR_INVALIDCALL}};
  for (const auto& c : cases) {
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 4, c.format, D3DMULTISAMPLE_NONE, &depth), D3D_OK) << c.format;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), c.lock) << c.format;
    if (c.lock == D3D_OK) {
      // Eight depth values of two bytes make a row.
      EXPECT_EQ(locked.Pitch, 16);
      EXPECT_EQ(depth->UnlockRect(), D3D_OK);
    }
    depth->Release();
  }
}

// Checks offsets and size worked out from the format flags, with -1 for a part the vertex does not
// have. The offsets follow the fixed order of parts: position, blend weights, normal, diffuse,
// specular, texture coordinates.
TEST(Fvf, LayoutsOfTheFormatsInUse) {
  struct sCase {
    DWORD fvf;
    UINT size;
    int diffuse, specular, texCount, tex0, normal;
  };
  // In the second case the four-float position takes 16 bytes, so diffuse is at 16, the
  // coordinates at 20 and the end at 28. In the blended case position and four 4-byte blend values
  // end at 28, the normal runs to 40 and the coordinates to 48.
  const sCase cases[] = {
      {D3DFVF_XYZ, 12, -1, -1, 0, 0, -1},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28, 16, -1, 1, 20, -1},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32, -1, -1, 1, 24, 12},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, 36, 12, 16, 2, 20, -1},
      {D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1, 48, -1, -1, 1, 40, 28},
      {D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), 24, -1, -1, 1, 12, -1},
  };
  for (const sCase& c : cases) {
    platform::d3d8::sFvfLayout layout;
    ASSERT_TRUE(platform::d3d8::FvfLayout(c.fvf, &layout)) << std::hex << c.fvf;
    EXPECT_EQ(layout.size, c.size) << std::hex << c.fvf;
    EXPECT_EQ(layout.diffuseOffset, c.diffuse) << std::hex << c.fvf;
    EXPECT_EQ(layout.specularOffset, c.specular) << std::hex << c.fvf;
    EXPECT_EQ(layout.texCount, c.texCount) << std::hex << c.fvf;
    // Without texture coordinates there is no first offset to check; the 0 in the table is a
    // filler.
    if (c.texCount) {
      EXPECT_EQ(layout.texOffset[0], c.tex0) << std::hex << c.fvf;
    }
    EXPECT_EQ(layout.normalOffset, c.normal) << std::hex << c.fvf;
  }
  platform::d3d8::sFvfLayout layout;
  // Refused for want of a position. The next has 9 in the texture count field, one more than the
  // eight sets a vertex may carry.
  EXPECT_FALSE(platform::d3d8::FvfLayout(D3DFVF_DIFFUSE, &layout));
  EXPECT_FALSE(platform::d3d8::FvfLayout(D3DFVF_XYZ | 0x900, &layout));
}

// Any object returned here would mean the version went unchecked. The fixture is not used, so the
// test picks the backend and puts it back itself.
TEST(Direct3DCreate8, OnlyTheKnownVersion) {
  platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
  platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
}

}  // namespace
