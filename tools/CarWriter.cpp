// ravx_car: writes a car's physics data, the car block followed by one block for each wheel, through the car's and
// the wheels' own serialize routines; a description without wheels is a gun base's, written by the gun base's own
// routine. Given a model folder
// as well, it writes the vehicle's models there: "body.sca" carrying the whole physics data and the description's
// locators, and for a car "wrecked.sca", "wheel.sca" and "swheel.sca". A gun base's body is drawn as its physics
// mesh, so that what a player sees is what stops him.
//
//   ravx_car car.txt out.bin [model folder]
//
// The description's lines are those of tools/CarReader.h.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "physics/PhCar.h"
#include "physics/PhGunBase.h"
#include "tools/CarModel.h"
#include "tools/CarReader.h"
#include "tools/WeaponWriter.h"

namespace {

bool WriteFile(const std::filesystem::path& out, const std::string& text) {
  std::ofstream file(out, std::ios::binary);
  file << text;
  if (!file) std::fprintf(stderr, "ravx_car: %s: cannot write\n", out.string().c_str());
  return bool(file);
}

float Mirrored(float x) { return x == 0.0f ? 0.0f : -x; }

// Locators 8 to 15 are the seats, and the game offers every seat whose locator lies within 100 m of the body on some
// axis: one the description leaves out goes far off on every axis, or a soldier would be seated at the body's origin.
constexpr int FIRST_SEAT_LOCATOR = 8;
constexpr int SEAT_LOCATORS = 8;
constexpr float NO_SEAT = 1000.0f;

void MoveUnusedSeatsAway(cPhCar& car) {
  for (int n = FIRST_SEAT_LOCATOR; n < FIRST_SEAT_LOCATOR + SEAT_LOCATORS && n < PH_LOCATORS; ++n)
    if (car.locatorPoint[n].SqrLen() == 0 && car.locatorDirection[n].SqrLen() == 0)
      car.locatorPoint[n].Set(NO_SEAT, NO_SEAT, NO_SEAT);
}

// The locators the description gives (a zero direction marks an unused one). The model keeps the physics' x
// mirrored, as every vehicle model does.
std::string LocatorText(const cPhCar& car) {
  std::ostringstream o;
  int count = 0;
  for (int n = 0; n < PH_LOCATORS; ++n) count += car.locatorDirection[n].SqrLen() > 0;
  o << "  LocatorNumber " << count << "\n";
  for (int n = 0; n < PH_LOCATORS; ++n) {
    const cVector& p = car.locatorPoint[n];
    const cVector& d = car.locatorDirection[n];
    if (!(d.SqrLen() > 0)) continue;
    o << "  cLocator { ID " << n << " Position { " << Mirrored(p.x) << " " << p.y << " " << p.z << " } Direction { "
      << Mirrored(d.x) << " " << d.y << " " << d.z << " } }\n";
  }
  return o.str();
}

bool WriteModels(const std::filesystem::path& folder, const cPhCar& car, const std::vector<u8>& bytes, bool wheels) {
  std::filesystem::create_directories(folder);
  const std::string body = wheels ? weapon::BoxModelText("Body", 1.8f, 1.2f, 3.6f) : MeshModelText("Body", car);
  bool ok = WriteFile(folder / "body.sca", weapon::WithExtras(body, LocatorText(car) + weapon::PhysicsText(bytes)));
  if (!wheels) return ok;
  ok = ok && WriteFile(folder / "wrecked.sca", weapon::BoxModelText("Wrecked", 1.8f, 0.9f, 3.6f));
  ok = ok && WriteFile(folder / "wheel.sca", weapon::BoxModelText("Wheel", 0.3f, 0.6f, 0.6f));
  return ok && WriteFile(folder / "swheel.sca", weapon::BoxModelText("SteeringWheel", 0.35f, 0.35f, 0.05f));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: ravx_car car.txt out.bin [model folder]\n");
    return 2;
  }
  cPhCar car;
  cPhGunBase gunBase;
  if (!ReadCarDescription(argv[1], car)) return 1;
  const bool isGunBase = car.wheelCount == 0;
  if (isGunBase && !ReadCarDescription(argv[1], gunBase)) return 1;
  MoveUnusedSeatsAway(isGunBase ? static_cast<cPhCar&>(gunBase) : car);
  const std::vector<u8> bytes = isGunBase ? gunBase.WriteBlocks() : car.WriteBlocks();
  const std::filesystem::path out = argv[2];
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) {
    std::fprintf(stderr, "ravx_car: %s: cannot write\n", argv[2]);
    return 1;
  }
  if (argc == 4 && !WriteModels(argv[3], isGunBase ? static_cast<const cPhCar&>(gunBase) : car, bytes, !isGunBase)) return 1;
  return 0;
}
