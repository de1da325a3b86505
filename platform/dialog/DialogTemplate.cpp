/*
 * Keeps one process-wide registry of dialog templates and image file names, keyed by module and
 * number, and turns dialog units into pixels. Registering overwrites an entry in place, and
 * lookups leave the maps unchanged.
 */
#include "platform/dialog/DialogTemplate.h"

#include <map>
#include <utility>

#include "platform/win/Path.h"

namespace platform::dialog {
namespace {
struct sResources {
  std::map<std::pair<HINSTANCE, int>, sDialogTemplate> templates;
  std::map<std::pair<HINSTANCE, int>, std::string> images;
};
sResources& Resources() {
  static sResources resources;
  return resources;
}

// Rounds to the nearest whole number, halves away from zero, for a positive c. The product is
// 64-bit, so it cannot overflow: 13 * 10 / 8 becomes (130 + 4) / 8 = 16.
int MulDiv(int a, int b, int c) {
  const long long p = (long long)a * b;
  return int(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}
}  // namespace

void RegisterDialogTemplate(HINSTANCE module, int id, sDialogTemplate dialogTemplate) {
  Resources().templates[{module, id}] = std::move(dialogTemplate);
}

// The pointer stays good while other templates are added, but not past ClearDialogTemplates.
const sDialogTemplate* FindDialogTemplate(HINSTANCE module, int id) {
  auto& map = Resources().templates;
  const auto it = map.find({module, id});
  return it == map.end() ? nullptr : &it->second;
}

void RegisterResourceImage(HINSTANCE module, int id, std::string file) { Resources().images[{module, id}] = std::move(file); }

std::string ResourceImageFile(HINSTANCE module, int id) {
  auto& map = Resources().images;
  const auto it = map.find({module, id});
  return it == map.end() ? std::string() : it->second;
}

void ClearDialogTemplates() {
  Resources().templates.clear();
  Resources().images.clear();
}

sBaseUnits BaseUnitsOf(const std::string& font, int pointSize) {
  // The base units of "MS Sans Serif" 8 are 6 x 13; other faces and sizes are taken in proportion to its size,
  // which keeps the layouts the templates were made for.
  (void)font;
  if (pointSize <= 0 || pointSize > 72) pointSize = 8;
  return {MulDiv(6, pointSize, 8), MulDiv(13, pointSize, 8)};
}

// Position and size are rounded separately: x 7 and cx 50 at base 6 give left 11 and right 11 + 75
// = 86.
RECT DialogUnitsToPixels(const RECT& r, sBaseUnits base) {
  const int x = MulDiv(r.left, base.x, 4), y = MulDiv(r.top, base.y, 8);
  return {x, y, x + MulDiv(r.right, base.x, 4), y + MulDiv(r.bottom, base.y, 8)};
}

}  // namespace platform::dialog
