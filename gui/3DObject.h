// A scene-graph object drawn on the menu plane under its own lights, turning about its vertical axis with the
// simulated time. The object comes from code (the HUD's equipment previews) and is not owned.
#pragma once
#include "gui/MenuObject.h"
#include "kernel/Vector.h"

class cObject;
class cRender;
struct s3DObjectDesc;

class c3DObject : public cMenuObject {
 public:
  void Init(const s3DObjectDesc& desc);
  void Release() {}
  void Render();

  void SetObject(cObject* o) { object = o; }
  cObject* GetObject() const { return object; }
  int GetShader() const { return shader; }
  // The rotation of the last draw (degrees per axis), for tests and tools.
  const cVector& GetLastAngles() const { return lastAngles; }

 private:
  cObject* object = nullptr;  // not owned
  int shader = -1;
  cRender* render = nullptr;
  cVector lastAngles{0, 0, 0};
};
