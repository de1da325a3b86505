// Vertex formats and the vertex and index pools on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Graphics_Engine/IBufferManager.h"
#include "Graphics_Engine/VBufferManager.h"
#include "kernel/Log.h"
#include "platform/d3d8/RecordingDevice.h"
#include "tests/common/TestCommon.h"

namespace {

// Each row gives the flag bits, the expected device format code and the bytes per vertex. The
// strides are sums of the parts: 12 for a position, 12 for a normal, 4 for each blend slot or
// colour, 8 for each texture coordinate pair. So position, four blend slots, normal and one pair
// give 12 + 16 + 12 + 8 = 48. A transformed position takes 16 bytes and wins when both position
// bits are set. Index formats convert too, but have stride 0.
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

// Gives each case a fresh recording device with both managers on it. Cases check the managers'
// return values and the text lines the device records in rec->calls, which show the offsets, sizes
// and flags that reached it.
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
    // Everything below uses the device, so a failed creation ends SetUp here.
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    rec = platform::AsRecordingDevice(device);
    vb.Init(device);
    ib.Init(device);
  }
  void TearDown() override {
    // Ranges go first, then the managers, then the device they were initialised with. The lists
    // hold just the ranges a case has not dropped, so none is deleted twice.
    for (cVBuffer* r : vertexRanges) vb.Delete(r);
    for (cIBuffer* r : indexRanges) ib.Delete(r);
    vb.Done();
    ib.Done();
    device->Release();
    d3d->Release();
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  }
  // Ranges belong to whoever made them: the fixture frees those a case keeps to its end.
  cVBuffer* MakeV(u32 format, int count, bool dynamic, bool software) {
    return Keep(vertexRanges, vb.Create(format, count, dynamic, software));
  }
  cIBuffer* MakeI(u32 format, int count, bool dynamic, bool software) {
    return Keep(indexRanges, ib.Create(format, count, dynamic, software));
  }
  void DropV(cVBuffer* r) { vb.Delete(Forget(vertexRanges, r)); }
  void DropI(cIBuffer* r) { ib.Delete(Forget(indexRanges, r)); }
  template <typename T>
  static T* Keep(std::vector<T*>& list, T* r) {
    // Create returns null for a count of 0, and such a result is passed on without being listed.
    if (r) list.push_back(r);
    return r;
  }
  template <typename T>
  static T* Forget(std::vector<T*>& list, T* r) {
    // The pointer leaves the list before the caller deletes the range, so TearDown cannot meet it
    // again.
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
    return r;
  }
  // The recorded lock calls in the order they were made. Searching backwards from position 0
  // matches only at the start of a line, so unlock calls are left out.
  std::vector<std::string> Locks() const {
    std::vector<std::string> out;
    for (const auto& line : rec->calls)
      if (line.rfind("Lock ", 0) == 0) out.push_back(line);
    return out;
  }
  // Counts the recorded lines that start with the prefix. A short prefix such as
  // "CreateVertexBuffer" counts every creation, a longer one only those with the given arguments.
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
  // Ranges made by MakeV and MakeI and not yet dropped.
  std::vector<cVBuffer*> vertexRanges;
  std::vector<cIBuffer*> indexRanges;
};

constexpr u32 Format32 = VF_POSITION | VF_NORMAL | VF_TEX1;  // 32 bytes

TEST_F(BufferPools, StaticPoolsHoldHalfAMegabyteOrTheRequest) {
  cVBuffer* a = MakeV(Format32, 100, false, false);
  cVBuffer* b = MakeV(Format32, 100, false, false);
  EXPECT_EQ(a->start, 0);
  EXPECT_EQ(b->start, 100);
  EXPECT_EQ(a->pool, b->pool);
  // 524288 bytes / 32 bytes per vertex = 16384 vertices.
  EXPECT_EQ(a->pool->capacity, 16384);
  EXPECT_EQ(a->pool->free, 16384 - 200);
  EXPECT_EQ(a->stride, 32u);
  // 20000 vertices exceed the usual 16384, so this range gets a pool of exactly its own size.
  cVBuffer* big = MakeV(Format32, 20000, false, false);
  EXPECT_NE(big->pool, a->pool);
  EXPECT_EQ(big->pool->capacity, 20000);
  EXPECT_EQ(vb.GetPoolNumber(), 2);
  // Managed, write-only, no clipping.
  EXPECT_EQ(Count("CreateVertexBuffer 524288 0x28 0x112 1"), 1);
  // Index pools are smaller, 131072 bytes: 65536 indices of 2 bytes or 32768 of 4. The two widths
  // cannot share a pool.
  cIBuffer* indices = MakeI(VF_INDEX16, 10, false, false);
  cIBuffer* wide = MakeI(VF_INDEX32, 10, false, false);
  EXPECT_EQ(indices->pool->capacity, 65536);
  EXPECT_EQ(wide->pool->capacity, 32768);
  EXPECT_NE(indices->pool, wide->pool);
}

TEST_F(BufferPools, StaticRangesTakeTheFirstGapThatFitsAndGiveSpaceBack) {
  cVBuffer* r[6];
  const int counts[] = {5, 5, 10, 20, 10, 30};  // 0..4, 5..9, 10..19, 20..39, 40..49, 50..79
  for (int i = 0; i < 6; ++i) r[i] = MakeV(Format32, counts[i], false, false);
  const int freeBefore = r[0]->pool->free;
  DropV(r[1]);
  DropV(r[3]);
  DropV(r[5]);
  // Freed space counts again.
  EXPECT_EQ(r[0]->pool->free, freeBefore + 55);
  // The gaps are now 5..9, 20..39 and everything from 50. 15 vertices do not fit the first, so
  // they take 20..34.
  cVBuffer* fit = MakeV(Format32, 15, false, false);
  EXPECT_EQ(fit->start, 20);
  // An exact fit counts: 5 vertices fill 5..9 completely.
  cVBuffer* small = MakeV(Format32, 5, false, false);
  EXPECT_EQ(small->start, 5);
  // Only 35..39 is left of the middle gap, too short for 25, so the range goes behind the last one
  // in use, which ends at 49.
  cVBuffer* after = MakeV(Format32, 25, false, false);
  EXPECT_EQ(after->start, 50);
}

TEST_F(BufferPools, FragmentedFreeSpaceNeverPlacesARangePastTheEnd) {
  cVBuffer* a = MakeV(Format32, 8000, false, false);
  cVBuffer* b = MakeV(Format32, 8000, false, false);
  cVBuffer* tail = MakeV(Format32, 384, false, false);  // the pool is full
  DropV(a);
  DropV(tail);
  // 8384 free in all, but 8000 at the front and 384 at the end: 8100 does not fit this pool.
  EXPECT_EQ(b->pool->free, 8384);
  // The free count alone would accept this request, since 8100 is below 8384. The gaps have to be
  // checked one by one, and when none is long enough a new pool is made.
  cVBuffer* c = MakeV(Format32, 8100, false, false);
  EXPECT_NE(c->pool, b->pool);
  EXPECT_EQ(c->start, 0);
}

TEST_F(BufferPools, KeysKeepFormatsDynamicAndSoftwareApart) {
  cVBuffer* plain = MakeV(VF_POSITION | VF_DIFFUSE, 10, false, false);
  cVBuffer* specular = MakeV(VF_POSITION | VF_DIFFUSE | VF_SPECULAR, 10, false, false);
  cVBuffer* dynamic = MakeV(VF_POSITION | VF_DIFFUSE, 10, true, false);
  cVBuffer* software = MakeV(VF_POSITION | VF_DIFFUSE, 10, false, true);
  EXPECT_NE(plain->pool, specular->pool);
  EXPECT_NE(plain->pool, dynamic->pool);
  EXPECT_NE(plain->pool, software->pool);
  EXPECT_EQ(Count("CreateVertexBuffer"), 4);
  // Dynamic: default pool after dropping managed memory; software processing says so in the usage.
  EXPECT_EQ(Count("ResourceManagerDiscardBytes 0"), 1);
  // 10 vertices of 16 bytes make 160: a dynamic pool is sized by the request, not by the half
  // megabyte. Usage 0x228 is the static 0x28 plus the dynamic flag 0x200, and the last 0 is the
  // default pool.
  EXPECT_EQ(Count("CreateVertexBuffer 160 0x228 0x42 0"), 1);
  // The software flag 0x10 added to 0x28 gives 0x38; the pool stays managed and of full size.
  EXPECT_EQ(Count("CreateVertexBuffer 524288 0x38 0x42 1"), 1);
}

TEST_F(BufferPools, DynamicRingsDiscardWhenTheyReachTheEnd) {
  cVBuffer* ring = MakeV(Format32, 100, true, false);
  // Dynamic ranges reserve no space of their own. Both start at 0 and share one write position,
  // which each lock moves on by the count it asked for; Lock returns where the data really begins.
  cVBuffer* shared = MakeV(Format32, 50, true, false);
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
  // 101 vertices are more than the ring holds, so the lock fails, clears the pointer and never
  // reaches the device: the list below has five locks, not six.
  EXPECT_EQ(vb.Lock(ring, &data, 0, 101), -1);
  EXPECT_EQ(data, nullptr);
  // Appending never waits for the draws in flight; only a ring that starts again throws the old contents away.
  EXPECT_EQ(Locks(), (std::vector<std::string>{"Lock vertex 0 1280 flags 0x1000", "Lock vertex 1280 1280 flags 0x1000",
                                               "Lock vertex 0 640 flags 0x2000", "Lock vertex 640 1600 flags 0x1000",
                                               "Lock vertex 0 960 flags 0x2000"}));
}

TEST_F(BufferPools, NewFrameDiscardsOnlySoftwareRings) {
  cVBuffer* hardware = MakeV(Format32, 100, true, false);
  cVBuffer* software = MakeV(Format32, 100, true, true);
  void* data = nullptr;
  vb.Lock(hardware, &data, 0, 10);
  vb.Unlock(hardware);
  vb.Lock(software, &data, 0, 10);
  vb.Unlock(software);
  // Both rings stand at 10 here. Afterwards the hardware ring goes on at 10 while the software
  // ring starts again at 0.
  vb.NewFrame();
  EXPECT_EQ(vb.Lock(hardware, &data, 0, 10), 10);
  vb.Unlock(hardware);
  EXPECT_EQ(vb.Lock(software, &data, 0, 10), 0);
  vb.Unlock(software);
}

TEST_F(BufferPools, StaticLocksStayInsideTheirRange) {
  cVBuffer* a = MakeV(Format32, 10, false, false);
  cVBuffer* b = MakeV(Format32, 10, false, false);
  void* data = nullptr;
  // The result counts from the start of the pool: b begins at 10, and 2 into it is 12.
  EXPECT_EQ(vb.Lock(b, &data, 2, 3), 12);
  EXPECT_NE(data, nullptr);
  vb.Unlock(b);
  // 5 + 6 = 11 passes the range's 10 vertices. The pool has room there, but it belongs to b, so
  // the lock is refused.
  EXPECT_EQ(vb.Lock(a, &data, 5, 6), -1);
  EXPECT_EQ(data, nullptr);
  cIBuffer* indices = MakeI(VF_INDEX16, 30, false, false);
  cIBuffer* more = MakeI(VF_INDEX16, 30, false, false);
  rec->calls.clear();
  // An index lock has no offset or count and covers the whole range: 30 indices of 2 bytes,
  // starting 60 bytes into the pool.
  EXPECT_EQ(ib.Lock(more, &data), 30);
  ib.Unlock(more);
  EXPECT_EQ(Locks(), std::vector<std::string>{"Lock index 60 60 flags 0x0"});  // a static range: plain lock
  DropI(indices);
  DropI(more);
}

TEST_F(BufferPools, DynamicIndexRangesLockWholeAtTheRing) {
  cIBuffer* a = MakeI(VF_INDEX32, 60, true, false);
  cIBuffer* b = MakeI(VF_INDEX32, 20, true, false);
  EXPECT_EQ(a->pool, b->pool);
  // The first request sets the size of the ring, and the later, smaller range joins it.
  EXPECT_EQ(a->pool->capacity, 60);
  void* data = nullptr;
  EXPECT_EQ(ib.Lock(b, &data), 0);
  ib.Unlock(b);
  EXPECT_EQ(ib.Lock(b, &data), 20);
  ib.Unlock(b);
  EXPECT_EQ(ib.Lock(b, &data), 0);  // 40 + 20 reaches the end: discard
  ib.Unlock(b);
  EXPECT_EQ(Locks(), (std::vector<std::string>{"Lock index 0 80 flags 0x1000", "Lock index 80 80 flags 0x1000",
                                               "Lock index 0 80 flags 0x2000"}));
  rec->calls.clear();
  // The second argument is the base vertex index and has to arrive in the recorded SetIndices
  // call.
  ib.Set(a, 7);
  ASSERT_EQ(Count("SetIndices"), 1);
  EXPECT_NE(rec->calls[0].find(" 7"), std::string::npos);
}

TEST_F(BufferPools, SetSkipsTheSamePoolAndFormat) {
  cVBuffer* a = MakeV(Format32, 10, false, false);
  cVBuffer* b = MakeV(Format32, 10, false, false);
  // Drops the creation calls, so the counts below cover only what Set sends.
  rec->calls.clear();
  vb.Set(a);
  vb.Set(b);  // same pool: nothing
  EXPECT_EQ(Count("SetVertexShader 0x112"), 1);
  EXPECT_EQ(Count("SetStreamSource 0"), 1);
  vb.UseVertexShader(true);
  vb.Set(a);  // with a shader the stream is set again, the format is not
  // Without a format in the prefix this counts every SetVertexShader call, so it shows that the
  // third Set sent none.
  EXPECT_EQ(Count("SetVertexShader"), 1);
  EXPECT_EQ(Count("SetStreamSource 0"), 2);
}

TEST_F(BufferPools, InvalidateAndRestoreRemakeOnlyDynamicBuffers) {
  MakeV(Format32, 10, false, false);
  cVBuffer* dynamic = MakeV(Format32, 10, true, false);
  cIBuffer* indices = MakeI(VF_INDEX16, 10, true, false);
  void* data = nullptr;
  // Moves the ring on to 4, so that the 0 returned after Restore shows the position was reset with
  // the buffer.
  vb.Lock(dynamic, &data, 0, 4);
  // Direct3D 8 needs default pool buffers released before a device reset, while managed ones
  // survive it. That is why just the dynamic buffers go here and why Restore makes one vertex and
  // one index buffer, not two vertex buffers.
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
  cVBuffer* a = MakeV(Format32, 10, false, false);
  DropV(a);
  EXPECT_EQ(vb.GetPoolNumber(), 0);
  // The highest number of pools is remembered after the last one is gone.
  EXPECT_EQ(vb.GetMaxPoolNumber(), 1);
  cVBuffer* held = MakeV(Format32, 10, false, false);
  EXPECT_EQ(MakeV(Format32, 0, false, false), nullptr);
  // Done runs while a range is still held. It clears the range's pool pointer but leaves the range
  // itself to its owner, so locking it fails and deleting it still works. TearDown calls Done a
  // second time, which has to be harmless.
  vb.Done();
  EXPECT_EQ(held->pool, nullptr);
  void* data = nullptr;
  EXPECT_EQ(vb.Lock(held, &data, 0, 0), -1);
  DropV(held);
  EXPECT_NE(test::ReadFile("debug.log").find("---\tVertexBufferPool Number: 1\n"), std::string::npos);
}

}  // namespace
