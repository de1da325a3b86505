/*
 * Keeps textures in one linked list, found by name and counted by reference, and makes, resizes,
 * restores and frees their Direct3D objects. Load and the render-target makers first look for an
 * entry of that name. A 2-D file texture goes through MeasureFile, which settles size and format,
 * and then MakeFromFile, either at once or, while uploads are held, at its first bind or on a
 * later frame. Init must come before any load; around a device reset, Invalidate releases the
 * default-pool objects and Restore makes them again.
 */
#include "Graphics_Engine/TextureManager.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/DepthFormat.h"
#include "Graphics_Engine/GameFile.h"
#include "Graphics_Engine/ProceduralTexture.h"
#include "Graphics_Engine/ShaderManager.h"
#include "Graphics_Engine/VideoTexture.h"
#include "kernel/Crc32.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "platform/d3d8/D3DX8Image.h"
#include "platform/d3d8/DirectDraw.h"
#include "platform/video/Avi.h"
#include "platform/video/AviFile.h"
#include "platform/win/Path.h"

namespace {

constexpr int TEXTURE_STAGES = 8;
constexpr double MB = 1024.0 * 1024.0;

bool IsPowerOfTwo(u32 v) { return v && !(v & (v - 1)); }

// The name without its extension (the last dot after the last separator), plus `extension`.
std::string WithExtension(const std::string& name, const char* extension) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a folder: "a.b/tex" has no extension and becomes
  // "a.b/tex.dds", while "a.b/tex.tga" loses its ".tga" first.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + extension;
}

bool IsVideoName(const std::string& name) {
  return name.find(".avi") != std::string::npos || name.find(".AVI") != std::string::npos;
}

template <class T>
void ReleaseCom(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

cTextureManager::~cTextureManager() { Done(); }

// The Direct3D pointers are kept without AddRef and Done only forgets them, so the caller must
// keep both alive until then. What loading needs is set before the DirectDraw query, so a failure
// there costs only the memory figures.
void cTextureManager::Init(IDirect3D8* d3dObject, IDirect3DDevice8* d3dDevice, UINT adapterIndex, D3DDEVTYPE type,
                           D3DFORMAT format) {
  d3d = d3dObject;
  device = d3dDevice;
  adapter = adapterIndex;
  deviceType = type;
  backBufferFormat = format;
  maxWidth = maxHeight = TEXTURE_MAX_SIZE;
  sizeFactor = 1.0f;
  // Videos live in the packs like every other texture.
  platform::SetAviFileSource(
      [](const char* name, std::string& bytes) { return ReadGameFile(name, bytes, int(platform::AVI_MAX_FILE)); });
  currentMaterial = nullptr;
  hasDefaultMaterial = false;
  IDirectDraw7* draw = nullptr;
  if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&draw), nullptr, nullptr)) || !draw) {
    logWrite("***\tDirectDrawCreateEx.");
    return;
  }
  DDSCAPS2 caps{DDSCAPS_TEXTURE, 0, 0, 0};
  DWORD total = 0, free = 0;
  if (FAILED(draw->GetAvailableVidMem(&caps, &total, &free))) {
    logWrite("***\tDD7 GetAvailableVidMem.");
    draw->Release();
    return;
  }
  logWrite("---\tTextureMem Total: %dMb, Free: %dMb", int(total >> 20), int(free >> 20));
  textureMemory = total;
  caps = DDSCAPS2{DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 0, 0, 0};
  if (SUCCEEDED(draw->GetAvailableVidMem(&caps, &total, &free))) {
    logWrite("---\tVideoMem Total: %dMb, Free: %dMb", int(total >> 20), int(free >> 20));
    videoMemory = total;
  } else {
    logWrite("***\tDD7 GetAvailableVidMem.");
  }
  draw->Release();
}

// Textures go first, while device is still set, because Delete uses it to unbind the stages. A
// second call, as from the destructor, finds an empty list and null pointers and changes nothing.
void cTextureManager::Done() {
  if (head) DeleteAll();
  ReleaseCom(sharedDepth);
  currentMaterial = nullptr;
  if (device) platform::SetAviFileSource(nullptr);
  device = nullptr;
  d3d = nullptr;
}

// currentMaterial points at the manager's own copy, so a later SetTexture without its own material
// compares equal in SetMaterial and sends nothing. Null drops the default.
void cTextureManager::SetDefaultMaterial(const D3DMATERIAL8* material) {
  hasDefaultMaterial = material != nullptr;
  if (material) defaultMaterial = *material;
  currentMaterial = hasDefaultMaterial ? &defaultMaterial : nullptr;
}

// The hash only skips mismatches quickly; the name comparison decides, so two names with one hash
// are not confused.
sTexture* cTextureManager::Search(const char* name) const {
  if (!name) return nullptr;
  const u32 hash = NameHash(name);
  for (sTexture* t = head; t; t = t->next)
    if (t->nameHash == hash && platform::EqualNoCase(t->name, name)) return t;
  return nullptr;
}

void cTextureManager::LinkHead(sTexture* texture) {
  texture->prev = nullptr;
  texture->next = head;
  if (head) head->prev = texture;
  head = texture;
}

void cTextureManager::Account(sTexture* texture, u32 size) {
  texture->memorySize = size;
  bytesInUse += size;
  if (bytesInUse > peakBytes) peakBytes = bytesInUse;
}

u32 cTextureManager::MeasureLevels(const sTexture* texture) const {
  IDirect3DBaseTexture8* base = texture->texture;
  if (!base) return 0;
  const bool cube = base->GetType() == D3DRTYPE_CUBETEXTURE;
  const DWORD levels = base->GetLevelCount();
  // An 8x8 DXT1 texture has levels of 32, 8, 8 and 8 bytes; the repeats are skipped and it
  // measures 40.
  u32 size = 0, previous = 0;
  for (DWORD l = 0; l < levels; ++l) {
    D3DSURFACE_DESC desc{};
    const HRESULT hr = cube ? static_cast<IDirect3DCubeTexture8*>(base)->GetLevelDesc(l, &desc)
                            : static_cast<IDirect3DTexture8*>(base)->GetLevelDesc(l, &desc);
    if (FAILED(hr)) break;
    // The smallest compressed levels all have the size of one block: they count once.
    if (l == 0 || desc.Size != previous) size += desc.Size;
    previous = desc.Size;
  }
  return size;
}

// A new entry starts with one reference and a found one gains one, so each successful call needs
// its own Release. A found texture is returned as it stands, whatever flags are passed. Null means
// an empty name, no device, or a file that cannot be read or made.
sTexture* cTextureManager::Load(const char* name, u32 flags) {
  if (!name || !*name || !device) return nullptr;
  std::string use = name;
  // A ".dds" file beside the named one is preferred: "wall.tga" loads "wall.dds" when that exists.
  // The entry takes the name of the file used, so asking for either name finds the same texture.
  const std::string twin = WithExtension(use, ".dds");
  if (twin != use && GameFileExists(twin.c_str())) use = twin;
  if (sTexture* found = FindShared(use.c_str())) return found;
  auto* t = new sTexture;
  t->name = use;
  t->nameHash = NameHash(use.c_str());
  t->references = 1;
  if (IsVideoName(use)) {
    if (!MakeVideo(t)) FatalError("Can't create avi texture.");
    LinkHead(t);
    return t;
  }
  if (flags & TEXTURE_PROCEDURAL) {
    logWrite("proc.texture loaded.");
    if (!MakeProcedural(t)) FatalError("Can't create procedural texture.");
    LinkHead(t);
    return t;
  }
  t->mipLevels = (flags & TEXTURE_NOMIPMAP) ? 1 : 0;
  t->flags = flags;
  // While holding, the file is read and measured now, but its bytes wait in heldFile. Cube maps
  // are left out because MakeFromFile makes only 2-D textures, render targets because they have no
  // file.
  if (holding && !(flags & (TEXTURE_CUBEMAP | TEXTURE_RENDERTARGET))) {
    std::string bytes;
    if (!ReadGameFile(t->name.c_str(), bytes)) logWrite("@@@ '%s' texture not found!", t->name.c_str());
    if (bytes.empty() || !MeasureFile(t, bytes)) {
      delete t;
      return nullptr;
    }
    t->heldFile = std::move(bytes);
    t->holder = this;
    ++heldCount;
  } else {
    if (!Upload(t, false)) {
      ReleaseDeviceObjects(t);
      delete t;
      return nullptr;
    }
    Count(t);
  }
  LinkHead(t);
  LoadMaterial(t);
  return t;
}

void cTextureManager::Count(sTexture* t) {
  Account(t, MeasureLevels(t));
  if (cVariables::GetInt("Graphics.DebugTextureSize"))
    logWrite("@@@\t%s - %.2fMB (%d byte)  -> %.2fMB total", t->name.c_str(), t->memorySize / MB, int(t->memorySize),
             bytesInUse / MB);
}

// Only the change from held to free starts the wait. With the counter at 1, the next
// UpdateProceduralTextures makes nothing and the one after it makes the first held texture.
void cTextureManager::HoldUploads(bool hold) {
  if (holding && !hold) framesBeforeMaking = 1;  // the frame that follows is shown as soon as it can be
  holding = hold;
}

// Does nothing for a texture that is not held, so a draw and the per-frame turn can both ask. The
// holder is cleared before the attempt, so a damaged file is tried once and not at every bind.
void cTextureManager::MakeHeld(sTexture* t) {
  if (!t || t->holder != this) return;
  t->holder = nullptr;
  --heldCount;
  const std::string bytes = std::move(t->heldFile);
  t->heldFile = std::string();
  // The header was read at the load; a file whose pixels are damaged leaves the texture empty, as a missing one.
  if (!MakeFromFile(t, bytes)) {
    logWrite("***\tTexture '%s' cannot be made from its file: nothing is drawn with it.", t->name.c_str());
    ReleaseDeviceObjects(t);
    return;
  }
  Count(t);
}

// Makes at most one texture a call, which spreads the cost over frames; heldCount saves the walk
// when nothing waits.
void cTextureManager::MakeOneHeld() {
  if (!heldCount || holding) return;
  if (framesBeforeMaking > 0) {
    --framesBeforeMaking;
    return;
  }
  // The oldest first: the list is newest first.
  sTexture* oldest = nullptr;
  for (sTexture* t = head; t; t = t->next)
    if (t->holder == this) oldest = t;
  MakeHeld(oldest);
}

// The result can be null, for a null texture or one whose making failed, and it carries no added
// reference.
IDirect3DBaseTexture8* BoundTexture(const sTexture* t) {
  if (!t) return nullptr;
  // Held textures are the manager's own, made non-constant by it.
  if (t->holder) t->holder->MakeHeld(const_cast<sTexture*>(t));
  const bool depth = (t->flags & (TEXTURE_RENDERTARGET | TEXTURE_DEPTHTEXTURE)) ==
                     (TEXTURE_RENDERTARGET | TEXTURE_DEPTHTEXTURE);
  return depth ? t->depthTexture : t->texture;
}

// Replaces the last four characters, so "wall.dds" looks for "wall.mat". Without a readable file
// the material stays null and SetTexture falls back to the default.
void cTextureManager::LoadMaterial(sTexture* texture) {
  // A name too short to have an extension has no companion.
  if (texture->name.size() < 4) return;
  const std::string name = texture->name.substr(0, texture->name.size() - 4) + ".mat";
  if (!GameFileExists(name.c_str())) return;
  D3DMATERIAL8 read{};
  if (ReadMaterialFile(name.c_str(), &read)) texture->material = new D3DMATERIAL8(read);
}

// Nothing is written to out until all three numbers are read and finite. A file with 0.8 0.5 20
// gives grey diffuse 0.8, grey specular 0.5 and power 20; ambient is fixed at 1.
bool cTextureManager::ReadMaterialFile(const char* name, D3DMATERIAL8* out) {
  cFileParser parser;
  parser.Init(64);
  if (!parser.ParseFile(name)) return false;
  float v[3];
  for (float& value : v) {
    if (!parser.GetToken(true)) {
      logWrite("***\t%s: three numbers expected, the texture gets no material.", name);
      return false;
    }
    value = parser.GetTokenAsFloat();
    if (!std::isfinite(value)) {
      logWrite("***\t%s: not a finite number, the texture gets no material.", name);
      return false;
    }
  }
  *out = D3DMATERIAL8{};
  out->Diffuse = D3DCOLORVALUE{v[0], v[0], v[0], 0.0f};
  out->Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
  out->Specular = D3DCOLORVALUE{v[1], v[1], v[1], 0.0f};
  out->Power = v[2];
  return true;
}

// Load and Restore both come here, so it works from the name alone and sets the other fields
// itself. The video is opened first because its frame size sets the texture's size.
bool cTextureManager::MakeVideo(sTexture* texture) {
  auto* video = new cVideoTexture;
  const bool opened = video->Open(texture->name.c_str(), device);
  texture->format = D3DFMT_A8R8G8B8;
  texture->width = opened ? video->GetWidth() : 0;
  texture->height = opened ? video->GetHeight() : 0;
  texture->mipLevels = 1;
  texture->flags = TEXTURE_VIDEO;
  IDirect3DTexture8* created = nullptr;
  if (opened && texture->width && texture->height) {
    // Evicts managed textures from video memory to make room for the default-pool one; Direct3D
    // loads them again from their system copies when they are used.
    device->ResourceManagerDiscardBytes(0);
    if (FAILED(device->CreateTexture(texture->width, texture->height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     &created)))
      created = nullptr;
  }
  // Either half failing undoes both, so texture and video are stored together or not at all.
  if (!created || !video->SetTexture(created)) {
    ReleaseCom(created);
    video->Close();
    delete video;
    return false;
  }
  texture->texture = created;
  texture->video = video;
  return true;
}

bool cTextureManager::MakeProcedural(sTexture* texture) {
  auto* generator = new cProceduralTexture;
  generator->Init(device);
  texture->format = D3DFMT_A8R8G8B8;
  texture->width = u32(generator->GetWidth());
  texture->height = u32(generator->GetHeight());
  texture->mipLevels = 1;
  texture->flags = TEXTURE_PROCEDURAL;
  device->ResourceManagerDiscardBytes(0);
  IDirect3DTexture8* created = nullptr;
  if (FAILED(device->CreateTexture(texture->width, texture->height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &created)) ||
      !generator->SetTexture(created)) {
    ReleaseCom(created);
    generator->Release();
    delete generator;
    return false;
  }
  texture->texture = created;
  texture->procedural = generator;
  return true;
}

bool cTextureManager::Upload(sTexture* texture, bool restoring) {
  if (texture->flags & TEXTURE_RENDERTARGET) return UploadRenderTarget(texture, restoring);
  std::string bytes;
  if (!ReadGameFile(texture->name.c_str(), bytes)) {
    logWrite("@@@ '%s' texture not found!", texture->name.c_str());
    return false;
  }
  return UploadFile(texture, bytes);
}

// On failure, objects already made stay in t, and AddRenderTarget and Restore release them. The
// entry must hold no device objects when this starts, or their pointers would be overwritten
// without a release.
bool cTextureManager::UploadRenderTarget(sTexture* t, bool restoring) {
  const bool ownDepth = !(t->flags & (TEXTURE_NODEPTH | TEXTURE_SHAREDDEPTH));
  device->ResourceManagerDiscardBytes(0);
  if (t->flags & TEXTURE_CUBEMAP) {
    const u32 edge = t->width > t->height ? t->width : t->height;
    t->width = t->height = edge;
    if (ownDepth &&
        FAILED(device->CreateDepthStencilSurface(edge, edge, SearchZBufferFormat(24, 0, backBufferFormat),
                                                 D3DMULTISAMPLE_NONE, &t->depthSurface))) {
      t->depthSurface = nullptr;
      logWrite("***\tCan't create zbuffer for the renderable cubemap.");
      return false;
    }
    IDirect3DCubeTexture8* cube = nullptr;
    if (FAILED(device->CreateCubeTexture(edge, t->mipLevels, D3DUSAGE_RENDERTARGET, backBufferFormat,
                                         D3DPOOL_DEFAULT, &cube))) {
      logWrite("***\tCan't create renderable cubemap.");
      return false;
    }
    t->texture = cube;
    // Edge 256 counts 256 * 256 * 28 = 1835008 bytes. A restore skips this because Invalidate left
    // the earlier count in place.
    if (!restoring) {
      Account(t, edge * edge * 28);
      logWrite("CUBEMAP: %d", int(t->memorySize));
    }
    return true;
  }
  if (t->flags & TEXTURE_DEPTHTEXTURE) {
    if (FAILED(device->CreateTexture(t->width, t->height, 1, D3DUSAGE_DEPTHSTENCIL,
                                     SearchZBufferFormat(24, 0, backBufferFormat), D3DPOOL_DEFAULT,
                                     &t->depthTexture))) {
      t->depthTexture = nullptr;
      logWrite("***\tCan't create depthstencil texture.");
      return false;
    }
    // GetSurfaceLevel adds a reference, so the surface and the texture it belongs to are released
    // separately.
    if (FAILED(t->depthTexture->GetSurfaceLevel(0, &t->depthSurface))) {
      t->depthSurface = nullptr;
      logWrite("***\tCan't create depthstencil surface.");
      return false;
    }
  } else if (ownDepth &&
             FAILED(device->CreateDepthStencilSurface(t->width, t->height,
                                                      SearchZBufferFormat(24, 0, backBufferFormat),
                                                      D3DMULTISAMPLE_NONE, &t->depthSurface))) {
    t->depthSurface = nullptr;
    logWrite("***\tCan't create zbuffer for the renderable texture.");
    return false;
  }
  IDirect3DTexture8* colour = nullptr;
  if (FAILED(device->CreateTexture(t->width, t->height, t->mipLevels, D3DUSAGE_RENDERTARGET, backBufferFormat,
                                   D3DPOOL_DEFAULT, &colour))) {
    logWrite("***\tCan't create renderable texture.");
    return false;
  }
  t->texture = colour;
  if (!restoring) Account(t, t->width * t->height * 8);
  return true;
}

bool cTextureManager::UploadFile(sTexture* t, const std::string& bytes) {
  const UINT size = UINT(bytes.size());
  if (t->flags & TEXTURE_CUBEMAP) {
    // On a first load both sides are 0; on a reload they hold the edge read back below, so
    // SetTextureSize makes a cube map at its old size and not a scaled one.
    const u32 edge = t->width > t->height ? t->width : t->height;
    IDirect3DCubeTexture8* cube = nullptr;
    if (FAILED(D3DXCreateCubeTextureFromFileInMemoryEx(device, bytes.data(), size, edge, t->mipLevels, 0, t->format,
                                                       D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                       nullptr, &cube)))
      return false;
    t->texture = cube;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(cube->GetLevelDesc(0, &desc))) t->width = t->height = desc.Width;
    return true;
  }
  return MeasureFile(t, bytes) && MakeFromFile(t, bytes);
}

// Reads only the image header and starts from the file's own size each time, so size factors do
// not add up: 0.5 and then 1 gives the full size again. A 1024x512 file at factor 0.5 becomes
// 512x256.
bool cTextureManager::MeasureFile(sTexture* t, const std::string& bytes) {
  const UINT size = UINT(bytes.size());
  D3DXIMAGE_INFO info{};
  if (FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), size, &info))) return false;
  if (!IsPowerOfTwo(info.Width) || !IsPowerOfTwo(info.Height))
    logWrite("***\tImage size error! %s, %dx%d", t->name.c_str(), int(info.Width), int(info.Height));
  u32 width = info.Width, height = info.Height;
  if (!(t->flags & TEXTURE_KEEPSIZE)) {
    width = u32(float(width) * sizeFactor);
    height = u32(float(height) * sizeFactor);
  }
  if (width > maxWidth) width = maxWidth;
  if (height > maxHeight) height = maxHeight;
  // Sizes that are not powers of two are rounded up, 300x200 to 512x256. A side scaled down to 0,
  // such as 1 at factor 0.5, becomes 1.
  if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) {
    width = SearchClosestSize(width);
    height = SearchClosestSize(height);
  }
  D3DFORMAT format = info.Format;
  // TEXTURE_ALPHA1 has an effect only together with TEXTURE_16BIT: one alpha bit instead of four.
  // Without TEXTURE_16BIT the file's own format is kept, compressed ones included.
  if (t->flags & TEXTURE_16BIT) format = (t->flags & TEXTURE_ALPHA1) ? D3DFMT_A1R5G5B5 : D3DFMT_A4R4G4B4;
  if (format == D3DFMT_UNKNOWN) format = D3DFORMAT(D3DX_DEFAULT);
  t->format = format;
  t->width = width ? width : D3DX_DEFAULT;
  t->height = height ? height : D3DX_DEFAULT;
  return true;
}

// Takes size and format from t, so MeasureFile must have run on the same bytes. The managed pool
// keeps a system copy, which is why Invalidate and Restore pass file textures by.
bool cTextureManager::MakeFromFile(sTexture* t, const std::string& bytes) {
  IDirect3DTexture8* created = nullptr;
  if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), t->width, t->height,
                                                 t->mipLevels, 0, t->format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                 D3DX_DEFAULT, 0, nullptr, nullptr, &created)))
    return false;
  t->texture = created;
  return true;
}

// The comparison is strict: 100 gives 128, and 128 gives 256. The last power tried is 2048, so
// values from 2048 up get 256.
u32 cTextureManager::SearchClosestSize(u32 value) {
  for (u32 p = 1; p < 4096; p <<= 1)
    if (p > value) return p;
  return 256;
}

int cTextureManager::BitCount(u32 value) {
  int n = 0;
  for (; value; value &= value - 1) ++n;
  return n;
}

D3DFORMAT cTextureManager::SearchZBufferFormat(int depthBits, int stencilBits, D3DFORMAT target) const {
  D3DFORMAT found = D3DFMT_UNKNOWN;
  if (!FindDepthStencilFormat(d3d, adapter, deviceType, target, depthBits, stencilBits, &found))
    FatalError("Render texture depth buffer not found");
  return found;
}

sTexture* cTextureManager::AddRenderTarget(sTexture* t, const char* name) {
  t->name = name;
  t->nameHash = NameHash(name);
  t->references = 1;
  if (!Upload(t, false)) {
    ReleaseDeviceObjects(t);
    delete t;
    return nullptr;
  }
  LinkHead(t);
  return t;
}

sTexture* cTextureManager::FindShared(const char* name) {
  sTexture* found = Search(name);
  if (found) ++found->references;
  return found;
}

// An existing texture of that name is returned as it is, even if its size or flags differ from
// those asked for. depthTexture outranks depthBuffer, and linked keeps a plain target from making
// its own depth surface.
sTexture* cTextureManager::MakeRenderTexture(const char* name, u32 height, u32 width, bool mipmaps, bool depthBuffer,
                                             sTexture* linked, bool depthTexture) {
  if (!name || !device) return nullptr;
  if (sTexture* found = FindShared(name)) return found;
  auto* t = new sTexture;
  t->format = D3DFMT_A8R8G8B8;
  t->height = height;
  t->width = width;
  t->flags = TEXTURE_RENDERTARGET | (mipmaps ? 0 : TEXTURE_NOMIPMAP);
  t->mipLevels = mipmaps ? 0 : 1;
  if (depthTexture)
    t->flags |= TEXTURE_DEPTHTEXTURE;
  else if (!depthBuffer)
    t->flags |= TEXTURE_NODEPTH;
  if (linked) {
    t->linked = linked;
    t->flags |= TEXTURE_SHAREDDEPTH;
  }
  return AddRenderTarget(t, name);
}

sTexture* cTextureManager::MakeRenderCubeMap(const char* name, u32 edge, bool mipmaps) {
  if (!name || !device) return nullptr;
  if (sTexture* found = FindShared(name)) return found;
  auto* t = new sTexture;
  t->format = backBufferFormat;
  t->width = t->height = edge;
  t->flags = TEXTURE_CUBEMAP | TEXTURE_RENDERTARGET | (mipmaps ? 0 : TEXTURE_NOMIPMAP);
  t->mipLevels = mipmaps ? 0 : 1;
  return AddRenderTarget(t, name);
}

// Compares addresses, not contents: a material edited in place and set again is not sent. The
// pointer is kept, so the material must live as long as it is the current one.
void cTextureManager::SetMaterial(const D3DMATERIAL8* material) {
  if (!material || material == currentMaterial || !device) return;
  if (FAILED(device->SetMaterial(material))) logWrite("setmaterial failed");
  currentMaterial = material;
}

// Null is ignored and leaves the stage as it was. A moving texture's picture is written before the
// bind, and BoundTexture makes a held one.
void cTextureManager::SetTexture(int stage, const sTexture* texture) {
  if (!texture || !device) return;
  SetMaterial(texture->material ? texture->material : GetDefaultMaterial());
  UseProcedural(texture);
  device->SetTexture(DWORD(stage), BoundTexture(texture));
}

void cTextureManager::Release(sTexture* texture) {
  if (!texture) return;
  if (texture->references < 2)
    Delete(texture);
  else
    --texture->references;
}

void cTextureManager::ReleaseDeviceObjects(sTexture* t) {
  ReleaseCom(t->texture);
  ReleaseCom(t->depthTexture);
  // A shared depth surface belongs to the linked texture.
  ReleaseCom(t->depthSurface);
}

// Ignores the reference count, so the caller must be sure that t is no longer used. Stages are
// unbound first, since the device keeps its own reference to a bound texture.
void cTextureManager::Delete(sTexture* t) {
  if (device)
    for (int stage = 0; stage < TEXTURE_STAGES; ++stage) device->SetTexture(DWORD(stage), nullptr);
  cShaderManager::SetDirty();
  bytesInUse -= t->memorySize <= bytesInUse ? t->memorySize : bytesInUse;
  if (t->holder == this) --heldCount;
  ReleaseDeviceObjects(t);
  if (t->video) {
    t->video->Close();
    delete t->video;
  }
  if (t->procedural) {
    t->procedural->Release();
    delete t->procedural;
  }
  // A later material may be made at the same address: it must not pass for the current one.
  if (currentMaterial == t->material) currentMaterial = nullptr;
  delete t->material;
  // Render targets that borrow this one's depth surface would otherwise keep a dangling pointer.
  for (sTexture* other = head; other; other = other->next)
    if (other->linked == t) other->linked = nullptr;
  if (t->prev) t->prev->next = t->next;
  if (t->next) t->next->prev = t->prev;
  if (head == t) head = t->next;
  delete t;
}

void cTextureManager::LogPeak() const {
  logWrite("---\tcTextureManager: %f MB texture memory used.", peakBytes / MB);
}

void cTextureManager::DeleteAll() {
  LogPeak();
  logWrite("---\tTextureManager: Delete all texture.");
  while (head) Delete(head);
  bytesInUse = peakBytes = 0;
}

void cTextureManager::SetTextureSize(float factor) {
  sizeFactor = factor;
  LogPeak();
  logWrite("---\tTextureManager: Resize texture : %.3f.", factor);
  peakBytes = 0;
  for (sTexture* t = head; t; t = t->next) {
    if (t->flags & (TEXTURE_VIDEO | TEXTURE_PROCEDURAL)) continue;
    // A held texture is only measured again: it is made at the new size when its turn comes.
    if (t->holder) {
      MeasureFile(t, t->heldFile);
      continue;
    }
    // The old size is taken off and zeroed before the upload, so a failed one leaves the entry
    // counting nothing.
    bytesInUse -= t->memorySize <= bytesInUse ? t->memorySize : bytesInUse;
    t->memorySize = 0;
    ReleaseDeviceObjects(t);
    // Render targets count themselves in Upload; file textures are measured.
    if (Upload(t, false) && !(t->flags & TEXTURE_RENDERTARGET)) Account(t, MeasureLevels(t));
  }
}

// Call before the device reset: Direct3D refuses it while default-pool objects remain. Entries,
// flags and byte counts stay for Restore to work from.
void cTextureManager::Invalidate() {
  for (sTexture* t = head; t; t = t->next) {
    if (t->flags & TEXTURE_RENDERTARGET) ReleaseDeviceObjects(t);
    if (t->video) {
      t->video->Close();
      delete t->video;
      t->video = nullptr;
      ReleaseCom(t->texture);
    }
    if (t->procedural) {
      t->procedural->Release();
      delete t->procedural;
      t->procedural = nullptr;
      ReleaseCom(t->texture);
    }
  }
  // The device forgets its material with the reset.
  currentMaterial = nullptr;
}

// Makes only what is absent, so textures that still exist are skipped, and one that fails here is
// tried again at the next Restore.
void cTextureManager::Restore() {
  for (sTexture* t = head; t; t = t->next) {
    if (t->flags & TEXTURE_RENDERTARGET) {
      if (!t->texture && !Upload(t, true)) ReleaseDeviceObjects(t);
    } else if ((t->flags & TEXTURE_VIDEO) && !t->video) {
      if (!MakeVideo(t)) logWrite("***\tCan't restore avi texture %s.", t->name.c_str());
    } else if ((t->flags & TEXTURE_PROCEDURAL) && !t->procedural) {
      if (!MakeProcedural(t)) logWrite("***\tCan't restore procedural texture.");
    }
  }
}

void UseProcedural(const sTexture* t) {
  if (t && t->procedural) t->procedural->Use();
}

// Call once a frame, since each call counts as one frame of the wait begun by HoldUploads.
void cTextureManager::UpdateProceduralTextures() {
  for (sTexture* t = head; t; t = t->next)
    if (t->procedural) t->procedural->NextFrame();
  MakeOneHeld();
}

void cTextureManager::GetAviFrame(sTexture* texture, u32 milliseconds) {
  if (texture && texture->video) texture->video->GetFrame(milliseconds);
}
