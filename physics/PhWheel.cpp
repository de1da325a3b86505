/*
 * Loads a wheel's strut geometry and tyre data and works out where the wheel stands on its car.
 * UpdatePlacement turns steering, travel, damage and the car's pose into the position and the
 * steered and world axes, from which GetMatrix and UpdateGraphics build their matrices. A change
 * of steering or damage reaches those matrices only with the next UpdatePlacement. Curve names
 * have to be set before LoadData or ReloadCurves, since both load the curves by them.
 */
#include "physics/PhWheel.h"

#include <cmath>

#include "kernel/FileInfo.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "physics/BlockWriter.h"
#include "physics/DataBlock.h"
#include "physics/PhCar.h"

namespace {
constexpr u32 WHEEL_BLOCK_VERSION = 1;
// The tilt of a fully damaged wheel, in radians (0.07 pi).
constexpr float WHEEL_WOBBLE = 0.2199114866874233f;

bool SerializeVector(cFileInfo* stream, cVector& v) {
  return SerializeValue(stream, v.x) && SerializeValue(stream, v.y) && SerializeValue(stream, v.z);
}
bool SaneVector(const cVector& v) { return IsSaneCoordinate(v.x) && IsSaneCoordinate(v.y) && IsSaneCoordinate(v.z); }
}  // namespace

cPhWheel::cPhWheel() { ResetMotion(); }

void cPhWheel::UpdateMass() {
  cPhObject::UpdateMass();
  suspensionAxis = ~suspensionAxis;
  for (auto& a : axis) a = ~a;
}

// Damage is left alone here, so a wheel switched off by wear runs again but keeps its tilt.
// UpdatePlacement comes last because it reads the travel just set to 0.
void cPhWheel::ResetMotion() {
  wheelActive = 1;
  spinAngle = spin = targetSpin = driveTorque = previousDriveTorque = previousRoadTorque = 0;
  brake = handbrake = travel = load = aligningTorque = slipRatio = 0;
  contact = 0;
  contactPointer = nullptr;
  brakeReleased = 0;
  UpdatePlacement();
}

bool cPhWheel::Serialize(cFileInfo* stream) {
  const bool reading = !stream->IsWriting();
  u32 version = WHEEL_BLOCK_VERSION;
  // The copies start from the current fields, so the same calls write them out or read over them,
  // and a refused block leaves the fields unchanged.
  cVector readAttach = attach, readHub = hubOffset, readY = localY, readAxis = suspensionAxis;
  s32 readSide = side;
  float readSteering = steeringFactor;
  bool ok = SerializeValue(stream, version);
  if (reading && ok && version != WHEEL_BLOCK_VERSION) FatalError("\xc9rv\xe9nytelen ker\xe9kform\xe1tum");
  ok = ok && SerializeVector(stream, readAttach) && SerializeValue(stream, readSide) &&
       SerializeVector(stream, readHub) && SerializeVector(stream, readY) && SerializeValue(stream, readSteering) &&
       SerializeVector(stream, readAxis);
  if (!reading) return ok;
  // A block that ends early or holds absurd numbers is refused like a wrong version: the car can't be built.
  if (!ok || !SaneVector(readAttach) || !SaneVector(readHub) || !SaneVector(readY) || !SaneVector(readAxis) ||
      !IsSaneCoordinate(readSteering) || (readSide != 0 && readSide != 1)) {
    FatalError("\xc9rv\xe9nytelen ker\xe9kform\xe1tum");
    return false;
  }
  attach = readAttach, hubOffset = readHub, localY = readY, suspensionAxis = readAxis;
  side = readSide;
  steeringFactor = readSteering;
  return true;
}

// A null name keeps the earlier one; the curves in use stay as they are until ReloadCurves.
void cPhWheel::SetCurveNames(const char* springCurve, const char* in, const char* out) {
  if (springCurve) CopyTextField(springName, springCurve);
  if (in) CopyTextField(dampInName, in);
  if (out) CopyTextField(dampOutName, out);
}

bool cPhWheel::LoadData(const char* file) {
  cDataBlock block(file);
  if (!block.Open("wheeldata")) {
    logWrite("Missing wheel! <%s>", file ? file : "");
    return false;
  }
  while (block.NextKey()) {
    float v;
    if (block.Is("radius")) {
      if (block.Positive(v)) tyre.radius = v;
    } else if (block.Is("width")) {
      block.Float(tyre.width);
    } else if (block.Is("teta")) {
      if (block.Positive(v)) tyre.teta = v, tyre.invTeta = 1.0f / v;
    } else if (block.Is("sideForce")) {
      // Read aside first, so an incomplete triple changes none of the three.
      float read[3];
      if (block.Float(read[0]) && block.Float(read[1]) && block.Float(read[2])) {
        for (int i = 0; i < 3; ++i) sideForce[i] = read[i];
      }
    }
  }
  ReloadCurves();
  return true;
}

void cPhWheel::ReloadCurves() {
  spring.Load(springName);
  dampIn.Load(dampInName);
  dampOut.Load(dampOutName);
}

void cPhWheel::UpdatePlacement() {
  steeredHub = hubOffset;
  steeredX = localX;
  steeredY = localY;
  if (steeringFactor != 0 && car) {
    const float s = car->steering;
    const float a = steeringFactor * s;
    const float asymmetry = car->steerAssym.Value(std::fabs(s));
    // With a = 0.2 and an asymmetry of 0.03, side 0 turns by 0.23 and side 1 by 0.17; with a =
    // -0.2 they turn by -0.17 and -0.23, so the sharper wheel swaps with the steering direction.
    const float v = side == 0 ? asymmetry + a : a - asymmetry;
    const cVector turnAxis = ~steeredY;
    steeredHub.Forgat(turnAxis, v);
    steeredX.Forgat(turnAxis, v);
  }
  const float end = SpringEnd();
  if (car) {
    worldAttach = car->LocalToWorld(attach);
    worldHub = car->LocalToWorldDir(steeredHub);
    worldSuspensionAxis = car->LocalToWorldDir(suspensionAxis);
  } else {
    worldAttach = attach, worldHub = steeredHub, worldSuspensionAxis = suspensionAxis;
  }
  // Travel counts from full extension: with end 0.3, travel 0.1 puts the wheel 0.2 back along the
  // axis, and travel 0.3 leaves no offset.
  position = worldAttach + worldSuspensionAxis * (travel - end) + worldHub;
  // Taken before the damage tilt, so the steered axes that localMatrix uses stay free of it.
  steeredZ = steeredX % steeredY;
  cVector x = steeredX, y = steeredY;
  if (damage > 0) {
    const cVector z = ~steeredZ;
    x.Forgat(z, damage * WHEEL_WOBBLE);
    y.Forgat(z, damage * WHEEL_WOBBLE);
    x.Forgat(~steeredX, spinAngle);
    y.Forgat(~steeredY, spinAngle);
  }
  axis[0] = car ? car->LocalToWorldDir(x) : x;
  axis[1] = car ? car->LocalToWorldDir(y) : y;
  axis[2] = axis[0] % axis[1];
}

cMatrix* cPhWheel::GetMatrix() {
  cVector x = axis[0], y = axis[1], z = axis[2];
  float angle = spinAngle;
  // Negating x and z is a half turn about y, which keeps the handedness. The turn axis flips with
  // x, so the angle flips too and both sides roll the same way.
  if (side == 1) {
    x = -x;
    z = -z;
    angle = -angle;
  }
  const cVector turnAxis = ~x;
  y.Forgat(turnAxis, -angle);
  z.Forgat(turnAxis, -angle);
  worldMatrix.Ident();
  worldMatrix.SetRow(0, x);
  worldMatrix.SetRow(1, y);
  worldMatrix.SetRow(2, z);
  const cVector halfWidth = axis[0] * (tyre.width * 0.5f);
  worldMatrix.SetTranslate(side == 0 ? position + halfWidth : position - halfWidth);
  return &worldMatrix;
}

void cPhWheel::UpdateGraphics() {
  if (!wheelActive) return;
  if (graphicsTarget) {
    *graphicsTarget = *GetMatrix();
    // Takes back the half width GetMatrix added: at width 0.2 on side 0, +0.1 and then -0.1.
    graphicsTarget->Translate(axis[0] * (tyre.width * (side == 1 ? 0.5f : -0.5f)));
  }
  if (localMatrix) {
    localMatrix->Ident();
    localMatrix->SetRow(0, steeredX);
    localMatrix->SetRow(1, steeredY);
    localMatrix->SetRow(2, steeredZ);
    const cVector weight = car ? car->weightPoint : cVector(0, 0, 0);
    localMatrix->Translate(suspensionAxis * (travel - SpringEnd()) + attach + steeredHub + weight);
  }
}
