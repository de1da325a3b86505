#include "effects/EMPExplosion.h"
#include "effects/SetupTexts.h"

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
