// Video textures on AVI files made here: the frame for a time, one copy per frame period, which streams are shown,
// rows copied without skew, hostile files refused with the box of the failing call, and resets.
#include "Graphics_Engine/VideoTexture.h"
#include "platform/video/Avi.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

// Frames of one colour each: frame i is blue i, green 2i, red 3i.
std::vector<std::vector<uint8_t>> SolidFrames(int width, int height, int count) {
  // Pixels are packed as three bytes, blue first, with no padding between rows. The cast to a byte
  // would wrap red from frame 86 on (3 * 86 = 258); the 20 frames used at most here reach 57.
  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < count; ++f) {
    std::vector<uint8_t> pixels;
    for (int p = 0; p < width * height; ++p)
      for (int c : {f, 2 * f, 3 * f}) pixels.push_back(uint8_t(c));
    frames.push_back(pixels);
  }
  return frames;
}

constexpr uint32_t FIFTEEN_FPS = 66666;  // 1000000 / 66666 = 15 frames a second

// Owns one video and the texture it copies into. The tests open files through Open, read the
// result back with Texel and count the copies in the device's recorded calls.
class VideoTextureTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
  }
  void TearDown() override {
    // The video lets go first, then the texture it was given, and both before the base class takes
    // the renderer down.
    video.Close();
    if (texture) texture->Release();
    RenderTest::TearDown();
  }
  // Opens `name` and gives it a device texture of its size.
  bool Open(const std::string& name) {
    // The file has to be open before the texture is made, since the texture takes its size from
    // the video. CreateTexture overwrites the pointer, so a test that opens a second file must
    // release the first texture itself.
    if (!video.Open(name.c_str(), render->GetDevice())) return false;
    if (render->GetDevice()->CreateTexture(UINT(video.GetWidth()), UINT(video.GetHeight()), 1, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_DEFAULT, &texture) != D3D_OK)
      return false;
    return video.SetTexture(texture);
  }
  // Gives the texel as 0xAARRGGBB, or 0 when the lock fails; a copied frame has alpha 0xFF, so 0
  // cannot pass for one. Rows are stepped by the locked pitch, which may be wider than the
  // picture.
  uint32_t Texel(int x, int y) {
    D3DLOCKED_RECT locked{};
    if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0;
    const uint32_t v = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                          size_t(locked.Pitch) * size_t(y) + size_t(x) * 4);
    texture->UnlockRect(0);
    return v;
  }
  cVideoTexture video;
  IDirect3DTexture8* texture = nullptr;
};

TEST_F(VideoTextureTest, TheFrameForATimeIsCopiedOncePerPeriod) {
  test::WriteFile("clip.avi", platform::WriteAvi(64, 64, FIFTEEN_FPS, SolidFrames(64, 64, 20)));
  ASSERT_TRUE(Open("clip.avi"));
  EXPECT_TRUE(video.IsValid());
  EXPECT_EQ(video.GetFramesPerSecond(), 15);
  // From here the recorded calls hold only the copies made by GetFrame, not those from opening.
  rec->calls.clear();
  // At 15 frames a second a period is 1000 / 15 = 66 ms in whole numbers, and 1000 / 66 = 15. The
  // call at 1010 also gives 15, so it must not copy again.
  video.GetFrame(1000);
  EXPECT_EQ(video.GetCurrentFrame(), 15);
  EXPECT_EQ(Texel(5, 5), 0xFF2D1E0Fu);  // red 45, green 30, blue 15
  video.GetFrame(1010);  // the same frame period
  EXPECT_EQ(Calls("UpdateTexture").size(), 1u);
  video.GetFrame(1400);  // 1400 / 66 = 21, past the 20 frames: frame 1
  EXPECT_EQ(video.GetCurrentFrame(), 1);
  EXPECT_EQ(Calls("UpdateTexture").size(), 2u);
  EXPECT_EQ(cVideoTexture::FrameAt(1000, 15, 20), 15);
}

TEST_F(VideoTextureTest, OnlyStreamsItCanShowAreValid) {
  struct sCase {
    const char* name;
    int width, height;
    platform::sAviStream stream;
    bool valid;
  };
  // The first two cases share a stream and differ only in height, so the size alone decides
  // between them. The others keep 64 x 64, which can be shown, and change only the stream.
  const sCase cases[] = {
      {"tall", 320, 256, {}, true},
      {"tv", 320, 240, {}, false},
      {"still", 64, 64, {1, 0, 0, UINT32_MAX, 24}, false},
      {"fast", 64, 64, {1, 2000, 0, UINT32_MAX, 24}, false},
      {"empty", 64, 64, {0, 1000000, 0, 0, 24}, false},
      {"hicolour", 64, 64, {0, 1000000, 0, UINT32_MAX, 16}, false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".avi";
    test::WriteFile(name, platform::WriteAvi(c.width, c.height, FIFTEEN_FPS, c.stream, SolidFrames(c.width, c.height, 2)));
    video.Close();
    if (texture) texture->Release();
    texture = nullptr;
    // A stream that cannot be shown still opens and takes a texture; the refusal appears in
    // IsValid, in the log and in GetFrame copying nothing.
    ASSERT_TRUE(Open(name));
    EXPECT_EQ(video.IsValid(), c.valid);
    EXPECT_EQ(Logged("---\tWrong Avi Texture! " + name), !c.valid);
    rec->calls.clear();
    // 70 / 66 = 1, the second of the two frames, which a valid video copies once.
    video.GetFrame(70);
    EXPECT_EQ(Calls("UpdateTexture").size(), c.valid ? 1u : 0u);
  }
}

// A row of 33 pixels is 99 bytes, padded to 100 in the file. Reading the rows as if packed would
// shift each by one byte more than the one before. Blue carries x and green y, so a texel tells
// where it came from.
TEST_F(VideoTextureTest, OddWidthsAreCopiedWithoutSkew) {
  std::vector<uint8_t> frame;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 33; ++x)
      for (int c : {x, y, 7}) frame.push_back(uint8_t(c));
  test::WriteFile("odd.avi", platform::WriteAvi(33, 32, FIFTEEN_FPS, {frame, frame}));
  ASSERT_TRUE(Open("odd.avi"));
  ASSERT_TRUE(video.IsValid());
  video.GetFrame(70);
  // Stored order: the bottom row of the picture comes first.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 33; ++x)
      ASSERT_EQ(Texel(x, y), 0xFF070000u | uint32_t(31 - y) << 8 | uint32_t(x)) << x << "," << y;
}

TEST_F(VideoTextureTest, HostileFilesAreRefusedWithTheBox) {
  const std::string good = platform::WriteAvi(32, 32, FIFTEEN_FPS, SolidFrames(32, 32, 3));
  auto patched = [&](const char* fourcc, int offset, uint32_t value) {
    // Works on a copy of the good file and writes the value low byte first, at an offset counted
    // from the first letter of the first match. The code must occur in the file: there is no check
    // for a failed find.
    std::string s = good;
    const size_t at = s.find(fourcc) + size_t(offset);
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(value >> (8 * i));
    return s;
  };
  // Offset 4 is a chunk's size field; in "strf", 12 and 16 are the width and height of the bitmap
  // header. "frame" thus claims about 2 GB for a picture of 32 * 32 * 3 = 3072 bytes.
  const std::pair<const char*, std::string> cases[] = {
      {"cut", good.substr(0, good.size() / 2)},
      {"riff", patched("RIFF", 4, 0xFFFFFFF0u)},
      {"frame", patched("00db", 4, 0x7FFFFFFFu)},
      {"wide", patched("strf", 12, 100000)},
      {"tall", patched("strf", 16, 0x80000000u)},
      {"nothing", ""},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::string file = std::string(name) + ".avi";
    test::WriteFile(file, bytes);
    // A new recorder for each file, so the count of one box covers this Open alone.
    test::cBoxRecorder boxes;
    EXPECT_FALSE(video.Open(file.c_str(), render->GetDevice()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "AVIFileOpen");
    EXPECT_EQ(boxes.boxes[0].caption, "");
    EXPECT_EQ(boxes.boxes[0].type, MB_OK);
    video.Close();
  }
  test::cBoxRecorder boxes;
  EXPECT_FALSE(video.Open("absent.avi", render->GetDevice()));
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(VideoTextureTest, VideoAndProceduralTexturesLiveThroughAReset) {
  test::WriteFile("screen.avi", platform::WriteAvi(64, 64, FIFTEEN_FPS, SolidFrames(64, 64, 20)));
  cTextureManager& textures = render->GetTextureManager();
  sTexture* screen = render->LoadTexture("screen.avi", 0);
  sTexture* noise = render->LoadTexture("noise", TEXTURE_PROCEDURAL);
  sTexture* target = render->MakeRenderTexture("target", 64, 64, false, true);
  ASSERT_TRUE(screen && noise && target);
  EXPECT_EQ(screen->flags, TEXTURE_VIDEO);
  EXPECT_EQ(noise->flags, TEXTURE_PROCEDURAL);
  EXPECT_TRUE(Logged("proc.texture loaded."));
  // Taken while all three textures are loaded, to check that Restore brings back the same amount.
  const u32 bytes = textures.GetBytesInUse();
  textures.Invalidate();
  EXPECT_EQ(screen->video, nullptr);
  EXPECT_EQ(target->texture, nullptr);
  rec->calls.clear();
  render->GetAviFrame(screen, 1000);  // skipped until restored
  render->UpdateProceduralTextures();
  EXPECT_TRUE(Calls("UpdateTexture").empty());
  textures.Restore();
  EXPECT_EQ(textures.GetBytesInUse(), bytes);
  render->GetAviFrame(screen, 1000);
  render->UpdateProceduralTextures();
  render->SetTexture(0, noise);
  // One copy is the video's frame, the other the procedural texture's update.
  EXPECT_EQ(Calls("UpdateTexture").size(), 2u);
  render->PushBackBuffer();
  // Drawing into the target shows that it has a surface again; the back buffer is pushed before
  // and popped after.
  EXPECT_TRUE(render->RenderToTexture(target, 0));
  render->PopBackBuffer();
  render->DeleteAllTexture();
}

}  // namespace
