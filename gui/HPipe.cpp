/*
 * Builds a knob and a rod as two cImage pieces with textures of their own and keeps them together
 * as one element. Position and page offset changes are passed on to both pieces, while the slide
 * state receives the pipe itself as the element to work on. Process is the frame call: it steps a
 * running slide first and draws afterwards, so the pieces appear where that step left them.
 */
#include "gui/HPipe.h"

#include "gui/Image.h"
#include "gui/MenuDescs.h"
#include "gui/PieceDesc.h"
#include "gui/TextureSize.h"

cHPipe::cHPipe() = default;
cHPipe::~cHPipe() { Release(); }

void cHPipe::Init(const sHPipeDesc& d) {
  const float x = d.position.x, y = d.position.y, z = d.position.z;
  MeasureMenuTexture(d.sliderFile, &knobWidth, &knobHeight);
  knobImage = std::make_unique<cImage>();
  knobImage->Init(PieceImageDesc("Csuszka", x, y, z, knobWidth, knobHeight));
  knobImage->UseOwnTexture(d.sliderFile);
  MeasureMenuTexture(d.rodFile, &rodWidth, &rodHeight);
  rodImage = std::make_unique<cImage>();
  // The knob has to be measured first, since its height centres the rod on it: with heights of 40
  // and 10 the rod sits 15 lower.
  rodImage->Init(PieceImageDesc("Rud", x - rodWidth, y - (knobHeight - rodHeight) * 0.5f, z, rodWidth, rodHeight));
  rodImage->UseOwnTexture(d.rodFile);
  SetName(d.name);
  SetEnabled(true);
  SetPosition(x, y, z);
  SetOutPosition(d.outPosition.x, d.outPosition.y, d.outPosition.z);
  SetHomePosition(x, y, z);
  SetTabStop(false);
  SetVisible(true);
  slide.Init();
  SetParent(nullptr);
}

void cHPipe::Release() {
  // The null checks let the pieces be released before Init or a second time, as when the
  // destructor follows an explicit Release.
  if (knobImage) knobImage->Release();
  if (rodImage) rodImage->Release();
  knobImage.reset();
  rodImage.reset();
  slide.Release();
}

void cHPipe::OnPositionChanged() {
  const float x = position.x, y = position.y, z = position.z;
  if (knobImage) knobImage->SetPosition(x, y, z);
  // Heights of 40 and 10 put the rod 0.9 below the knob's position here.
  if (rodImage) rodImage->SetPosition(x - 30, y - (knobHeight - rodHeight) * 0.5f * 0.06f, z);
}

void cHPipe::OnPageOffsetChanged() {
  if (knobImage) knobImage->SetPageOffset(pageOffset.x, pageOffset.y, pageOffset.z);
  if (rodImage) rodImage->SetPageOffset(pageOffset.x, pageOffset.y, pageOffset.z);
}

void cHPipe::Process() {
  if (slide.IsSliding()) StepSlide();
  if (knobImage) knobImage->Render();
  if (rodImage) rodImage->Render();
}

void cHPipe::SlideIn(float duration, float delay, int hide) { slide.SlideIn(*this, duration, delay, hide); }

void cHPipe::SlideOut(float duration, float delay, int hide) { slide.SlideOut(*this, duration, delay, hide); }

void cHPipe::SlideTo(float x, float y, float z, float duration, float delay, int hide) {
  slide.SlideTo(*this, cVector(x, y, z), duration, delay, hide);
}

void cHPipe::StepSlide() { slide.StepElement(*this); }

void cHPipe::ReloadTextures() {
  if (knobImage) knobImage->ReloadTexture();
  if (rodImage) rodImage->ReloadTexture();
}
