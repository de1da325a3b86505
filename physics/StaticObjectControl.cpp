/*
 * Posts a destruction record through the body's engine before clearing its active flag; without a
 * body it only returns the requested state.
 */
#include "physics/StaticObjectControl.h"

#include "physics/Collision.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhysicsEvents.h"

bool cStaticObjectControl::SetActive(bool active) {
  if (!body) return active;
  if (!active && body->engine) {
    cCollision* rec = body->engine->GetNextCollision();
    rec->position = body->position;
    rec->kind = PH_COLL_OBJECT_DESTROYED;
    rec->id = body->id;
    rec->gameId = body->gameId;
    // No second body is involved, so its ids are 0.
    rec->otherId = 0;
    rec->otherGameId = 0;
    body->engine->PostCollision(EV_OBJ_HIT, rec);
  }
  body->active = active;
  return active;
}
