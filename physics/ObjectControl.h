// The control of one physics object, reduced to what the bodies and static objects need so far: the body it is
// bound to and the switch. The weapons, locators and the rest come with the object controls.
#pragma once
#include "physics/PhBase.h"

class cPhObject;

class cObjectControl : public cPhBase {
 public:
  ~cObjectControl() override = default;
  virtual void Set(cPhObject* body_) { body = body_; }
  virtual bool SetActive(bool active);
  cPhObject* GetBody() const { return body; }

 protected:
  cPhObject* body = nullptr;
};
