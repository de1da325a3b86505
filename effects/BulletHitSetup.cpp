// The bullet hits' setup dialog: one of the 24 impact types at a time; every change rewrites both definition
// files, the normal one with types 0 to 11 and the plasma one with types 12 to 23.
#include "effects/BulletHit.h"
#include "effects/SetupDialog.h"

namespace {

constexpr int IDD_BULLETHIT_SETUP = 138;
constexpr int IDC_BULLETHIT_TYPE = 1138;

// Indexed by type, so the order must follow BULLETHIT_ENTRIES, with the plasma names twelve places
// after their plain ones: Glass is 8, Plasma-Glass 20.
constexpr const char* TYPE_NAMES[BULLETHIT_TYPES] = {
    "Aluminium",        "Aluminium other side",        "Steel",           "Soft soil",
    "Hard soil",        "Hard soil parts",             "Concrete",        "Concrete parts",
    "Glass",            "Wood",                        "Blood",           "Blood other side",
    "Plasma-Aluminium", "Plasma-Aluminium other side", "Plasma-Steel",    "Plasma-Soft soil",
    "Plasma-Hard soil", "Plasma-Hard soil parts",      "Plasma-Concrete", "Plasma-Concrete parts",
    "Plasma-Glass",     "Plasma-Wood",                 "Plasma-Blood",    "Plasma-Blood other side"};

// One dialog for the whole program, because the window procedure is a static function with no
// object of its own; a second cBulletHit would share it.
cSetupDialog dialog;

// The text of one file: the twelve types from `first` under the entry names both files share.
std::string DefinitionText(const cBulletHit& f, int first) {
  // The key names must match those ReadDefinitions looks up. Saving rounds the values: floats go
  // out with two decimals, except TimeDelay, which needs three because its row moves in steps of
  // 0.001, and OpacityType, a float in memory that is written as a whole number.
  std::string text;
  for (int i = 0; i < BULLETHIT_PLASMA; ++i) {
    const int t = first + i;
    AppendFormat(text, "%s\n", BULLETHIT_ENTRIES[i]);
    AppendFormat(text, "{\n");
    AppendFormat(text, "\tTexture\t\t\t%s\n", SetupTextureName(f.texture[t]).c_str());
    AppendFormat(text, "\tParticleSize\t\t%.2f\n", double(f.particleSize[t]));
    AppendFormat(text, "\tParticleSizeVariation\t%.2f\n", double(f.particleSizeVariation[t]));
    AppendFormat(text, "\tTimeDelay\t\t%.3f\n", double(f.timeDelay[t]));
    AppendFormat(text, "\tDispersion\t\t%.2f\n", double(f.dispersion[t]));
    AppendFormat(text, "\tEmitterLifespan\t\t%.2f\n", double(f.emitterLifespan[t]));
    AppendFormat(text, "\tParticleLifespan\t%.2f\n", double(f.particleLifespan[t]));
    AppendFormat(text, "\tVelocity\t\t%.2f\n", double(f.velocity[t]));
    AppendFormat(text, "\tParticleNumber\t\t%d\n", int(f.particleNumber[t]));
    AppendFormat(text, "\tRotation\t\t%.2f\n", double(f.rotation[t]));
    AppendFormat(text, "\tOpacity\t\t\t%.2f\n", double(f.opacity[t]));
    AppendFormat(text, "\tOpacityTime\t\t%.2f\n", double(f.opacityTime[t]));
    AppendFormat(text, "\tOpacityType\t\t%d\n", int(SetupWhole(f.opacityType[t])));
    AppendFormat(text, "\tRed\t\t\t%.2f\n", double(f.red[t]));
    AppendFormat(text, "\tGreen\t\t\t%.2f\n", double(f.green[t]));
    AppendFormat(text, "\tBlue\t\t\t%.2f\n", double(f.blue[t]));
    AppendFormat(text, "\tDistanceScale\t\t%.2f\n", double(f.distanceScale[t]));
    AppendFormat(text, "}\n\n");
  }
  return text;
}

// The rows are handed the arrays of f themselves and the file writers capture f by reference, so
// the object must outlive the open dialog. Done closes it before the buffers go.
sSetupLayout Layout(cBulletHit& f) {
  sSetupLayout l;
  l.templateId = IDD_BULLETHIT_SETUP;
  l.caption = "Bullet hit setup";
  l.cx = 183;
  l.cy = 430;
  l.group = "Bullet hit";
  l.entries.combo = IDC_BULLETHIT_TYPE;
  l.entries.caption = "Bullet hit type:";
  l.entries.names.assign(std::begin(TYPE_NAMES), std::end(TYPE_NAMES));
  l.combos = {OpacityTypeCombo(f.opacityType)};
  // Each row gives a range of whole positions and the step that turns them into values: 37 at 0.01
  // is 0.37. Opacity time ends at 99, or 0.99, and particle lifespan starts at 1, or 0.01, which
  // keeps the divisions by 1 - opacityTime and by the lifespan in FillTypeRegisters finite.
  // Particle number differs: an int array, a %d text and a step of 0.
  l.rows = {
      {1107, 1108, 0, 100, 0.01f, "Particle size: %.2f", f.particleSize},
      {1139, 1142, 0, 100, 0.01f, "Particle size var: %.2f", f.particleSizeVariation},
      {1143, 1144, 0, 100, 0.001f, "Time delay: %.3f", f.timeDelay},
      {1128, 1129, 0, 1000, 0.01f, "Dispersion: %.2f", f.dispersion},
      {1147, 1148, 0, 100, 0.01f, "Emitter lifespan: %.2f", f.emitterLifespan},
      {1149, 1150, 1, 100, 0.01f, "Particle lifespan: %.2f", f.particleLifespan},
      {1151, 1152, 0, 1000, 0.1f, "Velocity: %.2f", f.velocity},
      {1111, 1112, 1, 100, 0.0f, "Particle number: %d", f.particleNumber},
      {1113, 1114, 0, 1000, 0.01f, "Rotation: %.2f", f.rotation},
      {1115, 1116, 0, 100, 0.01f, "Opacity: %.2f", f.opacity},
      {1153, 1154, 0, 99, 0.01f, "Opacity time: %.2f", f.opacityTime},
      {1117, 1118, 0, 100, 0.01f, "Red: %.2f", f.red},
      {1119, 1120, 0, 100, 0.01f, "Green: %.2f", f.green},
      {1121, 1122, 0, 100, 0.01f, "Blue: %.2f", f.blue},
      {1123, 1124, 0, 100, 0.01f, "Distance based scale: %.2f", f.distanceScale},
  };
  // Both files on every change, whichever the edited type belongs to.
  l.files = {{BULLETHIT_FILES[0], [&f] { return DefinitionText(f, 0); }},
             {BULLETHIT_FILES[1], [&f] { return DefinitionText(f, BULLETHIT_PLASMA); }}};
  return l;
}

}  // namespace

// Static, so it can serve as a plain window callback; the state it works on is in the shared
// dialog object.
INT_PTR cBulletHit::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return dialog.Proc(window, message, wParam, lParam);
}

// Layout runs on each call, even if the variable named here leaves the dialog shut.
void cBulletHit::OpenSetupDialog() { dialog.Open("Effects.BulletHitSetup", this, Layout(*this), SetupDialogProc); }

void cBulletHit::CloseSetupDialog() { dialog.Close(); }
