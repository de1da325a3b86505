// The per-frame side of the renderer: frames with the lost-device test, statistics, transforms and viewports,
// projection of points, the frustum, cube-map views, lights, fog and the render-target stack.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Graphics_Engine/Frustum.h"
#include "Graphics_Engine/Render.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/win/Clock.h"

namespace {

constexpr float DEPTH_BIAS = 0.0001f;
constexpr float LIGHT_RANGE = 5000.0f;
constexpr int RENDER_LIGHTS = 8;
constexpr int SWITCHED_LIGHTS = 6;  // lights 0-5 belong to the scene's directional set-up

struct sClearFlag {
  int own;
  DWORD device;
};
constexpr sClearFlag ClearFlags[] = {
    {CLEAR_ZBUFFER, D3DCLEAR_ZBUFFER}, {CLEAR_STENCIL, D3DCLEAR_STENCIL}, {CLEAR_TARGET, D3DCLEAR_TARGET}};

DWORD DeviceClearFlags(int flags) {
  DWORD out = 0;
  for (const auto& f : ClearFlags)
    if (flags & f.own) out |= f.device;
  return out;
}

constexpr D3DFOGMODE FogModes[] = {D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR};
bool KnownFog(int type) { return type >= 0 && type <= 2; }

cMatrix AsMatrix(const D3DMATRIX& m) {
  cMatrix out;
  std::memcpy(out.m, m.m, sizeof out.m);
  return out;
}
D3DXVECTOR3 AsD3DX(const cVector& v) { return D3DXVECTOR3(v.x, v.y, v.z); }

cMatrix LookAt(const cVector& eye, const cVector& target, const cVector& up) {
  D3DXMATRIX m;
  const D3DXVECTOR3 e = AsD3DX(eye), t = AsD3DX(target), u = AsD3DX(up);
  D3DXMatrixLookAtLH(&m, &e, &t, &u);
  return AsMatrix(m);
}
cMatrix Ortho(float w, float h, float zn, float zf) {
  D3DXMATRIX m;
  D3DXMatrixOrthoLH(&m, w, h, zn, zf);
  return AsMatrix(m);
}

// (x, y, z, 1) through all sixteen cells.
struct sVector4 {
  float x, y, z, w;
};
sVector4 Transform4(const cVector& p, const cMatrix& m) {
  const float* c = m.m;
  return {p.x * c[0] + p.y * c[4] + p.z * c[8] + c[12], p.x * c[1] + p.y * c[5] + p.z * c[9] + c[13],
          p.x * c[2] + p.y * c[6] + p.z * c[10] + c[14], p.x * c[3] + p.y * c[7] + p.z * c[11] + c[15]};
}

// A point through a matrix with the perspective divide.
cVector TransformCoord(const cVector& p, const cMatrix& m) {
  const sVector4 v = Transform4(p, m);
  return v.w != 0.0f ? cVector(v.x / v.w, v.y / v.w, v.z / v.w) : cVector(v.x, v.y, v.z);
}

D3DLIGHT8 D3D_InitLight(D3DLIGHTTYPE type, const cVector& vector, float range, float dr, float dg, float db, float sr,
                        float sg, float sb, float ar, float ag, float ab) {
  D3DLIGHT8 light{};
  light.Type = type;
  light.Diffuse = D3DCOLORVALUE{dr / 65535.0f, dg / 65535.0f, db / 65535.0f, 1.0f};
  light.Specular = D3DCOLORVALUE{sr / 65535.0f, sg / 65535.0f, sb / 65535.0f, 1.0f};
  light.Ambient = D3DCOLORVALUE{ar / 65535.0f, ag / 65535.0f, ab / 65535.0f, 1.0f};
  const cVector n = ~vector;
  light.Direction = D3DVECTOR{n.x, n.y, n.z};
  light.Position = D3DVECTOR{vector.x * 1024.0f, vector.y * 1024.0f, vector.z * 1024.0f};
  light.Range = range;
  return light;
}

// Look direction and up vector of each cube face.
struct sCubeFace {
  cVector direction, up;
};
const sCubeFace CubeFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

// Frustum corners in clip space and the corner triples of the six planes.
const cVector ClipCorners[8] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0},
                                {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
constexpr int PlaneCorners[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4}, {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};

}  // namespace

// ---- frames

CRESULT cRender::LostDeviceTest() {
  if (!d3dDevice) return CR_DEVICELOST;
  const HRESULT hr = d3dDevice->TestCooperativeLevel();
  if (hr == D3DERR_DEVICELOST) {
    deviceLost = 1;
    return CR_DEVICELOST;
  }
  if (hr == D3DERR_DEVICENOTRESET) {
    // A windowed device comes back in whatever format the desktop has now.
    D3DDISPLAYMODE desktop{};
    if (windowed && d3d && SUCCEEDED(d3d->GetAdapterDisplayMode(UINT(currentAdapter), &desktop)))
      presentParams.BackBufferFormat = desktop.Format;
    D3D_Resize();
    return CR_DEVICELOST;
  }
  if (FAILED(hr)) return CR_DEVICELOST;
  deviceLost = 0;
  return CR_OK;
}

CRESULT cRender::BeginFrame(int flags, sColor color, float z, DWORD stencil) {
  ++frames;
  ++framesBegun;
  lastVertexFormat = -1;
  if (LostDeviceTest() != CR_OK) return CR_DEVICELOST;
  // Moving textures get their next picture before the scene that draws them.
  textureManager.UpdateProceduralTextures();
  if (FAILED(d3dDevice->BeginScene())) return CR_DEVICELOST;
  cMatrix identity;
  identity.Ident();
  SetObjectMatrix(&identity);
  std::memset(lights, 0, sizeof lights);
  d3dDevice->Clear(0, nullptr, DeviceClearFlags(flags), color.Packed(), z, stencil);
  vBufferManager.NewFrame();
  cShaderManager::SetDirty();
  return CR_OK;
}

CRESULT cRender::FastBeginFrame(int flags, sColor color, float z, DWORD stencil) {
  lastVertexFormat = -1;
  if (!d3dDevice || FAILED(d3dDevice->BeginScene())) return CR_DEVICELOST;
  if (flags) d3dDevice->Clear(0, nullptr, DeviceClearFlags(flags), color.Packed(), z, stencil);
  return CR_OK;
}

CRESULT cRender::Clear(int flags, sColor color, float z, DWORD stencil) {
  if (d3dDevice) d3dDevice->Clear(0, nullptr, DeviceClearFlags(flags), color.Packed(), z, stencil);
  return CR_OK;
}

CRESULT cRender::EndFrame() {
  if (d3dDevice) d3dDevice->EndScene();
  totalPrimitives += framePrimitives;
  if (framePrimitives < minPrimitives) minPrimitives = framePrimitives;
  if (framePrimitives > maxPrimitives) maxPrimitives = framePrimitives;
  return CR_OK;
}

namespace {
// "Debug.LogFrameRate" n > 0: the frames shown in each n ms of the clock are logged as a rate.
struct sFrameRate {
  u32 from = 0, frames = 0;
};
sFrameRate FrameRate;

// True when it logged a rate.
bool CountFrameRate() {
  const s32 period = cVariables::GetInt("Debug.LogFrameRate");
  if (period <= 0) return false;
  const u32 now = timeGetTime();
  if (FrameRate.frames++ == 0) {
    FrameRate.from = now;
    return false;
  }
  const u32 span = now - FrameRate.from;
  if (span < u32(period)) return false;
  // The frames after the first one of the span, over the span.
  const u32 frames = FrameRate.frames - 1;
  logWrite("---\tFrame rate: %.1f fps (%u frames in %u ms)", 1000.0 * frames / span, frames, span);
  FrameRate.from = now;
  FrameRate.frames = 1;
  return true;
}
}  // namespace

CRESULT cRender::ShowFrame() {
  if (d3dDevice && d3dDevice->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) deviceLost = 1;
  frameRateLogged = CountFrameRate() ? 1 : 0;
  return CR_OK;
}


CRESULT cRender::TestFrame() {
  if (!deviceLost) return CR_OK;
  return LostDeviceTest();
}

void cRender::ShowEmptyFrame() {
  static constexpr sColor EMPTY_FRAME_COLOR = {0x10, 0x20, 0x40, 0xFF};
  if (!d3dDevice || !ready) return;
  if (BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, EMPTY_FRAME_COLOR, 1.0f, 0) != CR_OK) return;
  EndFrame();
  ShowFrame();
  ++emptyFrames;
  if (screenShotAtFrame && *screenShotAtFrame > 0 && emptyFrames == u32(*screenShotAtFrame)) {
    char name[32];
    if (NextScreenshotName(name, sizeof name) && CreateScreenshot(name)) logWrite("---	Screenshot: %s", name);
  }
}

int cRender::GetBatches() {
  const int n = frameBatches;
  frameBatches = 0;
  return n;
}
int cRender::GetFrames() {
  const int n = frames;
  frames = 0;
  return n;
}
int cRender::GetTPF() {
  const int n = framePrimitives;
  framePrimitives = 0;
  return n;
}
void cRender::ResetStat() {
  totalPrimitives = 0;
  frames = framePrimitives = frameBatches = maxPrimitives = 0;
  minPrimitives = 1000000;
}

// ---- transforms

void cRender::SetObjectMatrix(const cMatrix* m) {
  world = *m;
  const D3DMATRIX d = AsD3D(world);
  if (d3dDevice) d3dDevice->SetTransform(D3DTS_WORLD, &d);
}
void cRender::SetViewMatrix(const cMatrix* m) {
  view = *m;
  const D3DMATRIX d = AsD3D(view);
  if (d3dDevice) d3dDevice->SetTransform(D3DTS_VIEW, &d);
}
void cRender::SetProjectionMatrix(const cMatrix* m) {
  projection = *m;
  const D3DMATRIX d = AsD3D(projection);
  if (d3dDevice) d3dDevice->SetTransform(D3DTS_PROJECTION, &d);
}

void cRender::BuildProjection(const cViewport& v, float bias, bool tiles, cMatrix* out) const {
  cMatrix& p = *out;
  p.Ident();
  const float n = v.nearZ + bias, f = v.farZ + bias;
  const float q = f / (f - n);
  p.m[0] = 1.0f / std::tan(v.fovX * 0.5f) / v.aspect;
  p.m[5] = 1.0f / std::tan(v.fovY * 0.5f);
  p.m[10] = q;
  p.m[11] = 1.0f;
  p.m[14] = -q * n;
  p.m[15] = 0.0f;
  if (!tiles) return;
  // A tile of a big screenshot: the image is enlarged and shifted so that the tile fills the screen.
  p.m[0] *= float(tileColumns);
  p.m[5] *= float(tileRows);
  p.m[8] = float(tileColumns - 1) - 2.0f * float(tileX);
  p.m[9] = float(tileRows - 1) - 2.0f * float(tileY);
}

void cRender::SetProjectionMatrix(float bias) {
  BuildProjection(viewport, bias, true, &projection);
  SetProjectionMatrix(&projection);
}

void cRender::SetViewport(const cViewport* v, float scale, const cMatrix* post) {
  if (!v) return;
  const bool same =
      viewport.Identical(*v) && (!v->ortho || scale == lastOrthoScale) && !post && tileColumns == 1 && tileRows == 1;
  if (!same) {
    if (d3dDevice &&
        (v->x != viewport.x || v->y != viewport.y || v->width != viewport.width || v->height != viewport.height)) {
      const D3DVIEWPORT8 port{
          DWORD(s32(v->x)), DWORD(s32(v->y)), DWORD(s32(v->width)), DWORD(s32(v->height)), 0.0f, 1.0f};
      d3dDevice->SetViewport(&port);
    }
    if (v->ortho) {
      projection = Ortho(v->aspect * scale, scale, v->nearZ, v->farZ);
      biasedProjection = Ortho(v->aspect * scale, scale, v->nearZ + DEPTH_BIAS, v->farZ + DEPTH_BIAS);
      lastOrthoScale = scale;
    } else if (v->realOrtho) {
      lastOrthoScale = -1.0f;
      projection = Ortho(640.0f, 480.0f, 0.1f, 100.0f);
      biasedProjection = Ortho(640.0f, 480.0f, 0.1001f, 100.0001f);
    } else {
      lastOrthoScale = -1.0f;
      BuildProjection(*v, 0.0f, true, &projection);
      BuildProjection(*v, DEPTH_BIAS, true, &biasedProjection);
    }
    if (post) {
      projection.Concat(*post);
      biasedProjection.Concat(*post);
    }
    SetProjectionMatrix(&projection);
  }
  cMatrix newView;
  if (v->useMatrix) {
    newView = v->matrix;
  } else {
    cameraPos = v->pos;
    cameraAt = v->target;
    cameraUp = v->up;
    newView = LookAt(v->pos, v->target, v->up);
  }
  SetViewMatrix(&newView);
  viewport = *v;
}

void cRender::EmulateViewport(const cViewport* v, float scale, const cMatrix* post) {
  if (!v) return;
  if (v->ortho) {
    projection = Ortho(v->aspect * scale, scale, v->nearZ, v->farZ);
  } else if (v->realOrtho) {
    projection = Ortho(640.0f, 480.0f, 0.1f, 100.0f);
  } else {
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, v->fovY, v->aspect, v->nearZ, v->farZ);
    projection = AsMatrix(p);
  }
  if (post) projection.Concat(*post);
  view = v->useMatrix ? v->matrix : LookAt(v->pos, v->target, v->up);
}

void cRender::SetCamView(const cVector& eye, const cVector& target, const cVector& up) {
  view = LookAt(eye, target, up);
}

bool cRender::GetCubeMapViewMatrix(int face, const cVector& position, cMatrix* out) const {
  if (face < 0 || face > 5 || !out) return false;
  *out = LookAt(position, position + CubeFaces[face].direction, CubeFaces[face].up);
  return true;
}

void cRender::GetInvertedViewIndependentCameraMatrix(cMatrix* out) const {
  cMatrix m = view;
  m.SetTranslate(cVector(0.0f, 0.0f, 0.0f));
  *out = m.Invert();
}

cVector cRender::Project(const cVector& point, float* invW) const {
  cMatrix m = view;
  m.Concat(projection);
  const sVector4 v = Transform4(point, m);
  if (invW) *invW = 1.0f / v.w;
  return cVector(v.x / v.w, v.y / v.w, v.z);
}

void cRender::MakeFrustrum(sFrustrum* out) const {
  cMatrix m = view;
  m.Concat(projection);
  const cMatrix inverse = m.Invert();
  cVector* corners = out->corners;
  for (int i = 0; i < 8; ++i) corners[i] = TransformCoord(ClipCorners[i], inverse);
  for (int i = 0; i < 6; ++i)
    out->planes[i].SetFromThreePoints(corners[PlaneCorners[i][0]], corners[PlaneCorners[i][1]],
                                      corners[PlaneCorners[i][2]]);
  out->SetupSides();
}

// ---- lights and fog

void cRender::SetDiffuseLight(int index, const cVector& direction, float r, float g, float b) {
  if (!d3dDevice || index < 0 || index >= RENDER_LIGHTS) return;
  if (!(d3dCaps.VertexProcessingCaps & D3DVTXPCAPS_DIRECTIONALLIGHTS)) return;
  const D3DLIGHT8 light = D3D_InitLight(D3DLIGHT_DIRECTIONAL, direction, LIGHT_RANGE, r, g, b, 0, 0, 0, 0, 0, 0);
  d3dDevice->SetLight(DWORD(index), &light);
  d3dDevice->LightEnable(DWORD(index), TRUE);
  lights[index].enabled = 1;
  lights[index].light = light;
}

void cRender::SetupDirectionalLight(const cVector& direction, float dr, float dg, float db, float sr, float sg,
                                    float sb, float ar, float ag, float ab) {
  if (!d3dDevice || !(d3dCaps.VertexProcessingCaps & D3DVTXPCAPS_DIRECTIONALLIGHTS)) return;
  if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f) return;
  const D3DLIGHT8 light =
      D3D_InitLight(D3DLIGHT_DIRECTIONAL, direction, LIGHT_RANGE, dr, dg, db, sr, sg, sb, ar, ag, ab);
  d3dDevice->SetLight(0, &light);
  d3dDevice->LightEnable(0, TRUE);
  for (DWORD i = 1; i < SWITCHED_LIGHTS; ++i) d3dDevice->LightEnable(i, FALSE);
}

void cRender::SetSpecularLight(const cVector& direction, float r, float g, float b) {
  specularLight = sSpecularLight{direction, r, g, b};
}

void cRender::LightOff() {
  for (int i = 0; i < SWITCHED_LIGHTS; ++i) {
    lights[i].enabled = 0;
    if (d3dDevice) d3dDevice->LightEnable(DWORD(i), FALSE);
  }
}

void cRender::SaveLighting(sLightingState* out) const {
  *out = sLightingState{};
  if (!d3dDevice) return;
  for (DWORD i = 0; i < RENDER_LIGHTS; ++i) {
    out->known[i] = d3dDevice->GetLight(i, &out->light[i]) == D3D_OK;
    if (d3dDevice->GetLightEnable(i, &out->enabled[i]) != D3D_OK) out->enabled[i] = FALSE;
  }
  d3dDevice->GetMaterial(&out->material);
  d3dDevice->GetRenderState(D3DRS_AMBIENT, &out->ambient);
}

void cRender::ApplyLighting(const sLightingState& state) {
  if (!d3dDevice) return;
  for (DWORD i = 0; i < RENDER_LIGHTS; ++i) {
    if (state.known[i]) d3dDevice->SetLight(i, &state.light[i]);
    d3dDevice->LightEnable(i, state.enabled[i]);
  }
  d3dDevice->SetMaterial(&state.material);
  d3dDevice->SetRenderState(D3DRS_AMBIENT, state.ambient);
}

void cRender::SetFogColor(DWORD color) {
  if (d3dDevice) d3dDevice->SetRenderState(D3DRS_FOGCOLOR, color);
}

void cRender::SetFogDensity(float density) {
  DWORD bits;
  std::memcpy(&bits, &density, sizeof bits);
  if (d3dDevice) d3dDevice->SetRenderState(D3DRS_FOGDENSITY, bits);
}

void cRender::SetFogType(int type) {
  fogType = type;
  if (!d3dDevice) return;
  if (KnownFog(type)) {
    d3dDevice->SetRenderState(D3DRS_FOGTABLEMODE, FogModes[type]);
    d3dDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
  } else {
    d3dDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
  }
}

namespace {
void SetFloatState(IDirect3DDevice8* device, D3DRENDERSTATETYPE state, float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (device) device->SetRenderState(state, bits);
}
}  // namespace

void cRender::SetFogStart(float start) {
  fogStart = start;
  SetFloatState(d3dDevice, D3DRS_FOGSTART, start);
}

void cRender::SetFogEnd(float end) {
  fogEnd = end;
  SetFloatState(d3dDevice, D3DRS_FOGEND, end);
}

void cRender::SetGamma(const sGammaRamp* ramp) {
  if (!d3dDevice || !ramp) return;
  D3DGAMMARAMP d{};
  std::memcpy(d.red, ramp->red, sizeof d.red);
  std::memcpy(d.green, ramp->green, sizeof d.green);
  std::memcpy(d.blue, ramp->blue, sizeof d.blue);
  d3dDevice->SetGammaRamp(D3DSGR_NO_CALIBRATION, &d);
}

void cRender::UseVertexShader(bool on) {
  if (d3dDevice) {
    if (on) {
      if (InSoftwareVPMode()) d3dDevice->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
      d3dDevice->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
      if (KnownFog(fogType)) {
        d3dDevice->SetRenderState(D3DRS_FOGVERTEXMODE, FogModes[fogType]);
        d3dDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
      } else {
        d3dDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
      }
      d3dDevice->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
      // Shaders write the fog factor themselves: the range becomes 0..1.
      if (fogStart != 0.0f) SetFloatState(d3dDevice, D3DRS_FOGSTART, 0.0f);
      if (fogEnd != 1.0f) SetFloatState(d3dDevice, D3DRS_FOGEND, 1.0f);
    } else {
      if (InSoftwareVPMode()) d3dDevice->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE);
      d3dDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
      SetFogType(fogType);
      if (fogStart != 0.0f) SetFloatState(d3dDevice, D3DRS_FOGSTART, fogStart);
      if (fogEnd != 1.0f) SetFloatState(d3dDevice, D3DRS_FOGEND, fogEnd);
    }
  }
  currentVertexShader = 0;
  vBufferManager.UseVertexShader(on);
}

// ---- render targets

void cRender::ReleaseSurfaces(std::initializer_list<IDirect3DSurface8**> slots) {
  for (IDirect3DSurface8** s : slots)
    if (*s) {
      (*s)->Release();
      *s = nullptr;
    }
}

void cRender::ReleaseTargetSurfaces() { ReleaseSurfaces({&targetColor, &targetDepth}); }

void cRender::PushBackBuffer() {
  ReleaseTargetSurfaces();
  ReleaseSurfaces({&savedBackBuffer, &savedDepth});
  const bool ok = d3dDevice && SUCCEEDED(d3dDevice->GetRenderTarget(&savedBackBuffer)) &&
                  SUCCEEDED(d3dDevice->GetDepthStencilSurface(&savedDepth));
  pushFailed = ok ? 0 : 1;
}

void cRender::PopBackBuffer() {
  if (pushFailed || !d3dDevice) return;
  ReleaseTargetSurfaces();
  if (savedBackBuffer) d3dDevice->SetRenderTarget(savedBackBuffer, savedDepth);
  ReleaseSurfaces({&savedBackBuffer, &savedDepth});
}

bool cRender::RenderToTexture(const sTexture* target, int face) {
  if (!d3dDevice || (deviceLost && LostDeviceTest() != CR_OK)) return false;
  ReleaseTargetSurfaces();
  if (!target || !target->texture || !(target->flags & TEXTURE_RENDERTARGET)) return false;
  HRESULT hr;
  if (target->texture->GetType() == D3DRTYPE_CUBETEXTURE) {
    if (face < 0 || face > 5) return false;
    hr = static_cast<IDirect3DCubeTexture8*>(target->texture)
             ->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &targetColor);
  } else {
    hr = static_cast<IDirect3DTexture8*>(target->texture)->GetSurfaceLevel(0, &targetColor);
  }
  if (FAILED(hr) || !targetColor) {
    targetColor = nullptr;
    logWrite("RenderToTexture ERROR!");
    return false;
  }
  if (target->flags & TEXTURE_SHAREDDEPTH)
    targetDepth = target->linked ? target->linked->depthSurface : nullptr;
  else if (target->flags & TEXTURE_NODEPTH)
    targetDepth = nullptr;
  else if ((target->flags & TEXTURE_DEPTHTEXTURE) && target->depthTexture)
    target->depthTexture->GetSurfaceLevel(0, &targetDepth);
  else
    targetDepth = target->depthSurface;
  if (targetDepth && !(target->flags & TEXTURE_DEPTHTEXTURE)) targetDepth->AddRef();
  if (FAILED(d3dDevice->SetRenderTarget(targetColor, targetDepth))) {
    logWrite("RenderToTexture ERROR!");
    return false;
  }
  return true;
}
