/*
 * Checks the state a cViewport keeps: its defaults, the units of its angles, what counts as the
 * same viewport, and when its matrix is in use. Each test makes its own viewports and works
 * through setters and getters alone, so no device is needed and the order of the tests does not
 * matter.
 */
#include <gtest/gtest.h>

#include "Graphics_Engine/Viewport.h"

namespace {

TEST(Viewport, IdentSetsTheDefaultsAndKeepsRealOrtho) {
  cViewport v;
  // Both flags are raised first, so the test can tell the one Ident clears from the one it leaves.
  v.SetRealOrtho(1);
  v.SetOrtho(1);
  v.Ident();
  EXPECT_EQ(v.GetFovX(), 1.5707964f);
  EXPECT_EQ(v.GetFovY(), 1.5707964f);
  EXPECT_EQ(v.GetAspect(), 1.0f);
  EXPECT_EQ(v.GetWidht(), 640.0f);
  EXPECT_EQ(v.GetHeight(), 480.0f);
  EXPECT_EQ(v.GetNearZ(), 0.1f);
  EXPECT_EQ(v.GetFarZ(), 100.0f);
  EXPECT_EQ(v.GetTarget(), cVector(0, 0, 1));
  EXPECT_EQ(v.GetUpVector(), cVector(0, 1, 0));
  EXPECT_EQ(v.GetOrtho(), 0);
  EXPECT_EQ(v.GetRealOrtho(), 1);
  EXPECT_EQ(v.GetUseMatrix(), 0);
}

TEST(Viewport, FieldsOfViewAreDegreesInAndRadiansOut) {
  cViewport v;
  v.Init();
  v.SetFovX(90.0f);
  EXPECT_EQ(v.GetFovX(), 1.5707964f);
  v.SetupViewportEx(1.0f, 50.0f, 1.5f, 90.0f, 60.0f, 10, 20, 300, 200);
  EXPECT_EQ(v.GetFovX(), 90.0f * 0.017453292f);
  EXPECT_EQ(v.GetFovY(), 60.0f * 0.017453292f);
  EXPECT_EQ(v.GetXpos(), 10.0f);
  EXPECT_EQ(v.GetHeight(), 200.0f);
}

TEST(Viewport, IdenticalComparesProjectionAndRectangleOnly) {
  cViewport a, b;
  a.Init();
  b.Init();
  b.SetPos(cVector(5, 5, 5));
  b.SetTarget(cVector(1, 2, 3));
  EXPECT_EQ(a.Identical(b), 1);
  // Each entry changes one value and must pick one that differs from what Init leaves, or the
  // comparison would rightly find no difference.
  const struct {
    const char* what;
    void (*change)(cViewport&);
  } differences[] = {
      {"fov x", [](cViewport& v) { v.SetFovX(80); }},
      {"fov y", [](cViewport& v) { v.SetFovY(80); }},
      {"aspect", [](cViewport& v) { v.SetAspect(2); }},
      {"width", [](cViewport& v) { v.SetWidht(1); }},
      {"height", [](cViewport& v) { v.SetHeight(1); }},
      {"near", [](cViewport& v) { v.SetNearZ(1); }},
      {"far", [](cViewport& v) { v.SetFarZ(1); }},
      {"x", [](cViewport& v) { v.SetXpos(-1); }},
      {"y", [](cViewport& v) { v.SetYpos(1); }},
      {"ortho", [](cViewport& v) { v.SetOrtho(1); }},
      {"real ortho", [](cViewport& v) { v.SetRealOrtho(1); }},
  };
  for (const auto& d : differences) {
    SCOPED_TRACE(d.what);
    // A new copy each time, so changes do not add up and hide a field that is not compared.
    cViewport c = a;
    d.change(c);
    EXPECT_EQ(a.Identical(c), 0);
  }
}

TEST(Viewport, SettingAVectorStopsUsingTheMatrix) {
  cViewport v;
  v.Init();
  cMatrix m;
  m.Ident();
  v.SetMatrix(m);
  EXPECT_EQ(v.GetUseMatrix(), 1);
  v.SetPos(cVector(1, 2, 3));
  EXPECT_EQ(v.GetUseMatrix(), 0);
  // Turns the matrix on again; otherwise the check after SetUpVector would pass on the flag SetPos
  // had already cleared.
  v.SetMatrix(m);
  v.SetUpVector(cVector(0, 0, 1));
  EXPECT_EQ(v.GetUseMatrix(), 0);
}

}  // namespace
