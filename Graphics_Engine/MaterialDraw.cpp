// The renderer's drawing calls: each material type sets its fixed-function texture stages and render states, draws
// and restores what it changed; plain draws, the particle path, point sprites and the colour-write switch.
#include <bit>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/ShaderData.h"
#include "Graphics_Engine/VideoTexture.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"

namespace {

constexpr DWORD ALPHA_REF_120 = 0x78;
constexpr DWORD UV_COUNT2 = D3DTTFF_COUNT2;

// Any code outside 0 to 3 becomes a line strip, so a wrong code draws something and raises no
// error.
D3DPRIMITIVETYPE PrimitiveOf(int type) {
  switch (type) {
    case 0:
      return D3DPT_POINTLIST;
    case 1:
      return D3DPT_TRIANGLELIST;
    case 2:
      return D3DPT_TRIANGLESTRIP;
    case 3:
      return D3DPT_LINELIST;
    default:
      return D3DPT_LINESTRIP;
  }
}

// Render states take a DWORD even where Direct3D reads a float, so the bit pattern is passed and
// not a converted number: 1.0f goes in as 0x3F800000, where a plain cast would give 1.
constexpr DWORD FloatBits(float f) { return std::bit_cast<DWORD>(f); }

// Fixed runs of render states the recipes share, set in order.
struct sState {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
// The array is taken by reference so that its length is deduced; a run can gain or lose a state
// without a count to keep in step.
template <size_t N>
void States(IDirect3DDevice8* device, const sState (&run)[N]) {
  for (const sState& s : run) device->SetRenderState(s.state, s.value);
}
// Depth tested but not written, for what is blended over the scene.
constexpr sState DEPTH_READ_ONLY[] = {{D3DRS_ZENABLE, TRUE}, {D3DRS_ZWRITEENABLE, FALSE}};
// Blending off and depth written and tested again.
constexpr sState BLEND_DONE[] = {{D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_ZENABLE, TRUE}};
// Drawn over everything, from both sides.
constexpr sState OVER_ALL[] = {{D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ZWRITEENABLE, FALSE}, {D3DRS_ZENABLE, FALSE}};
// The shiny lit material's states, on for the draw and off after it.
constexpr sState SHINY_ON[] = {{D3DRS_SPECULARENABLE, TRUE},
                               {D3DRS_LOCALVIEWER, TRUE},
                               {D3DRS_NORMALIZENORMALS, TRUE},
                               {D3DRS_LIGHTING, TRUE}};
constexpr sState SHINY_OFF[] = {{D3DRS_LIGHTING, FALSE},
                                {D3DRS_SPECULARENABLE, FALSE},
                                {D3DRS_LOCALVIEWER, FALSE},
                                {D3DRS_NORMALIZENORMALS, FALSE}};
// The point sprites' sizes: ten pixels, no smaller than one, scaled evenly with distance.
constexpr sState POINT_SIZES[] = {{D3DRS_POINTSIZE, FloatBits(10.0f)},   {D3DRS_POINTSIZE_MIN, FloatBits(1.0f)},
                              {D3DRS_POINTSCALE_A, FloatBits(1.0f)}, {D3DRS_POINTSCALE_B, FloatBits(1.0f)},
                              {D3DRS_POINTSCALE_C, FloatBits(1.0f)}};

}  // namespace

void cRender::RS(D3DRENDERSTATETYPE state, DWORD value) { d3dDevice->SetRenderState(state, value); }

void cRender::TSS(int stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  d3dDevice->SetTextureStageState(DWORD(stage), type, value);
}

// COLORARG0 is left alone, so the recipes that use the three-operand MULTIPLYADD set their
// arguments themselves.
void cRender::ColorOp(int stage, DWORD op, DWORD arg1, DWORD arg2) {
  TSS(stage, D3DTSS_COLOROP, op);
  TSS(stage, D3DTSS_COLORARG1, arg1);
  TSS(stage, D3DTSS_COLORARG2, arg2);
}

void cRender::AlphaOp(int stage, DWORD op, DWORD arg1, DWORD arg2) {
  TSS(stage, D3DTSS_ALPHAOP, op);
  TSS(stage, D3DTSS_ALPHAARG1, arg1);
  TSS(stage, D3DTSS_ALPHAARG2, arg2);
}

// Direct3D stops at the first stage whose colour operation is disabled, so what earlier draws left
// in higher stages no longer counts.
void cRender::StageOff(int stage) {
  TSS(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
  TSS(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// The comparison is strictly greater: with reference 120 an alpha of 120 is dropped and 121
// passes, and with reference 0 only fully transparent pixels go. Switching the test off leaves the
// old reference and function on the device.
void cRender::AlphaTest(bool on, DWORD reference) {
  RS(D3DRS_ALPHATESTENABLE, on);
  if (!on) return;
  RS(D3DRS_ALPHAREF, reference);
  RS(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
}

// Blending stays enabled after this, so each recipe that calls it has to switch it off again once
// it has drawn.
void cRender::Blend(DWORD source, DWORD destination) {
  RS(D3DRS_ALPHABLENDENABLE, TRUE);
  RS(D3DRS_SRCBLEND, source);
  RS(D3DRS_DESTBLEND, destination);
}

// Two coordinates go through the stage's texture matrix only while currentVertexShader is 0. With
// a shader handle there the flags are cleared, and the coordinates arrive as the shader wrote
// them.
void cRender::UvTransform(int stage) {
  TSS(stage, D3DTSS_TEXTURETRANSFORMFLAGS, currentVertexShader == 0 ? UV_COUNT2 : 0);
}

void cRender::MaterialTexture(int stage, const sTexture* texture) {
  // A missing texture keeps what the stage holds.
  if (!texture) return;
  // A video plays on the engine's clock wherever a material shows it; asking again for the frame already up is free.
  if (texture->video) texture->video->GetFrame(cTimer::GetTime());
  textureManager.SetTexture(stage, texture);
}

// The base texture's coordinate set on stage 0 with its transform; stage 1 off.
void cRender::BaseCoordinates(const cShaderData* d) {
  TSS(0, D3DTSS_TEXCOORDINDEX, DWORD(d->baseSet));
  UvTransform(0);
  StageOff(1);
}

// The start of the indexed types with a base texture: no second texture, no blending, alpha test 120.
void cRender::IndexedBaseStart(const cShaderData* d) {
  MaterialTexture(0, d->baseTexture);
  // The null is set directly on the device because MaterialTexture ignores a missing texture and
  // would leave the previous one bound.
  d3dDevice->SetTexture(1, nullptr);
  RS(D3DRS_ALPHABLENDENABLE, FALSE);
  AlphaTest(true, ALPHA_REF_120);
}

// Base texture on stage 0 modulated by the diffuse colour, its alpha tested at 120, stage 1 off (types 2, 3).
void cRender::BaseRecipe(const cShaderData* d) {
  MaterialTexture(0, d->baseTexture);
  AlphaTest(true, ALPHA_REF_120);
  ColorOp(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE);
  // Alpha comes from the texture alone, so the diffuse colour's alpha can't change which pixels
  // pass the test.
  AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  BaseCoordinates(d);
}

// Lightmap on stage 0 and base on stage 1, without a pixel shader (types 8 of the plain and memory draws).
void cRender::LightmapRecipe(const cShaderData* d) {
  MaterialTexture(0, d->lightmapTexture);
  MaterialTexture(1, d->baseTexture);
  AlphaTest(true, ALPHA_REF_120);
  ColorOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // On stage 0 the current value is the diffuse colour. Its alpha is only passed along here,
  // because stage 1 replaces it with the base texture's alpha, which is what the alpha test then
  // sees.
  AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_DIFFUSE);
  ColorOp(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  AlphaOp(1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  TSS(0, D3DTSS_TEXCOORDINDEX, DWORD(d->lightmapSet));
  TSS(1, D3DTSS_TEXCOORDINDEX, DWORD(d->baseSet));
  UvTransform(0);
  UvTransform(1);
  StageOff(2);
}

// Types 5, 10, 11 and the particles: texture times diffuse in colour and alpha, alpha test 0.
void cRender::ModulateRecipe(const cShaderData* d, int coordinateSet) {
  MaterialTexture(0, d->baseTexture);
  AlphaTest(true, 0);
  ColorOp(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE);
  AlphaOp(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE);
  TSS(0, D3DTSS_TEXCOORDINDEX, DWORD(coordinateSet));
  UvTransform(0);
  StageOff(1);
}

// One constant colour, taken from the texture factor, so neither a texture nor the vertex colours
// have a say. Blending and depth are left as the caller has them.
void cRender::FlatColorRecipe(const cShaderData* d) {
  AlphaTest(false, 0);
  RS(D3DRS_TEXTUREFACTOR, d->color);
  ColorOp(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE);
  TSS(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  TSS(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Blended over the scene by its alpha, depth tested but not written (the plain and indexed draws alike).
void cRender::AlphaBlended(const cShaderData* d, const tDraw& draw) {
  States(d3dDevice, DEPTH_READ_ONLY);
  // Coordinate set 0 is used here whatever baseSet says.
  ModulateRecipe(d, 0);
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  draw();
  States(d3dDevice, BLEND_DONE);
}

// Draws from the vertex array bound beforehand. The recipes expect the usual resting state
// (blending and lighting off, depth on, counter-clockwise culling), and the cases that change it
// put it back after their draw unless noted. The count is in primitives, not vertices.
void cRender::ShowPrimitive(const cShaderData* d, int type, int count, int startVertex) {
  if (!d3dDevice || !d) return;
  CountPrimitives(count);
  const D3DPRIMITIVETYPE primitive = PrimitiveOf(type);
  auto draw = [&] { d3dDevice->DrawPrimitive(primitive, UINT(startVertex), UINT(count)); };
  switch (d->type) {
    case MATERIAL_COLOR:
      FlatColorRecipe(d);
      draw();
      break;
    case MATERIAL_BASE:
      BaseRecipe(d);
      draw();
      break;
    case MATERIAL_DIFFUSE:
      BaseRecipe(d);
      // With lighting on, the diffuse colour that BaseRecipe multiplies by is the result of the
      // lights, so the same recipe serves the lit type.
      RS(D3DRS_LIGHTING, TRUE);
      draw();
      RS(D3DRS_LIGHTING, FALSE);
      break;
    case MATERIAL_ADDITIVE:
      RS(D3DRS_CULLMODE, D3DCULL_NONE);
      ModulateRecipe(d, d->baseSet);
      RS(D3DRS_LIGHTING, FALSE);
      // Source and scene are simply added: 100 over 50 gives 150, and sums past 255 are clamped.
      // Alpha only decides which pixels the alpha test keeps.
      Blend(D3DBLEND_ONE, D3DBLEND_ONE);
      draw();
      RS(D3DRS_ALPHABLENDENABLE, FALSE);
      RS(D3DRS_CULLMODE, D3DCULL_CCW);
      break;
    case MATERIAL_LIGHTMAP:
      LightmapRecipe(d);
      draw();
      break;
    case MATERIAL_SOUND:
      MaterialTexture(0, d->baseTexture);
      AlphaTest(true, ALPHA_REF_120);
      RS(D3DRS_LIGHTING, TRUE);
      RS(D3DRS_TEXTUREFACTOR, d->color);
      // The material's own colour tints the texture here; the lit diffuse colour isn't an argument
      // of this stage.
      ColorOp(0, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE);
      AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      BaseCoordinates(d);
      draw();
      RS(D3DRS_LIGHTING, FALSE);
      break;
    case MATERIAL_OVERLAY:
      States(d3dDevice, OVER_ALL);
      ModulateRecipe(d, d->baseSet);
      RS(D3DRS_LIGHTING, FALSE);
      Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
      draw();
      RS(D3DRS_ALPHABLENDENABLE, FALSE);  // culling and depth stay off
      break;
    case MATERIAL_ALPHABLEND:
      AlphaBlended(d, draw);
      break;
    case MATERIAL_DECAL: {
      MaterialTexture(0, d->baseTexture);
      States(d3dDevice, DEPTH_READ_ONLY);
      AlphaTest(true, 0);
      // Stage n reads coordinate set n. With a vertex shader the set numbers are left alone and
      // only the transforms are switched off.
      for (int stage = 0; stage < 4; ++stage) {
        if (currentVertexShader == 0) TSS(stage, D3DTSS_TEXCOORDINDEX, DWORD(stage));
        TSS(stage, D3DTSS_TEXTURETRANSFORMFLAGS, currentVertexShader == 0 ? UV_COUNT2 : 0);
      }
      ColorOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      // The scene is multiplied by the texture: a texel of 128 over a scene value of 200 leaves
      // about 100, while white leaves the scene as it was.
      Blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
      // The decal is drawn under biasedProjection in place of the normal projection. The transform
      // is device state, so the normal one has to go back right after the draw or later draws
      // would use the biased one too.
      const D3DMATRIX biased = AsD3D(biasedProjection);
      d3dDevice->SetTransform(D3DTS_PROJECTION, &biased);
      draw();
      const D3DMATRIX current = AsD3D(projection);
      d3dDevice->SetTransform(D3DTS_PROJECTION, &current);
      States(d3dDevice, BLEND_DONE);
      break;
    }
    default:
      break;  // counted, not drawn
  }
}

// Draws from the index and vertex arrays set before the call. Filters and coordinate transforms
// are first brought to a known state, and then the material's recipe turns on what it needs. Here
// minIndex and vertices describe the span of vertices the indices may reach, counted from the base
// vertex.
void cRender::ShowIndexedPrimitive(const cShaderData* d, int type, int startIndex, int count, int minIndex,
                                   int vertices) {
  if (!d3dDevice || !d) return;
  CountPrimitives(count);
  // Smooth within a mip level, but with no blending between levels.
  for (int stage = 1; stage <= 2; ++stage) {
    TSS(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    TSS(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    TSS(stage, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  }
  // Recipes that want transformed coordinates switch them on again for their own stages; without
  // this reset a stage would keep the flag of an earlier draw.
  for (int stage = 0; stage < 4; ++stage) TSS(stage, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
  const D3DPRIMITIVETYPE primitive = PrimitiveOf(type);
  auto draw = [&] {
    d3dDevice->DrawIndexedPrimitive(primitive, UINT(minIndex), UINT(vertices), UINT(startIndex), UINT(count));
  };
  switch (d->type) {
    case MATERIAL_NOZ:
      MaterialTexture(0, d->baseTexture);
      d3dDevice->SetTexture(1, nullptr);
      // With the depth test off it covers whatever was drawn before it, and since it leaves no
      // depth behind, anything drawn later can cover it in turn.
      RS(D3DRS_ZENABLE, FALSE);
      RS(D3DRS_ZWRITEENABLE, FALSE);
      RS(D3DRS_ALPHABLENDENABLE, FALSE);
      AlphaTest(true, ALPHA_REF_120);
      ColorOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      BaseCoordinates(d);
      draw();
      RS(D3DRS_ZENABLE, TRUE);
      RS(D3DRS_ZWRITEENABLE, TRUE);
      break;
    case MATERIAL_COLOR:
      FlatColorRecipe(d);
      // Fog would shift the constant colour with distance.
      RS(D3DRS_FOGENABLE, FALSE);
      draw();
      RS(D3DRS_FOGENABLE, TRUE);
      break;
    case MATERIAL_BASE:
      IndexedBaseStart(d);
      // Here the texture is shown as it is, unlike the BASE case of ShowPrimitive, which
      // multiplies it by the diffuse colour.
      ColorOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      BaseCoordinates(d);
      draw();
      break;
    case MATERIAL_DIFFUSE:
    case MATERIAL_DIFFUSE_UVANIM:
    case MATERIAL_DIFFUSE_SPECULAR:
      IndexedDiffuse(d, draw);
      break;
    case MATERIAL_LIGHTMAP:
      IndexedLightmap(d, draw);
      break;
    case MATERIAL_SOUND:
      IndexedBaseStart(d);
      RS(D3DRS_TEXTUREFACTOR, d->color);
      States(d3dDevice, SHINY_ON);
      // The product is doubled, so a factor of 128 leaves the texture about as it was and 255
      // doubles it. The lit diffuse colour is not read; the lights show through the specular
      // highlight, which Direct3D adds after the stages.
      ColorOp(0, D3DTOP_MODULATE2X, D3DTA_TFACTOR, D3DTA_TEXTURE);
      AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
      BaseCoordinates(d);
      draw();
      States(d3dDevice, SHINY_OFF);
      break;
    case MATERIAL_ALPHABLEND: {
      AlphaBlended(d, draw);
      const D3DMATRIX current = AsD3D(projection);
      d3dDevice->SetTransform(D3DTS_PROJECTION, &current);
      break;
    }
    case MATERIAL_GLOW:
    case MATERIAL_TRANSPARENT:
    case MATERIAL_ADD:
    case MATERIAL_HALO:
      IndexedBlended(d, draw);
      break;
    default:
      break;  // counted, not drawn
  }
}

// The lit diffuse family: alpha-tested (or, with specular, blended towards the specular colour), the animated
// one moving its coordinates for the draw.
void cRender::IndexedDiffuse(const cShaderData* d, const tDraw& draw) {
  MaterialTexture(0, d->baseTexture);
  d3dDevice->SetTexture(1, nullptr);
  RS(D3DRS_ALPHABLENDENABLE, FALSE);
  const bool specular = d->type == MATERIAL_DIFFUSE_SPECULAR;
  if (specular) {
    AlphaTest(false, 0);
    // Highlights are worked out from the direction to the eye at each vertex, not from one fixed
    // view direction.
    RS(D3DRS_LOCALVIEWER, TRUE);
  } else {
    AlphaTest(true, ALPHA_REF_120);
  }
  RS(D3DRS_LIGHTING, TRUE);
  // At stage 0 the current colour is the lit diffuse colour.
  ColorOp(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  TSS(0, D3DTSS_TEXCOORDINDEX, DWORD(d->baseSet));
  UvTransform(0);
  // MULTIPLYADD gives argument 0 plus argument 1 times argument 2. With a current value of 0.6 and
  // a specular of 0.5 the result is 0.6 + 0.4 x 0.5 = 0.8, so the highlight moves the colour
  // towards white and can't overshoot it.
  if (specular) {
    // current + (1 - current) x specular
    TSS(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    TSS(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
    TSS(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_COMPLEMENT);
    TSS(1, D3DTSS_COLORARG2, D3DTA_SPECULAR);
    AlphaOp(1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_DIFFUSE);
    StageOff(2);
  } else {
    StageOff(1);
  }
  // For two-part coordinates Direct3D fills the third part with 1, so the third matrix row, m[8]
  // and m[9], acts as the translation, not the fourth as with positions. A u of 0.2 with an offset
  // of 0.5 is read at 0.7.
  if (d->type == MATERIAL_DIFFUSE_UVANIM) {
    cMatrix uv;
    uv.Ident();
    uv.m[8] = d->uOffset;
    uv.m[9] = d->vOffset;
    const D3DMATRIX m = AsD3D(uv);
    d3dDevice->SetTransform(D3DTS_TEXTURE0, &m);
  }
  draw();
  RS(D3DRS_LIGHTING, FALSE);
  if (specular) RS(D3DRS_LOCALVIEWER, FALSE);
  // The texture matrix stays on the device, and the other recipes transform through it as well, so
  // it must be the identity again or their textures would slide too.
  if (d->type == MATERIAL_DIFFUSE_UVANIM) {
    cMatrix identity;
    identity.Ident();
    const D3DMATRIX m = AsD3D(identity);
    d3dDevice->SetTransform(D3DTS_TEXTURE0, &m);
  }
}

// Multiplies the base texture by the lightmap, through a pixel shader where one can be used and
// through two or three texture stages otherwise.
void cRender::IndexedLightmap(const cShaderData* d, const tDraw& draw) {
  RS(D3DRS_ALPHABLENDENABLE, FALSE);
  AlphaTest(true, ALPHA_REF_120);
  // Without its pixel shader (the display found none) the level takes the texture stages: a draw with no pixel
  // shader would otherwise run on whatever stage operations were left by what drew before.
  const bool detail = detailTexture && *detailTexture && detailLightmapShader;
  // The detail shader is chosen only when detailTexture is set and not empty and the shader has a
  // handle; in all other cases the plain lightmap shader is tried.
  const DWORD pixelShader = detail ? detailLightmapShader : lightmapShader;
  // The small margin keeps a version that is held as slightly under 1.1 from failing the
  // comparison through float rounding.
  if (cShaderManager::GetPixelShaderVersion() < 1.1f - 1e-4f || !pixelShader) {
    const bool third = d3dCaps.MaxSimultaneousTextures > 2;
    MaterialTexture(0, d->baseTexture);
    MaterialTexture(1, d->lightmapTexture);
    ColorOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    ColorOp(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    // The base texture's alpha is carried past the lightmap, so the alpha test still cuts out the
    // base texture's holes.
    AlphaOp(1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE);
    // The lightmap is applied a second time to lift the half-lit areas. With base 0.8 and lightmap
    // 0.5 the product is 0.4, and 0.4 + 0.4 x 0.5 = 0.6; where the lightmap is 1 nothing changes,
    // and where it is 0 the result stays black. It needs a display that can bind three textures at
    // once.
    if (third) {
      // current + current x (1 - lightmap)
      MaterialTexture(2, d->lightmapTexture);
      TSS(2, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
      TSS(2, D3DTSS_COLORARG0, D3DTA_CURRENT);
      TSS(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
      TSS(2, D3DTSS_COLORARG2, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
      AlphaOp(2, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE);
      TSS(2, D3DTSS_TEXCOORDINDEX, DWORD(d->lightmapSet));
      TSS(2, D3DTSS_TEXTURETRANSFORMFLAGS, UV_COUNT2);
    }
    TSS(0, D3DTSS_TEXCOORDINDEX, DWORD(d->baseSet));
    TSS(1, D3DTSS_TEXCOORDINDEX, DWORD(d->lightmapSet));
    TSS(0, D3DTSS_TEXTURETRANSFORMFLAGS, UV_COUNT2);
    TSS(1, D3DTSS_TEXTURETRANSFORMFLAGS, UV_COUNT2);
    draw();
    // Recipes that set up just two stages would otherwise run on into this third one.
    if (third) StageOff(2);
  } else {
    MaterialTexture(0, d->baseTexture);
    MaterialTexture(1, d->lightmapTexture);
    MaterialTexture(2, d->detailTexture);
    for (int stage = 0; stage < 3; ++stage) TSS(stage, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
    d3dDevice->SetPixelShader(pixelShader);
    draw();
    // Handle 0 gives the draws back to the texture stages, on which the other recipes depend.
    d3dDevice->SetPixelShader(0);
  }
}

// The see-through family: no depth writes or fog, each with its blend (the halo lit by its specular colour).
void cRender::IndexedBlended(const cShaderData* d, const tDraw& draw) {
  States(d3dDevice, DEPTH_READ_ONLY);
  // Only the diffuse colour reaches the blend; the specular colour becomes an alpha. Its dot
  // product with itself, taken after mapping 0..1 to -1..1, gives 0.75 for a specular of 0.75 in
  // all three channels, and stage 1 smooths that to 0.75 + 0.75 x 0.25 = 0.9375. The blend then
  // adds the diffuse colour times one minus alpha, so a higher alpha adds less.
  if (d->type == MATERIAL_HALO) {
    AlphaTest(true, 0);
    // The factor's alpha of 1/255 is added in stage 2, which lifts even an alpha of 0 over the
    // alpha test; without it those pixels, where the halo is strongest, would be dropped.
    RS(D3DRS_TEXTUREFACTOR, 0x01010101);
    ColorOp(0, D3DTOP_DOTPRODUCT3, D3DTA_SPECULAR, D3DTA_SPECULAR);
    AlphaOp(0, D3DTOP_DOTPRODUCT3, D3DTA_SPECULAR, D3DTA_SPECULAR);
    ColorOp(1, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    AlphaOp(1, D3DTOP_ADDSMOOTH, D3DTA_CURRENT, D3DTA_CURRENT);
    ColorOp(2, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TFACTOR);
    AlphaOp(2, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TFACTOR);
    TSS(0, D3DTSS_TEXCOORDINDEX, 0);
    UvTransform(0);
    StageOff(3);
  } else {
    ModulateRecipe(d, 0);
    // This type blends one to one, so alpha only feeds the alpha test. Taking it from the diffuse
    // colour alone means the texture's alpha no longer removes pixels.
    if (d->type == MATERIAL_ADD) AlphaOp(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE);
  }
  // With an additive blend the fog colour mixed into the source would be added to the scene as a
  // visible patch.
  RS(D3DRS_FOGENABLE, FALSE);
  // With source 200 at half alpha over a scene of 100, GLOW gives about 100 + 100 = 200, and
  // TRANSPARENT about 100 + 50 = 150. The type picks exactly one of these four blends.
  if (d->type == MATERIAL_GLOW) Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  if (d->type == MATERIAL_TRANSPARENT) Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  if (d->type == MATERIAL_ADD) Blend(D3DBLEND_ONE, D3DBLEND_ONE);
  if (d->type == MATERIAL_HALO) Blend(D3DBLEND_INVSRCALPHA, D3DBLEND_ONE);
  draw();
  States(d3dDevice, BLEND_DONE);
  RS(D3DRS_FOGENABLE, TRUE);
}

// Draws vertices straight from the caller's memory. Direct3D clears the bound vertex stream after
// such a draw, so a vertex array has to be set again before the next draw that reads from one.
// Types without a case are counted but not drawn.
void cRender::ShowPrimitiveUM(const cShaderData* d, int type, u32 format, const void* vertices, int stride,
                              int count) {
  if (!d3dDevice || !d) return;
  CountPrimitives(count);
  vBufferManager.BindFormat(ConvertVertexFormat(format));
  const D3DPRIMITIVETYPE primitive = PrimitiveOf(type);
  auto draw = [&] { d3dDevice->DrawPrimitiveUP(primitive, UINT(count), vertices, UINT(stride)); };
  // The memory draws always transform their coordinates.
  const DWORD saved = currentVertexShader;
  // Only the member changes, for UvTransform to read inside the recipes. A case must leave through
  // break and not return, or the old value would not be put back below.
  currentVertexShader = 0;
  switch (d->type) {
    case MATERIAL_COLOR: {
      // The vertices are taken as already placed in the world. The identity stays set after the
      // draw, so whatever is drawn next has to set its own matrix.
      cMatrix identity;
      identity.Ident();
      SetObjectMatrix(&identity);
      RS(D3DRS_ALPHABLENDENABLE, FALSE);
      AlphaTest(false, 0);
      RS(D3DRS_TEXTUREFACTOR, d->color);
      ColorOp(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE);
      StageOff(1);
      RS(D3DRS_FOGENABLE, FALSE);
      draw();
      RS(D3DRS_FOGENABLE, TRUE);
      vBufferManager.SetLastFVF();
      break;
    }
    case MATERIAL_BASE:
      BaseRecipe(d);
      draw();
      break;
    case MATERIAL_ADDITIVE:
      RS(D3DRS_ZWRITEENABLE, FALSE);
      ModulateRecipe(d, d->baseSet);
      RS(D3DRS_FOGENABLE, FALSE);
      // Weighted by the source alpha, unlike the ADDITIVE case of ShowPrimitive, which adds the
      // colour at full strength.
      Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
      draw();
      RS(D3DRS_FOGENABLE, TRUE);
      RS(D3DRS_ALPHABLENDENABLE, FALSE);
      RS(D3DRS_ZWRITEENABLE, TRUE);
      break;
    case MATERIAL_LIGHTMAP:
      LightmapRecipe(d);
      draw();
      break;
    default:
      break;
  }
  currentVertexShader = saved;
}

// Sets no material: it draws with whatever textures, states and vertex array are in force.
void cRender::DrawPrimitive(int type, int count, int startVertex) {
  if (!d3dDevice) return;
  CountPrimitives(count);
  d3dDevice->DrawPrimitive(PrimitiveOf(type), UINT(startVertex), UINT(count));
}

void cRender::DrawIndexedPrimitive(int type, int startIndex, int count, int minIndex, int vertices) {
  // An empty draw leaves before it is counted.
  if (!d3dDevice || count == 0) return;
  CountPrimitives(count);
  d3dDevice->DrawIndexedPrimitive(PrimitiveOf(type), UINT(minIndex), UINT(vertices), UINT(startIndex), UINT(count));
}

// A format that can't be bound or a failed draw is logged and the program goes on; the indexed
// version below treats a failed draw as fatal.
void cRender::DrawPrimitiveUM(int type, u32 format, const void* vertices, int stride, int count) {
  if (!d3dDevice) return;
  CountPrimitives(count);
  if (!vBufferManager.BindFormat(ConvertVertexFormat(format))) logWrite("***\tDRAWPRIMITIVE FORMAT ERROR!");
  if (FAILED(d3dDevice->DrawPrimitiveUP(PrimitiveOf(type), UINT(count), vertices, UINT(stride))))
    logWrite("***\tDRAWPRIMITIVE ERROR!");
}

void cRender::DrawIndexedPrimitiveUM(int type, u32 format, const void* vertices, int stride, int vertexCount,
                                     u32 indexFormat, const void* indices, int count) {
  if (!d3dDevice) return;
  CountPrimitives(count);
  if (!vBufferManager.BindFormat(ConvertVertexFormat(format))) logWrite("***\tDRAWPRIMITIVE FORMAT ERROR!");
  // Direct3D has no indexed point list, so code 0 is drawn as a line strip here.
  const D3DPRIMITIVETYPE primitive = type == 0 ? D3DPT_LINESTRIP : PrimitiveOf(type);
  const D3DFORMAT indexFmt = (indexFormat & VF_INDEX32) ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
  // The lowest index is given as 0, so indices count from the start of the vertex memory and must
  // stay below vertexCount.
  if (FAILED(d3dDevice->DrawIndexedPrimitiveUP(primitive, 0, UINT(vertexCount), UINT(count), indices, indexFmt,
                                               vertices, UINT(stride))))
    FatalError("***\tDRAWPRIMITIVE ERROR!");
}

// With scaling on, Direct3D multiplies the point size by the viewport height and by the root of 1
// / (A + B x D + C x D x D), D being the distance to the eye. All three factors are 1 here, so at
// distance 2 the root is about 0.38. Switching off leaves the sizes set.
void cRender::SetPointSprite(bool on) {
  if (!d3dDevice) return;
  RS(D3DRS_POINTSPRITEENABLE, on);
  RS(D3DRS_POINTSCALEENABLE, on);
  if (on) States(d3dDevice, POINT_SIZES);
}

// Sets the states once for a whole batch: StartParticles, then ShowParticle as often as needed,
// then EndParticles. Without setFormat the format argument is ignored and the vertex format
// already bound is used.
void cRender::StartParticles(u32 format, bool additive, bool noDepthTest, bool setFormat) {
  if (!d3dDevice) return;
  if (setFormat) vBufferManager.BindFormat(ConvertVertexFormat(format));
  RS(D3DRS_ZENABLE, noDepthTest ? FALSE : TRUE);
  // Particles don't write depth, so they never hide one another, whatever their order.
  RS(D3DRS_ZWRITEENABLE, FALSE);
  AlphaTest(true, 0);
  ColorOp(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE);
  AlphaOp(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE);
  TSS(0, D3DTSS_TEXCOORDINDEX, 0);
  TSS(0, D3DTSS_TEXTURETRANSFORMFLAGS, UV_COUNT2);
  StageOff(1);
  RS(D3DRS_FOGENABLE, FALSE);
  RS(D3DRS_LIGHTING, FALSE);
  Blend(D3DBLEND_SRCALPHA, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
  // Particle strips are drawn whichever way they wind on the screen.
  RS(D3DRS_CULLMODE, D3DCULL_NONE);
}

// Changes only the texture; everything else comes from StartParticles. A strip of count triangles
// needs count + 2 vertices, so a quad is a count of 2 with four vertices.
void cRender::ShowParticle(const cShaderData* d, int count, const void* vertices, int stride) {
  if (!d3dDevice || !d) return;
  CountPrimitives(count);
  MaterialTexture(0, d->baseTexture);
  d3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, UINT(count), vertices, UINT(stride));
}

// Depth test and depth writes are both switched on again, also after a batch started with
// noDepthTest.
void cRender::EndParticles() {
  if (!d3dDevice) return;
  RS(D3DRS_CULLMODE, D3DCULL_CCW);
  RS(D3DRS_FOGENABLE, TRUE);
  States(d3dDevice, BLEND_DONE);
}

// 0xF is the sum of the red, green, blue and alpha bits, 1 + 2 + 4 + 8. With 0 a draw still tests
// and writes depth but leaves the picture as it is.
void cRender::ColorWrite(bool on) {
  if (d3dDevice) RS(D3DRS_COLORWRITEENABLE, on ? 0xF : 0);
}
