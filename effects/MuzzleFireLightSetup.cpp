#include "effects/MuzzleFireLight.h"
#include "effects/SetupTexts.h"

std::string DefinitionText(const cMuzzleFireLight& m) {
  std::string text = "MuzzleFireLight\n{\n";
  AppendFormat(text, "\tOpacity\t\t%.2f\n\tDistance\t%.1f\n\tLightSize\t%.2f\n\tLifespan\t%.2f\n}\n\n", m.opacity,
               m.distance, m.lightSize, m.lifespan);
  return text;
}
