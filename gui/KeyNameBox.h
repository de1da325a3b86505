// A label showing the key bound to one game control. Enter or a click captures a new key; the three key-in-use
// maps keep the bindings of all boxes free of conflicts, with the sharing the permission table allows.
#pragma once
#include "gui/Label.h"

// Key codes: the DIK scan codes 0..255, then the mouse buttons 256, 257, 258.
constexpr int KEYNAME_CODES = 259;
constexpr int KEYNAME_MOUSE1 = 256;

// A row of the key-name table.
struct sKeyName {
  s32 code;
  const char* name;
};

class cKeyNameBox : public cLabel {
 public:
  void InitExtra(const sLabelDesc& desc) override;
  void ReleaseExtra() override {}

  // A code outside 0..258 (profile files are outside input) counts as 0, no key.
  void SetKey(int code);
  int GetKey() const { return key; }
  int GetControl() const { return control; }
  bool IsCapturing() const { return capturing != 0; }
  void OnKey(int key, int state, int shift);
  void OnMouseButton(int button, int action);
  int HitTest(float x, float y) const { return HitTestBand(x, y, 0.5f); }
  void SetCapture(int on);

  // The name of a key code, "" for a code not in the table; the control index of a name, -1 for none.
  static const char* KeyName(int code);
  static int ControlIndex(const char* name);
  // The table row of a key code; the first row ("-", code 0) for a code not in the table.
  static const sKeyName& KeyRecord(int code);
  // The control's group map gets `control` for the code, or 0 again; codes outside 0..258 and controls without a
  // group map change nothing.
  static void MarkKey(int control, int code);
  static void ClearKey(int control, int code);
  static void ClearKeyMaps();
  // May `code` be bound to `control` beside the bindings the maps hold?
  static bool MayBind(int control, int code);

  // For each key code, the control that uses it (0 = free).
  static s32 KeyMapGeneral[KEYNAME_CODES];
  static s32 KeyMapVehicle[KEYNAME_CODES];
  static s32 KeyMapHandbrake[KEYNAME_CODES];

 private:
  void Bind(int code);

  s32 control = -1;
  s32 capturing = 0;
  s32 key = 0;
};
