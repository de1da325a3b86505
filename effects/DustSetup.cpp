// The dust's two setup dialogs: the kinds of "Particles/Dust.dat" (the HK smoke's size and life bars ten times
// coarser) and the material factors of "Particles/DustFactor.dat".
#include "effects/Dust.h"
#include "effects/SetupDialog.h"

namespace {

constexpr int IDD_DUST_SETUP = 142;
constexpr int IDD_DUST_FACTOR_SETUP = 145;
constexpr int IDC_DUST_TYPE = 1186;
// Rows carrying this tag get their scale rewritten by the layout's beforeShow hook; the other rows
// keep the scale written in their initialiser.
constexpr int COARSE_FOR_HK_SMOKE = 1;  // the tag of the bars whose scale is 0.1 for the HK smoke

// The order must follow eDustKind: the chosen entry's index is compared with DUST_HK_SMOKE, so
// moving a name would put the coarse bars on the wrong kind.
constexpr const char* KIND_NAMES[DUST_KINDS] = {"Human - Walk",   "Human - Run",    "Human - Crouch", "Human - Lay",
                                                "Vehicle - Roll", "Vehicle - Diff", "HK Smoke"};

// One dialog object for each window, at file scope because the static window procedures have no
// cDust to reach them through.
cSetupDialog kindDialog;
cSetupDialog factorDialog;

// Builds the whole definition file, all seven kinds and not just the one on show, since the text
// stands for the complete file. Each value is printed with the decimals of its bar's step.
std::string DefinitionText(const cDust& f) {
  std::string text;
  for (int k = 0; k < DUST_KINDS; ++k) {
    AppendFormat(text, "%s\n", DUST_ENTRY_NAMES[k]);
    AppendFormat(text, "{\n");
    AppendFormat(text, "\tParticleSize\t\t%.2f\n", double(f.particleSize[k]));
    AppendFormat(text, "\tParticleSizeVariation\t%.2f\n", double(f.particleSizeVariation[k]));
    AppendFormat(text, "\tParticleSizeScale\t%.2f\n", double(f.particleSizeScale[k]));
    AppendFormat(text, "\tVelocity\t\t%.2f\n", double(f.velocity[k]));
    AppendFormat(text, "\tDispersion\t\t%.2f\n", double(f.dispersion[k]));
    AppendFormat(text, "\tDeceleration\t\t%.2f\n", double(f.deceleration[k]));
    AppendFormat(text, "\tLifespan\t\t%.2f\n", double(f.lifespan[k]));
    AppendFormat(text, "\tRotation\t\t%.2f\n", double(f.rotation[k]));
    AppendFormat(text, "\tOpacity\t\t\t%.2f\n", double(f.opacity[k]));
    AppendFormat(text, "\tOpacityTime\t\t%.2f\n", double(f.opacityTime[k]));
    AppendFormat(text, "\tOpacityType\t\t%d\n", int(f.opacityType[k]));
    AppendFormat(text, "\tRed\t\t\t%.2f\n", double(f.colour[0][k]));
    AppendFormat(text, "\tGreen\t\t\t%.2f\n", double(f.colour[1][k]));
    AppendFormat(text, "\tBlue\t\t\t%.2f\n", double(f.colour[2][k]));
    // Three decimals here because the variation bars move in steps of 0.001: a value of 0.004
    // printed with two would be saved as 0.00.
    AppendFormat(text, "\tRedVariation\t\t%.3f\n", double(f.colourVariation[0][k]));
    AppendFormat(text, "\tGreenVariation\t\t%.3f\n", double(f.colourVariation[1][k]));
    AppendFormat(text, "\tBlueVariation\t\t%.3f\n", double(f.colourVariation[2][k]));
    AppendFormat(text, "}\n\n");
  }
  return text;
}

// The factors by material index, in the file's order (the aluminium's is material 7).
constexpr struct {
  // A row gives the two control ids, the caption, the line of the file and the index into
  // cDust::factor. The index is stored rather than taken from the row's place, because the seventh
  // row belongs to material 7 and material 6 has no row.
  int label, bar;
  const char* caption;
  const char* format;
  int material;
} FACTORS[] = {{1214, 1215, "Soft soil: %.2f", "\tSoftSoilFactor\t%.2f\n", 0},
               {1216, 1217, "Concrete: %.2f", "\tConcreteFactor\t%.2f\n", 1},
               {1218, 1219, "Hard soil: %.2f", "\tHardSoilFactor\t%.2f\n", 2},
               {1220, 1221, "Steel: %.2f", "\tSteelFactor\t%.2f\n", 3},
               {1222, 1223, "Glass: %.2f", "\tGlassFactor\t%.2f\n", 4},
               {1224, 1225, "Wood: %.2f", "\tWoodFactor\t%.2f\n", 5},
               {1226, 1227, "Aluminium: %.2f", "\tAluminiumFactor\t%.2f\n", 7}};

// Writes a single entry, its lines in table order. The key names sit inside the format strings of
// FACTORS, so a factor added to the table gets both its bar and its line in the file.
std::string FactorText(const cDust& f) {
  std::string text;
  AppendFormat(text, "%s\n{\n", DUST_FACTOR_ENTRY);
  for (const auto& factor : FACTORS) AppendFormat(text, factor.format, double(f.factor[factor.material]));
  AppendFormat(text, "}\n\n");
  return text;
}

// Describes the kinds' window. The rows and the file writer refer straight to the members of f, so
// f must outlive the open dialog.
sSetupLayout KindLayout(cDust& f) {
  sSetupLayout l;
  l.templateId = IDD_DUST_SETUP;
  l.caption = "Dust setup";
  l.cx = 171;
  l.cy = 414;
  l.group = "Dust";
  l.entries.combo = IDC_DUST_TYPE;
  l.entries.caption = "Dust type:";
  l.entries.names.assign(std::begin(KIND_NAMES), std::end(KIND_NAMES));
  l.combos = {OpacityTypeCombo(f.opacityType)};
  // Each row names its two controls, the bar's range, the scale, the caption and the array it
  // edits, with one element per kind. A range of 0 to 100 at 0.01 covers 0.00 to 1.00.
  // Deceleration and lifespan start at 1, so their bars cannot reach zero.
  l.rows = {
      {1107, 1108, 0, 100, 0.01f, "Particle size: %.2f", f.particleSize, COARSE_FOR_HK_SMOKE},
      {1139, 1142, 0, 100, 0.01f, "Particle size var: %.2f", f.particleSizeVariation},
      {1156, 1157, 0, 100, 0.01f, "Particle size scale: %.2f", f.particleSizeScale, COARSE_FOR_HK_SMOKE},
      {1151, 1152, 0, 1000, 0.1f, "Velocity: %.2f", f.velocity},
      {1128, 1129, 0, 1000, 0.01f, "Dispersion: %.2f", f.dispersion},
      {1180, 1181, 1, 10000, 0.01f, "Deceleration: %.2f", f.deceleration},
      {1109, 1110, 1, 100, 0.01f, "Lifespan: %.2f", f.lifespan, COARSE_FOR_HK_SMOKE},
      {1113, 1114, 0, 1000, 0.01f, "Rotation: %.2f", f.rotation},
      {1115, 1116, 0, 100, 0.01f, "Opacity: %.2f", f.opacity},
      {1153, 1154, 0, 99, 0.01f, "Opacity time: %.2f", f.opacityTime},
      {1117, 1118, 0, 100, 0.01f, "Red: %.2f", f.colour[0]},
      {1119, 1120, 0, 100, 0.01f, "Green: %.2f", f.colour[1]},
      {1121, 1122, 0, 100, 0.01f, "Blue: %.2f", f.colour[2]},
      {1187, 1188, 0, 500, 0.001f, "Red variation: %.3f", f.colourVariation[0]},
      {1189, 1190, 0, 500, 0.001f, "Green variation: %.3f", f.colourVariation[1]},
      {1191, 1192, 0, 500, 0.001f, "Blue variation: %.3f", f.colourVariation[2]},
  };
  l.files = {{DUST_FILE, [&f] { return DefinitionText(f); }}};
  // Sets the scale for the entry about to be shown, in both directions: going back from the HK
  // smoke must restore 0.01. The lifespan bar, 1 to 100, thus covers 0.01 to 1.00 for a soldier's
  // dust and 0.1 to 10.0 for the HK smoke.
  l.beforeShow = [](cSetupDialog& d) {
    const float scale = d.Entry() == DUST_HK_SMOKE ? 0.1f : 0.01f;
    for (sSetupRow& row : d.Layout().rows)
      if (row.tag == COARSE_FOR_HK_SMOKE) row.scale = scale;
  };
  return l;
}

// Unlike the kinds' window this one has no entry list: each row points at a single float of
// f.factor, and the rows come from the same table as the saved text.
sSetupLayout FactorLayout(cDust& f) {
  sSetupLayout l;
  l.templateId = IDD_DUST_FACTOR_SETUP;
  l.caption = "Dust factor setup";
  l.cx = 172;
  l.cy = 214;
  l.group = "Dust factor";
  for (const auto& factor : FACTORS)
    l.rows.push_back({factor.label, factor.bar, 0, 100, 0.01f, factor.caption, &f.factor[factor.material]});
  l.files = {{DUST_FACTOR_FILE, [&f] { return FactorText(f); }}};
  return l;
}

}  // namespace

INT_PTR cDust::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return kindDialog.Proc(window, message, wParam, lParam);
}

INT_PTR cDust::FactorSetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return factorDialog.Proc(window, message, wParam, lParam);
}

// Both windows hang on the one variable and hold pointers into this object, so CloseSetupDialogs
// has to run before the object goes away.
void cDust::OpenSetupDialogs() {
  kindDialog.Open("Effects.DustSetup", this, KindLayout(*this), SetupDialogProc);
  factorDialog.Open("Effects.DustSetup", this, FactorLayout(*this), FactorSetupDialogProc);
}

void cDust::CloseSetupDialogs() {
  kindDialog.Close();
  factorDialog.Close();
}
