#include "effects/MissileSmoke.h"
#include "effects/SetupTexts.h"

std::string DefinitionText(const cMissileSmoke& m) {
  std::string text = "MissileSmoke\n{\n";
  AppendFormat(text, "\tParticleSize\t%.2f\n\tLifespan\t%.2f\n\tParticleNumber\t%d\n", m.particleSize, m.lifespan,
               m.particleNumber);
  AppendFormat(text, "\tRotation\t%.2f\n\tOpacity\t\t%.2f\n", m.rotation, m.opacity);
  AppendFormat(text, "\tRed\t\t%.2f\n\tGreen\t\t%.2f\n\tBlue\t\t%.2f\n", m.red, m.green, m.blue);
  AppendFormat(text, "\tRedVariation\t%.3f\n\tGreenVariation\t%.3f\n\tBlueVariation\t%.3f\n}\n", m.redVariation,
               m.greenVariation, m.blueVariation);
  return text;
}
