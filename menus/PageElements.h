// The element helpers the front end and the HUD share: each finds an element by page and name through its owner's
// Find, which logs a missing one, and leaves a missing element alone.
#pragma once

class cMenuObject;

class cPageElements {
 public:
  virtual ~cPageElements() = default;

  // The named element of a page, or null with one log line naming it.
  virtual cMenuObject* Find(int page, const char* name) const = 0;
  void SetVisible(int page, const char* name, bool on) const;
  void SetEnabled(int page, const char* name, bool on) const;
  // 0..255; outside values are clamped.
  void SetOpacity(int page, const char* name, int opacity) const;
  // A label's caption; other elements keep theirs.
  void SetCaption(int page, const char* name, const char* text) const;
  // A button's checked state or a label's pressed state.
  void SetChecked(int page, const char* name, bool on) const;
  // The pulse of a label (its opacity follows a sine) or the flash of an image.
  void SetPulse(int page, const char* name, bool on) const;
};
