#include "physics/ObjectControl.h"

#include "physics/PhObject.h"

bool cObjectControl::SetActive(bool active) {
  if (body) body->active = active;
  return active;
}
