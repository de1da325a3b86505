// The game's skinning vertex shaders assembled from their sources into "Shaders/vs1.vso".."vs4.vso" of the working
// folder, where the models' skinning set-up loads them.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/d3d8/D3DX8Shader.h"
#include "tests/common/TestCommon.h"

namespace test {

inline void WriteSkinningShaders(const std::string& sourceFolder) {
  std::filesystem::create_directories("Shaders");
  for (int n = 1; n <= 4; ++n) {
    const std::string text = ReadFile(sourceFolder + "/vs" + std::to_string(n) + ".vsh");
    LPD3DXBUFFER tokens = nullptr;
    ASSERT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &tokens, nullptr), D3D_OK) << n;
    WriteFile("Shaders/vs" + std::to_string(n) + ".vso",
              std::string(static_cast<const char*>(tokens->GetBufferPointer()), tokens->GetBufferSize()));
    tokens->Release();
  }
}

}  // namespace test
