// How a camera sees: fields of view (radians), aspect, clip planes, the rectangle on screen, and the eye, target
// and up vectors or a ready view matrix, with two orthographic switches.
#pragma once
#include "kernel/Matrix.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cViewport {
 public:
  cViewport() = default;  // members left unset; Init sets them

  void Init() { Ident(); }
  void Done() {}
  void Ident();
  // Both fields of view from one angle in degrees.
  void SetupViewport(float nearZ, float farZ, float aspect, float fovDegrees, float x, float y, float width,
                     float height);
  void SetupViewportEx(float nearZ, float farZ, float aspect, float fovXDegrees, float fovYDegrees, float x, float y,
                       float width, float height);
  // 1 when the projection and the rectangle match exactly (eye, target, up and the matrix are not compared).
  int Identical(const cViewport& other) const;

  void SetOrtho(int on) { ortho = on; }
  int GetOrtho() const { return ortho; }
  void SetRealOrtho(int on) { realOrtho = on; }
  int GetRealOrtho() const { return realOrtho; }
  void SetFovX(float degrees) { fovX = degrees * DEG_TO_RAD; }
  void SetFovY(float degrees) { fovY = degrees * DEG_TO_RAD; }
  float GetFovX() const { return fovX; }
  float GetFovY() const { return fovY; }
  void SetAspect(float a) { aspect = a; }
  float GetAspect() const { return aspect; }
  void SetNearZ(float z) { nearZ = z; }
  float GetNearZ() const { return nearZ; }
  void SetFarZ(float z) { farZ = z; }
  float GetFarZ() const { return farZ; }
  void SetWidht(float w) { width = w; }
  float GetWidht() const { return width; }
  void SetHeight(float h) { height = h; }
  float GetHeight() const { return height; }
  void SetXpos(float v) { x = v; }
  float GetXpos() const { return x; }
  void SetYpos(float v) { y = v; }
  float GetYpos() const { return y; }
  void SetPos(const cVector& v) {
    pos = v;
    useMatrix = 0;
  }
  const cVector& GetPos() const { return pos; }
  void SetTarget(const cVector& v) {
    target = v;
    useMatrix = 0;
  }
  const cVector& GetTarget() const { return target; }
  void SetUpVector(const cVector& v) {
    up = v;
    useMatrix = 0;
  }
  const cVector& GetUpVector() const { return up; }
  void SetMatrix(const cMatrix& m) {
    matrix = m;
    useMatrix = 1;
  }
  const cMatrix& GetMatrix() const { return matrix; }
  int GetUseMatrix() const { return useMatrix; }

  float fovY, fovX;
  float aspect, nearZ, farZ;
  float x, y, width, height;
  cVector pos, target, up;
  cMatrix matrix;
  s32 useMatrix;
  s32 ortho;
  s32 realOrtho = 0;  // kept by Ident, so it starts cleared
};
