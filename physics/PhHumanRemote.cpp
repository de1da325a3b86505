#include "physics/PhHumanRemote.h"

#include <cstring>

#include "kernel/FileParser.h"
#include "kernel/Variables.h"
#include "physics/CarControl.h"
#include "physics/PhEngine.h"

void cPhHumanRemote::Integrate(float dt) {
  shapeCount = 0;
  previousPosition = position;
  UpdateShape();
  cHumanControl* c = Human();
  float pitch = 0, yaw = 0;
  pitchInterpolator.Interpolate(pitch);
  yawInterpolator.Interpolate(yaw);
  if (c) {
    c->SetPitch(pitch);
    c->SetYaw(yaw);
  }
  if (parent) {
    if (c && c->GetSeat() == CAR_GUNNER && c->GetVehicleControl()) c->GetVehicleControl()->SetAimPrimary(pitch, yaw);
    // In its seat the vehicle places it; the interpolator resumes from there when it leaves.
    motionInterpolator.Force(position, velocity);
    return;
  }
  motionInterpolator.Interpolate(position, velocity, dt);
  UpdateOrientation();
  boxCentre = position + boxCentreOffset;
}

void cPhHumanRemote::ApplyForces(float dt) {
  cHumanControl* c = Human();
  if (!c) return;
  c->PostEvent(dt);
  c->UpdateInputs();
}

cPhBase* CreateSoldier(cPhEngine& world, const sHumanData& request) {
  cPhHuman* body = (request.id & PH_ID_NETMAIN) ? new cPhHuman(request.id) : new cPhHumanRemote(request.id);
  body->engine = &world;
  body->SetCollisionFlags(PH_COLLIDE_LEVEL | PH_COLLIDE_SPHERE_PRETEST);
  body->SetSkeleton(static_cast<cBone*>(request.boneSet));
  body->position = request.start;
  body->gameId = request.gameId;
  cHumanControl* control = body->Human();
  control->Set(body);
  control->SetBulletFunctions(request.fired, request.freed);
  control->SetRagDoll(cVariables::GetInt("Graphics.Ragdoll") != 0);
  // The text is the request's own buffer: read no further than it.
  char text[sizeof request.text + 1];
  std::memcpy(text, request.text, sizeof request.text);
  text[sizeof request.text] = 0;
  cFileParser parser;
  parser.Init(2048);
  parser.ParseString(text);
  for (bool first = true; parser.GetToken(true); first = false) {
    if (first) {
      control->LoadFromText(parser.Token());
    } else {
      control->LoadOptionFromText(parser.Token());
    }
  }
  world.AddObject(body, true);
  return control;
}
