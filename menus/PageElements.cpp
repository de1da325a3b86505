/*
 * Applies a request to whatever the owner's Find returns, so a missing element turns the call into
 * a no-op. Requests that only some kinds of element support go through dynamic_cast, which gives
 * null both for a missing element and for one of another kind.
 */
#include "menus/PageElements.h"

#include "gui/Button.h"
#include "gui/Image.h"
#include "gui/Label.h"

void cPageElements::SetVisible(int page, const char* name, bool on) const {
  if (cMenuObject* e = Find(page, name)) e->SetVisible(on);
}

void cPageElements::SetEnabled(int page, const char* name, bool on) const {
  if (cMenuObject* e = Find(page, name)) e->SetEnabled(on);
}

void cPageElements::SetOpacity(int page, const char* name, int opacity) const {
  // Clamped before the call, so -5 arrives as 0 and 300 as 255.
  if (cMenuObject* e = Find(page, name)) e->SetOpacity(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity);
}

void cPageElements::SetCaption(int page, const char* name, const char* text) const {
  if (auto* label = dynamic_cast<cLabel*>(Find(page, name))) label->SetCaption(text);
}

void cPageElements::SetChecked(int page, const char* name, bool on) const {
  cMenuObject* e = Find(page, name);
  // An element that is a button is not tried as a label.
  if (auto* button = dynamic_cast<cButton*>(e))
    button->SetChecked(on ? 1 : 0);
  else if (auto* label = dynamic_cast<cLabel*>(e))
    label->SetPressed(on ? 1 : 0);
}

void cPageElements::SetPulse(int page, const char* name, bool on) const {
  cMenuObject* e = Find(page, name);
  if (auto* label = dynamic_cast<cLabel*>(e)) label->pulsing = on;
  if (auto* image = dynamic_cast<cImage*>(e)) image->SetFlash(on);
}
