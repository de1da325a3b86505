#include "effects/Glow.h"
#include "effects/SetupTexts.h"

std::string DefinitionText(const cGlow& g) {
  std::string text;
  for (int k = 0; k < GLOW_KINDS; ++k) {
    AppendFormat(text, "%s\n{\n", GlowEntries[k]);
    AppendFormat(text, "\tParticleSize\t\t%.2f\n", g.particleSize[k]);
    AppendFormat(text, "\tParticleSizeScale\t%.2f\n", g.particleSizeScale[k]);
    AppendFormat(text, "\tLifespan\t\t%.2f\n", g.lifespan[k]);
    AppendFormat(text, "\tDistance\t\t%.2f\n", g.distance[k]);
    AppendFormat(text, "\tOpacity\t\t\t%.2f\n", g.opacity[k]);
    AppendFormat(text, "\tOpacityTime\t\t%.2f\n", g.opacityTime[k]);
    AppendFormat(text, "\tOpacityType\t\t%d\n}\n\n", WholeValue(g.opacityType[k]));
  }
  return text;
}
