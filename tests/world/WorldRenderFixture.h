// The world's drawers on the recording device (or the OpenGL one), with a physics world whose level the test adds.
#pragma once
#include <vector>

#include "tests/Graphics_Engine/RenderFixture.h"
#include "tests/physics/PhysicsFixtures.h"
#include "world/WorldRender.h"

class WorldRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartRenderer();
    SetWorldRenderForTests(render.get());
    world.Init(cBox3d(cVector(-200, -50, -200), cVector(200, 50, 200)), 4000, 4000);
  }
  void TearDown() override {
    SetWorldRenderForTests(nullptr);
    RenderTest::TearDown();
  }
  // The recording device; a GL test starts the OpenGL one instead.
  virtual void StartRenderer() { StartDisplay(); }
  void AddLevel(const sHullMesh& mesh) { test::AddLevel(world, mesh, block); }
  // One triangle at height 0 facing up (or down when flipped) that covers |x|, |z| <= 100.
  static sHullMesh Floor(bool flipped = false) {
    const std::vector<cVector> points = {{-100, 0, -100}, {300, 0, -100}, {-100, 0, 300}};
    return test::WorldMesh(points, {{{0, u16(flipped ? 2 : 1), u16(flipped ? 1 : 2)}, HULL_FLAG_ALL}});
  }
  // Runs a drawer inside a scene, with the recording emptied first.
  template <class Draw>
  void DrawInScene(const Draw& draw) {
    rec->ClearRecording();
    rec->BeginScene();
    draw();
    rec->EndScene();
  }

  cPhEngine world;
  std::vector<u8> block;
};
