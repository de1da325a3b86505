/*
 * Lets a developer tune the EMP blast's definition values in a dialog and turns them back into the
 * text of its definition file. The layout binds each bar to a member of the live object, which
 * Draw reads afresh, so edits show without a restart. Opening and closing are free functions that
 * cEMPExplosion calls from Init and Done.
 */
#include "effects/EMPExplosion.h"
#include "effects/FamilySetups.h"

namespace {

constexpr int SETUP_DIALOG = 149;

cSetupDialog Dialog;

// The rows and the file writer keep references to e, so the dialog must be closed before e is
// destroyed.
sSetupLayout Layout(cEMPExplosion& e) {
  sSetupLayout l;
  l.templateId = SETUP_DIALOG;
  l.caption = "EMP explosion setup";
  l.cx = 170;
  l.cy = 294;
  l.group = "EMP explosion";
  // The upper limits of 7 segments and 10 beams are what the vertex buffer holds for a slot. The
  // lower limit of 1 on both counts and on the beam lifespan matters as well, since
  // FillSharedRegisters divides by all three. The two whole-number rows pair a scale of 0 with %d.
  l.rows = {
      {1241, 1242, 0, 1000, 0.01f, "Bounding sphere radius: %.2f", &e.boundingSphereRadius},
      {1243, 1244, 0, 100, 0.01f, "Beam cylinder radius: %.2f", &e.beamCylinderRadius},
      {1245, 1246, 1, 7, 0.0f, "Beam segment number: %d", &e.beamCylinderSegmentNumber},
      {1247, 1248, 0, 100, 0.01f, "Beam start size: %.2f", &e.beamSizeStart},
      {1249, 1250, 0, 100, 0.01f, "Beam stop size: %.2f", &e.beamSizeStop},
      {1251, 1252, 0, 100, 0.001f, "Beam size variation: %.3f", &e.beamSizeVar},
      {1253, 1254, 1, 10, 0.0f, "Beam number: %d", &e.beamNumber},
      {1228, 1229, 1, 100, 0.01f, "Beam lifespan: %.2f", &e.beamLifespan},
      {1147, 1148, 0, 1000, 0.01f, "Emitter lifespan: %.2f", &e.emitterLifespan},
      {1255, 1256, 0, 1000, 0.01f, "Sphere origo position: %.2f", &e.sphereOrigoPosition},
      {1230, 1231, 1, 1000, 0.01f, "Expansion speed: %.2f", &e.expansionSpeed},
      {1115, 1116, 1, 100, 0.01f, "Opacity: %.2f", &e.opacity},
  };
  l.files = {{EMPExplosionDefinitionFile, [&e] { return DefinitionText(e); }}};
  return l;
}

}  // namespace

INT_PTR cEMPExplosion::SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Dialog.Proc(window, message, wParam, lParam);
}

void OpenSetupDialog(cEMPExplosion& e) { Dialog.Open("Effects.EMPExplosionSetup", &e, Layout(e), cEMPExplosion::SetupDialogProc); }
void CloseSetupDialog(const cEMPExplosion&) { Dialog.Close(); }

// The keys must stay spelled as in cEMPExplosion::ReadDefinitions, or a saved value would not be
// read back. BeamSizeVar takes three decimals to match its bar's step of 0.001.
std::string DefinitionText(const cEMPExplosion& e) {
  std::string text = "EMPExplosion\n{\n";
  AppendFormat(text, "\tBoundingSphereRadius\t\t%.2f\n", e.boundingSphereRadius);
  AppendFormat(text, "\tBeamCylinderRadius\t\t%.2f\n", e.beamCylinderRadius);
  AppendFormat(text, "\tBeamCylinderSegmentNumber\t%d\n", e.beamCylinderSegmentNumber);
  AppendFormat(text, "\tBeamSizeStart\t\t\t%.2f\n", e.beamSizeStart);
  AppendFormat(text, "\tBeamSizeStop\t\t\t%.2f\n", e.beamSizeStop);
  AppendFormat(text, "\tBeamSizeVar\t\t\t%.3f\n", e.beamSizeVar);
  AppendFormat(text, "\tBeamNumber\t\t\t%d\n", e.beamNumber);
  AppendFormat(text, "\tBeamLifespan\t\t\t%.2f\n", e.beamLifespan);
  AppendFormat(text, "\tEmitterLifespan\t\t\t%.2f\n", e.emitterLifespan);
  AppendFormat(text, "\tSphereOrigoPosition\t\t%.2f\n", e.sphereOrigoPosition);
  AppendFormat(text, "\tExpansionSpeed\t\t\t%.2f\n", e.expansionSpeed);
  AppendFormat(text, "\tOpacity\t\t\t\t%.2f\n}\n\n", e.opacity);
  return text;
}
