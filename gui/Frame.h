// A rectangular outline of four one-pixel border images; it follows the position and the size factors of its
// parent, so a frame attached to another element grows and slides with it.
#pragma once
#include <memory>

#include "gui/MenuObject.h"

class cImage;
struct sFrameDesc;

class cFrame : public cMenuObject {
 public:
  cFrame();
  ~cFrame() override;

  void Init(const sFrameDesc& desc);
  void Release();
  void Render();
  void OnOpacityChanged() override;
  void OnLayerChanged() override;
  void OnPageOffsetChanged() override;

  // Left, right, top, bottom ("KeretBal", "KeretJobb", "KeretFelso", "KeretAlso").
  cImage* GetBorder(int i) const { return i >= 0 && i < 4 ? borders[i].get() : nullptr; }

 private:
  std::unique_ptr<cImage> borders[4];
};
