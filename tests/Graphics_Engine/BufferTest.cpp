// Vertex formats and the vertex and index pools on the recording device.
#include <gtest/gtest.h>

#include <set>

#include "Graphics_Engine/IBufferManager.h"
#include "Graphics_Engine/VBufferManager.h"
#include "kernel/Log.h"
#include "platform/d3d8/RecordingDevice.h"
#include "tests/common/TestCommon.h"

namespace {

TEST(VertexFormat, BitsConvertToDeviceFormatsAndStrides) {
  const struct {
    u32 bits;
    u32 fvf;
    u32 stride;
  } cases[] = {
      {VF_POSITION | VF_NORMAL | VF_TEX1, 0x112, 32},
      {VF_BLEND4 | VF_LASTBETA_UBYTE4 | VF_NORMAL | VF_TEX1,
       D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1, 48},
      // Four blend slots: the stride matches the device's layout with or without the packed indices.
      {VF_BLEND4, D3DFVF_XYZB4, 28},
      {VF_TRANSFORMED | VF_DIFFUSE | VF_TEX1, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
      {VF_POSITION | VF_TRANSFORMED, D3DFVF_XYZRHW, 16},
      {VF_POSITION | VF_DIFFUSE | VF_SPECULAR | VF_TEX2, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2,
       36},
      {VF_POSITION | VF_TEX7, D3DFVF_XYZ | D3DFVF_TEX7, 68},
      {VF_INDEX16, 101, 0},
      {VF_INDEX32, 102, 0},
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(ConvertVertexFormat(c.bits), c.fvf);
    EXPECT_EQ(VertexFormatStride(c.bits), c.stride);
  }
}

class BufferPools : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    platform::ResetRecordingSetup();
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 32;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    rec = platform::AsRecordingDevice(device);
    vb.Init(device);
    ib.Init(device);
  }
  void TearDown() override {
    // Whatever a test left is given back before the managers close.
    for (cVBuffer* b : vertexArrays) vb.Delete(b);
    for (cIBuffer* b : indexArrays) ib.Delete(b);
    vb.Done();
    ib.Done();
    device->Release();
    d3d->Release();
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  }
  cVBuffer* V(u32 format, int count, bool dynamic, bool software) {
    cVBuffer* b = vb.Create(format, count, dynamic, software);
    if (b) vertexArrays.insert(b);
    return b;
  }
  cIBuffer* I(u32 format, int count, bool dynamic, bool software) {
    cIBuffer* b = ib.Create(format, count, dynamic, software);
    if (b) indexArrays.insert(b);
    return b;
  }
  void DeleteV(cVBuffer* b) {
    vertexArrays.erase(b);
    vb.Delete(b);
  }
  void DeleteI(cIBuffer* b) {
    indexArrays.erase(b);
    ib.Delete(b);
  }
  std::set<cVBuffer*> vertexArrays;
  std::set<cIBuffer*> indexArrays;
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& line : rec->calls) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  test::cTempDir dir;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  platform::cRecordingDevice* rec = nullptr;
  cVBufferManager vb;
  cIBufferManager ib;
};

constexpr u32 Format32 = VF_POSITION | VF_NORMAL | VF_TEX1;  // 32 bytes

TEST_F(BufferPools, StaticPoolsHoldHalfAMegabyteOrTheRequest) {
  cVBuffer* a = V(Format32, 100, false, false);
  cVBuffer* b = V(Format32, 100, false, false);
  EXPECT_EQ(a->start, 0);
  EXPECT_EQ(b->start, 100);
  EXPECT_EQ(a->pool, b->pool);
  EXPECT_EQ(a->pool->capacity, 16384);
  EXPECT_EQ(a->pool->free, 16384 - 200);
  EXPECT_EQ(a->stride, 32u);
  cVBuffer* big = V(Format32, 20000, false, false);
  EXPECT_NE(big->pool, a->pool);
  EXPECT_EQ(big->pool->capacity, 20000);
  EXPECT_EQ(vb.GetPoolNumber(), 2);
  // Managed, write-only, no clipping.
  EXPECT_EQ(Count("CreateVertexBuffer 524288 0x28 0x112 1"), 1);
  cIBuffer* indices = I(VF_INDEX16, 10, false, false);
  cIBuffer* wide = I(VF_INDEX32, 10, false, false);
  EXPECT_EQ(indices->pool->capacity, 65536);
  EXPECT_EQ(wide->pool->capacity, 32768);
  EXPECT_NE(indices->pool, wide->pool);
}

TEST_F(BufferPools, StaticRangesTakeTheFirstGapThatFitsAndGiveSpaceBack) {
  cVBuffer* r[6];
  const int counts[] = {5, 5, 10, 20, 10, 30};  // 0..4, 5..9, 10..19, 20..39, 40..49, 50..79
  for (int i = 0; i < 6; ++i) r[i] = V(Format32, counts[i], false, false);
  const int freeBefore = r[0]->pool->free;
  DeleteV(r[1]);
  DeleteV(r[3]);
  DeleteV(r[5]);
  // Freed space counts again.
  EXPECT_EQ(r[0]->pool->free, freeBefore + 55);
  cVBuffer* fit = V(Format32, 15, false, false);
  EXPECT_EQ(fit->start, 20);
  cVBuffer* small = V(Format32, 5, false, false);
  EXPECT_EQ(small->start, 5);
  cVBuffer* after = V(Format32, 25, false, false);
  EXPECT_EQ(after->start, 50);
}

TEST_F(BufferPools, FragmentedFreeSpaceNeverPlacesARangePastTheEnd) {
  cVBuffer* a = V(Format32, 8000, false, false);
  cVBuffer* b = V(Format32, 8000, false, false);
  cVBuffer* tail = V(Format32, 384, false, false);  // the pool is full
  DeleteV(a);
  DeleteV(tail);
  // 8384 free in all, but 8000 at the front and 384 at the end: 8100 does not fit this pool.
  EXPECT_EQ(b->pool->free, 8384);
  cVBuffer* c = V(Format32, 8100, false, false);
  EXPECT_NE(c->pool, b->pool);
  EXPECT_EQ(c->start, 0);
}

TEST_F(BufferPools, KeysKeepFormatsDynamicAndSoftwareApart) {
  cVBuffer* plain = V(VF_POSITION | VF_DIFFUSE, 10, false, false);
  cVBuffer* specular = V(VF_POSITION | VF_DIFFUSE | VF_SPECULAR, 10, false, false);
  cVBuffer* dynamic = V(VF_POSITION | VF_DIFFUSE, 10, true, false);
  cVBuffer* software = V(VF_POSITION | VF_DIFFUSE, 10, false, true);
  EXPECT_NE(plain->pool, specular->pool);
  EXPECT_NE(plain->pool, dynamic->pool);
  EXPECT_NE(plain->pool, software->pool);
  EXPECT_EQ(Count("CreateVertexBuffer"), 4);
  // Dynamic: default pool after dropping managed memory; software processing says so in the usage.
  EXPECT_EQ(Count("ResourceManagerDiscardBytes 0"), 1);
  EXPECT_EQ(Count("CreateVertexBuffer 160 0x228 0x42 0"), 1);
  EXPECT_EQ(Count("CreateVertexBuffer 524288 0x38 0x42 1"), 1);
}

TEST_F(BufferPools, DynamicRingsDiscardWhenTheyReachTheEnd) {
  cVBuffer* ring = V(Format32, 100, true, false);
  cVBuffer* shared = V(Format32, 50, true, false);
  EXPECT_EQ(ring->pool, shared->pool);
  EXPECT_EQ(shared->start, 0);
  void* data = nullptr;
  EXPECT_EQ(vb.Lock(ring, &data, 0, 40), 0);
  EXPECT_NE(data, nullptr);
  vb.Unlock(ring);
  EXPECT_EQ(vb.Lock(shared, &data, 0, 40), 40);
  vb.Unlock(shared);
  // 80 + 20 reaches the capacity: the ring starts again at 0.
  EXPECT_EQ(vb.Lock(ring, &data, 0, 20), 0);
  vb.Unlock(ring);
  EXPECT_EQ(vb.Lock(shared, &data, 0, 0), 20);  // 0: the range's count, 50
  vb.Unlock(shared);
  EXPECT_EQ(vb.Lock(ring, &data, 0, 30), 0);  // 70 + 30 reaches the end again
  vb.Unlock(ring);
  EXPECT_EQ(vb.Lock(ring, &data, 0, 101), -1);
  EXPECT_EQ(data, nullptr);
}

TEST_F(BufferPools, NewFrameDiscardsOnlySoftwareRings) {
  cVBuffer* hardware = V(Format32, 100, true, false);
  cVBuffer* software = V(Format32, 100, true, true);
  void* data = nullptr;
  vb.Lock(hardware, &data, 0, 10);
  vb.Unlock(hardware);
  vb.Lock(software, &data, 0, 10);
  vb.Unlock(software);
  vb.NewFrame();
  EXPECT_EQ(vb.Lock(hardware, &data, 0, 10), 10);
  vb.Unlock(hardware);
  EXPECT_EQ(vb.Lock(software, &data, 0, 10), 0);
  vb.Unlock(software);
}

TEST_F(BufferPools, StaticLocksStayInsideTheirRange) {
  cVBuffer* a = V(Format32, 10, false, false);
  cVBuffer* b = V(Format32, 10, false, false);
  void* data = nullptr;
  EXPECT_EQ(vb.Lock(b, &data, 2, 3), 12);
  EXPECT_NE(data, nullptr);
  vb.Unlock(b);
  EXPECT_EQ(vb.Lock(a, &data, 5, 6), -1);
  EXPECT_EQ(data, nullptr);
  cIBuffer* indices = I(VF_INDEX16, 30, false, false);
  cIBuffer* more = I(VF_INDEX16, 30, false, false);
  EXPECT_EQ(ib.Lock(more, &data), 30);
  ib.Unlock(more);
  DeleteI(indices);
  DeleteI(more);
}

TEST_F(BufferPools, DynamicIndexRangesLockWholeAtTheRing) {
  cIBuffer* a = I(VF_INDEX32, 60, true, false);
  cIBuffer* b = I(VF_INDEX32, 20, true, false);
  EXPECT_EQ(a->pool, b->pool);
  EXPECT_EQ(a->pool->capacity, 60);
  void* data = nullptr;
  EXPECT_EQ(ib.Lock(b, &data), 0);
  ib.Unlock(b);
  EXPECT_EQ(ib.Lock(b, &data), 20);
  ib.Unlock(b);
  EXPECT_EQ(ib.Lock(b, &data), 0);  // 40 + 20 reaches the end: discard
  ib.Unlock(b);
  rec->calls.clear();
  ib.Set(a, 7);
  ASSERT_EQ(Count("SetIndices"), 1);
  EXPECT_NE(rec->calls[0].find(" 7"), std::string::npos);
}

TEST_F(BufferPools, SetSkipsTheSamePoolAndFormat) {
  cVBuffer* a = V(Format32, 10, false, false);
  cVBuffer* b = V(Format32, 10, false, false);
  rec->calls.clear();
  vb.Set(a);
  vb.Set(b);  // same pool: nothing
  EXPECT_EQ(Count("SetVertexShader 0x112"), 1);
  EXPECT_EQ(Count("SetStreamSource 0"), 1);
  vb.UseVertexShader(true);
  vb.Set(a);  // with a shader the stream is set again, the format is not
  EXPECT_EQ(Count("SetVertexShader"), 1);
  EXPECT_EQ(Count("SetStreamSource 0"), 2);
}

TEST_F(BufferPools, InvalidateAndRestoreRemakeOnlyDynamicBuffers) {
  V(Format32, 10, false, false);
  cVBuffer* dynamic = V(Format32, 10, true, false);
  cIBuffer* indices = I(VF_INDEX16, 10, true, false);
  void* data = nullptr;
  vb.Lock(dynamic, &data, 0, 4);
  vb.Invalidate();
  ib.Invalidate();
  // A released dynamic buffer fails its lock the same way as a static one.
  EXPECT_EQ(vb.Lock(dynamic, &data, 0, 4), -1);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(ib.Lock(indices, &data), -1);
  rec->calls.clear();
  vb.Restore();
  ib.Restore();
  EXPECT_EQ(Count("CreateVertexBuffer"), 1);
  EXPECT_EQ(Count("CreateIndexBuffer"), 1);
  EXPECT_EQ(vb.Lock(dynamic, &data, 0, 4), 0);
  vb.Unlock(dynamic);
}

TEST_F(BufferPools, DeletingTheLastRangeFreesThePoolAndDoneDetachesHeldRanges) {
  cVBuffer* a = V(Format32, 10, false, false);
  DeleteV(a);
  EXPECT_EQ(vb.GetPoolNumber(), 0);
  EXPECT_EQ(vb.GetMaxPoolNumber(), 1);
  cVBuffer* held = V(Format32, 10, false, false);
  EXPECT_EQ(V(Format32, 0, false, false), nullptr);
  vb.Done();
  EXPECT_EQ(held->pool, nullptr);
  void* data = nullptr;
  EXPECT_EQ(vb.Lock(held, &data, 0, 0), -1);
  DeleteV(held);
  EXPECT_NE(test::ReadFile("debug.log").find("---\tVertexBufferPool Number: 1\n"), std::string::npos);
}

}  // namespace
