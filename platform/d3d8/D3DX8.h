// The helper library's math and error texts, declared and written by us with its names and conventions: row
// vectors, left-handed matrices, clip depth 0..1. Images and shader assembly live in their own headers.
#pragma once
#include <cstddef>

#include "platform/d3d8/D3D8Types.h"

// The library's result for damaged input (image files, shader text).
constexpr HRESULT D3DXERR_INVALIDDATA = MakeD3DResult(2905);

constexpr float D3DX_PI = 3.141592654f;
// Stands for "not given". The image functions take it the same way as 0 for sizes and mip counts,
// and also accept it as a format once that is cast to DWORD.
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

struct D3DXVECTOR2 {
  float x = 0, y = 0;
  D3DXVECTOR2() = default;
  D3DXVECTOR2(float x, float y) : x(x), y(y) {}
};

// Adds constructors and operators but no data to D3DVECTOR, so a plain D3DVECTOR converts to it
// implicitly and it can be passed wherever the base is wanted.
struct D3DXVECTOR3 : D3DVECTOR {
  D3DXVECTOR3() : D3DVECTOR{0, 0, 0} {}
  D3DXVECTOR3(float x, float y, float z) : D3DVECTOR{x, y, z} {}
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  D3DXVECTOR3 operator+(const D3DXVECTOR3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  D3DXVECTOR3 operator*(float s) const { return {x * s, y * s, z * s}; }
  D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
  // Exact comparison without tolerance: 0 equals -0, a NaN component makes even a vector and
  // itself unequal, and values that differ only by rounding do not match.
  bool operator==(const D3DXVECTOR3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct D3DXVECTOR4 {
  float x = 0, y = 0, z = 0, w = 0;
  D3DXVECTOR4() = default;
  D3DXVECTOR4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
};

struct D3DXPLANE {
  float a = 0, b = 0, c = 0, d = 0;
};

// Default construction value-initialises the base and does not give an identity; call
// D3DXMatrixIdentity for that.
struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() : D3DMATRIX{} {}
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
  D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
             float m32, float m33, float m34, float m41, float m42, float m43, float m44);
  // Indices count from 0 while the constructor's names count from 1, so (3, 0) is m41, the x
  // translation under the row-vector convention.
  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }
  // With row vectors the left factor acts first: v * (A * B) equals (v * A) * B, so world * view *
  // projection is the order to write.
  D3DXMATRIX operator*(const D3DXMATRIX& o) const;
  bool operator==(const D3DXMATRIX& o) const;
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Null (and `out` untouched) for a singular matrix.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// The angle is the full vertical field of view in radians and the aspect is width over height.
// Points at zNear land at depth 0, points at zFar at depth 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float D3DXVec3Length(const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);  // a zero vector stays zero
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// Treats the vector as a point, so translation counts and the result is divided by w; the Normal
// variant below treats it as a direction and leaves translation out.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// The name of a result code, always terminated within `size`.
HRESULT D3DXGetErrorString(HRESULT result, char* text, UINT size);
