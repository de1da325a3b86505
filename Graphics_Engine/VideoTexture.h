// A texture that shows the frames of a video file: the frame for a time is decompressed to 24-bit rows and copied
// into a system-memory copy of the texture, which then updates the device texture. Only streams of 24-bit frames,
// 1 to 1000 frames a second and sides of which one is 32, 64, 128 or 256 are shown; others open but stay still.
#pragma once
#include <string>

#include "kernel/Types.h"
#include "platform/d3d8/D3D8.h"
#include "platform/video/AviFile.h"

class cVideoTexture {
 public:
  cVideoTexture() = default;
  cVideoTexture(const cVideoTexture&) = delete;
  cVideoTexture& operator=(const cVideoTexture&) = delete;
  ~cVideoTexture() { Close(); }

  // False (after the box naming the failing call) when the file cannot be opened as a video.
  bool Open(const char* name, IDirect3DDevice8* device);
  int GetWidth() const { return textureWidth; }
  int GetHeight() const { return textureHeight; }
  bool IsValid() const { return valid != 0; }
  int GetFramesPerSecond() const { return framesPerSecond; }
  int GetCurrentFrame() const { return currentFrame; }
  // Keeps the device texture and makes the system-memory copy beside it; false when the copy cannot be made.
  bool SetTexture(IDirect3DTexture8* texture);
  void GetFrame(u32 milliseconds);
  void Close();

  // The frame shown at a time: (ms / (1000 / fps)) mod the end frame.
  static int FrameAt(u32 milliseconds, int framesPerSecond, int endFrame);

 private:
  bool CopyFrame(const BITMAPINFOHEADER* bitmap);

  PAVIFILE file = nullptr;
  PAVISTREAM stream = nullptr;
  int endFrame = 0;
  int startFrame = 0;
  int frameWidth = 0, frameHeight = 0;
  int textureWidth = 0, textureHeight = 0;
  int framesPerSecond = 0;
  int previousFrame = -1, currentFrame = -1;
  PGETFRAME frames = nullptr;
  IDirect3DTexture8* texture = nullptr;
  IDirect3DTexture8* copy = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DSURFACE_DESC copyDesc{};
  u8 valid = 0;
  bool libraryOpen = false;
  std::string name;
};
