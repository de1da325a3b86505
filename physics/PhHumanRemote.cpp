#include "physics/PhHumanRemote.h"

#include <cstring>

#include "kernel/FileParser.h"
#include "kernel/Variables.h"
#include "kernel/Log.h"
#include "kernel/MemoryReader.h"
#include "physics/CarControl.h"
#include "physics/PhEngine.h"
#include "physics/PhFK.h"

namespace {
// The FK's body block: its points and faces. A block that is cut short or holds bad geometry is refused whole and
// the FK keeps the soldier's shape.
void ReadFKBlock(cPhHuman& body, const sHumanData& request) {
  logWrite("---\tFK fizika : %p", request.fkBlock);
  if (!request.fkBlock || request.fkBlockSize <= 0) return;
  cMemoryReader reader(request.fkBlock, request.fkBlockSize);
  if (!body.Serialize(&reader)) {
    logWrite("***\tPHYSICS: FK block of %x refused, the FK keeps the soldier's shape", request.id);
    return;
  }
  body.UpdateMass();
  body.ResetMotion();
  body.UpdateBox();
  body.UpdateRadius();
  body.SetCollisionFlags(PH_COLLIDE_LEVEL | PH_COLLIDE_SPHERE_PRETEST);
}
}  // namespace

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
  const bool here = request.id & PH_ID_NETMAIN;
  const bool fk = request.id & PH_FLAG_FK;
  cPhHuman* body = fk ? (here ? new cPhFK(request.id) : new cPhFKRemote(request.id))
                      : (here ? new cPhHuman(request.id) : new cPhHumanRemote(request.id));
  body->engine = &world;
  body->SetCollisionFlags(PH_COLLIDE_LEVEL | PH_COLLIDE_SPHERE_PRETEST);
  body->SetSkeleton(static_cast<cBone*>(request.boneSet));
  body->position = request.start;
  body->gameId = request.gameId;
  cHumanControl* control = body->Human();
  control->Set(body);
  control->SetBulletFunctions(request.fired, request.freed);
  // A hovering machine leaves no rag doll behind.
  control->SetRagDoll(!fk && cVariables::GetInt("Graphics.Ragdoll") != 0);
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
  if (fk) ReadFKBlock(*body, request);
  return control;
}
