/*
 * Plays a video file into a texture through the AVIFile library. Open reads the stream's range,
 * rate and size and decides whether it can be shown; SetTexture must follow, as it needs the
 * device Open stored and Open drops any earlier texture. GetFrame then turns a time into a frame
 * number, and CopyFrame fills the system-memory copy that updates the device texture. Until both
 * calls succeed, GetFrame does nothing.
 */
#include "Graphics_Engine/VideoTexture.h"

#include <cstring>

#include "kernel/Log.h"
#include "platform/d3d8/D3DX8Image.h"
#include "platform/win/MessageBox.h"

namespace {

// A higher rate would make 1000 / fps in FrameAt 0, and FrameAt divides by it.
constexpr int MAX_FRAMES_PER_SECOND = 1000;

bool ValidSide(int side) { return side == 32 || side == 64 || side == 128 || side == 256; }

bool Failed(const char* call) {
  MessageBox(nullptr, call, nullptr, MB_OK);
  return false;
}

}  // namespace

// Whole milliseconds per frame: 30 fps gives 33, so 1000 ms is frame 30, and an end of 20 wraps it
// to 10.
int cVideoTexture::FrameAt(u32 milliseconds, int fps, int end) {
  if (fps < 1 || fps > MAX_FRAMES_PER_SECOND || end < 1) return -1;
  return int((milliseconds / u32(1000 / fps)) % u32(end));
}

bool cVideoTexture::Open(const char* fileName, IDirect3DDevice8* d3dDevice) {
  Close();
  device = d3dDevice;
  name = fileName ? fileName : "";
  AVIFileInit();
  libraryOpen = true;
  // A failed step leaves the handles opened so far for Close to release; valid is still 0 from the
  // Close above.
  if (AVIFileOpen(&file, name.c_str(), OF_READ, nullptr) != AVIERR_OK) return Failed("AVIFileOpen");
  if (AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) != AVIERR_OK) return Failed("AVIFileGetStream");
  LONG formatSize = 0;
  if (AVIStreamReadFormat(stream, 0, nullptr, &formatSize) != AVIERR_OK) return Failed("AVIStreamReadFormat");
  AVISTREAMINFO info{};
  if (AVIStreamInfo(stream, &info, LONG(sizeof info)) != AVIERR_OK) return Failed("AVIStreamInfo");
  // Counts beyond an int are no video this program shows; they leave the stream invalid below.
  const bool countsFit = info.dwLength <= 0x7FFFFFFFu && info.dwStart <= 0x7FFFFFFFu - info.dwLength;
  // Start 10 and length 50 end at 60, one past the last frame. The test above subtracts from the
  // limit so that the sum cannot wrap.
  endFrame = countsFit ? int(info.dwLength + info.dwStart) : 0;
  startFrame = countsFit ? int(info.dwStart) : 0;
  frames = AVIStreamGetFrameOpen(stream, nullptr);
  if (!frames) return Failed("AVIStreamGetFrameOpen");
  const auto* bitmap = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, LONG(startFrame)));
  if (!bitmap) return Failed("AVIStreamGetFrame");
  frameWidth = textureWidth = bitmap->biWidth;
  frameHeight = textureHeight = bitmap->biHeight;
  // The fraction is dropped, so 30000 / 1001 becomes 29; a scale of 0 gives a rate the check below
  // refuses.
  framesPerSecond = info.dwScale ? int(info.dwRate / info.dwScale) : 0;
  const bool sizeValid = ValidSide(frameWidth) || ValidSide(frameHeight);
  valid = sizeValid && framesPerSecond >= 1 && framesPerSecond <= MAX_FRAMES_PER_SECOND && info.dwLength > 0 &&
          countsFit && bitmap->biBitCount == 24 && bitmap->biCompression == 0;
  if (!valid) logWrite("---\tWrong Avi Texture! %s", name.c_str());
  previousFrame = currentFrame = -1;
  return true;
}

bool cVideoTexture::SetTexture(IDirect3DTexture8* deviceTexture) {
  if (copy) copy->Release();
  copy = nullptr;
  // No reference is added, so the caller's texture must stay alive while GetFrame may use it; the
  // copy is owned here.
  texture = deviceTexture;
  if (!texture || !device) return false;
  D3DSURFACE_DESC desc{};
  if (FAILED(texture->GetLevelDesc(0, &desc))) return false;
  if (FAILED(D3DXCreateTexture(device, desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy))) {
    copy = nullptr;
    return false;
  }
  copy->GetLevelDesc(0, &copyDesc);
  return true;
}

void cVideoTexture::GetFrame(u32 milliseconds) {
  if (!valid || !frames || !copy || !texture) return;
  previousFrame = currentFrame;
  currentFrame = FrameAt(milliseconds, framesPerSecond, endFrame);
  // The number is stored before decoding, so a frame that fails is not tried again while the time
  // still maps to it.
  if (currentFrame == previousFrame) return;
  const auto* bitmap = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, LONG(currentFrame)));
  if (!bitmap) {
    logWrite("***\tAvi texture %s: frame %d is not in the stream.", name.c_str(), currentFrame);
    return;
  }
  if (!CopyFrame(bitmap)) return;
  if (FAILED(device->UpdateTexture(copy, texture))) logWrite("UPDATETEXTURE FAILED!");
}

bool cVideoTexture::CopyFrame(const BITMAPINFOHEADER* bitmap) {
  // DIB rows are padded to 4 bytes; the texture's rows follow the lock pitch.
  const size_t stride = (size_t(frameWidth) * 3 + 3) & ~size_t(3);
  // Width 50 makes 150 bytes, padded to 152. The loops below read by the first frame's size, so a
  // frame that differs or holds less is refused.
  if (bitmap->biWidth != frameWidth || bitmap->biHeight != frameHeight || bitmap->biBitCount != 24 ||
      bitmap->biSizeImage < stride * size_t(frameHeight)) {
    logWrite("***\tAvi texture %s: frame %d is shorter than its header says.", name.c_str(), currentFrame);
    return false;
  }
  D3DLOCKED_RECT locked{};
  if (FAILED(copy->LockRect(0, &locked, nullptr, D3DLOCK_NOSYSLOCK))) {
    logWrite("LOCKRECT FAILED!");
    return false;
  }
  const auto* pixels = reinterpret_cast<const u8*>(bitmap) + sizeof(BITMAPINFOHEADER);
  const int width = frameWidth < int(copyDesc.Width) ? frameWidth : int(copyDesc.Width);
  const int height = frameHeight < int(copyDesc.Height) ? frameHeight : int(copyDesc.Height);
  for (int y = 0; y < height; ++y) {
    const u8* source = pixels + stride * size_t(y);
    auto* target = reinterpret_cast<u32*>(static_cast<u8*>(locked.pBits) + size_t(locked.Pitch) * size_t(y));
    // Stored bytes 0x10, 0x20, 0x30 (blue, green, red) become the opaque 0xFF302010.
    for (int x = 0; x < width; ++x, source += 3)
      target[x] = 0xFF000000u | u32(source[2]) << 16 | u32(source[1]) << 8 | u32(source[0]);
  }
  if (FAILED(copy->UnlockRect(0))) logWrite("UNLOCKRECT FAILED!");
  return true;
}

void cVideoTexture::Close() {
  if (copy) copy->Release();
  copy = nullptr;
  texture = nullptr;
  // Users go before what they use: frame reader, stream, file, then the library. Clearing each
  // lets Close run again harmlessly.
  if (frames) AVIStreamGetFrameClose(frames);
  frames = nullptr;
  if (stream) AVIStreamRelease(stream);
  stream = nullptr;
  if (file) AVIFileRelease(file);
  file = nullptr;
  if (libraryOpen) AVIFileExit();
  libraryOpen = false;
  valid = 0;
}
