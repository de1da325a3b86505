// The explosions' setup dialog: one entry at a time, the middle keys of each ramp kept in order as their bars
// move, the ramps' slopes recomputed after every move, and the parts' own controls live only for parts entries.
#include "effects/Explosion.h"
#include "effects/SetupDialog.h"

namespace {

constexpr int IDD_EXPLOSION_SETUP = 139;
constexpr int IDC_EXPLOSION_TYPE = 1155;
constexpr int IDC_EXPLOSION_PARTS_FIRST = 1193;  // the parts' labels and bars, then their group box
constexpr int IDC_EXPLOSION_PARTS_LAST = 1199;
// The place of the HK fall parts in the list. Items 0 to 23 equal their entries, but the entries
// 24 and 25 have no name, so item 24 stands for entry 26.
constexpr int HKFALL_ITEM = 24;

// In the order of the entries, because Layout pairs each name with an entry by its position.
constexpr const char* TYPE_NAMES[] = {
    "Missile explosion 1",   "Missile explosion 2",   "Missile explosion parts",   "Grenade explosion 1",
    "Grenade explosion 2",   "Grenade explosion parts", "Car explosion 1",         "Car explosion 2",
    "Car explosion parts",   "HK explosion 1",        "HK explosion 2",            "HK explosion parts",
    "HK final explosion 1",  "HK final explosion 2",  "HK final explosion parts",  "HK bullet explosion 1",
    "HK bullet explosion 2", "HK bullet explosion parts", "FK explosion 1",        "FK explosion 2",
    "FK explosion parts",    "Gorran explosion 1",    "Gorran explosion 2",        "Gorran explosion parts",
    "HK fall parts"};
// A name added or dropped without changing HKFALL_ITEM would move the pairing of names and
// entries.
static_assert(std::size(TYPE_NAMES) == HKFALL_ITEM + 1);

// The rows of the coupled middle times.
enum eTimeTag { OPACITY_TIME_2 = 1, OPACITY_TIME_3, COLOUR_TIME_2, COLOUR_TIME_3 };

// At file scope because the window procedure is a static function and has no explosion object to
// reach it through. Open, Close and the procedure all work on this one dialog.
cSetupDialog dialog;

// Writes all named entries in the form of the definition file, with the key names that
// ReadDefinitions accepts. The values are those now in memory, so times corrected on reading are
// written corrected.
std::string DefinitionText(const cExplosion& f) {
  static const char* const OPACITY[4] = {"\tOpacity_1\t\t%.2f\n", "\tOpacity_2\t\t%.2f\n", "\tOpacity_3\t\t%.2f\n",
                                         "\tOpacity_4\t\t%.2f\n"};
  static const char* const COLOURS[4][3] = {{"\tRed_1\t\t\t%.2f\n", "\tGreen_1\t\t\t%.2f\n", "\tBlue_1\t\t\t%.2f\n"},
                                            {"\tRed_2\t\t\t%.2f\n", "\tGreen_2\t\t\t%.2f\n", "\tBlue_2\t\t\t%.2f\n"},
                                            {"\tRed_3\t\t\t%.2f\n", "\tGreen_3\t\t\t%.2f\n", "\tBlue_3\t\t\t%.2f\n"},
                                            {"\tRed_4\t\t\t%.2f\n", "\tGreen_4\t\t\t%.2f\n", "\tBlue_4\t\t\t%.2f\n"}};
  std::string text;
  // Goes by list item rather than by entry, which leaves out the entries 24 and 25 whose names are
  // null.
  for (int item = 0; item <= HKFALL_ITEM; ++item) {
    const int e = item == HKFALL_ITEM ? EXPLOSION_HKFALL_ENTRY : item;
    AppendFormat(text, "%s\n", EXPLOSION_ENTRY_NAMES[e]);
    AppendFormat(text, "{\n");
    AppendFormat(text, "\tTexture\t\t\t%s\n", SetupTextureName(f.texture[e]).c_str());
    AppendFormat(text, "\tParticleSize\t\t%.2f\n", double(f.particleSize[e]));
    AppendFormat(text, "\tParticleSizeVariation\t%.2f\n", double(f.particleSizeVariation[e]));
    AppendFormat(text, "\tParticleSizeScale\t%.2f\n", double(f.particleSizeScale[e]));
    AppendFormat(text, "\tEmitterLifespan\t\t%.2f\n", double(f.emitterLifespan[e]));
    AppendFormat(text, "\tParticleLifespan\t%.2f\n", double(f.particleLifespan[e]));
    AppendFormat(text, "\tVelocity\t\t%.2f\n", double(f.velocity[e]));
    AppendFormat(text, "\tDispersion\t\t%.2f\n", double(f.dispersion[e]));
    AppendFormat(text, "\tDeceleration\t\t%.2f\n", double(f.deceleration[e]));
    AppendFormat(text, "\tParticleNumber\t\t%d\n", int(f.particleNumber[e]));
    AppendFormat(text, "\tRotation\t\t%.2f\n", double(f.rotation[e]));
    AppendFormat(text, "\tRotationScale\t\t%.2f\n", double(f.rotationScale[e]));
    for (int i = 0; i < 4; ++i) AppendFormat(text, OPACITY[i], double(f.opacity[i][e]));
    AppendFormat(text, "\tOpacityTime_2\t\t%.2f\n", double(f.opacityTime[0][e]));
    AppendFormat(text, "\tOpacityTime_3\t\t%.2f\n", double(f.opacityTime[1][e]));
    // The text goes key by key, red, green and blue together, while the field runs by colour
    // first; hence the swapped indices.
    for (int i = 0; i < 4; ++i)
      for (int c = 0; c < 3; ++c) AppendFormat(text, COLOURS[i][c], double(f.colour[c][i][e]));
    AppendFormat(text, "\tColorTime_2\t\t%.2f\n", double(f.colourTime[0][e]));
    AppendFormat(text, "\tColorTime_3\t\t%.2f\n", double(f.colourTime[1][e]));
    // Three decimals, as the bars of the variations move in steps of 0.001; two would lose the
    // last digit.
    AppendFormat(text, "\tRedVariation\t\t%.3f\n", double(f.colourVariation[0][e]));
    AppendFormat(text, "\tGreenVariation\t\t%.3f\n", double(f.colourVariation[1][e]));
    AppendFormat(text, "\tBlueVariation\t\t%.3f\n", double(f.colourVariation[2][e]));
    // The same test decides which entries accept these keys when the file is read.
    if (ExplosionIsPartsEntry(e)) {
      AppendFormat(text, "\tEmitterNumber\t\t%d\n", int(f.emitterNumber[e]));
      AppendFormat(text, "\tEmitterVelocity\t\t%.2f\n", double(f.emitterVelocity[e]));
      AppendFormat(text, "\tEmitterDispersion\t%.2f\n", double(f.emitterDispersion[e]));
    }
    AppendFormat(text, "}\n\n");
  }
  return text;
}

// Finds a row by its tag, so rows can be moved in the table without changing the code that couples
// them. The first match wins, so a tag that is looked up must belong to one row.
int RowTagged(const cSetupDialog& d, int tag) {
  const auto& rows = d.Layout().rows;
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].tag == tag) return int(r);
  return -1;
}

// The moved time of a pair kept apart from its partner by 0.01, the partner's label and bar following.
void KeepApart(cSetupDialog& d, float* second, float* third, bool movedSecond, int partnerTag) {
  // Both arrays hold one value per entry, and only the entry now shown is compared and changed.
  const int e = d.Entry();
  if (second[e] < third[e]) return;
  // The bar just moved keeps its value and the other gives way: time 2 moved to 0.60 with time 3
  // at 0.55 pushes time 3 to 0.61, and time 3 moved to 0.30 with time 2 at 0.45 pulls time 2 to
  // 0.29.
  if (movedSecond) third[e] = second[e] + 0.01f;
  else second[e] = third[e] - 0.01f;
  const int partner = RowTagged(d, partnerTag);
  // The partner was changed in memory, so its label and bar have to be refreshed or they would
  // still show the old time.
  d.SetLabel(partner);
  d.SetPosition(partner);
}

// Describes the dialog for one explosion object. The rows point straight into its arrays and the
// functions below hold a reference to it, so the object must outlive the open dialog. Draw reads
// the same arrays each time, so a moved bar shows at the next drawing.
sSetupLayout Layout(cExplosion& f) {
  sSetupLayout l;
  l.templateId = IDD_EXPLOSION_SETUP;
  l.caption = "Explosion setup";
  l.cx = 335;
  l.cy = 537;
  l.entries.combo = IDC_EXPLOSION_TYPE;
  l.entries.caption = "Explosion type:";
  l.entries.names.assign(std::begin(TYPE_NAMES), std::end(TYPE_NAMES));
  // The list of entries must grow in step with the names: 24 items for the entries 0 to 23, then
  // one for entry 26.
  for (int item = 0; item < HKFALL_ITEM; ++item) l.entries.entryOf.push_back(item);
  l.entries.entryOf.push_back(EXPLOSION_HKFALL_ENTRY);
  // The whole numbers of a bar are multiplied by the step, so 0 to 1000 with 0.01 covers 0 to 10;
  // the two integer rows carry a step of 0. Particle lifespan and deceleration start at 1, that is
  // 0.01, because FillEntryRegisters divides by them. The middle times run from 0.01 to 0.98 and
  // from 0.02 to 0.99, which leaves room for the 0.01 that KeepApart puts between them, even at
  // the ends: 0.98 pushes its partner to 0.99.
  l.rows = {
      {1107, 1108, 0, 1000, 0.01f, "Particle size: %.2f", f.particleSize, 0, "Explosion"},
      {1139, 1142, 0, 1000, 0.01f, "Particle size var: %.2f", f.particleSizeVariation},
      {1156, 1157, 0, 1000, 0.01f, "Particle size scale: %.2f", f.particleSizeScale},
      {1147, 1148, 0, 1000, 0.01f, "Emitter lifespan: %.2f", f.emitterLifespan},
      {1149, 1150, 1, 1000, 0.01f, "Particle lifespan: %.2f", f.particleLifespan},
      {1151, 1152, 0, 10000, 0.01f, "Velocity: %.2f", f.velocity},
      {1128, 1129, 0, 1000, 0.01f, "Dispersion: %.2f", f.dispersion},
      {1180, 1181, 1, 10000, 0.01f, "Deceleration: %.2f", f.deceleration},
      {1111, 1112, 1, 100, 0.0f, "Particle number: %d", f.particleNumber},
      {1113, 1114, 0, 1000, 0.01f, "Rotation: %.2f", f.rotation},
      {1158, 1159, 0, 1000, 0.01f, "Rotation scale: %.2f", f.rotationScale},
      {1168, 1169, 0, 100, 0.01f, "Opacity 1: %.2f", f.opacity[0], 0, "Opacity"},
      {1141, 1146, 0, 100, 0.01f, "Opacity 2: %.2f", f.opacity[1]},
      {1160, 1161, 0, 100, 0.01f, "Opacity 3: %.2f", f.opacity[2]},
      {1162, 1163, 0, 100, 0.01f, "Opacity 4: %.2f", f.opacity[3]},
      {1164, 1165, 1, 98, 0.01f, "Opacity time 2: %.2f", f.opacityTime[0], OPACITY_TIME_2},
      {1166, 1167, 2, 99, 0.01f, "Opacity time 3: %.2f", f.opacityTime[1], OPACITY_TIME_3},
      {1137, 1138, 0, 100, 0.01f, "Red 1: %.2f", f.colour[0][0], 0, "Color1"},
      {1140, 1143, 0, 100, 0.01f, "Green 1: %.2f", f.colour[1][0]},
      {1144, 1145, 0, 100, 0.01f, "Blue 1: %.2f", f.colour[2][0]},
      {1174, 1175, 0, 100, 0.01f, "Red 2: %.2f", f.colour[0][1], 0, "Color 2"},
      {1176, 1177, 0, 100, 0.01f, "Green 2: %.2f", f.colour[1][1]},
      {1178, 1179, 0, 100, 0.01f, "Blue 2: %.2f", f.colour[2][1]},
      {1131, 1132, 0, 100, 0.01f, "Red 3: %.2f", f.colour[0][2], 0, "Color 3"},
      {1133, 1134, 0, 100, 0.01f, "Green 3: %.2f", f.colour[1][2]},
      {1135, 1136, 0, 100, 0.01f, "Blue 3: %.2f", f.colour[2][2]},
      {1123, 1124, 0, 100, 0.01f, "Red 4: %.2f", f.colour[0][3], 0, "Color 4"},
      {1125, 1126, 0, 100, 0.01f, "Green 4: %.2f", f.colour[1][3]},
      {1127, 1130, 0, 100, 0.01f, "Blue 4: %.2f", f.colour[2][3]},
      {1170, 1171, 1, 98, 0.01f, "Color time 2: %.2f", f.colourTime[0], COLOUR_TIME_2},
      {1172, 1173, 2, 99, 0.01f, "Color time 3: %.2f", f.colourTime[1], COLOUR_TIME_3},
      {1187, 1188, 0, 500, 0.001f, "Red variation: %.3f", f.colourVariation[0], 0, "Color variation"},
      {1189, 1190, 0, 500, 0.001f, "Green variation: %.3f", f.colourVariation[1]},
      {1191, 1192, 0, 500, 0.001f, "Blue variation: %.3f", f.colourVariation[2]},
      {1193, 1194, 0, 10, 0.0f, "Emitter number: %d", f.emitterNumber, 0, "Explosion parts",
       IDC_EXPLOSION_PARTS_LAST},
      {1195, 1196, 0, 5000, 0.01f, "Emitter velocity: %.2f", f.emitterVelocity},
      {1197, 1198, 0, 1000, 0.01f, "Emitter dispersion: %.2f", f.emitterDispersion},
  };
  // The text is made when the function is called, so it holds the values of that moment and not
  // those at opening.
  l.files = {{EXPLOSION_FILE, [&f] { return DefinitionText(f); }}};
  l.afterShow = [](cSetupDialog& d) {
    // Runs for the entry now chosen, so the controls follow a change from a layer to its parts and
    // back.
    const BOOL parts = ExplosionIsPartsEntry(d.Entry()) ? TRUE : FALSE;
    // Relies on the identifiers of these controls being consecutive, from 1193 to 1199.
    for (int id = IDC_EXPLOSION_PARTS_FIRST; id <= IDC_EXPLOSION_PARTS_LAST; ++id) EnableWindow(d.Control(id), parts);
  };
  l.moved = [&f](cSetupDialog& d, int row) {
    // Rows without one of the four time tags change no partner and go on to the slopes below.
    switch (d.Layout().rows[size_t(row)].tag) {
      case OPACITY_TIME_2: KeepApart(d, f.opacityTime[0], f.opacityTime[1], true, OPACITY_TIME_3); break;
      case OPACITY_TIME_3: KeepApart(d, f.opacityTime[0], f.opacityTime[1], false, OPACITY_TIME_2); break;
      case COLOUR_TIME_2: KeepApart(d, f.colourTime[0], f.colourTime[1], true, COLOUR_TIME_3); break;
      case COLOUR_TIME_3: KeepApart(d, f.colourTime[0], f.colourTime[1], false, COLOUR_TIME_2); break;
      default: break;
    }
    // Comes after KeepApart, since the slopes divide by the distance between the two middle times,
    // which would be 0 for equal ones. It runs for any row, also those that are not part of a
    // ramp.
    f.ComputeSlopes(d.Entry());
  };
  return l;
}

}  // namespace

// Hands the message on unchanged; the shared dialog object does the work.
INT_PTR cExplosion::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return dialog.Proc(window, message, wParam, lParam);
}

// The layout is built anew at each opening, so its pointers belong to the object that opens the
// dialog.
void cExplosion::OpenSetupDialog() { dialog.Open("Effects.ExplosionSetup", this, Layout(*this), SetupDialogProc); }

void cExplosion::CloseSetupDialog() { dialog.Close(); }
