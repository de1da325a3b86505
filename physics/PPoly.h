// The collision triangle that level queries hand out and that bodies keep as face records: corners, unit normal,
// inward edge normals (kernel cPoly) and the owner a contact is charged to.
#pragma once
#include "kernel/Poly.h"

class cPhBase;

class cPPoly : public cPoly {
 public:
  cPhBase* owner = nullptr;
};
