// The video-file calls the video textures make, with their names and numbers, over the RIFF AVI reader: one video
// stream of uncompressed 24-bit frames, handed out as device-independent bitmaps (the 40-byte header, then
// bottom-up rows padded to 4 bytes). A stream of another frame format opens for its headers only, and its frames
// come as a bare header, so the caller can tell it apart. Files are read through a source hook, since the game's
// files live in packs this layer cannot open.
#pragma once
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

struct sAviFileObject;
struct sAviStreamObject;
struct sAviGetFrameObject;
typedef sAviFileObject* PAVIFILE;
typedef sAviStreamObject* PAVISTREAM;
typedef sAviGetFrameObject* PGETFRAME;

constexpr DWORD streamtypeVIDEO = 0x73646976;  // "vids"
constexpr UINT OF_READ = 0;
constexpr LONG AVIERR_OK = 0;
constexpr LONG AVIERR_BADFORMAT = LONG(0x80044066u);
constexpr LONG AVIERR_FILEOPEN = LONG(0x80044067u);
constexpr LONG AVIERR_NODATA = LONG(0x8004406Fu);
constexpr LONG AVIERR_BADPARAM = LONG(0x8004406Du);

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth, biHeight;
  WORD biPlanes, biBitCount;
  DWORD biCompression, biSizeImage;
  LONG biXPelsPerMeter, biYPelsPerMeter;
  DWORD biClrUsed, biClrImportant;
};

struct AVISTREAMINFO {
  DWORD fccType, fccHandler, dwFlags, dwCaps;
  WORD wPriority, wLanguage;
  DWORD dwScale, dwRate, dwStart, dwLength, dwInitialFrames, dwSuggestedBufferSize, dwQuality, dwSampleSize;
  RECT rcFrame;
  DWORD dwEditCount, dwFormatChangeCount;
  char szName[64];
};

void AVIFileInit();
void AVIFileExit();
LONG AVIFileOpen(PAVIFILE* file, const char* name, UINT mode, void* handler);
DWORD AVIFileRelease(PAVIFILE file);
LONG AVIFileGetStream(PAVIFILE file, PAVISTREAM* stream, DWORD type, LONG param);
DWORD AVIStreamRelease(PAVISTREAM stream);
// With a null `format` only the size is given.
LONG AVIStreamReadFormat(PAVISTREAM stream, LONG position, void* format, LONG* size);
LONG AVIStreamInfo(PAVISTREAM stream, AVISTREAMINFO* info, LONG size);
// Only a null `wanted` (the stream's own bitmaps) is offered.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER* wanted);
// The bitmap stays valid until the next call on `frame` or its close; null for a frame outside the stream.
void* AVIStreamGetFrame(PGETFRAME frame, LONG position);
LONG AVIStreamGetFrameClose(PGETFRAME frame);

namespace platform {
// Reads a whole file by name into `bytes`; false when it is not there. Empty: the name is a disk path.
using AviFileSource = std::function<bool(const char* name, std::string& bytes)>;
void SetAviFileSource(AviFileSource source);
}  // namespace platform
