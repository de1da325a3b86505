// The control of a static object with a body: switching it off reports the object's destruction and stops its
// polygons colliding.
#pragma once
#include "physics/ObjectControl.h"

class cStaticObjectControl : public cObjectControl {
 public:
  ~cStaticObjectControl() override = default;
  bool SetActive(bool active) override;
};
