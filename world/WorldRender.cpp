/*
 * Looks the renderer up on each call, so passing null to the setter restores the published one.
 */
#include "world/WorldRender.h"

#include "kernel/Variables.h"

namespace {
cRender* TestRender = nullptr;
}

cRender* WorldRender() {
  if (TestRender) return TestRender;
  return static_cast<cRender*>(cVariables::GetPtr("System.Render"));
}

void SetWorldRenderForTests(cRender* render) { TestRender = render; }
