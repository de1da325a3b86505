// ravx_weapon <stage folder> [turret block [HK block]]
// Writes the demo weapons' models, animation libraries and animation files (Weapons/<W>/), the projectile models of
// the weapons that have one, the bases' flag models (Bases/), the gun base's wreck and grip and the HK machine's body
// (Vehicles/HK/body.sca) below the stage folder. The turret block (a plain body block) goes into the model of the
// vehicles' gun, M2_360, which makes a car armed with it a turret car; the HK block (a plain body block) into the HK
// machine's body.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/WeaponWriter.h"

namespace fs = std::filesystem;

namespace {
bool WriteText(const fs::path& path, const std::string& text) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}
// A physics block file, whole; false (with a line) when it cannot be read or is empty.
bool ReadBlock(const char* path, std::vector<unsigned char>& block) {
  std::ifstream in(path, std::ios::binary);
  if (in) block.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (block.empty()) std::fprintf(stderr, "ravx_weapon: cannot read the block %s\n", path);
  return !block.empty();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: ravx_weapon <stage folder> [turret block [HK block]]\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::vector<unsigned char> turret, hk;
  if ((argc > 2 && !ReadBlock(argv[2], turret)) || (argc > 3 && !ReadBlock(argv[3], hk))) return 1;
  const struct {
    const char* name;
    bool mounted, bullets;
  } weapons[] = {{"M4", false, true},    {"DESERTEAGLE", false, false}, {"GRENADE", false, true},
                 {"T_RSB80", false, false}, {"EMP", false, true},     {"FK0", false, false},
                 {"FK1", false, true},   {"M2_360", true, false},
                 // Carried by nobody in the demo, but registered by servers and precached by every level load.
                 {"VORNCANNON", false, false}, {"PROXY", false, true}, {"PLASTIC", false, true},
                 {"MEDKIT", false, true}, {"AMMOPACK", false, true}, {"T_AMMO", false, true},
                 {"G3", false, false}, {"M134", false, false}, {"M249_SAW", false, false}, {"M82A1", false, false},
                 {"WM25", false, false}, {"RSB80", false, false}, {"SMAW", false, true}, {"WM20", false, true},
                 {"XM29", false, true}, {"Gorran", false, false}, {"M47", false, true},
                 {"M60_60", true, false}, {"M60_60_Stand", true, false}, {"M2_60", true, false},
                 {"M2_60_Stand", true, false}, {"W25_60", true, false}, {"W25_360", true, false},
                 {"HK_TANK", true, false}};
  for (const auto& w : weapons) {
    const fs::path out = root / "Weapons" / w.name;
    fs::create_directories(out);
    const bool vehicleGun = std::string(w.name) == "M2_360";
    if (!weapon::WriteWeapon(out.string(), std::string("Weapons\\") + w.name, w.name, w.mounted, w.bullets,
                             weapon::StateNames(), vehicleGun ? turret : std::vector<unsigned char>())) {
      std::fprintf(stderr, "ravx_weapon: cannot write %s\n", out.string().c_str());
      return 1;
    }
  }
  fs::create_directories(root / "Bases");
  // The neutral flag, not yet anybody's, shimmers: its texture is the renderer's moving noise.
  for (const char* flag : {"none", "red", "green"})
    if (!WriteText(root / "Bases" / (std::string(flag) + ".sca"),
                   weapon::BoxModelText(std::string("Flag_") + flag, 0.8f, 3.0f, 0.05f,
                                        std::string(flag) == "none" ? "ProceduralTexture NeutralFlag"
                                                                    : "BaseTexture base.tga")))
      return 1;
  // The gun base's wreck (its plinth, flattened) and the grip its gunner holds, which vehicles load as their
  // steering wheel.
  fs::create_directories(root / "Vehicles" / "Gunbase");
  if (!WriteText(root / "Vehicles" / "Gunbase" / "wrecked.sca", weapon::BoxModelText("Gunbase_wrecked", 1.2f, 0.4f, 1.2f)) ||
      !WriteText(root / "Vehicles" / "Gunbase" / "swheel.sca", weapon::BoxModelText("Gunbase_grip", 0.3f, 0.1f, 0.1f)))
    return 1;
  fs::create_directories(root / "Vehicles" / "HK");
  return WriteText(root / "Vehicles" / "HK" / "body.sca", weapon::HKModelText(hk)) ? 0 : 1;
}
