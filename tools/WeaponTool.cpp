// ravx_weapon <stage folder>
// Writes the demo weapons' models, animation libraries and animation files (Weapons/<W>/), the projectile models of
// the weapons that have one, the bases' flag models (Bases/) and the HK machine's body (Vehicles/HK/body.sca)
// below the stage folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/WeaponWriter.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ravx_weapon <stage folder>\n");
    return 2;
  }
  const fs::path root = argv[1];
  const struct {
    const char* name;
    bool mounted, bullets;
  } weapons[] = {{"M4", false, true},    {"DESERTEAGLE", false, false}, {"GRENADE", false, true},
                 {"T_RSB80", false, false}, {"EMP", false, true},     {"FK0", false, false},
                 {"FK1", false, true},   {"M2_360", true, false}};
  for (const auto& w : weapons) {
    const fs::path out = root / "Weapons" / w.name;
    fs::create_directories(out);
    if (!weapon::WriteWeapon(out.string(), std::string("Weapons\\") + w.name, w.name, w.mounted, w.bullets,
                             weapon::StateNames())) {
      std::fprintf(stderr, "ravx_weapon: cannot write %s\n", out.string().c_str());
      return 1;
    }
  }
  fs::create_directories(root / "Bases");
  for (const char* flag : {"none", "red", "green"}) {
    FILE* f = std::fopen((root / "Bases" / (std::string(flag) + ".sca")).string().c_str(), "wb");
    if (!f) return 1;
    const std::string text = weapon::BoxModelText(std::string("Flag_") + flag, 0.8f, 3.0f, 0.05f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  fs::create_directories(root / "Vehicles" / "HK");
  FILE* hk = std::fopen((root / "Vehicles" / "HK" / "body.sca").string().c_str(), "wb");
  if (!hk) return 1;
  const std::string text = weapon::HKModelText();
  const bool written = std::fwrite(text.data(), 1, text.size(), hk) == text.size();
  return std::fclose(hk) == 0 && written ? 0 : 1;
}
