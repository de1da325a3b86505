// The scene task's later families on the recording renderer: their shaders assembled as the build does them.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "Graphics_Engine/ShaderManager.h"
#include "Graphics_Engine/Viewport.h"
#include "kernel/Matrix.h"
#include "tests/effects/EffectsFixture.h"

// Extends the effects fixture with assembled shaders and with helpers for aiming the camera and
// reading back recorded draws. SetUp runs after the base has been set up and writes the shader
// files before a test body calls Init on its effects. A shader that does not assemble is a fatal
// failure with its error text, and the test body is then skipped.
class SceneEffectsTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    for (const char* name : {"FKEngine", "HKVolumeLight", "MuzzleFireLight", "part", "villam", "boom", "signal",
                             "fksmoke"}) {
      std::string error;
      const std::vector<DWORD> tokens = AssembleGameShader(name, &error);
      ASSERT_FALSE(tokens.empty()) << name << ": " << error;
      // The token stream is written as raw bytes, 4 to a DWORD.
      WriteFile(std::string("Shaders/") + name + ".vso",
                std::string(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4));
    }
  }
  // The renderer's camera at `eye`, looking at `target`.
  void LookFrom(const cVector& eye, const cVector& target) {
    cViewport v;
    v.Init();
    v.SetupViewport(1, 1000, 4.0f / 3.0f, 60, 0, 0, 320, 240);
    v.SetPos(eye);
    v.SetTarget(target);
    v.SetUpVector(cVector(0, 1, 0));
    render->SetViewport(&v);
  }
  static cMatrix Translation(float x, float y, float z) {
    cMatrix m;
    m.Ident();
    m.SetTranslate(cVector(x, y, z));
    return m;
  }
  static cVector Register(const platform::sRecordedDraw& draw, int r) {
    const float* c = draw.state.vertexConstant[r];
    return cVector(c[0], c[1], c[2]);
  }
  static float W(const platform::sRecordedDraw& draw, int r) { return draw.state.vertexConstant[r][3]; }
  template <class T>
  static T VertexAs(const platform::sRecordedDraw& draw, int index) {
    T v;
    // Copies the bytes instead of casting the pointer, so alignment does not matter. T must be a
    // plain struct laid out like the recorded vertex.
    std::memcpy(&v, draw.Vertex(UINT(index)), sizeof v);
    return v;
  }
};
