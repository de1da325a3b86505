#include "effects/FiredBullet.h"
#include "effects/SetupTexts.h"
#include "effects/WeaponSlots.h"

std::string DefinitionText(const cFiredBullet& f) {
  std::string text;
  for (int w = 0; w < WEAPON_SLOTS; ++w) {
    AppendFormat(text, "%s\n{\n", WeaponSlotEntries[w]);
    AppendFormat(text, "\tTextureSide\t\t%s\n", TextureToken(f.sideTexture[w]).c_str());
    AppendFormat(text, "\tTextureFront\t\t%s\n", TextureToken(f.frontTexture[w]).c_str());
    AppendFormat(text, "\tParticleSideSizeX\t%.2f\n\tParticleSideSizeY\t%.2f\n", f.particleSideSizeX[w],
                 f.particleSideSizeY[w]);
    AppendFormat(text, "\tParticleFrontSize\t%.2f\n\tParticleFrontPosition\t%.2f\n", f.particleFrontSize[w],
                 f.particleFrontPosition[w]);
    AppendFormat(text, "\tOpacityMinDistance\t%.1f\n\tOpacityMaxDistance\t%.1f\n}\n\n", f.opacityMinDistance[w],
                 f.opacityMaxDistance[w]);
  }
  return text;
}
