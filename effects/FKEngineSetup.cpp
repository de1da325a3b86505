#include "effects/FKEngine.h"
#include "effects/SetupTexts.h"

std::string DefinitionText(const cFKEngine& f) {
  std::string text;
  for (int s = 0; s < FKENGINE_SETS; ++s) {
    AppendFormat(text, "%s\n{\n", FKEngineEntries[s]);
    AppendFormat(text, "\tParticleSizeX\t\t%.2f\n", f.particleSizeX[s]);
    AppendFormat(text, "\tParticleSizeY\t\t%.2f\n", f.particleSizeY[s]);
    AppendFormat(text, "\tParticleSizeVariationX\t%.2f\n", f.particleSizeVariationX[s]);
    AppendFormat(text, "\tParticleSizeVariationY\t%.2f\n", f.particleSizeVariationY[s]);
    AppendFormat(text, "\tOpacity\t\t\t%.2f\n", f.opacity[s]);
    AppendFormat(text, "\tOpacityVariation\t%.3f\n", f.opacityVariation[s]);
    AppendFormat(text, "\tRed\t\t\t%.2f\n", f.red[s]);
    AppendFormat(text, "\tRedVariation\t\t%.3f\n", f.redVariation[s]);
    AppendFormat(text, "\tGreen\t\t\t%.2f\n", f.green[s]);
    AppendFormat(text, "\tGreenVariation\t\t%.3f\n", f.greenVariation[s]);
    AppendFormat(text, "\tBlue\t\t\t%.2f\n", f.blue[s]);
    AppendFormat(text, "\tBlueVariation\t\t%.3f\n", f.blueVariation[s]);
    AppendFormat(text, "\tDistanceScaleX\t\t%.2f\n", f.distanceScaleX[s]);
    AppendFormat(text, "\tDistanceScaleY\t\t%.2f\n}\n\n", f.distanceScaleY[s]);
  }
  return text;
}
