// Feeds arbitrary text to the HUD's weapons table reader (without the HUD's pages): every table stays within its
// size, every text within its field, and the kept rectangles and scales are finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/FileManager.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"

namespace {
// strnlen looks at no more than N chars, so a field without a closing zero is caught without
// reading past it: four letters filling a char[4] give 4, which is not below 4.
template <size_t N>
bool Fits(const char (&text)[N]) {
  return strnlen(text, N) < N;
}
bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  cFileManager::Init(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cFileParser parser;
  parser.Init(2048);
  parser.ParseBuffer(data, static_cast<int>(size));
  cHud hud;
  hud.ReadWeapons(parser);
  // A count may equal its table's size, since that only means the table is full.
  bool ok = hud.WeaponPanelCount >= 0 && hud.WeaponPanelCount <= HUD_PANELS && hud.MeshCount >= 0 &&
            hud.MeshCount <= HUD_MESHES && hud.WeaponNameCount >= 0 && hud.WeaponNameCount <= HUD_WEAPONS;
  // The loops walk whole tables, not just the first count entries, so unused entries must also
  // hold terminated text and finite numbers.
  for (const sWeaponPanel& p : hud.WeaponPanels)
    ok = ok && Fits(p.weaponName) && Finite(p.corner1) && Finite(p.corner2);
  for (const sHudWeapon& w : hud.WeaponNames) ok = ok && Fits(w.key) && Fits(w.displayName) && Fits(w.gameName);
  for (const sCastEntry& c : hud.CastTable) {
    ok = ok && Fits(c.castName) && Fits(c.displayName) && c.primaryCount >= 0 && c.primaryCount <= HUD_CAST_KEYS &&
         c.secondaryCount >= 0 && c.secondaryCount <= HUD_CAST_KEYS;
    for (const auto& key : c.primary) ok = ok && Fits(key);
    for (const auto& key : c.secondary) ok = ok && Fits(key);
  }
  for (const sHudMesh& m : hud.MeshTable) ok = ok && Fits(m.name) && std::isfinite(m.scale);
  for (const sHudCarData& car : HudCarData)
    ok = ok && Fits(car.name) && car.seatCount >= 0 && car.seatCount <= HUD_CAR_SEATS;
  // These are indices rather than counts, so the upper bound itself is refused.
  ok = ok && hud.CurrentCast[0] >= 0 && hud.CurrentCast[0] < HUD_CASTS_A_SIDE && hud.CurrentCast[1] >= 0 &&
       hud.CurrentCast[1] < HUD_CASTS_A_SIDE;
  // The checks gather in ok, and abort turns a failed one into a crash that the fuzzer reports
  // with its input.
  if (!ok) std::abort();
  return 0;
}
