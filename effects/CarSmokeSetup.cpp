#include "effects/CarSmoke.h"
#include "effects/SetupTexts.h"

std::string DefinitionText(const cCarSmoke& s) {
  std::string text;
  for (int t = 0; t < CARSMOKE_TYPES; ++t) {
    AppendFormat(text, "%s\n{\n", CarSmokeEntries[t]);
    AppendFormat(text, "\tParticleSize\t\t%.2f\n", s.particleSize[t]);
    AppendFormat(text, "\tParticleSizeVariation\t%.2f\n", s.particleSizeVariation[t]);
    AppendFormat(text, "\tParticleSizeScale\t%.2f\n", s.particleSizeScale[t]);
    AppendFormat(text, "\tLifespan\t\t%.2f\n", s.lifespan[t]);
    AppendFormat(text, "\tVelocity\t\t%.2f\n", s.velocity[t]);
    AppendFormat(text, "\tDispersion\t\t%.2f\n", s.dispersion[t]);
    AppendFormat(text, "\tParticleNumber\t\t%d\n", s.particleNumber[t]);
    AppendFormat(text, "\tRotation\t\t%.2f\n", s.rotation[t]);
    AppendFormat(text, "\tRotationScale\t\t%.2f\n", s.rotationScale[t]);
    AppendFormat(text, "\tOpacity\t\t\t%.2f\n", s.opacity[t]);
    AppendFormat(text, "\tOpacityTime\t\t%.2f\n", s.opacityTime[t]);
    AppendFormat(text, "\tOpacityType\t\t%d\n", WholeValue(s.opacityType[t]));
    AppendFormat(text, "\tRed\t\t\t%.2f\n", s.colour[0][t]);
    AppendFormat(text, "\tGreen\t\t\t%.2f\n", s.colour[1][t]);
    AppendFormat(text, "\tBlue\t\t\t%.2f\n", s.colour[2][t]);
    AppendFormat(text, "\tRedVariation\t\t%.3f\n", s.colourVariation[0][t]);
    AppendFormat(text, "\tGreenVariation\t\t%.3f\n", s.colourVariation[1][t]);
    AppendFormat(text, "\tBlueVariation\t\t%.3f\n}\n\n", s.colourVariation[2][t]);
  }
  return text;
}
