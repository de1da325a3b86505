// The helper library's matrices follow the interface's conventions: row vectors, left-handed, depth 0..1.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/DirectDraw.h"

namespace {

// Checks the D3DX matrix helpers, the error-string lookup and DirectDraw's video-memory query
// against values that can be worked out by hand. The matrix tests build a transform, send points
// through it with the helper here, which divides by w, and compare the resulting coordinates. The
// DirectDraw test changes a process-wide setting and puts the default back before it ends.
D3DXVECTOR3 Project(const D3DXMATRIX& m, D3DXVECTOR3 v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

TEST(D3DXMath, InverseUndoesAProductAndRefusesASingularMatrix) {
  D3DXMATRIX rotation, translation, scaling, product, inverse, identity, check;
  D3DXMatrixRotationY(&rotation, 0.7f);
  D3DXMatrixTranslation(&translation, 3, -2, 5);
  D3DXMatrixScaling(&scaling, 2, 0.5f, 4);
  // With row vectors the leftmost factor acts first: scale, then rotate, then translate. Rotation
  // and translation have determinant 1, so the product's is the scaling's, 2 * 0.5 * 4 = 4.
  product = scaling * rotation * translation;
  float det = 0;
  ASSERT_NE(D3DXMatrixInverse(&inverse, &det, &product), nullptr);
  EXPECT_NEAR(det, 4.0f, 1e-4f);
  D3DXMatrixMultiply(&check, &product, &inverse);
  D3DXMatrixIdentity(&identity);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(check(i, j), identity(i, j), 1e-5f) << i << j;
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  // A zero scale on y makes the determinant 0. The null result is the sign of failure, and a null
  // determinant pointer is accepted too.
  EXPECT_EQ(D3DXMatrixInverse(&inverse, nullptr, &flat), nullptr);
  // Row vectors: the translation sits in the fourth row and moves points after the rotation.
  const D3DXVECTOR3 moved = Project(rotation * translation, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(moved, D3DXVECTOR3(3, -2, 5));
}

TEST(D3DXMath, ProjectionsMapNearToZeroAndFarToOne) {
  D3DXMATRIX perspective, ortho, view;
  D3DXMatrixPerspectiveFovLH(&perspective, D3DX_PI / 2, 2.0f, 1.0f, 100.0f);
  EXPECT_NEAR(Project(perspective, D3DXVECTOR3(0, 0, 1)).z, 0.0f, 1e-6f);
  EXPECT_NEAR(Project(perspective, D3DXVECTOR3(0, 0, 100)).z, 1.0f, 1e-6f);
  EXPECT_NEAR(Project(perspective, D3DXVECTOR3(0, 10, 10)).y, 1.0f, 1e-5f);  // 90 degrees: the top edge
  EXPECT_NEAR(Project(perspective, D3DXVECTOR3(20, 0, 10)).x, 1.0f, 1e-5f);  // aspect 2 widens x
  D3DXMatrixOrthoLH(&ortho, 640, 480, 0.1f, 100.0f);
  const D3DXVECTOR3 corner = Project(ortho, D3DXVECTOR3(320, -240, 0.1f));
  EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
  EXPECT_NEAR(corner.y, -1.0f, 1e-6f);
  EXPECT_NEAR(corner.z, 0.0f, 1e-6f);
  // Left-handed: looking from the eye towards the target is +z, with +x to the right.
  const D3DXVECTOR3 eye(1, 2, 3), at(1, 2, 10), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  EXPECT_EQ(Project(view, eye), D3DXVECTOR3(0, 0, 0));
  // The target is 7 units ahead of the eye on z, and this point is also 1 to the right: (2, 2, 10)
  // - (1, 2, 3) = (1, 0, 7).
  const D3DXVECTOR3 ahead = Project(view, D3DXVECTOR3(2, 2, 10));
  EXPECT_NEAR(ahead.x, 1.0f, 1e-6f);
  EXPECT_NEAR(ahead.z, 7.0f, 1e-6f);
}

TEST(D3DXMath, ErrorStringsNameTheCodes) {
  char text[64];
  ASSERT_EQ(D3DXGetErrorString(D3DERR_DEVICELOST, text, sizeof text), D3D_OK);
  EXPECT_STREQ(text, "D3DERR_DEVICELOST");
  D3DXGetErrorString(HRESULT(0x80001234u), text, sizeof text);
  EXPECT_STREQ(text, "Unknown error 0x80001234");
  char tiny[4];
  // Four bytes hold three characters and the terminator, so the name is cut short but still ends
  // properly.
  D3DXGetErrorString(D3DERR_INVALIDCALL, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "D3D");
}

TEST(DirectDraw, VideoMemoryComesFromTheSetting) {
  // Texture memory and local video memory get different sizes, so that an answer taken from the
  // wrong one shows.
  platform::SetVideoMemory(platform::sVideoMemory{64u << 20, 48u << 20});
  void* object = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, nullptr, nullptr), DD_OK);
  auto* draw = static_cast<IDirectDraw7*>(object);
  DDSCAPS2 caps{};
  DWORD total = 0, free = 0;
  caps.dwCaps = DDSCAPS_TEXTURE;
  ASSERT_EQ(draw->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(total, 48u << 20);
  caps.dwCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  draw->GetAvailableVidMem(&caps, &total, &free);
  EXPECT_EQ(total, 64u << 20);
  EXPECT_EQ(draw->GetAvailableVidMem(nullptr, &total, &free), DDERR_INVALIDPARAMS);
  draw->Release();
  // The setting outlives this test, so the default goes back for those that follow.
  platform::SetVideoMemory(platform::sVideoMemory{});
}

}  // namespace
