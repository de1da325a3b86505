// The texture manager on the recording device: loading by name with the ".dds" twin and reference counts, sizes
// and formats, the byte accounting, materials, render targets, resets, restarts and the depth-format search.
#include <cmath>

#include "kernel/RestartHook.h"
#include "platform/d3d8/DirectDraw.h"
#include "platform/d3d8/ImageWriter.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

using platform::image::tBytes;

void WriteBytes(const std::string& path, const tBytes& bytes) {
  test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}
// Every pixel has the same colour, since the tests look at sizes, formats and byte counts and not
// at the picture.
tBytes Tga(UINT w, UINT h) { return platform::image::Tga32(w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF336699)); }
tBytes Dds(UINT w, UINT h, UINT mips, bool cube = false) {
  return platform::image::WriteDdsArgb(w, h, mips, cube, [](int, int, UINT, UINT) { return 0xFF808080u; });
}
// A DXT1 chain of zero blocks: every level under 4 x 4 still takes one 8-byte block.
tBytes Dxt1(UINT w, UINT h, UINT mips) {
  tBytes file = platform::image::DdsHeader(w, h, mips, false, platform::image::Dxt(D3DFMT_DXT1));
  // Adding 3 before dividing rounds up to whole blocks, and a side never halves below 1. A 16 x 16
  // picture with five levels takes 128 + 32 + 8 + 8 + 8 = 184 bytes after the header.
  for (UINT l = 0; l < mips; ++l, w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
    file.resize(file.size() + size_t((w + 3) / 4) * ((h + 3) / 4) * 8);
  return file;
}

// Writes one PNG chunk: length, four-letter type, data and checksum. The checksum has to be right,
// so that a reader gets as far as the data itself and a damaged picture fails there.
void AppendPngChunk(tBytes& file, const char* type, const tBytes& data) {
  // PNG stores its numbers with the highest byte first, so the shift runs from 24 down to 0.
  const auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(uint8_t(v >> shift));
  };
  // The length counts the data alone, without the type or the checksum: 13 for an IHDR chunk, 0
  // for IEND.
  put32(uint32_t(data.size()));
  // The type is gathered with the data because the checksum covers both, but not the length.
  tBytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t byte : typed) {
    crc ^= byte;
    // The subtraction turns the lowest bit into a mask of all ones or all zeros, so the polynomial
    // is applied only when that bit is set.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  file.insert(file.end(), typed.begin(), typed.end());
  put32(~crc);
}

class TextureTest : public RenderTest {
 protected:
  // The display is up before each test body runs, so these tests can load at once. The last test
  // of the file derives from RenderTest directly because it has to start its own display.
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
  }
  cTextureManager& Textures() { return render->GetTextureManager(); }
  // Only for a two-dimensional texture that has been made: the cast does not check for a cube map,
  // and a held texture still has a null pointer here.
  static D3DSURFACE_DESC Level(const sTexture* t, UINT level = 0) {
    D3DSURFACE_DESC desc{};
    static_cast<IDirect3DTexture8*>(t->texture)->GetLevelDesc(level, &desc);
    return desc;
  }
  static int CountLines(const std::string& prefix) {
    int n = 0;
    const std::string log = Log();
    // The line end in the search ties the prefix to the start of a line. Stepping one character on
    // keeps the same match from being found again, while the next line's own line end can still be
    // found.
    for (size_t at = 0; (at = log.find("\n" + prefix, at)) != std::string::npos; ++at) ++n;
    return n;
  }
};

TEST_F(TextureTest, InitKeepsTheMemoryTotals) {
  EXPECT_TRUE(Logged("---\tTextureMem Total: 240Mb, Free: 240Mb"));
  EXPECT_TRUE(Logged("---\tVideoMem Total: 256Mb, Free: 256Mb"));
  // The value is in bytes: 256 shifted left by 20 is 256 MB, the total in the log line above.
  EXPECT_EQ(render->GetVideoMemory(), 256u << 20);
}

TEST_F(TextureTest, TheDdsTwinIsPreferredAndSharedUntilTheLastRelease) {
  WriteBytes("wall.tga", Tga(8, 8));
  WriteBytes("wall.dds", Dds(8, 8, 1));
  sTexture* first = render->LoadTexture("wall.tga", 0);
  ASSERT_NE(first, nullptr);
  // The name kept is that of the file really read, so asking for either the .tga or the .dds finds
  // this same texture.
  EXPECT_EQ(first->name, "wall.dds");
  EXPECT_EQ(render->LoadTexture("wall.tga", 0), first);
  EXPECT_EQ(render->LoadTexture("WALL.DDS", 0), first);  // names compare without case
  EXPECT_EQ(first->references, 3);
  render->ReleaseTexture(first);
  // Two of the three references are gone, and the texture must still be found by its name. Only
  // the next release removes it.
  render->ReleaseTexture(first);
  EXPECT_EQ(render->SearchTexture("wall.dds"), first);
  render->ReleaseTexture(first);
  EXPECT_EQ(render->SearchTexture("wall.dds"), nullptr);

  EXPECT_EQ(render->LoadTexture("missing.tga", 0), nullptr);
  EXPECT_TRUE(Logged("@@@ 'missing.tga' texture not found!"));
  // A failed load must leave no half-made entry in the list.
  EXPECT_EQ(Textures().First(), nullptr);
}

TEST_F(TextureTest, SizesFormatsAndLevels) {
  // The file's size, the flags and the two size settings go in; the texture's size, format and
  // number of levels are expected out.
  struct sCase {
    const char* name;
    UINT fileWidth, fileHeight;
    u32 flags;
    float factor;
    u32 maximum;
    UINT width, height;
    D3DFORMAT format;
    DWORD levels;
  };
  // Without TEXTURE_NOMIPMAP the chain goes down to 1 x 1, so 128 has 8 levels and 2048 has 12. In
  // the "odd" row both sides become 512, as SearchClosestSize takes 256 to 512 too, while a 256 x
  // 256 file keeps its size.
  const sCase cases[] = {
      {"half", 256, 256, 0, 0.5f, 2048, 128, 128, D3DFMT_A8R8G8B8, 8},
      {"kept", 256, 256, TEXTURE_KEEPSIZE, 0.5f, 2048, 256, 256, D3DFMT_A8R8G8B8, 9},
      {"largest", 2048, 2048, 0, 1.0f, 2048, 2048, 2048, D3DFMT_A8R8G8B8, 12},
      {"limited", 2048, 2048, 0, 1.0f, 1024, 1024, 1024, D3DFMT_A8R8G8B8, 11},
      {"odd", 300, 256, 0, 1.0f, 2048, 512, 512, D3DFMT_A8R8G8B8, 10},
      {"sixteen", 16, 16, TEXTURE_16BIT, 1.0f, 2048, 16, 16, D3DFMT_A4R4G4B4, 5},
      {"alpha1", 16, 16, TEXTURE_16BIT | TEXTURE_ALPHA1, 1.0f, 2048, 16, 16, D3DFMT_A1R5G5B5, 5},
      {"single", 16, 16, TEXTURE_NOMIPMAP, 1.0f, 2048, 16, 16, D3DFMT_A8R8G8B8, 1},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".tga";
    WriteBytes(name, Tga(c.fileWidth, c.fileHeight));
    // Both settings stay with the manager from one case to the next, so every round sets them
    // again before it loads.
    Textures().SetMaximumTextureSize(c.maximum, c.maximum);
    render->SetTextureSize(c.factor);
    sTexture* t = render->LoadTexture(name.c_str(), c.flags);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, c.width);
    EXPECT_EQ(t->height, c.height);
    EXPECT_EQ(Level(t).Width, c.width);
    EXPECT_EQ(Level(t).Height, c.height);
    EXPECT_EQ(Level(t).Format, c.format);
    EXPECT_EQ(t->texture->GetLevelCount(), c.levels);
    // Released before the next round, because SetTextureSize also resizes the textures that are
    // already loaded.
    render->ReleaseTexture(t);
  }
  EXPECT_TRUE(Logged("***\tImage size error! odd.tga, 300x256"));
}

TEST_F(TextureTest, ClosestSizes) {
  // The result is the next power of two strictly above the value, so 256 gives 512 and not 256.
  // From 2048 upwards it falls back to 256.
  const std::pair<u32, u32> cases[] = {{0, 1},     {1, 2},       {3, 4},      {256, 512}, {300, 512},
                                       {1024, 2048}, {2047, 2048}, {2048, 256}, {5000, 256}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(cTextureManager::SearchClosestSize(value), expected) << value;
  EXPECT_EQ(cTextureManager::BitCount(0xF0F0), 8);
}

TEST_F(TextureTest, BytesInUseReturnToTheStart) {
  WriteBytes("a.tga", Tga(64, 64));
  WriteBytes("b.dds", Dds(32, 32, 6));
  WriteBytes("sky.dds", Dds(16, 16, 5, true));
  const u32 start = Textures().GetBytesInUse();
  sTexture* a = render->LoadTexture("a.tga", 0);
  ASSERT_NE(a, nullptr);
  // 64 x 64 x 4 and its levels down to 1 x 1.
  EXPECT_EQ(a->memorySize, 16384u + 4096 + 1024 + 256 + 64 + 16 + 4);
  sTexture* b = render->LoadTexture("b.dds", 0);
  sTexture* sky = render->LoadTexture("sky.dds", TEXTURE_CUBEMAP);
  ASSERT_TRUE(b && sky);
  EXPECT_EQ(sky->texture->GetType(), D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(sky->memorySize, 1024u + 256 + 64 + 16 + 4);  // the measured levels, not the file
  // 16 x 16 and 8 x 8 in blocks; 4 x 4, 2 x 2 and 1 x 1 share one block's size and count once.
  WriteBytes("dxt.dds", Dxt1(16, 16, 5));
  sTexture* dxt = render->LoadTexture("dxt.dds", 0);
  ASSERT_NE(dxt, nullptr);
  EXPECT_EQ(dxt->memorySize, 128u + 32 + 8);
  sTexture* own = render->MakeRenderTexture("own", 64, 128, false, true);
  sTexture* none = render->MakeRenderTexture("none", 64, 64, false, false);
  sTexture* shared = render->MakeRenderTexture("shared", 64, 64, false, false, own);
  sTexture* depth = render->MakeRenderTexture("depth", 64, 64, false, false, nullptr, true);
  sTexture* cube = render->MakeRenderCubeMap("cube", 32, false);
  ASSERT_TRUE(own && none && shared && depth && cube);
  EXPECT_EQ(own->width, 128u);  // height before width
  EXPECT_EQ(own->height, 64u);
  // Eight bytes a pixel, 65536 in all, for a target made with the depth flag set.
  EXPECT_EQ(own->memorySize, 64u * 128 * 8);
  EXPECT_EQ(cube->memorySize, 32u * 32 * 28);
  EXPECT_TRUE(Logged("CUBEMAP: 28672"));
  const u32 loaded = Textures().GetBytesInUse();
  // Going to half size and back must restore the count exactly, or the total would drift with
  // every change of the setting.
  render->SetTextureSize(0.5f);
  EXPECT_EQ(a->width, 32u);
  EXPECT_LT(Textures().GetBytesInUse(), loaded);
  render->SetTextureSize(1.0f);
  EXPECT_EQ(Textures().GetBytesInUse(), loaded);
  // The texture "own" goes before "shared", which was made with it as an argument, so this order
  // must work and still bring the count back to the start.
  for (sTexture* t : {a, b, sky, dxt, own, none, shared, depth, cube}) render->ReleaseTexture(t);
  EXPECT_EQ(Textures().GetBytesInUse(), start);
  EXPECT_EQ(Textures().First(), nullptr);
}

TEST_F(TextureTest, DebugTextureSizeLogsEachFileTexture) {
  cVariables::CreateAVar("Graphics.DebugTextureSize", 1);
  WriteBytes("one.tga", Tga(4, 4));
  WriteBytes("two.tga", Tga(4, 4));
  sTexture* one = render->LoadTexture("one.tga", TEXTURE_NOMIPMAP);
  sTexture* two = render->LoadTexture("two.tga", TEXTURE_NOMIPMAP);
  render->LoadTexture("one.tga", 0);  // found, not loaded again
  sTexture* target = render->MakeRenderTexture("target", 8, 8, false, false);
  // Two lines for four calls: the second request for one.tga finds the loaded texture, and a
  // render target does not come from a file.
  EXPECT_EQ(CountLines("@@@\t"), 2);
  // One level of 4 x 4 pixels at four bytes each makes the 64 bytes.
  EXPECT_TRUE(Logged("@@@\tone.tga - 0.00MB (64 byte)  -> 0.00MB total"));
  render->DeleteAllTexture();
  EXPECT_TRUE(one && two && target);
}

// Held file textures are measured at the load and made later, at their first bind or one a frame once let go:
// each ends as the same texture, counted the same, as one made at once.
TEST_F(TextureTest, HeldTexturesAreMadeAtTheirFirstBindOrOneAFrameOnceLetGo) {
  struct sCase {
    const char* name;
    UINT fileWidth, fileHeight;
    u32 flags;
  };
  const sCase cases[] = {{"mips", 64, 64, 0}, {"odd", 48, 32, 0}, {"flat", 32, 16, TEXTURE_NOMIPMAP},
                         {"small", 16, 16, TEXTURE_16BIT}};
  // What each becomes when made at once.
  struct sMade {
    u32 width, height, memorySize;
    D3DFORMAT format;
    DWORD levels;
  };
  // These textures are made at once and released again, so that the held loads below really read
  // their files and do not find a loaded texture to share.
  std::vector<sMade> made;
  for (const sCase& c : cases) {
    WriteBytes(std::string(c.name) + ".tga", Tga(c.fileWidth, c.fileHeight));
    sTexture* t = render->LoadTexture((std::string(c.name) + ".tga").c_str(), c.flags);
    ASSERT_NE(t, nullptr);
    made.push_back({t->width, t->height, t->memorySize, Level(t).Format, t->texture->GetLevelCount()});
    render->ReleaseTexture(t);
  }
  const u32 start = Textures().GetBytesInUse();

  // From here a load reads and measures the file but leaves the device texture unmade until a bind
  // or a later frame.
  Textures().HoldUploads(true);
  std::vector<sTexture*> held;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    sTexture* t = render->LoadTexture((std::string(cases[i].name) + ".tga").c_str(), cases[i].flags);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->texture, nullptr);
    EXPECT_EQ(t->width, made[i].width);  // known at once, as the menus measure their pictures
    EXPECT_EQ(t->height, made[i].height);
    held.push_back(t);
  }
  EXPECT_EQ(render->LoadTexture("mips.tga", 0), held[0]);  // shared while held
  render->ReleaseTexture(held[0]);
  EXPECT_EQ(render->LoadTexture("missing.tga", 0), nullptr);
  EXPECT_TRUE(Logged("@@@ 'missing.tga' texture not found!"));
  // Neither the second request for mips.tga nor the missing file adds to the four that wait.
  EXPECT_EQ(Textures().HeldCount(), 4);
  // A held texture counts no bytes until it is made.
  EXPECT_EQ(Textures().GetBytesInUse(), start);
  // Frames while held make nothing; a bind makes its texture.
  render->BeginFrame(CLEAR_TARGET, sColor{0, 0, 0, 0}, 1.0f, 0);
  render->EndFrame();
  EXPECT_EQ(Textures().HeldCount(), 4);
  rec->calls.clear();
  // The second texture is bound on purpose, so that the order checked later has a gap where it has
  // already been made.
  render->SetTexture(0, held[1]);
  ASSERT_NE(held[1]->texture, nullptr);
  char bound[64];
  std::snprintf(bound, sizeof bound, "SetTexture 0 %p", static_cast<void*>(held[1]->texture));
  // The device must get the new texture in a single call, with no null bound before it.
  EXPECT_EQ(Calls("SetTexture"), std::vector<std::string>{bound});
  EXPECT_EQ(Textures().HeldCount(), 3);

  // Let go: the next frame is left alone, then one texture a frame, the oldest first.
  Textures().HoldUploads(false);
  // held[1] is left out, as the bind above has already made it.
  const sTexture* expectedOrder[] = {held[0], held[2], held[3]};
  for (int frame = 0; frame < 4; ++frame) {
    render->BeginFrame(CLEAR_TARGET, sColor{0, 0, 0, 0}, 1.0f, 0);
    render->EndFrame();
    // The count runs 3, 3, 2, 1, 0 from the let-go on: frame 0 makes nothing, and frames 1 to 3
    // make one each.
    EXPECT_EQ(Textures().HeldCount(), frame == 0 ? 3 : 3 - frame) << frame;
    if (frame > 0) EXPECT_NE(expectedOrder[frame - 1]->texture, nullptr) << frame;
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const sTexture* t = held[i];
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(Level(t).Width, made[i].width);
    EXPECT_EQ(Level(t).Height, made[i].height);
    EXPECT_EQ(Level(t).Format, made[i].format);
    EXPECT_EQ(t->texture->GetLevelCount(), made[i].levels);
    EXPECT_EQ(t->memorySize, made[i].memorySize);
    // The file's bytes are kept only while the texture waits, and must be let go once it has been
    // made.
    EXPECT_TRUE(t->heldFile.empty());
  }
  // Loaded after the let-go: made at once.
  WriteBytes("late.tga", Tga(8, 8));
  sTexture* late = render->LoadTexture("late.tga", 0);
  ASSERT_NE(late, nullptr);
  EXPECT_NE(late->texture, nullptr);
  held.push_back(late);
  for (sTexture* t : held) render->ReleaseTexture(t);
  EXPECT_EQ(Textures().GetBytesInUse(), start);
  EXPECT_EQ(Textures().First(), nullptr);
}

// A held texture may be released, resized or found damaged before it is made.
TEST_F(TextureTest, HeldTexturesReleasedResizedOrDamaged) {
  WriteBytes("gone.tga", Tga(16, 16));
  WriteBytes("sized.tga", Tga(64, 64));
  // A picture whose header reads well and whose pixels do not: a PNG with a whole header and a broken stream.
  tBytes broken = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Width 64, height 64, 8 bits a channel, colour type 6 (RGBA): enough for the size to be known
  // without any pixel being unpacked.
  AppendPngChunk(broken, "IHDR", {0, 0, 0, 64, 0, 0, 0, 64, 8, 6, 0, 0, 0});
  // The first two bytes are a valid zlib header. The 0xFF after them asks for a block type that
  // deflate reserves, so unpacking fails at once.
  AppendPngChunk(broken, "IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF});
  AppendPngChunk(broken, "IEND", {});
  WriteBytes("cut.png", broken);
  Textures().HoldUploads(true);
  sTexture* gone = render->LoadTexture("gone.tga", 0);
  sTexture* sized = render->LoadTexture("sized.tga", 0);
  sTexture* damaged = render->LoadTexture("cut.png", 0);
  ASSERT_TRUE(gone && sized && damaged);
  EXPECT_EQ(damaged->width, 64u);
  EXPECT_EQ(Textures().HeldCount(), 3);
  render->ReleaseTexture(gone);
  // Releasing a held texture must also take it off the waiting list, or a later frame would try to
  // make a texture that is gone.
  EXPECT_EQ(Textures().HeldCount(), 2);
  render->SetTextureSize(0.5f);
  EXPECT_EQ(sized->width, 32u);  // measured again, still held
  EXPECT_EQ(sized->texture, nullptr);
  render->SetTexture(0, sized);
  ASSERT_NE(sized->texture, nullptr);
  EXPECT_EQ(Level(sized).Width, 32u);
  rec->calls.clear();
  render->SetTexture(0, damaged);
  EXPECT_EQ(damaged->texture, nullptr);
  // "(nil)" is how glibc prints a null pointer: the stage is emptied, so the texture bound before
  // does not stay in use.
  EXPECT_EQ(Calls("SetTexture"), std::vector<std::string>{"SetTexture 0 (nil)"});
  EXPECT_TRUE(Logged("***\tTexture 'cut.png' cannot be made from its file: nothing is drawn with it."));
  // The damaged one no longer waits, although nothing could be made from it, and it adds no bytes.
  EXPECT_EQ(Textures().HeldCount(), 0);
  EXPECT_EQ(damaged->memorySize, 0u);
  render->ReleaseTexture(sized);
  render->ReleaseTexture(damaged);
  render->SetTextureSize(1.0f);
  EXPECT_EQ(Textures().First(), nullptr);
  EXPECT_EQ(Textures().GetBytesInUse(), 0u);
}

TEST_F(TextureTest, MaterialsAreSentOnlyWhenTheyChange) {
  WriteBytes("plain.tga", Tga(4, 4));
  WriteBytes("shiny.tga", Tga(4, 4));
  test::WriteFile("shiny.mat", "0.5 0.25 8\n");
  WriteBytes("inf.tga", Tga(4, 4));
  // A number of 360 nines is beyond the range of a double, which ends near 1.8e308, so it cannot
  // be read as a finite value.
  test::WriteFile("inf.mat", "0.5 " + std::string(60, '9') + std::string(300, '9') + " 8\n");
  WriteBytes("few.tga", Tga(4, 4));
  test::WriteFile("few.mat", "0.5\n");
  sTexture* plain = render->LoadTexture("plain.tga", 0);
  sTexture* shiny = render->LoadTexture("shiny.tga", 0);
  sTexture* inf = render->LoadTexture("inf.tga", 0);
  sTexture* few = render->LoadTexture("few.tga", 0);
  ASSERT_TRUE(plain && shiny && inf && few);
  ASSERT_NE(shiny->material, nullptr);
  // The three numbers of shiny.mat are diffuse, specular and power. Ambient is not in the file and
  // is 1.
  EXPECT_EQ(shiny->material->Diffuse.r, 0.5f);
  EXPECT_EQ(shiny->material->Ambient.g, 1.0f);
  EXPECT_EQ(shiny->material->Specular.b, 0.25f);
  EXPECT_EQ(shiny->material->Power, 8.0f);
  EXPECT_EQ(inf->material, nullptr);
  EXPECT_EQ(few->material, nullptr);
  EXPECT_TRUE(Logged("***\tinf.mat: not a finite number, the texture gets no material."));
  EXPECT_TRUE(Logged("***\tfew.mat: three numbers expected, the texture gets no material."));

  rec->calls.clear();
  render->SetTexture(0, plain);  // the default material is current since the display was made
  render->SetTexture(0, shiny);
  render->SetTexture(1, shiny);
  render->SetTexture(0, plain);
  render->SetTexture(0, nullptr);
  // Five binds send two materials: shiny's at its first bind, and the default when plain returns.
  // Stage 1 finds shiny's already current, and binding null leaves the default in place.
  EXPECT_EQ(Calls("SetMaterial"), (std::vector<std::string>{"SetMaterial 0.5 0.5 0.5 0 / 8", "SetMaterial 1 1 1 0 / 0"}));
  EXPECT_EQ(render->GetMaterial(), render->GetDefaultMaterial());
  EXPECT_EQ(Calls("SetTexture").size(), 4u);

  // A deleted texture's material is no longer current, whatever address the next one gets.
  render->SetTexture(0, shiny);
  render->ReleaseTexture(shiny);
  EXPECT_EQ(render->GetMaterial(), nullptr);
}

TEST_F(TextureTest, DepthTexturesAreBoundAndDeletingUnbindsEveryStage) {
  sTexture* depth = render->MakeRenderTexture("depth", 64, 64, false, false, nullptr, true);
  ASSERT_NE(depth, nullptr);
  ASSERT_NE(depth->depthTexture, nullptr);
  rec->calls.clear();
  render->SetTexture(2, depth);
  char expected[64];
  std::snprintf(expected, sizeof expected, "SetTexture 2 %p", static_cast<void*>(depth->depthTexture));
  // A depth render target is sampled through its depthTexture, so that pointer has to reach the
  // device.
  EXPECT_EQ(Calls("SetTexture"), std::vector<std::string>{expected});
  rec->calls.clear();
  render->ReleaseTexture(depth);
  const auto unbound = Calls("SetTexture");
  // All eight stages are cleared, not just stage 2 where it was bound, so no stage can keep a
  // pointer to the deleted texture.
  ASSERT_EQ(unbound.size(), 8u);
  // rfind with position 0 tests only the start of the string, so the pointer printed after the
  // stage number is ignored.
  for (int stage = 0; stage < 8; ++stage) EXPECT_EQ(unbound[size_t(stage)].rfind("SetTexture " + std::to_string(stage), 0), 0u);
}

TEST_F(TextureTest, FailedRenderTargetsAreFreed) {
  platform::RecordingSetup().failCreationAfter = 1;  // the depth surface, then not the colour texture
  EXPECT_EQ(render->MakeRenderTexture("broken", 64, 64, false, true), nullptr);
  EXPECT_TRUE(Logged("***\tCan't create renderable texture."));
  // The depth surface had already been made when the colour texture failed, so it must be given
  // back and no entry or byte count may remain.
  EXPECT_EQ(Textures().First(), nullptr);
  EXPECT_EQ(Textures().GetBytesInUse(), 0u);
}

TEST_F(TextureTest, ARestartLeavesNoTexture) {
  WriteBytes("a.tga", Tga(8, 8));
  // Neither texture is released by the test, so the hook has to find and delete both on its own.
  ASSERT_NE(render->LoadTexture("a.tga", 0), nullptr);
  ASSERT_NE(render->MakeRenderTexture("target", 8, 8, false, true), nullptr);
  auto hook = GetRestartHook();
  ASSERT_NE(hook, nullptr);
  hook();
  EXPECT_EQ(Textures().First(), nullptr);
  EXPECT_EQ(Textures().GetBytesInUse(), 0u);
  EXPECT_TRUE(Logged("---\tTextureManager: Delete all texture."));
  render->Done();
  // Done must take the hook away, or a later restart would call into a renderer that has been shut
  // down.
  EXPECT_EQ(GetRestartHook(), nullptr);
}

// A display that needs no more than 16 depth bits on an adapter without a 24-bit depth format.
TEST_F(RenderTest, NoDepthFormatForARenderTargetIsFatal) {
  // The fast style forks the child at the EXPECT_EXIT below, with the adapter settings made here
  // already in place.
  GTEST_FLAG_SET(death_test_style, "fast");
  platform::RecordingSetup().adapters[0].depthFormats = {D3DFMT_D16};
  platform::RecordingSetup().adapters[0].desktop.Format = D3DFMT_R5G6B5;
  // If the display itself cannot start, the child exits with 1, so that failure is not taken for
  // the expected 255. The message box text goes to stderr, where it is matched.
  EXPECT_EXIT(
      {
        BoxToStderr();
        render->Init();
        if (render->InitDisplay(nullptr, 640, 480, 16, 16, 0, 0, 0, 0, "test", true) != CR_OK) std::exit(1);
        render->MakeRenderTexture("shadow", 256, 256, false, true);
      },
      testing::ExitedWithCode(255), "box: Render texture depth buffer not found");
}

}  // namespace
