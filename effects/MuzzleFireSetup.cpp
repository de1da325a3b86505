#include "effects/MuzzleFire.h"
#include "effects/SetupTexts.h"

std::string DefinitionText(const cMuzzleFire& m) {
  std::string text;
  for (int w = 0; w < WEAPON_SLOTS; ++w) {
    AppendFormat(text, "%s\n{\n", WeaponSlotEntries[w]);
    AppendFormat(text, "\tFrontTexture\t\t%s\n", TextureToken(m.frontTexture[w]).c_str());
    AppendFormat(text, "\tSideTexture\t\t%s\n", TextureToken(m.sideTexture[w]).c_str());
    AppendFormat(text, "\tParticleFrontSize\t%.2f\n\tParticleFrontSizeVar\t%.2f\n", m.particleFrontSize[w],
                 m.particleFrontSizeVar[w]);
    AppendFormat(text, "\tParticleSideSize\t%.2f\n\tParticleSideSizeVar\t%.2f\n", m.particleSideSize[w],
                 m.particleSideSizeVar[w]);
    AppendFormat(text, "\tRotation\t\t%.2f\n\tOpacity\t\t\t%.2f\n", m.rotation[w], m.opacity[w]);
    AppendFormat(text, "\tRed\t\t\t%.2f\n\tGreen\t\t\t%.2f\n\tBlue\t\t\t%.2f\n", m.red[w], m.green[w], m.blue[w]);
    AppendFormat(text, "\tLightSize\t\t%.2f\n\tLightRed\t\t%.2f\n\tLightGreen\t\t%.2f\n\tLightBlue\t\t%.2f\n}\n\n",
                 m.lightSize[w], m.lightRed[w], m.lightGreen[w], m.lightBlue[w]);
  }
  return text;
}
