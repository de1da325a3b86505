// Layers on a real renderer: the recording device (or the GL one), the menu layer effect and layer textures
// written into the test folder, and the layer manager's arrays.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuDescs.h"
#include "gui/MenuUtils.h"
#include "kernel/Function.h"
#include "kernel/TextField.h"
#include "platform/d3d8/ImageWriter.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace test {

// The menu layer effect: texture slot 0, world matrix slot 0, texture matrix slot 1, blended.
constexpr char LAYER_EFFECT[] =
    "#version 1.0\n#define LayerTexture texture 0 null\n#define LayerWorld matrix 0\n#define LayerUV matrix 1\n"
    "Pass\n  SetRenderState( ZENABLE FALSE )\n  SetRenderState( CULLMODE CULL_NONE )\n"
    "  SetRenderState( LIGHTING FALSE )\n  SetRenderState( ALPHABLENDENABLE TRUE )\n"
    "  SetRenderState( SRCBLEND BLEND_SRCALPHA )\n  SetRenderState( DESTBLEND BLEND_INVSRCALPHA )\n"
    "  SetTexture( 0 LayerTexture )\n  SetTransform( WORLD LayerWorld )\n  SetTextureTransform( 0 LayerUV )\n"
    "  SetTextureStageState( 0 TEXTURETRANSFORMFLAGS COUNT2 )\n  SetTextureStageState( 0 COLOROP MODULATE )\n"
    "  SetTextureStageState( 0 COLORARG1 TEXTURE )\n  SetTextureStageState( 0 COLORARG2 DIFFUSE )\n"
    "  SetTextureStageState( 0 ALPHAOP MODULATE )\n  SetTextureStageState( 0 ALPHAARG1 TEXTURE )\n"
    "  SetTextureStageState( 0 ALPHAARG2 DIFFUSE )\n  SetTextureStageState( 1 COLOROP DISABLE )\nEnd\n";

inline void WriteLayerTexture(const std::string& path, UINT w, UINT h, uint32_t argb) {
  const auto bytes = platform::image::Tga32(w, h, std::vector<uint32_t>(size_t(w) * h, argb));
  if (std::filesystem::path(path).has_parent_path())
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A straight curve from 0 to 1 (or a flat one at `value`) as a ".fv" file; elements load their curves by name.
inline void WriteCurve(const std::string& path, float from = 0, float to = 1) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  cFunction line;
  const float samples[] = {from, to};
  ASSERT_TRUE(line.Set(samples, 2, 0, 1, 0, 1));
  ASSERT_TRUE(line.Save(path.c_str()));
}

inline sLayerDesc LayerDesc(const char* name, const char* texture, int pass = 0) {
  sLayerDesc d{};
  CopyTextField(d.name, name);
  CopyTextField(d.texture, texture);
  CopyTextField(d.shader, "shaders\\halvo_pr.shd ");
  CopyTextField(d.group, "NULL");
  d.visible = 1;
  d.releasePass = pass;
  return d;
}

// Menu units of a pixel offset from the screen centre.
inline float UnitsX(float pixels) {
  float sx = 0;
  GetMenuScreenScale(800, 600, &sx, nullptr);
  return pixels * sx;
}
inline float UnitsY(float pixels) {
  float sy = 0;
  GetMenuScreenScale(800, 600, nullptr, &sy);
  return pixels * sy;
}

// A quad of pixel rectangle (x0, y0)-(x1, y1) from the centre, y up, with u running 0..1 left to right.
inline void AddQuad(int layer, float x0, float y0, float x1, float y1, u32 colour = 0xFFFFFFFF, float u0 = 0,
                    float u1 = 1) {
  cLayerManager::AddVertex(UnitsX(x0), UnitsY(y1), 0, colour, u0, 0, layer);
  cLayerManager::AddVertex(UnitsX(x1), UnitsY(y1), 0, colour, u1, 0, layer);
  cLayerManager::AddVertex(UnitsX(x1), UnitsY(y0), 0, colour, u1, 1, layer);
  cLayerManager::AddVertex(UnitsX(x0), UnitsY(y0), 0, colour, u0, 1, layer);
}

// The vertices the layer manager has staged since its frame began.
inline std::vector<sMenuVertex> StagedVertices() {
  const sMenuVertex* v = cLayerManager::GetStagedVertices();
  return {v, v + cLayerManager::GetStagedVertexCount()};
}

template <class Base>
class tLayerTest : public Base {
 protected:
  void StartLayers() {
    std::filesystem::create_directories("Shaders");
    WriteFile("Shaders/halvo_pr.shd", LAYER_EFFECT);
    cLayerManager::Init();
    started = true;
  }
  void TearDown() override {
    layers.clear();
    if (started) cLayerManager::Done();
    cLayerManager::clipEnabled = false;
    Base::TearDown();
  }
  // The usual start of an element test: the display, the layer manager, the menu's flash curve and one layer over
  // a white texture of w x h.
  cLayer* StartWithLayer(const char* name, const char* texture, int w, int h) {
    this->StartDisplay();
    StartLayers();
    WriteCurve("fv/Menu/flash.fv");
    WriteLayerTexture(texture, w, h, 0xFFFFFFFF);
    return MakeLayer(name, texture);
  }
  cLayer* MakeLayer(const char* name, const char* texture, int pass = 0) {
    layers.push_back(std::make_unique<cLayer>());
    layers.back()->Init(LayerDesc(name, texture, pass), "Page");
    return layers.back().get();
  }
  std::vector<std::unique_ptr<cLayer>> layers;
  bool started = false;
};

}  // namespace test
