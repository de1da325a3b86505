#include "effects/Cases.h"
#include "effects/SetupTexts.h"

std::string DefinitionText(const cCases& c) {
  std::string text;
  for (int w = 0; w < CASES_WEAPONS; ++w) {
    if (!CasesEntries[w]) continue;
    AppendFormat(text, "%s\n", CasesEntries[w]);
    AppendFormat(text, "{\n\tTexture\t\t\t%s\n", TextureToken(c.texture[w]).c_str());
    AppendFormat(text, "\tParticleSize\t\t%.2f\n\tInitialVelocity\t\t%.2f\n\tDispersion\t\t%.2f\n", c.particleSize[w],
                 c.initialVelocity[w], c.dispersion[w]);
    AppendFormat(text, "\tLifespan\t\t%.2f\n\tAnimationTime\t\t%.2f\n", c.lifespan[w], c.animationTime[w]);
    AppendFormat(text, "\tAnimationRowNumber\t%d\n\tAnimationColumnNumber\t%d\n}\n", c.animationRows[w],
                 c.animationColumns[w]);
  }
  return text;
}
