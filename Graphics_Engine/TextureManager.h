// The texture manager: every texture of the program, shared by name with a reference count. File textures are
// scaled by a global size factor, clamped to a maximum size, counted in bytes and may carry a fixed-function
// material from a ".mat" file beside them; render targets, render cube maps, video textures and procedural textures
// live in the device's default pool and are made again after a device reset. Embedded in the renderer and reached
// through cRender::TempRender.
#pragma once
#include <string>

#include "kernel/Types.h"
#include "platform/d3d8/D3D8.h"

constexpr u32 TEXTURE_CUBEMAP = 0x0001;
constexpr u32 TEXTURE_RENDERTARGET = 0x0002;
constexpr u32 TEXTURE_ALPHA1 = 0x0020;
constexpr u32 TEXTURE_16BIT = 0x0040;
constexpr u32 TEXTURE_NOMIPMAP = 0x0080;
constexpr u32 TEXTURE_NODEPTH = 0x0200;
constexpr u32 TEXTURE_SHAREDDEPTH = 0x0400;
constexpr u32 TEXTURE_DEPTHTEXTURE = 0x0800;
constexpr u32 TEXTURE_VIDEO = 0x1000;
constexpr u32 TEXTURE_KEEPSIZE = 0x2000;
constexpr u32 TEXTURE_PROCEDURAL = 0x4000;

constexpr u32 TEXTURE_MAX_SIZE = 2048;

class cVideoTexture;
class cProceduralTexture;
class cTextureManager;

struct sTexture {
  IDirect3DBaseTexture8* texture = nullptr;  // a 2-D texture or a cube texture
  IDirect3DSurface8* depthSurface = nullptr;  // a render target's own depth surface, or level 0 of its depth texture
  IDirect3DTexture8* depthTexture = nullptr;  // TEXTURE_DEPTHTEXTURE only
  D3DFORMAT format = D3DFMT_UNKNOWN;
  u32 width = 0, height = 0;
  u32 flags = 0;
  u8 mipLevels = 0;  // 0: the whole chain
  sTexture* linked = nullptr;  // whose depth surface this render target shares
  u16 references = 0;
  u32 nameHash = 0;
  std::string name;
  u32 memorySize = 0;  // exactly what was added to the bytes in use for it
  cVideoTexture* video = nullptr;
  cProceduralTexture* procedural = nullptr;
  sTexture* next = nullptr;
  sTexture* prev = nullptr;
  D3DMATERIAL8* material = nullptr;
  // A file texture whose picture is not made yet: its file, kept until a draw binds it or its turn comes.
  cTextureManager* holder = nullptr;
  std::string heldFile;
};

// Brings a moving texture's picture up to date before a draw samples it.
void UseProcedural(const sTexture* t);

// What a stage gets for the texture: a depth-texture render target binds its depth texture. A held texture is
// made here, at its first bind.
IDirect3DBaseTexture8* BoundTexture(const sTexture* t);

class cTextureManager {
 public:
  cTextureManager() = default;
  cTextureManager(const cTextureManager&) = delete;
  cTextureManager& operator=(const cTextureManager&) = delete;
  ~cTextureManager();

  void Init(IDirect3D8* d3d, IDirect3DDevice8* device, UINT adapter, D3DDEVTYPE type, D3DFORMAT backBufferFormat);
  void Done();

  sTexture* Load(const char* name, u32 flags);
  sTexture* Search(const char* name) const;
  void Release(sTexture* texture);
  void DeleteAll();
  void SetTexture(int stage, const sTexture* texture);
  // Makes `material` current, sending it when it differs from the current one.
  void SetMaterial(const D3DMATERIAL8* material);
  // Height before width.
  sTexture* MakeRenderTexture(const char* name, u32 height, u32 width, bool mipmaps, bool depthBuffer,
                              sTexture* linked, bool depthTexture);
  sTexture* MakeRenderCubeMap(const char* name, u32 edge, bool mipmaps);
  void SetTextureSize(float factor);
  void SetMaximumTextureSize(u32 width, u32 height) {
    maxWidth = width;
    maxHeight = height;
  }
  DWORD GetVideoMemory() const { return videoMemory; }
  DWORD GetTextureMemory() const { return textureMemory; }
  const D3DMATERIAL8* GetMaterial() const { return currentMaterial; }
  const D3DMATERIAL8* GetDefaultMaterial() const { return hasDefaultMaterial ? &defaultMaterial : nullptr; }
  // Keeps a copy, which becomes the current material (the caller has just sent it to the device).
  void SetDefaultMaterial(const D3DMATERIAL8* material);
  // Once a frame: the moving textures fall due; each writes its picture only when a draw binds it.
  void UpdateProceduralTextures();
  // While held, a file texture loaded is only measured (its size and format known at once) and its picture is made
  // when a draw first binds it: what the start loads for play costs nothing before the first menu frame. Once let
  // go, the textures still held are made one a frame from the second frame on, before play needs them.
  void HoldUploads(bool hold);
  // Makes a held texture's picture now (a draw binds it, or its turn came).
  void MakeHeld(sTexture* texture);
  int HeldCount() const { return heldCount; }
  void GetAviFrame(sTexture* texture, u32 milliseconds);
  void Invalidate();
  void Restore();
  void SaveTexture(const char*, sTexture*, int) {}

  u32 GetBytesInUse() const { return bytesInUse; }
  u32 GetPeakBytes() const { return peakBytes; }
  float GetSizeFactor() const { return sizeFactor; }
  const sTexture* First() const { return head; }

  // The smallest power of two above `value` when that is below 4096, else 256.
  static u32 SearchClosestSize(u32 value);
  static int BitCount(u32 value);
  // A ".mat" file: diffuse, specular and power; false (and a log line) unless three finite numbers are read.
  static bool ReadMaterialFile(const char* name, D3DMATERIAL8* out);

 private:
  sTexture* FindShared(const char* name);  // with one more reference
  sTexture* AddRenderTarget(sTexture* texture, const char* name);  // names, uploads and lists it, or frees it
  bool Upload(sTexture* texture, bool restoring);
  bool UploadRenderTarget(sTexture* texture, bool restoring);
  bool UploadFile(sTexture* texture, const std::string& bytes);
  bool MeasureFile(sTexture* texture, const std::string& bytes);  // the size and format a 2-D file gets
  bool MakeFromFile(sTexture* texture, const std::string& bytes);  // as measured
  void Count(sTexture* texture);
  void MakeOneHeld();
  void Delete(sTexture* texture);
  void ReleaseDeviceObjects(sTexture* texture);
  u32 MeasureLevels(const sTexture* texture) const;
  void Account(sTexture* texture, u32 size);
  void LoadMaterial(sTexture* texture);
  bool MakeVideo(sTexture* texture);
  bool MakeProcedural(sTexture* texture);
  void LinkHead(sTexture* texture);
  D3DFORMAT SearchZBufferFormat(int depthBits, int stencilBits, D3DFORMAT target) const;
  void LogPeak() const;

  UINT adapter = 0;
  D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
  D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  sTexture* head = nullptr;
  IDirect3DSurface8* sharedDepth = nullptr;  // nothing sets it; Done releases it
  const D3DMATERIAL8* currentMaterial = nullptr;
  D3DMATERIAL8 defaultMaterial{};
  bool hasDefaultMaterial = false;
  u32 bytesInUse = 0;
  u32 peakBytes = 0;
  u32 maxWidth = TEXTURE_MAX_SIZE, maxHeight = TEXTURE_MAX_SIZE;
  float sizeFactor = 1.0f;
  bool holding = false;
  int heldCount = 0;
  int framesBeforeMaking = 0;
  DWORD videoMemory = 0;
  DWORD textureMemory = 0;
};
